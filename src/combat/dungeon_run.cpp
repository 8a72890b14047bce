/*
 * Turns the record of a dungeon run into a Dict and back, and its kind into text and back. The
 * writer leaves out fields at their default, so the reader has to give a missing key that same
 * default. The two functions share nothing but their key strings: a new field needs a line in
 * both, under the same key. The kind goes through one table in both directions.
 */
#include "combat/dungeon_run.h"

#include "combat/enum_texts.h"

#include <algorithm>
#include <utility>

namespace {

// The size is written by hand, so a new kind needs its row here and a higher count than 8.
constexpr EnumTexts<DungeonKind, 8> DUNGEON_RUN_KINDS{{
    {DungeonKind::None, ""},
    {DungeonKind::Training, "training"},
    {DungeonKind::ScoreBoss, "score_boss"},
    {DungeonKind::Crystal, "crystal"},
    {DungeonKind::Drill, "drill"},
    {DungeonKind::WorldBoss, "world_boss"},
    {DungeonKind::Wanted, "wanted"},
    {DungeonKind::Lore, "lore"},
}};

// Keeps "not set" apart from zero: a `wave` of 0 gives 0, while a missing `wave` or one stored as
// text gives no value.
std::optional<int64_t> dungeon_run_whole(const Dict &d, std::string_view key) {
    const Value *v = d.if_contains(key);
    if (!v || !json::is_number(*v))
        return std::nullopt;
    return json::whole(*v);
}

} // namespace

std::string_view text_of(DungeonKind kind) {
    return enum_text(DUNGEON_RUN_KINDS, kind);
}

DungeonKind dungeon_kind_from(std::string_view text) {
    return enum_value(DUNGEON_RUN_KINDS, text);
}

// A run that equals a fresh `DungeonRun` gives an empty Dict.
Dict to_json(const DungeonRun &r) {
    Dict d;
    if (!r.id.empty())
        d["id"] = r.id;
    if (r.kind != DungeonKind::None)
        d["kind"] = text_of(r.kind);
    if (!r.chain.empty())
        d["chain"] = r.chain;
    if (r.grade != 0)
        d["grade"] = r.grade;
    // An optional field is written whenever it has a value, even 0, while a plain number is left
    // out at 0. A run with level 0 and grade 0 therefore writes `level` but not `grade`.
    if (r.level)
        d["level"] = *r.level;
    if (r.mult)
        d["mult"] = *r.mult;
    if (r.seconds)
        d["seconds"] = *r.seconds;
    if (r.wave)
        d["wave"] = *r.wave;
    if (r.waves)
        d["waves"] = *r.waves;
    if (r.hits != 0)
        d["hits"] = r.hits;
    if (r.kills != 0)
        d["kills"] = r.kills;
    if (r.damage != 0.0)
        d["damage"] = r.damage;
    if (r.boss_hp != 0.0)
        d["boss_hp"] = r.boss_hp;
    // The set becomes a Dict with the uids as keys. The `true` beside each is only a filler that
    // the reader ignores.
    if (!r.counted.empty()) {
        Dict counted;
        for (const std::string &uid : r.counted)
            counted[uid] = true;
        d["counted"] = std::move(counted);
    }
    if (r.xp_per_hit != 0.0)
        d["xp_per_hit"] = r.xp_per_hit;
    // Flags are written only when true, so a missing one must read back as false.
    if (r.exp_drill)
        d["exp_drill"] = true;
    if (r.layers_broken != 0)
        d["layers_broken"] = r.layers_broken;
    if (!r.reward.empty())
        d["reward"] = r.reward;
    if (!r.mantles.empty()) {
        Dict mantles;
        // Each entry is kept with its count, even a count of 0, so the map comes back with the
        // same ids.
        for (const auto &[id, n] : r.mantles)
            mantles[id] = n;
        d["mantles"] = std::move(mantles);
    }
    if (r.style)
        d["style"] = *r.style;
    if (r.weather != 0)
        d["weather"] = r.weather;
    if (r.shift_timer)
        d["shift_timer"] = *r.shift_timer;
    if (r.run_time != 0.0)
        d["run_time"] = r.run_time;
    if (!r.boss_id.empty())
        d["boss_id"] = r.boss_id;
    if (r.line_dealt != 0.0)
        d["line_dealt"] = r.line_dealt;
    if (r.line_overflow != 0.0)
        d["line_overflow"] = r.line_overflow;
    if (!r.attempt.empty())
        d["attempt"] = r.attempt;
    if (!r.week.empty())
        d["week"] = r.week;
    if (r.bar0 != 0.0)
        d["bar0"] = r.bar0;
    if (!r.world_boss_id.empty())
        d["world_boss_id"] = r.world_boss_id;
    if (r.guild)
        d["guild"] = true;
    if (r.bars != 0)
        d["bars"] = r.bars;
    if (r.lines)
        d["lines"] = *r.lines;
    if (r.run != 0)
        d["run"] = r.run;
    if (!r.arena.empty())
        d["arena"] = r.arena;
    if (r.region != 0)
        d["region"] = r.region;
    if (r.quest != 0)
        d["quest"] = r.quest;
    if (r.boss_up)
        d["boss_up"] = true;
    if (r.settled)
        d["settled"] = true;
    return d;
}

