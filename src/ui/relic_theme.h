#pragma once
// The framed look of panels and buttons: a pixel-art frame (with a stone fill for panels) when the
// frame settings file switches it on, else a bevelled 64 x 64 tile drawn from the fill and edge
// colours. One per game screen; what it makes is kept for its life.

#include "base/json.h"
#include "engine/resources.h"
#include "engine/style_box.h"

#include <map>
#include <memory>
#include <string>
#include <string_view>

class RelicTheme {
public:
    static constexpr std::string_view PIXEL_FRAMES = "data/presentation/ui_frames_pixellab_v1.json";
    static constexpr std::string_view STONE_TILE =
        "assets/presentation/ui/pixellab_frames_v1/stone_tile_warm.png";
    static constexpr int TILE_SIDE = 64;

    // A frame over the whole rect, then a tiled stone fill inset from the sides, shaded at the top
    // and bottom.
    class StonePanel : public StyleBox {
    public:
        StyleBoxRef frame;
        TextureRef tile;
        Color fill = Color::bytes(0x24, 0x1a, 0x13);
        Color tint{0.75f, 0.56f, 0.42f, 0.22f};
        float inset = 14;
        float tile_size = 256;

        void draw(Canvas &canvas, const Rect2 &rect) const override;
        std::shared_ptr<StyleBox> clone() const override { return std::make_shared<StonePanel>(*this); }
    };

    explicit RelicTheme(ResourceCache &resources) : resources_(resources) {}

    // The look of a framed area with that fill and edge.
    StyleBoxRef frame(Color fill, Color edge, float thickness = 2);
    // The pixel-art frame alone, or none when the settings are off or its picture is missing.
    std::shared_ptr<StyleBoxTexture> _pixel_frame(Color fill, Color edge);

    // The bevelled tile of a fill and an edge.
    static Image generated_tile(Color fill, Color edge);
    static bool panel_like(Color fill);
    static bool selected(Color edge);

    // Generated tiles made so far.
    size_t generated_count() const { return textures_.size(); }

private:
    ResourceCache &resources_;
    std::map<std::string, TextureRef> textures_;
    Dict pixel_;
    bool pixel_loaded_ = false;
    TextureRef stone_;
    bool stone_tried_ = false;
};
