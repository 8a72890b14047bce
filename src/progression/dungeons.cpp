/*
 * Loads the dungeon catalogue and the cave and grove tables, checks them and the saved progress,
 * and answers what a player may enter, at which depth, against which boss and for what reward.
 * Loading gathers errors and goes on, so the readers cope with missing fields and short rows.
 * Saved counts pass through one bounded reader that swaps a bad value for a default. During a
 * dungeon fight the hooks add hits, damage, kills and broken layers to the run held in the combat
 * state, and finishing reads that run to settle lore fights and drills.
 */
#include "progression/dungeons.h"

#include "base/format.h"
#include "base/validator_kit.h"
#include "combat/combat_state.h"
#include "combat/encounter_end.h"
#include "combat/enemy.h"
#include "economy/dungeon_keys.h"
#include "game/content_cache.h"
#include "game/content_db.h"
#include "game/game_state.h"
#include "game/reference_math.h"
#include "progression/class_summons.h"
#include "progression/content_unlocks.h"
#include "progression/drill_ledger.h"
#include "progression/morvane_lore.h"

#include <algorithm>
#include <cmath>

namespace dungeons {

namespace {

// These bounds serve both the save check and the reader of saved counts, so a count that passes
// the check is later read as it stands. Changing a bound in one place only would make accepted
// saves fall back to defaults.
constexpr int64_t DUNGEON_REVISION_LIMIT = 1'000'000'000;
constexpr int64_t DUNGEON_DEPTH_LIMIT = 1'000'000'000;
constexpr int64_t DUNGEON_DAY_LIMIT = 100'000'000;
constexpr int64_t DUNGEON_USED_LIMIT = 1'000;

// preview indexes this array with the numeric value of a dungeon's kind, so the rows must stay in
// the order of the Kind enumerators, counted from zero.
constexpr std::pair<std::string_view, Kind> DUNGEON_KIND_NAMES[] = {
    {"training", Kind::Training}, {"score_boss", Kind::ScoreBoss}, {"crystal", Kind::Crystal},
    {"drill", Kind::Drill},       {"world_boss", Kind::WorldBoss},
};

// The shared field reader, with the catalogue's optional numbers and id lists.
struct DungeonFields : content_error::Fields {
    // An absent key is an error only when required. A refused value is reported and leaves `out`
    // as it was, so a default set earlier survives. Zero is accepted here.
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
    // For fields with a default: `n` stays empty both for an absent key and for a refused value,
    // and the default then stands.
    void number(std::string_view key, double &out) const {
        std::optional<double> n;
        number(key, n, false);
        if (n)
            out = *n;
    }
    // The key may be absent, but a list that is present must hold at least one id. One bad id
    // drops the whole list, because score_boss_id picks by position and a shortened list would
    // shift the bosses.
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
    // "%%" stands for a plain percent sign and is allowed. "50%% %s" passes with one fill; "%s %d"
    // fails on the stray conversion, and so does a percent sign at the very end.
    int fills = 0;
    bool stray = false;
    for (size_t i = 0; i < title.size(); ++i) {
        if (title[i] != '%')
            continue;
        const char next = i + 1 < title.size() ? title[i + 1] : '\0';
        if (next == 's')
            ++fills;
        else if (next != '%')
            stray = true;
        // Steps over the character after the percent sign. Without this the second half of "%%s"
        // would be taken for a fill.
        ++i;
    }
    if (fills != 1 || stray)
        f.fail("boss_title", "not a title with one %s");
}

// What each kind plays by; a field without a default must be there.
void read_kind_fields(const DungeonFields &f, Dungeon &d) {
    // The caller must have read the shared fields first, since the crystal case looks at `waves`.
    // Only the fields of the dungeon's own kind are read; the others keep their defaults.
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
        // Asks the row and not the lists: a list that is present but was refused is empty too, and
        // would otherwise be reported a second time as missing.
        if (!f.row.contains("boss_ids") && !f.row.contains("style_boss_ids"))
            f.fail("boss_ids", "missing, and no style_boss_ids");
        f.number("health_stage_per_level", d.health_stage_per_level, true);
        f.number("health_multiplier", d.health_multiplier, true);
        f.number("attack_multiplier", d.attack_multiplier, true);
        f.text("boss_title", d.boss_title, false);
        check_boss_title(f, d.boss_title);
        // The older names of the two reward fields still count.
        f.number("cubes_base", d.reward_base);
        // Each newer name is read after its older one, so it wins when a row carries both.
        f.number("reward_base", d.reward_base);
        f.number("cubes_per_level", d.reward_per_level);
        f.number("reward_per_level", d.reward_per_level);
        f.number("clear_bonus", d.clear_bonus, true);
        d.reward_name = "Soul Splinters";
        f.text("reward_name", d.reward_name, false);
        // This dungeon has its own default reward. It is set before the row's `reward` is read, so
        // that the row can still override it.
        if (d.id == "unslain_ember")
            d.reward = "wyrmheart_ash";
        f.text("reward", d.reward, false);
        if (d.reward != "cubes" && d.reward != "wyrmheart_ash" && d.reward != "wyrm_cinder")
            f.fail("reward", "not cubes, wyrmheart_ash or wyrm_cinder");
        f.number("line_seconds", d.line_seconds, false);
        // A dungeon with `line_seconds` plays by lines and must then also give the reward fraction
        // and the number of lines to advance; without it both may be absent.
        const bool lines = d.line_seconds.has_value();
        f.number("line_reward_fraction", d.line_reward_fraction, lines);
        f.number("lines_to_advance", d.lines_to_advance, lines);
        f.number("line_health_multiplier", d.line_health_multiplier, false);
        break;
    }
    case Kind::Crystal:
        f.whole("per_wave", d.per_wave, 1, 1000);
        f.whole("layers", d.layers, 1, 1000);
        // `waves` was read by the caller, the other two just above. A key that is present but
        // refused leaves its field empty as well, so the row is asked too before the key is called
        // missing.
        for (const auto &[key, have] : {std::pair{"waves", d.waves.has_value()},
                                        {"per_wave", d.per_wave.has_value()},
                                        {"layers", d.layers.has_value()}})
            if (!have && !f.row.contains(key))
                f.fail(key, "missing");
        f.text("shard_enemy", d.shard_enemy, true);
        f.number("clear_bonus", d.clear_bonus, true);
        f.text("reward_name", d.reward_name, true);
        f.number("health_stage_per_level", d.health_stage_per_level, false);
        f.number("layer_health_fraction", d.layer_health_fraction, false);
        f.number("oil_per_layer_base", d.oil_per_layer_base, false);
        f.number("oil_per_layer_per_level", d.oil_per_layer_per_level, false);
        break;
    case Kind::WorldBoss:
        // Only presence matters here. The caller has already parsed the value and reported a bad
        // one.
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

// A row that is no record is reported and skipped, while a row with a bad field still joins the
// catalogue with that field at its default. The caller therefore has to look at `errors` to know
// whether the catalogue is complete.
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
        // With an unknown or empty kind the dungeon keeps its default kind, and the fields below
        // are checked against that one.
        if (named != std::end(DUNGEON_KIND_NAMES))
            d.kind = named->second;
        else if (!kind.empty())
            f.fail("kind", "not training, score_boss, crystal, drill or world_boss");
        f.whole("unlock_stage", d.unlock_stage, 1, 1'000'000'000);
        f.whole("free_entries", d.free_entries, 0, 1000);
        f.whole("max_mult", d.max_mult, 1, 1000);
        f.whole("waves", d.waves, 1, 1000);
        // Read by hand because a time limit of zero is refused, while the shared number reader
        // accepts zero.
        if (const Value *v = row->if_contains("seconds")) {
            const std::optional<double> n = json::finite_of(v);
            if (!n || *n <= 0.0)
                f.fail("seconds", "not a number above 0");
            else
                d.seconds = *n;
        }
        read_kind_fields(f, d);
        if (const Value *v = row->if_contains("clear_on_reward")) {
            if (!v->is_bool())
                f.fail("clear_on_reward", "not true or false");
            else
                d.clear_on_reward = v->get_bool();
        }
        c.dungeons.push_back(std::move(d));
    }
    return c;
}

} // namespace

