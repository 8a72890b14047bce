/*
 * Checks what Canvas calls record into a DrawList and what replaying that list hands to a backend,
 * without rendering any pixels. A Canvas writes commands, points and vertices into the list it is
 * built on; replay() then sends them on under a ReplayState, which holds the transform, clip,
 * blend and multiplier. RecordingBackend keeps each call it receives, so tests can compare rects,
 * texture coordinates, clips and triangles as numbers. As the state comes in at replay, one list
 * can be replayed several times with different results. The CanvasGeometry tests add area sums to
 * show that triangles cover a shape.
 */
#include "engine/canvas.h"
#include "engine/render_backend.h"

#include "draw_test_util.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

const Color CANVAS_TEST_RED{1, 0, 0, 1};

// Records one list under a plain replay and returns the calls.
std::vector<RecordingBackend::Call> record(const DrawList &list, const ReplayState &state = {}) {
    RecordingBackend rec;
    // Starts an empty call log. The calls are returned by value, as the recorder itself ends with
    // this function.
    rec.begin_frame(BLACK);
    replay(list, state, rec);
    return rec.calls();
}

// Sums half the absolute cross product of each index triple, so the winding doesn't matter: (0,
// 0), (10, 0), (0, 10) gives 100 / 2 = 50. Overlapping triangles count twice and a gap is missing,
// so either one shows up as a wrong total. Each index must be valid for `pts`.
double triangle_area(const std::vector<Vec2> &pts, const std::vector<int> &tris) {
    double sum = 0;
    // Written as i + 2 < size, since size - 2 would wrap around for an empty list.
    for (size_t i = 0; i + 2 < tris.size(); i += 3) {
        Vec2 a = pts[size_t(tris[i])], b = pts[size_t(tris[i + 1])], c = pts[size_t(tris[i + 2])];
        sum += std::fabs(double((b - a).cross(c - a))) / 2;
    }
    return sum;
}

// The shoelace sum. The terms are signed and must be added up before fabs(), because concave
// outlines rely on some of them cancelling. The modulo closes the outline from the last point to
// the first. The square (0, 0), (4, 0), (4, 4), (0, 4) gives (0 + 16 + 16 + 0) / 2 = 16.
double polygon_area(const std::vector<Vec2> &pts) {
    double sum = 0;
    for (size_t i = 0; i < pts.size(); ++i)
        sum += double(pts[i].cross(pts[(i + 1) % pts.size()]));
    return std::fabs(sum) / 2;
}

struct DashCase {
    const char *name;
    std::vector<Vec2> line;
    // Lengths along the line, in its own units; the pattern starts with a dash.
    float dash, gap;
    std::vector<Vec2> want; // dash ends in pairs
};

TEST(CanvasRecording, DashedPolylineGivesTheExpectedDashes) {
    // Distances run along the whole line, corners included. With 3 on and 1 off over a length of
    // 16, the dashes are 0..3, 4..7, 8..11 and 12..15. The corner is at 10, so the third one
    // becomes two pieces, (8, 0) to (10, 0) and (10, 0) to (10, 1), and the fourth runs from (10,
    // 2) to (10, 5).
    const DashCase cases[] = {
        {"even dashes on a straight line",
         {{0, 0}, {10, 0}},
         2,
         2,
         {{0, 0}, {2, 0}, {4, 0}, {6, 0}, {8, 0}, {10, 0}}},
        {"pattern carries over the corner",
         {{0, 0}, {10, 0}, {10, 6}},
         2,
         2,
         {{0, 0}, {2, 0}, {4, 0}, {6, 0}, {8, 0}, {10, 0}, {10, 2}, {10, 4}}},
        {"a dash split by the corner",
         {{0, 0}, {10, 0}, {10, 6}},
         3,
         1,
         {{0, 0}, {3, 0}, {4, 0}, {7, 0}, {8, 0}, {10, 0}, {10, 0}, {10, 1}, {10, 2}, {10, 5}}},
        {"the last dash is cut at the end", {{0, 0}, {5, 0}}, 2, 2, {{0, 0}, {2, 0}, {4, 0}, {5, 0}}},
    };
    for (const DashCase &c : cases) {
        DrawList list;
        Canvas canvas(list);
        canvas.draw_dashed_polyline(c.line, CANVAS_TEST_RED, 2.0f, c.dash, c.gap);
        auto calls = record(list);
        // However many dashes there are, they go out as one call. The size checks are ASSERTs
        // because the lines after them index into the result.
        ASSERT_EQ(calls.size(), 1u) << c.name;
        EXPECT_EQ(calls[0].kind, DrawKind::DashedPolyline);
        ASSERT_EQ(calls[0].points.size(), c.want.size()) << c.name;
        for (size_t i = 0; i < c.want.size(); ++i) {
            EXPECT_NEAR(calls[0].points[i].x, c.want[i].x, 1e-4) << c.name << " point " << i;
            EXPECT_NEAR(calls[0].points[i].y, c.want[i].y, 1e-4) << c.name << " point " << i;
        }
        // Two triangles per dash piece.
        EXPECT_EQ(calls[0].indices.size(), c.want.size() / 2 * 6) << c.name;
    }
}

