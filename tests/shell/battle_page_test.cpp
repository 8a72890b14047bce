// The battle page on the headless game: the named tree in its order, the AUTO gear and its toggle,
// leaving an encounter, the stage plate's placeholders and text fitting, the automatic boss
// challenge over a hand-driven clock, the page hints, the expansion dim, the feature gates, and a
// shot of the page over a boss fight whose drawn stand-ins all show.
#include "base/big_number.h"
#include "base/clock.h"
#include "engine/canvas_item.h"
#include "engine/tree.h"
#include "game/game_state.h"
#include "game_run.h"
#include "growth/content_unlocks.h"
#include "save/game_saver.h"
#include "support/screen_probe.h"
#include "trials/auto_boss.h"
#include "ui/content_unlocks_ui.h"
#include "ui/encounter_presentation.h"
#include "ui/hud_gauges.h"
#include "ui/hud_glyphs.h"
#include "ui/icon_help.h"
#include "ui/proto_audio.h"
#include "ui/relic_theme.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>

namespace {

using namespace game_run;

std::vector<std::string> names(Node *parent) {
    std::vector<std::string> out;
    for (Node *n : parent->children())
        out.push_back(n->name());
    return out;
}

int index_of(const std::vector<std::string> &list, const std::string &name) {
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i] == name)
            return int(i);
    return -1;
}

int cue_count(MainScreen &screen, const std::string &cue) {
    auto *audio = dynamic_cast<ProtoAudio *>(screen.find_child("ProtoAudio"));
    int n = 0;
    if (audio)
        for (const std::string &c : audio->cues())
            n += c == cue;
    return n;
}

bool near(Color got, Color want, int tolerance = 6) {
    auto d = [&](float a, float b) {
        return std::abs(int(Color::to_byte(a)) - int(Color::to_byte(b))) <= tolerance;
    };
    return d(got.r, want.r) && d(got.g, want.g) && d(got.b, want.b);
}

// A running character on the battle page, its clock driven by hand.
struct Page {
    Scratch data;
    ManualClock clock;
    GameRun run{data.str(), DRAVIK_PACK_DIR, nullptr, &clock};
    Page() { create(run); }
    MainScreen &screen() { return run.screen(); }
    GameState &game() { return run.game(); }
};

TEST(BattlePage, BuildsTheNamedTreeInOrder) {
    Page p;
    ASSERT_EQ(p.screen().page_index(), 0);
    const auto box = names(p.run.find("BattlePageBox"));
    EXPECT_EQ(box, (std::vector<std::string>{"CombatArena", "BattleHudDock", "RewardRetry"}));
    const auto arena = names(p.run.find("CombatArena"));
    const char *order[] = {"BattleStageOverlay", "FieldProgress", "AdGoldHud", "EncounterGauges",
                           "QuitEncounter",      "TimedStatus",   "AutoSkills"};
    for (size_t i = 1; i < std::size(order); ++i)
        EXPECT_LT(index_of(arena, order[i - 1]), index_of(arena, order[i])) << order[i];
    const auto row = names(p.run.find("BattleStageOverlay")->child(0));
    EXPECT_EQ(row, (std::vector<std::string>{"StageMapButton", "StageHeading", "StageBossButton",
                                             "StageDetail", "StageCast"}));
    EXPECT_EQ(names(p.run.find("StageHeading")),
              (std::vector<std::string>{"BattleStageNumber", "BattleRegionName"}));
    for (const char *name : {"FieldCycleClock", "AutoBossToggle"})
        EXPECT_TRUE(p.run.find("FieldProgress")->find_child(name)) << name;
    for (const char *name : {"EncounterTimeSymbol", "EncounterHealthSymbol"})
        EXPECT_TRUE(p.run.find("EncounterGauges")->find_child(name)) << name;
    EXPECT_TRUE(p.run.find("AdGoldHud")->find_child("BattleGoldReadout"));
    const auto dock = names(p.run.find("BattleDockColumn"));
    EXPECT_EQ(dock, (std::vector<std::string>{"GuideStripSlot", "BattleFocusMargin", "SkillDockInset",
                                              "SkillDockLayout", "DockSpacer"}));
    EXPECT_TRUE(p.run.find("BattleFocusProgress"));
    EXPECT_TRUE(p.run.find("SkillDockInset")->find_child("ActiveSkillDock"));
    EXPECT_TRUE(p.run.find("SkillSlot1"));
    EXPECT_EQ(p.run.find<Button>("RewardRetry")->text(), "RETRY SAVE · VICTORY WAITING");

    // The retry shows only while a won stage waits for its save.
    EXPECT_FALSE(p.run.visible("RewardRetry"));
    p.game().combat().hold_reward(false);
    p.screen()._update_hud();
    EXPECT_TRUE(p.run.visible("RewardRetry"));
    EXPECT_EQ(p.run.find<Label>("StageDetail")->text(), "Victory awaiting save · keep the game open");
    p.game().combat().start_fight();
    p.screen()._update_hud();
    EXPECT_FALSE(p.run.visible("RewardRetry"));
}

