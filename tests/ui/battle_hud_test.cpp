// The boost tray and the battle side HUD on the real game screen, headless: the countdown and
// multiplier texts, the cell places, what the tray shows on the page and in a frame and where,
// its taps; the spirit chips (which records make one, the portrait rule, lighting and rebuilds),
// the door column and the show rule; and shots of the running game probed by pixels.

#include "combat/combat_state.h"
#include "engine/translation.h"
#include "engine/widgets.h"
#include "game/game_state.h"
#include "game_run.h"
#include "screens/cloud/battle_side_hud.h"
#include "screens/shop/ad_items_ui.h"
#include "shell/main_screen.h"
#include "ui/buff_tray.h"
#include "ui/hud_gate.h"
#include "ui/icon_help.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using namespace game_run;

namespace {

// The lantern ash spirit's report of a cut.
CombatEvent lantern_ash_proc() {
    combat_events::SpiritCut cut;
    cut.spirit_id = "lantern_ash";
    return combat_events::spirit_proc(cut);
}

TEST(BuffTrayTexts, CountdownTextAroundItsBoundaries) {
    const std::pair<double, const char *> rows[] = {
        {0, "0:00"},  {-5, "0:00"},    {-1e30, "0:00"}, {NAN, "0:00"}, {59.9, "0:59"}, {62, "1:02"},
        {60, "1:00"}, {3599, "59:59"}, {3600, "1h"},    {7199, "1h"},  {7200, "2h"},   {1e300, "277777777h"},
    };
    for (auto [left, text] : rows)
        EXPECT_EQ(BuffTray::time_text(left), text) << left;
    // The hours template is translated; a translation that asks for more than a number fills safely.
    TranslationService tr;
    auto turkish = std::make_shared<MapCatalogue>("tr");
    turkish->add("%dh", "%d sa");
    tr.add_catalogue(turkish);
    tr.set_locale("tr");
    EXPECT_EQ(BuffTray::time_text(7300, &tr), "2 sa");
    EXPECT_EQ(BuffTray::time_text(62, &tr), "1:02");
}

TEST(BuffTrayTexts, MultiplierTextDropsOnlyAWholeDecimal) {
    const std::pair<double, const char *> rows[] = {
        {2.0, "x2"}, {2.5, "x2.5"}, {3, "x3"}, {1.25, "x1.2"}, {10, "x10"}};
    for (auto [mult, text] : rows)
        EXPECT_EQ(BuffTray::mult_text(mult), text) << mult;
}

TEST(BuffTrayTexts, BroadcastNumbersAreRangeChecked) {
    struct Row {
        const char *what;
        Dict buff;
        double mult, left;
    };
    const Row rows[] = {
        {"plain", {{"mult", 2.5}, {"to", 1065.0}}, 2.5, 65},
        {"no multiplier", {{"to", 1010.0}}, 2, 10},
        {"a text multiplier", {{"mult", "9"}, {"to", 1010}}, 2, 10},
        {"below one", {{"mult", 0.5}, {"to", 1010}}, 2, 10},
        {"above a hundred", {{"mult", 150}, {"to", 1010}}, 2, 10},
        {"not finite", {{"mult", std::numeric_limits<double>::infinity()}, {"to", 1010}}, 2, 10},
        {"ended", {{"mult", 3}, {"to", 900}}, 3, 0},
        {"no end", {{"mult", 3}}, 3, 0},
        {"an end that is no number", {{"mult", 3}, {"to", "soon"}}, 3, 0},
        {"an end that is not finite", {{"mult", 3}, {"to", std::numeric_limits<double>::quiet_NaN()}}, 3, 0},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(BuffTray::event_mult(row.buff), row.mult);
        EXPECT_EQ(BuffTray::event_left(row.buff, 1000), row.left);
    }
}

TEST(BuffTrayTexts, EverySlotHasItsPlaceAndCountdownRoom) {
    const struct {
        Vec2 at;
        float room;
    } rows[] = {{{0, 0}, 44}, {{44, 0}, 44}, {{88, 0}, 44}, {{132, 0}, 44}, {{22, 56}, 84}, {{110, 56}, 84}};
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(BuffTray::slot_position(i), rows[i].at);
        EXPECT_EQ(BuffTray::time_room(i), rows[i].room);
    }
    EXPECT_EQ(BuffTray::columns_for(1, true), 4);
    EXPECT_EQ(BuffTray::columns_for(6, false), 4);
}