// One flat colour is enough here, as these tests look at sizes, ids and texture coordinates and
// never at texels.
TextureRef solid_texture(int w, int h, Color c = WHITE) {
    return Texture::create(Image(w, h, c));
}

// `quads` is the total over all the calls of one nine-slice, not the number per call.
struct SliceCase {
    const char *name;
    SliceMode h, v;
    bool centre;
    int quads;
};

TEST(CanvasRecording, NineSliceQuadsPerMode) {
    // A 12 x 12 texture with 4-texel margins: the middle is 4 x 4, into a 40 x 20 rect (middle 32 x 12).
    TextureRef tex = solid_texture(12, 12);
    // The middle holds 32 / 4 = 8 tiles across and 12 / 4 = 3 down. Tiling across leaves the 6
    // cells of the outer columns single and adds 3 rows of 8, which makes 30. Tiling both ways
    // gives 4 corners, 2 * 8 along top and bottom, 2 * 3 along the sides and 8 * 3 in the centre,
    // which makes 50.
    const SliceCase cases[] = {
        {"stretch", SliceMode::Stretch, SliceMode::Stretch, true, 9},
        {"stretch without centre", SliceMode::Stretch, SliceMode::Stretch, false, 8},
        // Middle column: 8 tiles across on the top, centre and bottom rows; 3 down in the middle row.
        {"tile across", SliceMode::Tile, SliceMode::Stretch, true, 6 + 3 * 8},
        {"tile both", SliceMode::Tile, SliceMode::Tile, true, 4 + 2 * 8 + 2 * 3 + 8 * 3},
        {"tile-fit across", SliceMode::TileFit, SliceMode::Stretch, true, 6 + 3 * 8},
    };
    for (const SliceCase &c : cases) {
        DrawList list;
        Canvas canvas(list);
        // The empty source rect selects the whole texture.
        canvas.draw_nine_slice(tex, Rect2(0, 0, 40, 20), Rect2(), Margins{4, 4, 4, 4}, c.h, c.v, c.centre);
        auto calls = record(list);
        size_t quads = 0;
        for (const auto &call : calls) {
            EXPECT_EQ(call.kind, DrawKind::NineSlice) << c.name;
            // Six indices are two triangles, so one quad.
            quads += call.indices.size() / 6;
        }
        EXPECT_EQ(int(quads), c.quads) << c.name;
        // Each of the nine cells is one call however many tiles it holds; leaving out the centre
        // drops exactly one.
        EXPECT_EQ(calls.size(), c.centre ? 9u : 8u) << c.name;
    }
}

TEST(CanvasRecording, NineSliceCornersKeepTheirSize) {
    TextureRef tex = solid_texture(12, 12);
    DrawList list;
    Canvas canvas(list);
    // The margins are left 4, top 3, right 5, bottom 2, all different so that a mix-up would show.
    // The last corner starts at 10 + 40 - 5 = 45 and 20 + 30 - 2 = 48, with its source at 12 - 5 =
    // 7 and 12 - 2 = 10. The centre keeps 40 - 9 = 31 by 30 - 5 = 25.
    canvas.draw_nine_slice(tex, Rect2(10, 20, 40, 30), Rect2(), Margins{4, 3, 5, 2});
    auto calls = record(list);
    ASSERT_EQ(calls.size(), 9u);
    EXPECT_EQ(calls[0].rect, Rect2(10, 20, 4, 3));
    EXPECT_EQ(calls[0].source, Rect2(0, 0, 4, 3));
    EXPECT_EQ(calls[8].rect, Rect2(45, 48, 5, 2));
    EXPECT_EQ(calls[8].source, Rect2(7, 10, 5, 2));
    EXPECT_EQ(calls[4].rect, Rect2(14, 23, 31, 25)); // the stretched centre
}

