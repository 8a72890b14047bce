/*
 * Turns draw totals into gacha levels, claimable reward slots and a repeating reward past the last
 * milestone, and checks each at its exact thresholds. rows() holds draws needed per level, which
 * level_starts sums into absolute starts; the last test uses rows that already hold absolute
 * totals. The slot tests feed level_at the same starts, so level and total agree. Refused input
 * comes back as an empty Dict, false or 0.
 */
#include "shop/reference_gacha.h"

#include <gtest/gtest.h>

namespace rg = reference_gacha;

namespace {

// Levels beginning at 0, 100, 500, 2000, 5000, 15000, 40000 and 98150 draws.
List rows() {
    // Running sums give the starts: 100, then 100 + 400 = 500, then 500 + 1500 = 2000, up to 40000
    // + 58150 = 98150.
    List out;
    for (int64_t need : {100, 400, 1500, 3000, 10000, 25000, 58150, 7})
        out.emplace_back(Dict{{"NeedGachaCount", need}});
    return out;
}

std::vector<int64_t> starts() {
    return rg::level_starts(rows());
}

} // namespace

TEST(ReferenceGachaLevels, TotalsBecomeLevelsAndProgress) {
    struct Row {
        // within is total minus the level's start and remaining is next minus total; at the top
        // level next and remaining are both 0.
        int64_t total, level, within, next, remaining;
    };
    // A total equal to a start belongs to the higher level, so 2000 is level 3 with 0 inside it.
    // At the top, within keeps growing: 2,000,000 - 98,150 = 1,901,850.
    const std::vector<Row> table = {
        {0, 0, 0, 100, 100},
        {99, 0, 99, 100, 1},
        {100, 1, 0, 500, 400},
        {2000, 3, 0, 5000, 3000},
        {98149, 6, 58149, 98150, 1},
        {98150, 7, 0, 0, 0},
        {2'000'000, 7, 1'901'850, 0, 0},
    };
    for (const Row &r : table) {
        SCOPED_TRACE(r.total);
        const Dict p = rg::source_progress(r.total, rows());
        EXPECT_EQ(json::whole(p, "internal_level"), r.level);
        EXPECT_EQ(json::whole(p, "total"), r.total);
        EXPECT_EQ(json::whole(p, "within_level"), r.within);
        EXPECT_EQ(json::whole(p, "next_total"), r.next);
        EXPECT_EQ(json::whole(p, "remaining"), r.remaining);
        EXPECT_EQ(json::list(p, "level_starts").size(), 8u);
    }
    // The last row's count is never used.
    EXPECT_EQ(json::whole(json::list(rg::source_progress(0, rows()), "level_starts")[7], -1), 98150);
    // An empty Dict marks refused input, which a caller can tell from the filled result for a
    // total of 0.
    EXPECT_TRUE(rg::source_progress(-1, rows()).empty());
    EXPECT_TRUE(rg::source_progress(5, List{}).empty());
}

TEST(ReferenceGachaLevels, SlotsOpenLevelByLevel) {
    const std::vector<int64_t> s = starts();
    // The level is derived from the total here; the final 0 means the slot is not yet claimed.
    auto claimable = [&](int64_t slot, int64_t total) {
        return rg::source_reward_claimable(slot, rg::level_at(total, s), total, 0);
    };
    // Exactly the start of internal level 3 opens slot 2, not slot 3.
    EXPECT_TRUE(claimable(2, 2000));
    // Slot 2 waits for the start of level 3, so reaching level 3 is not enough for slot 3.
    EXPECT_FALSE(claimable(3, 2000));
    EXPECT_FALSE(claimable(2, 1999));
    // Slot 6 needs its draws as well as level 6.
    EXPECT_FALSE(claimable(6, 70649));
    // 70649 is already level 6 (40000 to 98149), so only the separate draw requirement of 70650
    // holds slot 6 shut.
    EXPECT_TRUE(claimable(6, 70650));
    EXPECT_FALSE(claimable(7, 98149));
    EXPECT_TRUE(claimable(7, 98150));
    EXPECT_EQ(rg::source_draws_required(2, s), 2000);
    EXPECT_EQ(rg::source_draws_required(6, s), 70650);
    EXPECT_EQ(rg::source_draws_required(7, s), 98150);
    // A claimed slot, a slot out of range or a negative input never opens.
    EXPECT_FALSE(rg::source_reward_claimable(0, 7, 98150, 1));
    // The eight slots are 0 to 7; index 8 is the one the repeat reward reports.
    EXPECT_FALSE(rg::source_reward_claimable(8, 7, 98150, 0));
    EXPECT_FALSE(rg::source_reward_claimable(-1, 7, 98150, 0));
    EXPECT_FALSE(rg::source_reward_claimable(0, -1, 98150, 0));
    EXPECT_FALSE(rg::source_reward_claimable(0, 7, -1, 0));
}

