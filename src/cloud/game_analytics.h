#pragma once
// Analytics events of the game. Each game state sends through its own channel, which does nothing
// while no recorder is set on it; the cloud layer sets one when the player's analytics run, and
// tests set their own.

#include "base/json.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>

class FileSystem;

namespace game_analytics {

// Where events go while analytics run. Main thread only.
class Recorder {
public:
    virtual ~Recorder() = default;
    virtual void earn(std::string_view currency, int64_t amount, std::string_view reason) = 0;
    virtual void offline_claimed(int64_t seconds, int64_t bonus_percent) = 0;
    // A diamond spend tag queued for the next sampling of the wallet.
    virtual void spend(std::string_view system, int64_t amount) = 0;
};

// One game's events: where they go and what the throttle has sent. Main thread only.
class Analytics {
public:
    // Makes `recorder` live (null: none); it must outlive its time as the live one.
    void set_recorder(Recorder *recorder) { live_ = recorder; }
    Recorder *recorder() const { return live_; }

    // Reports a rejected save (the reason cut to 90 characters), at most once in 600 seconds;
    // answers whether it was sent.
    bool save_rejected(std::string_view reason);
    // A diamond earn and its reason; other currencies and amounts of 0 or less are ignored.
    void earn(std::string_view currency, int64_t amount, std::string_view reason);
    // A spend of `amount` diamonds by `system`, tagged with the system's name in lower case ("other"
    // when it is not a plain name); other currencies and amounts of 0 or less are ignored.
    void spend(std::string_view currency, int64_t amount, std::string_view system);
    // "offline_reward_claimed": the claimed seconds and the advert bonus.
    void offline_claimed(int64_t seconds, int64_t bonus_percent);

    // Sends `event_name` with `params` unless `key` was sent less than `seconds` before `now`
    // (seconds of the monotonic clock); answers whether it was sent. Sent events are logged.
    bool throttled(std::string_view key, double seconds, std::string_view event_name, const Dict &params,
                   double now);
    // "rewarded_offer" for a rewarded-advert offer shown at `placement`, at most once per 1800 s per
    // placement and never for a player with the ad-free benefit.
    bool ad_offer(std::string_view placement, bool ad_free, double now);
    // Forgets what was sent.
    void reset_throttle() { sent_.clear(); }

private:
    Recorder *live_ = nullptr;
    std::map<std::string, double, std::less<>> sent_;
};

// The last screen the player saw, for a crash report: "last_screen.txt" in the data folder holds
// the line, which the caller has cut to its first `LAST_SCREEN_CHARS` characters (the character
// cut lives with the text helpers, above this layer). Answers whether the file was written.
inline constexpr const char *LAST_SCREEN_FILE = "last_screen.txt";
inline constexpr size_t LAST_SCREEN_CHARS = 40;
bool note_screen(FileSystem &data, std::string_view line);

} // namespace game_analytics
