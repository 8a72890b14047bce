// The monthly event window in the running game, headless on the shipped content and a manual clock:
// it opens only while the event shows, its tasks page claims everything ready with one reveal and
// shows play time in minutes, the shop phase forces the shop page with TASKS and PACKS disabled, and
// the shop's "All" asks before exchanging what the wallet pays.

#include "engine/containers.h"
#include "engine/widgets.h"
#include "game/game_state.h"
#include "game_run.h"
#include "progression/monthly_event.h"
#include "progression/monthly_event_ui.h"
#include "shell/main_screen.h"
#include "ui/reward_reveal.h"

#include <gtest/gtest.h>

#include <string>

using namespace game_run;
namespace me = monthly_event;
namespace ui = monthly_event_ui;

namespace {

struct Vigil {
    Scratch data;
    ManualClock clock{1'700'000'000'000.0};
    GameRun run{data.str(), DRAVIK_PACK_DIR, nullptr, &clock};
    int64_t t0 = 0;

    Vigil() {
        create(run);
        t0 = me::now(game());
        announce(t0 - 100, t0 + 10 * me::DAY_SECONDS, t0 + 13 * me::DAY_SECONDS);
        me::tick(game());
    }
    MainScreen &host() { return run.screen(); }
    GameState &game() { return run.game(); }
    void announce(int64_t start, int64_t end, int64_t shop_end) {
        game().event_announcement().set_remote(
            Value(Dict{{"id", "moon-1"}, {"start", start}, {"end", end}, {"shop_end", shop_end}}));
    }
    Dict &record() { return json::rec_mut(game().state(), me::KEY); }
    void open() {
        ui::show(host());
        run.frames(2);
    }
    std::string window() { return host().modal_box() ? host().modal_box()->name() : "<none>"; }
    std::string text(std::string_view name) {
        Node *n = run.find(name);
        if (auto *l = dynamic_cast<Label *>(n))
            return l->text();
        if (auto *b = dynamic_cast<Button *>(n))
            return b->text();
        return "<missing " + std::string(name) + ">";
    }
    std::string text_under(std::string_view holder, std::string_view name) {
        Node *h = run.find(holder);
        Node *n = h ? h->find(name) : nullptr;
        auto *l = dynamic_cast<Label *>(n);
        return l ? l->text() : "<missing " + std::string(name) + ">";
    }
    void press(std::string_view name) {
        auto *b = run.find<Button>(name);
        ASSERT_TRUE(b) << name;
        b->press();
        b->release();
        run.frames(2);
    }
    bool disabled(std::string_view name) {
        auto *b = run.find<Button>(name);
        return !b || b->disabled();
    }
    std::string toast() {
        Label *t = host().toast();
        return t && t->is_visible() ? t->text() : std::string();
    }
};

} // namespace

TEST(EventWindowScreen, OpensOnlyWhileTheEventShows) {
    Vigil v;
    v.game().event_announcement().set_remote(Value(Dict{}));
    v.open();
    EXPECT_EQ(v.window(), "<none>");
    EXPECT_EQ(v.toast(), me::ENDED);
}

TEST(EventWindowScreen, ClaimAllPaysEveryReadyTaskWithOneRevealAndPlayShowsMinutes) {
    Vigil v;
    // Ten minutes played today of a thirty-minute task.
    json::rec_mut(v.record(), "base")["play_seconds"] = me::counter(v.game().state(), "play_seconds") - 600;
    v.open();
    ASSERT_EQ(v.window(), ui::NAME);
    EXPECT_EQ(v.host().modal_title_text()->text(), ui::TITLE);
    for (std::string_view t : ui::TABS)
        EXPECT_FALSE(v.disabled("EventTab_" + std::string(t))) << t;
    ASSERT_TRUE(v.run.find("EventTask_play"));
    EXPECT_EQ(v.text_under("EventTask_play", "RowBarValue"), "10 / 30");
    ASSERT_TRUE(v.run.find("EventClaimAll")) << "the login task is ready";
    v.press("EventClaimAll");
    EXPECT_TRUE(reward_reveal::is_open(v.host()));
    EXPECT_GT(me::wallet(v.game().state()), 0);
    EXPECT_EQ(me::wallet(v.game().state()), me::earned(v.game().state()));
}

TEST(EventWindowScreen, ThePlainTaskButtonAsksTheRulesAndShowsTheirRefusal) {
    Vigil v;
    v.open();
    ASSERT_TRUE(v.run.find("EventTaskClaim_kills"));
    EXPECT_FALSE(v.disabled("EventTaskClaim_kills"));
    v.press("EventTaskClaim_kills");
    EXPECT_EQ(v.toast(), me::NOTHING_YET);
    EXPECT_EQ(v.window(), ui::NAME);
}

TEST(EventWindowScreen, TheShopPhaseOpensTheShopWithTasksAndPacksDisabled) {
    Vigil v;
    v.clock.advance_seconds(double(10 * me::DAY_SECONDS));
    ASSERT_EQ(me::phase(v.game()), "shop");
    v.open();
    ASSERT_EQ(v.window(), ui::NAME);
    EXPECT_EQ(ui::tab(v.host()), "shop");
    EXPECT_TRUE(v.run.find("EventShopRows"));
    EXPECT_TRUE(v.disabled("EventTab_tasks"));
    EXPECT_TRUE(v.disabled("EventTab_packs"));
    EXPECT_FALSE(v.disabled("EventTab_shop"));
}

TEST(EventWindowScreen, AllAsksForWhatTheWalletPaysAndExchangesIt) {
    EXPECT_EQ(ui::all_units(120, 50, 10), 2);
    EXPECT_EQ(ui::all_units(60, 50, 10), 1);
    EXPECT_EQ(ui::all_units(0, 50, 10), 1);
    EXPECT_EQ(ui::all_units(10'000, 50, 10), 10);

    Vigil v;
    const me::ShopRow *row = nullptr;
    for (const me::ShopRow &r : me::doc(v.game()).shop)
        if (!row && r.batch > 2 && (r.limit == 0 || r.limit > 2))
            row = &r;
    ASSERT_NE(row, nullptr);
    v.record()["wallet"] = row->price * 2;
    ui::set_tab(v.host(), "shop");
    v.open();
    ASSERT_TRUE(v.run.find("EventShopAll_" + row->id));
    v.press("EventShopAll_" + row->id);
    ASSERT_TRUE(v.run.find("EventShopAllConfirm"));
    EXPECT_NE(v.text("EventShopAllAsk").find("×2?"), std::string::npos) << v.text("EventShopAllAsk");
    v.press("EventShopAllOk");
    EXPECT_EQ(me::bought(v.game().state(), row->id), 2);
    EXPECT_EQ(me::wallet(v.game().state()), 0);
}
