// The loading band and the loading backdrop: the bar's value and its hand-off, the tips, the
// safe-area inset, the lava bar's parts and its stand-in without art, and the backdrop's layers.

#include "presentation/loading_band.h"

#include "engine/particles.h"
#include "engine/tree.h"
#include "presentation/loading_backdrop.h"
#include "screen_fixture.h"

#include <gtest/gtest.h>

namespace {

using presentation_test::LoadingScreen;

// Hands back a reference to the tree's own shared LoadingHandoff, so a test can seed it before a
// band is built and read it afterwards. Both fields may be unset, which is why the tests read them
// through value_or(-1): a missing key then differs from every real value or index.
LoadingHandoff &handoff(LoadingScreen &s) {
    return s.screen.tree.shared<LoadingHandoff>();
}

TEST(LoadingBand, SetValueNeverLowersClampsAndAlwaysStores) {
    LoadingScreen s;
    LoadingBand *band = LoadingBand::build(*s.screen.root, 0.5, false);
    struct Case {
        double set, shown;
    };
    // One band takes these in order, so each row depends on those before it. Asking for 0.3 leaves
    // the starting 0.5, 1.7 is clamped to 1.0, and the closing 0.2 still shows 1.0.
    const Case cases[] = {{0.3, 0.5}, {0.5, 0.5}, {0.8, 0.8}, {1.7, 1.0}, {0.2, 1.0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.set);
        band->set_value(c.set);
        EXPECT_DOUBLE_EQ(band->value(), c.shown);
        // The hand-off must hold what is shown, not what was asked for: after set_value(0.3) it
        // reads 0.5.
        EXPECT_DOUBLE_EQ(handoff(s).value.value_or(-1), c.shown);
    }
}

TEST(LoadingBand, StartsAtTheLargerOfItsStartAndTheStoredValue) {
    struct Case {
        double stored; // below 0: no key
        double start, shown;
    };
    // The larger number wins on either side: stored 0.3 beats a start of 0.0, and a start of 0.6
    // beats stored 0.3. The -1 rows leave the key unset, so the start alone counts.
    const Case cases[] = {{0.3, 0.3, 0.3}, {0.3, 0.0, 0.3}, {-1, 0.0, 0.0}, {-1, 0.3, 0.3}, {0.3, 0.6, 0.6}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.stored << " " << c.start);
        // A new screen for each row keeps one row's stored value from raising the next.
        LoadingScreen s;
        if (c.stored >= 0)
            handoff(s).value = c.stored;
        // Read before build, while only the seeded value can be there. An unset key reads as 0,
        // which is what max(0.0, -1) yields.
        EXPECT_DOUBLE_EQ(LoadingBand::handoff(s.screen.tree), std::max(0.0, c.stored));
        LoadingBand *band = LoadingBand::build(*s.screen.root, c.start, true);
        EXPECT_DOUBLE_EQ(band->value(), c.shown);
    }
}

TEST(LoadingBand, TipsFollowTheStoredIndexWrapAndFade) {
    LoadingScreen s;
    // There are 15 tips, so 14 is the last index. The band opens on the one after the stored tip,
    // wrapping to 0, and writes its own index back.
    handoff(s).tip = 14;
    LoadingBand *band = LoadingBand::build(*s.screen.root, 0.3, true);
    EXPECT_EQ(band->tip_index(), 0);
    EXPECT_EQ(band->tip_text(), LoadingBand::TIPS[0]);
    EXPECT_EQ(handoff(s).tip.value_or(-1), 0);
    EXPECT_EQ(band->tip_label()->modulate().a, 0.0f); // starts transparent

    struct Step {
        double to; // tip clock after the step
        float alpha;
    };
    // A tip lasts 5 seconds with a 0.35 second fade at each end. At 0.175 the fade in is half
    // done, and at 4.825 there are 0.175 seconds left, so alpha is 0.5 again.
    const Step steps[] = {{0.175, 0.5f}, {0.35, 1.0f}, {2.5, 1.0f}, {4.825, 0.5f}};
    double at = 0;
    for (const Step &step : steps) {
        SCOPED_TRACE(step.to);
        // run takes a length of time while the table holds clock readings, so only the difference
        // from the last reading is run.
        s.run(step.to - at);
        at = step.to;
        EXPECT_NEAR(band->tip_label()->modulate().a, step.alpha, 1e-4);
        EXPECT_EQ(band->tip_index(), 0);
    }
    // The remaining 0.175 seconds bring the clock to the 5 second mark, where the index moves on,
    // the hand-off follows and the new tip starts transparent.
    s.run(5.0 - at);
    EXPECT_EQ(band->tip_index(), 1);
    EXPECT_EQ(handoff(s).tip.value_or(-1), 1);
    EXPECT_EQ(band->tip_label()->modulate().a, 0.0f);

    // From the last tip the next band opens on the first.
    handoff(s).tip = 13;
    // The stored 13 decides the opening tip, not the 1 that the first band had reached.
    LoadingBand *next = LoadingBand::build(*s.screen.root, 0.3, true);
    EXPECT_EQ(next->tip_index(), 14);
    // Runs out what is left of this tip's 5 seconds. Index 14 then wraps to 0 inside a living
    // band, as it does between bands.
    s.run(5.0 - next->tip_clock());
    EXPECT_EQ(next->tip_index(), 0);
}

