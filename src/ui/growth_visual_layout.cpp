#include "ui/growth_visual_layout.h"

#include "base/format.h"
#include "engine/canvas.h"
#include "engine/resources.h"
#include "engine/tree.h"
#include "ui/button_skin_v2.h"
#include "ui/scroll_tap_button.h"
#include "ui/skills_density_layout.h"
#include "ui/ui_kit.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace growth_visual_layout {

namespace {

// Deferred calls and signals can come when the plate or its button is on its way out; a null node
// counts as leaving too.
bool plate_leaving(const Node *node) {
    return !node || node->queued_for_freeing() || !node->inside_tree();
}

int up(float v) {
    // Rounds up to whole units with a little slack for float noise: 12.3 gives 13, but 12.00005
    // gives 12.
    return int(std::ceil(v - 1e-4f));
}

// The plate picture a state draws: normal takes the selected one on a selected button or an action,
// hover_pressed the pressed one.
std::string_view texture_state(std::string_view state, bool lit) {
    if (state == "normal" && lit)
        return "selected";
    if (state == "hover_pressed")
        return "pressed";
    return state;
}

StyleBoxRef textured(ResourceCache &files, const std::string &path, std::string_view state) {
    auto box = std::make_shared<StyleBoxTexture>();
    box->texture = files.texture(path);
    // Null sends refresh() on to the drawn plates.
    if (!box->texture)
        return nullptr;
    box->texture_margins = Sides(TEXTURE_MARGIN);
    // The focus picture shows its border only, so it does not hide the face.
    box->draw_center = state != "focus";
    return box;
}

} // namespace

std::string plate_texture_path(ResourceCache *files, std::string_view state) {
    if (!files)
        return "";
    for (const PlateTexture &t : PLATE_TEXTURES)
        if (t.state == state) {
            // The .png wins when both files exist. A known state without a file and an unknown
            // state both give an empty path.
            for (std::string_view ext : {".png", ".svg"}) {
                std::string path = std::string(UI_DIR) + std::string(t.file) + std::string(ext);
                if (files->exists(path))
                    return path;
            }
            return "";
        }
    return "";
}

float plate_inset(float height, float plate_pixels, float scale_y) {
    // A plate of 80 pixels at scale 2 is 40 units high, so a button 60 high gets an inset of 10. A
    // pixel height of zero or less falls back to PLATE_PIXELS, the floor of 0.01 avoids dividing
    // by zero, and a button lower than its plate gets no inset.
    const float plate = (plate_pixels > 0 ? plate_pixels : PLATE_PIXELS) / std::max(0.01f, scale_y);
    return std::max(0.0f, (height - plate) / 2);
}

CompactVisualPlate::CompactVisualPlate() : Control(std::string(PLATE_NAME)) {
    set_mouse_filter(MouseFilter::Ignore);
    set_anchors_and_offsets_preset(LayoutPreset::FullRect);
}

Button *CompactVisualPlate::button() const {
    // Null when the parent is not a button; callers check for that.
    return dynamic_cast<Button *>(parent());
}

void CompactVisualPlate::notification(Notice notice) {
    Control::notification(notice);
    switch (notice) {
    case Notice::Enter:
        if (Button *b = button())
            resized_link_ = b->resized.connect([this] { refresh(); });
        refresh();
        tree()->defer(this, [this] { listen_to_gestures(); });
        break;
    case Notice::Exited:
        // Both links are reset here and made again at the next Enter, so they belong to whichever
        // button is the parent then.
        resized_link_ = Connection();
        gesture_link_ = Connection();
        break;
    case Notice::ViewResized:
        tree()->defer(this, [this] { refresh(); });
        break;
    default:
        break;
    }
}

void CompactVisualPlate::listen_to_gestures() {
    // Other kinds of button get no gesture link.
    if (auto *tap = dynamic_cast<ScrollTapButton *>(button()))
        gesture_link_ = tap->gesture_feedback.connect([this](bool active) { on_gesture(active); });
}

