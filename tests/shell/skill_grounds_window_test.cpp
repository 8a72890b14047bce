// The refinement grounds window in the running game on a hand-driven clock, headless: reached from
// the skills page heading, its shut and open slots, the pick window, the time and reward lines
// following what is placed, a run counted down by the window's one-second timer, and collecting into
// the result window.

#include "artgen_actors.h"
#include "base/clock.h"
#include "base/format.h"
#include "combat/catalogue_skill_runtime.h"
#include "engine/containers.h"
#include "engine/timer.h"
#include "engine/widgets.h"
#include "game/game_state.h"
#include "game_run.h"
#include "screens/skills/skill_grounds_ui.h"
#include "skills/skill_mods.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

using namespace game_run;
namespace grounds = skill_grounds_ui;

// A started game on a hand-driven clock that knows one attack skill at the grounds' level.
struct Grounds {
    // Members are built in the order declared and destroyed in reverse. The run is handed the data
    // folder's path and a pointer to the clock, so both must stay declared above it.
    Scratch data;
    ManualClock clock;
    GameRun run{data.str(), DRAVIK_PACK_DIR, nullptr, &clock};
    std::string attack;

    // Takes the first damage row of the catalogue and sets its rank to exactly the level the
    // grounds' content asks for, so each test has one skill that can be placed.
    Grounds() {
        create(run);
        for (const auto &row : catalogue_skill_runtime::catalogue(game()).rows)
            if (row.effect == catalogue_skill_runtime::Effect::Damage) {
                attack = row.id;
                break;
            }
        // An ASSERT cannot be used in a constructor because it returns. With no damage skill the
        // failure is recorded and the test runs on with an empty id.
        EXPECT_FALSE(attack.empty());
        game().state().rec_mut("skill_ranks")[attack] = skill_mods::content(game()).skill_level;
    }
    GameState &game() { return run.game(); }
    void open() {
        grounds::show(run.screen());
        run.frames(2);
    }
    // A missing label reads as an empty string, so a comparison with the expected text fails
    // cleanly instead of following a null pointer.
    std::string text(std::string_view name) {
        auto *l = run.find<Label>(name);
        return l ? l->text() : std::string();
    }
    std::string toast() {
        Label *t = run.screen().toast();
        return t && t->is_visible() ? t->text() : std::string();
    }
    // Emits the button's signal directly, so the press does not depend on where the button lies on
    // the screen. A missing button ends only this helper; the calling test carries on.
    void press(std::string_view name) {
        auto *b = run.find<Button>(name);
        ASSERT_TRUE(b) << name;
        b->pressed.emit();
        run.frames(1);
    }
    // One second of the hand-driven clock and of the window's timer.
    void second() {
        // The clock moves before the timer, so a tick that reads the time already sees the new
        // second. Advancing the timer by hand spares running a second's worth of frames.
        clock.advance_ms(1000);
        auto *timer = run.find<Timer>("GroundsTimer");
        ASSERT_TRUE(timer);
        timer->advance(1.0);
        run.frames(1);
    }
};

