// The guide tracker: its text fitting over the fake font's exact metrics (9 px a letter at 18 px,
// 8.5 at 17, 8 at 16), the glow's steps and looks, and the card on the real game screen, headless:
// shown on the battle page with the first task, redrawn only when what it shows changes, hidden
// while the drawer is open, a window is up or the arena is short, a tap on an unfinished task going
// where it is done and a tap on a finished one claiming it; a shot of the glowing card is probed.

#include "engine/containers.h"
#include "engine/font.h"
#include "engine/image.h"
#include "game/game_state.h"
#include "game/growth_rules.h"
#include "game_run.h"
#include "quests/guide_quests.h"
#include "screens/quests/guide_tracker.h"
#include "shell/main_screen.h"
#include "sized_run.h"
#include "ui/hud_gate.h"
#include "ui/mobile_touch_targets.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>

using namespace game_run;
namespace gt = guide_tracker;
namespace gq = guide_quests;

namespace {

// The library comes first because members are built in order and the font is loaded from it.
struct FakeFont {
    std::shared_ptr<FontLibrary> library = FontLibrary::create(std::make_unique<FakeFontBackend>());
    FontRef font = library->load("assets/fonts/Body.ttf");
};

// A whole game on a scratch folder and a manual clock. The run is given the folder's path and the
// clock's address, so both must be declared before it: they are then built earlier and destroyed
// later.
struct TrackerRun {
    Scratch data;
    ManualClock clock{1'700'000'000'000.0};
    GameRun run{data.str(), DRAVIK_PACK_DIR, nullptr, &clock};
    TrackerRun() {
        create(run);
        // Past the first refresh and placement.
        run.frames(3);
    }
    GuideTracker *tracker() { return run.find<GuideTracker>(GuideTracker::NODE_NAME); }
    GameState &game() { return run.game(); }
    std::string text(std::string_view name) {
        // A node that is missing or is no label gives a marker text, so a failed comparison names
        // the label instead of crashing on null. The tracker itself must exist.
        auto *l = dynamic_cast<Label *>(tracker()->find(name));
        return l ? l->text() : "<missing " + std::string(name) + ">";
    }
    // The chain at `step`, its base taken as a claim would.
    void at_step(int64_t step) {
        // The record is edited as a copy and written back whole, so step and base change together
        // as far as the tracker can see.
        Dict record = gq::view(game().state());
        record["step"] = step;
        const std::string kind = gq::step_def(gq::doc(game()), step).kind;
        // Kill and skill counters run on through the whole game, so their present value becomes
        // the base: with 12 kills counted, the task starts from 12. The other kinds get a base of
        // 0.
        record["base"] = kind == "kill" || kind == "use_skill" ? gq::counter(game().state(), kind) : 0;
        game().state()[gq::KEY] = record;
        // Long enough for the tracker's next poll to pick up the new state; the tests below wait
        // the same 25 frames after changing the state by hand.
        run.frames(25);
    }
    // Sends a real press and release to the middle of the card, so it works only while the card is
    // shown and nothing covers that point.
    void tap() {
        const Rect2 r = tracker()->global_rect();
        run.input().pointer_down(r.position + r.size * 0.5f);
        run.input().pointer_up(r.position + r.size * 0.5f);
        run.frames(1);
    }
    int64_t diamonds() { return json::whole(json::rec(game().state(), "wallets"), "diamond"); }
};

} // namespace

