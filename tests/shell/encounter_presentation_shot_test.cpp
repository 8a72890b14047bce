// The encounter presentation in the running game, headless on the software renderer: the feed the
// frame loop writes reaches the layer (a buff tray counted), the toast sits below the gain feed, and
// shots of a boss stage probed where the banners, a kill's gold row and the veil must show.
#include "combat/combat_state.h"
#include "engine/image.h"
#include "game/game_state.h"
#include "game_run.h"
#include "presentation/battle_view.h"
#include "shell/main_screen.h"
#include "ui/encounter_presentation.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace game_run;
using PS = PresentationState;

bool near(Color got, Color want, int tolerance = 6) {
    auto d = [&](float a, float b) {
        return std::abs(int(Color::to_byte(a)) - int(Color::to_byte(b))) <= tolerance;
    };
    return d(got.r, want.r) && d(got.g, want.g) && d(got.b, want.b);
}

// Pixels of `r` near `c`.
int count_near(const Image &image, const Rect2 &r, Color c, int tolerance) {
    int n = 0;
    for (int y = int(r.top()); y < int(r.bottom()); ++y)
        for (int x = int(r.left()); x < int(r.right()); ++x)
            n += near(image.get_pixel(x, y), c, tolerance);
    return n;
}

double brightness(const Image &image, const Rect2 &r) {
    double sum = 0;
    int n = 0;
    for (int y = int(r.top()); y < int(r.bottom()); y += 2)
        for (int x = int(r.left()); x < int(r.right()); x += 2) {
            const Color c = image.get_pixel(x, y);
            sum += 0.299 * c.r + 0.587 * c.g + 0.114 * c.b;
            ++n;
        }
    return n ? sum / n : 0.0;
}

// A created character on the battle page, its clock driven by hand.
struct Playing {
    Scratch data;
    ManualClock clock;
    GameRun run{data.str(), DRAVIK_PACK_DIR, nullptr, &clock};
    Playing() { create(run); }
    MainScreen &screen() { return run.screen(); }
    GameState &game() { return run.game(); }
    EncounterPresentation &layer() { return *screen().encounter_presentation(); }
    // Frames until `done` holds, at most `limit`.
    bool until(const std::function<bool()> &done, int limit = 900) {
        for (int i = 0; i < limit; ++i) {
            if (done())
                return true;
            run.frames(1);
        }
        return done();
    }
    // A boss fight that neither side can end.
    bool boss_fight() {
        if (!until([&] { return game().boss_challenge_ready(); }))
            return false;
        if (!json::flag(game().begin_stage_boss(), "ok"))
            return false;
        return until([&] {
            bool boss = false;
            for (Enemy &e : game().combat().enemies)
                if ((e.boss || e.terminal) && e.alive()) {
                    boss = true;
                    e.hp = e.max_hp = 1e12;
                }
            game().combat().hero_hp = game().combat().hero_max_hp = 1e12;
            return boss && layer().state == PS::BossWarning;
        });
    }
};

TEST(EncounterFeed, TheFrameLoopFeedsTheLayerABuffTrayIncluded) {
    Playing r;
    r.run.frames(3);
    EncounterPresentation &layer = r.layer();
    MainScreen &screen = r.screen();
    EXPECT_EQ(layer.z_index(), 22);
    EXPECT_EQ(layer.mouse_filter(), MouseFilter::Ignore);
    EXPECT_GT(layer.steps(), 0);
    ASSERT_GT(layer.arena().size.x, 0.0f);
    EXPECT_TRUE(layer.full_screen);
    Control *gauge = r.run.find("FieldProgress");
    ASSERT_TRUE(gauge);
    EXPECT_EQ(layer.field_gauge_rect,
              Rect2(gauge->global_position() - screen.global_position(), gauge->size()));

    // A tray reaching below the feed's own top moves the feed, and the toast, down with it. The
    // game's own tray places itself, so a stand-in at a chosen place takes its name.
    if (Node *real = screen.find_child("BuffTray"))
        screen.remove_child(real).reset();
    const EncounterPresentation::FeedLayout before = layer.feed_layout();
    const float s = before.scale;
    const float tray_bottom = before.top + 60.0f;
    auto *tray = screen.make_child<Control>("BuffTray");
    tray->set_position({0, tray_bottom - 40.0f});
    tray->set_size({200, 40});
    tray->set_mouse_filter(MouseFilter::Ignore);
    r.run.frames(1);
    EXPECT_FLOAT_EQ(layer.hud_floor, tray_bottom + 4.0f - layer.global_position().y);
    EXPECT_FLOAT_EQ(layer.feed_layout().top, layer.hud_floor + 6.0f * s);
    EXPECT_FLOAT_EQ(layer.feed_floor(), layer.feed_layout().top + 63.0f * s);

    screen._toast_message("A plain word");
    r.run.frames(1);
    Label *toast = r.run.find<Label>("NotificationRow");
    ASSERT_TRUE(toast && toast->is_visible());
    const float floor = layer.global_position().y + layer.feed_floor() + 8.0f;
    ASSERT_GT(floor, screen.global_position().y + 0.27f * r.run.app().tree().platform().view_size().y);
    EXPECT_FLOAT_EQ(toast->global_rect().top(), floor);
    EXPECT_GE(toast->global_rect().size.y, 44.0f);

    // Without the tray the floor goes back to what the HUD alone reaches.
    tray->queue_free();
    r.run.frames(2);
    EXPECT_LT(layer.hud_floor, tray_bottom);
}