TEST(ReferenceGachaRepeat, DescribesTheRewardPastTheLastMilestone) {
    Dict at = rg::source_repeat_progress(98150);
    EXPECT_EQ(json::whole(at, "excess"), 0);
    // On an exact multiple of 10,000 a full step remains, not 0; the same holds at 118150 below.
    EXPECT_EQ(json::whole(at, "remaining"), 10000);
    EXPECT_EQ(json::whole(at, "slot_index"), 8);
    EXPECT_FALSE(json::flag(at, "claim_enabled"));
    EXPECT_TRUE(json::flag(at, "requires_authoritative_response"));
    Dict past = rg::source_repeat_progress(118150);
    EXPECT_EQ(json::whole(past, "request_units"), 2);
    EXPECT_EQ(json::whole(past, "remaining"), 10000);
    // Each accepted repeat moves the threshold on by 10,000 draws.
    EXPECT_EQ(rg::source_repeat_excess(118150, 1), 10000);
    // MAX_ACCEPTED repeats use up 2,147,380,000 draws, which leaves 5,497 at the largest accepted
    // total.
    EXPECT_EQ(rg::source_repeat_excess(2147483647, rg::MAX_ACCEPTED), 2147483647 - 98150 - 2147380000);
    for (auto [total, accepted] : std::vector<std::pair<int64_t, int64_t>>{
             {-1, 0}, {2147483648, 0}, {100000, -1}, {100000, rg::MAX_ACCEPTED + 1}}) {
        SCOPED_TRACE(total);
        // An excess of 0 is also valid at exactly 98150, so the empty progress is what marks
        // refusal.
        EXPECT_EQ(rg::source_repeat_excess(total, accepted), 0);
        EXPECT_TRUE(rg::source_repeat_progress(total, accepted).empty());
    }
}

TEST(ReferenceGachaRepeat, ThePreviewShowsTheBoundWeaponInItsCategory) {
    // The index is a number, but the bindings are keyed by its decimal text.
    const Dict data{{"gacha_repeat_display", Dict{{"source_index", 23}}},
                    {"equipment_index_bindings", Dict{{"23", "weapon_mythic_g1"}}}};
    const Dict weapon = rg::source_repeat_reward_preview(128150, 0, "weapon", data);
    const Dict &reward = json::rec(weapon, "display_reward");
    EXPECT_EQ(json::text(reward, "id"), "weapon_mythic_g1");
    // 128150 - 98150 = 30000, or three units of 10,000, and the count follows the units.
    EXPECT_EQ(json::whole(reward, "count"), 3);
    EXPECT_EQ(json::whole(reward, "grade"), 5);
    EXPECT_EQ(json::whole(reward, "subgrade"), 3);
    EXPECT_EQ(json::text(
                  json::rec(rg::source_repeat_reward_preview(128150, 0, "accessory", data), "display_reward"),
                  "id"),
              "accessory_mythic_g1");
    EXPECT_TRUE(rg::source_repeat_reward_preview(128150, 0, "relic", data).empty());
    Dict other = data;
    other["gacha_repeat_display"] = Dict{{"source_index", 22}};
    // Index 22 has no binding in this data: the item is left out while the progress numbers stay.
    const Dict plain = rg::source_repeat_reward_preview(128150, 0, "weapon", other);
    EXPECT_FALSE(plain.contains("display_reward"));
    EXPECT_EQ(json::whole(plain, "request_units"), 3);
}

TEST(ReferenceGachaLevels, AbsoluteLevelRows) {
    // These rows hold absolute thresholds, so nothing is summed: 120 draws lie 70 past 50 and 180
    // short of 300.
    const List levels{Dict{{"draws", 0}}, Dict{{"draws", 50}}, Dict{{"draws", 300}}};
    EXPECT_EQ(rg::level_index(49, levels), 0);
    EXPECT_EQ(rg::level_index(50, levels), 1);
    EXPECT_EQ(rg::level_index(1000, levels), 2);
    const Dict p = rg::level_progress(120, levels);
    EXPECT_EQ(json::whole(p, "level_index"), 1);
    EXPECT_EQ(json::whole(p, "within_level"), 70);
    EXPECT_EQ(json::whole(p, "next_total"), 300);
    EXPECT_EQ(json::whole(p, "remaining"), 180);
    const Dict top = rg::level_progress(1000, levels);
    EXPECT_EQ(json::whole(top, "next_total"), 0);
    EXPECT_EQ(json::whole(top, "remaining"), 0);
    EXPECT_TRUE(rg::level_progress(-5, levels).empty());
    EXPECT_TRUE(rg::level_progress(5, List{}).empty());
}