TEST(GuideTrackerText, FitsOnOneLineOrBalancesTwoOrFallsBackToThree) {
    FakeFont f;
    ASSERT_TRUE(f.font);
    struct Case {
        const char *what;
        const char *text;
        int px;
        const char *shown;
        // This is the number of lines the label is allowed, not the number the text takes: the
        // one-line case still has 2, and the longest text needs four but gets 3.
        int lines;
    } cases[] = {
        {"one line at 18 px stays as it is", "Defeat 10 enemies", 18, "Defeat 10 enemies", 2},
        {"too wide: broken where the wider line is narrowest", "Spend 3 growth points on Strength", 18,
         "Spend 3 growth\npoints on Strength", 2},
        {"a tie goes to the leftmost space", "aaaa bbbb cccc dddd eeee", 18, "aaaa bbbb\ncccc dddd eeee", 2},
        {"no space fits at 18 but one does at 17", "aaaaaaaaaaaaaaaaaaaa bbbbbbbbbbbbbbbbbbbbb", 17,
         "aaaaaaaaaaaaaaaaaaaa\nbbbbbbbbbbbbbbbbbbbbb", 2},
        {"three lines even at 16: unbalanced, three lines",
         "Finish every single one of the seventy long adventure runs today", 16,
         "Finish every single one of the seventy long adventure runs today", 3},
    };
    // The wrapped cases can be checked by letters, as each is 9 px at 18 px. "Spend 3 growth" and
    // "points on Strength" have 14 and 18, and breaking one word later gives 21 and 11, which is
    // wider. In the tie, breaking after the second or the third word leaves 14 letters on the
    // wider line, so the earlier space wins.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const gt::Fit fit = gt::fit(f.font.get(), c.text);
        EXPECT_EQ(fit.px, c.px);
        EXPECT_EQ(fit.text, c.shown);
        EXPECT_EQ(fit.lines, c.lines);
    }
    // The text is 64 characters, or 512 px at 8 px each, and wrapping at words spreads that over
    // four lines. This is why the fit above falls back to its last choice.
    EXPECT_EQ(
        gt::text_lines(f.font.get(), "Finish every single one of the seventy long adventure runs today", 16),
        4);
    EXPECT_EQ(gt::text_lines(nullptr, "anything at all", 18), 1) << "without a font";
    // With no space to break at, the text comes back unchanged although it is too wide.
    EXPECT_EQ(gt::balance(f.font.get(), "Unsplittablewordthatistoolong", 18),
              "Unsplittablewordthatistoolong");

    // Three 16 px lines in a 40 px room pack tighter; two that fit keep the theme's spacing.
    EXPECT_EQ(gt::packed_spacing(3, 16, 4, 40), -4);
    // The -4 above is (40 - 3 * 16) / 2: the 8 px missing are shared by the two gaps. Here 2 * 16
    // + 2 is 34, which fits in 60, so there is no override.
    EXPECT_EQ(gt::packed_spacing(2, 16, 2, 60), std::nullopt);
    // A single line has no gap to tighten, so there is no override even where 16 px do not fit in
    // 8.
    EXPECT_EQ(gt::packed_spacing(1, 16, 0, 8), std::nullopt);
}

TEST(GuideTrackerGlow, EightStepsAndTheirLooks) {
    // Both times agree with a sine of 5t: 5 * pi / 10 is a quarter turn, its top, and 5 * 3 * pi /
    // 10 is three quarters, its bottom. A whole swing then takes 2 * pi / 5, about 1.26.
    EXPECT_EQ(gt::glow_step(std::numbers::pi / 10), 7) << "the top of the swing";
    EXPECT_EQ(gt::glow_step(3 * std::numbers::pi / 10), 0) << "the bottom";
    // The range from 0 to 2 covers more than one whole swing, so rounding at the top or bottom
    // would show here as an 8 or a -1.
    for (double t = 0; t < 2; t += 0.01) {
        const int step = gt::glow_step(t);
        ASSERT_GE(step, 0);
        ASSERT_LE(step, 7);
    }
    auto flat = [](const StyleBoxRef &r) { return dynamic_cast<const StyleBoxFlat *>(r.get()); };
    // The array keeps the boxes alive for the plain pointers taken from them below. The first look
    // is asked for at full glow on purpose: an unfinished task must ignore that value.
    const StyleBoxRef looks[] = {gt::look(false, 1.0), gt::look(true, 0.0), gt::look(true, 1.0)};
    const auto *steady = flat(looks[0]);
    const auto *dim = flat(looks[1]);
    const auto *bright = flat(looks[2]);
    ASSERT_TRUE(steady && dim && bright);
    EXPECT_EQ(steady->bg_color, gt::FILL) << "an unfinished task never glows";
    EXPECT_EQ(steady->border_color, gt::EDGE);
    EXPECT_EQ(dim->bg_color, gt::FILL);
    EXPECT_EQ(dim->border_color, gt::EDGE_DONE);
    EXPECT_EQ(bright->bg_color, gt::FILL_GLOW);
}

