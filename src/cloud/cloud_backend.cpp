/*
 * Turns game requests into plugin calls, matches the plugin's answers back to them and picks the
 * transport at start-up. A request records what it waits for and then calls the plugin; the
 * plugin's signals only append to `arrivals_` under a lock, and `drain` later takes that list,
 * routes each payload by channel and then expires overdue requests. Table ops are matched by id in
 * `pending_`, while sign-ins, reads and writes wait in queues that keep timed-out entries, so late
 * answers can be recognised. The op table serves both directions: `op` builds calls from it and
 * `op_of_call` reads them back.
 */
#include "cloud/cloud_backend.h"

#include "base/format.h"
#include "base/log.h"
#include "cloud/emulated_config.h"
#include "cloud/server_emulation.h"
#include "cloud/sqlite_store.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace cloud_backend {

namespace {

// How each op of the table calls the plugin.
enum class ArgKind { Text, Json, Bool, Whole };
// One positional argument of a plugin method: the key it is read from in the op's record, and how
// it is converted. The defaults stand in for a missing value.
struct OpArg {
    const char *key;
    ArgKind kind;
    const char *text_default = "";
    int64_t whole_default = 0;
};
struct OpRow {
    const char *name;
    const char *method;
    std::vector<OpArg> args;
};

// The order of `args` is the order in which the plugin method receives them, and the request id is
// appended after the last. Reordering a row therefore changes the call itself, and `op_of_call`
// along with it. Built on first use and never changed, so the row pointers from `find_op` stay
// valid.
const std::vector<OpRow> &op_table() {
    static const std::vector<OpRow> rows = {
        {"get_doc", "getDoc", {{"path", ArgKind::Text}}},
        {"set_doc", "setDoc", {{"path", ArgKind::Text}, {"doc", ArgKind::Json}, {"merge", ArgKind::Bool}}},
        {"add_doc", "addDoc", {{"collection", ArgKind::Text}, {"doc", ArgKind::Json}}},
        {"query",
         "queryDocs",
         {{"collection", ArgKind::Text},
          {"order", ArgKind::Text},
          {"desc", ArgKind::Bool},
          {"limit", ArgKind::Whole, "", 50}}},
        {"count",
         "countGreater",
         {{"collection", ArgKind::Text}, {"field", ArgKind::Text}, {"value", ArgKind::Whole}}},
        {"name_claim",
         "nameClaim",
         {{"display", ArgKind::Text}, {"lower", ArgKind::Text}, {"old", ArgKind::Text}}},
        {"bonus_claim", "bonusClaim", {}},
        {"chat_send", "chatSend", {{"channel", ArgKind::Text}, {"doc", ArgKind::Json}}},
        {"push_init", "pushInit", {{"topic", ArgKind::Text}}},
        {"call", "callFunction", {{"name", ArgKind::Text}, {"data", ArgKind::Json}}},
    };
    return rows;
}

const OpRow *find_op(std::string_view name) {
    for (const OpRow &row : op_table())
        if (name == row.name)
            return &row;
    return nullptr;
}

// Text arguments go as text whatever their stored type.
std::string backend_text_of(const Value *v, std::string_view def) {
    if (!v || v->is_null())
        return std::string(def);
    if (v->is_string())
        return std::string(v->as_string());
    if (v->is_bool())
        return v->as_bool() ? "true" : "false";
    json::Printed p = json::print(*v);
    return p.ok() ? p.text : std::string(def);
}

// Records go as JSON text; a missing or wrong-typed record as an empty one.
std::string backend_json_of(const Value *v) {
    if (v && v->is_object()) {
        json::Printed p = json::print(*v);
        if (p.ok())
            return p.text;
    }
    return "{}";
}

std::string backend_json_of(const Dict &d) {
    json::Printed p = json::print(Value(d));
    return p.ok() ? p.text : "{}";
}

// Converts by the row's kind, so the plugin gets the type it expects whatever the caller stored. A
// `query` without `limit` sends 50, and a `merge` given as the number 1 goes out as false, because
// only a real bool counts.
Value backend_arg(const Dict &args, const OpArg &arg) {
    const Value *v = args.if_contains(arg.key);
    switch (arg.kind) {
    case ArgKind::Text:
        return Value(backend_text_of(v, arg.text_default));
    case ArgKind::Json:
        return Value(backend_json_of(v));
    case ArgKind::Bool:
        return Value(v && v->is_bool() ? v->as_bool() : false);
    case ArgKind::Whole:
        return Value(v ? json::whole(*v, arg.whole_default) : arg.whole_default);
    }
    return Value(nullptr);
}

// The request id of a plugin reply: whole, within what a double holds exactly; -1 otherwise.
int64_t backend_request_of(const Dict &reply) {
    const Value *v = reply.if_contains("request");
    if (!v)
        return -1;
    std::optional<double> n = json::number_of(*v);
    // The finite test is needed on its own: NaN fails both comparisons and would reach the integer
    // cast, which is undefined for it. The result -1 matches no request, since ids start at 1.
    if (!n || !std::isfinite(*n) || *n < 0.0 || *n > 9007199254740992.0)
        return -1;
    return int64_t(std::trunc(*n));
}

std::string backend_field(const Dict &reply, std::string_view key) {
    const Value *v = reply.if_contains(key);
    return v ? backend_text_of(v, "") : std::string();
}

} // namespace

