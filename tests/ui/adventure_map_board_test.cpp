// The adventure map's board on a bare tree: art points on the board for a view, the embers along a
// road with the spacing carried across joins, the fog's parallax and drift, a redraw that leaves the
// fog, the lights and the frame alone, and the procedural land drawn when no terrain ships.

#include "screens/adventure/adventure_map_board.h"

#include "draw_test_util.h"
#include "ui_test_screen.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

namespace {

using Ember = AdventureMapBoard::Ember;

// One flat colour throughout, as the tests look at sizes, positions and which pictures are drawn,
// not at their detail.
TextureRef board_picture(int w, int h, Color c) {
    return Texture::create(Image(w, h, c), true);
}

// A board on a bare tree, with the fixture art asked for.
struct BoardBench {
    // The screen's tree owns the board once it is added, so the pointer is good only as long as
    // the screen lives.
    ui_test::FakeScreen screen;
    AdventureMapBoard *board = nullptr;
    explicit BoardBench(AdventureMapBoard::Art art, Vec2 size = {320, 440}, std::vector<Vec2> lights = {}) {
        auto made = std::make_unique<AdventureMapBoard>(std::move(art));
        // Lights and size are set before the board joins the tree, so they are already there when
        // it is first shown. The frame run below lets it settle before a test looks at it.
        made->lights = std::move(lights);
        made->set_size(size);
        board = screen.root->add(std::move(made));
        screen.frame();
    }
    // Gives null both when no child has the name and when the child is not a Control, so callers
    // check before using it.
    Control *child(const char *name) { return dynamic_cast<Control *>(board->find_child(name)); }
};

// Has no land picture. The 64 px fog is the tile size behind the fog numbers in the tests below.
AdventureMapBoard::Art fog_and_frame() {
    AdventureMapBoard::Art art;
    art.fog = board_picture(64, 64, Color(1, 1, 1, 1));
    art.frame = board_picture(160, 160, Color(0.5f, 0.4f, 0.3f, 1));
    art.ember = board_picture(10, 14, Color(1, 0.7f, 0.3f, 1));
    return art;
}

} // namespace

TEST(AdventureMapBoard, ArtPointsLandOnTheBoardByTheView) {
    struct Row {
        float scale;
        Vec2 crop, art, board;
    };
    // A point is scaled first and the crop taken off afterwards, so the crop is in board pixels.
    // In the second row 190 * 2 - 100 = 280 and 96 * 2 - 50 = 142. Every result here is exact in a
    // float, which allows the plain equality below.
    const Row rows[] = {
        {1.0f, {0, 0}, {190, 96}, {190, 96}},
        {2.0f, {100, 50}, {190, 96}, {280, 142}},
        {1.5f, {30, 0}, {0, 0}, {-30, 0}},
        {0.5f, {0, 10}, {384, 640}, {192, 310}},
    };
    BoardBench b({});
    // One board serves all rows, so each view must fully replace the one before it.
    for (const Row &row : rows) {
        SCOPED_TRACE(row.scale);
        b.board->set_view(row.scale, row.crop);
        EXPECT_EQ(b.board->to_board(row.art), row.board);
        EXPECT_EQ(b.board->art_scale(), row.scale);
        EXPECT_EQ(b.board->art_crop(), row.crop);
    }
}

TEST(AdventureMapBoard, EmbersRunEveryTwentyFourPixelsAcrossJoinsInAlternatingTints) {
    struct Row {
        const char *name;
        std::vector<Vec2> line;
        std::vector<Vec2> embers;
    };
    // The first ember lies 12 px along the line and the others follow every 24 px, measured over
    // the whole line. Round the corner the next one is due at 36, which is 6 px into the second
    // segment. In the last row an ember is due at 60, 10 px past the join at 50. The 5 px segment
    // uses up half of that, and the ember lands 5 px into the next.
    const Row rows[] = {
        {"one point draws nothing", {{0, 0}}, {}},
        {"one segment from half the spacing", {{0, 0}, {70, 0}}, {{12, 0}, {36, 0}, {60, 0}}},
        {"two segments carry the spacing round the corner",
         {{0, 0}, {30, 0}, {30, 40}},
         {{12, 0}, {30, 6}, {30, 30}}},
        {"a segment shorter than the carry places none and spends its length",
         {{0, 0}, {50, 0}, {55, 0}, {100, 0}},
         {{12, 0}, {36, 0}, {60, 0}, {84, 0}}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const std::vector<Ember> got = AdventureMapBoard::embers_along(row.line);
        ASSERT_EQ(got.size(), row.embers.size());
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_NEAR(got[i].at.x, row.embers[i].x, 1e-3) << i;
            EXPECT_NEAR(got[i].at.y, row.embers[i].y, 1e-3) << i;
            // The count runs from 1 and does not start over at a join, so the first ember is odd,
            // the second even, and so on along the road.
            EXPECT_EQ(got[i].even, (i + 1) % 2 == 0) << "counted from 1 along the whole line";
        }
    }
}

