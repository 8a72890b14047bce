/*
 * Dresses a button with two parts: style boxes that draw the frame, and two colour rects added as
 * children that draw the face and the shine behind it. The rects refit themselves on entering the
 * tree and again each processed frame, so callers need not report a resize or a state change.
 * dress() and undress() find the rects by name, which is how a second dress avoids doubling them.
 */
#include "ui/gold_plate.h"

#include "engine/resources.h"
#include "engine/style_box.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace gold_plate {

namespace {

constexpr std::array<std::string_view, 5> PLATE_LOOKS = {"normal", "focus", "hover", "pressed",
                                                         "hover_pressed"};
constexpr std::array<std::string_view, 5> PLATE_TEXT_COLORS = {
    "font_color", "font_hover_color", "font_pressed_color", "font_focus_color", "font_hover_pressed_color"};

// The frame around the face, drawn without a centre; greyed for a disabled button. Without the art
// the plate has no frame and the face rects carry the look alone.
StyleBoxRef plate_frame(ResourceCache *files, bool off) {
    TextureRef art = files && files->exists(FRAME) ? files->texture(FRAME) : nullptr;
    if (!art) {
        auto empty = std::make_shared<StyleBoxEmpty>();
        // The same content margins as the textured frame, so the text keeps its place with or
        // without the art.
        empty->set_content_margins(Sides(24, 8, 24, 8));
        return empty;
    }
    auto box = std::make_shared<StyleBoxTexture>();
    box->texture = std::move(art);
    // The centre stays open so that the face behind the button shows through.
    box->draw_center = false;
    box->texture_margins = Sides(16, 10, 16, 10);
    box->set_content_margins(Sides(24, 8, 24, 8));
    if (off)
        box->modulate = Color(0.6f, 0.6f, 0.6f, 1);
    return box;
}

// The face and the shine follow the button's size and state by themselves, once a frame.
class PlateFace : public ColorRect {
public:
    // `face` tells the two uses apart: the face takes its size and a colour by state, the shine
    // only a size. Ignoring the mouse leaves presses to the button.
    PlateFace(const char *name, Color color, bool face) : ColorRect(name, color), face_(face) {
        set_mouse_filter(MouseFilter::Ignore);
        set_draw_behind_parent(true);
        set_process(true);
    }

protected:
    void notification(Notice notice) override {
        ColorRect::notification(notice);
        // Fits on entry, so the rect does not wait for its first process step to get a size.
        if (notice == Notice::Enter)
            refit();
    }
    void process(double) override { refit(); }

public:
    void refit() {
        if (auto *button = dynamic_cast<Button *>(parent()))
            fit_one(*button, *this, face_);
    }

private:
    static void fit_one(Button &button, ColorRect &rect, bool face) {
        const Vec2 size = button.size();
        // Leaves 8 free at each side, 5 above and 7 below. A 200 × 60 button gets a 184 × 48 face
        // and a shine 21.6 high; a button smaller than the margins gets a size of 0, not a
        // negative one.
        const Vec2 face_size{std::max(0.0f, size.x - 16), std::max(0.0f, size.y - 12)};
        const Vec2 own = face ? face_size : Vec2{face_size.x, face_size.y * 0.45f};
        // This runs every frame, so position, size and colour are written only when they differ.
        if (rect.position() != Vec2{8, 5} || rect.size() != own) {
            rect.set_position({8, 5});
            rect.set_size(own);
        }
        if (!face)
            return;
        // Disabled is tested first and wins over a pressed state.
        const Color want =
            button.disabled() ? FACE_OFF
            : button.draw_state() == ButtonState::Pressed || button.draw_state() == ButtonState::HoverPressed
                ? FACE_PRESSED
                : FACE;
        if (rect.color() != want)
            rect.set_color(want);
    }
    bool face_;
};

} // namespace

void dress(Button &button, int font_size, ResourceCache *files) {
    // The five enabled looks share one box; disabled needs its own because the grey tint sits on
    // the box.
    const StyleBoxRef plate = plate_frame(files, false);
    for (std::string_view look : PLATE_LOOKS)
        button.add_theme_stylebox_override(look, plate);
    button.add_theme_stylebox_override("disabled", plate_frame(files, true));
    for (std::string_view name : PLATE_TEXT_COLORS)
        button.add_theme_color_override(name, TEXT);
    button.add_theme_color_override("font_disabled_color", TEXT_OFF);
    button.add_theme_constant_override("outline_size", 0);
    button.add_theme_font_size_override("font_size", font_size);
    button.set_filter(CanvasItem::FilterMode::Nearest);
    // The face stands for both parts: when it is there, the shine is taken to be there too.
    if (button.find_child(FACE_NAME))
        return;
    button.add(std::make_unique<PlateFace>(FACE_NAME, FACE, true));
    button.add(std::make_unique<PlateFace>(SHINE_NAME, SHINE, false));
    fit(button);
}

void undress(Button &button) {
    // The removed part is handed back to this call, which destroys it at once.
    for (const char *name : {FACE_NAME, SHINE_NAME})
        if (Node *part = button.find_child(name))
            button.remove_child(part).reset();
    for (std::string_view name : PLATE_TEXT_COLORS)
        button.remove_theme_color_override(name);
    button.remove_theme_color_override("font_disabled_color");
    button.remove_theme_constant_override("outline_size");
}

void fit(Button &button) {
    for (const char *name : {FACE_NAME, SHINE_NAME})
        if (auto *part = dynamic_cast<PlateFace *>(button.find_child(name)))
            part->refit();
}

} // namespace gold_plate
