// The fight reaches the features only through the shipped payouts: a slot left out of the list at the
// composition root compiles as a null pointer and would crash the first kill, chest or tick that asks.

#include "combat/fight_payouts.h"

#include <gtest/gtest.h>

#include <span>
#include <string_view>
#include <vector>

namespace {

// Each slot is reduced to a bool before it enters the list, so slots of whatever type share one
// vector and one loop; the name is kept for the failure message.
struct NamedSlot {
    std::string_view name;
    bool set;
};

// Step is deduced from the argument, which works when the payouts field is itself a std::span of
// const steps; a vector or an array would not deduce. An empty list passes, since the length is
// not checked.
template <class Step> void expect_steps_set(std::string_view name, std::span<const Step> steps) {
    SCOPED_TRACE(name);
    for (const Step &step : steps)
        EXPECT_NE(step.run, nullptr);
}

} // namespace

TEST(FightPayouts, EverySlotAndStepIsSet) {
    const FightPayouts &pay = shipped_fight_payouts();
    // The list is written by hand: a slot added to the payouts is checked once it has a row here.
    const std::vector<NamedSlot> slots = {
        {"splinters.held", pay.splinters.held != nullptr},
        {"splinters.add", pay.splinters.add != nullptr},
        {"kill.companion_bonus", pay.kill.companion_bonus != nullptr},
        {"kill.advert_multiplier", pay.kill.advert_multiplier != nullptr},
        {"kill.star_gain", pay.kill.star_gain != nullptr},
        {"kill.earn_sigils", pay.kill.earn_sigils != nullptr},
        {"kill.gold_bonus", pay.kill.gold_bonus != nullptr},
        {"chest.skill_reward", pay.chest.skill_reward != nullptr},
        {"chest.xp_bonus", pay.chest.xp_bonus != nullptr},
        {"boss.enemy_delta", pay.boss.enemy_delta != nullptr},
        {"boss.dress_telegraph", pay.boss.dress_telegraph != nullptr},
        {"tick.count_quest", pay.tick.count_quest != nullptr},
        {"tick.promotion_rank", pay.tick.promotion_rank != nullptr},
        {"tick.check_offers", pay.tick.check_offers != nullptr},
        {"tick.arena", pay.tick.arena != nullptr},
    };
    // EXPECT rather than ASSERT, so one run names every slot that is null instead of stopping at
    // the first.
    for (const NamedSlot &slot : slots)
        EXPECT_TRUE(slot.set) << slot.name;

    // Step lists are checked entry by entry, because a list can be filled and still hold a step
    // whose run is null.
    expect_steps_set("kill.before_drops", pay.kill.before_drops);
    expect_steps_set("kill.after_drops", pay.kill.after_drops);
    expect_steps_set("kill.after_xp", pay.kill.after_xp);
    expect_steps_set("chest.cycle_cleared", pay.chest.cycle_cleared);
    expect_steps_set("boss.fight_start", pay.boss.fight_start);
    expect_steps_set("tick.clocks", pay.tick.clocks);
    expect_steps_set("tick.fighting", pay.tick.fighting);
    expect_steps_set("tick.after_skills", pay.tick.after_skills);
    expect_steps_set("tick.before_removal", pay.tick.before_removal);
    expect_steps_set("tick.after_removal", pay.tick.after_removal);
}
