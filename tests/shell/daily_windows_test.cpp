// The daily check-in and the 7-day path in the running game, headless on the shipped content and a
// manual clock: the check-in's twenty days five to a row with every fifth large, its buttons before
// and after a claim (the advert one reads "Claim x2" for an ad-free owner), the reward sheet of each
// claim (day 7's weapon stays off it), shots probed at the claim buttons at the sizes players use,
// and the community rewards paid only when the player was away long enough.

#include "base/device.h"
#include "base/format.h"
#include "cloud/plugin.h"
#include "engine/containers.h"
#include "engine/tree.h"
#include "engine/widgets.h"
#include "game/game_state.h"
#include "game_run.h"
#include "quests/attendance.h"
#include "rewards/new_path.h"
#include "rewards/share_reward.h"
#include "screens/quests/attendance_ui.h"
#include "screens/rewards/new_path_ui.h"
#include "shell/main_screen.h"
#include "shop/ad_service.h"
#include "support/offer_state.h"
#include "ui/reward_reveal.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace game_run;

namespace {

// 24 x 60 x 60 x 1000 milliseconds. It is a double so that it can be multiplied by a part of a
// day, as the clock below does.
constexpr double DAY_MS = 86'400'000.0;

// The order of the fields matters: run is built from the folder and the clock, so both stand above
// it. They are then made first and destroyed last, and the game does not outlive the clock it
// points to.
struct Daily {
    Scratch data;
    // The half puts the clock at midday, twelve hours from either day boundary. The attendance
    // window's "Reset: 12h left" depends on it, and a step of a few seconds cannot slip into the
    // next day.
    ManualClock clock{19'700.5 * DAY_MS};
    GameRun run;
    Daily() : run(data.str(), DRAVIK_PACK_DIR, nullptr, &clock) { create(run); }
    MainScreen &host() { return run.screen(); }
    GameState &game() { return run.game(); }
    std::string window() { return host().modal_box() ? host().modal_box()->name() : "<none>"; }
    // Reads a label's or a button's text by node name. A missing node, or one of another type,
    // gives a marker with the name in it, so a failed comparison says which node was looked for.
    std::string text(std::string_view name) {
        Node *n = run.find(name);
        if (auto *l = dynamic_cast<Label *>(n))
            return l->text();
        if (auto *b = dynamic_cast<Button *>(n))
            return b->text();
        return "<missing " + std::string(name) + ">";
    }
    // Presses the button object itself and not a point on the screen, so neither its place nor
    // anything lying over it matters. The ASSERT leaves only this helper: the calling test goes on
    // after a missing button.
    void press(std::string_view name) {
        auto *b = run.find<Button>(name);
        ASSERT_TRUE(b) << name;
        // A press and its release make one click. The two frames after it let the game act on the
        // click before the test reads the result.
        b->press();
        b->release();
        run.frames(2);
    }
    RewardRevealSheet *sheet() { return reward_reveal::sheet(host()); }
    // Does nothing when no sheet is showing, so it can be called without a check. The sheet is
    // skipped forward first and then confirmed, and the frames let the window under it settle.
    void close_sheet() {
        if (RewardRevealSheet *s = sheet(); s && s->showing()) {
            s->skip();
            s->_confirm();
            run.frames(2);
        }
    }
    int64_t wallet(const char *id) { return json::whole(json::rec(game().state(), "wallets"), id); }
    // Gives the reward types in the order of the sheet's rows, so comparing the result checks the
    // order too. Without a sheet the list is empty.
    std::vector<std::string> sheet_types() {
        std::vector<std::string> out;
        if (sheet())
            for (const Value &r : sheet()->spec().rewards)
                out.push_back(json::text(r.as_object(), "type"));
        return out;
    }
    // The ember plate of a button, away from its caption.
    Color probe(const Image &shot, std::string_view name) {
        auto *c = run.find(name);
        // EXPECT is used because ASSERT returns without a value and so cannot stand in a function
        // that returns a colour. The default colour is handed back after the failure is noted.
        EXPECT_TRUE(c) << name;
        if (!c)
            return {};
        const Rect2 r = c->global_rect();
        // The rect is in the host's units and the shot in pixels, so each axis gets its own scale.
        // A button at x 100 and 200 wide is probed at 100 + 24 = 124, which is pixel 248 in a shot
        // twice as wide as the host.
        const Vec2 scale{float(shot.width()) / host().size().x, float(shot.height()) / host().size().y};
        return shot.get_pixel(int(std::lround((r.position.x + r.size.x * 0.12f) * scale.x)),
                              int(std::lround((r.position.y + r.size.y * 0.5f) * scale.y)));
    }
};

} // namespace

TEST(AttendanceWindow, TwentyDaysFiveToARowEveryFifthLarge) {
    Daily d;
    attendance_ui::show(d.host());
    d.run.frames(2);
    ASSERT_EQ(d.window(), "Attendance");
    EXPECT_EQ(d.host().modal_title_text()->text(), "ATTENDANCE CHECK");
    auto *grid = d.run.find<GridContainer>("AttendanceGrid");
    ASSERT_TRUE(grid);
    EXPECT_EQ(grid->columns(), 5);
    ASSERT_EQ(grid->child_count(), 20u);
    // Day 1 is an ordinary cell, and its height is the measure that days 5, 10, 15 and 20 must
    // exceed.
    const float small = d.run.find("AttendanceDay1")->size().y;
    for (int day = 1; day <= 20; ++day) {
        SCOPED_TRACE(day);
        auto *cell = d.run.find(fill("AttendanceDay%d", {day}));
        ASSERT_TRUE(cell);
        // The caption is looked up inside the cell, since every cell has one by the same name. A
        // missing caption compares as empty text and fails without a null pointer being read.
        EXPECT_EQ(cell->find("AttendanceDayCaption")
                      ? dynamic_cast<Label *>(cell->find("AttendanceDayCaption"))->text()
                      : "",
                  fill("DAY %d", {day}));
        const float height = cell->size().y;
        if (day % 5 == 0)
            EXPECT_GT(height, small);
        const Rect2 r = cell->global_rect();
        const Rect2 g = grid->global_rect();
        // The first row gives the columns: day 13 has (13 - 1) % 5 + 1 = 3, so its left edge must
        // match day 3's to within half a unit.
        EXPECT_NEAR(r.position.x,
                    d.run.find(fill("AttendanceDay%d", {(day - 1) % 5 + 1}))->global_rect().position.x, 0.5f)
            << "the column of day " << day;
        EXPECT_LE(r.position.x + r.size.x, g.position.x + g.size.x + 0.5f);
        // The game is new and nothing has been claimed, so a check mark on any day would be wrong.
        EXPECT_FALSE(cell->find("AttendanceChecked"));
    }
    EXPECT_EQ(d.text("AttendanceDayAmount"), "13") << "day 1 pays its entry halved, rounded up";
    EXPECT_EQ(d.text("AttendanceResetText"), "Reset: 12h left");
    for (const char *name : {"AttendanceKeys", "AttendanceKeysFree", "AttendanceKeysAd", "Key_diamond",
                             "Key_glow", "Key_violet", "Key_verdigris"})
        EXPECT_TRUE(d.run.find(name)) << name;
    EXPECT_EQ(d.text("AttendanceClaim"), "Claim");
    EXPECT_EQ(d.text("AttendanceClaimAd"), "Watch x2");
    EXPECT_TRUE(d.run.find("AttendanceClaimAd")->find("RedDot"));
}

TEST(AttendanceWindow, AClaimRebuildsAndRevealsWhatItPaid) {
    for (const bool ad_free : {false, true}) {
        SCOPED_TRACE(ad_free ? "ad-free" : "adverts");
        Daily d;
        // The offer is owned before the window is shown, because the button's caption and red dot
        // are read straight after it opens.
        if (ad_free)
            test_support::own_offer(d.game(), "remove_ads");
        attendance_ui::show(d.host());
        d.run.frames(2);
        EXPECT_EQ(d.text("AttendanceClaimAd"), ad_free ? "Claim x2" : "Watch x2");
        EXPECT_EQ(bool(d.run.find("AttendanceClaimAd")->find("RedDot")), !ad_free);
        // The wallet is read before the press and the difference is checked, so whatever a new
        // game starts with does not matter.
        const int64_t diamonds = d.wallet("diamond");
        if (ad_free)
            d.press("AttendanceClaimAd");
        else
            d.press("AttendanceClaim");
        // The double claim pays twice the halved and rounded amount: 2 x 13 = 26.
        EXPECT_EQ(d.wallet("diamond") - diamonds, ad_free ? 26 : 13);
        ASSERT_TRUE(d.sheet() && d.sheet()->showing());
        EXPECT_EQ(d.sheet()->spec().name, "attendance");
        EXPECT_EQ(d.sheet()->spec().outcome, "claimed");
        // The plain claim pays no Grove Candle: its row is left out.
        EXPECT_EQ(d.sheet_types(),
                  ad_free
                      ? (std::vector<std::string>{"diamond", "morvane_quill", "violet_quill", "grove_ticket"})
                      : (std::vector<std::string>{"diamond", "morvane_quill", "violet_quill"}));
        d.close_sheet();
        ASSERT_EQ(d.window(), "Attendance");
        // The button is looked up again because the claim rebuilds the window, and a pointer taken
        // before it could belong to the old one.
        auto *claim = d.run.find<Button>("AttendanceClaim");
        ASSERT_TRUE(claim);
        EXPECT_EQ(claim->text(), "Checked in today");
        EXPECT_TRUE(claim->disabled());
        EXPECT_FALSE(d.run.find("AttendanceClaimAd"));
        EXPECT_TRUE(d.run.find("AttendanceDay1")->find("AttendanceChecked"));
        // The mark must belong to the claimed day alone, so the next day is checked as well.
        EXPECT_FALSE(d.run.find("AttendanceDay2")->find("AttendanceChecked"));
    }
}

TEST(AttendanceWindow, ShotsShowTheClaimButtonsAtThePlayersSizes) {
    Daily d;
    attendance_ui::show(d.host());
    d.run.frames(3);
    const Image shot = d.run.shot("attendance_window");
    const Color plain = d.probe(shot, "AttendanceClaim");
    const Color advert = d.probe(shot, "AttendanceClaimAd");
    // Ember is told by red standing clearly above blue, not by an exact colour, so small changes
    // of shade or lighting do not fail the test.
    EXPECT_GT(advert.r, advert.b + 0.1f) << "the advert button is the ember one";
    EXPECT_GT(advert.a, 0.9f);
    EXPECT_GT(plain.a, 0.9f);
    // Iron is close to grey, where red and blue are nearly equal. The gap is compared with the
    // advert button's: 0.02 against 0.3 would pass, while two plates of the same colour would
    // fail.
    EXPECT_LT(std::abs(plain.r - plain.b), std::abs(advert.r - advert.b))
        << "the plain button is iron: " << plain.r << "," << plain.g << "," << plain.b << " against "
        << advert.r << "," << advert.g << "," << advert.b;
    // Both claim buttons and the last cell of a row must lie within the host's width. The right
    // edge is allowed half a unit for rounding.
    for (const char *name : {"AttendanceClaim", "AttendanceClaimAd", "AttendanceDay20"}) {
        const Rect2 r = d.run.find(name)->global_rect();
        EXPECT_GE(r.position.x, 0);
        EXPECT_LE(r.position.x + r.size.x, d.host().size().x + 0.5f) << name;
    }
}

TEST(NewPathWindow, DaysInOrderAndTheWeaponStaysOnItsPlate) {
    Daily d;
    new_path_ui::show(d.host());
    d.run.frames(2);
    ASSERT_EQ(d.window(), "NewPath");
    EXPECT_EQ(d.host().modal_title_text()->text(), "7-DAY PATH");
    for (const char *name : {"NewPathWell", "NewPathDay7Plate"})
        EXPECT_TRUE(d.run.find(name)) << name;
    for (int day = 1; day <= 7; ++day)
        EXPECT_TRUE(d.run.find(fill("NewPathDay_%d", {day}))) << day;
    EXPECT_TRUE(d.run.find("NewPathDay7Plate")->find("NewPathWeapon"));
    const Image shot = d.run.shot("new_path_window");
    const Color c = d.probe(shot, "NewPathClaim");
    EXPECT_GT(c.r, c.b + 0.1f) << "an ember Claim";

    // Each pass claims one day, checks the window, moves the clock and opens the window again. The
    // passes build on each other, so a claim that fails on one day upsets the days after it.
    for (int day = 1; day <= 7; ++day) {
        SCOPED_TRACE(day);
        d.press("NewPathClaim");
        ASSERT_TRUE(d.sheet() && d.sheet()->showing());
        EXPECT_EQ(d.sheet()->spec().name, "new_path");
        // Day 7 also grants a weapon, but the sheet must list the diamonds alone.
        if (day == 7)
            EXPECT_EQ(d.sheet_types(), std::vector<std::string>{"diamond"})
                << "the weapon is shown on the plate";
        d.close_sheet();
        auto *button = d.run.find<Button>("NewPathClaim");
        ASSERT_TRUE(button);
        EXPECT_TRUE(button->disabled());
        EXPECT_EQ(button->text(), day < 7 ? "Come back tomorrow." : "This path is complete.");
        EXPECT_TRUE(d.run.find(fill("NewPathDay_%d", {day}))->find("NewPathChecked"));
        // A whole day keeps the clock at midday and moves the calendar on by exactly one day. It
        // comes before show() so that the window is built for the new day, with its Claim button
        // live again.
        d.clock.advance_ms(DAY_MS);
        new_path_ui::show(d.host());
        d.run.frames(2);
    }
    // The same rule checked without the window: the rows of day 7 go in, and only the 3000
    // diamonds come out for the sheet.
    EXPECT_EQ(new_path_ui::reveal_rows(new_path::rows(7)),
              (List{Dict{{"type", "diamond"}, {"amount", 3000.0}}}));
}

TEST(CommunityLinks, AShareCountsOnlyAfterFourSecondsAway) {
    struct Case {
        double away_ms;
        bool paid;
    } cases[] = {{3999, false}, {4000, true}};
    // The two times lie on either side of the limit: 3999 ms pays nothing, and 4000 ms already
    // counts. Each pass has its own game, so an earlier claim cannot affect the next.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.away_ms);
        Daily d;
        PluginRegistry plugins;
        plugins.add(ScriptedPlugin::with_preset());
        // The tree is given a pointer to a local registry. The registry is destroyed before d,
        // being declared after it, so the pointer is taken back at the end of the pass.
        d.run.app().tree().set_service<PluginRegistry>(&plugins);
        const int64_t diamonds = d.wallet("diamond");
        d.host()._share_game_link();
        d.run.frames(2);
        // The order is the point here: the share starts, the app pauses, time passes, the app
        // resumes. The clock moves between the two notices, so the step is exactly the time spent
        // away.
        d.run.app().tree().notify(Notice::AppPaused);
        d.run.frames(1);
        d.clock.advance_ms(c.away_ms);
        d.run.app().tree().notify(Notice::AppResumed);
        d.run.frames(3);
        EXPECT_EQ(share_reward::claimed(d.game().state()), c.paid);
        EXPECT_EQ(d.wallet("diamond") - diamonds, c.paid ? 5000 : 0);
        if (c.paid) {
            ASSERT_TRUE(d.sheet() && d.sheet()->showing());
            EXPECT_EQ(d.sheet()->spec().name, "share_reward");
            ASSERT_EQ(d.sheet()->spec().rewards.size(), 1u);
            EXPECT_EQ(json::num(d.sheet()->spec().rewards[0].as_object(), "amount"), 5000.0);
        } else {
            EXPECT_FALSE(d.sheet() && d.sheet()->showing());
        }
        d.run.app().tree().set_service<PluginRegistry>(nullptr);
    }
}