TEST(AdventureMapBoard, TheFogFollowsTheScrollByItsOwnShareAndDriftsFromItsStart) {
    for (float scroll : {0.0f, 100.0f, -40.0f}) {
        SCOPED_TRACE(scroll);
        // Each layer starts half a tile up, -32 for a 64 px tile, and adds its own share of the
        // scroll. The unequal shares, 0.35 and 0.18, are what set the layers apart in depth.
        EXPECT_FLOAT_EQ(AdventureMapBoard::fog_y(0, 64, scroll), -32 + scroll * 0.35f);
        EXPECT_FLOAT_EQ(AdventureMapBoard::fog_y(1, 64, scroll), -32 + scroll * 0.18f);
    }
    // The layers drift in opposite directions. The first starts two tiles left and has moved 32 px
    // right at time 24; the second starts one tile left and has moved 32 px left at 37.5.
    EXPECT_FLOAT_EQ(AdventureMapBoard::fog_drift_x(0, 64, 0), -128);
    EXPECT_FLOAT_EQ(AdventureMapBoard::fog_drift_x(0, 64, 24), -96);
    EXPECT_FLOAT_EQ(AdventureMapBoard::fog_drift_x(1, 64, 0), -64);
    EXPECT_FLOAT_EQ(AdventureMapBoard::fog_drift_x(1, 64, 37.5), -96);

    BoardBench b(fog_and_frame());
    Control *fog0 = b.child("MapFog0"), *fog1 = b.child("MapFog1");
    ASSERT_TRUE(fog0 && fog1);
    // Two tiles wider than the board and one taller. At the first layer's start of -128 its right
    // edge is at 448 - 128 = 320, exactly the board's width, so the spare width covers the drift.
    EXPECT_EQ(fog0->size(), Vec2(320 + 128, 440 + 64));
    b.board->set_parallax(200);
    // 200 * 0.35 = 70 for the first layer and 200 * 0.18 = 36 for the second.
    EXPECT_FLOAT_EQ(fog0->position().y, -32 + 70);
    EXPECT_FLOAT_EQ(fog1->position().y, -32 + 36);

    // It drifts while the board shows, and a resize starts both layers over.
    for (int i = 0; i < 60; ++i)
        b.screen.frame();
    EXPECT_GT(fog0->position().x, -128.0f);
    EXPECT_LT(fog1->position().x, -64.0f);
    // Only the drift starts over; the vertical offset from the scroll must survive the resize.
    b.board->set_size(Vec2(360, 440));
    EXPECT_FLOAT_EQ(fog0->position().x, -128);
    EXPECT_FLOAT_EQ(fog1->position().x, -64);
    EXPECT_FLOAT_EQ(fog0->position().y, -32 + 70) << "the parallax is kept";
}

TEST(AdventureMapBoard, ARedrawRepaintsOnlyTheTerrainAndTheEmbers) {
    const std::vector<Vec2> lights = {{178, 92}, {84, 438}};
    BoardBench b(fog_and_frame(), {320, 440}, lights);
    std::vector<CanvasItem *> kept;
    for (Node *child : b.board->children())
        if (auto *item = dynamic_cast<CanvasItem *>(child))
            kept.push_back(item);
    ASSERT_EQ(kept.size(), 2u + lights.size() + 1u) << "two fogs, the lights and the frame";
    ASSERT_NE(b.child("MapFrame"), nullptr);
    b.screen.frame();
    std::vector<uint64_t> versions;
    // Each draw list is brought up to date before its version is read. Otherwise a repaint still
    // pending from the setup could be counted against the redraw under test.
    for (CanvasItem *item : kept) {
        item->update_draw_list();
        versions.push_back(item->picture_version());
    }
    const int before = b.board->redraws();
    b.board->show_story_path = true;
    b.board->route = {{0, 0}, {300, 400}};
    b.board->spurs = {{{10, 10}, {60, 10}}};
    // The fields are set first and a single redraw is asked for after them, so the new road is in
    // that one repaint. The fog drifts through all 30 frames, yet the count may rise by one only.
    b.board->queue_redraw();
    for (int i = 0; i < 30; ++i)
        b.screen.frame();
    b.board->update_draw_list();
    // Updated again so that a repaint asked for in the meantime would show as a changed version.
    for (CanvasItem *item : kept)
        item->update_draw_list();
    EXPECT_EQ(b.board->redraws(), before + 1);
    for (size_t i = 0; i < kept.size(); ++i)
        EXPECT_EQ(kept[i]->picture_version(), versions[i]) << kept[i]->name() << " was repainted";
    // The board drew no outline: the frame is there.
    for (const DrawCommand &c : b.board->draw_list().commands)
        EXPECT_NE(c.kind, DrawKind::RectOutline);
}

