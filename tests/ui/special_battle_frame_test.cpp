// The special battle frame on the real game screen, headless: its slots, gauges and layout, the
// matching of the main page, the snapshot and dock it feeds from a sandboxed trial, the events it
// routes, its touch spots over the host, and the developer scene that runs a trial in it while the
// main world is held.

#include "combat/battle_snapshot.h"
#include "combat/catalogue_battle.h"
#include "combat/catalogue_skill_runtime.h"
#include "debug/special_battle_scene.h"
#include "engine/widgets.h"
#include "game/game_state.h"
#include "game_run.h"
#include "presentation/atlas_battle_view.h"
#include "presentation/special_battle_frame.h"
#include "shell/atlas_main.h"
#include "ui/hud_gauges.h"
#include "ui/proto_audio.h"
#include "ui/skill_icon.h"
#include "ui/world_hold.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace game_run;

namespace {

// Sets the boss flag and the kind together so that they agree. The id can be replaced, which the
// snapshot test uses for an id of its own.
Enemy enemy(const char *uid, double hp, double max_hp, bool boss = false,
            const char *id = "enemy_bone_walker") {
    Enemy e;
    e.uid = uid;
    e.id = id;
    e.hp = hp;
    e.max_hp = max_hp;
    e.boss = boss;
    e.type = boss ? EnemyKind::Boss : EnemyKind::None;
    return e;
}

// One running game serves the whole suite, so a test that changes the host has to put it back.
// googletest builds a new fixture object for each test, so `probe_` and `trials_` start empty
// while the static members stay.
class Frame : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        data_ = new Scratch();
        clock_ = new ManualClock();
        // The data folder and the clock are made first because the run is built on them; the
        // teardown deletes in the reverse order.
        run_ = new GameRun(data_->str(), DRAVIK_PACK_DIR, nullptr, clock_);
        create(*run_);
        run_->frames(2);
    }
    static void TearDownTestSuite() {
        delete run_;
        delete clock_;
        delete data_;
    }
    // The order matters. The probe is only queued for deletion, the frame run carries that out,
    // and the trials go after it, because a battle frame keeps a pointer to its trial and would
    // otherwise outlive it. Unpausing the host's fight last gives the next test a running game.
    void TearDown() override {
        if (probe_)
            probe_->queue_free();
        host()._close_modal();
        run_->frames(1);
        trials_.clear();
        probe_ = nullptr;
        if (host().game())
            host().game()->combat().paused = false;
    }
    static MainScreen &host() { return run_->screen(); }
    // A cast to a reference throws if the screen is of another type, so no null can reach a test.
    static AtlasMain &atlas() { return dynamic_cast<AtlasMain &>(run_->screen()); }

    // A sandboxed copy of the player's game, made ready by `prepare` before its fight begins.
    GameState &trial(const std::function<void(GameState &)> &prepare = {}) {
        // The preview is a game of its own, so what a test writes into its state or fight stays
        // out of the host's.
        std::unique_ptr<GameState> game = host().game()->make_preview();
        if (prepare)
            prepare(*game);
        // `prepare` runs before this, so slots, ranks and capacity are in place when the stage
        // begins.
        game->begin_stage(1);
        // The vector holds pointers, so the references handed out stay good when a test makes a
        // second trial and the vector grows.
        trials_.push_back(std::move(game));
        return *trials_.back();
    }
    // The frame in a full-screen probe over the host, laid out.
    SpecialBattleFrame &attach(GameState *game, int64_t stage = 1, std::string region = "") {
        // The probe is made once and used again by later calls in the same test. A test that wants
        // a new one queues the old one for deletion, clears `probe_` and runs a frame.
        if (!probe_) {
            probe_ = host().make_child<Control>("FrameProbe");
            probe_->set_anchors_and_offsets_preset(LayoutPreset::FullRect);
            // The probe covers the whole host, so it is set to take no pointer input itself.
            probe_->set_mouse_filter(MouseFilter::Ignore);
        }
        SpecialBattleFrame *frame =
            SpecialBattleFrame::attach(host(), *probe_, game, stage, std::move(region));
        EXPECT_TRUE(frame);
        // Lets the layout settle, since the tests read rectangles straight after attaching.
        run_->frames(2);
        return *frame;
    }
    // Gives c's rectangle in the coordinates of `of`. Controls under different parents, such as a
    // part of the main page and its counterpart in the frame, can then be compared directly.
    static Rect2 in(const Control &of, const Control &c) {
        return (of.global_transform().inverse() * c.global_transform()).apply_rect(Rect2(Vec2(), c.size()));
    }

    static Scratch *data_;
    static ManualClock *clock_;
    static GameRun *run_;
    Control *probe_ = nullptr;
    std::vector<std::unique_ptr<GameState>> trials_;
};
Scratch *Frame::data_ = nullptr;
ManualClock *Frame::clock_ = nullptr;
GameRun *Frame::run_ = nullptr;

// A trial's view is made long after the loading screen: it takes the battle layers' documents from
// the host's content set, as the main view does.
TEST_F(Frame, TheTrialsViewTakesTheBattleLayersFromTheScreensContentSet) {
    SpecialBattleFrame &frame = attach(&trial());
    auto *view = dynamic_cast<AtlasBattleView *>(frame.battle);
    // The assertion has to stop the test here, because the checks below read members of the
    // concrete view.
    ASSERT_TRUE(view);
    EXPECT_TRUE(view->sealstrike_fx.ready);
    EXPECT_TRUE(view->region_ambient.active("region_02"));
    EXPECT_TRUE(view->spirit_pets.ready());
    probe_->queue_free();
    // Cleared so that TearDown does not queue a probe that the next frame deletes.
    probe_ = nullptr;
    run_->frames(1);
}