// The pointer leads into this catalogue's own list, so it must not outlive the catalogue. It is
// null for an unknown id.
const Dungeon *Catalogue::find(std::string_view id) const {
    for (const Dungeon &d : dungeons)
        if (d.id == id)
            return &d;
    return nullptr;
}

std::shared_ptr<const void> load_catalogue(FileSystem &files, std::vector<std::string> &errors) {
    return std::make_shared<const Catalogue>(read_dungeon_catalogue(files, errors));
}

const Catalogue &catalogue(const GameState &game) {
    // The document is cached as a pointer to void, so the type named here must be the one that
    // load_catalogue creates.
    return content_document::of<Catalogue>(game.data() ? game.data()->document(CONTENT) : nullptr);
}

const Dungeon *find(const GameState &game, std::string_view id) {
    return catalogue(game).find(id);
}

// A dungeon with `clear_on_reward` also counts as cleared after a failed run that earned
// something. For a null dungeon only success counts.
bool cleared(const Dungeon *dungeon, bool success, bool rewarded) {
    return success || (dungeon && dungeon->clear_on_reward && rewarded);
}

void tick(GameState & /*game*/, double /*dt*/) {}

// Every dead enemy counts once, by uid, whichever step removes it.
void before_remove(GameState &game) {
    if (game.combat().mode != FightMode::Dungeon)
        return;
    DungeonRun &run = game.combat().dungeon;
    // The insert comes last in the condition, so only dead enemies enter the set, and its `second`
    // is true just for the first sight of a uid. Enemies without a uid are left out, since they
    // would all share one entry.
    for (const Enemy &e : game.combat().enemies)
        if (e.hp <= 0.0 && !e.uid.empty() && run.counted.insert(e.uid).second)
            run.kills += 1;
}