TEST(BuffTrayTexts, BoostsOfAStateOnThePageAndInAFrame) {
    const double now = 5000;
    const Dict until{{"gold", now + 125}, {"equip", now + 0.5}, {"xp", now - 1}, {"cube", "later"}};
    Dict state;
    state["ad_items"] = Dict{{"until", until}};
    const Dict buff{{"kind", "gold"}, {"mult", 2.5}, {"to", now + 65}};
    auto page = BuffTray::boosts_of(state, now, true, 300.0, buff, now);
    ASSERT_EQ(page.size(), 4u);
    EXPECT_EQ(page[0].slot, 0);
    EXPECT_EQ(page[0].left, 125);
    EXPECT_EQ(page[0].mult, "x3");
    EXPECT_EQ(page[1].slot, 3);
    EXPECT_EQ(page[1].left, 1) << "a blessing in its last second still shows a second";
    EXPECT_EQ(page[1].mult, "x2");
    EXPECT_EQ(page[2].slot, BuffTray::ASH_SLOT);
    EXPECT_EQ(page[2].mult, "x2");
    EXPECT_EQ(page[3].slot, BuffTray::EVENT_SLOT);
    EXPECT_EQ(page[3].mult, "x2.5");
    auto frame = BuffTray::boosts_of(state, now, false, 300.0, buff, now);
    ASSERT_EQ(frame.size(), 2u) << "a frame shows the blessings only";
}

TEST(BattleSideHudRules, TheWidgetShowsOnlyOverARoomyBattlePage) {
    struct Row {
        const char *what;
        BattleSideHud::Scene scene;
        bool shown;
    };
    const Row rows[] = {
        {"the battle page", {0, true, -1, false, true, 600}, true},
        {"exactly 380 high", {0, true, -1, false, true, 380}, true},
        {"379 high", {0, true, -1, false, true, 379}, false},
        {"another page", {2, true, -1, false, true, 600}, false},
        {"not started", {0, false, -1, false, true, 600}, false},
        {"its panel expanded", {0, true, 0, false, true, 600}, false},
        {"another route expanded", {0, true, 2, false, true, 600}, true},
        {"a window open", {0, true, -1, true, true, 600}, false},
        {"the space hidden", {0, true, -1, false, false, 600}, false},
    };
    for (const Row &row : rows)
        EXPECT_EQ(BattleSideHud::shown_for(row.scene), row.shown) << row.what;
}

TEST(BattleSideHudRules, OnlyVersionTwoRecordsWithAnIdMakeChips) {
    struct Row {
        const char *what;
        Dict lanterns;
        const char *signature;
        size_t records;
    };
    const Dict two{{"u1", Dict{{"id", "lantern_ash"}, {"evolution_stage", 2}}},
                   {"u2", Dict{{"id", "lantern_moth"}}},
                   {"u3", Dict{{"id", ""}}}};
    const Row rows[] = {
        {"version 2",
         {{"version", 2}, {"slots", List{"u1", "u2", ""}}, {"instances", two}},
         "lantern_ash|lantern_moth|2,-1",
         2},
        {"slot order",
         {{"version", 2}, {"slots", List{"u2", "", "u1"}}, {"instances", two}},
         "lantern_moth|lantern_ash|-1,2",
         2},
        {"version 1", {{"version", 1}, {"slots", List{"u1", "u2", ""}}, {"instances", two}}, "", 0},
        {"no version", {{"slots", List{"u1"}}, {"instances", two}}, "", 0},
        {"an empty id and a missing uid",
         {{"version", 2}, {"slots", List{"u3", "u9", 7}}, {"instances", two}},
         "",
         0},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        std::vector<Dict> records;
        EXPECT_EQ(BattleSideHud::signature_of(Dict{{"bound_lanterns", row.lanterns}}, &records),
                  row.signature);
        EXPECT_EQ(records.size(), row.records);
    }
}

