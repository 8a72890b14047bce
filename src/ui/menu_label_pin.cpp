/*
 * Gives each label found below a button a minimum width, so that its caption is not squeezed
 * narrower than its text. The pass collects the labels first, then fits each one at once and hands
 * the same fit to a watch that runs it again.
 */
#include "ui/menu_label_pin.h"

#include "engine/text_layout.h"
#include "ui/ui_kit.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace menu_label_pin {

namespace {

// Walks the whole subtree depth first, so labels inside nested rows or boxes are found too.
void labels_under(Node &root, std::vector<Label *> &out) {
    for (Node *child : root.children()) {
        if (auto *l = dynamic_cast<Label *>(child))
            out.push_back(l);
        labels_under(*child, out);
    }
}

// The width a caption may take inside the button: its width (or least width) less the plate's
// inner margins; 0 when the button has none yet.
float room_of(const Button &button) {
    float w = std::max(button.size().x, button.custom_minimum_size().x);
    if (w <= 0)
        return 0;
    if (StyleBoxRef s = button.state_style(ButtonState::Normal))
        w -= s->content_margins().horizontal();
    return std::max(0.0f, w);
}

void pin_label(Label &label, const Button &button) {
    // Rounded up, so a text 80.3 wide gets 81 and not a fraction too little.
    float w = std::ceil(text_width(label));
    // A room of 0 sets no cap. With a room of 76 that text is held to 76.
    if (const float room = room_of(button); room > 0)
        w = std::min(w, room);
    const Vec2 m = label.custom_minimum_size();
    if (m.x != w)
        label.set_custom_minimum_size({w, m.y});
}

} // namespace

float text_width(const Label &label) {
    FontRef font = ui_kit::own_font(label);
    if (!font)
        return 0;
    TextLayoutOptions o;
    o.size = label.theme_font_size();
    return layout_text(*font, label.displayed_text(), o).width;
}

Button &pin(Button &button) {
    std::vector<Label *> labels;
    labels_under(button, labels);
    const Button *b = &button;
    for (Label *l : labels) {
        ui_kit::FitWatch &w = ui_kit::watch(
            *l, WATCH, ui_kit::FitWatch::TEXT | ui_kit::FitWatch::LANGUAGE | ui_kit::FitWatch::ENTER);
        w.fn = [l, b] { pin_label(*l, *b); };
        pin_label(*l, button);
    }
    return button;
}

} // namespace menu_label_pin
