// The firmament board and its Ember Cradle headless on the shipped content with a manual clock, reached from
// the seal mantles window: the locked card on a new save, and on an opened firmament its level and the twelve
// signs on a ring, probed in the frame; a forge in the cradle with its ticking countdown and an advert
// speed-up.

#include "cloud/plugin.h"
#include "engine/containers.h"
#include "engine/widgets.h"
#include "game/game_state.h"
#include "game_run.h"
#include "progression/constellation.h"
#include "progression/constellation_ui.h"
#include "progression/seal_mantles_ui.h"
#include "shell/main_screen.h"
#include "ui/ui_kit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using namespace game_run;

namespace {

struct Board {
    Scratch data;
    ManualClock clock{1'700'000'000'000.0};
    GameRun run{data.str(), DRAVIK_PACK_DIR, nullptr, &clock};

    PluginRegistry plugins;
    std::shared_ptr<ScriptedPlugin> plugin = ScriptedPlugin::with_preset();

    Board() {
        create(run);
        plugins.add(plugin);
        run.app().tree().set_service<PluginRegistry>(&plugins);
    }
    ~Board() { run.app().tree().set_service<PluginRegistry>(nullptr); }
    MainScreen &host() { return run.screen(); }
    GameState &game() { return run.game(); }
    std::string window() { return host().modal_box() ? host().modal_box()->name() : "<none>"; }
    std::string text(std::string_view name) {
        if (auto *l = run.find<Label>(name))
            return l->text();
        if (auto *b = run.find<Button>(name))
            return b->text();
        return "<missing " + std::string(name) + ">";
    }
    void press(std::string_view name) {
        auto *b = run.find<Button>(name);
        ASSERT_TRUE(b) << name;
        b->press();
        b->release();
        run.frames(1);
    }
    void open_from_mantles() {
        seal_mantles_ui::show(host());
        run.frames(1);
        auto *b = run.find<Button>("SealMantlesFirmament");
        ASSERT_TRUE(b);
        EXPECT_EQ(b->text(), "MORVANE FIRMAMENT");
        b->press();
        b->release();
        run.frames(1);
    }
    // The shipped needs: fifteen awakening steps and thirty memory tree levels.
    void open_up() {
        game().state().rec_mut("seal_mantles")["awakening"] = 15;
        Dict nodes;
        for (int n = 1; n <= 30; ++n)
            nodes[std::to_string(n)] = 1;
        game().state()["memory_tree"] =
            Dict{{"version", 1}, {"spent", 0},     {"nodes", nodes},
                 {"breaks", 0},  {"work", Dict{}}, {"ads", Dict{{"day", -1}, {"used", 0}}}};
    }
};

Vec2 centre_of(const Control &c) {
    const Rect2 r = c.global_rect();
    return {r.position.x + r.size.x / 2, r.position.y + r.size.y / 2};
}

} // namespace

TEST(ConstellationBoard, ANewSaveShowsTheLockedCardFromTheMantlesWindow) {
    Board b;
    b.open_from_mantles();
    EXPECT_EQ(b.window(), constellation_ui::NAME);
    EXPECT_EQ(b.host().overlay_title(), constellation_ui::TITLE);
    EXPECT_FALSE(b.run.find("FirmamentRing"));
    b.run.shot("constellation_locked");
}