// Starts from a default run and sets its fields one by one. The order of the lines does not
// matter, as no field is worked out from another.
DungeonRun dungeon_run_from(const Dict &d) {
    DungeonRun r;
    r.id = json::text(d, "id");
    r.kind = dungeon_kind_from(json::text(d, "kind"));
    r.chain = json::text(d, "chain");
    r.grade = json::whole(d, "grade");
    // Optional whole numbers go through `dungeon_run_whole`. With `json::whole`, as used for
    // `grade`, a missing key would become a plain number and the run would no longer equal the one
    // that was written.
    r.level = dungeon_run_whole(d, "level");
    r.mult = dungeon_run_whole(d, "mult");
    r.seconds = json::finite_of(d, "seconds");
    r.wave = dungeon_run_whole(d, "wave");
    r.waves = dungeon_run_whole(d, "waves");
    r.hits = json::whole(d, "hits");
    r.kills = json::whole(d, "kills");
    r.damage = json::num(d, "damage");
    r.boss_hp = json::num(d, "boss_hp");
    // The key alone counts: a uid stored with `false` is still taken as counted.
    for (const auto &entry : json::rec(d, "counted"))
        r.counted.emplace(entry.key());
    r.xp_per_hit = json::num(d, "xp_per_hit");
    r.exp_drill = json::flag(d, "exp_drill");
    r.layers_broken = json::whole(d, "layers_broken");
    r.reward = json::text(d, "reward");
    // An entry whose value is not a number is dropped, not kept with a count of 0.
    for (const auto &entry : json::rec(d, "mantles"))
        if (json::is_number(entry.value()))
            r.mantles[std::string(entry.key())] = json::whole(entry.value());
    r.style = dungeon_run_whole(d, "style");
    r.weather = json::whole(d, "weather");
    r.shift_timer = json::finite_of(d, "shift_timer");
    r.run_time = json::num(d, "run_time");
    r.boss_id = json::text(d, "boss_id");
    r.line_dealt = json::num(d, "line_dealt");
    r.line_overflow = json::num(d, "line_overflow");
    r.attempt = json::text(d, "attempt");
    r.week = json::text(d, "week");
    r.bar0 = json::num(d, "bar0");
    r.world_boss_id = json::text(d, "world_boss_id");
    r.guild = json::flag(d, "guild");
    r.bars = json::whole(d, "bars");
    r.lines = dungeon_run_whole(d, "lines");
    r.run = json::whole(d, "run");
    r.arena = json::text(d, "arena");
    r.region = json::whole(d, "region");
    r.quest = json::whole(d, "quest");
    r.boss_up = json::flag(d, "boss_up");
    r.settled = json::flag(d, "settled");
    return r;
}
