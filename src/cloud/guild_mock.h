#pragma once
// The emulated server's "guild" function: guilds, member records and name reservations kept as
// documents of the server store, with every number taken from `guild_rules`. The router hands each
// call here; the answer goes back to the device as the transport reply.
//
// Documents: `guilds/<gid>` (the guild and its members), `users/<uid>/server/guild` (one member
// record per player, in a guild or not), `guild_names/<lower>` (a held name), `users/<uid>/public/guild`
// (the player card's guild note), `guild_boss/<week>/guilds/<gid>` (a guild's boss of the week),
// `guild_runs/<week>` (a closed week) and the shop and reward mail under `users/<uid>/mail`.
//
// Every op runs in one store transaction, and a refused op writes nothing. A week is closed lazily:
// the first call after a week's grace settles it in its own transaction before the call runs (a
// deployment would run the same close as a job on Sunday evening). What a device sends is checked
// before it is stored or summed: ids are single path segments, reported damage is a finite number
// no larger than `MAX_REPORTED_DAMAGE`, and a fighter snapshot outside the arena's fighter bounds
// leaves the member's power as it was. The server's diamond count is the last uploaded save less the
// guild spends since; a real server would keep premium currency itself.

#include "base/json.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

class Mock;
class ServerStore;

namespace guild_mock {

// Store keys: the HP of every new boss of the week, the membership log, and the weeks with boss
// documents that have not been closed yet.
inline constexpr std::string_view GUILD_BOSS_HP = "guild_boss_hp";
inline constexpr std::string_view GUILD_LOG = "guild_log";
inline constexpr std::string_view GUILD_OPEN_WEEKS = "guild_open_weeks";

inline constexpr double DEFAULT_BOSS_HP = 1000000.0;
// More damage than any hero could do in one attack: such a report is refused, not counted.
inline constexpr double MAX_REPORTED_DAMAGE = 1e15;
// A finish naming the previous week still counts for it this long after the week turned.
inline constexpr int64_t FINISH_GRACE_S = 900;
inline constexpr size_t ATTEMPT_MIN = 8;
// Diamond spends a member record remembers, and log entries the store keeps.
inline constexpr size_t SPENT_KEEP = 20;
inline constexpr size_t LOG_KEEP = 500;
// Rows of a guild list: when searching, and when browsing.
inline constexpr size_t LIST_SEARCH_ROWS = 20;
inline constexpr size_t LIST_ROWS = 30;
// How long guild mail waits in the mailbox.
inline constexpr int64_t MAIL_KEEP_S = 604800;

// The whole function: the transport reply of one call from the device's signed-in account.
Dict call_op(Mock &device, const Dict &data);

// Views the answers carry.
Dict guild_view(std::string_view gid, const Dict &guild, std::string_view uid, double t, bool beast_on);
Dict public_view(std::string_view gid, const Dict &guild);
Dict me_view(const Dict &member, double t);
// The boss of a week as `get` shows it; null for a missing or empty document.
Value boss_view(const std::optional<Dict> &doc);

// The diamonds the server believes the player has: the last uploaded save's, less the spends
// recorded after it.
int64_t available(const Dict &server_state, const Dict &member);

// Settles one finished week: ranks the guilds by boss damage and pays marks and places once.
struct WeekClose {
    bool stored = false; // false: the store failed and nothing was written
    bool skipped = false;
    int64_t guilds = 0, rewarded = 0;
};
WeekClose close_week(ServerStore &store, std::string_view week, double t);
// Closes every week with boss documents that ended more than the grace before `t`; false when the
// store failed.
bool close_finished_weeks(ServerStore &store, double t);

} // namespace guild_mock
