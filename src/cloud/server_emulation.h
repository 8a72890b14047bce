#pragma once
// The server inside the game: `Mock`, the transport that answers every request itself, as the real
// server would. The desktop game runs on one over the SQLite store when there is no native plugin;
// the developer tour and the tests make several on one `EmulatedServer`, each one device or player
// of the same server. `Mock` answers inside the call: every signal and callback a request causes has
// run before the request returns.
//
// Kept here: the per-device state, sign-in (Google and guest, and linking a guest to Google), the
// cloud save slot of each account, and the work after each save: the save stamp and the baseline in
// the player's server state, the stage board entry and the public card. The card and board rules a
// client-written document must pass are `card_allowed` and `entry_allowed`. The document requests,
// chat and the device's notifications are answered in `server_documents`, `server_chat` and
// `server_notifications`.

#include "base/clock.h"
#include "base/json.h"
#include "cloud/cloud_backend.h"
#include "cloud/server_store.h"
#include "cloud/social_rules.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class Mock;

// One emulated server: its store and the devices on it. Devices are held by weak references, so a
// freed device drops out of what the server delivers.
class EmulatedServer {
public:
    explicit EmulatedServer(std::shared_ptr<ServerStore> store);

    ServerStore &store() { return *store_; }
    // The devices still alive, oldest first.
    std::vector<Mock *> devices();
    void add_device(std::weak_ptr<Mock> device) { devices_.push_back(std::move(device)); }

    // The packaged word list chat is filtered with (none: the built-in lists).
    const social_rules::WordList &words() const { return words_ ? *words_ : social_rules::NO_WORDS; }
    void set_words(std::shared_ptr<const social_rules::WordList> words) { words_ = std::move(words); }

    // The translation service behind "translateChat" (none: the built-in stand-in). Its record's
    // `text`, `sourceLang` and `sameLanguage` replace the stand-in's where it gives them. It belongs
    // to this process, never to the store.
    using TranslateHandler = std::function<std::optional<Dict>(std::string_view text, std::string_view lang,
                                                               std::string_view message_id)>;
    const TranslateHandler &translate_handler() const { return translate_handler_; }
    void set_translate_handler(TranslateHandler handler) { translate_handler_ = std::move(handler); }

    // The key purchase tokens are checked with ("verifyPurchase"); none: no token verifies. A setting
    // of this process, never kept in the store nor built in.
    const std::string &purchase_key() const { return purchase_key_; }
    void set_purchase_key(std::string key) { purchase_key_ = std::move(key); }

    // Delivers to this server's listeners the chat messages other server processes on the same
    // database stored since the last drain.
    void drain();
    // The frame's drain: asks the store at most every DRAIN_EVERY_MS, since each ask may reach the
    // database.
    static constexpr double DRAIN_EVERY_MS = 250.0;
    void drain_due(double monotonic_ms);

private:
    std::shared_ptr<ServerStore> store_;
    std::shared_ptr<const social_rules::WordList> words_;
    TranslateHandler translate_handler_;
    std::string purchase_key_;
    std::vector<std::weak_ptr<Mock>> devices_;
    // When the frame's drain last asked the store (-1: never).
    double drained_at_ms_ = -1.0;
};

namespace server_emulation {

// The account a Google sign-in on a new device yields.
inline constexpr const char *DEFAULT_ACCOUNT = "mock-uid-1";
// From this many strikes on, a player's progress is kept off the boards.
inline constexpr int64_t UNTRUSTED_STRIKES = 3;

// The server's record of when a save was made: never after its own clock `t`, never before the
// previous stamp (or `t`, when that is earlier still); the first stamp is `t`.
double save_stamp(double previous, double client, double t);

// Whether a client may write this public card / stage board entry (`prev`: the stored entry, empty
// when none; `t`: server time).
bool card_allowed(const Dict &doc, std::string_view my_name);
bool entry_allowed(const Dict &doc, const Dict &prev, std::string_view my_name, double t);

// The look fields of a public card: `garb`, `weapon`, and `frame` and `sword` when they show.
Dict card_look(const Dict &state, int64_t rank, const List &arena_owned);

// The saved state inside a cloud save document; an empty record when it cannot be read.
Dict saved_state_of(const Dict &doc);

} // namespace server_emulation

