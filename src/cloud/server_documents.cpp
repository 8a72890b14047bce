/*
 * Answers an account's requests against the document store: reads, queries, counts, a few allowed
 * writes, name and bonus claims, and push subscriptions. `Mock::op` leads to `answer`, which may
 * hold a chat translation for `flush_translate`; otherwise `answer_now` checks sign-in and
 * network, then routes by operation name to one handler. Handlers split the path with `segments`,
 * apply the access rule, and reply through the callback. Writes read their preconditions and store
 * their results in one transaction, and a refusal by the rules is answered differently from a
 * failure of the store.
 */
#include "cloud/server_documents.h"

#include "base/ascii_case.h"
#include "base/log.h"
#include "base/unicode.h"
#include "cloud/cloud_text.h"
#include "cloud/server_chat.h"
#include "cloud/server_emulation.h"
#include "cloud/server_functions.h"
#include "cloud/social_rules.h"

#include <algorithm>
#include <cmath>

namespace server_documents {

namespace {

using cloud_backend::failure;

// A string equal to this in a written document is replaced by the server's time in `stamp`.
constexpr std::string_view SDOC_SERVER_TIME = "__server_time__";

bool sdoc_in(std::string_view text, const auto &list) {
    return std::find(list.begin(), list.end(), text) != list.end();
}

// Only a stored boolean counts: a missing key or a value of another type gives `def`.
bool sdoc_switch(ServerStore &s, std::string_view key, bool def) {
    const std::optional<Value> v = s.key(key);
    return v && v->is_bool() ? v->get_bool() : def;
}

// The store itself failed: the player may try again, nothing was written.
Dict sdoc_store_failed(Mock &m, std::string_view op) {
    log_line::warn("MORVANE_SERVER", std::string(op) + " not answered: " + m.store().last_error());
    Dict answer = failure(cloud_backend::failure_code(op));
    // This code sets a failed store apart from a refusal, PERMISSION_DENIED, and from a lost
    // network, UNAVAILABLE.
    answer["firestore_code"] = "INTERNAL";
    return answer;
}

// What a read of documents at these segments gives the caller.
enum class SdocRead { Denied, Open, Guilds };

// Decides by the first segment, with refusal as the default: a top-level name with no rule of its
// own opens only when `PUBLIC` lists it. `collection` tells whether the path names a collection or
// a single document, which changes the segment counts expected.
SdocRead sdoc_read_of(Mock &m, const std::vector<std::string_view> &segs, bool collection) {
    // `segments` yields at least one part, but `may_read_collection` passes on whatever its caller
    // built.
    if (segs.empty())
        return SdocRead::Denied;
    const std::string_view top = segs[0];
    const size_t n = segs.size();
    if (top == "users") {
        // With uid u1, users/u1/mail opens while the bare users collection does not, so accounts
        // cannot be listed. The length is tested first because segs[1] may not exist.
        if (collection)
            return n >= 3 && segs[1] == m.uid ? SdocRead::Open : SdocRead::Denied;
        if (n >= 2 && segs[1] == m.uid)
            return SdocRead::Open;
        // Of another account only two documents show: users/u2/public/card and
        // users/u2/public/guild. Its other documents, such as users/u2/server/guild, are refused.
        const bool shown = n == 4 && segs[2] == "public" && (segs[3] == "card" || segs[3] == "guild");
        return shown ? SdocRead::Open : SdocRead::Denied;
    }
    if (sdoc_in(top, PRIVATE))
        return SdocRead::Denied;
    // Matches the guilds collection or one guild document and nothing deeper. The separate result
    // obliges the caller to run `sdoc_guard_guild` on what it returns.
    if (top == "guilds")
        return n == (collection ? 1u : 2u) ? SdocRead::Guilds : SdocRead::Denied;
    if (top == "chat") {
        // Messages are listed at chat/<channel>/messages, three segments, and read singly at four.
        // The count is compared first so that segs[2] exists when it is read.
        if (n != (collection ? 3u : 4u) || segs[2] != "messages")
            return SdocRead::Denied;
        return server_chat::may_listen(m, segs[1]) ? SdocRead::Open : SdocRead::Denied;
    }
    return sdoc_in(top, PUBLIC) ? SdocRead::Open : SdocRead::Denied;
}

// A guild's applications are for its leader and vices only.
void sdoc_guard_guild(const std::string &uid, Dict &guild) {
    // Either the guild's `leader` field or the member's own role is enough. The edit is made on
    // the copy about to be answered, so the stored guild keeps its applications.
    if (json::text(guild, "leader") == uid)
        return;
    const std::string role = json::text(json::rec(json::rec(guild, "members"), uid), "role");
    if (role == "leader" || role == "vice")
        return;
    json::erase_stable(guild, "applications");
}

// A document's number for sorting and counting: 0 when absent and when it is no finite number.
double sdoc_field(const Dict &d, std::string_view key) {
    return json::finite_of(d, key).value_or(0.0);
}

int64_t sdoc_limit(const Dict &args) {
    const std::optional<double> asked = json::finite_of(args, "limit");
    if (!asked)
        return QUERY_LIMIT;
    return std::clamp<int64_t>(json::saturate_int64(std::floor(*asked)), 1, QUERY_LIMIT_MAX);
}

// Reads one document. An absent document is a success with `exists` false and empty data, not an
// error.
void sdoc_get(Mock &m, const Dict &args, const cloud_backend::OpCallback &reply) {
    const std::string path = json::text(args, "path");
    const auto segs = segments(path);
    const SdocRead read = segs ? sdoc_read_of(m, *segs, false) : SdocRead::Denied;
    if (read == SdocRead::Denied)
        return reply(denied(true));
    std::optional<Dict> doc = m.store().get(path);
    // An empty result means either no such document or a failed read; only the store's last error
    // tells them apart.
    if (!doc && !m.store().last_error().empty())
        return reply(sdoc_store_failed(m, "get_doc"));
    Dict data = doc.value_or(Dict{});
    if (read == SdocRead::Guilds)
        sdoc_guard_guild(m.uid, data);
    // `segs` holds a value here, since a malformed path was already answered as denied, and its
    // views point into the local `path`.
    reply(Dict{{"ok", true}, {"exists", doc.has_value()}, {"data", std::move(data)}, {"id", segs->back()}});
}

// The rows a query or count may see; nothing once a denial or the store's failure is replied.
std::optional<std::vector<Dict>> sdoc_rows(Mock &m, const Dict &args, std::string_view op,
                                           const cloud_backend::OpCallback &reply) {
    const std::string collection = json::text(args, "collection");
    // The parts are views into `collection`, so that string must stay alive while they are used.
    const auto segs = segments(collection);
    const SdocRead read = segs ? sdoc_read_of(m, *segs, true) : SdocRead::Denied;
    if (read == SdocRead::Denied) {
        reply(denied(true));
        return std::nullopt;
    }
    std::vector<Dict> rows = m.store().rows(collection);
    if (read == SdocRead::Guilds)
        for (Dict &row : rows)
            sdoc_guard_guild(m.uid, row);
    // A failed read can look like an empty collection, so the error is checked before the rows are
    // handed on.
    if (!m.store().last_error().empty()) {
        reply(sdoc_store_failed(m, op));
        return std::nullopt;
    }
    return rows;
}

// Filters nothing beyond the access rule: it sorts the visible rows, cuts them to the limit and
// moves them into the answer.
void sdoc_query(Mock &m, const Dict &args, const cloud_backend::OpCallback &reply) {
    std::optional<std::vector<Dict>> rows = sdoc_rows(m, args, "query", reply);
    if (!rows)
        return;
    const std::string order = json::text(args, "order");
    if (!order.empty()) {
        const bool desc = json::flag(args, "desc");
        // Rows without the field sort as 0, and ties keep the store's order. Since `sdoc_field`
        // yields finite numbers only, the comparison stays a valid ordering, which a NaN would
        // break.
        std::stable_sort(rows->begin(), rows->end(), [&](const Dict &a, const Dict &b) {
            const double x = sdoc_field(a, order), y = sdoc_field(b, order);
            return desc ? x > y : x < y;
        });
    }
    const size_t limit = size_t(sdoc_limit(args));
    // The cut follows the sort: 5, 9, 7 descending with limit 2 gives 9, 7, where cutting first
    // would lose the 7.
    if (rows->size() > limit)
        rows->resize(limit);
    List out;
    out.reserve(rows->size());
    for (Dict &row : *rows)
        out.emplace_back(std::move(row));
    reply(Dict{{"ok", true}, {"rows", std::move(out)}});
}

// Counts over the whole collection; `limit` plays no part here.
void sdoc_count(Mock &m, const Dict &args, const cloud_backend::OpCallback &reply) {
    std::optional<std::vector<Dict>> rows = sdoc_rows(m, args, "count", reply);
    if (!rows)
        return;
    const std::string field = json::text(args, "field");
    const double value = json::finite_of(args, "value").value_or(0.0);
    // Strictly greater: for value 10, rows of 10, 12 and 15 count as 2. A row without the field
    // counts as 0, so it is included only when the value is negative.
    const int64_t count = std::count_if(rows->begin(), rows->end(),
                                        [&](const Dict &row) { return sdoc_field(row, field) > value; });
    reply(Dict{{"ok", true}, {"count", count}});
}

// Checks for foreign fields only. Missing fields pass, even an empty document, so callers test
// required fields themselves.
bool sdoc_only(const Dict &doc, std::initializer_list<std::string_view> fields) {
    return std::all_of(doc.begin(), doc.end(), [&](const auto &entry) {
        return std::find(fields.begin(), fields.end(), std::string_view(entry.key())) != fields.end();
    });
}

// The legacy rules refuse a document that carries `lang` or `push`; the current ones accept both
// but require neither.
bool sdoc_device_allowed(const Dict &doc, bool legacy) {
    const bool fields =
        legacy ? sdoc_only(doc, {"token", "platform", "app_version", "updated_at"})
               : sdoc_only(doc, {"token", "platform", "app_version", "updated_at", "lang", "push"});
    // The order matters: `at` throws on a missing key, and a document without a platform has
    // already failed the text comparison.
    if (!fields || json::text(doc, "platform") != "android" || !doc.at("platform").is_string())
        return false;
    if (const Value *lang = doc.if_contains("lang");
        lang && (!lang->is_string() || !sdoc_in(lang->get_string(), LANGUAGES)))
        return false;
    // A `push` that is no finite number gives an empty optional, which differs from the version
    // and is refused as well.
    if (const Value *push = doc.if_contains("push"); push && json::finite_of(push) != double(PUSH_VERSION))
        return false;
    return true;
}

// A transaction reports only true or false, so this records why it stopped: a rule's refusal, a
// name held by another, or, while still `Done`, the store.
enum class SdocOutcome { Done, Denied, Taken };

// The one general write. It accepts only users/<own uid>/<kind>/<id> for the three kinds handled
// below; other kinds are refused, including the account's `server` documents.
void sdoc_set(Mock &m, const Dict &args, const cloud_backend::OpCallback &reply) {
    const std::string path = json::text(args, "path");
    const auto segs = segments(path);
    const Value *given = args.if_contains("doc");
    if (!segs || segs->size() != 4 || (*segs)[0] != "users" || (*segs)[1] != m.uid || !given ||
        !given->is_object())
        return reply(denied(false));
    // Stamping works on a copy, so the caller's arguments stay unchanged.
    Value stamped = *given;
    stamp(stamped, m.now());
    const Dict &doc = stamped.get_object();
    const bool merge = json::flag(args, "merge");
    const std::string_view kind = (*segs)[2];
    ServerStore &s = m.store();
    SdocOutcome outcome = SdocOutcome::Done;
    const bool stored = s.transaction([&] {
        // Starts as a refusal, so each early return below counts as one without setting it again.
        outcome = SdocOutcome::Denied;
        if (kind == "devices") {
            if (!sdoc_device_allowed(doc, sdoc_switch(s, LEGACY_DEVICE_RULES, false)))
                return false;
        } else if (kind == "broadcast_claims") {
            if (doc.size() != 1 || !doc.contains("at"))
                return false;
            // A claim can be created but not repeated or overwritten. A failed read stops here
            // too, and is told apart after the transaction by the store's error.
            if (s.get(path) || !s.last_error().empty())
                return false;
        } else if (kind == "mail") {
            // Merging is required because a plain put would replace the whole mail with this
            // single field.
            if (!merge || doc.size() != 1 || !doc.contains("claimed_at"))
                return false;
            const std::optional<Dict> mail = s.get(path);
            // Mail must exist and be unclaimed, so the first claim time stands and a second
            // attempt is refused.
            if (!mail || mail->contains("claimed_at"))
                return false;
        } else {
            return false;
        }
        // Set before the write, so that a write that fails is reported as a store failure and not
        // as a refusal.
        outcome = SdocOutcome::Done;
        return merge ? s.merge(path, doc) : s.put(path, doc);
    });
    // A refusal with a store error set means a read failed midway; it falls through to the store's
    // answer below.
    if (outcome == SdocOutcome::Denied && s.last_error().empty())
        return reply(denied(false));
    if (!stored)
        return reply(sdoc_store_failed(m, "set_doc"));
    reply(Dict{{"ok", true}});
}

// Serves `add_doc`, which accepts nothing but reports. Checks the report's shape first, then files
// it under the daily allowance.
void sdoc_report(Mock &m, const Dict &args, const cloud_backend::OpCallback &reply) {
    const Value *given = args.if_contains("doc");
    if (json::text(args, "collection") != "reports" || !given || !given->is_object())
        return reply(denied(false));
    // The clock is read once, so the report's stamp and the day it is counted under agree.
    const double t = m.now();
    Value stamped = *given;
    stamp(stamped, t);
    Dict &doc = stamped.get_object();
    const bool fields = sdoc_only(doc, {"reporter", "target_uid", "target_name", "message_id", "channel",
                                        "text", "reason", "created_at"});
    const Value *reporter = doc.if_contains("reporter"), *target = doc.if_contains("target_uid");
    const Value *reason = doc.if_contains("reason"), *text = doc.if_contains("text");
    const Value *name = doc.if_contains("target_name");
    // Optional ids: absent passes, but one that is present must be a well-formed id.
    auto id_field = [&](std::string_view key) {
        const Value *v = doc.if_contains(key);
        return !v || (v->is_string() && id_ok(v->get_string()));
    };
    // The reporter must be the signed-in account and the target someone else. The text limit is
    // measured on the cleaned text, so characters that cleaning drops do not count towards it.
    if (!fields || !reporter || !reporter->is_string() || reporter->get_string() != m.uid || !target ||
        !target->is_string() || !id_ok(target->get_string()) || target->get_string() == m.uid || !reason ||
        !reason->is_string() || !sdoc_in(reason->get_string(), REPORT_REASONS) ||
        (text && (!text->is_string() || utf8_length(unicode::clean(text->get_string())) > REPORT_TEXT_MAX)) ||
        (name && !name->is_string()) || !id_field("message_id") || !id_field("channel"))
        return reply(denied(false));
    // An overlong name is shortened, unlike an overlong text, which refuses the report.
    if (name)
        doc["target_name"] = truncate_chars(unicode::clean(name->get_string()), REPORT_NAME_MAX);

    ServerStore &s = m.store();
    const std::string day = social_rules::istanbul_day(json::saturate_int64(std::floor(t)));
    // The tally lies under `server`, a kind `sdoc_set` refuses, so a device can read its count but
    // not reset it.
    const std::string tally_path = "users/" + m.uid + "/server/reports";
    SdocOutcome outcome = SdocOutcome::Done;
    std::string id;
    const bool stored = s.transaction([&] {
        outcome = SdocOutcome::Done;
        Dict tally = s.get(tally_path).value_or(Dict{});
        if (!s.last_error().empty())
            return false;
        // A tally from another day counts as 0: yesterday's count of 4 lets today's first report
        // store 1. A negative count is also raised to 0, so it cannot widen the allowance.
        const int64_t filed =
            json::text(tally, "day") == day ? std::max<int64_t>(0, json::whole(tally, "count")) : 0;
        if (filed >= REPORTS_PER_DAY) {
            outcome = SdocOutcome::Denied;
            return false;
        }
        const int64_t seq = s.next_seq();
        if (seq <= 0)
            return false;
        id = "r" + std::to_string(seq);
        // Report and tally are written in the same transaction, so neither is kept without the
        // other.
        return s.put("reports/" + id, doc) && s.put(tally_path, Dict{{"day", day}, {"count", filed + 1}});
    });
    if (outcome == SdocOutcome::Denied)
        return reply(denied(false));
    if (!stored)
        return reply(sdoc_store_failed(m, "add_doc"));
    reply(Dict{{"ok", true}, {"id", id}});
}

// Takes names/<lower> for the account, writes the name to its profile and frees the old name, all
// in one transaction so that the three agree.
void sdoc_name_claim(Mock &m, const Dict &args, const cloud_backend::OpCallback &reply) {
    const Value *display_v = args.if_contains("display");
    const std::string display =
        display_v && display_v->is_string() ? std::string(display_v->get_string()) : "";
    const std::string lower = json::text(args, "lower");
    const std::string old = json::text(args, "old");
    // `lower` must be exactly the display name in lower case, as kaan_7 is for Kaan_7; otherwise
    // an account could hold one name and show another. `old` becomes part of a path, so it must be
    // a valid id.
    if (!rules_name(lower) || ascii_case::lower(display) != lower || (!old.empty() && !id_ok(old)))
        return reply(denied(false));
    ServerStore &s = m.store();
    const double t = m.now();
    const std::string user_path = "users/" + m.uid;
    SdocOutcome outcome = SdocOutcome::Done;
    const bool stored = s.transaction([&] {
        outcome = SdocOutcome::Done;
        const std::string claim_path = "names/" + lower;
        const std::optional<Dict> claim = s.get(claim_path);
        if (!s.last_error().empty())
            return false;
        // Only another account's claim blocks. Finding its own lets an account repeat the call or
        // change the case of its name.
        if (claim && json::text(*claim, "uid") != m.uid) {
            outcome = SdocOutcome::Taken;
            return false;
        }
        if (!claim && !s.put(claim_path, Dict{{"uid", m.uid}, {"name", display}, {"created_at", t}}))
            return false;
        Dict user = s.get(user_path).value_or(Dict{});
        if (!s.last_error().empty())
            return false;
        // `profile` refers into `user`, so these edits reach the document written below, and the
        // account's other fields are kept.
        Dict &profile = json::rec_mut(user, "profile");
        profile["name"] = display;
        profile["name_lower"] = lower;
        if (!s.put(user_path, user))
            return false;
        // When only the case changes, old and new share one claim, and erasing the old would drop
        // the name just confirmed.
        if (old.empty() || old == lower)
            return true;
        const std::optional<Dict> previous = s.get("names/" + old);
        if (!previous)
            return s.last_error().empty();
        // The old name comes from the caller, so it is erased only if this account holds it.
        // Another's claim is left alone and the rename still succeeds.
        return json::text(*previous, "uid") != m.uid || s.erase("names/" + old);
    });
    if (outcome == SdocOutcome::Taken)
        return reply(failure("taken"));
    if (!stored)
        return reply(sdoc_store_failed(m, "name_claim"));
    reply(Dict{{"ok", true}, {"name", display}});
}

void sdoc_bonus_claim(Mock &m, const cloud_backend::OpCallback &reply) {
    // A guest that set the flag would block the gift its account earns once it signs in.
    if (m.provider != "google")
        return reply(denied(false));
    ServerStore &s = m.store();
    const std::string user_path = "users/" + m.uid;
    bool already = false;
    // Testing and setting the flag in one transaction keeps two calls from both being told
    // `granted`.
    const bool stored = s.transaction([&] {
        Dict user = s.get(user_path).value_or(Dict{});
        if (!s.last_error().empty())
            return false;
        Dict &profile = json::rec_mut(user, "profile");
        already = json::flag(profile, "signin_bonus_claimed");
        // Returns true with nothing written, so that an earlier claim is not mistaken for a store
        // failure; `already` carries the difference out.
        if (already)
            return true;
        profile["signin_bonus_claimed"] = true;
        return s.put(user_path, user);
    });
    if (!stored)
        return reply(sdoc_store_failed(m, "bonus_claim"));
    if (already)
        return reply(Dict{{"ok", true}, {"granted", false}, {"already", true}});
    reply(Dict{{"ok", true}, {"granted", true}});
}

// A topic is optional: without one the store is not touched and only the token is answered.
void sdoc_push_init(Mock &m, const Dict &args, const cloud_backend::OpCallback &reply) {
    const std::string topic = json::text(args, "topic");
    if (!topic.empty()) {
        if (!id_ok(topic))
            return reply(denied(false));
        ServerStore &s = m.store();
        const bool stored = s.transaction([&] {
            std::optional<Value> topics = s.key(TOPICS);
            // No value and no error means nobody has subscribed yet, and an empty table is started
            // below.
            if (!topics && !s.last_error().empty())
                return false;
            Dict subscribed = topics && topics->is_object() ? topics->get_object() : Dict{};
            // All accounts share one table keyed by uid and topic, so subscribing twice leaves a
            // single entry.
            subscribed[m.uid + ":" + topic] = true;
            return s.set_key(TOPICS, Value(std::move(subscribed)));
        });
        if (!stored)
            return reply(sdoc_store_failed(m, "push_init"));
    }
    reply(Dict{{"ok", true}, {"token", std::string(PUSH_TOKEN_PREFIX) + m.uid}});
}

} // namespace

bool id_ok(std::string_view id) {
    return cloud_text::plain_id(id, 1, 64);
}

// Splits at slashes and refuses the whole path if one part is no valid id. Thus users/u1/mail
// gives three parts, while an empty path, a leading or trailing slash, or a double slash is
// refused. The parts are views into `path`, which must outlive them.
std::optional<std::vector<std::string_view>> segments(std::string_view path) {
    std::vector<std::string_view> out;
    size_t start = 0;
    while (true) {
        const size_t slash = path.find('/', start);
        const std::string_view seg =
            path.substr(start, slash == std::string_view::npos ? slash : slash - start);
        if (!id_ok(seg))
            return std::nullopt;
        out.push_back(seg);
        if (slash == std::string_view::npos)
            return out;
        start = slash + 1;
    }
}

// Compares whole segments, not a text prefix, so users/u10/mail is not within account u1. The
// account document itself counts as within.
bool within_account(std::string_view path, std::string_view uid) {
    const auto segs = segments(path);
    return segs && segs->size() >= 2 && (*segs)[0] == "users" && (*segs)[1] == uid;
}

// Walks nested objects and arrays and changes the value in place. Only a string equal to the
// marker is replaced; text that merely contains it, and object keys, stay.
void stamp(Value &v, double now) {
    if (v.is_string()) {
        if (v.get_string() == SDOC_SERVER_TIME)
            v = now;
    } else if (v.is_object()) {
        for (auto &entry : v.get_object())
            stamp(entry.value(), now);
    } else if (v.is_array()) {
        for (Value &item : v.get_array())
            stamp(item, now);
    }
}

bool rules_name(std::string_view key) {
    if (key.size() < social_rules::NAME_MIN_LEN || key.size() > social_rules::NAME_MAX_LEN)
        return false;
    if (!std::all_of(key.begin(), key.end(),
                     [](char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_'; }))
        return false;
    // A reserved word is refused wherever it stands in the name, unlike a prefix, which is judged
    // by what follows it.
    for (std::string_view word : social_rules::RESERVED_WORDS)
        if (key.find(word) != std::string_view::npos)
            return false;
    // If the prefix were abc, then abc and abc_12 would be refused but abcde allowed. The bare
    // prefix is caught because `all_of` is true for an empty rest.
    for (std::string_view prefix : social_rules::RESERVED_PREFIX)
        if (key.starts_with(prefix) && std::all_of(key.begin() + prefix.size(), key.end(),
                                                   [](char c) { return (c >= '0' && c <= '9') || c == '_'; }))
            return false;
    return true;
}

Dict denied(bool read) {
    Dict answer = failure(read ? "read_failed" : "write_failed");
    answer["firestore_code"] = "PERMISSION_DENIED";
    return answer;
}

// Uses the same rule as queries. Guilds count as readable here, though a query would still strip
// their applications.
bool may_read_collection(Mock &mock, const std::vector<std::string_view> &collection) {
    return sdoc_read_of(mock, collection, true) != SdocRead::Denied;
}

// An empty result can mean signed out, no guild, or a failed read; callers that must tell these
// apart have to check the store's error.
std::string guild_of(Mock &mock) {
    if (mock.uid.empty())
        return "";
    const std::optional<Dict> member = mock.store().get("users/" + mock.uid + "/server/guild");
    return member ? json::text(*member, "gid") : std::string();
}

void answer(Mock &m, std::string_view name, const Dict &args, const cloud_backend::OpCallback &callback) {
    // A held translation waits even for the gate: it is answered as if made when it is flushed.
    if (name == "call" && json::text(args, "name") == "translateChat" &&
        sdoc_switch(m.store(), server_functions::TRANSLATE_DEFER, false)) {
        // Nothing is replied yet: the callback waits in the queue until `flush_translate` runs.
        m.translate_pending.push_back(Mock::HeldCall{args, callback});
        return;
    }
    answer_now(m, name, args, callback);
}

// The gates run in order, sign-in and then network, before the store's documents are touched, so a
// signed-out device hears `signed_out` even when it is offline.
void answer_now(Mock &m, std::string_view name, const Dict &args, const cloud_backend::OpCallback &callback) {
    // Lets handlers reply without testing for an empty callback. It refers to `callback` by
    // reference, so handlers must reply before this function returns.
    const cloud_backend::OpCallback reply = [&callback](const Dict &answer) {
        if (callback)
            callback(answer);
    };
    if (m.uid.empty())
        return reply(failure("signed_out"));
    if (!m.network_online()) {
        const bool read = name == "get_doc" || name == "query" || name == "count";
        Dict answer = failure(name == "call" ? "call_failed" : read ? "read_failed" : "write_failed");
        answer["firestore_code"] = "UNAVAILABLE";
        return reply(answer);
    }
    if (name == "call") {
        // This switch stops function calls only; document operations are still answered. The code
        // goes in `functions_code`, not in `firestore_code`.
        if (sdoc_switch(m.store(), server_functions::FUNCTIONS_DOWN, false)) {
            Dict answer = failure("call_failed");
            answer["functions_code"] = "UNAVAILABLE";
            return reply(answer);
        }
        return reply(server_functions::call(m, json::text(args, "name"), json::rec(args, "data")));
    }
    if (name == "get_doc")
        return sdoc_get(m, args, reply);
    if (name == "set_doc")
        return sdoc_set(m, args, reply);
    if (name == "add_doc")
        return sdoc_report(m, args, reply);
    if (name == "query")
        return sdoc_query(m, args, reply);
    if (name == "count")
        return sdoc_count(m, args, reply);
    if (name == "name_claim")
        return sdoc_name_claim(m, args, reply);
    if (name == "bonus_claim")
        return sdoc_bonus_claim(m, reply);
    if (name == "chat_send")
        return reply(server_chat::send(m, args));
    if (name == "push_init")
        return sdoc_push_init(m, args, reply);
    reply(failure("unknown_op"));
}

} // namespace server_documents

void Mock::op(std::string_view name, const Dict &args, cloud_backend::OpCallback callback) {
    server_documents::answer(*this, name, args, callback);
}

int64_t Mock::flush_translate() {
    std::vector<HeldCall> held;
    // Taking the queue first means that a callback which asks for another translation adds to the
    // next flush and does not alter the list being walked.
    held.swap(translate_pending);
    // Goes to `answer_now` because `answer` would hold the calls again while the switch is still
    // on. The gates therefore apply as they stand at the flush.
    for (const HeldCall &call : held)
        server_documents::answer_now(*this, "call", call.args, call.callback);
    // Counts the calls answered, including those answered with a failure.
    return int64_t(held.size());
}