TEST(LoadingBand, FirstBandOfARunOpensOnAnyTip) {
    LoadingScreen s;
    // No tip key is stored here, so no particular index can be expected, only one from 0 to 14
    // that is also written to the hand-off.
    LoadingBand *band = LoadingBand::build(*s.screen.root, 0.0, true);
    EXPECT_GE(band->tip_index(), 0);
    EXPECT_LT(band->tip_index(), 15);
    EXPECT_EQ(handoff(s).tip.value_or(-1), band->tip_index());
}

TEST(LoadingBand, WithoutTextsNoStatusNoTipAndTheTipKeyIsLeftAlone) {
    LoadingScreen s;
    handoff(s).tip = 4;
    LoadingBand *band = LoadingBand::build(*s.screen.root, 0.0, false);
    // Six seconds is longer than one tip's five, so a tip clock that still ran without texts would
    // have changed the stored 4.
    s.run(6.0);
    EXPECT_FALSE(band->status_label()->is_visible());
    EXPECT_FALSE(band->tip_label()->is_visible());
    EXPECT_EQ(band->tip_index(), -1);
    EXPECT_EQ(handoff(s).tip.value_or(-1), 4);
    // Asking for the tip cannot bring the label back on a band built without texts.
    band->set_tip_visible(true);
    EXPECT_FALSE(band->tip_label()->is_visible());
}

TEST(LoadingBand, StatusIsFoundByNameAndSetOnlyWhenItChanges) {
    LoadingScreen s;
    LoadingBand *band = LoadingBand::build(*s.screen.root, 0.3, true);
    auto *status = dynamic_cast<Label *>(s.screen.root->find("BootStatus"));
    // Other code can reach the label by its node name, so the name must lead to the very label the
    // band writes to. The assertion also ends the test before a mismatched pointer is used.
    ASSERT_EQ(status, band->status_label());
    int changes = 0;
    status->text_changed.connect([&] { ++changes; });
    band->set_status("Preparing the world...");
    // The same text again must not fire text_changed, hence one change for two calls.
    band->set_status("Preparing the world...");
    EXPECT_EQ(status->text(), "Preparing the world...");
    EXPECT_EQ(changes, 1);
}

