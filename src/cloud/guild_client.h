#pragma once
// The device's side of guilds: the texts of the server's reason codes, how a failed call reads, and
// the file of guild boss finishes that wait for a server answer. A finish is kept until the server
// has given its verdict, so a fight made offline, signed out or under another account is never lost;
// the server answers a repeat as a duplicate, so sending one twice is harmless.

#include "base/files.h"
#include "base/json.h"
#include "cloud/pending_finishes.h"
#include "cloud/reset_clock.h"
#include "cloud/social_rules.h"

#include <functional>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class CloudSync;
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

using PendingFinish = pending_finishes::Finish;

bool valid_attempt(std::string_view attempt);
// "2026-W47".
bool valid_week(std::string_view week);

// The guild boss's pending file: a record keeps an account, a valid attempt and week, and a finite
// damage not below 0, written as `sendable_damage` holds it.
extern const pending_finishes::Kind PENDING_KIND;
class PendingFinishes : public pending_finishes::File {
public:
    explicit PendingFinishes(FileSystem &files) : File(files, PENDING_KIND) {}
    // The records of one account, which alone may send them.
    std::vector<PendingFinish> pending_for(std::string_view uid) const;
};

// The transport and the account guild calls go out under; an empty uid is signed out.
struct GuildLink {
    cloud_backend::Backend *backend = nullptr;
    std::string uid;
};
using Done = std::function<void(const Dict &result)>;

// The checks made before founding, donating or renaming: a code of `ERRORS`, or "" to send. The
// server checks again; the role and the waiting time are its alone.
std::string create_error(std::string_view name, int rank, int64_t diamonds,
                         const social_rules::WordList &words = social_rules::NO_WORDS);
std::string donate_error(int64_t diamonds);
std::string rename_error(std::string_view name, int64_t diamonds,
                         const social_rules::WordList &words = social_rules::NO_WORDS);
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

// The text of a reason code as the player reads it. "kick_closed" is filled with the local weekday
// and time of the weekly reset less an hour and of the reset plus ten minutes; `tr` translates the
// template and the weekday names first. `bias` is the device's offset from UTC in minutes (the
// device's own zone by default).
std::string message(std::string_view code, const reset_clock::Translate &tr = {},
                    int bias = reset_clock::NO_BIAS);

// "gb" and 20 random lower-case letters or digits, from a generator seeded afresh.
std::string new_attempt_id();

// What the client asks of the game beyond the cloud sync node's link; the composition root fills it.
struct GuildGame {
    // The fighter record of the current loadout, no battle preset applied; empty without a hero.
    std::function<Dict()> fighter;
    // Recalculates the hero's stats, so a new beast bonus counts at once.
    std::function<void()> recalculate;
};

// The guild client of one cloud sync node: the last "get" answer the screens show, the beast bonus the
// hero's stats read, the diamond payments after a spend the server accepted, and the boss finishes kept
// in the data folder. Every answer first checks it is still for the account that asked.
class Client {
public:
    using NameDone = std::function<void(const std::string &)>;

    // `files` null: finishes are sent but not kept.
    void setup(CloudSync &sync, FileSystem *files);

    // The session's switches "guild" and "guild_beast", while signed in.
    bool enabled() const;
    bool beast_enabled() const;
    GuildLink link() const;

    // {ok, guild (or null), me, boss}; empty before the first refresh and after the session.
    const Dict &view() const { return view_; }
    double beast_atk_pct() const { return beast_atk_pct_; }
    std::string gid() const;
    // "g_" and the guild id, "" without a guild.
    std::string channel() const;
    // The packaged word list names and notices are checked and drawn with (the built-in lists
    // without one).
    const social_rules::WordList &words() const;
    // The local wallet and the promotion rank of the saved game; 0 without one.
    int64_t diamonds() const;
    int rank() const;

    void call_op(std::string_view op, const Dict &data, Done done);
    // "get", with the current fighter when `with_fighter`; a success becomes the view.
    void refresh(Done done = {}, bool with_fighter = true);
    // Applies the view: the guild channel, the beast bonus and the hero's stats.
    void note_guild();
    // After a leave or disband: no guild, the member view kept.
    void leave_local();
    // The session ended: no view, no bonus.
    void end_session();

    // Takes `cost` diamonds (the wallet never below 0), saves, then reports the spend and asks for an
    // important upload. False when the save failed: the wallet is put back.
    bool pay_diamonds(int64_t cost, std::string_view reason);
    // Checked here first (a failed check sends nothing); paid after the server's success. An answer
    // whose payment could not be saved carries `saved` false.
    void create(std::string_view name, Done done);
    void donate(Done done);
    void rename(std::string_view name, Done done);
    // `q` trimmed and lower-cased.
    void list(std::string_view q, Done done);
    void info(std::string_view guild_id, Done done);
    // That player's guild name, or "".
    void card_guild(std::string_view player_uid, NameDone done);
    // The newest guild chat messages, handed to `on_chat` unless the guild changed meanwhile.
    void load_history();

    // A fresh attempt; a success carries `attempt`.
    void boss_start(Done done);
    // Kept first, then sent; forgotten on the server's verdict.
    void boss_finish(std::string_view attempt, std::string_view week, double damage, Done done = {});
    // The signed-in account's kept finishes.
    std::vector<PendingFinish> pending() const;
    // A paused attack: its damage so far, kept for the account that started it.
    void remember(std::string_view attempt, std::string_view week, double damage);
    void forget(std::string_view attempt);
    void retry_pending();
    // The file of kept finishes, or null without a data folder.
    PendingFinishes *finishes() { return box_ ? &*box_ : nullptr; }

    // Filled by the chat: the guild channel to listen to ("" for none), and history to merge.
    std::function<void(const std::string &channel)> set_guild_channel;
    std::function<void(const Dict &update)> on_chat;

private:
    bool for_account(const std::string &asked_for) const;
    std::string owner_of(std::string_view attempt) const;
    int64_t now() const;
    void paid_call(std::string_view op, Dict data, int64_t usual, std::string_view reason, Done done);

    CloudSync *sync_ = nullptr;
    std::optional<PendingFinishes> box_;
    Dict view_;
    double beast_atk_pct_ = 0.0;
    // The account each attack of this run was started under, so a finish made after a sign-out or a
    // switch is filed to the right one.
    std::vector<std::pair<std::string, std::string>> started_;
};

} // namespace guild_client
