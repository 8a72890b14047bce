#pragma once
// The device's side of the world boss and the weekly league, and the server's switches of every
// competitive feature. It opens and closes world boss attempts through "worldBossHit", keeps each
// closing the server has not answered in `world_boss_pending.json` and sends it again, and reads the
// boss, its damage board (through the board cache) and the player's league group. The world boss
// screen is its main caller; the boss attempt resume stores and retries closings through it.
//
// A kept closing carries the account that fought and is sent only under that account, so switching
// accounts never loses or misfiles damage. The damage sent is the run's own, checked first: never a
// NaN or an infinity, floored, at least 0 and at most what the run's bars could hold and the server's
// bound. Main thread only; the module keeps nothing in memory.

#include "base/files.h"
#include "base/json.h"
#include "cloud/call_codes.h"
#include "cloud/pending_finishes.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class OnlineSocial;

namespace competitive_client {

// Whether the server's feature switch `key` ("arena", "world_boss", "league", "guild",
// "guild_beast", or a patch note's flag) came on in the session reply; false without a node.
bool enabled(const OnlineSocial *social, std::string_view key);
// The current week key at the server's time.
std::string week(const OnlineSocial &social);
// The boss of a week: entry (week number mod 4) of the world boss ids; week 0 without "-W".
std::string boss_id_for(std::string_view week_key);
// "wb" and 20 characters of [0-9a-z] from the system's random source.
std::string new_attempt_id();

inline constexpr std::string_view PENDING_PATH = "world_boss_pending.json";
inline constexpr int64_t BOARD_LIMIT = 100;
// More than a day's free and advert attacks across a few offline days.
inline constexpr size_t PENDING_MAX = 16;

// The server's failure codes as the world boss's error codes, and the player's text of each.
using call_codes::CodeRow;
using call_codes::ErrorRow;
using call_codes::FALLBACK_TEXT;
inline constexpr CodeRow CODES[] = {
    {"RESOURCE_EXHAUSTED", "no_attempts"},
    {"PERMISSION_DENIED", "untrusted"},
    {"FAILED_PRECONDITION", "no_save"},
    {"DEADLINE_EXCEEDED", "week_closed"},
    {"ABORTED", "not_open"},
    {"INVALID_ARGUMENT", "invalid"},
    {"UNIMPLEMENTED", "off"},
};
inline constexpr ErrorRow ERRORS[] = {
    {"no_attempts", "No attacks left today."},
    {"untrusted", "This account cannot join right now."},
    {"no_save", "Play a little first: your progress is still uploading."},
    {"week_closed", "This week's boss has closed."},
    {"off", "This week's boss has closed."},
    {"no_name", "Choose a name first."},
};
std::string message(std::string_view code);
std::string failure_code(const Dict &reply);
// The codes after which a closing is settled and leaves the file.
bool final_code(std::string_view code);

// The damage a closing may report: nothing for a NaN or an infinity, else floored into
// [0, min(most, the server's bound)].
std::optional<double> sendable_damage(double damage, double most);
// The most a world boss run's bars can hold: its bar count, one more for the bar in play, each at
// most the health of the current bar.
double bars_hold(int64_t bars, double bar_hp);

// One closing waiting for the server's answer.
using PendingFinish = pending_finishes::Finish;
// The file, oldest first; entries that fail a check are dropped.
std::vector<PendingFinish> pending(FileSystem &files);
// Puts the closing at the end (replacing one of the same account and attempt), drops closings whose
// week has closed at `now_s` and, past `PENDING_MAX`, the oldest. Written through `.tmp` and a
// rename; a failed write leaves the file as it was.
FileResult _remember(FileSystem &files, const PendingFinish &entry, int64_t now_s);
FileResult _forget(FileSystem &files, std::string_view uid, std::string_view attempt);

using Done = std::function<void(const Dict &result)>;

// Opens an attempt: `ok`, `attempt`, `week`, `attempts_left`, or `ok` false and `error_code`.
void start(OnlineSocial &social, Done done, bool ad = false);
// Closes an attempt with the run's damage, held to `most` (what its bars could hold). Kept in the
// file first, sent, and taken out on success or a final code. A damage that is no number is refused
// ("invalid") before anything is written. `done` hears the reply's data with `ok` and `error_code`.
void finish(OnlineSocial &social, std::string_view attempt, std::string_view week_key, double damage,
            double most, Done done = {});
// Sends again every kept closing of the signed-in account, oldest first; the others wait for theirs.
void retry_pending(OnlineSocial &social);
// The world boss's kept closings, then the guild boss's: after each read of a signed-in profile.
void retry_all_pending(OnlineSocial &social);

// The row list with the player's row at `total` (left out at 0), sorted by total, at most `limit`.
List merge_own(const List &rows, std::string_view my_uid, std::string_view my_name, double total,
               size_t limit);
// The boss view: `ok`, `week`, `hp`, `damage`, `participants`, `rows`, `mine` {total, best,
// attempts_left, place, ad_ready}, `error_code`.
void fetch_boss(OnlineSocial &social, Done done);
// The league view: `ok`, `joined`, `tier`, `group`, `rows`, `position`, `week`, `error_code`.
void fetch_league(OnlineSocial &social, Done done);

} // namespace competitive_client
