// The combat record's boundary: what the path transaction writes reads back as the same fight, and
// the phases keep the texts the screens and events know.

#include "combat/combat_state.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// The two comparisons work together: the first finds a field that equality covers but the record
// loses, the second finds one that the record carries but equality skips. A field missing from
// both to_json and the equality would pass unseen, so a new field has to join both and be set in a
// row here.
TEST(CombatStateRecord, EveryFightReadsBackFromItsRecord) {
    struct Row {
        const char *name;
        std::function<void(CombatState &)> make;
    };
    // Each row sets the fields that one kind of moment uses, so a failure names the part of the
    // record at fault. The row that changes nothing covers a state made only of defaults.
    const std::vector<Row> rows = {
        {"fresh", [](CombatState &) {}},
        {"a wave in the field",
         [](CombatState &c) {
             c.start_fight();
             c.enter(EncounterPhase::Wave);
             c.stage = 7;
             c.region_id = "r2";
             c.wave = 2;
             c.hero_position = {312.5, 160.0};
             c.camera_offset = {222.5, 0.0};
             // Only uid and hp are given, so the rest is left to enemy_from, and whatever it fills
             // in must survive the round trip as well.
             c.enemies = {enemy_from(Dict{{"uid", "e1"}, {"hp", 10.0}})};
             c.skills_cooldown = Dict{{"skill_01", 1.5}};
             c.field_resume_skip = 3;
             c.field_sample_valid = true;
         }},
        {"a boss announcing a pattern",
         [](CombatState &c) {
             c.start_fight();
             c.enter(EncounterPhase::Terminal);
             c.mode = FightMode::Boss;
             c.terminal_started = true;
             c.terminal_kills = 1;
             c.damage_ledger = Dict{{"normal", 40.0}};
             c.boss_telegraph.active = true;
             c.boss_telegraph.index = 2;
             c.boss_telegraph.pattern_id = "p1";
             c.boss_telegraph.remaining = 0.75;
             c.boss_telegraph.companion = "ally";
             c.boss_intro = BossIntro{};
             c.familiar_cd = 7.5;
         }},
        {"support spirits woken by a swing",
         [](CombatState &c) {
             c.start_fight();
             // Only the first spirit carries the battle's own normal_4; the second has normal_2,
             // so a reader that gave each spirit the battle's id would fail.
             c.lanterns =
                 SpiritBattle{"normal_4", 3, 12.5, {{"spirit_a", "normal_4"}, {"spirit_b", "normal_2"}}};
         }},
        {"a leech budget and a bleeding enemy",
         [](CombatState &c) {
             c.start_fight();
             c.brand_leech = BrandLeech{12, 7.5};
             Enemy e;
             e.uid = "e1";
             // Five different numbers, so a value read back into its neighbour's place makes the
             // two states unequal.
             e.brand_bleed = BrandBleed{2, 3.5, 1.0, 0.5, 0.25};
             c.enemies = {e};
         }},
        {"the hero falling",
         [](CombatState &c) {
             c.start_fight();
             // Zero is a real value here. A reader that took it for a missing one and put a
             // non-zero default in its place would bring the hero back to life.
             c.hero_hp = 0.0;
             c.hero_death_beat = 0.0;
             c.death_beat_shown = true;
         }},
        {"a finished trial",
         [](CombatState &c) {
             c.mode = FightMode::Trial;
             c.trial.seconds = 20.0;
             c.end_encounter(false, 1.5);
         }},
        {"a lore trial under way",
         [](CombatState &c) {
             c.start_fight();
             c.mode = FightMode::Dungeon;
             c.dungeon.id = "morvane_lore";
             c.dungeon.kind = DungeonKind::Lore;
             c.dungeon.chain = "might";
             c.dungeon.grade = 3;
             c.dungeon.level = 3;
             c.dungeon.seconds = 35.5;
             c.dungeon.hits = 4;
             c.dungeon.kills = 1;
             c.dungeon.damage = 2500.0;
             c.dungeon.boss_hp = 10'000.0;
             c.dungeon.counted = {"e3"};
         }},
        {"a world boss left after its attempt settled",
         [](CombatState &c) {
             c.mode = FightMode::Dungeon;
             c.dungeon.kind = DungeonKind::WorldBoss;
             c.dungeon.world_boss_id = "boss_02";
             c.dungeon.guild = true;
             c.dungeon.bars = 2;
             c.dungeon.lines = 0;
             c.dungeon.settled = true;
         }},
        {"a wanted hunt's wave",
         [](CombatState &c) {
             c.mode = FightMode::Dungeon;
             // Built from a record instead of field by field, so kind goes from text to its enum
             // before the round trip starts; the other dungeon rows set the enum directly.
             c.dungeon = dungeon_run_from(Dict{{"id", "wanted_1"},
                                               {"kind", "wanted"},
                                               {"wave", 2},
                                               {"waves", 4},
                                               {"arena", "region_02"},
                                               {"region", 2},
                                               {"quest", 3},
                                               {"boss_up", true},
                                               {"mult", 2},
                                               {"layers_broken", 1}});
         }},
        {"a reward waiting",
         [](CombatState &c) {
             c.finish_stage(true, 3.0);
             // Has to follow finish_stage: both calls set the phase, and the later one decides
             // what the record holds.
             c.hold_reward(true);
             c.last_result = Dict{{"stage", 3}, {"pending_save", true}};
             c.field_clear_beat = 1.2;
             c.field_reward_visual = FieldRewardVisual{{140.0, 160.0}, "e7"};
         }},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        CombatState c;
        row.make(c);
        const Dict record = to_json(c);
        EXPECT_EQ(combat_state_from(record), c);
        EXPECT_EQ(to_json(combat_state_from(record)), record);
    }
    // A field fight's record holds no run at all.
    EXPECT_TRUE(json::rec(to_json(CombatState{}), "dungeon").empty());
}

