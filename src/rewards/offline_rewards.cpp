// Offline rewards: the pending earnings of time away, mailed hours, the claim, and the foreground
// presence file that keeps time spent playing from being paid again as time away.

#include "base/big_number.h"
#include "base/format.h"
#include "cloud/game_analytics.h"
#include "combat/game_fight.h"
#include "equipment/economy_hooks.h"
#include "equipment/equipment_collection.h"
#include "equipment/regional_essence.h"
#include "game/catalogue_stage_curve.h"
#include "game/catalogue_stage_drops.h"
#include "game/content_db.h"
#include "game/game_economy.h"
#include "game/game_state.h"
#include "game/reference_math.h"
#include "game/server_time.h"
#include "rewards/offline_reward.h"
#include "save/game_saver.h"
#include "save/save_paths.h"
#include "shop/ad_items.h"

#include <algorithm>
#include <cmath>

namespace {

// At 359 seconds nothing is added to the pending record, yet `last_seen` still moves on, so short
// absences do not add up.
constexpr int64_t MIN_AWAY_SECONDS = 360;
// Room above the ordinary offline cap, so mailed hours still count in `seconds` when time away has
// filled the cap.
constexpr int64_t OFFLINE_MAIL_SECONDS_MAX = 7 * 86'400;
constexpr int64_t XP_CAP = 1'000'000'000'000'000;
constexpr const char *NOT_SAVED = "Offline earnings could not be saved. Please try again.";
constexpr const char *CLAIM_NOT_SAVED = "Your earnings could not be saved. Please try again.";

// Callers must widen to 128 bits before they add or multiply; otherwise the overflow happens
// before this clamp can see it.
int64_t clamp_to(__int128 v, int64_t bound) {
    return v > bound ? bound : v < 0 ? 0 : static_cast<int64_t>(v);
}

// A whole per-minute rate times minutes, exact, within `bound`.
int64_t times(int64_t per_minute, int64_t minutes, int64_t bound) {
    return clamp_to(static_cast<__int128>(per_minute) * minutes, bound);
}

// Rounds the rate down before it is multiplied by minutes: 2.9 a minute pays 20 over ten minutes,
// not 29. A rate that is not finite pays nothing.
int64_t whole_rate(double v) {
    return std::isfinite(v) ? std::clamp<int64_t>(json::saturate_int64(std::floor(v)), 0, XP_CAP) : 0;
}

// Adds one amount to a pending key, whole and within its bound.
void add_whole(Dict &pending, std::string_view key, int64_t amount, int64_t bound) {
    // The held amount is bounded first, so a negative or oversized saved value is repaired by the
    // next addition. A negative `amount` adds nothing, so pending earnings cannot shrink here.
    const int64_t held = std::clamp<int64_t>(json::whole(pending, key), 0, bound);
    pending[key] = clamp_to(static_cast<__int128>(held) + std::max<int64_t>(0, amount), bound);
}

void add_gold(Dict &pending, double gold) {
    const double held = std::clamp(json::num(pending, "gold"), 0.0, GameState::GOLD_CAP);
    const double add = std::isfinite(gold) ? std::max(0.0, gold) : 0.0;
    pending["gold"] = std::min(GameState::GOLD_CAP, held + add);
}

// Keeps the labels in step with the latest rates. A label the rates lack is erased: the "no_clear"
// rates have no `formula_revision`, so an older one does not linger beside them.
void copy_rate_fields(Dict &pending, const Dict &rates) {
    for (const char *key : {"source", "stage", "formula_revision"}) {
        if (const Value *v = rates.if_contains(key))
            pending[key] = *v;
        else
            pending.erase(key);
    }
}

// The amounts the pending record gains: gold real, the rest whole.
struct Earned {
    double gold = 0.0;
    int64_t xp = 0, cubes = 0, dice = 0, diamonds = 0, pale = 0;
    bool any() const { return gold > 0.0 || xp > 0 || cubes > 0 || dice > 0 || diamonds > 0 || pale > 0; }
};

// What `minutes` away earn: gold and xp as `loot` (the offline loot of those minutes) gives them,
// the rest at their per-minute `rates`.
Earned earned_over(const Dict &loot, const Dict &rates, int64_t minutes) {
    // `pale` stays 0 here. `prepare_offline` fills it from the regional essence accrual; mailed
    // hours leave it at 0.
    Earned e;
    e.gold = json::num(loot, "gold");
    e.xp = json::whole(loot, "xp");
    e.cubes = times(json::whole(rates, "cubes_per_minute"), minutes, GameState::CURRENCY_CAP);
    e.dice = times(json::whole(rates, "dice_per_minute"), minutes, GameState::CURRENCY_CAP);
    e.diamonds = times(json::whole(rates, "diamonds_per_minute"), minutes, GameState::CURRENCY_CAP);
    return e;
}

void add_earned(Dict &pending, const Earned &e) {
    add_gold(pending, e.gold);
    // Adds nothing, but makes sure the key exists as a bounded whole number, so the paid amounts
    // include it.
    add_whole(pending, "ash_iron", 0, GameState::CURRENCY_CAP);
    add_whole(pending, "xp", e.xp, XP_CAP);
    add_whole(pending, "essence_pale", e.pale, GameState::CURRENCY_CAP);
    add_whole(pending, "cubes", e.cubes, GameState::CURRENCY_CAP);
    add_whole(pending, "dice", e.dice, GameState::CURRENCY_CAP);
    add_whole(pending, "diamonds", e.diamonds, GameState::CURRENCY_CAP);
}

// Unix seconds, held within the bound of the saved clocks so differences of them cannot overflow.
constexpr int64_t TIME_BOUND = 1'000'000'000'000'000;

// A negative `now` means the caller has no time of its own, and the server clock is read instead.
int64_t now_or_clock(const GameState &game, int64_t now) {
    if (now >= 0)
        return std::min(now, TIME_BOUND);
    return std::clamp<int64_t>(server_time::second(game), 0, TIME_BOUND);
}

} // namespace