TEST(BattlePage, AutoCastToggleAndGear) {
    Page p;
    MainScreen &screen = p.screen();
    GameState &game = p.game();
    auto *automatic = p.run.find<Button>("AutoSkills");
    ASSERT_TRUE(automatic);
    auto *gear = dynamic_cast<GearPaint *>(automatic->find_child("AutoGearPaint"));
    auto *caption = dynamic_cast<Label *>(automatic->find_child("AutoStateCaption"));
    ASSERT_TRUE(gear && caption);

    // Twice quickly: the switch is back where it was and two saves went out.
    const bool before = json::flag(game.state(), "auto_skills");
    game.saver().wait_for_save();
    const int64_t generation = json::whole(game.state(), "save_generation");
    screen._toggle_skill_auto();
    EXPECT_NE(json::flag(game.state(), "auto_skills"), before);
    screen._toggle_skill_auto();
    game.saver().wait_for_save();
    EXPECT_EQ(json::flag(game.state(), "auto_skills"), before);
    EXPECT_EQ(json::whole(game.state(), "save_generation"), generation + 2);

    struct Row {
        const char *name;
        bool on;
        const char *caption;
        Color tint;
        const char *tip;
    };
    const Row rows[] = {{"off", false, "OFF", ui_kit::MUTED, "Auto-cast disabled"},
                        {"on", true, "AUTO", ui_kit::BONE, "Auto-cast enabled"}};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        game.state()["auto_skills"] = row.on;
        const float turned = gear->turn;
        screen._sync_auto_gear(0.5);
        EXPECT_EQ(caption->text(), row.caption);
        EXPECT_EQ(gear->tint, row.tint);
        EXPECT_EQ(automatic->tooltip, row.tip);
        if (row.on) {
            EXPECT_FLOAT_EQ(gear->turn, float(ScreenProbe(screen).auto_gear_phase()));
        } else {
            EXPECT_EQ(gear->turn, turned); // a gear that is off stands where it stopped
        }
    }

    // A control carrying its own state spins while the switch is off.
    game.state()["auto_skills"] = false;
    auto own = std::make_unique<Button>("OwnAuto");
    own->set_meta("auto_on", true);
    auto *mine = static_cast<Button *>(p.run.find("CombatArena")->add_child(std::move(own)));
    screen._style_auto_control(*mine);
    screen._sync_auto_gear(0.25);
    auto *own_gear = dynamic_cast<GearPaint *>(mine->find_child("AutoGearPaint"));
    EXPECT_FLOAT_EQ(own_gear->turn, float(ScreenProbe(screen).auto_gear_phase()));
    EXPECT_EQ(dynamic_cast<Label *>(mine->find_child("AutoStateCaption"))->text(), "AUTO");
    EXPECT_EQ(caption->text(), "OFF");

    // The phase turns at 0.9 a second, never backwards, and stays within a turn.
    const double phase = ScreenProbe(screen).auto_gear_phase();
    screen._sync_auto_gear(-3.0);
    screen._sync_auto_gear(0.0);
    EXPECT_EQ(ScreenProbe(screen).auto_gear_phase(), phase);
    screen._sync_auto_gear(100.0);
    EXPECT_GE(ScreenProbe(screen).auto_gear_phase(), 0.0);
    EXPECT_LT(ScreenProbe(screen).auto_gear_phase(), 2 * std::numbers::pi);
    EXPECT_NEAR(ScreenProbe(screen).auto_gear_phase(), std::fmod(phase + 90.0, 2 * std::numbers::pi), 1e-9);
}

