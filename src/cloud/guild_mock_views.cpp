// The views the guild answers carry, built from the stored documents at one moment.

#include "cloud/guild_mock.h"
#include "cloud/guild_mock_ops.h"
#include "cloud/guild_rules.h"
#include "cloud/social_rules.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace guild_mock {

namespace {

// Turns stored guild and member documents into the records that answers carry, and works out how
// many diamonds a player can still spend. Nothing here writes to the store or changes its inputs,
// so a caller has to pass documents that already hold the changes of the running op. Members are
// collected as rows, sorted by rules that end in the uid so that ties come out the same way each
// time, and then moved into the answer. Counters tied to a day, a week or a shop period are
// compared with the passed time, so a stale counter reads as unused without having been reset.
int gm_role_order(std::string_view role) {
    return role == "leader" ? 0 : role == "vice" ? 1 : 2;
}

} // namespace

// The level, the EXP still needed and the member cap are worked out from the stored `exp`; the
// guild's stored `level` field plays no part. A `uid` that is not in the member list still gets a
// view, with an empty role and no applications.
Dict guild_view(std::string_view gid, const Dict &guild, std::string_view uid, double t, bool beast_on) {
    const guild_rules::Level lv = guild_rules::level_of(json::num(guild, "exp", 0));
    const Dict &members = json::rec(guild, "members");
    std::vector<Dict> rows;
    for (const auto &e : members) {
        if (!e.value().is_object())
            continue;
        const Dict &m = e.value().get_object();
        rows.push_back(Dict{{"uid", e.key()},
                            {"name", json::text(m, "name")},
                            {"role", json::text(m, "role", "member")},
                            {"contrib", std::max<int64_t>(0, json::whole(m, "contrib", 0))},
                            {"last_seen", json::num(m, "last_seen", 0)},
                            {"power", json::num(m, "power", 0)},
                            {"stage", json::whole(m, "stage", 0)},
                            {"rank", json::whole(m, "rank", -1)}});
    }
    // Leader first, then vices, then everyone else, and within a role the larger contribution
    // first. A negative contribution was already raised to 0 in the row, so it ties with 0 and the
    // uid decides.
    std::sort(rows.begin(), rows.end(), [](const Dict &a, const Dict &b) {
        const int ra = gm_role_order(json::text(a, "role")), rb = gm_role_order(json::text(b, "role"));
        if (ra != rb)
            return ra < rb;
        const int64_t ca = json::whole(a, "contrib", 0), cb = json::whole(b, "contrib", 0);
        if (ca != cb)
            return ca > cb;
        return json::text(a, "uid") < json::text(b, "uid");
    });
    const Value *mine = members.if_contains(uid);
    const std::string role =
        mine && mine->is_object() ? json::text(mine->get_object(), "role", "member") : "";
    List applications;
    // Applications go to officers; any other caller gets an empty list. The entries are read as
    // objects without a check, so `live_applications` has to hand back objects only.
    if (ops::is_officer(role)) {
        for (const auto &e : ops::live_applications(json::rec(guild, "applications"), t)) {
            Dict row = e.value().get_object();
            row["uid"] = e.key();
            applications.push_back(std::move(row));
        }
    }
    const double beast_exp = json::num(guild, "beast_exp", 0);
    const std::string stored = json::text(guild, "emblem");
    // An emblem outside the rules' list is sent as an empty string, while `public_view` lets
    // `emblem_for` settle on one from the guild id and the stored value.
    const bool known = std::find(guild_rules::EMBLEMS.begin(), guild_rules::EMBLEMS.end(), stored) !=
                       guild_rules::EMBLEMS.end();
    List member_rows;
    for (Dict &r : rows)
        member_rows.push_back(std::move(r));
    // `count` is taken from the rows and stands before `members` because the list is moved away
    // there. With the beast switched off its level is 0, but its EXP is still reported.
    return Dict{{"id", gid},
                {"name", json::text(guild, "name")},
                {"emblem", known ? stored : ""},
                {"level", lv.level},
                {"exp", json::num(guild, "exp", 0)},
                {"exp_into", lv.into},
                {"exp_need", lv.need},
                {"notice", json::text(guild, "notice")},
                {"cap", guild_rules::cap_of(lv.level)},
                {"count", int64_t(member_rows.size())},
                {"members", std::move(member_rows)},
                {"applications", std::move(applications)},
                {"role", role},
                {"beast", Dict{{"level", beast_on ? guild_rules::beast_level(beast_exp, lv.level) : 0},
                               {"exp", beast_exp},
                               {"bonus", guild_rules::beast_bonus(beast_exp, lv.level, beast_on)}}}};
}

