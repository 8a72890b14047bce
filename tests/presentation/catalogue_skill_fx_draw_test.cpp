// The catalogue skill effects' draw passes on the recording backend: impact frames, the glow budget,
// the front-line clip, the sky bolt, the flash band, low effects, steel hits and buff auras.

#include "skill_fx_fixture.h"

#include <gtest/gtest.h>

using namespace skill_fx_test;

namespace {

// Keeps the order of drawing, which the tests rely on when they index the result. An id of 0
// matches every texture.
std::vector<RecordingBackend::Call> textures(const view_probe::Painted &p, uint64_t id = 0) {
    std::vector<RecordingBackend::Call> out;
    for (const auto &c : p.calls)
        if (c.kind == DrawKind::Texture && (id == 0 || c.texture_id == id))
            out.push_back(c);
    return out;
}

// Each call paints afresh from the effects' current state and does not advance time, so a test
// ticks first and then paints.
view_probe::Painted world(FxStage &stage) {
    return stage.view->paint([&] { stage.fx().draw_world(*stage.view); });
}

view_probe::Painted glow(FxStage &stage) {
    return stage.view->paint([&] { stage.fx().draw_glow(*stage.view, *stage.view->_canvas); });
}

Enemy untracked(double x) {
    return target("", x);
}

// The position is fixed, so tests vary only the amount and whether the hit is critical.
HitEvent steel_hit(double amount, bool critical = false) {
    HitEvent h;
    h.amount = amount;
    h.normal_action_uid = "n1";
    h.is_critical = critical;
    h.position = Point{200.0, 160.0};
    return h;
}

} // namespace

TEST(SkillFxDraw, AnImpactPlaysOnceAndHoldsItsLastFrame) {
    FxStage stage;
    CatalogueSkillFx &fx = stage.fx();
    ASSERT_TRUE(fx.cast(*stage.view, cast("skill_burst", "u1", {untracked(200)})));
    struct Row {
        double to;
        int frame;
    };
    // 12 frames at 24 fps in a sheet of four columns.
    double age = 0.0;
    // Twelve frames at 24 fps last 0.5 s. At 0.46 s the frame is floor(11.04) = 11; at exactly 0.5
    // s the sum gives 12, past the end, so the last frame is held.
    for (const Row row : {Row{0.0, 0}, Row{0.05, 1}, Row{0.46, 11}, Row{0.5, 11}}) {
        SCOPED_TRACE(row.to);
        // The rows hold absolute ages while tick takes a step, so the previous age is subtracted.
        fx.tick(row.to - age);
        age = row.to;
        const auto drawn = textures(world(stage));
        ASSERT_EQ(drawn.size(), 1u);
        EXPECT_EQ(drawn[0].source, Rect2(16.0f * float(row.frame % 4), 16.0f * float(row.frame / 4), 16, 16));
    }
    // Just past its full length the impact is gone; it neither loops nor lingers.
    fx.tick(0.01);
    EXPECT_TRUE(textures(world(stage)).empty());
}