TEST(BattlePage, LeavingAnEncounterAsksFirstAndStopsTheFight) {
    Page p;
    MainScreen &screen = p.screen();
    ASSERT_TRUE(p.game().is_in_combat());
    screen._confirm_quit_encounter();
    p.run.frames(2);
    EXPECT_EQ(screen.overlay_title(), "LEAVE ENCOUNTER?");
    ASSERT_TRUE(p.run.find("LeaveEncounterModal"));
    bool said = false;
    for (Node *n : p.run.find("LeaveEncounterModal")->find_all("*"))
        if (auto *l = dynamic_cast<Label *>(n))
            said = said ||
                   l->text() == "Progress and equipment are kept. This encounter grants no victory reward.";
    EXPECT_TRUE(said);
    p.run.tap("LeaveEncounterCancel");
    EXPECT_FALSE(screen.overlay());
    EXPECT_TRUE(p.game().is_in_combat());
    // In the field there is no encounter to leave: the window closes and the fight goes on.
    screen._confirm_quit_encounter();
    p.run.frames(2);
    p.run.tap("LeaveEncounterConfirm");
    EXPECT_FALSE(screen.overlay());
    EXPECT_TRUE(p.game().is_in_combat());
    EXPECT_EQ(p.game().combat().mode, FightMode::Field);
}

// A boss fight reached by calling the boss, its enemies already out.
void call_the_boss(Page &p) {
    GameState &game = p.game();
    Dict cycle;
    cycle["stage"] = game.combat().stage;
    cycle["cycle"] = 1;
    game.state()["field_cycle"] = cycle;
    const Dict begun = game.begin_stage_boss();
    ASSERT_TRUE(json::flag(begun, "ok")) << json::text(begun, "message");
    ASSERT_EQ(game.combat().mode, FightMode::Boss);
}

// LEAVE on a live boss fight goes back to the field; LEAVE tapped after the encounter ended behind
// the window only closes it. Either way the field fight carries on: enemies come again.
TEST(BattlePage, LeaveNeverStrandsTheHeroWithoutAFight) {
    struct Case {
        const char *name;
        // Ends the boss fight behind the open window, or leaves it on.
        std::function<void(Page &)> meanwhile;
    };
    const Case cases[] = {
        {"the boss fight is still on", [](Page &) {}},
        {"the boss fell",
         [](Page &p) {
             p.game().set_debug_one_hit(true);
             for (int i = 0; i < 1200 && p.game().combat().mode != FightMode::Field; ++i)
                 p.run.frames(1);
             p.game().set_debug_one_hit(false);
         }},
        {"the hero fell",
         [](Page &p) {
             for (int i = 0; i < 1200 && p.game().combat().mode != FightMode::Field; ++i) {
                 for (Enemy &e : p.game().combat().enemies)
                     e.hp = e.max_hp = 1e12;
                 p.game().combat().hero_hp = std::min(p.game().combat().hero_hp, 1.0);
                 p.run.frames(1);
             }
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Page p;
        call_the_boss(p);
        MainScreen &screen = p.screen();
        screen._confirm_quit_encounter();
        p.run.frames(2);
        ASSERT_EQ(screen.overlay_title(), "LEAVE ENCOUNTER?");
        c.meanwhile(p);
        p.run.tap("LeaveEncounterConfirm");
        EXPECT_FALSE(screen.overlay());
        EXPECT_TRUE(p.game().is_in_combat());
        EXPECT_EQ(p.game().combat().mode, FightMode::Field);
        bool enemies = false;
        for (int i = 0; i < 900 && !enemies; ++i) {
            p.run.frames(1);
            enemies = !p.game().combat().enemies.empty();
        }
        EXPECT_TRUE(enemies) << "no enemy came after LEAVE";
    }
}

TEST(BattlePage, StatValuesRoundThenShorten) {
    struct Row {
        double value;
        std::string text;
    };
    const Row rows[] = {
        {999.4, "999"}, {999.5, BigNumber::short_text(1000)}, {12.0, "12"},
        {-3.6, "-4"},   {1e15, BigNumber::short_text(1e15)},  {INFINITY, BigNumber::short_text(INFINITY)}};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.value);
        EXPECT_EQ(MainScreen::_stat_value(row.value), row.text);
    }
}

