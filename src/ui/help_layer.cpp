/*
 * Builds and closes one modal help layer that hangs under the screen host and is found again by
 * its name, so no pointer to it is kept here. A caller runs `open`, fills the column it returns,
 * and then calls `finish`, which needs the open layer to attach its OK button. While the column
 * fills, its minimum size drives the panel's `fit_scroll`, so the panel grows with its content up
 * to a height limit and scrolls from there. The X, the OK button and a release on the dim all end
 * in `close`.
 */
#include "ui/help_layer.h"

#include "base/clock.h"
#include "engine/input.h"
#include "engine/tree.h"
#include "engine/widgets.h"
#include "tutorial/help_pages.h"
#include "ui/help_sheet.h"
#include "ui/host_session.h"
#include "ui/host_widgets.h"
#include "ui/screen_host.h"
#include "ui/ui_kit.h"
#include "ui/window_kit.h"

#include <algorithm>

namespace help_layer {

namespace {

constexpr float PANEL_LEFT = 18, PANEL_RIGHT = 18, PANEL_TOP = 14, PANEL_BOTTOM = 16;
constexpr int TITLE_SIZE = 26, COLUMN_GAP = 10;
constexpr const char *GUIDE_BOOK = "assets/presentation/icons/guide_book.png";

// Without a clock the time stays 0, so the age of a layer is also 0 and never passes the grace
// period: the dim then does not close it, while X and OK still do.
double layer_now_ms(const ScreenHost &host) {
    const Clock *clock = host.session().services().clock;
    return clock ? clock->monotonic_ms() : 0.0;
}

// The panel: its scroll area follows the column's height up to the share of the screen.
class HelpPanel : public PanelContainer {
public:
    HelpPanel() : PanelContainer("HelpPanel") {}
    ScrollContainer *scroll = nullptr;
    VBoxContainer *column = nullptr;
    float max_height = 0;
    // Takes the smaller of the column's needed height and `max_height`: with a limit of 720, a
    // column of 500 gives 500 and one of 900 gives 720 and scrolls. The size is set only when it
    // differs, so a repeated call causes no new layout, and the width chosen in `open` is kept.
    void fit_scroll() {
        if (!scroll || !column)
            return;
        const float want = std::min(column->combined_minimum_size().y, max_height);
        if (scroll->custom_minimum_size().y != want)
            scroll->set_custom_minimum_size({scroll->custom_minimum_size().x, want});
    }
};

HelpPanel *layer_panel(const ScreenHost &host) {
    Node *layer = host.find_child(LAYER);
    return layer ? dynamic_cast<HelpPanel *>(layer->find("HelpPanel")) : nullptr;
}

} // namespace

// Removal is deferred, so a closed layer can still be found under the host for a while; one
// already queued for freeing counts as closed.
bool is_open(const ScreenHost &host) {
    const Node *layer = host.find_child(LAYER);
    return layer && !layer->queued_for_freeing();
}

// The removal has to be deferred because the X, OK and dim handlers call this from inside controls
// that belong to the layer being removed.
void close(ScreenHost &host) {
    host.remove_child_later(host.find_child(LAYER));
}

// The order matters: the old layer is closed first, the frame is built around an empty column, and
// the column's size signal is connected before the caller adds anything to it.
VBoxContainer *open(ScreenHost &host, const std::string &title, const std::string &node_name) {
    close(host);
    auto *layer = host.make_child<Control>(LAYER);
    layer->set_anchors_preset(LayoutPreset::FullRect);
    layer->set_z_index(Z);
    layer->set_mouse_filter(MouseFilter::Stop);

    auto *dim = layer->make_child<ColorRect>("HelpDim");
    dim->set_color(Color(0, 0, 0, 0.62f));
    dim->set_anchors_preset(LayoutPreset::FullRect);
    dim->set_mouse_filter(MouseFilter::Stop);
    ScreenHost *h = &host;
    // The opening time is captured by value, so each layer measures its own age. A release 350 ms
    // after opening is still ignored and one at 351 ms closes, which keeps the end of the tap that
    // opened the layer from closing it at once.
    const double opened = layer_now_ms(host);
    dim->gui_input.connect([h, opened](const InputEvent &e) {
        if (e.kind == InputKind::Pointer && !e.hover && e.phase == PointerPhase::Up &&
            layer_now_ms(*h) - opened > DIM_GRACE_MS)
            close(*h);
    });

    auto *centre = layer->make_child<CenterContainer>("HelpCentre");
    centre->set_anchors_preset(LayoutPreset::FullRect);
    // The centring container covers the whole dim, so it must let the pointer through or the dim
    // would get no releases. The panel stops the pointer instead, so a release on the panel does
    // not count as one on the dim.
    centre->set_mouse_filter(MouseFilter::Ignore);
    auto *panel = centre->add(std::make_unique<HelpPanel>());
    panel->add_theme_stylebox_override("panel",
                                       window_kit::_cell_style(window_kit::CELL_BG, ui_kit::GOLD, 3));
    panel->set_mouse_filter(MouseFilter::Stop);
    const Vec2 view = host.size();
    // The limit is taken from the host's size at opening: a view 1000 units high allows a scroll
    // area of 720. Title, margins and OK button come on top of that.
    panel->max_height = HEIGHT_SHARE * view.y;
    auto *margins = panel->make_child<MarginContainer>("HelpMargins");
    margins->add_theme_constant_override("margin_left", int(PANEL_LEFT));
    margins->add_theme_constant_override("margin_right", int(PANEL_RIGHT));
    margins->add_theme_constant_override("margin_top", int(PANEL_TOP));
    margins->add_theme_constant_override("margin_bottom", int(PANEL_BOTTOM));
    margins->set_mouse_filter(MouseFilter::Ignore);
    auto *inner = margins->make_child<VBoxContainer>("HelpInner");
    inner->add_theme_constant_override("separation", COLUMN_GAP);
    inner->set_mouse_filter(MouseFilter::Ignore);

    auto *head = inner->make_child<HBoxContainer>("HelpHead");
    head->set_mouse_filter(MouseFilter::Ignore);
    // As wide as the X at the other end of the row, so the title between them stays centred on the
    // panel.
    head->make_child<Control>("HelpHeadSpacer")->set_custom_minimum_size({CLOSE_SIDE, CLOSE_SIDE});
    auto title_label = ui_kit::label(host, title, TITLE_SIZE, ui_kit::GOLD);
    title_label->set_name("HelpTitle");
    title_label->set_auto_translate(AutoTranslate::Off);
    title_label->set_horizontal_alignment(TextAlign::Center);
    title_label->set_vertical_alignment(TextVAlign::Center);
    title_label->set_h_size_flags(EXPAND_FILL);
    // The label is moved into the plaque when that picture loads and straight into the row
    // otherwise, so the title is shown either way.
    if (TextureRef plaque = widgets::hud_picture(host.kit(), window_kit::PLAQUE)) {
        auto *plate = head->make_child<PanelContainer>("HelpTitlePlate");
        plate->set_h_size_flags(EXPAND_FILL);
        plate->set_mouse_filter(MouseFilter::Ignore);
        auto skin = std::make_shared<StyleBoxTexture>();
        skin->texture = std::move(plaque);
        plate->add_theme_stylebox_override("panel", std::move(skin));
        plate->add_child(std::move(title_label));
    } else {
        head->add_child(std::move(title_label));
    }
    auto x = widgets::small_button(
        host.kit(), "X", [h] { close(*h); }, false, CLOSE_SIDE, CLOSE_SIDE);
    x->set_name("HelpClose");
    x->accessible_name = "Close";
    head->add_child(std::move(x));

    // A view 1280 wide gives 600 and one 640 wide gives 576. Below 64 the difference turns
    // negative, which the `std::max` further down raises to 0.
    const float width = std::min(WIDTH, view.x - SIDE_ROOM);
    auto *scroll = inner->make_child<ScrollContainer>("HelpScroll");
    scroll->set_horizontal_mode(ScrollMode::Off);
    scroll->set_vertical_mode(ScrollMode::Never);
    scroll->set_custom_minimum_size({std::max(0.0f, width), 0});
    auto *column = scroll->make_child<VBoxContainer>(node_name);
    column->add_theme_constant_override("separation", COLUMN_GAP);
    column->set_h_size_flags(EXPAND_FILL);
    // Both pointers must be set before the signal below is of use, since `fit_scroll` returns at
    // once while either is null. The panel contains the column, so the raw capture stays within
    // one tree.
    panel->scroll = scroll;
    panel->column = column;
    column->minimum_size_changed.connect([panel] { panel->fit_scroll(); });
    return column;
}

// The button goes into "HelpInner", beside the scroll area and not in it, so it stays in view
// while a long column scrolls. Returns null when no layer is open.
Button *finish(ScreenHost &host, VBoxContainer &box, const std::string &ok_name) {
    HelpPanel *panel = layer_panel(host);
    Control *inner = panel ? dynamic_cast<Control *>(panel->find("HelpInner")) : nullptr;
    if (!inner)
        return nullptr;
    panel->fit_scroll();
    (void)box;
    ScreenHost *h = &host;
    auto ok = widgets::small_button(
        host.kit(), "OK", [h] { close(*h); }, true, OK_W, OK_H);
    ok->set_name(ok_name);
    ok->set_h_size_flags(SizeFlags{Place::Center});
    return inner->add(std::move(ok));
}

Control *lead(VBoxContainer &box, const std::string &icon, float px, const std::string &node_name) {
    return window_kit::lead_art(box, window_kit::Icon(icon), px, node_name);
}

Control *lead(VBoxContainer &box, const std::string &icon, float px, const std::string &node_name,
              Color glow) {
    return window_kit::lead_art(box, window_kit::Icon(icon), px, node_name, glow);
}

void show_sample(ScreenHost &host) {
    const help_pages::Pages &pages = help_sheet::pages(host);
    const help_pages::Page *page = pages.pages.empty() ? nullptr : &pages.pages.front();
    // With no help pages loaded the sample still opens, titled "?" and holding only the picture
    // and the OK button.
    const std::string title = page ? help_sheet::clean_title(ui_kit::tr_text(host, page->title)) : "?";
    VBoxContainer *box = open(host, title, "HelpLayerSample");
    lead(*box, GUIDE_BOOK, 96, "HelpLayerSampleArt");
    if (page)
        for (const help_pages::Row &row : page->rows) {
            // `say` gets no arguments here, so a `{key}` in a rule appears as written.
            auto line =
                ui_kit::label(host, help_sheet::say(host, row.text, {}), ui_kit::FONT_BODY, ui_kit::BONE);
            line->set_name("HelpLayerSampleLine");
            line->set_auto_translate(AutoTranslate::Off);
            line->set_autowrap(TextWrap::Word);
            line->set_h_size_flags(EXPAND_FILL);
            box->add_child(std::move(line));
        }
    finish(host, *box, "HelpLayerSampleOk");
}

} // namespace help_layer