TEST(SkillFxDraw, TheGlowSkipsACrowdedFieldAndLightsTheThreeOldest) {
    struct Row {
        const char *name;
        int second_cast;
        size_t impact_glows;
    };
    // The first cast always adds six impacts, so the second brings the total to ten or eleven, on
    // either side of the limit.
    const Row rows[] = {{"ten impacts: the three oldest glow", 4, 3}, {"eleven impacts: none glows", 5, 0}};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        FxStage stage;
        FxView &v = *stage.view;
        CatalogueSkillFx &fx = stage.fx();
        std::vector<Enemy> first, second;
        for (int i = 0; i < 6; ++i)
            first.push_back(untracked(150 + 12 * i));
        for (int i = 0; i < row.second_cast; ++i)
            second.push_back(untracked(230 + 12 * i));
        ASSERT_TRUE(fx.cast(v, cast("skill_plain", "u1", first)));
        ASSERT_TRUE(fx.cast(v, cast("skill_plain", "u2", second)));
        fx.hit(v, steel_hit(1.0));
        // Impacts that have not started yet would not be drawn, and the counts below would then
        // measure the delay instead of the budget.
        fx.tick(0.25); // every impact has started
        const view_probe::Painted p = glow(stage);
        // Each glowing impact draws a bloom and a copy of its own frame. The bloom's texture id
        // tells the two apart, and the hit's flare uses the bloom texture too, hence the one
        // extra.
        const uint64_t bloom = CatalogueSkillFx::bloom_texture()->id();
        // One flare per hit, whatever the crowd.
        EXPECT_EQ(textures(p, bloom).size(), row.impact_glows + 1);
        std::vector<RecordingBackend::Call> copies;
        for (const auto &c : textures(p))
            if (c.texture_id != bloom)
                copies.push_back(c);
        ASSERT_EQ(copies.size(), row.impact_glows);
        // Impacts are stored oldest first, so matching copy i to impact i by its centre proves
        // that the oldest ones were picked, not just any three.
        for (size_t i = 0; i < copies.size(); ++i)
            EXPECT_NEAR(copies[i].rect.position.x + copies[i].rect.size.x / 2.0f, fx.impacts()[i].foot.x,
                        0.01f);
    }
    FxStage low;
    // Low effects must be set before the paint; the glow pass then issues no draw call at all,
    // blooms included.
    low.view->snap().low_effects = true;
    ASSERT_TRUE(low.fx().cast(*low.view, cast("skill_plain", "u1", {untracked(200)})));
    EXPECT_TRUE(glow(low).calls.empty());
}

TEST(SkillFxDraw, AHeroSkillsTargetImpactNeverStartsBehindTheFrontLine) {
    FxStage stage;
    FxView &v = *stage.view;
    CatalogueSkillFx &fx = stage.fx();
    ASSERT_TRUE(fx.cast(v, cast("skill_lance", "u1", {untracked(95)})));
    // One cast makes two impacts here, the launch at index 0 and the target's at index 1; the
    // second carries the line in clip_x.
    ASSERT_EQ(fx.impacts().size(), 2u);
    const double line = *fx.impacts()[1].clip_x;
    // Guards the setup: if the target stood far enough forward, nothing would need moving and the
    // check on the line would prove nothing.
    ASSERT_LT(fx.impacts()[1].foot.x - 4.0, line); // its rectangle would start behind the line
    const auto drawn = textures(world(stage));
    ASSERT_EQ(drawn.size(), 2u);
    // The launch starts at its launch point, the target impact on the line, both whole.
    EXPECT_FLOAT_EQ(drawn[0].rect.position.x, fx.impacts()[0].foot.x);
    EXPECT_FLOAT_EQ(drawn[1].rect.position.x, float(line));
    // The full size shows that the impact is shifted onto the line, not cropped by it.
    EXPECT_EQ(drawn[1].rect.size, Vec2(32, 16));
    // A region already past the line, or one with no line at all, comes back unchanged.
    EXPECT_EQ(CatalogueSkillFx::clip_region(Rect2(200, 0, 10, 10), 150.0), Rect2(200, 0, 10, 10));
    EXPECT_EQ(CatalogueSkillFx::clip_region(Rect2(100, 0, 10, 10), std::nullopt), Rect2(100, 0, 10, 10));
}

