#pragma once
// Icon frames that fill a whole tile. `UnknownGlyph` draws the question mark of an undiscovered
// skill on a dark ground, in place of the skill's picture.

#include "engine/control.h"

class UnknownGlyph : public Control {
public:
    inline static const Color GROUND = Color::bytes(0x14, 0x10, 0x0c);
    inline static const Color MARK = Color::bytes(0xbc, 0xae, 0x92);

    explicit UnknownGlyph(std::string name = "UnknownGlyph");

protected:
    void draw(Canvas &canvas) override;
};