TEST(CombatStateRecord, PhasesAndModesKeepTheirTexts) {
    // The lists are written out by hand, so a new enum value is tested only once it is added here.
    // Turning a value into text and back shows that no two listed values share a text, but not
    // what the text is.
    for (FightPhase p : {FightPhase::Idle, FightPhase::Fighting, FightPhase::Won, FightPhase::Failed,
                         FightPhase::RewardPending})
        EXPECT_EQ(phase_from(text_of(p)), p);
    for (EncounterPhase p : {EncounterPhase::Idle, EncounterPhase::Wave, EncounterPhase::Travel,
                             EncounterPhase::Terminal, EncounterPhase::Chest, EncounterPhase::BossIntro,
                             EncounterPhase::Complete, EncounterPhase::Failed, EncounterPhase::RewardPending})
        EXPECT_EQ(encounter_phase_from(text_of(p)), p);
    for (FightMode m : {FightMode::Field, FightMode::Boss, FightMode::Trial, FightMode::Dungeon,
                        FightMode::Advance, FightMode::Arena, FightMode::CompanionDuel, FightMode::Adventure})
        EXPECT_EQ(mode_from(text_of(m)), m);
    // Pins the stored word itself. If text_of and mode_from were both changed to another word, the
    // loop above would still pass, while records written with the old word would no longer read
    // back as this mode.
    EXPECT_EQ(text_of(FightMode::Adventure), "adventure");
    for (HeroAction a : {HeroAction::Idle, HeroAction::Move, HeroAction::Attack, HeroAction::Cast,
                         HeroAction::Hurt, HeroAction::Death})
        EXPECT_EQ(hero_action_from(text_of(a)), a);
    EXPECT_EQ(text_of(FightPhase::RewardPending), "reward_pending");
    EXPECT_EQ(text_of(EncounterPhase::BossIntro), "boss_intro");
    // A record without a mode is a field fight, as the stage start leaves it.
    EXPECT_EQ(combat_state_from(Dict{}).mode, FightMode::Field);
}

TEST(CombatStateRecord, TheFunctionsOfTheFightMoveThePhases) {
    CombatState c;
    c.start_fight();
    c.enter(EncounterPhase::Terminal);
    // Raised by hand, so that finding it down after finish_stage shows that the end of a stage
    // clears it.
    c.boss_telegraph.active = true;
    c.finish_stage(false, 1.5);
    EXPECT_EQ(c.phase(), FightPhase::Failed);
    EXPECT_EQ(c.encounter_phase(), EncounterPhase::Failed);
    EXPECT_FALSE(c.boss_telegraph.active);
    EXPECT_EQ(c.restart_timer, 1.5);

    CombatState side;
    side.start_fight();
    side.enter(EncounterPhase::Terminal);
    // end_encounter sets the fight's phase and leaves the encounter's alone, where finish_stage
    // moves both. trial_done comes with it although this state was never given the trial mode.
    side.end_encounter(true, 2.0);
    EXPECT_EQ(side.phase(), FightPhase::Won);
    EXPECT_EQ(side.encounter_phase(), EncounterPhase::Terminal) << "a side encounter ends where it stands";
    EXPECT_TRUE(side.trial_done);

    CombatState held;
    held.start_fight();
    held.enter(EncounterPhase::Chest);
    held.hold_reward(false);
    EXPECT_EQ(held.phase(), FightPhase::RewardPending);
    EXPECT_EQ(held.encounter_phase(), EncounterPhase::Chest) << "a field cycle keeps its encounter";
    // Stopping works from a waiting reward too, and it resets both phases, unlike
    // hold_reward(false), which moved only the fight's.
    held.stop();
    EXPECT_EQ(held.phase(), FightPhase::Idle);
    EXPECT_EQ(held.encounter_phase(), EncounterPhase::Idle);
}

} // namespace
