// The battle HUD's drawn widgets on a fake screen: what the cooldown veil shows and when it flashes,
// the boss gauges' geometry and layer colours, the layer caption's shrinking, the page vignette,
// and that each stand-in paints inside its control while a picture, when there is one, is drawn
// instead.
#include "ui/hud_gauges.h"
#include "ui/hud_glyphs.h"

#include "engine/canvas_item.h"
#include "engine/image.h"
#include "engine/render_backend.h"
#include "ui_test_screen.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Channels are compared as bytes with one step of slack, so a colour that went through float
// arithmetic still matches its literal. Alpha counts too: the same tint at another opacity is a
// mismatch.
bool near(Color a, Color b) {
    auto d = [](float x, float y) { return std::abs(int(Color::to_byte(x)) - int(Color::to_byte(y))) <= 1; };
    return d(a.r, b.r) && d(a.g, b.g) && d(a.b, b.b) && d(a.a, b.a);
}

// What the control alone paints this frame.
std::vector<RecordingBackend::Call> painted(Control &c) {
    // A fresh backend per call means the returned list holds this paint alone, so two paints can
    // be compared. The redraw is queued here because the tests assign plain fields such as
    // `remaining_ratio` just before painting.
    RecordingBackend backend;
    backend.begin_frame(BLACK);
    c.queue_redraw();
    render_canvas(c, backend);
    backend.end_frame();
    return backend.calls();
}

// Only the colour is looked at, not the kind of call, so an outline or a textured call in that
// colour counts as well.
bool has_fill(const std::vector<RecordingBackend::Call> &calls, Color color) {
    for (const auto &call : calls)
        if (near(call.color, color))
            return true;
    return false;
}

bool uses_texture(const std::vector<RecordingBackend::Call> &calls) {
    for (const auto &call : calls)
        if (call.texture_id != 0)
            return true;
    return false;
}

// Every call lands within the control's rect (a unit of anti-aliasing allowed).
void expect_inside(const std::vector<RecordingBackend::Call> &calls, const Rect2 &box) {
    // An empty list would pass the loop below without a single check. ASSERT returns from this
    // helper only; the calling test carries on.
    ASSERT_FALSE(calls.empty());
    for (const auto &call : calls) {
        const Rect2 r = call.rect.abs();
        EXPECT_GE(r.left(), box.left() - 1.5f) << call.describe();
        EXPECT_GE(r.top(), box.top() - 1.5f) << call.describe();
        EXPECT_LE(r.right(), box.right() + 1.5f) << call.describe();
        EXPECT_LE(r.bottom(), box.bottom() + 1.5f) << call.describe();
    }
}

TextureRef picture(int w, int h, Color c) {
    return Texture::create(Image(w, h, c));
}