TEST(SkillGroundsWindow, TheSkillsHeadingOpensTheGroundsOverADrawnYard) {
    Grounds g;
    g.run.screen().clear_page_signature();
    g.run.tap("Nav_SKILLS");
    g.run.frames(3);
    g.run.tap("SkillsRefine");
    g.run.frames(2);
    ASSERT_TRUE(g.run.find(grounds::NAME));
    ASSERT_TRUE(g.run.screen().modal_title_text());
    EXPECT_EQ(g.run.screen().modal_title_text()->text(), grounds::TITLE);
    EXPECT_EQ(g.text("GroundsTime"), "Skill Refinement Time : 00:00") << "nothing placed yet";
    // Without the hall picture the figures stand on a drawn floor band at the yard's foot.
    auto *yard = g.run.find("GroundsYard");
    ASSERT_TRUE(yard);
    const Rect2 r = yard->global_rect();
    ASSERT_GE(r.size.y, grounds::YARD_HEIGHT);
    const Image shot = g.run.shot("skill_grounds_window");
    ASSERT_GT(shot.width(), 0);
    // The sample lies at 95 % of the yard's height, below the ground line at 90 % and midway
    // across, clear of both figures. The tolerance of 0.06 is about 15 steps of 255 in each
    // channel.
    const Color floor =
        shot.get_pixel(int(r.position.x + r.size.x * 0.5f), int(r.position.y + r.size.y * 0.95f));
    EXPECT_NEAR(floor.r, 0x3a / 255.0f, 0.06f);
    EXPECT_NEAR(floor.g, 0x2c / 255.0f, 0.06f);
    EXPECT_NEAR(floor.b, 0x1c / 255.0f, 0.06f);

    // The hero at 30 % of the yard and the drill dummy at 70 %, standing on the ground line, and
    // nothing but the wall between them.
    auto *layer = g.run.find<Control>("GroundsYardLayer");
    ASSERT_TRUE(layer);
    EXPECT_EQ(layer->get_meta("hero_figure").as_string(), "body") << "the hero as the fight dresses it";
    const float ground = r.position.y + r.size.y * 0.9f;
    // The figure height is 42 % of the yard, held between 110 and 230: a yard 400 high gives 168,
    // one 200 high gives 110 instead of 84, one 600 high gives 230 instead of 252.
    const float height = std::clamp(r.size.y * 0.42f, 110.0f, 230.0f);
    auto near = [](Color a, Color b, float d) {
        return std::abs(a.r - b.r) < d && std::abs(a.g - b.g) < d && std::abs(a.b - b.b) < d;
    };
    const Color wall = Color::bytes(0x1c, 0x15, 0x10);
    struct Count {
        int figure = 0, mark = 0;
    };
    // Counts over a column 100 pixels wide centred on the given share of the yard. In a yard 600
    // wide starting at x = 0, a share of 0.3 covers x from 130 to 229.
    auto count = [&](float share) {
        Count c;
        const int x0 = int(r.position.x + r.size.x * share) - 50;
        // The rows stop just above the ground line. The floor's red differs from the wall's by
        // 0x3a - 0x1c = 30 steps, about 0.12, so floor pixels would pass the 0.08 limit and be
        // counted as figure.
        for (int y = int(ground - height); y < int(ground) - 1; ++y)
            for (int x = x0; x < x0 + 100; ++x) {
                const Color at = shot.get_pixel(x, y);
                c.figure += !near(at, wall, 0.08f);
                c.mark += near(at, artgen_actors::DUMMY_MARK, 0.08f);
            }
        return c;
    };
    EXPECT_GT(count(0.3f).figure, 400) << "the hero";
    const Count dummy = count(0.7f);
    EXPECT_GT(dummy.figure, 400) << "the dummy";
    EXPECT_GT(dummy.mark, 8) << "the dummy's red mark";
    // Zero is strict: a single pixel off the wall colour within 50 pixels of the middle fails, so
    // neither figure may reach in there.
    EXPECT_EQ(count(0.5f).figure, 0);
}

TEST(SkillGroundsWindow, AShutSlotNamesItsSkillLoreAndAnOpenOneTakesAPick) {
    Grounds g;
    g.open();
    // Slots are numbered from 0, so the count of open slots is also the index of the first shut
    // one. With 2 open, slots 0 and 1 take skills and slot 2 is shut, its lore level read from
    // entry 2 of the content. The two checks below make sure that there is a slot of each kind.
    const int64_t open = skill_mods::grounds_slots_open(g.game());
    ASSERT_GE(open, 1);
    ASSERT_LT(open, 5);
    const int64_t lore = int64_t(skill_mods::content(g.game()).slot_proficiency.at(size_t(open)));
    g.press("GroundsSlot" + std::to_string(open));
    EXPECT_EQ(g.toast(), fill("Opens at Skill Lore Lv.%d", {lore}));

    // "+" opens the pick window, which lists the learned attack skill.
    g.press("GroundsSlot0");
    ASSERT_TRUE(g.run.find(grounds::PICK_NAME));
    g.press("GroundsPick_" + g.attack);
    ASSERT_TRUE(g.run.find(grounds::NAME));
    EXPECT_EQ(grounds::picked(g.run.screen()), std::vector<std::string>{g.attack});
    // The expected time comes from the same rule the game uses, so a change of the content's
    // durations does not break the test.
    const int64_t seconds = skill_mods::grounds_seconds(g.game(), {g.attack});
    EXPECT_EQ(g.text("GroundsTime"), "Skill Refinement Time : " + grounds::clock_text(seconds));
    EXPECT_TRUE(g.run.find("GroundsReward_" + g.attack));
    // Tapping the placed skill takes it out again.
    g.press("GroundsSlot0");
    EXPECT_TRUE(grounds::picked(g.run.screen()).empty());
}

