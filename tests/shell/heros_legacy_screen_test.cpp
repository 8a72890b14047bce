// The hero's legacy screen in the running game, headless: the relic hall leads to it; the gate plate
// holds the grid shut until every relic reaches the gate; INHERIT starts a run whose lane buttons
// roll and whose ABANDON ends it; a done run offers only KEEP OLD and KEEP NEW; the Inheritor window
// starts the level-up timer that the bar then counts down. The window, the relic window and the
// Inheritor window are shot and probed by their pixels.

#include "engine/widgets.h"
#include "game/game_state.h"
#include "game_run.h"
#include "relics/heros_legacy.h"
#include "screens/relics/heros_legacy_ui.h"
#include "screens/shop/economy_summon_panel.h"
#include "shop/proposed_economy.h"
#include "ui/help_sheet.h"
#include "ui/window_kit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <regex>
#include <string>

namespace {

using namespace game_run;
namespace hl = heros_legacy;

// The gate asks for every relic, so the fixture must raise each of them. One left out of this list
// would keep the gate shut.
constexpr const char *RELICS[] = {"relic_cinder", "relic_bastion", "relic_eye"};

// A game on route 1 with every relic at the given level and copies, and no legacy window open yet.
// Tests change the state through legacy() first and then call open(), so that the window is built
// from it. The defaults, level 20 and 5 copies, put each relic at the gate with copies to spend.
struct LegacyScreen {
    Scratch data;
    GameRun run{data.str()};
    explicit LegacyScreen(int64_t level = 20, int64_t copies = 5) {
        create(run);
        run.screen()._navigate(1);
        run.frames(2);
        GameState &game = run.game();
        // Called before the relics are written, so that the economy record is set up by its own
        // code and only the relic entries are replaced.
        game.part<ProposedEconomy>().ensure(game.state());
        Dict &relics = json::rec_mut(json::rec_mut(game.state().edit(), ProposedEconomy::KEY), "relics");
        for (const char *id : RELICS)
            relics[id] = Dict{{"level", level}, {"xp", 0}, {"copies", copies}};
    }
    Dict &legacy() {
        // Returns the record inside the game state, so writes through it take effect there. If it
        // is missing or not an object, it is first replaced by an empty legacy.
        Value &v = run.game().state().edit()[hl::KEY];
        if (!v.is_object())
            v = hl::empty();
        return v.as_object();
    }
    // A failed ASSERT returns from this helper only. The test goes on, but is already marked as
    // failed.
    void open() {
        heros_legacy_ui::show(run.screen());
        run.frames(2);
        ASSERT_TRUE(run.find(heros_legacy_ui::NAME));
    }
    // A missing label, or a node of another type, reads as an empty string, so comparing it with
    // the expected words fails without a null access.
    std::string text(std::string_view name) {
        auto *label = run.find<Label>(name);
        return label ? label->text() : "";
    }
    std::string toast() { return text("NotificationRow"); }
    Button *button(std::string_view name) { return run.find<Button>(name); }
};

bool legacy_near(Color a, Color b) {
    // Each channel may differ by just under 0.06, about 15 steps of 255. Alpha is not compared.
    return std::abs(a.r - b.r) < 0.06f && std::abs(a.g - b.g) < 0.06f && std::abs(a.b - b.b) < 0.06f;
}

// Whether the control's left edge, a few pixels either side of it, shows `colour` in the shot.
bool rimmed(const Image &shot, const Control &c, Color colour) {
    const Rect2 r = c.global_rect();
    // Six columns are tried at mid height and one match is enough, since the rim may fall on
    // either side of a fractional edge. An edge at 100.6 is searched from 99 to 104.
    for (int x = int(r.position.x) - 1; x <= int(r.position.x) + 4; ++x)
        if (legacy_near(shot.get_pixel(x, int(r.position.y + r.size.y * 0.5f)), colour))
            return true;
    return false;
}

TEST(HerosLegacyScreen, TheRelicHallOpensTheLegacyWithATileForEveryRelic) {
    LegacyScreen s;
    s.run.tap("RelicHallEntry");
    s.run.frames(1);
    ASSERT_TRUE(s.run.find(economy_summon_panel::RELIC_HALL));
    ASSERT_TRUE(s.button(economy_summon_panel::OPEN_LEGACY));
    EXPECT_EQ(s.button(economy_summon_panel::OPEN_LEGACY)->text(), "HERO'S LEGACY");
    s.run.tap(economy_summon_panel::OPEN_LEGACY);
    s.run.frames(20);
    ASSERT_TRUE(s.run.find(heros_legacy_ui::NAME));
    EXPECT_EQ(s.run.screen().modal_title_text()->text(), "HERO'S LEGACY");
    EXPECT_FALSE(s.run.find("LegacyGatePlate")) << "every relic stands at the gate";
    for (const char *id : RELICS) {
        Node *cell = s.run.find(std::string("LegacyRow_") + id);
        ASSERT_TRUE(cell) << id;
        // The dot goes with being able to start: here it shows at level 20 with spare copies, and
        // in the next test it is absent at level 12.
        EXPECT_TRUE(cell->find("RedDot")) << id << " can start a run";
        EXPECT_FALSE(cell->find("LegacyRelicLevel")) << id;
    }
    Node *cell = s.run.find("LegacyRow_relic_cinder");
    auto *tile = dynamic_cast<Control *>(cell->find("RowIcon"));
    ASSERT_TRUE(tile);
    const Image shot = s.run.shot("heros_legacy");
    ASSERT_GT(shot.width(), 0);
    EXPECT_TRUE(rimmed(shot, *tile, window_kit::TILE_RIM));
}

TEST(HerosLegacyScreen, BelowTheGateThePlateShowsAndNoRelicCanStart) {
    LegacyScreen s(12);
    // Only relic_eye has an earlier result, so only its cell may carry a memory, shown as +15%.
    // The comparison in the loop checks both its presence there and its absence on the others.
    s.legacy()["results"] = Dict{{"relic_eye", 15}};
    s.open();
    ASSERT_TRUE(s.run.find("LegacyGatePlate"));
    EXPECT_EQ(s.text("LegacyGate"), "All relics Lv 20");
    EXPECT_EQ(s.run.find("LegacyGatePlate")->tooltip,
              "Raise every relic to level 20 to awaken their memories.");
    for (const char *id : RELICS) {
        Node *cell = s.run.find(std::string("LegacyRow_") + id);
        ASSERT_TRUE(cell) << id;
        EXPECT_FALSE(cell->find("RedDot")) << id;
        auto *level = dynamic_cast<Label *>(cell->find("LegacyRelicLevel"));
        ASSERT_TRUE(level) << id;
        EXPECT_EQ(level->text(), "Lv.12 / 20");
        EXPECT_EQ(bool(cell->find("LegacyMemory")), std::string(id) == "relic_eye") << id;
    }
    EXPECT_EQ(dynamic_cast<Label *>(s.run.find("LegacyRow_relic_eye")->find("LegacyMemory"))->text(), "+15%");

    s.run.tap("LegacyRow_relic_cinder");
    s.run.frames(1);
    ASSERT_TRUE(s.run.find(heros_legacy_ui::RELIC_NAME));
    Button *inherit = s.button("LegacyStart_relic_cinder");
    ASSERT_TRUE(inherit);
    EXPECT_TRUE(inherit->disabled());
    EXPECT_EQ(inherit->tooltip, "Every relic must reach level 20 first.");
    EXPECT_EQ(s.text("LegacyStartReason"), "Every relic must reach level 20 first.");
    // Five copies count as four spare, so one is held back. Cinder has no earlier result and its
    // memory reads 0.0.
    EXPECT_EQ(s.text("LegacyRelicMemory"), "Memory +0.0%  ·  spare copies 4");
    s.run.back();
    EXPECT_TRUE(s.run.find(heros_legacy_ui::NAME)) << "the relic window goes back to the legacy";
}

TEST(HerosLegacyScreen, InheritStartsARunWhoseLanesRollAndAbandonEndsIt) {
    LegacyScreen s;
    s.open();
    s.run.tap("LegacyRow_relic_cinder");
    s.run.frames(20);
    ASSERT_TRUE(s.run.find(heros_legacy_ui::RELIC_NAME));
    Button *inherit = s.button("LegacyStart_relic_cinder");
    ASSERT_TRUE(inherit && !inherit->disabled());
    const Image card = s.run.shot("heros_legacy_relic");
    const Rect2 r = inherit->global_rect();
    // Probed a fifth of the way across at mid height. The plate's exact colour is left open; it
    // only has to differ from the cell background.
    EXPECT_FALSE(
        legacy_near(card.get_pixel(int(r.position.x + r.size.x * 0.2f), int(r.position.y + r.size.y * 0.5f)),
                    window_kit::CELL_BG))
        << "INHERIT is drawn on its plate";
    EXPECT_TRUE(s.run.find("LegacyRelicEffect"));

    s.run.tap("LegacyStart_relic_cinder");
    s.run.frames(1);
    EXPECT_EQ(s.toast(), "The relic remembers.");
    ASSERT_TRUE(s.run.find(heros_legacy_ui::NAME));
    EXPECT_FALSE(s.run.find("LegacyGrid")) << "the run replaces the grid";
    EXPECT_EQ(s.text("LegacyChance"), "50%");
    // Taken before the first roll, so slots is the number of tries each lane starts with.
    const Dict row = hl::run(s.run.game().state());
    const int64_t slots = json::whole(row, "slots");
    ASSERT_TRUE(s.run.find("Pips"));
    EXPECT_EQ(int64_t(s.run.find("Pips")->children().size()), json::whole(row, "willpower_cap"));

    // One roll in each lane. The test does not ask whether it hit, only that one try was used,
    // leaving slots - 1, and that the toast has its separator.
    for (const char *lane : {"training", "glory", "frustration"}) {
        SCOPED_TRACE(lane);
        Button *roll = s.button(std::string("LegacyTry_") + lane);
        ASSERT_TRUE(roll);
        EXPECT_FALSE(roll->disabled());
        s.run.tap(std::string("LegacyTry_") + lane);
        s.run.frames(1);
        EXPECT_EQ(json::whole(hl::run(s.run.game().state()), lane), slots - 1);
        EXPECT_NE(s.toast().find(" · "), std::string::npos) << s.toast();
    }
    // Only the opening words are compared, 10 and 6 characters long, so the rest of the caption is
    // free to change.
    EXPECT_EQ(s.button("LegacyTry_glory")->text().substr(0, 10), "SEEK GLORY");
    EXPECT_EQ(s.button("LegacyTry_frustration")->text().substr(0, 6), "ENDURE");

    ASSERT_TRUE(s.button("LegacyAbandon"));
    EXPECT_EQ(s.button("LegacyAbandon")->text(), "ABANDON (relics are lost)");
    s.run.tap("LegacyAbandon");
    s.run.frames(1);
    EXPECT_EQ(s.toast(), "The old memory stays.");
    // Abandoning empties the run, and the grid it had replaced comes back.
    EXPECT_TRUE(hl::run(s.run.game().state()).empty());
    EXPECT_TRUE(s.run.find("LegacyGrid"));
}

TEST(HerosLegacyScreen, ADoneRunOffersOnlyTheTwoMemories) {
    LegacyScreen s;
    // The run is started by the game's own operation, so it has its usual fields, and is then
    // edited into a finished one.
    ASSERT_TRUE(json::flag(hl::start(s.run.game(), "relic_eye"), "ok"));
    Dict &run = s.legacy()["run"].as_object();
    // Training keeps its tries on purpose: with the run marked done, its button must still be
    // absent. The two glory hits are what the 20 percent at the end is made from.
    run["glory"] = 0, run["frustration"] = 0, run["done"] = true, run["glory_hits"] = 2;
    s.open();
    ASSERT_TRUE(s.button("LegacyKeepOld") && s.button("LegacyKeepNew"));
    EXPECT_FALSE(s.run.find("LegacyTry_training")) << "remaining training tries are not offered";
    EXPECT_FALSE(s.run.find("LegacyAbandon"));
    s.run.tap("LegacyKeepNew");
    s.run.frames(1);
    EXPECT_EQ(s.toast(), "New memory kept.");
    EXPECT_EQ(hl::relic_result_percent(s.run.game().state(), "relic_eye"), 20.0);
}

TEST(HerosLegacyScreen, TheInheritorWindowStartsTheTimerThatTheBarCountsDown) {
    LegacyScreen s;
    // Level 1 needs 100, so 150 is enough for the level-up to be offered.
    s.legacy()["exp"] = 150;
    s.open();
    ASSERT_TRUE(s.button("LegacyLevelUp")) << "the page bar offers the level-up";
    EXPECT_TRUE(s.run.find("LegacyInheritorInfo")->find("RedDot"));
    EXPECT_EQ(s.text("LegacyInheritor"), "Lv.1");
    s.run.tap("LegacyInheritorInfo");
    s.run.frames(20);
    ASSERT_TRUE(s.run.find(heros_legacy_ui::INHERITOR_NAME));
    EXPECT_EQ(s.text("LegacyInheritorLine"), "INHERITOR LV. 1  ·  150 / 100");
    // The page bar and this window use the same button name, so it is looked up again after the
    // window has opened.
    Button *up = s.button("LegacyLevelUp");
    ASSERT_TRUE(up && !up->disabled());
    const Image shot = s.run.shot("heros_legacy_inheritor");
    const Rect2 r = up->global_rect();
    EXPECT_FALSE(
        legacy_near(shot.get_pixel(int(r.position.x + r.size.x * 0.2f), int(r.position.y + r.size.y * 0.5f)),
                    window_kit::CELL_BG));

    s.run.tap("LegacyLevelUp");
    s.run.frames(1);
    EXPECT_EQ(s.toast(), "The Inheritor rises.");
    ASSERT_TRUE(s.run.find(heros_legacy_ui::NAME));
    EXPECT_FALSE(s.button("LegacyLevelUp")) << "no level-up while rising";
    // Only the form is matched, because the time left depends on the clock and on the length of
    // the timer.
    EXPECT_TRUE(std::regex_match(s.text("LegacyLevelTimer"), std::regex("RISING  \\d\\d:\\d\\d:\\d\\d")))
        << s.text("LegacyLevelTimer");

    // While rising, a run's lane buttons are shut.
    s.legacy()["run"] = Dict{{"relic", "relic_cinder"}, {"training", 2}, {"glory", 2},
                             {"frustration", 2},        {"slots", 2},    {"willpower", 2},
                             {"willpower_cap", 2},      {"chance", 50},  {"glory_hits", 0},
                             {"frustration_hits", 0},   {"done", false}};
    // The run was written after the window was built, so it is opened again. Each lane has 2 tries
    // left and the run is not done, which leaves the rising Inheritor as the reason the buttons
    // are shut.
    s.open();
    for (const char *lane : {"training", "glory", "frustration"})
        EXPECT_TRUE(s.button(std::string("LegacyTry_") + lane)->disabled()) << lane;
}

TEST(HerosLegacyScreen, TheHelpNamesTheGateLevelAndGoesBack) {
    LegacyScreen s;
    s.open();
    s.run.tap("HerosLegacyHelp");
    s.run.frames(1);
    ASSERT_TRUE(s.run.find(help_sheet::NAME));
    ASSERT_TRUE(s.run.help_text(1));
    // The sentence carries the gate level as a number, so it must change together with the gate.
    EXPECT_EQ(s.run.help_text(1)->text(),
              "Once every relic reaches level 20, spare copies of one relic buy a legacy run.");
    s.run.back();
    EXPECT_TRUE(s.run.find(heros_legacy_ui::NAME));
}

TEST(HerosLegacyScreen, TheCountdownReadsHoursMinutesAndSeconds) {
    // 3661 seconds are one hour, one minute and one second, which fills each field. 86399 is the
    // last second before a full day. A negative time, as when the end has passed, reads as zero.
    const struct {
        int64_t seconds;
        const char *text;
    } rows[] = {{0, "RISING  00:00:00"},
                {59, "RISING  00:00:59"},
                {3661, "RISING  01:01:01"},
                {86399, "RISING  23:59:59"},
                {-5, "RISING  00:00:00"}};
    for (const auto &row : rows)
        EXPECT_EQ(heros_legacy_ui::rising_text(row.seconds), row.text) << row.seconds;
}

} // namespace
