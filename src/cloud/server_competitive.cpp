/*
 * Answers the arena and world boss functions of the emulated server. Each call builds a `Scene`,
 * passes its refusal checks, then reads and writes its records in one transaction. The arena
 * functions share the caller's state record through `comp_arena_run`: publishing writes this
 * week's fighter row, `arena_opponents` needs that row and stores an offer, and `arena_fight` uses
 * the offer up. The world boss works in two phases, a start that books an attempt id and a finish
 * that reports its damage. A refusal inside a transaction travels through `Verdict`, while a plain
 * false with no status is answered as INTERNAL.
 */
#include "cloud/server_competitive.h"

#include "base/log.h"
#include "cloud/arena_client.h"
#include "cloud/cloud_text.h"
#include "cloud/server_documents.h"
#include "cloud/server_emulation.h"
#include "cloud/server_functions.h"
#include "cloud/social_rules.h"

#include <algorithm>
#include <cmath>

namespace server_competitive {

namespace {

using server_functions::answered;
using server_functions::refused;

// What every function reads first: the time, the day and week keys and the caller's paths.
struct Scene {
    // Members are initialised in the order declared here, and that order matters: `t` gives
    // `today` and `week`, and `week` goes into `fighter_path`. The time is taken once, so a call
    // that runs across midnight keeps one day and one week throughout.
    Mock &m;
    ServerStore &s;
    int64_t t;
    std::string today, week;
    std::string state_path, fighter_path;

