// The fight walks the shipped strike hooks without checking a slot: one left empty would stop the game
// in the middle of a fight, and only in the rare fight that reaches it.

#include "combat/strike_hooks.h"

#include <gtest/gtest.h>

namespace {

template <class Record, class Slot>
void expect_every_entry_set(const char *name, std::span<const Record> list, Slot slot) {
    SCOPED_TRACE(name);
    for (const Record &record : list)
        EXPECT_NE(record.*slot, nullptr);
}

} // namespace

TEST(StrikeHooks, TheShippedHooksLeaveNoSlotEmpty) {
    const StrikeHooks &h = shipped_strike_hooks();
    expect_every_entry_set("hit_factors", h.hit_factors, &HitFactor::factor);
    expect_every_entry_set("late_hit_factors", h.late_hit_factors, &HitFactor::factor);
    expect_every_entry_set("hit_openings", h.hit_openings, &HitOpening::run);
    expect_every_entry_set("hit_raises", h.hit_raises, &HitRaise::raise);
    expect_every_entry_set("hits_landed", h.hits_landed, &HitLanded::run);
    expect_every_entry_set("guard_factors", h.guard_factors, &GuardFactor::factor);
    expect_every_entry_set("strike_backs", h.strike_backs, &StrikeBack::run);
    expect_every_entry_set("tallies", h.tallies, &FightTally::count);
    expect_every_entry_set("swing_contacts", h.swing_contacts, &SwingContact::run);
    expect_every_entry_set("swings_landed", h.swings_landed, &SwingLanded::run);
    expect_every_entry_set("move_bonuses", h.move_bonuses, &MoveBonus::bonus);
    expect_every_entry_set("enemy_steps", h.enemy_steps, &EnemyStep::run);
    expect_every_entry_set("enemy_clocks", h.enemy_clocks, &EnemyClock::delta);
    expect_every_entry_set("spawn_steps", h.spawn_steps, &EnemyTouch::run);
    expect_every_entry_set("cast_steps", h.cast_steps, &CastStep::run);
    expect_every_entry_set("multi_hit_steps", h.multi_hit_steps, &EnemyTouch::run);
    EXPECT_NE(h.take_spirit_plan, nullptr);
    EXPECT_NE(h.collection_weapon, nullptr);
    EXPECT_NE(h.strike_count, nullptr);
    EXPECT_NE(h.brand.active, nullptr);
    EXPECT_NE(h.brand.on_strike, nullptr);
    EXPECT_NE(h.brand.on_cast, nullptr);
    // A tuning that tunes nothing is a record listed by mistake.
    for (const SkillTuning &t : h.skill_tunings)
        EXPECT_TRUE(t.mana || t.cooldown || t.duration || t.strikes || t.hits || t.damage || t.target_damage);
}
