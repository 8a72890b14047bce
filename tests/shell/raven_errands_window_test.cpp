// The raven errands in the running game, headless on the shipped content and a manual clock: the HUD
// errand button shows on the battle route once an errand opens (and starts and saves its timer), a tap
// opens the errand window, shot and probed for its clock plate, portrait frame and reward well;
// "Battle" starts the fight in the chronicle player, and a QUIT after a win still pays; the expired and
// the done windows are shot too.

#include "combat/combat_state.h"
#include "engine/containers.h"
#include "engine/widgets.h"
#include "game/game_state.h"
#include "game_run.h"
#include "quests/attendance.h"
#include "screens/trials/errand_button.h"
#include "screens/trials/morvane_chronicle_player.h"
#include "screens/trials/raven_errands_ui.h"
#include "shell/main_screen.h"
#include "trials/chronicle_trial.h"
#include "trials/raven_errands.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using namespace game_run;
namespace re = raven_errands;
namespace ui = raven_errands_ui;

namespace {

// `data` and `clock` stand before `run`, which is given both, so they are built first and
// destroyed last. The clock starts at a fixed time, so timers and days do not depend on the
// machine running the test.
struct Errands {
    Scratch data;
    ManualClock clock{1'700'000'000'000.0};
    GameRun run{data.str(), DRAVIK_PACK_DIR, nullptr, &clock};

    // The day's check-in taken: its prompt would open a window over the field once an errand's stage
    // is reached.
    Errands() {
        create(run);
        attendance::claim(game());
    }
    MainScreen &host() { return run.screen(); }
    GameState &game() { return run.game(); }
    std::string window() { return host().modal_box() ? host().modal_box()->name() : "<none>"; }
    // A missing label answers with its own name, so a failed comparison says which label was not
    // found.
    std::string text(std::string_view name) {
        auto *l = run.find<Label>(name);
        return l ? l->text() : "<missing " + std::string(name) + ">";
    }
    // The first errand's stage reached.
    void open_first() { game().state()["highest_stage"] = re::errand(re::doc(game()), 1)->stage; }
    // Reads the shot at the screen point itself, rounded to the nearest pixel and without a scale,
    // so it needs a shot in which one pixel is one screen unit.
    Color colour_at(const Image &shot, Vec2 at) {
        return shot.get_pixel(int(std::lround(at.x)), int(std::lround(at.y)));
    }
};

float errand_difference(Color a, Color b) {
    return std::fabs(a.r - b.r) + std::fabs(a.g - b.g) + std::fabs(a.b - b.b);
}

} // namespace

TEST(RavenErrandsWindow, TheClockShowsWholeHoursPastADay) {
    // Hours are not folded into days: 90061 seconds are 25 x 3600 + 61, so "25 : 01 : 01". Two
    // digits are the least width and not a limit, as 100 hours show, and a time below zero reads
    // as zero.
    const struct {
        int64_t seconds;
        const char *text;
    } rows[] = {
        {0, "00 : 00 : 00"},     {59, "00 : 00 : 59"},   {61, "00 : 01 : 01"},
        {3599, "00 : 59 : 59"},  {3600, "01 : 00 : 00"}, {86399, "23 : 59 : 59"},
        {90061, "25 : 01 : 01"}, {-5, "00 : 00 : 00"},   {360000, "100 : 00 : 00"},
    };
    for (const auto &r : rows)
        EXPECT_EQ(ui::clock(r.seconds), r.text) << r.seconds;
}