TEST(SkillFxDraw, ASkyBoltFallsToTheGroundLineBeforeItsBurst) {
    FxStage stage;
    CatalogueSkillFx &fx = stage.fx();
    ASSERT_TRUE(fx.cast(*stage.view, cast("skill_bolt", "u1", {untracked(200)})));
    // Cell 16 by 32 anchored at (8, 30), cut at row 20, drawn at scale 1: the ground line is 10 up.
    const float ground = fx.impacts()[0].foot.y - 10.0f;
    // The line through the bolt is read from the texture's pixels: it starts at row 2 and leans
    // from x = 4.5 at the top to 10.5 at the bottom.
    const CatalogueSkillFx::BoltLine bolt =
        fx.bolt_line(stage.loads->cache.texture("assets/fx/bolt.png"), *fx.sheet_layout("bolt"), 0);
    EXPECT_DOUBLE_EQ(bolt.top_row, 2.0);
    EXPECT_DOUBLE_EQ(bolt.top_x, 4.5);
    EXPECT_DOUBLE_EQ(bolt.bottom_x, 10.5);
    // Rows from 20 down hold the burst and those above hold the bolt, so the source's top row
    // tells which part a call draws.
    auto burst = [](const std::vector<RecordingBackend::Call> &calls) {
        return std::count_if(calls.begin(), calls.end(),
                             [](const auto &c) { return c.source.position.y >= 20.0f; });
    };

    fx.tick(0.06);
    std::vector<RecordingBackend::Call> falling = textures(world(stage));
    ASSERT_FALSE(falling.empty());
    EXPECT_EQ(burst(falling), 0);
    // Starts well above anything drawn, so the first piece replaces it; the loop then finds the
    // bolt's lowest edge.
    float lowest = -100.0f;
    for (const auto &c : falling)
        lowest = std::max(lowest, c.rect.position.y + c.rect.size.y);
    EXPECT_LT(lowest, ground - 1.0f); // the front is still on its way down

    // At 0.12 s in all, the bolt's front has reached the ground line and the burst appears, drawn
    // once with its top edge on that line.
    fx.tick(0.06);
    const std::vector<RecordingBackend::Call> landed = textures(world(stage));
    EXPECT_EQ(burst(landed), 1);
    bool touches = false;
    for (const auto &c : landed)
        if (c.source.position.y < 20.0f)
            touches = touches || std::abs(c.rect.position.y + c.rect.size.y - ground) < 0.01f;
    EXPECT_TRUE(touches);
    for (const auto &c : landed) {
        if (c.source.position.y >= 20.0f) {
            EXPECT_FLOAT_EQ(c.rect.position.y, ground);
        }
    }
}

TEST(SkillFxDraw, TheFlashBandIsCappedAndSkippedInTheRevealWindow) {
    FxStage stage;
    CatalogueSkillFx &fx = stage.fx();
    ASSERT_TRUE(fx.cast(*stage.view, cast("skill_tinted", "u1", targets(1))));
    ASSERT_DOUBLE_EQ(fx.flash().alpha, 0.5);
    const Rect2 band(0, 40, 320, 100);
    // Captures by reference, so each call paints the flash as it stands at that moment, after any
    // tick or reveal in between.
    auto screen = [&] { return stage.view->paint([&] { fx.draw_screen(*stage.view, band); }); };
    view_probe::Painted p = screen();
    // The two quads together form a vertical fade. Its top edge is fully clear, and the flash's
    // 0.5 is held to 0.42 at the strongest point.
    ASSERT_EQ(p.count(DrawKind::Quad), 2);
    float top = 1.0f, strongest = 0.0f;
    for (const auto &c : p.calls)
        for (const Vertex &vx : c.vertices) {
            strongest = std::max(strongest, vx.color.a);
            // Vertices keep the probe's replay shift.
            if (vx.pos.y - FxView::SHIFT <= band.position.y + 0.01f)
                top = std::min(top, vx.color.a);
        }
    EXPECT_NEAR(strongest, 0.42f, 0.005f);
    EXPECT_NEAR(top, 0.0f, 0.005f);

    // The reveal hides the flash at once. After 0.6 s the flash itself is over too, so the paint
    // stays empty although flat mode has ended.
    fx.boss_reveal(false, false);
    EXPECT_TRUE(screen().calls.empty());
    fx.tick(0.6);
    EXPECT_TRUE(screen().calls.empty()); // the window ran out: flat mode ends
    EXPECT_FALSE(fx.flash().flat);
}

