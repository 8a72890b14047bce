/*
 * Decides which channels the device listens to and keeps the lists of messages that arrive. Wishes
 * are stored by owner; `wanted` reduces them to the permitted channels, and `plan` compares that
 * set with the running listeners to say which to stop and start. `merge` filters a delivery and
 * joins it into the held page, while `visible` leaves out blocked authors for display. No state is
 * kept here: the caller holds wishes, messages and preferences and passes in the time.
 */
#include "cloud/chat_channels.h"

#include "base/format.h"
#include "base/unicode.h"
#include "cloud/server_documents.h"

#include <algorithm>
#include <map>
#include <vector>

namespace chat_channels {

std::string chat_key(std::string_view channel) {
    if (channel.starts_with(GUILD_PREFIX))
        return "guild";
    return std::string(channel);
}

bool may_listen(std::string_view channel, std::string_view guild_channel) {
    if (channel == "world" || channel == "system")
        return true;
    // An empty `guild_channel` permits no guild, and the size test refuses the bare prefix "g_",
    // which names none.
    return !guild_channel.empty() && channel == guild_channel && channel.size() > GUILD_PREFIX.size() &&
           channel.starts_with(GUILD_PREFIX);
}

void want(Wishes &wishes, std::string_view owner, std::string_view channel) {
    if (channel.empty())
        wishes.erase(std::string(owner));
    else
        wishes[std::string(owner)] = std::string(channel);
}

void move_guild(Wishes &wishes, std::string_view old_channel, std::string_view new_channel) {
    for (auto it = wishes.begin(); it != wishes.end();) {
        // An empty old channel matches no wish, so joining a first guild redirects nobody.
        if (!old_channel.empty() && it->second == old_channel)
            it->second = std::string(new_channel);
        // `erase` returns the next iterator; stepping on from an erased one would be undefined.
        it = it->second.empty() ? wishes.erase(it) : std::next(it);
    }
}

std::set<std::string> wanted(const Wishes &wishes, bool live, std::string_view guild_channel) {
    std::set<std::string> out;
    if (!live)
        return out;
    // A wish that is not permitted stays in `wishes` and takes effect once the guild channel
    // matches it. The set makes two owners of one channel share a listener.
    for (const auto &[owner, channel] : wishes)
        if (may_listen(channel, guild_channel))
            out.insert(channel);
    return out;
}

// Listening to {world, g_1} and wanting {world, g_2} gives stop {g_1} and start {g_2}; the world
// listener is left running.
Plan plan(const std::set<std::string> &listening, const std::set<std::string> &wanted) {
    Plan p;
    for (const std::string &c : listening)
        if (!wanted.contains(c))
            p.stop.insert(c);
    for (const std::string &c : wanted)
        if (!listening.contains(c))
            p.start.insert(c);
    return p;
}

std::string send_check(bool signed_in, bool has_name, std::string_view text, int64_t last_sent_ms,
                       int64_t now_ms, std::string *code) {
    std::string why;
    std::string message;
    if (!signed_in) {
        why = "signed_out";
        message = SIGN_IN;
    } else if (!has_name) {
        why = "no_name";
        message = CHOOSE_NAME;
    } else {
        // Only two codes get words here. Any other code leaves the message empty, so a caller that
        // must tell a refusal from a pass has to read `code`.
        why = social_rules::chat_error(text, last_sent_ms, now_ms);
        if (why == "too_long")
            message = fill(TOO_LONG, {int64_t(social_rules::CHAT_MAX)});
        else if (why == "too_soon")
            message = TOO_SOON;
    }
    if (code)
        *code = why;
    return message;
}

Heard merge(const List &held, const List &delivered, std::string_view own_uid, const Dict &blocked,
            const social_rules::WordList &words) {
    // Messages with an id are keyed by it, so a later copy replaces the held one. Those without an
    // id cannot be matched and are all carried along.
    std::map<std::string, Value> by_id;
    std::vector<Value> anonymous;
    for (const Value &v : held)
        if (v.is_object()) {
            const std::string id = json::text(v.get_object(), "id");
            if (id.empty())
                anonymous.push_back(v);
            else
                by_id[id] = v;
        }
    Heard out;
    for (const Value &v : delivered) {
        if (!v.is_object())
            continue;
        Dict m = v.get_object();
        // A message without a kind counts as text, so its text is filtered too; for other kinds
        // only the name is.
        const std::string kind = json::text(m, "kind", "text");
        if (kind == "text")
            m["text"] = social_rules::filter_text(json::text(m, "text"), words);
        m["name"] = social_rules::filter_text(json::text(m, "name"), words);
        const std::string id = json::text(m, "id");
        const std::string author = json::text(m, "uid");
        // Tested before the message is stored, so an id delivered twice in one batch counts once
        // and an update of a held message not at all. Blocked authors are not counted, yet their
        // messages are kept.
        if (!by_id.contains(id) && author != own_uid && !blocked.contains(author) && kind != "system")
            ++out.heard;
        if (id.empty())
            anonymous.emplace_back(std::move(m));
        else
            by_id[id] = Value(std::move(m));
    }
    std::vector<Value> all = std::move(anonymous);
    for (auto &[id, v] : by_id)
        all.push_back(std::move(v));
    // The stable sort gives messages of the same time a fixed order: those without an id first,
    // then the others by ascending id.
    std::stable_sort(all.begin(), all.end(), [](const Value &a, const Value &b) {
        return json::num(a.get_object(), "created_at", 0) > json::num(b.get_object(), "created_at", 0);
    });
    // The oldest messages fall off here. `heard` was counted before the cut, so it can be larger
    // than the number of new messages on the page.
    for (size_t i = 0; i < all.size() && i < size_t(social_rules::CHAT_PAGE); ++i)
        out.messages.push_back(std::move(all[i]));
    return out;
}

// Filters a copy, so the held list keeps a blocked author's messages and they can show again after
// unblocking.
List visible(const List &messages, const Dict &blocked) {
    List out;
    for (const Value &v : messages)
        if (v.is_object() && !blocked.contains(json::text(v.get_object(), "uid")))
            out.push_back(v);
    return out;
}

Dict report_doc(std::string_view reporter, const Dict &message, std::string_view reason) {
    // The message comes from another player, so name, id and text are cut to their limits. A
    // channel other than "guild" is filed as "world".
    return Dict{{"reporter", std::string(reporter)},
                {"target_uid", json::text(message, "uid")},
                {"target_name", truncate_chars(json::text(message, "name"), REPORT_NAME_MAX)},
                {"message_id", truncate_chars(json::text(message, "id"), REPORT_ID_MAX)},
                {"channel", json::text(message, "channel") == "guild" ? "guild" : "world"},
                {"text", truncate_chars(json::text(message, "text"), social_rules::CHAT_MAX)},
                {"reason", std::string(reason)},
                {"created_at", "__server_time__"}};
}

bool message_id_ok(std::string_view id) {
    return server_documents::id_ok(id);
}

std::string translation_key(std::string_view channel, std::string_view id, std::string_view language) {
    // Going through `chat_key` makes "g_12" and "guild" share entries: both give "guild|m1|de" for
    // message m1 in "de". The system channel falls under "world".
    const std::string tab = chat_key(channel) == "guild" ? "guild" : "world";
    return tab + "|" + std::string(id) + "|" + std::string(language);
}

Prefs prefs_of(const Dict &record) {
    Prefs p;
    // A missing or malformed block list leaves nobody blocked instead of failing the load.
    if (const Value *b = record.if_contains("blocked"); b && b->is_object())
        p.blocked = b->get_object();
    p.strip_collapsed = json::flag(record, "strip_collapsed");
    return p;
}

Dict record_of(const Prefs &prefs) {
    // These keys must match the ones `prefs_of` reads, or the saved choice is lost at the next
    // load.
    return Dict{{"blocked", prefs.blocked}, {"strip_collapsed", prefs.strip_collapsed}};
}

} // namespace chat_channels
