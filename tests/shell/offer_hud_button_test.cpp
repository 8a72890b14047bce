// The HUD offer button and its popup scheduler. The scheduler runs on a hand-driven clock and a
// hand-made view of the host; the button runs in the game headless, at the players' sizes.

#include "combat/combat_events.h"
#include "engine/widgets.h"
#include "game/game_state.h"
#include "game_run.h"
#include "offer_state.h"
#include "screens/shop/offer_hud_button.h"
#include "screens/shop/shop_packs.h"
#include "shell/atlas_main.h"
#include "shell/main_screen.h"
#include "shop/offers.h"
#include "sized_run.h"
#include "ui/hud_gate.h"

#include <gtest/gtest.h>

using namespace game_run;
using offer_hud::Moment;
using offer_hud::PopupScheduler;

namespace {

// The baseline a popup may open in: the four flags it needs are set and the blocking flags keep
// their defaults. Tests change one field of it at a time, so a refusal can only come from that
// field.
Moment calm() {
    Moment m;
    m.started = m.battle_page = m.field = m.fighting = true;
    return m;
}

// Runs the clock to `t` a second at a time, testing for a free moment at each due second as the
// button does; answers the times at which a popup would have opened.
std::vector<double> run_until(PopupScheduler &s, double t, const Moment &m = calm()) {
    std::vector<double> opened;
    // `t` is a reading of the scheduler's clock, not a length of time, so a later call on the same
    // scheduler carries on where the last one stopped. The clock never passes `t`: from 0.032 a
    // run to 89 ends at 88.032. The 1e-9 absorbs rounding in the summed seconds.
    while (s.clock() + 1 <= t + 1e-9) {
        // The order of the three calls matters. advance() must run on each pass because it moves
        // the clock, and free_moment() is asked only when a popup is due because it has a side
        // effect: under a tutorial it pushes the next popup back.
        if (s.advance(1.0) && s.due() && s.free_moment(m)) {
            opened.push_back(s.clock());
            // Reports the opening to the scheduler, which counts the gap to the next popup from
            // it. Without this call the spacing between the answered times would mean nothing.
            s.shown();
        }
    }
    return opened;
}

} // namespace

TEST(PopupScheduler, NothingBeforeTheStartCalmAndThenAtMostOneInFiveMinutes) {
    PopupScheduler s;
    EXPECT_TRUE(s.advance(0.016)) << "the first frame runs the once-a-second step";
    // Only 0.016 s after the first step, so the once-a-second work is not due again. These two
    // short frames also leave the clock at a fraction of a second for the runs below.
    EXPECT_FALSE(s.advance(0.016));
    EXPECT_TRUE(run_until(s, 89).empty());
    const std::vector<double> opened = run_until(s, 1000);
    ASSERT_GE(opened.size(), 2u);
    EXPECT_GE(opened[0], offer_hud::START_CALM);
    // The scheduler is tested in steps of a second, so a popup can come up to a second after the
    // calm ends. The 1.5 s leaves room for that step and no more.
    EXPECT_LT(opened[0], offer_hud::START_CALM + 1.5);
    for (size_t i = 1; i < opened.size(); ++i)
        EXPECT_GE(opened[i] - opened[i - 1], offer_hud::OFFER_GAP - 1e-6);
}

TEST(PopupScheduler, HoldsAfterModalsTutorialsAndCompetitiveResults) {
    struct Row {
        const char *name;
        std::function<void(PopupScheduler &)> at_100;
        double earliest;
    };
    // Each `earliest` is the 100 s at which the event happens plus its hold: 20 s after a modal,
    // 120 s after an arena result.
    const Row rows[] = {
        {"a modal open at 100 s holds until 120 s", [](PopupScheduler &s) { s.modal_open(); }, 120},
        {"an arena result at 100 s calms until 220 s", [](PopupScheduler &s) { s.competitive_result(); },
         220},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        PopupScheduler s;
        // A default Moment is not a free one, so no popup opens on the way to 100 s. One that did
        // would start its own five-minute gap and hide the shorter hold under test.
        run_until(s, 100, Moment{});
        r.at_100(s);
        const std::vector<double> opened = run_until(s, 400);
        ASSERT_FALSE(opened.empty());
        EXPECT_GE(opened[0], r.earliest);
        EXPECT_LT(opened[0], r.earliest + 1.5);
    }

    // A tutorial holds the next popup 60 s on at each test, renewed while it runs.
    PopupScheduler s;
    run_until(s, 95, Moment{});
    Moment tutorial = calm();
    tutorial.tutorial = true;
    // The question itself sets the hold: a refusal for a tutorial moves next_popup() to a full
    // hold from now, here from 95 s to 155 s.
    EXPECT_FALSE(s.free_moment(tutorial));
    EXPECT_DOUBLE_EQ(s.next_popup(), s.clock() + offer_hud::TUTORIAL_HOLD);
    const double first_hold = s.next_popup();
    // The tutorial is still running when the hold ends near 155 s, so the due test there renews it
    // to about 215 s. That is why the next popup is later than both the first hold and 200 s.
    run_until(s, 200, tutorial);
    EXPECT_GT(s.next_popup(), first_hold) << "renewed at the next due test";
    EXPECT_GT(s.next_popup(), 200) << "still held when the tutorial ends";
    const double held_to = s.next_popup();
    const std::vector<double> opened = run_until(s, 400);
    ASSERT_FALSE(opened.empty());
    EXPECT_GE(opened[0], held_to - 1e-6);
    EXPECT_LT(opened[0], held_to + 1.5);
}