class Mock : public cloud_backend::Backend {
public:
    // On `server` (a new one over its own memory store when null); `clock` gives the system time.
    explicit Mock(std::shared_ptr<EmulatedServer> server, const Clock &clock);
    ~Mock() override;

    std::string backend_name() const override { return "mock"; }
    bool available() const override { return true; }
    Dict initialize() override;
    std::string current_uid() const override { return uid; }

    void sign_in(bool interactive, bool allow_silent) override;
    void sign_in_anonymous() override;
    void sign_out() override { uid.clear(); }
    void read_save() override;
    void write_save(const Dict &doc, std::string_view expected) override;

    void log_event(std::string_view name, const Dict &params = {}) override;
    Dict last_exit() override { return exit_info; }
    int64_t elapsed_ms() override { return -1; }
    std::optional<double> server_time() override { return now(); }
    bool network_online() override;
    // The frame's drain of the server this device is on.
    void poll() override { server_->drain_due(clock_->monotonic_ms()); }
    // Document requests and the callable functions, answered inside the call (`server_documents`,
    // `server_functions`).
    void op(std::string_view name, const Dict &args, cloud_backend::OpCallback callback) override;
    // Chat listeners (`server_chat`).
    void chat_listen(std::string_view channel, int64_t limit, double since_s = 0.0) override;
    void chat_stop(std::string_view channel = "") override;
    // The device's notifications (`server_notifications`).
    std::string notification_status() override { return notify_status; }
    int64_t launch_notification() override;
    void request_notification_permission() override;
    void schedule_local(int64_t id, int64_t seconds, std::string_view title, std::string_view body) override;
    void cancel_local(int64_t id) override;
    // Translation calls held back while the store's `translate_defer` is on: a copy of each call's
    // args and its callback, in the order made. `flush_translate` answers them all as if they were
    // made now and says how many it answered.
    struct HeldCall {
        Dict args;
        cloud_backend::OpCallback callback;
    };
    std::vector<HeldCall> translate_pending;
    int64_t flush_translate();
    // Takes the whole server on or off line; tells every listener of this device.
    void set_online(bool online);

    // Server time in Unix seconds: the store's fixed `clock` when set and not negative, else the
    // system clock.
    double now();
    // The signed-in player's profile name ("" when none).
    std::string profile_name();
    EmulatedServer &server() { return *server_; }
    ServerStore &store() { return server_->store(); }

    // The device. Public because the tour and the tests play the player and the phone through them.
    std::string uid;
    std::string account = server_emulation::DEFAULT_ACCOUNT;
    std::string provider = "google";
    bool gms = true;
    bool cancel_next = false;
    Dict exit_info;
    std::vector<std::pair<std::string, Dict>> events;
    // Chat listeners: channel to the message limit, and to the earliest `created_at` delivered.
    std::map<std::string, int64_t> listening;
    std::map<std::string, double> since;
    int64_t listen_calls = 0;
    // "ask", "granted" or another status; local notification id to (seconds, title); the id whose
    // tap opened the app.
    std::string notify_status = "granted";
    std::map<int64_t, std::pair<int64_t, std::string>> scheduled;
    int64_t opened_notification = 0;

private:
    // Board entry, public card and server state after a save; inside the save's transaction.
    bool after_save(const Dict &doc, const Dict &state);

    std::shared_ptr<EmulatedServer> server_;
    const Clock *clock_;
    // Owns nothing: the weak references the server holds expire with this device.
    std::shared_ptr<Mock> alive_;
};