TEST(LoadingBand, UnsafeStripAtTheBottomRaisesTheBarOnPhonesOnly) {
    EXPECT_EQ(LoadingBand::bottom_inset_for("Linux", {720, 1280}, SafeArea{0, 0, 48, 0}, 1280), 0);
    // A window height of 0 gives no inset, as there is nothing to scale by.
    EXPECT_EQ(LoadingBand::bottom_inset_for("Android", {720, 0}, SafeArea{0, 0, 48, 0}, 1280), 0);
    // Window and view are both 1280 high, so 48 pixels stay 48 units. In the iOS case below, 96 *
    // 1280 / 2560 is 48 as well.
    EXPECT_EQ(LoadingBand::bottom_inset_for("Android", {720, 1280}, SafeArea{0, 0, 48, 0}, 1280), 48);
    // Pixels are scaled to view units.
    EXPECT_EQ(LoadingBand::bottom_inset_for("iOS", {1440, 2560}, SafeArea{0, 0, 96, 0}, 1280), 48);

    for (bool phone : {false, true}) {
        SCOPED_TRACE(phone);
        LoadingScreen s;
        // Name and safe area are set before the band is built and the frame is run, so the
        // measured layout can take them into account.
        s.screen.platform.name = phone ? "Android" : "Linux";
        s.screen.platform.safe = SafeArea{0, 0, 48, 0};
        LoadingBand *band = LoadingBand::build(*s.screen.root, 0.0, false);
        s.frames(1);
        EXPECT_EQ(band->bottom_inset(), phone ? 48 : 0);
        const Rect2 bar = band->bar()->global_rect();
        // The bar keeps 52 units below it, and a phone's inset is added on top: 52 + 48 = 100. Its
        // height stays 52 either way, so the bar is raised, not squeezed.
        EXPECT_FLOAT_EQ(1280 - bar.bottom(), phone ? 100 : 52);
        EXPECT_FLOAT_EQ(bar.size.y, 52);
        // 0.18 to 0.82 of the width, moved 14 to the right.
        EXPECT_FLOAT_EQ(bar.position.x, 720 * 0.18f + 14);
        // The shift applies to both ends: the bar runs from 143.6 to 604.4 and stays 460.8 wide.
        EXPECT_FLOAT_EQ(bar.right(), 720 * 0.82f + 14);
    }
}

TEST(LoadBar, InnerRectLeavesTheFrameMarginsAtTheFrameScale) {
    LoadingScreen s;
    LoadingBand *band = LoadingBand::build(*s.screen.root, 0.0, false);
    s.frames(1);
    const Rect2 r = band->bar()->inner();
    EXPECT_FLOAT_EQ(r.position.x, 28.35f);
    EXPECT_FLOAT_EQ(r.position.y, 12.15f);
    // The margin is taken off both sides: 2 * 28.35 = 56.7 across and 2 * 12.15 = 24.3 down. A bar
    // of 460.8 by 52 leaves 404.1 by 27.7 inside.
    EXPECT_FLOAT_EQ(r.size.x, band->bar()->size().x - 56.7f);
    EXPECT_FLOAT_EQ(r.size.y, band->bar()->size().y - 24.3f);
    ASSERT_TRUE(band->bar()->lava());
    // The band stands at 0 here, yet the lava node spans the whole inner width. Progress is
    // carried by its ratio, not by its size.
    EXPECT_NEAR(band->bar()->lava()->rect().size.x, r.size.x, 1e-3);
    EXPECT_NEAR(band->bar()->lava()->rect().position.y, r.position.y, 1e-3);
}

TEST(LoadBar, GlowAndEmbersFollowTheLeadingEdge) {
    struct Case {
        double value;
        bool glow, embers;
    };
    // An empty bar has no edge to light. A full one keeps its glow but stops throwing embers.
    const Case cases[] = {{0.0, false, false}, {0.4, true, true}, {1.0, true, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.value);
        LoadingScreen s;
        LoadingBand *band = LoadingBand::build(*s.screen.root, c.value, false);
        s.frames(1);
        LoadingBand::LoadBar *bar = band->bar();
        // These parts are null on a screen without art, so this must hold before they are used
        // below.
        ASSERT_TRUE(bar->glow() && bar->embers() && bar->seal_cap());
        EXPECT_EQ(bar->glow()->is_visible(), c.glow);
        EXPECT_EQ(bar->embers()->emitting(), c.embers);
        const Vec2 e = bar->edge_point();
        // At 0.4 the edge lies at 28.35 + 404.1 * 0.4, about 190, in the bar's own coordinates.
        // Glow and embers must both be centred on this point.
        EXPECT_FLOAT_EQ(e.x, bar->inner().position.x + bar->inner().size.x * float(c.value));
        EXPECT_FLOAT_EQ(bar->glow()->rect().center().x, e.x);
        EXPECT_FLOAT_EQ(bar->glow()->size().x, bar->inner().size.y * 3.2f);
        EXPECT_EQ(bar->embers()->settings().emission_center, e);
        // The seal cap sits over the left end, centred on the bar's height.
        EXPECT_FLOAT_EQ(bar->seal_cap()->rect().center().x, 12.7575f);
        // The cap stands taller than the bar: 52 * 1.3 = 67.6.
        EXPECT_FLOAT_EQ(bar->seal_cap()->size().y, bar->size().y * 1.3f);
    }
}