void CompactVisualPlate::on_gesture(bool active) {
    if (active == held)
        return;
    held = active;
    if (Button *b = button()) {
        // A held gesture is shown by putting the pressed plate into the "normal" slot, without a
        // full restyle. Before the first refresh there may be no plate yet, and the slot is left
        // alone.
        const StyleBoxRef &look = held ? pressed_plate : normal_plate;
        if (look)
            b->add_theme_stylebox_override("normal", look);
    }
}

void CompactVisualPlate::refresh() {
    Button *b = button();
    // running_ stops re-entry: the overrides set below could resize the button, and its resized
    // signal calls refresh() again.
    if (running_ || plate_leaving(this) || plate_leaving(b))
        return;
    const Vec2 scale = b->screen_scale();
    const skills_density_layout::Metrics units = skills_density_layout::metrics(*b);
    float font = font_pixels;
    // An explicit pixel size wins; otherwise 14 sp at 2.5 pixels per sp gives 35. While the units
    // are unmeasured the size stays 0, which matters for `sized` below.
    if (font <= 0 && text_sp > 0 && units.sp > 0)
        font = float(text_sp * units.sp);
    // The text gathers the inputs that call for a restyle. An input left out of it does not bring
    // one about when it changes.
    char sig[320];
    std::snprintf(sig, sizeof sig, "%g|%g|%g|%g|%g|%d|%s|%g|%d|%g|%s|%s|%g|%d|%g", scale.x, scale.y, font,
                  plate_height_pixels, content_padding_pixels, int(selected), role.c_str(), width_px,
                  int(held), b->size().y, b->name().c_str(), variant.c_str(), text_sp, int(fill_button),
                  own_min.y);
    const StyleBoxRef shown = b->theme_stylebox("normal");
    // An equal signature is not enough: if other code has replaced the "normal" box since, the
    // plates are put on again.
    const bool own = shown && (shown == normal_plate || shown == pressed_plate);
    if (sig == signature_ && own)
        return;
    running_ = true;
    signature_ = sig;
    ++restyles_;

    // Widths are given in screen pixels and set in the button's units: 151 pixels at scale 2
    // become 76. The minimum height is passed through unchanged.
    if (width_px > 0)
        b->set_custom_minimum_size({float(up(width_px / scale.x)), b->custom_minimum_size().y});
    if (b->name() == EXPAND_BUTTON) {
        b->set_alignment(TextAlign::Center);
        b->add_theme_constant_override("icon_max_width", up(18 / scale.x));
    }
    if (FontRef bold = button_skin_v2::bold_font(ui_kit::face(*b)))
        b->add_theme_font_override("font", bold);
    // Plates of the menu controls keep the size the button was built with until units are measured.
    const bool sized = font > 0 || text_sp <= 0;
    if (sized) {
        // The default sizes are reached only when neither a pixel size nor an sp size was asked
        // for.
        const float px = font > 0 ? font : float(role == "tab" ? TAB_FONT_PIXELS : FONT_PIXELS);
        b->add_theme_font_size_override("font_size", up(px / scale.y));
    }
    // A lit button takes the bright text and the "selected" picture in its normal state.
    const bool lit = selected || role == "action" || role == "primary";
    b->add_theme_color_override("font_color", lit ? TEXT_LIT : TEXT_PLAIN);
    b->add_theme_color_override("font_hover_color", TEXT_HOT);
    b->add_theme_color_override("font_pressed_color", TEXT_HOT);
    b->add_theme_color_override("font_hover_pressed_color", TEXT_HOT);
    b->add_theme_color_override("font_disabled_color", button_skin_v2::TEXT_DISABLED);
    b->add_theme_color_override("font_shadow_color", Color(0, 0, 0, 0.75f));
    b->add_theme_color_override("font_outline_color", button_skin_v2::OUTLINE);
    b->add_theme_constant_override("shadow_offset_x", 0);
    b->add_theme_constant_override("shadow_offset_y", up(2 / scale.y));
    b->add_theme_constant_override("outline_size", up(3 / scale.y));

    // With drawn_plates set there is no cache to ask, so the states below all fall through to the
    // drawn skin.
    ResourceCache *files = drawn_plates ? nullptr : tree() ? tree()->service<ResourceCache>() : nullptr;
    const bool pixel = files && files->exists(PIXEL_PLATE);
    const float inset = fill_button ? 0.0f : plate_inset(b->size().y, plate_height_pixels, scale.y);
    const float pad = content_padding_pixels / scale.x;
    for (std::string_view state : button_skin_v2::STATES) {
        StyleBoxRef look;
        // Sources are tried in order: the pixel skin, the state's plate picture, the drawn plate.
        // Focus skips the pixel skin.
        if (pixel && state != "focus") {
            look = button_skin_v2::box(selected ? "ember" : "iron", state, 1, files);
        } else if (std::string path = plate_texture_path(files, texture_state(state, lit)); !path.empty()) {
            look = textured(*files, path, state);
        }
        if (!look) {
            // The drawn plates of the skin, in the variant the menu controls asked for.
            const std::string_view drawn =
                role == "primary" || selected ? std::string_view("ember") : std::string_view(variant);
            look = button_skin_v2::box(drawn, state);
        }
        if (inset > 0 || pad > 0) {
            // The margins are changed on a clone, since the box may be in use elsewhere.
            std::shared_ptr<StyleBox> copy = look->clone();
            Sides expand = copy->expand_margins();
            // A negative expand margin draws the plate smaller than the button: an inset of 10 on
            // a height of 60 paints 40, while the button keeps its full 60.
            expand.top = expand.bottom = -inset;
            copy->set_expand_margins(expand);
            if (pad > 0) {
                Sides content = copy->content_margins();
                content.left = content.right = pad;
                copy->set_content_margins(content);
            }
            look = copy;
        }
        b->add_theme_stylebox_override(state, look);
        // Kept for on_gesture() to swap and for the ownership test of the next refresh.
        if (state == "normal")
            normal_plate = look;
        else if (state == "pressed")
            pressed_plate = look;
    }
    // The loop has just put the normal plate back, so a gesture still held needs the pressed one
    // again.
    if (held && pressed_plate)
        b->add_theme_stylebox_override("normal", pressed_plate);
    // Only tabs and choices own the active mark; other plates leave a mark their screen set.
    if (role == "tab" || role == "choice")
        button_skin_v2::mark_active(*b, selected);
    queue_redraw();
    running_ = false;
}

