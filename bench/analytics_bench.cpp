// One analytics event through the check, the caps and the cleaning, and the wallet poll of each
// second with the most events held in memory.

#include "base/clock.h"
#include "cloud/analytics_sessions.h"
#include "cloud/cloud_backend.h"
#include "cloud/game_analytics.h"

#include <benchmark/benchmark.h>

namespace {

// Takes the events and drops them, as a plugin hand-off would.
class SinkTransport : public cloud_backend::Backend {
public:
    void log_event(std::string_view name, const Dict &params) override {
        benchmark::DoNotOptimize(name.data());
        benchmark::DoNotOptimize(params.size());
    }
};

void BM_AnalyticsTrackWithCleaning(benchmark::State &state) {
    ManualClock clock;
    SinkTransport transport;
    game_analytics::GameAnalytics node(&transport, clock, nullptr);
    game_analytics::Analytics channel;
    node.attach(channel);
    const Dict params{{"days_since_install", 3}, {"offline_bucket", "h1_4"}, {"stage", 128},
                      {"returning", true},       {"notify", "granted"},      {"from_notification", "none"}};
    for (auto _ : state) {
        // A new day each time, so the caps never refuse.
        clock.advance_seconds(86400);
        benchmark::DoNotOptimize(channel.track("game_session", params));
    }
}
BENCHMARK(BM_AnalyticsTrackWithCleaning)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_AnalyticsPollWith400Held(benchmark::State &state) {
    ManualClock clock;
    SinkTransport transport;
    game_analytics::GameAnalytics node(&transport, clock, nullptr);
    game_analytics::Analytics channel;
    node.attach(channel);
    for (size_t i = 0; i < game_analytics::HELD_EVENTS; ++i) {
        clock.advance_seconds(86400);
        channel.track("trial_start", Dict{{"rank", int64_t(i)}});
    }
    Dict saved{{"highest_stage", 140},
               {"wallets", Dict{{"diamond", 1'000'000'000}}},
               {"share_reward", Dict{{"claimed", true}}},
               {"discord_reward", Dict{{"claimed", false}}},
               {"settings", Dict{{"notifications", true}}}};
    analytics_sessions::Sessions sessions(node, [&saved] { return &saved; });
    sessions.poll();
    int64_t diamonds = 1'000'000'000;
    for (auto _ : state) {
        channel.spend("diamond", 10, "class_summon");
        diamonds -= 10;
        json::rec_mut(saved, "wallets")["diamond"] = diamonds;
        sessions.poll();
    }
    benchmark::DoNotOptimize(sessions.spend_sums().size());
}
BENCHMARK(BM_AnalyticsPollWith400Held)->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace
