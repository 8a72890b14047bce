// The battle page's helpers on a game screen that never boots, over fixture stages and bosses: the
// stage detail line in every situation, wallet numbers, the visual envelope and its cache, the
// region and the music context by mode, epic fights and the hero's buffs.

#include "combat/combat_state.h"
#include "game/content_db.h"
#include "game/game_state.h"
#include "presentation/damage_readout.h"
#include "shell/main_screen.h"
#include "support/game_content.h"
#include "support/game_fixture.h"
#include "support/screen_probe.h"

#include <gtest/gtest.h>

namespace {

// Each test writes straight into the game's combat state or settings, calls one helper of the main
// screen and compares what comes back; no frame is run in between. The constructor prepares this
// by writing a content pack, loading it, making a game from it and handing both to the screen
// through the probe. Screen and game share the same live state, so a write needs no further step
// before the helper sees it. GoogleTest builds a new fixture for each test, so changes in one do
// not reach another.
class Helpers : public ::testing::Test {
protected:
    Helpers() {
        test_support::game_content(root);
        List stages;
        // Stage n sits at index n - 1. The cache test walks up to stage 40, so shortening this
        // loop would leave it asking for stages that do not exist.
        for (int n = 1; n <= 40; ++n)
            stages.emplace_back(fixture::stage_row(n));
        // Stage 2 names one enemy three times and a caster with art of its own, and ends with a
        // leader that no table knows.
        Dict &two = stages[1].as_object();
        // Two waves make stage 2 the source of the "1/2" and "2/2" counts in the detail line. The
        // spawns run a, c, a and then a again, so the envelope has repeats both within a wave and
        // across waves to fold into two entries.
        two["waves"] = List{Dict{{"wave", 1},
                                 {"spawns", List{Dict{{"enemy_id", "enemy_a"}}, Dict{{"enemy_id", "enemy_c"}},
                                                 Dict{{"enemy_id", "enemy_a"}}}}},
                            Dict{{"wave", 2}, {"spawns", List{Dict{{"enemy_id", "enemy_a"}}}}}};
        two["terminal"].as_object()["enemy_id"] = "enemy_unknown";
        root.doc("data/stages.json") = Dict{{"stages", stages}};
        // Only two regions are listed. The mode test still expects ids such as region_07 and
        // dungeon_arena_pvp, which have no row here.
        root.doc("data/regions.json") =
            Dict{{"regions", List{Dict{{"id", "region_01"}, {"published", true}, {"name_en", "Region 1"}},
                                  Dict{{"id", "region_02"}, {"published", true}, {"name_en", "Region 2"}}}}};
        // Added to the existing enemies, so enemy_a stays available as the fallback named below.
        // The visual id differs from the enemy id on purpose: an envelope that confused the two
        // would fail on this entry.
        root.doc("data/enemies.json")["enemies"].as_array().push_back(Dict{{"id", "enemy_c"},
                                                                           {"prototype", true},
                                                                           {"name_en", "Lamplighter"},
                                                                           {"role", "ranged_caster"},
                                                                           {"visual_id", "lamp_caster"},
                                                                           {"fallback_enemy_id", "enemy_a"}});
        // The pack has to be written before the content and the game are made from it in the next
        // lines.
        root.write();
        data = std::make_shared<const ContentDB>(root.pack());
        games = std::make_unique<test_support::GameFixture>(nullptr, &root.pack());
        game = games->make(data);
        // Starts with no settings at all, so the wallet test can check what happens when its key
        // is absent.
        game->state()["settings"] = Dict{};
        host = std::make_unique<MainScreen>(HostServices{});
        // The screen gets a plain pointer while the fixture keeps ownership, so the game must live
        // as long as the screen uses it.
        ScreenProbe(*host).use_game(game.get());
        ScreenProbe(*host).use_content(data);
    }

    CombatState &combat() { return game->combat(); }