TEST(CanvasRecording, TileFitRoundsTheTileCountAndFillsExactly) {
    TextureRef tex = solid_texture(12, 12);
    DrawList list;
    Canvas canvas(list);
    // Middle 4 texels into 30 units: 7.5 tiles round to 8, each 3.75 wide.
    canvas.draw_nine_slice(tex, Rect2(0, 0, 38, 12), Rect2(), Margins{4, 4, 4, 4}, SliceMode::TileFit);
    auto calls = record(list);
    ASSERT_EQ(calls.size(), 9u);
    // The centre is the fifth of the nine cells. It is 38 - 8 = 30 wide and 12 - 8 = 4 high, so it
    // holds a single row of 8 tiles.
    const auto &centre = calls[4];
    ASSERT_EQ(centre.indices.size(), 8u * 6);
    float right = 0;
    for (const Vertex &v : centre.vertices)
        right = std::max(right, v.pos.x);
    // The middle ends at 38 - 4 = 34. Eight tiles of 3.75 reach it exactly, with none cut short.
    EXPECT_NEAR(right, 34.0f, 1e-4);
    EXPECT_NEAR(centre.vertices[1].pos.x - centre.vertices[0].pos.x, 3.75f, 1e-4);
}

// A negative size in `dest` or `source` asks for mirroring on that axis. The call that comes out
// has a `want_rect` with positive sizes, and the mirroring is carried by `want_source` alone.
struct RegionCase {
    const char *name;
    Rect2 dest, source;
    Rect2 want_source;
    Rect2 want_rect;
};

TEST(CanvasRecording, MirroredRegionsHaveANegativeSourceSize) {
    TextureRef tex = solid_texture(32, 16);
    // Rect2(30, 10, -20, 20) spans 10..30 across. Its flip moves to the source, where 8..16
    // becomes start 16 with width -8. When the source is already mirrored the two flips cancel,
    // and 16 with -8 turns back into 8 with 8.
    const RegionCase cases[] = {
        {"plain", Rect2(10, 10, 20, 20), Rect2(8, 0, 8, 8), Rect2(8, 0, 8, 8), Rect2(10, 10, 20, 20)},
        {"mirrored across", Rect2(30, 10, -20, 20), Rect2(8, 0, 8, 8), Rect2(16, 0, -8, 8),
         Rect2(10, 10, 20, 20)},
        {"mirrored down", Rect2(10, 30, 20, -20), Rect2(8, 0, 8, 8), Rect2(8, 8, 8, -8),
         Rect2(10, 10, 20, 20)},
        {"a mirrored source into a mirrored rect is upright", Rect2(30, 10, -20, 20), Rect2(16, 0, -8, 8),
         Rect2(8, 0, 8, 8), Rect2(10, 10, 20, 20)},
    };
    for (const RegionCase &c : cases) {
        DrawList list;
        Canvas canvas(list);
        canvas.draw_texture_region(tex, c.dest, c.source);
        auto calls = record(list);
        ASSERT_EQ(calls.size(), 1u) << c.name;
        EXPECT_EQ(calls[0].source, c.want_source) << c.name;
        EXPECT_EQ(calls[0].rect, c.want_rect) << c.name;
        EXPECT_EQ(calls[0].texture_id, tex->id());
    }
    // Mirroring swaps the texture coordinates: the left edge shows the region's right side.
    DrawList list;
    Canvas canvas(list);
    canvas.draw_texture_region(tex, Rect2(30, 10, -20, 20), Rect2(8, 0, 8, 8));
    auto calls = record(list);
    const auto &v = calls[0].vertices;
    // The first two vertices form a horizontal edge, but either may be the left one, so the test
    // picks by position. The region's right side is at 16 of 32 texels, which is 0.5; unmirrored,
    // the left edge would have 8 / 32 = 0.25.
    float left_u = v[0].pos.x < v[1].pos.x ? v[0].uv.x : v[1].uv.x;
    EXPECT_NEAR(left_u, 0.5f, 1e-6);
}

TEST(CanvasRecording, SheetsAreCutLeftToRightThenDown) {
    // 100 x 64 holds three 32 x 32 columns and two rows.
    TextureRef sheet = solid_texture(100, 64);
    // Eight frames are asked for and six come back: the count is an upper limit, and frames that
    // don't fit are left out. The 4 texels right of the third column stay unused.
    std::vector<TextureRegion> frames = cut_sheet(sheet, {32, 32}, 8);
    ASSERT_EQ(frames.size(), 6u); // the seventh would need a third row
    EXPECT_EQ(frames[0].region, Rect2(0, 0, 32, 32));
    EXPECT_EQ(frames[2].region, Rect2(64, 0, 32, 32));
    EXPECT_EQ(frames[3].region, Rect2(0, 32, 32, 32));
    EXPECT_EQ(cut_sheet(sheet, {128, 32}, 2).size(), 0u); // wider than the sheet: one column, nothing fits
    // One column and two rows fit, so two of the five come back.
    EXPECT_EQ(cut_sheet(sheet, {100, 32}, 5).size(), 2u);
    // No sheet, or a frame without width, gives an empty list.
    EXPECT_TRUE(cut_sheet(nullptr, {32, 32}, 3).empty());
    EXPECT_TRUE(cut_sheet(sheet, {0, 32}, 3).empty());

    DrawList list;
    Canvas canvas(list);
    // Frame 4 is the second column of the second row, at (32, 32). The negative width mirrors it,
    // so its source starts at 64 with width -32.
    canvas.draw_region(frames[4], Rect2(10, 10, -64, 64));
    auto calls = record(list);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].source, Rect2(64, 32, -32, 32));
}

TEST(CanvasRecording, TiledTextureRepeatsAndCutsTheLastTile) {
    TextureRef tex = solid_texture(8, 8);
    DrawList list;
    Canvas canvas(list);
    // 20 units over 8-texel tiles make 2.5 tiles, drawn 8, 8 and 4 wide.
    canvas.draw_texture_rect(tex, Rect2(0, 0, 20, 8), WHITE, true);
    auto calls = record(list);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].kind, DrawKind::TiledTexture);
    // Three quads in one call. Each has four vertices of its own, so the third tile starts at
    // vertex 8.
    ASSERT_EQ(calls[0].indices.size(), 3u * 6);
    // The third tile is half a tile and shows half the texture.
    const Vertex *last = &calls[0].vertices[8];
    EXPECT_NEAR(last[1].pos.x - last[0].pos.x, 4.0f, 1e-5);
    EXPECT_NEAR(last[1].uv.x, 0.5f, 1e-5);
}

// Culling happens at two levels. A list whose bounds miss the screen or the clip is skipped as a
// whole and replay() returns false; in a list that is drawn, single commands outside the clip are
// left out.
TEST(CanvasReplay, CulledItemsRecordNothing) {
    DrawList list;
    Canvas canvas(list);
    canvas.draw_rect(Rect2(0, 0, 10, 10), CANVAS_TEST_RED);
    canvas.draw_circle(Vec2(5, 5), 4, CANVAS_TEST_RED);

    struct Case {
        const char *name;
        ReplayState state;
        bool drawn;
    };
    ReplayState off_right;
    off_right.transform = Transform2D::translation({800, 0});
    ReplayState off_top;
    // The list reaches down to y = 10, so this shift puts its lower edge at -0.5, just above the
    // screen.
    off_top.transform = Transform2D::translation({100, -10.5f});
    ReplayState clipped_away;
    clipped_away.clip = Rect2(100, 100, 50, 50);
    ReplayState on_screen;
    // Shifted this far, the list must still count as on screen.
    on_screen.transform = Transform2D::translation({715, 1275});
    ReplayState partly_clipped;
    // The clip cuts through the shapes instead of missing them, which is no reason to cull.
    partly_clipped.clip = Rect2(5, 5, 50, 50);
    const Case cases[] = {
        {"right of the screen", off_right, false},        {"above the screen", off_top, false},
        {"outside the clip", clipped_away, false},        {"in the corner", on_screen, true},
        {"partly inside the clip", partly_clipped, true},
    };
    for (const Case &c : cases) {
        RecordingBackend rec;
        rec.begin_frame(BLACK);
        // The return value and the log have to agree: false goes with no calls at all.
        EXPECT_EQ(replay(list, c.state, rec), c.drawn) << c.name;
        EXPECT_EQ(rec.calls().empty(), !c.drawn) << c.name;
    }
    // A command outside the clip is skipped even when the list is drawn.
    DrawList two;
    Canvas c2(two);
    c2.draw_rect(Rect2(0, 0, 10, 10), CANVAS_TEST_RED);
    c2.draw_rect(Rect2(300, 300, 10, 10), CANVAS_TEST_RED);
    ReplayState s;
    s.clip = Rect2(0, 0, 100, 100);
    auto calls = record(two, s);
    ASSERT_EQ(calls.size(), 1u);
    // The clip is optional in a call, so its presence is checked before it is read. It arrives in
    // whole pixels, as a Rect2i.
    ASSERT_TRUE(calls[0].clip);
    EXPECT_EQ(*calls[0].clip, (Rect2i{0, 0, 100, 100}));
}

TEST(CanvasReplay, EachCallIndexesItsOwnVertices) {
    // Commands after the first start further into the list; their calls still count from 0.
    DrawList list;
    Canvas canvas(list);
    canvas.draw_circle({20, 20}, 8, CANVAS_TEST_RED, 12);
    canvas.draw_polyline(std::vector<Vec2>{{0, 0}, {30, 0}, {30, 30}}, CANVAS_TEST_RED, 3.0f);
    // A square from 40 to 60 whose lower side is pushed in to (50, 50). Being concave, it can't be
    // cut as a simple fan from any corner.
    const Vec2 notch[] = {{40, 40}, {60, 40}, {60, 60}, {50, 50}, {40, 60}};
    canvas.draw_colored_polygon(notch, CANVAS_TEST_RED);
    const Vertex tri[] = {
        {{0, 0}, CANVAS_TEST_RED, {}}, {{10, 0}, CANVAS_TEST_RED, {}}, {{0, 10}, CANVAS_TEST_RED, {}}};
    // These indices count from 0 within their own command, although the list already holds the
    // vertices of three shapes.
    const int tri_indices[] = {0, 1, 2};
    canvas.draw_geometry(DrawKind::Text, tri, tri_indices, nullptr, Rect2(0, 0, 10, 10), Rect2());
    canvas.draw_rect(Rect2(70, 10, 12, 5), CANVAS_TEST_RED);
    auto calls = record(list);
    ASSERT_EQ(calls.size(), 5u);
    for (const auto &call : calls) {
        ASSERT_FALSE(call.indices.empty()) << draw_kind_name(call.kind);
        for (int i : call.indices)
            ASSERT_TRUE(i >= 0 && size_t(i) < call.vertices.size()) << draw_kind_name(call.kind) << " " << i;
    }
    // Being in range is not enough, since a wrong offset could still hit existing vertices. The
    // area shows that the indices pick the right corners.
    auto area = [](const RecordingBackend::Call &call) {
        std::vector<Vec2> pts;
        for (const Vertex &v : call.vertices)
            pts.push_back(v.pos);
        return triangle_area(pts, call.indices);
    };
    // 400 for the full square less the notch, a triangle 20 wide and 10 high: 400 - 100 = 300.
    EXPECT_NEAR(area(calls[2]), 20.0 * 20.0 - 20.0 * 10.0 / 2, 1e-3); // the notched square
    EXPECT_NEAR(area(calls[3]), 50.0, 1e-6);
    EXPECT_NEAR(area(calls[4]), 12.0 * 5.0, 1e-6);
}

TEST(CanvasReplay, MultiplierAboveOneAddsAdditivePasses) {
    TextureRef tex = solid_texture(4, 4);
    struct Case {
        const char *name;
        Color modulate;
        int calls;
        Color last; // the colour of the last pass's vertices
    };
    // A vertex colour holds at most 1 per channel, so the rest is added in further passes. 1.5 is
    // drawn as 1 plus 0.5. For (2.5, 1.2, 1) the passes are (1, 1, 1), then (1, 0.2, 0), then
    // (0.5, 0, 0); the largest channel sets how many there are.
    const Case cases[] = {
        {"plain", WHITE, 1, WHITE},
        {"dimmed", Color(0.5f, 0.5f, 0.5f, 1), 1, Color(0.5f, 0.5f, 0.5f, 1)},
        {"1.5 brightens in one pass", Color(1.5f, 1.5f, 1.5f, 1), 2, Color(0.5f, 0.5f, 0.5f, 1)},
        {"2.5 needs a second pass", Color(2.5f, 1.2f, 1, 1), 3, Color(0.5f, 0, 0, 1)},
    };
    for (const Case &c : cases) {
        DrawList list;
        Canvas canvas(list);
        canvas.draw_texture(tex, Vec2(0, 0));
        ReplayState s;
        s.modulate = c.modulate;
        auto calls = record(list, s);
        ASSERT_EQ(int(calls.size()), c.calls) << c.name;
        EXPECT_TRUE(draw_test::near_color(calls.back().vertices[0].color, c.last)) << c.name;
        EXPECT_EQ(calls[0].blend, BlendMode::Normal) << c.name;
        // The first pass lays down the picture with normal blending; those after it only add light
        // and are numbered from 1.
        for (size_t i = 1; i < calls.size(); ++i) {
            EXPECT_EQ(calls[i].blend, BlendMode::Additive) << c.name;
            EXPECT_EQ(calls[i].pass, int(i)) << c.name;
        }
    }
}