void after_remove(GameState & /*game*/) {}

void on_damage(GameState &game, Enemy & /*enemy*/, double actual, double /*amount*/) {
    // Written as a negated comparison so that a NaN is turned away too; `actual <= 0.0` would let
    // it through and spoil the running total.
    if (game.combat().mode != FightMode::Dungeon || !(actual > 0.0))
        return;
    DungeonRun &run = game.combat().dungeon;
    // The cap keeps the sum finite however long the run lasts. It equals the highest best score
    // that `valid` accepts.
    run.damage = std::min(1e300, run.damage + actual);
    run.hits += 1;
}

// Gives a crystal that has just reached zero health its next layer. From 3 layers, two calls bring
// it to 1 and add 2 to `layers_broken`; at the third death the call returns early and the enemy
// stays dead. After before_remove this would come too late, as the enemy would already be counted
// as a kill.
void break_layer_now(GameState &game, Enemy &enemy) {
    if (game.combat().mode != FightMode::Dungeon || enemy.hp > 0.0 || !enemy.layers || *enemy.layers <= 1 ||
        game.combat().dungeon.kind != DungeonKind::Crystal)
        return;
    game.combat().dungeon.layers_broken += 1;
    *enemy.layers -= 1;
    enemy.hp = enemy.max_hp;
}

Dict enter(GameState &game, std::string_view /*id*/, int64_t /*mult*/, bool /*exp_drill*/,
           std::string_view /*reward*/) {
    return game._result(false, "Unknown dungeon.");
}

Dict boss_attempt(GameState & /*game*/) {
    return {};
}

std::string boss_event(const Dict &attempt) {
    return json::flag(attempt, "guild") ? "guild_boss_result" : "world_boss_result";
}

} // namespace dungeons

namespace wanted_hunts {
void abandon(GameState & /*game*/) {}
} // namespace wanted_hunts

