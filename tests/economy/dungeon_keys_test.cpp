// The dungeon candles: the colours' tables, where each colour's stock lives and the bounds an
// addition keeps.

#include "shop/dungeon_keys.h"

#include <gtest/gtest.h>

// The tables are separate arrays that share one order: glow, violet, verdigris. An entry moved in
// only one of them would give a colour another's name, reward or dungeon.
TEST(DungeonCandles, EachColourHasItsNameIconRewardTypeAndDungeon) {
    struct Row {
        const char *colour, *name, *icon, *reward, *dungeon;
    };
    const Row rows[] = {{"glow", "Ash Candle", "ash_candle_v01.png", "morvane_quill", "hollow_cave"},
                        {"violet", "Rift Candle", "rift_candle_v01.png", "violet_quill", "mourning_rift"},
                        {"verdigris", "Grove Candle", "grove_candle_v01.png", "grove_ticket", "vigil_grove"}};
    for (size_t i = 0; i < 3; ++i) {
        const Row &r = rows[i];
        SCOPED_TRACE(r.colour);
        EXPECT_EQ(dungeon_keys::COLORS[i], r.colour);
        EXPECT_EQ(dungeon_keys::NAMES[i].second, r.name);
        EXPECT_EQ(dungeon_keys::REWARD_TYPES[i].second, r.reward);
        EXPECT_EQ(dungeon_keys::DUNGEON_KEY[i],
                  (std::pair<std::string_view, std::string_view>{r.dungeon, r.colour}));
        EXPECT_EQ(dungeon_keys::icon(r.colour), std::string("assets/presentation/icons/") + r.icon);
    }
    // A colour that is not known falls back to the glow icon instead of an empty path.
    EXPECT_EQ(dungeon_keys::icon("crimson"), dungeon_keys::icon("glow"));
}

// The stock stays between 0 and 1,000,000: 999,999 + 5 stops at the cap and 2 - 3 stops at 0. The
// two extreme counts must end at the same bounds and not wrap round.
TEST(DungeonCandles, AddingStopsAtTheCapAndAtZero) {
    struct Case {
        const char *colour;
        int64_t held, n, after;
    };
    const Case cases[] = {{"glow", 999'999, 5, 1'000'000},
                          {"violet", 999'998, 5, 1'000'000},
                          {"verdigris", 999'999, 5, 1'000'000},
                          {"glow", 2, -3, 0},
                          {"verdigris", 2, -3, 0},
                          {"violet", 4, INT64_MIN, 0},
                          {"glow", 0, INT64_MAX, 1'000'000}};
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.colour) + " " + std::to_string(c.n));
        Dict state{{"wallets", Dict{{"grove_ticket", c.held}}},
                   {"adventure", dungeon_keys::empty_adventure()}};
        // The held count is written to the wallet and to the adventure stock alike, so each colour
        // finds it wherever it keeps its candles.
        json::rec_mut(json::rec_mut(state, "adventure"), "stock")[c.colour] = c.held;
        EXPECT_TRUE(dungeon_keys::add(state, c.colour, c.n));
        EXPECT_EQ(dungeon_keys::count(state, c.colour), c.after);
    }
    // The wallet is the Grove Candles' home, whatever the adventure stock says.
    Dict state{{"wallets", Dict{{"grove_ticket", 7}}}, {"adventure", dungeon_keys::empty_adventure()}};
    // A false count in the place that must be ignored: the answer stays 7, the addition makes the
    // wallet 8, and the 99 is left as it was.
    json::rec_mut(json::rec_mut(state, "adventure"), "stock")["verdigris"] = 99;
    EXPECT_EQ(dungeon_keys::count(state, "verdigris"), 7);
    dungeon_keys::add(state, "verdigris", 1);
    EXPECT_EQ(json::whole(json::rec(state, "wallets"), "grove_ticket"), 8);
    EXPECT_EQ(json::whole(json::rec(json::rec(state, "adventure"), "stock"), "verdigris"), 99);
    // A wallet the reward applier filled past the cap is never lowered by an addition.
    json::rec_mut(state, "wallets")["grove_ticket"] = 3'000'000;
    // Clamping the sum to the cap would take 2,000,000 candles away here.
    dungeon_keys::add(state, "verdigris", 4);
    EXPECT_EQ(dungeon_keys::count(state, "verdigris"), 3'000'000);
    // An unknown colour is refused, where the icon lookup falls back to glow.
    EXPECT_FALSE(dungeon_keys::add(state, "crimson", 4));
}

// The record is made when it is first needed, and whole: every other field must equal that of an
// empty adventure.
TEST(DungeonCandles, AGlowCandleOnASaveWithoutAnAdventureRecordMakesIt) {
    Dict state{{"level", 3}};
    EXPECT_TRUE(dungeon_keys::add(state, "glow", 4));
    Dict expected = dungeon_keys::empty_adventure();
    json::rec_mut(expected, "stock")["glow"] = 4;
    EXPECT_EQ(json::rec(state, "adventure"), expected);
    Dict untouched{{"level", 3}};
    dungeon_keys::add(untouched, "glow", 0);
    EXPECT_FALSE(untouched.contains("adventure")) << "adding nothing makes nothing";
}