TEST(RavenErrandsWindow, TheButtonOpensTheWindowAndBattleStartsTheFight) {
    Errands e;
    e.run.frames(3);
    // The button is in the tree even while the errand is locked, merely hidden. That is why the
    // same pointer can be checked again after the stage is reached.
    auto *button = e.run.find<ErrandButton>(ErrandButton::NODE_NAME);
    ASSERT_TRUE(button);
    EXPECT_FALSE(button->is_visible_in_tree()) << "a locked errand shows no button";
    e.open_first();
    // Reaching the stage only changes the state. It takes frames for the button's poll to notice
    // it, show the button and write the end time read below.
    e.run.frames(75);
    ASSERT_EQ(e.host().page_index(), HostRoutes::ROUTE_BATTLE);
    EXPECT_TRUE(button->is_visible_in_tree());
    EXPECT_TRUE(button->dot_shown());
    const int64_t until = json::whole(re::view(e.game().state()), "until");
    EXPECT_GT(until, 0) << "the button's poll started the timer";

    e.run.tap(ErrandButton::NODE_NAME);
    e.run.frames(2);
    ASSERT_EQ(e.window(), ui::NAME);
    EXPECT_EQ(e.host().modal_title_text()->text(), "RAVEN'S ERRAND 1");
    EXPECT_FALSE(button->is_visible_in_tree()) << "the window covers the battle area";
    const re::Errand &first = *re::errand(re::doc(e.game()), 1);
    EXPECT_EQ(e.text("ErrandWords"), first.line);
    EXPECT_EQ(e.text("ErrandClock"),
              ui::clock(re::seconds_left(re::doc(e.game()), e.game().state(), re::now(e.game()))));
    const Image shot = e.run.shot("raven_errand_active");
    ASSERT_GT(shot.width(), 0);
    for (const char *part : {"ErrandClockPlate", "ErrandPortrait", "ErrandRewardWell", "ErrandReward"}) {
        SCOPED_TRACE(part);
        auto *c = e.run.find(part);
        ASSERT_TRUE(c);
        EXPECT_TRUE(c->is_visible_in_tree());
        EXPECT_GT(c->global_rect().size.x, 0);
    }
    EXPECT_EQ(e.run.find("ErrandBossTag") != nullptr, !first.boss.empty());
    // The plate's own fill beside the digits, and a picture in the portrait frame.
    const Rect2 plate = e.run.find("ErrandClockPlate")->global_rect();
    // Takes a point 6 units in from the plate's left edge at half its height, clear of the digits,
    // and allows a small difference from the expected fill.
    EXPECT_LT(
        errand_difference(e.colour_at(shot, {plate.position.x + 6, plate.position.y + plate.size.y * 0.5f}),
                          Color::bytes(0x1c, 0x15, 0x10)),
        0.1f);
    const Rect2 portrait = e.run.find("ErrandPortrait")->global_rect();
    const Color centre = e.colour_at(shot, portrait.position + portrait.size * 0.5f);
    const Color corner = e.colour_at(shot, portrait.position + Vec2{1, 1});
    EXPECT_GT(errand_difference(centre, corner), 0.05f) << "the portrait holds a picture";

    // The clock is rewritten each second.
    const std::string before = e.text("ErrandClock");
    // Three seconds are enough to change the digits, and the frames after them give the window
    // time to rewrite its label.
    e.clock.advance_seconds(3);
    e.run.frames(65);
    EXPECT_NE(e.text("ErrandClock"), before);

    e.run.tap("ErrandBattle");
    e.run.frames(3);
    auto *player = e.run.find<ChroniclePlayer>(morvane_chronicle_player::NODE);
    ASSERT_TRUE(player);
    EXPECT_TRUE(player->errand());
    ASSERT_TRUE(player->trial()) << "the errand has no lines: the fight starts at once";
    EXPECT_EQ(player->errand_window().n, 1);
    // The token ties the running fight to the errand: the state and the player must hold the same
    // one. The quit that follows comes before a win, so the errand's number stays at 1.
    EXPECT_EQ(json::text(re::view(e.game().state()), "battle"), player->errand_window().token);
    player->_quit();
    e.run.frames(3);
    EXPECT_EQ(json::whole(re::view(e.game().state()), "n"), 1) << "a quit pays nothing";
}

