// The option rows' re-roll and locks, the refinement grounds, and the sub-state's validator.

#include "base/format.h"
#include "base/validator_kit.h"
#include "combat/catalogue_skill_runtime.h"
#include "companions/oath_inscriptions.h"
#include "game/content_db.h"
#include "game/game_state.h"
#include "game/server_time.h"
#include "skills/skill_mods.h"
#include "skills/skill_proficiency.h"

#include <algorithm>
#include <cmath>

namespace skill_mods {

namespace {

// Re-rolls of a rarity the content does not price, and run seconds of one it does not time.
constexpr int64_t DEFAULT_DICE = 5;
constexpr int64_t DEFAULT_RUN_SECONDS = 30;

// Returns a reference into the state it was given, for reading; changes are made on the copy that
// `view` hands out and go through `commit`.
const Dict &refine_sub(const Dict &state) {
    return json::rec(json::rec(state, KEY), "refine");
}

// A skill without a catalogue row, or with an empty rarity there, is treated as Common, so the
// price, time and stone lookups have a name to search for.
std::string refine_rarity(const GameState &game, std::string_view id) {
    const catalogue_skill_runtime::Row *row = catalogue_skill_runtime::find(game, id);
    return row && !row->rarity.empty() ? row->rarity : "Common";
}

// An entry that is no record counts as unlocked, which agrees with `refine`: it re-rolls such an
// entry.
int64_t locked_rows(const List &rows) {
    int64_t n = 0;
    for (const Value &v : rows)
        if (const Dict *row = v.if_object(); row && json::flag(*row, "locked"))
            ++n;
    return n;
}

// Having a key in `skill_ranks` is what counts; the stored rank is not looked at.
bool learned(const GameState &game, std::string_view id) {
    return json::rec(game.state(), "skill_ranks").contains(id);
}

// The transparent comparator `std::less<>` lets `find` take the string_view without building a
// string.
int64_t map_or(const std::map<std::string, int64_t, std::less<>> &m, std::string_view key, int64_t fallback) {
    const auto it = m.find(key);
    return it == m.end() ? fallback : it->second;
}

// Keeps saved counters within 0 to COUNT_CAP, the range the validator accepts. The sum is formed
// before the clamp, so both operands must be far from the int64 limits.
int64_t add_capped(int64_t a, int64_t b) {
    return std::clamp<int64_t>(a + b, 0, COUNT_CAP);
}

} // namespace

// Counts the thresholds reached: with unlock levels 1, 10 and 20, a level 12 skill has two rows
// open.
int64_t rows_open(const GameState &game, std::string_view id) {
    const int64_t level = catalogue_skill_runtime::level(game, id);
    const std::vector<int64_t> &levels = content(game).row_unlock_levels;
    return std::count_if(levels.begin(), levels.end(), [&](int64_t at) { return level >= at; });
}

const List &refine_rows(const Dict &state, std::string_view id) {
    return json::list(json::rec(refine_sub(state), id), "rows");
}

int64_t refine_cost(const GameState &game, std::string_view id) {
    const Content &c = content(game);
    const int64_t dice = map_or(c.dice_by_rarity, refine_rarity(game, id), DEFAULT_DICE);
    const double locks = double(locked_rows(refine_rows(game.state(), id)));
    return json::saturate_int64(std::round(double(dice) * (1.0 + locks * c.lock_cost_multiplier)));
}

// One base price, and the same again per locked row: at 2 stones per re-roll, two locks make it 2
// * (1 + 2) = 6.
int64_t stone_cost(const GameState &game, std::string_view id) {
    return content(game).stones_per_reroll * (1 + locked_rows(refine_rows(game.state(), id)));
}

int64_t stones(const Dict &state, std::string_view id) {
    return std::max<int64_t>(0, json::whole(json::rec(json::rec(state, KEY), "stones"), id));
}

int64_t sigils(const Dict &state) {
    return oath_inscriptions::balance(state);
}

// The result points into the content's own option list, so it must not outlive that content.
std::vector<const Option *> eligible_options(const GameState &game, std::string_view id) {
    const Dict &row = catalogue_skill_runtime::row(game, id);
    const std::string trigger = json::text(json::rec(row, "trigger"), "type");
    const bool timed = trigger == "cooldown" || trigger == "delayed_cooldown" || trigger == "record_release";
    std::vector<const Option *> out;
    // An option without a trigger fits every skill. One written for `cooldown` also fits the two
    // other timed triggers, but not the reverse: an option for `delayed_cooldown` fits that
    // trigger alone.
    for (const Option &o : content(game).options)
        if (o.trigger.empty() || o.trigger == trigger || (o.trigger == "cooldown" && timed))
            out.push_back(&o);
    return out;
}

// Needs a non-empty `eligible`, which `refine` checks first. Each call draws from the stream in a
// fixed order, option, tier, then value; changing that order changes what a given stream state
// yields.
Dict roll_row(const Content &c, const std::vector<const Option *> &eligible, Rng &stream) {
    const Option &o = *eligible[size_t(stream.randi_range(0, int64_t(eligible.size()) - 1))];
    double total = 0.0;
    for (const Tier &t : c.tiers)
        total += t.weight;
    // Weighted pick by subtraction. With weights 60, 30 and 10 and a draw of 0.75, r starts at 75,
    // falls to 15, then to -15, so the second tier is taken. If rounding leaves r above 0 after
    // the last weight, the first tier stands.
    double r = stream.randf() * total;
    size_t tier = 0;
    for (size_t i = 0; i < c.tiers.size(); ++i) {
        r -= c.tiers[i].weight;
        if (r <= 0.0) {
            tier = i;
            break;
        }
    }
    double lo = 0.0, hi = 0.0;
    // Neighbouring bounds enclose a tier: with bounds 1, 2, 4, 8 the tier at index 1 rolls between
    // 2 and 4.
    if (!o.bounds.empty()) {
        // The loader made sure every tier has its two bounds.
        lo = o.bounds[std::min(tier, o.bounds.size() - 1)];
        hi = o.bounds[std::min(tier + 1, o.bounds.size() - 1)];
    } else {
        // A single tier rolls within the lowest range.
        const double f = c.tiers.size() > 1 ? double(tier) / double(c.tiers.size() - 1) : 0.0;
        // Without bounds, the range slides evenly from `low` for the first tier to `high` for the
        // last. With low 1 to 2, high 5 to 10 and three tiers, the middle one has f = 0.5 and
        // rolls between 3 and 6.
        lo = o.low[0] + (o.high[0] - o.low[0]) * f;
        hi = o.low[1] + (o.high[1] - o.low[1]) * f;
    }
    // Ranges that end below 5 keep two decimals, the others one. The slack in `value_in_range` is
    // half of the coarser step, so a change here must be matched there.
    const double step = hi < 5.0 ? 100.0 : 10.0;
    const double value = std::round(stream.randf_range(lo, hi) * step) / step;
    return Dict{{"opt", o.id},
                {"tier", c.tiers.empty() ? std::string() : c.tiers[tier].id},
                {"value", value},
                {"locked", false}};
}

Dict set_lock(GameState &game, std::string_view id, int64_t index, bool locked) {
    const List &rows = refine_rows(game.state(), id);
    // The record check here is what permits the `get_object` call on the same entry further down.
    if (index < 0 || index >= int64_t(rows.size()) || !rows[size_t(index)].is_object())
        return game.result(false, "No such row.");
    // Counts the free rows before the change: three rows with two locked leave one, so a further
    // lock is refused and a re-roll still has a row to change. Unlocking skips this test.
    if (locked && int64_t(rows.size()) - locked_rows(rows) <= 1)
        return game.result(false, "Keep at least one row free.");
    Dict sub = view(game.state());
    List &edited = json::list_mut(json::rec_mut(json::rec_mut(sub, "refine"), id), "rows");
    edited[size_t(index)].get_object()["locked"] = locked;
    return commit(game, game.path_transaction_snapshot(), std::move(sub),
                  locked ? "Row locked." : "Row unlocked.");
}

// The refusals come first, while nothing has been drawn or paid. The rolls and the stone payment
// then go onto a copy of the sub-state, the sigils are taken from the live state, and `commit`
// finishes both together.
Dict refine(GameState &game, std::string_view id) {
    const Content &c = content(game);
    if (!refinable(game, id))
        return game.result(false, "Only attack skills can be refined.");
    if (!learned(game, id))
        return game.result(false, "Learn the skill first.");
    const int64_t open = rows_open(game, id);
    if (open <= 0)
        return game.result(false, fill("Reach skill level %d first.",
                                       {c.row_unlock_levels.empty() ? int64_t(1) : c.row_unlock_levels[0]}));
    // Both prices depend on the locks as they are now, so they are worked out before any row is
    // added or rolled.
    const int64_t price = refine_cost(game, id);
    if (sigils(game.state()) < price)
        return game.result(false, fill("Requires %d Oath Sigils.", {price}));
    const int64_t stone_price = stone_cost(game, id);
    const int64_t held = stones(game.state(), id);
    if (held < stone_price)
        return game.result(false, fill("Requires %d Refinement Stones (Refinement Grounds).", {stone_price}));
    const std::vector<const Option *> eligible = eligible_options(game, id);
    // Nothing to roll: refused before the stream moves, so nothing is paid for nothing.
    if (eligible.empty() || c.tiers.empty())
        return game.result(false, "This skill has no options to refine.");

    // Must be taken before `oath_inscriptions::pay` below, which changes the live state directly;
    // `commit` is thus handed the state from before the payment.
    Dict previous = game.path_transaction_snapshot();
    // Read before `open_stream`, which receives the whole game, so that a failed commit can put
    // the shared generator back where it was.
    const uint64_t shared_before = game.rng().state();
    Dict sub = view(game.state());
    Rng stream = open_stream(game, sub);
    List &rows = json::list_mut(json::rec_mut(json::rec_mut(sub, "refine"), id), "rows");
    // Adds rows up to the open count and never removes any. New rows start unlocked, so the next
    // loop rolls them again along with the old free ones, and both rolls advance the stream.
    while (int64_t(rows.size()) < open)
        rows.emplace_back(roll_row(c, eligible, stream));
    for (Value &v : rows)
        if (!v.is_object() || !json::flag(v.get_object(), "locked"))
            v = roll_row(c, eligible, stream);
    // The stream's position is stored in the same commit as the rows it produced and the stones
    // spent, so the three cannot drift apart.
    sub["rng_state"] = stream.state_text();
    // `held` was checked against the price above, so the remainder is at least 0, as
    // `stones_valid` demands.
    json::rec_mut(sub, "stones")[id] = held - stone_price;
    oath_inscriptions::pay(game.state(), price);
    Dict result = commit(game, std::move(previous), std::move(sub), "Options refined.");
    if (!json::flag(result, "ok"))
        game.rng().set_state(shared_before);
    return result;
}

// Returns a copy, or a blank record when no run was ever saved. Its `until` of 0 means that
// nothing is running, and day -1 is the lowest day the validator accepts.
Dict grounds(const Dict &state) {
    const Value *g = json::rec(state, KEY).if_contains("grounds");
    if (g && g->is_object())
        return g->get_object();
    return Dict{{"day", -1}, {"used", 0}, {"slots", List{}}, {"until", 0}, {"reward", Dict{}}};
}

int64_t today(const GameState &game) {
    const int64_t now = server_time::second(game);
    // Integer division rounds towards zero, so negative times need their own form to round down:
    // second -1 gives -(86400 / 86400) = day -1, not day 0.
    return now >= 0 ? now / 86'400 : -((-now + 86'399) / 86'400);
}

