// The beasts' operations: calls, feeding, awakening, the partner and the mounts, presets, the beast
// shop and scouting. Each works on a copy of the sub-state, so a refusal leaves nothing changed, and
// every success goes through one commit.
#include "base/clock.h"
#include "base/format.h"
#include "base/rng.h"
#include "beasts/beasts.h"
#include "cloud/reset_clock.h"
#include "game/game_state.h"
#include "game/server_time.h"

#include <algorithm>
#include <cmath>

namespace beasts {

namespace {

constexpr const char *BEAST_NOT_SAVED = "Could not be saved. Nothing changed.";
constexpr const char *BEAST_NOT_OWNED = "Not owned.";
constexpr const char *BEAST_NOT_FREE = "Choose listed beasts that are free.";

// Adds two counts without passing COUNT_CAP; negative inputs count as 0. Comparing against the
// room left avoids overflow in the sum: 999,999,995 + 10 meets 999,999,995 >= 999,999,990 and
// gives the cap.
int64_t beast_capped_sum(int64_t a, int64_t b) {
    return std::clamp<int64_t>(a, 0, COUNT_CAP) >= COUNT_CAP - std::clamp<int64_t>(b, 0, COUNT_CAP)
               ? COUNT_CAP
               : std::max<int64_t>(0, a) + std::max<int64_t>(0, b);
}

// Works on the caller's copy, and credit above the cap is lost. A negative amount adds nothing, so
// spending has to go through `beast_debit`.
void beast_credit(Dict &sub, std::string_view id, int64_t amount) {
    Dict &purse = json::rec_mut(sub, "wallet");
    purse[id] = beast_capped_sum(json::whole(purse, id), amount);
}

// The floor at 0 does not tell the caller that the purse was short, so compare with `beast_held`
// first. `amount` must not be negative, or it would add.
void beast_debit(Dict &sub, std::string_view id, int64_t amount) {
    Dict &purse = json::rec_mut(sub, "wallet");
    purse[id] = std::max<int64_t>(0, json::whole(purse, id) - amount);
}

int64_t beast_held(const Dict &sub, std::string_view id) {
    return std::max<int64_t>(0, json::whole(json::rec(sub, "wallet"), id));
}

// The pointer leads into `sub` itself, so writes through it change the working copy. Find it again
// after adding entries to `sub`, which may move the record.
Dict *beast_record_in(Dict &sub, int64_t index) {
    Value *v = json::rec_mut(sub, "owned").if_contains(std::to_string(index));
    return v ? v->if_object() : nullptr;
}

bool beast_owns(const Dict &sub, int64_t index) {
    const Value *v = json::rec(sub, "owned").if_contains(std::to_string(index));
    return index > 0 && v && v->is_object();
}

// One beast gained by a call or the shop: the draw's entry for the result.
Dict beast_gain(const Content &c, Dict &sub, int64_t index) {
    // The first copy creates the record at level 1. Later ones add a spare copy and `dup_tokens`,
    // or, once the record is at the last awakening step, `dup_tokens_full` and no copy, since no
    // step is left to spend it on.
    Dict *record = beast_record_in(sub, index);
    if (!record) {
        json::rec_mut(sub, "owned")[std::to_string(index)] =
            Dict{{"level", 1}, {"exp", 0}, {"awaken", 0}, {"copies", 0}};
        return Dict{{"index", index}, {"new", true}};
    }
    const Beast *b = c.beast(index);
    int64_t tokens = 0;
    if (json::whole(*record, "awaken") >= int64_t(c.awaken.size()) - 1) {
        tokens = b ? b->dup_tokens_full : 0;
    } else {
        (*record)["copies"] = beast_capped_sum(json::whole(*record, "copies"), 1);
        tokens = b ? b->dup_tokens : 0;
    }
    beast_credit(sub, "beast_tokens", tokens);
    return Dict{{"index", index}, {"new", false}, {"tokens", tokens}};
}

// Stores the working copy, recalculates the hero and saves; `previous` is the snapshot taken before
// anything changed.
Dict beast_commit(GameState &game, Dict sub, Dict previous, std::string_view message,
                  const Dict &extra = {}) {
    // The revision rises with each commit, and the new sub-state is in place before the
    // recalculation, which reads it. The order matters: the save then holds stats that match the
    // beasts.
    sub["revision"] = beast_capped_sum(json::whole(sub, "revision"), 1);
    game.state()[KEY] = std::move(sub);
    game.recalculate();
    if (!game.commit_path_transaction(std::move(previous)))
        return game.result(false, BEAST_NOT_SAVED);
    return game.result(true, message, extra);
}

// Takes the snapshot itself, so it suits only operations that have changed nothing in the game
// yet. `summon` and `buy` touch the game earlier and pass in a snapshot of their own.
Dict beast_commit(GameState &game, Dict sub, std::string_view message, const Dict &extra = {}) {
    Dict previous = game.path_transaction_snapshot();
    return beast_commit(game, std::move(sub), std::move(previous), message, extra);
}

double beast_server_now(const GameState &game) {
    return server_time::unix_now(game);
}

int64_t beast_utc_day(int64_t now) {
    // Rounds down on both sides of zero, where plain division would round towards it: second
    // 86,399 is day 0, 86,400 is day 1 and -1 is day -1.
    return now >= 0 ? now / 86400 : -((-now + 86399) / 86400);
}

// The current set worn on the working copy: the partner if owned, then each open slot's mount if it
// is owned, rideable and not already ridden in slot 0.
void beast_wear(const Content &c, const Dict &state, Dict &sub, const Dict &set) {
    const int64_t partner = json::whole(set, "partner");
    sub["partner"] = beast_owns(sub, partner) ? partner : 0;
    // Slots are counted from `state`, while ownership is checked in `sub`. A slot that is not open
    // yet is written as 0, so a stored second mount is taken off instead of staying from before.
    const int64_t slots = mount_slots(c, state);
    int64_t first = 0;
    for (int64_t slot = 0; slot < 2; ++slot) {
        const std::string_view key = slot == 0 ? "mount" : "mount2";
        const int64_t index = json::whole(set, key);
        const Beast *b = c.beast(index);
        const bool fits =
            slot < slots && beast_owns(sub, index) && b && b->rideable() && (slot == 0 || index != first);
        sub[key] = fits ? index : 0;
        // Remembers only a mount that was really seated, for the comparison in the second round.
        if (slot == 0)
            first = fits ? index : 0;
    }
}

// The scout's run length, 0 when the scout has gone from the document.
int64_t beast_run_start_day(const Content &c, const Dict &run) {
    // A run stores its end but not its start, so the start is the end less the scout's length.
    // When the scout has left the document, the length counts as 0 and the day of the end is used.
    const Scout *s = c.scout(json::whole(run, "id"));
    return beast_utc_day(json::whole(run, "until") - (s ? s->seconds : 0));
}

} // namespace

// Draws `count` rows from the call pool, paid with whistles or, one per draw, with the named lure.
// All checks come before the first draw, so a refusal does not move any generator.
Dict summon(GameState &game, int64_t count, std::string_view lure) {
    const Content &c = content(game);
    if (count < 1)
        return game.result(false, "Choose how many to call.");
    Dict sub = view(game.state());
    const bool lured = !lure.empty();
    const std::string price_id = lured ? std::string(lure) : std::string("whistles");
    // A lure name that is no wallet id, or a wallet that is no lure, counts as holding 0 and is
    // refused as too few. This also keeps `beast_tokens` from being spent as a lure.
    const bool lure_ok = !lured || (lure.starts_with("lure_") && is_wallet(lure));
    const int64_t held = lure_ok ? beast_held(sub, price_id) : 0;
    const int64_t each = lured ? 1 : c.config.call_whistles;
    // `count` is tested against the cap before the multiplication, so with a price within the same
    // cap the product is at most 10^18 and fits in 64 bits.
    if (count > COUNT_CAP || count * each > held)
        return game.result(false, fill("Not enough %s.", {lured ? "lures" : "whistles"}));
    std::vector<const PoolRow *> pool;
    // The wallet id carries the family after its five-character prefix: "lure_wolf" calls the
    // family "wolf". Token rows have no beast, so they drop out of a lured pool.
    const std::string_view family = lured ? lure.substr(5) : std::string_view();
    for (const PoolRow &row : c.call_pool) {
        const Beast *b = row.index > 0 ? c.beast(row.index) : nullptr;
        if (!lured || (b && b->family == family))
            pool.push_back(&row);
    }
    if (pool.empty())
        return game.result(false, "Nothing answers this call.");

    // Taken before the loop's generator is set up, because seeding a fresh one draws from the
    // game's own generator and so already changes the game.
    Dict previous = game.path_transaction_snapshot();
    // The call generator continues from where the last call left it; a text that is no generator
    // state starts a fresh one.
    Rng calls;
    if (!calls.set_state_text(json::text(sub, "rng_state")) || json::text(sub, "rng_state").empty())
        calls.set_state(game.rng().randi());
    List got;
    for (int64_t i = 0; i < count; ++i) {
        // Rows are drawn with equal chance, so a beast's odds follow from how many rows of the
        // pool name it.
        const PoolRow &row = *pool[size_t(calls.randi_range(0, int64_t(pool.size()) - 1))];
        if (row.index > 0) {
            // The working copy changes with each draw, so a new beast drawn twice in one call is
            // new the first time and a duplicate the second.
            got.push_back(beast_gain(c, sub, row.index));
        } else {
            beast_credit(sub, "beast_tokens", row.tokens);
            got.push_back(Dict{{"tokens", row.tokens}});
        }
    }
    beast_debit(sub, price_id, count * each);
    // Stored in the same commit as the rewards, so the next call goes on with the sequence and
    // does not repeat these draws.
    sub["rng_state"] = calls.state_text();
    return beast_commit(game, std::move(sub), std::move(previous), "Call answered.",
                        Dict{{"got", std::move(got)}});
}

// Takes the fruits from the working copy, turns their total into experience and raises the level
// as far as the awakening's cap allows. A fruit that is unknown or short refuses the whole meal.
Dict feed(GameState &game, int64_t index, const Dict &fruits) {
    const Content &c = content(game);
    Dict sub = view(game.state());
    Dict *record = beast_record_in(sub, index);
    if (index <= 0 || !record)
        return game.result(false, BEAST_NOT_OWNED);
    double gained = 0.0;
    for (const auto &kv : fruits) {
        const int64_t n = json::whole(kv.value());
        // A count of 0 or less is skipped, not refused, so a picker may pass its untouched fruits
        // along.
        if (n <= 0)
            continue;
        const auto rate = c.config.fruit_exp.find(kv.key());
        if (rate == c.config.fruit_exp.end() || beast_held(sub, kv.key()) < n)
            return game.result(false, "Not enough fruit.");
        beast_debit(sub, kv.key(), n);
        gained += double(n) * double(rate->second);
    }
    if (!(gained > 0.0))
        return game.result(false, "Choose fruits to feed.");
    // Found again because the debits above wrote to `sub` and may have moved the record.
    record = beast_record_in(sub, index);
    int64_t exp =
        beast_capped_sum(json::whole(*record, "exp"), feed_gain(gained, affection_bonus(c, game.state())));
    int64_t level = std::max<int64_t>(1, json::whole(*record, "level", 1));
    const int64_t cap = level_cap(c, *record);
    // Each level's row holds the experience needed to leave it. With rows of 100 and 120, a beast
    // at level 1 with 250 goes to level 2 with 150 left, then to level 3 with 30.
    while (level < cap && exp >= c.level_row(level).exp) {
        exp -= c.level_row(level).exp;
        ++level;
    }
    // At the cap the bar fills once and the rest is lost. The full bar stays on the record, so
    // after an awakening raises the cap, the next feeding can carry it over.
    if (level >= cap)
        exp = std::min(exp, c.level_row(cap).exp);
    (*record)["level"] = level;
    (*record)["exp"] = exp;
    return beast_commit(game, std::move(sub), fill("Affection Lv.%d", {level}));
}

// The total is floored, not the single fruits: 15 experience with a bonus of 0.25 is 18.75 and
// gives 18. Going through the saturating conversion keeps a huge total within the integer range.
int64_t feed_gain(double fruit_exp, double bonus) {
    return std::max<int64_t>(0, json::saturate_int64(std::floor(fruit_exp * (1.0 + bonus))));
}

// Adds up the bars from the present level through the cap's own, less the experience already in.
// At level 2 with 30 experience, cap 3 and bars of 120 and 150, that is 240. A record above its
// cap takes nothing.
int64_t open_exp(const Content &c, const Dict &record) {
    if (record.empty())
        return 0;
    const int64_t cap = level_cap(c, record);
    int64_t open = 0;
    for (int64_t level = std::max<int64_t>(1, json::whole(record, "level", 1)); level <= cap; ++level)
        open = beast_capped_sum(open, c.level_row(level).exp);
    return std::max<int64_t>(0, open - std::max<int64_t>(0, json::whole(record, "exp")));
}

// Answers 0 for an unknown or worthless fruit, a beast that is not owned and one with no room
// left. It reads the state only, and uses the same `feed_gain` as `feed`, so the count shown and
// the experience given agree.
int64_t feed_max(const Content &c, const Dict &state, int64_t index, const Dict &picks,
                 std::string_view fruit) {
    const auto rate = c.config.fruit_exp.find(fruit);
    const int64_t open = open_exp(c, owned(state, index));
    if (rate == c.config.fruit_exp.end() || rate->second <= 0 || open <= 0)
        return 0;
    double other = 0.0;
    for (const auto &kv : picks) {
        const auto r = c.config.fruit_exp.find(kv.key());
        // The pick of `fruit` itself is left out, since its count is what is being worked out.
        if (kv.key() != fruit && r != c.config.fruit_exp.end())
            other += double(std::max<int64_t>(0, json::whole(kv.value()))) * double(r->second);
    }
    const double bonus = affection_bonus(c, state);
    const double per = double(rate->second);
    const int64_t held = wallet(state, fruit);
    const auto gain = [&](int64_t n) { return feed_gain(other + double(n) * per, bonus); };
    // A first guess from the division, then mended against the floored gain itself.
    const double guess = std::ceil((double(open) / (1.0 + bonus) - other) / per);
    // With 240 open, a bonus of 0.25, other fruits worth 50 and 30 per fruit, the guess is (192 -
    // 50) / 30, rounded up to 5. A guess that is not finite starts at 0, and the loops below find
    // the count.
    int64_t n = std::isfinite(guess) ? int64_t(std::clamp<double>(guess, 0.0, double(held))) : 0;
    // First up while the gain falls short and fruit is left, then down while one fruit fewer would
    // still do. In the example 5 gives 250 and 4 gives only 212, so 5 stands.
    while (n < held && gain(n) < open)
        ++n;
    while (n > 0 && gain(n - 1) >= open)
        --n;
    return n;
}

// Spends spare copies for one awakening step. The level and experience stay as they are; what
// changes is the row the beast's bonuses are read from and, through it, the level cap.
Dict awaken(GameState &game, int64_t index) {
    const Content &c = content(game);
    Dict sub = view(game.state());
    Dict *record = beast_record_in(sub, index);
    if (index <= 0 || !record)
        return game.result(false, BEAST_NOT_OWNED);
    const int64_t step = json::whole(*record, "awaken");
    // Row 0 is the beast before any awakening, so the last step is one less than the number of
    // rows.
    if (step >= int64_t(c.awaken.size()) - 1)
        return game.result(false, "Fully awakened.");
    // The price of a step stands in the row it leads to: at step 2 the need is read from row 3. If
    // that is 4 and the record has 6 copies, it ends at step 3 with 2 copies.
    const int64_t need = c.awaken[size_t(std::max<int64_t>(0, step) + 1)].need;
    const int64_t copies = json::whole(*record, "copies");
    if (copies < need)
        return game.result(false, fill("Needs %d more of this beast.", {need - copies}));
    (*record)["copies"] = copies - need;
    (*record)["awaken"] = std::max<int64_t>(0, step) + 1;
    return beast_commit(game, std::move(sub), "Awakened.");
}

// Index 0 sends the partner home. `beast_owns` refuses 0, so that case has to be let through
// before the ownership check.
Dict set_partner(GameState &game, int64_t index) {
    Dict sub = view(game.state());
    if (index < 0 || (index > 0 && !beast_owns(sub, index)))
        return game.result(false, BEAST_NOT_OWNED);
    sub["partner"] = index;
    return beast_commit(game, std::move(sub), index > 0 ? "Accompanying." : "Sent back to the farm.");
}

// Index 0 empties the seat. The slot is checked before the beast, so a player with one open slot
// is told which stage to reach whatever beast was chosen.
Dict set_mount(GameState &game, int64_t index, int64_t slot) {
    const Content &c = content(game);
    if (slot != 0 && slot != 1)
        return game.result(false, "No such mount slot.");
    if (slot >= mount_slots(c, game.state()))
        return game.result(false, fill("Reach Stage %d first.", {c.config.mount_slot_stage}));
    Dict sub = view(game.state());
    if (index < 0 || (index > 0 && !beast_owns(sub, index)))
        return game.result(false, BEAST_NOT_OWNED);
    const Beast *b = c.beast(index);
    if (index > 0 && (!b || !b->rideable()))
        return game.result(false, "This beast cannot be ridden.");
    const std::string_view key = slot == 0 ? "mount" : "mount2";
    const std::string_view other = slot == 0 ? "mount2" : "mount";
    // A beast rides in one seat: taken from the other, it leaves that one empty.
    if (index > 0 && json::whole(sub, other) == index)
        sub[other] = 0;
    sub[key] = index;
    return beast_commit(game, std::move(sub), index > 0 ? "Mounted." : "Dismounted.");
}

Dict save_preset(GameState &game, int64_t i) {
    const Content &c = content(game);
    if (i < 0 || i >= preset_count(c, game.state()))
        return game.result(false, "Preset locked.");
    Dict sub = view(game.state());
    List &presets = json::list_mut(sub, "presets");
    // Fills the gap with empty sets, so saving the third preset first leaves two empty ones before
    // it. `load_preset` refuses those as empty.
    while (int64_t(presets.size()) <= i)
        presets.push_back(Dict{});
    // Stores the beasts as chosen now, without judging them; that happens in `beast_wear` when the
    // set is loaded.
    presets[size_t(i)] = preset_of(game.state());
    sub["preset"] = i;
    return beast_commit(game, std::move(sub), fill("Preset %d saved.", {i + 1}));
}

Dict load_preset(GameState &game, int64_t i) {
    const Content &c = content(game);
    Dict sub = view(game.state());
    const List &presets = json::list(sub, "presets");
    // The tests run from left to right, so the list is indexed only once `i` is known to be inside
    // it. A preset beyond the present room is refused even if it is still saved.
    const Dict *set = i >= 0 && i < preset_count(c, game.state()) && i < int64_t(presets.size())
                          ? presets[size_t(i)].if_object()
                          : nullptr;
    if (!set || set->empty())
        return game.result(false, "Empty preset.");
    // A copy, because `set` points into `sub`, which `beast_wear` is about to write.
    const Dict chosen = *set;
    beast_wear(c, game.state(), sub, chosen);
    sub["preset"] = i;
    return beast_commit(game, std::move(sub), fill("Preset %d.", {i + 1}));
}

// Works on any saved state, not just the running game's. The hero's stats are not recalculated
// here, so that too is left to the caller.
void wear_into_state(const Content &c, Dict &state, const Dict &set) {
    Dict sub = view(state);
    beast_wear(c, state, sub, set);
    sub["revision"] = beast_capped_sum(json::whole(sub, "revision"), 1);
    state[KEY] = std::move(sub);
}

std::string period_key(std::string_view period, int64_t day) {
    if (period == "daily")
        return fill("d%d", {day});
    // Day 0, 1 January 1970, was a Thursday; adding 3 makes the weeks turn on Monday. Day 3 gives
    // week 0 and day 4 gives week 1. The second branch rounds down for days before that, so -4
    // falls in week -1.
    if (period == "weekly")
        return fill("w%d", {day + 3 >= 0 ? (day + 3) / 7 : -((-(day + 3) + 6) / 7)});
    if (period == "monthly") {
        const reset_clock::CivilDate date = reset_clock::civil_date(day * 86400, 0);
        return fill("m%d-%d", {date.year, int64_t(date.month)});
    }
    // A period with any other name is counted under "any", a key that does not change with the
    // day, so its limit is not renewed.
    return period == "once" ? "once" : "any";
}

// Checks the limit and the price, then pays, hands over the goods and counts the purchase, all in
// one commit. The day comes from server time, so the device's clock does not decide when a limit
// renews.
Dict buy(GameState &game, int64_t id) {
    const Content &c = content(game);
    const ShopRow *row = c.shop_row(id);
    if (!row)
        return game.result(false, "Unknown item.");
    // Needed this early because diamonds are taken from the game's own state below, not from the
    // working copy; a snapshot taken at the commit would already lack them.
    Dict previous = game.path_transaction_snapshot();
    const int64_t day = beast_utc_day(int64_t(std::floor(beast_server_now(game))));
    // The count belongs to a row in a period: row 7, sold daily, uses "7:d20000" on day 20,000 and
    // starts from zero under "7:d20001" the next day.
    const std::string key = fill("%d:%s", {row->id, period_key(row->period, day)});
    Dict sub = view(game.state());
    Dict &bought = json::rec_mut(sub, "bought");
    // A limit of 0 or less means no limit, though the purchases are still counted.
    if (row->limit > 0 && json::whole(bought, key) >= row->limit)
        return game.result(false, "Sold out for now.");
    const bool diamonds = row->pay == "diamond";
    if (diamonds) {
        const int64_t held = json::whole(json::rec(game.state(), "wallets"), "diamond");
        if (held < row->cost)
            return game.result(false, "More Diamonds needed.");
        // Diamonds sit in the shared wallets outside the beasts' sub-state. No refusal follows
        // this line before the commit, so nothing can return with the diamonds gone and no goods
        // given.
        json::rec_mut(game.state(), "wallets")["diamond"] =
            std::clamp<int64_t>(held - row->cost, 0, GameState::CURRENCY_CAP);
    } else {
        if (beast_held(sub, row->pay) < row->cost)
            return game.result(false, "Not enough beast tokens.");
        beast_debit(sub, row->pay, row->cost);
    }
    if (row->item == "beast")
        beast_gain(c, sub, row->beast);
    else
        beast_credit(sub, row->item, row->amount);
    // Fetched anew, since paying and crediting have written to `sub` after `bought` was taken.
    Dict &counts = json::rec_mut(sub, "bought");
    counts[key] = beast_capped_sum(json::whole(counts, key), 1);
    // Only this period's counts matter; a "once" count lasts while its row is still sold once.
    const std::string keep[] = {period_key("daily", day), period_key("weekly", day),
                                period_key("monthly", day)};
    // Without this the map would grow with each day of shopping. On day 20,000 "7:d19999" goes and
    // "7:d20000" stays.
    Dict pruned;
    for (const auto &kv : counts) {
        const std::string_view k = kv.key();
        const size_t colon = k.find(':');
        const std::string_view period = colon == std::string_view::npos ? k : k.substr(colon + 1);
        bool kept = period == "any" || std::find(std::begin(keep), std::end(keep), period) != std::end(keep);
        if (period == "once") {
            const std::string prefix(k.substr(0, colon));
            kept = std::any_of(c.shop.begin(), c.shop.end(), [&](const ShopRow &r) {
                return r.period == "once" && std::to_string(r.id) == prefix;
            });
        }
        if (kept)
            pruned[k] = kv.value();
    }
    sub["bought"] = std::move(pruned);
    const int64_t cost = row->cost;
    Dict result = beast_commit(game, std::move(sub), std::move(previous), "Purchased.");
    // Reported once the purchase stands.
    if (diamonds && json::flag(result, "ok"))
        game.analytics().spend("diamond", cost, "beast_shop");
    return result;
}

std::vector<int64_t> scout_offers(const Content &c, const Dict &state, int64_t now) {
    const int64_t today = beast_utc_day(now);
    const Dict &scout = json::rec(json::rec(state, KEY), "scout");
    std::vector<int64_t> offers;
    // Saved offers hold for their own day, even if the document's scouts change meanwhile. On
    // another day, or before anything was saved, the offers are drawn below.
    if (!scout.empty() && json::whole(scout, "day", -1) == today) {
        for (const Value &id : json::list(scout, "offers"))
            offers.push_back(json::whole(id));
        return offers;
    }
    // Distinct ids are counted because the draw below refuses repeats; asking for more than there
    // are would keep it looping for ever.
    std::vector<int64_t> ids;
    for (const Scout &s : c.scouts)
        if (std::find(ids.begin(), ids.end(), s.id) == ids.end())
            ids.push_back(s.id);
    // Everyone draws the same offers on the same day.
    Rng pick(uint64_t(today * 7919 + 13));
    const size_t wanted = std::min(size_t(std::max<int64_t>(0, c.config.scout_slots)), ids.size());
    // Repeats are drawn again. With no scouts `wanted` is 0, so the loop is not entered and the
    // empty list is not indexed.
    while (offers.size() < wanted) {
        const int64_t id = c.scouts[size_t(pick.randi_range(0, int64_t(c.scouts.size()) - 1))].id;
        if (std::find(offers.begin(), offers.end(), id) == offers.end())
            offers.push_back(id);
    }
    return offers;
}

// `scout_claim` leaves an empty team on a run it has paid out, and that alone marks it as done.
bool scout_done(const Dict &run) {
    return json::list(run, "team").empty();
}

// A run with a team stays however old it is, until it is collected. A done marker counts only on
// the day its run started. `scout_start` stores this filtered map back, which clears old markers
// from the save.
Dict scout_runs(const Content &c, const Dict &state, int64_t now) {
    const int64_t today = beast_utc_day(now);
    Dict live;
    for (const auto &kv : json::rec(json::rec(json::rec(state, KEY), "scout"), "runs")) {
        const Dict *run = kv.value().if_object();
        if (run && (!scout_done(*run) || beast_run_start_day(c, *run) == today))
            live[kv.key()] = *run;
    }
    return live;
}

bool attention(const Content &c, const Dict &state, int64_t now) {
    const Value *found = state.if_contains(KEY);
    if (!found || !found->is_object())
        return false;
    const Dict &sub = found->get_object();
    const int64_t day = beast_utc_day(now);
    const Dict &bought = json::rec(sub, "bought");
    // Builds the same key as `buy`, so a free row stops asking once its count for the period is
    // used up. A free row without a limit asks all the time.
    for (const ShopRow &row : c.shop)
        if (row.cost == 0 &&
            (row.limit <= 0 ||
             json::whole(bought, fill("%d:%s", {row.id, period_key(row.period, day)})) < row.limit))
            return true;
    for (const auto &kv : scout_runs(c, state, now)) {
        const Dict &run = kv.value().get_object();
        if (!scout_done(run) && json::whole(run, "until") <= now)
            return true;
    }
    // The same test as in `awaken`: a further step exists and the copies cover the need in its
    // row.
    const int64_t last = int64_t(c.awaken.size()) - 1;
    for (const auto &kv : json::rec(sub, "owned")) {
        const Dict *record = kv.value().if_object();
        if (!record)
            continue;
        const int64_t step = std::max<int64_t>(0, json::whole(*record, "awaken"));
        if (step < last && json::whole(*record, "copies") >= c.awaken[size_t(step + 1)].need)
            return true;
    }
    return false;
}

bool attention(const GameState &game) {
    return attention(content(game), game.state(), int64_t(std::floor(beast_server_now(game))));
}

Dict scout_start(GameState &game, int64_t slot, const std::vector<int64_t> &team) {
    const Content &c = content(game);
    const int64_t now = int64_t(std::floor(beast_server_now(game)));
    const std::vector<int64_t> offers = scout_offers(c, game.state(), now);
    const Scout *scout = slot >= 0 && slot < int64_t(offers.size()) ? c.scout(offers[size_t(slot)]) : nullptr;
    if (!scout)
        return game.result(false, "No expedition.");
    // Used twice: to see which slots and beasts are taken, and as the map the new run is added to.
    Dict live = scout_runs(c, game.state(), now);
    const std::string slot_key = std::to_string(slot);
    if (const Value *run = live.if_contains(slot_key))
        return game.result(false,
                           scout_done(run->get_object()) ? "Come back tomorrow." : "Already scouting.");
    if (int64_t(team.size()) != scout->count)
        return game.result(false, fill("Send %d beasts.", {scout->count}));
    Dict sub = view(game.state());
    // Starts at 100 and grows with the team. With a scout bonus of 10 and 2 per awakening step,
    // one bonus beast at step 3 makes 116, so a scout worth 200 fruit brings 232.
    double percent = 100.0;
    for (size_t i = 0; i < team.size(); ++i) {
        const int64_t member = team[i];
        const bool listed =
            std::find(scout->beasts.begin(), scout->beasts.end(), member) != scout->beasts.end();
        // Looks only at the members before this one, so the first mention passes and a repeat is
        // refused.
        const bool twice = std::find(team.begin(), team.begin() + std::ptrdiff_t(i), member) !=
                           team.begin() + std::ptrdiff_t(i);
        bool busy = false;
        // Goes through the runs in all slots. Done markers have no team, so beasts that have come
        // back are free again at once, though the slot may still rest.
        for (const auto &kv : live)
            for (const Value &sent : json::list(kv.value().get_object(), "team"))
                busy = busy || json::whole(sent) == member;
        if (!beast_owns(sub, member) || !listed || twice || busy)
            return game.result(false, BEAST_NOT_FREE);
        if (std::find(scout->bonus.begin(), scout->bonus.end(), member) != scout->bonus.end())
            percent += c.config.scout_bonus_percent;
        percent += c.config.scout_awaken_percent * double(json::whole(owned(game.state(), member), "awaken"));
    }
    // Worked out at departure and stored with the run, so awakening a beast or changing the
    // document later does not alter the reward.
    const int64_t fruit = std::clamp<int64_t>(
        json::saturate_int64(std::round(double(scout->fruit) * percent / 100.0)), 0, COUNT_CAP);
    Dict &record = json::rec_mut(sub, "scout");
    if (!record.contains("day"))
        record["day"] = beast_utc_day(now);
    List stored;
    for (const int64_t id : offers)
        stored.push_back(id);
    record["offers"] = std::move(stored);
    List sent;
    for (const int64_t member : team)
        sent.push_back(member);
    live[slot_key] =
        Dict{{"id", scout->id}, {"team", std::move(sent)}, {"until", now + scout->seconds}, {"fruit", fruit}};
    record["runs"] = std::move(live);
    return beast_commit(game, std::move(sub), "Scouting.");
}

// Pays the fruit stored at departure, once the run's end has passed by server time. The run is
// then replaced or erased in the same commit, so it cannot be collected twice.
Dict scout_claim(GameState &game, int64_t slot) {
    const Content &c = content(game);
    const int64_t now = int64_t(std::floor(beast_server_now(game)));
    Dict sub = view(game.state());
    const std::string slot_key = std::to_string(slot);
    const Value *found = json::rec(json::rec(sub, "scout"), "runs").if_contains(slot_key);
    // A copy, because the entry it came from is replaced or erased below while its values are
    // still needed.
    const Dict run = found && found->is_object() ? found->get_object() : Dict{};
    if (run.empty() || scout_done(run))
        return game.result(false, "Nothing to collect.");
    if (json::whole(run, "until") > now)
        return game.result(false, "Still scouting.");
    const int64_t fruit = std::clamp<int64_t>(json::whole(run, "fruit"), 0, COUNT_CAP);
    beast_credit(sub, "bubble_fruit", fruit);
    Dict &runs = json::rec_mut(json::rec_mut(sub, "scout"), "runs");
    // A run that started today leaves its slot resting until tomorrow.
    if (beast_run_start_day(c, run) == beast_utc_day(now))
        runs[slot_key] = Dict{{"id", json::whole(run, "id")},
                              {"team", List{}},
                              {"until", json::whole(run, "until")},
                              {"fruit", 0}};
    else
        runs.erase(slot_key);
    return beast_commit(game, std::move(sub), fill("+%d Bubble Fruit", {fruit}), Dict{{"fruit", fruit}});
}

} // namespace beasts