Dict failure(std::string_view code) {
    return Dict{{"ok", false}, {"error_code", code}};
}

Dict parse_reply(std::string_view text) {
    json::Parsed parsed = json::parse(text);
    if (!parsed.ok() || !parsed.value.is_object())
        return failure("bad_reply");
    return std::move(parsed.value.as_object());
}

// "call" is tested before the table lookup, because it is a table op too and would otherwise come
// out as "write_failed". Every op that is neither a call nor a read counts as a write here,
// `push_init` included.
std::string_view failure_code(std::string_view op) {
    if (op == "call")
        return "call_failed";
    if (op == "get_doc" || op == "query" || op == "count")
        return "read_failed";
    if (find_op(op))
        return "write_failed";
    return "";
}

bool op_of_call(std::string_view method, const List &args, std::string &op, Dict &op_args, int64_t &request) {
    for (const OpRow &row : op_table()) {
        if (method != row.method)
            continue;
        // One more than the row, for the request id at the end: `countGreater` takes collection,
        // field, value and id, so four. Both ways of returning false leave the outputs untouched.
        if (args.size() != row.args.size() + 1)
            return false;
        op = row.name;
        op_args.clear();
        for (size_t i = 0; i < row.args.size(); ++i) {
            const OpArg &arg = row.args[i];
            const Value &v = args[i];
            if (arg.kind == ArgKind::Json) {
                // Undoes `backend_json_of`, which sent the record as text. Text that is no JSON
                // object becomes an empty record, so the op's handler always finds an object under
                // this key.
                json::Parsed parsed = json::parse(v.is_string() ? std::string_view(v.get_string()) : "{}");
                op_args[arg.key] = parsed.ok() && parsed.value.is_object() ? parsed.value : Value(Dict{});
            } else {
                op_args[arg.key] = v;
            }
        }
        request = json::whole(args.back(), -1);
        return true;
    }
    return false;
}

bool is_op_method(std::string_view method) {
    for (const OpRow &row : op_table())
        if (method == row.method)
            return true;
    return false;
}

void Backend::sign_in(bool, bool) {
    auth_done.emit(failure("unavailable"));
}

void Backend::sign_in_anonymous() {
    auth_done.emit(failure("unavailable"));
}

void Backend::read_save() {
    read_done.emit(failure("unavailable"));
}

void Backend::write_save(const Dict &, std::string_view) {
    write_done.emit(failure("unavailable"));
}

void Backend::op(std::string_view, const Dict &, OpCallback callback) {
    if (callback)
        callback(failure("unavailable"));
}

// Answers inside the call with the status the transport reports; the virtual call lets a derived
// class supply its own.
void Backend::request_notification_permission() {
    push_event.emit(Dict{{"event", "permission"}, {"status", notification_status()}});
}

