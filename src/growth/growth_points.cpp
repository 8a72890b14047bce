/*
 * Turns a saved record of points per stat into bonuses on the hero's stats, and changes that
 * record by spending and by a paid reset. Caps and budget are worked out afresh from the hero's
 * level, the refund and the drill ledger; `ensure` cuts the record to both, and the spend, reset
 * and summary calls run it first, because they rely on the record being there. The recalculation
 * hooks cap the points again as they read them, so a record over its limits grants no more than
 * Max Lv. Operations follow one path: refuse, snapshot, write, recalculate, commit.
 */
#include "growth/growth_points.h"

#include "base/find_row.h"
#include "base/format.h"
#include "base/validator_kit.h"
#include "game/content_cache.h"
#include "game/content_db.h"
#include "game/feature_kit.h"
#include "game/game_state.h"
#include "growth/drill_ledger.h"
#include "growth/sealed_shrine.h"
#include "growth/wyrmblood.h"
#include "growth/wyrmblood_awakening.h"
#include "save/game_saver.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

namespace growth_points {

namespace {

// Bounds one stat's count and the revision. Sums of clamped counts stay far from overflow: it
// would take about nine million entries at this limit to fill an int64.
constexpr int64_t GROWTH_POINT_LIMIT = 1'000'000'000'000;
// Shared ceiling of the hero level and of the content's whole numbers, so that their products in
// `budget` stay small.
constexpr int64_t GROWTH_LEVEL_LIMIT = 1'000'000;
// Leaves headroom under the largest double, about 1.8e308, so a clamped stat can still be
// multiplied a hundred million times over before it turns infinite.
constexpr double GROWTH_STAT_MAX = 1e300;

// Held at 1 or more, so the `level - 1` in the budget and the refund cannot go negative on a
// damaged save.
int64_t growth_hero_level(const Dict &state) {
    return std::clamp<int64_t>(json::whole(state, "level", 1), 1, GROWTH_LEVEL_LIMIT);
}

// A negative saved count reads as 0 and so cannot turn into a penalty or free up budget.
int64_t spent_of(const Dict &state, std::string_view id) {
    const Dict &spent = json::rec(json::rec(state, KEY), "spent");
    return std::clamp<int64_t>(json::whole(spent, id), 0, GROWTH_POINT_LIMIT);
}

// The points that take effect, without changing the record: 12 held under a Max Lv of 10 count as
// 10.
int64_t effective_points(const ContentDB *db, const Dict &state, const Stat &stat) {
    // Most stats of most heroes hold nothing: the ceiling is only looked up for points to cut.
    const int64_t held = spent_of(state, stat.id);
    return held < 1 ? 0 : std::min(held, max_level(db, state, stat.id));
}

// What `ensure` changes, found on a read-only look: a stat's new value, or none to drop it.
using GrowthChange = std::pair<std::string, std::optional<int64_t>>;

// Works in two cuts, first each stat to its Max Lv, then the sum to the budget. It only lists the
// changes, so that `ensure_in` can leave the state alone when the list is empty. A stat can be
// listed twice, once for each cut, and the later entry is the final value.
std::vector<GrowthChange> growth_fit(const ContentDB *db, const Dict &state) {
    const Rules &r = rules_of(db);
    const Dict &spent = json::rec(json::rec(state, KEY), "spent");
    std::vector<GrowthChange> changes;
    if (spent.empty())
        return changes;
    // Runs parallel to `r.stats`. A stat that is absent or has an unusable value stays at 0 here,
    // so the budget cut below passes over it.
    std::vector<int64_t> kept(r.stats.size(), 0);
    int64_t total = 0;
    for (size_t i = 0; i < r.stats.size(); ++i) {
        const Value *v = spent.if_contains(r.stats[i].id);
        if (!v)
            continue;
        // A value that is no count is the validator's to refuse, not ours to mend.
        if (!validator_kit::whole_in(v, 0.0, double(GROWTH_POINT_LIMIT)))
            continue;
        const int64_t held = json::whole(*v);
        kept[i] = std::min(held, max_level(db, state, r.stats[i].id));
        if (kept[i] < held)
            changes.emplace_back(r.stats[i].id, kept[i]);
        total += kept[i];
    }
    // Without loaded content no id can be found, and the next loop would drop every stat the
    // player has.
    if (!r.loaded)
        return changes;
    // Ids the content does not list were never added to `total`, so dropping them costs the listed
    // stats nothing.
    for (const auto &entry : spent)
        if (!r.find(entry.key()))
            changes.emplace_back(std::string(entry.key()), std::nullopt);
    // A lower budget takes the excess back from the last stats first.
    int64_t over = total - budget(db, state);
    // `i-- > 0` tests before it decrements, so the unsigned index runs from the last stat down to
    // 0. With 5, 4 and 2 kept and a budget of 7, `over` is 4: the last stat gives 2, the middle
    // one 2, which leaves 5, 2 and 0.
    for (size_t i = r.stats.size(); i-- > 0 && over > 0;) {
        const int64_t cut = std::min(kept[i], over);
        if (cut < 1)
            continue;
        kept[i] -= cut;
        over -= cut;
        changes.emplace_back(r.stats[i].id, kept[i]);
    }
    return changes;
}

// Judges the shape only, not the values. `tree_refund` is not asked for, since its absence is what
// tells `refund_tree` to pay.
bool growth_record_shaped(const Dict &state) {
    const Value *v = state.if_contains(KEY);
    if (!v || !v->is_object())
        return false;
    const Value *spent = v->get_object().if_contains("spent");
    return spent && spent->is_object() && v->get_object().contains("revision");
}

// One body for the live state and for a plain document. All looking is done through a const view,
// and the mutable `state[KEY]` is reached only once there is something to write.
template <class State> void ensure_in(const ContentDB *db, State &state) {
    const Dict &seen = static_cast<const Dict &>(std::as_const(state));
    const bool shaped = growth_record_shaped(seen);
    std::vector<GrowthChange> changes;
    if (shaped) {
        changes = growth_fit(db, seen);
        // Read on every recalculation: nothing is touched unless something changes.
        if (changes.empty())
            return;
    }
    Value &slot = state[KEY];
    if (!slot.is_object())
        slot = Dict{{"spent", Dict{}}, {"revision", 0}};
    // From here only what is missing or misshapen is filled in, so a `tree_refund` already in the
    // record survives and is not paid a second time.
    Dict &record = slot.get_object();
    if (const Value *spent = record.if_contains("spent"); !spent || !spent->is_object())
        record["spent"] = Dict{};
    if (!record.contains("revision"))
        record["revision"] = 0;
    // An unshaped record could not be fitted above. It is fitted now that `spent` is surely a
    // record, so one that lacked only its `revision` is still cut to its limits.
    if (!shaped)
        changes = growth_fit(db, static_cast<const Dict &>(std::as_const(state)));
    Dict &spent = state[KEY].get_object()["spent"].get_object();
    // Applied in list order, so the budget cut of a stat overwrites its Max Lv cut.
    for (const auto &[id, value] : changes) {
        // Tests whether there is a value, not whether it is 0: a stat cut to nothing is stored as
        // 0, and only an unlisted one is erased.
        if (value)
            spent[id] = *value;
        else
            json::erase_stable(spent, id);
    }
}

// Clamped to one below the limit before adding, so the revision stays at the limit once it gets
// there instead of growing past what the clamp accepts.
int64_t raised_revision(const Dict &record) {
    return std::clamp<int64_t>(json::whole(record, "revision"), 0, GROWTH_POINT_LIMIT - 1) + 1;
}

} // namespace

const Stat *Rules::find(std::string_view id) const {
    return find_row::where(stats, &Stat::id, id);
}

// Hands back a `Rules` in every case and reports problems through `errors`. An unreadable file
// gives the defaults with `loaded` still false; a bad row is reported and skipped, so the rows
// after it are still read.
std::shared_ptr<const void> load(FileSystem &files, std::vector<std::string> &errors) {
    auto made = std::make_shared<Rules>();
    const content_cache::Document read = content_error::read(files, PATH, errors);
    if (!read.ok())
        return made;
    // Set once the document itself can be read, whatever its fields turn out to hold.
    made->loaded = true;
    made->doc = read.doc;
    const content_error::Fields top{PATH, read.doc, "", errors};
    top.whole("base_points", made->base_points, 0, GROWTH_LEVEL_LIMIT);
    top.whole("points_per_level", made->points_per_level, 0, GROWTH_LEVEL_LIMIT);
    top.whole("reset_cost_diamond", made->reset_cost_diamond, 0, GameState::CURRENCY_CAP);
    const Value *stats = read.doc.if_contains("stats");
    if (!stats)
        return made;
    if (!stats->is_object()) {
        top.fail("stats", "not a record");
        return made;
    }
    // The order of the rows becomes the order of `stats`, and so decides which stats `growth_fit`
    // takes points from first: those at the end.
    for (const auto &[id, value] : stats->get_object()) {
        const std::string where = "stats." + std::string(id);
        const Dict *row = value.if_object();
        if (!row) {
            errors.push_back(content_error::line(PATH, where, "not a record"));
            continue;
        }
        const content_error::Fields f{PATH, *row, where + ".", errors};
        Stat s;
        s.id = std::string(id);
        f.text("name", s.name, true);
        f.whole("max_base", s.max_base, 0, GROWTH_LEVEL_LIMIT);
        f.finite("per_point", s.per_point);
        f.finite("percent_per_point", s.percent_per_point);
        f.finite("max_hp_regen_per_point", s.max_hp_regen_per_point);
        f.flag("stage_scaled", s.stage_scaled);
        f.whole("over_cost", s.over_cost, 1, GROWTH_LEVEL_LIMIT);
        f.whole("over_step", s.over_step, 0, GROWTH_LEVEL_LIMIT);
        made->stats.push_back(std::move(s));
    }
    return made;
}

const Rules &rules_of(const ContentDB *db) {
    return feature_kit::doc<Rules>(db, CONTENT);
}

Dict rules(const GameState &game) {
    return rules_of(game.data().get()).doc;
}

// A base of 20 and a ledger bonus of 5 give 25. An unlisted stat has a Max Lv of 0, so nothing can
// be spent on it.
int64_t max_level(const ContentDB *db, const Dict &state, std::string_view id) {
    const Stat *stat = rules_of(db).find(id);
    if (!stat)
        return 0;
    return stat->max_base + drill_ledger::max_bonus_of(db, state, id);
}

// With a base of 0, 3 points a level, level 10, a refund of 9 and 4 points from the ledger, the
// budget is 0 + 27 + 9 + 4 = 40.
int64_t budget(const ContentDB *db, const Dict &state) {
    const Rules &r = rules_of(db);
    const int64_t level = growth_hero_level(state);
    const int64_t refund =
        std::clamp<int64_t>(json::whole(json::rec(state, KEY), "tree_refund"), 0, GROWTH_LEVEL_LIMIT);
    // Level and points per level are each at most 1,000,000, so their product stays at or below
    // 10^12.
    return r.base_points + r.points_per_level * (level - 1) + refund + drill_ledger::stat_points(db, state);
}

// Adds every entry, listed in the content or not, so points on a retired stat use up budget until
// `ensure` drops them.
int64_t total_spent(const Dict &state) {
    int64_t spent = 0;
    for (const auto &entry : json::rec(json::rec(state, KEY), "spent"))
        spent += std::clamp<int64_t>(json::whole(entry.value()), 0, GROWTH_POINT_LIMIT);
    return spent;
}

// An overspent record shows 0 rather than a negative number: a budget of 30 with 34 spent leaves
// nothing to spend.
int64_t available(const ContentDB *db, const Dict &state) {
    return std::max<int64_t>(0, budget(db, state) - total_spent(state));
}

// Starts from a copy of `spent`, so stats without an entry are not added, and ids the content does
// not list pass through uncut.
Dict effective(const ContentDB *db, const Dict &state) {
    Dict out = json::rec(json::rec(state, KEY), "spent");
    for (const Stat &s : rules_of(db).stats)
        if (out.contains(s.id))
            out[s.id] = effective_points(db, state, s);
    return out;
}

void ensure(const ContentDB *db, SavedState &state) {
    ensure_in(db, state);
}

void ensure(const ContentDB *db, Dict &state) {
    ensure_in(db, state);
}

// The presence of `tree_refund` is the mark that it was paid, whatever its value. A hero at level
// 40 gets 39, and further levels do not raise it.
bool refund_tree(SavedState &state) {
    // Looked at first without writing: this runs on every recalculation, and only once writes.
    const Value *seen = std::as_const(state).if_contains(KEY);
    if (!seen || !seen->is_object() || seen->get_object().contains("tree_refund"))
        return false;
    // A level 1 hero stores 0, which still counts as paid.
    state[KEY].get_object()["tree_refund"] = growth_hero_level(state) - 1;
    return true;
}

// With 15 page points on the stat the factor is 1 + 0.02 × 15 = 1.3.
double latent_factor(const Dict &state, std::string_view id) {
    return 1.0 + LATENT_STEP * json::num(wyrmblood::totals(state), id);
}

// The shrine's bonus is in whole percent under the stat's id with a prefix: 25 for `growth_str`
// gives 1.25.
double shrine_factor(const ContentDB *db, const Dict &state, std::string_view id) {
    return 1.0 + sealed_shrine::bonus(db, state, "growth_" + std::string(id)) / 100.0;
}

double awaken_factor(const ContentDB *db, const Dict &state, std::string_view id) {
    return wyrmblood_awakening::factor(db, state, id);
}

// Scaled so that stage 1 gives exactly 1, with each further stage adding about 0.4 %. Stage 252
// gives (300 + 302.4) / 301.2 = 2. Stats not marked `stage_scaled` stay at 1.
double stage_factor(const ContentDB *db, const Dict &state, std::string_view id) {
    const Stat *stat = rules_of(db).find(id);
    if (!stat || !stat->stage_scaled)
        return 1.0;
    const double stage = double(std::max<int64_t>(1, json::whole(state, "highest_stage", 1)));
    return (300.0 + 1.2 * stage) / 301.2;
}

// The factors multiply rather than add: 1.3 × 1.25 × 1 × 2 = 3.25.
double point_factor(const ContentDB *db, const Dict &state, std::string_view id) {
    return latent_factor(state, id) * shrine_factor(db, state, id) * awaken_factor(db, state, id) *
           stage_factor(db, state, id);
}

// Gives a fraction, not a percentage: 50 points at 0.001 each are 0.05, which `apply_percent` uses
// as +5 %. The points are taken as given, without a cap, so the caller must cut them to Max Lv if
// that matters.
double percent_at(const ContentDB *db, std::string_view id, int64_t points) {
    const Stat *stat = rules_of(db).find(id);
    return stat ? stat->percent_per_point * double(points) : 0.0;
}

double percent(const ContentDB *db, const Dict &state, std::string_view id) {
    const Stat *stat = rules_of(db).find(id);
    return stat ? percent_at(db, id, effective_points(db, state, *stat)) : 0.0;
}

// Only `vit` carries this share, a fraction of maximum health: 30 points at 0.0001 give 0.003.
double regen_share_at(const ContentDB *db, int64_t points) {
    const Stat *vit = rules_of(db).find("vit");
    return vit ? vit->max_hp_regen_per_point * double(points) : 0.0;
}

namespace {

// A stat's flat amount: its effective points × its amount per point × its factors.
double growth_amount(const ContentDB *db, const Dict &state, std::string_view id) {
    const Stat *stat = rules_of(db).find(id);
    if (!stat)
        return 0.0;
    const int64_t points = effective_points(db, state, *stat);
    // Leaves before the four factor look-ups when the product would be 0 anyway.
    if (points < 1 || stat->per_point == 0.0)
        return 0.0;
    // 10 points at 4 each with a combined factor of 3.25 add 130.
    return double(points) * stat->per_point * point_factor(db, state, id);
}

// The hooks run on every recalculation; a hero who spent nothing skips the content look-ups.
bool growth_nothing_spent(const Dict &state) {
    // Only a record without entries counts. After a reset the entries remain as zeros, so the
    // hooks run in full and find nothing to add.
    return json::rec(json::rec(state, KEY), "spent").empty();
}

} // namespace

void apply_flat(HeroStats &stats, const ContentDB *db, const Dict &state) {
    if (growth_nothing_spent(state))
        return;
    // The clamp runs only when there is an amount to add, so a stat without points is left exactly
    // as the earlier steps made it.
    if (const double a = growth_amount(db, state, "str"); a != 0.0)
        stats.attack = std::clamp(stats.attack + a, 0.0, GROWTH_STAT_MAX);
    if (const double a = growth_amount(db, state, "hp"); a != 0.0)
        stats.health = std::clamp(stats.health + a, 0.0, GROWTH_STAT_MAX);
    // The same bounds return in `apply_percent`, and the upper one is also the ceiling that the
    // training quote measures its room against; change them together.
    if (const double a = growth_amount(db, state, "cri"); a != 0.0)
        stats.crit_multiplier = std::clamp(stats.crit_multiplier + a, 1.0, 1'000'000.0);
}

// Must run before `apply_percent`, which scales the regeneration and multiplies the gold bonus
// that are added here.
void apply_secondary(HeroStats &stats, const ContentDB *db, const Dict &state) {
    if (growth_nothing_spent(state))
        return;
    stats.inscription_hp_regen += growth_amount(db, state, "vit");
    stats.accuracy += growth_amount(db, state, "acc");
    stats.dodge += growth_amount(db, state, "dodge");
    stats.inscription_gold += growth_amount(db, state, "luk");
}

// Each part is skipped at 0 %, so a hero without points keeps its numbers to the last bit.
void apply_percent(HeroStats &stats, const ContentDB *db, const Dict &state) {
    const bool none = growth_nothing_spent(state);
    // A hero with health under 0.001 goes on even without points, because the regeneration still
    // has to be scaled down below.
    if (none && stats.health >= 0.001)
        return;
    if (const double p = none ? 0.0 : percent(db, state, "str"); p != 0.0)
        stats.attack = std::clamp(stats.attack * (1.0 + p), 0.0, GROWTH_STAT_MAX);
    const double before = stats.health;
    // The floor keeps the division below from dividing by 0; at health 0 regeneration becomes 0.
    // Usually it has no effect: health 1000 raised by 20 % to 1200 takes a regeneration of 50 to
    // 60, and a `vit` share of 0.003 then adds 3.6 for 63.6.
    const double h0 = std::max(0.001, before);
    if (const double p = percent(db, state, "hp"); p != 0.0)
        stats.health = std::clamp(stats.health * (1.0 + p), 0.0, GROWTH_STAT_MAX);
    // Regeneration keeps its share of maximum health, then gains a share of the new maximum.
    if (stats.health != before || before < 0.001)
        stats.inscription_hp_regen = stats.inscription_hp_regen * stats.health / h0;
    const Stat *vit = rules_of(db).find("vit");
    if (const double share = vit ? regen_share_at(db, effective_points(db, state, *vit)) : 0.0; share != 0.0)
        stats.inscription_hp_regen += stats.health * share;
    if (const double p = percent(db, state, "cri"); p != 0.0)
        stats.crit_multiplier = std::clamp(stats.crit_multiplier * (1.0 + p), 1.0, 1'000'000.0);
    // The gold bonus is stored as the part above 1, so the 1 is added for the product and taken
    // off again: 0.5 with 20 % more gives 1.5 × 1.2 - 1 = 0.8.
    if (const double p = percent(db, state, "luk"); p != 0.0)
        stats.inscription_gold = (1.0 + stats.inscription_gold) * (1.0 + p) - 1.0;
}

// A count that is too high is reduced, not refused: asking for 100 with 30 points available and 12
// levels of room spends 12.
Dict spend(GameState &game, std::string_view stat, int64_t count) {
    const ContentDB *db = game.data().get();
    // Has to come first: the unchecked `get_object` calls below need a record of the right shape,
    // and the limits are only meaningful on a fitted one.
    ensure(db, game.state());
    const Stat *s = rules_of(db).find(stat);
    if (!s || count < 1)
        return game.result(false, "Choose a Growth stat.");
    const Dict &state = game.state();
    const int64_t cap = max_level(db, state, stat);
    const int64_t held = spent_of(state, stat);
    if (cap - held < 1)
        return game.result(false, fill("%s is at Max Lv %d. Raise it in the Drill Ledger.", {s->name, cap}));
    const int64_t points = std::min({count, available(db, state), cap - held});
    if (points < 1)
        return game.result(false, "No Growth points left. Earn more by levelling up.");

    // Rapid taps on "+" while saves are deferred: that commit only marks the save and cannot roll
    // back, so the deep copy is skipped.
    const bool marks_only = game.defer_saves() && game.auto_save_enabled() &&
                            !(game.debug_fail_next_commit() && game.development_build());
    Dict snapshot;
    if (marks_only)
        game.saver().join_reward_save();
    else
        snapshot = game.path_transaction_snapshot();
    Dict &record = game.state()[KEY].get_object();
    record["spent"].get_object()[stat] = held + points;
    // Raised by spending and resetting; the cuts made by `ensure` and the talent refund leave it
    // as it is.
    record["revision"] = raised_revision(record);
    game.recalculate();
    if (!game.commit_path_transaction(std::move(snapshot)))
        return game.result(false, "Growth could not be saved. Nothing was spent.");
    return game.result(true, fill("%s +%d", {s->name, points}));
}

Dict diamond_reset(GameState &game, int64_t cost, bool nothing_spent, std::string_view reason,
                   std::string_view done, const std::function<void()> &apply) {
    if (nothing_spent)
        return game.result(false, "Nothing to reset.");
    // Both refusals come before the snapshot and the first write, so a refused reset leaves the
    // state as it was.
    const int64_t diamonds = std::max<int64_t>(0, json::whole(json::rec(game.state(), "wallets"), "diamond"));
    if (diamonds < cost)
        return game.result(false, fill("Requires %d Diamond.", {cost}));

    Dict snapshot = game.path_transaction_snapshot();
    // A free reset does not touch the wallets at all.
    if (cost > 0)
        json::rec_mut(game.state(), "wallets")["diamond"] = diamonds - cost;
    // Runs between snapshot and commit, so `apply` should only change the state and leave
    // recalculating and committing to this function.
    apply();
    game.recalculate();
    if (!game.commit_path_transaction(std::move(snapshot)))
        return game.result(false, "Reset could not be saved. Nothing changed.");
    // Reported after the commit, so a reset that could not be saved is not counted as a spend.
    game.analytics().spend("diamond", cost, reason);
    return game.result(true, done);
}

Dict reset(GameState &game) {
    const ContentDB *db = game.data().get();
    ensure(db, game.state());
    // Judged by the sum, after `ensure`: a record whose entries are all 0 has nothing to reset,
    // and no Diamonds are taken for it.
    return diamond_reset(game, rules_of(db).reset_cost_diamond, total_spent(game.state()) == 0,
                         "growth_reset", "Growth points returned.", [&] {
                             Dict &record = game.state()[KEY].get_object();
                             for (auto &entry : record["spent"].get_object())
                                 entry.value() = 0;
                             // The lambda looks the record up when it is called and runs before
                             // `diamond_reset` returns, so its captured references are still
                             // alive.
                             record["revision"] = raised_revision(record);
                         });
}

bool valid(const Dict &state, SaveCheck &check) {
    return validator_kit::record_or_absent(state, KEY, check, [&](const Dict &record) {
        const Value *spent = record.if_contains("spent");
        if (!validator_kit::is_record(spent))
            return validator_kit::fail(check, KEY, "spent must be a record");
        // At level 40 a refund of 0 to 39 is accepted. An absent one is too, since the refund is
        // only paid in a recalculation.
        const double most_refund = double(growth_hero_level(state) - 1);
        if (!validator_kit::absent_or_whole_in(record, "tree_refund", 0.0, most_refund))
            return validator_kit::fail(check, KEY, "tree_refund must be a whole number from 0 to level - 1");
        const Rules &r = rules_of(check.data);
        for (const auto &entry : spent->get_object()) {
            if (!validator_kit::whole_in(&entry.value(), 0.0, double(GROWTH_POINT_LIMIT)))
                return validator_kit::fail(check, KEY, "spent values must be whole numbers of 0 or more");
            if (r.loaded && !r.find(entry.key()))
                return validator_kit::fail(check, KEY,
                                           fill("spent.%s is not a growth stat", {std::string(entry.key())}));
        }
        // Comes after each value was checked, so the clamps inside `total_spent` cannot hide a
        // negative or oversized count.
        if (r.loaded && total_spent(state) > budget(check.data, state))
            return validator_kit::fail(check, KEY, "spends more points than its budget");
        return true;
    });
}

// The new record has no `tree_refund`, so `refund_tree` still pays these heroes. Whatever already
// stands under the key is left for `valid` to judge.
void migrate_v1(Dict &document, const ContentDB &) {
    if (!document.contains(KEY))
        document[KEY] = Dict{{"spent", Dict{}}, {"revision", 0}};
}

// Without a game there is no content to fit against and the save stays as read; a misshapen record
// is likewise left alone.
void repair_read(const GameState *game, Dict &state) {
    // Only a record that is there: the migration makes a missing one.
    if (game && growth_record_shaped(state))
        ensure(game->data().get(), state);
}

// Placed ahead of the three bonus steps, so that they read a record already cut to its limits.
void refund_tree_for_hero(GameState &game) {
    // A state without the record (a sandbox copy, a bare test state) is not given one here.
    if (growth_record_shaped(game.state()))
        ensure(game.data().get(), game.state());
    refund_tree(game.state());
}

void apply_flat_to_hero(GameState &game, HeroStats &stats) {
    apply_flat(stats, game.data().get(), game.state());
}

void apply_secondary_to_hero(GameState &game, HeroStats &stats) {
    apply_secondary(stats, game.data().get(), game.state());
}

void apply_percent_to_hero(GameState &game, HeroStats &stats) {
    apply_percent(stats, game.data().get(), game.state());
}

// May write, since `ensure` runs first. That keeps the figures in agreement: what is spent no
// longer holds entries above Max Lv.
Dict summary_of(GameState &game) {
    const ContentDB *db = game.data().get();
    growth_points::ensure(db, game.state());
    Dict summary;
    summary["available"] = growth_points::available(db, game.state());
    summary["budget"] = growth_points::budget(db, game.state());
    summary["spent"] = json::rec(json::rec(game.state(), growth_points::KEY), "spent");
    summary["rules"] = growth_points::rules(game);
    return summary;
}

} // namespace growth_points
