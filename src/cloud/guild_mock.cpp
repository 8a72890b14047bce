/*
 * Answers a player's guild calls against a ServerStore. call_op checks the feature switch and the
 * caller's strikes, then runs one named op inside a store transaction. gm_run loads the caller's
 * documents into a Call, the working copy that the ops share along with the answer and the
 * refusal. Open ops are looked up first; the rest run only after gm_membership has loaded the
 * caller's guild, role and level. Membership is held twice, in the guild's member list and in the
 * player's own record, so joins, departures and role changes have to update both sides.
 */
#include "cloud/guild_mock.h"

#include "base/ascii_case.h"
#include "base/log.h"
#include "cloud/arena_client.h"
#include "cloud/cloud_text.h"
#include "cloud/guild_mock_ops.h"
#include "cloud/guild_rules.h"
#include "cloud/server_documents.h"
#include "cloud/server_emulation.h"
#include "cloud/server_functions.h"
#include "cloud/social_rules.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace guild_mock {

namespace ops {

// The uid goes into the path unchecked. A uid that comes from a request or from a member key has
// to pass server_documents::id_ok before it is used here, as gm_read_member and gm_set_role do.
std::string user_path(std::string_view uid) {
    return "users/" + std::string(uid);
}
std::string member_path(std::string_view uid) {
    return user_path(uid) + "/server/guild";
}
std::string state_path(std::string_view uid) {
    return user_path(uid) + "/server/state";
}
std::string note_path(std::string_view uid) {
    return user_path(uid) + "/public/guild";
}
std::string guild_path(std::string_view gid) {
    return "guilds/" + std::string(gid);
}

// today and week are computed from secs, and C++ initializes members in declaration order, so secs
// must stay declared ahead of them in the class. The clock is floored to whole seconds for these,
// while t keeps the fraction.
Call::Call(ServerStore &store, std::string caller, double now, const Dict &request)
    : s(store), uid(std::move(caller)), t(now), secs(json::saturate_int64(std::floor(now))),
      today(social_rules::istanbul_day(secs)), week(social_rules::istanbul_week(secs)), data(request) {}

// An absent document is not an error: the call returns true with out emptied and found set to
// false. False means the store failed, and then out and found keep their earlier values.
bool Call::read(std::string_view path, Dict &out, bool *found) {
    std::optional<Dict> doc = s.get(path);
    if (!s.last_error().empty())
        return false;
    if (found)
        *found = doc.has_value();
    out = doc ? std::move(*doc) : Dict{};
    return true;
}

bool Call::has_baseline() const {
    const Value *b = state.if_contains("baseline");
    return b && b->is_object();
}

// The reference points into c.guild, so edits made through it reach the store only with a later
// save_guild, and it must not be used after c.guild is replaced.
Dict &own_entry(Call &c) {
    return json::rec_mut(json::rec_mut(c.guild, "members"), c.uid);
}

// Credits the same amount to the day's bucket and to the running total. A negative stored value is
// lifted to 0 before adding, so a stored -5 plus 10 gives 10, not 5.
void add_contribution(Dict &entry, std::string_view day, int64_t amount, double t) {
    Dict &days = json::rec_mut(entry, "contrib_days");
    days[day] = std::max<int64_t>(0, json::whole(days, day, 0)) + amount;
    entry["contrib"] = std::max<int64_t>(0, json::whole(entry, "contrib", 0)) + amount;
    entry["last_seen"] = t;
}

// Appends to the member's spending list and drops the oldest entries beyond SPENT_KEEP; the list
// is in time order, so the surplus sits at the front. Only the record in memory changes, and the
// caller must save it.
void record_spend(Dict &member, double t, int64_t amount, std::string_view what) {
    List &spent = json::list_mut(member, "spent");
    spent.push_back(Dict{{"at", t}, {"amount", amount}, {"what", what}});
    if (spent.size() > SPENT_KEEP)
        spent.erase(spent.begin(), spent.begin() + static_cast<std::ptrdiff_t>(spent.size() - SPENT_KEEP));
}

Dict gain_record(int64_t exp, int64_t contribution, int64_t coins, int64_t beast) {
    return Dict{{"exp", exp}, {"contribution", contribution}, {"coins", coins}, {"beast", beast}};
}

// The end of the span is exclusive: with at = 100 and span = 50 the result is true at t = 149 and
// false at t = 150. A time later than t also counts as younger, and a non-finite one never does.
bool younger(double at, double t, int64_t span) {
    return std::isfinite(at) && t - at < double(span);
}

// Reads the stored counter, not the size of the member list, so code that adds or removes an entry
// must adjust "count" in the same step.
int64_t count_of(const Dict &guild) {
    return std::max<int64_t>(0, json::whole(guild, "count", 0));
}

// Applications of a guild (uid -> application) or of a member (gid -> time) still open at t.
Dict live_applications(const Dict &applications, double t) {
    Dict live;
    for (const auto &e : applications) {
        if (!e.value().is_object())
            continue;
        if (younger(json::num(e.value().get_object(), "at", 0), t, guild_rules::APPLY_TTL_S))
            live[e.key()] = e.value();
    }
    return live;
}
Dict live_applied(const Dict &applied, double t) {
    Dict live;
    for (const auto &e : applied) {
        const std::optional<double> at = json::finite_of(&e.value());
        if (at && younger(*at, t, guild_rules::APPLY_TTL_S))
            live[e.key()] = *at;
    }
    return live;
}

bool is_officer(std::string_view role) {
    return role == "leader" || role == "vice";
}

} // namespace ops