// Takes the larger of the slots earned by proficiency and a floor saved at the top level of the
// state. One slot earned with a floor of 2 gives 2; the floor is held to the number of slots the
// content defines.
int64_t grounds_slots_open(const GameState &game) {
    const std::vector<double> &levels = content(game).slot_proficiency;
    const int64_t level = game.data() ? skill_proficiency::level(game.state(), *game.data()) : 0;
    const int64_t reached =
        std::count_if(levels.begin(), levels.end(), [&](double at) { return double(level) >= at; });
    const int64_t floor =
        std::clamp<int64_t>(json::whole(game.state(), "grounds_slot_floor"), 0, int64_t(levels.size()));
    return std::max(reached, floor);
}

int64_t grounds_used_today(const GameState &game) {
    const Dict g = grounds(game.state());
    // A count saved on another day reads as 0, so the daily limit renews itself without anything
    // being written.
    return json::whole(g, "day", -1) == today(game) ? std::max<int64_t>(0, json::whole(g, "used")) : 0;
}

// Run times add up over the slots: two skills of rarities without a listed time take 30 + 30 = 60
// seconds.
int64_t grounds_seconds(const GameState &game, const std::vector<std::string> &ids) {
    int64_t total = 0;
    for (const std::string &id : ids)
        total = add_capped(
            total, map_or(content(game).seconds_by_rarity, refine_rarity(game, id), DEFAULT_RUN_SECONDS));
    return total;
}

