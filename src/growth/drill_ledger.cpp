/*
 * Turns the damage of finished drill runs into SP, nodes, grades and Over steps, all kept in one
 * record under `KEY` in the saved state. Readers pair the loaded ladder with that record through
 * `ledger_read` and derive totals afresh, so points earned and spent are not stored. Writers copy
 * the record with `view`, change it, raise `revision` and put it back with `ledger_store`, then
 * call `recalculate` so the hero reflects it. `advance` and `spend` wrap this in a snapshot and
 * commit of their own, while `settle` leaves both to its caller. `valid` holds a saved record to
 * the limits the writers keep.
 */
#include "growth/drill_ledger.h"

#include "base/big_number.h"
#include "base/format.h"
#include "base/validator_kit.h"
#include "game/content_cache.h"
#include "game/content_db.h"
#include "game/feature_kit.h"
#include "game/game_economy.h"
#include "game/game_state.h"
#include "growth/content_unlocks.h"
#include "growth/growth_points.h"

#include <algorithm>
#include <cmath>

namespace drill_ledger {

namespace {

// Ceiling shared by `raised`, the reader and `valid`; changing it in one place alone would let a
// written revision fail the save check.
constexpr int64_t LEDGER_REVISION_LIMIT = 1'000'000'000'000;
// Bounds more than the grade: the hero level, the steps per stat and the whole-number columns of
// the grade rows use it too.
constexpr int64_t LEDGER_CLAIMED_LIMIT = 1'000'000;
// Together with the limit of 1000 on `sp_nodes`, this keeps the product in `nodes` at 10^12 or
// less, well within int64.
constexpr int64_t LEDGER_SP_GOAL_LIMIT = 1'000'000'000;
constexpr int64_t LEDGER_SETTLED_SP_LIMIT = 1'000'000'000;
// Applied while the points are still a double, because converting a double beyond the int64 range
// is undefined in C++.
constexpr double LEDGER_SP_OF_LIMIT = 1e12;
// Also the answer of each operation when no ladder is loaded, not just of a failed commit.
constexpr const char *LEDGER_UNSAVED = "The Ledger could not be saved.";

// The hero's character level, which each grade asks for.
int64_t ledger_hero_level(const Dict &state) {
    // A missing level counts as 1. The upper bound equals the one the loader puts on `next_level`,
    // so clamping cannot hide a level that a row could ask for.
    return std::clamp<int64_t>(json::whole(state, "level", 1), 1, LEDGER_CLAIMED_LIMIT);
}

// The record's numbers as version 3 reads them, without copying it.
struct LedgerRead {
    int64_t revision = 0;
    int64_t claimed = 0;
    int64_t sp = 0;
    // Borrowed from the state or from a static empty record, so it must not be used after the
    // saved record is replaced.
    const Dict *over = nullptr;
};

LedgerRead ledger_read(const Ladder &l, const Dict &state) {
    static const Dict no_steps;
    LedgerRead out;
    out.over = &no_steps;
    // An absent or non-object record reads as grade 0 with an empty bar and no steps, which is how
    // a new player starts.
    const Value *v = state.if_contains(KEY);
    if (!v || !v->is_object())
        return out;
    const Dict &r = v->get_object();
    out.revision = std::clamp<int64_t>(json::whole(r, "revision"), 0, LEDGER_REVISION_LIMIT);
    if (json::whole(r, "version") == VERSION) {
        // The grade is not cut to the ladder's length here, so users of `claimed` must handle a
        // value past the last row, as `ledger_row` and `ledger_written` do.
        out.claimed = std::clamp<int64_t>(json::whole(r, "claimed"), 0, LEDGER_CLAIMED_LIMIT);
        // Left uncapped above; `sp` trims it to the goal, while `bar_full` just needs to know
        // whether the goal is reached.
        out.sp = std::max<int64_t>(0, json::whole(r, "sp"));
        out.over = &json::rec(r, "over");
        return out;
    }
    // Older records keep their grade within the ladder and nothing else.
    const int64_t m = std::max<int64_t>(0, int64_t(l.grades.size()) - 1);
    out.claimed = std::clamp<int64_t>(json::whole(r, "claimed"), 0, m);
    return out;
}

int64_t ledger_goal(const Ladder &l) {
    // At least 1 because the goal is a divisor in `nodes`, and because an emptied bar must not
    // count as full.
    return std::max<int64_t>(1, l.sp_goal);
}

// Clamps any grade to an existing row. An empty ladder gives a static default row, with cap 0 and
// healths of 1, so the returned reference outlives the call.
const Grade &ledger_row(const Ladder &l, int64_t grade) {
    static const Grade none;
    if (l.grades.empty())
        return none;
    return l.grades[size_t(std::clamp<int64_t>(grade, 0, int64_t(l.grades.size()) - 1))];
}

// The sum of a column over the grades written before `grade`.
int64_t ledger_written(const Ladder &l, int64_t grade, int64_t Grade::*column) {
    int64_t sum = 0;
    // The last row is left out since no grade follows it to be written. With 4 rows, grade 2 sums
    // rows 0 and 1, and a grade of 9 sums rows 0 to 2.
    const int64_t end = std::min<int64_t>(grade, int64_t(l.grades.size()) - 1);
    for (int64_t g = 0; g < end; ++g)
        sum += l.grades[size_t(g)].*column;
    return sum;
}

int64_t ledger_steps(const Dict &over, std::string_view stat) {
    return std::clamp<int64_t>(json::whole(over, stat), 0, LEDGER_CLAIMED_LIMIT);
}

void ledger_store(GameState &game, Dict record) {
    game.state()[KEY] = std::move(record);
}

int64_t raised(int64_t value) {
    // Stops at the limit instead of passing it, so a record at the ceiling can still be changed
    // and saved.
    return std::min(value + 1, LEDGER_REVISION_LIMIT);
}

// Writes the next grade while one is pending: a write empties the bar, so at most one.
int64_t write_grades(GameState &game) {
    int64_t written = 0;
    while (pending(game)) {
        // The copy is taken anew on each pass, as the previous pass has replaced the stored
        // record.
        Dict record = view(game.data().get(), game.state());
        record["claimed"] = json::whole(record, "claimed") + 1;
        // This ends the loop: the goal is at least 1, so a bar at 0 makes `pending` answer 0 on
        // the next check.
        record["sp"] = 0;
        record["revision"] = raised(json::whole(record, "revision"));
        ledger_store(game, std::move(record));
        ++written;
    }
    return written;
}

} // namespace

std::shared_ptr<const void> load(FileSystem &files, std::vector<std::string> &errors) {
    auto made = std::make_shared<Ladder>();
    const content_cache::Document read = content_error::read(files, PATH, errors);
    // An unreadable document yields a ladder with `loaded` false, not a null pointer.
    if (!read.ok())
        return made;
    const content_error::Fields top{PATH, read.doc, "", errors};
    top.whole("sp_goal", made->sp_goal, 1, LEDGER_SP_GOAL_LIMIT, true);
    top.whole("sp_nodes", made->sp_nodes, 1, 1000, true);
    top.whole("max_mult", made->max_mult, 1, 1000, false);
    top.whole("reset_cost_diamond", made->reset_cost_diamond, 0, GameState::CURRENCY_CAP, true);
    top.text("mentor", made->mentor, true);
    top.text("mentor_enemy", made->mentor_enemy, false, false);
    top.text("dummy_enemy", made->dummy_enemy, false, false);
    top.real("mentor_hit_fraction", made->mentor_hit_fraction, 0.0, 1.0, false);
    const List *rows = top.each_record("grades", true, [&](size_t i, const content_error::Fields &f) {
        Grade g;
        // The position in the list is the default for a row that does not state its grade. Lookups
        // in this module go by position, so rows must stand in grade order whatever this field
        // says.
        g.grade = int64_t(i);
        f.whole("grade", g.grade, 0, LEDGER_CLAIMED_LIMIT, false);
        f.whole("cap", g.cap, 0, LEDGER_CLAIMED_LIMIT, true);
        f.whole("next_level", g.next_level, 0, LEDGER_CLAIMED_LIMIT, true);
        f.whole("stat_points", g.stat_points, 0, LEDGER_CLAIMED_LIMIT, true);
        f.whole("over_points", g.over_points, 0, LEDGER_CLAIMED_LIMIT, true);
        f.real("mentor_hp", g.mentor_hp, 0.0, 1e300, true);
        f.real("scarecrow_hp", g.scarecrow_hp, 0.0, 1e300, true);
        f.real("max_xp", g.max_xp, 0.0, 1e300, true);
        made->grades.push_back(g);
    });
    if (rows && rows->empty())
        top.fail("grades", "no grade rows");
    // Depends on the rows alone; problems in other fields are reported through `errors` and do not
    // clear it.
    made->loaded = !made->grades.empty();
    return made;
}

void resolve(const ContentDB &db, const void *loaded, std::vector<std::string> &errors) {
    const Ladder &l = content_document::of<Ladder>(loaded);
    auto check = [&](std::string_view field, const std::string &id) {
        // An empty id is passed over, as both enemy fields may be left out of the document.
        if (!id.empty() && !db.enemies.contains(id))
            errors.push_back(content_error::line(PATH, field, fill("no enemy %s", {id})));
    };
    check("mentor_enemy", l.mentor_enemy);
    check("dummy_enemy", l.dummy_enemy);
}

const Ladder &ladder_of(const ContentDB *db) {
    return feature_kit::doc<Ladder>(db, CONTENT);
}

const std::vector<Grade> &grades(const ContentDB *db) {
    return ladder_of(db).grades;
}

int64_t max_grade(const ContentDB *db) {
    // Row 0 describes the start, so a table of 5 rows has 4 grades to write and a highest grade of
    // 4. An empty table gives 0.
    return std::max<int64_t>(0, int64_t(grades(db).size()) - 1);
}

Grade row(const ContentDB *db, int64_t grade) {
    return ledger_row(ladder_of(db), grade);
}

int64_t cap_at(const ContentDB *db, int64_t grade) {
    return row(db, grade).cap;
}

int64_t max_mult(const ContentDB *db) {
    return std::max<int64_t>(1, ladder_of(db).max_mult);
}

// Returns a copy that may be edited freely. A current record comes back whole and unclamped,
// including keys this module does not know; an older one is rebuilt from its grade and revision,
// without an `sp` key, which then reads as 0.
Dict view(const ContentDB *db, const Dict &state) {
    const Value *v = state.if_contains(KEY);
    if (v && v->is_object() && json::whole(v->get_object(), "version") == VERSION)
        return v->get_object();
    const LedgerRead r = ledger_read(ladder_of(db), state);
    return Dict{{"version", VERSION}, {"revision", r.revision}, {"claimed", r.claimed}, {"over", Dict{}}};
}

int64_t grade(const ContentDB *db, const Dict &state) {
    return ledger_read(ladder_of(db), state).claimed;
}

int64_t cost_of(const ContentDB *db, std::string_view stat) {
    const growth_points::Stat *s = growth_points::rules_of(db).find(stat);
    // A stat missing from the growth rules costs 1 here but adds 0 in `step_of`, so leftover steps
    // of such a stat still count as spent while giving no bonus. The minimum of 1 also keeps the
    // division in `spend` defined.
    return s ? std::max<int64_t>(1, s->over_cost) : 1;
}

int64_t step_of(const ContentDB *db, std::string_view stat) {
    const growth_points::Stat *s = growth_points::rules_of(db).find(stat);
    return s ? std::max<int64_t>(0, s->over_step) : 0;
}

bool unlocked(const GameState &game) {
    return content_unlocks::open(game, "drill_ledger");
}

int64_t sp(const ContentDB *db, const Dict &state) {
    const Ladder &l = ladder_of(db);
    return std::min(ledger_read(l, state).sp, ledger_goal(l));
}

bool bar_full(const ContentDB *db, const Dict &state) {
    const Ladder &l = ladder_of(db);
    // The check of `loaded` matters because the goal falls back to 1 without a ladder, and a saved
    // SP of 1 would then look like a full bar.
    return l.loaded && ledger_read(l, state).sp >= ledger_goal(l);
}

int64_t nodes(const ContentDB *db, const Dict &state) {
    const Ladder &l = ladder_of(db);
    // Multiplies before dividing so that partial bars light nodes: 450 SP of a 1000 goal with 10
    // nodes gives 4500 / 1000, so 4 lit. Dividing first would give 0 until the bar is full.
    return sp(db, state) * std::max<int64_t>(0, l.sp_nodes) / ledger_goal(l);
}

// Answers 1 when the next grade can be written now, otherwise 0. It needs a full bar, a row above
// the current grade, the level named by the current row, and an open feature gate.
int64_t pending(const GameState &game) {
    const ContentDB *db = game.data().get();
    const Ladder &l = ladder_of(db);
    const Dict &state = game.state();
    if (!l.loaded || !bar_full(db, state))
        return 0;
    const int64_t g = grade(db, state);
    if (g >= max_grade(db) || ledger_hero_level(state) < ledger_row(l, g).next_level)
        return 0;
    return unlocked(game) ? 1 : 0;
}

int64_t next_level(const ContentDB *db, const Dict &state) {
    const int64_t g = grade(db, state);
    // 0 stands for the top grade, where nothing follows; `settle` relies on it to leave out its
    // hint.
    return g >= max_grade(db) ? 0 : row(db, g).next_level;
}

int64_t stat_points(const ContentDB *db, const Dict &state) {
    const Ladder &l = ladder_of(db);
    if (!l.loaded)
        return 0;
    const int64_t g = ledger_read(l, state).claimed;
    // `stat_points` in a row is paid per node. With 10 nodes, rows paying 2 and 3, grade 1 and 4
    // lit nodes, the total is 2 * 10 + 4 * 3 = 32. Writing a grade keeps the total unchanged: the
    // full bar's nodes move into the written sum just as the bar empties.
    return ledger_written(l, g, &Grade::stat_points) * std::max<int64_t>(0, l.sp_nodes) +
           nodes(db, state) * ledger_row(l, g).stat_points;
}

int64_t over_total(const ContentDB *db, const Dict &state) {
    const Ladder &l = ladder_of(db);
    return ledger_written(l, ledger_read(l, state).claimed, &Grade::over_points);
}

int64_t over_spent(const ContentDB *db, const Dict &state) {
    int64_t spent = 0;
    const Dict &over = *ledger_read(ladder_of(db), state).over;
    for (const auto &entry : over)
        spent += ledger_steps(over, entry.key()) * cost_of(db, entry.key());
    return spent;
}

int64_t over_available(const ContentDB *db, const Dict &state) {
    // Spending can exceed the total after a content change, for example when a price rises; the
    // player then sees 0 and not a debt.
    return std::max<int64_t>(0, over_total(db, state) - over_spent(db, state));
}

int64_t stat_cap(const ContentDB *db, const Dict &state) {
    // Counts Over steps per stat, not levels; `spend` and `valid` both compare it with the step
    // count.
    return cap_at(db, grade(db, state));
}

Dict max_bonus(const ContentDB *db, const Dict &state) {
    Dict out;
    const Dict &over = *ledger_read(ladder_of(db), state).over;
    for (const auto &entry : over)
        if (const int64_t steps = ledger_steps(over, entry.key()); steps > 0)
            out[entry.key()] = steps * step_of(db, entry.key());
    return out;
}

int64_t max_bonus_of(const ContentDB *db, const Dict &state, std::string_view stat) {
    return ledger_steps(*ledger_read(ladder_of(db), state).over, stat) * step_of(db, stat);
}

double mentor_hp(const ContentDB *db, const Dict &state) {
    // Kept at 1 or more because `sp_of` divides by it, and a row may hold a health of 0.
    return std::max(1.0, row(db, grade(db, state)).mentor_hp);
}

double scarecrow_hp(const ContentDB *db, const Dict &state) {
    return std::max(1.0, row(db, grade(db, state)).scarecrow_hp);
}

int64_t sp_of(const GameState &game, double damage) {
    const ContentDB *db = game.data().get();
    const Ladder &l = ladder_of(db);
    if (!l.loaded || !std::isfinite(damage) || damage <= 0.0)
        return 0;
    // With a mentor health of 5000 and a goal of 1000, 1250 damage gives 0.25 * 1000 = 250 points.
    // Damage beyond one health goes past the goal on purpose of the formula; `settle` does the
    // trimming for the bar.
    const double points = damage / mentor_hp(db, game.state()) * double(ledger_goal(l));
    return int64_t(std::floor(std::min(LEDGER_SP_OF_LIMIT, points)));
}

double drill_xp(const ContentDB *db, const Dict &state, double damage) {
    if (!ladder_of(db).loaded || !std::isfinite(damage) || damage <= 0.0)
        return 0.0;
    // Damage past one scarecrow's health adds nothing. For a health of 1200 and `max_xp` 90, 300
    // damage is a share of 0.25 and pays 22 after rounding down.
    const double share = std::clamp(damage / scarecrow_hp(db, state), 0.0, 1.0);
    return std::floor(row(db, grade(db, state)).max_xp * share);
}

Dict advance(GameState &game) {
    const ContentDB *db = game.data().get();
    if (!ladder_of(db).loaded)
        return game.result(false, LEDGER_UNSAVED);
    // The empty message marks a refusal with nothing to tell the player, unlike the one for a
    // missing ladder.
    if (!pending(game))
        return game.result(false, "");
    // Must come before the first change, since the commit is handed this copy as the state from
    // before the operation.
    Dict snapshot = game.path_transaction_snapshot();
    // Read before the write, while the grade still points at the row that pays; afterwards the
    // same call would give the next row's amount.
    const int64_t paid = row(db, grade(db, game.state())).over_points;
    write_grades(game);
    game.recalculate();
    if (!game.commit_path_transaction(std::move(snapshot)))
        return game.result(false, LEDGER_UNSAVED);
    return game.result(true, fill("Grade %d written · +%d Over Points", {grade(db, game.state()), paid}));
}

Dict spend(GameState &game, std::string_view stat, int64_t count) {
    const ContentDB *db = game.data().get();
    if (!ladder_of(db).loaded)
        return game.result(false, LEDGER_UNSAVED);
    const growth_points::Stat *s = growth_points::rules_of(db).find(stat);
    if (!s || count < 1)
        return game.result(false, "Choose a Growth stat.");
    const Dict &state = game.state();
    const int64_t held = ledger_steps(*ledger_read(ladder_of(db), state).over, stat);
    const int64_t room = stat_cap(db, state) - held;
    const int64_t cost = cost_of(db, stat);
    // Buys as many steps as the request, the points and the cap allow, so a large count is cut
    // down and not refused. Asking for 10 with 7 points, a cost of 2 and room for 5 gives min(10,
    // 3, 5) = 3 steps, which use 6 points.
    const int64_t points = std::min({count, over_available(db, state) / cost, room});
    if (points < 1)
        return game.result(false, room < 1 ? std::string("This stat is at its grade cap.")
                                           : fill("Requires %d Over Points.", {cost}));

    Dict snapshot = game.path_transaction_snapshot();
    Dict record = view(db, game.state());
    // Expects `over` to be an object, which `view` provides for older records and `valid` demands
    // of saved ones.
    record["over"].get_object()[stat] = held + points;
    record["revision"] = raised(json::whole(record, "revision"));
    ledger_store(game, std::move(record));
    game.recalculate();
    if (!game.commit_path_transaction(std::move(snapshot)))
        return game.result(false, "The Ledger could not be saved. Nothing was spent.");
    return game.result(true, fill("%s MAX Lv +%d", {s->name, points * step_of(db, stat)}));
}

Dict reset(GameState &game) {
    const ContentDB *db = game.data().get();
    const Ladder &l = ladder_of(db);
    if (!l.loaded)
        return game.result(false, LEDGER_UNSAVED);
    // The third argument tells that no points are spent, so there is nothing to return. Only
    // `over` is emptied: grade and SP stay, so `over_total` is unchanged and the whole of it
    // becomes available again.
    return growth_points::diamond_reset(game, l.reset_cost_diamond, over_spent(db, game.state()) == 0,
                                        "drill_reset", "Over Points returned.", [&] {
                                            Dict record = view(db, game.state());
                                            record["over"] = Dict{};
                                            record["revision"] = raised(json::whole(record, "revision"));
                                            // Stored before `ensure` runs, because the growth
                                            // points read the Max Lv bonus from the saved record
                                            // and would otherwise still see the old steps.
                                            ledger_store(game, std::move(record));
                                            // The lowered Max Lv cuts the growth stats, and the cut points
                                            // return to the pool.
                                            growth_points::ensure(db, game.state());
                                        });
}

Dict settle(GameState &game, double damage, int64_t /*hits*/, double /*xp_per_hit*/, bool lesson,
            int64_t mult) {
    const ContentDB *db = game.data().get();
    const Ladder &l = ladder_of(db);
    if (!l.loaded)
        return Dict{{"ok", false}, {"sp", 0}, {"lesson", false}, {"xp", 0}, {"message", LEDGER_UNSAVED}};
    mult = std::clamp<int64_t>(mult, 1, max_mult(db));
    // The multiplication cannot overflow: at most 10^12 points times a loaded multiplier of at
    // most 1000 is 10^15, which is then cut to the settled limit.
    const int64_t got = std::min(sp_of(game, damage) * mult, LEDGER_SETTLED_SP_LIMIT);
    const int64_t goal = ledger_goal(l);
    if (!lesson) {
        // The multiplier applies after the cap on damage, so an x3 run can pay up to three times
        // the row's `max_xp`.
        const double xp = drill_xp(db, game.state(), damage) * double(mult);
        game.economy().add_xp(xp);
        const std::string times = mult > 1 ? fill(" x%d", {mult}) : std::string();
        // An EXP drill leaves the ledger record untouched; the `sp` returned here is what the
        // damage was worth, not a change to the bar.
        return Dict{{"ok", true},
                    {"sp", got},
                    {"lesson", false},
                    {"xp", xp},
                    {"message", fill("Drill%s · +%s EXP", {times, BigNumber::short_text(xp)})}};
    }

    // Both totals are taken before the record changes, so the result can report what this run
    // added.
    const int64_t points_before = stat_points(db, game.state());
    const int64_t over_before = over_total(db, game.state());
    // The bar keeps the best run; runs do not add up.
    Dict record = view(db, game.state());
    // A bar at 400 stays at 400 after a run worth 250, and a run worth 1300 sets it to a goal of
    // 1000. The trim to the goal is also what `valid` demands.
    record["sp"] = std::min(goal, std::max(sp(db, game.state()), got));
    record["revision"] = raised(json::whole(record, "revision"));
    ledger_store(game, std::move(record));
    // Follows the store because `pending` reads the bar from the saved state. A run that also
    // writes a grade raises the revision twice.
    const int64_t written = write_grades(game);
    game.recalculate();
    const Dict &state = game.state();
    // Counts newly lit nodes alone: going from 4 to 10 lit nodes at 2 points each reports 12, even
    // if the grade is written and the bar is empty again.
    const int64_t growth = stat_points(db, state) - points_before;
    const int64_t over = over_total(db, state) - over_before;
    const int64_t g = grade(db, state);
    std::string message;
    if (written > 0) {
        message = fill("Grade %d written · +%d Over Points · +%d Growth", {g, over, growth});
    } else {
        // Shows the SP of this run, which may be lower than the best one kept in the bar.
        message = fill("SP %d / %d · +%d Growth", {std::min(got, goal), goal, growth});
        // A full bar without a written grade is still waiting, so the level it needs is added,
        // except at the top grade.
        if (bar_full(db, state) && next_level(db, state) > 0)
            message += fill(" · next grade at Lv. %d", {next_level(db, state)});
    }
    // On this path `lesson` tells whether a grade was written, not that the run was a lesson.
    return Dict{{"ok", true}, {"sp", got},         {"lesson", written > 0},
                {"grade", g}, {"over", over},      {"stat_points", growth},
                {"xp", 0},    {"message", message}};
}

bool valid(const Dict &state, SaveCheck &check) {
    return validator_kit::record_or_absent(state, KEY, check, [&](const Dict &r) {
        const Value *version = r.if_contains("version");
        if (!validator_kit::whole_in(version, 1.0, double(VERSION)))
            return validator_kit::fail(check, KEY, "version must be 1, 2 or 3");
        if (!validator_kit::whole_in(r.if_contains("revision"), 0.0, double(LEDGER_REVISION_LIMIT)))
            return validator_kit::fail(check, KEY, "revision must be a whole number from 0 to 10^12");
        if (!validator_kit::whole_in(r.if_contains("claimed"), 0.0, double(LEDGER_CLAIMED_LIMIT)))
            return validator_kit::fail(check, KEY, "claimed must be a whole number from 0 to 1000000");
        // Asked of each version, though the steps of older records are not read.
        if (!validator_kit::is_record(r.if_contains("over")))
            return validator_kit::fail(check, KEY, "over must be a record");
        const int64_t kind = json::whole(*version);
        const Ladder &l = ladder_of(check.data);
        // Judged against the ladder only when it loaded.
        if (kind == 1 || !l.loaded)
            return true;
        const int64_t claimed = json::whole(r, "claimed");
        if (claimed > max_grade(check.data))
            return validator_kit::fail(check, KEY, "claimed is beyond the last grade");
        if (kind == 2)
            return true;
        // `sp` may be absent, since a record rebuilt by `view` lacks it until a lesson or a grade
        // writes it.
        if (!validator_kit::absent_or_whole_in(r, "sp", 0.0, double(ledger_goal(l))))
            return validator_kit::fail(check, KEY, "sp must be a whole number from 0 to the goal");
        const growth_points::Rules &stats = growth_points::rules_of(check.data);
        const double cap = double(cap_at(check.data, claimed));
        int64_t cost = 0;
        for (const auto &entry : r.at("over").get_object()) {
            // An unknown stat is refused just when the growth rules loaded; without them no name
            // could be found and sound saves would fail.
            if (stats.loaded && !stats.find(entry.key()))
                return validator_kit::fail(check, KEY,
                                           fill("over.%s is not a growth stat", {std::string(entry.key())}));
            if (!validator_kit::whole_in(&entry.value(), 0.0, cap))
                return validator_kit::fail(check, KEY,
                                           "over steps must be whole numbers up to the grade's cap");
            cost += json::whole(entry.value()) * cost_of(check.data, entry.key());
        }
        // Compares with the same sum as `over_total`. If written rows paid 3 and 4, steps costing
        // 7 pass and steps costing 8 are refused.
        if (cost > ledger_written(l, claimed, &Grade::over_points))
            return validator_kit::fail(check, KEY, "spends more Over Points than its grades paid");
        return true;
    });
}

} // namespace drill_ledger
