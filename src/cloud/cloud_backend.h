#pragma once
// The transport: the one way the game talks to its server. The cloud sync node makes it with
// `create()` at start-up and shares it with the social and analytics nodes; every online client
// goes through it. `Backend` gives the answers of a game without a server, which `Unavailable`
// keeps; `Android` talks to the native plugin `MorvaneCloud`.
//
// Answers are op replies ({ok, error_code, firestore_code, functions_code, data, request, op, ...})
// handed to a callback, or records on the six signals. An answer that can be given at once ("no
// server", "unknown op") runs inside the call, so a caller sets what it relies on before it asks.
// The plugin's answers are collected as they come and handed on at the frame drain (the end of
// `PluginRegistry::poll`), never inside a call. Main thread only.

#include "base/clock.h"
#include "base/files.h"
#include "base/json.h"
#include "base/signal.h"
#include "cloud/plugin.h"
#include "cloud/social_rules.h"

class ServerStore;

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace cloud_backend {

using OpCallback = std::function<void(const Dict &reply)>;

// How long a request waits for the plugin's answer before it is answered as failed.
inline constexpr double OP_TIMEOUT_MS = 30000.0;

// {ok: false, error_code: code}.
Dict failure(std::string_view code);
// A plugin's answer as a record: a JSON object as it is, anything else {ok: false, error_code: "bad_reply"}.
Dict parse_reply(std::string_view text);
// The failure code of a failed op: "call_failed", "read_failed" or "write_failed"; "" for a name
// outside the op table.
std::string_view failure_code(std::string_view op);
// The op a plugin method call carries (the reverse of how `Android` sends one): its name, its
// arguments as a record and the request id; false for a method outside the op table.
bool op_of_call(std::string_view method, const List &args, std::string &op, Dict &op_args, int64_t &request);
// A plugin method that carries an op of the table.
bool is_op_method(std::string_view method);

class Backend {
public:
    Backend() = default;
    virtual ~Backend() = default;
    Backend(const Backend &) = delete;
    Backend &operator=(const Backend &) = delete;

    virtual std::string backend_name() const { return "unavailable"; }
    // Whether online services can be tried at all.
    virtual bool available() const { return false; }
    // Whether accounts are signed in through it: a plugin stand-in without sign-in has none.
    virtual bool accounts() const { return available(); }
    // The set-up record: {firebase, gms_ok, ...}.
    virtual Dict initialize() { return Dict{{"firebase", false}}; }
    virtual std::string current_uid() const { return ""; }

    // Account and cloud save slot; answers on `auth_done`, `read_done`, `write_done`.
    virtual void sign_in(bool interactive, bool allow_silent);
    virtual void sign_in_anonymous();
    virtual void sign_out() {}
    virtual void read_save();
    // Stores `doc` only if the slot holds the checksum `expected` ("": no document, "*": any).
    virtual void write_save(const Dict &doc, std::string_view expected);

    // Analytics, crash log and how the previous run ended.
    virtual void log_event(std::string_view name, const Dict &params = {}) {
        (void)name;
        (void)params;
    }
    virtual void crash_log(std::string_view message) { (void)message; }
    virtual Dict last_exit() { return {}; }

    // One request of the op table; the reply goes to `callback` exactly once.
    virtual void op(std::string_view name, const Dict &args, OpCallback callback);

    // Chat listeners; updates on `chat_update`. `channel` "" stops every listener.
    virtual void chat_listen(std::string_view channel, int64_t limit, double since_s = 0.0) {
        (void)channel;
        (void)limit;
        (void)since_s;
    }
    virtual void chat_stop(std::string_view channel = "") { (void)channel; }

    // Notifications.
    virtual std::string notification_status() { return "off"; }
    virtual int64_t launch_notification() { return 0; }
    virtual void request_notification_permission();
    virtual void schedule_local(int64_t id, int64_t seconds, std::string_view title, std::string_view body) {
        (void)id;
        (void)seconds;
        (void)title;
        (void)body;
    }
    virtual void cancel_local(int64_t id) { (void)id; }

    // The server's own Unix seconds, when the transport knows them (the emulation does).
    virtual std::optional<double> server_time() { return std::nullopt; }

    // The device: milliseconds since it booted (-1: unknown), and its network.
    virtual int64_t elapsed_ms() { return -1; }
    virtual bool network_online() { return true; }
    virtual void watch_network() {}

    // Once a frame: a transport that answers inside its calls hands on here what its server has for
    // this device since the last frame (chat another process stored). The plugin drains on its own.
    virtual void poll() {}

    Signal<const Dict &> auth_done;
    Signal<const Dict &> read_done;
    Signal<const Dict &> write_done;
    Signal<const Dict &> chat_update;
    Signal<const Dict &> push_event;
    Signal<const Dict &> net_event;
};

// No server: every request fails at once with "unavailable".
class Unavailable : public Backend {};

// The native plugin. Requests take ids from one counter that only grows; op replies find their
// callback by id in any order. Save reads, save writes and sign-ins are answered in the order they
// were asked; a read or write answer that names its request goes to that one. A request the plugin
// leaves unanswered for `OP_TIMEOUT_MS` is answered as failed at a drain, and the plugin's late answer
// to it is dropped. An answer that no waiting request of its kind is owed (never asked for, given
// twice, a chat update for a channel nobody listens to) is dropped with one log line: it reaches
// no handler, so it changes nothing.
class Android : public Backend {
public:
    // `plugin` is not null; `registry` (optional) drains this transport at the end of each of its polls.
    Android(std::shared_ptr<CloudPlugin> plugin, const Clock &clock, PluginRegistry *registry = nullptr);
    ~Android() override;

    std::string backend_name() const override { return "android"; }
    bool available() const override { return true; }
    bool accounts() const override { return plugin_->has_method("signIn"); }
    // The plugin has the document functions (the signal `op_result`).
    bool documents() const { return documents_; }

    Dict initialize() override;
    std::string current_uid() const override;
    void sign_in(bool interactive, bool allow_silent) override;
    void sign_in_anonymous() override;
    void sign_out() override;
    void read_save() override;
    void write_save(const Dict &doc, std::string_view expected) override;
    void log_event(std::string_view name, const Dict &params = {}) override;
    void crash_log(std::string_view message) override;
    Dict last_exit() override;
    void op(std::string_view name, const Dict &args, OpCallback callback) override;
    void chat_listen(std::string_view channel, int64_t limit, double since_s = 0.0) override;
    void chat_stop(std::string_view channel = "") override;
    std::string notification_status() override;
    int64_t launch_notification() override;
    void request_notification_permission() override;
    void schedule_local(int64_t id, int64_t seconds, std::string_view title, std::string_view body) override;
    void cancel_local(int64_t id) override;
    int64_t elapsed_ms() override;
    bool network_online() override;
    void watch_network() override;

    // Hands on every plugin answer collected since the last drain, in arrival order, then answers
    // the requests whose time ran out. The registry's poll calls it; so may a test.
    void drain();

    // The last request id given out (0 before the first).
    int64_t last_request() const { return counter_; }
    // Ops still waiting for their reply.
    size_t pending() const { return pending_.size(); }

private:
    struct Pending {
        std::string op;
        OpCallback callback;
        double deadline_ms;
    };
    // One outstanding read, write or sign-in; a timed-out one stays until the plugin's late answer.
    // `request` is the id the plugin was handed (-1 for a sign-in, which carries none).
    struct Awaited {
        double deadline_ms;
        int64_t request = -1;
        bool answered = false;
    };
    enum class Channel { Auth, Read, Write, Op, Chat, Push, Net };
    struct Arrival {
        Channel channel;
        std::string payload;
    };

    int64_t next_id() { return ++counter_; }
    void listen(std::string_view signal, Channel channel);
    void await(std::deque<Awaited> &queue, int64_t request = -1);
    void deliver(const Arrival &arrival);
    void deliver_in_order(std::deque<Awaited> &queue, Signal<const Dict &> &signal, std::string_view what,
                          const Dict &reply);
    void deliver_chat(const Dict &update);
    void deliver_push(const Dict &event);
    void on_op_reply(const Dict &reply);
    void expire();
    void expire_queue(std::deque<Awaited> &queue, Signal<const Dict &> &signal, const Dict &answer);

    std::shared_ptr<CloudPlugin> plugin_;
    const Clock *clock_;
    bool documents_ = false;
    int64_t counter_ = 0;
    std::map<int64_t, Pending> pending_;
    std::deque<Awaited> auths_;
    std::deque<Awaited> reads_;
    std::deque<Awaited> writes_;
    // Notification permission requests still unanswered, and the channels listened to.
    int64_t permissions_asked_ = 0;
    std::set<std::string, std::less<>> listening_;
    std::mutex arrivals_lock_;
    std::vector<Arrival> arrivals_;
    std::vector<ScopedConnection> links_;
};

// Where the desktop's emulated server keeps its store, and what configures it.
struct EmulatedFiles {
    // The store file; "" for `emulated_server.sqlite3` in the data folder. Two games given one file
    // meet on one server: SQLite's locking keeps it whole.
    std::string store_file;
    // The packaged server configuration's text (`emulated_config::PATH`); nullopt when not packaged.
    std::optional<std::string> config;
};

// The emulated server's SQLite store, made when missing, with the packaged configuration written
// into it at first use (`emulated_config::install`); null with `error` set when it cannot be opened.
std::shared_ptr<ServerStore> open_emulated_store(FileSystem *data, const EmulatedFiles &files,
                                                 std::string *error);

// The transport the game runs on: `Unavailable` when `offline`; `Android` over the registered
// `MorvaneCloud`; without one, the server emulation over its SQLite store (`open_emulated_store`:
// a desktop game keeps its accounts and cloud slot across restarts), or `Unavailable` when there is
// no store file or the store cannot be opened.
// `words`, the packaged chat filter list, goes to the emulated server when one is made.
std::unique_ptr<Backend> create(PluginRegistry *plugins, const Clock &clock, bool offline = false,
                                FileSystem *data = nullptr,
                                std::shared_ptr<const social_rules::WordList> words = nullptr,
                                const EmulatedFiles &emulated = {});

} // namespace cloud_backend