int64_t grounds_slot_stones(const GameState &game, std::string_view id) {
    const Content &c = content(game);
    if (c.reward_by_proficiency.empty())
        return 0;
    const int64_t level = game.data() ? skill_proficiency::level(game.state(), *game.data()) : 1;
    // Levels count from 1 and the table from 0. Levels past the end use the last entry: with
    // rewards 2, 3, 5 and level 7 the index is 2, and a rarity factor of 2 makes it 5 * 2 = 10
    // stones.
    const size_t at = size_t(std::clamp<int64_t>(level, 1, int64_t(c.reward_by_proficiency.size())) - 1);
    return c.reward_by_proficiency[at] * map_or(c.stone_factor_by_rarity, refine_rarity(game, id), 1);
}

// Amounts are keyed by skill, so an id listed twice collects the sum of both slots.
Dict grounds_reward(const GameState &game, const std::vector<std::string> &ids) {
    Dict reward;
    for (const std::string &id : ids)
        reward[id] = add_capped(json::whole(reward, id), grounds_slot_stones(game, id));
    return reward;
}

Dict grounds_start(GameState &game, const std::vector<std::string> &ids) {
    const Content &c = content(game);
    const Dict g = grounds(game.state());
    // A finished run keeps its `until` until it is claimed, so it still blocks a new one. Without
    // this test the record written below would replace a reward not yet collected.
    if (json::whole(g, "until") > 0)
        return game.result(false, "Refinement is already running.");
    // The start is what uses up one of the day's runs; claiming leaves the count alone.
    const int64_t used = grounds_used_today(game);
    if (used >= c.daily)
        return game.result(false, "Come back tomorrow.");
    if (ids.empty() || int64_t(ids.size()) > grounds_slots_open(game))
        return game.result(false, "Place skills in the open slots.");
    for (const std::string &id : ids)
        if (!refinable(game, id) || catalogue_skill_runtime::level(game, id) < c.skill_level)
            return game.result(false, fill("Skills need level %d.", {c.skill_level}));
    // An unlearned skill reads level 1, which a low `skill_level` would let through.
    for (const std::string &id : ids)
        if (!learned(game, id))
            return game.result(false, "Learn the skill first.");

    List slots;
    for (const std::string &id : ids)
        slots.emplace_back(id);
    Dict sub = view(game.state());
    // The end time and the reward are fixed here and saved. `grounds_claim` pays the stored
    // amounts, so proficiency gained during the run changes only later runs.
    sub["grounds"] = Dict{{"day", today(game)},
                          {"used", add_capped(used, 1)},
                          {"slots", std::move(slots)},
                          {"until", add_capped(server_time::second(game), grounds_seconds(game, ids))},
                          {"reward", grounds_reward(game, ids)}};
    return commit(game, game.path_transaction_snapshot(), std::move(sub), "Refinement begins.");
}

