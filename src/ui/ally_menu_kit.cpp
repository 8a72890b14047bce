/*
 * Builds the small controls the ally menus share and keeps button captions within their plates.
 * The row builders add their row to `parent` and return a plain pointer, while the single-control
 * builders hand ownership to the caller. Selection is fixed at build time: a press only reports
 * through the callback, and nothing here restyles the row, so showing a new choice takes a
 * rebuild. Captions are settled separately, by `keep_caption` for one button or by the deferred
 * pass that `page_body` queues for a whole page.
 */
#include "ui/ally_menu_kit.h"

#include "engine/resources.h"
#include "engine/text_layout.h"
#include "engine/tree.h"
#include "ui/button_skin_v2.h"
#include "ui/screen_pass.h"
#include "ui/skills_density_layout.h"
#include "ui/ui_kit.h"
#include "ui/window_kit.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string_view>

namespace ally_menu_kit {

namespace {

constexpr SizeFlags ALLY_KIT_KEEP_MIN{Place::Begin, false};
constexpr SizeFlags ALLY_KIT_CENTRED{Place::Center, false};
constexpr Color ALLY_KIT_CHIP_ON{0.05f, 0.04f, 0.035f, 0.92f};
constexpr Color ALLY_KIT_CHIP_OFF{0.12f, 0.1f, 0.085f, 0.85f};
constexpr Color ALLY_KIT_CHIP_ON_EDGE = Color::bytes(0xf4, 0xe9, 0xd0);
constexpr Color ALLY_KIT_BAR_BACK{0.06f, 0.05f, 0.045f, 0.95f};
constexpr float ALLY_KIT_CAPTION_ROOM = 28; // what a button's plate keeps beside its caption
constexpr float ALLY_KIT_CAPTION_PAD = 6;

// The marks every kit button carries.
void ally_kit_mark(Control &c) {
    c.set_meta(skills_density_layout::SKIP, true);
    c.set_meta(screen_pass::COMPACT_MARKER, true);
}

// Every state in the list gets an empty box, since one left out would still take its plate from
// the theme. The states share one box, so changing it for one would change it for all.
void ally_kit_empty_plates(Button &b) {
    auto empty = std::make_shared<StyleBoxEmpty>();
    for (std::string_view state : button_skin_v2::STATES)
        b.add_theme_stylebox_override(state, empty);
}

// A thin line along the bottom of a tab, `from` to `to` of its width, `height` tall.
void ally_kit_rule(Control &tab, const char *name, Color color, float from, float to, float height) {
    auto *line = tab.make_child<ColorRect>(name, color);
    // Top and bottom are both anchored to the lower edge and the top is lifted by `height`, so the
    // line stays at the bottom when the tab resizes. On a tab 100 wide, 0.08 to 0.92 covers 8 to
    // 92. It ignores the mouse so that it cannot take the tab's presses.
    line->set_anchors(Sides(from, 1, to, 1));
    line->set_offsets(Sides(0, -height, 0, 0));
    line->set_mouse_filter(MouseFilter::Ignore);
}

bool ally_kit_price_amount(std::string_view name) {
    return name == "PriceAmount" || name == "PriceAmount2";
}

// Finds the nearest button around `node`. `stop` is itself tested before the climb ends, so a root
// that is a button counts; null means there was none up to and including `stop`.
Button *ally_kit_button_above(Node &node, const Node &stop) {
    for (Node *n = node.parent(); n; n = n->parent()) {
        if (auto *b = dynamic_cast<Button *>(n))
            return b;
        if (n == &stop)
            break;
    }
    return nullptr;
}

// Holds the label to its measured caption within the button.
void ally_kit_hold(Label &label, const Button &button, bool translate, bool upper) {
    FontRef font = ui_kit::face(label);
    if (!font)
        font = label.theme_font();
    // Without a font nothing can be measured, so the label keeps the size it had.
    if (!font)
        return;
    // The text is measured as it appears on screen: translated first, then put in capitals by the
    // label's language, since either step can change its width.
    std::string shown = translate ? ui_kit::tr_text(label, label.text()) : label.text();
    if (upper)
        shown = upper_case(shown, label.language());
    // With a button minimum of 200 the room is 172: a caption measuring 80 asks for 86 and gets
    // it, one measuring 190 asks for 196 and is held to 172. A button with no minimum width gives
    // a room of -28, which the outer max turns into 0. The label's height is left alone.
    const float need = font->string_width(shown, label.theme_font_size()) + ALLY_KIT_CAPTION_PAD;
    const float room = button.custom_minimum_size().x - ALLY_KIT_CAPTION_ROOM;
    label.set_custom_minimum_size({std::max(0.0f, std::min(need, room)), label.custom_minimum_size().y});
}

} // namespace

// `near` only lends its tree and theme, as the pill has no parent yet. A width of zero or less
// means no minimum width and no fitting of the caption.
std::unique_ptr<Button> pill(const Node &near, const std::string &caption, bool active,
                             std::function<void()> action, const std::string &name, float width) {
    auto b = std::make_unique<Button>(name.empty() ? "AllyPill" : name, caption);
    b->accessible_name = caption;
    const std::string_view variant = active ? "ember" : "iron";
    ResourceCache *files = near.tree() ? near.tree()->service<ResourceCache>() : nullptr;
    if (button_skin_v2::available(files)) {
        for (std::string_view state : button_skin_v2::STATES)
            b->add_theme_stylebox_override(state, button_skin_v2::box(variant, state, 0.5f, files));
        button_skin_v2::text_colors(near, *b, variant);
    } else {
        // Without the plate art the drawn plate stands in, so the pill still reads as a button.
        button_skin_v2::plate(near, *b, variant);
    }
    b->add_theme_font_size_override("font_size", PILL_FONT);
    b->set_custom_minimum_size({std::max(0.0f, width), PILL_H});
    b->set_h_size_flags(ALLY_KIT_KEEP_MIN);
    b->set_v_size_flags(ALLY_KIT_CENTRED);
    b->set_clip_contents(true);
    // Fitting needs a real width to fit into; the caption gets what the inset leaves of it and
    // shrinks no further than `PILL_FONT_MIN`.
    if (width > 0)
        ui_kit::_fit_now(*b, caption, width - PILL_TEXT_INSET, PILL_FONT, PILL_FONT_MIN);
    ally_kit_mark(*b);
    if (action)
        b->pressed.connect(std::move(action));
    return b;
}

HBoxContainer *pill_row(Control &parent, const std::vector<std::string> &captions, int active,
                        const std::vector<std::function<void()>> &actions,
                        const std::vector<std::string> &names, float width) {
    auto *row = parent.make_child<HBoxContainer>(PILL_TABS);
    row->add_theme_constant_override("separation", 6);
    row->set_mouse_filter(MouseFilter::Pass);
    // `actions` and `names` may be shorter than `captions`: a pill past their end gets no action
    // and the default name. An `active` outside the range, such as -1, leaves every pill
    // unselected.
    for (size_t i = 0; i < captions.size(); ++i)
        row->add(pill(parent, captions[i], int(i) == active, i < actions.size() ? actions[i] : nullptr,
                      i < names.size() ? names[i] : "", width));
    return row;
}

HBoxContainer *text_tabs(Control &parent, const std::vector<std::string> &captions, int active,
                         std::function<void(int)> on_select, const std::vector<std::string> &names,
                         const std::vector<bool> &locked) {
    auto *row = parent.make_child<HBoxContainer>(TEXT_TABS);
    row->add_theme_constant_override("separation", 4);
    row->set_mouse_filter(MouseFilter::Pass);
    for (size_t i = 0; i < captions.size(); ++i) {
        const bool selected = int(i) == active;
        auto *tab = row->make_child<Button>(i < names.size() && !names[i].empty() ? names[i] : "AllyTextTab",
                                            captions[i]);
        tab->accessible_name = captions[i];
        ally_kit_empty_plates(*tab);
        tab->set_h_size_flags(EXPAND_FILL);
        tab->set_custom_minimum_size({0, TAB_MIN_H});
        tab->add_theme_font_size_override("font_size", TAB_FONT);
        tab->set_clip_contents(true);
        tab->add_theme_color_override("font_color", selected ? button_skin_v2::TEXT_PRIMARY : MUTED_TEXT);
        tab->add_theme_color_override("font_hover_color", WHITE);
        tab->add_theme_color_override("font_disabled_color", MUTED_TEXT.with_alpha(0.5f));
        tab->add_theme_color_override("font_outline_color", button_skin_v2::OUTLINE);
        tab->add_theme_constant_override("outline_size", 3);
        // A `locked` list shorter than the captions leaves the remaining tabs open.
        tab->set_disabled(i < locked.size() && locked[i]);
        // Each tab carries the thin rule, which together form a line under the row; the selected
        // one also gets the thicker, slightly inset underline.
        ally_kit_rule(*tab, TAB_RULE, RIM.with_alpha(0.8f), 0, 1, 2);
        if (selected)
            ally_kit_rule(*tab, TAB_UNDERLINE, EMBER, 0.08f, 0.92f, 4);
        ally_kit_mark(*tab);
        // Each tab holds its own copy of the callback and its own index. The selected tab is wired
        // too, so `on_select` must cope with the index already shown.
        if (on_select)
            tab->pressed.connect([on_select, index = int(i)] { on_select(index); });
    }
    return row;
}

HBoxContainer *page_chips(Control &parent, int count, int active, std::function<void(int)> on_select,
                          bool star, const std::string &name, const std::vector<bool> &disabled) {
    auto *row = parent.make_child<HBoxContainer>(name);
    row->add_theme_constant_override("separation", int(CHIP_GAP));
    row->set_alignment(BoxAlign::Center);
    row->set_mouse_filter(MouseFilter::Pass);
    const auto on = ui_kit::edged(ALLY_KIT_CHIP_ON, ALLY_KIT_CHIP_ON_EDGE, 3, 3);
    const auto off = ui_kit::edged(ALLY_KIT_CHIP_OFF, FRAME_EDGE, 1, 3);
    // The star comes after the pages: a count of 3 with a star gives four chips, the star at index
    // 3. A negative count is taken as 0, which puts the star at index 0.
    const int chips = std::max(0, count) + (star ? 1 : 0);
    for (int i = 0; i < chips; ++i) {
        // Without a star the loop ends before this index, so the test can only hold when one was
        // asked for.
        const bool is_star = i == std::max(0, count);
        const bool selected = i == active;
        auto *chip =
            row->make_child<Button>(is_star ? std::string(PAGE_STAR) : "Page" + std::to_string(i + 1));
        if (!is_star) {
            chip->set_text(std::to_string(i + 1));
            chip->set_auto_translate(AutoTranslate::Off);
        }
        // The star chip has no text, so this name is all that describes it in words.
        chip->accessible_name = is_star ? "Star" : std::to_string(i + 1);
        for (std::string_view state : button_skin_v2::STATES)
            chip->add_theme_stylebox_override(state, selected ? on : off);
        chip->set_custom_minimum_size({CHIP_SIDE, CHIP_SIDE});
        chip->set_h_size_flags(ALLY_KIT_KEEP_MIN);
        chip->set_v_size_flags(ALLY_KIT_CENTRED);
        chip->add_theme_font_size_override("font_size", CHIP_FONT);
        const Color text = selected ? WHITE : MUTED_TEXT;
        for (const char *item :
             {"font_color", "font_hover_color", "font_pressed_color", "font_disabled_color"})
            chip->add_theme_color_override(item, text);
        chip->add_theme_color_override("font_outline_color", button_skin_v2::OUTLINE);
        chip->add_theme_constant_override("outline_size", 3);
        if (is_star) {
            auto *icon = chip->add(tex(STAR_ICON, STAR_PX));
            icon->set_anchors_preset(LayoutPreset::Center);
            icon->set_grow(Grow::Both, Grow::Both);
            // Half the size on either side of the centre anchor gives a square of `STAR_PX` in the
            // middle of the chip.
            icon->set_offsets(Sides(-STAR_PX / 2, -STAR_PX / 2, STAR_PX / 2, STAR_PX / 2));
            if (!selected)
                icon->set_modulate_color(Color(0.6f, 0.6f, 0.6f, 1));
        }
        // The list is indexed like the chips, so the star's entry follows the last page's; chips
        // beyond its end stay enabled.
        if (size_t(i) < disabled.size() && disabled[size_t(i)]) {
            chip->set_disabled(true);
            chip->set_modulate(Color(1, 1, 1, 0.4f));
        }
        ally_kit_mark(*chip);
        // `active`, `disabled` and the reported index all count from 0, while the captions count
        // from 1: the chip reading "2" reports 1.
        if (on_select)
            chip->pressed.connect([on_select, i] { on_select(i); });
    }
    return row;
}

// Nearest filtering keeps pixel edges hard when the art is scaled. Ignoring the mouse lets the art
// sit on a button, as the star does on its chip, without taking its presses.
std::unique_ptr<TextureRect> tex(const std::string &path, float px) {
    std::unique_ptr<TextureRect> art = window_kit::_art(window_kit::Icon(path), px);
    art->set_filter(CanvasItem::FilterMode::Nearest);
    art->set_mouse_filter(MouseFilter::Ignore);
    art->set_meta(screen_pass::NO_TILE_BACKING, true);
    return art;
}

std::unique_ptr<Button> arrow(const Node &near, const std::string &glyph, std::function<void()> action,
                              const std::string &name, bool enabled) {
    auto b = std::make_unique<Button>(name);
    // Only this exact glyph is announced as "Previous"; any other one passed in is announced as
    // "Next".
    b->accessible_name = glyph == "‹" ? "Previous" : "Next";
    ally_kit_empty_plates(*b);
    b->set_custom_minimum_size(ARROW_SIZE);
    b->set_v_size_flags(ALLY_KIT_CENTRED);
    // The glyph is a child label filling the button rather than the button's own text, which lets
    // it have its own font, colour and outline.
    auto *label = b->make_child<Label>("ArrowGlyph", glyph);
    label->set_auto_translate(AutoTranslate::Off);
    if (FontRef face = ui_kit::face(near))
        label->set_font(face);
    label->set_font_size(ARROW_FONT);
    label->set_font_color(ARROW_COLOR);
    label->set_outline(5, button_skin_v2::OUTLINE);
    label->set_horizontal_alignment(TextAlign::Center);
    label->set_vertical_alignment(TextVAlign::Center);
    label->set_anchors_preset(LayoutPreset::FullRect);
    label->set_mouse_filter(MouseFilter::Ignore);
    b->set_disabled(!enabled);
    ally_kit_mark(*b);
    if (action)
        b->pressed.connect(std::move(action));
    return b;
}

std::unique_ptr<Control> spacer(float ratio) {
    std::unique_ptr<Control> s = window_kit::_body_spacer();
    s->set_stretch_ratio(ratio);
    return s;
}

std::unique_ptr<ProgressBar> bar(const Node &near, double value, double maximum, const std::string &caption,
                                 float height, Color fill, float width) {
    // The range is never empty: a maximum below 1, or one that is not finite, becomes 1. So 0.5 of
    // 0.5 draws a half-full bar, not a full one.
    const double top = std::isfinite(maximum) ? std::max(1.0, maximum) : 1.0;
    auto b = std::make_unique<ProgressBar>("AllyBar");
    b->set_range(0, top, 0);
    // A value of 150 out of 100 is drawn as 100 and a negative one as 0. NaN and infinity both
    // show an empty bar. The caption is the caller's text and does not follow this clamping.
    b->set_value(std::isfinite(value) ? std::clamp(value, 0.0, top) : 0.0);
    b->set_custom_minimum_size({std::max(0.0f, width), height});
    b->add_theme_stylebox_override("background", ui_kit::edged(ALLY_KIT_BAR_BACK, FRAME_EDGE, 1, 0));
    b->add_theme_stylebox_override("fill", ui_kit::edged(fill, fill, 0, 0));
    auto *label = b->make_child<Label>(BAR_CAPTION_NAME, caption);
    label->set_auto_translate(AutoTranslate::Off);
    if (FontRef face = ui_kit::face(near))
        label->set_font(face);
    label->set_font_size(height < BAR_TALL ? BAR_FONT : BAR_FONT_TALL);
    label->set_font_color(BAR_CAPTION);
    label->set_outline(3, button_skin_v2::OUTLINE);
    label->set_horizontal_alignment(TextAlign::Center);
    label->set_vertical_alignment(TextVAlign::Center);
    label->set_anchors_preset(LayoutPreset::FullRect);
    label->set_mouse_filter(MouseFilter::Ignore);
    return b;
}

// Handles a single button, measuring its caption as translated capitals whatever the label's own
// translation setting. A button without an "ActionCaption" label comes back unchanged.
Button &keep_caption(Button &button) {
    auto *label = dynamic_cast<Label *>(button.find("ActionCaption"));
    if (label)
        ally_kit_hold(*label, button, true, true);
    return button;
}

// Widths are worked out from the text and the button's minimum, never from the label's present
// width, so running this again on the same page gives the same result.
void keep_captions(Node &root) {
    static constexpr std::array<std::string_view, 4> NAMES = {"ActionCaption", "PriceCaption", "PriceAmount",
                                                              "PriceAmount2"};
    for (Node *n : root.find_all("*")) {
        auto *label = dynamic_cast<Label *>(n);
        if (!label || std::find(NAMES.begin(), NAMES.end(), label->name()) == NAMES.end())
            continue;
        // A label with one of these names but no button around it has no plate to be held to and
        // is passed over.
        Button *button = ally_kit_button_above(*label, root);
        if (!button)
            continue;
        // Here translation follows the label's own setting, and price amounts are measured in the
        // case they are written in; the other captions are measured in capitals.
        ally_kit_hold(*label, *button, label->auto_translate() != AutoTranslate::Off,
                      !ally_kit_price_amount(label->name()));
        label->set_horizontal_alignment(TextAlign::Center);
    }
}

void page_body(Control &box) {
    box.set_v_size_flags(EXPAND_FILL);
    // The caption pass needs the tree to queue it, so `box` has to be in the tree before this
    // call; otherwise only the size flag is set.
    Tree *tree = box.tree();
    if (!tree)
        return;
    NodeRef ref(&box);
    // The pass is put off so that controls added after this call are measured too. By then the box
    // may have been freed or taken out of the tree, hence the reference and the check instead of a
    // plain pointer.
    tree->defer(&box, [ref] {
        Node *held = ref.get();
        if (!held || !held->inside_tree())
            return;
        // The pass starts two levels above the box, so buttons beside it are covered as well. With
        // a parent but no grandparent it falls back to the box itself, not to the parent.
        Node *page = held->parent() && held->parent()->parent() ? held->parent()->parent() : held;
        keep_captions(*page);
    });
}

std::unique_ptr<PanelContainer> inset(Color fill, Color edge) {
    auto panel = std::make_unique<PanelContainer>("AllyInset");
    auto style = ui_kit::edged(fill, edge, 1, 3);
    // The margins are 14 at the sides and 8 above and below, so content of 100 by 40 needs a panel
    // of 128 by 56.
    style->set_content_margins(Sides(14, 8, 14, 8));
    panel->add_theme_stylebox_override("panel", style);
    return panel;
}

} // namespace ally_menu_kit
