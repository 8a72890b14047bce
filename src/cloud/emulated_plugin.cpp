/*
 * Puts an emulated device and its server behind the plugin's interface of named calls and signals.
 * `call` picks the device method by name and either returns a value at once or returns null and
 * lets the answer follow as a signal. Device signals pass through the links made in the
 * constructor, while operation replies come through a callback, and both leave as JSON text from
 * `send`. Saves share `answering_`, which ties an answer to the request being served.
 * `deliver_due` moves the server's due work along by the plugin's clock.
 */
#include "cloud/emulated_plugin.h"

#include "cloud/sqlite_store.h"

#include <array>

namespace {

// "op_result" has no link in the constructor: `call` sends it from the operation's callback.
constexpr std::array<std::string_view, 7> EMULATED_SIGNALS = {
    "auth_result", "cloud_read", "cloud_write", "op_result", "chat_update", "push_event", "net_event"};

// The names `call` handles by its own branches. A new branch needs its name here too, or
// `has_method` denies it. Operation methods are left out because `is_op_method` recognises them.
constexpr std::array<std::string_view, 20> EMULATED_METHODS = {"initialize",
                                                               "currentUid",
                                                               "signIn",
                                                               "signInAnonymous",
                                                               "signOut",
                                                               "readSave",
                                                               "writeSave",
                                                               "logEvent",
                                                               "crashLog",
                                                               "lastExit",
                                                               "chatListen",
                                                               "chatStop",
                                                               "notificationStatus",
                                                               "launchNotification",
                                                               "requestNotificationPermission",
                                                               "scheduleLocal",
                                                               "cancelLocal",
                                                               "elapsedRealtimeMs",
                                                               "networkOnline",
                                                               "watchNetwork"};

// A missing or wrongly typed argument becomes "", so the branches of `call` can ask for any
// position without checking the list's size.
std::string emulated_text(const List &args, size_t i) {
    return i < args.size() && args[i].is_string() ? std::string(args[i].get_string()) : std::string();
}

bool emulated_flag(const List &args, size_t i) {
    return i < args.size() && args[i].is_bool() && args[i].get_bool();
}

// The record arrives as JSON text. Text that does not parse, or holds something else such as
// "[1]", gives an empty record.
Dict emulated_record(const List &args, size_t i) {
    json::Parsed parsed = json::parse(emulated_text(args, i));
    return parsed.ok() && parsed.value.is_object() ? parsed.value.get_object() : Dict{};
}

} // namespace

// The clock is kept by address, so it has to outlive the plugin. The device must exist before the
// body runs, as each link connects to one of its signals.
EmulatedPlugin::EmulatedPlugin(std::shared_ptr<EmulatedServer> server, const Clock &clock)
    : CloudPlugin(MORVANE_CLOUD), device_(std::make_unique<Mock>(std::move(server), clock)), clock_(&clock) {
    links_.emplace_back(device_->auth_done.connect([this](const Dict &d) { send("auth_result", d); }));
    // Reads and writes go through `send_answer` because their callers may pass a request number;
    // the other signals belong to no numbered call.
    links_.emplace_back(device_->read_done.connect([this](const Dict &d) { send_answer("cloud_read", d); }));
    links_.emplace_back(
        device_->write_done.connect([this](const Dict &d) { send_answer("cloud_write", d); }));
    links_.emplace_back(device_->chat_update.connect([this](const Dict &d) { send("chat_update", d); }));
    links_.emplace_back(device_->push_event.connect([this](const Dict &d) { send("push_event", d); }));
    links_.emplace_back(device_->net_event.connect([this](const Dict &d) { send("net_event", d); }));
}

std::shared_ptr<EmulatedPlugin> EmulatedPlugin::on_folder(FileSystem &data, const Clock &clock,
                                                          std::string *error,
                                                          const cloud_backend::EmulatedFiles &files) {
    std::string why;
    std::shared_ptr<ServerStore> store = cloud_backend::open_emulated_store(&data, files, &why);
    if (store)
        return std::make_shared<EmulatedPlugin>(std::make_shared<EmulatedServer>(std::move(store)), clock);
    // `error` may be null and is written only on failure. The fixed text stands in when opening
    // the store gave no reason.
    if (error)
        *error = why.empty() ? std::string("no data folder") : why;
    return nullptr;
}

void EmulatedPlugin::deliver_due() {
    // This is the same clock that "elapsedRealtimeMs" reports. `call` does not drain the server
    // itself, so the plugin's owner decides when due work is delivered.
    device_->server().drain_due(clock_->monotonic_ms());
}

EmulatedPlugin::~EmulatedPlugin() {
    // The handlers capture `this`, so they are cut before any member is destroyed, whatever order
    // the members are declared in.
    links_.clear();
}

void EmulatedPlugin::send(std::string_view signal, const Dict &payload) {
    post(signal, json::print(Value(payload)).text);
}