TEST(CommunityLinks, WithoutAShareSheetTheStoreLinkIsCopiedAndNothingPaid) {
    Daily d;
    // With no plugin registry there is nothing to open a share sheet with, which leads the same
    // call to the clipboard instead.
    d.run.app().tree().set_service<PluginRegistry>(nullptr);
    const int64_t diamonds = d.wallet("diamond");
    d.host()._share_game_link();
    d.run.frames(1);
    ASSERT_TRUE(d.host().toast());
    EXPECT_EQ(d.host().toast()->tooltip, "Store link copied. Paste it to share.");
    Device *device = d.host().services().device;
    ASSERT_TRUE(device);
    EXPECT_NE(device->clipboard_text().find("utm_source=player_share"), std::string::npos)
        << device->clipboard_text();
    // Ten seconds is well past the four that a real share needs, yet the resume must pay nothing,
    // because no share was opened.
    d.clock.advance_ms(10'000);
    d.run.app().tree().notify(Notice::AppResumed);
    d.run.frames(2);
    EXPECT_EQ(d.wallet("diamond"), diamonds);
    EXPECT_FALSE(share_reward::claimed(d.game().state()));
}

TEST(OfflineWindow, TheAdvertBonusPaysOneHundredThirtyPercent) {
    for (const bool ad_free : {false, true}) {
        SCOPED_TRACE(ad_free ? "ad-free" : "adverts");
        Daily d;
        if (ad_free)
            test_support::own_offer(d.game(), "remove_ads");
        // The pending reward is written into the state by hand, so the amount is known and no time
        // has to pass offline. It must be there before the window is shown.
        d.game().state()["offline_pending"] = Dict{{"gold", 1000.0}, {"dice", 3}};
        d.host()._show_offline();
        d.run.frames(1);
        EXPECT_EQ(d.text("OfflineBonus"), ad_free ? "Claim x2" : "Watch x2");
        const double gold = json::num(d.game().state(), "gold");
        d.press("OfflineBonus");
        d.run.frames(2);
        // The pending 1000 gold is paid as 1000 x 1.3 = 1300 in both cases, base amount included.
        EXPECT_DOUBLE_EQ(json::num(d.game().state(), "gold") - gold, 1300.0);
        // The pending record must be emptied by the payment, or the same reward could be collected
        // again.
        EXPECT_TRUE(json::rec(d.game().state(), "offline_pending").empty());
    }
}
