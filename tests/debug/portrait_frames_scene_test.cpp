// The hero's bust in every frame, shot headless on the game screen: a framed bust is a square of
// round(face / 0.75) with the face inset evenly, its ring shows the frame's colour and the dark
// backing shows through the bust's clear corners; no frame leaves the ring bare.

#include "debug/portrait_frames_scene.h"

#include "artgen_garb_frames.h"
#include "engine/image.h"
#include "game_run.h"
#include "growth/portrait_frames.h"
#include "presentation/portrait_frames_view.h"
#include "shell/main_screen.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

namespace ps = portrait_frames_scene;

// Reads the shot's pixel under a canvas point. The scale comes from the widths alone, so the shot
// must keep the canvas's proportions: with a shot twice as wide as the control, (10.3, 5) lands on
// pixel (20, 10).
Color frame_shot_at(const Image &shot, const Control &on, Vec2 canvas) {
    const float scale = float(shot.width()) / on.size().x;
    return shot.get_pixel(int(std::floor(canvas.x * scale)), int(std::floor(canvas.y * scale)));
}

// Red, green and blue are compared as rounded bytes, and a difference of exactly the limit still
// passes; alpha is left out.
bool frame_close(Color a, Color b, int within) {
    auto byte = [](float v) { return int(std::lround(v * 255)); };
    return std::abs(byte(a.r) - byte(b.r)) <= within && std::abs(byte(a.g) - byte(b.g)) <= within &&
           std::abs(byte(a.b) - byte(b.b)) <= within;
}

} // namespace

TEST(PortraitFramesScene, EachFrameRingsTheBustOverItsDarkBacking) {
    game_run::Scratch data;
    game_run::GameRun run(data.str());
    run.frames(2);
    Control *body = ps::build(run.screen());
    ASSERT_NE(body, nullptr);
    run.frames(3);

    auto *small = dynamic_cast<Control *>(body->find("FramedBust_none_72"));
    ASSERT_NE(small, nullptr);
    // 72 / 0.75 = 96, which leaves (96 - 72) / 2 = 12 between the square's edge and the face.
    EXPECT_EQ(small->size(), Vec2(96, 96));
    auto *face = dynamic_cast<Control *>(small->find("FramedPortraitFace"));
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(face->global_rect().position - small->global_rect().position, Vec2(12, 12));
    EXPECT_EQ(small->find("PortraitFrameOverlay"), nullptr);

    const Image shot = run.shot("portrait_frames");
    ASSERT_FALSE(shot.empty());
    for (std::string_view id : portrait_frames::ORDER) {
        SCOPED_TRACE(id);
        auto *bust = dynamic_cast<Control *>(body->find("FramedBust_" + std::string(id) + "_120"));
        ASSERT_NE(bust, nullptr);
        ASSERT_NE(bust->find("PortraitFrameOverlay"), nullptr) << "artgen draws every frame";
        const Rect2 r = bust->global_rect();
        // 120 / 0.75 = 160, so at this size the face begins 20 in from the edge.
        EXPECT_EQ(r.size, Vec2(160, 160));
        const std::string art = portrait_frames::art(id);
        // The ring colour is looked up by bare file name, so the folder part is cut off; a path
        // without a slash stays whole, as npos + 1 is 0.
        const Color ring = artgen_garb_frames::ring(art.substr(art.rfind('/') + 1));
        // 160 * 7 / 96 is about 11.7, which falls in the 20 wide border, halfway down the left
        // side.
        const Vec2 on_ring = r.position + Vec2(r.size.x * 7 / 96, r.size.y / 2);
        EXPECT_TRUE(frame_close(frame_shot_at(shot, run.screen(), on_ring), ring, 10));
        // Two units inside the face's own corner at (20, 20).
        const Vec2 corner = r.position + Vec2(22, 22);
        EXPECT_TRUE(frame_close(frame_shot_at(shot, run.screen(), corner), portrait_frames_view::BACKING, 6));
    }
    const Rect2 bare = dynamic_cast<Control *>(body->find("FramedBust_none_120"))->global_rect();
    const Color no_ring =
        frame_shot_at(shot, run.screen(), bare.position + Vec2(bare.size.x * 7 / 96, bare.size.y / 2));
    // The same spot on the unframed bust must differ from bronze by more than 30 in at least one
    // channel.
    EXPECT_FALSE(frame_close(no_ring, artgen_garb_frames::ring("bronze.png"), 30));
}
