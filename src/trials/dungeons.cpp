/*
 * Loads and checks the dungeon catalogue and its depth tables, keeps entries, depths and best
 * scores in one saved record, and runs the fights. enter commits the spent entries first and only
 * then replaces the field fight with a DungeonRun. During the run, tick, on_damage, before_remove
 * and after_remove change the foes and add up damage, kills, lines and layers on that run. finish
 * hands the field back and settles from those counts, paying a catalogue run in a single commit. A
 * world boss spends no entries here and ends in an event carrying its attempt, not in a payment.
 */
#include "trials/dungeons.h"

#include "base/big_number.h"
#include "base/find_row.h"
#include "base/format.h"
#include "base/validator_kit.h"
#include "combat/combat_events.h"
#include "combat/combat_state.h"
#include "combat/dungeon_run.h"
#include "combat/enemy.h"
#include "combat/game_fight.h"
#include "equipment/equipment_collection.h"
#include "game/content_cache.h"
#include "game/content_db.h"
#include "game/feature_kit.h"
#include "game/game_economy.h"
#include "game/game_state.h"
#include "game/reference_math.h"
#include "game/server_time.h"
#include "growth/content_unlocks.h"
#include "growth/drill_ledger.h"
#include "growth/morvane_lore.h"
#include "growth/promotion.h"
#include "growth/wyrmblood.h"
#include "growth/wyrmblood_awakening.h"
#include "mantles/class_summons.h"
#include "mantles/constellation.h"
#include "quests/guide_quests.h"
#include "quests/wanted_hunts.h"
#include "relics/runes.h"
#include "shop/dungeon_keys.h"
#include "skills/skill_mods.h"
#include "trials/vigil_font.h"

#include <algorithm>
#include <cmath>

