#pragma once
// Analytics events of the game. Each game state sends through its own channel (`Analytics`, held by
// the game state), which does nothing and answers false while no analytics node is live on it. The
// node (`GameAnalytics`) owns the vocabulary: a closed table of events with their parameters and
// daily caps, the value rules every parameter passes, and the small meta file that remembers the
// one-time events and the day's counts. The cloud sync node makes the node at start-up and the
// session behaviour of analytics_sessions.h runs on it; tests make their own over a fake transport.
// A test's `Recorder` on the channel also sees the earn, spend and offline reports. Main thread only.

#include "base/json.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class Clock;
class FileSystem;
namespace cloud_backend {
class Backend;
}

namespace game_analytics {

class GameAnalytics;

// The caps and sizes every event obeys.
inline constexpr int64_t DAILY_CAP = 300;
inline constexpr int64_t DEFAULT_CAP = 40;
inline constexpr size_t MAX_NAME_CHARS = 40;
inline constexpr size_t MAX_PARAMS = 25;
inline constexpr size_t MAX_KEY_CHARS = 40;
inline constexpr size_t MAX_TEXT_CHARS = 40;
inline constexpr size_t HELD_EVENTS = 400;
inline constexpr double AD_OFFER_GAP_S = 1800.0;
inline constexpr double SETTINGS_GAP_S = 10.0;
inline constexpr double SAVE_REJECTED_GAP_S = 600.0;
inline constexpr const char *META_FILE = "analytics_meta.json";

// Keys that could carry who the player is: never sent, whatever an event's row names.
inline constexpr std::array<std::string_view, 14> PII_KEYS = {
    "uid",   "user",   "user_id", "email", "name",    "display", "account",
    "token", "device", "ip",      "phone", "address", "text",    "message"};
inline constexpr std::array<std::string_view, 7> SETTINGS_ACTIONS = {
    "share", "rate", "feedback", "help", "privacy", "tutorials", "discord"};
// Why a save was refused, by the step of the writer that failed.
inline constexpr std::array<std::string_view, 6> SAVE_REJECT_KINDS = {"checksum", "validation", "write",
                                                                      "rename",   "readback",   "other"};
// Why a sign-in failed, as the classifier of the failed reply names it.
inline constexpr std::array<std::string_view, 5> LOGIN_FAIL_REASONS = {"network", "no_credential", "gms",
                                                                       "cancelled", "other"};

// One row of the event table: its parameters, its own daily cap and whether it passes when the
// day's total is reached (it still counts toward the total).
struct EventRow {
    std::string_view name;
    std::vector<std::string_view> params;
    int64_t cap = DEFAULT_CAP;
    bool exempt = false;
};
const std::vector<EventRow> &events();
const EventRow *find_event(std::string_view name);

// The value rules.
// A number or a truth value, or a text of 1 to 40 lower-case letters, digits and underscores.
bool safe_value(const Value &v);
// An identifier in lower case when that is a safe text, else "other".
std::string id(std::string_view value);
std::string id(const Value &value);
// A known event, at most 25 parameters, each named by its row, none personal, every value safe.
bool valid_event(std::string_view event_name, const Dict &params);
// The parameters as they leave: truth values 1 or 0, then every number but `value` as its text
// (a whole real without its fraction).
Dict clean(const Dict &params);

// Value buckets.
std::string offline_bucket(int64_t seconds);
std::string minutes_bucket(int64_t seconds);
std::string ms_bucket(double ms);

// The meta file: read as untrusted input. Numbers out of range and unknown keys are dropped.
struct Meta {
    int64_t first_day = 0;
    int64_t day = -1;
    std::map<std::string, int64_t, std::less<>> counts;
    std::set<std::string, std::less<>> once;
    int64_t last_alive = 0;
    // [local reminder id, due time in device Unix seconds].
    std::vector<std::pair<int64_t, int64_t>> reminders;
    std::optional<int64_t> ms;
    int64_t play_s = 0;
    int64_t last_exit_ms = 0;
};
struct MetaRead {
    Meta meta;
    // The file held no JSON object: the defaults stand.
    bool broken = false;
};
MetaRead read_meta(std::string_view text, int64_t today);
Dict to_json(const Meta &meta);

// Where earn, spend and offline reports also go while a test watches them.
class Recorder {
public:
    virtual ~Recorder() = default;
    virtual void earn(std::string_view currency, int64_t amount, std::string_view reason) = 0;
    virtual void offline_claimed(int64_t seconds, int64_t bonus_percent) = 0;
    // A diamond spend tag queued for the next sampling of the wallet.
    virtual void spend(std::string_view system, int64_t amount) = 0;
};

// One game's channel: the live node, a test's recorder and the throttle table (in memory only, so
// every run starts it empty). Main thread only.
class Analytics {
public:
    // Makes `recorder` live (null: none); it must outlive its time as the live one.
    void set_recorder(Recorder *recorder) { recorder_ = recorder; }
    Recorder *recorder() const { return recorder_; }
    // The node while it is attached to this game; the node sets and clears it.
    GameAnalytics *live() const { return node_; }
    void set_live(GameAnalytics *node) { node_ = node; }

    // Sends through the live node; false without one or when refused.
    bool track(std::string_view event_name, const Dict &params = {});
    // Sends once per install under `key`; a refused event leaves the key free.
    bool once(std::string_view key, std::string_view event_name, const Dict &params = {});
    // Sends unless `key` was accepted less than `seconds` before; `now` is in the caller's seconds
    // (without it, the node's device clock). A refused event does not start the gap.
    bool throttled(std::string_view key, double seconds, std::string_view event_name, const Dict &params,
                   double now);
    bool throttled(std::string_view key, double seconds, std::string_view event_name,
                   const Dict &params = {});
    // Forgets the throttle table.
    void reset_throttle() { sent_.clear(); }