namespace {

using ops::Call;

// The lower-cased name is the document key, so names that differ only in ASCII case compete for
// one reservation: "Wolves" and "WOLVES" both lead to guild_names/wolves.
std::string gm_name_path(std::string_view lower) {
    return "guild_names/" + std::string(lower);
}

// The level is worked out from "exp" each time; the "level" field stored in the guild is not
// consulted here.
int gm_level(const Dict &guild) {
    return guild_rules::level_of(json::num(guild, "exp", 0)).level;
}

// Used for founders and accepted applicants alike. Clearing "applied" touches only the player's
// own record; applications left in other guilds stay there, and accepting one later is refused
// with "in_guild" because gid is now set.
void gm_join(Dict &member, std::string_view gid, std::string_view role, double t) {
    member["gid"] = gid;
    member["role"] = role;
    member["joined_at"] = t;
    member["applied"] = Dict{};
    // The first-join coins are paid once per member record. The flag survives gm_out, so leaving
    // and joining again does not pay a second time.
    if (!json::flag(member, "first_coins"))
        member["coins"] =
            std::max<int64_t>(0, json::whole(member, "coins", 0)) + guild_rules::FIRST_JOIN_COINS;
    member["first_coins"] = true;
}

// Setting left_at starts the waiting time that gm_waiting checks before a player may create, apply
// or be accepted. Coins, spending and the first_coins flag are left alone.
void gm_out(Dict &member, double t) {
    member["gid"] = "";
    member["role"] = "";
    member["left_at"] = t;
}

bool gm_waiting(const Dict &member, double t) {
    return ops::younger(json::num(member, "left_at", 0), t, guild_rules::LEAVE_WAIT_S);
}

// Rewrites the whole log value with one more entry, keeping the newest LOG_KEEP. A missing or
// non-array value starts a new list. c.gid must already be set, since it goes into the entry.
bool gm_log(Call &c, std::string_view op, std::string_view target) {
    std::optional<Value> kept = c.s.key(GUILD_LOG);
    if (!c.s.last_error().empty())
        return false;
    List log = kept && kept->is_array() ? kept->get_array() : List{};
    log.push_back(Dict{{"gid", c.gid}, {"op", op}, {"by", c.uid}, {"target", target}, {"at", c.t}});
    if (log.size() > LOG_KEEP)
        log.erase(log.begin(), log.begin() + static_cast<std::ptrdiff_t>(log.size() - LOG_KEEP));
    return c.s.set_key(GUILD_LOG, Value(std::move(log)));
}

bool gm_put_note(Call &c, std::string_view uid, std::string_view gid, std::string_view name) {
    return c.s.put(ops::note_path(uid), Dict{{"gid", gid}, {"name", name}});
}

// Fills the rank (and a missing stage) of member entries from their accounts' baselines.
bool gm_fill_ranks(Call &c, std::string_view except) {
    Dict &members = json::rec_mut(c.guild, "members");
    for (auto &e : members) {
        if (e.key() == except || !e.value().is_object() || !server_documents::id_ok(e.key()))
            continue;
        Dict &entry = e.value().get_object();
        if (entry.contains("rank"))
            continue;
        Dict state;
        if (!c.read(ops::state_path(e.key()), state))
            return false;
        const Value *b = state.if_contains("baseline");
        if (!b || !b->is_object())
            continue;
        const Dict &baseline = b->get_object();
        entry["rank"] = std::max<int64_t>(0, json::whole(baseline, "rank", 0));
        const int64_t stage = json::whole(baseline, "stage", 0);
        // The baseline's stage only fills a gap: an entry at stage 12 keeps 12 even if the
        // baseline says 15, while an entry at 0 takes the 15.
        if (json::whole(entry, "stage", 0) == 0 && stage > 0)
            entry["stage"] = stage;
    }
    return true;
}

// Leaves the snapshot's rating as the member's power only when every value is inside the bounds.
std::optional<double> gm_power(const Dict &data) {
    const Value *snap = data.if_contains("snap");
    if (!snap || !snap->is_object() || !arena_client::fighter_error(snap->get_object()).empty())
        return std::nullopt;
    const double rating = arena_client::rating(snap->get_object());
    // A non-finite rating is dropped here so that it is never written to the guild document as a
    // member's power.
    if (!std::isfinite(rating))
        return std::nullopt;
    return std::round(rating);
}

// Ops without membership.

bool gm_list(Call &c) {
    // The query is lower-cased to match name_lower and compared as a prefix, so "wo" finds
    // "Wolves" but "olves" does not. An empty query matches every guild.
    const std::string q = ascii_case::lower(json::text(c.data, "q"));
    std::vector<Dict> guilds = c.s.rows("guilds");
    if (!c.s.last_error().empty())
        return false;
    std::vector<std::pair<double, Dict>> rows;
    for (Dict &g : guilds) {
        if (!json::text(g, "name_lower").starts_with(q))
            continue;
        const std::string id = json::text(g, "_id");
        const double exp = json::num(g, "exp", 0);
        const int level = guild_rules::level_of(exp).level;
        // The sort key replaces a non-finite exp with 0, because a NaN would break the strict
        // ordering that std::sort requires.
        rows.emplace_back(std::isfinite(exp) ? exp : 0.0,
                          Dict{{"id", id},
                               {"name", json::text(g, "name")},
                               {"emblem", guild_rules::emblem_for(id, json::text(g, "emblem"))},
                               {"level", level},
                               {"count", ops::count_of(g)},
                               {"cap", guild_rules::cap_of(level)},
                               {"notice", json::text(g, "notice")},
                               {"exp", exp}});
    }
    // Highest exp first; equal exp falls back to the id, which keeps the order the same from call
    // to call and makes the cut below repeatable.
    std::sort(rows.begin(), rows.end(), [](const auto &a, const auto &b) {
        if (a.first != b.first)
            return a.first > b.first;
        return json::text(a.second, "id") < json::text(b.second, "id");
    });
    const size_t keep = q.empty() ? LIST_ROWS : LIST_SEARCH_ROWS;
    List out;
    for (size_t i = 0; i < rows.size() && i < keep; ++i)
        out.push_back(std::move(rows[i].second));
    c.answer["rows"] = std::move(out);
    c.answer["me"] = me_view(c.member, c.t);
    return true;
}

// Having no guild is a normal answer here, with "guild" set to null, not a refusal. For a member
// the call also writes: it refreshes the caller's entry and saves the guild.
bool gm_get(Call &c) {
    const std::string gid = json::text(c.member, "gid");
    c.answer["guild"] = nullptr;
    if (gid.empty()) {
        c.answer["me"] = me_view(c.member, c.t);
        return true;
    }
    bool found = false;
    if (server_documents::id_ok(gid) && !c.read(ops::guild_path(gid), c.guild, &found))
        return false;
    const Value *mine = json::rec(c.guild, "members").if_contains(c.uid);
    // The member record points to a guild that is gone, has an ill-formed id or no longer lists
    // the caller. The pointer is cleared and saved, but left_at is not touched, so this repair
    // starts no new waiting time.
    if (!found || !mine || !mine->is_object()) {
        c.member["gid"] = "";
        c.member["role"] = "";
        c.answer["me"] = me_view(c.member, c.t);
        return c.save_member();
    }
    c.gid = gid;
    Dict &entry = ops::own_entry(c);
    entry["last_seen"] = c.t;
    // When the request has no usable snapshot, the power stored earlier stays as it is.
    if (const std::optional<double> power = gm_power(c.data))
        entry["power"] = *power;
    // Unlike gm_fill_ranks, this overwrites the caller's stage and rank on each call, so they
    // follow the baseline. A baseline stage of 0 does not replace a stored one.
    if (c.has_baseline()) {
        const Dict &baseline = json::rec(c.state, "baseline");
        if (const int64_t stage = json::whole(baseline, "stage", 0); stage > 0)
            entry["stage"] = stage;
        entry["rank"] = std::max<int64_t>(0, json::whole(baseline, "rank", 0));
    }
    // The caller is excluded because the entry was just refreshed above; filling the others before
    // the save lets one write carry both changes.
    if (!gm_fill_ranks(c, c.uid) || !c.save_guild())
        return false;
    // The week is part of the path, so a new week starts without a boss document, and the empty
    // optional is handed on to boss_view.
    std::optional<Dict> boss = c.s.get("guild_boss/" + c.week + "/guilds/" + gid);
    if (!c.s.last_error().empty())
        return false;
    c.answer["guild"] = guild_view(gid, c.guild, c.uid, c.t, c.beast_on);
    c.answer["me"] = me_view(c.member, c.t);
    c.answer["boss"] = boss_view(boss);
    return true;
}

// Reads the guild the call names by "gid" into the call; a missing guild or an ill-formed id refuses
// with `missing`.
bool gm_named_guild(Call &c, std::string_view missing) {
    const std::string gid = json::text(c.data, "gid");
    bool found = false;
    if (server_documents::id_ok(gid) && !c.read(ops::guild_path(gid), c.guild, &found))
        return false;
    if (!found)
        return c.refuse(missing);
    c.gid = gid;
    return true;
}

// Looking at a guild can also write to it, since ranks filled in for its members are saved before
// the view is built. The empty exception means that no member is left out.
bool gm_info(Call &c) {
    if (!gm_named_guild(c, "no_such_guild") || !gm_fill_ranks(c, "") || !c.save_guild())
        return false;
    c.answer["guild"] = public_view(c.gid, c.guild);
    return true;
}

// Whether the guild of the call may take the name `lower`: another guild's name, or one a disbanded
// guild still holds, refuses with "name_taken"; false as well when the store cannot be read.
bool gm_name_free(Call &c, std::string_view lower) {
    Dict held;
    bool found = false;
    if (!c.read(gm_name_path(lower), held, &found))
        return false;
    const std::string holder = json::text(held, "gid");
    // A name is taken if a different guild holds it, or if it has no holder and its hold is still
    // running. With until = 1000 it is refused at t = 999 and free at t = 1000. A guild meeting
    // its own reservation passes, which lets a rename change only the letter case.
    const bool taken = found && ((!holder.empty() && holder != c.gid) ||
                                 (holder.empty() && json::num(held, "until", 0) > c.t));
    return !taken || c.refuse("name_taken");
}

// Each refusal comes before the first change, so a refused creation uses up no sequence number and
// records no spending.
bool gm_create(Call &c) {
    const std::string name = cloud_text::trimmed(json::text(c.data, "name"));
    if (std::string code = guild_rules::name_error(name); !code.empty())
        return c.refuse(code);
    if (c.name.empty())
        return c.refuse("no_name");
    // Checked ahead of the rank, because a missing baseline would read as rank 0 and be reported
    // as "rank" instead of "no_save".
    if (!c.has_baseline())
        return c.refuse("no_save");
    if (json::whole(json::rec(c.state, "baseline"), "rank", 0) < guild_rules::CREATE_MIN_RANK)
        return c.refuse("rank");
    if (!json::text(c.member, "gid").empty())
        return c.refuse("in_guild");
    if (gm_waiting(c.member, c.t))
        return c.refuse("wait");
    if (available(c.state, c.member) < guild_rules::CREATE_COST)
        return c.refuse("diamonds");
    const std::string lower = ascii_case::lower(name);
    // c.gid is still empty at this point, so any guild that holds the name blocks it.
    if (!gm_name_free(c, lower))
        return false;

    const int64_t seq = c.s.next_seq();
    if (seq <= 0)
        return false;
    char id[32];
    // The number is padded to at least four digits and grows beyond that when needed: 7 gives
    // G0007 and 12345 gives G12345. Even the largest 64-bit value fits the buffer.
    std::snprintf(id, sizeof id, "G%04lld", static_cast<long long>(seq));
    c.gid = id;
    c.guild = Dict{{"name", name},
                   {"name_lower", lower},
                   {"exp", 0},
                   {"level", 1},
                   {"notice", ""},
                   {"leader", c.uid},
                   {"count", 1},
                   {"beast_exp", 0},
                   {"renamed_at", 0},
                   {"members", Dict{{c.uid, Dict{{"name", c.name},
                                                 {"role", "leader"},
                                                 {"joined_at", c.t},
                                                 {"last_seen", c.t},
                                                 {"contrib", 0},
                                                 {"contrib_days", Dict{}}}}}},
                   {"applications", Dict{}},
                   {"kicks", Dict{{"day", ""}, {"n", 0}}},
                   {"boss_exp_weeks", List{}}};
    // Must follow the assignment of c.gid, which is copied into the member record. The spending is
    // recorded on the same record, so the single save_member below stores both.
    gm_join(c.member, c.gid, "leader", c.t);
    ops::record_spend(c.member, c.t, guild_rules::CREATE_COST, "guild_create");
    c.answer["gid"] = c.gid;
    c.answer["cost"] = guild_rules::CREATE_COST;
    // The chain stops at the first write that fails and returns false with no refusal set, which
    // call_op turns into "INTERNAL".
    return c.s.put(gm_name_path(lower), Dict{{"gid", c.gid}, {"name", name}}) && c.save_guild() &&
           c.save_member() && gm_put_note(c, c.uid, c.gid, name) && gm_log(c, "create", "");
}

bool gm_apply(Call &c) {
    if (!gm_named_guild(c, "unknown"))
        return false;
    const std::string gid = c.gid;
    if (c.name.empty())
        return c.refuse("no_name");
    if (!json::text(c.member, "gid").empty())
        return c.refuse("in_guild");
    if (gm_waiting(c.member, c.t))
        return c.refuse("wait");
    // The default of -1e300 stands for "never kicked": it is finite, but so far in the past that
    // no 64-bit span reaches it.
    if (ops::younger(json::num(json::rec(c.member, "kicked"), gid, -1e300), c.t,
                     guild_rules::KICKED_REAPPLY_S))
        return c.refuse("kicked");
    if (ops::count_of(c.guild) >= guild_rules::cap_of(gm_level(c.guild)))
        return c.refuse("full");
    // Expired applications are dropped before counting, on the player's side here and on the
    // guild's side below, so old ones do not use up either limit. The pruned lists are stored only
    // if the application goes through.
    Dict applied = ops::live_applied(json::rec(c.member, "applied"), c.t);
    // Applying again while an application is open succeeds without writing, so its original time
    // is kept and repeating the call does not extend it.
    if (applied.contains(gid)) {
        c.answer["duplicate"] = true;
        return true;
    }
    if (applied.size() >= size_t(guild_rules::MAX_APPLIES))
        return c.refuse("apply_limit");
    Dict applications = ops::live_applications(json::rec(c.guild, "applications"), c.t);
    if (applications.size() >= size_t(guild_rules::MAX_REQUESTS))
        return c.refuse("guild_requests");
    const Dict &baseline = json::rec(c.state, "baseline");
    applications[c.uid] = Dict{{"name", c.name},
                               {"at", c.t},
                               {"stage", std::max<int64_t>(0, json::whole(baseline, "stage", 0))},
                               {"rank", std::max<int64_t>(0, json::whole(baseline, "rank", 0))}};
    // The application is noted on both sides: the guild gets the details that officers act on, the
    // player gets the time used for the limit and the duplicate check. Both documents have to be
    // saved together.
    applied[gid] = c.t;
    c.guild["applications"] = std::move(applications);
    c.member["applied"] = std::move(applied);
    return c.save_guild() && c.save_member();
}

// Membership ops.

std::string gm_role_of(const Call &c, std::string_view uid) {
    const Value *e = json::rec(c.guild, "members").if_contains(uid);
    return e && e->is_object() ? json::text(e->get_object(), "role", "member") : std::string();
}

// Reads a target's member record; the uid is a member key or a request field, checked either way.
bool gm_read_member(Call &c, std::string_view uid, Dict &out) {
    // An ill-formed uid gives an empty record and success, without touching the store. Callers
    // that write the record back must check the id again first.
    if (!server_documents::id_ok(uid)) {
        out = Dict{};
        return true;
    }
    return c.read(ops::member_path(uid), out);
}

bool gm_answer_application(Call &c, bool accept) {
    if (!ops::is_officer(c.role))
        return c.refuse("role");
    const std::string target = json::text(c.data, "uid");
    Dict applications = ops::live_applications(json::rec(c.guild, "applications"), c.t);
    const Value *app = applications.if_contains(target);
    if (!app || !server_documents::id_ok(target))
        return c.refuse("no_application");
    // A copy is needed: app points into applications, and the erase and move that follow would
    // leave it dangling.
    const Dict application = app->get_object();
    json::erase_stable(applications, target);
    c.guild["applications"] = std::move(applications);
    if (!accept)
        return c.save_guild();
    Dict record;
    if (!gm_read_member(c, target, record))
        return false;
    // The applicant may have joined or left a guild since applying, so membership, waiting time
    // and free places are checked again at the moment of acceptance.
    if (!json::text(record, "gid").empty())
        return c.refuse("in_guild");
    if (gm_waiting(record, c.t))
        return c.refuse("wait");
    if (ops::count_of(c.guild) >= guild_rules::cap_of(c.level))
        return c.refuse("full");
    // Name, stage and rank come from the application, so they show the applicant as of the time of
    // applying; a later "get" by the new member refreshes stage and rank from the baseline.
    Dict entry{{"name", json::text(application, "name")},
               {"role", "member"},
               {"joined_at", c.t},
               {"last_seen", c.t},
               {"contrib", 0},
               {"contrib_days", Dict{}},
               {"stage", std::max<int64_t>(0, json::whole(application, "stage", 0))},
               {"rank", json::whole(application, "rank", -1)}};
    json::rec_mut(c.guild, "members")[target] = std::move(entry);
    c.guild["count"] = ops::count_of(c.guild) + 1;
    gm_join(record, c.gid, "member", c.t);
    return c.save_guild() && c.s.put(ops::member_path(target), record) &&
           gm_put_note(c, target, c.gid, json::text(c.guild, "name"));
}

// A leader cannot simply leave. The refusal tells which way out applies: hand over the lead while
// others remain, or disband when alone.
bool gm_leave(Call &c) {
    if (c.role == "leader")
        return c.refuse(ops::count_of(c.guild) > 1 ? "leader_transfer_first" : "leader_disband");
    json::erase_stable(json::rec_mut(c.guild, "members"), c.uid);
    c.guild["count"] = std::max<int64_t>(0, ops::count_of(c.guild) - 1);
    gm_out(c.member, c.t);
    return c.save_guild() && c.save_member() && c.s.erase(ops::note_path(c.uid));
}

bool gm_kick(Call &c) {
    const std::string target = json::text(c.data, "uid");
    const std::string theirs = gm_role_of(c, target);
    if (theirs.empty() || target == c.uid)
        return c.refuse("not_member");
    // The leader may remove anyone else and a vice only plain members; a vice cannot remove
    // another vice.
    if (theirs == "leader" || !(c.role == "leader" || (c.role == "vice" && theirs == "member")))
        return c.refuse("role");
    if (guild_rules::kick_closed(c.secs))
        return c.refuse("kick_closed");
    const Dict &kicks = json::rec(c.guild, "kicks");
    // The counter belongs to the day stored beside it. A record from another day counts as 0, so
    // {yesterday, 3} becomes {today, 1} after this kick and no separate reset is needed.
    const int64_t today =
        json::text(kicks, "day") == c.today ? std::max<int64_t>(0, json::whole(kicks, "n", 0)) : 0;
    if (today >= guild_rules::KICKS_PER_DAY)
        return c.refuse("kick_limit");
    Dict record;
    if (!gm_read_member(c, target, record))
        return false;
    json::erase_stable(json::rec_mut(c.guild, "members"), target);
    c.guild["count"] = std::max<int64_t>(0, ops::count_of(c.guild) - 1);
    c.guild["kicks"] = Dict{{"day", c.today}, {"n", today + 1}};
    // Keyed by guild, this time makes gm_apply refuse the player here for KICKED_REAPPLY_S, while
    // gm_out also starts the general waiting time for any guild.
    json::rec_mut(record, "kicked")[c.gid] = c.t;
    gm_out(record, c.t);
    // An entry with an ill-formed key can still be removed from the guild; it has no member record
    // or note that could be addressed, so those writes are skipped.
    if (!server_documents::id_ok(target))
        return c.save_guild() && gm_log(c, "kick", target);
    return c.save_guild() && c.s.put(ops::member_path(target), record) && c.s.erase(ops::note_path(target)) &&
           gm_log(c, "kick", target);
}

// The role lives in the guild's entry and in the member's own record, and both are set. With a
// record passed in, only that copy is changed and the caller saves it; otherwise the record is
// read and written here. The guild itself is saved by the caller in either case.
bool gm_set_role(Call &c, std::string_view uid, std::string_view role, Dict *record) {
    json::rec_mut(json::rec_mut(c.guild, "members"), uid)["role"] = role;
    if (record) {
        (*record)["role"] = role;
        return true;
    }
    Dict theirs;
    if (!gm_read_member(c, uid, theirs))
        return false;
    theirs["role"] = role;
    return !server_documents::id_ok(uid) || c.s.put(ops::member_path(uid), theirs);
}

bool gm_officers(Call &c, std::string_view op) {
    if (c.role != "leader")
        return c.refuse("role");
    const std::string target = json::text(c.data, "uid");
    const std::string theirs = gm_role_of(c, target);
    if (theirs.empty() || target == c.uid)
        return c.refuse("not_member");
    if (op == "promote") {
        if (theirs != "member")
            return c.refuse("role");
        int vices = 0;
        for (const auto &e : json::rec(c.guild, "members"))
            vices += e.value().is_object() && json::text(e.value().get_object(), "role") == "vice";
        if (vices >= guild_rules::MAX_VICES)
            return c.refuse("vice_limit");
        return gm_set_role(c, target, "vice", nullptr) && c.save_guild();
    }
    if (op == "demote") {
        if (theirs != "vice")
            return c.refuse("role");
        return gm_set_role(c, target, "member", nullptr) && c.save_guild();
    }
    // Reached for "transfer", the only other op routed here. The target may be a vice or a plain
    // member, and the old leader becomes a plain member. The caller's record is passed as c.member
    // so that the save_member below does not overwrite the new role with the old one.
    c.guild["leader"] = target;
    return gm_set_role(c, target, "leader", nullptr) && gm_set_role(c, c.uid, "member", &c.member) &&
           c.save_guild() && c.save_member() && gm_log(c, "transfer", target);
}

bool gm_disband(Call &c) {
    if (c.role != "leader")
        return c.refuse("role");
    // Looks at the actual member entries and not at the stored count, so the guild is not deleted
    // while another entry is still listed.
    if (json::rec(c.guild, "members").size() > 1)
        return c.refuse("not_alone");
    gm_out(c.member, c.t);
    const std::string lower = json::text(c.guild, "name_lower");
    // The reservation is kept with an empty holder and an end time instead of being erased.
    // gm_name_free reads this pair and refuses the name to everyone until the hold ends.
    if (!lower.empty() &&
        !c.s.put(gm_name_path(lower), Dict{{"gid", ""}, {"until", c.t + double(guild_rules::NAME_HOLD_S)}}))
        return false;
    return c.s.erase(ops::guild_path(c.gid)) && c.save_member() && c.s.erase(ops::note_path(c.uid)) &&
           gm_log(c, "disband", "");
}

bool gm_rename(Call &c) {
    const std::string name = cloud_text::trimmed(json::text(c.data, "name"));
    if (std::string code = guild_rules::name_error(name); !code.empty())
        return c.refuse(code);
    if (c.role != "leader")
        return c.refuse("role");
    if (ops::younger(json::num(c.guild, "renamed_at", 0), c.t, guild_rules::RENAME_COOLDOWN_S))
        return c.refuse("rename_wait");
    if (available(c.state, c.member) < guild_rules::RENAME_COST)
        return c.refuse("diamonds");
    const std::string lower = ascii_case::lower(name);
    if (!gm_name_free(c, lower))
        return false;
    const std::string old = json::text(c.guild, "name_lower");
    // The old reservation is released at once, without the hold that disbanding leaves. When only
    // the letter case changes, both names share one key, so nothing is erased and the put below
    // just refreshes it.
    if (old != lower && !old.empty() && !c.s.erase(gm_name_path(old)))
        return false;
    c.guild["name"] = name;
    c.guild["name_lower"] = lower;
    c.guild["renamed_at"] = c.t;
    ops::record_spend(c.member, c.t, guild_rules::RENAME_COST, "guild_rename");
    // Each member's public note carries the guild's name, so a rename has to rewrite them all; one
    // failed write fails the whole call.
    for (const auto &e : json::rec(c.guild, "members"))
        if (server_documents::id_ok(e.key()) && !gm_put_note(c, e.key(), c.gid, name))
            return false;
    c.answer["cost"] = guild_rules::RENAME_COST;
    return c.s.put(gm_name_path(lower), Dict{{"gid", c.gid}, {"name", name}}) && c.save_guild() &&
           c.save_member() && gm_log(c, "rename", "");
}

bool gm_emblem(Call &c) {
    const std::string emblem = json::text(c.data, "emblem");
    // Only a listed emblem is accepted, so the request cannot store free text in this field.
    if (std::find(guild_rules::EMBLEMS.begin(), guild_rules::EMBLEMS.end(), emblem) ==
        guild_rules::EMBLEMS.end())
        return c.refuse("bad_emblem");
    if (c.role != "leader")
        return c.refuse("leader_only");
    c.guild["emblem"] = emblem;
    c.answer["emblem"] = emblem;
    return c.save_guild();
}

bool gm_notice(Call &c) {
    const std::string text = cloud_text::trimmed(json::text(c.data, "text"));
    if (std::string code = guild_rules::notice_error(text); !code.empty())
        return c.refuse(code);
    if (!ops::is_officer(c.role))
        return c.refuse("role");
    c.guild["notice"] = text;
    return c.save_guild();
}

// The caller's guild, or the refusal "no_guild".
bool gm_membership(Call &c) {
    const std::string gid = json::text(c.member, "gid");
    bool found = false;
    if (gid.empty() || !server_documents::id_ok(gid))
        return c.refuse("no_guild");
    if (!c.read(ops::guild_path(gid), c.guild, &found))
        return false;
    const Value *mine = json::rec(c.guild, "members").if_contains(c.uid);
    if (!found || !mine || !mine->is_object())
        return c.refuse("no_guild");
    c.gid = gid;
    c.role = json::text(mine->get_object(), "role", "member");
    c.level = gm_level(c.guild);
    return true;
}

using Op = bool (*)(Call &);
struct Route {
    std::string_view name;
    Op op;
};
// These run before gm_membership, so c.role is still empty and c.level is 1; an op that relies on
// either belongs in MEMBER_OPS.
constexpr Route OPEN_OPS[] = {
    {"list", gm_list}, {"get", gm_get}, {"info", gm_info}, {"create", gm_create}, {"apply", gm_apply},
};
constexpr Route MEMBER_OPS[] = {
    {"accept", [](Call &c) { return gm_answer_application(c, true); }},
    {"reject", [](Call &c) { return gm_answer_application(c, false); }},
    {"leave", gm_leave},
    {"kick", gm_kick},
    {"promote", [](Call &c) { return gm_officers(c, "promote"); }},
    {"demote", [](Call &c) { return gm_officers(c, "demote"); }},
    {"transfer", [](Call &c) { return gm_officers(c, "transfer"); }},
    {"disband", gm_disband},
    {"rename", gm_rename},
    {"emblem", gm_emblem},
    {"notice", gm_notice},
    {"checkin", ops::checkin},
    {"donate", ops::donate},
    {"buy", ops::buy},
    {"boss_start", ops::boss_start},
    {"boss_finish", ops::boss_finish},
};

bool gm_run(Call &c, std::string_view op) {
    if (!c.read(ops::state_path(c.uid), c.state) || !c.read(ops::member_path(c.uid), c.member))
        return false;
    Dict user;
    if (!c.read(ops::user_path(c.uid), user))
        return false;
    c.name = json::text(json::rec(user, "profile"), "name");
    for (const Route &r : OPEN_OPS)
        if (r.name == op)
            return r.op(c);
    // Membership is checked before the name is looked up, so a caller without a guild who sends an
    // unknown op gets "no_guild", not "unknown_op".
    if (!gm_membership(c))
        return false;
    for (const Route &r : MEMBER_OPS)
        if (r.name == op)
            return r.op(c);
    return c.refuse("unknown_op");
}

} // namespace

