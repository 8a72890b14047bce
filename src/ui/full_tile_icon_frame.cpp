#include "ui/full_tile_icon_frame.h"

#include "engine/canvas.h"

#include <algorithm>
#include <cmath>

UnknownGlyph::UnknownGlyph(std::string name) : Control(std::move(name)) {
    set_mouse_filter(MouseFilter::Ignore);
}

void UnknownGlyph::draw(Canvas &canvas) {
    canvas.draw_rect(Rect2(Vec2(), size()), GROUND);
    const float s = std::min(size().x, size().y);
    const Vec2 o((size().x - s) / 2, (size().y - s) / 2);
    auto at = [&](float x, float y) { return o + Vec2(x * s, y * s); };
    const float stroke = std::max(2.0f, s * 0.09f);
    // The hook: an arc over the top, bending down into a short stem, then the dot.
    canvas.draw_arc(at(0.5f, 0.36f), s * 0.16f, float(M_PI) * 1.0f, float(M_PI) * 2.4f, 16, MARK, stroke);
    const Vec2 stem[] = {at(0.55f, 0.5f), at(0.5f, 0.56f), at(0.5f, 0.64f)};
    canvas.draw_polyline(stem, MARK, stroke);
    canvas.draw_circle(at(0.5f, 0.76f), stroke * 0.7f, MARK, 12);
}