TEST(PopupScheduler, NeverOffTheBattlePageOrUnderABlocker) {
    struct Row {
        const char *name;
        // A pointer to the member lets one loop set whichever flag the row names, to the value
        // that blocks.
        bool Moment::*field;
        bool value;
    };
    const Row rows[] = {
        {"no game started", &Moment::started, false},
        {"another page", &Moment::battle_page, false},
        {"a panel expanded", &Moment::panel_expanded, true},
        {"a modal window", &Moment::modal, true},
        {"a story passage", &Moment::story, true},
        {"a tutorial", &Moment::tutorial, true},
        {"a screen layer", &Moment::screen_layer, true},
        {"an offline reward waiting", &Moment::offline_pending, true},
        {"a dungeon, boss or arena fight", &Moment::field, false},
        {"between fights", &Moment::fighting, false},
        {"a boss result waiting", &Moment::boss_result_pending, true},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        PopupScheduler s;
        Moment m = calm();
        // Reads as `m.*(r.field)`: the row's pointer picks the member of `m` to overwrite.
        m.*r.field = r.value;
        EXPECT_TRUE(run_until(s, 1000, m).empty());
        // The same scheduler goes on with a calm moment, which shows that blocked time delays a
        // popup without using it up. The extra 400 s outlasts a tutorial hold that was renewed
        // just before 1000 s.
        EXPECT_FALSE(run_until(s, 1400).empty()) << "and once it is gone, a popup comes";
    }
}

namespace {

struct Hud {
    Scratch data;
    // Declared before `run`, which is given its address, so the clock is built first and destroyed
    // last. The same holds for `data`.
    ManualClock clock{1'700'000'000'000.0};
    GameRun run{data.str(), DRAVIK_PACK_DIR, nullptr, &clock};

    Hud() {
        create(run);
        game().set_auto_save_enabled(false);
        run.frames(2);
    }
    GameState &game() { return run.game(); }
    MainScreen &host() { return run.screen(); }
    // Looked up anew on each call, and null when the button is not in the tree.
    OfferHudButton *button() { return run.find<OfferHudButton>(OfferHudButton::NODE_NAME); }
    // Writes only the setting. The tests run some frames afterwards before they look at the
    // button.
    void drawer(bool open) { game().state().rec_mut("settings")[hud_gate::MORE_KEY] = open; }
    // Seconds of play a frame of one second at a time.
    void seconds(int n) {
        for (int i = 0; i < n; ++i) {
            // The clock moves before the frame and by the same second, so offer times, read from
            // the clock, and the scheduler, driven by frame time, stay in step.
            clock.advance_seconds(1.0);
            run.app().frame(1.0);
        }
    }
};

} // namespace

TEST(OfferHudButton, CountsDownTheOfferThatEndsFirstAndLightsItsDot) {
    Hud h;
    ASSERT_TRUE(h.button());
    h.seconds(2);
    EXPECT_FALSE(h.button()->is_visible()) << "no timed offer: hidden";
    EXPECT_FALSE(h.button()->dot_shown());

    // Thirty hours left read as thirty hours, not a day and six.
    const Dict &pack = offers::offer(h.game(), "session_pack");
    const int64_t window = json::whole(pack, "window_hours", 0) * 3600;
    test_support::open_offer(h.game(), "session_pack");
    // Back-dates the opening so that opening plus window falls exactly 30 hours from now. It comes
    // after open_offer() so that this time is the one that stands.
    json::rec_mut(json::rec_mut(h.game().state(), offers::KEY), "opened")["session_pack"] =
        offers::now(h.game()) - window + 30 * 3600;
    h.drawer(false);
    h.seconds(2);
    auto *clock = h.run.find<Label>("OfferHudClock");
    ASSERT_TRUE(clock);
    // Two seconds have been played since the 30 hours were set, leaving 29:59:58, hence 29 and not
    // 30.
    EXPECT_EQ(clock->text().substr(0, 3), "29:") << clock->text();
    EXPECT_FALSE(h.button()->is_visible()) << "the drawer is closed";
    EXPECT_TRUE(h.button()->dot_shown()) << "but its dot tells the drawer button";

    h.drawer(true);
    h.seconds(2);
    EXPECT_TRUE(h.button()->is_visible());
    EXPECT_TRUE(h.button()->find_child("OfferHudSparkles")) << "the packaged sparkles rise over it";
    EXPECT_TRUE(h.button()->animated()) << "its idle animation started when it first showed";
    EXPECT_EQ(h.button()->offers(), std::vector<std::string>{"session_pack"});
}