namespace dungeons {

namespace {

// Revision, depth and use counts are held to these bounds where they are written, so a save that
// reaches one still passes valid(), which refuses anything above.
constexpr int64_t DUNGEON_REVISION_LIMIT = 1'000'000'000;
constexpr int64_t DUNGEON_DEPTH_LIMIT = 1'000'000'000;
constexpr int64_t DUNGEON_DAY_LIMIT = 100'000'000;
constexpr int64_t DUNGEON_USED_LIMIT = 1'000;

// The loader searches this by name, but preview indexes it by the enum's number, so the rows must
// stay in the order of Kind.
constexpr std::pair<std::string_view, Kind> DUNGEON_KIND_NAMES[] = {
    {"training", Kind::Training}, {"score_boss", Kind::ScoreBoss}, {"crystal", Kind::Crystal},
    {"drill", Kind::Drill},       {"world_boss", Kind::WorldBoss},
};

// The shared field reader, with the catalogue's optional numbers and id lists.
struct DungeonFields : content_error::Fields {
    // A missing value is an error only when required, and a refused one leaves `out` as it was. 0
    // is accepted; negative or non-finite numbers are not.
    void number(std::string_view key, std::optional<double> &out, bool required) const {
        const Value *v = row.if_contains(key);
        if (!v) {
            if (required)
                fail(key, "missing");
            return;
        }
        const std::optional<double> n = json::finite_of(v);
        if (!n || *n < 0.0)
            fail(key, "not a number from 0");
        else
            out = *n;
    }
    // For fields with a default: an absent or refused value keeps what `out` already holds.
    void number(std::string_view key, double &out) const {
        std::optional<double> n;
        number(key, n, false);
        if (n)
            out = *n;
    }
    // The list may be absent, but one that is there must not be empty. A single bad id drops the
    // ids read before it, so a run never plays from half a list.
    void ids(std::string_view key, std::vector<std::string> &out) const {
        const Value *v = row.if_contains(key);
        if (!v)
            return;
        if (!v->is_array() || v->get_array().empty()) {
            fail(key, "not a list of ids");
            return;
        }
        for (const Value &id : v->get_array()) {
            if (!id.is_string() || id.get_string().empty()) {
                fail(key, "not a list of ids");
                out.clear();
                return;
            }
            out.emplace_back(id.get_string());
        }
    }
};

// A boss title is filled with the boss's name: one "%s" and no other conversion.
void check_boss_title(const DungeonFields &f, std::string_view title) {
    int fills = 0;
    bool stray = false;
    for (size_t i = 0; i < title.size(); ++i) {
        if (title[i] != '%')
            continue;
        // A % at the very end reads '\0' here and so counts as stray. "%s at 100%%" passes with
        // one fill; "%d" is stray.
        const char next = i + 1 < title.size() ? title[i + 1] : '\0';
        if (next == 's')
            ++fills;
        else if (next != '%')
            stray = true;
        // Steps over the second character too, otherwise the second % of "%%" would be taken for
        // the start of another conversion.
        ++i;
    }
    if (fills != 1 || stray)
        f.fail("boss_title", "not a title with one %s");
}

// What each kind plays by; a field without a default must be there.
void read_kind_fields(const DungeonFields &f, Dungeon &d) {
    switch (d.kind) {
    case Kind::Training:
        f.whole("pack", d.pack, 1, 100, true);
        f.number("gold_per_kill_fraction", d.gold_per_kill_fraction, true);
        f.number("xp_reward_multiplier", d.xp_reward_multiplier);
        f.number("xp_from_field_kills", d.xp_from_field_kills, false);
        f.number("xp_run_hits", d.xp_run_hits);
        f.number("xp_depth_growth", d.xp_depth_growth);
        f.number("dummy_health_fraction", d.dummy_health_fraction, false);
        f.number("xp_per_hit_fraction", d.xp_per_hit_fraction, false);
        break;
    case Kind::ScoreBoss: {
        f.ids("boss_ids", d.boss_ids);
        f.ids("style_boss_ids", d.style_boss_ids);
        // Either list is enough. The test is for the key, not the parsed list, so a malformed list
        // is reported once and not also as missing.
        if (!f.row.contains("boss_ids") && !f.row.contains("style_boss_ids"))
            f.fail("boss_ids", "missing, and no style_boss_ids");
        f.number("health_stage_per_level", d.health_stage_per_level, true);
        f.number("health_multiplier", d.health_multiplier, true);
        f.number("attack_multiplier", d.attack_multiplier, true);
        f.text("boss_title", d.boss_title, false);
        // An absent title leaves the default in place, and that default has to pass the same
        // check.
        check_boss_title(f, d.boss_title);
        // The older names of the two reward fields still count.
        f.number("cubes_base", d.reward_base);
        // Read after the older name, so this one wins when a row carries both.
        f.number("reward_base", d.reward_base);
        f.number("cubes_per_level", d.reward_per_level);
        f.number("reward_per_level", d.reward_per_level);
        f.number("clear_bonus", d.clear_bonus, true);
        d.reward_name = "Soul Splinters";
        f.text("reward_name", d.reward_name, false);
        // Only the ember's default; a "reward" in the row still replaces it on the next step.
        if (d.id == "unslain_ember")
            d.reward = "wyrmheart_ash";
        f.text("reward", d.reward, false);
        if (d.reward != "cubes" && d.reward != "wyrmheart_ash" && d.reward != "wyrm_cinder")
            f.fail("reward", "not cubes, wyrmheart_ash or wyrm_cinder");
        f.number("line_seconds", d.line_seconds, false);
        // A value for line_seconds makes this a run of health lines, and only then must the share
        // per line and the lines needed to advance be given.
        const bool lines = d.line_seconds.has_value();
        f.number("line_reward_fraction", d.line_reward_fraction, lines);
        f.number("lines_to_advance", d.lines_to_advance, lines);
        f.number("line_health_multiplier", d.line_health_multiplier, false);
        break;
    }
    case Kind::Crystal:
        f.whole("per_wave", d.per_wave, 1, 1000);
        f.whole("layers", d.layers, 1, 1000);
        // "waves" was read with the fields shared by all kinds. A key that is present but out of
        // range was reported there, so only a truly absent one is named here.
        for (const auto &[key, have] : {std::pair{"waves", d.waves.has_value()},
                                        {"per_wave", d.per_wave.has_value()},
                                        {"layers", d.layers.has_value()}})
            if (!have && !f.row.contains(key))
                f.fail(key, "missing");
        f.text("shard_enemy", d.shard_enemy, true);
        f.number("clear_bonus", d.clear_bonus, true);
        f.text("reward_name", d.reward_name, true);
        // These optional numbers serve depths for which the grove table has no row.
        f.number("health_stage_per_level", d.health_stage_per_level, false);
        f.number("layer_health_fraction", d.layer_health_fraction, false);
        f.number("oil_per_layer_base", d.oil_per_layer_base, false);
        f.number("oil_per_layer_per_level", d.oil_per_layer_per_level, false);
        break;
    case Kind::WorldBoss:
        if (!f.row.contains("seconds"))
            f.fail("seconds", "missing");
        f.number("health_multiplier", d.health_multiplier, true);
        f.number("attack_multiplier", d.attack_multiplier, true);
        f.text("boss_title", d.boss_title, true);
        check_boss_title(f, d.boss_title);
        break;
    case Kind::Drill:
        break;
    }
}

// A document that cannot be read gives an empty catalogue. Problems in a row are collected while
// reading goes on, so the row still joins the list and it is the error list that tells whether the
// content is good.
Catalogue read_dungeon_catalogue(FileSystem &files, std::vector<std::string> &errors) {
    Catalogue c;
    const content_cache::Document read = content_error::required(files, PATH, errors);
    if (!read.ok())
        return c;
    const DungeonFields top{{PATH, read.doc, "", errors}};
    top.whole("daily_free_entries", c.daily_free_entries, 0, 1000);
    const Value *entries = read.doc.if_contains("dungeons");
    if (!entries || !entries->is_object()) {
        top.fail("dungeons", entries ? "not a record" : "missing");
        return c;
    }
    for (const auto &kv : entries->get_object()) {
        const std::string where = "dungeons." + std::string(kv.key());
        const Dict *row = kv.value().if_object();
        if (!row) {
            errors.push_back(content_error::line(PATH, where, "not a record"));
            continue;
        }
        const DungeonFields f{{PATH, *row, where + ".", errors}};
        Dungeon d;
        d.id = std::string(kv.key());
        f.text("name", d.name, true);
        f.text("story", d.story, false);
        std::string kind;
        f.text("kind", kind, true);
        const auto named = std::find_if(std::begin(DUNGEON_KIND_NAMES), std::end(DUNGEON_KIND_NAMES),
                                        [&](const auto &k) { return k.first == kind; });
        // An unknown kind keeps the struct's default kind, and the rest of the row is read by that
        // one.
        if (named != std::end(DUNGEON_KIND_NAMES))
            d.kind = named->second;
        else if (!kind.empty())
            f.fail("kind", "not training, score_boss, crystal, drill or world_boss");
        f.whole("unlock_stage", d.unlock_stage, 1, 1'000'000'000);
        f.whole("free_entries", d.free_entries, 0, 1000);
        f.whole("max_mult", d.max_mult, 1, 1000);
        f.whole("waves", d.waves, 1, 1000);
        if (const Value *v = row->if_contains("seconds")) {
            // A time of 0 is refused here, where the shared number reader would take it.
            const std::optional<double> n = json::finite_of(v);
            if (!n || *n <= 0.0)
                f.fail("seconds", "not a number above 0");
            else
                d.seconds = *n;
        }
        read_kind_fields(f, d);
        c.dungeons.push_back(std::move(d));
    }
    return c;
}

} // namespace

const Dungeon *Catalogue::find(std::string_view id) const {
    return find_row::where(dungeons, &Dungeon::id, id);
}

// The type is erased for the content cache; a reader must ask for it back as a Catalogue, as
// resolve_catalogue does.
std::shared_ptr<const void> load_catalogue(FileSystem &files, std::vector<std::string> &errors) {
    return std::make_shared<const Catalogue>(read_dungeon_catalogue(files, errors));
}

// Null for an unknown id. The pointer leads into the loaded catalogue and is not the caller's to
// keep or free.
const Dungeon *find(const GameState &game, std::string_view id) {
    return catalogue(game).find(id);
}

bool cleared(std::string_view id, bool success, bool rewarded) {
    // The cave's training and the drill pay per hit against the clock: running out of time with
    // something earned is their normal end.
    return success || (rewarded && (id == "hollow_cave" || id == "drill_yard"));
}

// The first broken rule ends the check with its message. "levels", "ad" and "keys" may be absent,
// since a fresh record does not write them; the remaining fields must be there.
bool valid(const Dict &state, SaveCheck &check) {
    using validator_kit::fail;
    using validator_kit::whole_in;
    const Catalogue &c = catalogue(check.data);
    auto named = [&](const Dict &d, std::string_view field) {
        // With no catalogue to compare with, any name passes; otherwise a failed content load
        // would make each save with an entry invalid.
        if (c.dungeons.empty())
            return true;
        for (const auto &kv : d)
            if (!c.find(kv.key()))
                return fail(check, KEY, fill("%s names no dungeon: %s", {field, std::string_view(kv.key())}));
        return true;
    };
    return validator_kit::record_or_absent(state, KEY, check, [&](const Dict &r) {
        if (!whole_in(r.if_contains("version"), 1.0, 1.0))
            return fail(check, KEY, "version must be 1");
        if (!whole_in(r.if_contains("revision"), 0.0, double(DUNGEON_REVISION_LIMIT)))
            return fail(check, KEY, "revision must be a whole number from 0 to 1000000000");
        if (!whole_in(r.if_contains("rift_level"), 1.0, double(DUNGEON_DEPTH_LIMIT)))
            return fail(check, KEY, "rift_level must be a whole number from 1 to 1000000000");
        const Value *entries = r.if_contains("entries");
        const Value *best = r.if_contains("best");
        if (!validator_kit::is_record(entries) || !validator_kit::is_record(best))
            return fail(check, KEY, "entries and best must be records");
        if (!named(entries->get_object(), "entries"))
            return false;
        for (const auto &kv : entries->get_object()) {
            const Dict *e = kv.value().if_object();
            // A day of -1 is allowed because it is what today() answers while the day is unknown,
            // and entries are stamped with that value.
            if (!e || !whole_in(e->if_contains("day"), -1.0, double(DUNGEON_DAY_LIMIT)) ||
                !whole_in(e->if_contains("used"), 0.0, double(DUNGEON_USED_LIMIT)) ||
                !validator_kit::absent_or_whole_in(*e, "ad", 0.0, double(AD_ENTRIES)) ||
                !validator_kit::absent_or_whole_in(*e, "keys", 0.0, double(DUNGEON_USED_LIMIT)))
                return fail(check, KEY,
                            fill("entries.%s is not a day's entry record", {std::string_view(kv.key())}));
        }
        if (const Value *levels = r.if_contains("levels")) {
            if (!levels->is_object())
                return fail(check, KEY, "levels must be a record");
            if (!named(levels->get_object(), "levels"))
                return false;
            for (const auto &kv : levels->get_object())
                if (!whole_in(&kv.value(), 1.0, double(DUNGEON_DEPTH_LIMIT)))
                    return fail(check, KEY, "levels must be whole numbers from 1 to 1000000000");
        }
        if (!named(best->get_object(), "best"))
            return false;
        for (const auto &kv : best->get_object())
            if (!validator_kit::number_in(&kv.value(), -1e300, 1e300))
                return fail(check, KEY, "best scores must be numbers");
        return true;
    });
}

} // namespace dungeons

// The cause of a failure is dropped: a run is settled from its counts and the success flag alone.
void dungeons::finish_side_mode(GameState &game, bool success, std::string_view /*failure_cause*/) {
    finish(game, success);
}

namespace dungeons {

namespace {

// A saved count read as outside input: a whole number within its bounds, else `fallback`.
int64_t dungeon_count(const Dict &d, std::string_view key, int64_t lo, int64_t hi, int64_t fallback) {
    const Value *v = d.if_contains(key);
    return validator_kit::whole_in(v, double(lo), double(hi)) ? json::whole(*v) : fallback;
}

// Today's entry record of a dungeon; empty when there is none for today.
Dict todays_entry(const GameState &game, std::string_view id) {
    const Dict &entries = json::rec(json::rec(game.state(), KEY), "entries");
    const Dict &entry = json::rec(entries, id);
    const int64_t day = today(game);
    // There is no daily reset. An entry of another day reads as empty, and the next spend or grant
    // writes over it. An unknown day is refused first, because a damaged entry's day falls back to
    // -1 and would otherwise match it.
    if (day < 0 || dungeon_count(entry, "day", -1, DUNGEON_DAY_LIMIT, -1) != day)
        return {};
    return entry;
}

} // namespace

// Both tables are lists of number rows, the first row for depth 1. Row lengths are not checked
// here, so each reader tests for the columns it needs.
std::shared_ptr<const void> load_tables(FileSystem &files, std::vector<std::string> &errors) {
    auto out = std::make_shared<Tables>();
    const content_cache::Document read = content_error::required(files, TABLES_PATH, errors);
    if (!read.ok())
        return out;
    for (const auto &[name, rows] : {std::pair{"cave", &out->cave}, {"grove", &out->grove}}) {
        const Value *list = read.doc.if_contains(name);
        if (!list || !list->is_array()) {
            errors.push_back(content_error::line(TABLES_PATH, name, list ? "not a list" : "missing"));
            continue;
        }
        const List &l = list->get_array();
        for (size_t i = 0; i < l.size(); ++i) {
            const std::string where = fill("%s[%d]", {name, int64_t(i)});
            const List *row = l[i].if_array();
            std::vector<double> numbers;
            bool ok = row != nullptr;
            for (size_t c = 0; ok && c < row->size(); ++c) {
                const std::optional<double> n = json::finite_of(&(*row)[c]);
                if (!n || *n < 0.0) {
                    errors.push_back(content_error::line(TABLES_PATH, fill("%s[%d]", {where, int64_t(c)}),
                                                         "not a number from 0"));
                    ok = false;
                } else {
                    numbers.push_back(*n);
                }
            }
            if (!row)
                errors.push_back(content_error::line(TABLES_PATH, where, "not a list of numbers"));
            // A bad row stays as an empty one. Leaving it out would move each later row up and
            // give its numbers to the wrong depth.
            rows->push_back(ok ? std::move(numbers) : std::vector<double>{});
        }
    }
    return out;
}

const Tables &tables(const ContentDB *db) {
    return feature_kit::doc<Tables>(db, TABLES_CONTENT);
}

// A depth past the table plays its last row: with 50 rows, depth 80 reads row 50. An unknown
// table, an empty one or a bad row gives an empty row, which callers take as the sign to use the
// catalogue's formulas.
const std::vector<double> &table_row(const Tables &t, std::string_view kind, int64_t depth) {
    static const std::vector<double> none;
    const std::vector<std::vector<double>> *rows = kind == "cave"    ? &t.cave
                                                   : kind == "grove" ? &t.grove
                                                                     : nullptr;
    if (!rows || rows->empty())
        return none;
    const int64_t at = std::clamp<int64_t>(depth, 1, int64_t(rows->size()));
    return (*rows)[size_t(at - 1)];
}

// These names can be checked only with the bosses, enemies and runes at hand, so this is a step
// apart from reading the document.
void resolve_catalogue(const ContentDB &db, const void *loaded, std::vector<std::string> &errors) {
    const Catalogue &c = content_document::of<Catalogue>(loaded);
    for (const Dungeon &d : c.dungeons) {
        for (const auto &[field, ids] :
             {std::pair{"boss_ids", &d.boss_ids}, {"style_boss_ids", &d.style_boss_ids}})
            for (size_t i = 0; i < ids->size(); ++i)
                if (!db.bosses.contains((*ids)[i]))
                    errors.push_back(
                        content_error::line(PATH, fill("dungeons.%s.%s[%d]", {d.id, field, int64_t(i)}),
                                            fill("no boss %s", {(*ids)[i]})));
        if (!d.shard_enemy.empty() && !db.enemies.contains(d.shard_enemy))
            errors.push_back(content_error::line(PATH, fill("dungeons.%s.shard_enemy", {d.id}),
                                                 fill("no enemy %s", {d.shard_enemy})));
    }
    // The runes' weekly drop names one of these dungeons.
    if (const std::string &weekly = runes::doc(&db).drops.weekly.dungeon; !weekly.empty() && !c.find(weekly))
        errors.push_back(
            content_error::line(runes::PATH, "drops.weekly.dungeon", fill("no dungeon %s", {weekly})));
}

// Leaves out "levels"; level_of answers 1 for a depth that is not there.
Dict empty() {
    return Dict{{"version", 1}, {"revision", 0}, {"entries", Dict{}}, {"rift_level", 1}, {"best", Dict{}}};
}

// Answers a copy. Callers change it and put it back under KEY, so nothing is altered until that
// assignment.
Dict view(const Dict &state) {
    const Value *v = state.if_contains(KEY);
    return v && v->is_object() ? v->get_object() : empty();
}

// -1 when the server's day is not known; callers test for a negative day.
int64_t today(const GameState &game) {
    return server_time::day(game, -1);
}

// The rift's depth has a field of its own, while the others share "levels". An absent or
// out-of-range value counts as depth 1.
int64_t level_of(const Dict &state, std::string_view id) {
    const Dict &record = json::rec(state, KEY);
    if (id == "mourning_rift")
        return dungeon_count(record, "rift_level", 1, DUNGEON_DEPTH_LIMIT, 1);
    return dungeon_count(json::rec(record, "levels"), id, 1, DUNGEON_DEPTH_LIMIT, 1);
}

int64_t free_entries(const GameState &game, std::string_view id) {
    const Catalogue &c = catalogue(game);
    const Dungeon *d = c.find(id);
    // A dungeon's own allowance wins even when it is 0; the shared daily number serves only those
    // that give none.
    return d && d->free_entries ? *d->free_entries : c.daily_free_entries;
}

// An entry from an advert widens today's allowance instead of lowering the used count: 2 free and
// 1 from an advert with 3 used leave 0.
int64_t free_left(const GameState &game, std::string_view id) {
    const Dict entry = todays_entry(game, id);
    const int64_t used = dungeon_count(entry, "used", 0, DUNGEON_USED_LIMIT, 0);
    const int64_t ad = dungeon_count(entry, "ad", 0, AD_ENTRIES, 0);
    return std::max<int64_t>(0, free_entries(game, id) + ad - used);
}

// Empty for a dungeon that no key opens, which passes() turns into 0 entries.
std::string_view key_color(std::string_view id) {
    for (const auto &[dungeon, colour] : dungeon_keys::DUNGEON_KEY)
        if (dungeon == id)
            return colour;
    return "";
}

int64_t key_runs_today(const GameState &game, std::string_view id) {
    return dungeon_count(todays_entry(game, id), "keys", 0, DUNGEON_USED_LIMIT, 0);
}

// The keys held, limited by the key runs still allowed today: 5 keys with a limit of 3 and 2
// already run give 1. A dungeon without a row in DAILY_KEY_RUNS keeps cap 0, which means no limit.
int64_t passes(const GameState &game, std::string_view id) {
    const std::string_view colour = key_color(id);
    if (colour.empty())
        return 0;
    const int64_t have = dungeon_keys::count(game.state(), colour);
    int64_t cap = 0;
    for (const auto &[dungeon, runs] : dungeon_keys::DAILY_KEY_RUNS)
        if (dungeon == id)
            cap = runs;
    return cap == 0 ? have : std::min(have, std::max<int64_t>(0, cap - key_runs_today(game, id)));
}

int64_t entries_left(const GameState &game, std::string_view id) {
    return free_left(game, id) + passes(game, id);
}

// Three rules in order: the drill asks its ledger, a dungeon with a content gate asks that gate,
// and the others compare the best stage with unlock_stage.
bool unlocked(const GameState &game, std::string_view id) {
    const Dungeon *d = find(game, id);
    if (d && d->kind == Kind::Drill)
        return drill_ledger::unlocked(game);
    const ContentDB *db = game.data().get();
    if (db && content_unlocks::gates(*db).find(id))
        return content_unlocks::open(game, id);
    return json::whole(game.state(), "highest_stage", 0) >= (d ? d->unlock_stage : 1);
}

std::string lock_label(const GameState &game, std::string_view id) {
    const ContentDB *db = game.data().get();
    // As in unlocked, a content gate goes before the catalogue's stage, so the label names the
    // condition that is really tested.
    if (db && content_unlocks::gates(*db).find(id))
        return content_unlocks::label(content_unlocks::gates(*db), id, db);
    const Dungeon *d = find(game, id);
    return fill("Stage %d", {d ? d->unlock_stage : int64_t(1)});
}

// Offered only once the free entries are used up, whatever keys are still held. An unknown day
// refuses it, because the grant could not be counted against a day.
bool ad_entry_ready(const GameState &game, std::string_view id) {
    const Dungeon *d = find(game, id);
    if (!d || d->kind == Kind::Drill || today(game) < 0 || !unlocked(game, id))
        return false;
    return dungeon_count(todays_entry(game, id), "ad", 0, AD_ENTRIES, 0) < AD_ENTRIES &&
           free_left(game, id) == 0;
}

Dict grant_ad_entry(GameState &game, std::string_view id) {
    if (!ad_entry_ready(game, id))
        return game.result(false, "No more today.");
    // Taken before the state changes, since the commit below needs the earlier state. The change
    // itself is made on a copy and stored in one assignment.
    Dict snapshot = game.path_transaction_snapshot();
    Dict record = view(game.state());
    Dict entry = todays_entry(game, id);
    // The first change of a day starts a new entry with both required fields, so the saved record
    // stays valid.
    if (entry.empty())
        entry = Dict{{"day", today(game)}, {"used", 0}};
    entry["ad"] = std::min(AD_ENTRIES, dungeon_count(entry, "ad", 0, AD_ENTRIES, 0) + 1);
    json::rec_mut(record, "entries")[id] = std::move(entry);
    record["revision"] =
        std::min(DUNGEON_REVISION_LIMIT, dungeon_count(record, "revision", 0, DUNGEON_REVISION_LIMIT, 0) + 1);
    game.state()[KEY] = std::move(record);
    if (!game.commit_path_transaction(std::move(snapshot)))
        return game.result(false, "Entry could not be saved.");
    return game.result(true, "+1 entry");
}

// 0, a negative number or a depth not yet reached means the deepest one: with depth 7 open, 3
// stays 3, while 0 and 9 both give 7.
int64_t pick_depth(const GameState &game, std::string_view id, int64_t depth) {
    const int64_t top = level_of(game.state(), id);
    return depth <= 0 || depth > top ? top : depth;
}

int64_t rift_style(int64_t unix_seconds) {
    const int64_t t = unix_seconds - RIFT_WEEK_EPOCH;
    // Floor division, so the weeks before the epoch offset still count down to a style in 0..2.
    const int64_t w = t >= 0 ? t / RIFT_WEEK_SECONDS : -((-t + RIFT_WEEK_SECONDS - 1) / RIFT_WEEK_SECONDS);
    // % keeps the sign of a negative number in C++, so the style count is added and the remainder
    // taken once more. With three styles, -1 becomes 2.
    return ((w + RIFT_WEEK_OFFSET) % RIFT_STYLES + RIFT_STYLES) % RIFT_STYLES;
}

int64_t rift_style(const GameState &game) {
    return rift_style(server_time::second(game));
}

// A list by style goes before a list by depth. Depths walk their list in a circle: with 3 bosses,
// depth 4 meets the first again. Empty when there is no dungeon or no boss.
std::string score_boss_id(const GameState &game, std::string_view id, int64_t level) {
    const Dungeon *d = find(game, id);
    if (!d)
        return "";
    if (!d->style_boss_ids.empty())
        return d->style_boss_ids[size_t(rift_style(game) % int64_t(d->style_boss_ids.size()))];
    if (d->boss_ids.empty())
        return "";
    const int64_t n = int64_t(d->boss_ids.size());
    return d->boss_ids[size_t(((level - 1) % n + n) % n)];
}

std::string_view cave_element(int64_t depth) {
    static constexpr std::array<std::string_view, 5> ELEMENTS{"", "fire", "water", "wind", "earth"};
    // Repeats every five depths: depth 1 has no element, depth 2 fire, depth 5 earth and depth 6
    // none again.
    return ELEMENTS[size_t((std::max<int64_t>(1, depth) - 1) % 5)];
}

double cave_hit_chance(const GameState &game, int64_t depth) {
    const std::vector<double> &row = table_row(tables(game.data().get()), "cave", depth);
    // A row this short also leaves cave_fill_pack's foes without their evasion from the table, so
    // a hit is shown as certain.
    if (row.size() < 7)
        return 1.0;
    const int64_t level = dungeon_count(game.state(), "level", 1, DUNGEON_DEPTH_LIMIT, 1);
    // Column 5 is the value cave_fill_pack gives its foes as evasion, so the shown chance and the
    // fight read the same number.
    return 1.0 - reference_math::miss_probability(game.fight().fight_stats().accuracy, row[5], level);
}

// Column 7 is a position in the mantle list counted from 0 and column 8 the chance in percent. The
// position is held inside the list, and the grade is one more: 2.0 gives the third mantle at grade
// 3. Empty when the row lacks these columns, which means no drop.
Dict cave_class_drop(const ContentDB *db, int64_t depth) {
    const std::vector<double> &row = table_row(tables(db), "cave", depth);
    if (row.size() < 9)
        return {};
    const int64_t index =
        std::clamp<int64_t>(int64_t(std::floor(row[7])), 0, int64_t(class_summons::IDS.size()) - 1);
    return Dict{{"grade", index + 1}, {"mantle", class_summons::IDS[size_t(index)]}, {"percent", row[8]}};
}

namespace {

// The score reward at `level` and `fraction` (held to 0..1), rounded half away from zero.
double dungeon_score_reward(const Dungeon &d, int64_t level, double fraction) {
    // With a base of 100 and 10 per level, level 3 at half the damage pays 60.
    return std::round((d.reward_base + d.reward_per_level * double(level - 1)) *
                      std::clamp(fraction, 0.0, 1.0));
}

double dungeon_grove_oil(const ContentDB *db, const Dungeon &d, int64_t level) {
    const std::vector<double> &row = table_row(tables(db), "grove", level);
    // The table gives the oil of a whole shard, which is shared over its layers: 12 oil on 3
    // layers is 4 for each. Without a row it grows evenly with depth from the catalogue's numbers.
    if (row.size() >= 2)
        return row[1] / double(std::max<int64_t>(1, d.layers.value_or(1)));
    return d.oil_per_layer_base.value_or(0.0) + d.oil_per_layer_per_level.value_or(0.0) * double(level - 1);
}

// Experience per cave hit at the saved cave depth, whatever depth a run picks.
double dungeon_cave_xp_per_hit(const GameState &game, const Dungeon &d) {
    const ContentDB *db = game.data().get();
    const int64_t depth = level_of(game.state(), "hollow_cave");
    const std::vector<double> &row = table_row(tables(db), "cave", depth);
    const double floor_xp = row.empty() ? 0.0 : row[0] * d.xp_reward_multiplier;
    const int64_t last = db ? std::max(1, db->max_stage()) : 1;
    const int64_t stage = std::clamp<int64_t>(json::whole(game.state(), "highest_stage", 0), 1, last);
    const StageRecord record = db ? db->stage(int(stage)) : StageRecord();
    const std::optional<double> stage_xp = json::finite_of(json::rec(*record, "reward"), "xp");
    // Pays a number of field kills spread over a usual run's hits, growing with each depth. 200
    // stage EXP, 50 kills, 1000 hits and a growth of 0.1 give 12.1 at depth 3. The table's value
    // and 1 stay as lower limits.
    if (d.xp_from_field_kills) {
        const double per_hit = stage_xp.value_or(0.0) * *d.xp_from_field_kills /
                               std::max(1.0, d.xp_run_hits) *
                               std::pow(1.0 + d.xp_depth_growth, double(std::max<int64_t>(0, depth - 1)));
        return std::max({1.0, per_hit, floor_xp});
    }
    if (!row.empty())
        return std::max(1.0, floor_xp);
    // Reached with neither a table row nor a kill count: a share of the stage's EXP, which counts
    // as 10 when the stage gives none.
    return std::max(1.0, stage_xp.value_or(10.0) * d.xp_per_hit_fraction.value_or(0.0) * 10.0 *
                             d.xp_reward_multiplier);
}

} // namespace

// Only reads, so a window may ask as often as it likes. An unknown id gives an empty record, and
// the fields added below differ by kind.
Dict preview(const GameState &game, std::string_view id, int64_t depth) {
    const Dungeon *d = find(game, id);
    if (!d)
        return {};
    const ContentDB *db = game.data().get();
    const bool drill = d->kind == Kind::Drill;
    const Value *best = json::rec(json::rec(game.state(), KEY), "best").if_contains(id);
    Dict out{{"id", d->id},
             {"name", d->name},
             {"story", d->story},
             {"kind", DUNGEON_KIND_NAMES[size_t(d->kind)].first},
             {"unlock_stage", d->unlock_stage},
             {"unlocked", unlocked(game, id)},
             {"entries", entries_left(game, id)},
             {"free_left", free_left(game, id)},
             {"free_entries", free_entries(game, id)},
             {"passes", passes(game, id)},
             {"max_level", drill ? 1 : level_of(game.state(), id)},
             {"best", json::finite_of(best).value_or(0.0)},
             {"max_mult", drill ? drill_ledger::max_mult(db) : d->max_mult}};
    if (d->seconds)
        out["seconds"] = *d->seconds;
    const int64_t level = pick_depth(game, id, depth);
    switch (d->kind) {
    case Kind::ScoreBoss: {
        // The shown maximum includes the clear bonus but neither the entry multiplier nor the
        // constellation's gain, which settle_score adds.
        const double clear = d->clear_bonus.value_or(1.0);
        out["level"] = level;
        out["boss_id"] = score_boss_id(game, id, level);
        out["reward_max"] = dungeon_score_reward(*d, level, 1.0) * clear;
        // The ember pays Wyrm Cinder from the awakening's own table instead, when that reward is picked.
        if (id == "unslain_ember")
            out["cinder_max"] = wyrmblood_awakening::cinder_reward(db, level) * clear;
        out["reward_name"] = d->reward_name;
        if (d->line_seconds)
            out["per_line"] = dungeon_score_reward(*d, level, 1.0) * d->line_reward_fraction.value_or(0.0);
        break;
    }
    case Kind::Crystal:
        out["level"] = level;
        // Assumes that each layer of each wave breaks: 5 waves of 4 shards with 3 layers make 60
        // layers.
        out["reward_max"] = dungeon_grove_oil(db, *d, level) *
                            double(d->waves.value_or(0) * d->per_wave.value_or(0) * d->layers.value_or(0)) *
                            d->clear_bonus.value_or(1.0);
        out["reward_name"] = d->reward_name;
        break;
    case Kind::Drill:
        out["sp_goal"] = drill_ledger::ladder_of(db).sp_goal;
        out["pending"] = drill_ledger::pending(game);
        out["sp"] = drill_ledger::sp(db, game.state());
        break;
    case Kind::Training:
        out["level"] = level;
        // The EXP follows the saved depth while the drop and hit chance below follow the chosen
        // one, just as a run is played and settled.
        out["reward_hint"] = dungeon_cave_xp_per_hit(game, *d);
        out["class_drop"] = cave_class_drop(db, level);
        out["hit_chance"] = cave_hit_chance(game, level);
        break;
    case Kind::WorldBoss:
        break;
    }
    return out;
}

namespace {

using RunFight = CombatState;

int64_t dungeon_reference_stage(const GameState &game) {
    const ContentDB *db = game.data().get();
    const int64_t last = db ? std::max(1, db->max_stage()) : 1;
    // A save with no stage cleared still plays against stage 1, and one beyond the content against
    // the last stage.
    return std::clamp<int64_t>(json::whole(game.state(), "highest_stage", 0), 1, last);
}

double dungeon_stage_health(const GameState &game, int64_t stage) {
    return game.data() ? promotion::stage_base(game, std::max<int64_t>(1, stage)).health : 0.0;
}

// The stage a depth's foes are as strong as: depth × the entry's stages per depth, at least 1.
int64_t dungeon_depth_stage(const Dungeon &d, int64_t level, int64_t extra = 0) {
    // Depth 4 at 2.5 stages per depth is stage 10, and an extra 3 makes it 13. The value is held
    // to 1e15 before the cast, which is undefined for numbers int64 cannot hold.
    const double at = double(level) * d.health_stage_per_level.value_or(1.0) + double(extra);
    return std::isfinite(at) ? std::max<int64_t>(1, int64_t(std::clamp(std::floor(at), 1.0, 1e15))) : 1;
}

// A value that overflowed is held to the largest the fight keeps.
double dungeon_held(double v) {
    return std::isfinite(v) ? std::min(v, 1e300) : 1e300;
}

std::string_view rift_skill_of(std::string_view element) {
    for (const auto &[e, skill] : RIFT_SKILLS)
        if (e == element)
            return skill;
    return "";
}

const Dict *dungeon_boss_def(const GameState &game, std::string_view id) {
    const Value *v = game.data() ? game.data()->bosses.if_contains(id) : nullptr;
    return v ? v->if_object() : nullptr;
}

// Spawns one enemy and answers it, or null when the content has no such enemy.
Enemy *dungeon_spawn(GameState &game, std::string_view id) {
    // The size tells whether anything was added. The answered pointer leads into the enemies list,
    // so it must be dropped before the next spawn, which may move the list.
    const size_t before = game.combat().enemies.size();
    game.spawn_enemy(id, false);
    if (game.combat().enemies.size() <= before)
        return nullptr;
    return &game.combat().enemies.back();
}

void dungeon_never_strikes(Enemy &e) {
    // Attack 0 takes the harm out of a strike, and the long timer keeps one from coming up during
    // the run.
    e.attack = 0.0;
    e.interval = e.attack_timer = 99'999.0;
}

// The run starts in its terminal phase with nothing counted.
void dungeon_open_terminal(RunFight &c) {
    c.terminal_started = true;
    c.terminal_elapsed = 0.0;
    c.damage_ledger = Dict{};
    c.enter(EncounterPhase::Terminal);
    c.terminal_kills = 0;
}

// Fallen foes may still be in the list, so its size is not the number standing.
int64_t dungeon_alive(const GameState &game) {
    return std::count_if(game.combat().enemies.begin(), game.combat().enemies.end(),
                         [](const Enemy &e) { return e.alive(); });
}

// Tops the pack up to its size; called on entry and again after each removal. The foes' looks come
// from the region of the best stage and their numbers from the depth, so a new region changes only
// who stands there.
void cave_fill_pack(GameState &game, const Dungeon &d) {
    const ContentDB *db = game.data().get();
    if (!db)
        return;
    const int64_t ref = dungeon_reference_stage(game);
    std::vector<std::string> roster;
    const Dict region = db->region_for_stage(int(ref));
    for (const Value &v : json::list(region, "enemy_ids"))
        if (v.is_string() && !v.get_string().empty())
            roster.emplace_back(v.get_string());
    if (roster.empty())
        roster.emplace_back("enemy_01");
    const int64_t level = game.combat().dungeon.level.value_or(1);
    const std::vector<double> &row = table_row(tables(db), "cave", level);
    for (int64_t alive = dungeon_alive(game); alive < d.pack; ++alive) {
        // Kills plus living is the foe's place in the run, so the roster goes round in order
        // instead of starting over at each refill.
        const int64_t at = (game.combat().dungeon.kills + alive) % int64_t(roster.size());
        Enemy *e = dungeon_spawn(game, roster[size_t(at)]);
        if (!e)
            return;
        // Column 1 is health. Without it a foe gets a share of the reference stage's health.
        e->hp = e->max_hp = row.size() >= 2
                                ? row[1]
                                : dungeon_stage_health(game, ref) * d.dummy_health_fraction.value_or(0.0);
        e->affinity_element = element_from(cave_element(level));
        // Columns 3 to 6 are attack, attack pace, evasion and accuracy. An interval of 2 at a pace
        // of 4 becomes 0.5. A shorter row gives targets that do not strike.
        if (row.size() >= 7) {
            e->attack = row[3];
            e->interval = e->interval / std::max(0.01, row[4]);
            e->attack_timer = e->interval;
            e->evasion = row[5];
            e->accuracy = row[6];
        } else {
            dungeon_never_strikes(*e);
        }
    }
}

void grove_next_wave(GameState &game, const Dungeon &d) {
    DungeonRun &run = game.combat().dungeon;
    // Raised before the shards appear, so it is the number of the wave being fought, 1 after
    // entering. after_remove and the grove's message rely on that.
    run.wave = run.wave.value_or(0) + 1;
    const int64_t level = run.level.value_or(1);
    const std::vector<double> &row = table_row(tables(game.data().get()), "grove", level);
    const double health = !row.empty() ? row[0]
                                       : dungeon_stage_health(game, dungeon_depth_stage(d, level)) *
                                             d.layer_health_fraction.value_or(0.0);
    for (int64_t i = 0; i < d.per_wave.value_or(0); ++i) {
        Enemy *e = dungeon_spawn(game, d.shard_enemy);
        if (!e)
            return;
        e->hp = e->max_hp = std::max(1.0, health);
        dungeon_never_strikes(*e);
        // The health set above is that of a single layer: a shard with 3 layers has to be emptied
        // three times.
        e->layers = e->layers_max = d.layers.value_or(1);
    }
}

void drill_spawn_dummy(GameState &game) {
    const ContentDB *db = game.data().get();
    const drill_ledger::Ladder &ladder = drill_ledger::ladder_of(db);
    // A lesson meets the mentor, who strikes back; an experience drill meets a dummy that does
    // not.
    const bool lesson = !game.combat().dungeon.exp_drill;
    Enemy *e = dungeon_spawn(game, lesson ? ladder.mentor_enemy : ladder.dummy_enemy);
    if (!e)
        return;
    e->ledger = true;
    e->hp = e->max_hp = std::max(1.0, lesson ? drill_ledger::mentor_hp(db, game.state())
                                             : drill_ledger::scarecrow_hp(db, game.state()));
    if (lesson) {
        // The mentor's strike is a share of the hero's maximum: 2000 health at 0.05 gives 100.
        // Where no maximum is worked out yet, 100 counts as the health.
        const double health = game.combat().hero_max_hp > 0.0 ? game.combat().hero_max_hp : 100.0;
        e->attack = health * ladder.mentor_hit_fraction;
    } else {
        dungeon_never_strikes(*e);
    }
}

// The boss of a score run: stats of its depth's stage (the world boss: of the best stage), marked
// immune, with the week's style and its first element.
void score_spawn_boss(GameState &game, const Dungeon &d, const std::string &boss_id) {
    RunFight &c = game.combat();
    const bool world = c.dungeon.kind == DungeonKind::WorldBoss;
    const int64_t level = c.dungeon.level.value_or(1);
    const int64_t stage = world ? std::max<int64_t>(1, json::whole(game.state(), "highest_stage", 0))
                                : dungeon_depth_stage(d, level);
    const promotion::StageBase base =
        game.data() ? promotion::stage_base(game, stage) : promotion::StageBase{};
    const Dict *def = dungeon_boss_def(game, boss_id);
    const std::string title = fill(d.boss_title, {def ? json::text(*def, "name_en", "Warden") : "Warden"});
    c.terminal_started = false;
    game.fight().start_terminal(
        Dict{{"kind", "boss"}, {"id", "dungeon_" + d.id}, {"name_en", title}, {"boss_id", boss_id}});
    Enemy *boss = nullptr;
    // The terminal start hands back no enemy, so the boss is looked up by id; without one there is
    // nothing to set up.
    for (Enemy &e : c.enemies)
        if (e.id == boss_id)
            boss = &e;
    if (!boss)
        return;
    boss->name = title;
    boss->hp = boss->max_hp = dungeon_held(base.health * d.health_multiplier.value_or(1.0));
    boss->attack = dungeon_held(base.attack * d.attack_multiplier.value_or(1.0));
    if (world) {
        // bar0 is the base from which world_boss_bar_hp grows each later bar, so it has to be set
        // before the first bar can be emptied.
        c.dungeon.bar0 = dungeon_held(boss->max_hp * WB_FIRST_BAR);
        boss->hp = boss->max_hp = c.dungeon.bar0;
    } else if (d.line_seconds) {
        // The line's health replaces the one from health_multiplier. Giving `lines` a value is
        // what marks this as a line run: the hooks and the settlement test whether it is there,
        // not whether it is above 0.
        boss->hp = boss->max_hp = rift_line_hp(game, level, 0);
        c.dungeon.boss_id = boss_id;
        c.dungeon.lines = 0;
        c.dungeon.line_dealt = 0.0;
    }
    // Settlement divides damage by this, so it is taken only after the bar or line has replaced
    // the first health.
    c.dungeon.boss_hp = boss->max_hp;
    boss->spirit_hp_cut_immune = boss->execute_immune = boss->hp_ratio_immune = true;
    const int64_t style = rift_style(game);
    c.dungeon.style = style;
    c.dungeon.weather = 0;
    // Style 2 starts at the head of its weather circle, which tick then follows; the other styles
    // draw one of four elements.
    const std::string_view element =
        style == 2 ? RIFT_WEATHER[0].second : RIFT_ELEMENTS[size_t(game.rng().randi_range(0, 3))];
    boss->affinity_element = element_from(element);
    // In style 1 the shield always has the boss's own element; tick moves both together.
    if (style == 1)
        boss->rift_shield = boss->affinity_element;
}

// The field fight becomes the run: nothing of the field stays on it.
void dungeon_take_over(GameState &game, DungeonRun run) {
    // The run is replaced as a whole, so no count of an earlier run stays. Queued spawns go as
    // well, otherwise field foes would walk into the dungeon.
    RunFight &c = game.combat();
    game.fight().cancel_normal_action("dungeon_enter");
    c.classic_effects.clear();
    game.fight().spawn_queue().clear();
    c.enemies.clear();
    c.mode = FightMode::Dungeon;
    c.dungeon = std::move(run);
    c.wave_anchor = c.hero_position.x;
    c.boss_telegraph = {};
}

// Takes today's entries: the free allowance first, then candles. On the caller's copy of the record.
void dungeon_spend(GameState &game, Dict &record, std::string_view id, int64_t mult) {
    Dict entry = todays_entry(game, id);
    if (entry.empty())
        entry = Dict{{"day", today(game)}, {"used", 0}};
    // Read from the live state, which still agrees with the caller's copy at this point. An X3
    // with 2 free entries adds 2 to "used" and takes 1 key.
    const int64_t free = free_left(game, id);
    const int64_t used = dungeon_count(entry, "used", 0, DUNGEON_USED_LIMIT, 0);
    const int64_t from_free = std::min(mult, std::max<int64_t>(0, free));
    entry["used"] = std::min(DUNGEON_USED_LIMIT, used + from_free);
    if (const int64_t k = mult - from_free; k > 0) {
        // The keys leave the live state at once, not the copy, so the caller has to take its
        // snapshot before this call.
        dungeon_keys::add(game.state(), key_color(id), -k);
        entry["keys"] =
            std::min(DUNGEON_USED_LIMIT, dungeon_count(entry, "keys", 0, DUNGEON_USED_LIMIT, 0) + k);
    }
    json::rec_mut(record, "entries")[id] = std::move(entry);
}

Dict dungeon_bump_revision(Dict record) {
    // Stops at the limit instead of passing it, as valid() refuses a larger revision.
    record["revision"] =
        std::min(DUNGEON_REVISION_LIMIT, dungeon_count(record, "revision", 0, DUNGEON_REVISION_LIMIT, 0) + 1);
    return record;
}

// Answers the first reason that applies, or an empty string when the run may start. It spends
// nothing, and enter relies on it to refuse a null dungeon before using the pointer.
std::string dungeon_refusal(GameState &game, const Dungeon *d, std::string_view id, int64_t mult,
                            bool exp_drill, std::string_view reward) {
    if (!d)
        return "Unknown dungeon.";
    // That fight needs an attempt id and a boss from the server, which only enter_world_boss
    // takes.
    if (d->kind == Kind::WorldBoss)
        return "Open the World Boss from its window.";
    const ContentDB *db = game.data().get();
    if (!unlocked(game, id)) {
        if (db && d->kind != Kind::Drill && content_unlocks::gates(*db).find(id))
            return content_unlocks::message(content_unlocks::gates(*db), id, db);
        return fill("Clear Stage %d to open %s.", {d->unlock_stage, d->name});
    }
    // Only the ember lets the player choose the reward; a choice sent for another dungeon is
    // refused, not ignored.
    if (!reward.empty() && (id != "unslain_ember" || std::find(EMBER_REWARDS.begin(), EMBER_REWARDS.end(),
                                                               reward) == EMBER_REWARDS.end()))
        return "That reward is not offered here.";
    const int64_t top = d->kind == Kind::Drill ? drill_ledger::max_mult(db) : d->max_mult;
    if (mult < 1 || mult > top)
        return fill("X%d is not offered here.", {mult});
    const int64_t left = entries_left(game, id);
    if (left == 0)
        return "No entries left today.";
    if (left < mult)
        return fill("X%d needs %d drills.", {mult, mult});
    // A lesson fills the bar, so a full one refuses it. An experience drill is still let in.
    if (d->kind == Kind::Drill && !exp_drill && drill_ledger::bar_full(db, game.state()))
        return fill("The bar is full. Reach Lv. %d for the next grade.",
                    {drill_ledger::next_level(db, game.state())});
    // Taking over wipes the running fight, so only a live field fight may be replaced; another
    // trial or dungeon would lose its run.
    if (game.combat().phase() != FightPhase::Fighting || game.combat().mode != FightMode::Field)
        return "Enter from a field stage.";
    return "";
}

// The run's enum also has kinds outside the catalogue, such as Lore and Wanted, so the two are
// matched by name and not cast.
DungeonKind dungeon_run_kind(Kind kind) {
    switch (kind) {
    case Kind::Training:
        return DungeonKind::Training;
    case Kind::ScoreBoss:
        return DungeonKind::ScoreBoss;
    case Kind::Crystal:
        return DungeonKind::Crystal;
    case Kind::Drill:
        return DungeonKind::Drill;
    case Kind::WorldBoss:
        return DungeonKind::WorldBoss;
    }
    return DungeonKind::None;
}

// An id that names a battle region, a music key or a file.
bool dungeon_plain_id(std::string_view id) {
    return !id.empty() && std::all_of(id.begin(), id.end(), [](char ch) {
        return (ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9') || ch == '_';
    });
}

} // namespace

double rift_line_hp(const GameState &game, int64_t level, int64_t line) {
    const Dungeon *d = find(game, "mourning_rift");
    if (!d)
        return 1.0;
    return dungeon_held(std::max(1.0, dungeon_stage_health(game, dungeon_depth_stage(*d, level, line)) *
                                          d->line_health_multiplier.value_or(1.0)));
}

double world_boss_bar_hp(const DungeonRun &run, int64_t bar) {
    // Bar 0 is bar0 itself and each later one is larger by the same factor. The exponent is
    // bounded and the result held, so a very long run still has finite health.
    return dungeon_held(run.bar0 * std::pow(WB_BAR_GROWTH, double(std::clamp<int64_t>(bar, 0, 7'000))));
}

// Drives only the rift: it runs down the dodge timers and, once a period is over, shifts the
// element of each living boss.
void tick(GameState &game, double dt) {
    RunFight &c = game.combat();
    if (c.mode != FightMode::Dungeon || c.dungeon.id != "mourning_rift")
        return;
    DungeonRun &run = c.dungeon;
    run.run_time += dt;
    for (Enemy &e : c.enemies)
        if (e.dodge_all)
            e.dodge_all = std::max(0.0, *e.dodge_all - dt);
    const int64_t style = run.style.value_or(0);
    const double period = style == 2 ? RIFT_WEATHER_SECONDS : RIFT_SHIFT_SECONDS;
    // Without a value the first step starts a full period, so no shift comes at the opening.
    run.shift_timer = run.shift_timer.value_or(period) - dt;
    if (*run.shift_timer > 0.0)
        return;
    run.shift_timer = period;
    // Uids are collected instead of pointers, because the events and hits below may change the
    // enemies list while the loop runs.
    std::vector<std::string> bosses;
    for (const Enemy &e : c.enemies)
        if (e.alive() && e.terminal)
            bosses.push_back(e.uid);
    for (const std::string &uid : bosses) {
        Enemy *boss = game.fight().enemy_by_uid(uid);
        if (!boss || !boss->alive() || game.combat().mode != FightMode::Dungeon)
            continue;
        std::string_view element;
        if (style == 2) {
            DungeonRun &r = game.combat().dungeon;
            // The weather goes round in a fixed order, so a player can foresee the next one; the
            // other styles draw at random.
            r.weather = (r.weather + 1) % int64_t(RIFT_WEATHER.size());
            element = RIFT_WEATHER[size_t(r.weather)].second;
        } else {
            const std::string_view now = text_of(boss->affinity_element);
            // The present element is left out, so each shift is a real change.
            std::vector<std::string_view> others;
            for (std::string_view e : RIFT_ELEMENTS)
                if (e != now)
                    others.push_back(e);
            element = others[size_t(game.rng().randi_range(0, int64_t(others.size()) - 1))];
        }
        boss->affinity_element = element_from(element);
        if (style == 1)
            boss->rift_shield = boss->affinity_element;
        game.emit_combat(combat_events::element_shift(element));
        if (style != 0)
            continue;
        // Listeners of the event may have removed or moved the boss, so the earlier pointer is not
        // used again.
        boss = game.fight().enemy_by_uid(uid);
        if (!boss)
            continue;
        game.emit_combat(ActionEvent{.action = "rift_skill",
                                     .element = std::string(element),
                                     .skill = std::string(rift_skill_of(element))});
        boss = game.fight().enemy_by_uid(uid);
        if (!boss)
            continue;
        if (element == "fire") {
            // A copy, because the hit may change the enemies list while the attacker is still
            // being read.
            const Enemy source = *boss;
            // Grows with the time spent in the run: after RIFT_PILLAR_GROWTH_SECONDS it hits twice
            // as hard as at the start.
            game.fight().damage_hero(source.attack * RIFT_PILLAR_FACTOR *
                                         (1.0 + game.combat().dungeon.run_time / RIFT_PILLAR_GROWTH_SECONDS),
                                     &source);
        } else if (element == "water") {
            boss->dodge_all = RIFT_WAVES_SECONDS;
        } else if (element == "wind") {
            const Enemy source = *boss;
            game.fight().damage_hero(source.attack * RIFT_RUSH_FACTOR, &source);
        } else {
            // The earth skill heals the boss in full. Progress on the present line starts over
            // with it, so the share of a line paid at the end fits the health bar, while the total
            // damage stays.
            boss->hp = boss->max_hp;
            if (game.combat().dungeon.lines)
                game.combat().dungeon.line_dealt = 0.0;
        }
    }
}

// Runs while the fallen are still in the list. Giving one its health back here keeps it on the
// field, which is how the next line or layer begins; what stays at 0 is counted.
void before_remove(GameState &game) {
    RunFight &c = game.combat();
    if (c.mode != FightMode::Dungeon)
        return;
    DungeonRun &run = c.dungeon;
    const Dungeon *d = find(game, run.id);
    if (run.lines && d) {
        for (Enemy &e : c.enemies) {
            if (e.id != run.boss_id || e.alive())
                continue;
            // on_damage put aside what the last hits had left over. It is taken and cleared at
            // once so it is spent only one time.
            double overflow = run.line_overflow;
            run.line_overflow = 0.0;
            // One hit may break several lines: 250 left over against lines of 100, 120 and 140
            // breaks two, and the third starts with 30 dealt. The round limit bounds the work of a
            // single hit.
            for (int64_t n = 0; n < RIFT_LINE_ROUNDS; ++n) {
                *run.lines += 1;
                run.line_dealt = 0.0;
                e.hp = e.max_hp = run.boss_hp = rift_line_hp(game, run.level.value_or(1), *run.lines);
                // A broken line gives time back by turning the clock, never past its start: 20
                // seconds gone with 15 per line become 5, and 10 become 0.
                c.terminal_elapsed = std::max(0.0, c.terminal_elapsed - d->line_seconds.value_or(0.0));
                game.emit_combat(RiftLineEvent{*run.lines});
                if (overflow < e.hp)
                    break;
                overflow -= e.hp;
                run.damage = dungeon_held(run.damage + e.hp);
            }
            if (overflow > 0.0 && overflow < e.hp) {
                e.hp -= overflow;
                run.line_dealt = overflow;
                run.damage = dungeon_held(run.damage + overflow);
            }
        }
    }
    if (run.kind == DungeonKind::Crystal) {
        for (Enemy &e : c.enemies) {
            if (e.alive() || !e.layers || *e.layers <= 0)
                continue;
            // The last layer is counted here too, but its shard keeps 0 health and is removed.
            // Shards do not count as kills, so the grove returns before that step.
            run.layers_broken += 1;
            *e.layers -= 1;
            if (*e.layers > 0)
                e.hp = e.max_hp;
        }
        return;
    }
    // Every dead enemy counts once, by uid, whichever step removes it.
    for (const Enemy &e : c.enemies) {
        if (e.alive() || e.uid.empty() || !run.counted.insert(e.uid).second)
            continue;
        run.kills += 1;
        if (run.kind != DungeonKind::Training)
            continue;
        const Dict drop = cave_class_drop(game.data().get(), run.level.value_or(1));
        if (drop.empty())
            continue;
        // A draw from 0 to 100 below the percentage drops one: 2.5 is one kill in forty. The
        // copies are only noted on the run; settle_cave grants them.
        if (game.rng().randf() * 100.0 < json::num(drop, "percent")) {
            const std::string mantle = json::text(drop, "mantle");
            run.mantles[mantle] += 1;
            game.emit_combat(DungeonDropEvent{"hollow_cave", mantle, json::whole(drop, "grade")});
        }
    }
}

// Runs once the fallen are gone and brings what comes next: more cave foes, a new drill target or
// the next wave. The phase is tested first, so a finished run gets no new foes.
void after_remove(GameState &game) {
    RunFight &c = game.combat();
    if (c.mode != FightMode::Dungeon || c.phase() != FightPhase::Fighting)
        return;
    const Dungeon *d = find(game, c.dungeon.id);
    switch (c.dungeon.kind) {
    case DungeonKind::Wanted:
        wanted_hunts::after_remove(game);
        return;
    case DungeonKind::Training:
        if (d)
            cave_fill_pack(game, *d);
        return;
    case DungeonKind::Drill:
        if (c.enemies.empty())
            drill_spawn_dummy(game);
        return;
    case DungeonKind::Crystal:
        if (!d || !c.enemies.empty())
            return;
        // The field is empty and the wave number is that of the wave just beaten, so reaching the
        // count means the last one fell.
        if (c.dungeon.wave.value_or(0) >= d->waves.value_or(0))
            game.finish_stage(true, "grove_clear", "grove_clear");
        else
            grove_next_wave(game, *d);
        return;
    default:
        return;
    }
}

void on_damage(GameState &game, Enemy &enemy, double actual, double amount) {
    if (game.combat().mode != FightMode::Dungeon || !(actual > 0.0))
        return;
    DungeonRun &run = game.combat().dungeon;
    run.damage = dungeon_held(run.damage + actual);
    run.hits += 1;
    // What the hit had left after emptying the foe: 300 against 100 remaining health leaves 200. A
    // negative or non-finite amount counts as nothing left.
    const double over = amount >= 0.0 && std::isfinite(amount) ? std::max(0.0, amount - actual) : 0.0;
    if (run.kind == DungeonKind::WorldBoss && !enemy.alive()) {
        // An emptied bar is replaced at once by a larger one; what the hit had left breaks it too.
        double overflow = over;
        // 200 left against a next bar of 150 empties that too, and a following bar of 225 starts
        // at 175. Each emptied part is added to the damage, so the total equals the whole hit.
        for (int64_t n = 0; n < WB_BAR_ROUNDS; ++n) {
            run.bars += 1;
            const double bar = world_boss_bar_hp(run, run.bars);
            if (overflow >= bar) {
                overflow -= bar;
                run.damage = dungeon_held(run.damage + bar);
                continue;
            }
            enemy.hp = enemy.max_hp = run.boss_hp = bar;
            enemy.hp -= overflow;
            run.damage = dungeon_held(run.damage + overflow);
            return;
        }
        // Past the round limit the boss stands with a full bar and the rest of the hit is dropped.
        enemy.hp = enemy.max_hp = run.boss_hp = world_boss_bar_hp(run, run.bars);
        return;
    }
    if (run.lines) {
        // Line bosses are not revived here: the surplus is only put aside, and before_remove turns
        // it into further lines.
        run.line_dealt += actual;
        if (!enemy.alive())
            run.line_overflow += over;
    }
}

// Opens the next layer at once instead of waiting for the removal step. The last layer is left to
// before_remove, so none is counted twice.
void break_layer_now(GameState &game, Enemy &enemy) {
    if (game.combat().mode != FightMode::Dungeon || enemy.hp > 0.0 || !enemy.layers || *enemy.layers <= 1 ||
        game.combat().dungeon.kind != DungeonKind::Crystal)
        return;
    game.combat().dungeon.layers_broken += 1;
    *enemy.layers -= 1;
    enemy.hp = enemy.max_hp;
}

Dict enter(GameState &game, std::string_view id, int64_t mult, bool exp_drill, std::string_view reward,
           int64_t depth) {
    const Dungeon *d = find(game, id);
    if (const std::string refusal = dungeon_refusal(game, d, id, mult, exp_drill, reward); !refusal.empty())
        return game.result(false, refusal);

    // The entries are committed before the fight is touched: a failed save leaves the hero in the
    // field, and a run that has begun is already paid for.
    Dict snapshot = game.path_transaction_snapshot();
    Dict record = view(game.state());
    dungeon_spend(game, record, id, mult);
    game.state()[KEY] = dungeon_bump_revision(std::move(record));
    if (!game.commit_path_transaction(std::move(snapshot)))
        return game.result(false, "Entry could not be saved.");

    DungeonRun run;
    run.id = d->id;
    run.kind = dungeon_run_kind(d->kind);
    run.seconds = d->seconds;
    run.level = pick_depth(game, id, depth);
    run.mult = mult;
    run.waves = d->waves;
    // Other dungeons leave this empty, and settle_score then takes the catalogue's reward.
    if (d->id == "unslain_ember")
        run.reward = reward.empty() ? d->reward : std::string(reward);
    if (d->kind == Kind::Drill) {
        run.exp_drill = exp_drill;
        const Dungeon *cave = find(game, "hollow_cave");
        // Fixed on entry from the cave's rate, so the drill pays the same per hit for the whole
        // run; 1 without a cave in the catalogue.
        run.xp_per_hit = cave ? dungeon_cave_xp_per_hit(game, *cave) : 1.0;
    }
    dungeon_take_over(game, std::move(run));
    RunFight &c = game.combat();
    switch (d->kind) {
    case Kind::Training:
        dungeon_open_terminal(c);
        cave_fill_pack(game, *d);
        break;
    case Kind::Crystal:
        dungeon_open_terminal(c);
        c.dungeon.wave = 0;
        c.dungeon.layers_broken = 0;
        grove_next_wave(game, *d);
        break;
    // The target is missing on purpose: it comes after the recalculation below, since the mentor's
    // strike depends on the hero's maximum health.
    case Kind::Drill:
        dungeon_open_terminal(c);
        break;
    case Kind::ScoreBoss:
        score_spawn_boss(game, *d, score_boss_id(game, id, c.dungeon.level.value_or(1)));
        break;
    case Kind::WorldBoss:
        break;
    }
    game.recalculate();
    // The mentor strikes at a share of the hero's health as the run's stats have it.
    if (d->kind == Kind::Drill) {
        game.combat().hero_hp = game.combat().hero_max_hp;
        drill_spawn_dummy(game);
    }
    // Sent last, so listeners find the run and its foes in place.
    game.emit_combat(DungeonStartEvent{d->id});
    return game.result(true, fill("%s opens.", {d->name}));
}

// Opens an attack the server has granted. It spends no entries and saves nothing; the attempt,
// week and guild flag travel on the run until boss_attempt hands them back.
Dict enter_world_boss(GameState &game, std::string_view attempt, std::string_view week,
                      std::string_view boss_id, bool guild) {
    const Dungeon *d = find(game, "world_boss");
    const ContentDB *db = game.data().get();
    // The id comes from the server: only a boss of our content is fought.
    if (!d || !db || !dungeon_plain_id(boss_id) || !db->bosses.contains(boss_id))
        return game.result(false, "Unknown dungeon.");
    if (attempt.empty())
        return game.result(false, "Open the World Boss from its window.");
    if (json::whole(game.state(), "highest_stage", 0) < d->unlock_stage)
        return game.result(false, fill("Clear Stage %d to open %s.", {d->unlock_stage, d->name}));
    if (game.combat().phase() != FightPhase::Fighting || game.combat().mode != FightMode::Field)
        return game.result(false, "Enter from a field stage.");

    DungeonRun run;
    run.id = "world_boss";
    run.kind = DungeonKind::WorldBoss;
    run.seconds = d->seconds;
    run.level = 1;
    run.mult = 1;
    run.attempt = std::string(attempt);
    run.week = std::string(week);
    run.world_boss_id = std::string(boss_id);
    run.guild = guild;
    dungeon_take_over(game, std::move(run));
    score_spawn_boss(game, *d, std::string(boss_id));
    game.recalculate();
    game.emit_combat(DungeonStartEvent{"world_boss"});
    const Dict *boss = dungeon_boss_def(game, boss_id);
    // A guild attack is announced by the boss's own name, a world boss attack by the dungeon's.
    const std::string name = guild && boss ? json::text(*boss, "name_en", d->name) : d->name;
    return game.result(true, fill("%s opens.", {name}));
}

// Empty unless a world boss run is open and unsettled. finish and the pause handling both read the
// attempt here, so a settled one is not reported again.
Dict boss_attempt(GameState &game) {
    const RunFight &c = game.combat();
    const DungeonRun &run = c.dungeon;
    if (c.mode != FightMode::Dungeon || run.kind != DungeonKind::WorldBoss || run.settled)
        return {};
    return Dict{{"id", "world_boss"},   {"guild", run.guild}, {"attempt", run.attempt}, {"week", run.week},
                {"damage", run.damage}, {"bars", run.bars},   {"hits", run.hits}};
}

std::string boss_event(const Dict &attempt) {
    return json::flag(attempt, "guild") ? "guild_boss_result" : "world_boss_result";
}

} // namespace dungeons

namespace dungeons {

namespace {

// What a catalogue run earned: the reward record, its message, and the share a score run dealt.
struct DungeonPay {
    Dict reward;
    std::string message;
    // Stays empty for the cave, the grove and the drill, which have no single boss to take a share
    // of.
    std::optional<double> fraction;
};

double dungeon_best_of(const Dict &record, std::string_view id) {
    return json::finite_of(json::rec(record, "best").if_contains(id)).value_or(0.0);
}

void dungeon_keep_best(Dict &record, std::string_view id, double score) {
    // A worse run leaves the best as it is, and the clamp matches the range valid() accepts.
    json::rec_mut(record, "best")[id] =
        std::clamp(std::max(dungeon_best_of(record, id), score), -1e300, 1e300);
}

// The depth never passes the validator's bound.
void dungeon_raise_depth(Dict &record, std::string_view id, int64_t to) {
    // level_of reads a whole state, so the edited record is wrapped in one. Asking the live state
    // would miss changes not stored yet. A win at depth 3 with 8 already open leaves 8.
    const Dict state{{KEY, record}};
    const int64_t depth = std::min(DUNGEON_DEPTH_LIMIT, std::max(level_of(state, id), to));
    if (id == "mourning_rift")
        record["rift_level"] = depth;
    else
        json::rec_mut(record, "levels")[id] = depth;
}

// A whole amount held to 0..cap, from a number that may have overflowed.
double dungeon_whole_held(double v, double cap) {
    // Positive infinity becomes the cap; a NaN fails the comparison and becomes 0.
    return std::isfinite(v) ? std::clamp(v, 0.0, cap) : (v > 0.0 ? cap : 0.0);
}

// Grants the run's mantle copies to the mantle record; answers the copies granted.
Dict cave_grant_mantles(GameState &game, const std::map<std::string, int64_t> &drops) {
    Dict granted;
    if (drops.empty())
        return granted;
    constexpr int64_t COPIES_CAP = 1'000'000'000'000;
    const Value *held = game.state().if_contains("seal_mantles");
    Dict record = held && held->is_object() ? held->get_object() : Dict{};
    Dict &copies = json::rec_mut(record, "copies");
    for (const auto &drop : drops) {
        // Named, not a structured binding: the lambda below captures it.
        const std::string &id = drop.first;
        const int64_t n = drop.second;
        const int64_t have = json::whole(copies, id, 0);
        // Copies that would reach the cap are skipped whole, not in part, and the test subtracts
        // so the sum cannot overflow.
        if (n <= 0 || have > COPIES_CAP - 1 - n)
            continue;
        copies[id] = have + n;
        List &seen = json::list_mut(record, "discovered");
        if (std::none_of(seen.begin(), seen.end(),
                         [&](const Value &v) { return v.is_string() && v.get_string() == id; }))
            seen.emplace_back(id);
        granted[id] = n;
    }
    // With nothing granted the saved mantles and their revision stay untouched.
    if (granted.empty())
        return granted;
    record["revision"] = std::max<int64_t>(0, json::whole(record, "revision", 0)) + 1;
    game.state()["seal_mantles"] = std::move(record);
    game.recalculate();
    return granted;
}

// Takes no success flag, since the cave pays by hits and kills however it ends.
DungeonPay settle_cave(GameState &game, const Dungeon &d, const DungeonRun &run, Dict &record) {
    const int64_t level = run.level.value_or(1);
    const int64_t ref = dungeon_reference_stage(game);
    const StageRecord stage = game.data() ? game.data()->stage(int(ref)) : StageRecord();
    const double stage_gold = json::finite_of(json::rec(*stage, "reward"), "gold").value_or(10.0);
    // 400 hits at 3 EXP with a gain of 0.1 pay 1320. The rate is read before any reward is added
    // below.
    const double xp = dungeon_whole_held(std::round(double(run.hits) * dungeon_cave_xp_per_hit(game, d) *
                                                    (1.0 + constellation::gain(game, d.id, "xp"))),
                                         1e300);
    const double gold = dungeon_whole_held(
        std::round(double(run.kills) * stage_gold * d.gold_per_kill_fraction.value_or(0.0) *
                   (1.0 + constellation::gain(game, d.id, "gold"))),
        1e300);
    game.economy().add_xp(xp, false);
    game.economy().add_currency(gold, 0.0);
    const Dict granted = cave_grant_mantles(game, run.mantles);
    List stones;
    for (std::string &key : skill_mods::grant_cave_stones(game, run.hits))
        stones.emplace_back(std::move(key));
    dungeon_keep_best(record, d.id, double(run.hits));
    const int64_t rows = int64_t(tables(game.data().get()).cave.size());
    // The next depth opens once as many foes fell as one pack holds, and only while the table has
    // a further row.
    if (run.kills >= d.pack && level < rows)
        dungeon_raise_depth(record, d.id, level + 1);
    DungeonPay pay;
    pay.reward = Dict{{"xp", xp},
                      {"gold", gold},
                      {"hits", run.hits},
                      {"kills", run.kills},
                      {"stones", std::move(stones)},
                      {"mantles", granted}};
    pay.message = fill("Hollow Cave %d: %d hits · +%s EXP", {level, run.hits, BigNumber::short_text(xp)});
    int64_t copies = 0;
    for (const auto &kv : granted)
        copies += json::whole(kv.value());
    if (copies > 0)
        pay.message += fill(" · +%d Mantle", {copies});
    return pay;
}

DungeonPay settle_grove(GameState &game, const Dungeon &d, const DungeonRun &run, bool success,
                        Dict &record) {
    const int64_t level = run.level.value_or(1);
    // 30 layers at 4 oil with a clear bonus of 1.5 give 180, and a gain of 0.1 then makes 198. The
    // amount is only worked out here; settle_catalogue_run credits it.
    double oil = std::round(double(run.layers_broken) * dungeon_grove_oil(game.data().get(), d, level) *
                            (success ? d.clear_bonus.value_or(1.0) : 1.0));
    oil = dungeon_whole_held(std::floor(oil * (1.0 + constellation::gain(game, d.id, "oil"))),
                             double(vigil_font::OIL_CAP));
    if (success)
        dungeon_raise_depth(record, d.id, level + 1);
    const int64_t waves = d.waves.value_or(0);
    // The score is the depth plus the share of layers broken, so depth 4 with 30 of 60 scores 4.5
    // and a deeper run ranks first.
    const double all = double(std::max<int64_t>(1, waves * d.per_wave.value_or(0) * d.layers.value_or(0)));
    dungeon_keep_best(record, d.id, double(level) + double(run.layers_broken) / all);
    DungeonPay pay;
    pay.reward = Dict{{"lantern_oil", oil}, {"layers", run.layers_broken}, {"cleared", success}};
    const std::string how =
        success ? std::string("cleansed")
                : fill("%d/%d waves", {std::max<int64_t>(0, run.wave.value_or(1) - 1), waves});
    pay.message = fill("Vigil Grove %s · +%d Lantern Oil", {how, int64_t(oil)});
    return pay;
}

DungeonPay settle_lines(GameState &game, const Dungeon &d, const DungeonRun &run, Dict &record) {
    const int64_t level = run.level.value_or(1);
    const int64_t lines = run.lines.value_or(0);
    const int64_t mult = run.mult.value_or(1);
    // Only the damage on the line still standing counts here; broken lines are paid whole.
    const double fraction = std::clamp(run.line_dealt / std::max(1.0, run.boss_hp), 0.0, 1.0);
    // A full reward of 100 at 0.2 per line, with 7 lines, half of the next and X2, pays 300 before
    // the gain.
    const double amount =
        dungeon_whole_held(std::round(dungeon_score_reward(d, level, 1.0) *
                                      d.line_reward_fraction.value_or(0.0) * (double(lines) + fraction) *
                                      double(mult) * (1.0 + constellation::gain(game, d.id, "cube"))),
                           1e12);
    // Lines broken decide the next depth, not the success flag, because this run normally ends by
    // time.
    const bool advanced = double(lines) >= d.lines_to_advance.value_or(10.0);
    if (advanced)
        dungeon_raise_depth(record, d.id, level + 1);
    dungeon_keep_best(record, d.id, double(level) + double(lines) + fraction);
    DungeonPay pay;
    pay.reward = Dict{{"cubes", amount}, {"lines", lines}, {"cleared", advanced}};
    pay.fraction = fraction;
    pay.message =
        fill("%s · %d lines%s · +%d %s", {d.name, lines, mult > 1 ? fill(" x%d", {mult}) : std::string(),
                                          int64_t(amount), d.reward_name});
    return pay;
}

DungeonPay settle_score(GameState &game, const Dungeon &d, const DungeonRun &run, bool success,
                        Dict &record) {
    const ContentDB *db = game.data().get();
    const int64_t level = run.level.value_or(1);
    // A win pays the whole reward whatever damage was noted; otherwise the share of the boss's
    // health dealt.
    const double fraction = success ? 1.0 : std::clamp(run.damage / std::max(1.0, run.boss_hp), 0.0, 1.0);
    // The player's choice goes first, then the catalogue's reward, then cubes.
    const std::string currency = !run.reward.empty() ? run.reward : d.reward.empty() ? "cubes" : d.reward;
    const bool cinder = currency == "wyrm_cinder";
    const double base = cinder ? std::round(wyrmblood_awakening::cinder_reward(db, level) * fraction)
                               : dungeon_score_reward(d, level, fraction);
    // The clear bonus comes only with a win, and the multiplier applies either way: 60 with a
    // bonus of 1.5 at X2 pays 180.
    double amount = std::trunc(dungeon_whole_held(
        base * (success ? d.clear_bonus.value_or(1.0) : 1.0) * double(run.mult.value_or(1)), 1e12));
    // The constellation's gain applies to cinder and cubes; wyrmheart ash is paid without it.
    if (cinder || currency == "cubes")
        amount = dungeon_whole_held(
            std::floor(amount * (1.0 + constellation::gain(game, d.id, cinder ? "cinder" : "cube"))), 1e12);
    if (success)
        dungeon_raise_depth(record, d.id, level + 1);
    dungeon_keep_best(record, d.id, double(level) + fraction);
    // Stored before the credit, because the ash credit is given the depth read from the live state
    // and has to see one raised by this win.
    game.state()[KEY] = record;
    if (cinder)
        wyrmblood_awakening::credit(game, amount);
    else if (currency == "wyrmheart_ash")
        wyrmblood::credit(game, amount, level_of(game.state(), d.id));
    else
        equipment_collection::add_soul_splinters(game, int64_t(amount));
    DungeonPay pay;
    pay.reward = Dict{{currency, amount}, {"cleared", success}};
    pay.fraction = fraction;
    // The share is cut from the damage itself, so 37 of 100 reads 37% and not 36%.
    const int64_t percent =
        int64_t(std::floor(std::clamp(100.0 * run.damage / std::max(1.0, run.boss_hp), 0.0, 100.0)));
    const std::string how = success ? std::string("sealed") : fill("%d%%", {percent});
    const std::string name = cinder                  ? std::string("Wyrm Cinder")
                             : d.reward_name.empty() ? std::string("Soul Splinters")
                                                     : d.reward_name;
    pay.message = fill("%s %s · +%d %s", {d.name, how, int64_t(amount), name});
    return pay;
}

// A catalogue run's settlement: everything it earned in one commit, then its result.
void settle_catalogue_run(GameState &game, const DungeonRun &run, bool success) {
    const Dungeon *d = find(game, run.id);
    if (!d) {
        game.changed().emit();
        return;
    }
    // Taken before anything is credited, so one commit covers the currencies, depth, best score,
    // runes and quest count together.
    Dict snapshot = game.path_transaction_snapshot();
    // The settle functions change this copy, and it later replaces the whole saved record.
    // Anything written to the live dungeon record in between would be lost.
    Dict record = dungeon_bump_revision(view(game.state()));
    DungeonPay pay;
    switch (d->kind) {
    case Kind::Drill: {
        Dict settled = drill_ledger::settle(game, run.damage, run.hits, run.xp_per_hit, !run.exp_drill,
                                            run.mult.value_or(1));
        // A refused drill puts the earlier state back and still sends a result, with its message
        // and no reward, so the player sees how the run ended.
        if (!json::flag(settled, "ok")) {
            game.restore_path_snapshot(std::move(snapshot));
            game.emit_combat(DungeonResultEvent{.id = d->id,
                                                .success = success,
                                                .reward = {},
                                                .fraction = std::nullopt,
                                                .message = json::text(settled, "message")});
            game.changed().emit();
            return;
        }
        dungeon_keep_best(record, d->id, json::num(settled, "sp"));
        pay.message = json::text(settled, "message");
        // The settled record becomes the reward shown to the player, so its status flag is taken
        // out first.
        settled.erase("ok");
        pay.reward = std::move(settled);
        break;
    }
    case Kind::Training:
        pay = settle_cave(game, *d, run, record);
        break;
    case Kind::Crystal:
        pay = settle_grove(game, *d, run, success, record);
        break;
    case Kind::ScoreBoss:
        pay = run.lines ? settle_lines(game, *d, run, record) : settle_score(game, *d, run, success, record);
        break;
    case Kind::WorldBoss:
        break;
    }
    game.state()[KEY] = std::move(record);
    // The grove and the line runs only worked out their amounts, so these are credited here.
    // settle_score pays for itself, which is why the test asks for lines: without it the cubes
    // would come twice.
    if (d->kind == Kind::Crystal)
        vigil_font::credit(game, json::num(pay.reward, "lantern_oil"));
    if (d->kind == Kind::ScoreBoss && run.lines)
        equipment_collection::add_soul_splinters(game, json::whole(pay.reward, "cubes"));

    // The world boss is no daily dungeon and drops no runes.
    const Dict drop = d->kind == Kind::WorldBoss ? Dict{} : runes::dungeon_drop(game, d->id, success);
    if (!drop.empty()) {
        pay.reward["rune_drop"] = drop;
        if (const std::string text = runes::drop_text(game, drop); !text.empty())
            pay.message += " · " + text;
    }
    guide_quests::bump(game.state(), "adventure", 1);
    DungeonResultEvent result{.id = d->id,
                              .success = success,
                              .reward = std::move(pay.reward),
                              .fraction = pay.fraction,
                              .message = std::move(pay.message)};
    // Committed before the result goes out, so listeners hear of a reward only when it is stored.
    if (!game.commit_path_transaction(std::move(snapshot))) {
        // Nothing was paid: the sheet shows the failure with no rows and offers no double.
        result.reward = Dict{};
        result.fraction = std::nullopt;
        result.message = "The dungeon reward could not be saved.";
        result.saved = false;
    }
    game.emit_combat(result);
    game.changed().emit();
}

} // namespace

// The fight is handed back first, whatever the kind: the field stage begins again after the restart.
void finish(GameState &game, bool success) {
    // The fight is closed before any settlement, so paying out cannot be followed by another
    // strike or effect of the run.
    RunFight &c = game.combat();
    c.enter(EncounterPhase::Complete);
    c.boss_telegraph = {};
    game.fight().cancel_normal_action("dungeon_finished");
    c.classic_effects.clear();
    c.end_encounter(true, RESTART_SECONDS);
    // A copy, so the numbers being settled stay the same even if a listener changes the combat
    // record.
    const DungeonRun run = c.dungeon;
    switch (run.kind) {
    case DungeonKind::Lore:
        morvane_lore::settle(game, run, success);
        return;
    case DungeonKind::Wanted:
        wanted_hunts::settle(game, run, success);
        return;
    case DungeonKind::WorldBoss: {
        // Read before the flag below, since boss_attempt answers nothing once the run is settled.
        // Setting the flag before the event means a handler, or a second finish, finds no open
        // attempt.
        const Dict attempt = boss_attempt(game);
        c.dungeon.settled = true;
        if (!attempt.empty())
            game.emit_combat(combat_events::boss_attempt_result(boss_event(attempt), attempt));
        game.changed().emit();
        return;
    }
    default:
        settle_catalogue_run(game, run, success);
        return;
    }
}

} // namespace dungeons

// Pays a dungeon currency by its name and answers false, with nothing changed, for a name not
// handled here; cubes are among those. Ash is credited with the ember's saved depth. It does not
// commit, so the saving is left to the caller.
bool dungeons::credit_currency(GameState &game, std::string_view type, double amount) {
    if (type == "lantern_oil")
        vigil_font::credit(game, amount);
    else if (type == "wyrm_cinder")
        wyrmblood_awakening::credit(game, amount);
    else if (type == "wyrmheart_ash")
        wyrmblood::credit(game, amount, level_of(game.state(), "unslain_ember"));
    else
        return false;
    return true;
}
