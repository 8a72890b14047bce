#pragma once
// A signed-in player of the competitive clients on one emulated server: a cloud sync node over a
// `Mock` that records every request (with its arguments) and can answer a callable function with a
// recorded reply instead, over a data folder behind a `FaultyFileSystem`. The server's clock is fixed
// in its store and moved by hand; the arena, world boss and league switches start on.

#include "base/clock.h"
#include "base/files.h"
#include "cloud/cloud_meta.h"
#include "cloud/cloud_sync.h"
#include "cloud/online_social.h"
#include "cloud/server_emulation.h"
#include "support/analytics_fixture.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace competitive_test {

// Tuesday 14 November 2023, 22:13:20 UTC: Wednesday in UTC+3, week 2023-W46.
inline constexpr int64_t NOW = 1'700'000'000;
// Sunday 19 November 2023, 21:00 UTC: the UTC+3 week turns.
inline constexpr int64_t WEEK_CLOSE = 1'700'427'600;

// The emulation, recording what it is asked; a function with a recorded reply answers that instead.
class Recorder : public Mock {
public:
    using Mock::Mock;
    struct Sent {
        std::string op;
        Dict args;
    };
    std::vector<Sent> sent;
    std::map<std::string, Dict> canned;
    // Names itself as the phone's plugin, whose sign-in starts the server session (and its switches).
    bool as_phone = false;
    std::string backend_name() const override { return as_phone ? "android" : Mock::backend_name(); }
    // Requests held back unanswered (a lost reply) while set.
    bool hold = false;
    std::vector<std::pair<Sent, cloud_backend::OpCallback>> held;

    void op(std::string_view name, const Dict &args, cloud_backend::OpCallback callback) override {
        sent.push_back({std::string(name), args});
        if (hold) {
            held.push_back({sent.back(), std::move(callback)});
            return;
        }
        if (name == "call")
            if (auto it = canned.find(json::text(args, "name")); it != canned.end())
                return callback(it->second);
        Mock::op(name, args, std::move(callback));
    }
    // The data of every call of function `fn`, in order.
    std::vector<Dict> calls(std::string_view fn) const {
        std::vector<Dict> out;
        for (const Sent &s : sent)
            if (s.op == "call" && json::text(s.args, "name") == fn)
                out.push_back(json::rec(s.args, "data"));
        return out;
    }
    int count(std::string_view op, std::string_view path = "") const {
        int n = 0;
        for (const Sent &s : sent)
            n += s.op == op && (path.empty() || json::text(s.args, "path") == path ||
                                json::text(s.args, "collection") == path);
        return n;
    }
};

inline Dict failed_call(std::string_view functions_code) {
    return Dict{{"ok", false}, {"error_code", "call_failed"}, {"functions_code", functions_code}};
}

struct Server {
    ManualClock clock{double(NOW) * 1000.0};
    std::shared_ptr<EmulatedServer> server = std::make_shared<EmulatedServer>(nullptr);
    Server() {
        set_now(NOW);
        put("config/app", Dict{{"arena", true}, {"world_boss", true}, {"league", true}});
    }
    ServerStore &store() { return server->store(); }
    void put(const std::string &path, const Dict &doc) { ASSERT_TRUE(store().put(path, doc)) << path; }
    void set_now(int64_t t) {
        clock.set_unix_ms(double(t) * 1000.0);
        ASSERT_TRUE(store().set_key("clock", Value(double(t))));
    }
    // An account with an online name.
    void named(std::string_view uid) {
        put("users/" + std::string(uid), Dict{{"profile", Dict{{"name", "Name_" + std::string(uid)}}}});
    }
};

struct Player {
    Server *server;
    test_support::AnalyticsScratch scratch;
    FaultyFileSystem files{*scratch.files};
    static constexpr const char *SAVE = "hero_save.json";
    Dict state{{"highest_stage", 12}, {"level", 4}};
    int64_t generation = 0;
    std::unique_ptr<CloudSync> node;
    Recorder *mock = nullptr;

    explicit Player(Server &s, std::string_view account = "p1", bool phone = false) : server(&s) {
        start(account, phone);
    }

    void start(std::string_view account, bool phone = false) {
        node.reset();
        cloud_meta::Meta meta = cloud_meta::load(files, cloud_meta::FILE_NAME);
        meta.signed_in_before = true;
        meta.account_used = true;
        cloud_meta::save(files, cloud_meta::FILE_NAME, meta);
        auto made = std::make_unique<Recorder>(server->server, server->clock);
        mock = made.get();
        mock->account = std::string(account);
        mock->as_phone = phone;
        node = std::make_unique<CloudSync>(std::move(made));
        CloudSync::Setup s;
        s.game.state = [this] { return &state; };
        s.game.save = [this] {
            ++generation;
            return files.write_text(SAVE, json::print(Value(state)).text).ok;
        };
        s.game.save_generation = [this] { return generation; };
        s.game.save_pending = [] { return false; };
        s.game.save_path = [] { return std::string(SAVE); };
        s.game.diamonds = []() -> std::optional<int64_t> { return 0; };
        s.game.set_diamonds = [](int64_t) {};
        s.files = &files;
        s.clock = &server->clock;
        node->setup(std::move(s));
    }
    // Another account on the same device.
    void switch_to(std::string_view account) {
        node->sign_out();
        mock->account = std::string(account);
        node->sign_in();
        run(1.0);
    }
    void run(double seconds, double dt = 0.5) {
        for (double t = 0.0; t < seconds - 1e-9; t += dt) {
            server->clock.advance_seconds(dt);
            node->tick(dt);
        }
    }
    OnlineSocial &social() { return node->social(); }
    // The answer of a call that answers inside it.
    template <typename Call> Dict answer(Call call) {
        Dict got;
        int n = 0;
        call([&](const Dict &d) {
            got = d;
            ++n;
        });
        EXPECT_EQ(n, 1) << "answered once, inside the call";
        return got;
    }
};

} // namespace competitive_test