// Without content data the cap is 0, which leaves only the room for mailed hours.
int64_t GameEconomy::_offline_cap_seconds() const {
    if (!game().data())
        return 0;
    // Bounded well past any real cap, so the room for mailed hours can be added to it.
    return std::clamp<int64_t>(json::whole(json::rec(game().data()->balance, "offline"), "cap_seconds"), 0,
                               GameState::CURRENCY_CAP);
}

// Rates follow the highest stage cleared, limited to the stages the content holds, and describe
// one minute before any inscription, blessing or claim share is applied. The result also carries
// the labels that `copy_rate_fields` stores with the pending earnings.
Dict GameEconomy::offline_rates() const {
    int64_t s = std::max<int64_t>(0, json::whole(game().state(), "highest_stage"));
    if (game().data())
        s = std::min<int64_t>(s, game().data()->content_cap());
    Dict r;
    r["stage"] = s;
    if (s <= 0 || !game().data()) {
        // Without content data `s` may still be above 0, so the stage is reset: zero rates must
        // not name a stage.
        r["stage"] = 0;
        r["source"] = "no_clear";
        for (const char *key : {"gold_per_minute", "xp_per_minute", "cubes_per_minute", "dice_per_minute",
                                "diamonds_per_minute", "iron_per_minute"})
            r[key] = 0;
        // Replaces the integer 0 from the loop, because gold is a real in the other branch too.
        r["gold_per_minute"] = 0.0;
        return r;
    }
    const catalogue_stage_drops::Table &drops = catalogue_stage_drops::table(*game().data());
    const catalogue_stage_curve::Curve &curve = catalogue_stage_curve::curve(*game().data());
    const int n = int(s);
    const double gold = catalogue_stage_drops::auto_income(drops, curve, "gold_auto", n);
    r["gold_per_minute"] = std::isfinite(gold) ? std::clamp(gold, 0.0, GameState::GOLD_CAP) : 0.0;
    r["xp_per_minute"] = whole_rate(catalogue_stage_drops::auto_income(drops, curve, "exp_auto", n));
    r["cubes_per_minute"] = whole_rate(catalogue_stage_drops::auto_income(drops, curve, "cube_auto", n));
    r["dice_per_minute"] = whole_rate(catalogue_stage_drops::auto_income(drops, curve, "dice_auto", n));
    r["diamonds_per_minute"] =
        whole_rate(catalogue_stage_drops::auto_income(drops, curve, "diamond_auto", n));
    r["iron_per_minute"] = 0;
    r["source"] = "catalogue_stage_auto";
    r["formula_revision"] = "catalogue_offline_v3";
    return r;
}

