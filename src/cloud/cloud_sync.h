#pragma once
// The cloud sync node: the one object that knows which account is signed in. The game screen makes
// one at start-up, hands it the game it serves (`CloudGame`) and itself as host (`CloudHost`), calls
// `setup`, and drives it with `tick(dt)` every frame, also while the game is paused behind the online
// gate. It owns the transport, the analytics node and the online social node.
//
// Its work is split by subject: the account, sign-in, sign-out and deletion here and in
// cloud_sync.cpp; the server session, the online flag, the gate's mode and its timers, the world
// reset and the diamond cap in cloud_session.cpp; reading, comparing and uploading the cloud save
// and settling account switches in cloud_save_sync.cpp. Every transport with a server behind it
// (`sessions`: the phone's plugin and the desktop's emulated server) holds the server session after
// each sign-in, with its switches, clock and heartbeat; the gate is in force (`online_required`) only
// on the plugin transport ("android"), so on the desktop nothing blocks or pauses play. Every
// timer runs on `tick`, and the monotonic clock only serves the time away in the background, so a
// test drives it all by hand. Main thread only.

#include "base/clock.h"
#include "base/files.h"
#include "base/json.h"
#include "base/signal.h"
#include "cloud/account_saves.h"
#include "cloud/analytics_sessions.h"
#include "cloud/cloud_backend.h"
#include "cloud/cloud_live.h"
#include "cloud/cloud_meta.h"
#include "cloud/cloud_save_sync.h"
#include "cloud/game_analytics.h"
#include "cloud/online_social.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct CloudSessionReply;

// What the node needs of the game it serves. The cloud folder sits below the game, so the screens
// twin fills this from a game state; a missing function counts as a game without that part.
struct CloudGame {
    // The diamonds of the saved state's `wallets`; nullopt without a state or a wallet record.
    std::function<std::optional<int64_t>()> diamonds;
    std::function<void(int64_t)> set_diamonds;
    // Writes the whole save now; false when it failed (the game keeps a deferred save waiting).
    std::function<bool()> save;
    // A save landed since `save_generation` last answered a smaller number.
    std::function<int64_t()> save_generation;
    std::function<bool()> save_pending;
    // The game's `changed` signal.
    std::function<void()> changed;
    // Joins a running save, then forgets the local save and empties the state. The files are the
    // node's to move first.
    std::function<void()> wait_for_save;
    std::function<void()> wipe_local_save;
    // The save file's path in the data folder.
    std::function<std::string()> save_path;
    // The server's switches: the ash hour and the monthly event's window.
    std::function<void(bool)> set_ash_hour;
    std::function<void(const Dict &)> set_event_window;
    // The saved state in memory (an empty record: no character yet), or null without a game.
    std::function<const Dict *()> state;
    // The game may not save now (a read-only session): nothing is uploaded from it.
    std::function<bool()> read_only;
    // The newest save version this game reads; a cloud save above it is left alone (0: no check).
    int64_t save_version = 0;
    // How an install flushes, checks, loads and forgets the game's save.
    account_saves::SaveHooks saves;
    // The game's analytics channel (currency spends), or null.
    game_analytics::Analytics *analytics = nullptr;
    // Where the node registers as the game's live one, or null.
    CloudLive *live = nullptr;
    // What the online social node needs of the game.
    SocialGame social;
};

// What the node asks of the screen that holds it.
struct CloudHost {
    std::function<void(const std::string &)> toast;
    // Pauses or resumes the game tree; the node and its gate keep running.
    std::function<void(bool)> pause_game;
    // The gate's mode changed ("" when hidden).
    std::function<void()> gate_changed;
    // The game in play was reset for a new world, or a new account starts without a save: the
    // screen starts over for a new character.
    std::function<void()> account_fresh;
    // Another save was installed under the game in play: the screen starts the stage from it.
    std::function<void()> cloud_restored;
    // What the online social node asks of the screen.
    SocialHost social;
};

