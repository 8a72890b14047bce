/*
 * Builds the plates of the flow screens and puts them on panels, buttons and the open window. The
 * box functions clean the requested margin, paint a frame or flat plate and return it with those
 * margins; the dress functions set the result as theme overrides. `dress_window` combines them on
 * a window that is already open, so it has to run after the title and tabs exist.
 */
#include "ui/flow_chrome_kit.h"

#include "ui/button_skin_v2.h"
#include "ui/host_modals.h"
#include "ui/kit_frames.h"
#include "ui/screen_host.h"
#include "ui/ui_kit.h"
#include "ui/window_kit.h"

#include <algorithm>
#include <cmath>

namespace flow_chrome_kit {

namespace {

// Guards the `std::max` clamps below, which do not reliably filter out a NaN.
float finite_or(float v, float def) {
    return std::isfinite(v) ? v : def;
}

// Works on a clone, so the style passed in keeps its own margins wherever else it is used.
StyleBoxRef with_margins(const StyleBoxRef &style, const Sides &m) {
    std::shared_ptr<StyleBox> copy = style->clone();
    copy->set_content_margins(m);
    return copy;
}

Color darker(Color c, float by) {
    return Color(c.r * by, c.g * by, c.b * by, c.a);
}

} // namespace

// The rim wins over smaller pads: the default 22 and the window's 20 both give 23, while 30 stays
// 30.
StyleBoxRef frame_box(float pad, const Node *near) {
    const float m = std::max(finite_or(pad, FRAME_PAD), FRAME_RIM);
    return with_margins(kit_frames::frame(FRAME_FILL, FRAME_EDGE, 2, near), Sides(m));
}

VBoxContainer *page_frame(Control &parent, const std::string &name, float pad) {
    auto *panel = parent.make_child<PanelContainer>(name);
    panel->add_theme_stylebox_override("panel", frame_box(pad, &parent));
    panel->set_h_size_flags(EXPAND_FILL);
    panel->set_v_size_flags(EXPAND_FILL);
    panel->set_mouse_filter(MouseFilter::Pass);
    auto *body = panel->make_child<VBoxContainer>(name + "Body");
    body->add_theme_constant_override("separation", BODY_GAP);
    body->set_mouse_filter(MouseFilter::Pass);
    return body;
}

StyleBoxRef plaque_box(float gem, const Node *near) {
    const float side = std::max(0.0f, finite_or(gem, PLAQUE_GEM));
    return with_margins(kit_frames::frame(ROW_GOLD_FILL, ROW_GOLD_BORDER, 2, near), Sides(side, 8, side, 8));
}

// The vertical margin follows the pad at 0.6, rounded down. A pad of 24 gives 24 at the sides and
// 14 above and below; a pad of 16 gives 16 and 12, since 9 is under the minimum.
StyleBoxRef row_box(bool gold, float pad) {
    pad = std::max(0.0f, finite_or(pad, 0));
    const float x = std::max(ROW_PAD_X, pad), y = std::max(ROW_PAD_Y, std::floor(pad * 0.6f));
    auto box = ui_kit::flat(gold ? ROW_GOLD_FILL : ROW_FILL, gold ? ROW_GOLD_BORDER : ROW_BORDER, 2, 6);
    box->set_content_margins(Sides(x, y, x, y));
    return box;
}

PanelContainer &dress_row(PanelContainer &panel, bool gold, float pad) {
    panel.add_theme_stylebox_override("panel", row_box(gold, pad));
    return panel;
}

// The other states share one plate; the pressed look needs its own clone, or darkening it would
// darken them all. The cast relies on `row_box` returning a flat box.
Button &dress_row_button(Button &button, bool gold, float pad) {
    StyleBoxRef plain = row_box(gold, pad);
    auto pressed = std::static_pointer_cast<StyleBoxFlat>(plain->clone());
    pressed->bg_color = darker(pressed->bg_color, 0.8f);
    for (std::string_view s : button_skin_v2::STATES)
        button.add_theme_stylebox_override(s, s == "pressed" || s == "hover_pressed" ? StyleBoxRef(pressed)
                                                                                     : plain);
    button_skin_v2::text_colors(button, button, gold ? "ember" : "iron");
    return button;
}

Button &dress_tab(Button &button, bool active) {
    for (std::string_view s : button_skin_v2::STATES)
        button.add_theme_stylebox_override(s, button_skin_v2::box(active ? "ember" : "iron", s));
    button_skin_v2::text_colors(button, button, active ? "ember" : "iron");
    button_skin_v2::mark_active(button, active);
    return button;
}

Label &shrink_title(Label &label) {
    label.set_autowrap(TextWrap::None);
    ui_kit::fit_caption(label);
    return label;
}

void dress_window(ScreenHost &host, float pad) {
    PanelContainer *panel = host.modals().modal_panel();
    if (!panel)
        return;
    // A sheet over the whole screen keeps its fill opaque: the page under it stays hidden.
    if (window_kit::whole_sheet(host)) {
        // The same margin rule as `frame_box`, which cannot be used here because its fill is
        // slightly transparent.
        const float m = std::max(finite_or(pad, FRAME_PAD), FRAME_RIM);
        panel->add_theme_stylebox_override(
            "panel",
            with_margins(kit_frames::frame(FRAME_FILL.with_alpha(1), FRAME_EDGE, 2, &host), Sides(m)));
    } else {
        panel->add_theme_stylebox_override("panel", frame_box(pad, &host));
    }
    if (Label *title = host.modals().modal_title_text()) {
        // The plaque goes on only when the title sits directly in a panel; the title is centred
        // and shrunk either way.
        if (auto *band = dynamic_cast<PanelContainer *>(title->parent()))
            band->add_theme_stylebox_override("panel", plaque_box(PLAQUE_GEM, &host));
        title->set_horizontal_alignment(TextAlign::Center);
        shrink_title(*title);
    }
    // The window kit's tab buttons carry their index; the active one carries the tab mark.
    std::vector<Node *> stack{panel};
    // Walks the panel's whole subtree with an explicit stack, so tab buttons are found at any
    // depth.
    while (!stack.empty()) {
        Node *n = stack.back();
        stack.pop_back();
        // The mark is looked up before `dress_tab` runs, so the tab that was active stays active.
        if (auto *b = dynamic_cast<Button *>(n); b && b->has_meta("tab_index"))
            dress_tab(*b, b->find_child(button_skin_v2::ACTIVE_TAB_MARK) != nullptr);
        for (Node *c : n->children())
            stack.push_back(c);
    }
}

} // namespace flow_chrome_kit