// The dock is filled up to whole rows of five: a capacity of 3 shows five slots and 7 shows ten.
// Slots at or past the capacity are locked, and an id that the game does not know counts as empty.
TEST_F(Frame, SlotsFollowTheTrialsCapacityWithLocksAndEmptySlots) {
    struct Row {
        int64_t capacity;
        size_t shown;
    };
    for (const Row row : {Row{3, 5}, Row{7, 10}}) {
        SCOPED_TRACE(row.capacity);
        // The list mixes a known skill, an unknown id, an empty entry and repeats of the same
        // skill. Repeats are shown in each of their slots.
        GameState &g = trial([&](GameState &t) {
            t.state()["active_slot_floor"] = row.capacity;
            t.state()["skill_slots"] =
                List{"skill_22", "no_such_skill", "", "skill_22", "skill_22", "skill_22"};
        });
        // Checked first because the expected locks below are worked out from this number.
        ASSERT_EQ(g.active_skill_capacity(), row.capacity);
        SpecialBattleFrame &frame = attach(&g);
        ASSERT_EQ(frame.slots().size(), row.shown);
        for (size_t i = 0; i < row.shown; ++i) {
            SCOPED_TRACE(i);
            const SpecialBattleFrame::Slot &slot = frame.slots()[i];
            EXPECT_EQ(slot.button->name(), "SpecialSkillSlot" + std::to_string(i + 1));
            const bool locked = int64_t(i) >= row.capacity;
            // With a capacity of 3 only slot 0 holds a skill, since 3 to 5 are locked. With 7,
            // slots 0, 3, 4 and 5 hold one, 1, 2 and 6 are empty, and 7 to 9 are locked.
            const bool skill = !locked && (i == 0 || (i >= 3 && i < 6));
            EXPECT_EQ(bool(slot.button->find("SlotLock")), locked);
            EXPECT_EQ(bool(slot.button->find("EquippedSkillIcon")), skill);
            EXPECT_EQ(bool(slot.button->find_child("CooldownVeil")), skill);
            EXPECT_EQ(slot.id, skill ? "skill_22" : "");
            if (locked) {
                EXPECT_EQ(slot.button->tooltip, "Locked slot");
            } else if (!skill) {
                EXPECT_EQ(slot.button->tooltip, "Empty slot");
            } else {
                EXPECT_EQ(slot.button->accessible_name,
                          "Slot " + std::to_string(i + 1) + ": " + g.skill_name("skill_22"));
            }
            EXPECT_EQ(slot.button->disabled(), !skill);
        }
        // The next row has another capacity, so it gets a new probe and frame.
        probe_->queue_free();
        probe_ = nullptr;
        run_->frames(1);
    }
}

// The time bar shows the waves done plus the beaten share of the current wave's health, over the
// number of waves. The frame remembers the best value so far together with the trial it belongs
// to.
TEST_F(Frame, TheWaveGaugeNeverFallsBackWithinAWaveAndStartsAfreshForANewTrial) {
    GameState &first = trial();
    SpecialBattleFrame &frame = attach(&first);
    first.combat().terminal_started = false;
    first.combat().wave = 2;
    // 100 of 200 health is left, so half the wave is beaten and the bar stands at (1 + 0.5) / 4 =
    // 0.375.
    first.combat().enemies = {enemy("a", 50, 100), enemy("b", 50, 100)};
    frame.set_wave_gauges(&first, 4);
    ASSERT_TRUE(frame.gauges);
    EXPECT_TRUE(frame.gauges->is_visible());
    EXPECT_DOUBLE_EQ(frame.gauges->time_ratio, (1 + 0.5) / 4);
    EXPECT_EQ(frame.gauges->time_caption, "WAVE 2/4");
    EXPECT_DOUBLE_EQ(frame.gauges->health_ratio, 0.5);
    EXPECT_EQ(frame.gauges->health_caption, "100");
    // Fresh enemies of the same wave: the bar holds its best.
    first.combat().enemies.push_back(enemy("c", 100, 100));
    first.combat().enemies[0].hp = 100;
    // The wave now has 250 of 300 health, which by itself would put the bar at about 0.29. It has
    // to stay at 0.375.
    frame.set_wave_gauges(&first, 4);
    EXPECT_DOUBLE_EQ(frame.gauges->time_ratio, (1 + 0.5) / 4);
    // A living guardian shows its own health.
    first.combat().enemies.push_back(enemy("boss", 300, 1200, true));
    // The health bar turns from the wave's total to the guardian alone: 300 / 1200 is 0.25, and
    // the caption shows both numbers, with 1200 shortened to 1.2K.
    frame.set_wave_gauges(&first, 4);
    EXPECT_DOUBLE_EQ(frame.gauges->health_ratio, 0.25);
    EXPECT_EQ(frame.gauges->health_caption, "300 / 1.2K");

    // The last wave of that trial, then the first wave of the next one.
    first.combat().wave = 4;
    first.combat().enemies = {enemy("a", 10, 100)};
    frame.set_wave_gauges(&first, 4);
    // 10 of 100 health is left, so the bar is at (3 + 0.9) / 4 = 0.975. This high value is what
    // the next trial must not inherit.
    EXPECT_NEAR(frame.gauges->time_ratio, (3 + 0.9) / 4, 1e-9);
    GameState &second = trial();
    second.combat().terminal_started = false;
    second.combat().wave = 1;
    second.combat().enemies = {enemy("x", 100, 100)};
    // The frame has to be given the new trial before its gauges are set. The bar then drops from
    // 0.975 to 0, because the remembered best belongs to the first trial.
    frame.set_trial(&second);
    frame.set_wave_gauges(&second, 4);
    EXPECT_DOUBLE_EQ(frame.gauges->time_ratio, 0.0);
    EXPECT_EQ(frame.wave_memory().trial, second.identity());
    // No enemy left: an empty health caption.
    second.combat().enemies.clear();
    // A wave count of 0 is shown as one wave, which gives "WAVE 1/1".
    frame.set_wave_gauges(&second, 0);
    EXPECT_EQ(frame.gauges->time_caption, "WAVE 1/1");
    EXPECT_EQ(frame.gauges->health_caption, "");
}