TEST(StageHeader, PlaceholdersKeepTheCaptionCentred) {
    Page p;
    MainScreen &screen = p.screen();
    auto *map = p.run.find<Button>("StageMapButton");
    auto *boss = p.run.find<Button>("StageBossButton");
    Control *row = map->parent_control();
    screen._dungeon_hide(*boss, true);
    auto *boss_slot = dynamic_cast<Control *>(row->find_child("StageBossSlot"));
    ASSERT_TRUE(boss_slot);
    EXPECT_EQ(boss_slot->custom_minimum_size().x, 76);
    EXPECT_EQ(boss_slot->index(), boss->index() + 1);
    screen._dungeon_hide(*map, true);
    auto *map_slot = dynamic_cast<Control *>(row->find_child("StageMapSlot"));
    ASSERT_TRUE(map_slot);
    EXPECT_EQ(map_slot->index(), 0);
    EXPECT_EQ(map_slot->custom_minimum_size().x, 28);
    EXPECT_EQ(boss_slot->custom_minimum_size().x, 28);
    screen._dungeon_hide(*map, false);
    EXPECT_TRUE(map->is_visible());
    EXPECT_FALSE(map_slot->is_visible());
    EXPECT_EQ(boss_slot->custom_minimum_size().x, 76);
    // Showing again needs the mark: a button hidden by something else stays hidden.
    map->set_visible(false);
    screen._dungeon_hide(*map, false);
    EXPECT_FALSE(map->is_visible());
}

TEST(StageHeader, FitsAreKeyedByTextLocaleAndWidth) {
    Page p;
    MainScreen &screen = p.screen();
    auto *number = p.run.find<Label>("BattleStageNumber");
    ASSERT_TRUE(number);
    number->set_text("STAGE 7");
    number->set_size({200, 20});
    screen._fit_stage_number(*number);
    const std::string key = json::text(number->meta(), "stage_number_fit");
    EXPECT_EQ(key.rfind("STAGE 7|", 0), 0u);
    EXPECT_NE(key.find("|200"), std::string::npos);
    EXPECT_EQ(number->theme_font_size(), 16);
    // The same text at the same width is not fitted again; a narrow label is not fitted at all.
    number->set_font_size(30);
    screen._fit_stage_number(*number);
    EXPECT_EQ(number->theme_font_size(), 30);
    number->set_meta("stage_number_fit", Value(""));
    number->set_size({30, 20});
    screen._fit_stage_number(*number);
    EXPECT_EQ(json::text(number->meta(), "stage_number_fit"), "");

    // A caption too wide for one line at 16 wraps onto two lines.
    auto *title = p.run.find<Label>("BattleRegionName");
    screen._fit_stage_caption(*title, "The Long Drowned Bell Tower Of The Last Ashen Road");
    EXPECT_NE(title->autowrap(), TextWrap::None);
    screen._fit_stage_caption(*title, "Belfry");
    EXPECT_EQ(title->autowrap(), TextWrap::None);
    EXPECT_TRUE(title->has_meta("caption_refit"));
}

// The automatic boss challenge with the checks driven by hand every half second.
struct AutoBoss : Page {
    AutoBoss() {
        // A cleared field cycle of this stage; the boss can be called.
        Dict cycle;
        cycle["stage"] = game().combat().stage;
        cycle["cycle"] = 1;
        game().state()["field_cycle"] = cycle;
        game().combat().field_clear_beat = 0.0;
        screen()._auto_boss_tick(0.5); // connects to the game's combat events
    }
    void cycle_done() { game().emit_combat(FieldCycleCompleteEvent{}); }
    bool boss_started() const {
        return const_cast<AutoBoss *>(this)->game().combat().mode == FightMode::Boss;
    }
    void check() { screen()._auto_boss_tick(0.5); }
};

TEST(AutoBossPage, StartsWithinFourSecondsOfAClearedCycleUnlessBlocked) {
    AutoBoss a;
    ASSERT_TRUE(auto_boss::field_cleared(a.game()));
    // Nothing without a completed cycle.
    a.check();
    EXPECT_FALSE(a.boss_started());
    // A window open holds it; closed within 4 s, the next check starts the boss.
    a.cycle_done();
    a.screen()._show_settings();
    a.check();
    EXPECT_FALSE(a.boss_started());
    a.screen()._close_modal();
    a.clock.advance_ms(3500);
    a.check();
    EXPECT_TRUE(a.boss_started());
    EXPECT_TRUE(ScreenProbe(a.screen()).auto_boss_attempt());
}

TEST(AutoBossPage, TheDueMarkLapsesAfterFourSeconds) {
    AutoBoss a;
    a.cycle_done();
    a.screen()._show_settings();
    a.clock.advance_ms(4001);
    a.check();
    a.screen()._close_modal();
    a.check();
    EXPECT_FALSE(a.boss_started());
}