// One game for the on-screen cases: a new character on the battle page.
class BattleHud : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        data_ = new Scratch();
        clock_ = new ManualClock();
        run_ = new GameRun(data_->str(), DRAVIK_PACK_DIR, nullptr, clock_);
        create(*run_);
        run_->frames(2);
    }
    static void TearDownTestSuite() {
        delete run_;
        delete clock_;
        delete data_;
    }
    void SetUp() override {
        ASSERT_TRUE(tray() && side());
        state().erase("ad_items");
        state().erase("bound_lanterns");
        run_->game().combat().mode = FightMode::Field;
        // Every spirit has a portrait unless a case says otherwise: packaged art stands in for it.
        side()->portrait = [](const Dict &record) {
            return json::text(record, "id") == "lantern_none"
                       ? std::string()
                       : std::string("assets/presentation/icons/skill_s01.png");
        };
        side()->doors_on_field = false;
        flags_on = true;
        side()->door_flag = [this](std::string_view key) { return flags_on && key != "guild"; };
    }
    void TearDown() override {
        host()._close_modal();
        if (Control *card = icon_help::current(host()))
            card->queue_free();
        run_->frames(1);
    }
    static MainScreen &host() { return run_->screen(); }
    static SavedState &state() { return run_->game().state(); }
    static BuffTray *tray() { return run_->find<BuffTray>("BuffTray"); }
    static BattleSideHud *side() { return run_->find<BattleSideHud>("BattleSideHud"); }
    static double now() { return host().services().server_clock->unix(); }
    // Frames until `seconds` of frame time have passed.
    static void seconds(double s) { run_->frames(int(std::lround(s / FIXED_STEP))); }
    static void bless(std::string_view id, double seconds_left) {
        Dict &items = state()["ad_items"].emplace_object();
        items["until"].emplace_object()[id] = now() + seconds_left;
    }
    static void slot_spirits(int version, const std::string &first, const std::string &second,
                             int stage = 0) {
        state()["bound_lanterns"] =
            Dict{{"version", version},
                 {"slots", List{"u1", "u2", ""}},
                 {"instances", Dict{{"u1", Dict{{"id", first}, {"evolution_stage", stage}}},
                                    {"u2", Dict{{"id", second}, {"evolution_stage", 1}}}}}};
    }
    static Rect2 arena() { return run_->find("CombatArena")->global_rect(); }
    static Rect2 view() { return Rect2(Vec2(), run_->app().tree().platform().view_size()); }

    bool flags_on = true;
    static Scratch *data_;
    static ManualClock *clock_;
    static GameRun *run_;
};
Scratch *BattleHud::data_ = nullptr;
ManualClock *BattleHud::clock_ = nullptr;
GameRun *BattleHud::run_ = nullptr;

TEST_F(BattleHud, ABlessingShowsItsCellAtTheBattleAreasTopLeft) {
    EXPECT_FALSE(tray()->is_visible()) << "nothing runs: no tray";
    bless("gold", 125);
    seconds(1.1);
    ASSERT_TRUE(tray()->is_visible());
    Control *cell = tray()->cell(0);
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->name(), "Buff_gold");
    EXPECT_EQ(dynamic_cast<Label *>(cell->find_child("BoostMult"))->text(), "x3");
    EXPECT_EQ(dynamic_cast<Label *>(cell->find_child("BoostTime"))->text(), "2:05");
    const Rect2 r = tray()->global_rect();
    EXPECT_FLOAT_EQ(r.position.x, view().left() + 12);
    EXPECT_FLOAT_EQ(r.position.y, std::max(arena().top(), view().top()) + 11);
    EXPECT_EQ(r.size, Vec2(172, 52));

    // The countdown follows the clock, at most once a second.
    clock_->advance_seconds(65);
    seconds(1.1);
    EXPECT_EQ(dynamic_cast<Label *>(cell->find_child("BoostTime"))->text(), "1:00");
    EXPECT_EQ(tray()->cell(0), cell) << "the cell is kept while its boost runs";
    clock_->advance_seconds(61);
    seconds(1.1);
    EXPECT_FALSE(tray()->is_visible()) << "the blessing ended";
}