// The guardian's gauges need a trial whose terminal encounter has started. Until then, and for a
// null trial, the call returns false and makes no gauges.
TEST_F(Frame, AFallenGuardianKeepsItsLastNumbers) {
    GameState &g = trial();
    SpecialBattleFrame &frame = attach(&g);
    g.combat().terminal_started = false;
    EXPECT_FALSE(frame.set_guardian_gauges(&g));
    EXPECT_FALSE(frame.set_guardian_gauges(nullptr));
    EXPECT_FALSE(frame.gauges) << "gauges are made on first use";

    g.combat().terminal_started = true;
    const double limit = g.stage_boss_time_limit();
    // Makes sure that time is still left at 9.5 seconds elapsed, so the ratio and the caption
    // below are not at their limit.
    ASSERT_GT(limit, 10);
    g.combat().terminal_elapsed = 9.5;
    g.combat().enemies = {enemy("minion", 40, 40), enemy("boss", 0, 800, true)};
    // With no living boss, the fallen one is still the guardian, so the bar shows "0 / 800" and
    // does not go blank at the moment of the kill.
    EXPECT_EQ(SpecialBattleFrame::guardian_of(&g), &g.combat().enemies[1]);
    ASSERT_TRUE(frame.set_guardian_gauges(&g));
    EXPECT_NEAR(frame.gauges->time_ratio, (limit - 9.5) / limit, 1e-9);
    // Seconds are rounded up: a limit of 30 would leave 20.5 and show "21 s".
    EXPECT_EQ(frame.gauges->time_caption, std::to_string(int64_t(std::ceil(limit - 9.5))) + " s");
    EXPECT_DOUBLE_EQ(frame.gauges->health_ratio, 0.0);
    EXPECT_EQ(frame.gauges->health_caption, "0 / 800");
    // A living guardian later in the list is the one shown; none at all leaves the bar empty.
    g.combat().enemies.push_back(enemy("second", 200, 400, true));
    // The address is taken again after the push, since growing the list may move the enemies. A
    // living boss wins over a fallen one that stands earlier in the list.
    EXPECT_EQ(SpecialBattleFrame::guardian_of(&g), &g.combat().enemies[2]);
    g.combat().enemies = {enemy("minion", 40, 40)};
    // The call still returns true with no boss in the list: the timer goes on while the health bar
    // is empty and has no caption.
    ASSERT_TRUE(frame.set_guardian_gauges(&g));
    EXPECT_DOUBLE_EQ(frame.gauges->health_ratio, 0.0);
    EXPECT_EQ(frame.gauges->health_caption, "");
    frame.hide_gauges();
    EXPECT_FALSE(frame.gauges->is_visible());
}

// Checks the pure size functions with plain numbers, apart from any laid-out frame.
TEST_F(Frame, LayoutNumbers) {
    struct Edge {
        float width, main_slot, edge;
    };
    // Without a main slot the edge is about a fifth of the width after fixed gaps: from 60 to 300
    // the width grows by 240 and the edge by 48. It stops at 136 on wide screens and at 1 on tiny
    // ones. A main slot of 110 is taken over as it is, while 40 is too small and the frame's own
    // 135 is used.
    const Edge edges[] = {
        {720, 0, 135}, {1000, 0, 136}, {720, 110, 110}, {720, 40, 135},
        {300, 0, 51},  {60, 0, 3},     {48, 0, 1},      {10, 0, 1},
    };
    for (const Edge &e : edges) {
        SCOPED_TRACE(std::to_string(e.width) + " / " + std::to_string(e.main_slot));
        EXPECT_EQ(SpecialBattleFrame::slot_edge(e.width, e.main_slot), e.edge);
    }
    EXPECT_EQ(SpecialBattleFrame::dock_height(100, 1), 156);
    // The second row adds its edge of 100 and a gap of 4 to the 156 of a single row.
    EXPECT_EQ(SpecialBattleFrame::dock_height(100, 2), 260);
    struct Field {
        float top, bottom, dock, field_bottom;
    };
    // The dock's height is taken off the bottom, but the field keeps at least 120 below its top.
    // So 300 - 200 = 100 becomes 60 + 120 = 180, and in the last case the field runs past the
    // given bottom of 100.
    const Field fields[] = {{60, 1200, 200, 1000}, {60, 300, 200, 180}, {0, 100, 200, 120}};
    for (const Field &f : fields)
        EXPECT_EQ(SpecialBattleFrame::field_bottom(f.top, f.bottom, f.dock), f.field_bottom);
}

TEST_F(Frame, AShortScreenKeepsItsFieldAndTheDockTakesTheRest) {
    GameState &g = trial();
    SpecialBattleFrame &frame = attach(&g);
    const Control *header = run_->find("CompactPlayerHeader");
    ASSERT_TRUE(header);
    // Measured in the frame's own coordinates, so it can be compared with the rectangles of the
    // frame's children.
    const float top = in(frame, *header).bottom();
    EXPECT_NEAR(frame.field->rect().position.y, top, 0.5);
    EXPECT_NEAR(frame.backing->rect().position.y, top, 0.5);
    const Rect2 nav = in(frame, *run_->find("NavigationBar"));
    EXPECT_NEAR(frame.backing->rect().bottom(), nav.top(), 0.5);
    EXPECT_NEAR(frame.dock_panel->rect().bottom(), nav.top(), 0.5);

    // Pins the probe to the top at full width with a fixed height of 200. That is too little for
    // header, field and dock together, so the field falls back to its least height.
    probe_->set_anchors(Sides(0, 0, 1, 0));
    probe_->set_offsets(Sides(0, 0, 0, 200));
    run_->frames(2);
    EXPECT_NEAR(frame.field->size().y, SpecialBattleFrame::MIN_FIELD, 0.5);
    EXPECT_NEAR(frame.dock_panel->rect().position.y, frame.field->rect().bottom() + 2, 0.5);
    // The dock takes what is left under the field, and its height must not turn negative when
    // nothing is.
    EXPECT_GE(frame.dock_panel->size().y, 0.0f);
}