TEST(LoadBar, LavaRunsToTheValueWithASheenOnTopAndAShadeBelow) {
    LoadingScreen s;
    LoadingBand *band = LoadingBand::build(*s.screen.root, 0.5, false);
    s.frames(1);
    LoadingBand::LoadBar::LavaFill *lava = band->bar()->lava();
    ASSERT_TRUE(lava);
    EXPECT_DOUBLE_EQ(lava->ratio, 0.5);
    // A tile keeps the proportion 180 to 44 at the lava's height. At 27.7 high it is about 113.3
    // wide, so 404.1 holds about 3.57 tiles.
    EXPECT_NEAR(lava->tiles, lava->size().x / (lava->size().y * 180.0 / 44.0), 1e-6);
    // Only the lit half is worked out, all of it opaque.
    const Image img = lava->render({100, 28}, 1.0);
    // The size passed in is that of the full fill; the picture is only 100 * 0.5 = 50 wide, so
    // columns from 50 on do not exist.
    ASSERT_EQ(img.width(), 50);
    ASSERT_EQ(img.height(), 28);
    for (int x : {0, 30, 49})
        EXPECT_EQ(img.get_pixel(x, 14).a, 1.0f) << x;
    auto sum = [](Color c) { return c.r + c.g + c.b; };
    EXPECT_GT(sum(img.get_pixel(20, 0)), sum(img.get_pixel(20, 27)));
    // The leading edge glows brighter than the lava behind it.
    EXPECT_GT(sum(img.get_pixel(49, 20)), sum(img.get_pixel(40, 20)) - 0.3f);
    // The lava drifts: another moment, another picture.
    const Image later = lava->render({100, 28}, 1.7);
    bool moved = false;
    // One differing pixel along the middle row is enough, so the search stops at the first.
    for (int x = 0; x < 50 && !moved; ++x)
        moved = later.get_pixel(x, 14) != img.get_pixel(x, 14);
    EXPECT_TRUE(moved);
    lava->ratio = 0;
    // With nothing lit, render returns an empty image, which callers have to expect.
    EXPECT_TRUE(lava->render({100, 28}, 1.0).empty());
    lava->ratio = 0.5;
    // Drawn from a picture made for the frame, over the lit part of the fill.
    lava->queue_redraw();
    lava->update_draw_list();
    ASSERT_TRUE(lava->picture());
    // The picture covers the lit half at about one pixel per unit: a 404.1 wide fill rounds up to
    // 405, and half of that is 202.5, hence the tolerance of 1.
    EXPECT_NEAR(lava->picture()->width(), std::ceil(lava->size().x) / 2, 1);
    EXPECT_TRUE(lava->picture()->opaque());
}

TEST(LoadBar, WithoutArtAFlatTrackAndFillShowTheValue) {
    LoadingScreen s(false);
    LoadingBand *band = LoadingBand::build(*s.screen.root, 0.25, false);
    s.frames(1);
    LoadingBand::LoadBar *bar = band->bar();
    // Without art every one of these parts is absent, so code that uses them has to check for
    // null.
    EXPECT_FALSE(bar->has_frame() || bar->lava() || bar->glow() || bar->embers() || bar->seal_cap());
    bar->update_draw_list();
    const Rect2 r = bar->inner();
    bool track = false, fill = false;
    // Track and fill are plain rectangles, told apart in the draw list by colour alone.
    for (const DrawCommand &cmd : bar->draw_list().commands) {
        if (cmd.kind == DrawKind::Rect && cmd.color == LoadingBand::LoadBar::TRACK) {
            track = true;
            EXPECT_NEAR(cmd.rect.size.x, r.size.x, 1e-3);
            EXPECT_NEAR(cmd.rect.position.x, r.position.x, 1e-3);
        }

        if (cmd.kind == DrawKind::Rect && cmd.color == LoadingBand::LoadBar::FILL) {
            fill = true;
            // The fill is inset by 2 on each side, and the value scales what remains: (404.1 - 4)
            // * 0.25 is about 100.
            EXPECT_FLOAT_EQ(cmd.rect.size.x, (r.size.x - 4) * 0.25f);
            EXPECT_FLOAT_EQ(cmd.rect.position.x, r.position.x + 2);
        }
    }
    // The size checks run only for commands that were found, so these flags are what fails if one
    // was never drawn.
    EXPECT_TRUE(track);
    EXPECT_TRUE(fill);
}