TEST(SkillFxDraw, LowEffectsDimAurasAndImpacts) {
    for (bool low : {false, true}) {
        SCOPED_TRACE(low);
        FxStage stage;
        stage.view->snap().low_effects = low;
        CatalogueSkillFx &fx = stage.fx();
        ASSERT_TRUE(fx.cast(*stage.view, cast("skill_mana", "u1", {})));
        ASSERT_TRUE(fx.cast(*stage.view, cast("skill_plain", "u2", {untracked(200)})));
        // Long enough for the aura to fade in fully and for the impact to start; any earlier, the
        // alphas would still mix in the fade.
        fx.tick(0.3);
        const auto drawn = textures(world(stage));
        // The aura is drawn before the impact, so index 0 is the aura and index 1 the impact.
        ASSERT_EQ(drawn.size(), 2u);
        EXPECT_NEAR(drawn[0].color.a, low ? 0.5f : 0.72f, 0.005f); // the aura, fully faded in
        EXPECT_NEAR(drawn[1].color.a, low ? 0.8f : 1.0f, 0.005f);
    }
}

TEST(SkillFxDraw, SteelHitsPlayTheirFramesOnceEvenWithTheModuleOff) {
    Dict windless = effects();
    // Removing one element is enough to leave the module not ready, which the assertion below
    // confirms before the hit is sent.
    windless["elements"].as_object().erase("wind");
    FxStage stage(windless);
    FxView &v = *stage.view;
    CatalogueSkillFx &fx = stage.fx();
    ASSERT_FALSE(fx.ready);
    fx.hit(v, steel_hit(3.0, true));
    // At 0.06 s the second frame shows; frames are 20 px apart in the strip, so its region starts
    // at x = 20.
    fx.tick(0.06); // 50 ms frames: the second
    const auto drawn = textures(world(stage));
    ASSERT_EQ(drawn.size(), 2u); // the slash, then the spark
    for (const auto &c : drawn) {
        // A mirrored slash reports its region from the far edge.
        EXPECT_EQ(std::min(c.source.position.x, c.source.position.x + c.source.size.x), 20.0f);
        EXPECT_NEAR(c.color.a, 0.75f, 0.005f);
    }
    // A critical hit enlarges both parts by 1.2: the slash is 40 * 0.8 * 1.2 = 48 * 0.8 = 38.4
    // high and the spark 40 * 0.5 * 1.2 = 24. The absolute value allows for mirrored rectangles.
    EXPECT_NEAR(std::abs(drawn[0].rect.size.y), 40.0 * 0.8 * 1.2, 1e-3);
    EXPECT_NEAR(std::abs(drawn[1].rect.size.y), 40.0 * 0.5 * 1.2, 1e-3);
    fx.tick(0.15);
    EXPECT_TRUE(textures(world(stage)).empty());
}

TEST(SkillFxDraw, BuffAurasFollowTheHerosBuffs) {
    struct Row {
        const char *name;
        std::vector<std::string> buffs;
        bool low;
        size_t drawn;
    };
    // Auras are drawn per kind, not per buff: the repeated attack adds nothing, and move_speed has
    // no kind to draw.
    const Row rows[] = {
        {"evade and a stat without a kind draw the evade kind only", {"evade", "move_speed"}, false, 1},
        {"two kinds", {"evade", "attack", "attack"}, false, 2},
        {"none under low effects", {"evade", "attack"}, true, 0},
        {"none without buffs", {}, false, 0},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        FxStage stage;
        FxView &v = *stage.view;
        v.snap().hero_buffs = row.buffs;
        v.snap().low_effects = row.low;
        // Goes through the view's own backdrop drawing rather than the effects object, so it also
        // covers the hand-over of the hero's buffs from the snapshot.
        const auto drawn =
            textures(v.paint([&] { v._draw_hero_backdrop(Vec2(100, 150), v.snapshot().hero); }));
        ASSERT_EQ(drawn.size(), row.drawn);
        if (row.drawn) {
            // 16-pixel cells drawn 32 units high from the foot less the anchor.
            EXPECT_EQ(drawn[0].rect, Rect2(84, 118, 32, 32));
        }
    }
}