class CloudSync {
public:
    // Sign-in failure texts, shown on the sign-in gate or as a toast.
    static constexpr const char *AUTH_FAIL_TEXT =
        "Couldn't reach the sign-in server. Check your connection, date & time, VPN or Private DNS, then "
        "try again.";
    static constexpr const char *AUTH_FAIL_UNVALIDATED =
        "Your network isn't reaching the internet. Check your VPN, Private DNS or the Wi-Fi login page, "
        "then try again.";
    static constexpr const char *AUTH_NO_ACCOUNT =
        "No Google account on this phone. Add one in Settings, or play as guest.";
    static constexpr const char *AUTH_FAILED = "Sign-in failed. Progress stays on this phone.";
    static constexpr const char *AUTH_NO_GMS =
        "Google services are not available on this device. Progress stays on this phone.";
    // Seconds before the one automatic retry of a sign-in that failed on the network.
    static constexpr double AUTH_BACKOFF = 2.5;

    // The session's timers, in seconds unless marked.
    static constexpr double HEARTBEAT = 900.0;
    static constexpr double OFFLINE_GRACE = 3.0;
    static constexpr double RECONNECT = 8.0;
    static constexpr double GATE_TIMEOUT = 12.0;
    static constexpr double TAMPER_CHECK = 30.0;
    static constexpr double SHORT_PAUSE_MS = 120000.0;

    // The world number this device entered last: `world.json` in the data folder.
    static constexpr const char *WORLD_FILE = "world.json";

    // A node without a usable backend is "unavailable"; with one it starts as "guest".
    explicit CloudSync(bool backend_available = false, bool gms_ok = true);
    // A node on the transport the game runs on (`cloud_backend::create`); null counts as none.
    explicit CloudSync(std::unique_ptr<cloud_backend::Backend> backend);
    ~CloudSync();
    CloudSync(const CloudSync &) = delete;
    CloudSync &operator=(const CloudSync &) = delete;

    // Start-up. `files` is the data folder (null: nothing is kept); `server_clock` is corrected by the
    // sessions (null: none); `override_backend` marks a transport handed in by the developer tools,
    // which never makes the gate required.
    struct Setup {
        CloudGame game;
        CloudHost host;
        FileSystem *files = nullptr;
        const Clock *clock = nullptr;
        ServerClock *server_clock = nullptr;
        std::string app_version;
        bool override_backend = false;
        // The first cloud compare waits for `local_ready`.
        bool defer_compare = false;
    };
    void setup(Setup setup);
    // Every frame, also while the game tree is paused.
    void tick(double dt);

    // The transport every online client shares; null for a node made without one.
    cloud_backend::Backend *backend() const { return backend_.get(); }

    // One of "unavailable", "guest", "signing_in", "checking", "ready", "cloud_newer".
    const std::string &status() const { return status_; }
    // "google", "anonymous" (a guest account) or "" while signed out.
    const std::string &provider() const { return provider_; }
    const std::string &uid() const { return uid_; }
    bool signed_in() const { return !uid_.empty(); }
    // Emits `status_changed`, also when the status stays the same.
    void set_status(std::string status);
    void set_provider(std::string provider) { provider_ = std::move(provider); }
    void set_backend(bool available, bool gms_ok = true) {
        backend_available_ = available;
        gms_ok_ = gms_ok;
    }
    const cloud_meta::Meta &meta() const { return meta_; }
    // Changes the meta record and saves it (the arena client's keys).
    void edit_meta(const std::function<void(cloud_meta::Meta &)> &edit);
    const Dict &init_info() const { return init_info_; }
    // Text of the last failed sign-in under the gate; "" when none.
    const std::string &auth_error() const { return auth_error_; }

    // A backend is there, it is usable and Google sign-in services are present.
    bool google_available() const;
    // Whether the player can still link this device's progress to a Google account: nobody is signed
    // in, or a guest account is.
    bool can_link() const;

