#pragma once
// An analytics node over a transport that keeps what it was handed, a scratch data folder and a
// clock moved by hand; the channel is a bare one, as a game state holds it.

#include "base/clock.h"
#include "base/files.h"
#include "cloud/analytics_sessions.h"
#include "cloud/cloud_backend.h"
#include "cloud/game_analytics.h"

#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace test_support {

class LoggingTransport : public cloud_backend::Backend {
public:
    struct Logged {
        std::string name;
        Dict params;
    };
    void log_event(std::string_view name, const Dict &params) override {
        logged.push_back({std::string(name), params});
    }
    void crash_log(std::string_view message) override { crash_lines.emplace_back(message); }
    Dict last_exit() override { return exit_record; }
    std::string notification_status() override { return status; }
    int64_t launch_notification() override { return tapped; }

    // The events of one name, in order.
    std::vector<Dict> of(std::string_view name) const {
        std::vector<Dict> out;
        for (const Logged &l : logged)
            if (l.name == name)
                out.push_back(l.params);
        return out;
    }

    std::vector<Logged> logged;
    std::vector<std::string> crash_lines;
    Dict exit_record;
    std::string status = "granted";
    int64_t tapped = 0;
};

class AnalyticsScratch {
public:
    AnalyticsScratch() {
        static int counter = 0;
        path_ = std::filesystem::temp_directory_path() /
                ("dravik_analytics_" + std::to_string(::getpid()) + "_" + std::to_string(++counter));
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
        files = std::make_unique<RealFileSystem>(path_.string());
    }
    ~AnalyticsScratch() { std::filesystem::remove_all(path_); }
    std::unique_ptr<RealFileSystem> files;

private:
    std::filesystem::path path_;
};

// A node attached to a bare channel; `restart` makes the next run of the same install.
struct AnalyticsRun {
    // 2023-11-14 22:13:20 UTC.
    explicit AnalyticsRun(double unix_ms = 1'700'000'000'000.0) : clock(unix_ms) { start(); }
    void start() {
        node = std::make_unique<game_analytics::GameAnalytics>(&transport, clock, scratch.files.get());
        node->attach(channel);
    }
    void restart() {
        sessions.reset();
        node.reset();
        channel.reset_throttle();
        start();
    }
    // Session behaviour over `state`.
    analytics_sessions::Sessions &with_sessions() {
        sessions = std::make_unique<analytics_sessions::Sessions>(*node, [this] { return &state; });
        return *sessions;
    }

    ManualClock clock;
    AnalyticsScratch scratch;
    LoggingTransport transport;
    game_analytics::Analytics channel;
    std::unique_ptr<game_analytics::GameAnalytics> node;
    Dict state{{"highest_stage", 1}, {"wallets", Dict{{"diamond", 0}}}};
    std::unique_ptr<analytics_sessions::Sessions> sessions;
};

} // namespace test_support