Dict call_op(Mock &device, const Dict &data) {
    ServerStore &s = device.store();
    // A false result can mean that the feature is off or that the store could not be read;
    // last_error tells the two apart.
    if (!server_functions::feature_on(s, "guild"))
        return server_functions::refused(s.last_error().empty() ? "UNIMPLEMENTED" : "INTERNAL");
    const Dict state = s.get(ops::state_path(device.uid)).value_or(Dict{});
    if (!s.last_error().empty())
        return server_functions::refused("INTERNAL");
    if (json::whole(state, "strikes", 0) >= server_emulation::UNTRUSTED_STRIKES)
        return server_functions::refused("PERMISSION_DENIED");
    const bool beast_on = server_functions::feature_on(s, "guild_beast");
    const double t = device.now();
    // Finished weeks are closed before the op runs. A failure is only logged, and the player's
    // call still goes ahead.
    if (!close_finished_weeks(s, t))
        log_line::warn("MORVANE_SERVER", "a finished guild week could not be closed: " + s.last_error());

    const std::string op = json::text(data, "op");
    Call c(s, device.uid, t, data);
    c.beast_on = beast_on;
    const bool committed = s.transaction([&] {
        // Each run of the body starts from a blank Call, so no document, answer or refusal from an
        // earlier run can leak into this one. beast_on is set outside and stays.
        c.state = c.member = c.guild = c.answer = Dict{};
        c.gid.clear();
        c.role.clear();
        c.refusal.clear();
        c.level = 1;
        return gm_run(c, op);
    });
    // Must come before the committed check, because a refused op also ends the transaction with
    // false. A refusal by the guild rules is a regular answer with ok = false and a reason, while
    // a store failure becomes "INTERNAL".
    if (!c.refusal.empty())
        return server_functions::answered(Dict{{"ok", false}, {"reason", c.refusal}});
    if (!committed) {
        log_line::warn("MORVANE_SERVER", "guild " + op + " not answered: " + s.last_error());
        return server_functions::refused("INTERNAL");
    }
    c.answer["ok"] = true;
    return server_functions::answered(std::move(c.answer));
}

} // namespace guild_mock