    // Members are destroyed in reverse order: the screen goes first, then the game it points to,
    // and the content root last. Keep this order when adding members.
    fixture::Root root;
    std::shared_ptr<const ContentDB> data;
    std::unique_ptr<test_support::GameFixture> games;
    std::unique_ptr<GameState> game;
    std::unique_ptr<MainScreen> host;
};

TEST_F(Helpers, TerminalLabels) {
    // The last two rows cover the fallback: an unknown kind and an empty one both read as
    // "Champion".
    const std::pair<const char *, const char *> rows[] = {
        {"leader", "Champion"},         {"miniboss", "Mini-boss"}, {"boss", "Boss"},
        {"region_boss", "Region boss"}, {"anything", "Champion"},  {"", "Champion"}};
    for (const auto &[kind, label] : rows)
        EXPECT_EQ(MainScreen::_terminal_label(kind), label) << kind;
}

TEST_F(Helpers, TheStageDetailLineInEverySituation) {
    // The limit is read while stage 10 is current, because the boss rows below use that stage and
    // count their elapsed time back from this limit.
    combat().stage = 10;
    const double limit = game->stage_boss_time_limit();
    ASSERT_GT(limit, 1.0);
    struct Row {
        const char *what;
        const char *phase;
        EncounterPhase encounter;
        int64_t stage, wave;
        TerminalKind terminal;
        double terminal_elapsed;
        Dict last_result;
        std::string line;
    };
    // Time left is rounded up and never drops below zero: 0.2 s left reads 1, 3.5 s reads 4, and 5
    // s past the limit reads 0. Stage 2 has two waves, so travelling on wave 2 announces the
    // terminal encounter while wave 1 announces the next wave, and wave 5 is shown as 2/2. With
    // TerminalKind::None the label comes from the stage, here a champion; a kind set on the fight
    // replaces it.
    const Row rows[] = {
        {"before the road",
         "idle",
         EncounterPhase::Idle,
         1,
         1,
         TerminalKind::None,
         0,
         {},
         "Preparing the road"},
        {"a win at the frontier",
         "won",
         EncounterPhase::Complete,
         10,
         1,
         TerminalKind::None,
         0,
         {{"content_cap", true}},
         "Frontier reached · replay cleared stages"},
        {"a win", "won", EncounterPhase::Complete, 10, 1, TerminalKind::None, 0, {}, "Stage cleared"},
        {"the hero fell",
         "failed",
         EncounterPhase::Failed,
         10,
         1,
         TerminalKind::None,
         0,
         {{"failure_cause", "hero_death"}},
         "You fell · the field continues"},
        {"time ran out",
         "failed",
         EncounterPhase::Failed,
         10,
         1,
         TerminalKind::None,
         0,
         {{"failure_cause", "boss_timeout"}},
         "Time ran out · the field continues"},
        {"another end",
         "failed",
         EncounterPhase::Failed,
         10,
         1,
         TerminalKind::None,
         0,
         {},
         "Attempt ended · the field continues"},
        {"walking to the terminal encounter",
         "fighting",
         EncounterPhase::Travel,
         2,
         2,
         TerminalKind::None,
         0,
         {},
         "Advancing right · champion ahead"},
        {"walking to a boss",
         "fighting",
         EncounterPhase::Travel,
         2,
         2,
         TerminalKind::RegionBoss,
         0,
         {},
         "Advancing right · region boss ahead"},
        {"walking to the next wave",
         "fighting",
         EncounterPhase::Travel,
         2,
         1,
         TerminalKind::None,
         0,
         {},
         "Advancing right · next wave"},
        {"a boss with time left, rounded up",
         "fighting",
         EncounterPhase::Terminal,
         10,
         1,
         TerminalKind::Boss,
         limit - 0.2,
         {},
         "Boss · 1 s remaining"},
        {"a boss with seconds left",
         "fighting",
         EncounterPhase::Terminal,
         10,
         1,
         TerminalKind::Boss,
         limit - 3.5,
         {},
         "Boss · 4 s remaining"},
        {"a boss past its limit",
         "fighting",
         EncounterPhase::Terminal,
         10,
         1,
         TerminalKind::Boss,
         limit + 5.0,
         {},
         "Boss · 0 s remaining"},
        {"a leader's encounter",
         "fighting",
         EncounterPhase::Terminal,
         1,
         1,
         TerminalKind::None,
         0,
         {},
         "Champion · final encounter"},
        {"fighting a wave",
         "fighting",
         EncounterPhase::Wave,
         2,
         1,
         TerminalKind::None,
         0,
         {},
         "Wave 1/2 · champion next"},
        {"the wave is capped at the count",
         "fighting",
         EncounterPhase::Wave,
         2,
         5,
         TerminalKind::None,
         0,
         {},
         "Wave 2/2 · champion next"},
        {"the fight's own terminal kind comes first",
         "fighting",
         EncounterPhase::Wave,
         2,
         1,
         TerminalKind::Miniboss,
         0,
         {},
         "Wave 1/2 · mini-boss next"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        test_support::put_phase(combat(), row.phase);
        combat().enter(row.encounter);
        combat().stage = row.stage;
        combat().wave = row.wave;
        combat().terminal_kind = row.terminal;
        combat().terminal_elapsed = row.terminal_elapsed;
        // Assigned even when empty. Otherwise "another end" would still carry the boss_timeout
        // cause of the row before it and show the wrong line.
        combat().last_result = row.last_result;
        EXPECT_EQ(host->_encounter_detail(row.stage), row.line);
    }
}

TEST_F(Helpers, WalletNumbers) {
    // A reference into the live state, so each change below takes effect at the next call.
    Dict &settings = game->state()["settings"].as_object();
    // With the setting absent, numbers are shortened, just as when it is true.
    EXPECT_EQ(host->_wallet_number(1234567), DamageReadout::format_value(1234567, true));
    EXPECT_EQ(host->_wallet_number(1234567), "1.2M");
    settings["abbreviate_large_numbers"] = false;
    EXPECT_EQ(host->_wallet_number(1234567), "1,234,567");
    EXPECT_EQ(host->_wallet_number(999), "999");
    // Huge values stay shortened even with the setting off, instead of being written out as some
    // three hundred digits.
    EXPECT_EQ(host->_wallet_number(1e300), DamageReadout::format_value(1e300, true));
    EXPECT_EQ(host->_wallet_number(5e300), DamageReadout::format_value(5e300, true));
    settings["abbreviate_large_numbers"] = true;
    EXPECT_EQ(host->_wallet_number(1e300), DamageReadout::format_value(1e300, true));
}

TEST_F(Helpers, TheVisualEnvelopeListsEveryActorOnce) {
    const VisualEnvelope two = host->_stage_visual_envelope(2);
    // Four spawns and a terminal enemy give two entries: the repeats of enemy_a fold into one, and
    // the unknown leader adds none.
    ASSERT_EQ(two.roster.size(), 2u);
    EXPECT_EQ(two.roster[0], (VisualEnvelope::Entry{"enemy_a", "normal", false, "enemy_a", ""}));
    // The role ranged_caster becomes "ranged", and the last two fields carry the art id and the
    // enemy to fall back on.
    EXPECT_EQ(two.roster[1], (VisualEnvelope::Entry{"enemy_c", "ranged", false, "lamp_caster", "enemy_a"}));
    EXPECT_FALSE(two.boss_space);
    const VisualEnvelope ten = host->_stage_visual_envelope(10);
    ASSERT_EQ(ten.roster.size(), 2u);
    EXPECT_EQ(ten.roster[1], (VisualEnvelope::Entry{"boss_a", "boss", true, "boss_a", ""}));
    EXPECT_TRUE(ten.boss_space);
    // A stage that does not exist gives an empty roster, not an error.
    EXPECT_TRUE(host->_stage_visual_envelope(9999).roster.empty());
}

TEST_F(Helpers, TheEnvelopeCacheEmptiesOnItsThirtyFourthStage) {
    for (int stage = 1; stage <= 33; ++stage)
        host->_stage_visual_envelope(stage);
    EXPECT_EQ(host->visual_envelopes_cached(), 33u);
    // Stage 5 is already cached, so asking again adds nothing and does not trigger the emptying.
    host->_stage_visual_envelope(5);
    EXPECT_EQ(host->visual_envelopes_cached(), 33u);
    host->_stage_visual_envelope(34);
    // The full cache is dropped as a whole and only stage 34 is stored, hence 1. Stages 35 to 40
    // then add six, which makes 7.
    EXPECT_EQ(host->visual_envelopes_cached(), 1u);
    for (int stage = 35; stage <= 40; ++stage)
        host->_stage_visual_envelope(stage);
    EXPECT_EQ(host->visual_envelopes_cached(), 7u);
    // What comes back after the cache emptied is the same as before.
    EXPECT_EQ(host->_stage_visual_envelope(10).roster.size(), 2u);
}

TEST_F(Helpers, RegionAndMusicByMode) {
    struct Row {
        const char *what;
        FightMode mode;
        int64_t stage;
        Dict dungeon;
        const char *region;
        const char *context;
        bool epic;
    };
    // The music key of a dungeon is "dungeon_" plus its id. The region depends on the kind: a
    // wanted hunt uses its arena, or region_01 without one even on stage 25; a world boss drops a
    // leading "boss_", so boss_frost_maw gives dungeon_frost_maw; the others use the id. Only the
    // world boss and the score boss count as epic; an ordinary boss challenge does not.
    const Row rows[] = {
        {"the field", FightMode::Field, 1, {}, "region_01", "", false},
        {"a later region", FightMode::Field, 25, {}, "region_02", "", false},
        {"a boss challenge", FightMode::Boss, 25, {}, "region_02", "", false},
        {"the arena", FightMode::Arena, 25, {}, "dungeon_arena_pvp", "arena_duel", false},
        {"a trial", FightMode::Trial, 1, {}, "region_01", "promotion_trial", false},
        {"a wanted hunt",
         FightMode::Dungeon,
         1,
         {{"id", "wanted_1"}, {"kind", "wanted"}, {"arena", "region_07"}},
         "region_07",
         "dungeon_wanted_1",
         false},
        {"a wanted hunt without an arena",
         FightMode::Dungeon,
         25,
         {{"id", "wanted_1"}, {"kind", "wanted"}},
         "region_01",
         "dungeon_wanted_1",
         false},
        {"the world boss",
         FightMode::Dungeon,
         1,
         {{"id", "world"}, {"kind", "world_boss"}, {"world_boss_id", "boss_frost_maw"}},
         "dungeon_frost_maw",
         "dungeon_world",
         true},
        {"a world boss id without the prefix",
         FightMode::Dungeon,
         1,
         {{"id", "world"}, {"kind", "world_boss"}, {"world_boss_id", "ember"}},
         "dungeon_ember",
         "dungeon_world",
         true},
        {"a score boss",
         FightMode::Dungeon,
         1,
         {{"id", "tally"}, {"kind", "score_boss"}},
         "dungeon_tally",
         "dungeon_tally",
         true},
        {"any other dungeon",
         FightMode::Dungeon,
         1,
         {{"id", "vigil_grove"}, {"kind", "crystal"}},
         "dungeon_vigil_grove",
         "dungeon_vigil_grove",
         false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        combat().mode = row.mode;
        combat().stage = row.stage;
        // Rows without a dungeon pass an empty record, which replaces the run left by the row
        // before.
        combat().dungeon = dungeon_run_from(row.dungeon);
        EXPECT_EQ(host->_battle_region_id(), row.region);
        EXPECT_EQ(host->_audio_context_key(), row.context);
        EXPECT_EQ(host->_epic_boss_fight(), row.epic);
    }
    // A side mode's own music wins over the fight's.
    ScreenProbe(*host).audio_context() = "story_chronicle";
    // The fight is still the last row's, whose own key would be dungeon_vigil_grove.
    EXPECT_EQ(host->_audio_context_key(), "story_chronicle");
}

TEST_F(Helpers, HeroBuffsInFirstSeenOrder) {
    EXPECT_TRUE(host->_hero_buff_stats().empty());
    CatalogueBattle catalogue;
    // Attack speed comes from two skills but is listed once, at the place where it was first seen,
    // ahead of attack.
    catalogue.buffs = {CatalogueBuff{"skill_b", BuffStat::AttackSpeed, 10, 5},
                       CatalogueBuff{"skill_c", BuffStat::Attack, 10, 5},
                       CatalogueBuff{"skill_d", BuffStat::AttackSpeed, 20, 5}};
    combat().catalogue = catalogue;
    const std::vector<std::string> only_buffs{std::string(text_of(BuffStat::AttackSpeed)),
                                              std::string(text_of(BuffStat::Attack))};
    EXPECT_EQ(host->_hero_buff_stats(), only_buffs);
    catalogue.evade = 0.3;
    catalogue.record["skill_r"] = CatalogueRecording{0.0, 50};
    catalogue.record["skill_s"] = CatalogueRecording{2.5, 0};
    // The combat state holds its own copy, so the edits to the local catalogue count only after
    // this second assignment.
    combat().catalogue = catalogue;
    // Evade and record follow the buffs in this order, and two recordings still give a single
    // "record".
    std::vector<std::string> all = only_buffs;
    all.push_back("evade");
    all.push_back("record");
    EXPECT_EQ(host->_hero_buff_stats(), all);
}

} // namespace