    // The account: an interactive Google sign-in (also how a guest links Google), a guest account,
    // signing out, and deleting the account on the server (`done` gets {ok} or {ok: false,
    // error_code}).
    void sign_in();
    void play_as_guest();
    void sign_out();
    void delete_account(std::function<void(const Dict &)> done);
    // The host loaded the save or showed the creation screen: the cloud compare may run.
    void local_ready();
    // A change for the cloud save: an important one uploads after a short wait, any other with the
    // next periodic, background or debounced upload.
    void request_upload(std::string_view reason, bool important);
    // The window is closing: what is not in the cloud yet goes now.
    void app_closing();
    // The account that owns the save on this device ("" when none yet).
    std::string save_owner() const;
    // A signed-in account differs from the save's owner and the switch has not settled yet.
    bool account_switch_pending() const { return switch_pending_; }
    const cloud_save_sync::Uploads &uploads() const { return uploads_; }

    // Classifying a failed sign-in reply.
    static bool network_auth_error(const Dict &reply);
    static bool no_credential_error(const Dict &reply);
    static const char *auth_fail_text(const Dict &reply);

    // The session and the gate.
    bool online_required() const { return online_required_; }
    // A server session follows every sign-in (the transport has a server with accounts).
    bool sessions() const { return server_session_; }
    bool online() const { return online_; }
    bool gate_open() const { return gate_open_; }
    // The gate stands between the player and the game.
    bool gate_required() const { return online_required_ && !gate_open_; }
    // "" while the gate is hidden, else "connecting", "offline", "signin", "reconnecting",
    // "update_required" or "update_available".
    const std::string &gate_mode() const { return gate_mode_; }
    // What the gate offers: a Google sign-in, whether Google works here, a guest account, and the
    // failure text of the sign-in gate.
    bool gate_offers_google() const;
    bool gate_allows_guest() const;
    std::string gate_error_text() const;
    // RETRY, the reconnect timer and the network coming back.
    void retry_connection();
    // LATER on an available update.
    void skip_update();
    const std::string &update_verdict() const { return update_verdict_; }
    const Dict &features() const { return features_; }
    // The server's switches as a session would set them (the tour and tests on the emulated server).
    void set_features(Dict features) { features_ = std::move(features); }
    int64_t wallet_cap_diamond() const { return wallet_cap_diamond_; }
    // The app's lifecycle: time away long enough asks for a time session on return.
    void app_paused();
    void app_resumed();

    // The analytics node `GameAnalytics` over this node's transport, attached to one game's channel,
    // and its sessions reading that game's saved state; a later call replaces both, and they go
    // with this node.
    analytics_sessions::Sessions &attach_analytics(game_analytics::Analytics &channel, const Clock &clock,
                                                   FileSystem *files,
                                                   analytics_sessions::Sessions::StateReader state);
    analytics_sessions::Sessions *analytics() const { return analytics_.get(); }
    OnlineSocial &social() { return *social_; }
    const OnlineSocial &social() const { return *social_; }
    // What the node was set up with, for the social node.
    const CloudGame &game() const { return game_; }
    const CloudHost &host() const { return host_; }
    const ServerClock *server_clock() const { return server_clock_; }
    const Clock *clock() const { return clock_; }
    const std::string &app_version() const { return app_version_; }

    Signal<> status_changed;
    // Once per run, when the gate opens for the first time.
    Signal<> gate_passed;
    Signal<bool> online_changed;

private:
    // Sign-in.
    void start_attempt(std::string_view kind);
    void start_google_attempt();
    void start_guest_attempt();
    // The transport's answer, checked before the handlers below read it (cloud/cloud_answers.h).
    void on_auth(const Dict &answer);
    void on_auth_failed(const Dict &reply);
    void on_auth_ok(const Dict &reply);
    void save_meta();
    void auto_retry();
    // Logs straight to the transport, outside the analytics table.
    void log_event(std::string_view name, const Dict &params = {});

    // Session and gate (cloud_session.cpp).
    void show_gate(std::string mode);
    void hide_gate();
    void start_session(bool full);
    void on_session(int64_t seq, const std::string &asked_for, bool full, const Dict &reply);
    bool apply_full_session(const CloudSessionReply &reply, double skew);
    void set_online(bool online);
    void connection_lost();
    void on_net_event(const Dict &event);
    // A server world above the recorded one: true when this device was reset and signed out.
    bool enter_world(int64_t server_world);
    std::optional<int64_t> recorded_world();
    bool record_world(int64_t world);
    // Moves the save and every copy aside as `world<N>.bak.<name>`; all or nothing.
    bool quarantine_saves(int64_t world, int64_t previous_world);
    void apply_wallet_cap();
    void settle_cap_spend();
    void request_compare();
    void run_compare();
    void online_tick(double dt);
    // The heartbeat and the tamper check while online.
    void online_timers(double dt);
    // The desktop's session without a gate: a failed one is asked again on the reconnect timer.
    void session_tick(double dt);

