/*
 * Works out the Inheritor's level and runs the legacy: it checks whether a run may start, spends
 * relic copies, rolls attempts, settles the result and validates the saved record. Queries go
 * through legacy_standing, which derives level, bar and timer from the stored record without
 * writing. Operations share one order: refuse, take a snapshot, edit the folded copy from
 * legacy_folded, then hand both to legacy_commit. A run passes from start through repeated attempt
 * calls to settle, which turns its hits into a memory and pays experience. Tuning numbers come
 * from the content document that load reads.
 */
#include "relics/heros_legacy.h"

#include "base/format.h"
#include "base/rng.h"
#include "base/validator_kit.h"
#include "game/content_cache.h"
#include "game/content_db.h"
#include "game/game_state.h"
#include "game/server_time.h"
#include "shop/proposed_economy.h"

#include <algorithm>
#include <cmath>

namespace heros_legacy {

namespace {

// Caps the ladder's slot counts, and with them the hits a run can collect. It equals HITS_LIMIT,
// so a memory written by settle stays within what valid accepts; raise the two together.
constexpr int64_t LEGACY_ROW_LIMIT = 100;
constexpr int64_t LEGACY_SECONDS_LIMIT = 1'000'000'000;

// The Inheritor as a record and the clock leave it: the level and bar as stored (or as an older
// record gives them from `xp`), plus one level once a stored timer has ended.
struct LegacyStanding {
    int64_t level = 1;
    int64_t bar = 0;
    int64_t end = 0;
    bool ended = false;
};

// Reads a stored number as a whole count: 7.9 gives 7, -3 gives 0, and NaN or infinity gives 0.
// The clamp comes before the cast because casting an out-of-range double to int64_t is undefined.
int64_t legacy_count(const Dict &d, std::string_view key) {
    const double v = json::num(d, key);
    return std::isfinite(v) ? int64_t(std::clamp(std::floor(v), 0.0, COUNT_LIMIT)) : 0;
}

// Pure calculation shared by the queries, the fold and the stat factor. The caller supplies the
// time, so passing 0 gives the level with no running timer counted as ended.
LegacyStanding legacy_standing(const Content &c, const Dict &sub, int64_t now) {
    LegacyStanding s;
    const int64_t cap = std::max<int64_t>(1, c.level_cap);
    // The presence of "level" decides the layout. Once it is stored, "xp" is just a running total
    // and no longer affects the level.
    if (sub.contains("level")) {
        s.level = std::clamp<int64_t>(json::whole(sub, "level", 1), 1, cap);
        s.bar = legacy_count(sub, "exp");
    } else {
        // With 1000 xp per level, a record holding 2500 xp stands at level 3 with 500 in the bar.
        // The lower bound of 1 keeps the division and remainder defined.
        const int64_t per = std::max<int64_t>(1, c.legacy_xp_per_level);
        const int64_t xp = legacy_count(sub, "xp");
        s.level = std::min(cap, 1 + xp / per);
        s.bar = xp % per;
    }
    s.end = std::clamp<int64_t>(json::whole(sub, "level_up_end"), 0, int64_t(TIMER_LIMIT));
    // A zero end means no timer, so it must be ruled out before the comparison with now. The end
    // second itself already counts as ended, and one timer adds exactly one level.
    if (s.end > 0 && now >= s.end) {
        s.ended = true;
        s.level = std::min(cap, s.level + 1);
    }
    // Runs after the timer's level is added, so a level-up that reaches the cap also drops
    // whatever was left in the bar.
    if (s.level >= cap)
        s.bar = 0;
    return s;
}

const Dict &legacy_sub(const Dict &state) {
    return json::rec(state, KEY);
}

int64_t legacy_now(const GameState &game) {
    return server_time::second(game);
}

LegacyStanding legacy_standing_of(const GameState &game) {
    return legacy_standing(doc(game), legacy_sub(game.state()), legacy_now(game));
}

// The deep copy every operation edits: the level and bar written, an ended timer cleared.
Dict legacy_folded(const GameState &game) {
    const Content &c = doc(game);
    Dict record = view(game.state());
    // The standing is taken before any field is overwritten. Reading it after the new level is
    // written but before the timer is cleared would add the ended timer's level a second time.
    const LegacyStanding s = legacy_standing(c, record, legacy_now(game));
    // Writing "level" also converts a record that had only "xp": from the next read on, its level
    // and bar come from these fields.
    record["level"] = s.level;
    record["exp"] = s.bar;
    record["level_up_end"] = s.ended ? 0 : s.end;
    // These three repairs guarantee objects under the keys, which attempt and settle rely on when
    // they call as_object on them.
    if (!validator_kit::is_record(record.if_contains("memories")))
        record["memories"] = Dict{};
    if (!validator_kit::is_record(record.if_contains("results")))
        record["results"] = Dict{};
    if (!validator_kit::is_record(record.if_contains("run")))
        record["run"] = Dict{};
    return record;
}

// Adds and stops at COUNT_LIMIT, so counters saturate instead of leaving the range that valid
// accepts. A negative stored value is treated as 0 before the gain is added.
double legacy_plus(double value, double gain) {
    return std::min(COUNT_LIMIT, std::max(0.0, value) + gain);
}

// The shared last step of every operation. `previous` must be a snapshot taken before the first
// change to the game state, and `sub` replaces the whole stored record, so it has to be a complete
// one.
Dict legacy_commit(GameState &game, Dict previous, Dict sub, std::string_view message,
                   const Dict &extra = {}) {
    sub["revision"] = legacy_plus(double(legacy_count(sub, "revision")), 1.0);
    game.state()[KEY] = std::move(sub);
    // Derived values are refreshed after the new record is in place and before the commit, since a
    // folded level can change the relic factor.
    game.recalculate();
    if (!game.commit_path_transaction(std::move(previous)))
        return game.result(false, UNSAVED);
    return game.result(true, message, extra);
}

std::string legacy_upper_first(std::string_view s) {
    std::string out(s);
    if (!out.empty() && out[0] >= 'a' && out[0] <= 'z')
        out[0] = char(out[0] - 'a' + 'A');
    return out;
}

// A lane name is also a key of the run record. Without this check, attempt could be asked to spend
// another counter of the run, such as "willpower".
bool legacy_is_lane(std::string_view lane) {
    return std::find(std::begin(LANES), std::end(LANES), lane) != std::end(LANES);
}

// The whole numbers of a run record, as the rolls read them.
int64_t legacy_run_count(const Dict &run, std::string_view key) {
    const double v = json::num(run, key);
    return std::isfinite(v) ? int64_t(std::clamp(std::floor(v), 0.0, 1e9)) : 0;
}

// Reads one ladder row; every column but the condition's lists is needed.
Row legacy_row(const content_error::Fields &f, std::vector<std::string> &errors) {
    Row r;
    f.whole("Exp", r.Exp, 0, int64_t(COUNT_LIMIT), true);
    f.whole("LevelUpSecond", r.LevelUpSecond, 0, LEGACY_SECONDS_LIMIT, true);
    f.real("GoodBonusRate", r.GoodBonusRate, 0.0, 100.0, true);
    f.real("BadBonusRate", r.BadBonusRate, 0.0, 100.0, true);
    f.real("AtkBuff", r.AtkBuff, 0.0, 10000.0, true);
    f.whole("QuestType", r.QuestType, 0, LEGACY_ROW_LIMIT, true);
    f.whole("SlotCount", r.SlotCount, 1, LEGACY_ROW_LIMIT, true);
    f.whole("InitialMental", r.InitialMental, 1, LEGACY_ROW_LIMIT, true);
    f.whole("GoodTrueCount", r.GoodTrueCount, 0, LEGACY_ROW_LIMIT, true);
    f.whole("BadFalseCount", r.BadFalseCount, 0, LEGACY_ROW_LIMIT, true);
    for (const char *key : {"QuestValues", "QuestTargets"}) {
        const List *values = f.list(key);
        if (!values)
            continue;
        std::vector<int64_t> &out = std::string_view(key) == "QuestValues" ? r.QuestValues : r.QuestTargets;
        const List &list = *values;
        for (size_t i = 0; i < list.size(); ++i) {
            // A bad entry is reported with its position and left out, and reading goes on, so one
            // pass can list several mistakes. The later entries then move up one place in the
            // result.
            if (!validator_kit::whole_in(&list[i], 0.0, double(LEGACY_ROW_LIMIT))) {
                errors.push_back(content_error::line(PATH, fill("%s%s[%d]", {f.where, key, int64_t(i)}),
                                                     "not a whole number from 0 to 100"));
                continue;
            }
            out.push_back(json::whole(list[i]));
        }
    }
    // quest takes the first value as the glory each target needs, so a type 1 row without values
    // would have no threshold to compare with.
    if (r.QuestType == 1 && r.QuestValues.empty())
        f.fail("QuestValues", "needs the glory count of the condition");
    return r;
}

} // namespace

const Row &Content::row(int64_t level) const {
    // Static, because the method returns a reference that must outlive the call.
    static const Row none;
    if (ladder.empty())
        return none;
    // Levels count from 1 and rows from 0. With three rows, level 0 reads the first and level 7
    // the third, so a level_cap above the row count keeps using the last row.
    return ladder[size_t(std::clamp<int64_t>(level, 1, int64_t(ladder.size())) - 1)];
}

// Gives valid an upper bound that holds for a run started at any level, as a run keeps its sizes
// while the Inheritor may rise.
int64_t Content::most_slots() const {
    int64_t most = 0;
    for (const Row &r : ladder)
        most = std::max(most, r.SlotCount);
    return most;
}

int64_t Content::most_willpower() const {
    int64_t most = 0;
    for (const Row &r : ladder)
        most = std::max(most, r.InitialMental);
    return most;
}

// Returns a Content object even when reading fails; it then holds the defaults with `loaded`
// false, so callers can query it without a null check.
std::shared_ptr<const void> load(FileSystem &files, std::vector<std::string> &errors) {
    auto made = std::make_shared<Content>();
    const content_cache::Document read = content_error::read(files, PATH, errors);
    if (!read.ok())
        return made;
    const content_error::Fields top{PATH, read.doc, "", errors};
    top.whole("level_cap", made->level_cap, 1, 1'000'000, true);
    // From here to xp_per_slot the fields are optional, and an absent one keeps the default from
    // the struct.
    top.whole("legacy_xp_per_level", made->legacy_xp_per_level, 1, int64_t(COUNT_LIMIT));
    top.whole("copies_per_attempt", made->copies_per_attempt, 1, 1'000'000);
    top.whole("chance_start", made->chance_start, 0, 100);
    top.whole("chance_step", made->chance_step, 0, 100);
    top.whole("chance_min", made->chance_min, 0, 100);
    top.whole("chance_max", made->chance_max, 0, 100);
    top.whole("training_gain", made->training_gain, 0, LEGACY_ROW_LIMIT);
    top.whole("glory_percent", made->glory_percent, 0, int64_t(RESULT_LIMIT));
    top.whole("frustration_percent", made->frustration_percent, 0, int64_t(RESULT_LIMIT));
    top.whole("xp_per_slot", made->xp_per_slot, 0, 1'000'000'000);
    // The start chance has to lie inside the bounds because start writes it into the run
    // unchanged, and valid rejects a run whose chance is outside them. The else avoids a second
    // error when the bounds themselves are crossed.
    if (made->chance_min > made->chance_max)
        top.fail("chance_min", "above chance_max");
    else if (made->chance_start < made->chance_min || made->chance_start > made->chance_max)
        top.fail("chance_start", "not within chance_min to chance_max");
    const List *rows = top.each_record("ladder", true, [&](size_t, const content_error::Fields &f) {
        made->ladder.push_back(legacy_row(f, errors));
    });
    if (rows && rows->empty())
        top.fail("ladder", "no level rows");
    // Depends on the ladder alone: errors in other fields are reported in `errors` but do not
    // clear this flag.
    made->loaded = !made->ladder.empty();
    return made;
}

Dict empty() {
    return Dict{{"version", 1},  {"revision", 0},     {"xp", 0},           {"level", 1},
                {"exp", 0},      {"level_up_end", 0}, {"results", Dict{}}, {"memories", Dict{}},
                {"run", Dict{}}, {"rng_state", ""}};
}

// Returns a copy, so edits to it reach the game only through legacy_commit. A stored value that is
// not an object is treated like a missing one.
Dict view(const Dict &state) {
    const Value *v = state.if_contains(KEY);
    return v && v->is_object() ? v->get_object() : empty();
}

int64_t cap(const ContentDB *db) {
    return std::max<int64_t>(1, doc(db).level_cap);
}

int64_t level(const GameState &game) {
    return legacy_standing_of(game).level;
}

int64_t exp_bar(const GameState &game) {
    return legacy_standing_of(game).bar;
}

int64_t exp_need(const GameState &game) {
    return doc(game).row(level(game)).Exp;
}

int64_t level_up_left(const GameState &game) {
    const LegacyStanding s = legacy_standing_of(game);
    return s.end > 0 && !s.ended ? s.end - legacy_now(game) : 0;
}

bool leveling(const GameState &game) {
    return level_up_left(game) > 0;
}

double glory_bonus(const GameState &game) {
    return doc(game).row(level(game)).GoodBonusRate;
}

double despair_bonus(const GameState &game) {
    return doc(game).row(level(game)).BadBonusRate;
}

// Evaluates the condition from the memories that settle has stored, so hits of a run still under
// way do not count. Without a condition the result keeps its defaults, and `met` stays false.
Quest quest(const GameState &game) {
    const Row &row = doc(game).row(level(game));
    Quest q;
    if (row.QuestType == 0)
        return q;
    // An unrecognised type can never be met, which leaves experience as the way past such a level.
    if (row.QuestType != 1) {
        q.known = false;
        q.text = "Special condition sealed.";
        return q;
    }
    const int64_t need = row.QuestValues.empty() ? 0 : row.QuestValues.front();
    const std::vector<std::string> ids = relic_ids(game);
    const Dict &memories = json::rec(legacy_sub(game.state()), "memories");
    std::string names;
    for (const int64_t at : row.QuestTargets) {
        // Targets are zero-based positions in the relic id list, so reordering that list changes
        // which relics a row asks for. Positions beyond the list are skipped and do not count
        // toward the total.
        if (at < 0 || at >= int64_t(ids.size()))
            continue;
        const std::string &id = ids[size_t(at)];
        names += (q.total > 0 ? ", " : "") + game.part<ProposedEconomy>().relic_name(id);
        ++q.total;
        if (json::num(json::rec(memories, id), "glory") >= double(need))
            ++q.done;
    }
    // With a need of 5 and two targets at glory 6 and 4, done is 1 of 2 and the condition is
    // unmet. The total must be above 0, or a row whose targets were all skipped would pass by
    // itself.
    q.met = q.total > 0 && q.done == q.total;
    q.text = fill("%s · Glory %d+", {names, need});
    return q;
}

bool can_level_up(const GameState &game) {
    const Content &c = doc(game);
    const LegacyStanding s = legacy_standing_of(game);
    if (!c.loaded || s.level >= cap(game.data().get()) || s.end > 0)
        return false;
    // Either way is enough: a full bar or a met condition. level_up charges the bar only when the
    // condition is not met.
    return s.bar >= c.row(s.level).Exp || quest(game).met;
}

double relic_atk_hp_factor(const ContentDB *db, const Dict &state) {
    const Content &c = doc(db);
    const Value *sub = state.if_contains(KEY);
    if (!c.loaded || !sub || !sub->is_object())
        return 1.0;
    // No clock here: the level as the last commit wrote it.
    const LegacyStanding s = legacy_standing(c, sub->get_object(), 0);
    // An AtkBuff of 25 gives a factor of 1.25.
    return 1.0 + c.row(s.level).AtkBuff / 100.0;
}

double relic_result_percent(const Dict &state, std::string_view relic_id) {
    const double p = json::num(json::rec(legacy_sub(state), "results"), relic_id);
    // Limits what the stats can receive even if the stored number is damaged; a value that is not
    // finite counts as no memory.
    return std::isfinite(p) ? std::clamp(p, 0.0, RESULT_LIMIT) : 0.0;
}

std::vector<std::string> relic_ids(const GameState &game) {
    std::vector<std::string> ids;
    for (const Value &v : json::list(json::rec(game.part<ProposedEconomy>().rules(), "relic"), "ids"))
        if (v.is_string())
            ids.emplace_back(v.get_string());
    return ids;
}

int64_t gate_level(const GameState &game) {
    const Dict &relic = json::rec(game.part<ProposedEconomy>().rules(), "relic");
    const Value *gate = relic.if_contains("legacy_level");
    // A gate of 0 is a valid setting and lets every relic pass. The relic cap is used only when
    // the field is missing or is not a whole number in range.
    if (validator_kit::whole_in(gate, 0.0, COUNT_LIMIT))
        return json::whole(*gate);
    return std::max<int64_t>(0, json::whole(relic, "cap"));
}

int64_t relic_level(const GameState &game, std::string_view id) {
    const Dict &row = json::rec(json::rec(json::rec(game.state(), ProposedEconomy::KEY), "relics"), id);
    return legacy_count(row, "level");
}

bool open(const GameState &game) {
    const std::vector<std::string> ids = relic_ids(game);
    const int64_t gate = gate_level(game);
    // The emptiness check is needed because all_of is true for an empty range, which would open
    // the legacy when there are no relics.
    return !ids.empty() && std::all_of(ids.begin(), ids.end(),
                                       [&](const std::string &id) { return relic_level(game, id) >= gate; });
}

int64_t spare_copies(const GameState &game, std::string_view id) {
    const Dict &row = json::rec(json::rec(json::rec(game.state(), ProposedEconomy::KEY), "relics"), id);
    // The first copy is never offered for spending: 4 copies leave 3 spare, and 0 or 1 leave none.
    return std::max<int64_t>(0, legacy_count(row, "copies") - 1);
}

// Checks run from general to specific and the first failure gives the message. start relies on
// this function alone for its conditions, so a new precondition belongs here.
std::string start_refusal(const GameState &game, std::string_view id) {
    if (!doc(game).loaded)
        return UNSAVED;
    if (!run(game.state()).empty())
        return "A legacy is already under way.";
    const std::vector<std::string> ids = relic_ids(game);
    if (std::find(ids.begin(), ids.end(), id) == ids.end())
        return "Unknown relic.";
    if (!open(game))
        return fill("Every relic must reach level %d first.", {gate_level(game)});
    if (leveling(game))
        return "The Inheritor is rising. Wait for it.";
    const int64_t need = doc(game).copies_per_attempt;
    if (spare_copies(game, id) < need)
        return fill("Needs %d spare copies of this relic.", {need});
    return "";
}

Dict run(const Dict &state) {
    return json::rec(legacy_sub(state), "run");
}

int64_t _run_cap(const Dict &run) {
    // Runs saved without these sizes fall back to 8 willpower and 5 slots, the same numbers as the
    // defaults in Row.
    return run.contains("willpower_cap") ? legacy_run_count(run, "willpower_cap") : 8;
}

int64_t _run_slots(const Dict &run) {
    return run.contains("slots") ? legacy_run_count(run, "slots") : 5;
}

// With glory at 10 percent and frustration at 15, 4 glory hits and 1 frustration hit give 40 - 15
// = 25. One glory hit and 2 frustration hits would give -20, which is held at 0.
double outcome(const ContentDB *db, const Dict &run) {
    const Content &c = doc(db);
    const double kept = double(legacy_run_count(run, "glory_hits")) * double(c.glory_percent) -
                        double(legacy_run_count(run, "frustration_hits")) * double(c.frustration_percent);
    return std::clamp(kept, 0.0, RESULT_LIMIT);
}

// Starts the timer but does not raise the level; the level counts once the timer has ended. If an
// earlier timer has ended uncommitted, the fold below books that level first, and the price is
// that of the row reached by it.
Dict level_up(GameState &game) {
    const Content &c = doc(game);
    if (!c.loaded)
        return game.result(false, UNSAVED);
    // Judged on the folded level: an ended timer no longer counts as rising.
    const LegacyStanding s = legacy_standing_of(game);
    if (s.level >= cap(game.data().get()))
        return game.result(false, "The Inheritor is at its peak.");
    if (s.end > 0 && !s.ended)
        return game.result(false, "Already rising.");
    const Row &row = c.row(s.level);
    const bool met = quest(game).met;
    if (!met && s.bar < row.Exp)
        return game.result(false, fill("Needs %d EXP.", {row.Exp}));

    Dict snapshot = game.path_transaction_snapshot();
    Dict record = legacy_folded(game);
    // Only the price is taken and the rest carries over: a bar of 130 against a need of 100 leaves
    // 30. A met condition leaves the bar untouched.
    if (!met)
        record["exp"] = s.bar - row.Exp;
    // At least one second is added, so a row with a duration of 0 still stores an end in the
    // future. The upper limit matches the one valid applies.
    record["level_up_end"] =
        std::min<int64_t>(int64_t(TIMER_LIMIT), legacy_now(game) + std::max<int64_t>(1, row.LevelUpSecond));
    return legacy_commit(game, std::move(snapshot), std::move(record), "The Inheritor rises.");
}

// Books an ended timer without doing anything else. Other operations fold the timer in their own
// commits, so after one of them there is nothing left to collect here.
Dict collect(GameState &game) {
    if (!doc(game).loaded)
        return game.result(false, UNSAVED);
    const LegacyStanding s = legacy_standing_of(game);
    if (!s.ended)
        return game.result(false, "");
    Dict snapshot = game.path_transaction_snapshot();
    return legacy_commit(game, std::move(snapshot), legacy_folded(game),
                         fill("Inheritor Lv. %d.", {s.level}));
}

Dict start(GameState &game, std::string_view id) {
    const std::string refusal = start_refusal(game, id);
    if (!refusal.empty())
        return game.result(false, refusal);
    const Content &c = doc(game);
    // The snapshot has to come before the copies are spent: the relic ledger below is edited
    // directly in the live state, whereas the legacy record is a separate copy until the commit.
    Dict snapshot = game.path_transaction_snapshot();
    Dict record = legacy_folded(game);
    const Row &row = c.row(json::whole(record, "level"));
    Dict &ledger = json::rec_mut(json::rec_mut(game.state().edit(), ProposedEconomy::KEY), "relics");
    Dict &entry = json::rec_mut(ledger, id);
    // Cannot take the first copy, because start_refusal has already required enough spare ones. At
    // a price of 3, a relic needs 4 copies and keeps 1.
    entry["copies"] = legacy_count(entry, "copies") - c.copies_per_attempt;
    // The sizes are copied from the row into the run, so a level gained while the run is open does
    // not change it. The forced results are limited to the lane length, since each one uses up an
    // attempt.
    record["run"] = Dict{{"relic", std::string(id)},
                         {"training", row.SlotCount},
                         {"glory", row.SlotCount},
                         {"frustration", row.SlotCount},
                         {"slots", row.SlotCount},
                         {"willpower", row.InitialMental},
                         {"willpower_cap", row.InitialMental},
                         {"chance", c.chance_start},
                         {"glory_hits", 0},
                         {"frustration_hits", 0},
                         {"good_true", std::min(row.GoodTrueCount, row.SlotCount)},
                         {"bad_false", std::min(row.BadFalseCount, row.SlotCount)},
                         {"done", false}};
    return legacy_commit(game, std::move(snapshot), std::move(record), "The relic remembers.");
}

// Spends one slot of a lane and rolls it. A success is good for the player on training and glory,
// but on frustration it adds a hit that lowers the outcome.
Dict attempt(GameState &game, std::string_view lane) {
    const Content &c = doc(game);
    if (!c.loaded)
        return game.result(false, UNSAVED);
    const Dict current = run(game.state());
    if (current.empty() || json::flag(current, "done"))
        return game.result(false, "No legacy under way.");
    if (!legacy_is_lane(lane))
        return game.result(false, "Unknown path.");
    if (leveling(game))
        return game.result(false, "The Inheritor is rising. Wait for it.");
    if (legacy_run_count(current, lane) < 1)
        return game.result(false, "That path is spent.");
    const bool training = lane == "training", glory = lane == "glory";
    // Training costs no willpower, so it remains possible at 0 and is the way to earn some back.
    // If the training slots are spent too, the run cannot be finished and only settle without
    // keeping it will end it.
    if (!training && legacy_run_count(current, "willpower") < 1)
        return game.result(false, "No willpower left. Train first.");

    Dict snapshot = game.path_transaction_snapshot();
    Dict record = legacy_folded(game);
    Dict &r = record["run"].as_object();
    Rng stream;
    const std::string saved = json::text(record, "rng_state");
    // Continues the stored sequence when it can be restored; otherwise a new one is seeded from
    // the game's own generator. The advanced state is saved with the result, so the next attempt
    // goes on from there.
    if (saved.empty() || !stream.set_state_text(saved))
        stream.set_state(game.rng().randi());
    const int64_t chance = legacy_run_count(r, "chance");
    // The level's bonus works in the player's favour on both lanes: at chance 50 and a bonus of 3,
    // glory succeeds on draws of 1 to 53 and frustration on 1 to 47. Training uses the plain
    // chance.
    const double bonus = glory ? glory_bonus(game) : training ? 0.0 : -despair_bonus(game);
    const int64_t drawn = stream.randi_range(1, 100);
    bool success = double(drawn) <= double(chance) + bonus;
    record["rng_state"] = stream.state_text();
    // Forced results come first in their lane: glory succeeds while good_true lasts, and
    // frustration fails while bad_false lasts. The draw above is made regardless, so a forced
    // attempt also advances the stream.
    if (glory && legacy_run_count(r, "good_true") > 0) {
        success = true;
        r["good_true"] = legacy_run_count(r, "good_true") - 1;
    } else if (lane == "frustration" && legacy_run_count(r, "bad_false") > 0) {
        success = false;
        r["bad_false"] = legacy_run_count(r, "bad_false") - 1;
    }
    r[lane] = legacy_run_count(r, lane) - 1;
    if (!training)
        r["willpower"] = legacy_run_count(r, "willpower") - 1;
    if (success) {
        // Gains stop at the run's cap: with a cap of 8 and a gain of 1, willpower 8 stays at 8.
        if (training)
            r["willpower"] = std::min(_run_cap(r), legacy_run_count(r, "willpower") + c.training_gain);
        else
            r[glory ? "glory_hits" : "frustration_hits"] =
                legacy_run_count(r, glory ? "glory_hits" : "frustration_hits") + 1;
    }
    // The chance moves against the last result, forced ones included, and is shared by all three
    // lanes. With a step of 5, a success at 50 leads to 45 and a failure to 55, within the
    // content's bounds.
    const int64_t moved = success ? chance - c.chance_step : chance + c.chance_step;
    r["chance"] = std::clamp(moved, c.chance_min, c.chance_max);
    // Unused training slots do not keep a run open. Once it is done, attempt refuses, so they are
    // lost.
    r["done"] = legacy_run_count(r, "glory") == 0 && legacy_run_count(r, "frustration") == 0;
    const std::string message = fill("%s · %s", {legacy_upper_first(lane), success ? "success" : "failure"});
    return legacy_commit(game, std::move(snapshot), std::move(record), message, Dict{{"success", success}});
}

// Ends the run in both cases. An unfinished run can be dropped with keep_new false but not kept,
// which prevents skipping the remaining frustration slots to save a better result.
Dict settle(GameState &game, bool keep_new) {
    const Content &c = doc(game);
    if (!c.loaded)
        return game.result(false, UNSAVED);
    const Dict current = run(game.state());
    if (current.empty())
        return game.result(false, "No legacy under way.");
    const bool done = json::flag(current, "done");
    if (keep_new && !done)
        return game.result(false, "Finish Glory and Frustration first.");

    Dict snapshot = game.path_transaction_snapshot();
    Dict record = legacy_folded(game);
    const std::string relic = json::text(current, "relic");
    if (keep_new) {
        // Replaces the relic's earlier memory even when the new percent is lower. The raw hits are
        // stored beside it because quest compares glory hits, not the percent.
        record["results"].as_object()[relic] = outcome(game.data().get(), current);
        record["memories"].as_object()[relic] =
            Dict{{"glory", legacy_run_count(current, "glory_hits")},
                 {"despair", legacy_run_count(current, "frustration_hits")}};
    }
    // Experience depends on the run's size, not on its hits or on the choice to keep it: 10 per
    // slot and 5 slots pay 10 * 5 * 2 = 100.
    const double gain = double(c.xp_per_slot) * double(_run_slots(current)) * 2.0;
    record["xp"] = legacy_plus(json::num(record, "xp"), gain);
    // The total in "xp" keeps growing at the cap, but the bar stays at the 0 the fold wrote.
    if (json::whole(record, "level") < cap(game.data().get()))
        record["exp"] = legacy_plus(json::num(record, "exp"), gain);
    record["run"] = Dict{};
    return legacy_commit(game, std::move(snapshot), std::move(record),
                         keep_new ? "New memory kept." : "The old memory stays.");
}

bool valid(const Dict &state, SaveCheck &check) {
    const Value *v = state.if_contains(KEY);
    // A save without this record is valid; view supplies a fresh one when an operation needs it.
    if (!v)
        return true;
    auto no = [&](std::string_view rule) { return validator_kit::fail(check, KEY, rule); };
    if (!v->is_object())
        return no("must be a record");
    const Dict &r = v->get_object();
    if (!validator_kit::whole_in(r.if_contains("version"), 1.0, 1.0))
        return no("version must be 1");
    for (const char *key : {"revision", "xp"})
        if (!validator_kit::number_in(r.if_contains(key), 0.0, COUNT_LIMIT))
            return no(fill("%s must be a number from 0 to 10^15", {std::string_view(key)}));
    if (!validator_kit::is_record(r.if_contains("results")) ||
        !validator_kit::is_record(r.if_contains("run")))
        return no("results and run must be records");
    if (!validator_kit::is_text(r.if_contains("rng_state")))
        return no("rng_state must be a text");
    const Content &c = doc(check.data);
    // Judged against the ladder only when it loaded.
    const double level_top = c.loaded ? double(cap(check.data)) : 1e6;
    // Level, bar, timer and memories may be absent, because legacy_standing and legacy_folded can
    // fill them in. They are checked only when present.
    if (const Value *lv = r.if_contains("level"); lv && !validator_kit::number_in(lv, 1.0, level_top))
        return no("level must lie from 1 to the level cap");
    if (const Value *e = r.if_contains("exp"); e && !validator_kit::number_in(e, 0.0, COUNT_LIMIT))
        return no("exp must be a number from 0 to 10^15");
    if (const Value *e = r.if_contains("level_up_end"); e && !validator_kit::number_in(e, 0.0, TIMER_LIMIT))
        return no("level_up_end must be a number from 0 to 10^13");
    if (const Value *m = r.if_contains("memories")) {
        if (!m->is_object())
            return no("memories must be a record");
        for (const auto &entry : m->get_object()) {
            const Dict *hits = entry.value().if_object();
            if (!hits || !validator_kit::number_in(hits->if_contains("glory"), 0.0, HITS_LIMIT) ||
                !validator_kit::number_in(hits->if_contains("despair"), 0.0, HITS_LIMIT))
                return no("memories need glory and despair from 0 to 100");
        }
    }
    for (const auto &entry : r.at("results").get_object())
        if (!validator_kit::number_in(&entry.value(), 0.0, RESULT_LIMIT))
            return no("results must be numbers from 0 to 1000");
    const Dict &run = r.at("run").get_object();
    // An empty run means none is under way. Without loaded content there are no ladder sizes to
    // measure a run against, so it is accepted as it is.
    if (run.empty() || !c.loaded)
        return true;
    const double slots = double(c.most_slots()), will = double(c.most_willpower());
    for (const char *key : {"training", "glory", "frustration", "glory_hits", "frustration_hits"})
        if (!validator_kit::number_in(run.if_contains(key), 0.0, slots))
            return no(fill("run.%s must lie from 0 to the largest lane", {std::string_view(key)}));
    // For run fields that may be missing, where the readers have a fallback; a field that is
    // present must still lie in range.
    auto absent_or = [&](const char *key, double lo, double hi) {
        const Value *x = run.if_contains(key);
        return !x || validator_kit::number_in(x, lo, hi);
    };
    if (!absent_or("slots", 1.0, slots) || !absent_or("willpower_cap", 1.0, will) ||
        !absent_or("good_true", 0.0, slots) || !absent_or("bad_false", 0.0, slots))
        return no("run sizes must lie within the ladder's");
    // Comes after the check of willpower_cap, since _run_cap takes its limit from that field, or 8
    // when it is absent.
    if (!validator_kit::number_in(run.if_contains("willpower"), 0.0, double(_run_cap(run))))
        return no("run.willpower must lie from 0 to the run's cap");
    if (!validator_kit::number_in(run.if_contains("chance"), double(c.chance_min), double(c.chance_max)))
        return no("run.chance must lie from chance_min to chance_max");
    if (!validator_kit::is_text(run.if_contains("relic")) || !validator_kit::is_flag(run.if_contains("done")))
        return no("run needs a relic and done");
    return true;
}

} // namespace heros_legacy
