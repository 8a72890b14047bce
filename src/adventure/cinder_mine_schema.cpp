/*
 * Loads the mine's areas and rules documents, derives floors, waves, kill pay and box units from a
 * row of the areas table, and judges saved runs by the same arithmetic. The loaders report into a
 * shared error list and still return whatever they could read. Lookups by area go through
 * `area_row`, which turns an area outside the table into an empty row. `valid` checks the mine
 * record and hands a held run to `check_run`, which picks its ruleset, adds up kill pay and box
 * units and compares the totals with the saved reward. Amounts are recomputed from saved rolls, so
 * a change to a formula here can make runs already saved fail the check.
 */
#include "adventure/cinder_mine_schema.h"

#include "base/find_row.h"
#include "base/format.h"
#include "base/validator_kit.h"
#include "game/content_db.h"
#include "game/feature_kit.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <unordered_set>

namespace cinder_mine_schema {

namespace {

constexpr std::string_view MINE = "adventure.mine";
constexpr double ROLLS_MAX = 10'000.0;
// The catalogue ruleset accepts a far longer run than the older ones; MINE_RULESETS ties each
// bound to its rulesets.
constexpr double ELAPSED_MAX_V3 = 10'000'000.0;
constexpr double ELAPSED_MAX_OLD = 60.001;
constexpr int64_t SEEN_MAX_OLD = 256;
constexpr size_t BOXES_MAX_OLD = 6;
// A sum of reals may land a hair below the whole number it means.
constexpr double MINE_WHOLE_SLACK = 1e-9;

// A row may be shorter than the columns, so a column past its end reads as 0.
double mine_column(const std::vector<double> &row, int c) {
    return size_t(c) < row.size() ? row[size_t(c)] : 0.0;
}

// The whole part of a total, forgiving the float error of its sum.
double mine_whole_part(double x) {
    // The slack grows with the size of x, because float error does too. A sum of 2.9999999999 gets
    // about 0.000000003 added and floors to 3, while 8.8 still floors to 8.
    return std::floor(x + MINE_WHOLE_SLACK * std::max(1.0, std::abs(x)));
}

// The % operator keeps the sign of its left side, so m is added back to land in 0..m-1 for a
// positive m: -1 mod 5 goes -1, 4, 4. Callers use the result as an array index.
int64_t mine_mod(int64_t a, int64_t m) {
    return ((a % m) + m) % m;
}

bool mine_is_stone(std::string_view id) {
    return std::find(STONES.begin(), STONES.end(), id) != STONES.end();
}

// Reports each bad entry by its index and goes on, so one pass lists them all. `ok` is only ever
// cleared here, so the caller must start it at true. Bad entries are left out, which shifts the
// later numbers; a list read by position must not be used once `ok` is false.
std::vector<double> mine_numbers(const Value &v, std::string_view path, const std::string &where,
                                 std::vector<std::string> &errors, bool &ok) {
    std::vector<double> out;
    const List *l = v.if_array();
    if (!l) {
        errors.push_back(content_error::line(path, where, "not a list of numbers"));
        ok = false;
        return out;
    }
    for (size_t i = 0; i < l->size(); ++i) {
        const std::optional<double> n = json::finite_of(&(*l)[i]);
        if (!n) {
            errors.push_back(
                content_error::line(path, fill("%s[%d]", {where, int64_t(i)}), "not a finite number"));
            ok = false;
        } else {
            out.push_back(*n);
        }
    }
    return out;
}

} // namespace

// The result is never null: after an error it holds what could be read, and the errors list tells
// the caller that loading failed.
std::shared_ptr<const void> load_areas(FileSystem &files, std::vector<std::string> &errors) {
    auto out = std::make_shared<AreaTable>();
    const content_cache::Document read = content_error::required(files, AREAS_PATH, errors);
    if (!read.ok())
        return out;
    const Value *columns = read.doc.if_contains("columns");
    if (!columns || !columns->is_array()) {
        errors.push_back(content_error::line(AREAS_PATH, "columns", columns ? "not a list" : "missing"));
    } else {
        const List &names = columns->get_array();
        if (names.size() != COLUMNS.size())
            errors.push_back(content_error::line(AREAS_PATH, "columns", "not the 17 columns of an area"));
        // Names are compared position by position because rows are read by fixed column numbers;
        // two swapped names would mean swapped values in every row.
        for (size_t i = 0; i < names.size(); ++i) {
            const std::string where = fill("columns[%d]", {int64_t(i)});
            if (!names[i].is_string())
                errors.push_back(content_error::line(AREAS_PATH, where, "not a text"));
            else if (i < COLUMNS.size() && names[i].get_string() != COLUMNS[i])
                errors.push_back(content_error::line(AREAS_PATH, where, fill("not \"%s\"", {COLUMNS[i]})));
            else
                out->columns.emplace_back(names[i].get_string());
        }
    }
    const Value *areas = read.doc.if_contains("areas");
    if (!areas || !areas->is_array()) {
        errors.push_back(content_error::line(AREAS_PATH, "areas", areas ? "not a list" : "missing"));
        return out;
    }
    const List &rows = areas->get_array();
    for (size_t i = 0; i < rows.size(); ++i) {
        bool ok = true;
        std::vector<double> row =
            mine_numbers(rows[i], AREAS_PATH, fill("areas[%d]", {int64_t(i)}), errors, ok);
        // A bad row becomes an empty one rather than being dropped, since an area's number is its
        // position and dropping it would renumber every area after it.
        out->areas.push_back(ok ? std::move(row) : std::vector<double>{});
    }
    return out;
}

const AreaTable &areas(const ContentDB *db) {
    return feature_kit::doc<AreaTable>(db, AREAS_CONTENT);
}

// Like `load_areas`, reports every fault it meets and returns a document in any case; fields that
// could not be read may keep their defaults.
std::shared_ptr<const void> load_rules(FileSystem &files, std::vector<std::string> &errors) {
    auto out = std::make_shared<MineRules>();
    const content_cache::Document read = content_error::required(files, RULES_PATH, errors);
    if (!read.ok())
        return out;
    const content_error::Fields f{RULES_PATH, read.doc, "", errors};
    f.text("revision", out->revision, true);
    constexpr double BIG = 1e300;
    // Pairs each key with the field it fills. Only the first entry spells out the pair type, the
    // rest take it from there, so every target has to be a double.
    for (auto [key, at] : {std::pair{"gate_level", &out->gate_level},
                           {"duration", &out->duration},
                           {"base_box_cap", &out->base_box_cap},
                           {"pity", &out->pity},
                           {"terminal_boxes", &out->terminal_boxes},
                           {"shared_glow_cap", &out->shared_glow_cap},
                           {"gold_weight", &out->gold_weight},
                           {"xp_weight", &out->xp_weight},
                           {"cube_weight", &out->cube_weight},
                           {"unit_gold", &out->unit_gold},
                           {"unit_xp", &out->unit_xp},
                           {"unit_cubes", &out->unit_cubes}})
        f.real(key, *at, -BIG, BIG, true);
    for (auto [key, at] : {std::pair{"normal_drop_percent", &out->normal_drop_percent},
                           {"floor_multipliers", &out->floor_multipliers},
                           {"units", &out->units}}) {
        // The flag is not looked at afterwards: a faulty list is already in `errors`, and its
        // readable numbers are kept.
        bool ok = true;
        if (const Value *v = f.present(key, true))
            *at = mine_numbers(*v, RULES_PATH, key, errors, ok);
    }
    f.each_record("published_areas", true, [&](size_t, const content_error::Fields &r) {
        PublishedArea a;
        r.real("id", a.id, -BIG, BIG, true);
        r.real("floor", a.floor, -BIG, BIG, true);
        r.real("area", a.area, -BIG, BIG, true);
        r.real("stage", a.stage, -BIG, BIG, true);
        out->published_areas.push_back(a);
    });
    return out;
}

const MineRules &rules(const ContentDB *db) {
    return feature_kit::doc<MineRules>(db, RULES_CONTENT);
}

int64_t area_count(const AreaTable &t) {
    return int64_t(t.areas.size());
}

// Returns a reference into the table, valid as long as the table is. The static empty row lets an
// area outside 1..count be answered by reference too, and callers detect it by its size.
const std::vector<double> &area_row(const AreaTable &t, int64_t n) {
    static const std::vector<double> none;
    return n >= 1 && n <= area_count(t) ? t.areas[size_t(n - 1)] : none;
}

// Areas 1 to 5 give floor 1 and area 6 gives floor 2. Area 0 also gives 1, because the division
// rounds toward zero.
int64_t floor_of(int64_t n) {
    return (n - 1) / 5 + 1;
}

// The place within the floor, 1 to 5: area 5 gives 5 and area 6 gives 1.
int64_t sub_of(int64_t n) {
    return mine_mod(n - 1, 5) + 1;
}

// Rounds up so that a part-filled last floor counts: 7 areas give 11 / 5 = 2 floors, and an empty
// table gives 0.
int64_t floor_count(const AreaTable &t) {
    return (area_count(t) + 4) / 5;
}

bool integer(const Value *v, double lo, double hi) {
    return validator_kit::whole_in(v, lo, hi);
}

// An empty `active` or `pending` record means that no run is held there. Version 1 is the only one
// `valid` accepts, and `last_area` is left out because it is optional.
Dict empty() {
    return Dict{
        {"version", 1}, {"highest_clear", 0}, {"claimed_run", 0}, {"active", Dict{}}, {"pending", Dict{}}};
}

Dict reward_empty() {
    return Dict{{"gold", 0}, {"xp", 0}, {"cubes", 0}};
}

// The key set is part of the save format: `check_run` seeds its totals from it and demands a
// reward with exactly these keys. The two newer rulesets have nine keys, any other rule the basic
// three.
Dict reward_empty_for(std::string_view rule) {
    Dict r = reward_empty();
    if (rule == RULE_V2 || rule == RULE_V3) {
        for (std::string_view stone : STONES)
            r[stone] = 0;
        r["hollow_jade"] = 0;
        r["diamond"] = 0;
    }
    return r;
}

// The higher limit starts at the threshold itself: a stock of 49 gives 10 runs and 50 gives 30.
int64_t repeat_limit(int64_t stock) {
    return stock >= REPEAT_RICH_STOCK ? REPEAT_RUNS_RICH : REPEAT_RUNS;
}

// The seed alone picks the stone, so seed 4 gives the first of STONES and seed 5 the second. Saved
// runs are checked against this, so the order of STONES must not change.
std::string_view element_stone(int64_t seed) {
    return STONES[size_t(mine_mod(seed, 4))];
}

bool is_boss_area(const AreaTable &t, int64_t n) {
    const std::vector<double> &row = area_row(t, n);
    return !row.empty() && row[C_BOSS] == 1.0;
}

// An area that is not a boss area has one wave more than its repeat column: 4 gives 5 waves, or 4
// in a boss area. The result is at least 1, except that an unknown area or a row without the
// column gives 0.
int64_t waves_of(const AreaTable &t, int64_t n) {
    const std::vector<double> &row = area_row(t, n);
    if (row.size() <= size_t(C_REPEAT))
        return 0;
    const int64_t repeat = json::saturate_int64(row[C_REPEAT]);
    return std::max<int64_t>(1, repeat + (is_boss_area(t, n) ? 0 : 1));
}

int64_t max_seen(const AreaTable &t, int64_t n) {
    const std::vector<double> &row = area_row(t, n);
    if (row.size() <= size_t(C_MONSTERS))
        return 256;
    // Four times the foes of all waves, plus two. With 5 waves of 20 that is 402; with 5 waves of
    // 10 it is 202, which the minimum below lifts to 256.
    const double foes = double(waves_of(t, n)) * row[C_MONSTERS] * 4.0 + 2.0;
    // A table holds a few hundred foes an area; a wild value stops at what a list could ever hold.
    return std::max<int64_t>(256, json::saturate_int64(std::min(foes, 1e9)));
}

// Gold, xp and cubes sit in columns 3 to 5, so a row with fewer than six numbers pays nothing at
// all rather than a part.
KillReward kill_reward(const AreaTable &t, int64_t n) {
    const std::vector<double> &row = area_row(t, n);
    if (row.size() < 6)
        return {};
    return {row[C_GOLD], row[C_EXP], row[C_CUBE]};
}

double stone_percent(const AreaTable &t, int64_t n) {
    return mine_column(area_row(t, n), C_STONE_PROB);
}

// Clearing a floor's boss area opens the next floor. If area 5 is a boss area, clearing it opens
// floor 2, while clearing area 3 leaves floor 1 the highest. The upper bound is kept at 1 or more
// because std::clamp needs its low bound not above its high one, even for an empty table.
int64_t open_floor(const AreaTable &t, int64_t h) {
    if (h < 1)
        return 1;
    const int64_t f = floor_of(h) + (is_boss_area(t, h) ? 1 : 0);
    return std::clamp<int64_t>(f, 1, std::max<int64_t>(1, floor_count(t)));
}

// An open floor opens all five of its areas at once, cut off at the end of the table: floor 3
// would reach area 15, but a table of 12 areas stops at 12.
int64_t max_open_area(const AreaTable &t, int64_t h) {
    return std::clamp<int64_t>(open_floor(t, h) * 5, 1, std::max<int64_t>(1, area_count(t)));
}

namespace {

// Any kind not listed, including a stone's own name, reads the stone column.
int box_column(std::string_view kind) {
    if (kind == "gold")
        return C_BOX_GOLD;
    if (kind == "xp")
        return C_BOX_EXP;
    if (kind == "cubes")
        return C_BOX_CUBE;
    if (kind == "hollow_jade")
        return C_BOX_EMERALD;
    if (kind == "diamond")
        return C_BOX_DIA;
    return C_BOX_STONE;
}

// Tier and multiplier of a catalogue roll (0..99).
std::pair<std::string_view, double> tier_of(int64_t r) {
    const bool odd = r % 2 == 1;
    if (r <= 15)
        return {"common", 1.0};
    if (r <= 68)
        return {"great", odd ? 2.0 : 1.5};
    if (r <= 86)
        return {"rare", 2.5};
    if (r <= 93)
        return {"epic", 5.0};
    return {"legendary", odd ? 10.0 : 7.5};
}

// Rolls 0 to 59 give gold, 60 to 89 xp and the rest cubes.
std::string_view old_kind(int64_t roll) {
    return roll < 60 ? "gold" : roll < 90 ? "xp" : "cubes";
}

} // namespace

// The roll and area fix the kind, the roll fixes the tier, and one unit stands for all candles.
// Roll 70 in area 5: 70 * 37 + 5 = 2595, which leaves 3 on division by 6, so stone, and the tier
// is rare at 2.5. With 3 in the stone column and 2 candles, 7.5 rounds to 8 and pays 16. Rounding
// after the candles would give 15, so the order matters.
BoxUnit unit_v3(const AreaTable &t, int64_t roll, int64_t area, int64_t count, std::string_view stone) {
    const int64_t r = mine_mod(roll, 100);
    const auto [tier, multiplier] = tier_of(r);
    std::string_view kind = BOX_KINDS[size_t(mine_mod(roll * 37 + area, 6))];
    const double column = mine_column(area_row(t, area), box_column(kind));
    if (kind == "stone")
        kind = stone;
    return {roll, std::string(tier), std::string(kind), std::round(column * multiplier) * double(count)};
}

// The older rulesets, where a unit pays for one candle and has no tier. The second version and the
// extracted one read the amount from the area's row; any other rule falls through to the draft
// formula, which uses the floor instead.
BoxUnit unit(const AreaTable &t, int64_t roll, int64_t floor, int64_t area, std::string_view rule) {
    const std::vector<double> &row = area_row(t, area);
    if (rule == RULE_V2) {
        std::string_view kind = roll < 40   ? "gold"
                                : roll < 65 ? "xp"
                                : roll < 80 ? "cubes"
                                : roll < 90 ? "stone"
                                : roll < 96 ? "hollow_jade"
                                            : "diamond";
        const double amount = mine_column(row, box_column(kind));
        // The general kind picks the column first; only then does the roll name the stone, so roll
        // 83 gives index 3, the last of STONES.
        if (kind == "stone")
            kind = STONES[size_t(mine_mod(roll, 4))];
        return {roll, "", std::string(kind), amount};
    }
    const std::string_view kind = old_kind(roll);
    if (rule == RULE_EXTRACTED)
        return {roll, "", std::string(kind), mine_column(row, box_column(kind))};
    // The draft pays a base by kind, raised on floors 2 and up, and drops the fraction: xp on
    // floor 2 is 8 * 1.1 = 8.8, paid as 8.
    const double base = kind == "gold" ? 40.0 : kind == "xp" ? 8.0 : 10.0;
    const double scale = floor <= 1 ? 1.0 : floor == 2 ? 1.1 : 1.2;
    return {roll, "", std::string(kind), mine_whole_part(base * scale)};
}

namespace {

using MineTotals = std::map<std::string, double, std::less<>>;

// What a saved run is judged by, one row per ruleset. Runs of the older rulesets were made by earlier
// versions of the mine and must still be accepted exactly as those versions wrote them.
struct MineRuleset {
    std::string_view id;
    // The first drafts knew only area 1 of floor 1.
    bool area_one_only;
    // Their candles counted into the day's Ash Candle spend.
    bool counts_in_spend;
    double elapsed_max;
    // The catalogue bounds deaths by the area's foes and boxes by the deaths; the older ones by fixed sizes.
    bool bounds_by_area;
    // PerKill pays the kills once, whatever the number of candles; PerKillTimesCandles multiplies
    // that pay by the run's count.
    enum class KillPay { Nothing, PerKill, PerKillTimesCandles } kills;
    // Kill stones: none, any stones adding up to the kills at most, or the run's own stone times the candles.
    enum class KillStones { None, AnyStone, RunStone } stones;
    // The run's element stone and its frozen blessings are part of the record.
    bool blessings;
    // One unit a box, or one for each candle.
    bool one_unit_a_box;
    // Selects `unit_v3` for the boxes and makes each saved unit's tier part of the check.
    bool tiered;
};

// The values are given by position, so a field added to or moved in MineRuleset has to be added or
// moved in every row, and neighbouring flags would swap without a compile error.
constexpr MineRuleset MINE_RULESETS[] = {
    {RULE_DRAFT, true, true, ELAPSED_MAX_OLD, false, MineRuleset::KillPay::Nothing,
     MineRuleset::KillStones::None, false, false, false},
    {RULE_EXTRACTED, false, true, ELAPSED_MAX_OLD, false, MineRuleset::KillPay::Nothing,
     MineRuleset::KillStones::None, false, false, false},
    {RULE_V2, false, true, ELAPSED_MAX_OLD, false, MineRuleset::KillPay::PerKill,
     MineRuleset::KillStones::AnyStone, false, false, false},
    {RULE_V3, false, false, ELAPSED_MAX_V3, true, MineRuleset::KillPay::PerKillTimesCandles,
     MineRuleset::KillStones::RunStone, true, true, true},
};

const MineRuleset *mine_ruleset(std::string_view id) {
    return find_row::where(MINE_RULESETS, &MineRuleset::id, id);
}

// Puts the slot's name before the message and passes back the result of the failure report, so a
// check can report and refuse in one return.
bool mine_fail(SaveCheck &check, std::string_view slot, std::string_view rule) {
    return validator_kit::fail(check, MINE, std::string(slot) + ": " + std::string(rule));
}

// An absent or wrongly typed value is not empty; `valid` therefore counts it as an occupied slot.
bool mine_is_empty(const Value *v) {
    return v && v->is_object() && v->get_object().empty();
}

// The fields of one saved run every box and total is judged against.
struct MineRun {
    // Refers to a row of the constant MINE_RULESETS table, so it stays valid for the whole check.
    const MineRuleset &rules;
    int64_t area = 0, floor = 0, count = 0;
    std::string element;
};

// Rebuilds a unit from its roll. Candles and element matter only to the tiered rule, the floor
// only to the older ones.
BoxUnit mine_unit(const AreaTable &t, const MineRun &run, int64_t roll) {
    return run.rules.tiered ? unit_v3(t, roll, run.area, run.count, run.element)
                            : unit(t, roll, run.floor, run.area, run.rules.id);
}

// The units of one box as saved; false (reported) when one does not match its roll.
bool check_box_units(const AreaTable &t, const MineRun &run, const Dict &box, MineTotals &totals,
                     std::string_view slot, SaveCheck &check) {
    // A catalogue box holds a single unit whose amount already includes the candles. An older box
    // opened with 3 candles holds three units, each with its own roll.
    const size_t expected_units = run.rules.one_unit_a_box ? 1 : size_t(run.count);
    const Value *units = box.if_contains("units");
    if (!units || !units->is_array() || units->get_array().size() != expected_units)
        return mine_fail(check, slot, "a box holds the wrong number of units");
    for (const Value &u : units->get_array()) {
        const Dict *unit = u.if_object();
        if (!unit || !integer(unit->if_contains("roll"), 0, 99))
            return mine_fail(check, slot, "a box unit's roll must be a whole number from 0 to 99");
        const BoxUnit expected = mine_unit(t, run, json::whole(*unit, "roll"));
        const Value *kind = unit->if_contains("kind");
        const Value *tier = unit->if_contains("tier");
        const bool tier_ok =
            !run.rules.tiered || (tier && tier->is_string() && tier->get_string() == expected.tier);
        // The amount is tested with the same low and high bound, so it must equal the recomputed
        // value exactly. No slack is given here; that is kept for the totals.
        if (!kind || !kind->is_string() || kind->get_string() != expected.kind || !tier_ok ||
            !validator_kit::number_in(unit->if_contains("amount"), expected.amount, expected.amount))
            return mine_fail(check, slot, "a box unit differs from what its roll gives");
        totals[expected.kind] += expected.amount;
    }
    return true;
}

// What the kills paid: per-kill gold, xp and cubes, and the kill stones.
bool add_kill_pay(const AreaTable &t, const MineRun &run, const Dict &a, size_t seen_count,
                  MineTotals &totals, std::string_view slot, SaveCheck &check) {
    // Rulesets that pay nothing for kills return before `kills` and `kill_stones` are read, so
    // their runs need not carry either.
    if (run.rules.kills == MineRuleset::KillPay::Nothing)
        return true;
    if (!integer(a.if_contains("kills"), 0, double(seen_count)))
        return mine_fail(check, slot, "kills must be a whole number up to the deaths seen");
    const int64_t kills = json::whole(a, "kills");
    const double candles =
        run.rules.kills == MineRuleset::KillPay::PerKillTimesCandles ? double(run.count) : 1.0;
    const Value *stones = a.if_contains("kill_stones");
    if (!stones || !stones->is_object())
        return mine_fail(check, slot, "kill_stones must be a record");
    // Sums the stones before the candles multiply them, because the limit is one stone a kill at
    // most, whatever the number of candles.
    int64_t stone_sum = 0;
    for (const auto &kv : stones->get_object()) {
        const bool key_ok = run.rules.stones == MineRuleset::KillStones::RunStone ? kv.key() == run.element
                                                                                  : mine_is_stone(kv.key());
        if (!key_ok || !integer(&kv.value(), 0, double(kills)))
            return mine_fail(check, slot, "kill_stones must name the run's stones with at most its kills");
        stone_sum += json::whole(kv.value());
        totals[std::string(kv.key())] += double(json::whole(kv.value())) * candles;
    }
    // Only the any-stone rule needs the sum: four stones could each stay within the kills and
    // together exceed them. Under the run-stone rule there is one permitted key, so the limit on
    // each entry is enough.
    if (run.rules.stones == MineRuleset::KillStones::AnyStone && stone_sum > kills)
        return mine_fail(check, slot, "kill_stones must add up to at most the kills");
    const KillReward per_kill = kill_reward(t, run.area);
    // With 10 kills, 3 candles and 4 gold a kill, this adds 10 * 3 * 4 = 120 gold.
    const double times = double(kills) * candles;
    totals["gold"] += per_kill.gold * times;
    totals["xp"] += per_kill.xp * times;
    totals["cubes"] += per_kill.cubes * times;
    return true;
}

// Stops at the first broken rule. The order matters: the ruleset decides which bounds apply, area
// and count must be in range before boxes are rebuilt from them, and the totals are compared only
// after kills and boxes have both been added.
bool check_run(const Dict &s, const Dict &mine, const Dict &a, bool pending, const AreaTable &t,
               SaveCheck &check) {
    const std::string_view slot = pending ? "pending" : "active";
    const int64_t seq = json::whole(s, "seq");
    const int64_t day = json::whole(s, "day");
    const int64_t claimed = json::whole(mine, "claimed_run");
    // The id has to equal the record's latest `seq` and lie above `claimed_run`. If the latest run
    // is already claimed, say both are 7, the range 8..7 is empty and no id passes.
    if (!integer(a.if_contains("id"), double(claimed + 1), double(seq)) || json::whole(a, "id") != seq)
        return mine_fail(check, slot, "id must be the latest run, not yet claimed");
    if (day < 0 || !integer(a.if_contains("day"), 0, double(day)))
        return mine_fail(check, slot, "day must be a whole number up to the record's day");
    const MineRuleset *rules =
        validator_kit::is_text(a.if_contains("rule")) ? mine_ruleset(json::text(a, "rule")) : nullptr;
    if (!rules)
        return mine_fail(check, slot, "rule must be one of the four rulesets");
    if (json::text(a, "mode") != "cinder_mine" || !validator_kit::is_text(a.if_contains("fingerprint")))
        return mine_fail(check, slot, "mode must be \"cinder_mine\" and fingerprint a text");
    const double areas_max = double(std::max<int64_t>(1, area_count(t)));
    // Draft runs have their own fixed bounds; for the others the saved floor is redundant and must
    // agree with the area, so area 6 passes only with floor 2.
    if (rules->area_one_only) {
        if (!integer(a.if_contains("area"), 1, 1) || !integer(a.if_contains("floor"), 1, 1))
            return mine_fail(check, slot, "a draft run is fought in area 1 of floor 1");
    } else if (!integer(a.if_contains("area"), 1, areas_max) ||
               !integer(a.if_contains("floor"), 0, areas_max) ||
               json::whole(a, "floor") != floor_of(json::whole(a, "area"))) {
        return mine_fail(check, slot, "area must be an area of the table and floor its floor");
    }
    if (!integer(a.if_contains("count"), 1, 3))
        return mine_fail(check, slot, "count must be from 1 to 3");
    // Built only after area, floor and count have passed. The element is still unchecked here and
    // is compared with the seed further down, for the ruleset that uses it.
    MineRun run{*rules, json::whole(a, "area"), json::whole(a, "floor"), json::whole(a, "count"),
                json::text(a, "element")};
    // Applies only to a run of the record's current day, as the spend is compared with that day's
    // runs alone; a run kept from an earlier day passes without it.
    if (rules->counts_in_spend && json::whole(a, "day") == day && json::whole(s, "glow_spent") < run.count)
        return mine_fail(check, slot, "today's candle spend must hold the run's candles");
    if (!integer(a.if_contains("seed"), 1, double(SEED_MAX)) ||
        !integer(a.if_contains("rng"), 1, double(SEED_MAX)) ||
        !integer(a.if_contains("rolls"), 0, ROLLS_MAX) || !integer(a.if_contains("pity"), 0, 4))
        return mine_fail(check, slot, "seed, rng, rolls and pity must be whole numbers in their ranges");
    if (!validator_kit::number_in(a.if_contains("elapsed"), 0.0, rules->elapsed_max))
        return mine_fail(check, slot, "elapsed must be a finite number in its range");
    const Value *seen = a.if_contains("seen");
    const Value *boxes = a.if_contains("boxes");
    const int64_t seen_max = rules->bounds_by_area ? max_seen(t, run.area) : SEEN_MAX_OLD;
    if (!seen || !seen->is_array() || int64_t(seen->get_array().size()) > seen_max)
        return mine_fail(check, slot, "seen must be a list no longer than the area's foes");
    const size_t seen_count = seen->get_array().size();
    // Under the catalogue a run can hold at most one box for each death seen; older runs are held
    // to a fixed number.
    if (!boxes || !boxes->is_array() ||
        boxes->get_array().size() > (rules->bounds_by_area ? seen_count : BOXES_MAX_OLD))
        return mine_fail(check, slot, "boxes must be a list within its bound");
    if (!validator_kit::is_record(a.if_contains("reward")))
        return mine_fail(check, slot, "reward must be a record");
    // The set holds views into the saved record, which is only read here and outlives it. An
    // insert that adds nothing reveals a duplicate, which would otherwise raise the limit on
    // kills.
    std::unordered_set<std::string_view> tokens;
    for (const Value &token : seen->get_array())
        if (!token.is_string() || token.get_string().empty() || !tokens.insert(token.get_string()).second)
            return mine_fail(check, slot, "seen must hold distinct non-empty texts");

    // Starts every currency of the ruleset at zero, so the saved reward must list even those the
    // run never earned, and no key beyond them.
    MineTotals totals;
    for (const auto &kv : reward_empty_for(rules->id))
        totals[std::string(kv.key())] = 0.0;
    // Must come before kill pay and boxes, since both take the run's element as the expected
    // stone.
    if (rules->blessings) {
        if (!validator_kit::is_text(a.if_contains("element")) ||
            run.element != element_stone(json::whole(a, "seed")))
            return mine_fail(check, slot, "element must be the seed's stone");
        const Value *scroll = a.if_contains("scroll");
        if (!scroll || !scroll->is_object() || scroll->get_object().size() != SCROLL_KEYS.size())
            return mine_fail(check, slot, "scroll must hold the three blessings");
        for (std::string_view key : SCROLL_KEYS)
            if (!validator_kit::number_in(scroll->get_object().if_contains(key), 1.0, 10.0))
                return mine_fail(check, slot, "a blessing must be a number from 1 to 10");
    }
    if (!add_kill_pay(t, run, a, seen_count, totals, slot, check))
        return false;
    std::unordered_set<std::string_view> box_uids;
    for (const Value &b : boxes->get_array()) {
        const Dict *box = b.if_object();
        if (!box || !validator_kit::is_text(box->if_contains("uid")) ||
            !box_uids.insert(box->at("uid").get_string()).second)
            return mine_fail(check, slot, "every box must be a record with a uid of its own");
        if (!check_box_units(t, run, *box, totals, slot, check))
            return false;
    }
    // With equal sizes, and each total's key then found in the reward, the two key sets are the
    // same, so an extra currency cannot go unnoticed.
    const Dict &reward = a.at("reward").get_object();
    if (reward.size() != totals.size())
        return mine_fail(check, slot, "reward must hold exactly the ruleset's totals");
    // Both sides are cut to whole parts, so a total of 12.7 matches a saved 12 or 12.7 but not 13.
    for (const auto &[key, total] : totals) {
        const std::optional<double> stored = json::finite_of(reward, key);
        if (!stored || total < 0.0 || total > REWARD_LIMIT ||
            mine_whole_part(*stored) != mine_whole_part(total))
            return mine_fail(check, slot, "reward " + key + " differs from its kills and boxes");
    }
    // Only a run waiting in `pending` has ended, so an active one is not asked for an outcome.
    if (pending) {
        const std::string outcome = json::text(a, "outcome");
        if (std::find(OUTCOMES.begin(), OUTCOMES.end(), outcome) == OUTCOMES.end())
            return mine_fail(check, slot, "outcome must be one of the run's endings");
    }
    return true;
}

} // namespace

// Checks the mine's own counters first, since `check_run` reads `claimed_run` from them, then the
// number of held runs, then the run itself. A record without a mine passes.
bool valid(const Dict &s, const AreaTable &t, SaveCheck &check) {
    const Value *m = s.if_contains("mine");
    if (!m)
        return true;
    const Dict *mine = m->if_object();
    if (!mine)
        return validator_kit::fail(check, MINE, "must be a record");
    // Areas and boxes are judged by the table; start-up stops without it, so a check without
    // content has nothing to judge by.
    if (t.areas.empty())
        return validator_kit::fail(check, MINE, "its areas did not load");
    const double areas_max = double(std::max<int64_t>(1, area_count(t)));
    if (!integer(mine->if_contains("version"), 1, 1) ||
        !integer(mine->if_contains("highest_clear"), 0, areas_max) ||
        !integer(mine->if_contains("claimed_run"), 0, double(json::whole(s, "seq"))))
        return validator_kit::fail(check, MINE, "version, highest_clear or claimed_run out of range");
    const Value *active = mine->if_contains("active");
    const Value *pending = mine->if_contains("pending");
    if (!validator_kit::is_record(active) || !validator_kit::is_record(pending))
        return validator_kit::fail(check, MINE, "active and pending must be records");
    // The field is optional, but when present it must name an area of the table.
    if (mine->if_contains("last_area") && !integer(mine->if_contains("last_area"), 1, areas_max))
        return validator_kit::fail(check, MINE, "last_area must be an area of the table");
    // The adventure record's own `active` and `pending` share one place with the mine's two, so at
    // most one of the four may be filled. All four must exist, as an absent one counts as filled.
    int occupied = 0;
    for (const Value *slot : {s.if_contains("active"), s.if_contains("pending"), active, pending})
        occupied += mine_is_empty(slot) ? 0 : 1;
    if (occupied > 1)
        return validator_kit::fail(check, MINE, "more than one adventure run is held");
    if (!mine_is_empty(active) && !check_run(s, *mine, active->get_object(), false, t, check))
        return false;
    if (!mine_is_empty(pending) && !check_run(s, *mine, pending->get_object(), true, t, check))
        return false;
    return true;
}

} // namespace cinder_mine_schema
