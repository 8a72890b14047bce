#pragma once
// The device's side of guilds: the texts of the server's reason codes, how a failed call reads, and
// the file of guild boss finishes that wait for a server answer. A finish is kept until the server
// has given its verdict, so a fight made offline, signed out or under another account is never lost;
// the server answers a repeat as a duplicate, so sending one twice is harmless.

#include "base/files.h"
#include "base/json.h"

#include <functional>

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace cloud_backend {
class Backend;
}

namespace guild_client {

// The English text of every reason code; a code not listed reads as "call_failed".
struct ErrorText {
    std::string_view code, text;
};
extern const std::vector<ErrorText> ERRORS;
std::string_view error_text(std::string_view code);

// The reason of a failed transport reply: the server switched guilds off, does not trust the account,
// or could not be reached.
std::string failure_reason(std::string_view functions_code);

// The damage a finish sends: what was measured, never more; a value that is no finite number, or is
// below 0, is sent as 0.
double sendable_damage(double measured);

// True when an answer to a finish is no verdict of the server, so the finish must be kept.
bool keeps_pending(bool ok, std::string_view reason);

inline constexpr std::string_view PENDING_PATH = "guild_boss_pending.json";
// Enough for a week of attacks of more than one account.
inline constexpr size_t PENDING_MAX = 16;
// A finish sent this long after its week closed still counts.
inline constexpr int64_t FINISH_GRACE_S = 900;

struct PendingFinish {
    std::string uid;
    std::string attempt;
    std::string week;
    double damage = 0;
    bool operator==(const PendingFinish &) const = default;
};

bool valid_attempt(std::string_view attempt);
// "2026-W47".
bool valid_week(std::string_view week);

// The pending file, read and rewritten whole at each change (through `.tmp`, fsynced and renamed),
// so several finishes in flight each remove only their own record.
class PendingFinishes {
public:
    explicit PendingFinishes(FileSystem &files) : files_(files) {}
    // Oldest first; records that fail a check are dropped with one log line.
    std::vector<PendingFinish> pending() const;
    // The records of one account, which alone may send them.
    std::vector<PendingFinish> pending_for(std::string_view uid) const;
    // Adds the record, or replaces the one of the same account and attempt, at the end; drops
    // records whose week closed beyond the grace and, past `PENDING_MAX`, the oldest.
    FileResult remember(const PendingFinish &finish, int64_t now);
    FileResult forget(std::string_view uid, std::string_view attempt);

private:
    FileResult write(const std::vector<PendingFinish> &records);
    FileSystem &files_;
};

// The transport and the account guild calls go out under; an empty uid is signed out.
struct GuildLink {
    cloud_backend::Backend *backend = nullptr;
    std::string uid;
};
using Done = std::function<void(const Dict &result)>;

// The checks made before founding, donating or renaming: a code of `ERRORS`, or "" to send. The
// server checks again; the role and the waiting time are its alone.
std::string create_error(std::string_view name, int rank, int64_t diamonds);
std::string donate_error(int64_t diamonds);
std::string rename_error(std::string_view name, int64_t diamonds);
// The diamonds a successful answer charged, the usual price when it leaves the cost out.
int64_t accepted_cost(const Dict &answer, int64_t usual);

// The Combat ATK percent of the guild beast in a "get" answer; 0 without a guild or with the beast
// switched off.
double beast_atk_pct(const Dict &view, bool beast_enabled);

// Sends one op to the server's "guild" function. Signed out, `done` hears "signed_out" at once and
// nothing is sent; a failed reply reads as `failure_reason`; an answer gets `ok` true unless the
// server said otherwise.
void call_op(const GuildLink &link, std::string_view op, const Dict &data, Done done);

// Keeps the finish, then sends it under its own account when that account is signed in; the record
// is forgotten on the server's verdict only. `done` (optional) hears the answer.
void boss_finish(const GuildLink &link, PendingFinishes &pending, const PendingFinish &finish, int64_t now,
                 Done done = {});
// Sends again every kept finish of the signed-in account.
void retry_pending(const GuildLink &link, PendingFinishes &pending, int64_t now);

} // namespace guild_client