// The encounter ends where it stands, "won" whatever the outcome; a lore fight is settled by its
// trials and a drill yard run by the ledger, saved as one change; the other kinds' payouts arrive
// with their runs.
void dungeons::finish(GameState &game, bool success) {
    encounter_end::finish(game, true, 2.0, encounter_end::Swing::Cancel);
    // A copy, so the numbers hold still while settling changes the game. It is taken after the
    // encounter has ended and so relies on that step leaving the run in the combat state.
    const DungeonRun run = game.combat().dungeon;
    if (run.kind == DungeonKind::Lore) {
        morvane_lore::settle(game, run, success);
        return;
    }
    if (run.kind != DungeonKind::Drill)
        return;
    // Taken before the ledger touches anything, so that a refused settlement can be undone in
    // full. An absent multiplier counts as 1, and `success` plays no part for a drill.
    Dict snapshot = game._path_transaction_snapshot();
    const Dict settled = drill_ledger::settle(game, run.damage, run.hits, run.xp_per_hit, !run.exp_drill,
                                              run.mult.value_or(1));
    if (!json::flag(settled, "ok")) {
        game._restore_path_snapshot(std::move(snapshot));
        game._result(false, json::text(settled, "message"));
        return;
    }
    // The commit takes over the snapshot, so nothing is left here to restore from; this branch
    // only reports the failure.
    if (!game._commit_path_transaction(std::move(snapshot))) {
        game._result(false, "The Ledger could not be saved.");
        return;
    }
    game._result(true, json::text(settled, "message"));
}

namespace dungeons {

bool valid(const Dict &state, SaveCheck &check) {
    using validator_kit::fail;
    using validator_kit::whole_in;
    const Catalogue &c = catalogue(check.data);
    // Refuses a record with a key that is no dungeon of the catalogue. An empty catalogue cannot
    // tell good names from bad, so every key passes then and a save is not rejected for lack of
    // content.
    auto named = [&](const Dict &d, std::string_view field) {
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
            // A day of -1 is allowed, the value `today` gives without a clock. `ad` and `keys` may
            // be absent and are then read as zero.
            if (!e || !whole_in(e->if_contains("day"), -1.0, double(DUNGEON_DAY_LIMIT)) ||
                !whole_in(e->if_contains("used"), 0.0, double(DUNGEON_USED_LIMIT)) ||
                !validator_kit::absent_or_whole_in(*e, "ad", 0.0, double(AD_ENTRIES)) ||
                !validator_kit::absent_or_whole_in(*e, "keys", 0.0, double(DUNGEON_USED_LIMIT)))
                return fail(check, KEY,
                            fill("entries.%s is not a day's entry record", {std::string_view(kv.key())}));
        }
        // A record without `levels` passes, as `empty` creates none; level_of then answers 1.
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
        // Unlike the counts above, a best score may be fractional or negative.
        for (const auto &kv : best->get_object())
            if (!validator_kit::number_in(&kv.value(), -1e300, 1e300))
                return fail(check, KEY, "best scores must be numbers");
        return true;
    });
}

} // namespace dungeons

void dungeons::finish_side_mode(GameState &game, bool success, std::string_view /*failure_cause*/) {
    finish(game, success);
}

namespace dungeons {

namespace {

// A saved count read as outside input: a whole number within its bounds, else `fallback`.
int64_t dungeon_count(const Dict &d, std::string_view key, int64_t lo, int64_t hi, int64_t fallback) {
    const Value *v = d.if_contains(key);
    // The range check also guards the dereference, since `v` is null for an absent key. A value
    // out of bounds is not clamped: a `used` of 5000 reads as the fallback 0, not as 1000.
    return validator_kit::whole_in(v, double(lo), double(hi)) ? json::whole(*v) : fallback;
}

// Today's entry record of a dungeon; empty when there is none for today.
Dict todays_entry(const GameState &game, std::string_view id) {
    const Dict &entries = json::rec(json::rec(game.state(), KEY), "entries");
    const Dict &entry = json::rec(entries, id);
    const int64_t day = today(game);
    // An entry from another day counts as none, which is how the daily counts start again without
    // anything being written. The test for a negative day is needed because a missing `day` reads
    // as -1 and would match the -1 of an absent clock.
    if (day < 0 || dungeon_count(entry, "day", -1, DUNGEON_DAY_LIMIT, -1) != day)
        return {};
    return entry;
}

} // namespace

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
            // Stops at the first bad number, so a row reports at most one of them.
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
            // A bad row is kept as an empty one. Dropping it would move all later rows up and give
            // those depths the wrong numbers.
            rows->push_back(ok ? std::move(numbers) : std::vector<double>{});
        }
    }
    return out;
}