TEST_F(BattleHud, OnlyTheEventBoostMakesOneSecondRowCell) {
    BuffTray &t = *tray();
    t.set_process(false);
    t.present({{BuffTray::EVENT_SLOT, 65, "x2.5"}});
    ASSERT_TRUE(t.is_visible());
    Control *cell = t.cell(BuffTray::EVENT_SLOT);
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->name(), "Buff_event");
    EXPECT_EQ(cell->position(), Vec2(110, 56));
    EXPECT_EQ(t.size(), Vec2(172, 108));
    EXPECT_EQ(dynamic_cast<Label *>(cell->find_child("BoostMult"))->text(), "x2.5");
    auto *time = dynamic_cast<Label *>(cell->find_child("BoostTime"));
    EXPECT_EQ(time->text(), "1:05");
    EXPECT_FLOAT_EQ(time->size().x, 84) << "a second-row countdown spreads over 84";
    for (int i = 0; i < 5; ++i)
        EXPECT_FALSE(t.cell(i)) << i;

    // A tap on the cell explains the boost with what is left, as hours and minutes.
    const Rect2 r = cell->global_rect();
    run_->input().pointer_down(r.position + r.size * 0.5f);
    run_->input().pointer_up(r.position + r.size * 0.5f);
    run_->frames(1);
    Control *card = icon_help::current(host());
    ASSERT_TRUE(card);
    bool said = false;
    for (Node *n : card->find_all("*"))
        if (auto *l = dynamic_cast<Label *>(n))
            said = said || l->text() == "Battle gold and EXP x2.5 for 0:01.";
    EXPECT_TRUE(said);
    t.set_process(true);
}

TEST_F(BattleHud, ATapInTheGapDoesNothingAndACellOpensTheBlessings) {
    bless("gold", 600);
    state()["ad_items"].as_object()["until"].as_object()["xp"] = now() + 600;
    seconds(1.1);
    ASSERT_TRUE(tray()->cell(0) && tray()->cell(1));
    const Rect2 a = tray()->cell(0)->global_rect();
    const Vec2 gap(a.right() + 2, a.position.y + 20);
    run_->input().pointer_down(gap);
    run_->input().pointer_up(gap);
    run_->frames(1);
    EXPECT_FALSE(host().overlay()) << "the gap between two cells";
    EXPECT_FALSE(icon_help::current(host()));

    run_->tap("Buff_xp");
    ASSERT_TRUE(host().overlay());
    EXPECT_EQ(host().overlay_title(), ad_items_ui::TITLE);
    // The window lists every blessing: the running ones with their time, the others without.
    auto line = [](std::string_view id) {
        auto *text = run_->find<Label>("AdTimer_" + std::string(id));
        return text ? text->text() : std::string("(none)");
    };
    EXPECT_EQ(line("xp"), "EXP 300%  ·  10:00");
    EXPECT_EQ(line("equip"), "Equipment drop 200%");
}

TEST_F(BattleHud, TheTrayHidesUnderAWindowAndOnAShortArea) {
    bless("cube", 600);
    seconds(1.1);
    ASSERT_TRUE(tray()->is_visible());
    host()._modal("Over the fight");
    seconds(1.1);
    EXPECT_FALSE(tray()->is_visible());
    host()._close_modal();
    seconds(1.1);
    EXPECT_TRUE(tray()->is_visible()) << "it comes back when the window closes";

    // In a frame the field is the area: a field too short for a row hides the tray.
    auto *field = host().make_child<Control>("ProbeField");
    field->set_rect(Rect2(0, arena().top(), 720, 60));
    BuffTray &t = *tray();
    t.set_process(false);
    t.fight_field = NodeRef(field);
    t.present({{2, 600, "x3"}});
    EXPECT_FALSE(t.is_visible()) << "11 + 52 passes the field's bottom less 4";
    field->set_rect(Rect2(0, arena().top() + 200, 720, 300));
    t.present({{2, 600, "x3"}});
    EXPECT_TRUE(t.is_visible());
    EXPECT_FLOAT_EQ(t.global_rect().position.y, arena().top() + 11)
        << "in a frame the top is the main battle space's, so both trays sit alike";
    t.fight_field = NodeRef();
    t.set_process(true);
    field->queue_free();
}