TEST(AutoBossPage, LossesPauseAndResumeWithToasts) {
    AutoBoss a;
    MainScreen &screen = a.screen();
    GameState &game = a.game();
    const double power = auto_boss::power(game);
    ASSERT_GT(power, 0.0);
    const StageResultEvent lost = std::get<StageResultEvent>(
        combat_events::result(Dict{{"boss", true}, {"success", false}, {"stage", 1}}));

    // A manual loss keeps it on but waits for 1.1 × the power or 90 s.
    screen._auto_boss_after_result(lost);
    EXPECT_TRUE(auto_boss::enabled(game.state()));
    ASSERT_TRUE(ScreenProbe(screen).auto_boss_lost());
    a.cycle_done();
    a.check();
    EXPECT_FALSE(a.boss_started());
    a.clock.advance_seconds(91);
    a.cycle_done();
    a.check();
    EXPECT_TRUE(a.boss_started());

    // A lost automatic attempt switches it off with a threshold, and says so.
    screen._auto_boss_after_result(lost);
    EXPECT_FALSE(auto_boss::enabled(game.state()));
    EXPECT_NEAR(json::num(json::rec(game.state(), "settings"), "auto_boss_resume"), power * 1.1, 1e-6);
    EXPECT_EQ(screen.toast()->text(), "Auto boss off");
    auto *plate = dynamic_cast<PanelContainer *>(a.run.find("AutoBossPlate"));
    EXPECT_EQ(plate->panel_style(), screen._auto_boss_box(false));

    // Reaching the threshold switches it back on at the next check.
    game.state()["settings"].get_object()["auto_boss_resume"] = power * 0.5;
    a.check();
    EXPECT_TRUE(auto_boss::enabled(game.state()));
    EXPECT_EQ(screen.toast()->text(), "Auto boss on");
    EXPECT_FALSE(ScreenProbe(screen).auto_boss_lost());
    EXPECT_EQ(plate->panel_style(), screen._auto_boss_box(true));

    // The toggle flips it and clears any threshold, with its toast.
    game.state()["settings"].get_object()["auto_boss_resume"] = power * 5;
    auto *toggle = a.run.find<Button>("AutoBossToggle");
    toggle->pressed.emit();
    EXPECT_FALSE(auto_boss::enabled(game.state()));
    EXPECT_FALSE(json::rec(game.state(), "settings").contains("auto_boss_resume"));
    EXPECT_EQ(screen.toast()->text(), "Auto boss off");
    toggle->pressed.emit();
    EXPECT_TRUE(auto_boss::enabled(game.state()));
    EXPECT_EQ(screen.toast()->text(), "Auto boss on");
}

TEST(PageHints, EachRouteOnceUntilAWindowPushesItAway) {
    Page p;
    MainScreen &screen = p.screen();
    Dict &settings = p.game().state()["settings"].get_object();
    settings["first_hints"] = true;
    settings["hints_seen"] = List{};
    screen._navigate(5);
    screen.first_use_hint();
    Control *card = icon_help::current(screen);
    ASSERT_TRUE(card);
    EXPECT_EQ(json::whole(card->get_meta("page_hint")), 5);
    EXPECT_EQ(json::list(settings, "hints_seen").size(), 1u);
    // A window takes the card away and lets the hint come back later.
    screen._show_settings();
    p.run.frames(1);
    EXPECT_FALSE(icon_help::current(screen));
    EXPECT_TRUE(json::list(p.game().state()["settings"].get_object(), "hints_seen").empty());
    screen._close_modal();
    screen.first_use_hint();
    EXPECT_TRUE(icon_help::current(screen));
    // Route 0 has no hint, and nothing shows once first hints are off.
    screen._navigate(0);
    p.run.frames(2);
    if (Control *c = icon_help::current(screen))
        screen.remove_child(c).reset();
    p.game().state()["settings"].get_object()["first_hints"] = false;
    screen._navigate(2);
    screen.first_use_hint();
    EXPECT_FALSE(icon_help::current(screen));
}