TEST(CooldownVeil, CaptionsShowStrikesOrSeconds) {
    struct Row {
        const char *name;
        double seconds;
        int count, needed;
        const char *caption;
    };
    // A count of -1 selects the seconds; a count from 0 up selects strikes left, needed minus
    // count and not below 0: 5 - 3 gives 2, while 5 - 7 gives 0. The one-decimal form is chosen on
    // the value before rounding, which is why 9.96 reads "10.0" but 10.0 reads "10".
    const Row rows[] = {
        {"one decimal below ten seconds", 9.96, -1, 0, "10.0"},
        {"ten seconds whole", 10.0, -1, 0, "10"},
        {"whole seconds rounded up", 10.1, -1, 0, "11"},
        {"a fraction", 0.04, -1, 0, "0.0"},
        {"three of five strikes leave two", 0.0, 3, 5, "2"},
        {"a charge past its need shows none", 0.0, 7, 5, "0"},
        {"no number of seconds counts as none", NAN, -1, 0, "0.0"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(hud_gauges::veil_caption(row.seconds, row.count, row.needed), row.caption);
    }
}

TEST(CooldownVeil, FlashesOnceWhenTheWaitEndsAndFades) {
    ui_test::FakeScreen s;
    auto *veil = s.root->make_child<SkillCooldownVeil>();
    veil->set_size({110, 110});
    // A veil that starts ready never flashes.
    veil->queue_redraw();
    veil->update_draw_list();
    EXPECT_EQ(veil->_flash, 0.0);
    // The flash belongs to the change from waiting to ready, so one paint has to see a ratio above
    // 0 before another sees 0. Dropping the waiting paint would leave the veil in the
    // never-flashing case above.
    veil->remaining_ratio = 0.4;
    veil->remaining_seconds = 3.2;
    auto waiting = painted(*veil);
    EXPECT_TRUE(has_fill(waiting, Color(0.02f, 0.025f, 0.035f, 0.66f)));
    EXPECT_EQ(veil->_flash, 0.0);
    veil->remaining_ratio = 0.0;
    auto ready = painted(*veil);
    EXPECT_EQ(veil->_flash, 1.0);
    EXPECT_TRUE(has_fill(ready, Color(1, 0.97f, 0.88f, 0.55f)));
    // 2.2 a second: gone within about 0.45 s, and it does not come back by itself.
    for (int i = 0; i < 12; ++i)
        s.frame();
    // Twelve frames of 1/60 s take off 2.2 * 0.2 = 0.44, leaving 0.56.
    EXPECT_NEAR(veil->_flash, 1.0 - 2.2 * 12 / 60.0, 1e-9);
    // With these 20 the total is 32 frames, or 1.17 taken off a flash of 1.0. The exact comparison
    // with 0 therefore also checks that the fade stops there instead of going negative.
    for (int i = 0; i < 20; ++i)
        s.frame();
    EXPECT_EQ(veil->_flash, 0.0);
    painted(*veil);
    EXPECT_EQ(veil->_flash, 0.0);
    // Unavailable and not waiting: the blue tint over the whole slot.
    veil->unavailable = true;
    EXPECT_TRUE(has_fill(painted(*veil), Color(0.08f, 0.12f, 0.25f, 0.35f)));
}

TEST(EncounterGauges, BarsAndSealsSitWhereTheRowsSay) {
    ui_test::FakeScreen s;
    auto *gauges = s.root->make_child<EncounterGauges>();
    gauges->set_size({400, 84});
    // Both rows are shares of the height: at 84 the first bar is 31.92 high, and the second starts
    // at 43.68, leaving a gap of 11.76.
    EXPECT_EQ(gauges->bar_rect(0), Rect2(0, 0, 400, 0.38f * 84));
    EXPECT_EQ(gauges->bar_rect(1), Rect2(0, 0.52f * 84, 400, 0.38f * 84));
    EXPECT_FLOAT_EQ(gauges->bar_rect(1).top(), 43.68f);
    EXPECT_FLOAT_EQ(gauges->bar_rect(1).bottom(), 75.6f);
    // Seal centres lie 25 left of the bars, outside the control's own rect, and halfway down their
    // row: 0.19 is half of the bar's 0.38, giving 15.96 for row 0 and 59.64 for row 1.
    EXPECT_FLOAT_EQ(gauges->seal_center(0).x, -25);
    EXPECT_FLOAT_EQ(gauges->seal_center(0).y, 0.19f * 84);
    EXPECT_FLOAT_EQ(gauges->seal_center(1).y, (0.52f + 0.19f) * 84);
    // The glyphs sit on their seals: the skull on the health row, the hourglass on the time row.
    auto *time = gauges->make_child<DrawnGlyph>("EncounterTimeSymbol", DrawnGlyph::Kind::Hourglass, WHITE);
    time->set_meta("hud_glyph", true);
    auto *skull = gauges->make_child<DrawnGlyph>("EncounterHealthSymbol", DrawnGlyph::Kind::Skull, WHITE);
    skull->set_meta("hud_glyph", true);
    // The glyphs have no size or position until this call, which gives them both. Row 0 is the
    // time row and row 1 the health row.
    gauges->lay_out_glyphs();
    EXPECT_EQ(time->size(), Vec2(32, 32));
    EXPECT_EQ(time->rect().center(), gauges->seal_center(0));
    EXPECT_EQ(skull->rect().center(), gauges->seal_center(1));
    // The field is followed by another layout pass, since that is where the skull's visibility is
    // brought in line with the layer.
    gauges->health_layer = 0;
    gauges->lay_out_glyphs();
    EXPECT_FALSE(skull->is_visible());
}

TEST(EncounterGauges, HealthLayersAlternateOverTheDarkenedNext) {
    struct Row {
        int layer;
        Color fill, beneath;
    };
    const Color red = Color::bytes(0xc0, 0x39, 0x2b), bright = Color::bytes(0xe0, 0x4a, 0x3a);
    // The colour follows the layer's parity: 0 and 2 share a row's values, and 1 swaps them. What
    // lies beneath is the other colour darkened, so losing a layer uncovers the hue that the next
    // one is filled with.
    const Row rows[] = {
        {0, red, bright.darkened(0.45f)}, {1, bright, red.darkened(0.45f)}, {2, red, bright.darkened(0.45f)}};
    ui_test::FakeScreen s;
    auto *gauges = s.root->make_child<EncounterGauges>();
    gauges->set_size({400, 84});
    // Half full, so the fill and the layer beneath both have a stretch of the bar to show.
    gauges->health_ratio = 0.5;
    for (const Row &row : rows) {
        SCOPED_TRACE(row.layer);
        // The pair is checked by itself first and then looked for in the paint, which separates a
        // wrong colour from a right one that the gauge fails to use.
        const hud_gauges::LayerColors c = hud_gauges::layer_colors(row.layer);
        EXPECT_TRUE(near(c.fill, row.fill));
        EXPECT_TRUE(near(c.beneath, row.beneath));
        gauges->health_layer = row.layer;
        const auto calls = painted(*gauges);
        EXPECT_TRUE(has_fill(calls, row.fill));
        EXPECT_TRUE(has_fill(calls, row.beneath));
    }
    // A plain bar keeps the row colour.
    gauges->health_layer = -1;
    EXPECT_TRUE(has_fill(painted(*gauges), Color::bytes(0xb0, 0x47, 0x3d)));
}

TEST(EncounterGauges, LayerCaptionShrinksToNoLessThanSixteen) {
    struct Row {
        const char *name;
        float chars; // a fixed font: each character half the size wide
        int size;
    };
    const Row rows[] = {
        {"fits at 30", 3, 30},
        {"shrinks until it fits", 4, 23},
        {"stops at 16", 12, 16},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // Three characters at 30 measure 45 and fit. Four would measure 60, and at 23 they come
        // down to 46. Twelve at 16 still measure 96, far wider than that, yet the size goes no
        // lower, so a long caption may overflow.
        EXPECT_EQ(hud_gauges::layer_caption_size([&](int size) { return row.chars * size * 0.5f; }),
                  row.size);
    }
}

TEST(QuietPage, VignetteBandsDeepenTowardTheEdges) {
    const Rect2 view(0, 0, 1000, 2000);
    const hud_gauges::VignetteBand first = hud_gauges::vignette_band(view, 0);
    // Band 0 reaches no way inward: its inner rect is the whole view, so the four strips around it
    // are empty.
    EXPECT_EQ(first.inner, view);
    for (const Rect2 &r : hud_gauges::band_rects(view, first.inner))
        EXPECT_TRUE(r.empty());
    struct Row {
        int band;
        float share; // of each side, from the edge
        float alpha;
    };
    // Each band reaches 0.0175 of a side further in (5 * 0.0175 = 0.0875), and its alpha falls by
    // 0.0075 per band. The strips run from the view's edge to the inner rect, so bands overlap
    // near the edge and their shades add up there.
    const Row rows[] = {{1, 0.0175f, 0.0675f}, {5, 0.0875f, 0.0375f}, {9, 0.1575f, 0.0075f}};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.band);
        const hud_gauges::VignetteBand b = hud_gauges::vignette_band(view, row.band);
        EXPECT_NEAR(b.inner.left(), 1000 * row.share, 1e-3);
        EXPECT_NEAR(b.inner.top(), 2000 * row.share, 1e-3);
        EXPECT_NEAR(view.right() - b.inner.right(), 1000 * row.share, 1e-3);
        EXPECT_NEAR(b.shade.a, row.alpha, 1e-6);
        // Of the four strips, index 0 is the one along the top and index 2 the one along the left;
        // the view starts at 0,0, so the inner rect's top and left equal their thickness.
        const auto rects = hud_gauges::band_rects(view, b.inner);
        EXPECT_FLOAT_EQ(rects[0].size.y, b.inner.top());
        EXPECT_FLOAT_EQ(rects[2].size.x, b.inner.left());
    }
}