// Gives 0 both when no run exists and when one is finished. Callers that must tell them apart look
// at `until` first, as `grounds_claim` does.
int64_t grounds_left(const GameState &game) {
    const int64_t until = json::whole(grounds(game.state()), "until");
    return until <= 0 ? 0 : std::max<int64_t>(0, until - server_time::second(game));
}

Dict grounds_claim(GameState &game) {
    Dict sub = view(game.state());
    Dict g = grounds(game.state());
    if (json::whole(g, "until") <= 0)
        return game.result(false, "Nothing to collect.");
    if (grounds_left(game) > 0)
        return game.result(false, "Refinement is not finished.");
    // A copy, because the record's own `reward` is emptied below while the amounts are still
    // needed for the result.
    const Dict reward = json::rec(g, "reward");
    Dict &held = json::rec_mut(sub, "stones");
    // Adds to the stones already held; negative amounts on either side count as 0, and the total
    // stops at COUNT_CAP.
    for (const auto &[id, n] : reward)
        held[id] =
            add_capped(std::max<int64_t>(0, json::whole(held, id)), std::max<int64_t>(0, json::whole(n)));
    // Clearing `until` allows the next start and prevents a second payout. `day` and `used` stay
    // as they are, so the run still counts towards the daily limit.
    g["until"] = 0;
    g["reward"] = Dict{};
    sub["grounds"] = std::move(g);
    return commit(game, game.path_transaction_snapshot(), std::move(sub), "Refinement Stones gained.",
                  Dict{{"stones", reward}});
}

