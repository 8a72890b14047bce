/*
 * Checks, stores and hands out chat messages for the emulated server. `send` decides and writes
 * within one store transaction, then calls `deliver_all` once the message is stored. `deliver`
 * reads the channel again for each listening device and emits a full list, so listeners keep no
 * message state beyond their limit and start time. Those two values live in the `listening` and
 * `since` maps of `Mock`, which are set and erased together under the channel name. `drain` takes
 * the store's announcements and runs the same delivery for each channel they name.
 */
#include "cloud/server_chat.h"

#include "base/log.h"
#include "base/unicode.h"
#include "cloud/server_documents.h"
#include "cloud/server_emulation.h"
#include "cloud/social_rules.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace server_chat {

namespace {

using server_documents::denied;

bool schat_in(std::string_view text, const auto &list) {
    return std::find(list.begin(), list.end(), text) != list.end();
}

// The length bounds are inclusive and count bytes, which equal characters for the ASCII set
// accepted here.
bool schat_tail(std::string_view text, size_t lo, size_t hi, bool digits) {
    return text.size() >= lo && text.size() <= hi && std::all_of(text.begin(), text.end(), [&](char c) {
               return (c >= 'a' && c <= 'z') || c == '_' || (digits && c >= '0' && c <= '9');
           });
}

// "bearer_" or "grave_" and 2 to 24 of a-z and '_'.
bool schat_sticker(std::string_view text) {
    for (std::string_view tab : {"bearer_", "grave_"})
        if (text.starts_with(tab))
            return schat_tail(text.substr(tab.size()), 2, 24, false);
    return false;
}

// "" (an empty slot) or "skill_" and 1 to 24 of a-z, 0-9 and '_'.
bool schat_skill(const Value &v) {
    if (!v.is_string())
        return false;
    const std::string_view id = v.get_string();
    return id.empty() || (id.starts_with("skill_") && schat_tail(id.substr(6), 1, 24, true));
}

// Null stands for both a missing field and one that is not text, so `message_allowed` tests
// `contains` first where a field is optional.
const Value *schat_text_of(const Dict &doc, std::string_view key) {
    const Value *v = doc.if_contains(key);
    return v && v->is_string() ? v : nullptr;
}

// The messages of a channel newest first; ids of equal times larger first.
bool schat_newer(const Dict &a, const Dict &b) {
    // A row without a usable time counts as time 0 and sorts behind the dated ones.
    const double x = json::finite_of(a, "created_at").value_or(0.0);
    const double y = json::finite_of(b, "created_at").value_or(0.0);
    if (x != y)
        return x > y;
    const std::string p = json::text(a, "_id"), q = json::text(b, "_id");
    // Ids are padded to six digits and grow longer after that. Compared as text alone, "m1000000"
    // would rank below "m999999"; comparing the length first puts it above.
    return p.size() != q.size() ? p.size() > q.size() : p > q;
}

int64_t schat_rank(ServerStore &s, const std::string &uid) {
    const std::optional<Dict> state = s.get("users/" + uid + "/server/state");
    const Value *rank = state ? json::rec(*state, "baseline").if_contains("rank") : nullptr;
    const std::optional<double> n = json::finite_of(rank);
    // A fractional rank is floored, so 12.7 gives 12, and the result is held to 0 to 99. A missing
    // or unusable rank is 0.
    return n ? std::clamp<int64_t>(json::saturate_int64(std::floor(*n)), 0, RANK_MAX) : 0;
}

std::string schat_message_id(int64_t seq) {
    char id[32];
    std::snprintf(id, sizeof id, "m%06lld", static_cast<long long>(seq));
    return id;
}

} // namespace