void EmulatedPlugin::send_answer(std::string_view signal, const Dict &payload) {
    // A negative number means no request is being served, and the payload goes out as it came.
    // With `answering_` at 7 a copy leaves with "request": 7 added; 0 is a valid number too.
    if (answering_ < 0) {
        send(signal, payload);
        return;
    }
    Dict answer = payload;
    answer["request"] = answering_;
    send(signal, answer);
}

bool EmulatedPlugin::has_method(std::string_view method) const {
    for (std::string_view m : EMULATED_METHODS)
        if (m == method)
            return true;
    return cloud_backend::is_op_method(method);
}

bool EmulatedPlugin::has_signal(std::string_view signal) const {
    for (std::string_view s : EMULATED_SIGNALS)
        if (s == signal)
            return true;
    return false;
}

// Names are tried in turn and operations come last. A name that matches nothing falls through to
// null and sends no signal.
Value EmulatedPlugin::call(std::string_view method, const List &args) {
    Mock &d = *device_;
    if (method == "initialize")
        return Value(json::print(Value(d.initialize())).text);
    if (method == "currentUid")
        return Value(d.current_uid());
    if (method == "signIn") {
        d.sign_in(emulated_flag(args, 0), emulated_flag(args, 1));
        return Value(nullptr);
    }
    if (method == "signInAnonymous") {
        d.sign_in_anonymous();
        return Value(nullptr);
    }
    if (method == "signOut") {
        d.sign_out();
        return Value(nullptr);
    }
    if (method == "readSave") {
        // Set just before the device call and reset just after, so an answer emitted during
        // `read_save` carries the number. Without the reset, a later answer would go out under an
        // old request.
        answering_ = args.size() > 0 ? json::whole(args[0], -1) : -1;
        d.read_save();
        answering_ = -1;
        return Value(nullptr);
    }
    if (method == "writeSave") {
        // The request number comes third here, after the record's text and the second text
        // argument.
        answering_ = args.size() > 2 ? json::whole(args[2], -1) : -1;
        d.write_save(emulated_record(args, 0), emulated_text(args, 1));
        answering_ = -1;
        return Value(nullptr);
    }
    if (method == "logEvent") {
        d.log_event(emulated_text(args, 0), emulated_record(args, 1));
        return Value(nullptr);
    }
    if (method == "crashLog") {
        d.crash_log(emulated_text(args, 0));
        return Value(nullptr);
    }
    if (method == "lastExit")
        return Value(json::print(Value(d.last_exit())).text);
    if (method == "chatListen") {
        // Without the optional arguments the second value is 50 and the third 0. The third is read
        // as a whole number before it becomes a double, which the device method is given.
        d.chat_listen(emulated_text(args, 0), args.size() > 1 ? json::whole(args[1], 50) : 50,
                      args.size() > 2 ? double(json::whole(args[2], 0)) : 0.0);
        return Value(nullptr);
    }
    if (method == "chatStop") {
        d.chat_stop(emulated_text(args, 0));
        return Value(nullptr);
    }
    if (method == "notificationStatus")
        return Value(d.notification_status());
    if (method == "launchNotification")
        return Value(d.launch_notification());
    if (method == "requestNotificationPermission") {
        d.request_notification_permission();
        return Value(nullptr);
    }
    if (method == "scheduleLocal") {
        d.schedule_local(args.size() > 0 ? json::whole(args[0], 0) : 0,
                         args.size() > 1 ? json::whole(args[1], 0) : 0, emulated_text(args, 2),
                         emulated_text(args, 3));
        return Value(nullptr);
    }
    if (method == "cancelLocal") {
        d.cancel_local(args.size() > 0 ? json::whole(args[0], 0) : 0);
        return Value(nullptr);
    }
    if (method == "elapsedRealtimeMs")
        return Value(json::saturate_int64(clock_->monotonic_ms()));
    if (method == "networkOnline")
        return Value(d.network_online());
    // Accepted with nothing to start: network events are already linked from construction.
    if (method == "watchNetwork")
        return Value(nullptr);
    std::string op;
    Dict op_args;
    int64_t request = -1;
    // The three variables are filled from the method and its arguments, and the device is asked
    // only when the call is a known operation.
    if (cloud_backend::op_of_call(method, args, op, op_args, request)) {
        const std::string name = op;
        // The request number and name are captured by value, so each reply keeps its own even when
        // several operations are open or the reply comes after `call` has returned. `answering_`
        // could hold only one.
        d.op(op, op_args, [this, request, name](const Dict &reply) {
            Dict answer = reply;
            // Written after the reply is copied, so these two keys win over any the reply already
            // had.
            answer["request"] = request;
            answer["op"] = name;
            send("op_result", answer);
        });
    }
    return Value(nullptr);
}