// Runs the frame twice, first with the main page's parts in place and then with them renamed so
// that the lookup by name fails. The first pass expects positions taken from those parts, the
// second the frame's own numbers.
TEST_F(Frame, MatchesTheMainPageWhereItsPartsExistAndKeepsItsOwnPlacesElsewhere) {
    GameState &g = trial();
    {
        SpecialBattleFrame &frame = attach(&g);
        // The quit button and the gauges are added on request, so both are needed before they can
        // be compared.
        frame.add_quit([] {}, "TrialQuit");
        frame.set_gauges(0.5, "", 0.5, "");
        run_->frames(2);
        for (const char *name : {"QuitEncounter", "BattleStageOverlay", "EncounterGauges"}) {
            SCOPED_TRACE(name);
            Control *main = run_->find(name);
            ASSERT_TRUE(main);
            ASSERT_GT(main->size().x, 0);
            const Rect2 want = in(*frame.field, *main);
            Control *own = std::string(name) == "QuitEncounter" ? static_cast<Control *>(frame.quit_button)
                           : std::string(name) == "BattleStageOverlay" ? static_cast<Control *>(frame.banner)
                                                                       : static_cast<Control *>(frame.gauges);
            // Only the left edge and the width are matched for all three parts. The heights follow
            // different rules and are checked one by one after the loop.
            EXPECT_NEAR(own->rect().position.x, want.position.x, 0.5);
            EXPECT_NEAR(own->size().x, want.size.x, 0.5);
        }
        EXPECT_NEAR(frame.banner->rect().position.y,
                    in(*frame.field, *run_->find("BattleStageOverlay")).position.y, 0.5);
        EXPECT_NEAR(frame.quit_button->rect().position.y, MainScreen::QUIT_TOP + 6, 0.5);
        EXPECT_NEAR(frame.gauges->rect().position.y, 160, 0.5);
        probe_->queue_free();
        probe_ = nullptr;
        run_->frames(1);
    }
    // Without the main page's parts the frame keeps its own places.
    std::vector<Node *> renamed;
    for (const char *name : {"QuitEncounter", "BattleStageOverlay", "EncounterGauges"}) {
        Node *part = run_->find(name);
        ASSERT_TRUE(part);
        // The parts belong to the shared host. They are renamed, not removed, so that the last
        // loop can give them their names back by cutting off the four letters added here.
        part->set_name(std::string(name) + "Away");
        renamed.push_back(part);
    }
    SpecialBattleFrame &frame = attach(&g);
    Button *quit = frame.add_quit([] {}, "TrialQuit", "Leave");
    frame.set_gauges(0.5, "", 0.5, "");
    run_->frames(2);
    EXPECT_EQ(quit->name(), "TrialQuit");
    EXPECT_EQ(quit->tooltip, "Leave");
    EXPECT_EQ(quit->rect(), Rect2(12, 156, 88, 78));
    const float w = frame.field->size().x;
    EXPECT_NEAR(frame.gauges->rect().position.x, w * 0.215f, 0.5);
    EXPECT_NEAR(frame.gauges->rect().right(), w * 0.96f, 0.5);
    EXPECT_NEAR(frame.banner->rect().position.x, w * 0.17f, 0.5);
    EXPECT_NEAR(frame.banner->rect().position.y, SpecialBattleFrame::BANNER_TOP, 0.5);
    // A second quit button replaces the first.
    frame.add_quit([] {}, "TrialQuit");
    run_->frames(1);
    EXPECT_EQ(probe_->find_all("TrialQuit*").size(), 1u);
    for (Node *part : renamed)
        part->set_name(part->name().substr(0, part->name().size() - 4));
}

// The snapshot is built from the trial, then the caller's keys go over it. Stage 7 and the region
// come from attach, although the trial itself began at stage 1.
TEST_F(Frame, TheSnapshotCarriesTheTrialWithTheCallersKeysOnTop) {
    GameState &g = trial();
    SpecialBattleFrame &frame = attach(&g, 7, "region_test");
    EXPECT_EQ(frame.region_id, "region_test");
    g.combat().enemies = {enemy("e1", 30, 60, false, "no_such_enemy"), enemy("e2", 30, 60, true)};
    g.combat().terminal_kind = TerminalKind::Boss;
    g.combat().boss_telegraph = BossTelegraph{};
    frame.push();
    const Dict shown = to_json(frame.battle->snapshot());
    EXPECT_EQ(json::whole(shown, "stage"), 7);
    EXPECT_EQ(json::text(shown, "region_id"), "region_test");
    EXPECT_EQ(json::text(shown, "terminal_kind"), "boss");
    EXPECT_EQ(json::text(shown, "fallback_region_id"), "");
    EXPECT_TRUE(json::flag(shown, "fill_viewport"));
    // The last argument is the value given for a missing key. Passing true for a flag expected to
    // be false shows that the key is present and false, not just absent.
    EXPECT_FALSE(json::flag(shown, "environment_only", true));
    EXPECT_TRUE(json::flag(shown, "custom_encounter_hud"));
    EXPECT_FALSE(json::flag(shown, "hide_player_resource_bars", true));
    EXPECT_FALSE(json::flag(shown, "vibration", true));
    EXPECT_FALSE(json::flag(shown, "low_effects", true));
    EXPECT_TRUE(json::flag(shown, "screen_shake"));
    // A default telegraph is inactive and is written as an empty record, not as one full of zeros.
    EXPECT_TRUE(json::rec(shown, "boss_telegraph").empty());
    EXPECT_TRUE(json::list(shown, "hero_buffs").empty());
    const Dict arena = to_json(*frame.battle->snapshot().arena_rect);
    // The arena and the reference arena are the same rectangle here, and its width is the width of
    // the frame's field.
    EXPECT_EQ(json::rec(shown, "arena_rect"), arena);
    EXPECT_EQ(json::rec(shown, "reference_arena_rect"), arena);
    EXPECT_DOUBLE_EQ(json::num(json::rec(json::rec(shown, "arena_rect"), "size"), "x"),
                     frame.field->size().x);
    EXPECT_DOUBLE_EQ(json::num(json::rec(json::rec(shown, "boss_hud_rect"), "size"), "y"),
                     frame.strip_rect().size.y);
    const List &enemies = json::list(shown, "enemies");
    ASSERT_EQ(enemies.size(), 2u);
    EXPECT_EQ(json::text(enemies[0].get_object(), "type"), "normal");
    EXPECT_FALSE(json::flag(enemies[0].get_object(), "boss", true));
    EXPECT_TRUE(json::flag(enemies[1].get_object(), "boss"));
    // Keys that do not apply are left out altogether, so they are tested by absence and not by a
    // false value.
    EXPECT_FALSE(enemies[1].get_object().contains("region_boss"));
    EXPECT_FALSE(enemies[1].get_object().contains("boss_phase"));

    // Three keys are replaced for this push, among them an empty terminal kind, which has to win
    // over the trial's "boss". The stage and the enemies still come from underneath.
    frame.push(Dict{{"terminal_kind", ""}, {"low_effects", true}, {"boss_time_remaining", 42}});
    const BattleSnapshot &over = frame.battle->snapshot();
    EXPECT_EQ(over.terminal_kind, "");
    EXPECT_TRUE(over.low_effects);
    EXPECT_EQ(over.boss_time_remaining, 42);
    EXPECT_EQ(over.stage, 7);
    EXPECT_EQ(over.enemies.size(), 2u);
    // The main game's settings, not the trial's copy.
    g.state()["settings"] = Dict{{"screen_shake", false}};
    frame.push();
    EXPECT_TRUE(frame.battle->snapshot().screen_shake);
}