// `send` runs this twice, before and after the word filter, so it must accept the fields the
// server itself has set by then.
bool message_allowed(const Dict &doc, std::string_view my_name) {
    static const char *const fields[] = {"uid",    "name", "rank",   "text", "created_at",
                                         "avatar", "kind", "skills", "frame"};
    // Any field outside the list refuses the whole message; nothing is dropped silently. A new
    // message field has to be added to the list first.
    for (const auto &entry : doc)
        if (std::none_of(std::begin(fields), std::end(fields),
                         [&](const char *f) { return entry.key() == f; }))
            return false;
    if (doc.contains("frame")) {
        const Value *frame = schat_text_of(doc, "frame");
        if (!frame || !schat_in(frame->get_string(), FRAMES))
            return false;
    }
    const Value *name = schat_text_of(doc, "name");
    // An account without a profile name cannot send, even if the message's name is empty too.
    if (my_name.empty() || !name || name->get_string() != my_name)
        return false;
    const Value *text = schat_text_of(doc, "text");
    // The length is measured in characters of the cleaned text, so a text that cleans to nothing
    // has length 0 and is refused.
    const size_t length = text ? utf8_length(unicode::clean(text->get_string())) : 0;
    if (length < 1 || length > social_rules::CHAT_MAX)
        return false;
    const std::optional<double> rank = json::finite_of(doc, "rank");
    if (!rank || *rank < 0 || *rank > double(RANK_MAX))
        return false;
    if (doc.contains("avatar")) {
        const Value *avatar = schat_text_of(doc, "avatar");
        if (!avatar || !schat_in(avatar->get_string(), social_rules::AVATARS))
            return false;
    }
    std::string_view kind = "text";
    if (doc.contains("kind")) {
        const Value *k = schat_text_of(doc, "kind");
        if (!k || !schat_in(k->get_string(), KINDS))
            return false;
        kind = k->get_string();
    }
    // For a sticker the text is the sticker's id and is tested as given, not in its cleaned form.
    if (kind == "sticker" && !schat_sticker(text->get_string()))
        return false;
    const Value *skills = doc.if_contains("skills");
    // Skills and the kind "build" need each other: a build without skills fails, and so does a
    // text or sticker that carries them.
    if ((skills != nullptr) != (kind == "build"))
        return false;
    if (skills) {
        if (!skills->is_array() || skills->get_array().empty() ||
            skills->get_array().size() > BUILD_SKILLS_MAX)
            return false;
        // An empty slot passes and counts toward the limit, so a list of ten empty strings is
        // accepted.
        if (!std::all_of(skills->get_array().begin(), skills->get_array().end(), schat_skill))
            return false;
    }
    return true;
}

bool may_listen(Mock &mock, std::string_view channel) {
    if (schat_in(channel, social_rules::CHANNELS))
        return true;
    if (!channel.starts_with("g_") || !server_documents::id_ok(channel.substr(2)))
        return false;
    // The guild is looked up on each call instead of being remembered, so a change of guild takes
    // effect at the next send or delivery.
    const std::string gid = server_documents::guild_of(mock);
    return !gid.empty() && gid == channel.substr(2);
}

Dict send(Mock &mock, const Dict &args) {
    const std::string channel = json::text(args, "channel");
    const Value *given = args.if_contains("doc");
    // "system" can be listened to but not written to. The channel becomes part of a store path, so
    // its form is checked before anything else.
    if (!server_documents::id_ok(channel) || !given || !given->is_object() || channel == "system")
        return denied(false);
    ServerStore &s = mock.store();
    const social_rules::WordList &words = mock.server().words();
    const double t = mock.now();
    bool refused = false;
    std::string id;
    const bool stored = s.transaction([&] {
        // Starts as true so that each early `return false` below counts as a refusal by rule. A
        // store failure sets it to false, which separates `denied` from `write_failed` in the
        // answer.
        refused = true;
        if (!may_listen(mock, channel))
            return false;
        Dict message = given->get_object();
        // Sender and rank are overwritten before the check, so whatever the client put there has
        // no effect.
        message["uid"] = mock.uid;
        message["rank"] = schat_rank(s, mock.uid);
        const std::string my_name = mock.profile_name();
        // A listed word in the name refuses the message, while one in the text is filtered further
        // down.
        if (!message_allowed(message, my_name) || social_rules::name_has_profanity(my_name, words))
            return false;
        if (const Value *frame = message.if_contains("frame")) {
            const std::optional<Dict> card = s.get("users/" + mock.uid + "/public/card");
            const std::optional<Value> rule = s.key(CHAT_FRAME_RULE);
            // A missing key or one that is not a boolean leaves frames allowed. The frame must
            // also equal the one on the sender's public card.
            const bool rule_on = !rule || !rule->is_bool() || rule->get_bool();
            if (!rule_on || !card || json::text(*card, "frame") != frame->get_string())
                return false;
        }
        // Stored as the filter leaves it; what the filter leaves must still be a message.
        message["text"] = social_rules::filter_text(message.at("text").get_string(), words);
        // The filter can change a sticker's id or the text's length, so the filtered message has
        // to pass the same rules.
        if (!message_allowed(message, my_name))
            return false;
        const std::string limit_path = "chat_limits/" + mock.uid;
        const std::optional<Dict> limit = s.get(limit_path);
        // A failed read would otherwise look like an account with no earlier message and let it
        // skip the wait.
        if (!s.last_error().empty()) {
            refused = false;
            return false;
        }
        // With the last message at 100.0, one at 102.9 is refused and one at 103.0 goes through.
        if (limit && t < json::finite_of(*limit, "last_sent").value_or(0.0) + SEND_GAP_S)
            return false;
        refused = false;
        const int64_t seq = s.next_seq();
        // The new send time shares the transaction with the message, so a message that fails to be
        // stored does not cost the sender the wait.
        if (seq <= 0 || !s.put(limit_path, Dict{{"last_sent", t}}))
            return false;
        id = schat_message_id(seq);
        message["created_at"] = t;
        const std::string path = "chat/" + channel + "/messages/" + id;
        return s.put(path, message) && s.announce(path);
    });
    if (refused && s.last_error().empty())
        return denied(false);
    if (!stored) {
        log_line::warn("MORVANE_SERVER", "chat message not stored: " + s.last_error());
        Dict answer = cloud_backend::failure("write_failed");
        answer["firestore_code"] = "INTERNAL";
        return answer;
    }
    // Runs after the transaction because each delivery reads the channel back from the store.
    deliver_all(mock.server(), channel);
    return Dict{{"ok", true}, {"id", id}};
}