// Without a `registry` nothing calls `drain` on its own: answers pile up in `arrivals_` and no
// request times out until the owner drains.
Android::Android(std::shared_ptr<CloudPlugin> plugin, const Clock &clock, PluginRegistry *registry)
    : plugin_(std::move(plugin)), clock_(&clock) {
    listen("auth_result", Channel::Auth);
    listen("cloud_read", Channel::Read);
    listen("cloud_write", Channel::Write);
    // The signal `op_result` decides for the whole group: without it, ops, chat and notifications
    // fall back to the answers of a game without a server, while sign-in and the save slot still
    // go to the plugin.
    documents_ = plugin_->has_signal("op_result");
    if (documents_) {
        listen("op_result", Channel::Op);
        listen("chat_update", Channel::Chat);
        listen("push_event", Channel::Push);
    }
    if (plugin_->has_signal("net_event"))
        listen("net_event", Channel::Net);
    if (registry)
        links_.emplace_back(registry->polled.connect([this] { drain(); }));
}

// `links_` is the last member declared, so it is destroyed first, before the lock and the list
// that its connected lambdas use.
Android::~Android() = default;

void Android::listen(std::string_view signal, Channel channel) {
    // Collected only: a plugin that answers inside its own call, or from another thread, is still
    // heard at the drain.
    links_.emplace_back(plugin_->connect(signal, [this, channel](const std::string &payload) {
        // The only state shared with the plugin's threads is `arrivals_`, so this lock and the one
        // in `drain` are enough. Anything more done here could run off the main thread.
        std::lock_guard<std::mutex> lock(arrivals_lock_);
        arrivals_.push_back(Arrival{channel, payload});
    }));
}

Dict Android::initialize() {
    Value v = plugin_->call("initialize", {});
    json::Parsed parsed = json::parse(v.is_string() ? std::string_view(v.as_string()) : std::string_view());
    if (!parsed.ok() || !parsed.value.is_object())
        return Dict{{"firebase", false}};
    return std::move(parsed.value.as_object());
}

std::string Android::current_uid() const {
    Value v = plugin_->call("currentUid", {});
    return v.is_string() ? std::string(v.as_string()) : std::string();
}

// Each request gets its own entry, so two sign-ins in a row are owed two answers. Deadlines use
// the monotonic clock, which changes to the device's date do not move: asked at 1000 ms, a request
// is due at 31000 ms.
void Android::await(std::deque<Awaited> &queue, int64_t request) {
    queue.push_back(Awaited{clock_->monotonic_ms() + OP_TIMEOUT_MS, request});
}

void Android::sign_in(bool interactive, bool allow_silent) {
    await(auths_);
    plugin_->call("signIn", List{interactive, allow_silent});
}

void Android::sign_in_anonymous() {
    await(auths_);
    plugin_->call("signInAnonymous", {});
}

void Android::sign_out() {
    plugin_->call("signOut", {});
}

void Android::read_save() {
    const int64_t id = next_id();
    await(reads_, id);
    plugin_->call("readSave", List{id});
}

void Android::write_save(const Dict &doc, std::string_view expected) {
    const int64_t id = next_id();
    await(writes_, id);
    plugin_->call("writeSave", List{backend_json_of(doc), expected, id});
}

void Android::log_event(std::string_view name, const Dict &params) {
    plugin_->call("logEvent", List{name, backend_json_of(params)});
}

void Android::crash_log(std::string_view message) {
    plugin_->call("crashLog", List{message});
}

Dict Android::last_exit() {
    if (!plugin_->has_method("lastExit"))
        return {};
    Value v = plugin_->call("lastExit", {});
    if (!v.is_string())
        return {};
    json::Parsed parsed = json::parse(v.as_string());
    return parsed.ok() && parsed.value.is_object() ? std::move(parsed.value.as_object()) : Dict{};
}