TEST(EncounterShots, TheBossBannersShowOverTheArena) {
    Playing r;
    ASSERT_TRUE(r.boss_fight());
    EncounterPresentation &layer = r.layer();
    const Rect2 arena = layer.arena();
    const float y = arena.top() + 0.38f * arena.size.y;
    const Image warning = r.run.shot("encounter_boss_warning");
    ASSERT_EQ(layer.state, PS::BossWarning);
    ASSERT_GT(warning.width(), 0);
    // The band's red edges across the whole width, its dark body, the title in red at the middle.
    const Color red = Color::bytes(0xb9, 0x5b, 0x49);
    for (float x : {4.0f, 360.0f, 715.0f}) {
        EXPECT_TRUE(near(warning.get_pixel(int(x), int(y - 36)), red)) << x;
        EXPECT_TRUE(near(warning.get_pixel(int(x), int(y + 32)), red)) << x;
    }
    EXPECT_LT(brightness(warning, Rect2(0, y - 32, 60, 20)), 0.1);
    EXPECT_GT(count_near(warning, Rect2(arena.center().x - 150, y - 20, 300, 34), red, 30), 40);

    // The boss falls: victory in gold.
    for (Enemy &e : r.game().combat().enemies)
        if (e.boss || e.terminal)
            e.hp = 1;
    ASSERT_TRUE(r.until([&] { return layer.state == PS::Victory; }, 600));
    if (r.screen().overlay())
        r.screen()._close_modal();
    const Image won = r.run.shot("encounter_victory");
    ASSERT_TRUE(layer.state == PS::Victory || layer.state == PS::ClearResult);
    const Color gold = Color::bytes(0xb8, 0x97, 0x59);
    for (float x : {4.0f, 360.0f, 715.0f})
        EXPECT_TRUE(near(won.get_pixel(int(x), int(y - 36)), gold)) << x;
    EXPECT_GT(count_near(won, Rect2(arena.center().x - 150, y - 20, 300, 34), gold, 30), 40);
}

TEST(EncounterShots, AKillsGoldRowAndTheVeil) {
    Playing r;
    EncounterPresentation &layer = r.layer();
    ASSERT_TRUE(r.until([&] { return r.game().boss_challenge_ready(); }));
    const Image empty = r.run.shot("encounter_no_gains");
    auto gold_row = [&]() -> const EncounterPresentation::GainRow * {
        for (const auto &row : layer.gain_rows())
            if (row.kind == "gold" && row.age > 0.25 && row.age < 1.2)
                return &row;
        return nullptr;
    };
    ASSERT_TRUE(r.until(gold_row, 1800));
    // Held still, so the row neither slides nor fades while the frame is taken.
    r.game().combat().paused = true;
    const Image gains = r.run.shot("encounter_gold_row");
    const EncounterPresentation::FeedLayout f = layer.feed_layout();
    const Rect2 arena = layer.arena();
    EXPECT_FLOAT_EQ(f.left, arena.left() + 6.0f * f.scale);
    EXPECT_FLOAT_EQ(f.top, std::max(arena.top() + 80.0f * f.scale, layer.hud_floor + 6.0f * f.scale));
    size_t at = 0;
    for (; at < layer.gain_rows().size() && layer.gain_rows()[at].kind != "gold"; ++at) {
    }
    const size_t first =
        layer.gain_rows().size() > size_t(f.fit) ? layer.gain_rows().size() - size_t(f.fit) : 0;
    ASSERT_GE(at, first);
    const float row_top = f.top + float(at - first) * 21.0f * f.scale;
    const Rect2 row(f.left, row_top, f.width, 19.0f * f.scale);
    const Color accent = Color::bytes(0xf1, 0xc7, 0x66);
    const int lit = count_near(gains, row, accent, 40);
    EXPECT_GT(lit, count_near(empty, row, accent, 40) + 30)
        << "no gold row at " << row.left() << "," << row.top();
    EXPECT_LT(brightness(gains, Rect2(row.left(), row.top(), 4.0f * f.scale, row.size.y)),
              brightness(empty, Rect2(row.left(), row.top(), 4.0f * f.scale, row.size.y)) + 0.02)
        << "the row's shade darkens its left end";

    // The next attempt opens the veil; halfway through its opening the arena shows at half its light.
    r.game().combat().paused = false;
    ASSERT_TRUE(json::flag(r.game().begin_stage(r.game().combat().stage), "ok"));
    ASSERT_DOUBLE_EQ(layer.veil, 1.0);
    r.run.app().frame(EncounterPresentation::VEIL_IN / 2);
    ASSERT_NEAR(layer.veil, 0.5, 0.02);
    r.game().combat().paused = true;
    const Image veiled = r.run.shot("encounter_veil_half");
    const double veil = layer.veil;
    layer.veil = 0.0;
    const Image open = r.run.shot("encounter_veil_open");
    layer.veil = veil;
    const Rect2 middle(arena.left() + arena.size.x * 0.1f, arena.top() + arena.size.y * 0.1f,
                       arena.size.x * 0.8f, arena.size.y * 0.8f);
    const double ratio = brightness(veiled, middle) / std::max(1e-6, brightness(open, middle));
    EXPECT_NEAR(ratio, 0.5, 0.06);
}

} // namespace
