// What a game or a screen owns stays with it: two game states, and two game screens, alive in one
// process never see each other's offers, candles asked for or shop tabs.

#include "game/game_state.h"
#include "game_run.h"
#include "shell/atlas_main.h"
#include "shell/pages/shop_page.h"
#include "shop/dungeon_keys.h"
#include "shop/offers.h"
#include "support/game_fixture.h"
#include "support/offer_state.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using namespace game_run;

// Joins the ids with commas in the order given, so a comparison also pins their order. An empty
// list gives an empty string, which is how "no offers" reads in the table below.
std::string owners_joined(const std::vector<std::string> &ids) {
    std::string out;
    for (const std::string &id : ids)
        out += (out.empty() ? "" : ",") + id;
    return out;
}

TEST(SeparateOwners, TwoGameStatesKeepTheirOwnOffersAndCandles) {
    // One kind of owned thing: how to change it in a game, how to read it as text, and what that
    // text is before and after the change.
    struct Row {
        const char *what;
        std::function<void(GameState &)> change;
        std::function<std::string(const GameState &)> read;
        std::string before, after;
    };
    const Row rows[] = {
        {"the timed offers",
         [](GameState &g) {
             test_support::open_offer(g, "funds_short");
             test_support::open_offer(g, "gear_short");
         },
         [](const GameState &g) { return owners_joined(offers::timed_active(g)); }, "",
         "funds_short,gear_short"},
        {"the ad-free benefit", [](GameState &g) { test_support::own_offer(g, "remove_ads"); },
         [](const GameState &g) { return std::string(offers::ad_free(g) ? "ad-free" : "adverts"); },
         "adverts", "ad-free"},
        {"the adventure candles",
         [](GameState &g) {
             dungeon_keys::add(g, "glow", 2);
             dungeon_keys::add(g, "violet", 1);
         },
         [](const GameState &g) {
             return std::to_string(dungeon_keys::count(g.state(), "glow")) + "," +
                    std::to_string(dungeon_keys::count(g.state(), "violet"));
         },
         "0,0", "2,1"},
    };
    test_support::GameFixture f;
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        // A new pair for each row, so a change made by one row cannot show up in the next. Both
        // games are alive at the same time, which is what would expose state shared between them.
        auto first = f.make();
        auto second = f.make();
        for (GameState *g : {first.get(), second.get()}) {
            g->set_auto_save_enabled(false);
            g->new_game("female", "class_muhurcu");
        }
        // Only the first game is changed. If the two shared the value, the second would read as
        // "after" as well.
        row.change(*first);
        EXPECT_EQ(row.read(*first), row.after);
        EXPECT_EQ(row.read(*second), row.before);
        // A preview of the first is made with what the first holds.
        EXPECT_EQ(row.read(*first->make_preview()), row.after);
    }
}

// The run's screen as the type that holds the shop. The reference cast throws if the screen is of
// another type, so a wrong host ends the test at once.
AtlasMain &owners_host(GameRun &run) {
    return dynamic_cast<AtlasMain &>(run.screen());
}

TEST(SeparateOwners, TwoGameScreensKeepTheirOwnShopTabs) {
    // Separate directories, so the two games cannot meet through their saved files either.
    Scratch first_data, second_data;
    GameRun first(first_data.str());
    GameRun second(second_data.str());
    create(first);
    create(second);
    AtlasMain &a = owners_host(first);
    AtlasMain &b = owners_host(second);

    // A timed offer on the first game opens the first screen's shop on its packs tab, once.
    test_support::open_offer(first.game(), "funds_short");
    // One visit to a shop, with the tab that each of the two screens must hold afterwards.
    struct Visit {
        GameRun *run;
        std::string first_tab, second_tab;
    };
    // The first visit moves the first screen to packs while the second keeps summon. The second
    // visit opens the other shop, which must stay on summon because its own game has no offer.
    const Visit visits[] = {
        {&first, "packs", "summon"},
        {&second, "packs", "summon"},
    };
    for (const Visit &v : visits) {
        AtlasMain &screen = owners_host(*v.run);
        SCOPED_TRACE(&screen == &a ? "first" : "second");
        // Goes to another page first, so that the shop is entered anew.
        screen._navigate(0);
        screen._navigate(7);
        EXPECT_EQ(a.shop.tab, v.first_tab);
        EXPECT_EQ(b.shop.tab, v.second_tab);
    }
    // The offer marks the tab as chosen on the first screen. The second has visited its shop too,
    // yet its own mark stays unset.
    EXPECT_TRUE(a.shop_tab_chosen());
    EXPECT_FALSE(b.shop_tab_chosen());

    // A change to one shop's sub tab must leave the other at its default, and the cache keys for
    // the same page must differ between the two screens.
    b.shop.sub = "relics";
    EXPECT_EQ(a.shop.sub, shop_page::DEFAULT_SUB);
    EXPECT_NE(a._page_cache_key(7), b._page_cache_key(7));
}

} // namespace
