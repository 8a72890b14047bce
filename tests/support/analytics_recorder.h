#pragma once
// Catches the analytics events a test's game sends, live for the recorder's lifetime.

#include "cloud/game_analytics.h"

#include <string>
#include <vector>

namespace test_support {

class AnalyticsRecorder : public game_analytics::Recorder {
public:
    AnalyticsRecorder() { game_analytics::set_recorder(this); }
    ~AnalyticsRecorder() override { game_analytics::set_recorder(nullptr); }
    AnalyticsRecorder(const AnalyticsRecorder &) = delete;
    AnalyticsRecorder &operator=(const AnalyticsRecorder &) = delete;

    void earn(std::string_view currency, int64_t amount, std::string_view reason) override {
        events.push_back("earn " + std::string(currency) + " " + std::to_string(amount) + " " +
                         std::string(reason));
    }
    void offline_claimed(int64_t seconds, int64_t bonus_percent) override {
        events.push_back("offline_claimed " + std::to_string(seconds) + " " + std::to_string(bonus_percent));
    }
    void spend(std::string_view system, int64_t amount) override {
        events.push_back("spend " + std::string(system) + " " + std::to_string(amount));
    }
    std::vector<std::string> events;
};

} // namespace test_support
