#pragma once
// Icon frames that fill a whole tile. `UnknownGlyph` draws the question mark of an undiscovered
// skill on a dark ground, in place of the skill's picture. `install` is the screen-wide backing
// pass: every large, squarish picture of a surface's live part gets a dark tile drawn behind it
// ("TileBacking"), so art with transparent corners reads as a tile on any page. Pictures marked
// `no_tile_backing` or `light_overlay` are left bare.

#include "engine/control.h"
#include "engine/widgets.h"

#include <string_view>

class UnknownGlyph : public Control {
public:
    inline static const Color GROUND = Color::bytes(0x14, 0x10, 0x0c);
    inline static const Color MARK = Color::bytes(0xbc, 0xae, 0x92);

    explicit UnknownGlyph(std::string name = "UnknownGlyph");

protected:
    void draw(Canvas &canvas) override;
};

namespace full_tile_icon_frame {

inline constexpr std::string_view BACKING = "TileBacking";
// The mark of a picture the pass has looked at, and of a surface whose pass is queued.
inline constexpr std::string_view SEEN = "tile_backing_seen";
inline constexpr std::string_view PENDING = "tile_backing_pending";
// A picture is a full-tile icon from this side up, when its sides differ by at most a quarter.
inline constexpr float MIN_SIDE = 48;

// The dark tile under a picture: the icon tiles' fill and rim, drawn before the picture.
class TileBacking : public Control {
public:
    inline static const Color FILL = Color::bytes(0x16, 0x11, 0x0d);
    inline static const Color EDGE = Color::bytes(0x4a, 0x3a, 0x2c);
    TileBacking();

protected:
    void draw(Canvas &canvas) override;
};

// At the end of the frame, after layout, backs every full-tile icon of the surface's live part;
// nothing for a surface that is gone, out of the tree or parked.
void install(const NodeRef &surface_ref);
// The pass itself, now, on a laid-out surface.
void back_now(Node &surface);
// Whether the picture, at its present size, takes a backing.
bool wants_backing(const TextureRect &image);

} // namespace full_tile_icon_frame