TEST(QuietPage, PaintsOnlyWhenQuietAndCoversTheViewWithItsBackdrop) {
    ui_test::FakeScreen s;
    auto *page = s.root->make_child<QuietPage>();
    page->set_size({200, 400});
    EXPECT_TRUE(painted(*page).empty());
    page->quiet_background = true;
    const auto plain = painted(*page);
    // ASSERT, because the next line reads element 0.
    ASSERT_EQ(plain.size(), 1u);
    EXPECT_TRUE(near(plain[0].color, QuietPage::BACKGROUND));
    page->backdrop = picture(100, 100, WHITE);
    const auto art = painted(*page);
    EXPECT_TRUE(uses_texture(art));
    // Cover fit of a square picture into a tall view: the middle half of its width, 65 % down.
    for (const auto &call : art)
        if (call.texture_id != 0) {
            // To cover 200 x 400 the 100 x 100 picture is scaled by 4 to 400 x 400. Only 200 of
            // that width shows, which is 50 source pixels starting at (100 - 50) / 2 = 25. The
            // height fits exactly, so no vertical offset is left.
            EXPECT_NEAR(call.source.size.x, 50, 1e-3);
            EXPECT_NEAR(call.source.position.x, 25, 1e-3);
            EXPECT_NEAR(call.source.position.y, 0, 1e-3);
        }
}

