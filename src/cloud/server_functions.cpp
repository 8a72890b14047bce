/*
 * Answers a client's named function call against the emulated store. `call` checks sign-in and
 * network, then finds the handler by name in `ROUTES`; `answered` and `refused` give a reply its
 * shape. The handlers defined here check their input first, then read and write through one store
 * transaction whose body returns false to abandon it. Values the reply needs are captured by
 * reference and filled inside that body. An empty result from the store can mean an absent
 * document or a failed read, so `last_error` is what tells them apart.
 */
#include "cloud/server_functions.h"

#include "base/digest.h"
#include "base/log.h"
#include "cloud/emulated_config.h"
#include "cloud/guild_mock.h"
#include "cloud/server_competitive.h"
#include "cloud/server_documents.h"
#include "cloud/server_emulation.h"
#include "cloud/server_purchases.h"
#include "cloud/social_rules.h"

#include <algorithm>
#include <cmath>

namespace server_functions {

namespace {

using Handler = Dict (*)(Mock &, const Dict &);

std::string sfn_user(std::string_view uid) {
    return "users/" + std::string(uid);
}

// Gives "users/<uid>/server/<doc>". `sfn_delete_account` clears the whole "server" collection, so
// a document placed here goes with the account without further code.
std::string sfn_server(std::string_view uid, std::string_view doc) {
    return sfn_user(uid) + "/server/" + std::string(doc);
}

// Only a stored boolean true switches the key on; a number 1 or the text "true" counts as off.
bool sfn_key_on(ServerStore &s, std::string_view key) {
    const std::optional<Value> v = s.key(key);
    return v && v->is_bool() && v->get_bool();
}

// A refusal decided inside a transaction: the status rolls the transaction back and is answered;
// without one, a transaction that did not commit is the store's failure.
struct Verdict {
    // Empty means that nothing was refused, which is how `sfn_outcome` tells a refusal from a
    // store failure.
    std::string status;
    // Returns false so that a transaction body can leave with `return verdict.refuse(...)`, which
    // records the status and abandons the transaction in one step.
    bool refuse(std::string_view why) {
        status = why;
        return false;
    }
};

// The verdict is looked at before `committed`, because a refusal also leaves the transaction
// uncommitted. In the other order, an expected refusal such as RESOURCE_EXHAUSTED would be logged
// as a store failure and answered as INTERNAL.
Dict sfn_outcome(Mock &m, std::string_view function, bool committed, const Verdict &verdict, Dict data) {
    if (!verdict.status.empty())
        return refused(verdict.status);
    if (!committed) {
        log_line::warn("MORVANE_SERVER", std::string(function) + " not answered: " + m.store().last_error());
        return refused("INTERNAL");
    }
    return answered(std::move(data));
}

// Session.

Dict sfn_session(Mock &m, const Dict &data) {
    // The clock is read once, so the reply, the offline cap and the stored stamps all speak of the
    // same moment.
    const double t = m.now();
    Dict answer{{"server_ms", std::floor(t * 1000.0)}};
    // The two requests are independent and may come together. With neither, the reply is the
    // server time alone and the store is not touched.
    const bool full = json::text(data, "mode") == "full";
    const bool gift = json::flag(data, "gift");
    if (!full && !gift)
        return answered(std::move(answer));
    std::string save_id;
    if (gift) {
        // A missing or empty save id is accepted and reaches the mail as an empty `for_save`. A
        // value of another type, or a text that fails `id_ok`, is refused before the transaction
        // starts.
        const Value *given = data.if_contains("save_id");
        if (given && (!given->is_string() ||
                      (!given->get_string().empty() && !server_documents::id_ok(given->get_string()))))
            return refused("INVALID_ARGUMENT");
        save_id = given ? std::string(given->get_string()) : std::string();
    }
    const std::optional<double> skew = json::finite_of(data, "clock_skew_s");
    ServerStore &s = m.store();
    const std::string state_path = sfn_server(m.uid, "state");
    Dict result;
    std::vector<std::string> faults;
    const bool stored = s.transaction([&] {
        // The captured result is emptied first, so that a further run of the body would not keep
        // fields of an earlier one.
        result = Dict{};
        Dict state = s.get(state_path).value_or(Dict{});
        if (!s.last_error().empty())
            return false;
        if (full) {
            // The cap counts whole seconds from the later of the last save and the last session.
            // With a save at 1000, a session at 1600 and t = 1900.7 it is 300. An account with
            // neither stamp gets 0, and so does one whose stamp lies ahead of the clock.
            const double last =
                std::max(json::num(state, "last_save_at", 0), json::num(state, "last_session", 0));
            result["offline_cap_s"] =
                last > 0.0 && std::isfinite(last) ? std::max(0.0, std::floor(t - last)) : 0.0;
            const Dict app = s.get(APP_CONFIG).value_or(Dict{});
            if (!s.last_error().empty())
                return false;
            faults = emulated_config::faults(app);
            for (auto &field : emulated_config::session_fields(app, json::saturate_int64(std::floor(t))))
                result[field.key()] = field.value();
            // Must follow the cap above: stamped earlier, `last` would equal t and the cap would
            // come out as 0 in every session.
            state["last_session"] = t;
            // The limit is exclusive, so a skew of exactly 600 seconds in either direction is not
            // counted and 601 is. A negative stored count is taken as 0 before the increment.
            if (skew && std::fabs(*skew) > double(SKEW_FLAG_S))
                state["clock_flags"] = std::max<int64_t>(0, json::whole(state, "clock_flags", 0)) + 1;
        }
        if (gift) {
            const std::optional<Dict> user = s.get(sfn_user(m.uid));
            if (!s.last_error().empty())
                return false;
            // The bonus counts as taken if either record says so: the flag in the user's profile,
            // or `gift_granted` in the server's own state, tested below.
            const bool claimed = user && json::flag(json::rec(*user, "profile"), "signin_bonus_claimed");
            // The checks run from the provider down, and only the last branch changes anything. An
            // account turned away as "ineligible" has nothing recorded against it and can be
            // granted the gift once its provider is "google".
            if (m.provider != "google") {
                result["gift"] = "ineligible";
            } else if (json::flag(state, "gift_granted") || claimed) {
                result["gift"] = "already";
            } else if (json::whole(state, "strikes", 0) >= server_emulation::UNTRUSTED_STRIKES) {
                result["gift"] = "untrusted";
            } else {
                // Changes only the copy in memory; the write at the end of the body stores it.
                // Mail and flag share the transaction, so the gift cannot be sent without being
                // marked, nor marked without being sent.
                state["gift_granted"] = true;
                const Dict mail{
                    {"title", "Account bound"}, {"wallet", "diamond"}, {"amount", SIGNIN_GIFT_DIAMONDS},
                    {"kind", "signin_gift"},    {"for_save", save_id}, {"created_at", t}};
                if (!s.put(sfn_user(m.uid) + "/mail/signin_gift", mail))
                    return false;
                result["gift"] = "granted";
            }
        }
        // A full session always stores the state, since `last_session` has moved. A request for
        // the gift alone writes only when the gift was granted; otherwise the state is unchanged
        // and the body succeeds without a write.
        return !full && json::text(result, "gift") != "granted" ? true : s.put(state_path, state);
    });
    if (!stored) {
        log_line::warn("MORVANE_SERVER", "session not answered: " + s.last_error());
        return refused("INTERNAL");
    }
    // A broken value is the configuration's fault, said once per full session; its feature stays off.
    if (!faults.empty()) {
        std::string said;
        for (const std::string &fault : faults)
            said += (said.empty() ? "" : ", ") + fault;
        log_line::warn("MORVANE_SERVER", std::string(APP_CONFIG) + " " + said + "; off until fixed");
    }
    for (auto &field : result)
        answer[field.key()] = field.value();
    return answered(std::move(answer));
}

// Invites.

bool sfn_device_ok(std::string_view device) {
    // Upper-case hex digits are refused, not converted. The text becomes a document name under
    // "invite_devices", where two spellings of one device would be two documents.
    return device.size() == 64 && std::all_of(device.begin(), device.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
           });
}

// When the account was made, for the redeem window; an account the server has no date of is new.
double sfn_created(ServerStore &s, std::string_view uid, double t) {
    // Falling back to t gives an undated account an age of 0, so its redeem window is open. It
    // also makes an undated inviter newer than an invitee with an earlier date, while two undated
    // accounts compare as equal. Callers that compare two accounts must therefore pass the same t
    // for both.
    const std::optional<Value> created = s.key(INVITE_CREATED);
    if (!created || !created->is_object())
        return t;
    return json::finite_of(created->get_object(), uid).value_or(t);
}

Dict sfn_invite_get(Mock &m) {
    ServerStore &s = m.store();
    const double t = m.now();
    const std::string path = sfn_server(m.uid, "invite");
    // Only a candidate: a code already stored in the invite document wins over it, so an account
    // keeps its code even if the derivation changes.
    const std::string code = invite_code(m.uid);
    Dict invite;
    Verdict verdict;
    const bool stored = s.transaction([&] {
        verdict = {};
        invite = s.get(path).value_or(Dict{});
        if (!s.last_error().empty())
            return false;
        const std::string kept = json::text(invite, "code");
        if (!kept.empty())
            return true;
        const std::optional<Dict> owner = s.get("invite_codes/" + code);
        if (!s.last_error().empty())
            return false;
        // Six characters of a digest can meet another account's code; the first owner keeps it.
        if (owner && json::text(*owner, "uid") != m.uid)
            return verdict.refuse("ABORTED");
        // The code is written in two places: the account's invite document, to show it again, and
        // "invite_codes", where `sfn_invite_redeem` finds the owner. Written apart, a failure
        // between them could leave a code on show that nobody can redeem.
        invite["code"] = code;
        return s.put(path, invite) && s.put("invite_codes/" + code, Dict{{"uid", m.uid}});
    });
    const bool redeemed = !json::text(invite, "invited_by").empty();
    // The end of the window is inclusive: an age of exactly 604800 seconds is still open, as in
    // the redeem handler, which refuses only what is greater. Keep the two comparisons in step.
    const bool open = !redeemed && t - sfn_created(s, m.uid, t) <= double(REDEEM_WINDOW_S);
    // The reply leaves `invited_by` blank and tells the player only through `redeemed` that an
    // inviter is recorded.
    return sfn_outcome(m, "invite", stored, verdict,
                       Dict{{"code", json::text(invite, "code")},
                            {"friends_paid", std::max<int64_t>(0, json::whole(invite, "friends_paid", 0))},
                            {"cap", INVITE_CAP},
                            {"stage", INVITE_STAGE},
                            {"inviter_diamonds", INVITER_DIAMONDS},
                            {"invitee_diamonds", INVITEE_DIAMONDS},
                            {"redeemed", redeemed},
                            {"paid", json::flag(invite, "paid")},
                            {"invited_by", ""},
                            {"redeem_open", open}});
}

Dict sfn_invite_redeem(Mock &m, const Dict &data) {
    ServerStore &s = m.store();
    const double t = m.now();
    const std::string code = normalise_code(json::text(data, "code"));
    const std::string device = json::text(data, "device");
    const bool device_ok = sfn_device_ok(device);
    const std::string path = sfn_server(m.uid, "invite");
    std::string result;
    const bool stored = s.transaction([&] {
        result.clear();
        std::optional<Dict> owner;
        // A text that fails `id_ok` is never put into a path. It leaves `owner` empty and ends as
        // "bad_code", just like a well-formed code that nobody owns.
        if (server_documents::id_ok(code)) {
            owner = s.get("invite_codes/" + code);
            if (!s.last_error().empty())
                return false;
        }
        const std::string owner_uid = owner ? json::text(*owner, "uid") : std::string();
        Dict invite = s.get(path).value_or(Dict{});
        if (!s.last_error().empty())
            return false;
        std::optional<Dict> used;
        // A malformed device id is not looked up either; the last check below answers it as
        // "device_used".
        if (device_ok) {
            used = s.get("invite_devices/" + device);
            if (!s.last_error().empty())
                return false;
        }
        const Dict state = s.get(sfn_server(m.uid, "state")).value_or(Dict{});
        if (!s.last_error().empty())
            return false;
        const double created = sfn_created(s, m.uid, t);
        // The stage as the server read it from the player's last upload.
        const int64_t reached = json::whole(json::rec(state, "baseline"), "stage", 0);
        // The first rule that matches gives the answer, so the order decides which reason the
        // player sees when several apply. An anonymous player typing their own code hears
        // "own_code", not "not_linked". The device check comes last and lets the same account use
        // its device again.
        if (owner_uid.empty())
            result = "bad_code";
        else if (owner_uid == m.uid)
            result = "own_code";
        else if (!json::text(invite, "invited_by").empty())
            result = "already";
        else if (m.provider == "anonymous")
            result = "not_linked";
        else if (json::whole(state, "strikes", 0) >= server_emulation::UNTRUSTED_STRIKES)
            result = "untrusted";
        else if (t - created > double(REDEEM_WINDOW_S))
            result = "too_late";
        // A player who already stands where the reward is paid is not a new player.
        else if (reached >= INVITE_STAGE)
            result = "too_far";
        // Codes pass from older players to newer ones, never back.
        else if (sfn_created(s, owner_uid, t) > created)
            result = "inviter_newer";
        else if (!device_ok || (used && json::text(*used, "uid") != m.uid))
            result = "device_used";
        else
            result = "ok";
        // A rejected code is still an answered call: the body commits without writing and the
        // reason travels in `result`. That is why the outcome below is given an empty `Verdict`.
        if (result != "ok")
            return true;
        // A filled `invited_by` is what makes a later attempt "already", so an account redeems
        // once. No diamonds are handed out here; `paid` starts as false.
        invite["invited_by"] = owner_uid;
        invite["paid"] = false;
        // Kept so that deleting the account can free what it holds.
        invite["device"] = device;
        return s.put(path, invite) && s.put("invite_devices/" + device, Dict{{"uid", m.uid}});
    });
    return sfn_outcome(m, "invite", stored, Verdict{}, Dict{{"result", result}});
}

Dict sfn_invite(Mock &m, const Dict &data) {
    // `feature_on` says false both for a switch that is off and for a configuration that could not
    // be read; the store's error decides between FAILED_PRECONDITION and INTERNAL.
    if (!feature_on(m.store(), "invite"))
        return refused(m.store().last_error().empty() ? "FAILED_PRECONDITION" : "INTERNAL");
    const std::string op = json::text(data, "op");
    if (op == "get")
        return sfn_invite_get(m);
    if (op == "redeem")
        return sfn_invite_redeem(m, data);
    return refused("INVALID_ARGUMENT");
}

// Chat translation.

bool sfn_blank(std::string_view text) {
    // An empty text counts as blank too, since `all_of` holds for an empty range. Only ASCII white
    // space is recognised.
    return std::all_of(text.begin(), text.end(), [](char c) {
        return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
    });
}

Dict sfn_translate(Mock &m, const Dict &data) {
    const std::string message = json::text(data, "messageId");
    const std::string lang = json::text(data, "targetLang");
    // The id names documents, so it is held to the path rules as well as to its length.
    if (message.empty() || message.size() > MESSAGE_ID_MAX || !server_documents::id_ok(message) ||
        std::find(server_documents::LANGUAGES.begin(), server_documents::LANGUAGES.end(), lang) ==
            server_documents::LANGUAGES.end())
        return refused("INVALID_ARGUMENT");
    const Value *asked = data.if_contains("channel");
    if (asked && !asked->is_string())
        return refused("INVALID_ARGUMENT");
    const std::string wanted = asked ? std::string(asked->get_string()) : std::string();
    std::string channel;
    if (wanted.empty() || wanted == "world") {
        channel = "world";
    } else if (wanted == "guild") {
        // The request can say only "guild", never which one; the id comes from the server's side.
        // The prefix sets guild channels apart from "world", so a guild "abc" reads from
        // "chat/g_abc/messages".
        const std::string gid = server_documents::guild_of(m);
        if (!m.store().last_error().empty())
            return refused("INTERNAL");
        if (gid.empty() || !server_documents::id_ok("g_" + gid))
            return refused("NOT_FOUND");
        channel = "g_" + gid;
    } else {
        return refused("INVALID_ARGUMENT");
    }

    ServerStore &s = m.store();
    const double t = m.now();
    // The quota is kept per day as `istanbul_day` names it, not per 24 hours since the first
    // request.
    const std::string today = social_rules::istanbul_day(json::saturate_int64(std::floor(t)));
    const std::string cache_path = "chat_translations/" + message + "_" + lang;
    const std::string quota_path = sfn_server(m.uid, "chat_translate");
    const EmulatedServer::TranslateHandler &handler = m.server().translate_handler();
    Dict out;
    Verdict verdict;
    const bool stored = s.transaction([&] {
        verdict = {};
        out = Dict{};
        // The cache is looked at before the quota and the failure switch, so a repeated request
        // costs nothing and is answered even when the day's quota is spent.
        const std::optional<Dict> cached = s.get(cache_path);
        if (!s.last_error().empty())
            return false;
        // The channel is not part of the cache path, so it is compared here. A message id cached
        // for another channel counts as a miss: the message must then exist in the asked channel,
        // and its translation replaces the cached one.
        if (cached && json::text(*cached, "channel") == channel) {
            out = Dict{{"text", json::text(*cached, "text")},
                       {"sourceLang", json::text(*cached, "sourceLang")},
                       {"sameLanguage", json::flag(*cached, "sameLanguage")},
                       {"cached", true}};
            return true;
        }
        const std::optional<Dict> said = s.get("chat/" + channel + "/messages/" + message);
        if (!s.last_error().empty())
            return false;
        const Value *text_v = said ? said->if_contains("text") : nullptr;
        // A message without a `kind` is treated as text. Other kinds, missing messages and blank
        // texts all get the same NOT_FOUND, before the quota is touched.
        const std::string kind = said ? json::text(*said, "kind", "text") : "";
        if (!said || kind != "text" || !text_v || !text_v->is_string() || sfn_blank(text_v->get_string()))
            return verdict.refuse("NOT_FOUND");
        const std::string text(text_v->get_string());

        const Dict quota = s.get(quota_path).value_or(Dict{});
        if (!s.last_error().empty())
            return false;
        // A count from another day is ignored, not cleared; the next write replaces both day and
        // count.
        const int64_t count =
            json::text(quota, "day") == today ? std::max<int64_t>(0, json::whole(quota, "count")) : 0;
        // With the default of 50, counts 0 to 49 pass and the 51st uncached request of the day is
        // refused. A limit of 0 in the store key refuses every uncached request.
        if (count >= key_whole(s, TRANSLATE_DAILY_LIMIT, TRANSLATE_DAILY_DEFAULT))
            return verdict.refuse("RESOURCE_EXHAUSTED");
        if (sfn_key_on(s, TRANSLATE_FAIL))
            return verdict.refuse("UNAVAILABLE");
        // Quota and call counter are raised in the same transaction as the cache write below, so a
        // translation that cannot be stored does not use up the player's quota.
        if (!s.put(quota_path, Dict{{"day", today}, {"count", count + 1}, {"updated_at", t}}) ||
            !s.set_key(TRANSLATE_API_CALLS,
                       Value(std::max<int64_t>(0, key_whole(s, TRANSLATE_API_CALLS, 0)) + 1)))
            return false;

        // The assumed source always differs from the target, so `sameLanguage` can become true
        // only through a detected language or the handler. Without either, "hello" for "tr"
        // becomes "[tr] hello" with source "en", and a text for "en" is taken to be "tr".
        std::string source = lang != "en" ? "en" : "tr";
        if (const std::optional<Value> detected = s.key(TRANSLATE_DETECTED);
            detected && detected->is_object()) {
            const Value *found = detected->get_object().if_contains(message);
            if (found && found->is_string())
                source = found->get_string();
        }
        Dict translated{{"text", source == lang ? text : "[" + lang + "] " + text},
                        {"sourceLang", source},
                        {"sameLanguage", source == lang}};
        // The handler overrides field by field, and only with values of the right type. A field it
        // omits keeps the value worked out above, so a handler that changes `sourceLang` has to
        // supply a matching `sameLanguage` itself.
        if (handler) {
            if (const std::optional<Dict> own = handler(text, lang, message)) {
                for (const char *field : {"text", "sourceLang"})
                    if (const Value *v = own->if_contains(field); v && v->is_string())
                        translated[field] = v->get_string();
                if (const Value *v = own->if_contains("sameLanguage"); v && v->is_bool())
                    translated["sameLanguage"] = v->get_bool();
            }
        }
        // The cached document is a copy with `channel` and `created_at` added; these two stay out
        // of the reply, which gets `cached` instead.
        Dict doc = translated;
        doc["channel"] = channel;
        doc["created_at"] = t;
        if (!s.put(cache_path, doc))
            return false;
        out = std::move(translated);
        out["cached"] = false;
        return true;
    });
    return sfn_outcome(m, "translateChat", stored, verdict, std::move(out));
}

// Account deletion.

// Every collection beneath an account that the server or a client writes.
constexpr std::array<std::string_view, 5> ACCOUNT_COLLECTIONS = {"server", "mail", "public", "devices",
                                                                 "broadcast_claims"};

// Takes the account out of its guild as leaving would; a leader's guild passes to the first vice,
// else to the longest-standing member, and closes when no one is left.
bool sfn_leave_guild(ServerStore &s, std::string_view uid, std::string_view gid, double t) {
    // True means that nothing stands in the way of the deletion, which includes having no guild at
    // all. False is kept for a failed store and makes the caller abandon everything.
    if (gid.empty() || !server_documents::id_ok(gid))
        return true;
    const std::string guild_path = "guilds/" + std::string(gid);
    std::optional<Dict> guild = s.get(guild_path);
    if (!guild)
        return s.last_error().empty();
    Dict &members = json::rec_mut(*guild, "members");
    // Membership and leadership are tested apart: a leader missing from the member list still has
    // to hand the guild over, but then the count is not lowered. The removal keeps the order of
    // the others, on which the choice of the heir depends.
    const bool member = json::erase_stable(members, uid);
    const bool leader = json::text(*guild, "leader") == uid;
    if (!member && !leader)
        return true;
    // The last member's guild is erased, and its name is kept with an empty gid until seven days
    // from now. Returning here also guarantees that `members` is not empty when an heir is picked
    // below.
    if (members.empty()) {
        const std::string lower = json::text(*guild, "name_lower");
        if (!lower.empty() && server_documents::id_ok(lower) &&
            !s.put("guild_names/" + lower, Dict{{"gid", ""}, {"until", t + double(GUILD_NAME_HOLD_S)}}))
            return false;
        return s.erase(guild_path);
    }
    (*guild)["count"] = std::max<int64_t>(0, json::whole(*guild, "count", 0) - (member ? 1 : 0));
    // With B (member), C (vice) and D (vice) left in that order, C inherits; with no vice among
    // them, B does. The role is changed in the guild's member list and in the heir's own guild
    // document, since both record it.
    if (leader) {
        std::string heir;
        for (const auto &entry : members)
            if (entry.value().is_object() && json::text(entry.value().get_object(), "role") == "vice") {
                heir = entry.key();
                break;
            }
        if (heir.empty())
            heir = members.begin()->key();
        (*guild)["leader"] = heir;
        json::rec_mut(members, heir)["role"] = "leader";
        if (server_documents::id_ok(heir) && !s.merge(sfn_server(heir, "guild"), Dict{{"role", "leader"}}))
            return false;
    }
    return s.put(guild_path, *guild);
}

Dict sfn_delete_account(Mock &m, const Dict &data) {
    const Value *confirm = data.if_contains("confirm");
    // The word must match exactly, so "delete" in lower case is refused, and it is checked before
    // the store is read.
    if (!confirm || !confirm->is_string() || confirm->get_string() != DELETE_CONFIRM)
        return refused("FAILED_PRECONDITION");
    ServerStore &s = m.store();
    const std::string uid = m.uid;
    const double t = m.now();
    const std::string week = social_rules::istanbul_week(json::saturate_int64(std::floor(t)));
    const bool done = s.transaction([&] {
        // These documents supply the name, codes, device, guild and arena week needed below, and
        // most of them are erased further down, so they have to be read first.
        const std::optional<Dict> user = s.get(sfn_user(uid));
        const Dict invite = s.get(sfn_server(uid, "invite")).value_or(Dict{});
        const Dict guild = s.get(sfn_server(uid, "guild")).value_or(Dict{});
        const Dict arena = s.get(sfn_server(uid, "arena")).value_or(Dict{});
        if (!s.last_error().empty())
            return false;

        // Paths of other collections that name the account: freed only while they still do.
        std::vector<std::string> owned;
        const std::string lower = user ? json::text(json::rec(*user, "profile"), "name_lower") : "";
        if (!lower.empty() && server_documents::id_ok(lower))
            owned.push_back("names/" + lower);
        // Both the stored code and the derived one are tried. The derived code may belong to
        // another account with the same six characters; the `uid` comparison below leaves that one
        // in place.
        for (const std::string &code : {json::text(invite, "code"), invite_code(uid)})
            if (server_documents::id_ok(code))
                owned.push_back("invite_codes/" + code);
        if (const std::string device = json::text(invite, "device"); sfn_device_ok(device))
            owned.push_back("invite_devices/" + device);
        for (const std::string &path : owned) {
            const std::optional<Dict> doc = s.get(path);
            if (!s.last_error().empty())
                return false;
            if (doc && json::text(*doc, "uid") == uid && !s.erase(path))
                return false;
        }

        // Runs while the guild id is still at hand. The account's own guild document is not
        // changed here; it goes with the "server" collection below.
        if (!sfn_leave_guild(s, uid, json::text(guild, "gid"), t))
            return false;
        std::vector<std::string> paths = {sfn_user(uid), "accounts/" + uid,
                                          "leaderboard/stage/entries/" + uid, "chat_limits/" + uid,
                                          "arena/" + week + "/players/" + uid};
        // The arena entry may lie in an earlier week than the current one. The comparison with
        // `week` keeps the same path from being listed twice.
        if (const std::string played = json::text(arena, "week");
            !played.empty() && played != week && server_documents::id_ok(played))
            paths.push_back("arena/" + played + "/players/" + uid);
        // Documents beneath the user are separate from the user document, so each collection is
        // listed and its rows are added by their `_id`. A new collection under an account must be
        // added to `ACCOUNT_COLLECTIONS`, or its documents stay behind.
        for (std::string_view collection : ACCOUNT_COLLECTIONS) {
            const std::string prefix = sfn_user(uid) + "/" + std::string(collection);
            const std::vector<Dict> rows = s.rows(prefix);
            if (!s.last_error().empty())
                return false;
            for (const Dict &row : rows)
                paths.push_back(prefix + "/" + json::text(row, "_id"));
        }
        for (const std::string &path : paths)
            if (!s.erase(path))
                return false;
        // The save slot is overwritten with an empty record, and only if it holds something. Any
        // outcome other than `Written` abandons the whole deletion.
        if (!s.slot(uid).empty() && s.put_if(uid, Dict{}, "*").outcome != ServerStore::SlotWrite::Written)
            return false;
        // Set last, once every removal has gone through. The key holds a single uid, so a later
        // deletion replaces it.
        return s.last_error().empty() && s.set_key(DELETED_UID, Value(uid));
    });
    Verdict none;
    return sfn_outcome(m, "deleteMyAccount", done, none, Dict{{"ok", true}});
}

// The router: one line per function.
struct Route {
    std::string_view name;
    Handler handler;
};
// Names are compared exactly and the first match wins. Each handler has the `Handler` signature
// and may count on a non-empty uid, because `call` has checked it.
constexpr Route ROUTES[] = {
    {"session", sfn_session},
    {"invite", sfn_invite},
    {"translateChat", sfn_translate},
    {"deleteMyAccount", sfn_delete_account},
    {"verifyPurchase", server_purchases::verify_purchase},
    {"consumePurchase", server_purchases::consume_purchase},
    {"arenaPublish", server_competitive::arena_publish},
    {"arenaOpponents", server_competitive::arena_opponents},
    {"arenaFight", server_competitive::arena_fight},
    {"arenaShopBuy", server_competitive::arena_shop_buy},
    {"worldBossHit", server_competitive::world_boss_hit},
    {"guild", guild_mock::call_op},
};

} // namespace

