// Spend tags: only diamonds are tagged, with a plain system name.

#include "cloud/game_analytics.h"
#include "support/analytics_recorder.h"

#include <gtest/gtest.h>

namespace {

TEST(GameAnalytics, DiamondSpendsAreTaggedWithAPlainSystemName) {
    // Nothing is live: nothing happens.
    game_analytics::Analytics channel;
    channel.spend("diamond", 10, "skill_slot");
    test_support::AnalyticsRecorder analytics;
    analytics.attach(channel);
    struct Case {
        const char *currency;
        int64_t amount;
        const char *system;
        const char *tag;
    } cases[] = {
        {"diamond", 650, "skill_slot", "spend skill_slot 650"},
        {"diamond", 5, "Gear_Summon", "spend gear_summon 5"},
        {"diamond", 5, "relic summon", "spend other 5"},
        {"diamond", 5, "", "spend other 5"},
        {"diamond", 5, "a_system_name_that_runs_on_far_too_long_for_a_tag", "spend other 5"},
        {"diamond", 0, "skill_slot", nullptr},
        {"diamond", -3, "skill_slot", nullptr},
        {"hollow_jade", 650, "skill_slot", nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.system);
        analytics.events.clear();
        channel.spend(c.currency, c.amount, c.system);
        EXPECT_EQ(analytics.events, c.tag ? std::vector<std::string>{c.tag} : std::vector<std::string>{});
    }
}

} // namespace
