// The game's sound with the placeholder sounds of the build: the router's cues, a fight heard on
// SDL's dummy driver, and the limiter on the captured output. Game time is driven by hand.
#include "base/clock.h"
#include "base/files.h"
#include "engine/audio.h"
#include "engine/resources.h"
#include "engine/tree.h"
#include "game/content_db.h"
#include "game/game_state.h"
#include "presentation/atlas_audio.h"
#include "shell/main_screen.h"
#include "ui/proto_audio.h"

#include "game_run.h"
#include "support/screen_probe.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <functional>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace game_run;

AtlasAudio *audio_of(GameRun &run) {
    return dynamic_cast<AtlasAudio *>(run.screen().find_child("ProtoAudio"));
}

TEST(GameSound, EveryCueTheGameAsksForIsInTheBuiltManifest) {
    Scratch data;
    ManualClock clock;
    GameRun run(data.str(), DRAVIK_PACK_DIR, nullptr, &clock);
    AtlasAudio *audio = audio_of(run);
    ASSERT_TRUE(audio);
    for (const char *cue : {"click",
                            "error",
                            "ui_open",
                            "ui_tab",
                            "reward",
                            "level_up",
                            "slash",
                            "crit",
                            "coin",
                            "gem",
                            "enemy_spawn",
                            "familiar",
                            "boss_appear",
                            "boss_slam",
                            "boss_victory",
                            "blade_hit",
                            "hero_hurt",
                            "boss_bell",
                            "loot",
                            "epic_loot",
                            "defeat",
                            "companion_swing",
                            "skill_fire",
                            "skill_water",
                            "skill_wind",
                            "skill_earth",
                            "skill_void",
                            "skill_fire_area",
                            "skill_water_area",
                            "skill_wind_area",
                            "skill_earth_area",
                            "skill_buff",
                            "skill_heal",
                            "ice",
                            "bone_step",
                            "hound_bite",
                            "stone_impact",
                            "lantern_cast",
                            "boss_impact",
                            "wraith_hit",
                            "enemy_death"})
        EXPECT_TRUE(audio->has_cue(cue)) << cue;
    // The menu plays while nothing has started.
    run.screen()._update_hud();
    const Dict s = audio->debug_audio_state();
    EXPECT_EQ(json::whole(s, "missing_files"), 0);
    EXPECT_EQ(json::text(s, "music_key"), "menu");
}