TEST(CanvasReplay, RecordingLogDescribesEachCallOfTheFrame) {
    TextureRef tex = solid_texture(8, 8);
    DrawList list;
    Canvas canvas(list);
    canvas.push_clip(Rect2(0, 0, 50, 50));
    canvas.draw_texture_region(tex, Rect2(10, 10, -20, 20), Rect2(0, 0, 4, 8));
    canvas.pop_clip();
    // Stays in force for the commands that follow. The clip was popped before, so the second log
    // line says "add" but names no clip.
    canvas.set_blend(BlendMode::Additive);
    canvas.draw_rect(Rect2(1, 2, 3, 4), Color(1, 0, 0, 0.5f));
    RecordingBackend rec;
    rec.begin_frame(BLACK);
    replay(list, {}, rec);
    // The log is compared as exact text, so a change of wording, order or number format fails
    // here. The mirrored rect (10, 10, -20, 20) is logged as x -10 with width 20, and its flip as
    // source x 4 with width -4. The id is read from the texture, so the test doesn't rest on a
    // fixed number.
    EXPECT_EQ(rec.log(), "texture rect=(-10,10,20,20) color=(1,1,1,1) tex=" + std::to_string(tex->id()) +
                             " src=(4,0,-4,8) linear clip=(0,0,50,50) points=2\n"
                             "rect rect=(1,2,3,4) color=(1,0,0,0.5) add points=4\n");
    // A new frame drops the calls of the last one, while the frame count goes on.
    rec.begin_frame(BLACK);
    EXPECT_TRUE(rec.calls().empty());
    EXPECT_EQ(rec.frames(), 2);
}

TEST(CanvasReplay, AdditiveStateAndCanvasBlendReachTheBackend) {
    DrawList list;
    Canvas canvas(list);
    canvas.draw_rect(Rect2(0, 0, 4, 4), CANVAS_TEST_RED);
    canvas.set_blend(BlendMode::Additive);
    canvas.draw_rect(Rect2(0, 0, 4, 4), CANVAS_TEST_RED);
    auto normal = record(list);
    ASSERT_EQ(normal.size(), 2u);
    EXPECT_EQ(normal[0].blend, BlendMode::Normal);
    EXPECT_EQ(normal[1].blend, BlendMode::Additive);
    // An additive state also turns the command that was recorded as Normal; the same list gave
    // Normal above.
    ReplayState add;
    add.blend = BlendMode::Additive;
    auto all = record(list, add);
    EXPECT_EQ(all[0].blend, BlendMode::Additive);
}

// The canvas transform comes first, then the one of the state. Across, x becomes 2x + 10 and then
// gains 100; down, y becomes 2y and then gains 50. So (1, 1, 2, 3) ends as (112, 52, 4, 6).
TEST(CanvasReplay, TransformsApplyToPointsRectsAndClips) {
    DrawList list;
    Canvas canvas(list);
    canvas.set_transform(Vec2(10, 0), 0.0f, Vec2(2, 2));
    // The clip is given in the canvas's own units and is transformed like the shapes: 0..5 becomes
    // 110..120 across and 50..60 down.
    canvas.push_clip(Rect2(0, 0, 5, 5));
    canvas.draw_rect(Rect2(1, 1, 2, 3), CANVAS_TEST_RED);
    canvas.pop_clip();
    canvas.draw_rect(Rect2(0, 0, 1, 1), CANVAS_TEST_RED);
    ReplayState s;
    s.transform = Transform2D::translation({100, 50});
    auto calls = record(list, s);
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].rect, Rect2(112, 52, 4, 6));
    ASSERT_TRUE(calls[0].clip);
    EXPECT_EQ(*calls[0].clip, (Rect2i{110, 50, 10, 10}));
    EXPECT_FALSE(calls[1].clip);
    // pop_clip() ends only the clip; the canvas transform still applies, so (0, 0) lands on (110,
    // 50).
    EXPECT_EQ(calls[1].points[0], Vec2(110, 50));
}