// Gives the full gold and xp of `minutes`, before the 65 % share that the claim takes. Empty
// `rates_in` means the current rates; callers that also use the other rates pass theirs in, so all
// amounts come from one set.
Dict GameEconomy::offline_loot(int64_t minutes, const Dict &rates_in) const {
    const Dict rates = rates_in.empty() ? offline_rates() : rates_in;
    const int64_t m = std::max<int64_t>(0, minutes);
    using reference_math::f32;
    const HeroStats &stats = game().fight().fight_stats();
    // The gold percentage is cut to a whole number and the xp percentage is not: an
    // `inscription_gold` of 0.256 counts as 125 %, so 100 gold a minute over ten minutes gives
    // 1,250.
    const double gold_percent = std::floor(f32(100.0 + stats.inscription_gold * 100.0));
    const double xp_percent = f32(100.0 + stats.inscription_xp * 100.0);
    const double per_minute = std::max(0.0, json::num(rates, "gold_per_minute"));
    const double gold = std::floor(per_minute * double(m) * gold_percent / 100.0);
    // Saturates at the int64 limit instead of wrapping; `XP_CAP` is passed on to `exp_amount`
    // below for the final amount.
    const int64_t base = times(whole_rate(json::num(rates, "xp_per_minute")), m, INT64_MAX);
    Dict r;
    // Positive infinity means the product overflowed and pays the cap; any other value that is not
    // finite pays 0.
    r["gold"] = std::isfinite(gold) ? std::clamp(gold, 0.0, GameState::GOLD_CAP)
                                    : (gold > 0 ? GameState::GOLD_CAP : 0.0);
    r["xp"] = reference_math::exp_amount(base, xp_percent, XP_CAP);
    return r;
}