TEST(GuideTrackerCard, ShowsTheTaskAndRedrawsOnlyWhenItChanges) {
    TrackerRun r;
    GuideTracker *t = r.tracker();
    ASSERT_TRUE(t);
    ASSERT_TRUE(t->is_visible_in_tree()) << "on the battle page";
    const gq::Document &d = gq::doc(r.game());
    EXPECT_EQ(t->task().index, 0);
    EXPECT_EQ(r.text("GuideText"), gq::current(r.game()).text);
    EXPECT_EQ(r.text("GuideReward"), "+" + std::to_string(d.steps[0].reward));
    EXPECT_EQ(t->size(), Vec2(216, hud_gate::QUEST_H));
    const Rect2 card = t->global_rect();
    // The card sits flush against the right edge of the view.
    EXPECT_FLOAT_EQ(card.right(), hud_gate::view_of(*t).right());
    EXPECT_EQ(t->pulse_step(), -1) << "no glow while unfinished";

    // A training task, which the running fight does not move.
    int64_t step = 0;
    // The step is found by its kind, so the order of tasks in the document may change. The search
    // has no end of its own and relies on the document having such a step.
    while (d.steps[size_t(step)].kind != "train_attack")
        ++step;
    r.at_step(step);
    const int64_t need = d.steps[size_t(step)].need;
    Dict &training = r.game().state().rec_mut("training");
    // Training tasks have a base of 0, so the count shows the trained level itself and has to
    // start from a known one.
    training["attack"] = 0;
    r.run.frames(25);
    EXPECT_EQ(r.text("GuideCount"), "0/" + std::to_string(need));
    const int drawn = t->redraws();
    r.run.frames(60);
    EXPECT_EQ(t->redraws(), drawn) << "nothing changed, nothing redrawn";
    // The state does change here, so this shows that redrawing depends on what the card displays
    // and not on the state being touched.
    gq::bump(r.game().state(), "kill", 3);
    r.run.frames(25);
    EXPECT_EQ(t->redraws(), drawn) << "a counter the task does not show";
    r.game().state().rec_mut("training")["attack"] = 1;
    r.run.frames(25);
    // Several frames pass after the change, yet it costs exactly one redraw.
    EXPECT_EQ(t->redraws(), drawn + 1);
    EXPECT_EQ(r.text("GuideCount"), "1/" + std::to_string(need));
}