TEST_F(Frame, TheTelegraphReachesTheSnapshotAndTheGauges) {
    GameState &g = trial();
    SpecialBattleFrame &frame = attach(&g);
    // Gauges are made on first use, and the rows below read them after each push, so they have to
    // exist first.
    frame.set_gauges(0, "", 0, "");
    struct Row {
        const char *what;
        bool active;
        double remaining, duration;
        std::string name, hint;
        double tell;
        std::string shown_hint, label;
    };
    // The warning's progress is 1 - remaining / duration: 0.5 of 2 seconds left gives 0.75. An
    // active telegraph without a name or hint gets the general wording, while an inactive one
    // leaves the hint empty.
    const Row rows[] = {
        {"none", false, 0, 0, "", "", 0.0, "", ""},
        {"half way", true, 1, 2, "Cleave", "Dodge!", 0.5, "Dodge!", "Cleave"},
        {"no name or hint", true, 0.5, 2, "", "", 0.75, "Incoming attack", "INCOMING ATTACK"},
        {"overdue", true, -1, 2, "", "", 1.0, "Incoming attack", "INCOMING ATTACK"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        BossTelegraph t;
        t.active = row.active;
        t.remaining = row.remaining;
        t.duration = row.duration;
        t.label = row.name;
        t.counter_hint = row.hint;
        g.combat().boss_telegraph = t;
        frame.push();
        EXPECT_DOUBLE_EQ(frame.gauges->tell_ratio, row.tell);
        EXPECT_EQ(frame.gauges->counter_hint, row.shown_hint);
        const BossTelegraph &sent = frame.battle->snapshot().boss_telegraph;
        EXPECT_EQ(sent.active, row.active);
        // Progress is checked for active telegraphs alone; the inactive row has a duration of 0
        // and no ratio. For the overdue row the snapshot carries 1 - (-1 / 2) = 1.5, while the
        // gauge above stops at 1.
        if (row.active) {
            EXPECT_EQ(sent.label, row.label);
            // The snapshot's progress is not clamped.
            EXPECT_DOUBLE_EQ(sent.progress, 1 - row.remaining / row.duration);
        }
    }
}

// Puts one skill of each kind into the dock: one with a cooldown, one charged by strikes and one
// passive. The fight's numbers are then written by hand, and each row checks buttons, veils and
// mana after a refresh.
TEST_F(Frame, RefreshShowsManaAutoAndEachSlotsWait) {
    const catalogue_skill_runtime::Row *plain = nullptr;
    const catalogue_skill_runtime::Row *counted = nullptr;
    const catalogue_skill_runtime::Row *passive = nullptr;
    // The skills are chosen by how they behave, not by id, so a changed catalogue does not break
    // the test while it still has one of each kind.
    for (const auto &row : catalogue_skill_runtime::catalogue(*host().game()).rows) {
        if (!plain && row.trigger == catalogue_skill_runtime::Trigger::Cooldown && !row.passive())
            plain = &row;
        if (!counted && row.counted())
            counted = &row;
        if (!passive && row.passive())
            passive = &row;
    }
    ASSERT_TRUE(plain);
    ASSERT_TRUE(counted);
    ASSERT_TRUE(passive);
    const std::string cooled = plain->id;
    GameState &g = trial([&](GameState &t) {
        t.state()["active_slot_floor"] = 3;
        t.state()["skill_slots"] = List{Value(cooled), Value(counted->id), Value(passive->id)};
        Dict ranks = json::rec(t.state(), "skill_ranks");
        ranks[counted->id] = 1;
        ranks[passive->id] = 1;
        ranks[cooled] = 1;
        t.state()["skill_ranks"] = ranks;
        // Starts with auto-cast off, so the toggle further down has a known state to flip.
        t.state()["auto_skills"] = false;
    });
    SpecialBattleFrame &frame = attach(&g);
    ASSERT_EQ(frame.slots()[0].id, cooled);
    ASSERT_EQ(frame.slots()[1].id, counted->id);
    ASSERT_TRUE(g.is_charge_skill(counted->id));
    ASSERT_TRUE(g.is_passive_skill(passive->id));
    const int64_t needed = g.skill_required_strikes(counted->id);
    // The first row uses two strikes as part of a charge, which needs a skill that asks for more
    // than two.
    ASSERT_GT(needed, 2);
    ASSERT_EQ(g.combat().phase(), FightPhase::Fighting);
    g.combat().enter(EncounterPhase::Wave);

    struct Row {
        const char *what;
        double focus, cooldown;
        int64_t strikes;
        bool fighting;
        // Plain slot, charge slot, passive slot.
        bool disabled[3];
        double plain_ratio, charge_ratio;
        int charge_count;
    };
    const double cd_len = g.skill_cooldown(cooled);
    ASSERT_GT(cd_len, 0);
    // The plain skill waits on its cooldown and on mana, the charged one on its strikes, so with
    // no mana only the first is blocked. Outside a fight both are blocked, and the passive slot is
    // never disabled. A charge count of -1 means that no count is shown.
    const Row rows[] = {
        {"cooling down, charge part-way",
         100,
         cd_len / 2,
         2,
         true,
         {true, true, false},
         0.5,
         1.0 - 2.0 / double(needed),
         2},
        {"ready, charge ready", 100, 0, needed, true, {false, false, false}, 0.0, 0.0, -1},
        {"out of mana", 0, 0, needed, true, {true, false, false}, 0.0, 0.0, -1},
        {"not fighting", 100, 0, needed, false, {true, true, false}, 0.0, 0.0, -1},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        g.combat().focus = row.focus;
        catalogue_skill_runtime::_battle(g).count[counted->id] = row.strikes;
        // Replaces the whole cooldown record, so nothing is left over from the row before. No
        // frame runs between these writes and the refresh, so the fight cannot move the numbers
        // on.
        g.combat().skills_cooldown = Dict{{cooled, row.cooldown}};
        if (row.fighting)
            g.combat().start_fight();
        else
            g.combat().stop();
        frame.refresh();
        for (int i = 0; i < 3; ++i) {
            SCOPED_TRACE(i);
            const SpecialBattleFrame::Slot &slot = frame.slots()[size_t(i)];
            ASSERT_TRUE(slot.veil);
            EXPECT_EQ(slot.button->disabled(), row.disabled[i]);
            // The button, the veil and the icon's tint have to agree, or a slot would look ready
            // while it cannot be pressed.
            EXPECT_EQ(slot.veil->unavailable, row.disabled[i]);
            EXPECT_EQ(slot.icon->modulate(), row.disabled[i] ? SpecialBattleFrame::ICON_DISABLED : WHITE);
        }
        const SkillCooldownVeil &plain = *frame.slots()[0].veil;
        EXPECT_NEAR(plain.remaining_ratio, row.plain_ratio, 1e-9);
        EXPECT_DOUBLE_EQ(plain.remaining_seconds, row.cooldown);
        EXPECT_EQ(plain.charge_count, -1);
        EXPECT_EQ(plain.charge_needed, 0);
        const SkillCooldownVeil &charge = *frame.slots()[1].veil;
        EXPECT_EQ(charge.charge_count, row.charge_count);
        EXPECT_EQ(charge.charge_needed, needed);
        EXPECT_NEAR(charge.remaining_ratio, row.charge_ratio, 1e-9);
        EXPECT_EQ(frame.mana_value->text(), "MP " + std::to_string(int64_t(row.focus)));
    }
    g.combat().start_fight();
    // The caption drops the fraction and reads 37, while the gauge keeps the full 37.9.
    g.combat().focus = 37.9;
    frame.refresh();
    EXPECT_EQ(frame.mana_value->text(), "MP 37");
    EXPECT_DOUBLE_EQ(frame.mana_gauge->value(), 37.9);
    EXPECT_EQ(frame.auto_button->tooltip, "Auto-cast disabled");
    EXPECT_FALSE(frame.auto_button->get_meta("auto_on").as_bool());
    EXPECT_EQ(frame.auto_button->modulate(), SpecialBattleFrame::AUTO_OFF);

    // The toggle flips the trial's copy only.
    const bool main_auto = json::flag(host().game()->state(), "auto_skills");
    frame.toggle_auto();
    EXPECT_TRUE(json::flag(g.state(), "auto_skills"));
    EXPECT_EQ(json::flag(host().game()->state(), "auto_skills"), main_auto);
    EXPECT_EQ(frame.auto_button->tooltip, "Auto-cast enabled");
    EXPECT_EQ(frame.auto_button->modulate(), WHITE);
    EXPECT_TRUE(frame.auto_button->get_meta("auto_on").as_bool());

    // A passive slot only explains itself; a cast that fails says why with the error cue.
    ProtoAudio *mixer = host().audio_mixer();
    ASSERT_TRUE(mixer);
    // Casting a passive slot puts a line in the host's toast and does not try to cast.
    frame.cast(2);
    EXPECT_EQ(host().toast()->text(), g.skill_name(passive->id) + " · Passive, always active");
    mixer->forget_cues();
    // A stopped fight makes the cast fail. The trial is asked directly first to learn its message,
    // and the frame's own attempt must then show the same text, or the default one if the message
    // is empty.
    g.combat().stop();
    const Dict refused = g.cast_skill(cooled);
    ASSERT_FALSE(json::flag(refused, "ok"));
    frame.cast(0);
    const std::string said = json::text(refused, "message");
    EXPECT_EQ(host().toast()->text(), said.empty() ? SpecialBattleFrame::DEFAULT_FAILURE : said);
    EXPECT_NE(std::find(mixer->cues().begin(), mixer->cues().end(), "error"), mixer->cues().end());
    // Slots without a skill and missing slots do nothing.
    frame.cast(5);
    frame.cast(-1);
}

// Sends each kind of event through the frame twice, with sound and without, and compares the
// mixer's cues and the view's sparks and bodies before and after. Sound and drawing are separate:
// the silent pass must draw the same things.
TEST_F(Frame, RouteEventReachesTheViewAndTheMixer) {
    GameState &g = trial();
    SpecialBattleFrame &frame = attach(&g);
    auto *view = dynamic_cast<AtlasBattleView *>(frame.battle);
    ASSERT_TRUE(view);
    ProtoAudio *mixer = host().audio_mixer();
    ASSERT_TRUE(mixer);
    struct Row {
        CombatEvent event;
        const char *cue;
        bool drawn;
    };
    auto crit_on = [](const std::string &uid) {
        HitEvent hit;
        hit.target_uid = uid;
        hit.amount = 20;
        hit.is_critical = true;
        return hit;
    };
    // The same event type can be heard or silent depending on its kind: entering a boss has a cue
    // here and entering a leader has none.
    auto entering = [](const char *kind) {
        TerminalEnterEvent enter;
        enter.terminal_kind = kind;
        return enter;
    };
    auto warning = [](const char *effect) {
        TelegraphEvent telegraph;
        telegraph.telegraph.effect_kind = effect;
        return telegraph;
    };
    for (const bool audio : {true, false}) {
        SCOPED_TRACE(audio ? "with sound" : "silent");
        frame.play_audio = audio;
        int n = 0;
        // Each pass has its own enemy: the view draws a body once.
        const std::string dead = audio ? "dead_loud" : "dead_quiet";
        const Row rows[] = {
            {combat_events::enemy_death(dead, {}), "enemy_death", true},
            {combat_events::hero_death({}), nullptr, false},
            {crit_on(dead), "crit", true},
            {ActionEvent{.action = "attack", .element = ""}, nullptr, true},
            {NormalAttackStartEvent{}, "slash", false},
            {combat_events::enemy_miss(dead, {}), nullptr, false},
            {entering("boss"), "boss_appear", false},
            {entering("leader"), nullptr, false},
            {warning("no_such_kind"), "boss_bell", false},
        };
        for (const Row &row : rows) {
            const std::string kind(kind_of(row.event));
            SCOPED_TRACE(kind + " " + std::to_string(n++));
            // The enemy is put back before each event and pushed to the view, so that events
            // naming its uid find a target.
            g.combat().enemies = {enemy(dead.c_str(), 0, 50)};
            frame.push();
            run_->frames(1);
            // Forgotten after the frame has run, so that cues from the fight itself are not taken
            // for the event's.
            mixer->forget_cues();
            const size_t sparks = view->sparks().size();
            const size_t bodies = view->dead_uids().size();
            frame.route_event(row.event);
            const bool cued = row.cue && audio;
            EXPECT_EQ(!mixer->cues().empty(), cued);
            if (cued) {
                EXPECT_EQ(mixer->cues().front(), row.cue);
            }
            // A spark or a body counts as drawn. The sizes taken just before the event keep the
            // marks of earlier rows out of the answer.
            const bool changed = view->sparks().size() != sparks || view->dead_uids().size() != bodies;
            EXPECT_EQ(changed, row.drawn);
            // The hero's death draws nothing here, so the body is looked for only after a death
            // that was drawn.
            if (kind == "death" && row.drawn) {
                EXPECT_TRUE(view->dead_uids().contains(dead));
            }
        }
    }
}

// While the frame is on screen, a touch spot lies over the navigation dock and answers with a note
// in place of changing the page. The frame also raises the host's floor for windows, so that they
// open above it.
TEST_F(Frame, TheNavigationSpotSaysFinishFirstAboveAnOpenWindow) {
    GameState &g = trial();
    attach(&g);
    EXPECT_EQ(atlas().modal_floor, SpecialBattleFrame::MODAL_FLOOR);
    ASSERT_TRUE(run_->visible("SpecialBattleNavNote"));
    ASSERT_TRUE(run_->visible("SpecialBattleMenu"));
    const Rect2 note = run_->find("SpecialBattleNavNote")->global_rect();
    const Rect2 nav = run_->find("NavigationBar")->global_rect();
    EXPECT_NEAR(note.position.y, nav.position.y, 0.5);
    EXPECT_NEAR(note.size.x, nav.size.x, 0.5);
    const Rect2 menu = run_->find("SpecialBattleMenu")->global_rect();
    const Rect2 gear = run_->find("MenuSpace")->global_rect();
    // The menu spot is 16 wider than the gear it covers.
    EXPECT_NEAR(menu.size.x, gear.size.x + 16, 0.5);

    // Kept from before the tap, to show that the page did not change.
    const int page = host().page_index();
    run_->tap("SpecialBattleNavNote");
    EXPECT_EQ(host().toast()->text(), SpecialBattleFrame::NAV_NOTE);
    EXPECT_EQ(host().page_index(), page) << "the dock under the spot was not reached";

    // With a window open (raised to the frame's floor) the note still shows above it.
    host()._toast_message("Something else");
    host()._modal("ANY WINDOW");
    run_->frames(1);
    ASSERT_TRUE(host().overlay());
    EXPECT_EQ(host().overlay()->z_index(), SpecialBattleFrame::MODAL_FLOOR);
    Control *spot = run_->find("SpecialBattleNavNote");
    InputEvent release;
    release.phase = PointerPhase::Up;
    release.local = spot->size() * 0.5f;
    // The event is sent straight to the spot, because a tap through the screen would meet the open
    // window first. The spot has to raise the toast above that window's level.
    spot->gui_input.emit(release);
    EXPECT_EQ(host().toast()->text(), SpecialBattleFrame::NAV_NOTE);
    EXPECT_TRUE(host().toast()->is_visible_in_tree());
    EXPECT_EQ(host().toast()->z_index(), SpecialBattleFrame::NAV_TOAST_Z);
    EXPECT_GT(host().toast()->z_index(), host().overlay()->z_index());
    // A press that ends outside the spot says nothing.
    host()._toast_message("Something else");
    // Ten units past the far corner, so the release counts as outside and the toast keeps its
    // text.
    release.local = spot->size() + Vec2(10, 10);
    spot->gui_input.emit(release);
    EXPECT_EQ(host().toast()->text(), "Something else");
    host()._close_modal();

    // The spot follows its dock: hidden with it, back with it.
    auto *frame = dynamic_cast<SpecialBattleFrame *>(probe_->find("SpecialBattleFrame"));
    ASSERT_TRUE(frame);
    Control *dock = run_->find("NavigationBar");
    dock->set_visible(false);
    // The spot's visibility is matched to the dock in refresh, so each change of the dock is
    // followed by one.
    frame->refresh();
    EXPECT_FALSE(spot->is_visible());
    dock->set_visible(true);
    frame->refresh();
    EXPECT_TRUE(spot->is_visible());

    // Off screen the floor goes back to 0; back on screen it is the frame's again.
    std::unique_ptr<Node> parked = probe_->detach();
    EXPECT_EQ(atlas().modal_floor, 0);
    host().add_child(std::move(parked));
    EXPECT_EQ(atlas().modal_floor, SpecialBattleFrame::MODAL_FLOOR);
    probe_->queue_free();
    probe_ = nullptr;
    run_->frames(1);
    EXPECT_EQ(atlas().modal_floor, 0);
}

// Opens the scene over the running game, checks that the main world stands still while the trial
// moves, compares the picture with one taken before, then quits and checks that the world runs
// again.
TEST_F(Frame, TheDeveloperSceneFightsOverAHeldWorld) {
    // Taken before the scene opens, to be compared with the header and the navigation dock at the
    // end.
    const Image before = run_->shot("special_battle_before");
    Control *scene = special_battle_scene::open(atlas());
    ASSERT_TRUE(scene);
    EXPECT_TRUE(world_hold::held(&host()));
    EXPECT_FALSE(host().is_processing());
    const double elapsed = host().game()->combat().elapsed;
    const int ticks = host().ticks();
    // Forty frames are enough for the trial to show progress, while the host's time and ticks must
    // be exactly the same afterwards.
    run_->frames(40);
    EXPECT_EQ(host().game()->combat().elapsed, elapsed);
    EXPECT_EQ(host().ticks(), ticks);
    // The watchdog leaves a held world alone.
    EXPECT_EQ(host().world_watchdog_check(), "");
    EXPECT_EQ(host().world_watchdog_check(), "");
    EXPECT_TRUE(host().find_child(world_hold::KEEPER));

    auto *frame = dynamic_cast<SpecialBattleFrame *>(scene->find("SpecialBattleFrame"));
    ASSERT_TRUE(frame);
    EXPECT_GT(frame->battle->snapshots_taken(), 20);
    // Fails only if the trial has neither enemies nor elapsed time, that is, if its fight never
    // began.
    EXPECT_FALSE(frame->trial->combat().enemies.empty() && frame->trial->combat().elapsed == 0);
    // Rectangles are in canvas units and the picture is in pixels, so each sample point is
    // multiplied by this.
    const float stretch = float(run_->app().tree().platform().stretch_scale());
    Image shot = run_->shot("special_battle_frame");
    ASSERT_GT(shot.width(), 0);
    // Samples the picture at a share of a named control's rectangle, by default its middle. A
    // missing control is reported and then sampled at the picture's corner, so the remaining
    // checks still run.
    auto probe = [&](std::string_view name, Vec2 at = {0.5f, 0.5f}) {
        auto *c = run_->find(name);
        EXPECT_TRUE(c && c->is_visible_in_tree()) << name;
        const Rect2 r = c ? c->global_rect() : Rect2();
        const Vec2 p = (r.position + r.size * at) * stretch;
        return shot.get_pixel(int(p.x), int(p.y));
    };
    // The largest difference in a single colour channel, so a change in one channel is not
    // averaged away.
    auto apart = [](Color a, Color b) {
        return std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
    };
    // The backing shows in the gutter beside the dock plate; the banner, the field's fight and the
    // dock plate stand out from it.
    const Rect2 dock = run_->find("SpecialBattleDockPlate")->global_rect();
    // Two units from the left edge at half the dock's height, where the backing shows beside the
    // plate. This sample is the reference that the other parts are compared with.
    const Vec2 gutter = Vec2(2, dock.position.y + dock.size.y * 0.5f) * stretch;
    const Color backing = shot.get_pixel(int(gutter.x), int(gutter.y));
    EXPECT_LT(apart(backing, SpecialBattleFrame::BACKING), 0.02f);
    EXPECT_GT(apart(probe("SpecialStageBanner", {0.1f, 0.5f}), backing), 0.05f);
    EXPECT_GT(apart(probe("SpecialBattleView", {0.5f, 0.6f}), backing), 0.05f);
    EXPECT_GT(apart(probe("SpecialBattleDockPlate", {0.5f, 0.02f}), backing), 0.02f);
    {
        auto *gauges = run_->find<EncounterGauges>("SpecialEncounterGauges");
        ASSERT_TRUE(gauges);
        // The health bar, full at the start of a wave, well right of its caption.
        const Rect2 health = gauges->bar_rect(1);
        const Vec2 at = (gauges->global_rect().position + health.position +
                         Vec2(health.size.x * 0.85f, health.size.y * 0.75f)) *
                        stretch;
        const Color bar = shot.get_pixel(int(at.x), int(at.y));
        EXPECT_GT(bar.r, bar.b + 0.2f) << "the health bar is red";
    }
    // The five-slot dock with the trial's locked slots.
    EXPECT_TRUE(run_->find("SpecialSkillSlot5"));
    EXPECT_FALSE(run_->find("SpecialSkillSlot6"));
    EXPECT_TRUE(run_->find("SpecialSkillSlot5")->find("SlotLock"));
    // The main page's header and navigation dock look as they did before the frame came.
    const Rect2 covered = run_->find("SpecialBattleBacking")->global_rect();
    // Half a unit is allowed for rounding. The backing must stay between the header and the
    // navigation dock, which is why those two can look unchanged below.
    EXPECT_GE(covered.top() + 0.5f, run_->find("CompactPlayerHeader")->global_rect().bottom());
    EXPECT_LE(covered.bottom() - 0.5f, run_->find("NavigationBar")->global_rect().top());
    for (auto [name, at] :
         {std::pair{"CompactPlayerHeader", Vec2(0.5f, 0.1f)}, std::pair{"NavigationBar", Vec2(0.3f, 0.1f)},
          std::pair{"NavigationBar", Vec2(0.9f, 0.9f)}}) {
        SCOPED_TRACE(name);
        const Rect2 r = run_->find(name)->global_rect();
        const Vec2 p = (r.position + r.size * at) * stretch;
        EXPECT_LT(apart(shot.get_pixel(int(p.x), int(p.y)), before.get_pixel(int(p.x), int(p.y))), 0.02f);
    }

    run_->tap(special_battle_scene::QUIT);
    // One frame lets the scene be removed before the host is searched for it.
    run_->frames(1);
    EXPECT_FALSE(host().find_child(special_battle_scene::NODE));
    EXPECT_FALSE(world_hold::held(&host()));
    EXPECT_TRUE(host().is_processing());
    EXPECT_EQ(atlas().modal_floor, 0);
    run_->frames(10);
    // The hold is gone not only by its flag: ticks are being counted again.
    EXPECT_GT(host().ticks(), ticks);
}

// The holder is deleted without giving the world back, and that alone does not restart the host.
// The first check after it reports nothing, and the second restarts processing and returns
// "process". In the scene above the holder is still there, so two checks change nothing.
TEST_F(Frame, TheWatchdogRestartsAHostWhoseHolderLeftWithoutReleasing) {
    Control *holder = host().make_child<Control>("LostHolder");
    world_hold::hold(&host(), holder);
    EXPECT_FALSE(host().is_processing());
    holder->queue_free();
    run_->frames(1);
    EXPECT_FALSE(host().is_processing());
    EXPECT_EQ(host().world_watchdog_check(), "");
    EXPECT_EQ(host().world_watchdog_check(), "process");
    EXPECT_TRUE(host().is_processing());
}

} // namespace
