// The monthly event window in the running game, headless on the shipped content and a manual clock:
// it opens only while the event shows, its tasks page claims everything ready with one reveal and
// shows play time in minutes, the shop phase forces the shop page with TASKS and PACKS disabled, and
// the shop's "All" asks before exchanging what the wallet pays, the packs page shows the event packs
// on sale cheapest first with their art, rewards, price and limit, and the HUD's event button shows
// only while the event does and advances it once a second.

#include "engine/containers.h"
#include "engine/widgets.h"
#include "events/monthly_event.h"
#include "game/game_state.h"
#include "game_run.h"
#include "screens/events/event_button.h"
#include "screens/events/monthly_event_ui.h"
#include "shell/main_screen.h"
#include "shop/offers.h"
#include "ui/reward_reveal.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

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
        game().part<monthly_event::Announcement>().set_remote(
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
    v.game().part<monthly_event::Announcement>().set_remote(Value(Dict{}));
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

TEST(EventWindowScreen, PacksShowTheEventPacksCheapestFirstTwoToARow) {
    Vigil v;
    std::vector<const Dict *> sale;
    for (const Value &entry : offers::all(v.game()))
        if (const Dict *offer = entry.if_object();
            offer && json::text(*offer, "kind") == "event_pack" && offers::active(v.game(), *offer))
            sale.push_back(offer);
    ASSERT_FALSE(sale.empty()) << "the event packs are on sale while the tasks are open";
    ui::set_tab(v.host(), "packs");
    v.open();
    Node *grid = v.run.find("EventPackGrid");
    ASSERT_TRUE(grid);
    std::vector<std::string> shown;
    for (Node *line : grid->children()) {
        EXPECT_LE(line->child_count(), 2u);
        for (Node *card : line->children())
            shown.push_back(card->name());
    }
    ASSERT_EQ(shown.size(), sale.size());
    double last = 0;
    for (const std::string &name : shown) {
        SCOPED_TRACE(name);
        const std::string id = name.substr(std::string("EventPack_").size());
        const Dict &offer = offers::offer(v.game(), id);
        EXPECT_GE(json::num(offer, "base_price_usd"), last) << "cheapest first";
        last = json::num(offer, "base_price_usd");
        Node *card = v.run.find(name);
        ASSERT_TRUE(card);
        Node *chest = card->find("EventPackChest");
        ASSERT_TRUE(chest) << "every pack shows art, its own or the shop's chest";
        EXPECT_EQ(chest->find("OfferRays") != nullptr, ui::pack_art(id).rays);
        ASSERT_TRUE(card->find("EventPackGoods"));
        EXPECT_EQ(card->find("EventPackGoods")->child_count(), json::list(offer, "rewards").size());
        EXPECT_TRUE(card->find("OfferBuy_" + id));
        auto *limit = dynamic_cast<Label *>(card->find("EventPackLimit"));
        ASSERT_TRUE(limit);
        EXPECT_EQ(limit->text(), "Limit " + std::to_string(offers::remaining(v.game(), offer)));
        auto *c = dynamic_cast<Control *>(card);
        EXPECT_GE(c->size().x, ui::PACK_W);
        EXPECT_GE(c->size().y, ui::PACK_H);
    }
}

TEST(EventWindowScreen, PackArtFollowsItsTableAndOthersTakeTheChest) {
    EXPECT_EQ(ui::pack_art("event_pack_large").scale, 1.7f);
    EXPECT_TRUE(ui::pack_art("event_pack_grand").rays);
    EXPECT_FALSE(ui::pack_art("event_pack_small").rays);
    const ui::PackArt other = ui::pack_art("event_pack_wax");
    EXPECT_TRUE(other.art.empty());
    EXPECT_EQ(other.scale, 1.25f);
    EXPECT_FALSE(other.rays);
}

TEST(EventWindowScreen, PackTitlesShareOneSizeAndWhatStillDoesNotFitWraps) {
    // Widths at size 22, shrinking with the size.
    std::map<std::string, float> at22{{"a", 200}, {"b", 230}, {"c", 240}, {"wide", 300}};
    const ui::TitleWidth width = [&](const std::string &t, int size) {
        return at22.at(t) * float(size) / 22;
    };
    struct Case {
        std::vector<std::string> titles;
        int size;
    };
    for (const Case &c : {Case{{"a", "b", "c"}, 19}, Case{{"a"}, 22}, Case{{}, 22}, Case{{"a", "wide"}, 18}})
        EXPECT_EQ(ui::pack_title_size(c.titles, width), c.size) << c.titles.size();
    EXPECT_GT(width("wide", ui::PACK_TITLE_MIN), ui::PACK_TITLE_W) << "wraps at the final size";
}

TEST(EventWindowScreen, TheHudButtonShowsWhileTheEventDoesAndAdvancesIt) {
    Vigil v;
    v.run.frames(3);
    auto *button = v.run.find<EventButton>(EventButton::NODE_NAME);
    ASSERT_TRUE(button);
    EXPECT_EQ(button->parent(), static_cast<Node *>(&v.host())) << "made once, as the host's child";
    EXPECT_FALSE(button->dot_shown()) << "no poll before a whole second";
    v.run.frames(75);
    ASSERT_EQ(v.host().page_index(), HostRoutes::ROUTE_BATTLE);
    EXPECT_TRUE(button->is_visible_in_tree());
    EXPECT_TRUE(button->dot_shown()) << "the login task waits";

    // A new day is rolled by the button's poll.
    const int64_t day = me::today(v.game());
    v.clock.advance_seconds(double(me::DAY_SECONDS));
    v.run.frames(75);
    EXPECT_EQ(json::whole(me::view(v.game().state()), "day", -1), day + 1);

    button->press();
    button->release();
    v.run.frames(2);
    EXPECT_EQ(v.window(), ui::NAME);
    v.host()._close_modal();
    v.run.frames(2);

    // The server switches the event off: the button hides on the next frame.
    v.game().part<monthly_event::Announcement>().set_remote(Value(Dict{}));
    v.run.frames(1);
    EXPECT_FALSE(button->is_visible_in_tree());
}

TEST(EventWindowScreen, ThePassPageUnlocksThePassAndClaimsTheTiersThatWait) {
    Vigil v;
    ui::set_tab(v.host(), "pass");
    v.open();
    EXPECT_TRUE(v.run.find("EventPassBuy")) << "the Vigil Pass is on sale while the tasks are open";
    EXPECT_FALSE(v.run.find("EventPassClaim")) << "no tier reached yet";

    const int64_t step = me::step(me::doc(v.game()));
    v.record()["earned"] = 2 * step;
    v.open();
    ASSERT_TRUE(v.run.find("EventPassClaim"));
    v.press("EventPassClaim");
    EXPECT_TRUE(reward_reveal::is_open(v.host()));
    EXPECT_TRUE(me::tier_claimed(v.game().state(), 2, false));
    EXPECT_FALSE(me::pass_ready(v.game()));

    // In the shop phase the pass is off sale and nothing waits: no button at all.
    v.clock.advance_seconds(double(10 * me::DAY_SECONDS));
    ui::set_tab(v.host(), "pass");
    v.open();
    EXPECT_EQ(ui::tab(v.host()), "pass");
    EXPECT_FALSE(v.run.find("EventPassBuy"));
    EXPECT_FALSE(v.run.find("EventPassClaim"));
}

TEST(EventWindowScreen, OnlyAQuitButtonOverItsCellHidesTheHudButton) {
    Vigil v;
    v.run.frames(75);
    auto *button = v.run.find<EventButton>(EventButton::NODE_NAME);
    ASSERT_TRUE(button);
    ASSERT_TRUE(button->is_visible_in_tree());
    const Rect2 cell = button->global_rect();
    // The battle page's own quit button, shown and moved beside the cell.
    auto *quit = v.run.find<Control>("QuitEncounter");
    ASSERT_TRUE(quit);
    quit->set_visible(true);
    const Vec2 origin = quit->global_position() - quit->position();
    struct Case {
        float gap; // from the quit button's right edge to the cell's left edge
        bool shown;
    };
    for (const Case &c : {Case{-20, false}, Case{2, false}, Case{12, true}}) {
        quit->set_position(Vec2(cell.position.x - quit->size().x - c.gap, cell.position.y) - origin);
        // The button keeps its placement for half a second of the game's clock.
        v.clock.advance_ms(600);
        v.run.frames(2);
        EXPECT_EQ(button->is_visible_in_tree(), c.shown)
            << c.gap << ": quit at " << quit->global_rect().position.x << " wide " << quit->size().x
            << ", cell at " << button->global_rect().position.x;
    }
}
