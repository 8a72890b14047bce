#pragma once
// Catches the analytics events one test game sends, set on the game for the recorder's lifetime
// (declare it after the game, so it goes first).

#include "cloud/game_analytics.h"
#include "game/game_state.h"

#include <string>
#include <vector>

namespace test_support {

class AnalyticsRecorder : public game_analytics::Recorder {
public:
    AnalyticsRecorder() = default;
    explicit AnalyticsRecorder(GameState &game) { attach(game); }
    ~AnalyticsRecorder() override {
        if (channel_ && channel_->recorder() == this)
            channel_->set_recorder(nullptr);
    }
    // Catches what `game` (or a bare channel) sends from now on.
    void attach(GameState &game) { attach(game.analytics()); }
    void attach(game_analytics::Analytics &channel) {
        channel_ = &channel;
        channel_->set_recorder(this);
    }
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

private:
    game_analytics::Analytics *channel_ = nullptr;
};

} // namespace test_support