Dict answered(Dict data) {
    return Dict{{"ok", true}, {"data", std::move(data)}, {"op", "call"}};
}

Dict refused(std::string_view status) {
    return Dict{{"ok", false}, {"error_code", "call_failed"}, {"functions_code", status}, {"op", "call"}};
}

// A missing document, a missing key and a value that is not a boolean all read as off. A caller
// that must tell a failed read from a switch that is off checks `last_error` afterwards.
bool feature_on(ServerStore &store, std::string_view key) {
    const std::optional<Dict> app = store.get(APP_CONFIG);
    if (!app)
        return false;
    const Value *v = app->if_contains(key);
    return v && v->is_bool() && v->get_bool();
}

int64_t server_seconds(Mock &device) {
    return json::saturate_int64(std::floor(device.now()));
}

// Fractions are rounded down, so 2.9 gives 2 and -0.5 gives -1, and values beyond the range are
// held at its ends. A stored 0 is used as 0 and does not fall back to `def`.
int64_t key_whole(ServerStore &store, std::string_view key, int64_t def) {
    const std::optional<Value> v = store.key(key);
    if (!v)
        return def;
    const std::optional<double> n = json::finite_of(&*v);
    return n ? json::saturate_int64(std::floor(*n)) : def;
}

// Digits "a0f1b9" become "MAAFBB9": letters are raised, 0 turns into A and 1 into B. That leaves
// 14 possible characters, about 7.5 million codes, and different digests can meet in one code,
// which `sfn_invite_get` answers with ABORTED for the later account.
std::string invite_code(std::string_view uid) {
    std::string hex = digest::sha256_hex(uid).substr(0, 6);
    for (char &c : hex) {
        if (c >= 'a' && c <= 'f')
            c = char(c - 'a' + 'A');
        if (c == '0')
            c = 'A';
        else if (c == '1')
            c = 'B';
    }
    return "M" + hex;
}

// "mab-2 3cd" becomes "MAB23CD", the form in which `invite_code` builds codes and the store names
// them. A typed 0 or 1 is kept as it is and not turned into A or B. Other characters also pass
// through, so the caller still has to check the result before using it in a path.
std::string normalise_code(std::string_view typed) {
    std::string out;
    for (char c : typed) {
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '-')
            continue;
        out += c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c;
    }
    return out;
}

// The order of the checks decides the status: an unknown name called while offline gives
// UNAVAILABLE, not NOT_FOUND. The uid comes first because the handlers build their document paths
// from it.
Dict call(Mock &device, std::string_view name, const Dict &data) {
    if (device.uid.empty())
        return refused("UNAUTHENTICATED");
    if (!device.network_online())
        return refused("UNAVAILABLE");
    for (const Route &route : ROUTES)
        if (route.name == name)
            return route.handler(device, data);
    return refused("NOT_FOUND");
}

} // namespace server_functions
