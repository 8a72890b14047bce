/*
 * Paints an upright plate first and the turned texture over it. The setters only store a value and
 * queue a redraw; the fit is worked out from the current size at each draw, so a resize leaves no
 * stale scale behind.
 */
#include "ui/framed_icon_art.h"

#include "engine/canvas.h"

#include <algorithm>

FramedIconArt::FramedIconArt(std::string name) : Control(std::move(name)) {
    set_mouse_filter(MouseFilter::Ignore);
}

void FramedIconArt::set_texture(TextureRef texture) {
    texture_ = std::move(texture);
    queue_redraw();
}

void FramedIconArt::set_angle(float angle) {
    angle_ = angle;
    queue_redraw();
}

void FramedIconArt::draw(Canvas &canvas) {
    // A texture side of zero would divide by zero in the scale below.
    if (!texture_ || texture_->width() <= 0 || texture_->height() <= 0)
        return;
    if (paint_backing) {
        canvas.draw_rect(Rect2(Vec2(), size()), BACKING_FILL);
        canvas.draw_rect(Rect2(Vec2(1, 1), size() - Vec2(2, 2)), BACKING_EDGE, false, 2);
    }
    const Vec2 t = texture_->size();
    // The smaller ratio fits both sides: a 64 × 32 texture in 48 × 48 takes 0.75 and is drawn 48 ×
    // 24.
    const float k = std::min(size().x / t.x, size().y / t.y);
    const Vec2 drawn = t * k;
    // Turned about the middle of the rectangle.
    canvas.set_transform(size() * 0.5f, angle_);
    canvas.draw_texture_rect(texture_, Rect2(drawn * -0.5f, drawn));
    canvas.reset_transform();
}

namespace framed_icon_art {

std::unique_ptr<FramedIconArt> art(TextureRef texture, float angle) {
    auto a = std::make_unique<FramedIconArt>();
    a->set_texture(std::move(texture));
    a->set_angle(angle);
    return a;
}

} // namespace framed_icon_art