// A first-visit hint names its page and never costs a tap: the tap that closes it lands on what is
// under it, a navigation button or the page.
TEST(PageHints, AHintNamesItsPageAndTheClosingTapStillActs) {
    Page p;
    MainScreen &screen = p.screen();
    Dict &settings = p.game().state()["settings"].get_object();
    settings["first_hints"] = true;
    settings["hints_seen"] = List{};
    p.run.tap("Nav_GEAR");
    screen.first_use_hint();
    p.run.frames(1);
    Control *card = icon_help::current(screen);
    ASSERT_TRUE(card);
    auto *title = dynamic_cast<Label *>(card->find("IconHelpTitle"));
    ASSERT_TRUE(title);
    EXPECT_EQ(title->text(), "GEAR");
    p.run.tap("Nav_SKILLS");
    p.run.frames(1);
    EXPECT_EQ(screen.page_index(), 2) << "the tap went through to the navigation row";
    Control *next = icon_help::current(screen);
    EXPECT_TRUE(!next || next != card) << "the gear hint closed";
}

TEST(ExpansionDim, CoversTheStripAndFoldsTheCatalogueOnATap) {
    Page p;
    MainScreen &screen = p.screen();
    screen._navigate(1);
    p.run.frames(1);
    auto *dim = p.run.find<ColorRect>("ExpandedPanelBattleDim");
    ASSERT_TRUE(dim);
    EXPECT_FALSE(dim->is_visible());
    screen._toggle_catalogue_expansion();
    p.run.frames(1);
    EXPECT_TRUE(dim->is_visible());
    EXPECT_FALSE(p.run.find("ContextArenaCloser")->is_visible());
    const Rect2 strip = p.run.find("PersistentBattleContext")->global_rect();
    EXPECT_FLOAT_EQ(dim->size().y, strip.bottom());
    // A help card takes the touches away from the dim.
    icon_help::open(screen, window_kit::Icon(), "Card", "Line");
    p.run.frames(1);
    EXPECT_EQ(dim->mouse_filter(), MouseFilter::Ignore);
    screen.remove_child(icon_help::current(screen)).reset();
    p.run.frames(1);
    EXPECT_EQ(dim->mouse_filter(), MouseFilter::Stop);
    p.run.tap("ExpandedPanelBattleDim");
    p.run.frames(1);
    EXPECT_EQ(ScreenProbe(screen).expanded_panel_route(), -1);
    EXPECT_FALSE(dim->is_visible());
    // A tap on the arena strip returns to the fight.
    p.run.tap("ContextArenaCloser");
    p.run.frames(1);
    EXPECT_EQ(screen.page_index(), 0);
}

TEST(FeatureGates, ClosedGatesRefuseAndOpenedOnesAreAnnouncedOnce) {
    Page p;
    MainScreen &screen = p.screen();
    GameState &game = p.game();
    ASSERT_TRUE(game.data());
    const content_unlocks::Gates &gates = content_unlocks::gates(*game.data());
    const int errors = cue_count(screen, "error");
    EXPECT_FALSE(content_unlocks_ui::check(screen, "vigil_grove"));
    EXPECT_EQ(cue_count(screen, "error"), errors + 1);
    EXPECT_EQ(screen.toast()->text(), content_unlocks::message(gates, "vigil_grove"));
    EXPECT_TRUE(content_unlocks_ui::check(screen, "no_such_gate"));

    // The first look marks what is open and shows nothing.
    content_unlocks_ui::announce(screen);
    EXPECT_FALSE(icon_help::current(screen));
    const Dict before = game.state();
    game.state()["level"] = 12;
    game.state()["highest_stage"] = 15;
    std::vector<std::string> opened;
    for (const content_unlocks::Gate &gate : gates.gates)
        if (content_unlocks::open(gates, game.state(), gate.id) &&
            !content_unlocks::open(gates, before, gate.id))
            opened.emplace_back(gate.id);
    ASSERT_GE(opened.size(), 3u);
    content_unlocks_ui::announce(screen);
    Control *card = icon_help::current(screen);
    ASSERT_TRUE(card);
    EXPECT_EQ(dynamic_cast<Label *>(card->find("IconHelpTitle"))->text(),
              "New: " + content_unlocks::name(gates, opened[0]));
    std::string others;
    for (size_t i = 1; i < opened.size(); ++i)
        others += (i > 1 ? ", " : "") + content_unlocks::name(gates, opened[i]);
    EXPECT_EQ(screen.toast()->text(), "Also opened: " + others);
    // Nothing new: nothing shown again.
    screen.remove_child(card).reset();
    screen._toast_message("quiet");
    content_unlocks_ui::announce(screen);
    EXPECT_FALSE(icon_help::current(screen));
    EXPECT_EQ(screen.toast()->text(), "quiet");
}