// A simple polygon of n points always splits into n - 2 triangles. The right count together with
// the right area means that nothing is missing, doubled or outside the outline.
TEST(CanvasGeometry, EarClippingCoversConcaveOutlinesExactly) {
    // 10 x 4 plus 4 x 6 gives an area of 64.
    std::vector<Vec2> ell = {{0, 0}, {10, 0}, {10, 4}, {4, 4}, {4, 10}, {0, 10}};
    std::vector<Vec2> star;
    for (int i = 0; i < 100; ++i) {
        float a = float(i) * 6.2831853f / 100.0f;
        // Every odd point is pulled in to 40, so half of the corners point inwards.
        float r = i % 2 ? 40.0f : 100.0f;
        star.push_back({std::cos(a) * r, std::sin(a) * r});
    }
    // A comb of 50 teeth 2 wide and 10 high on a 198 x 2 back: 200 points, every tooth a notch.
    std::vector<Vec2> comb = {{0, 12}, {198, 12}};
    // Walks the teeth from right to left. The first and the last give 3 points and the other 48
    // give 4, which with the 2 of the back makes 200. The area is 198 * 2 + 50 * 2 * 10 = 1396.
    for (int t = 49; t >= 0; --t) {
        // The rightmost tooth continues straight from the back's corner at x = 198, so it has no
        // notch on its right side.
        if (t < 49)
            comb.push_back({float(t * 4 + 2), 10});
        comb.push_back({float(t * 4 + 2), 0});
        comb.push_back({float(t * 4), 0});
        if (t > 0)
            comb.push_back({float(t * 4), 10});
    }
    std::vector<Vec2> square = {{0, 0}, {4, 0}, {4, 4}, {0, 4}};
    // The same outline backwards: the direction of the points must not matter.
    std::vector<Vec2> clockwise(ell.rbegin(), ell.rend());
    // Repeated neighbours, including the last point that closes the ring, must not add triangles.
    // The indices still refer to this list as given, as the area is computed from it.
    std::vector<Vec2> with_repeats = {{0, 0}, {0, 0}, {10, 0}, {10, 4}, {4, 4}, {4, 10}, {0, 10}, {0, 0}};
    struct Case {
        const char *name;
        // A reference, so the vectors above have to outlive the table.
        const std::vector<Vec2> &pts;
        size_t triangles;
        double area;
    };
    const Case cases[] = {
        {"L shape", ell, 4, 64},
        {"L shape clockwise", clockwise, 4, 64},
        {"L shape with repeated points", with_repeats, 4, 64},
        {"square as a fan", square, 2, 16},
        {"100-point star", star, 98, polygon_area(star)},
        {"200-point comb", comb, 198, 1396},
    };
    for (const Case &c : cases) {
        std::vector<int> tris = triangulate_polygon(c.pts);
        EXPECT_EQ(tris.size(), c.triangles * 3) << c.name;
        EXPECT_NEAR(triangle_area(c.pts, tris), c.area, c.area * 1e-4) << c.name;
    }
    // Three points on one line enclose nothing, and two points are no polygon; both give an empty
    // result.
    std::vector<Vec2> flat = {{0, 0}, {5, 0}, {10, 0}};
    EXPECT_TRUE(triangulate_polygon(flat).empty());
    std::vector<Vec2> two = {{0, 0}, {5, 0}};
    EXPECT_TRUE(triangulate_polygon(two).empty());
}

TEST(CanvasGeometry, PolygonsCarryPerVertexColoursAndTextureCoordinates) {
    TextureRef tex = solid_texture(4, 4);
    std::vector<Vec2> pts = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    std::vector<Color> colors = {CANVAS_TEST_RED, WHITE, BLACK, CANVAS_TEST_RED};
    std::vector<Vec2> uvs = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    DrawList list;
    Canvas canvas(list);
    canvas.draw_polygon(pts, colors, uvs, tex);
    auto calls = record(list);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].texture_id, tex->id());
    // Two triangles share the four corners through their indices. Vertex 2 is then checked, as its
    // colour and its texture coordinate differ from those of the other corners.
    ASSERT_EQ(calls[0].vertices.size(), 4u);
    EXPECT_EQ(calls[0].vertices[2].color, BLACK);
    EXPECT_EQ(calls[0].vertices[2].uv, Vec2(1, 1));
}

