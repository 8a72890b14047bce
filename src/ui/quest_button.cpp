#include "ui/quest_button.h"

#include "engine/style_box.h"
#include "engine/tree.h"
#include "game/game_state.h"
#include "quests/quest_board.h"
#include "ui/host_feedback.h"
#include "ui/host_routes.h"
#include "ui/host_session.h"
#include "ui/host_widgets.h"
#include "ui/hud_gate.h"
#include "ui/mobile_touch_targets.h"
#include "ui/screen_host.h"
#include "ui/screen_registry.h"
#include "ui/ui_kit.h"

#include <cmath>

namespace {

// A plain filled circle.
class CircleDot : public Control {
public:
    explicit CircleDot(std::string_view name) : Control(std::string(name)) {}
    void draw(Canvas &canvas) override {
        canvas.draw_circle(size() * 0.5f, HudEntryButton::DOT_RADIUS, Color::bytes(0xe0, 0x20, 0x20));
    }
};

// A shown button under `node`, other than `self`, whose rectangle, grown by 4, meets `r`.
bool hud_entry_covers(const Node &node, const Rect2 &r, const Node *self) {
    for (const Node *child : node.children()) {
        if (child == self || child->queued_for_freeing())
            continue;
        const auto *control = dynamic_cast<const Control *>(child);
        if (control && !control->is_visible())
            continue;
        if (const auto *button = dynamic_cast<const Button *>(child)) {
            const Rect2 b = button->global_rect();
            if (b.size.x > 0 && b.size.y > 0 && b.grown(4).intersects(r))
                return true;
            continue;
        }
        if (hud_entry_covers(*child, r, self))
            return true;
    }
    return false;
}

} // namespace

HudEntryButton::HudEntryButton(ScreenHost &host_screen, std::string_view name, std::string_view icon,
                               std::string_view caption)
    : Button(std::string(name)), host(&host_screen) {
    tooltip = std::string(caption);
    accessible_name = std::string(caption);
    set_visible(false);
    set_z_index(Z);
    // The gate places the caption with the cell.
    caption_ = hud_entry::face(*this, host_screen, std::string(name) + "Icon", icon,
                               std::string(name) + "Caption", caption, 12);

    pressed.connect([this] {
        host->feedback().play_ui_cue("click");
        open();
    });
    set_process(true);
}

bool HudEntryButton::dot_shown() const {
    return dot_ && dot_->is_visible();
}

void HudEntryButton::process(double dt) {
    sync(dt);
}

void HudEntryButton::sync(double dt) {
    if (!host || !host->session().game() || host->session().game()->state().empty())
        return;
    // The dot keeps its own clock: the first frame after each whole period.
    const double before = clock_;
    clock_ += std::isfinite(dt) ? std::max(0.0, dt) : 0.0;
    const double period = poll_seconds_ > 0 ? poll_seconds_ : 1.0;
    if ((poll_at_start_ && !polled_) || std::floor(clock_ / period) > std::floor(before / period)) {
        polled_ = true;
        const bool news = poll();
        if (dot_)
            dot_->set_visible(news);
        // A tutorial that sends the player here waits until there is something to take.
        set_meta("tutorial_ok", news);
    }
    if (hud_gate::settled(this, host))
        return;
    const bool blocked = host->routes().expanded_panel_route() == host->routes().page_index() ||
                         hud_gate::special_fight(host) || hud_gate::screen_layer_open(host);
    // The gate gives the cell by name; a finger-sized button on a small screen may still reach a
    // neighbour's cell, and then it stays hidden rather than cover it.
    if (!hud_gate::place_grid_button(*this, *host, !blocked && host->session().started()))
        return;
    if (hud_entry_covers(*host, global_rect(), this))
        set_visible(false);
}

void HudEntryButton::add_circle_dot(std::string_view name) {
    auto made = std::make_unique<CircleDot>(name);
    made->set_mouse_filter(MouseFilter::Ignore);
    made->set_position({SIZE - 16, 0});
    made->set_size({14, 14});
    made->set_visible(false);
    dot_ = add(std::move(made));
}

HudSpecButton::HudSpecButton(ScreenHost &host_screen, const HudEntrySpec &spec)
    : HudEntryButton(host_screen, spec.name, spec.icon, spec.caption), spec_(&spec) {
    poll_at_start_ = spec.poll_at_start;
    poll_seconds_ = spec.poll_seconds;
    dot_ = ui_kit::red_dot(*this);
    dot_->set_visible(false);
}

void HudSpecButton::process(double dt) {
    sync(dt);
    if (spec_->hides_unwanted && !wanted_)
        set_visible(false);
}

bool HudSpecButton::poll() {
    const HudEntryLook look = spec_->look(*host);
    // A change of visibility is a change of layout: the gate's kept check no longer holds.
    if (spec_->hides_unwanted && look.wanted != wanted_)
        remove_meta(hud_gate::WIDGET_SIGNATURE);
    wanted_ = look.wanted;
    return look.news;
}

void HudSpecButton::open() {
    spec_->show(*host);
}

namespace hud_entry {

Label *face(Button &button, ScreenHost &host, std::string_view picture_name, std::string_view icon,
            std::string_view caption_name, std::string_view caption, int least_font) {
    const float side = HudEntryButton::SIZE;
    button.set_custom_minimum_size({side, side});
    button.set_size({side, side});
    // Flat: the picture and the caption are the whole button.
    for (const char *state : {"normal", "hover", "pressed", "hover_pressed", "disabled"})
        button.add_theme_stylebox_override(state, std::make_shared<StyleBoxEmpty>());

    auto *picture = button.make_child<TextureRect>(std::string(picture_name));
    picture->set_anchors_and_offsets_preset(LayoutPreset::FullRect);
    picture->set_ignore_texture_size(true);
    picture->set_stretch_mode(StretchMode::KeepAspectCentered);
    picture->set_filter(CanvasItem::FilterMode::Nearest);
    picture->set_mouse_filter(MouseFilter::Ignore);
    if (TextureRef art = widgets::hud_picture(host.kit(), icon))
        picture->set_texture(std::move(art));

    auto label = widgets::label(host.kit(), std::string(caption), 16, Color::bytes(0xf0, 0xe6, 0xd2), "body");
    label->set_name(std::string(caption_name));
    label->set_outline(5, BLACK);
    label->set_horizontal_alignment(TextAlign::Center);
    label->set_autowrap(TextWrap::None);
    label->set_mouse_filter(MouseFilter::Ignore);
    // Under the picture and no wider than the button, which sits at the screen's edge.
    label->set_position({0, side - 14});
    label->set_size({side, HudEntryButton::CAPTION_H});
    ui_kit::fit_font(*label, caption, side, 16, least_font);
    Label *shown = button.add(std::move(label));
    mobile_touch_targets::fit(button, mobile_touch_targets::FINGER);
    return shown;
}

Node *named(ScreenHost &host, std::string_view name) {
    return host.find_child(name);
}

HudEntryButton *adopt(ScreenHost &host, std::unique_ptr<HudEntryButton> button) {
    return host.add(std::move(button));
}

} // namespace hud_entry

QuestButton::QuestButton(ScreenHost &host_screen) : HudEntryButton(host_screen, NODE_NAME, ICON, "Quest") {
    add_circle_dot("QuestDot");
}

bool QuestButton::poll() {
    return host->session().game() && quest_board::any_ready(*host->session().game());
}

void QuestButton::open() {
    screen_registry::open(*host, "quests");
}
