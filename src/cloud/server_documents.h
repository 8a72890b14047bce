#pragma once
// The emulated server's document requests: the gate every op passes first, then reading, writing
// and adding documents, queries and counts, name claims, the sign-in bonus flag and push
// registration; "chat_send" goes to `server_chat`, "call" to `server_functions`. `Mock::op` hands
// every request here. These are the server's access rules, held as a real server would hold them:
// the clients rely on what they refuse.
//
// A refusal is a value, {ok: false, error_code: "write_failed" or "read_failed", firestore_code:
// "PERMISSION_DENIED"}, and a refused op writes nothing. Paths are made only from segments that pass
// `id_ok`, and "beneath an account" compares segments, never a text prefix.

#include "base/json.h"
#include "cloud/cloud_backend.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class Mock;

namespace server_documents {

// Store keys of the document rules.
inline constexpr std::string_view LEGACY_DEVICE_RULES = "legacy_device_rules";
inline constexpr std::string_view TOPICS = "topics";

// The languages a device document may name.
inline constexpr std::array<std::string_view, 14> LANGUAGES = {
    "en", "tr", "es", "pt_BR", "de", "fr", "ru", "ja", "ko", "zh_CN", "zh_TW", "id", "th", "vi"};
// The one push document version the server accepts.
inline constexpr int64_t PUSH_VERSION = 2;
inline constexpr std::string_view PUSH_TOKEN_PREFIX = "mock-push-";

// Queries: rows given when no limit is asked, and the most one query gives.
inline constexpr int64_t QUERY_LIMIT = 50;
inline constexpr int64_t QUERY_LIMIT_MAX = 100;

// Reports: what a player may say, how much of the reported name is kept, and how many reports an
// account may file in one UTC+3 day.
inline constexpr std::array<std::string_view, 4> REPORT_REASONS = {"abuse", "spam", "name", "other"};
inline constexpr size_t REPORT_TEXT_MAX = 120;
inline constexpr size_t REPORT_NAME_MAX = 16;
inline constexpr int64_t REPORTS_PER_DAY = 10;

// Collections no client may read, query or count: the server's own bookkeeping.
inline constexpr std::array<std::string_view, 6> PRIVATE = {"reports",  "invite_codes", "invite_devices",
                                                            "accounts", "chat_limits",  "guild_runs"};
// Top-level collections every signed-in player may read: configuration, names, the boards and the
// competitive play. Beside these, `users/` (one's own, and anyone's public card and guild note),
// `guilds/<gid>` (its applications for its leader and vices only) and the chat channels one may
// listen to; anything else is closed.
inline constexpr std::array<std::string_view, 9> PUBLIC = {
    "config", "names", "leaderboard", "boards", "broadcasts", "guild_boss", "arena", "worldboss", "league"};

// One segment of a path taken from a request: 1 to 64 of A-Z, a-z, 0-9, '_' and '-'.
bool id_ok(std::string_view id);
// The segments of `path` split at '/'; nothing when any segment fails `id_ok`.
std::optional<std::vector<std::string_view>> segments(std::string_view path);
// Whether `path` is `users/<uid>` or lies beneath it.
bool within_account(std::string_view path, std::string_view uid);

// Every text "__server_time__" in `v`, at any depth, becomes `now`.
void stamp(Value &v, double now);

// Whether `key` may be claimed as an online name: 3 to 16 of a-z, 0-9 and '_', no reserved word
// inside, and no staff prefix followed only by digits and underscores.
bool rules_name(std::string_view key);

// The refusal of the rules: `read` for a refused read.
Dict denied(bool read);

// The op gate in its order (signed out, offline, functions down, unknown op), then the op; a
// "translateChat" call while the store's `translate_defer` is on is held back unanswered.
void answer(Mock &mock, std::string_view name, const Dict &args, const cloud_backend::OpCallback &callback);
// The same without holding back a translation call (`Mock::flush_translate` answers held ones).
void answer_now(Mock &mock, std::string_view name, const Dict &args,
                const cloud_backend::OpCallback &callback);

// The read rules, for the chat listeners too: whether the caller may read documents of the
// collection `collection` (segments already checked).
bool may_read_collection(Mock &mock, const std::vector<std::string_view> &collection);
// The caller's guild id ("" outside a guild).
std::string guild_of(Mock &mock);

} // namespace server_documents