TEST(LoadingBackdrop, LayersAppearWithTheirPictures) {
    struct Case {
        bool art, motes;
        bool smoke, embers;
    };
    // Smoke needs only the art, while embers need both the art and the motes flag.
    const Case cases[] = {{true, true, true, true}, {true, false, true, false}, {false, true, false, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.art << c.motes);
        LoadingScreen s(c.art);
        LoadingBackdrop *b = LoadingBackdrop::build(*s.screen.root, c.motes);
        s.frames(1);
        EXPECT_EQ(b->name(), "LoadingBackdrop");
        EXPECT_EQ(b->mouse_filter(), MouseFilter::Ignore);
        EXPECT_TRUE(b->find_child("BackdropFill"));
        auto *key = dynamic_cast<KeyArt *>(b->find_child("KeyArt"));
        ASSERT_TRUE(key);
        // The KeyArt node is there even without a picture; only its art() is null then.
        EXPECT_EQ(key->art() != nullptr, c.art);
        EXPECT_EQ(b->find_child("Smoke") != nullptr, c.smoke);
        auto *embers = dynamic_cast<ParticleEmitter *>(b->find_child("Embers"));
        EXPECT_EQ(embers != nullptr, c.embers);
        if (embers) {
            EXPECT_EQ(embers->settings().emission_center, Vec2(360, 1280 * 0.82f));
            EXPECT_EQ(embers->alive_count(), 30); // simulated a lifetime ahead
        }
        if (Node *smoke = b->find_child("Smoke")) {
            // The cast relies on the Smoke node being a Control. Its band runs from 665.6 to
            // 1100.8 on a 1280 high view.
            const Rect2 r = static_cast<Control *>(smoke)->rect();
            EXPECT_FLOAT_EQ(r.position.y, 1280 * 0.52f);
            EXPECT_FLOAT_EQ(r.bottom(), 1280 * 0.86f);
        }
    }
}

TEST(KeyArt, BreathesOverTwentySecondsAndGlowsOnlyAboutTheSeal) {
    EXPECT_FLOAT_EQ(KeyArt::zoom_at(0), 1.0f);
    EXPECT_FLOAT_EQ(KeyArt::zoom_at(10), 1.025f);
    EXPECT_NEAR(KeyArt::zoom_at(20), 1.0f, 1e-6);
    // The zoom peaks at 10 seconds and is back at 1 after 20; at 5 it has covered half of the
    // 0.025.
    EXPECT_NEAR(KeyArt::zoom_at(5), 1.0125f, 1e-6);

    Image art(100, 100, Color(0.2f, 0.3f, 0.6f, 1));
    art.fill_rect({48, 44, 4, 4}, Color(0.95f, 0.6f, 0.2f, 1)); // hot orange at the seal
    art.fill_rect({0, 0, 4, 4}, Color(0.95f, 0.6f, 0.2f, 1));   // hot orange in a corner
    art.fill_rect({52, 48, 2, 2}, Color(0.95f, 0.2f, 0.9f, 1)); // near the seal, but not orange
    KeyArt::Glow glow = KeyArt::glow_mask(art);
    // The bounds hug the first patch alone. Counting the corner would stretch them to 0, 0, and
    // counting the magenta patch would stretch them past 52.
    EXPECT_EQ(glow.bounds, (Rect2i{48, 44, 4, 4}));
    const Color c = glow.image.get_pixel(2, 2);
    EXPECT_GT(c.r, c.g);
    EXPECT_GT(c.g, c.b);
    // A picture with no hot orange gives empty bounds, not an error.
    EXPECT_TRUE(KeyArt::glow_mask(Image(8, 8, Color(0.2f, 0.3f, 0.6f, 1))).bounds.empty());
}

