/*
 * Builds the small controls that screens share and hands each one over as a unique_ptr, so the
 * caller decides where it goes in the tree. Fonts, button skins and pictures are reached through
 * the kit's node, and the press sound through its cues. Both button makers wire their presses
 * through one handler, and the glyph maker tries a packaged picture before it falls back to a
 * drawn one. Nothing is kept here between calls.
 */
#include "ui/host_widgets.h"

#include "base/unicode.h"
#include "engine/resources.h"
#include "engine/tree.h"
#include "engine/widgets.h"
#include "ui/button_skin_v2.h"
#include "ui/host_feedback.h"
#include "ui/hud_glyphs.h"
#include "ui/ui_kit.h"

#include <algorithm>
#include <cmath>

namespace widgets {

namespace {

// The press plays "click" first, then the action.
void press_clicks(Button &button, HostFeedback *cues, std::function<void()> action) {
    // The handler owns the action but only points at the cues, so the feedback object must outlive
    // the button. An empty action leaves a button that just clicks.
    button.pressed.connect([cues, action = std::move(action)] {
        cues->play_ui_cue("click");
        if (action)
            action();
    });
}

} // namespace

std::unique_ptr<Label> label(const Kit &kit, std::string text, int font_size, Color color,
                             std::string_view role) {
    auto label = std::make_unique<Label>("Label", std::move(text));
    int size = font_size;
    if (role == "heading") {
        // Rounds to the nearest multiple of 16, then lifts to 32: 28 gives 1.75, so 2 * 16 = 32;
        // 40 gives 2.5, so 3 * 16 = 48; 20 gives 16 and is lifted to 32.
        size = std::max(32, int(std::lround(font_size / 16.0)) * 16);
        if (FontRef f = ui_kit::face(*kit.near))
            label->set_font(f);
    }
    label->set_font_size(size);
    label->set_font_color(color);
    label->set_h_size_flags(EXPAND_FILL);
    label->set_vertical_alignment(TextVAlign::Center);
    if (role != "amount")
        label->set_autowrap(TextWrap::WordSmart);
    return label;
}

std::unique_ptr<Button> button(const Kit &kit, std::string text, std::function<void()> action, Color accent) {
    // Copied before `text` is moved into the button, because the dressing below still needs it.
    const std::string caption = text;
    auto button = std::make_unique<Button>("Button", std::move(text));
    button->set_custom_minimum_size({0, 64});
    button->add_theme_font_size_override("font_size", ui_kit::FONT_BUTTON);
    button->add_theme_stylebox_override("normal", ui_kit::flat(Color::bytes(0x1e, 0x16, 0x11), accent, 2, 6));
    button->add_theme_stylebox_override("pressed",
                                        ui_kit::flat(Color::bytes(0x32, 0x26, 0x1c), accent, 2, 6));
    press_clicks(*button, kit.cues, std::move(action));
    if (kit.dress_button)
        kit.dress_button(*button, caption, accent);
    return button;
}

std::unique_ptr<Button> small_button(const Kit &kit, std::string text, std::function<void()> action,
                                     bool primary, float width, float height) {
    auto button = std::make_unique<Button>("Button");
    button_skin_v2::plate(*kit.near, *button, primary ? "ember" : "iron", ui_kit::FONT_BUTTON_SM);
    // Raised before the glyph branch reads it: a one-character caption with width 0 and height 40
    // becomes 48 by 48.
    height = std::max(SMALL_BUTTON_MIN_HEIGHT, height);
    // Characters are counted, not bytes, so a single multi-byte symbol is still a glyph. An empty
    // caption takes the other branch.
    if (utf8_length(text) <= 2 && !text.empty()) {
        ui_kit::glyph_caption(*kit.near, *button, std::move(text));
        width = std::max(width, height);
    } else {
        button->set_text(std::move(text));
        // A caption too long for a given width is cut, never widening the button.
        if (width > 0 && !button->text().empty())
            ui_kit::hold_button(*button, ui_kit::FONT_BUTTON_SM);
    }
    button->set_custom_minimum_size({std::max(0.0f, width), height});
    press_clicks(*button, kit.cues, std::move(action));
    return button;
}

TextureRef hud_picture(const Kit &kit, std::string_view path) {
    // A node outside a tree has no cache, which reads as a missing picture.
    ResourceCache *files = kit.near->tree() ? kit.near->tree()->service<ResourceCache>() : nullptr;
    if (!files || !files->exists(path))
        return nullptr;
    return files->texture(path);
}

std::unique_ptr<Control> hud_glyph(const Kit &kit, std::string_view path, float extent) {
    std::unique_ptr<Control> glyph;
    if (TextureRef art = hud_picture(kit, path)) {
        auto picture = std::make_unique<TextureRect>("HudGlyph");
        picture->set_texture(std::move(art));
        picture->set_ignore_texture_size(true);
        picture->set_stretch_mode(StretchMode::Scale);
        picture->set_filter(CanvasItem::FilterMode::Nearest);
        glyph = std::move(picture);
    } else {
        glyph = std::make_unique<DrawnGlyph>("HudGlyph", DrawnGlyph::kind_for(path), ui_kit::BONE);
    }
    glyph->set_meta("hud_glyph", true);
    glyph->set_custom_minimum_size({extent, extent});
    glyph->set_size({extent, extent});
    glyph->set_mouse_filter(MouseFilter::Pass);
    return glyph;
}

} // namespace widgets
