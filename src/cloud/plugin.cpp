/*
 * Carries calls from the game to its plugins and brings their answers back as signals.
 * PluginRegistry::poll drives each plugin's poll, which first emits what other threads left
 * through post() and then lets deliver_due emit the plugin's own replies; both end in emit_signal
 * and the handlers set by connect. ScriptedPlugin implements the interface with a table of
 * functions and a queue of replies counted down by polls. Only the posted list is guarded by a
 * lock, so everything else has to stay on the polling thread.
 */
#include "cloud/plugin.h"

#include "base/log.h"

#include <algorithm>
#include <memory>

Connection CloudPlugin::connect(std::string_view signal, Handler handler) {
    if (!has_signal(signal))
        return Connection();
    // The Signal object is made at the first connection. Until then emit_signal finds no entry and
    // drops the payload; nothing is kept for a later handler.
    auto it = signals_.find(signal);
    if (it == signals_.end())
        it = signals_.emplace(std::string(signal), std::make_unique<Signal<const std::string &>>()).first;
    return it->second->connect(std::move(handler));
}

void CloudPlugin::emit_signal(std::string_view signal, const std::string &payload) {
    auto it = signals_.find(signal);
    if (it != signals_.end())
        it->second->emit(payload);
}

void CloudPlugin::poll() {
    std::vector<Posted> posted;
    {
        std::lock_guard<std::mutex> lock(posted_lock_);
        // The swap keeps the lock short and lets the handlers run without it. A handler that calls
        // post() would otherwise wait on a mutex its own thread holds; as it is, its message joins
        // the emptied list and goes out at the next poll.
        posted.swap(posted_);
    }
    for (const Posted &p : posted)
        emit_signal(p.signal, p.payload);
    deliver_due();
}

void CloudPlugin::post(std::string_view signal, std::string payload) {
    std::lock_guard<std::mutex> lock(posted_lock_);
    posted_.push_back(Posted{std::string(signal), std::move(payload)});
}

void PluginRegistry::add(std::shared_ptr<CloudPlugin> plugin) {
    if (!plugin)
        return;
    std::string name = plugin->name();
    plugins_[name] = std::move(plugin);
}

void PluginRegistry::remove(std::string_view name) {
    auto it = plugins_.find(name);
    if (it != plugins_.end())
        plugins_.erase(it);
}

// The pointer is borrowed: remove(), or add() with the same name, may destroy the plugin behind
// it. Use find() to hold one across such calls.
CloudPlugin *PluginRegistry::get(std::string_view name) const {
    auto it = plugins_.find(name);
    return it == plugins_.end() ? nullptr : it->second.get();
}

std::shared_ptr<CloudPlugin> PluginRegistry::find(std::string_view name) const {
    auto it = plugins_.find(name);
    return it == plugins_.end() ? nullptr : it->second;
}

bool PluginRegistry::offers(std::string_view method) const {
    const CloudPlugin *plugin = get(MORVANE_CLOUD);
    return plugin && plugin->has_method(method);
}

std::vector<std::string> PluginRegistry::names() const {
    std::vector<std::string> out;
    for (const auto &[name, plugin] : plugins_)
        out.push_back(name);
    return out;
}

void PluginRegistry::poll() {
    // A handler may register or drop plugins: poll the ones there were.
    std::vector<std::shared_ptr<CloudPlugin>> plugins;
    // The copied pointers also keep a plugin alive while it is being polled, even if its own
    // handler removes it. A plugin dropped during this round is still polled once more, and one
    // added waits for the next round.
    for (const auto &[name, plugin] : plugins_)
        plugins.push_back(plugin);
    for (const auto &p : plugins)
        p->poll();
    polled.emit();
}

ScriptedPlugin::ScriptedPlugin(std::string name) : CloudPlugin(std::move(name)) {}

void ScriptedPlugin::add_method(std::string name, Method method) {
    methods_[std::move(name)] = std::move(method);
}

void ScriptedPlugin::add_constant(std::string name, Value answer) {
    add_method(std::move(name), [answer](const List &) { return answer; });
}

void ScriptedPlugin::add_signal(std::string name) {
    if (!has_signal(name))
        signal_names_.push_back(std::move(name));
}

void ScriptedPlugin::reply(std::string_view signal, std::string payload) {
    reply(signal, std::move(payload), reply_frames_);
}

void ScriptedPlugin::reply(std::string_view signal, std::string payload, int frames) {
    // A count of 0 or less becomes 1, so a reply cannot go out in the poll that follows directly.
    queue_.push_back(Queued{std::string(signal), std::move(payload), std::max(1, frames)});
}

int ScriptedPlugin::call_count(std::string_view method) const {
    return int(
        std::count_if(calls_.begin(), calls_.end(), [&](const Call &c) { return c.method == method; }));
}

bool ScriptedPlugin::has_method(std::string_view method) const {
    return methods_.find(method) != methods_.end();
}

bool ScriptedPlugin::has_signal(std::string_view signal) const {
    return std::find(signal_names_.begin(), signal_names_.end(), signal) != signal_names_.end();
}