const Tables &tables(const ContentDB *db) {
    return content_document::of<Tables>(db ? db->document(TABLES_CONTENT) : nullptr);
}

// Row 0 serves depth 1. Depths outside the table use its nearest end: with 50 rows, depth 0 gets
// the first row and depth 80 the last. The result refers into `t` or to the static empty row, so
// `t` must outlive it.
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

// Checks the ids that the loader could not, because it sees only files and not the bosses and
// enemies of the database. Positions in the messages count from 0.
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
        // Only crystal dungeons read this field, so an empty name is no error here; the loader
        // asks for it where it is required.
        if (!d.shard_enemy.empty() && !db.enemies.contains(d.shard_enemy))
            errors.push_back(content_error::line(PATH, fill("dungeons.%s.shard_enemy", {d.id}),
                                                 fill("no enemy %s", {d.shard_enemy})));
    }
}

const Catalogue &catalogue(const ContentDB *db) {
    return content_document::of<Catalogue>(db ? db->document(CONTENT) : nullptr);
}

// The starting record has to meet the rules of `valid`, or a new player's save would be refused. A
// change to those rules needs a matching change here.
Dict empty() {
    return Dict{{"version", 1}, {"revision", 0}, {"entries", Dict{}}, {"rift_level", 1}, {"best", Dict{}}};
}

// Returns a copy, so a caller can edit it and store it back as one change, as grant_ad_entry does.
// Anything saved under the key that is not a record is replaced by the starting one.
Dict view(const Dict &state) {
    const Value *v = state.if_contains(KEY);
    return v && v->is_object() ? v->get_object() : empty();
}

// -1 means that the day is unknown. Callers must test for it before dating an entry.
int64_t today(const GameState &game) {
    const ServerClock *clock = game.services().server_clock;
    return clock ? clock->today() : -1;
}

int64_t level_of(const Dict &state, std::string_view id) {
    const Dict &record = json::rec(state, KEY);
    // This dungeon keeps its depth in a field of its own; the others share the `levels` record.
    // Both read as 1 when absent or out of range.
    if (id == "mourning_rift")
        return dungeon_count(record, "rift_level", 1, DUNGEON_DEPTH_LIMIT, 1);
    return dungeon_count(json::rec(record, "levels"), id, 1, DUNGEON_DEPTH_LIMIT, 1);
}

int64_t free_entries(const GameState &game, std::string_view id) {
    const Catalogue &c = catalogue(game);
    const Dungeon *d = c.find(id);
    // The test is for presence, not for value: a dungeon that sets 0 gets no free entries and does
    // not fall back to the common number.
    return d && d->free_entries ? *d->free_entries : c.daily_free_entries;
}

int64_t free_left(const GameState &game, std::string_view id) {
    const Dict entry = todays_entry(game, id);
    const int64_t used = dungeon_count(entry, "used", 0, DUNGEON_USED_LIMIT, 0);
    const int64_t ad = dungeon_count(entry, "ad", 0, AD_ENTRIES, 0);
    // With 2 free entries, 1 from an ad and 2 used, 1 is left. The floor covers a saved `used`
    // above the sum, for instance after the catalogue lowers its number.
    return std::max<int64_t>(0, free_entries(game, id) + ad - used);
}

// An empty answer means that no key opens this dungeon, and `passes` then gives 0.
std::string_view key_color(std::string_view id) {
    for (const auto &[dungeon, colour] : dungeon_keys::DUNGEON_KEY)
        if (dungeon == id)
            return colour;
    return "";
}