void deliver(Mock &mock, std::string_view channel) {
    const auto listener = mock.listening.find(std::string(channel));
    if (listener == mock.listening.end())
        return;
    // A player who left the guild stops hearing it.
    if (!may_listen(mock, channel)) {
        mock.listening.erase(listener);
        mock.since.erase(std::string(channel));
        return;
    }
    const int64_t limit = listener->second;
    const double from = mock.since[std::string(channel)];
    ServerStore &s = mock.store();
    std::vector<Dict> rows = s.rows("chat/" + std::string(channel) + "/messages");
    // A failed read is reported to the listener, which stays registered and gets the next
    // delivery.
    if (!s.last_error().empty()) {
        log_line::warn("MORVANE_SERVER", "chat not delivered: " + s.last_error());
        Dict failed = cloud_backend::failure("read_failed");
        failed["channel"] = channel;
        mock.chat_update.emit(failed);
        return;
    }
    // A message exactly at the start time is kept.
    std::erase_if(rows,
                  [&](const Dict &row) { return json::finite_of(row, "created_at").value_or(0.0) < from; });
    // Sorting comes before the cut, so the limit drops the oldest messages.
    std::sort(rows.begin(), rows.end(), schat_newer);
    if (rows.size() > size_t(limit))
        rows.resize(size_t(limit));
    List messages;
    messages.reserve(rows.size());
    for (Dict &row : rows) {
        row["id"] = json::text(row, "_id");
        messages.emplace_back(std::move(row));
    }
    mock.chat_update.emit(Dict{{"channel", channel}, {"ok", true}, {"messages", std::move(messages)}});
}

void deliver_all(EmulatedServer &server, std::string_view channel) {
    for (Mock *device : server.devices())
        deliver(*device, channel);
}

} // namespace server_chat

void Mock::chat_listen(std::string_view channel, int64_t limit, double since_s) {
    const std::string name(channel);
    if (uid.empty()) {
        chat_update.emit(Dict{{"channel", name}, {"ok", false}, {"error_code", "signed_out"}});
        return;
    }
    if (!server_chat::may_listen(*this, channel)) {
        // A refusal also ends an earlier listener on this channel.
        listening.erase(name);
        since.erase(name);
        Dict refused = server_documents::denied(true);
        refused["channel"] = name;
        chat_update.emit(refused);
        return;
    }
    ++listen_calls;
    // Listening again replaces the old limit and start time. A limit of 0 or less becomes 1.
    listening[name] = std::clamp<int64_t>(limit, 1, server_documents::QUERY_LIMIT_MAX);
    since[name] = std::isfinite(since_s) ? since_s : 0.0;
    server_chat::deliver(*this, channel);
}

void Mock::chat_stop(std::string_view channel) {
    // An empty channel name stops every listener of the device.
    if (channel.empty()) {
        listening.clear();
        since.clear();
        return;
    }
    listening.erase(std::string(channel));
    since.erase(std::string(channel));
}

void EmulatedServer::drain_due(double monotonic_ms) {
    // A negative stored time means no drain has run yet, so the first call goes through.
    if (drained_at_ms_ >= 0 && monotonic_ms - drained_at_ms_ < DRAIN_EVERY_MS)
        return;
    drained_at_ms_ = monotonic_ms;
    drain();
}

void EmulatedServer::drain() {
    std::vector<std::string> channels;
    for (const std::string &path : store().announcements()) {
        const auto segs = server_documents::segments(path);
        if (!segs || segs->size() != 4 || (*segs)[0] != "chat" || (*segs)[2] != "messages")
            continue;
        const std::string channel((*segs)[1]);
        // Each channel is delivered once however many messages were announced, since one delivery
        // carries the full list.
        if (std::find(channels.begin(), channels.end(), channel) == channels.end())
            channels.push_back(channel);
    }
    for (const std::string &channel : channels)
        server_chat::deliver_all(*this, channel);
}