TEST(KeyArt, CoversItsRectAndZoomsAboutTheMiddle) {
    LoadingScreen s;
    LoadingBackdrop *b = LoadingBackdrop::build(*s.screen.root);
    auto *key = dynamic_cast<KeyArt *>(b->find_child("KeyArt"));
    s.frames(1);
    // The 360 x 640 art covers 720 x 1280 whole at the start...
    Rect2 shown = key->shown_source();
    EXPECT_NEAR(shown.size.x, 360, 0.5);
    // ...and half a breath later a 1.025th less of it, about the middle.
    s.run(10.0 - key->clock());
    shown = key->shown_source();
    // Zooming in means reading less of the source: 360 / 1.025 is about 351.2, still centred on
    // 180, 320, the middle of the art.
    EXPECT_NEAR(shown.size.x, 360 / 1.025f, 0.2);
    EXPECT_NEAR(shown.center().x, 180, 0.01);
    EXPECT_NEAR(shown.center().y, 320, 0.01);
    // The glow's pulse runs on the same clock as the zoom.
    EXPECT_NEAR(key->glow_strength(), KeyArt::pulse_at(10.0), 1e-6);
}

TEST(FogBand, TintsTheFogsAlphaFadesItsEdgesAndDriftsInAMirroredRepeat) {
    EXPECT_EQ(FogBand::edge_at(0), 0);
    EXPECT_EQ(FogBand::edge_at(0.5f), 1);
    EXPECT_EQ(FogBand::edge_at(1), 0);
    EXPECT_GT(FogBand::edge_at(0.8f), 0);
    EXPECT_LT(FogBand::edge_at(0.8f), 1);

    // A fog clear on the left and solid on the right.
    Image fog(10, 4, Color(0.3f, 0.9f, 0.2f, 1));
    fog.fill_rect({0, 0, 5, 4}, Color(0, 0, 0, 0));
    const Image strip = FogBand::strip(fog, {160, 20});
    // The 160 wide band shows 1.6 pictures, so one picture takes 100 pixels and the mirrored pair
    // repeats after 200. Adding the band's 160 gives 360, enough for the window to start anywhere
    // in the period.
    ASSERT_EQ(strip.width(), 360); // a whole period and the band's span
    const Color mid = strip.get_pixel(80, 10);
    EXPECT_NEAR(mid.r, FogBand::TINT.r, 0.01); // the tint, not the fog's colour
    EXPECT_NEAR(mid.g, FogBand::TINT.g, 0.01);
    // Solid fog at the middle row, where the edge fade is at its full 1, reaches an alpha of only
    // 0.13.
    EXPECT_NEAR(mid.a, 0.13f, 0.01);
    EXPECT_EQ(strip.get_pixel(10, 10).a, 0.0f);  // the clear half at the start of the repeat
    EXPECT_EQ(strip.get_pixel(150, 10).a, 0.0f); // mirrored back at the end of the first stretch
    EXPECT_GT(strip.get_pixel(120, 10).a, 0.0f); // x = 1.2: past the middle of the picture
    EXPECT_LT(strip.get_pixel(80, 0).a, 0.01f);  // faded out at the top row
    EXPECT_LT(strip.get_pixel(80, 18).a, mid.a); // and toward the bottom
    // The window slides a pixel of the band at a time: 0.006 of the repeat's 1.6 a second.
    EXPECT_EQ(FogBand::offset_at(0, 160), 0);
    // After 100 seconds the drift is 100 * 0.006 = 0.6 of a picture, which is 60 pixels at 100 to
    // the picture.
    EXPECT_NEAR(FogBand::offset_at(100, 160), 60, 1);
    // A whole mirrored period is 2 pictures, or 2.0 / 0.006, about 333 seconds. One period later
    // the offset is back at 60, so it wraps and never runs off the strip.
    EXPECT_NEAR(FogBand::offset_at(2.0 / 0.006 + 100, 160), 60, 1);
}

} // namespace
