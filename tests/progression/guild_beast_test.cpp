// The guild beast's bonus on the hero: the game served by a cloud sync node takes its account's
// guild bonus into attack at the next recalculation; a game without a live node (a trial, a preview)
// never does.

#include "cloud/guild_fixture.h"
#include "progression/beasts_fixture.h"

#include <gtest/gtest.h>

using namespace beast_test;

TEST(GuildBeast, TheLiveGameTakesItsAccountsBonusIntoAttack) {
    BeastGame played;
    played.beasts(Dict{});
    BeastGame preview;
    preview.beasts(Dict{});
    const double base = played.g().hero_stats().attack;
    ASSERT_GT(base, 0.0);

    guild_test::World world;
    guild_test::GuildDevice device(world);
    device.start();
    ASSERT_DOUBLE_EQ(device.guild().beast_atk_pct(), 2.5);
    played.g().cloud_live().set(device.device.node.get());
    played.g().recalculate();
    preview.g().recalculate();
    EXPECT_NEAR(played.g().hero_stats().attack, base * 1.025, base * 1e-12);
    EXPECT_DOUBLE_EQ(preview.g().hero_stats().attack, base);

    // Signed out, the bonus goes with the guild.
    device.device.node->sign_out();
    played.g().recalculate();
    EXPECT_DOUBLE_EQ(played.g().hero_stats().attack, base);
    played.g().cloud_live().reset();
}
