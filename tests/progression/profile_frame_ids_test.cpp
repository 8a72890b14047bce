#include "game/player_profile.h"
#include "growth/portrait_frames.h"

#include <gtest/gtest.h>

#include <string_view>
#include <vector>

// The saved profile keeps only frame ids it knows; they must be the frames' own.
TEST(ProfileFrameIds, MatchThePortraitFrames) {
    std::vector<std::string_view> known, sold;
    for (const portrait_frames::Frame &f : portrait_frames::FRAMES) {
        known.push_back(f.id);
        if (f.price > 0)
            sold.push_back(f.id);
    }
    EXPECT_EQ(known, std::vector<std::string_view>(player_profile::FRAME_IDS.begin(),
                                                   player_profile::FRAME_IDS.end()));
    EXPECT_EQ(sold, std::vector<std::string_view>(player_profile::SHOP_FRAME_IDS.begin(),
                                                  player_profile::SHOP_FRAME_IDS.end()));
}
