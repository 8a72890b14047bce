// The rank previews the skill screens show for the classic and the second-region skills, which have no
// catalogue row, and the supplemental runtime's answers to the fight.

#include "combat/catalogue_skill_runtime.h"
#include "combat/classic_skill_runtime.h"
#include "combat/combat_state.h"
#include "combat/supplemental_skill_runtime.h"
#include "support/game_probe.h"
#include "support/skill_content.h"

#include <gtest/gtest.h>

using namespace test_support;
namespace sup = supplemental_skill_runtime;

namespace {

// The second-region skills in the skills table, each with the parameters its preview reads.
void second_region_skills(fixture::Root &root) {
    // The reference points into the fixture's own document, so the rows are appended to what the
    // table already holds and nothing is replaced.
    List &skills = root.doc("data/skills.json")["skills"].as_array();
    // Builds a row from the fields these skills share. Only the id, the rank cap and the params
    // differ, and the params are moved into the row because it becomes their owner.
    auto skill = [](const char *id, int64_t rank_max, Dict params) {
        return Dict{{"id", id},
                    {"prototype", true},
                    {"element", "fire"},
                    {"catalogue_element", "fire"},
                    {"rank_max", rank_max},
                    {"params", std::move(params)}};
    };
    // Empty params mean that the 8 percent growth the classic test expects does not come from
    // these rows. They supply the cap of 10.
    for (const char *id : {"skill_23", "skill_24", "skill_25"})
        skills.emplace_back(skill(id, 10, Dict{}));
    skills.emplace_back(skill("skill_05", 10, Dict{}));
    // At rank 3 the growth gives a factor of 1 + 2 * 0.1 = 1.2, which the preview test applies to
    // a base of 0.06. That base is not a param here.
    skills.emplace_back(skill("skill_10", 10,
                              Dict{{"duration_seconds", 6},
                                   {"lifesteal_health_per_second_cap", 0.05},
                                   {"rank_growth_fraction", 0.1}}));
    skills.emplace_back(skill("skill_13", 10, Dict{}));
    skills.emplace_back(skill("skill_14", 10, Dict{{"crit_multiplier_bonus", 0.3}}));
    skills.emplace_back(skill("skill_15", 10, Dict{}));
    // Chosen with a fractional percent, 21.6, so that the preview has something to cut off.
    skills.emplace_back(skill("skill_16", 10, Dict{{"lightning_bonus_if_slowed", 0.216}}));
    skills.emplace_back(skill("skill_17", 10, Dict{}));
    skills.emplace_back(skill("skill_18", 5, Dict{}));
    // The bonus at the cap is 0.3 + 4 * 0.05 = 0.5, since rank 1 adds no growth.
    skills.emplace_back(
        skill("skill_20", 5,
              Dict{{"duration_seconds", 8}, {"move_speed_percent", 0.3}, {"move_speed_per_rank", 0.05}}));
    // With no growth per rank the bonus is 0.5 at every rank, so the test sees the attack speed
    // cap and not a rank effect.
    skills.emplace_back(
        skill("skill_21", 5,
              Dict{{"duration_seconds", 8}, {"attack_speed_percent", 0.5}, {"attack_speed_per_rank", 0.0}}));
}

// A game whose skills table has the extra rows and whose stage 1 has begun, so tests can read the
// fight and the hero's stats at once. Each test builds its own, which keeps saved ranks and stats
// from leaking between tests.
struct Previews {
    Previews() : sg(second_region_skills) { sg.g().begin_stage(1); }
    GameState &g() { return sg.g(); }
    // Writes straight into the saved state with no check against the cap, which lets a test store
    // ranks such as 14 or 9 that lie above it.
    void rank(const char *id, double rank) { json::rec_mut(g().state(), "skill_ranks")[id] = rank; }
    SkillGame sg;
};

TEST(ClassicPreview, GrowsEightPercentARankAndUsesTheSavedRank) {
    Previews p;
    // A rank of -1 means that none is saved, and the preview then counts as rank 1. The scale is 1
    // + 0.08 * (rank - 1): rank 6 gives 1.4 and rank 14 gives 2.04. The last case is above the cap
    // of 10 and is still expected unclamped.
    struct Case {
        const char *id;
        double rank;
        int64_t expect_rank;
        double scale;
    } cases[] = {{"skill_22", -1, 1, 1.0}, {"skill_23", 6, 6, 1.4}, {"skill_24", 14, 14, 2.04}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.id);
        if (c.rank >= 0)
            p.rank(c.id, c.rank);
        const Dict d = classic_skill_runtime::rank_preview(p.g(), c.id);
        EXPECT_EQ(json::text(d, "id"), c.id);
        EXPECT_EQ(json::whole(d, "rank"), c.expect_rank);
        EXPECT_EQ(json::whole(d, "cap"), 10);
        EXPECT_NEAR(json::num(d, "rank_scale"), c.scale, 1e-12);
        EXPECT_EQ(json::num(d, "damage_growth_percent_per_rank"), 8.0);
        // The scale restated as a percentage, so 1.4 gives 40. The tolerance is wider than the
        // scale's because the subtraction and the factor of 100 enlarge rounding error.
        EXPECT_NEAR(json::num(d, "bonus_percent"), (c.scale - 1.0) * 100.0, 1e-9);
        // The six fields checked above are the whole answer, so adding a field to the preview
        // fails here.
        EXPECT_EQ(d.size(), 6u);
    }
    // This skill has a row in the table, so the empty answer shows that a row alone is not enough
    // for a classic preview.
    EXPECT_TRUE(classic_skill_runtime::rank_preview(p.g(), "skill_21").empty());
    // Listed but missing from the skills table.
    SkillGame bare;
    EXPECT_TRUE(classic_skill_runtime::rank_preview(bare.g(), "skill_23").empty());
}