int64_t key_runs_today(const GameState &game, std::string_view id) {
    return dungeon_count(todays_entry(game, id), "keys", 0, DUNGEON_USED_LIMIT, 0);
}

int64_t passes(const GameState &game, std::string_view id) {
    const std::string_view colour = key_color(id);
    if (colour.empty())
        return 0;
    const int64_t have = dungeon_keys::count(game.state(), colour);
    int64_t cap = 0;
    for (const auto &[dungeon, runs] : dungeon_keys::DAILY_KEY_RUNS)
        if (dungeon == id)
            cap = runs;
    // A cap of 0 stands for no daily limit. With 5 keys, a cap of 3 and 1 key run today, min(5, 3
    // - 1) leaves 2 passes.
    return cap == 0 ? have : std::min(have, std::max<int64_t>(0, cap - key_runs_today(game, id)));
}

int64_t entries_left(const GameState &game, std::string_view id) {
    return free_left(game, id) + passes(game, id);
}

bool unlocked(const GameState &game, std::string_view id) {
    const Dungeon *d = find(game, id);
    // The first rule that applies decides: the ledger for a drill, then a gate with this id, then
    // the best stage. An id known to neither table needs stage 1, so a state without
    // `highest_stage` keeps it closed.
    if (d && d->kind == Kind::Drill)
        return drill_ledger::unlocked(game);
    const ContentDB *db = game.data().get();
    if (db && content_unlocks::gates(*db).find(id))
        return content_unlocks::open(game, id);
    return json::whole(game.state(), "highest_stage", 0) >= (d ? d->unlock_stage : 1);
}

std::string lock_label(const GameState &game, std::string_view id) {
    const ContentDB *db = game.data().get();
    // The gate is asked before the stage, as in `unlocked`, so a gated dungeon is not labelled
    // with a stage that does not decide.
    if (db && content_unlocks::gates(*db).find(id))
        return content_unlocks::label(content_unlocks::gates(*db), id, db);
    const Dungeon *d = find(game, id);
    return fill("Stage %d", {d ? d->unlock_stage : int64_t(1)});
}

// An ad entry is offered only when the free ones are used up; keys in hand do not matter. A known
// day is required because the entry is stored with its date. With 2 free and 2 used, a grant lifts
// free_left from 0 to 1, which closes the offer at least until that entry is spent.
bool ad_entry_ready(const GameState &game, std::string_view id) {
    const Dungeon *d = find(game, id);
    if (!d || d->kind == Kind::Drill || today(game) < 0 || !unlocked(game, id))
        return false;
    return dungeon_count(todays_entry(game, id), "ad", 0, AD_ENTRIES, 0) < AD_ENTRIES &&
           free_left(game, id) == 0;
}

Dict grant_ad_entry(GameState &game, std::string_view id) {
    if (!ad_entry_ready(game, id))
        return game._result(false, "No more today.");
    // The snapshot must be taken before the state changes, as the commit needs the earlier state.
    Dict snapshot = game._path_transaction_snapshot();
    Dict record = view(game.state());
    Dict entry = todays_entry(game, id);
    // The first grant of a day starts a new entry, which replaces an older day's one together with
    // its counts. ad_entry_ready has already ruled out an unknown day.
    if (entry.empty())
        entry = Dict{{"day", today(game)}, {"used", 0}};
    entry["ad"] = std::min(AD_ENTRIES, dungeon_count(entry, "ad", 0, AD_ENTRIES, 0) + 1);
    json::rec_mut(record, "entries")[id] = std::move(entry);
    // The revision stops at its limit instead of passing it, so the record still meets `valid`.
    record["revision"] =
        std::min(DUNGEON_REVISION_LIMIT, dungeon_count(record, "revision", 0, DUNGEON_REVISION_LIMIT, 0) + 1);
    game.state()[KEY] = std::move(record);
    if (!game._commit_path_transaction(std::move(snapshot)))
        return game._result(false, "Entry could not be saved.");
    return game._result(true, "+1 entry");
}

