#pragma once
// Framed icon art: a control that paints a texture scaled to fit its rectangle (aspect kept,
// centred), turned by an angle, over a backing plate unless `paint_backing` is off. Without a
// texture it paints nothing. The relic and gem tiles show their glyphs with it.

#include "engine/control.h"
#include "engine/texture.h"

#include <memory>

class FramedIconArt : public Control {
public:
    inline static const Color BACKING_FILL = Color::bytes(0x16, 0x11, 0x0d);
    inline static const Color BACKING_EDGE = Color::bytes(0x6e, 0x52, 0x35);

    explicit FramedIconArt(std::string name = "FramedIconArt");

    bool paint_backing = true;
    void set_texture(TextureRef texture);
    const TextureRef &texture() const { return texture_; }
    // Radians, clockwise on screen.
    void set_angle(float angle);
    float angle() const { return angle_; }

protected:
    void draw(Canvas &canvas) override;

private:
    TextureRef texture_;
    float angle_ = 0;
};

namespace framed_icon_art {
std::unique_ptr<FramedIconArt> art(TextureRef texture, float angle = 0);
} // namespace framed_icon_art