TEST(SupplementalPreview, FieldsOfEachSkill) {
    Previews p;
    GameState &g = p.g();
    p.rank("skill_10", 3);
    p.rank("skill_20", 9);
    // These stats are picked against the caps: 0.4 is below the critical chance cap of 1.0, 3.2 is
    // already above the critical multiplier cap of 3.0, and 2.5 leaves room for only part of the
    // attack speed bonus.
    GameProbe(g).stats()->crit_chance = 0.4;
    GameProbe(g).stats()->crit_multiplier = 3.2;
    GameProbe(g).stats()->focus_regen = 5.0;
    GameProbe(g).stats()->attack_speed = 2.5;
    // Full focus and full health leave nothing to restore, which the saturated and zero heal
    // expectations below depend on.
    g.combat().focus = g.mana_max();
    g.combat().hero_hp = g.fight().hero_health_stat();
    // Health already leeched, which the preview of skill_10 takes off its allowance for the
    // second.
    g.combat().leech_used = 1.0;
    // Read after the stats are set, and used by the checks below to work out their expected
    // amounts.
    const double health = g.fight().hero_health_stat();

    struct Case {
        const char *id;
        std::vector<std::string> keys;
        // The checks capture the game and the health by reference, so they must run while this
        // test's locals are alive, as the loop below does.
        std::function<void(const Dict &)> check;
    } cases[] = {
        {"skill_10",
         {"id", "rank", "cap", "saturated", "equipped", "bonus_fraction", "bonus_percent", "duration_seconds",
          "condition", "health_per_second_cap_fraction", "remaining_health_per_second"},
         [&](const Dict &d) {
             EXPECT_NEAR(json::num(d, "bonus_fraction"), 0.06 * 1.2, 1e-12);
             EXPECT_EQ(json::text(d, "condition"), "physical_lifesteal_contact_during_buff");
             EXPECT_NEAR(json::num(d, "remaining_health_per_second"), health * 0.05 - 1.0, 1e-9);
             // The hero's health is full.
             EXPECT_TRUE(json::flag(d, "saturated"));
             EXPECT_FALSE(json::flag(d, "equipped"));
             EXPECT_EQ(json::num(d, "duration_seconds"), 6.0);
         }},
        {"skill_13",
         {"id", "rank", "cap", "saturated", "equipped", "bonus_fraction", "bonus_percent", "duration_seconds",
          "condition", "bonus_unit", "effective_total", "total_cap"},
         [&](const Dict &d) {
             EXPECT_NEAR(json::num(d, "bonus_percent"), 8.0, 1e-12);
             EXPECT_EQ(json::text(d, "bonus_unit"), "percentage_points");
             // The total stays at 0.4 and does not become 0.48, because the skill is not equipped
             // and its 8 points are shown only as a bonus.
             EXPECT_EQ(json::num(d, "effective_total"), 0.4);
             EXPECT_EQ(json::num(d, "total_cap"), 1.0);
             EXPECT_FALSE(json::flag(d, "saturated"));
             EXPECT_EQ(json::text(d, "condition"), "equipped");
         }},
        {"skill_14",
         {"id", "rank", "cap", "saturated", "equipped", "bonus_fraction", "bonus_percent", "duration_seconds",
          "condition", "bonus_unit", "effective_total", "total_cap"},
         [&](const Dict &d) {
             EXPECT_NEAR(json::num(d, "bonus_fraction"), 0.3, 1e-12);
             EXPECT_EQ(json::num(d, "total_cap"), 3.0);
             EXPECT_TRUE(json::flag(d, "saturated"));
         }},
        {"skill_15",
         {"id", "rank", "cap", "saturated", "equipped", "duration_seconds", "condition", "bonus_per_second",
          "effective_total_per_second", "mana_max"},
         [&](const Dict &d) {
             EXPECT_EQ(json::num(d, "bonus_per_second"), 2.0);
             // The regeneration of 5 is reported without the bonus of 2, as the skill is not
             // equipped.
             EXPECT_EQ(json::num(d, "effective_total_per_second"), 5.0);
             EXPECT_EQ(json::num(d, "mana_max"), g.mana_max());
             EXPECT_TRUE(json::flag(d, "saturated"));
         }},
        {"skill_16",
         {"id", "rank", "cap", "saturated", "equipped", "bonus_fraction", "bonus_percent", "duration_seconds",
          "condition", "effective_bonus_percent", "multiplier", "rounding"},
         [&](const Dict &d) {
             // 21.6 percent is cut to a whole 21.
             EXPECT_EQ(json::whole(d, "effective_bonus_percent"), 21);
             // Built from the cut percentage, so 1.21 and not 1.216.
             EXPECT_NEAR(json::num(d, "multiplier"), 1.21, 1e-12);
             EXPECT_EQ(json::text(d, "condition"), "equipped_and_target_slowed");
             EXPECT_EQ(json::text(d, "rounding"), "whole_percent_then_whole_damage_after_critical");
         }},
        {"skill_17",
         {"id", "rank", "cap", "saturated", "equipped", "bonus_fraction", "bonus_percent", "duration_seconds",
          "condition", "multiplier", "snapshot_policy"},
         [&](const Dict &d) {
             EXPECT_NEAR(json::num(d, "multiplier"), 1.25, 1e-12);
             EXPECT_EQ(json::text(d, "condition"), "equipped_at_burn_tick");
         }},
        {"skill_20",
         {"id", "rank", "cap", "duration_seconds", "bonus_fraction", "bonus_percent", "multiplier",
          "effective_multiplier", "effective_bonus_percent", "saturated"},
         [&](const Dict &d) {
             // Rank 9 counts as the cap, 5.
             EXPECT_EQ(json::whole(d, "rank"), 5);
             // 0.3 + 4 * 0.05 at rank 5. Using the stored rank 9 would give 0.7.
             EXPECT_NEAR(json::num(d, "bonus_fraction"), 0.5, 1e-12);
             EXPECT_NEAR(json::num(d, "effective_multiplier"), 1.5, 1e-12);
             EXPECT_NEAR(json::num(d, "effective_bonus_percent"), 50.0, 1e-9);
             EXPECT_FALSE(json::flag(d, "saturated"));
         }},
        {"skill_21",
         {"id", "rank", "cap", "duration_seconds", "bonus_fraction", "bonus_percent", "multiplier",
          "effective_multiplier", "effective_bonus_percent", "saturated", "base_attack_speed",
          "effective_attack_speed", "attack_speed_cap"},
         [&](const Dict &d) {
             EXPECT_EQ(json::num(d, "base_attack_speed"), 2.5);
             // The full bonus would give 2.5 * 1.5 = 3.75, which the cap cuts to 3.0. The
             // effective multiplier is then 3.0 / 2.5 = 1.2, and the effective bonus 20 percent
             // instead of 50.
             EXPECT_EQ(json::num(d, "effective_attack_speed"), 3.0);
             EXPECT_NEAR(json::num(d, "effective_multiplier"), 1.2, 1e-12);
             EXPECT_NEAR(json::num(d, "effective_bonus_percent"), 20.0, 1e-9);
             EXPECT_TRUE(json::flag(d, "saturated"));
         }},
        {"skill_05",
         {"id", "rank", "cap", "rank_scale", "health_fraction", "health_percent", "max_health", "equipped",
          "condition", "nominal_heal", "missing_health", "effective_heal", "saturated", "cleanse_count",
          "cleanse_target", "minion_present", "minion_heal"},
         [&](const Dict &d) {
             EXPECT_NEAR(json::num(d, "nominal_heal"), 0.18 * health, 1e-9);
             EXPECT_EQ(json::num(d, "effective_heal"), 0.0);
             EXPECT_TRUE(json::flag(d, "saturated"));
             // The slow comes first in the hero's debuffs, yet the burn is named, so the choice
             // does not follow list order.
             EXPECT_EQ(json::text(d, "cleanse_target"), "burn");
             EXPECT_FALSE(json::flag(d, "minion_present"));
         }},
        {"skill_18",
         {"id", "rank", "cap", "rank_scale", "health_fraction", "health_percent", "max_health", "equipped",
          "condition", "nominal_shield", "current_shield", "shield_if_triggered", "added_shield_if_triggered",
          "duration_seconds", "duration_if_triggered", "internal_cooldown_seconds",
          "internal_cooldown_remaining", "ready_for_death_event", "saturated"},
         [&](const Dict &d) {
             EXPECT_NEAR(json::num(d, "nominal_shield"), 0.1 * health, 1e-9);
             // The test gives the hero no shield beforehand, so the whole nominal amount counts as
             // added. The amounts are what a trigger would give, even though the skill is not
             // ready for one.
             EXPECT_NEAR(json::num(d, "added_shield_if_triggered"), 0.1 * health, 1e-9);
             EXPECT_EQ(json::num(d, "duration_if_triggered"), 3.0);
             EXPECT_EQ(json::num(d, "internal_cooldown_seconds"), 20.0);
             EXPECT_FALSE(json::flag(d, "ready_for_death_event"));
             EXPECT_FALSE(json::flag(d, "saturated"));
         }},
    };
    // Must be set before the loop, since the previews are taken there and skill_05 looks for a
    // debuff to cleanse.
    g.combat().debuffs = {HeroDebuff{"slow"}, HeroDebuff{"burn"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.id);
        const Dict d = sup::rank_preview(g, c.id);
        // Keys are gathered in the order the preview yields them, and comparing vectors pins that
        // order as well as the names.
        std::vector<std::string> keys;
        for (const auto &kv : d)
            keys.emplace_back(kv.key());
        EXPECT_EQ(keys, c.keys);
        c.check(d);
    }
    // Previews of other skills are empty; so is one the skills table lacks.
    EXPECT_TRUE(sup::rank_preview(g, "skill_11").empty());
    EXPECT_TRUE(sup::rank_preview(g, "skill_bolt").empty());
    EXPECT_TRUE(sup::rank_preview(g, "skill_zz").empty());
}

