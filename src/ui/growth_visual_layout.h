#pragma once
// Two pieces of presentation several screens share. The compact button plate "CompactVisualPlate":
// a child of a button that dresses it in textured plates whose sizes are physical pixels of the
// device, converted through the button's scale on screen, and that shows the pressed plate while a
// scroll-tap gesture holds the button. The menu controls' text plates are built on it; screens find
// it by name to change `role` and `selected` and call `refresh`, which changes nothing (one
// comparison) when nothing it depends on moved. And the stat art loader, which puts a growth
// stat's painted art in the place of its drawn icon once that art is packaged.
//
// Plate pictures: `PLATE_TEXTURES` under assets/presentation/ui/, read as .png first, then .svg;
// where the pixel-art plate `PIXEL_PLATE` is packaged the button skin's plates stand in for them
// (but for focus); with neither, the button skin's drawn plates, so no button loses its face.

#include "base/signal.h"
#include "engine/style_box.h"
#include "engine/widgets.h"

#include <array>
#include <memory>
#include <string>
#include <string_view>

class ResourceCache;

namespace growth_visual_layout {

inline constexpr std::string_view PLATE_NAME = "CompactVisualPlate";
inline constexpr std::string_view UI_DIR = "assets/presentation/ui/";
// The plate picture of each state, without its extension.
struct PlateTexture {
    std::string_view state;
    std::string_view file;
};
inline constexpr std::array<PlateTexture, 6> PLATE_TEXTURES = {{
    {"normal", "button_normal"},
    {"selected", "button_selected"},
    {"hover", "button_hover"},
    {"pressed", "button_pressed"},
    {"disabled", "button_disabled"},
    {"focus", "button_focus"},
}};
inline constexpr std::string_view PIXEL_PLATE = "assets/presentation/ui/ui_v2/button_iron.png";
inline constexpr float TEXTURE_MARGIN = 24;
inline constexpr float PLATE_PIXELS = 44;
inline constexpr int TAB_FONT_PIXELS = 14, FONT_PIXELS = 13;
inline constexpr std::string_view EXPAND_BUTTON = "ExpandPanelBattle";

// Caption colours.
inline constexpr Color TEXT_LIT = Color::bytes(0xf4, 0xea, 0xd5);
inline constexpr Color TEXT_PLAIN = Color::bytes(0xc1, 0xb9, 0xa8);
inline constexpr Color TEXT_HOT = Color::bytes(0xff, 0xf2, 0xd8);

// The packaged picture of a plate state ("" when neither its .png nor its .svg is there).
std::string plate_texture_path(ResourceCache *files, std::string_view state);
// How far a plate of `plate_pixels` is drawn in from the top and the bottom of a button `height`
// units high at `scale_y` pixels per unit, so that it keeps its physical height.
float plate_inset(float height, float plate_pixels, float scale_y);

class CompactVisualPlate : public Control {
public:
    CompactVisualPlate();

    bool selected = false;
    // "action", "tab", "choice" or "utility"; the menu controls also use "primary".
    std::string role = "action";
    float width_px = 0;
    float font_pixels = 0;
    float plate_height_pixels = 0;
    float content_padding_pixels = 0;
    bool held = false;
    StyleBoxRef normal_plate, pressed_plate;

    // What the menu controls ask of their plates: the drawn variant without plate art, the button's
    // own minimum, the text size in sp of the measured density units (0: the pixel size above), and
    // a plate that fills the whole button instead of keeping its physical height.
    std::string variant = "iron";
    Vec2 own_min;
    float text_sp = 0;
    bool fill_button = false;
    // The skin's drawn plates whatever art is packaged (the look the menu controls' plates keep).
    bool drawn_plates = false;

    // Restyles the button when anything it depends on changed.
    void refresh();
    int restyles() const { return restyles_; }
    const std::string &signature() const { return signature_; }

protected:
    void notification(Notice notice) override;
    void draw(Canvas &canvas) override;

private:
    Button *button() const;
    void listen_to_gestures();
    void on_gesture(bool active);
    std::string signature_;
    int restyles_ = 0;
    bool running_ = false;
    ScopedConnection resized_link_, gesture_link_;
};

// The painted art of a growth stat: a new picture "StatArt_<stat>", at least `logical` units square,
// keeping the art's aspect, in place of `current`, which is freed at the end of the frame; null (and
// `current` marked `reference_art_pending` with the stat) when the art is not packaged.
inline constexpr std::string_view STAT_ART = "assets/presentation/growth_stats_v01/stat_%s_v01.png";
inline constexpr std::string_view ART_PENDING = "reference_art_pending";
std::unique_ptr<TextureRect> art(std::string_view stat, Control &current, float logical);

} // namespace growth_visual_layout