TEST_F(BattleHud, ChipsSitAboveTheChatBandAndLightOnASpiritProc) {
    slot_spirits(2, "lantern_ash", "lantern_moth");
    seconds(0.6);
    BattleSideHud &hud = *side();
    ASSERT_TRUE(hud.is_visible());
    HBoxContainer *row = hud.spirit_row();
    ASSERT_TRUE(row->is_visible());
    auto *ash = dynamic_cast<TextureRect *>(row->find_child("BattleSpirit_lantern_ash"));
    auto *moth = dynamic_cast<TextureRect *>(row->find_child("BattleSpirit_lantern_moth"));
    ASSERT_TRUE(ash && moth);
    EXPECT_LT(ash->index(), moth->index()) << "slot order";
    const Rect2 r = row->global_rect();
    EXPECT_FLOAT_EQ(r.position.x, hud_gate::spirits_left(view()));
    EXPECT_FLOAT_EQ(r.bottom(), hud_gate::band_bottom(view(), arena()));
    EXPECT_EQ(r.size, Vec2(44 + 6 + 44, 44));
    EXPECT_EQ(ash->modulate(), BattleSideHud::IDLE);

    run_->game().emit_combat(lantern_ash_proc());
    EXPECT_TRUE(hud.is_lit("lantern_ash"));
    EXPECT_FALSE(hud.is_lit("lantern_moth"));
    EXPECT_EQ(ash->modulate(), BattleSideHud::LIT);
    // A second proc a second later restarts the 1.4 s.
    seconds(1.0);
    run_->game().emit_combat(lantern_ash_proc());
    seconds(1.3);
    EXPECT_TRUE(hud.is_lit("lantern_ash")) << "2.3 s after the first, 1.3 s after the second";
    seconds(0.2);
    EXPECT_FALSE(hud.is_lit("lantern_ash"));
    EXPECT_EQ(ash->modulate(), BattleSideHud::IDLE);
}

TEST_F(BattleHud, ARebuiltChipStartsIdleAndAMissingPortraitClosesTheRow) {
    slot_spirits(2, "lantern_ash", "lantern_moth");
    seconds(0.6);
    run_->game().emit_combat(lantern_ash_proc());
    slot_spirits(2, "lantern_ash", "lantern_moth", 3); // an evolution rebuilds the chips
    seconds(0.6);
    auto *ash = dynamic_cast<TextureRect *>(side()->spirit_row()->find_child("BattleSpirit_lantern_ash"));
    ASSERT_TRUE(ash);
    EXPECT_TRUE(side()->is_lit("lantern_ash"));
    EXPECT_EQ(ash->modulate(), BattleSideHud::IDLE) << "a rebuilt chip starts idle";
    seconds(1.0);
    EXPECT_FALSE(side()->is_lit("lantern_ash"));
    EXPECT_EQ(ash->modulate(), BattleSideHud::IDLE);

    slot_spirits(2, "lantern_none", "lantern_moth");
    seconds(0.6);
    EXPECT_FALSE(side()->spirit_row()->find_child("BattleSpirit_lantern_none"));
    EXPECT_EQ(side()->spirit_row()->children().size(), 1u);
    EXPECT_FLOAT_EQ(side()->spirit_row()->global_rect().size.x, 44) << "the row closes up";

    slot_spirits(1, "lantern_ash", "lantern_moth");
    seconds(0.6);
    EXPECT_FALSE(side()->spirit_row()->is_visible()) << "version 1 shows no chips";
}