TEST(CanvasGeometry, StrokesAndShapesHaveTheirOutline) {
    struct Case {
        const char *name;
        // A plain function pointer, which works because the lambdas in the table capture nothing.
        void (*draw)(Canvas &);
        DrawKind kind;
        // A lower bound, so that joins and smoother edges may add triangles without failing the
        // test.
        size_t min_triangles;
        Rect2 bounds;
    };
    const Case cases[] = {
        {"rect outline", [](Canvas &c) { c.draw_rect(Rect2(0, 0, 10, 6), CANVAS_TEST_RED, false, 2); },
         DrawKind::RectOutline, 8, Rect2(0, 0, 10, 6)},
        {"1-wide line on whole pixels",
         [](Canvas &c) {
             c.draw_line({0, 2}, {10, 2}, CANVAS_TEST_RED, 1);
         },
         DrawKind::Line, 2, Rect2(0.5f, 2, 10, 1)},
        {"polyline with a join",
         [](Canvas &c) {
             // Two triangles for each of the two segments and at least one for the join make 5.
             Vec2 p[3] = {{0, 0}, {10, 0}, {10, 10}};
             c.draw_polyline(p, CANVAS_TEST_RED, 2);
         },
         DrawKind::Polyline, 5, Rect2(-0.0f, -1, 11, 11)},
        {"circle",
         [](Canvas &c) {
             c.draw_circle({20, 20}, 5, CANVAS_TEST_RED, 16);
         },
         DrawKind::Circle, 16, Rect2(15, 15, 10, 10)},
        {"arc",
         [](Canvas &c) {
             // Nine points along a quarter circle make 8 segments of 2 triangles. Radius 10 plus
             // half the width reaches 11.
             c.draw_arc({0, 0}, 10, 0, 1.5707964f, 9, CANVAS_TEST_RED, 2);
         },
         DrawKind::Arc, 16, Rect2(-1, -1, 12, 12)},
        {"quad",
         [](Canvas &c) {
             Vec2 p[4] = {{0, 0}, {4, 0}, {4, 4}, {0, 4}};
             Color k[4] = {CANVAS_TEST_RED, CANVAS_TEST_RED, WHITE, WHITE};
             c.draw_quad(p, k);
         },
         DrawKind::Quad, 2, Rect2(0, 0, 4, 4)},
    };
    for (const Case &c : cases) {
        DrawList list;
        Canvas canvas(list);
        c.draw(canvas);
        auto calls = record(list);
        ASSERT_EQ(calls.size(), 1u) << c.name;
        EXPECT_EQ(calls[0].kind, c.kind) << c.name;
        EXPECT_GE(calls[0].indices.size() / 3, c.min_triangles) << c.name;
        // Taken from the list, not the call, because these are the bounds that Canvas gathers
        // while it records. The margin of 1.01 leaves each side about one unit for soft edges.
        const Rect2 b = list.bounds;
        EXPECT_NEAR(b.left(), c.bounds.left(), 1.01f) << c.name;
        EXPECT_NEAR(b.top(), c.bounds.top(), 1.01f) << c.name;
        EXPECT_NEAR(b.right(), c.bounds.right(), 1.01f) << c.name;
        EXPECT_NEAR(b.bottom(), c.bounds.bottom(), 1.01f) << c.name;
    }
}

TEST(CanvasGeometry, NothingToDrawRecordsNothing) {
    TextureRef tex = solid_texture(4, 4);
    DrawList list;
    Canvas canvas(list);
    canvas.draw_rect(Rect2(0, 0, 0, 5), CANVAS_TEST_RED);
    canvas.draw_line({1, 1}, {1, 1}, CANVAS_TEST_RED);
    canvas.draw_circle({0, 0}, 0, CANVAS_TEST_RED);
    canvas.draw_texture(nullptr, {0, 0});
    canvas.draw_texture_rect(tex, Rect2(0, 0, 0, 10));
    // A single point has no segment, so neither the plain nor the dashed polyline has anything to
    // stroke.
    Vec2 one[1] = {{0, 0}};
    canvas.draw_polyline(one, CANVAS_TEST_RED);
    canvas.draw_dashed_polyline(one, CANVAS_TEST_RED);
    // The vertex and point stores are checked too: a refused shape must leave no data behind in
    // the list.
    EXPECT_TRUE(list.empty());
    EXPECT_TRUE(list.vertices.empty());
    EXPECT_TRUE(list.points.empty());
}

} // namespace