void Android::op(std::string_view name, const Dict &args, OpCallback callback) {
    if (!documents_) {
        Backend::op(name, args, std::move(callback));
        return;
    }
    // Taken after the `documents_` test, so an op refused as "unavailable" uses no id.
    const int64_t id = next_id();
    const OpRow *row = find_op(name);
    if (!row) {
        // The id stays used: the next request must not reuse one a plugin might have seen.
        if (callback)
            callback(failure("unknown_op"));
        return;
    }
    // In the table before the call goes out, so even an answer given inside it finds its callback.
    pending_[id] = Pending{std::string(name), std::move(callback), clock_->monotonic_ms() + OP_TIMEOUT_MS};
    List plugin_args;
    for (const OpArg &arg : row->args)
        plugin_args.push_back(backend_arg(args, arg));
    plugin_args.push_back(id);
    plugin_->call(row->method, plugin_args);
}

void Android::chat_listen(std::string_view channel, int64_t limit, double since_s) {
    if (!documents_)
        return;
    // A set, so listening twice to one channel leaves one entry, and a single stop ends it.
    listening_.emplace(channel);
    // Whole seconds: 12.9 goes out as 12. NaN and infinity become 0, and values too large are
    // clamped, because casting an out-of-range double to an integer is undefined.
    const int64_t since = std::isfinite(since_s) ? json::saturate_int64(std::trunc(since_s)) : 0;
    plugin_->call("chatListen", List{channel, limit, since});
}

void Android::chat_stop(std::string_view channel) {
    if (!documents_)
        return;
    // Dropping the name here also silences updates that were collected but not yet drained, since
    // `deliver_chat` checks the set at delivery. The entry is found first and erased by iterator,
    // because `erase` by a `string_view` key needs C++23.
    if (channel.empty())
        listening_.clear();
    else if (auto it = listening_.find(channel); it != listening_.end())
        listening_.erase(it);
    plugin_->call("chatStop", List{channel});
}

std::string Android::notification_status() {
    if (!documents_)
        return Backend::notification_status();
    Value v = plugin_->call("notificationStatus", {});
    return v.is_string() ? std::string(v.as_string()) : Backend::notification_status();
}

int64_t Android::launch_notification() {
    if (!documents_)
        return 0;
    Value v = plugin_->call("launchNotification", {});
    return json::whole(v, 0);
}

void Android::request_notification_permission() {
    if (!documents_) {
        Backend::request_notification_permission();
        return;
    }
    // Counted rather than flagged: each request allows one push event through `deliver_push`.
    // These requests have no deadline, so `expire` never lowers the count.
    ++permissions_asked_;
    plugin_->call("requestNotificationPermission", {});
}

void Android::schedule_local(int64_t id, int64_t seconds, std::string_view title, std::string_view body) {
    if (documents_)
        plugin_->call("scheduleLocal", List{id, seconds, title, body});
}

void Android::cancel_local(int64_t id) {
    if (documents_)
        plugin_->call("cancelLocal", List{id});
}

int64_t Android::elapsed_ms() {
    Value v = plugin_->call("elapsedRealtimeMs", {});
    return json::is_number(v) ? json::whole(v, -1) : -1;
}

// A plugin that gives no bool counts as online, so a missing answer alone does not make the game
// act as if it had no network.
bool Android::network_online() {
    Value v = plugin_->call("networkOnline", {});
    return v.is_bool() ? v.as_bool() : true;
}

void Android::watch_network() {
    plugin_->call("watchNetwork", {});
}

void Android::drain() {
    std::vector<Arrival> arrivals;
    {
        // Held only for the swap. Handlers run unlocked because they may call the plugin again,
        // and a plugin that answers inside that call would lock this non-recursive mutex twice on
        // one thread. Such an answer lands in the emptied `arrivals_` and waits for the next
        // drain.
        std::lock_guard<std::mutex> lock(arrivals_lock_);
        arrivals.swap(arrivals_);
    }
    for (const Arrival &a : arrivals)
        deliver(a);
    // After the deliveries, so an answer already collected wins over its timeout, even when this
    // drain runs past the deadline.
    expire();
}

