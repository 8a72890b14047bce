#pragma once
// A phone for the cloud sync node: a scripted native plugin behind the plugin transport, so the gate
// is in force, answering one frame late as the real one does; a clock, a server clock and a data
// folder moved and filled by hand; and a small game whose wallet, saves and wipes the test watches.
// The cloud save slot is the server emulation's, so several phones on one server share accounts.

#include "base/clock.h"
#include "cloud/cloud_backend.h"
#include "cloud/cloud_save_logic.h"
#include "cloud/cloud_sync.h"
#include "cloud/plugin.h"
#include "cloud/server_emulation.h"
#include "support/analytics_fixture.h"
#include "support/cloud_envelope.h"

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace cloud_sync_test {

inline Dict session_data(double server_ms, Dict extra = {}) {
    Dict data = std::move(extra);
    data["server_ms"] = server_ms;
    return data;
}

// A saved state of the given progress.
inline Dict progress_state(int64_t rank, int64_t stage = 10, int64_t level = 5, int64_t last_seen = 50) {
    return Dict{{"highest_stage", stage},
                {"level", level},
                {"promotion", Dict{{"rank", rank}}},
                {"last_seen", last_seen}};
}

// The game the node serves. Its saved state (empty: no character) is written to the save file as a
// real envelope by `write`; the install hooks check envelopes and load the save file back.
struct FakeGame : game_analytics::Recorder {
    std::optional<int64_t> diamonds = 100;
    bool save_ok = true;
    int64_t generation = 0;
    bool pending = false;
    int saves = 0;
    int changed = 0;
    int wipes = 0;
    std::string save_path = "dravik_sarnok_save.json";
    Dict state;
    FileSystem *files = nullptr;
    bool refuse = false;
    bool read_only = false;
    int loads = 0;
    game_analytics::Analytics channel;
    struct Spend {
        std::string system;
        int64_t amount;
        int saves_before;
    };
    std::vector<Spend> spends;

    FakeGame() { channel.set_recorder(this); }
    void earn(std::string_view, int64_t, std::string_view) override {}
    void offline_claimed(int64_t, int64_t) override {}
    void spend(std::string_view system, int64_t amount) override {
        spends.push_back({std::string(system), amount, saves});
    }

    // The state as the save file, one generation up.
    void write() {
        if (files)
            files->write_text(save_path, test_support::envelope_text(state, ++generation));
    }
    void play(const Dict &to) {
        state = to;
        write();
    }
    int64_t rank() const { return cloud_save_logic::rank_of(state); }

    CloudGame link() {
        CloudGame g;
        g.state = [this] { return &state; };
        g.read_only = [this] { return read_only; };
        g.save_version = 4;
        g.saves.generation = [this] { return generation; };
        g.saves.accepts = [this](std::string_view path) {
            std::optional<std::string> text = files->read_text(path);
            return !refuse && text && json::flag(cloud_save_logic::inspect_envelope(*text), "ok");
        };
        g.saves.load = [this] {
            ++loads;
            std::optional<std::string> text = files->read_text(save_path);
            const Dict got = text ? cloud_save_logic::inspect_envelope(*text) : Dict{};
            if (!json::flag(got, "ok"))
                return false;
            state = json::rec(got, "state");
            generation = json::whole(got, "generation", generation);
            return true;
        };
        g.saves.forget_state = [this] { state.clear(); };
        g.diamonds = [this] { return diamonds; };
        g.set_diamonds = [this](int64_t d) { diamonds = d; };
        g.save = [this] {
            ++saves;
            if (save_ok)
                ++generation;
            else
                pending = true;
            return save_ok;
        };
        g.save_generation = [this] { return generation; };
        g.save_pending = [this] { return pending; };
        g.changed = [this] { ++changed; };
        g.wait_for_save = [] {};
        g.wipe_local_save = [this] {
            ++wipes;
            diamonds.reset();
            state.clear();
        };
        g.save_path = [this] { return save_path; };
        g.analytics = &channel;
        return g;
    }
};

struct Phone {
    ManualClock clock;
    ServerClock server_clock{clock};
    test_support::AnalyticsScratch scratch;
    FaultyFileSystem faulty{*scratch.files};
    FileSystem *files = &faulty;
    std::shared_ptr<ScriptedPlugin> plugin = std::make_shared<ScriptedPlugin>();
    // The server whose save slots the plugin reads and writes; phones given the same one share it.
    std::shared_ptr<EmulatedServer> server = std::make_shared<EmulatedServer>(nullptr);
    // The account the plugin has signed in ("" when none).
    std::string account;
    // Scripted answers to the next slot reads and writes, before the server's; nullopt: a request
    // that is never answered.
    std::deque<std::optional<Dict>> read_answers;
    std::deque<std::optional<Dict>> write_answers;
    // The documents written and the checksums each write expected to replace.
    std::vector<std::pair<Dict, std::string>> writes;
    FakeGame game;
    bool firebase = true;
    bool network = true;
    // The phone's time since boot; negative: the plugin has none.
    int64_t elapsed_ms = -1;
    // Answers to the next sign-ins; none left: the sign-in is never answered.
    std::deque<Dict> auth_answers;
    // The session function: the whole reply, or nothing for a reply that never comes.
    std::function<std::optional<Dict>(const Dict &data)> session = [this](const Dict &) {
        return std::optional<Dict>(Dict{{"ok", true}, {"data", session_data(clock.unix_ms())}});
    };
    std::function<Dict()> delete_reply = [] { return Dict{{"ok", true}, {"data", Dict{{"ok", true}}}}; };
    // The request id of the last function call.
    Value last_request;
    std::vector<std::string> toasts;
    int gate_passed = 0;
    int gate_changes = 0;
    int fresh = 0;
    int restored = 0;
    std::vector<bool> online_flips;
    bool paused = false;
    std::unique_ptr<CloudSync> node;

    // The server's view of one account's slot.
    Dict slot_of(const std::string &uid) { return server->store().slot(uid); }
    // Puts a document in an account's slot, as another device would.
    void put_slot(const std::string &uid, const Dict &doc) {
        server->store().put_if(uid, doc, json::text(slot_of(uid), "checksum"));
    }

    explicit Phone(std::shared_ptr<EmulatedServer> shared = nullptr) {
        if (shared)
            server = std::move(shared);
        game.files = files;
        plugin->add_method("initialize", [this](const List &) {
            return Value(json::print(Value(Dict{{"firebase", firebase}, {"gms_ok", true}})).text);
        });
        for (const char *method : {"signIn", "signInAnonymous"})
            plugin->add_method(method, [this](const List &) {
                if (!auth_answers.empty()) {
                    if (json::flag(auth_answers.front(), "ok"))
                        account = json::text(auth_answers.front(), "uid");
                    plugin->reply("auth_result", json::print(Value(auth_answers.front())).text);
                    auth_answers.pop_front();
                }
                return Value(nullptr);
            });
        plugin->add_method("signOut", [this](const List &) {
            account.clear();
            return Value(nullptr);
        });
        plugin->add_method("readSave", [this](const List &) {
            std::optional<Dict> answer = slot_answer(read_answers, [this](Mock &m) { m.read_save(); });
            if (answer)
                plugin->reply("cloud_read", json::print(Value(*answer)).text);
            return Value(nullptr);
        });
        plugin->add_method("writeSave", [this](const List &args) {
            const Dict doc = json::parse(std::string(args[0].get_string())).value.as_object();
            const std::string expected(args[1].get_string());
            writes.emplace_back(doc, expected);
            std::optional<Dict> answer =
                slot_answer(write_answers, [&](Mock &m) { m.write_save(doc, expected); });
            if (answer)
                plugin->reply("cloud_write", json::print(Value(*answer)).text);
            return Value(nullptr);
        });
        plugin->add_method("callFunction", [this](const List &args) {
            const std::string name = args.size() > 0 ? std::string(args[0].get_string()) : "";
            json::Parsed data = json::parse(args.size() > 1 ? std::string(args[1].get_string()) : "{}");
            std::optional<Dict> reply;
            last_request = args.back();
            if (name == "session")
                reply = session(data.value.as_object());
            else if (name == "deleteMyAccount")
                reply = delete_reply();
            if (reply) {
                (*reply)["request"] = args.back();
                (*reply)["op"] = "call";
                plugin->reply("op_result", json::print(Value(*reply)).text);
            }
            return Value(nullptr);
        });
        plugin->add_method("networkOnline", [this](const List &) { return Value(network); });
        for (const char *method : {"watchNetwork", "crashLog", "logEvent"})
            plugin->add_constant(method, nullptr);
        plugin->add_method("elapsedRealtimeMs", [this](const List &) { return Value(elapsed_ms); });
        for (const char *signal : {"auth_result", "cloud_read", "cloud_write", "op_result", "net_event"})
            plugin->add_signal(signal);
    }

    // The scripted answer when one waits, else the server's answer to `ask` for the signed-in account.
    template <class Ask> std::optional<Dict> slot_answer(std::deque<std::optional<Dict>> &scripted, Ask ask) {
        if (!scripted.empty()) {
            std::optional<Dict> answer = std::move(scripted.front());
            scripted.pop_front();
            return answer;
        }
        if (!device)
            device = std::make_unique<Mock>(server, clock);
        device->uid = account;
        Dict got;
        {
            ScopedConnection read = device->read_done.connect([&](const Dict &d) { got = d; });
            ScopedConnection write = device->write_done.connect([&](const Dict &d) { got = d; });
            ask(*device);
        }
        return got;
    }

    cloud_backend::Android &transport() { return static_cast<cloud_backend::Android &>(*node->backend()); }

    void start(bool defer_compare = false) {
        node = std::make_unique<CloudSync>(std::make_unique<cloud_backend::Android>(plugin, clock));
        CloudSync::Setup s;
        s.game = game.link();
        s.host.toast = [this](const std::string &text) { toasts.push_back(text); };
        s.host.pause_game = [this](bool on) { paused = on; };
        s.host.gate_changed = [this] { ++gate_changes; };
        s.host.account_fresh = [this] { ++fresh; };
        s.host.cloud_restored = [this] { ++restored; };
        s.files = files;
        s.clock = &clock;
        s.server_clock = &server_clock;
        s.app_version = "0.1.0";
        s.defer_compare = defer_compare;
        links.emplace_back(node->gate_passed.connect([this] { ++gate_passed; }));
        links.emplace_back(node->online_changed.connect([this](bool on) { online_flips.push_back(on); }));
        node->setup(std::move(s));
    }
    // A returning player: a silent sign-in goes through.
    void start_signed_in(bool defer_compare = false) {
        cloud_meta::Meta meta;
        meta.signed_in_before = true;
        meta.account_used = true;
        cloud_meta::save(*files, cloud_meta::FILE_NAME, meta);
        auth_answers.push_back(signed_in("uid-1"));
        start(defer_compare);
    }
    static Dict signed_in(const char *uid, const char *provider = "google") {
        return Dict{{"ok", true}, {"uid", uid}, {"provider", provider}, {"restored", true}};
    }

    // One frame: the plugin's answers arrive, then the node's timers run.
    void frame(double dt = 0.1) {
        clock.advance_seconds(dt);
        plugin->poll();
        transport().drain();
        node->tick(dt);
    }
    void run(double seconds, double dt = 0.1) {
        for (double t = 0.0; t < seconds - 1e-9; t += dt)
            frame(dt);
    }
    void net_event(bool online) {
        network = online;
        plugin->reply("net_event", online ? R"({"online":true})" : R"({"online":false})");
    }
    int calls(std::string_view method) const { return plugin->call_count(method); }
    int session_calls() const {
        int n = 0;
        for (const ScriptedPlugin::Call &c : plugin->calls())
            if (c.method == "callFunction" && c.args.size() > 0 && c.args[0].is_string() &&
                c.args[0].get_string() == "session")
                ++n;
        return n;
    }
    // The events sent straight to the transport, by name.
    std::vector<Dict> events(std::string_view name) const {
        std::vector<Dict> out;
        for (const ScriptedPlugin::Call &c : plugin->calls())
            if (c.method == "logEvent" && c.args.size() > 1 && c.args[0].is_string() &&
                c.args[0].get_string() == name)
                out.push_back(json::parse(std::string(c.args[1].get_string())).value.as_object());
        return out;
    }

    std::vector<ScopedConnection> links;
    std::unique_ptr<Mock> device;
};

} // namespace cloud_sync_test