namespace {

using validator_kit::fail;
using validator_kit::is_list;
using validator_kit::is_record;
using validator_kit::is_text;
using validator_kit::whole_in;

const catalogue_skill_runtime::Row *checked_row(const SaveCheck &check, std::string_view id) {
    if (!check.data || !check.data->catalogue_skills)
        return nullptr;
    return check.data->catalogue_skills->find(id);
}

// False for an unknown skill and also when there is no catalogue to ask, so callers that may run
// without content test `check.data` first.
bool attack_skill(const SaveCheck &check, std::string_view id) {
    const catalogue_skill_runtime::Row *row = checked_row(check, id);
    return row && row->effect == catalogue_skill_runtime::Effect::Damage;
}

// A rolled value lies within its option's range over all tiers, less than half a rounding step out.
bool value_in_range(const Content &c, const Option &o, double value) {
    // Written as a negated range so that NaN, which fails both comparisons, is refused. The caller
    // passes NaN when a number cannot be read.
    if (!(value >= -100.0 && value < 100.0))
        return false;
    const auto [lo, hi] = c.span(o);
    // Half of the coarser 0.1 step: an upper end of 7.25 can be stored as 7.3, which is 0.05 above
    // it. The tiny extra absorbs floating-point error.
    const double slack = 0.05 + 1e-9;
    return value >= lo - slack && value <= hi + slack;
}

// Needs loaded content, so `valid` calls it last. The row limit is the number of unlock levels in
// the content, not the rows that the skill's present level opens.
bool rows_valid(const Dict &refine, const Content &c, SaveCheck &check) {
    for (const auto &[id, entry] : refine) {
        if (!attack_skill(check, id))
            return fail(check, KEY, "refine holds a skill that is no attack skill");
        const Dict *e = entry.if_object();
        const Value *rows = e ? e->if_contains("rows") : nullptr;
        if (!is_list(rows) || rows->get_array().size() > c.row_unlock_levels.size())
            return fail(check, KEY, "refine rows must be a list within the row count");
        for (const Value &v : rows->get_array()) {
            const Dict *row = v.if_object();
            if (!row)
                return fail(check, KEY, "a row must be a record");
            const Value *opt = row->if_contains("opt");
            const Value *tier = row->if_contains("tier");
            const Value *value = row->if_contains("value");
            const Option *o = is_text(opt) ? c.option(opt->get_string()) : nullptr;
            if (!o || !is_text(tier) || !c.tier(tier->get_string()))
                return fail(check, KEY, "a row names an unknown option or tier");
            if (!value || !json::is_number(*value) ||
                !value_in_range(c, *o, json::number_of(*value).value_or(NAN)))
                return fail(check, KEY, "a row value is outside its option's range");
            if (!validator_kit::is_flag(row->if_contains("locked")))
                return fail(check, KEY, "a row lock must be a truth value");
        }
    }
    return true;
}

// An absent record passes, since `grounds` supplies a blank one.
bool grounds_valid(const Dict &sub, SaveCheck &check) {
    const Value *g = sub.if_contains("grounds");
    if (!g)
        return true;
    const Dict *rec = g->if_object();
    if (!rec || !whole_in(rec->if_contains("day"), -1, COUNT_CAP) ||
        !whole_in(rec->if_contains("used"), 0, COUNT_CAP) ||
        !whole_in(rec->if_contains("until"), 0, COUNT_CAP) || !is_list(rec->if_contains("slots")) ||
        !is_record(rec->if_contains("reward")))
        return fail(check, KEY, "grounds must hold day, used, until, slots and reward");
    // `at` and `get_array` rely on the shape check above. Without content only the slot's type is
    // tested, because there is no catalogue to look it up in.
    for (const Value &slot : rec->at("slots").get_array())
        if (!slot.is_string() || (check.data && !attack_skill(check, slot.get_string())))
            return fail(check, KEY, "a grounds slot must be an attack skill");
    return true;
}

// Zero is allowed, unlike in the bag, because `refine` writes 0 when a re-roll spends the last
// stone.
bool stones_valid(const Dict &sub, SaveCheck &check) {
    const Value *s = sub.if_contains("stones");
    if (!s)
        return true;
    if (!s->is_object())
        return fail(check, KEY, "stones must be a record");
    for (const auto &[id, n] : s->get_object())
        if ((check.data && !attack_skill(check, id)) || !whole_in(&n, 0, COUNT_CAP))
            return fail(check, KEY, "stones must count attack skills from 0 to the bound");
    return true;
}

} // namespace