void Android::deliver(const Arrival &arrival) {
    // An unreadable payload becomes a "bad_reply" record with no request id. On the auth, read and
    // write channels it therefore answers the oldest waiting request; on the op channel it matches
    // nothing, and that op waits for its timeout.
    const Dict reply = parse_reply(arrival.payload);
    switch (arrival.channel) {
    case Channel::Auth:
        deliver_in_order(auths_, auth_done, "sign-in", reply);
        return;
    case Channel::Read:
        deliver_in_order(reads_, read_done, "save read", reply);
        return;
    case Channel::Write:
        deliver_in_order(writes_, write_done, "save write", reply);
        return;
    case Channel::Op:
        on_op_reply(reply);
        return;
    case Channel::Chat:
        deliver_chat(reply);
        return;
    case Channel::Push:
        deliver_push(reply);
        return;
    case Channel::Net:
        net_event.emit(reply);
        return;
    }
}

void Android::deliver_in_order(std::deque<Awaited> &queue, Signal<const Dict &> &signal,
                               std::string_view what, const Dict &reply) {
    // The plugin answers these in the order they were asked: an answer that names no request is the
    // oldest one's. One that names a request goes to that request or to none: a sign-in was handed
    // no id, so only reads and writes are found by theirs.
    auto owed = queue.begin();
    // With reads 4 and 6 waiting, an answer naming 6 takes the second entry and leaves 4 in place.
    // An id that cannot be read turns into -1, matches no entry and is dropped, rather than
    // falling back to the oldest.
    if (reply.contains("request") && owed != queue.end() && owed->request >= 0) {
        const int64_t id = backend_request_of(reply);
        owed = std::find_if(queue.begin(), queue.end(), [id](const Awaited &a) { return a.request == id; });
    }
    if (owed == queue.end()) {
        log_line::info("MORVANE_CLOUD", fill("unasked %s answer dropped", {what}));
        return;
    }
    // A timed-out entry has already been answered by `expire_queue`, so the real answer only
    // clears it. Without that entry, the late answer to a first sign-in would be taken for the
    // answer to a second one asked meanwhile.
    const bool late = owed->answered;
    queue.erase(owed);
    if (late) {
        log_line::info("MORVANE_CLOUD", fill("late %s answer dropped", {what}));
        return;
    }
    signal.emit(reply);
}

void Android::deliver_chat(const Dict &update) {
    // Updates come only for a listener this transport started and has not stopped.
    const Value *channel = update.if_contains("channel");
    if (!channel || !channel->is_string() || !listening_.contains(std::string_view(channel->get_string()))) {
        log_line::info("MORVANE_SOCIAL",
                       fill("chat update for %s dropped: no listener", {backend_field(update, "channel")}));
        return;
    }
    chat_update.emit(update);
}

void Android::deliver_push(const Dict &event) {
    if (permissions_asked_ <= 0) {
        log_line::info("MORVANE_SOCIAL", "unasked notification permission answer dropped");
        return;
    }
    --permissions_asked_;
    push_event.emit(event);
}

void Android::on_op_reply(const Dict &reply) {
    // Logged before any matching, so replies that are then ignored still leave a trace. Only the
    // op, its outcome and the codes are written, not the reply's data.
    log_line::info(
        "MORVANE_SOCIAL",
        fill("%s ok=%s %s %s", {backend_field(reply, "op"), json::flag(reply, "ok") ? "true" : "false",
                                backend_field(reply, "error_code"), backend_field(reply, "firestore_code")}));
    // A second reply, or one that comes after the timeout, finds no entry and ends here, which
    // keeps the callback to a single run.
    auto it = pending_.find(backend_request_of(reply));
    if (it == pending_.end())
        return;
    // A reply of another op under this id answers nothing: the request goes on waiting for its own.
    if (const Value *op = reply.if_contains("op");
        op && !(op->is_string() && op->get_string() == it->second.op))
        return;
    // The callback is moved out and its entry erased before it runs, so the callback sees a table
    // without this request and may send new ones.
    OpCallback callback = std::move(it->second.callback);
    pending_.erase(it);
    if (callback)
        callback(reply);
}

