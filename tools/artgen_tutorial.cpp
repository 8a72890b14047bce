/*
 * Each picture is computed pixel by pixel from distances or plain ranges, with no source image.
 * The frame and the hand share one signed gap to a rounded rectangle, which decides both what is
 * filled and where the dark edge runs; the ripple and the badge measure from the centre of their
 * square. write saves the five pictures in turn, and the first failure skips the rest along with
 * the stamp.
 */
#include "artgen_tutorial.h"

#include "artgen_files.h"

#include <algorithm>
#include <cmath>

namespace artgen_tutorial {

namespace {

// The distance of a point outside a rounded rectangle's inner core (0 inside it).
float tutorial_round_gap(float x, float y, float w, float h, float radius) {
    // Taking the radius off makes the result signed: below 0 inside the shape, 0 on its edge,
    // above 0 outside. With a width of 96 and a radius of 14, a point at x = 0.5 halfway down
    // gives 13.5 - 14 = -0.5. Anywhere in the core it is just -radius. The radius must not exceed
    // half of either side.
    const float dx = std::max({radius - x, 0.0f, x - (w - radius)});
    const float dy = std::max({radius - y, 0.0f, y - (h - radius)});
    return std::hypot(dx, dy) - radius;
}

} // namespace

// A gold band with a dark rim on both sides and rounded corners; the middle stays clear.
Image frame() {
    Image image(FRAME_SIDE, FRAME_SIDE);
    for (int py = 0; py < FRAME_SIDE; ++py)
        for (int px = 0; px < FRAME_SIDE; ++px) {
            const float outside = tutorial_round_gap(px + 0.5f, py + 0.5f, FRAME_SIDE, FRAME_SIDE, 14);
            const float inside =
                tutorial_round_gap(px + 0.5f - FRAME_EDGE, py + 0.5f - FRAME_EDGE,
                                   FRAME_SIDE - 2 * FRAME_EDGE, FRAME_SIDE - 2 * FRAME_EDGE, 8);
            // Clear outside the outer shape and within the inner one, which leaves a band
            // FRAME_EDGE wide.
            if (outside > 0 || inside <= 0)
                continue;
            // Across the left side at mid-height, pixels 0 and 7 come out dark and 1 to 6 gold.
            const bool rim = outside > -1.5f || inside < 1.5f;
            image.set_pixel(px, py, rim ? FRAME_GOLD.darkened(0.55f) : FRAME_GOLD);
        }
    return image;
}

// A pale hand from above, its finger pointing down at the bottom middle.
Image hand() {
    Image image(HAND_W, HAND_H);
    const Color skin = Color::bytes(0xf4, 0xdc, 0xc0), edge = Color::bytes(0x5a, 0x3a, 0x28);
    for (int py = 0; py < HAND_H; ++py)
        for (int px = 0; px < HAND_W; ++px) {
            const float x = px + 0.5f, y = py + 0.5f;
            const float palm = tutorial_round_gap(x - 8, y - 4, 48, 44, 14);
            const float finger = tutorial_round_gap(x - 24, y - 36, 16, 46, 8);
            // The smaller gap joins the two shapes: the finger starts 12 pixels inside the palm,
            // so no edge line crosses the hand where they meet.
            const float d = std::min(palm, finger);
            if (d > 0)
                continue;
            image.set_pixel(px, py, d > -2.5f ? edge : skin);
        }
    return image;
}

// A ring widening and fading over six square frames.
Image ripple() {
    Image image(RIPPLE_FRAMES * RIPPLE_SIDE, RIPPLE_SIDE);
    const float half = RIPPLE_SIDE * 0.5f;
    for (int f = 0; f < RIPPLE_FRAMES; ++f) {
        // The radius goes from 8 to 30.5 and the alpha from 1 to 1/6, so the last frame is still
        // faintly visible.
        const float radius = 8 + f * 4.5f, alpha = 1.0f - float(f) / RIPPLE_FRAMES;
        for (int py = 0; py < RIPPLE_SIDE; ++py)
            for (int px = 0; px < RIPPLE_SIDE; ++px) {
                const float d = std::fabs(std::hypot(px + 0.5f - half, py + 0.5f - half) - radius);
                // px stays within one cell, so a wide ring is cut at the cell's border and does
                // not spill into the next frame.
                if (d < 3)
                    image.set_pixel(f * RIPPLE_SIDE + px, py, FRAME_GOLD.lightened(0.3f).with_alpha(alpha));
            }
    }
    return image;
}

// An open book: two pale pages on a brown cover, a spine down the middle.
Image guide_icon() {
    Image image(ICON_SIDE, ICON_SIDE);
    const Color cover = Color::bytes(0x6a, 0x40, 0x24), page = Color::bytes(0xee, 0xe2, 0xc4);
    for (int py = 10; py < 54; ++py)
        for (int px = 4; px < 60; ++px) {
            const bool spine = px == 31 || px == 32;
            const bool inner = py >= 13 && py < 50 && px >= 7 && px < 57 && !spine;
            Color c = inner ? page : cover;
            // Lines of writing on rows 18, 24, 30, 36 and 42, in columns 11 to 26 and 38 to 53,
            // clear of the spine and the page edges.
            if (inner && (py - 18) % 6 == 0 && py < 46 && std::abs(px - 32) > 5 && std::abs(px - 32) < 22)
                c = cover.lightened(0.3f);
            image.set_pixel(px, py, c);
        }
    return image;
}

// A red disc with a white mark.
Image badge() {
    Image image(BADGE_SIDE, BADGE_SIDE);
    const float half = BADGE_SIDE * 0.5f;
    for (int py = 0; py < BADGE_SIDE; ++py)
        for (int px = 0; px < BADGE_SIDE; ++px) {
            const float d = std::hypot(px + 0.5f - half, py + 0.5f - half);
            if (d > half - 1)
                continue;
            // An exclamation mark four pixels wide: the stroke on rows 8 to 18, the dot on rows 22
            // to 24.
            const bool mark =
                std::abs(px + 0.5f - half) < 2.5f && ((py > 7 && py < 19) || (py > 21 && py < 25));
            image.set_pixel(px, py,
                            mark           ? Color(1, 1, 1)
                            : d > half - 3 ? BADGE_RED.darkened(0.4f)
                                           : BADGE_RED);
        }
    return image;
}

int write(const std::string &root) {
    // The || chain stops at the first failure, so the stamp has to stay last. Its 5 is the number
    // of pictures and must change with them.
    if (!artgen_files::save(root, FRAME, frame()) || !artgen_files::save(root, HAND, hand()) ||
        !artgen_files::save(root, RIPPLE, ripple()) || !artgen_files::save(root, GUIDE_ICON, guide_icon()) ||
        !artgen_files::save(root, BADGE, badge()) || !artgen_files::stamp(root, DIR, ".artgen", 5))
        return 1;
    return 0;
}

} // namespace artgen_tutorial