    // Cloud save sync and account switches (cloud_save_sync.cpp).
    std::string save_path() const;
    account_saves::SaveHooks save_hooks();
    bool has_state() const;
    // The save as the device holds it, flushed first; an empty record when there is none.
    Dict local_info();
    void become_owner();
    void check_cloud();
    void on_read(const Dict &answer);
    // `unreadable`: the slot holds a document that does not open.
    void settle_switch(const Dict &local, const Dict &cloud, bool unreadable,
                       const std::string &raw_checksum);
    void finish_install(const std::string &raw_checksum);
    void upload_now();
    void on_write(const Dict &answer);
    void progress_poll();
    void sync_tick(double dt);

    std::unique_ptr<cloud_backend::Backend> backend_;
    // The sessions go before the node they send through.
    std::unique_ptr<game_analytics::GameAnalytics> analytics_node_;
    std::unique_ptr<analytics_sessions::Sessions> analytics_;
    std::unique_ptr<OnlineSocial> social_;
    std::vector<ScopedConnection> links_;

    CloudGame game_;
    CloudHost host_;
    FileSystem *files_ = nullptr;
    const Clock *clock_ = nullptr;
    ServerClock *server_clock_ = nullptr;
    // The server clock runs on the transport's elapsed time, until this node goes.
    bool elapsed_source_ = false;
    std::string app_version_;

    // The account.
    std::string status_;
    std::string provider_;
    std::string uid_;
    bool backend_available_ = false;
    bool gms_ok_ = true;
    cloud_meta::Meta meta_;
    Dict init_info_;
    std::string auth_error_;
    // The running attempt: interactive, its kind ("google", "guest", "" for silent), whether its one
    // automatic retry was used, the retry's countdown (negative: none), the last failed kind and the
    // status before a Google attempt.
    bool interactive_ = false;
    std::string auth_kind_;
    bool retried_ = false;
    double auth_backoff_ = -1.0;
    std::string failed_kind_;
    std::string previous_status_;
    bool local_ready_ = true;
    bool compare_wanted_ = false;

    // The session and the gate.
    bool online_required_ = false;
    bool server_session_ = false;
    // The session the desktop asks again is a full one (the last full one failed).
    bool retry_full_ = false;
    bool online_ = false;
    bool gate_open_ = false;
    std::string gate_mode_;
    Dict features_;
    int64_t wallet_cap_diamond_ = -1;
    std::string update_verdict_;
    // The session request in flight (0: none) and the account it was asked for.
    int64_t session_seq_ = 0;
    int64_t session_in_flight_ = 0;
    std::string session_uid_;
    double heartbeat_ = 0.0;
    double offline_timer_ = -1.0;
    double reconnect_timer_ = -1.0;
    double gate_wait_ = 0.0;
    double tamper_timer_ = 0.0;
    double paused_at_ = -1.0;
    // A cut to the cap waits for its save before its spend is reported: the excess and the save
    // generation it waits to pass.
    int64_t cap_spend_pending_ = 0;
    int64_t cap_spend_after_ = 0;

    // The save sync: upload timing, the read retry (negative: off), the write in flight with its
    // checksum and account, the polls' last signatures and their timer, whether this run's
    // one-time safety copies exist, and the account switch waiting to settle with the account
    // switched from.
    cloud_save_sync::Uploads uploads_;
    double read_retry_ = -1.0;
    bool in_flight_ = false;
    std::string uploading_checksum_;
    std::string upload_uid_;
    std::string progress_sig_;
    std::string look_sig_;
    double poll_timer_ = 0.0;
    bool snapshot_done_ = false;
    bool switch_pending_ = false;
    std::string switched_from_;
};
