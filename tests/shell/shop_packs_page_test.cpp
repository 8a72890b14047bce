// The packs tab in the running game, headless on the shipped catalogue and a manual clock: the
// banner or the help row first, the grid's order, the banner's arrows, wrap, swipe and pick, the
// ware cards' parts, and taking packs (the advert road of a free pack, refusals, the click report).

#include "analytics_fixture.h"
#include "cloud/plugin.h"
#include "debug/shop_packs_scene.h"
#include "economy/offers.h"
#include "engine/containers.h"
#include "engine/image.h"
#include "engine/resources.h"
#include "engine/tree.h"
#include "engine/widgets.h"
#include "game/game_state.h"
#include "game_run.h"
#include "shell/atlas_main.h"
#include "shell/main_screen.h"
#include "sized_run.h"
#include "ui/screen_pass.h"
#include "ui/shop_packs.h"
#include "ui/shop_packs_tab.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace game_run;

namespace {

struct Shop {
    Scratch data;
    ManualClock clock{1'700'000'000'000.0};
    GameRun run{data.str(), DRAVIK_PACK_DIR, nullptr, &clock};

    Shop() {
        create(run);
        game().set_auto_save_enabled(false);
        run.frames(2);
    }
    GameState &game() { return run.game(); }
    MainScreen &host() { return run.screen(); }
    ResourceCache *files() { return run.app().tree().service<ResourceCache>(); }
    void stage(int64_t s) { game().state()["highest_stage"] = s; }
    void bought(const std::string &id, int64_t n = 1) {
        Dict &record = json::rec_mut(game().state().edit(), offers::KEY);
        json::rec_mut(record, "bought")[id] = n;
    }
    // The shop page on its packs tab, built afresh.
    void open() {
        if (auto *atlas = dynamic_cast<AtlasMain *>(&host()))
            atlas->shop.tab = "packs";
        host()._navigate(7);
        host()._rebuild_page();
        run.frames(3);
    }
    Control *frame_body() { return run.find("ShopPacksFrameBody"); }
    // The ids of the grid's cards in order.
    std::vector<std::string> cards() {
        std::vector<std::string> out;
        if (Control *grid = run.find("PacksGrid"))
            for (Node *n : grid->children())
                if (n->name().starts_with("PackCard_"))
                    out.push_back(n->name().substr(9));
        return out;
    }
    std::string shown_cache() {
        Control *hold = run.find("PacksStageHold");
        return hold && hold->get_meta("offer_id").is_string()
                   ? std::string(hold->get_meta("offer_id").as_string())
                   : std::string();
    }
};

int index_of(const std::vector<std::string> &list, const std::string &id) {
    auto it = std::find(list.begin(), list.end(), id);
    return it == list.end() ? -1 : int(it - list.begin());
}

} // namespace

TEST(PacksTab, WithoutACacheTheHelpRowLeadsAndWithOneTheBanner) {
    Shop s;
    s.open();
    Control *body = s.frame_body();
    ASSERT_TRUE(body);
    ASSERT_GT(body->child_count(), 0);
    EXPECT_EQ(body->child(0)->name(), "PacksHelp");
    EXPECT_TRUE(body->child(0)->find_child("WindowHelp"));
    EXPECT_FALSE(s.run.find("PacksStageHold"));

    s.stage(25);
    s.open();
    body = s.frame_body();
    ASSERT_TRUE(body);
    EXPECT_EQ(body->child(0)->name(), "PacksStageHold");
    EXPECT_FALSE(s.run.find("PacksHelp"));
    EXPECT_EQ(s.shown_cache(), "stage_pack_20");
    EXPECT_FALSE(s.run.find("PacksStagePrev")) << "one cache has no arrows";
    EXPECT_FALSE(s.run.find("PacksStageSwipe"));
}
