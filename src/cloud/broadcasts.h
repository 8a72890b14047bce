#pragma once
// Server broadcasts: announcements to every player with a time window, texts in several languages,
// optional wallet rewards and an optional battle buff that multiplies kill and chest rewards for a
// while. The rules here are pure; the list last fetched lives in a `Shelf` that belongs to one game
// state, so a sandbox or preview game never sees or changes the main game's buffs. The social node
// fills it and delivers the broadcasts into the mailbox (server_mail.h).

#include "base/clock.h"
#include "base/json.h"
#include "base/runtime_slot.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace broadcasts {

inline constexpr std::string_view COLLECTION = "broadcasts";
inline constexpr int64_t REWARD_MAX = 1'000'000;
// The largest buff, and the largest product of the buffs running at once.
inline constexpr double BUFF_MAX = 3.0;
// Ceiling of the event multiplier of kill and chest rewards.
inline constexpr double MULT_CAP = 4.0;
inline constexpr std::string_view KIND = "battle";
// The wallets a server reward may pay.
inline constexpr std::array<std::string_view, 6> WALLETS = {"diamond",      "hollow_jade",  "skill_ticket",
                                                            "class_ticket", "grove_ticket", "ember_key"};
inline constexpr size_t ID_MAX = 64;
inline constexpr size_t TITLE_MAX = 60;
inline constexpr size_t BODY_MAX = 1500;
inline constexpr int64_t MAIL_HOURS_MIN = 1;
inline constexpr int64_t MAIL_HOURS_MAX = 168;

bool server_wallet(std::string_view wallet);

// Language code to text, in the order the server sent them.
using Texts = std::vector<std::pair<std::string, std::string>>;
struct Reward {
    std::string wallet;
    int64_t amount = 0;
    bool operator==(const Reward &) const = default;
};
struct Buff {
    double mult = 0.0; // 0: no buff
    int64_t from = 0, to = 0;
    bool present() const { return mult > 0.0; }
    bool running(double now) const { return present() && double(from) <= now && now < double(to); }
};
struct Broadcast {
    std::string id;
    int64_t start = 0, end = 0;
    Texts title, body;
    std::vector<Reward> rewards;
    Buff buff;
};

// A broadcast as the server sent it, or nothing when any of its fields fails; `app_code` below a
// `min_code` refuses it too (a negative code: no version test).
std::optional<Broadcast> parse(const Dict &raw, int64_t app_code = -1);
// The text for `locale` ("pt_BR": "pt_BR", "pt", "pt-BR", "en", else the first entry); "" when none.
std::string text(const Texts &map, std::string_view locale);
Dict texts_record(const Texts &map);
bool open_now(const Broadcast &b, double now);
// Hours a broadcast's mail stays: the whole hours to its end rounded up, 1 to 168.
int64_t mail_hours(const Broadcast &b, double now);

// The broadcasts one game state last fetched, and its multiplier computed at most once a monotonic
// second. `clock_override` (Unix seconds, -1: off) stands in for the server clock and turns the
// cache off, for the tour and the tests.
class Shelf {
public:
    static constexpr RuntimeSlot RUNTIME_SLOT{12, "broadcasts"};
    const std::vector<Broadcast> &fetched() const { return fetched_; }
    void set(std::vector<Broadcast> fetched) {
        fetched_ = std::move(fetched);
        cached_second_ = INT64_MIN;
    }
    int64_t clock_override = -1;
    double now(const ServerClock *clock) const;
    // Product of the running buffs at `now`, at most `BUFF_MAX`; `mono_s` keys the cache.
    double mult(double now, int64_t mono_s);

private:
    std::vector<Broadcast> fetched_;
    int64_t cached_second_ = INT64_MIN;
    double cached_ = 1.0;
};

// The shelf's multiplier by its game's server clock (1.0 without a shelf).
double mult(Shelf *shelf, const ServerClock *clock);
// The game's event multiplier: the ash hour's times the broadcasts', at most `MULT_CAP`.
inline double combined(double ash_hour, double broadcasts) {
    return std::min(ash_hour * broadcasts, MULT_CAP);
}
// The running buff with the highest multiplier (`kind`, `mult`, `from`, `to`), the first on a tie,
// or an empty record.
Dict active_buff(const Shelf *shelf, double now);
// The broadcasts' clock: the shelf's override, else server-corrected Unix seconds.
double now(const Shelf *shelf, const ServerClock &clock);
} // namespace broadcasts