// The view leaves out contributions, last-seen times and applications, which `guild_view` does
// carry.
Dict public_view(std::string_view gid, const Dict &guild) {
    const guild_rules::Level lv = guild_rules::level_of(json::num(guild, "exp", 0));
    std::vector<Dict> rows;
    // Stays null when no member holds the leader role, so a reader of the answer has to accept a
    // null leader.
    Value leader = nullptr;
    for (const auto &e : json::rec(guild, "members")) {
        if (!e.value().is_object())
            continue;
        const Dict &m = e.value().get_object();
        const std::string role = json::text(m, "role", "member");
        if (role == "leader")
            leader = Dict{{"uid", e.key()}, {"name", json::text(m, "name")}};
        rows.push_back(Dict{{"uid", e.key()},
                            {"name", json::text(m, "name")},
                            {"role", role},
                            {"power", json::num(m, "power", 0)},
                            {"stage", json::whole(m, "stage", 0)},
                            {"rank", json::whole(m, "rank", -1)}});
    }
    // Strongest first: power, then stage, then name, then uid. Two members of power 900 at stages
    // 12 and 10 are listed with stage 12 first; role has no say in this order.
    std::sort(rows.begin(), rows.end(), [](const Dict &a, const Dict &b) {
        const double pa = json::num(a, "power", 0), pb = json::num(b, "power", 0);
        if (pa != pb)
            return pa > pb;
        const int64_t sa = json::whole(a, "stage", 0), sb = json::whole(b, "stage", 0);
        if (sa != sb)
            return sa > sb;
        const std::string na = json::text(a, "name"), nb = json::text(b, "name");
        if (na != nb)
            return na < nb;
        return json::text(a, "uid") < json::text(b, "uid");
    });
    List members;
    for (Dict &r : rows)
        members.push_back(std::move(r));
    // `count` is the stored member count here, not the number of rows, so it can differ from the
    // length of `members` when an entry was skipped above.
    return Dict{{"id", gid},
                {"name", json::text(guild, "name")},
                {"emblem", guild_rules::emblem_for(gid, json::text(guild, "emblem"))},
                {"level", lv.level},
                {"exp_into", lv.into},
                {"exp_need", lv.need},
                {"notice", json::text(guild, "notice")},
                {"cap", guild_rules::cap_of(lv.level)},
                {"count", ops::count_of(guild)},
                {"leader", std::move(leader)},
                {"members", std::move(members)}};
}

Dict me_view(const Dict &member, double t) {
    const int64_t secs = json::saturate_int64(std::floor(t));
    const std::string today = social_rules::istanbul_day(secs), week = social_rules::istanbul_week(secs);
    // The donation counter is valid only together with its day: 2 donations stored under
    // yesterday's day count as 0 used today.
    const int64_t used = json::text(member, "donate_day") == today
                             ? std::max<int64_t>(0, json::whole(member, "donations", 0))
                             : 0;
    Dict shop;
    const Dict &bought = json::rec(member, "shop");
    // Purchases are stored by period key and then by item id. A purchase from an earlier period
    // sits under another key, so the item shows 0 bought again as soon as its period turns.
    for (const guild_rules::ShopItem &item : guild_rules::SHOP)
        shop[item.id] = std::max<int64_t>(
            0, json::whole(json::rec(bought, guild_rules::period_key(item.period, secs)), item.id, 0));
    // The boss entry describes one week only. If it belongs to another week, the view shows a
    // fresh week with all attempts left, and the stored entry stays as it is.
    const Dict &entry = json::rec(member, "boss");
    Dict boss{{"week", week}};
    if (json::text(entry, "week") == week) {
        boss["gid"] = json::text(entry, "gid");
        boss["attacks"] = std::max<int64_t>(0, json::whole(entry, "attempts", 0));
        boss["total"] = json::num(entry, "total", 0);
        boss["attempts_left"] = guild_rules::boss_attempts_left(entry, secs);
    } else {
        boss["gid"] = "";
        boss["attacks"] = 0;
        boss["total"] = 0;
        boss["attempts_left"] = guild_rules::BOSS_ATTEMPTS;
    }
    const double left_at = json::num(member, "left_at", 0);
    // Seconds until the wait after leaving a guild is over; zero or less means no wait. The answer
    // rounds up to whole milliseconds, so 0.0004 s left is sent as 1 and not as 0.
    const double wait_s = std::isfinite(left_at) ? left_at + double(guild_rules::LEAVE_WAIT_S) - t : 0.0;
    List applied;
    for (const auto &e : ops::live_applied(json::rec(member, "applied"), t))
        applied.push_back(Value(e.key()));
    return Dict{{"gid", json::text(member, "gid")},
                {"role", json::text(member, "role")},
                {"coins", std::max<int64_t>(0, json::whole(member, "coins", 0))},
                {"checked_in", json::text(member, "checkin_day") == today},
                {"donations_left", std::max<int64_t>(0, guild_rules::DONATE_PER_DAY - used)},
                {"shop", std::move(shop)},
                {"boss", std::move(boss)},
                {"wait_ms", wait_s > 0 ? std::ceil(wait_s * 1000.0) : 0.0},
                {"applied", std::move(applied)}};
}

// A baseline of 500 diamonds saved at 1000, with spends of 30 at 900 and 50 at 1200, gives 450:
// the first spend is not later than the save and is not taken off again. The result can fall below
// 0, so callers should compare it with a price and not treat it as a count.
int64_t available(const Dict &server_state, const Dict &member) {
    const Dict &baseline = json::rec(server_state, "baseline");
    const double at = json::num(baseline, "at", 0);
    int64_t diamonds = std::max<int64_t>(0, json::whole(json::rec(baseline, "wallets"), "diamond", 0));
    for (const Value &v : json::list(member, "spent")) {
        if (!v.is_object())
            continue;
        const Dict &spend = v.get_object();
        if (json::num(spend, "at", 0) > at)
            diamonds -= std::max<int64_t>(0, json::whole(spend, "amount", 0));
    }
    return diamonds;
}

} // namespace guild_mock