bool valid(const Dict &state, SaveCheck &check) {
    return validator_kit::record_or_absent(state, KEY, check, [&](const Dict &sub) {
        // The shape is checked first because the later `at` and `get_object` calls assume that
        // these records exist.
        if (!whole_in(sub.if_contains("version"), 1, 1) ||
            !whole_in(sub.if_contains("revision"), 0, COUNT_CAP) || !is_record(sub.if_contains("bag")) ||
            !is_record(sub.if_contains("sockets")) || !is_record(sub.if_contains("refine")) ||
            !is_text(sub.if_contains("rng_state")))
            return fail(check, KEY, "must hold version 1, revision, bag, sockets, refine and rng_state");
        if (!grounds_valid(sub, check) || !stones_valid(sub, check))
            return false;
        // Without content the stones and rows cannot be judged.
        if (!check.data)
            return true;
        const Content &c = content(*check.data);
        for (const auto &[key, n] : sub.at("bag").get_object())
            if (!key_ok(c, key) || !whole_in(&n, 1, COUNT_CAP))
                return fail(check, KEY, "the bag must count known stones from 1 to the bound");
        // The element must appear in the stone's key between two colons; the colons keep an
        // element's name from matching inside a longer one.
        for (const auto &[id, key] : sub.at("sockets").get_object()) {
            const catalogue_skill_runtime::Row *row = checked_row(check, id);
            if (!row || !key.is_string() || !key_ok(c, key.get_string()) ||
                key.get_string().find(":" + row->element + ":") == std::string::npos)
                return fail(check, KEY, "a socket must hold a stone of its skill's element");
        }
        return rows_valid(sub.at("refine").get_object(), c, check);
    });
}

// Removes rows whose option or tier the content no longer lists, which `rows_valid` would
// otherwise refuse along with the rest of the sub-state. It edits the given state in place.
void repair_read(const GameState *game, Dict &state) {
    if (!game || !game->data())
        return;
    const Content &c = content(*game->data());
    // Content that failed to load says nothing about which rows are gone.
    if (c.options.empty() || c.tiers.empty())
        return;
    Value *sub = state.if_contains(KEY);
    Value *refine = sub && sub->is_object() ? sub->get_object().if_contains("refine") : nullptr;
    if (!refine || !refine->is_object())
        return;
    for (auto &[id, entry] : refine->get_object()) {
        Value *rows = entry.is_object() ? entry.get_object().if_contains("rows") : nullptr;
        if (!rows || !rows->is_array())
            continue;
        List &list = rows->get_array();
        // Only a text name that the content lacks marks a row as gone. Malformed rows are kept, so
        // the validator still sees and refuses them.
        const auto gone = [&](const Value &v) {
            const Dict *row = v.if_object();
            if (!row)
                return false;
            const Value *opt = row->if_contains("opt");
            const Value *tier = row->if_contains("tier");
            return (opt && opt->is_string() && !c.option(opt->get_string())) ||
                   (tier && tier->is_string() && !c.tier(tier->get_string()));
        };
        // A list is rebuilt only when it holds such a row. The remaining rows keep their order and
        // locks, and the next `refine` fills the list up to the open count again.
        if (std::any_of(list.begin(), list.end(), gone)) {
            List kept;
            for (const Value &v : list)
                if (!gone(v))
                    kept.push_back(v);
            list = std::move(kept);
        }
    }
}

} // namespace skill_mods