void Android::expire() {
    const double now = clock_->monotonic_ms();
    std::vector<std::pair<int64_t, Pending>> due;
    for (auto it = pending_.begin(); it != pending_.end();) {
        if (now >= it->second.deadline_ms) {
            due.emplace_back(it->first, std::move(it->second));
            it = pending_.erase(it);
        } else {
            ++it;
        }
    }
    // Out of the table before any callback runs: a callback may send the next request.
    for (auto &[id, p] : due) {
        // Shaped like a plugin reply, with the request id and op name added, so a callback can
        // treat a timeout as it does any failed op.
        Dict answer = failure(failure_code(p.op));
        answer["request"] = id;
        answer["op"] = p.op;
        log_line::warn("MORVANE_SOCIAL", fill("%s timed out after %d ms", {p.op, OP_TIMEOUT_MS}));
        if (p.callback)
            p.callback(answer);
    }
    expire_queue(auths_, auth_done, Dict{{"ok", false}, {"error_code", "timeout"}, {"network", true}});
    expire_queue(reads_, read_done, failure("read_failed"));
    expire_queue(writes_, write_done, failure("write_failed"));
}

void Android::expire_queue(std::deque<Awaited> &queue, Signal<const Dict &> &signal, const Dict &answer) {
    const double now = clock_->monotonic_ms();
    size_t due = 0;
    // Marks first and emits afterwards: a handler may ask again, and the `push_back` in `await`
    // would invalidate this loop's iterators. Marked entries stay queued for their late answers,
    // and the flag stops them from expiring twice. Two overdue reads give two emits.
    for (Awaited &a : queue)
        if (!a.answered && now >= a.deadline_ms) {
            a.answered = true;
            ++due;
        }
    for (size_t i = 0; i < due; ++i)
        signal.emit(answer);
}

std::shared_ptr<ServerStore> open_emulated_store(FileSystem *data, const EmulatedFiles &files,
                                                 std::string *error) {
    std::string file = files.store_file;
    std::string why;
    // A store file given by the caller is used as it stands, and no folder is made for it. With
    // neither a file nor a data folder, `why` stays empty, which `create` takes as nothing to
    // report.
    if (file.empty() && data) {
        file = data->absolute(SqliteStore::STORE_FILE);
        if (FileResult made = data->make_dirs(""); !file.empty() && !made.ok) {
            file.clear();
            why = "data folder not made: " + made.error;
        }
    }
    std::shared_ptr<SqliteStore> store;
    if (!file.empty()) {
        store = SqliteStore::open(file, &why);
        if (!store)
            why = file + ": " + why;
        // The server plays on without a configuration: every feature stays off.
        else if (!emulated_config::install(*store, files.config))
            log_line::warn("MORVANE_SERVER", "server config not written: " + store->last_error());
    }
    if (!store && error)
        *error = why;
    return store;
}

std::unique_ptr<Backend> create(PluginRegistry *plugins, const Clock &clock, bool offline, FileSystem *data,
                                std::shared_ptr<const social_rules::WordList> words,
                                const EmulatedFiles &emulated) {
    // Tested before the registry, so an offline game does not even look for the plugin. A registry
    // that lacks the plugin falls through to the emulation below.
    if (offline)
        return std::make_unique<Unavailable>();
    if (plugins)
        if (std::shared_ptr<CloudPlugin> plugin = plugins->find(MORVANE_CLOUD))
            return std::make_unique<Android>(std::move(plugin), clock, plugins);
    std::string error;
    std::shared_ptr<ServerStore> store = open_emulated_store(data, emulated, &error);
    if (!store) {
        // Without a data folder there is nothing to keep a server in, and nothing to say.
        if (!error.empty())
            log_line::warn("MORVANE_CLOUD", "server emulation off: " + error);
        return std::make_unique<Unavailable>();
    }
    auto server = std::make_shared<EmulatedServer>(std::move(store));
    // `words` may be null, and the server is then left without a list from here.
    if (words)
        server->set_words(std::move(words));
    return std::make_unique<Mock>(std::move(server), clock);
}

} // namespace cloud_backend