TEST(GuideTrackerCard, HiddenWhileSomethingElseOwnsTheScreen) {
    TrackerRun r;
    GuideTracker *t = r.tracker();
    ASSERT_TRUE(t && t->is_visible_in_tree());
    struct Case {
        const char *what;
        // Every case comes with its own undo, so the next one starts again from a visible card.
        std::function<void(TrackerRun &)> on, off;
    } cases[] = {
        {"the drawer open",
         [](TrackerRun &x) { x.game().state().rec_mut("settings")[hud_gate::MORE_KEY] = true; },
         [](TrackerRun &x) { x.game().state().rec_mut("settings")[hud_gate::MORE_KEY] = false; }},
        {"a window open", [](TrackerRun &x) { x.run.screen()._show_settings(); },
         [](TrackerRun &x) { x.run.screen()._close_modal(); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        c.on(r);
        // Two frames are enough here, far fewer than the 25 given to a changed count: hiding does
        // not wait for the slower poll.
        r.run.frames(2);
        EXPECT_FALSE(t->is_visible_in_tree());
        c.off(r);
        r.run.frames(2);
        EXPECT_TRUE(t->is_visible_in_tree());
    }
}

// Shown where the arena is tall enough, the slot fits above the corner and the card is a finger tall
// on the screen; hidden everywhere else.
TEST(GuideTrackerCard, ShortArenasHideItAndPhonesShowIt) {
    for (const Vec2i pixels : sized_run::PLAYER_SIZES) {
        SCOPED_TRACE(std::to_string(pixels.x) + "x" + std::to_string(pixels.y));
        sized_run::Phone phone(pixels);
        phone.frames(3);
        auto *t = dynamic_cast<GuideTracker *>(phone.find(GuideTracker::NODE_NAME));
        ASSERT_TRUE(t);
        Control *arena = hud_gate::arena_of(phone.screen());
        // Without a visible arena there is no field to measure, so the rest of the loop is skipped
        // for this size.
        if (!arena || !arena->is_visible_in_tree()) {
            EXPECT_FALSE(t->is_visible_in_tree()) << "no arena, no card";
            continue;
        }
        const Rect2 view = hud_gate::view_of(*t);
        const Rect2 field = arena->global_rect();
        // The card's height in units times the screen scale is its height in pixels. Half a pixel
        // is allowed for rounding.
        const bool finger =
            hud_gate::QUEST_H * t->screen_scale().y >= mobile_touch_targets::FINGER_PIXELS - 0.5f;
        // Three conditions must hold together: an arena of the least height, a card tall enough
        // for a finger, and the card's bottom ending at least GAP above the corner. The test works
        // them out from the same layout helpers, so it follows a change of their constants.
        const bool room = field.size.y >= gt::MIN_ARENA_H && finger &&
                          hud_gate::quest_top(view, field) + hud_gate::QUEST_H <=
                              hud_gate::corner_top(view, field) - hud_gate::GAP;
        EXPECT_EQ(t->is_visible_in_tree(), room);
        // Already part of the rule above, but stated alone so that a failure names this cause.
        if (field.size.y < gt::MIN_ARENA_H)
            EXPECT_FALSE(t->is_visible_in_tree()) << "an arena under 380 px";
        if (t->is_visible_in_tree()) {
            EXPECT_LE(t->global_rect().right(), view.right() + 0.5f) << "inside the screen";
            EXPECT_GE(t->global_rect().top(), view.top());
        }
    }
}

TEST(GuideTrackerCard, ATapGoesWhereTheTaskIsDoneOrClaimsIt) {
    TrackerRun r;
    const gq::Document &d = gq::doc(r.game());
    // Gives the first step of a kind, or -1 when the document has none, which the caller asserts
    // against before using it as an index.
    auto first_of = [&](std::string_view kind) {
        for (int64_t i = 0; i < int64_t(d.steps.size()); ++i)
            if (d.steps[size_t(i)].kind == kind)
                return i;
        return int64_t(-1);
    };
    struct Case {
        const char *kind;
        int page;
    } cases[] = {{"train_attack", int(d.routes.at("train_attack"))}, {"summon_weapon", 7}, {"promotion", 5}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.kind);
        const int64_t step = first_of(c.kind);
        ASSERT_GE(step, 0);
        // The tap of the case before has left the battle page, and the card has to be visible
        // there to be tapped again.
        r.run.screen()._navigate(HostRoutes::ROUTE_BATTLE);
        r.at_step(step);
        ASSERT_EQ(r.tracker()->task().kind, c.kind);
        // A tap on a finished task would claim it instead of changing the page, so the case means
        // nothing unless the task is still open.
        ASSERT_FALSE(r.tracker()->task().done);
        ASSERT_TRUE(r.tracker()->is_visible_in_tree());
        r.tap();
        r.run.frames(2);
        EXPECT_EQ(r.run.screen().page_index(), c.page);
    }

    // A finished task glows, a tap pays it, and the next task shows within 0.4 s.
    r.run.screen()._navigate(HostRoutes::ROUTE_BATTLE);
    // The step is set before the kills are added, since setting it takes the present kill count as
    // the base. The other way round the new kills would be part of the base and the task would
    // stay unfinished.
    r.at_step(0);
    gq::bump(r.game().state(), "kill", d.steps[0].need);
    r.run.frames(25);
    GuideTracker *t = r.tracker();
    ASSERT_TRUE(t->task().done);
    EXPECT_GE(t->pulse_step(), 0);
    const int looks = t->looks_built();
    r.run.frames(120);
    // The limit is one look for the unfinished card plus one for each glow step.
    EXPECT_LE(t->looks_built(), 1 + gt::GLOW_STEPS) << "a swing builds each look once";
    const int after_swing = t->looks_built();
    r.run.frames(120);
    EXPECT_EQ(t->looks_built(), after_swing) << "the second swing builds none";
    EXPECT_GE(after_swing, looks);

    // The glowing card in the frame: warm where the dark card is not.
    int frames = 0;
    // The swing is stepped frame by frame until it stands at its brightest. The limit of 120
    // frames keeps a stuck glow from hanging the test, and the assert after the loop reports it.
    while (t->pulse_step() != 7 && frames++ < 120)
        r.run.frames(1);
    ASSERT_EQ(t->pulse_step(), 7);
    const Image shot = r.run.shot("guide_tracker_glow");
    ASSERT_GT(shot.width(), 0);
    const Rect2 card = t->global_rect();
    // Card positions are used directly as pixel positions, which counts on a shot with one pixel
    // to the unit. This point near the lower left corner tests the fill; the one in the middle of
    // the top row tests the edge.
    const Color glow = shot.get_pixel(int(card.left() + 3), int(card.bottom() - 4));
    EXPECT_GT(glow.r, 0.3f);
    EXPECT_GT(glow.r - glow.b, 0.2f) << "amber";
    const Color edge = shot.get_pixel(int(card.left() + card.size.x / 2), int(card.top()));
    EXPECT_GT(edge.r - edge.b, 0.3f) << "the gold edge";

    // The reward is measured as a difference, so the diamonds a new game starts with do not
    // matter.
    const int64_t before = r.diamonds();
    r.tap();
    EXPECT_EQ(r.diamonds() - before, d.steps[0].reward);
    EXPECT_EQ(r.run.screen().toast()->text(), "+" + std::to_string(d.steps[0].reward) + " Diamonds");
    r.run.frames(25);
    EXPECT_EQ(t->task().index, 1);
    EXPECT_EQ(r.text("GuideText"), gq::current(r.game()).text);
    EXPECT_EQ(t->pulse_step(), -1);
}

TEST(GuideTrackerCard, ALanguageChangeRedrawsItAtOnce) {
    TrackerRun r;
    GuideTracker *t = r.tracker();
    ASSERT_TRUE(t && t->is_visible_in_tree());
    // Counted before the settings open, so a redraw caused merely by hiding the card behind the
    // window would also show as one too many.
    const int drawn = t->redraws();
    r.run.screen()._show_settings();
    r.run.frames(2);
    // Rows far down the settings lie outside the visible part, so each is scrolled into view and
    // given a frame to settle before the tap lands on it.
    auto pick = [&](std::string_view name) {
        if (ScrollContainer *scroll = r.run.screen().modal_scroll())
            scroll->ensure_control_visible(r.run.find(name));
        r.run.frames(1);
        r.run.tap(name);
    };
    pick("LanguagePicker");
    r.run.frames(1);
    pick("Language_de");
    // Within the frame of the change, not at the next poll.
    EXPECT_EQ(t->redraws(), drawn + 1);
    // Long enough for a later poll, which would draw the card again if the language were not part
    // of the remembered content.
    r.run.frames(30);
    EXPECT_EQ(t->redraws(), drawn + 1) << "the new language is part of what was drawn";
}

TEST(GuideTrackerCard, ANewBearerWithAFullBarIsLedToBuyALevel) {
    TrackerRun r;
    // A missing tab or dot counts as unlit, the same as a hidden one.
    auto nav_dot = [&] {
        Control *hero = r.run.find("Nav_HERO");
        auto *dot = hero ? dynamic_cast<Control *>(hero->find_child("NavigationDot")) : nullptr;
        return dot && dot->is_visible();
    };
    // The nav dots refresh once a second.
    auto a_second = [&] {
        // Just over the one-second interval, followed by frames in which the refresh can run.
        r.clock.advance_ms(1100);
        r.run.frames(12);
    };

    // The first task paid, the next one asks for levels.
    gq::bump(r.game().state(), "kill", gq::doc(r.game()).steps[0].need);
    r.run.frames(25);
    r.tap();
    r.run.frames(25);
    ASSERT_EQ(r.tracker()->task().kind, "level");
    a_second();
    EXPECT_FALSE(nav_dot()) << "no dot before the bar is full";

    const double cost = growth_rules::cost("level", 0, r.game().data().get());
    ASSERT_GT(cost, 0);
    // Exactly the price of the level: the bar is full, and the purchase below empties it, which is
    // what puts both dots out again.
    r.game().state()["xp"] = cost;
    a_second();
    EXPECT_TRUE(nav_dot()) << "a full bar lights HERO";

    // The task leads to the hero page, whose level row wears the dot.
    r.tap();
    r.run.frames(3);
    ASSERT_EQ(r.run.screen().page_index(), MainScreen::ROUTE_HERO);
    r.run.frames(30);
    Control *buy = r.run.find("GrowthBuy_level");
    ASSERT_TRUE(buy);
    auto *row_dot = dynamic_cast<Control *>(buy->find("RedDot"));
    ASSERT_TRUE(row_dot);
    EXPECT_TRUE(row_dot->is_visible());

    r.run.tap("GrowthBuy_level");
    r.run.frames(3);
    // A missing level reads as 1, so one purchase must give 2.
    EXPECT_EQ(json::whole(r.game().state(), "level", 1), 2);
    a_second();
    // The row is drawn again after the purchase: look its dot up afresh.
    Control *after = r.run.find("GrowthBuy_level");
    ASSERT_TRUE(after);
    auto *dot_after = dynamic_cast<Control *>(after->find("RedDot"));
    // Whether the redrawn row has no dot at all or a hidden one makes no difference here.
    EXPECT_FALSE(dot_after && dot_after->is_visible()) << "the level spent the bar";
    EXPECT_FALSE(nav_dot());
}
