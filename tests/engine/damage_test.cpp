// Frames that redraw only what changed. The guarantee: after one item changes, the frame redraws
// the rectangle the item covered and the one it covers now, nothing else, and the pixels come out
// as a full redraw would draw them; a frame without change draws nothing.
#include "engine/canvas_item.h"
#include "engine/render_backend.h"

#include "draw_test_util.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

namespace {

// The three box colours are distinct because the recorded calls are traced back to their boxes by
// colour alone.
const Color DAMAGE_TEST_RED{1, 0, 0, 1};
const Color DAMAGE_TEST_GREEN{0, 1, 0, 1};
const Color DAMAGE_TEST_BLUE{0, 0, 1, 1};
const Color DAMAGE_TEST_CLEAR{0, 0, 0, 1};

// Draws a single rect in its own space. A position set later is added to it: a rect at 10, 10
// moved by 0, 40 shows up at 10, 50.
class DamageBox : public CanvasItem {
public:
    DamageBox(std::string name, Rect2 rect, Color color)
        : CanvasItem(std::move(name)), rect(rect), color(color) {}
    Rect2 rect;
    Color color;

    // Assigning the colour field alone queues nothing, so changes go through here. The redraw is
    // queued even for an unchanged colour; the painter then finds the same drawing and reports no
    // area, which one of the cases below checks.
    void repaint(Color c) {
        color = c;
        queue_redraw();
    }

protected:
    void draw(Canvas &c) override { c.draw_rect(rect, color); }
};

// Areas are compared as text so that a failure prints them. Their order counts: expected lists
// name the old place before the new one.
std::string text(const std::vector<Rect2i> &areas) {
    std::string out;
    for (const Rect2i &r : areas)
        out += "(" + std::to_string(r.x) + "," + std::to_string(r.y) + "," + std::to_string(r.w) + "," +
               std::to_string(r.h) + ")";
    return out;
}

// Three boxes side by side, apart from each other, each in its own colour.
struct Row {
    // Declared first because the boxes are made as its children by the initialisers that follow.
    // The root owns them; a, b and c are borrowed.
    Node root{"root"};
    DamageBox *a = root.make_child<DamageBox>("A", Rect2(10, 10, 20, 20), DAMAGE_TEST_RED);
    DamageBox *b = root.make_child<DamageBox>("B", Rect2(60, 10, 20, 20), DAMAGE_TEST_GREEN);
    DamageBox *c = root.make_child<DamageBox>("C", Rect2(110, 10, 20, 20), DAMAGE_TEST_BLUE);
    RecordingBackend backend{{200, 100}};
    CanvasPainter painter;
    std::unique_ptr<Node> removed; // taken out of the tree, alive until the row goes

