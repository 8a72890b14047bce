#pragma once
// Drawn stand-ins for the battle HUD's small pictures: the hourglass and skull of the gauge seals,
// the folded map of the stage-map button, and the auto-cast gear (its picture or a drawn ring of
// eight teeth, turned by the shared gear phase). The battle page resolves each picture once when
// it builds and hands these a texture, or none for the drawing.

#include "engine/control.h"
#include "engine/texture.h"

#include <string_view>

class DrawnGlyph : public Control {
public:
    // Padlock: a shackle arc in the glyph's colour over a filled muted body, a third of the glyph's
    // side (it stands for a lock picture over a whole slot). Plus and Minus: 16 units, 2 thick.
    enum class Kind : uint8_t { Hourglass, Skull, FoldedMap, Padlock, Plus, Minus };
    DrawnGlyph(std::string name, Kind kind, Color color);
    Kind kind() const { return kind_; }
    // The kind a picture path stands for (the hourglass unless it names a skull or a map).
    static Kind kind_for(std::string_view path);

protected:
    void draw(Canvas &canvas) override;

private:
    Kind kind_;
    Color color_;
};

// The gear of an auto-cast control: `art` kept to its aspect and centred, turned by `turn` radians
// about its centre and tinted; without art, a ring with eight teeth.
class GearPaint : public Control {
public:
    explicit GearPaint(TextureRef art, std::string name = "AutoGearPaint");
    TextureRef art;
    float turn = 0.0f;
    Color tint = WHITE;
    void set_turn(float radians);
    void set_tint(Color c);

protected:
    void draw(Canvas &canvas) override;
    void on_resized() override;
};