TEST_F(BattleHud, TheDoorsStayHiddenUnlessSwitchedOnAndThenTheFlagsDecide) {
    seconds(0.6);
    Control *doors = side()->doors();
    ASSERT_TRUE(doors);
    for (const auto &door : BattleSideHud::DOORS)
        EXPECT_TRUE(doors->find_child(door.button)) << "every door is built: " << door.button;
    EXPECT_FALSE(doors->is_visible()) << "the switch is off";

    side()->doors_on_field = true;
    run_->game().combat().mode = FightMode::Boss; // a special fight changes the flag and places at once
    run_->frames(1);
    EXPECT_FALSE(doors->is_visible()) << "a special fight hides the doors";
    run_->game().combat().mode = FightMode::Field;
    run_->frames(1);
    ASSERT_TRUE(doors->is_visible());
    EXPECT_TRUE(dynamic_cast<Control *>(doors->find_child("BattleShortcutBoss"))->is_visible());
    EXPECT_TRUE(dynamic_cast<Control *>(doors->find_child("BattleShortcutArena"))->is_visible());
    EXPECT_FALSE(dynamic_cast<Control *>(doors->find_child("BattleShortcutGuild"))->is_visible());
    EXPECT_FLOAT_EQ(doors->global_rect().position.x, view().left() + 8);
    EXPECT_FLOAT_EQ(doors->global_rect().position.y, std::max(arena().top(), view().top()) + 74);
    flags_on = false;
    seconds(0.6);
    EXPECT_FALSE(doors->is_visible()) << "no flag on: no door, no column";
}

TEST_F(BattleHud, ShotsShowTheLitChipAndTheTrayCell) {
    slot_spirits(2, "lantern_ash", "lantern_moth");
    bless("gold", 900);
    seconds(1.1);
    ASSERT_TRUE(run_->visible("BattleSpirit_lantern_ash"));
    ASSERT_TRUE(run_->visible("Buff_gold"));
    const Image idle = run_->shot("battle_hud_idle");
    run_->game().emit_combat(lantern_ash_proc());
    const Image lit = run_->shot("battle_hud_lit");
    ASSERT_GT(lit.width(), 0);

    // Pixels are screen pixels: the canvas is stretched over the window.
    const float stretch = float(run_->app().tree().platform().stretch_scale());
    auto probe = [&](const Image &image, Vec2 at) {
        return image.get_pixel(int(at.x * stretch), int(at.y * stretch));
    };
    auto brightness = [](Color c) { return c.r + c.g + c.b; };
    const Rect2 chip = run_->find("BattleSpirit_lantern_ash")->global_rect();
    const Vec2 rim = chip.position + Vec2(2, chip.size.y * 0.5f); // the icon's bright rim
    EXPECT_GT(brightness(probe(lit, rim)), brightness(probe(idle, rim)) + 0.1f) << "the lit chip is brighter";
    const Rect2 other = run_->find("BattleSpirit_lantern_moth")->global_rect();
    const Vec2 other_rim = other.position + Vec2(2, other.size.y * 0.5f);
    EXPECT_NEAR(brightness(probe(lit, other_rim)), brightness(probe(idle, other_rim)), 0.02f);

    // The tray's cell draws its icon over the fight: hiding the tray changes those pixels.
    auto *art = dynamic_cast<Control *>(run_->find("Buff_gold")->find_child("BoostIcon"));
    ASSERT_TRUE(art);
    const Rect2 icon = art->global_rect();
    const Vec2 middle = icon.position + icon.size * 0.5f;
    tray()->set_process(false);
    tray()->set_visible(false);
    const Image bare = run_->shot("battle_hud_bare");
    tray()->set_process(true);
    const Color with = probe(lit, middle), without = probe(bare, middle);
    EXPECT_GT(std::abs(with.r - without.r) + std::abs(with.g - without.g) + std::abs(with.b - without.b),
              0.1f);
}

} // namespace
