#pragma once
// The in-app review prompt, where the platform offers one. Happy moments are reported as they
// happen; a few rules over the small file `review_prompt.cfg` decide whether the player may be
// asked (never on the first day but for two moments, at most four times, once per version, a week
// apart); an allowed moment settles for 2 s, then waits for a calm screen before the plugin's card
// is asked for. On the first day one blocked moment is kept in the file for later. The same module
// serves the settings' rate action, which falls back to the store page.
//
// The app keeps one prompt for its run (the shell makes it the tree's service; its screens twin
// play_review_ui starts it and drives it each frame). A prompt not started keeps the newest moment
// in memory only and never asks. Main thread only.

#include "base/signal.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

class Clock;
class CloudPlugin;
class FileSystem;
class PluginRegistry;

namespace play_review {

// The only moments the prompt accepts, and those allowed on the first day.
inline constexpr std::array<std::string_view, 5> MILESTONES = {"region_boss", "promotion", "rare_spirit",
                                                               "stage_25", "big_draw"};
inline constexpr std::array<std::string_view, 2> FIRST_DAY_OK = {"region_boss", "stage_25"};
inline constexpr int64_t MIN_GAP_DAYS = 7;
inline constexpr int64_t FIRST_DAY_S = 86400;
inline constexpr int64_t MAX_AUTO_ASKS = 4;
inline constexpr double SETTLE = 2.0;
inline constexpr double CALM_POLL = 1.5;
inline constexpr double DEFER_POLL = 30.0;
inline constexpr double INSTANT_S = 1.5;
inline constexpr const char *CONFIG_FILE = "review_prompt.cfg";

// Logs whether this platform offers the review card.
void boot(const PluginRegistry *plugins);
// The plugin sends `review_result` and answers "reviewRequest".
bool supported(const CloudPlugin *plugin);

// The file, section `review`. Read as untrusted input: a number out of range counts as missing.
struct Config {
    int64_t first_seen_unix = 0;
    std::string asked_version;
    int64_t asked_unix = 0;
    std::optional<int64_t> asks;
    std::string deferred;
    // `asks`, or 1 when only an ask time is recorded.
    int64_t ask_count() const { return asks ? *asks : (asked_unix > 0 ? 1 : 0); }
};
// None when the file cannot be read; a missing file reads as empty.
std::optional<Config> read_config(FileSystem &files, std::string_view path);
bool write_config(FileSystem &files, std::string_view path, const Config &config);

// The rules, over the file at `path`, `now` in device Unix seconds and `version` the app's name.
int64_t since_last_ask(FileSystem &files, std::string_view path, int64_t now);
bool asked_this_version(FileSystem &files, std::string_view path, std::string_view version);
bool blocked(FileSystem &files, std::string_view path, int64_t now, std::string_view kind,
             std::string_view version);
bool first_day_only(FileSystem &files, std::string_view path, int64_t now);
void note_first_seen(FileSystem &files, std::string_view path, int64_t now);
void mark_asked(FileSystem &files, std::string_view path, int64_t now, std::string_view version);
void store_deferred(FileSystem &files, std::string_view path, std::string_view kind);

class Prompt {
public:
    // What a started prompt works with.
    struct Setup {
        FileSystem *files = nullptr;
        const Clock *clock = nullptr;
        std::string version;
        std::string path = CONFIG_FILE;
        // The plugin whose card is asked for; its `review_result` is logged.
        std::shared_ptr<CloudPlugin> plugin;
        // Reports the ask to analytics.
        std::function<void(std::string_view kind)> asked;
        // A blocked moment may offer the notification pre-prompt instead.
        std::function<void()> blocked_moment;
    };

    // Records the first seen time and starts applying the rules.
    void start(Setup setup);
    bool started() const { return started_; }

    // A happy moment; any other kind is ignored.
    void note(std::string_view kind);
    // Per frame; `calm` answers whether nothing else holds the screen.
    void frame(double dt, const std::function<bool()> &calm);

    // The moment waiting for a calm screen, "" when none; `clear_pending` forgets it.
    const std::string &pending() const { return kind_; }
    void clear_pending() { kind_.clear(); }

private:
    int64_t now() const;
    void mark(std::string_view kind);

    bool started_ = false;
    Setup setup_;
    ScopedConnection result_link_;
    std::string kind_;
    double settle_left_ = 0.0;
    double calm_left_ = 0.0;
    double defer_left_ = DEFER_POLL;
};

// The settings' rate action: asks for the card and opens the store page too when it comes back
// failed or within 1.5 s (a platform that showed nothing); without the card it opens the store at
// once. Answers "card" or "store". Neither reads nor writes the file, and is no automatic ask.
std::string rate_now(const std::function<void()> &open_store, const std::shared_ptr<CloudPlugin> &plugin,
                     const Clock &clock);

} // namespace play_review