    explicit Scene(Mock &device)
        : m(device), s(device.store()), t(server_functions::server_seconds(device)),
          today(social_rules::istanbul_day(t)), week(social_rules::istanbul_week(t)),
          state_path("users/" + device.uid + "/server/arena"),
          fighter_path("arena/" + week + "/players/" + device.uid) {}
};

// A refusal decided inside a transaction rolls it back and is answered as is.
struct Verdict {
    std::string status;
    // Returns false so that a transaction body can write `return verdict.refuse(...)` and both
    // roll back and record the reason.
    bool refuse(std::string_view why) {
        status = why;
        return false;
    }
};

Dict comp_outcome(Scene &sc, std::string_view function, bool committed, const Verdict &verdict, Dict data) {
    // The verdict is looked at first because a refusal also leaves the transaction uncommitted.
    // The other order would log it and answer INTERNAL.
    if (!verdict.status.empty())
        return refused(verdict.status);
    if (!committed) {
        log_line::warn("MORVANE_SERVER", std::string(function) + " not answered: " + sc.s.last_error());
        return refused("INTERNAL");
    }
    return answered(std::move(data));
}

// Missing counters read as 0 and negative ones are raised to 0, so sums built on them start from a
// valid count.
int64_t comp_whole(const Dict &d, std::string_view key) {
    return std::max<int64_t>(0, json::whole(d, key, 0));
}

// The refusals every arena function starts with; "" when the caller may play.
std::string comp_arena_gate(Scene &sc) {
    // A false flag can mean the feature is off or that it could not be read; `last_error` tells
    // the two apart. The empty name below is handled the same way.
    if (!server_functions::feature_on(sc.s, "arena"))
        return sc.s.last_error().empty() ? "UNIMPLEMENTED" : "INTERNAL";
    const Dict state = sc.s.get("users/" + sc.m.uid + "/server/state").value_or(Dict{});
    if (!sc.s.last_error().empty())
        return "INTERNAL";
    if (json::whole(state, "strikes", 0) >= server_emulation::UNTRUSTED_STRIKES)
        return "PERMISSION_DENIED";
    if (sc.m.profile_name().empty())
        return sc.s.last_error().empty() ? "FAILED_PRECONDITION" : "INTERNAL";
    return "";
}

// The caller's arena state, rolled into this week: a new week halves the points and drops the offer.
std::optional<Dict> comp_arena_state(Scene &sc) {
    Dict state = sc.s.get(sc.state_path).value_or(Dict{});
    if (!sc.s.last_error().empty())
        return std::nullopt;
    // A first visit has no week and takes this path too, starting at 0 points. The halving rounds
    // down, 101 to 50, and happens once however many weeks were missed. Coins, purchases and the
    // day counters are left as they are. The caller has to store the state for the roll to last.
    if (json::text(state, "week") != sc.week) {
        state["week"] = sc.week;
        state["points"] = comp_whole(state, "points") / 2;
        state["offer"] = nullptr;
    }
    return state;
}

// Runs `body(state, verdict, out)` in one transaction over the caller's arena state, rolled into this
// week; a refusal it decides rolls the transaction back and is answered as is.
template <class Body> Dict comp_arena_run(Scene &sc, std::string_view function, Body &&body) {
    Dict out;
    Verdict verdict;
    // `out` is filled by the body but reaches the caller only if the transaction commits. The
    // verdict is cleared on entry so that a run does not start with an older refusal. An
    // unreadable state ends the run with no status, which becomes INTERNAL.
    const bool stored = sc.s.transaction([&] {
        verdict = {};
        std::optional<Dict> state = comp_arena_state(sc);
        return state && body(*state, verdict, out);
    });
    return comp_outcome(sc, function, stored, verdict, std::move(out));
}

// `used` and `ad` of the state, each counted only on its own day.
struct Fights {
    int64_t left = 0;
    bool ad_ready = false;
};
Fights comp_fights(const Dict &state, std::string_view today) {
    // Wraps the shared client rule, so the count shown and the count enforced in `arena_fight`
    // come from the same function. A negative remainder is shown as 0.
    const arena_client::FightsLeft f = arena_client::fights_left(state, today);
    return Fights{std::max<int64_t>(0, f.left), f.ad_ready};
}

// Rebuilds the look from three known fields, so extra ones in a stored row are not passed on. A
// gender other than "male" becomes "female", and a garb of 250 becomes 50.
Dict comp_look(const Dict &look) {
    return Dict{{"gender", json::text(look, "gender") == "male" ? "male" : "female"},
                {"garb", std::max<int64_t>(0, json::whole(look, "garb", 0)) % 100},
                {"weapon", json::text(look, "weapon")}};
}

// Null for a missing field or one that is not an object, which lets `arena_publish` refuse the
// request instead of working with an empty fighter.
const Dict *comp_record(const Dict &d, std::string_view key) {
    const Value *v = d.if_contains(key);
    return v && v->is_object() ? &v->get_object() : nullptr;
}

} // namespace

bool attempt_id_ok(std::string_view id) {
    return cloud_text::plain_id(id, ATTEMPT_ID_MIN, ATTEMPT_ID_MAX);
}

Dict arena_publish(Mock &device, const Dict &data) {
    Scene sc(device);
    if (const std::string why = comp_arena_gate(sc); !why.empty())
        return refused(why);
    // Both the attacking and the defending fighter must be present and valid; one alone is not
    // stored.
    const Dict *atk = comp_record(data, "atk"), *def = comp_record(data, "def");
    if (!atk || !def || !arena_client::fighter_error(*atk).empty() ||
        !arena_client::fighter_error(*def).empty())
        return refused("INVALID_ARGUMENT");
    // Ratings are worked out here from the fighters themselves; a rating sent by the client is not
    // read. The finite check keeps NaN and infinity out of the stored row.
    const double rating_atk = arena_client::rating(*atk), rating_def = arena_client::rating(*def);
    if (!std::isfinite(rating_atk) || !std::isfinite(rating_def))
        return refused("INVALID_ARGUMENT");
    const Dict &given = json::rec(data, "look");
    Dict look{{"gender", json::text(given, "gender") == "male" ? "male" : "female"}};
    const int64_t garb = json::saturate_int64(std::floor(json::finite_of(given, "garb").value_or(0.0)));
    // The double remainder brings negative numbers into 0 to 99 as well: -1 gives -1 + 100 = 99,
    // and 250 gives 50.
    look["garb"] = ((garb % 100) + 100) % 100;
    look["weapon"] = json::text(given, "weapon");
    const std::string name = device.profile_name();
    return comp_arena_run(sc, "arenaPublish", [&](Dict &state, Verdict &, Dict &out) {
        const int64_t points = comp_whole(state, "points");
        out = Dict{
            {"rating_atk", rating_atk}, {"rating_def", rating_def}, {"clamped", false}, {"points", points}};
        // The state is stored although publishing changes none of its fields, because the roll
        // into a new week may have. The same points then go to the fighter row, where other
        // players' band search reads them. That row is merged, not put, as `arena_fight` also
        // writes fields to it.
        return sc.s.put(sc.state_path, state) &&
               sc.s.merge(sc.fighter_path, Dict{{"name", name},
                                                {"points", points},
                                                {"atk", *atk},
                                                {"def", *def},
                                                {"rating_atk", rating_atk},
                                                {"rating_def", rating_def},
                                                {"look", look},
                                                {"updated_at", device.now()}});
    });
}

Dict arena_opponents(Mock &device, const Dict &) {
    Scene sc(device);
    if (const std::string why = comp_arena_gate(sc); !why.empty())
        return refused(why);
    return comp_arena_run(sc, "arenaOpponents", [&](Dict &state, Verdict &verdict, Dict &out) {
        const std::optional<Dict> me = sc.s.get(sc.fighter_path);
        if (!sc.s.last_error().empty())
            return false;
        // The fighter's path contains the week, so a player has to publish again in each new week
        // before asking for opponents.
        if (!me)
            return verdict.refuse("FAILED_PRECONDITION");
        const int64_t points = comp_whole(state, "points");
        const std::vector<Dict> pool = sc.s.rows("arena/" + sc.week + "/players");
        if (!sc.s.last_error().empty())
            return false;
        static constexpr std::string_view BANDS[] = {"weaker", "equal", "stronger"};
        List offer, shown;
        for (int64_t i = 0; i < 3; ++i) {
            const std::string_view band = BANDS[i];
            // Takes the first matching row in the order the store returns them, leaving out the
            // caller. Bands compare points, not ratings.
            const auto found = std::find_if(pool.begin(), pool.end(), [&](const Dict &row) {
                return json::text(row, "_id") != device.uid &&
                       arena_client::band_of(double(points), double(comp_whole(row, "points"))) == band;
            });
            Dict entry;
            if (found != pool.end()) {
                entry = Dict{{"id", json::text(*found, "_id")},
                             {"name", json::text(*found, "name")},
                             {"look", comp_look(json::rec(*found, "look"))},
                             {"points", comp_whole(*found, "points")},
                             {"band", band},
                             {"rating", json::num(*found, "rating_def", 0)},
                             {"bot", false}};
                // The copy goes into `shown` before `entry` is moved into `offer`; the other order
                // would show an emptied entry.
                shown.push_back(entry);
                offer.push_back(std::move(entry));
                continue;
            }
            // No player fits the band, so a bot is made from the caller's own attacking fighter.
            // The slot number shifts the seed, giving each of the three places its own.
            const arena_client::Bot bot = arena_client::bot_for(
                sc.t + i * BOT_SEED_STEP, arena_client::read_snapshot(json::rec(*me, "atk")), band);
            Dict snap = arena_client::to_json(bot.snap);
            // The time and slot make the id distinct within the offer. At time 1000, slot 2 gives
            // "bot_1000_2".
            entry = Dict{{"id", "bot_" + std::to_string(sc.t) + "_" + std::to_string(i)},
                         {"name", bot.name},
                         {"look", Dict{{"gender", i == 1 ? "male" : "female"}, {"garb", 0}, {"weapon", ""}}},
                         {"points", std::max<int64_t>(0, points + bot.points_offset)},
                         {"band", band},
                         {"rating", arena_client::rating(snap)},
                         {"bot", true}};
            // Shown before the snapshot is added: the reply carries the bot's rating, while the
            // stored offer also holds the fighter that `arena_fight` will need.
            shown.push_back(entry);
            entry["snap"] = std::move(snap);
            offer.push_back(std::move(entry));
        }
        // Replaces any earlier offer, so ids from an older list stop working unless they appear
        // again. Week and time are stored because `arena_fight` checks both.
        state["offer"] = Dict{{"week", sc.week}, {"at", sc.t}, {"list", std::move(offer)}};
        if (!sc.s.put(sc.state_path, state))
            return false;
        const Fights f = comp_fights(state, sc.today);
        out = Dict{{"offer", std::move(shown)},
                   {"points", points},
                   {"coins", comp_whole(state, "coins")},
                   {"left", f.left},
                   {"ad_ready", f.ad_ready},
                   {"week", sc.week}};
        return true;
    });
}

Dict arena_fight(Mock &device, const Dict &data) {
    Scene sc(device);
    if (const std::string why = comp_arena_gate(sc); !why.empty())
        return refused(why);
    const std::string target = json::text(data, "target");
    const bool ad_asked = json::flag(data, "ad");
    // Both settings are read before the transaction, and each has a fallback: the default lifetime
    // for the offer and the current time for the seed.
    const int64_t offer_s = server_functions::key_whole(sc.s, ARENA_OFFER_S, OFFER_DEFAULT_S);
    const int64_t seed = server_functions::key_whole(sc.s, ARENA_SEED, sc.t);
    return comp_arena_run(sc, "arenaFight", [&](Dict &state, Verdict &verdict, Dict &out) {
        std::optional<Dict> me = sc.s.get(sc.fighter_path);
        if (!sc.s.last_error().empty())
            return false;
        if (!me)
            return verdict.refuse("FAILED_PRECONDITION");
        const Dict &offer = json::rec(state, "offer");
        // The age must be below the limit: with a lifetime of 600 seconds, an offer aged 599 can
        // be fought and one aged 600 cannot. An offer from last week is dead whatever its age.
        const bool live =
            json::text(offer, "week") == sc.week && sc.t - json::whole(offer, "at", 0) < offer_s;
        // A copy: the state's offer is cleared below.
        std::optional<Dict> opponent;
        // The target is looked up in the stored offer, so band, name and bot fighter come from the
        // server's copy and the request supplies just an id. An unknown id and an expired offer
        // both end in ABORTED.
        if (live)
            for (const Value &v : json::list(offer, "list"))
                if (v.is_object() && !target.empty() && json::text(v.get_object(), "id") == target) {
                    opponent = v.get_object();
                    break;
                }
        if (!opponent)
            return verdict.refuse("ABORTED");

        // The counters belong to the stored day. On another day both restart from 0, and they are
        // written back together with the new date.
        const bool on_today = json::text(state, "day") == sc.today;
        const int64_t used = on_today ? comp_whole(state, "used") : 0;
        int64_t ad = on_today ? comp_whole(state, "ad") : 0;
        const Fights before = comp_fights(state, sc.today);
        // An ad is used up only when no free fight is left. A request that sets `ad` while free
        // fights remain is treated as a normal fight and leaves the ad available.
        if (before.left <= 0) {
            if (!ad_asked || !before.ad_ready || ad >= arena_client::AD_FIGHTS)
                return verdict.refuse("RESOURCE_EXHAUSTED");
            ++ad;
        }

        Dict defender;
        if (json::flag(*opponent, "bot")) {
            // A bot fights with the snapshot kept in the offer. A player's defence is read from
            // this week's row now, so one republished after the offer was made is the one that
            // fights.
            defender = json::rec(*opponent, "snap");
        } else {
            const std::string id = json::text(*opponent, "id");
            if (server_documents::id_ok(id)) {
                const std::optional<Dict> them = sc.s.get("arena/" + sc.week + "/players/" + id);
                if (!sc.s.last_error().empty())
                    return false;
                if (them)
                    defender = json::rec(*them, "def");
            }
        }
        // Covers a player whose row or defence is gone. Refusing here keeps the attempt and the
        // offer, since the state has not been stored yet.
        if (defender.empty())
            return verdict.refuse("ABORTED");

        const arena_client::Snapshot attacker = arena_client::read_snapshot(json::rec(*me, "atk"));
        const arena_client::Snapshot guard = arena_client::read_snapshot(defender);
        // The server runs the fight itself and sends the log with the result; the request has no
        // say in who won.
        const arena_client::FightLog fight = arena_client::simulate(attacker, guard, seed);
        const bool won = fight.winner == 'a';
        const std::string band = json::text(*opponent, "band");
        const int64_t old_points = comp_whole(state, "points");
        // The new total depends on the outcome and on the band stored in the offer, not on the
        // opponent's points at this moment. The old total is kept for the `delta` in the reply.
        const int64_t points = arena_client::points_after(old_points, won, band);
        const int64_t gained = won ? arena_client::WIN_COINS : arena_client::LOSS_COINS;
        const int64_t coins = comp_whole(state, "coins") + gained;
        state["points"] = points;
        state["coins"] = coins;
        state["day"] = sc.today;
        // An ad fight raises `used` as well as `ad`, so both counts have to be read together, as
        // `comp_fights` does.
        state["used"] = used + 1;
        state["ad"] = ad;
        // An offer serves one fight. A repeated request then finds no offer and is answered
        // ABORTED instead of being paid twice.
        state["offer"] = nullptr;
        state["fought"] = true;
        // State and fighter row change in the same transaction, so the points used for matching
        // stay equal to the player's own.
        if (!sc.s.put(sc.state_path, state) ||
            !sc.s.merge(sc.fighter_path, Dict{{"points", points}, {"fought", true}}))
            return false;
        const Fights after = comp_fights(state, sc.today);
        out = Dict{
            {"won", won},
            {"band", band},
            {"points", points},
            {"delta", points - old_points},
            {"coins", coins},
            {"coins_gained", gained},
            {"left", after.left},
            {"ad_ready", after.ad_ready},
            {"log", arena_client::to_json(fight)},
            {"me",
             Dict{{"name", json::text(*me, "name")}, {"look", json::rec(*me, "look")}, {"hp", attacker.hp}}},
            {"them", Dict{{"name", json::text(*opponent, "name")},
                          {"look", json::rec(*opponent, "look")},
                          {"hp", guard.hp}}}};
        return true;
    });
}

Dict arena_shop_buy(Mock &device, const Dict &data) {
    Scene sc(device);
    if (const std::string why = comp_arena_gate(sc); !why.empty())
        return refused(why);
    const std::string id = json::text(data, "item");
    const arena_client::ShopRow *item = arena_client::shop_item(id);
    return comp_arena_run(sc, "arenaShopBuy", [&](Dict &state, Verdict &verdict, Dict &out) {
        // The lookup gives null for an unknown item, so this test has to come before the first use
        // of `item`.
        if (!item)
            return verdict.refuse("FAILED_PRECONDITION");
        const int64_t price = item->price;
        const int64_t coins = comp_whole(state, "coins");
        const std::string cosmetic(item->cosmetic);
        List owned = json::list(state, "owned");
        // A cosmetic can be owned once, whatever its weekly limit says. Items without one skip
        // this test.
        const bool has = !cosmetic.empty() && std::any_of(owned.begin(), owned.end(), [&](const Value &v) {
            return v.is_string() && v.get_string() == cosmetic;
        });
        const Dict week_counts = json::rec(json::rec(state, "bought"), sc.week);
        const int64_t count = comp_whole(week_counts, id);
        // A balance equal to the price is enough and leaves 0. The weekly limit compares the
        // purchases already made, so with a limit of 3 the third passes and the fourth is refused.
        if (coins < price || has || count >= item->weekly)
            return verdict.refuse("FAILED_PRECONDITION");
        const int64_t n = count + 1;
        if (!cosmetic.empty())
            owned.emplace_back(cosmetic);
        Dict counts = week_counts;
        counts[id] = n;
        // Writes a record holding this week alone, so counts of earlier weeks drop out and the
        // state does not grow with each week.
        state["bought"] = Dict{{sc.week, std::move(counts)}};
        state["coins"] = coins - price;
        state["owned"] = owned;
        if (!sc.s.put(sc.state_path, state))
            return false;
        const std::string wallet(item->wallet);
        // A cosmetic is delivered through `owned`; wallet goods are sent as mail. An item that has
        // both gives the cosmetic and no mail.
        if (cosmetic.empty() && !wallet.empty()) {
            // The running number gives each purchase its own path: the second of an item in a week
            // ends in "_2", so it does not overwrite the first mail before it is collected.
            const std::string mail_path =
                "users/" + device.uid + "/mail/arena_shop_" + sc.week + "_" + id + "_" + std::to_string(n);
            const Dict mail{
                {"title", "Arena shop"}, {"wallet", wallet}, {"amount", item->amount > 0 ? item->amount : 1},
                {"kind", "arena_shop"},  {"week", sc.week},  {"created_at", device.now()}};
            // The mail is written in the same transaction as the coins, so a failure here takes
            // the payment back too.
            if (!sc.s.put(mail_path, mail))
                return false;
        }
        out = Dict{{"coins", coins - price}, {"bought", n}, {"owned", std::move(owned)}};
        return true;
    });
}

Dict world_boss_hit(Mock &device, const Dict &data) {
    Scene sc(device);
    if (!server_functions::feature_on(sc.s, "world_boss"))
        return refused(sc.s.last_error().empty() ? "UNIMPLEMENTED" : "INTERNAL");
    // The id ties a finish to its start and makes a repeated call harmless to the counts. It is
    // kept in the entry's lists, hence the check of its form before any use.
    const Value *attempt_v = data.if_contains("attempt");
    if (!attempt_v || !attempt_v->is_string() || !attempt_id_ok(attempt_v->get_string()))
        return refused("INVALID_ARGUMENT");
    const std::string attempt(attempt_v->get_string());
    // Any phase other than "finish" is handled as a start, and a start ignores `damage`.
    const bool finish = json::text(data, "phase") == "finish";
    double damage = 0.0;
    if (finish) {
        // A number the client asserts is checked before it is counted: never NaN, an infinity or text.
        const Value *given = data.if_contains("damage");
        const std::optional<double> n =
            given && json::is_number(*given) ? json::finite_of(given) : std::optional<double>();
        // Damage above the limit is refused, not cut down to it. A negative value becomes 0 on the
        // next line, and a fraction is floored, 12.9 to 12.
        if (!n || *n > MAX_REPORTED_DAMAGE)
            return refused("INVALID_ARGUMENT");
        damage = std::max(0.0, std::floor(*n));
    }
    const Dict state = sc.s.get("users/" + device.uid + "/server/state").value_or(Dict{});
    if (!sc.s.last_error().empty())
        return refused("INTERNAL");
    if (json::whole(state, "strikes", 0) >= server_emulation::UNTRUSTED_STRIKES)
        return refused("PERMISSION_DENIED");
    const std::string name = device.profile_name();
    if (name.empty())
        return refused(sc.s.last_error().empty() ? "FAILED_PRECONDITION" : "INTERNAL");

    std::string week = sc.week;
    // A fight begun just before the weekly close may finish after it. The week named by the client
    // is accepted when it equals the week of `FINISH_GRACE_S` seconds ago; any other value falls
    // back to the current week. A start is booked in the current week.
    if (finish && json::text(data, "week") == social_rules::istanbul_week(sc.t - FINISH_GRACE_S))
        week = social_rules::istanbul_week(sc.t - FINISH_GRACE_S);
    const std::string boss_path = "worldboss/" + week;
    const std::string entry_path = boss_path + "/entries/" + device.uid;
    const bool ad_asked = json::flag(data, "ad");
    std::optional<double> hp_key;
    // Used for a boss that has no record yet. Changing the key does not alter the health of a boss
    // already stored.
    if (const std::optional<Value> v = sc.s.key(WORLD_BOSS_HP))
        hp_key = json::finite_of(&*v);
    Dict out;
    Verdict verdict;
    const bool stored = sc.s.transaction([&] {
        verdict = {};
        const std::optional<Dict> found = sc.s.get(boss_path);
        Dict entry = sc.s.get(entry_path).value_or(Dict{});
        if (!sc.s.last_error().empty())
            return false;
        Dict boss = found.value_or(
            Dict{{"hp", hp_key.value_or(WORLD_BOSS_DEFAULT_HP)}, {"damage", 0.0}, {"participants", 0}});
        // Reads `entry` through a reference, so each call sees the lists as they stand at that
        // moment.
        auto holds = [&](std::string_view list) {
            const List &ids = json::list(entry, list);
            return std::any_of(ids.begin(), ids.end(),
                               [&](const Value &v) { return v.is_string() && v.get_string() == attempt; });
        };
        bool duplicate = false;
        double counted = 0.0;
        if (!finish) {
            // A start sent again, for instance after a lost reply, finds its id here and gets the
            // usual answer without using up another attempt.
            duplicate = holds("attempt_ids");
            if (!duplicate) {
                // Free attempts go first. After them one needs both the request's `ad` and a ready
                // ad, and is recorded in `ad_day` without raising `day_attempts`.
                if (social_rules::world_boss_attempts_left(entry, sc.t) <= 0) {
                    if (!ad_asked || !social_rules::world_boss_ad_ready(entry, sc.t))
                        return verdict.refuse("RESOURCE_EXHAUSTED");
                    entry["ad_day"] = sc.today;
                } else {
                    // Must be read before `day` is set below. Otherwise yesterday's count would
                    // pass for today's and shorten the new day.
                    const int64_t before =
                        json::text(entry, "day") == sc.today ? comp_whole(entry, "day_attempts") : 0;
                    entry["day_attempts"] = before + 1;
                }
                entry["day"] = sc.today;
                entry["name"] = name;
                entry["attempts"] = comp_whole(entry, "attempts") + 1;
                // The id goes into two lists: `attempt_ids` remembers it for repeated starts, and
                // `open` marks it as waiting for its finish.
                json::list_mut(entry, "attempt_ids").emplace_back(attempt);
                json::list_mut(entry, "open").emplace_back(attempt);
            }
        } else {
            duplicate = holds("done");
            if (!duplicate) {
                // A finish needs a start in the same week's entry, so an id that was not booked
                // there adds no damage.
                if (!holds("open"))
                    return verdict.refuse("ABORTED");
                const double total = std::max(0.0, json::finite_of(entry, "total").value_or(0.0));
                // Tested against the total before this hit is added. A player with hits of 0, 500
                // and 300 is counted once, at the 500.
                if (total <= 0.0 && damage > 0.0)
                    boss["participants"] = comp_whole(boss, "participants") + 1;
                // Moving the id from `open` to `done` lets each attempt count once; a second
                // finish stops at the test above.
                List &open = json::list_mut(entry, "open");
                open.erase(std::remove_if(
                               open.begin(), open.end(),
                               [&](const Value &v) { return v.is_string() && v.get_string() == attempt; }),
                           open.end());
                json::list_mut(entry, "done").emplace_back(attempt);
                entry["total"] = total + damage;
                // The boss keeps the summed damage apart from its `hp`, which is not lowered here.
                // It is written with the player's entry in one transaction, so the boss's sum and
                // the player's total rise together.
                boss["damage"] = std::max(0.0, json::finite_of(boss, "damage").value_or(0.0)) + damage;
                entry["best"] = std::max(std::max(0.0, json::finite_of(entry, "best").value_or(0.0)), damage);
                counted = damage;
            }
        }
        // A duplicate writes nothing and still gets a full reply.
        if (!duplicate && (!sc.s.put(entry_path, entry) || !sc.s.put(boss_path, boss)))
            return false;
        // For a start or a duplicate `damage` is 0, while `total`, `best` and the boss's figures
        // show the current standing. A client that lost the first reply can catch up from these.
        out = Dict{{"week", week},
                   {"damage", counted},
                   {"total", json::finite_of(entry, "total").value_or(0.0)},
                   {"best", json::finite_of(entry, "best").value_or(0.0)},
                   {"attempts_left", social_rules::world_boss_attempts_left(entry, sc.t)},
                   {"hp", json::finite_of(boss, "hp").value_or(WORLD_BOSS_DEFAULT_HP)},
                   {"boss_damage", json::finite_of(boss, "damage").value_or(0.0)}};
        if (duplicate)
            out["duplicate"] = true;
        return true;
    });
    return comp_outcome(sc, "worldBossHit", stored, verdict, std::move(out));
}

} // namespace server_competitive