    // The painter remembers the last frame, so calling this twice with a change in between gives a
    // partial frame. The recorded calls stay readable after the frame has ended.
    void frame() {
        painter.paint(root, backend, DAMAGE_TEST_CLEAR);
        backend.end_frame();
    }
    // The colours the frame's calls drew, naming the boxes redrawn.
    std::set<std::string> drawn() const {
        std::set<std::string> out;
        // A call in none of the three colours becomes "?", as for C at half alpha or B in white.
        // The set folds repeats, so a box drawn in both its old and new area appears once.
        for (const auto &call : backend.calls())
            out.insert(call.color == DAMAGE_TEST_RED     ? "A"
                       : call.color == DAMAGE_TEST_GREEN ? "B"
                       : call.color == DAMAGE_TEST_BLUE  ? "C"
                                                         : "?");
        return out;
    }
};

TEST(CanvasPainter, AChangedItemRedrawsWhereItWasAndWhereItIsAndNothingElse) {
    // An empty set of drawn boxes with one area, as when a box is hidden, means that the area was
    // cleared and nothing was drawn over it.
    struct Case {
        const char *name;
        std::function<void(Row &)> change;
        std::vector<Rect2i> areas;
        std::set<std::string> drawn;
    };
    const std::vector<Case> cases = {
        {"moved",
         [](Row &r) {
             r.a->set_position({0, 40});
         },
         {{10, 10, 20, 20}, {10, 50, 20, 20}},
         {"A"}},
        {"moved onto a neighbour's corner",
         [](Row &r) {
             // A now spans 55 to 75 by 25 to 45 and overlaps B, which spans 60 to 80 by 10 to 30.
             // B did not change, but it has to be redrawn where the new area cuts it.
             r.a->set_position({45, 15});
         },
         {{10, 10, 20, 20}, {55, 25, 20, 20}},
         {"A", "B"}},
        {"hidden", [](Row &r) { r.b->hide(); }, {{60, 10, 20, 20}}, {}},
        {"taken out", [](Row &r) { r.removed = r.root.remove_child(r.b); }, {{60, 10, 20, 20}}, {}},
        {"recoloured by its multiplier",
         [](Row &r) { r.c->set_modulate(Color(1, 1, 1, 0.5f)); },
         {{110, 10, 20, 20}},
         {"?"}},
        {"drawn in another colour", [](Row &r) { r.b->repaint(WHITE); }, {{60, 10, 20, 20}}, {"?"}},
        {"moved to the end of the draw order",
         [](Row &r) { r.root.move_child(r.a, 2); },
         {{10, 10, 20, 20}},
         {"A"}},
        {"raised by its z", [](Row &r) { r.b->set_z_index(1); }, {{60, 10, 20, 20}}, {"B"}},
        {"redrawn the same", [](Row &r) { r.c->repaint(DAMAGE_TEST_BLUE); }, {}, {}},
        {"nothing", [](Row &) {}, {}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A new row per case, so the first frame is a whole one with three calls and the second
        // shows the effect of one change.
        Row row;
        row.frame();
        ASSERT_TRUE(row.painter.last_was_full());
        ASSERT_EQ(row.backend.calls().size(), 3u);
        c.change(row);
        row.frame();
        EXPECT_FALSE(row.painter.last_was_full());
        EXPECT_EQ(text(row.painter.redrawn()), text(c.areas));
        // The areas the painter reports and those the backend was told to redraw must agree.
        EXPECT_EQ(text(row.backend.redrawn()), text(c.areas));
        EXPECT_EQ(row.drawn(), c.drawn);
        // Whatever is redrawn stays inside the redrawn areas.
        for (const auto &call : row.backend.calls()) {
            // A call without a clip could draw outside the areas. This has to be an assertion,
            // because the clip is dereferenced below.
            ASSERT_TRUE(call.clip);
            // The clip must fit inside a single area; lying across two of them is not enough.
            bool inside = false;
            for (const Rect2i &a : c.areas)
                inside |= call.clip->x >= a.x && call.clip->y >= a.y &&
                          call.clip->x + call.clip->w <= a.x + a.w &&
                          call.clip->y + call.clip->h <= a.y + a.h;
            EXPECT_TRUE(inside) << call.describe();
        }
        // The frame after draws nothing.
        row.frame();
        EXPECT_TRUE(row.painter.redrawn().empty());
        EXPECT_TRUE(row.backend.calls().empty());
    }
}

TEST(CanvasPainter, WholeFramesWhenForcedFirstAfterInvalidationAndWhenMostOfTheScreenChanged) {
    Row row;
    row.frame();
    EXPECT_TRUE(row.painter.last_was_full());
    row.frame();
    EXPECT_FALSE(row.painter.last_was_full());

    // Nothing has changed since the last frame, so all three calls come from the forced redraw
    // alone.
    row.painter.set_full_redraws(true);
    row.frame();
    EXPECT_TRUE(row.painter.last_was_full());
    EXPECT_EQ(row.backend.calls().size(), 3u);
    row.painter.set_full_redraws(false);

    row.painter.invalidate();
    row.frame();
    EXPECT_TRUE(row.painter.last_was_full());

    // A box over most of the screen.
    row.root.make_child<DamageBox>("Big", Rect2(0, 0, 180, 90), WHITE);
    // The new box covers 180 by 90, or 16200 of the screen's 20000 units. The painter then gives
    // up on parts and reports the whole screen as one area.
    row.frame();
    EXPECT_TRUE(row.painter.last_was_full());
    EXPECT_EQ(text(row.painter.redrawn()), text({{0, 0, 200, 100}}));

    // Another clear colour is another picture.
    row.painter.paint(row.root, row.backend, DAMAGE_TEST_BLUE);
    EXPECT_TRUE(row.painter.last_was_full());
}

TEST(CanvasPainter, PartialFramesLeaveThePixelsAWholeFrameWouldDraw) {
    // Overlapping, translucent and clipped items, changed one after another; each frame is compared
    // with the same scene drawn whole on a second screen.
    auto partial = SdlRenderBackend::software(96, 64);
    // Each screen gets its own painter below, since a painter's memory of the last frame holds for
    // the screen it painted.
    auto whole = SdlRenderBackend::software(96, 64);
    ASSERT_TRUE(partial && whole);
    Node root{"root"};
    DamageBox *back = root.make_child<DamageBox>("Back", Rect2(4, 4, 80, 50), Color(0.2f, 0.3f, 0.4f, 1));
    DamageBox *glass = root.make_child<DamageBox>("Glass", Rect2(20, 10, 30, 30), Color(1, 1, 1, 0.5f));
    DamageBox *clipper = root.make_child<DamageBox>("Clipper", Rect2(50, 20, 30, 30), DAMAGE_TEST_GREEN);
    clipper->set_clip_children(true);
    // Inner spans 40 to 80 by 30 to 70, but the clipper cuts it to 50 to 80 by 30 to 50, so a
    // change to it may touch no more than that part.
    DamageBox *inner = clipper->make_child<DamageBox>("Inner", Rect2(40, 30, 40, 40), DAMAGE_TEST_RED);
    CanvasPainter painter, full;
    full.set_full_redraws(true);
    // The steps build on each other: a change stays in place for the steps after it, and so would
    // a wrong pixel left by an earlier partial frame.
    const std::vector<std::pair<const char *, std::function<void()>>> steps = {
        {"first", [] {}},
        {"glass moves",
         [&] {
             glass->set_position({13, 7});
         }},
        {"inner moves inside its clip",
         [&] {
             // Inner now spans 20 to 60 on both axes and shows at 50 to 60 by 20 to 50. The part
             // it has left must go back to the clipper's green.
             inner->set_position({-20, -10});
         }},
        {"back recoloured", [&] { back->repaint(Color(0.5f, 0.1f, 0.1f, 1)); }},
        {"glass under the clipper", [&] { root.move_child(glass, 2); }},
        {"clipper hidden", [&] { clipper->hide(); }},
        {"clipper shown again, fainter",
         [&] {
             clipper->show();
             clipper->set_modulate(Color(1, 1, 1, 0.4f));
         }},
    };
    for (const auto &[name, change] : steps) {
        SCOPED_TRACE(name);
        change();
        painter.paint(root, *partial, DAMAGE_TEST_CLEAR);
        partial->end_frame();
        full.paint(root, *whole, DAMAGE_TEST_CLEAR);
        whole->end_frame();
        Image a = partial->read_pixels().value_or(Image());
        Image b = whole->read_pixels().value_or(Image());
        ASSERT_EQ(a.width(), b.width());
        // Differing pixels are counted instead of checked one by one, so a bad frame gives one
        // failure with a total. The tolerance is 0.
        int differ = 0;
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x)
                differ += !draw_test::near_color(a.get_pixel(x, y), b.get_pixel(x, y), 0);
        EXPECT_EQ(differ, 0);
    }
}

// A whole frame on the SDL backends starts at the last opaque rect that covers the screen: what it
// hides, and the clear, are not drawn. The pixels are those of every item drawn; the recorder
// still gets every call.
TEST(CanvasPainter, WholeFramesLeaveOutWhatAnOpaqueRectOverTheScreenHides) {
    // Passes every call on, but never leaves anything out.
    class Everything : public RenderBackend {
    public:
        // Keeps a reference, so the inner backend must outlive it. These five calls are passed on;
        // for anything else the painter asks, the base class answers and not the inner backend,
        // which keeps the skipping out.
        explicit Everything(RenderBackend &inner) : inner_(inner) {}
        Vec2i size() const override { return inner_.size(); }
        void begin_frame(Color clear) override { inner_.begin_frame(clear); }
        void draw(const DrawCall &call) override { inner_.draw(call); }
        void end_frame() override { inner_.end_frame(); }

    private:
        RenderBackend &inner_;
    };
    struct Case {
        const char *name;
        Rect2 cover;
        Color color;
        // A cover that hides what is beneath it removes just the first item, giving 3; a cover
        // that leaves part of the screen open gives 4.
        int drawn; // items, of the four
    };
    // The second cover runs from -6.5 to 104 and from -3 to 77, past a 96 by 64 screen. A right
    // edge at 95 or a bottom at 63.5 leaves a strip where what lies beneath shows.
    const std::vector<Case> cases = {
        {"an opaque rect over the screen", Rect2(0, 0, 96, 64), DAMAGE_TEST_GREEN, 3},
        {"one past the screen's edges", Rect2(-6.5f, -3, 110.5f, 80), DAMAGE_TEST_GREEN, 3},
        {"one a pixel short of the right edge", Rect2(0, 0, 95, 64), DAMAGE_TEST_GREEN, 4},
        {"one short of the bottom by part of a pixel", Rect2(0, 0, 96, 63.5f), DAMAGE_TEST_GREEN, 4},
        {"a translucent one", Rect2(0, 0, 96, 64), Color(0, 1, 0, 0.5f), 4},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Node root{"root"};
        root.make_child<DamageBox>("Under", Rect2(10, 10, 30, 30), DAMAGE_TEST_RED);
        root.make_child<DamageBox>("Cover", c.cover, c.color);
        root.make_child<DamageBox>("Glass", Rect2(20, 20, 40, 30), Color(0, 0, 1, 0.5f));
        root.make_child<DamageBox>("Top", Rect2(70, 5, 10, 50), DAMAGE_TEST_RED);
        auto skipping = SdlRenderBackend::software(96, 64), drawing = SdlRenderBackend::software(96, 64);
        ASSERT_TRUE(skipping && drawing);
        Everything everything(*drawing);
        RecordingBackend recorder{{96, 64}};
        CanvasPainter a, b, r;
        for (CanvasPainter *p : {&a, &b, &r})
            p->set_full_redraws(true);
        // The clear is blue and the cover green, so a clear left out by mistake would show in the
        // strip that a short cover leaves open.
        a.paint(root, *skipping, DAMAGE_TEST_BLUE);
        skipping->end_frame();
        b.paint(root, everything, DAMAGE_TEST_BLUE);
        everything.end_frame();
        r.paint(root, recorder, DAMAGE_TEST_BLUE);
        // The count comes from the skipping backend; the recorder, given the same scene, must
        // still hold four calls.
        EXPECT_EQ(skipping->stats().items, c.drawn);
        EXPECT_EQ(recorder.calls().size(), 4u);
        Image got = skipping->read_pixels().value_or(Image()),
              want = drawing->read_pixels().value_or(Image());
        ASSERT_EQ(got.width(), want.width());
        int differ = 0;
        for (int y = 0; y < want.height(); ++y)
            for (int x = 0; x < want.width(); ++x)
                differ += !draw_test::near_color(got.get_pixel(x, y), want.get_pixel(x, y), 0);
        EXPECT_EQ(differ, 0);
    }
}

TEST(CanvasPainter, AWindowKeepsItsFrameInATextureSoOnlyChangesAreDrawnThereToo) {
    SDL_Window *window = SDL_CreateWindow("frames", 0, 0, 96, 64, SDL_WINDOW_HIDDEN);
    ASSERT_TRUE(window) << SDL_GetError();
    SDL_Renderer *renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    ASSERT_TRUE(renderer) << SDL_GetError();
    {
        // The inner block ends the backend's life before the window is destroyed, since the
        // renderer it draws with belongs to that window.
        SdlRenderBackend backend(renderer, true);
        auto whole = SdlRenderBackend::software(96, 64);
        ASSERT_TRUE(whole);
        Node root{"root"};
        DamageBox *a = root.make_child<DamageBox>("A", Rect2(4, 4, 30, 30), DAMAGE_TEST_RED);
        root.make_child<DamageBox>("B", Rect2(20, 20, 40, 30), Color(0, 1, 0, 0.5f));
        CanvasPainter painter, full;
        full.set_full_redraws(true);
        EXPECT_FALSE(backend.keeps_frame()); // nothing drawn yet
        // Step 0 draws a whole frame, step 1 redraws parts after a move, and step 2 has no change
        // and so reports no areas.
        for (int step = 0; step < 3; ++step) {
            SCOPED_TRACE(step);
            // A moves to 14 to 44 by 10 to 40, still under part of the translucent B. B has to be
            // blended afresh over a cleared area; drawn again over its old pixels it would come
            // out too strong.
            if (step == 1)
                a->set_position({10, 6});
            painter.paint(root, backend, DAMAGE_TEST_CLEAR);
            EXPECT_EQ(painter.last_was_full(), step == 0);
            EXPECT_EQ(painter.redrawn().empty(), step == 2);
            // Read before presenting: the kept frame.
            Image kept = backend.read_pixels().value_or(Image());
            // The picture was read before this call, so the comparison is with the kept texture
            // and not with what the window shows.
            backend.end_frame();
            EXPECT_TRUE(backend.keeps_frame());
            // The reference is painted whole at each step, even at step 2, where the kept frame
            // must match it without having been drawn to.
            full.paint(root, *whole, DAMAGE_TEST_CLEAR);
            Image want = whole->read_pixels().value_or(Image());
            whole->end_frame();
            ASSERT_EQ(kept.width(), want.width());
            int differ = 0;
            for (int y = 0; y < want.height(); ++y)
                for (int x = 0; x < want.width(); ++x)
                    differ += !draw_test::near_color(kept.get_pixel(x, y), want.get_pixel(x, y), 0);
            EXPECT_EQ(differ, 0);
        }
    }
    SDL_DestroyWindow(window);
}

} // namespace
