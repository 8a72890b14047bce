// The canvas inside the running app: the frame replays the scene's items under the stretch scale.
#include "engine/app.h"
#include "engine/canvas_item.h"

#include "draw_test_util.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

using draw_test::near_color;

namespace {

const Color RED{1, 0, 0, 1};

class Block : public CanvasItem {
public:
    Block() : CanvasItem("Block") {}
    int draws = 0;

protected:
    void draw(Canvas &c) override {
        ++draws;
        c.draw_rect(Rect2(0, 0, 100, 100), RED);
    }
};

TEST(CanvasInApp, FramesReplayTheSceneUnderTheStretchScale) {
    AppOptions o;
    o.headless = true;
    o.size = {360, 640}; // half the canvas: 0.5 pixels per unit
    o.scene = "canvas_probe";
    App app(o);
    Block *block = nullptr;
    app.tree().register_scene("canvas_probe", [&block] {
        auto scene = std::make_unique<Node>("Probe");
        block = scene->make_child<Block>();
        block->set_position({200, 0});
        return scene;
    });
    app.set_clear_color(Color(0, 0, 1, 1));
    ASSERT_TRUE(app.start());
    app.frame(FIXED_STEP);
    ASSERT_TRUE(app.render_backend());
    std::optional<Image> img = app.render_backend()->read_pixels();
    ASSERT_TRUE(img);
    ASSERT_EQ(img->width(), 360);
    EXPECT_TRUE(near_color(img->get_pixel(110, 20), RED));
    EXPECT_TRUE(near_color(img->get_pixel(160, 20), Color(0, 0, 1, 1)));
    EXPECT_TRUE(near_color(img->get_pixel(90, 20), Color(0, 0, 1, 1)));
    EXPECT_EQ(app.render_backend()->stats().items, 1);
    EXPECT_EQ(app.render_backend()->stats().draw_calls, 1);

    // The picture is kept: a second frame replays it without drawing again, and a capture saves it.
    const std::string shot = (std::filesystem::temp_directory_path() /
                              ("dravik_canvas_app_shot_" + std::to_string(::getpid()) + ".png"))
                                 .string();
    bool saved = false;
    app.capture(shot, [&](bool ok) { saved = ok; });
    app.frame(FIXED_STEP);
    EXPECT_TRUE(saved);
    EXPECT_EQ(block->draws, 1);
    EXPECT_TRUE(std::filesystem::exists(shot));
    std::filesystem::remove(shot);
}

// A window wider than tall: the canvas is a square as tall as the window between two bars of the
// clear colour, and nothing drawn past its edge shows on a bar.
TEST(CanvasInApp, AWideWindowShowsTheCanvasBetweenTwoBars) {
    AppOptions o;
    o.headless = true;
    o.size = {700, 420}; // 420 / 720 pixels per unit, the canvas from x 140 to 560
    o.scene = "canvas_bars";
    App app(o);
    app.tree().register_scene("canvas_bars", [] {
        auto scene = std::make_unique<Node>("Probe");
        scene->make_child<Block>()->set_position({-50, 0});   // half past the left edge
        scene->make_child<Block>()->set_position({300, 200}); // inside
        return scene;
    });
    const Color blue(0, 0, 1, 1);
    app.set_clear_color(blue);
    ASSERT_TRUE(app.start());
    app.frame(FIXED_STEP);
    std::optional<Image> img = app.render_backend()->read_pixels();
    ASSERT_TRUE(img);
    const double s = 420.0 / 720;
    struct Probe {
        const char *what;
        int x, y;
        Color want;
    };
    for (const Probe &p : {Probe{"left bar, where the cut block would be", 130, 10, blue},
                           Probe{"the cut block inside the canvas", 145, 10, RED},
                           Probe{"the inner block", 140 + int(350 * s), int(250 * s), RED},
                           Probe{"right bar", 600, 200, blue}}) {
        SCOPED_TRACE(p.what);
        EXPECT_TRUE(near_color(img->get_pixel(p.x, p.y), p.want));
    }
}

} // namespace