// The page over a boss fight: every stand-in drawn over the fight differs from the fight behind.
TEST(BattlePageShot, StandInsShowOverABossFight) {
    Page p;
    GameState &game = p.game();
    for (int i = 0; i < 900 && !game.boss_challenge_ready(); ++i)
        p.run.frames(1);
    ASSERT_TRUE(game.boss_challenge_ready());
    // In the field the plate shows its map button (a special fight hides it).
    p.run.frames(10);
    const Image field = p.run.shot("battle_page_field");
    auto lit = [](const Image &image, const Rect2 &r, Color c) {
        for (float y = r.top(); y < r.bottom(); y += 1)
            for (float x = r.left(); x < r.right(); x += 1)
                if (near(image.get_pixel(int(x), int(y)), c, 10))
                    return true;
        return false;
    };
    EXPECT_TRUE(lit(field, p.run.find("StageMapGlyph")->global_rect(), ui_kit::BONE));
    const Dict begun = game.begin_stage_boss();
    ASSERT_TRUE(json::flag(begun, "ok")) << json::text(begun, "message");
    bool boss = false;
    for (int i = 0; i < 600 && !boss; ++i) {
        p.run.frames(1);
        for (Enemy &e : game.combat().enemies)
            if ((e.boss || e.terminal) && e.alive()) {
                boss = true;
                e.hp = e.max_hp = 1e9;
            }
        game.combat().hero_hp = game.combat().hero_max_hp = 1e9;
    }
    ASSERT_TRUE(boss);
    game.combat().focus = game.mana_max() * 0.6;
    p.run.frames(12);
    // The cut into the boss fight is veiled and the warning flashes; the stand-ins are looked at
    // once both have passed.
    const EncounterPresentation &encounter = *p.screen().encounter_presentation();
    for (int i = 0; i < 120 && (encounter.veil > 0.0 ||
                                (encounter.state == PresentationState::BossWarning && encounter.age < 0.6));
         ++i)
        p.run.frames(1);
    ASSERT_TRUE(p.run.visible("EncounterGauges"));
    ASSERT_TRUE(p.run.visible("QuitEncounter"));
    const Image shot = p.run.shot("battle_page_boss");
    ASSERT_GT(shot.width(), 0);
    auto pixel = [&](Vec2 at) { return shot.get_pixel(int(at.x), int(at.y)); };
    // The plaque's stand-in fill, just inside its border.
    const Rect2 plate = p.run.find("BattleStageOverlay")->global_rect();
    EXPECT_TRUE(near(pixel(plate.position + Vec2(plate.size.x / 2, 4)), Color::bytes(0x2e, 0x22, 0x19)));
    // The gauges' rows in their colours, the dock's fill, the mana gauge's blue.
    auto *gauges = p.run.find<EncounterGauges>("EncounterGauges");
    const Vec2 g = gauges->global_position();
    EXPECT_TRUE(
        near(pixel(g + Vec2(10, gauges->bar_rect(1).center().y)), Color::bytes(0xb0, 0x47, 0x3d), 30));
    const Rect2 dock = p.run.find("BattleHudDock")->global_rect();
    EXPECT_TRUE(near(pixel(dock.position + Vec2(dock.size.x / 2, 3)), Color::bytes(0x24, 0x1a, 0x13), 12));
    const Rect2 mana = p.run.find("BattleManaGauge")->global_rect();
    EXPECT_TRUE(near(pixel(mana.position + Vec2(8, mana.size.y / 2 + 2)), FocusGauge::STAND_IN_FILL, 20));
    // The drawn glyphs: some of their pixels are the glyph's colour.
    auto drawn_in = [&](const Rect2 &r, Color c) {
        for (float y = r.top(); y < r.bottom(); y += 1)
            for (float x = r.left(); x < r.right(); x += 1)
                if (near(pixel(Vec2(x, y)), c, 10))
                    return true;
        return false;
    };
    EXPECT_TRUE(drawn_in(p.run.find("EncounterHealthSymbol")->global_rect(), ui_kit::BONE));
    EXPECT_TRUE(drawn_in(p.run.find("EncounterTimeSymbol")->global_rect(), ui_kit::BONE));
    const Color gear_tint = json::flag(game.state(), "auto_skills") ? ui_kit::BONE : ui_kit::MUTED;
    EXPECT_TRUE(drawn_in(p.run.find("AutoGearPaint")->global_rect(), gear_tint));
}

} // namespace