TEST(SupplementalRuntime, NeverEquippedAndTheFightsAnswers) {
    Previews p;
    GameState &g = p.g();
    // Only catalogue skills are available, so a second-region skill in a slot is not equipped.
    p.rank("skill_13", 1);
    g.state()["skill_slots"] = List{"skill_13", "skill_bolt"};
    p.rank("skill_bolt", 1);
    EXPECT_FALSE(sup::equipped(g, "skill_13"));
    // This one is ranked and slotted too, but the supplemental runtime still answers no.
    EXPECT_FALSE(sup::equipped(g, "skill_bolt"));

    EXPECT_DOUBLE_EQ(sup::move_multiplier(g), 1.0);
    // Replaces the whole buff list with one entry. The amount is in percent, so 30 gives 1.3,
    // while the params of skill_20 hold fractions. The buff also carries a catalogue skill's id,
    // so the multiplier is not limited to second-region skills.
    catalogue_skill_runtime::_battle(g).buffs = {{"skill_bolt", BuffStat::MoveSpeed, 30.0, 2.0, false}};
    EXPECT_DOUBLE_EQ(sup::move_multiplier(g), 1.3);
    // A stat of zero comes back as 0.01, so the answer stays above zero, while an ordinary 1.7
    // passes through unchanged.
    GameProbe(g).stats()->attack_speed = 0.0;
    EXPECT_DOUBLE_EQ(sup::attack_speed(g), 0.01);
    GameProbe(g).stats()->attack_speed = 1.7;
    EXPECT_DOUBLE_EQ(sup::attack_speed(g), 1.7);

    EXPECT_EQ(sup::IDS.size(), 15u);
    // The first and last entries are checked by position, so reordering the list fails here even
    // if its contents stay the same.
    EXPECT_EQ(sup::PASSIVES.front(), "skill_13");
    EXPECT_EQ(sup::PASSIVES.back(), "skill_18");
}

} // namespace