TEST(HudStandIns, EachDrawsInsideItsControlUntilItsPictureIsThere) {
    ui_test::FakeScreen s;
    // The mana gauge: the field gauge's track and a blue fill cropped to the share.
    auto *mana = s.root->make_child<FocusGauge>();
    mana->set_position({20, 30});
    mana->set_size({300, 30});
    mana->set_range(0, 100);
    mana->set_value(40);
    auto drawn = painted(*mana);
    expect_inside(drawn, mana->global_rect());
    bool cropped = false;
    // The fill runs inside a track 296 wide, 2 in from each end of the 300, so a value of 40 gives
    // 118.4. The flag is overwritten on each match, so the last rect in that colour decides.
    for (const auto &call : drawn)
        if (near(call.color, FocusGauge::STAND_IN_FILL) && call.kind == DrawKind::Rect)
            cropped = std::abs(call.rect.size.x - 296 * 0.4f) < 0.01f;
    EXPECT_TRUE(cropped);
    EXPECT_FALSE(uses_texture(drawn));
    mana->track = picture(64, 16, WHITE);
    mana->fill = picture(64, 16, Color(0, 0, 1, 1));
    drawn = painted(*mana);
    EXPECT_TRUE(uses_texture(drawn));
    EXPECT_FALSE(has_fill(drawn, FocusGauge::STAND_IN_FILL));
    // The width tells the two pictures apart: the track spans nearly 300, the fill at 40 % about
    // 120. Its source must be 25.6 of the 64 pixels.
    for (const auto &call : drawn)
        if (call.kind == DrawKind::Texture && call.rect.size.x < 200) {
            EXPECT_NEAR(call.source.size.x, 64 * 0.4f, 1e-3); // the fill art cropped, not squeezed
        }

    // The gear, the seal glyphs and the folded map.
    auto *gear = s.root->make_child<GearPaint>(nullptr);
    gear->set_rect(Rect2(400, 100, 50, 50));
    gear->set_turn(1.0f);
    // A 50-unit square has a half diagonal of about 35.4, so when turned its corners can reach
    // 10.4 beyond each side. Rounding that up to 11 gives the 72-unit box.
    expect_inside(painted(*gear), Rect2(400 - 11, 100 - 11, 72, 72)); // turned, inside its circle
    gear->art = picture(32, 32, WHITE);
    EXPECT_TRUE(uses_texture(painted(*gear)));
    for (DrawnGlyph::Kind kind :
         {DrawnGlyph::Kind::Hourglass, DrawnGlyph::Kind::Skull, DrawnGlyph::Kind::FoldedMap}) {
        SCOPED_TRACE(int(kind));
        auto *glyph = s.root->make_child<DrawnGlyph>("Glyph", kind, WHITE);
        glyph->set_rect(Rect2(100, 200, 44, 44));
        expect_inside(painted(*glyph), glyph->global_rect());
    }
    EXPECT_EQ(DrawnGlyph::kind_for("assets/presentation/ui/boss_skull_v2.png"), DrawnGlyph::Kind::Skull);
    EXPECT_EQ(DrawnGlyph::kind_for("assets/presentation/ui/stage_map_v2.png"), DrawnGlyph::Kind::FoldedMap);
    EXPECT_EQ(DrawnGlyph::kind_for(hud_gauges::HOURGLASS_ART), DrawnGlyph::Kind::Hourglass);
}

} // namespace