int64_t pick_depth(const GameState &game, std::string_view id, int64_t depth) {
    const int64_t top = level_of(game.state(), id);
    // Zero, a negative depth or one not reached yet all mean the deepest reached. With 7 reached,
    // 0 and 9 give 7, and 3 stays 3.
    return depth <= 0 || depth > top ? top : depth;
}

int64_t rift_style(int64_t unix_seconds) {
    // One second before the epoch, t is -1 and w becomes -1, where plain division would give 0 and
    // make that week twice as long.
    const int64_t t = unix_seconds - RIFT_WEEK_EPOCH;
    // Floor division, so the weeks before the epoch offset still count down to a style in 0..2.
    const int64_t w = t >= 0 ? t / RIFT_WEEK_SECONDS : -((-t + RIFT_WEEK_SECONDS - 1) / RIFT_WEEK_SECONDS);
    // The remainder keeps the sign of its left side, hence the second round: with three styles a
    // sum of -4 gives -1, then 2.
    return ((w + RIFT_WEEK_OFFSET) % RIFT_STYLES + RIFT_STYLES) % RIFT_STYLES;
}

int64_t rift_style(const GameState &game) {
    const ServerClock *clock = game.services().server_clock;
    // Without a clock the time is taken as 0, so the style is then the same on each call.
    return rift_style(clock ? int64_t(std::floor(clock->unix())) : 0);
}

std::string score_boss_id(const GameState &game, std::string_view id, int64_t level) {
    const Dungeon *d = find(game, id);
    if (!d)
        return "";
    // The weekly style list wins over the list by level. The remainder keeps the index inside a
    // list shorter than the number of styles: with two ids, style 2 picks the first.
    if (!d->style_boss_ids.empty())
        return d->style_boss_ids[size_t(rift_style(game) % int64_t(d->style_boss_ids.size()))];
    if (d->boss_ids.empty())
        return "";
    // The bosses repeat as levels rise. With three ids, level 4 gives 3 % 3 = 0, the first one
    // again; the added `n` keeps the index valid even for a level below 1.
    const int64_t n = int64_t(d->boss_ids.size());
    return d->boss_ids[size_t(((level - 1) % n + n) % n)];
}

std::string_view cave_element(int64_t depth) {
    static constexpr std::array<std::string_view, 5> ELEMENTS{"", "fire", "water", "wind", "earth"};
    // Depth 1 has no element, 2 to 5 run from fire to earth, and 6 has none again. Depths below 1
    // are read as 1.
    return ELEMENTS[size_t((std::max<int64_t>(1, depth) - 1) % 5)];
}

double cave_hit_chance(const GameState &game, int64_t depth) {
    const std::vector<double> &row = table_row(tables(game.data().get()), "cave", depth);
    // load_tables leaves a bad row empty, so it ends here as well and gives a certain hit.
    if (row.size() < 7)
        return 1.0;
    const int64_t level = dungeon_count(game.state(), "level", 1, DUNGEON_DEPTH_LIMIT, 1);
    return 1.0 - reference_math::miss_probability(game._fight_stats().accuracy, row[5], level);
}

Dict cave_class_drop(const ContentDB *db, int64_t depth) {
    const std::vector<double> &row = table_row(tables(db), "cave", depth);
    if (row.size() < 9)
        return {};
    // The column holds a position in the id list, counted from 0, while the grade counts from 1: a
    // 0 gives grade 1 and the first id. Clamping keeps an oversized number on the last id. A row
    // that is too short means no drop.
    const int64_t index =
        std::clamp<int64_t>(int64_t(std::floor(row[7])), 0, int64_t(class_summons::IDS.size()) - 1);
    return Dict{{"grade", index + 1}, {"mantle", class_summons::IDS[size_t(index)]}, {"percent", row[8]}};
}