// Moves the time since the player was last present into `offline_pending`, then advances
// `last_seen`. Nothing reaches the wallets here: `claim_offline` does that. Both changes go into
// one save, and a failed save restores both, so the same absence can be counted again on the next
// call. With auto-save off the changes stay in memory and the call still succeeds.
Dict GameEconomy::prepare_offline(int64_t now_in) {
    if (game().state().empty()) {
        Dict r;
        r["ok"] = false;
        r["message"] = "No save found.";
        return r;
    }
    const int64_t now = now_or_clock(game(), now_in);
    game().saver().join_reward_save();
    game().part<RegionalEssence>().ensure(game().state());
    // Copied after `ensure`, so restoring it on a failed save keeps the essence record that was
    // just ensured.
    Dict previous = game().state();

    const Dict &essence = json::rec(game().state(), "regional_essence");
    // The latest sign of presence wins. With `last_seen` 1,000, a foreground stamp of 4,000 and
    // now 5,000, the time away is 1,000 seconds, not 4,000. A missing `last_seen` reads as now and
    // earns nothing.
    int64_t last = std::max({json::whole(game().state(), "last_seen", now),
                             json::whole(essence, "offline_anchor"), _foreground_presence_anchor()});
    last = std::clamp<int64_t>(last, -TIME_BOUND, TIME_BOUND);
    // Tested before the floor below is applied, so it tells only whether the clock stands behind
    // the recorded marks.
    const bool clock_rollback = now < last;
    const int64_t floor =
        game().services().server_clock ? game().services().server_clock->offline_floor() : -1;
    // The floor is limited to `now`: it can shorten the time away to 0 but cannot put `last` in
    // the future.
    last = std::max(last, std::min(now, floor));
    const int64_t elapsed = std::max<int64_t>(0, now - last);

    if (elapsed >= MIN_AWAY_SECONDS) {
        const int64_t cap = _offline_cap_seconds();
        const Dict pending_before = json::rec(game().state(), "offline_pending");
        const int64_t pending_seconds =
            std::clamp<int64_t>(json::whole(pending_before, "seconds"), 0, cap + OFFLINE_MAIL_SECONDS_MAX);
        const int64_t seconds = reference_math::offline_seconds(elapsed, cap, pending_seconds);
        // Only full minutes earn gold, xp, cubes, dice and diamonds: 400 counted seconds pay for 6
        // minutes. The essence accrual gets the seconds themselves.
        const int64_t m = seconds / 60;
        const Dict rates = offline_rates();
        Earned e = earned_over(offline_loot(m, rates), rates, m);

        // Blessings still running when the player left pay their share of the time they covered.
        const double start = double(last), span = double(seconds);
        // The factor is applied to the whole span's amount and rounded down again. Dice and
        // diamonds have no such factor.
        e.gold = std::floor(e.gold * ad_items::offline_factor(game().state(), "gold", start, span));
        e.xp = json::saturate_int64(
            std::floor(double(e.xp) * ad_items::offline_factor(game().state(), "xp", start, span)));
        e.cubes = json::saturate_int64(
            std::floor(double(e.cubes) * ad_items::offline_factor(game().state(), "cube", start, span)));
        // Bounded again, since the factor may have lifted gold past the cap that `offline_loot`
        // kept.
        e.gold = std::isfinite(e.gold) ? std::min(e.gold, GameState::GOLD_CAP) : GameState::GOLD_CAP;

        // Works on the live state, so a failed save takes the accrual back together with the
        // pending record. `last` is the adjusted mark, the same start the blessings use.
        e.pale = json::whole(
            game().part<RegionalEssence>().accrue_offline(game().state().edit(), now, last, seconds),
            "amount");

        const bool essence_open = game().part<RegionalEssence>().unlocked(game().state(), "offline");
        // An absence that earned nothing is still recorded when essence is open or earnings are
        // already pending, so its seconds count. Otherwise no record is made, and a claim finds
        // nothing to pay.
        if (e.any() || (seconds > 0 && essence_open) || !pending_before.empty()) {
            Dict pending = pending_before;
            add_earned(pending, e);
            pending["seconds"] = std::min(pending_seconds + seconds, cap + OFFLINE_MAIL_SECONDS_MAX);
            copy_rate_fields(pending, rates);
            game().state()["offline_pending"] = std::move(pending);
        }
    }
    // Does not move back with the clock. If `last` is 5,000 and now 3,000, 5,000 stays; at 5,500
    // only 500 seconds count, not the 2,500 since the clock was turned back.
    game().state()["last_seen"] = std::max(now, last);

    if (game().auto_save_enabled()) {
        // The save clock stays where the offline step put it: the time away was just counted up to it.
        if (!json::flag(game().save_game(false), "ok")) {
            // Memory must match the disk again: with the new `last_seen` kept, a retry would see
            // no time away.
            game().state() = std::move(previous);
            game().saver().discard_failed_save_temp();
            Dict r;
            r["ok"] = false;
            r["message"] = NOT_SAVED;
            return r;
        }
    }
    Dict r;
    r["ok"] = true;
    r["message"] = "";
    r["pending"] = json::rec(game().state(), "offline_pending");
    r["clock_rollback"] = clock_rollback;
    return r;
}

// Adds the earnings of 1 to 24 hours to the pending record; 0 or fewer hours count as 1. It leaves
// `last_seen` alone, applies no blessing and does not save, so the caller must get the change to
// disk.
Dict GameEconomy::grant_offline_hours(int64_t hours) {
    Dict r;
    if (game().state().empty()) {
        r["ok"] = false;
        return r;
    }
    const int64_t seconds = std::clamp<int64_t>(hours, 1, 24) * 3'600;
    const int64_t m = seconds / 60;
    const Dict rates = offline_rates();
    Earned e = earned_over(offline_loot(m, rates), rates, m);
    Dict &pending = json::rec_mut(game().state(), "offline_pending");
    add_earned(pending, e);
    const int64_t most = _offline_cap_seconds() + OFFLINE_MAIL_SECONDS_MAX;
    const int64_t held = std::clamp<int64_t>(json::whole(pending, "seconds"), 0, most);
    // Only the counted seconds stop at `most`; the amounts above were added for all the granted
    // hours.
    pending["seconds"] = std::min(held + seconds, most);
    copy_rate_fields(pending, rates);
    game().changed().emit();
    r["ok"] = true;
    r["seconds"] = seconds;
    return r;
}