void CompactVisualPlate::draw(Canvas &canvas) {
    // The frame follows the whole control, not the inset plate.
    if (selected)
        canvas.draw_rect(Rect2(Vec2(1, 1), size() - Vec2(2, 2)), ui_kit::GOLD, false, 2);
}

std::unique_ptr<TextureRect> art(std::string_view stat, Control &current, float logical) {
    const std::string path = fill(STAT_ART, {std::string(stat)});
    ResourceCache *files = current.tree() ? current.tree()->service<ResourceCache>() : nullptr;
    TextureRef texture = files && files->exists(path) ? files->texture(path) : TextureRef();
    if (!texture) {
        // `current` stays in use, marked with the stat whose art is lacking; null tells the caller
        // to keep it.
        current.set_meta(ART_PENDING, Value(stat));
        return nullptr;
    }
    auto picture = std::make_unique<TextureRect>("StatArt_" + std::string(stat));
    picture->set_texture(texture);
    // Without this the texture's own size could push the picture beyond `logical`.
    picture->set_ignore_texture_size(true);
    picture->set_stretch_mode(StretchMode::KeepAspectCentered);
    picture->set_custom_minimum_size({logical, logical});
    picture->set_h_size_flags(SizeFlags{Place::Center, false});
    picture->set_v_size_flags(SizeFlags{Place::Center, false});
    picture->set_filter(CanvasItem::FilterMode::Nearest);
    picture->set_mouse_filter(MouseFilter::Ignore);
    // On success `current` is queued for removal, and the caller owns the new picture and has to
    // add it to the page.
    current.queue_free();
    return picture;
}

} // namespace growth_visual_layout