// A table of events and the cues the router asks for, with the creature sounds of the leaf host.
TEST(GameSound, TheRouterAsksForTheCueOfEachEvent) {
    Scratch data;
    ManualClock clock;
    GameRun run(data.str(), DRAVIK_PACK_DIR, nullptr, &clock);
    create(run);
    AtlasAudio *audio = audio_of(run);
    ASSERT_TRUE(audio);
    MainScreen &screen = run.screen();
    CombatState &combat = run.game().combat();
    Enemy hound;
    hound.uid = "e_hound";
    hound.id = "enemy_02";
    hound.type = EnemyKind::Fast;
    hound.hp = hound.max_hp = 10;
    Enemy tank = hound;
    tank.uid = "e_tank";
    tank.type = EnemyKind::Tank;
    Enemy mudjaw = tank;
    mudjaw.uid = "e_mud";
    mudjaw.id = "enemy_mire_mudjaw";
    Enemy boss = hound;
    boss.uid = "e_boss";
    boss.type = EnemyKind::Boss;
    boss.boss = true;

    auto hit = [](const std::function<void(HitEvent &)> &edit) {
        HitEvent h;
        edit(h);
        return h;
    };
    auto struck_by = [](const char *source) { return combat_events::hero_hit(5.0, 0.0, {}, source, ""); };
    auto entering = [](const char *kind) { return combat_events::terminal_enter(1, "t1", kind, "", ""); };
    TelegraphEvent bell;
    bell.telegraph.effect_kind = "strike";
    SkillEvent unknown_skill;
    unknown_skill.id = "no_such_skill";
    using combat_events::result;
    struct Case {
        CombatEvent event;
        std::vector<std::string> cues;
    };
    const Case cases[] = {
        {NormalAttackStartEvent{}, {"slash"}},
        {hit([](HitEvent &h) { h.is_critical = true; }), {"crit"}}, // a crit only, never blade_hit too
        {HitEvent{}, {"blade_hit"}},
        {hit([](HitEvent &h) { h.normal_action_uid = "n1"; }), {}}, // the swing's contact sounds it
        {combat_events::normal_gold_gain(5, 1, "e1", {}), {"coin"}},
        {combat_events::normal_gold_gain(0, 1, "e1", {}), {}},
        {combat_events::essence_drop("essence_a", 1), {"gem"}},
        {combat_events::stage_boundary(1, ""), {"enemy_spawn"}},
        {FamiliarStrikeEvent{}, {"familiar"}},
        {entering("region_boss"), {"boss_appear"}},
        {entering("leader"), {}},
        {result({{"success", true}, {"boss", true}}), {"boss_slam", "boss_victory"}},
        {result({{"success", false}, {"failure_cause", "boss_timeout"}}), {"defeat"}},
        {result({{"success", false}, {"failure_cause", "hero_death"}}), {}},
        {combat_events::hero_death({}), {"defeat"}},
        {combat_events::enemy_death("e_x", {}), {"enemy_death"}},
        {bell, {"boss_bell"}}, // no warning of its own: the bell
        {combat_events::boss_skill("p1", "boss_01", "e_boss", "strike"), {}},
        {combat_events::loot("item_001", "legendary", "drop", "i1"), {"epic_loot"}},
        {combat_events::loot("item_001", "common", "drop", "i1"), {"loot"}},
        {unknown_skill, {"skill_void"}},
        // Blows on the hero sound as what struck.
        {struck_by("e_hound"), {"hound_bite"}},
        {struck_by("e_tank"), {"stone_impact"}},
        {struck_by("e_mud"), {"hound_bite"}},
        {struck_by("e_boss"), {"boss_impact"}},
        {struck_by("nobody"), {"hero_hurt"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(kind_of(c.event)) + " " + json::print_sorted(Value(to_json(c.event))).text);
        combat.enemies = {hound, tank, mudjaw, boss};
        audio->next_event_sound.clear();
        audio->forget_cues();
        screen._combat_event(c.event);
        EXPECT_EQ(audio->cues(), c.cues);
    }

    // A contact clears a creature sound still waiting, so the swing is heard as the blade.
    audio->next_event_sound = "bone_step";
    audio->forget_cues();
    screen._combat_event(NormalAttackContactEvent{});
    EXPECT_EQ(audio->cues(), std::vector<std::string>{"blade_hit"});
    // A dark hit with a minion out is the wraith's.
    combat.minion = Dict{{"id", "wraith"}};
    audio->forget_cues();
    screen._combat_event(hit([](HitEvent &h) { h.element = "dark"; }));
    EXPECT_EQ(audio->cues(), std::vector<std::string>{"wraith_hit"});
}

TEST(GameSound, TheHudRefreshFollowsRegionContextAndBoss) {
    Scratch data;
    ManualClock clock;
    GameRun run(data.str(), DRAVIK_PACK_DIR, nullptr, &clock);
    create(run);
    AtlasAudio *audio = audio_of(run);
    ASSERT_TRUE(audio);
    MainScreen &screen = run.screen();
    CombatState &combat = run.game().combat();
    screen._update_hud();
    Dict s = audio->debug_audio_state();
    EXPECT_FALSE(json::flag(s, "menu"));
    EXPECT_EQ(json::text(s, "music_key"), "region_01");

    // A stage of the second region, then a living boss at its end.
    const int second = screen.db()->available_stage_numbers("region_02").empty()
                           ? 21
                           : screen.db()->available_stage_numbers("region_02").front();
    combat.stage = second;
    combat.enemies.clear();
    screen._update_hud();
    EXPECT_EQ(json::text(audio->debug_audio_state(), "requested_region_id"), "region_02");
    Enemy boss;
    boss.uid = "b";
    boss.boss = boss.terminal = true;
    boss.hp = boss.max_hp = 100;
    combat.enemies = {boss};
    combat.terminal_kind = TerminalKind::Boss;
    screen._update_hud();
    EXPECT_EQ(json::text(audio->debug_audio_state(), "music_key"), "boss_mid");
    combat.enemies[0].hp = 0; // slain: back to the region
    screen._update_hud();
    EXPECT_EQ(json::text(audio->debug_audio_state(), "boss_tier"), "");

    // A side mode's key takes over only when the manifest has music for it.
    ScreenProbe(screen).audio_context() = "story_chronicle";
    screen._update_hud();
    EXPECT_EQ(json::text(audio->debug_audio_state(), "context_key"), "");
    ScreenProbe(screen).audio_context().clear();
    combat.mode = FightMode::Arena;
    EXPECT_EQ(screen._audio_context_key(), "arena_duel");
    combat.mode = FightMode::Dungeon;
    combat.dungeon.id = "hollow_cave";
    EXPECT_EQ(screen._audio_context_key(), "dungeon_hollow_cave");
    combat.mode = FightMode::Trial;
    EXPECT_EQ(screen._audio_context_key(), "promotion_trial");
    combat.mode = FightMode::Field;
    EXPECT_EQ(screen._audio_context_key(), "");

    // A level gained is heard once.
    audio->forget_cues();
    run.game().state()["level"] = json::whole(run.game().state(), "level") + 1;
    screen._update_hud();
    screen._update_hud();
    EXPECT_EQ(audio->cues(), std::vector<std::string>{"level_up"});
}

// The game as shipped, headless on the dummy driver: a fight starts voices and the music plays.
TEST(GameSound, AFightOnTheDummyDriverIsHeard) {
    Scratch data;
    ManualClock clock;
    GameRun run(data.str(), DRAVIK_PACK_DIR, nullptr, &clock);
    auto *engine = run.app().tree().service<AudioEngine>();
    ASSERT_TRUE(engine);
    ASSERT_FALSE(engine->silent()) << "the dummy driver opens an output";
    create(run);
    AtlasAudio *audio = audio_of(run);
    ASSERT_TRUE(audio);
    std::set<std::string> heard;
    int most_voices = 0;
    auto all_heard = [&] {
        return heard.count("slash") && heard.count("blade_hit") && heard.count("enemy_death");
    };
    auto frame = [&] {
        clock.advance_ms(1000.0 / 60.0);
        run.frames(1);
        heard.insert(audio->cues().begin(), audio->cues().end());
        audio->forget_cues();
        int busy = 0;
        for (int v = 0; v < ProtoAudio::VOICES; ++v)
            busy += engine->is_playing(v);
        most_voices = std::max(most_voices, busy);
    };
    for (int i = 0; i < 60 * 40 && !all_heard(); ++i)
        frame();
    // Long enough for the menu's music to have faded into the region's.
    for (int i = 0; i < 90; ++i)
        frame();
    EXPECT_TRUE(all_heard());
    EXPECT_GT(audio->play_counter(), 3);
    EXPECT_GT(most_voices, 0);
    EXPECT_TRUE(engine->missing().empty());
    const Dict s = audio->debug_audio_state();
    EXPECT_EQ(json::whole(s, "missing_files"), 0);
    EXPECT_EQ(json::text(s, "music_key"), "region_01");
    EXPECT_EQ(json::whole(s, "audible_music_voices"), 1);
    EXPECT_TRUE(json::flag(json::rec(json::rec(s, "layers"), "ambient:region_01"), "playing"));
}

// The mixer over the built sounds on SDL_mixer's dummy output, effects at full volume: ten loud cues
// stacked pass full scale, and the limiter keeps the captured mix under its ceiling. The mixer's
// clock is driven by hand; only SDL's own thread mixes, and the test waits for what it captured.
TEST(GameSound, StackedLoudCuesStayUnderTheCeiling) {
    SDL_setenv("SDL_AUDIODRIVER", "dummy", 1);
    RealFileSystem pack(DRAVIK_PACK_DIR);
    ManualClock clock;
    ResourceCache cache(pack, clock);
    MixerAudio engine;
    ASSERT_FALSE(engine.silent());
    engine.set_sources(&cache, nullptr);
    AtlasAudio audio(&engine, &pack, &clock, true, 11);
    audio.configure(AudioSettings{true, false, 0.0, 1.0});
    audio.warm_all();
    // Six of priority 1, then four of priority 2, which may still start with six voices busy.
    const char *loud[] = {"crit",      "skill_earth", "skill_fire",  "skill_fire_area", "stone_impact",
                          "hero_hurt", "boss_slam",   "boss_appear", "boss_bell",       "boss_impact"};
    // The peak of the first tenth of a second of the stack.
    auto stacked_peak = [&] {
        engine.stop_all();
        engine.update();
        clock.advance_ms(2000); // past every cooldown
        for (const char *cue : loud)
            audio.play_sound(cue);
        int busy = 0;
        for (int v = 0; v < ProtoAudio::VOICES; ++v)
            busy += engine.is_playing(v);
        EXPECT_EQ(busy, ProtoAudio::VOICES);
        engine.capture(4800);
        const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (engine.captured().size() < 4800u * 2 && std::chrono::steady_clock::now() < give_up)
            std::this_thread::yield();
        const std::vector<float> mix = engine.captured();
        EXPECT_EQ(mix.size(), 4800u * 2);
        float peak = 0.0f;
        for (float v : mix)
            peak = std::max(peak, std::abs(v));
        return peak;
    };
    const float limited = stacked_peak();
    EXPECT_LE(limited, db_to_gain(ProtoAudio::LIMITER_CEILING_DB) + 1e-6f);
    EXPECT_GT(limited, db_to_gain(ProtoAudio::LIMITER_THRESHOLD_DB)) << "bent down, not silenced";
    engine.remove_limiter();
    EXPECT_GT(stacked_peak(), 1.0f) << "without the limiter the same stack clips";
}

} // namespace