TEST(RavenErrandsWindow, TheExpiredAndTheDoneWindows) {
    Errands e;
    e.open_first();
    e.run.frames(75);
    // One second past the errand's whole time. The frames before this are needed, since the timer
    // starts with the button's poll and not with the stage.
    e.clock.advance_seconds(re::errand(re::doc(e.game()), 1)->minutes * 60.0 + 1);
    ui::show(e.host());
    e.run.frames(2);
    ASSERT_EQ(e.window(), ui::NAME);
    EXPECT_EQ(e.text("ErrandWords"), "Recharge your time and continue!");
    EXPECT_EQ(e.text("ErrandClock"), "00 : 00 : 00");
    EXPECT_GT(e.run.find<Label>("ErrandClock")->theme_color("font_color").r, 0.8f) << "red zeros";
    EXPECT_FALSE(e.run.find("ErrandBattle"));
    auto *recharge = e.run.find<Button>("ErrandRecharge");
    ASSERT_TRUE(recharge);
    EXPECT_TRUE(recharge->disabled()) << "a new hero has no Diamonds for it";
    EXPECT_TRUE(e.run.shot("raven_errand_expired").width() > 0);
    // With the price in hand the confirmation buys a fresh window and reopens the errand.
    json::rec_mut(e.game().state(), "wallets")["diamond"] = re::doc(e.game()).recharge_diamonds;
    ui::show(e.host());
    e.run.frames(2);
    e.run.tap("ErrandRecharge");
    e.run.frames(2);
    ASSERT_EQ(e.window(), "ErrandRechargeConfirm");
    e.run.tap("ErrandRechargeOk");
    e.run.frames(2);
    EXPECT_EQ(e.window(), ui::NAME);
    EXPECT_TRUE(e.run.find("ErrandBattle"));
    EXPECT_EQ(json::whole(json::rec(e.game().state(), "wallets"), "diamond"), 0);

    // Writes a record whose errand number lies past the last errand, which is what makes the
    // window show its closing words, with no number in the title and no clock.
    e.game().state()[re::KEY] = Dict{{"version", 1}, {"revision", 3}, {"n", 31}, {"until", 0}, {"arrive", 0}};
    e.host()._close_modal();
    e.clock.advance_seconds(61);
    ui::show(e.host());
    e.run.frames(2);
    ASSERT_EQ(e.window(), ui::NAME);
    EXPECT_EQ(e.host().modal_title_text()->text(), "RAVEN'S ERRAND");
    EXPECT_EQ(e.text("ErrandWords"), "Every errand is answered. Rest, bearer.");
    EXPECT_FALSE(e.run.find("ErrandClock"));
    EXPECT_TRUE(e.run.shot("raven_errand_done").width() > 0);
}

TEST(RavenErrandsWindow, AQuitAfterTheWinStillPaysTheErrand) {
    Errands e;
    e.open_first();
    e.run.frames(3);
    ChroniclePlayer *player = ChroniclePlayer::play_errand(e.host());
    ASSERT_TRUE(player);
    e.run.frames(2);
    ChronicleTrial *trial = player->trial();
    ASSERT_TRUE(trial);
    // The hero is healed and the foes are emptied before each tick, so the hero cannot wear down
    // and newly arrived foes fall as well. The limit of 4000 ticks of 1/30 second, about 133
    // seconds of fight, makes a trial that never ends fail at the ASSERT instead of hanging.
    for (int i = 0; i < 4000 && trial->terminal_result().empty(); ++i) {
        trial->combat().hero_hp = trial->combat().hero_max_hp;
        for (Enemy &foe : trial->combat().enemies)
            foe.hp = 0.0;
        trial->tick(1.0 / 30.0);
    }
    ASSERT_EQ(trial->terminal_result(), "won");
    const re::Errand &first = *re::errand(re::doc(e.game()), 1);
    // Read after the win but before the quit, so the rise checked below must come from the quit
    // itself. A reward paid already at the win would be in `held`, and the sum would not match.
    const int64_t held = json::whole(json::rec(e.game().state(), "wallets"), first.reward.c_str());
    player->_quit();
    e.run.frames(3);
    EXPECT_EQ(json::whole(re::view(e.game().state()), "n"), 2);
    // The wallet is not checked for an oath_sigil reward; for that one the step to errand 2 is the
    // only proof here.
    if (first.reward != "oath_sigil")
        EXPECT_EQ(json::whole(json::rec(e.game().state(), "wallets"), first.reward.c_str()),
                  held + first.amount);
}
