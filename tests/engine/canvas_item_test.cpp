/*
 * Builds small trees of canvas items and checks how they end up on screen and in what order they
 * draw. Most tests go through Scene: boxes are added under its root, frame() renders the tree into
 * a 64 x 64 software image, and single pixels are compared with the colour wanted there. Box
 * records its picture in draw() and counts the calls, which lets a test tell a replayed picture
 * from a new one. The CanvasItemOrder tests need no backend, as they ask the tree itself for its
 * draw order, transforms and inherited state.
 */
#include "engine/canvas_item.h"
#include "engine/render_backend.h"

#include "draw_test_util.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <numbers>

using draw_test::near_color;
using draw_test::Probe;

namespace {

const Color CANVAS_ITEM_TEST_RED{1, 0, 0, 1};
const Color GREEN{0, 1, 0, 1};
const Color BLUE{0, 0, 1, 1};
// Opaque black, and also the colour each frame starts from. A probe that wants CLEAR therefore
// says that nothing visible was painted there.
const Color CLEAR{0, 0, 0, 1};

// Draws a filled rect of its `color` over its `rect`; counts its draws.
class Box : public CanvasItem {
public:
    Box(std::string name, Rect2 rect, Color color) : CanvasItem(std::move(name)), rect(rect), color(color) {}
    Rect2 rect;
    Color color;
    // Null unless a test sets it; once set, draw() paints the texture and `color` no longer
    // matters.
    TextureRef texture;
    int draws = 0;
    // The area that children are held to once set_clip_children(true) is called on the box.
    Rect2 clip_rect() const override { return rect; }

protected:
    void draw(Canvas &c) override {
        ++draws;
        if (texture)
            c.draw_texture_rect(texture, rect);
        else
            c.draw_rect(rect, color);
    }
};

// A 64 x 64 software frame of a scene built by `build` under a plain root.
class Scene {
public:
    Scene() : backend_(SdlRenderBackend::software(64, 64)) {}
    Node &root() { return root_; }
    Box *box(Node &parent, const std::string &name, Rect2 r, Color c) {
        return parent.make_child<Box>(name, r, c);
    }
    // Pixels are read only after end_frame(). Without a backend, or when the pixels can't be read,
    // the result is an empty image, so a caller can test empty() before it probes.
    Image frame() {
        if (!backend_)
            return Image();
        backend_->begin_frame(CLEAR);
        render_canvas(root_, *backend_);
        backend_->end_frame();
        return backend_->read_pixels().value_or(Image());
    }
    RenderBackend &backend() { return *backend_; }

private:
    Node root_{"root"};
    std::unique_ptr<SdlRenderBackend> backend_;
};

// One row of the pixel table: `build` fills a fresh scene, one frame is rendered, then every probe
// is compared with that frame.
struct ItemCase {
    const char *name;
    std::function<void(Scene &)> build;
    std::vector<Probe> probes;
};

TEST(CanvasItemRender, PixelProbes) {
    const std::vector<ItemCase> cases = {
        {"a later sibling draws on top",
         [](Scene &s) {
             // A covers 0..32 and B covers 16..48 both ways, so (20, 20) lies in both and shows
             // who wins, while (8, 8) lies in A alone.
             s.box(s.root(), "A", Rect2(0, 0, 32, 32), CANVAS_ITEM_TEST_RED);
             s.box(s.root(), "B", Rect2(16, 16, 32, 32), GREEN);
         },
         {{20, 20, GREEN}, {8, 8, CANVAS_ITEM_TEST_RED}}},
        {"a higher z draws on top of a later sibling",
         [](Scene &s) {
             // The same overlap as in the case before, with A at z 1 and B left at its default.
             // Now A wins at (20, 20), and (40, 40) shows that B is still drawn.
             s.box(s.root(), "A", Rect2(0, 0, 32, 32), CANVAS_ITEM_TEST_RED)->set_z_index(1);
             s.box(s.root(), "B", Rect2(16, 16, 32, 32), GREEN);
         },
         {{20, 20, CANVAS_ITEM_TEST_RED}, {40, 40, GREEN}}},
        {"relative z adds the parent's; absolute z does not",
         [](Scene &s) {
             Box *a = s.box(s.root(), "A", Rect2(0, 0, 8, 8), CANVAS_ITEM_TEST_RED);
             a->set_z_index(5);
             Box *child = s.box(*a, "Child", Rect2(0, 0, 32, 32), BLUE);
             child->set_z_index(-1); // 4 overall: still above B at 3
             Box *b = s.box(s.root(), "B", Rect2(16, 16, 32, 32), GREEN);
             b->set_z_index(3);
             // C covers 40..60 and overlaps B up to 48, so (44, 44) is green. With a relative z it
             // would be at 5 + 2 = 7 and cover B there. (58, 58) lies in C alone.
             Box *c = s.box(*a, "C", Rect2(40, 40, 20, 20), WHITE);
             c->set_z_as_relative(false);
             c->set_z_index(2); // 2 overall: under B
         },
         {{20, 20, BLUE}, {44, 44, GREEN}, {58, 58, WHITE}}},
        {"behind the parent draws under the parent's picture",
         [](Scene &s) {
             Box *p = s.box(s.root(), "P", Rect2(0, 0, 32, 32), CANVAS_ITEM_TEST_RED);
             s.box(*p, "Front", Rect2(8, 8, 8, 8), GREEN);
             // Back covers 20..50. At (24, 24) the parent hides it, and at (40, 40), outside the
             // parent, it shows.
             s.box(*p, "Back", Rect2(20, 20, 30, 30), BLUE)->set_draw_behind_parent(true);
         },
         {{10, 10, GREEN}, {24, 24, CANVAS_ITEM_TEST_RED}, {40, 40, BLUE}}},
        {"a clipped child paints nothing outside its parent's rect",
         [](Scene &s) {
             Box *p = s.box(s.root(), "P", Rect2(10, 10, 20, 20), Color(0.2f, 0.2f, 0.2f, 1));
             // The clip spans 10..30, so 29 is the last pixel column and row inside it. Big would
             // fill the whole frame without the clip.
             p->set_clip_children(true);
             s.box(*p, "Big", Rect2(0, 0, 64, 64), CANVAS_ITEM_TEST_RED);
         },
         {{15, 15, CANVAS_ITEM_TEST_RED},
          {29, 29, CANVAS_ITEM_TEST_RED},
          {5, 5, CLEAR},
          {35, 20, CLEAR},
          {20, 35, CLEAR}}},
        {"nested clips intersect",
         [](Scene &s) {
             // P and Q have the background's colour, so only Big can be seen. The clips 0..32 and
             // 16..56 leave 16..32: (40, 20) is inside Q's clip but outside P's, and (8, 8) the
             // other way round.
             Box *p = s.box(s.root(), "P", Rect2(0, 0, 32, 32), CLEAR);
             p->set_clip_children(true);
             Box *q = s.box(*p, "Q", Rect2(16, 16, 40, 40), CLEAR);
             q->set_clip_children(true);
             s.box(*q, "Big", Rect2(0, 0, 64, 64), CANVAS_ITEM_TEST_RED);
         },
         {{20, 20, CANVAS_ITEM_TEST_RED}, {40, 20, CLEAR}, {8, 8, CLEAR}}},
        {"the multiplier passes to children, the self multiplier does not",
         [](Scene &s) {
             Box *p = s.box(s.root(), "P", Rect2(0, 0, 16, 16), WHITE);
             // Half-transparent white over black gives 0.5 grey, for P and for its child alike.
             p->set_modulate(Color(1, 1, 1, 0.5f));
             s.box(*p, "Child", Rect2(32, 0, 16, 16), WHITE);
             Box *q = s.box(s.root(), "Q", Rect2(0, 32, 16, 16), WHITE);
             // Only Q itself turns 0.5 grey; its child at (40, 40) stays full white.
             q->set_self_modulate(Color(1, 1, 1, 0.5f));
             s.box(*q, "Child", Rect2(32, 32, 16, 16), WHITE);
         },
         {{8, 8, Color(0.5f, 0.5f, 0.5f, 1)},
          {40, 8, Color(0.5f, 0.5f, 0.5f, 1)},
          {8, 40, Color(0.5f, 0.5f, 0.5f, 1)},
          {40, 40, WHITE}}},
        {"an invisible parent hides its subtree",
         [](Scene &s) {
             Box *p = s.box(s.root(), "P", Rect2(0, 0, 16, 16), CANVAS_ITEM_TEST_RED);
             s.box(*p, "Child", Rect2(32, 32, 16, 16), CANVAS_ITEM_TEST_RED);
             // Only the parent is hidden. The child keeps its own flag and lies apart from the
             // parent, so (40, 40) proves that the whole subtree is skipped.
             p->hide();
         },
         {{8, 8, CLEAR}, {40, 40, CLEAR}}},
        {"a top layer draws above a higher z of the scene",
         [](Scene &s) {
             Box *overlay = s.box(s.root(), "Overlay", Rect2(0, 0, 32, 32), BLUE);
             // The layer is compared before z: Overlay keeps its default z and still covers High,
             // whose z is 100.
             overlay->set_top_layer(1);
             Box *high = s.box(s.root(), "High", Rect2(16, 16, 32, 32), CANVAS_ITEM_TEST_RED);
             high->set_z_index(100);
         },
         {{20, 20, BLUE}, {40, 40, CANVAS_ITEM_TEST_RED}}},
        {"an additive subtree brightens what is under it",
         [](Scene &s) {
             s.box(s.root(), "Base", Rect2(0, 0, 64, 64), Color(0.4f, 0.4f, 0.4f, 1));
             Box *glow = s.box(s.root(), "Glow", Rect2(0, 0, 32, 32), Color(0.3f, 0.3f, 0.3f, 1));
             // Colours add up: 0.4 + 0.3 = 0.7 under Glow, and 0.1 more gives 0.8 under Inner.
             // Inner takes the additive mode from its parent; painted normally it would leave 0.1
             // at (4, 4).
             glow->set_additive(true);
             s.box(*glow, "Inner", Rect2(0, 0, 8, 8), Color(0.1f, 0.1f, 0.1f, 1));
         },
         {{20, 20, Color(0.7f, 0.7f, 0.7f, 1)},
          {4, 4, Color(0.8f, 0.8f, 0.8f, 1)},
          {40, 40, Color(0.4f, 0.4f, 0.4f, 1)}}},
        {"transforms compose: position, scale and a mirrored child",
         [](Scene &s) {
             Box *p = s.box(s.root(), "P", Rect2(0, 0, 4, 4), CANVAS_ITEM_TEST_RED);
             p->set_position({8, 8});
             // P's 4 x 4 rect lands on screen 8..16, so (17, 10) is just past its edge. Without
             // the mirroring, the child would cover 48..56 and (50, 10) would be green.
             p->set_scale({2, 2});
             Box *m = s.box(*p, "Mirror", Rect2(0, 0, 4, 4), GREEN);
             m->set_position({20, 0});
             m->set_scale({-1, 1}); // covers local x 16..20, screen 40..48
         },
         {{10, 10, CANVAS_ITEM_TEST_RED}, {17, 10, CLEAR}, {44, 10, GREEN}, {50, 10, CLEAR}}},
    };
    for (const ItemCase &c : cases) {
        // A new scene for each row keeps items and z values of one case out of the next.
        Scene scene;
        c.build(scene);
        Image img = scene.frame();
        // An empty image has no pixels to probe, so the test ends here instead of reading from it.
        ASSERT_FALSE(img.empty()) << c.name;
        for (const Probe &p : c.probes)
            EXPECT_TRUE(near_color(img.get_pixel(p.x, p.y), p.want, 6))
                << c.name << " at " << p.x << "," << p.y;
    }
}

// A goes through the inherited multiplier and B through the self multiplier. 0.4 * 1.5 = 0.6 is
// brighter than the texture itself, and 0.8 * 1.5 = 1.2 has to stop at white.
TEST(CanvasItemRender, MultiplierAboveOneBrightensATextureAndClampsAtWhite) {
    Scene scene;
    Box *a = scene.box(scene.root(), "A", Rect2(0, 0, 16, 16), WHITE);
    a->texture = Texture::create(Image(4, 4, Color(0.4f, 0.4f, 0.4f, 1)));
    a->set_modulate(Color(1.5f, 1.5f, 1.5f, 1));
    Box *b = scene.box(scene.root(), "B", Rect2(32, 0, 16, 16), WHITE);
    b->texture = Texture::create(Image(4, 4, Color(0.8f, 0.8f, 0.8f, 1)));
    b->set_self_modulate(Color(1.5f, 1.5f, 1.5f, 1));
    Image img = scene.frame();
    EXPECT_TRUE(near_color(img.get_pixel(8, 8), Color(0.6f, 0.6f, 0.6f, 1), 4));
    EXPECT_TRUE(near_color(img.get_pixel(40, 8), WHITE));
}

TEST(CanvasItemRender, AnItemNotAskedToRedrawKeepsItsPicture) {
    Scene scene;
    Box *a = scene.box(scene.root(), "A", Rect2(0, 0, 16, 16), CANVAS_ITEM_TEST_RED);
    EXPECT_TRUE(near_color(scene.frame().get_pixel(8, 8), CANVAS_ITEM_TEST_RED));
    EXPECT_EQ(a->draws, 1);
    // A plain field write tells the item nothing, so the next frame replays the red picture and
    // the count stays at 1 until queue_redraw().
    a->color = GREEN;
    Image kept = scene.frame();
    EXPECT_TRUE(near_color(kept.get_pixel(8, 8), CANVAS_ITEM_TEST_RED));
    EXPECT_EQ(a->draws, 1);
    a->queue_redraw();
    EXPECT_TRUE(near_color(scene.frame().get_pixel(8, 8), GREEN));
    EXPECT_EQ(a->draws, 2);
    // Moving it needs no redraw: the list replays under the new transform.
    a->set_position({32, 32});
    // The box now covers 32..48. (8, 8) going back to CLEAR shows that the old place is not left
    // over from the frame before.
    Image moved = scene.frame();
    EXPECT_TRUE(near_color(moved.get_pixel(40, 40), GREEN));
    EXPECT_TRUE(near_color(moved.get_pixel(8, 8), CLEAR));
    EXPECT_EQ(a->draws, 2);
    // A hidden item is not asked to draw until it shows again.
    a->hide();
    a->queue_redraw();
    scene.frame();
    EXPECT_EQ(a->draws, 2);
    a->show();
    scene.frame();
    EXPECT_EQ(a->draws, 3);
}

TEST(CanvasItemRender, CountersCountDrawnItemsAndSkipCulledOnes) {
    Scene scene;
    scene.box(scene.root(), "On", Rect2(0, 0, 16, 16), CANVAS_ITEM_TEST_RED);
    // Starts at 100, beyond the 64 x 64 frame, so it adds to neither counter.
    scene.box(scene.root(), "Off", Rect2(100, 100, 16, 16), CANVAS_ITEM_TEST_RED);
    Box *clipper = scene.box(scene.root(), "Clip", Rect2(0, 0, 8, 8), CANVAS_ITEM_TEST_RED);
    clipper->set_clip_children(true);
    // Lies inside the frame but outside the clip of 0..8, so it is culled as well. That leaves On
    // and Clip: two items with one draw call each.
    scene.box(*clipper, "Outside", Rect2(30, 30, 8, 8), CANVAS_ITEM_TEST_RED);
    scene.frame();
    EXPECT_EQ(scene.backend().stats().items, 2);
    EXPECT_EQ(scene.backend().stats().draw_calls, 2);
    EXPECT_GE(scene.backend().stats().render_ms, 0.0);
}

// "Plain" is no canvas item and has no entry of its own, yet B below it is found. Behind comes
// before its parent A, and Top leaves A's place for layer 2, after B, taking InTop with it.
TEST(CanvasItemOrder, DrawOrderAndInheritedState) {
    Node root("root");
    auto *a = root.make_child<Box>("A", Rect2(0, 0, 1, 1), CANVAS_ITEM_TEST_RED);
    auto *plain = root.make_child<Node>("Plain");
    auto *b = plain->make_child<Box>("B", Rect2(0, 0, 1, 1), CANVAS_ITEM_TEST_RED);
    auto *behind = a->make_child<Box>("Behind", Rect2(0, 0, 1, 1), CANVAS_ITEM_TEST_RED);
    behind->set_draw_behind_parent(true);
    auto *top = a->make_child<Box>("Top", Rect2(0, 0, 1, 1), CANVAS_ITEM_TEST_RED);
    top->set_top_layer(2);
    auto *in_top = top->make_child<Box>("InTop", Rect2(0, 0, 1, 1), CANVAS_ITEM_TEST_RED);
    // Set after the children were made, so the values read from InTop below show that inherited
    // state follows later changes of an ancestor. B is not under A and keeps the linear filter.
    a->set_filter(CanvasItem::FilterMode::Nearest);
    a->set_position({5, 0});
    a->set_modulate(Color(0.5f, 1, 1, 1));

    std::vector<std::string> names;
    for (const CanvasDrawEntry &e : canvas_draw_order(root))
        names.push_back(e.item->name());
    EXPECT_EQ(names, (std::vector<std::string>{"Behind", "A", "B", "Top", "InTop"}));
    EXPECT_EQ(in_top->effective_layer(), 2);
    EXPECT_EQ(in_top->effective_filter(), Filter::Nearest);
    EXPECT_EQ(b->effective_filter(), Filter::Linear);
    EXPECT_EQ(in_top->global_transform().origin, Vec2(5, 0));
    EXPECT_EQ(in_top->global_modulate(), Color(0.5f, 1, 1, 1));
    // Hiding A leaves InTop's own flag alone: is_visible() reads that flag, is_visible_in_tree()
    // takes the ancestors into account.
    a->hide();
    EXPECT_FALSE(in_top->is_visible_in_tree());
    EXPECT_TRUE(in_top->is_visible());
    // The second hide() changes nothing, so the signal is heard once.
    int heard = 0;
    auto conn = b->visibility_changed.connect([&] { ++heard; });
    b->hide();
    b->hide();
    EXPECT_EQ(heard, 1);
}

TEST(CanvasItemOrder, FullMatrixShearsAndSettersReplaceIt) {
    Node root("root");
    auto *a = root.make_child<Box>("A", Rect2(0, 0, 1, 1), CANVAS_ITEM_TEST_RED);
    // Columns (1, 0) and (0.5, 1) with origin (3, 4): the point (0, 2) goes to (1, 2) + (3, 4) =
    // (4, 6).
    Transform2D shear({1, 0}, {0.5f, 1}, {3, 4});
    a->set_transform(shear);
    EXPECT_EQ(a->global_transform().apply({0, 2}), Vec2(4, 6));
    // Even a rotation of 0 rebuilds the matrix from its parts. The shear is lost and the origin
    // stays, so the point lands on (0, 2) + (3, 4) = (3, 6).
    a->set_rotation(0);
    EXPECT_EQ(a->global_transform().apply({0, 2}), Vec2(3, 6));
}

// The pivot sits at 100 + 10 + 10 = 120 across and 10 + 10 = 20 down. The local origin is (-10,
// -10) away from it: a half turn makes that (10, 10) and gives (130, 30), a quarter turn makes it
// (10, -10) and gives (130, 10), and doubling makes it (-20, -20) and gives (100, 0).
TEST(CanvasItemOrder, RotationAndScaleTurnAboutThePivotWhilePositionStaysTheCorner) {
    Node root("root");
    auto *parent = root.make_child<Box>("Parent", Rect2(0, 0, 1, 1), CANVAS_ITEM_TEST_RED);
    parent->set_position({100, 0});
    auto *gear = parent->make_child<Box>("Gear", Rect2(0, 0, 20, 20), GREEN);
    gear->set_position({10, 10});
    gear->set_pivot({10, 10});
    // Pi as a float is not exact, so turned points miss whole numbers by a little and can't be
    // compared for equality.
    auto near = [](Vec2 a, Vec2 b) { return std::abs(a.x - b.x) < 1e-3f && std::abs(a.y - b.y) < 1e-3f; };
    struct Case {
        const char *what;
        float rotation;
        Vec2 scale;
        Vec2 corner; // where the local origin lands
    } cases[] = {
        {"unturned: the pivot changes nothing", 0, {1, 1}, {110, 10}},
        {"a half turn", std::numbers::pi_v<float>, {1, 1}, {130, 30}},
        {"a quarter turn", std::numbers::pi_v<float> / 2, {1, 1}, {130, 10}},
        {"doubled", 0, {2, 2}, {100, 0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        gear->set_rotation(c.rotation);
        gear->set_scale(c.scale);
        // position() gives back what was set, even where turning or scaling moves the corner
        // elsewhere.
        EXPECT_EQ(gear->position(), Vec2(10, 10));
        EXPECT_TRUE(near(gear->global_transform().apply({10, 10}), {120, 20})) << "the centre stays put";
        const Vec2 corner = gear->global_transform().apply({0, 0});
        EXPECT_TRUE(near(corner, c.corner)) << corner.x << ", " << corner.y;
    }
    // With the pivot back at the local origin, that corner is the fixed point: a half turn leaves
    // it at (110, 10).
    gear->set_pivot({});
    gear->set_rotation(std::numbers::pi_v<float>);
    gear->set_scale({1, 1});
    EXPECT_TRUE(near(gear->global_transform().apply({0, 0}), {110, 10})) << "without a pivot: the corner";
}

} // namespace