// Empty for a game without a save path, which both presence methods treat as having no presence
// file.
std::string GameEconomy::_presence_path() const {
    return game().save_path().empty() ? std::string() : SavePaths(game().save_path()).active();
}

// Gives the last recorded moment of play, or 0 when there is none to use: no file access, an
// unreadable or malformed file, or a damaged stamp. As the caller takes the latest of several
// marks, 0 simply drops out there.
int64_t GameEconomy::_foreground_presence_anchor() const {
    if (game().state().empty())
        return 0;
    const std::string id = json::text(json::rec(game().state(), "player_profile"), "local_profile_id");
    const std::string path = _presence_path();
    if (id.empty() || path.empty() || !game().services().files)
        return 0;
    const auto text = game().services().files->read_text(path);
    if (!text)
        return 0;
    const json::Parsed parsed = json::parse(*text);
    const Dict *doc = parsed.ok() ? parsed.value.if_object() : nullptr;
    // The stamp counts only for the profile that wrote it, so a file left by another character
    // does not cut this one's time away.
    if (!doc || json::text(*doc, "profile_id") != id)
        return 0;
    const Value *stamp = doc->if_contains("last_foreground");
    const auto t = stamp ? json::number_of(*stamp) : std::nullopt;
    // A stamp past any real clock would block time away for good: read it as damaged.
    if (!t || !std::isfinite(*t) || std::floor(*t) != *t || std::abs(*t) > 1e15)
        return 0;
    // The checks above leave a whole number within 1e15, which the cast keeps exactly. Times
    // before 1970 become 0.
    return std::max<int64_t>(0, int64_t(*t));
}

// Records that the player is present now, for `_foreground_presence_anchor` to read later. It
// returns false without writing when auto-save is off, the session is read-only, or the profile
// id, path or file access is lacking.
bool GameEconomy::record_foreground_presence(int64_t now_in) {
    const std::string id = json::text(json::rec(game().state(), "player_profile"), "local_profile_id");
    const std::string path = _presence_path();
    if (!game().auto_save_enabled() || game().state().empty() || id.empty() || path.empty() ||
        !game().services().files || game().read_only_session())
        return false;
    // The stamp does not go back: if the clock was turned back, the later time already in the file
    // is written again.
    const int64_t stamp = std::max(now_or_clock(game(), now_in), _foreground_presence_anchor());
    Dict doc;
    doc["profile_id"] = id;
    doc["last_foreground"] = stamp;
    const json::Printed printed = json::print_sorted(doc);
    FileSystem &files = *game().services().files;
    const std::string tmp = SavePaths(game().save_path()).active_tmp();
    // The file is read back before it replaces the old one, so a torn write never becomes the anchor.
    const auto verified = [&] {
        const auto back = files.read_text(tmp);
        return back && *back == printed.text;
    };
    // The order matters: the rename comes last, after the read-back matches. If any step fails,
    // the old file stays as the anchor and the temporary one is removed.
    if (!printed.ok() || !files.write_text(tmp, printed.text) || !verified() || !files.rename(tmp, path)) {
        if (files.exists(tmp))
            files.remove(tmp);
        return false;
    }
    return true;
}

