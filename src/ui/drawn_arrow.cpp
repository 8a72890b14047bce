/*
 * Draws one filled triangle across the control's whole rect, so a larger rect stretches it, and
 * leaves pointer input to what lies beneath.
 */
#include "ui/drawn_arrow.h"

#include "engine/canvas.h"

#include <array>

namespace drawn_arrow {

Arrow::Arrow(std::string name, std::string dir_, Color color_)
    : Control(std::move(name)), dir(std::move(dir_)), color(color_) {
    set_custom_minimum_size(SIZE);
    set_mouse_filter(MouseFilter::Ignore);
    set_v_size_flags(SizeFlags{Place::Center, false});
}

void Arrow::draw(Canvas &canvas) {
    const Vec2 s = size();
    std::array<Vec2, 3> points;
    // At 16 by 18, "left" gives corners (16, 0) and (16, 18) and the tip (0, 9), halfway down the
    // side.
    if (dir == "left")
        points = {Vec2(s.x, 0), Vec2(s.x, s.y), Vec2(0, s.y * 0.5f)};
    else if (dir == "down")
        points = {Vec2(0, 0), Vec2(s.x, 0), Vec2(s.x * 0.5f, s.y)};
    else if (dir == "up")
        points = {Vec2(0, s.y), Vec2(s.x, s.y), Vec2(s.x * 0.5f, 0)};
    else
        points = {Vec2(0, 0), Vec2(0, s.y), Vec2(s.x, s.y * 0.5f)};
    canvas.draw_colored_polygon(points, color);
}

} // namespace drawn_arrow