TEST(OfferHudButton, ATapOpensTheOneOfferOrThePacksTab) {
    Hud h;
    h.drawer(true);
    test_support::open_offer(h.game(), "session_pack");
    h.seconds(2);
    h.button()->_open();
    h.run.frames(2);
    ASSERT_TRUE(h.run.find(shop_packs::POPUP_NAME)) << "one offer: its popup";
    EXPECT_TRUE(h.run.find("OfferBuy_session_pack"));
    // Closes the first popup so that the second opening starts from a clear screen.
    h.host()._close_modal();

    test_support::open_offer(h.game(), "away_pack");
    h.seconds(2);
    ASSERT_EQ(h.button()->offers().size(), 2u);
    h.button()->_open();
    h.run.frames(2);
    EXPECT_EQ(h.host().page_index(), 7) << "two: the packs tab";
    // The cast is to a reference, so a host of another type throws and fails the test instead of
    // giving a null pointer.
    EXPECT_EQ(dynamic_cast<AtlasMain &>(h.host()).shop.tab, "packs");
}

TEST(OfferHudButton, OpensQueuedPopupsByThemselvesAtCalmMomentsFiveMinutesApart) {
    Hud h;
    // Two timed offers opened together queue their popups.
    Dict &record = json::rec_mut(h.game().state(), offers::KEY);
    for (const char *id : {"session_pack", "away_pack"}) {
        test_support::open_offer(h.game(), id);
        json::list_mut(record, "queue").emplace_back(id);
    }
    std::vector<double> opened;
    // The limit of 900 s only keeps a failure from looping for ever; the start calm and one
    // five-minute gap fit well inside it.
    for (int s = 0; s < 900 && opened.size() < 2; ++s) {
        h.seconds(1);
        if (h.run.find(shop_packs::POPUP_NAME)) {
            // The time is taken from the scheduler's own clock, since the calm and the gap are
            // measured on it.
            opened.push_back(h.button()->scheduler().clock());
            // The player closes it at once.
            h.host()._close_modal();
            h.run.frames(1);
        }
    }
    ASSERT_EQ(opened.size(), 2u) << "both came by themselves";
    EXPECT_GE(opened[0], offer_hud::START_CALM) << "not within the start calm";
    EXPECT_GE(opened[1] - opened[0], offer_hud::OFFER_GAP - 1e-6);
    EXPECT_TRUE(json::list(offers::view(h.game().state()), "queue").empty()) << "each left the queue";
}

TEST(OfferHudButton, TakesItsGateCellOrHidesRatherThanCoverANeighbour) {
    // Only the 720 wide screen must show the button. On the other two it may hide, and then there
    // is no rectangle to check.
    for (Vec2i size : {Vec2i{700, 420}, Vec2i{300, 1300}, Vec2i{720, 1280}}) {
        SCOPED_TRACE(std::to_string(size.x) + "x" + std::to_string(size.y));
        sized_run::Phone phone(size);
        ASSERT_TRUE(phone.has_screen());
        phone.game().state().rec_mut("settings")[hud_gate::MORE_KEY] = true;
        test_support::open_offer(phone.game(), "session_pack");
        phone.frames(90);
        auto *button = phone.find<OfferHudButton>(OfferHudButton::NODE_NAME);
        ASSERT_TRUE(button);
        if (size.x == 720)
            EXPECT_TRUE(button->is_visible()) << "a phone has room for it";
        if (!button->is_visible())
            continue;
        const Rect2 mine = button->global_rect();
        EXPECT_TRUE(mine.left() >= 0 && mine.top() >= 0 && mine.right() <= float(size.x) &&
                    mine.bottom() <= float(size.y))
            << "on the screen";
        for (std::string_view name : hud_gate::ORDER) {
            // The gate order lists the button too, and it would always intersect itself.
            if (name == OfferHudButton::NODE_NAME)
                continue;
            auto *other = phone.find(name);
            // A neighbour that is missing or hidden takes up no room, so overlapping its place is
            // allowed.
            if (other && other->is_visible_in_tree())
                EXPECT_FALSE(other->global_rect().intersects(mine)) << name;
        }
    }
}

TEST(OfferHudButton, HearsTheGamesCompetitiveResults) {
    Hud h;
    h.seconds(2);
    ASSERT_TRUE(h.button());
    const double before = h.button()->scheduler().calm_until();
    h.game().combat_event().emit(CombatEvent{StageResultEvent{}});
    EXPECT_EQ(h.button()->scheduler().calm_until(), before) << "an ordinary stage result calms nothing";
    // No frame runs between the event and the check, so the button has to react inside emit(). The
    // scheduler's clock is therefore unchanged, and the calm can be compared with it directly.
    h.game().combat_event().emit(CombatEvent{ArenaResultEvent{}});
    EXPECT_DOUBLE_EQ(h.button()->scheduler().calm_until(),
                     h.button()->scheduler().clock() + offer_hud::COMPETITIVE_CALM);
}