// Pays the pending record into the wallets, empties it and saves, all against one copy of the
// state. If the save fails that copy comes back, so the earnings are pending again and can be
// claimed later.
Dict GameEconomy::claim_offline(int64_t bonus_percent) {
    // A copy, since the record in the state is emptied below while its seconds and labels are
    // still needed for the report.
    const Dict pending = json::rec(game().state(), "offline_pending");
    if (game().state().empty() || pending.empty())
        return game().result(false, "No offline earnings to claim.");
    // Tighter than the limit in `offline_reward::amounts`: a claim pays at most 65 × 200 / 100 =
    // 130 %.
    const int64_t bonus = std::clamp<int64_t>(bonus_percent, 0, 100);
    const Dict paid = offline_reward::amounts(pending, bonus);

    game().saver().join_reward_save();
    Dict previous = game().state();
    // Gold and ash iron are read before and after the payment, so the reward reports the change in
    // the balance rather than the amount asked for.
    const double gold_before = json::num(game().state(), "gold");
    const int64_t iron_before = json::whole(game().state(), "ash_iron");
    const double xp_before = json::num(game().state(), "xp");
    add_currency(json::num(paid, "gold"), double(json::whole(paid, "ash_iron")));
    add_xp(double(json::whole(paid, "xp")));

    // A bare record here would fail the collection's check and make the claim unsaveable.
    game().part<EquipmentCollection>().ensure(game().state());
    Dict &collection = game().state()["equipment_collection"].get_object();
    // Added in 128 bits from a bounded balance, then held at the cap; cubes above it are dropped.
    collection["cubes"] = clamp_to(static_cast<__int128>(std::clamp<int64_t>(json::whole(collection, "cubes"),
                                                                             0, GameState::CURRENCY_CAP)) +
                                       json::whole(paid, "cubes"),
                                   GameState::CURRENCY_CAP);
    // Dice go through the economy hook instead of a wallet here, and what it returns is reported
    // as `dice`.
    const int64_t sigils = shipped_economy_hooks().offline_sigils(game(), json::whole(paid, "dice"));
    Dict &wallets = json::rec_mut(game().state(), "wallets");
    const int64_t diamonds_before =
        std::clamp<int64_t>(json::whole(wallets, "diamond"), 0, GameState::CURRENCY_CAP);
    wallets["diamond"] = clamp_to(static_cast<__int128>(diamonds_before) + json::whole(paid, "diamonds"),
                                  GameState::CURRENCY_CAP);
    // What really fitted: with 1,000 left below the cap and 5,000 paid, this is 1,000, and both
    // the analytics and the reward show that figure.
    const int64_t diamonds = json::whole(wallets, "diamond") - diamonds_before;
    if (const int64_t pale = json::whole(paid, "essence_pale"); pale > 0) {
        game().part<RegionalEssence>().ensure(game().state());
        Dict &essence = game().state()["regional_essence"].get_object();
        Dict &purse = json::rec_mut(essence, "wallet");
        purse["essence_pale"] = clamp_to(static_cast<__int128>(json::whole(purse, "essence_pale")) + pale,
                                         GameState::CURRENCY_CAP);
        // The revision goes up together with the wallet, and only when some essence was paid.
        essence["revision"] = json::whole(essence, "revision") + 1;
    }
    // Emptied before the save, so the payment and the cleared record reach the disk together. The
    // empty record also makes a second claim stop at the check at the top.
    game().state()["offline_pending"] = Dict{};

    if (game().auto_save_enabled() && !json::flag(game().save_game(true), "ok")) {
        game().state() = std::move(previous);
        game().saver().discard_failed_save_temp();
        return game().result(false, CLAIM_NOT_SAVED);
    }
    // Reported only once the claim is on disk.
    game().analytics().earn("diamond", diamonds, "offline");
    game().analytics().offline_claimed(json::whole(pending, "seconds"), bonus);

    // Starts from the computed amounts and replaces those measured above. Cubes and pale essence
    // are not replaced, so they show the amount paid even where a cap cut it.
    Dict reward = paid;
    reward["gold"] = json::num(game().state(), "gold") - gold_before;
    reward["ash_iron"] = json::whole(game().state(), "ash_iron") - iron_before;
    reward["xp"] = json::num(game().state(), "xp") - xp_before;
    reward["diamonds"] = diamonds;
    reward["dice"] = sigils;
    reward["bonus_percent"] = bonus;
    for (const char *key : {"seconds", "source", "stage", "formula_revision"})
        if (const Value *v = pending.if_contains(key))
            reward[key] = *v;
    // The cubes fill the Soul Splinters place. Diamonds and dice are not in the text, only in
    // `reward`.
    const std::string message = fill("Offline earnings claimed%s · +%s Gold · +%s Soul Splinters · +%s EXP",
                                     {bonus > 0 ? fill(" (+%d%%)", {bonus}) : std::string(),
                                      BigNumber::short_text(json::num(reward, "gold")),
                                      BigNumber::short_text(double(json::whole(paid, "cubes"))),
                                      BigNumber::short_text(json::num(reward, "xp"))});
    Dict extra;
    extra["reward"] = std::move(reward);
    return game().result(true, message, extra);
}