TEST(ConstellationBoard, AnOpenFirmamentShowsItsLevelAndTwelveSignsClockwiseFromTheTop) {
    Board b;
    b.open_up();
    ASSERT_TRUE(constellation::unlocked(b.game().data().get(), b.game().state(), 1'700'000'000));
    b.open_from_mantles();
    EXPECT_EQ(b.window(), constellation_ui::NAME);
    EXPECT_EQ(b.host().overlay_title(), "MORVANE FIRMAMENT");
    EXPECT_EQ(b.text("FirmamentLevel"), "Firmament Lv.1");
    EXPECT_EQ(b.text("FirmamentProgress"), "0 / 3");
    auto *ring = b.run.find<Control>("FirmamentRing");
    ASSERT_TRUE(ring);
    for (int i = 1; i <= 12; ++i)
        EXPECT_TRUE(b.run.find("FirmamentSign" + std::to_string(i))) << i;
    const Image shot = b.run.shot("constellation_board");
    const Vec2 mid = centre_of(*ring);
    auto *first = b.run.find<Control>("FirmamentSign1");
    auto *fourth = b.run.find<Control>("FirmamentSign4");
    ASSERT_TRUE(first && fourth);
    const Vec2 top = centre_of(*first), right = centre_of(*fourth);
    EXPECT_NEAR(top.x, mid.x, 1.0f);
    EXPECT_LT(top.y, mid.y - constellation_ui::RING_SIDE / 4);
    EXPECT_NEAR(right.y, mid.y, 1.0f);
    EXPECT_GT(right.x, mid.x + constellation_ui::RING_SIDE / 4);
    // Sign 1 is an open fire disc; sign 4, earth, opens at level 2 and is drawn dark. Each is probed
    // beside its number.
    const struct {
        Vec2 at;
        Color want;
    } probes[] = {{top, Color::bytes(0xd9, 0x54, 0x2b)},
                  {right, Color::bytes(0xb0, 0x8a, 0x4a).darkened(0.6f)}};
    for (const auto &p : probes) {
        const Color got = shot.get_pixel(int(p.at.x - constellation_ui::SIGN_SIDE / 4), int(p.at.y));
        EXPECT_NEAR(got.r, p.want.r, 0.05f);
        EXPECT_NEAR(got.g, p.want.g, 0.05f);
        EXPECT_NEAR(got.b, p.want.b, 0.05f);
    }
}

TEST(ConstellationBoard, TheEmberCradleForgesAStarAndItsCountdownTicks) {
    Board b;
    b.open_up();
    b.game().state().rec_mut("wallets")["light_shards"] = 1000;
    b.game().state().rec_mut("wallets")["cinderstone"] = 100;
    constellation_ui::show(b.host());
    b.run.frames(1);
    b.press("FirmamentCradle");
    EXPECT_EQ(b.window(), constellation_ui::CRADLE_NAME);
    EXPECT_EQ(b.host().overlay_title(), "EMBER CRADLE");
    EXPECT_EQ(b.text("EmberCradleCrucible"), "Fire Crucible");
    EXPECT_TRUE(b.run.find("EmberCradleIdle"));
    EXPECT_EQ(b.text("EmberCradleForge_fire_s"), "FORGE");
    EXPECT_EQ(b.text("EmberCradleForge_fire_l"), "Lv.6");

    b.press("EmberCradleForge_fire_s");
    EXPECT_EQ(b.text("EmberCradleCountdown"), "0:10:00");
    EXPECT_EQ(b.text("EmberCradleAdvert"), "AD -30m  3");
    b.clock.advance_seconds(1);
    b.run.frames(61);
    EXPECT_EQ(b.text("EmberCradleCountdown"), "0:09:59");
    const Image shot = b.run.shot("constellation_cradle");
    auto *line = b.run.find<Control>("EmberCradleCountdown");
    ASSERT_TRUE(line);
    const Rect2 r = line->global_rect();
    bool gold = false;
    for (int y = int(r.position.y); y < int(r.position.y + r.size.y) && !gold; ++y)
        for (int x = int(r.position.x); x < int(r.position.x + r.size.x) && !gold; ++x) {
            const Color c = shot.get_pixel(x, y);
            gold = std::fabs(c.r - ui_kit::GOLD.r) < 0.04f && std::fabs(c.g - ui_kit::GOLD.g) < 0.04f &&
                   std::fabs(c.b - ui_kit::GOLD.b) < 0.04f;
        }
    EXPECT_TRUE(gold);

    // Thirty minutes off a ten-minute forge: the star is delivered and the crucible idles again.
    b.press("EmberCradleAdvert");
    b.run.frames(4);
    EXPECT_TRUE(b.run.find("EmberCradleIdle"));
    EXPECT_EQ(json::whole(json::rec(json::rec(b.game().state(), constellation::KEY), "stock"), "fire_s"), 1);
    EXPECT_EQ(b.text("EmberCradleForge_fire_s"), "FORGE");
}