namespace {

namespace fs = std::filesystem;

// The shipped pack with the battle page's pictures laid in from tests/fixtures/battle_page: every
// packaged file is linked, the fixture's own pictures are copies.
struct ArtPack {
    Scratch root;
    ArtPack() {
        const fs::path shipped = DRAVIK_PACK_DIR;
        const fs::path art = fs::path(DRAVIK_FIXTURES) / "battle_page";
        fs::create_directory_symlink(shipped / "data", root.path / "data");
        link_over(shipped / "assets", art / "assets", root.path / "assets");
    }
    // Copies what the fixture has under `mine` and links the rest of `shipped` beside it.
    static void link_over(const fs::path &shipped, const fs::path &mine, const fs::path &out) {
        fs::create_directories(out);
        for (const auto &entry : fs::directory_iterator(mine)) {
            const fs::path name = entry.path().filename();
            if (entry.is_directory())
                link_over(shipped / name, entry.path(), out / name);
            else
                fs::copy_file(entry.path(), out / name);
        }
        if (!fs::exists(shipped))
            return;
        for (const auto &entry : fs::directory_iterator(shipped)) {
            const fs::path to = out / entry.path().filename();
            if (fs::exists(to))
                continue;
            if (entry.is_directory())
                fs::create_directory_symlink(entry.path(), to);
            else
                fs::create_symlink(entry.path(), to);
        }
    }
};

TEST(BattlePageArt, PackagedPicturesTakeThePlaceOfTheStandIns) {
    ArtPack pack;
    Scratch data;
    GameRun run(data.str(), pack.root.str());
    create(run);
    auto *plate = run.find<PanelContainer>("BattleStageOverlay");
    ASSERT_TRUE(plate);
    EXPECT_TRUE(std::dynamic_pointer_cast<const StyleBoxTexture>(plate->panel_style()));
    EXPECT_EQ(plate->panel_style()->expand_margins(), Sides(20, 10, 20, 10));
    EXPECT_TRUE(run.find<Button>("StageMapButton")->icon());
    EXPECT_FALSE(run.find("StageMapGlyph"));
    EXPECT_TRUE(run.find("StageBossSkull"));
    for (const char *name : {"EncounterTimeSymbol", "EncounterHealthSymbol"})
        EXPECT_TRUE(run.find<TextureRect>(name)) << name;
    auto *gear = dynamic_cast<GearPaint *>(run.find("AutoGearPaint"));
    ASSERT_TRUE(gear);
    EXPECT_TRUE(gear->art);
    auto *mana = run.find<FocusGauge>("BattleManaGauge");
    EXPECT_TRUE(mana->track && mana->fill);
    auto *dock = run.find<PanelContainer>("BattleHudDock");
    auto stone = std::dynamic_pointer_cast<const RelicTheme::StonePanel>(dock->panel_style());
    ASSERT_TRUE(stone);
    EXPECT_TRUE(std::dynamic_pointer_cast<const StyleBoxTexture>(stone->frame));
}

TEST(BattlePageArt, WithoutPicturesTheStandInsAreDrawn) {
    Page p;
    auto *plate = p.run.find<PanelContainer>("BattleStageOverlay");
    auto flat = std::dynamic_pointer_cast<const StyleBoxFlat>(plate->panel_style());
    ASSERT_TRUE(flat);
    EXPECT_EQ(flat->bg_color, Color::bytes(0x2e, 0x22, 0x19));
    EXPECT_EQ(flat->border_color, Color::bytes(0x8a, 0x6a, 0x45));
    EXPECT_EQ(flat->expand_margins(), Sides(20, 10, 20, 10));
    EXPECT_EQ(flat->content_margins(), Sides(6));
    EXPECT_TRUE(p.run.find<DrawnGlyph>("StageMapGlyph"));
    // The gauges' skull is artgen's now (the boss warnings' pips share it): a picture in the build.
    EXPECT_TRUE(p.run.find<TextureRect>("EncounterHealthSymbol"));
    auto *dock = p.run.find<PanelContainer>("BattleHudDock");
    auto stone = std::dynamic_pointer_cast<const RelicTheme::StonePanel>(dock->panel_style());
    ASSERT_TRUE(stone);
    auto frame = std::dynamic_pointer_cast<const StyleBoxFlat>(stone->frame);
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->bg_color, Color::bytes(0x24, 0x1a, 0x13));
    EXPECT_FALSE(stone->tile); // without its tile the stone stops after the frame
    EXPECT_FALSE(dynamic_cast<GearPaint *>(p.run.find("AutoGearPaint"))->art);
}

} // namespace