namespace {

// The score reward at `level` and `fraction` (held to 0..1), rounded half away from zero.
double dungeon_score_reward(const Dungeon &d, int64_t level, double fraction) {
    // Level 1 pays the base alone. With base 100, 20 per level, level 3 and half the score, (100 +
    // 40) * 0.5 gives 70.
    return std::round((d.reward_base + d.reward_per_level * double(level - 1)) *
                      std::clamp(fraction, 0.0, 1.0));
}

double dungeon_grove_oil(const ContentDB *db, const Dungeon &d, int64_t level) {
    const std::vector<double> &row = table_row(tables(db), "grove", level);
    // The table's number covers a whole crystal, so it is shared among the layers: 30 with 3
    // layers gives 10 each. The lower bound of 1 avoids a division by zero. Without a usable row
    // the amount grows evenly with the level.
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
    // A new player's stage 0 is raised to 1, and a save beyond the last stage is held to it, so
    // the lookup below gets a stage the database has.
    const int64_t stage = std::clamp<int64_t>(json::whole(game.state(), "highest_stage", 0), 1, last);
    const StageRecord record = db ? db->stage(int(stage)) : StageRecord();
    const std::optional<double> stage_xp = json::finite_of(json::rec(*record, "reward"), "xp");
    // Field kills take precedence when the catalogue sets them. With 50 experience per stage, 20
    // kills, 100 hits and growth 0.1 at depth 3, the sum is 50 * 20 / 100 * 1.21 = 12.1. The table
    // value still serves as a lower bound, and no result falls below 1.
    if (d.xp_from_field_kills) {
        const double per_hit = stage_xp.value_or(0.0) * *d.xp_from_field_kills /
                               std::max(1.0, d.xp_run_hits) *
                               std::pow(1.0 + d.xp_depth_growth, double(std::max<int64_t>(0, depth - 1)));
        return std::max({1.0, per_hit, floor_xp});
    }
    if (!row.empty())
        return std::max(1.0, floor_xp);
    // Last resort without a table row. A stage without experience counts as 10 here, so a fraction
    // of 0.05 and a multiplier of 1 give 10 * 0.05 * 10 = 5.
    return std::max(1.0, stage_xp.value_or(10.0) * d.xp_per_hit_fraction.value_or(0.0) * 10.0 *
                             d.xp_reward_multiplier);
}

} // namespace

Dict preview(const GameState &game, std::string_view id, int64_t depth) {
    const Dungeon *d = find(game, id);
    if (!d)
        return {};
    const ContentDB *db = game.data().get();
    const bool drill = d->kind == Kind::Drill;
    const Value *best = json::rec(json::rec(game.state(), KEY), "best").if_contains(id);
    // These fields are filled for every kind; the switch below adds the rest, so a reader must not
    // expect `level` or a reward for each of them. A drill has no depth and takes its multiplier
    // limit from the ledger.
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
    // Held to the depths already reached, so asking for a deeper one previews the deepest open to
    // the player.
    const int64_t level = pick_depth(game, id, depth);
    switch (d->kind) {
    case Kind::ScoreBoss: {
        const double clear = d->clear_bonus.value_or(1.0);
        out["level"] = level;
        out["boss_id"] = score_boss_id(game, id, level);
        // The most a run can pay: the full score fraction of 1, times the clear bonus, which
        // counts as 1 when absent.
        out["reward_max"] = dungeon_score_reward(*d, level, 1.0) * clear;
        out["reward_name"] = d->reward_name;
        if (d->line_seconds)
            out["per_line"] = dungeon_score_reward(*d, level, 1.0) * d->line_reward_fraction.value_or(0.0);
        break;
    }
    case Kind::Crystal:
        out["level"] = level;
        // Multiplies the oil of one layer by all layers of the run. At 10 per layer, 2 waves of 4
        // crystals with 3 layers give 240 before the bonus. An absent count makes the product 0.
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
        // The hint follows the saved depth, while the drop and the hit chance follow the picked
        // one, so browsing depths changes only those two.
        out["reward_hint"] = dungeon_cave_xp_per_hit(game, *d);
        out["class_drop"] = cave_class_drop(db, level);
        out["hit_chance"] = cave_hit_chance(game, level);
        break;
    case Kind::WorldBoss:
        break;
    }
    return out;
}

} // namespace dungeons