TEST(AdventureMapBoard, WithoutFogThereAreNoLayersLightsOrFrameAndTheOutlineIsDrawn) {
    AdventureMapBoard::Art art;
    art.frame = board_picture(160, 160, Color(1, 1, 1, 1));
    art.land = board_picture(384, 640, Color(0.2f, 0.3f, 0.2f, 1));
    // The art has a frame picture and a light is given, yet no children appear: without fog the
    // board makes none of them and draws its own outline instead.
    BoardBench b(art, {320, 440}, {{178, 92}});
    EXPECT_TRUE(b.board->children().empty());
    b.board->set_view(2, Vec2(10, 20));
    b.board->update_draw_list();
    const std::vector<DrawCommand> &commands = b.board->draw_list().commands;
    int outlines = 0, pictures = 0;
    for (const DrawCommand &c : commands) {
        if (c.kind == DrawKind::RectOutline) {
            ++outlines;
            EXPECT_EQ(c.color, AdventureMapBoard::OUTLINE);
        }
        if (c.kind == DrawKind::Texture) {
            ++pictures;
            // The corner is the crop negated, and the size is the 384 by 640 picture at scale 2.
            EXPECT_EQ(c.rect, Rect2(-10, -20, 768, 1280)) << "the terrain is the art scaled and cropped";
        }
    }
    EXPECT_EQ(outlines, 1);
    EXPECT_EQ(pictures, 1);
    EXPECT_LE(commands.size(), 3u) << "a terrain picture stands in for the procedural land";
}

TEST(AdventureMapBoard, ABareRootShowsTheProceduralLandTheRiverTheOutlineAndTheRoad) {
    BoardBench b({}, {320, 440});
    b.board->show_story_path = true;
    b.board->route = {{190, 96}, {212, 138}, {262, 178}};
    b.board->queue_redraw();
    b.screen.frame();
    // The software backend draws into memory at the board's own size, so a board pixel is a
    // picture pixel and the probes can use board coordinates.
    auto backend = SdlRenderBackend::software(320, 440);
    ASSERT_TRUE(backend);
    backend->begin_frame(Color(0, 0, 0, 1));
    render_canvas(b.screen.tree.root(), *backend);
    backend->end_frame();
    const std::optional<Image> shot = backend->read_pixels();
    ASSERT_TRUE(shot);
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "dravik_shell_shots";
    std::filesystem::create_directories(dir);
    EXPECT_TRUE(shot->save_png((dir / "adventure_map_board_bare.png").string()));

    // Cells are 10 px: cell (20, 2) is land of the first shade, (14, 30) the river, the edge the
    // background and its outline.
    const draw_test::Probe probes[] = {
        {205, 25, Color::bytes(0x44, 0x3f, 0x31)}, {145, 305, Color::bytes(0x23, 0x3b, 0x3a)},
        {1, 200, AdventureMapBoard::BACKGROUND},   {3, 200, AdventureMapBoard::OUTLINE},
        {4, 200, AdventureMapBoard::OUTLINE},
    };
    for (const draw_test::Probe &p : probes) {
        SCOPED_TRACE(std::to_string(p.x) + "," + std::to_string(p.y));
        EXPECT_TRUE(draw_test::near_color(shot->get_pixel(p.x, p.y), p.want.with_alpha(1)));
    }
    // The first ember glows warm over the land, 12 px along the road.
    const Ember first = AdventureMapBoard::embers_along(b.board->route)[0];
    const Color ember = shot->get_pixel(int(first.at.x), int(first.at.y));
    // The first land shade probed above has a red of 0x44, about 0.27, so a red over 0.55 has to
    // come from the ember. No ember picture is given here, so the glow must appear without one.
    EXPECT_GT(ember.r, 0.55f);
    EXPECT_GT(ember.r, ember.b + 0.2f);
}
