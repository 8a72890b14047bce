// The gold HUD on the real game screen, headless: the pill comes with live battle time and not
// under a window, slides in with its timer bar, claims through the advert road with its coin burst,
// keeps its width between the HUD columns at the players' screen sizes, the panel copy over the
// battle strip shows the same offer beside the other pages, and the developer scene shows it in the
// shot.

#include "base/big_number.h"
#include "cloud/plugin.h"
#include "debug/ad_gold_scene.h"
#include "engine/image.h"
#include "engine/tree.h"
#include "game/game_state.h"
#include "game_run.h"
#include "quests/attendance.h"
#include "shell/main_screen.h"
#include "shop/ad_gold.h"
#include "shop/ad_items.h"
#include "sized_run.h"
#include "ui/ad_gold_hud.h"

#include <gtest/gtest.h>

using namespace game_run;

namespace {

struct Hud {
    Scratch data;
    GameRun run{data.str()};
    PluginRegistry plugins;
    std::shared_ptr<ScriptedPlugin> plugin = ScriptedPlugin::with_preset();

    Hud() {
        create(run);
        plugins.add(plugin);
        attach_plugins(run, plugins);
        run.frames(4);
        game().state()["highest_stage"] = 3;
        // The day's check-in taken: its prompt would open a window over the field at the next calm second.
        attendance::claim(game());
    }
    ~Hud() { run.app().tree().set_service<PluginRegistry>(nullptr); }
    GameState &game() { return run.game(); }
    AdGoldHud &hud() { return *run.find<AdGoldHud>("AdGoldHud"); }
    Button &pill() { return *hud().pill(); }
    // The battle copy's pill; the strip's copy carries the same name.
    void tap_pill() {
        pill().press();
        pill().release();
    }
    void set_offer(double wait, double shown) {
        Dict record = ad_gold::view(game().state(), ad_gold::today(game()));
        record["wait"] = wait;
        record["shown"] = shown;
        game().state()[std::string(ad_gold::KEY)] = record;
    }
    const Dict &record() { return json::rec(game().state(), ad_gold::KEY); }
    // Frames of one second each at the fixed step.
    void seconds(double s) { run.frames(int(s * 60.0 + 0.5)); }
};

TEST(AdGoldHud, ThePillComesWithLiveBattleTimeAndSlidesInWithItsTimer) {
    Hud h;
    ASSERT_TRUE(h.hud().live());
    ASSERT_TRUE(h.hud().readout()->is_visible());
    EXPECT_EQ(h.hud().readout()->name(), "BattleGoldReadout");
    EXPECT_TRUE(h.hud().readout()->find_child("BattleGoldAmount"));
    h.set_offer(0.5, 0.0);
    EXPECT_FALSE(h.pill().is_visible());
    h.seconds(1.0);
    ASSERT_TRUE(ad_gold::showing(h.game().state()));
    EXPECT_TRUE(h.pill().is_visible());
    EXPECT_TRUE(h.hud().pill_shown());
    EXPECT_EQ(h.pill().accessible_name, "Watch an ad for gold");
    auto *amount = dynamic_cast<Label *>(h.pill().find_child("AdGoldAmount"));
    ASSERT_TRUE(amount);
    EXPECT_EQ(amount->text(), "+" + BigNumber::short_text(ad_gold::amount(h.game().state(), h.game())));

    // Settled under the readout, the bar drains with the offer.
    h.seconds(1.0);
    EXPECT_NEAR(h.pill().modulate().a, 1.0f, 1e-3);
    EXPECT_GT(h.pill().position().x, 0.0f);
    EXPECT_GE(h.pill().position().y, h.hud().readout()->position().y + h.hud().readout()->size().y);
    auto *timer = dynamic_cast<Control *>(h.pill().find_child("AdGoldTimer"));
    ASSERT_TRUE(timer);
    const float full = h.hud().pill_width() - 16;
    EXPECT_NEAR(timer->size().x, full * float(ad_gold::shown_left(h.game().state()) / 30.0), 2.0f);
    EXPECT_LT(timer->size().x, full);

    // Left alone it expires and fades; the next comes 600 s of battle later.
    h.set_offer(0.0, 0.3);
    h.seconds(1.0);
    EXPECT_FALSE(ad_gold::showing(h.game().state()));
    EXPECT_FALSE(h.pill().is_visible());
    EXPECT_NEAR(json::num(h.record(), "wait"), ad_gold::INTERVAL - 0.7, 0.1);
}

TEST(AdGoldHud, NoTimeCountsUnderAWindowOrOutsideTheBattle) {
    Hud h;
    h.set_offer(100.0, 0.0);
    h.run.screen()._modal("A window");
    h.run.frames(2);
    EXPECT_FALSE(h.hud().live());
    h.seconds(2.0);
    EXPECT_DOUBLE_EQ(json::num(h.record(), "wait"), 100.0);
    h.run.screen()._close_modal();
    h.run.frames(2);
    ASSERT_TRUE(h.hud().live());
    h.seconds(1.0);
    EXPECT_LT(json::num(h.record(), "wait"), 100.0);
}

TEST(AdGoldHud, ATapPlaysAnAdvertAndPaysTheGoldWithACoinBurst) {
    Hud h;
    h.set_offer(0.0, 20.0);
    h.run.frames(12);
    ASSERT_TRUE(h.pill().is_visible());
    const double amount = ad_gold::amount(h.game().state(), h.game());
    // The fight goes on paying its own gold meanwhile.
    const double before = json::num(h.game().state(), "gold");
    h.tap_pill();
    h.run.frames(6);
    const double paid = json::num(h.game().state(), "gold") - before;
    EXPECT_GE(paid, amount);
    EXPECT_LT(paid, amount * 1.01);
    EXPECT_EQ(json::whole(h.record(), "claimed"), 1);
    EXPECT_EQ(ad_items::watched(h.game().state()), 1) << "the watch counts once";
    EXPECT_TRUE(h.hud().find("AdGoldBurstCoin"));
    h.seconds(1.5);
    EXPECT_FALSE(h.hud().find("AdGoldBurstCoin")) << "the coins land and go";
    EXPECT_FALSE(h.pill().is_visible());

    // A tap once the offer has passed does nothing.
    h.tap_pill();
    h.run.frames(6);
    EXPECT_EQ(json::whole(h.record(), "claimed"), 1);
}

TEST(AdGoldHud, ThePanelCopyOverTheStripShowsTheOfferBesideOtherPages) {
    Hud h;
    auto *panel = h.run.find<AdGoldHud>("PanelGoldHud");
    ASSERT_TRUE(panel);
    EXPECT_TRUE(panel->panel_mode());
    EXPECT_EQ(panel->parent(), h.run.screen().context_arena());
    EXPECT_EQ(panel->readout()->name(), "PanelGoldReadout");
    EXPECT_TRUE(panel->readout()->find_child("PanelGoldAmount"));
    EXPECT_EQ(panel->amount_label()->text(),
              h.run.screen()._wallet_number(json::num(h.game().state(), "gold")));

    // On the battle page only the battle copy offers it.
    h.set_offer(0.0, 25.0);
    h.run.frames(12);
    EXPECT_TRUE(h.pill().is_visible());
    EXPECT_FALSE(panel->pill()->is_visible());

    h.run.screen()._navigate(1);
    h.run.frames(12);
    ASSERT_TRUE(panel->is_visible_in_tree());
    EXPECT_FALSE(panel->live()) << "the strip never runs the offer's clock";
    ASSERT_TRUE(panel->pill()->is_visible());
    EXPECT_TRUE(panel->pill_shown());
    const double shown = ad_gold::shown_left(h.game().state());
    h.seconds(1.0);
    EXPECT_DOUBLE_EQ(ad_gold::shown_left(h.game().state()), shown) << "no battle time beside a page";

    panel->pill()->press();
    panel->pill()->release();
    h.run.frames(6);
    EXPECT_EQ(json::whole(h.record(), "claimed"), 1);
    EXPECT_TRUE(panel->find("AdGoldBurstCoin"));
    h.seconds(1.5);
    EXPECT_FALSE(panel->pill()->is_visible());
    EXPECT_EQ(panel->amount_label()->text(),
              h.run.screen()._wallet_number(json::num(h.game().state(), "gold")));
}

TEST(AdGoldHud, ThePillKeepsBetweenTheColumnsAtEveryPlayerSize) {
    for (const Vec2i size : sized_run::PLAYER_SIZES) {
        SCOPED_TRACE(std::to_string(size.x) + "x" + std::to_string(size.y));
        sized_run::Phone phone(size);
        phone.make_character();
        phone.game().state()["highest_stage"] = 3;
        auto *hud = phone.find<AdGoldHud>("AdGoldHud");
        ASSERT_TRUE(hud);
        hud->debug_force_offer();
        phone.frames(40);
        ASSERT_TRUE(hud->pill()->is_visible());
        EXPECT_GE(hud->pill_width(), AdGoldHud::PILL_MIN_W);
        EXPECT_LE(hud->pill_width(), AdGoldHud::PILL_SIZE.x);
        // The readout ends clear of the drawer button when it shares its row.
        auto *fold = phone.find("HudFoldButton");
        const Rect2 readout = hud->readout()->global_rect();
        if (fold && fold->is_visible_in_tree()) {
            const Rect2 button = fold->global_rect();
            if (button.position.y < readout.position.y + readout.size.y &&
                button.position.y + button.size.y > readout.position.y) {
                EXPECT_LE(readout.position.x + readout.size.x, button.position.x - 6 + 0.5f);
            }
        }
    }
}

TEST(AdGoldHud, ThePanelCopyKeepsInsideTheStripAtEveryPlayerSize) {
    for (const Vec2i size : sized_run::PLAYER_SIZES) {
        SCOPED_TRACE(std::to_string(size.x) + "x" + std::to_string(size.y));
        sized_run::Phone phone(size);
        phone.make_character();
        phone.game().state()["highest_stage"] = 3;
        phone.screen()._navigate(1);
        phone.frames(4);
        auto *panel = phone.find<AdGoldHud>("PanelGoldHud");
        ASSERT_TRUE(panel && panel->is_visible_in_tree());
        panel->debug_force_offer();
        phone.frames(40);
        const Rect2 strip = phone.screen().context_arena()->global_rect();
        ASSERT_TRUE(panel->pill()->is_visible());
        for (const Control *c :
             {static_cast<const Control *>(panel->readout()), static_cast<const Control *>(panel->pill())}) {
            SCOPED_TRACE(c->name());
            const Rect2 r = c->global_rect();
            EXPECT_GE(r.position.x, strip.position.x);
            EXPECT_GE(r.position.y, strip.position.y);
            EXPECT_LE(r.position.x + r.size.x, strip.position.x + strip.size.x);
            EXPECT_LE(r.position.y + r.size.y, strip.position.y + strip.size.y);
        }
        EXPECT_GE(panel->pill_width(), AdGoldHud::PILL_MIN_W);
    }
}

TEST(AdGoldHud, TheSceneShowsThePillInTheShot) {
    Scratch data;
    GameRun run(data.str());
    run.frames(2);
    ASSERT_NE(ad_gold_scene::build(run.screen()), nullptr);
    run.frames(40);
    auto *hud = run.find<AdGoldHud>("AdGoldHud");
    ASSERT_TRUE(hud && hud->pill()->is_visible());
    const Image shot = run.shot("ad_gold_scene");
    ASSERT_FALSE(shot.empty());
    const Rect2 pill = hud->pill()->global_rect();
    const float scale = float(shot.width()) / run.screen().size().x;
    // Most of the pill is its gold plate.
    int gold = 0, seen = 0;
    for (float y = pill.position.y + 4; y < pill.position.y + pill.size.y - 4; y += 4)
        for (float x = pill.position.x + 4; x < pill.position.x + pill.size.x - 4; x += 4) {
            const Color c = shot.get_pixel(int(x * scale), int(y * scale));
            gold += c.r > c.b + 0.2f;
            ++seen;
        }
    EXPECT_GT(gold * 2, seen) << "a gold plate";
    EXPECT_GT(shot_colours(shot, Rect2(pill.position * scale, pill.size * scale)), 4u);
}

} // namespace