TEST(SkillGroundsWindow, ASkillNoLongerLearnedLeavesTheSlots) {
    Grounds g;
    // The skill is placed while still learned and forgotten before the window opens, so showing
    // the window has to drop the stale pick.
    grounds::set_picked(g.run.screen(), {g.attack});
    g.game().state().rec_mut("skill_ranks").erase(g.attack);
    g.open();
    EXPECT_TRUE(grounds::picked(g.run.screen()).empty());
}

TEST(SkillGroundsWindow, NothingPlacedIsRefusedAndTheWindowComesBack) {
    Grounds g;
    g.open();
    EXPECT_EQ(g.text("GroundsRunsPlate"), fill("(0/%d)", {skill_mods::content(g.game()).daily}));
    g.press("GroundsAction");
    EXPECT_EQ(g.toast(), "Place skills in the open slots.");
    EXPECT_TRUE(g.run.find(grounds::NAME));
}

TEST(SkillGroundsWindow, ARunCountsDownEachSecondThenCollectsIntoTheResult) {
    Grounds g;
    // Placed before the window opens, so it is built with a skill in its slot and its action is
    // ready at once.
    grounds::set_picked(g.run.screen(), {g.attack});
    g.open();
    auto *action = g.run.find<Button>("GroundsAction");
    ASSERT_TRUE(action);
    EXPECT_TRUE(action->get_meta("ready").as_bool());
    EXPECT_TRUE(action->find("RedDot"));
    g.press("GroundsAction");
    EXPECT_EQ(g.toast(), "Refinement begins.");
    const int64_t length = skill_mods::grounds_seconds(g.game(), {g.attack});
    // The test needs one ordinary tick, a jump and a separate last tick, so a run of two seconds
    // or less would leave no room for them.
    ASSERT_GT(length, 2);
    auto *bar = g.run.find<ProgressBar>("GroundsBar");
    ASSERT_TRUE(bar);
    EXPECT_DOUBLE_EQ(bar->value(), 0.0);
    // The bar found above is read again after this tick, so an ordinary tick has to update it in
    // place. Its value is seconds elapsed, while the text shows seconds left.
    g.second();
    EXPECT_DOUBLE_EQ(bar->value(), 1.0);
    EXPECT_EQ(g.text("GroundsTime"), "Skill Refinement Time : " + grounds::clock_text(length - 1));

    // The last second rebuilds the window with "Collect".
    g.clock.advance_ms(double(length - 2) * 1000);
    g.second();
    // The button is looked up anew because the rebuild replaces the one found earlier.
    auto *collect = g.run.find<Button>("GroundsAction");
    ASSERT_TRUE(collect);
    EXPECT_EQ(collect->text(), "Collect");
    const int64_t before = skill_mods::stones(g.game().state(), g.attack);
    g.press("GroundsAction");
    ASSERT_TRUE(g.run.find(grounds::RESULT_NAME));
    EXPECT_EQ(g.run.screen().modal_title_text()->text(), "SKILL REFINEMENT RESULT");
    EXPECT_GT(skill_mods::stones(g.game().state(), g.attack), before);
    g.press("GroundsConfirm");
    ASSERT_TRUE(g.run.find(grounds::NAME));
    EXPECT_EQ(grounds::picked(g.run.screen()), std::vector<std::string>{g.attack}) << "placed again";
}

TEST(SkillGroundsWindow, TheTimerGoesWithTheWindow) {
    Grounds g;
    grounds::set_picked(g.run.screen(), {g.attack});
    g.open();
    g.press("GroundsAction");
    // Finding the timer while the run is under way gives the later check its meaning: its absence
    // then comes from closing the window.
    ASSERT_TRUE(g.run.find<Timer>("GroundsTimer"));
    g.run.screen()._close_modal();
    g.run.frames(2);
    EXPECT_FALSE(g.run.find<Timer>("GroundsTimer"));
}

TEST(SkillGroundsClock, MinutesBelowAnHourThenHours) {
    struct Case {
        int64_t seconds;
        // 3599 is the last value without hours and 3600 the first with them. 37230 is 10 × 3600 +
        // 20 × 60 + 30. Hours are not padded, minutes and seconds are, and a negative time shows
        // as zero.
        const char *shown;
    } cases[] = {{0, "00:00"},      {65, "01:05"},       {3599, "59:59"},
                 {3600, "1:00:00"}, {37230, "10:20:30"}, {-5, "00:00"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.shown);
        EXPECT_EQ(grounds::clock_text(c.seconds), c.shown);
    }
}

} // namespace