    // "rewarded_offer" for a rewarded-advert offer shown at `placement`, at most once per 1800 s per
    // placement and never for a player with the ad-free benefit.
    bool ad_offer(std::string_view placement, bool ad_free, double now);
    // One of `SETTINGS_ACTIONS`, at most once in 10 s each; any other action sends nothing.
    bool settings_action(std::string_view action);
    bool push_prompt(std::string_view step, std::string_view status);
    // A save refused by its check, by the kind of the failed step (`SAVE_REJECT_KINDS`; anything else
    // counts as "other"), at most once in 600 s.
    bool save_rejected(std::string_view kind);
    // "offline_reward_claimed": whether an advert bonus came with it, and how long the player was away.
    bool offline_claimed(int64_t seconds, int64_t bonus_percent);
    // "spirit_bound" for every newly bound spirit; answers the best new grade (0: none new), with
    // or without a live node.
    int64_t spirits_bound(const List &got);
    // "begin", "step", "complete" or "skip" of a tutorial.
    void tutorial(std::string_view event_name, std::string_view tutorial_id, int64_t step = -1);
    // Keeps the due times of the local reminders just scheduled: rows [id, delay seconds, ...].
    void note_reminders(const List &plan, int64_t now_unix);

    // Diamonds earned or spent, for the wallet poll to attribute; other currencies and amounts of 0
    // or less are ignored. The system goes through the id rule.
    void earn(std::string_view currency, int64_t amount, std::string_view reason);
    void spend(std::string_view currency, int64_t amount, std::string_view system);

private:
    bool throttled_at(std::string_view key, double seconds, std::string_view event_name, const Dict &params,
                      double now);

    Recorder *recorder_ = nullptr;
    GameAnalytics *node_ = nullptr;
    std::map<std::string, double, std::less<>> sent_;
};

// The analytics node: the one road of every event and the keeper of the meta file.
class GameAnalytics {
public:
    struct Sent {
        std::string name;
        Dict params;
    };
    // A [system, diamonds] note waiting for the next wallet poll.
    struct Hint {
        std::string system;
        int64_t amount = 0;
    };

    // `transport` null: every event is refused. `files` null or `meta_path` "": no meta file.
    GameAnalytics(cloud_backend::Backend *transport, const Clock &clock, FileSystem *files,
                  std::string meta_path = META_FILE);
    ~GameAnalytics();
    GameAnalytics(const GameAnalytics &) = delete;
    GameAnalytics &operator=(const GameAnalytics &) = delete;

    // Loads the meta file and becomes the live node of `channel`; `detach` (and the destructor) saves
    // the meta record and stops being it.
    void attach(Analytics &channel);
    void detach();
    Analytics *channel() const { return channel_; }

    // The event check, the day's caps, cleaning, then the transport's log. Answers whether it was
    // accepted.
    bool send(std::string_view event_name, const Dict &params = {});
    bool once(std::string_view key, std::string_view event_name, const Dict &params = {});

    // Writes the meta record when it changed (through `.tmp`, then a rename); a failed write stays
    // dirty and is tried again at the next save.
    bool save_meta();
    Meta &meta() { return meta_; }
    const Meta &meta() const { return meta_; }
    void mark_dirty() { dirty_ = true; }
    bool dirty() const { return dirty_; }
    // The meta file did not exist at `attach`: this run is the install's first.
    bool first_run() const { return first_run_; }

    // Device Unix seconds and its UTC day.
    int64_t now_unix() const;
    int64_t today() const;
    const Clock &clock() const { return *clock_; }
    cloud_backend::Backend *transport() const { return transport_; }
    FileSystem *files() const { return files_; }

    int64_t refused() const { return refused_; }
    const std::deque<Sent> &recent() const { return recent_; }

    // Noted by the channel, read and emptied by the wallet poll.
    std::vector<Hint> spend_hints;
    std::vector<Hint> earn_hints;
    // Tutorial steps already reported this run ("id:step").
    std::set<std::string, std::less<>> tutorial_steps;

private:
    cloud_backend::Backend *transport_;
    const Clock *clock_;
    FileSystem *files_;
    std::string meta_path_;
    Analytics *channel_ = nullptr;
    Meta meta_;
    bool dirty_ = false;
    bool first_run_ = false;
    bool broken_logged_ = false;
    int64_t refused_ = 0;
    std::deque<Sent> recent_;
};

// Events that skip the table and the caps, straight to the transport's log; their parameters still
// pass the id and value rules (a value that fails is sent as "other").
void log_direct(cloud_backend::Backend &transport, std::string_view event_name, const Dict &params = {});
// A failed sign-in of `method` ("google", "guest"): the provider's free texts never leave the
// device; only the code, whether the network reaches the internet and the failure's reason do.
void login_failed(cloud_backend::Backend &transport, std::string_view method, const Dict &reply);
// The reason of a failed sign-in reply, one of `LOGIN_FAIL_REASONS`.
std::string_view login_fail_reason(const Dict &reply);

// The last screen the player saw, for a crash report: "last_screen.txt" in the data folder holds
// the line, which the caller has cut to its first `LAST_SCREEN_CHARS` characters (the character
// cut lives with the text helpers, above this layer). Answers whether the file was written.
inline constexpr const char *LAST_SCREEN_FILE = "last_screen.txt";
inline constexpr size_t LAST_SCREEN_CHARS = 40;
bool note_screen(FileSystem &data, std::string_view line);

} // namespace game_analytics
