#pragma once
// The rules of chat on the device: which listeners the screens' wishes need, where a listener resumes,
// how heard messages join a channel's list, the checks before a send, the report's document, the
// translation cache key and the saved chat preferences. Plain data in and out; the social node runs
// them against the transport.

#include "base/json.h"
#include "cloud/social_rules.h"

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>

namespace chat_channels {

inline constexpr const char *SIGN_IN = "Sign in to chat";
inline constexpr const char *CHOOSE_NAME = "Choose a name first";
inline constexpr const char *TOO_LONG = "Max %d characters";
inline constexpr const char *TOO_SOON = "Wait a moment";
inline constexpr const char *RESPECTFUL = "Please keep chat respectful";
inline constexpr const char *NOT_SENT = "Not sent";
inline constexpr const char *TRANSLATION_LIMIT = "Translation limit reached";
inline constexpr std::string_view GUILD_PREFIX = "g_";
inline constexpr size_t REPORT_NAME_MAX = 16;
inline constexpr size_t REPORT_ID_MAX = 64;

// "guild" for a guild channel, else the name itself.
std::string chat_key(std::string_view channel);
// The channels a device may listen to: the world, the system and the player's own guild.
bool may_listen(std::string_view channel, std::string_view guild_channel);

// Owner name to the transport channel it wants.
using Wishes = std::map<std::string, std::string>;
// Records the wish, or drops it for "".
void want(Wishes &wishes, std::string_view owner, std::string_view channel);
// Every owner of the old guild channel now wants the new one; owners left with "" are dropped.
void move_guild(Wishes &wishes, std::string_view old_channel, std::string_view new_channel);
// One listener per channel wanted, none while signed out or paused, never one the device may not hear.
std::set<std::string> wanted(const Wishes &wishes, bool live, std::string_view guild_channel);
struct Plan {
    std::set<std::string> stop;
    std::set<std::string> start;
};
Plan plan(const std::set<std::string> &listening, const std::set<std::string> &wanted);

// The player's words for a failed send check; "" when it may go (or for an empty text, which says
// nothing). `code` gets social_rules' code or "signed_out" / "no_name".
std::string send_check(bool signed_in, bool has_name, std::string_view text, int64_t last_sent_ms,
                       int64_t now_ms, std::string *code = nullptr);

struct Heard {
    List messages; // newest first, at most a page
    int64_t heard = 0;
};
// Joins `delivered` into `held`: each text and name as the filter returns it, a record replacing the
// held one of its id, newest first, a page kept. `heard` counts new messages of other unblocked
// players that are not system messages.
Heard merge(const List &held, const List &delivered, std::string_view own_uid, const Dict &blocked,
            const social_rules::WordList &words = social_rules::NO_WORDS);
// The messages without blocked authors.
List visible(const List &messages, const Dict &blocked);

// The report's eight fields.
Dict report_doc(std::string_view reporter, const Dict &message, std::string_view reason);
// A message id names one document: a single path segment.
bool message_id_ok(std::string_view id);
// tab|id|language, the tab "guild" for a guild channel and "world" for any other.
std::string translation_key(std::string_view channel, std::string_view id, std::string_view language);

// `chat_prefs.json`.
struct Prefs {
    Dict blocked; // account id to the name shown when blocked
    bool strip_collapsed = false;
};
Prefs prefs_of(const Dict &record);
Dict record_of(const Prefs &prefs);

} // namespace chat_channels
