// The playtime gifts as the shop reads them: a milestone is claimable once played long enough today
// and only until it is claimed.

#include "rewards/playtime_gifts.h"

#include <gtest/gtest.h>

namespace {

TEST(PlaytimeGifts, AMilestoneIsClaimableOncePlayedAndUntilClaimed) {
    const Dict played{{"playtime_gifts", Dict{{"day", 1}, {"seconds", 600.0}, {"claimed", List{10}}}}};
    struct Case {
        const char *what;
        Dict state;
        int64_t minutes;
        bool claimable, claimed;
    } cases[] = {
        {"played and claimed", played, 10, false, true},
        {"played exactly long enough", Dict{{"playtime_gifts", Dict{{"day", 1}, {"seconds", 1800.0}}}}, 30,
         true, false},
        {"not played long enough", played, 30, false, false},
        {"played long enough, but no chest", played, 5, false, false},
        {"no gift record", Dict{}, 10, false, false},
        {"a broken claimed list", Dict{{"playtime_gifts", Dict{{"seconds", 600.0}, {"claimed", "10"}}}}, 10,
         true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(playtime_gifts::claimable(c.state, c.minutes), c.claimable);
        EXPECT_EQ(playtime_gifts::is_claimed(c.state, c.minutes), c.claimed);
    }
}

} // namespace
