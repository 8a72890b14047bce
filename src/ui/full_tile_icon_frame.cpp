/*
 * Draws a question mark from shapes and runs the pass that puts dark tiles under pictures.
 * install() queues the pass under the PENDING mark, back_now() walks the live pictures, and
 * wants_backing() decides on each. The SEEN mark on a picture keeps later passes from judging it
 * again.
 */
#include "ui/full_tile_icon_frame.h"

#include "engine/canvas.h"
#include "ui/page_parking.h"
#include "ui/screen_pass.h"

#include <algorithm>
#include <cmath>

UnknownGlyph::UnknownGlyph(std::string name) : Control(std::move(name)) {
    set_mouse_filter(MouseFilter::Ignore);
}

void UnknownGlyph::draw(Canvas &canvas) {
    canvas.draw_rect(Rect2(Vec2(), size()), GROUND);
    const float s = std::min(size().x, size().y);
    // Centres the glyph's square: at 100 × 60 the side is 60 and the origin (20, 0).
    const Vec2 o((size().x - s) / 2, (size().y - s) / 2);
    auto at = [&](float x, float y) { return o + Vec2(x * s, y * s); };
    const float stroke = std::max(2.0f, s * 0.09f);
    // The hook: an arc over the top, bending down into a short stem, then the dot.
    canvas.draw_arc(at(0.5f, 0.36f), s * 0.16f, float(M_PI) * 1.0f, float(M_PI) * 2.4f, 16, MARK, stroke);
    const Vec2 stem[] = {at(0.55f, 0.5f), at(0.5f, 0.56f), at(0.5f, 0.64f)};
    canvas.draw_polyline(stem, MARK, stroke);
    canvas.draw_circle(at(0.5f, 0.76f), stroke * 0.7f, MARK, 12);
}

namespace full_tile_icon_frame {

TileBacking::TileBacking() : Control(std::string(BACKING)) {
    set_mouse_filter(MouseFilter::Ignore);
    // The tile is a child of the picture, so without this it would cover it.
    set_draw_behind_parent(true);
    set_anchors_and_offsets_preset(LayoutPreset::FullRect);
}

void TileBacking::draw(Canvas &canvas) {
    const Rect2 r(Vec2(), size());
    canvas.draw_rect(r, FILL);
    canvas.draw_rect(r, EDGE, false, 2);
}

bool wants_backing(const TextureRect &image) {
    if (screen_pass::marked(image, screen_pass::NO_TILE_BACKING) ||
        screen_pass::marked(image, screen_pass::LIGHT_OVERLAY))
        return false;
    // A picture still without a texture counts when it carries the "art" mark.
    if (!image.texture() && !image.has_meta("art"))
        return false;
    const Vec2 s = image.size();
    const float small = std::min(s.x, s.y), large = std::max(s.x, s.y);
    // With a short side of 48 the long one may reach 60; 48 × 61 stays bare.
    return small >= MIN_SIDE && large <= small * 1.25f;
}

void back_now(Node &surface) {
    for (TextureRect *image : page_parking::live<TextureRect>(&surface)) {
        // Hidden pictures are passed over unmarked, so a later pass can still judge them.
        if (image->has_meta(SEEN) || !image->is_visible_in_tree())
            continue;
        // Marked before the test, so the verdict is taken once, at the present size; layout must
        // be settled by now.
        image->set_meta(SEEN, true);
        if (wants_backing(*image) && !image->find_child(BACKING))
            image->make_child<TileBacking>();
    }
}

void install(const NodeRef &surface_ref) {
    screen_pass::later(surface_ref, PENDING, [](Node &surface) { back_now(surface); });
}

} // namespace full_tile_icon_frame
