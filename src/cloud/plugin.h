#pragma once
// The app's native plugins as the game sees them. A plugin is found by name in a registry; it
// answers method calls (positional JSON arguments) at once, and sends its later answers as signals
// carrying text (JSON, or a plain reason), which it queues and delivers from `poll()`. The frame
// loop polls every registered plugin once a frame, so a reply never reaches its handler inside the
// call that caused it, nor in the same frame. On the desktop nothing is registered (there is no
// `MorvaneCloud`) unless the game runs with `--fake-plugin`, which registers a `ScriptedPlugin`
// with the advert, share, review and update preset. Main thread only, but for `post()`, through
// which a plugin's own threads hand in their answers.

#include "base/json.h"
#include "base/signal.h"

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

// The name under which the game's own plugin is registered.
inline constexpr const char *MORVANE_CLOUD = "MorvaneCloud";

class CloudPlugin {
public:
    using Handler = std::function<void(const std::string &)>;

    explicit CloudPlugin(std::string name) : name_(std::move(name)) {}
    virtual ~CloudPlugin() = default;
    CloudPlugin(const CloudPlugin &) = delete;
    CloudPlugin &operator=(const CloudPlugin &) = delete;

    const std::string &name() const { return name_; }

    virtual bool has_method(std::string_view method) const = 0;
    // The direct answer; null for a method without one (or one the plugin lacks).
    virtual Value call(std::string_view method, const List &args) = 0;

    virtual bool has_signal(std::string_view signal) const = 0;
    // A signal the plugin lacks connects nothing (the connection is empty).
    Connection connect(std::string_view signal, Handler handler);
    // Delivers the replies that are due, in the order they were sent: first what was posted since
    // the last poll, then the plugin's own (`deliver_due`).
    void poll();
    // Safe from any thread: the answer goes out on the main thread at the next poll.
    void post(std::string_view signal, std::string payload);

protected:
    void emit_signal(std::string_view signal, const std::string &payload);
    virtual void deliver_due() {}

private:
    struct Posted {
        std::string signal;
        std::string payload;
    };
    std::string name_;
    std::map<std::string, std::unique_ptr<Signal<const std::string &>>, std::less<>> signals_;
    std::mutex posted_lock_;
    std::vector<Posted> posted_;
};

// The plugins of the app, by name.
class PluginRegistry {
public:
    // Replaces a plugin of the same name.
    void add(std::shared_ptr<CloudPlugin> plugin);
    void remove(std::string_view name);
    bool has(std::string_view name) const { return get(name) != nullptr; }
    CloudPlugin *get(std::string_view name) const;
    // The same, kept alive for as long as the caller holds it.
    std::shared_ptr<CloudPlugin> find(std::string_view name) const;
    // True when the game's plugin is registered and answers `method`: what start-up reports per service.
    bool offers(std::string_view method) const;
    std::vector<std::string> names() const;
    // Once a frame, at the main loop's idle point: every plugin delivers what is due, then `polled`
    // tells the transports that collect those answers to hand them on.
    void poll();
    Signal<> polled;

private:
    std::map<std::string, std::shared_ptr<CloudPlugin>, std::less<>> plugins_;
};

// A plugin played from a script, for tests and `--fake-plugin`: a table of methods, each answering
// at once and queueing replies that go out after a set number of frames, and a log of every call.
class ScriptedPlugin : public CloudPlugin {
public:
    // A method's behaviour: its direct answer; it queues replies through `reply`.
    using Method = std::function<Value(const List &args)>;
    struct Call {
        std::string method;
        List args;
    };

    explicit ScriptedPlugin(std::string name = MORVANE_CLOUD);
    // The advert, share, review and update methods and signals the game uses.
    static std::shared_ptr<ScriptedPlugin> with_preset(std::string name = MORVANE_CLOUD);

    void add_method(std::string name, Method method);
    // A method that answers `answer` and sends nothing.
    void add_constant(std::string name, Value answer);
    void add_signal(std::string name);

    // Queues a signal. It skips `frames` polls (at least 1; `reply_frames()` unless given) and goes
    // out from the next, so it arrives `frames` frames later or, queued after this frame's poll,
    // one more.
    void reply(std::string_view signal, std::string payload);
    void reply(std::string_view signal, std::string payload, int frames);
    void set_reply_frames(int frames) { reply_frames_ = frames < 1 ? 1 : frames; }
    int reply_frames() const { return reply_frames_; }
    size_t queued() const { return queue_.size(); }

    const std::vector<Call> &calls() const { return calls_; }
    // How often a method was called.
    int call_count(std::string_view method) const;

    bool has_method(std::string_view method) const override;
    Value call(std::string_view method, const List &args) override;
    bool has_signal(std::string_view signal) const override;

protected:
    void deliver_due() override;

private:
    struct Queued {
        std::string signal;
        std::string payload;
        int polls_left;
    };
    std::map<std::string, Method, std::less<>> methods_;
    std::vector<std::string> signal_names_;
    std::vector<Queued> queue_;
    std::vector<Call> calls_;
    int reply_frames_ = 1;
};
