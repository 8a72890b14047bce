#pragma once
// A small drawn triangle, the arrow between a value now and its next one (the equipment detail's
// effect lines, the shrine's level blocks).

#include "engine/control.h"
#include "engine/geometry.h"

#include <string>

class Canvas;

namespace drawn_arrow {

// Points `dir` ("left", "down", "up", anything else right).
class Arrow : public Control {
public:
    static constexpr Vec2 SIZE{16, 18};
    explicit Arrow(std::string name = "Arrow", std::string dir = "right",
                   Color color = Color::bytes(0x8f, 0xd1, 0x6f));
    std::string dir;
    Color color;
    void draw(Canvas &canvas) override;
};

} // namespace drawn_arrow