Value ScriptedPlugin::call(std::string_view method, const List &args) {
    // Logged before the lookup, so call_count also counts calls to methods the plugin lacks.
    calls_.push_back(Call{std::string(method), args});
    auto it = methods_.find(method);
    if (it == methods_.end()) {
        log_line::warn("PLUGIN", name() + " has no method " + std::string(method));
        return nullptr;
    }
    Method m = it->second; // the method may replace itself
    return m(args);
}

void ScriptedPlugin::deliver_due() {
    // What is due now leaves the queue first: replies queued by the handlers wait for later polls.
    std::vector<Queued> due;
    std::vector<Queued> later;
    // The count is tested before it is lowered. A reply queued with 2 frames goes 2 to 1 at the
    // first poll, 1 to 0 at the second, and is sent at the third. Both lists keep the queue's
    // order, so replies due together go out as they were queued.
    for (Queued &q : queue_) {
        if (q.polls_left == 0)
            due.push_back(std::move(q));
        else {
            --q.polls_left;
            later.push_back(std::move(q));
        }
    }
    queue_ = std::move(later);
    for (const Queued &q : due)
        emit_signal(q.signal, q.payload);
}

namespace {

// An empty reason leaves the key out: slot 1 alone gives an object with just "slot", while
// "not_loaded" adds "reason" beside it.
std::string slot_payload(int slot, std::string_view reason = "") {
    Dict d{{"slot", slot}};
    if (!reason.empty())
        d["reason"] = reason;
    return json::print(d).text;
}

} // namespace

std::shared_ptr<ScriptedPlugin> ScriptedPlugin::with_preset(std::string name) {
    auto p = std::make_shared<ScriptedPlugin>(std::move(name));
    // The methods hold a plain pointer because the plugin owns them. A shared pointer captured
    // here would make the plugin own itself, and it would never be freed.
    ScriptedPlugin *self = p.get();
    for (const char *s : {"ad_ready", "ad_loaded", "ad_failed", "ad_rewarded", "ad_closed", "ad_slot_loaded",
                          "ad_slot_failed", "ad_slot_rewarded", "ad_slot_closed", "share_result",
                          "review_result", "update_info", "update_failed"})
        p->add_signal(s);

    // Adverts: every load fills, every show of a loaded advert is watched to the end.
    auto loaded = std::make_shared<bool>(false);
    // The flags are shared because the load and show functions are separate objects, and call()
    // copies a function before running it. A bool captured by value would give each copy its own
    // state.
    auto slot_loaded = std::make_shared<bool>(false);
    p->add_method("adInit", [self](const List &) {
        self->reply("ad_ready", "");
        return Value(nullptr);
    });
    p->add_method("adLoad", [self, loaded](const List &) {
        *loaded = true;
        self->reply("ad_loaded", "");
        return Value(nullptr);
    });
    p->add_method("adShow", [self, loaded](const List &) {
        if (!*loaded) {
            self->reply("ad_failed", "not_loaded");
        } else {
            *loaded = false;
            // Both replies get the same frame count, so they arrive in one poll, the reward before
            // the close.
            self->reply("ad_rewarded", "");
            self->reply("ad_closed", "");
        }
        return Value(nullptr);
    });
    p->add_method("adInitSlot", [](const List &) { return Value(nullptr); });
    p->add_method("adLoadSlot", [self, slot_loaded](const List &args) {
        // A missing argument or one that is not a number counts as slot 0.
        int slot = args.empty() ? 0 : int(json::saturate_int32(json::number_of(args[0]).value_or(0)));
        *slot_loaded = slot == 1;
        self->reply("ad_slot_loaded", slot_payload(slot));
        return Value(nullptr);
    });
    p->add_method("adShowSlot", [self, slot_loaded](const List &args) {
        int slot = args.empty() ? 0 : int(json::saturate_int32(json::number_of(args[0]).value_or(0)));
        if (!*slot_loaded) {
            self->reply("ad_slot_failed", slot_payload(slot, "not_loaded"));
        } else {
            *slot_loaded = false;
            self->reply("ad_slot_rewarded", slot_payload(slot));
            self->reply("ad_slot_closed", slot_payload(slot));
        }
        return Value(nullptr);
    });
    p->add_constant("adPrivacyRequired", false);
    p->add_constant("adPrivacyOptions", nullptr);

    // The share sheet, the review card and the update flow each report once.
    p->add_method("shareText", [self](const List &) {
        self->reply("share_result", R"({"ok":true})");
        return Value(nullptr);
    });
    p->add_method("reviewRequest", [self](const List &) {
        self->reply("review_result", R"({"ok":true})");
        return Value(nullptr);
    });
    p->add_method("updateCheck", [self](const List &) {
        self->reply("update_info", R"({"available":false,"immediate":false,"in_progress":false})");
        return Value(nullptr);
    });
    // Every start is refused, which lets the store fallback be played: after a press on UPDATE,
    // the refusal reaches Updater::on_failed and, within its time limit, opens the store.
    p->add_method("updateStart", [self](const List &) {
        self->reply("update_failed", R"({"error":"no_update"})");
        return Value(nullptr);
    });
    return p;
}
