/*
 * Builds and runs a full-screen layer that lives as a named child of the ScreenHost; active is
 * just a search for that child. The constructor builds the labels, hides the host's visible
 * children and fills in the texts, in that order. From then on step drives the periodic refresh
 * and the hold timer, while touches on the layer or on its pad meet in _touch. A completed hold
 * calls leave, which removes the node; the exit notice then shows the hidden children again and
 * defers a new frame cap.
 */
#include "ui/power_saving_overlay.h"

#include "base/device.h"
#include "combat/combat_state.h"
#include "engine/canvas.h"
#include "engine/containers.h"
#include "engine/input.h"
#include "engine/tree.h"
#include "engine/widgets.h"
#include "game/content_db.h"
#include "game/game_state.h"
#include "ui/host_session.h"
#include "ui/host_widgets.h"
#include "ui/screen_host.h"
#include "ui/ui_kit.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <numbers>

namespace power_saving_overlay {

std::string clock_text(int hour, int minute) {
    char buffer[16];
    // Clamping keeps both fields at two digits, so the text fits the buffer whatever the device
    // reports: 9 and 5 give "09 : 05".
    std::snprintf(buffer, sizeof buffer, "%02d : %02d", std::clamp(hour, 0, 99), std::clamp(minute, 0, 99));
    return buffer;
}

std::string status_text(std::string_view in_battle, double age) {
    std::string out(in_battle);
    // One dot more each half second, back to none after three: age 1.7 gives floor(3.4) = 3 dots,
    // age 2.0 gives 4 mod 4 = 0.
    const int dots = int(std::fmod(std::floor(std::max(0.0, age) * 2.0), 4.0));
    for (int i = 0; i < dots; ++i)
        out += " .";
    return out;
}

int battery_percent(const Device *device) {
    if (!device)
        return -1;
    const int p = device->battery_percent();
    return p < 0 ? -1 : std::min(p, 100);
}

PowerSavingOverlay *enter(ScreenHost &host) {
    if (auto *up = dynamic_cast<PowerSavingOverlay *>(host.find_child(NODE_NAME)))
        return up;
    auto *overlay = host.add(std::make_unique<PowerSavingOverlay>(host));
    // Comes after the add, because the cap depends on active, which finds the overlay only once it
    // is a child of the host.
    host.session()._apply_frame_cap();
    return overlay;
}

void leave(ScreenHost &host) {
    Node *overlay = host.find_child(NODE_NAME);
    if (!overlay)
        return;
    // Out of the tree first: leaving it restores the world and asks for the frame cap again.
    std::unique_ptr<Node> gone = host.remove_child(overlay);
    // The call may come from the overlay's own step, so the node must outlive this function; the
    // tree frees it later. Without a tree it is destroyed on return.
    if (host.tree())
        host.tree()->free_later(std::move(gone));
}

bool active(const ScreenHost &host) {
    return host.find_child(NODE_NAME) != nullptr;
}

} // namespace power_saving_overlay

namespace {

// Lets touches pass through decoration, so that they reach the pad or the overlay behind it.
template <class T> T *ignore(T *c) {
    c->set_mouse_filter(MouseFilter::Ignore);
    return c;
}

// The hold ring: a grey circle, and the orange arc of the time held from the top, clockwise.
class HoldRing : public Control {
public:
    explicit HoldRing(const PowerSavingOverlay &overlay) : Control("PowerSavingRing"), overlay_(&overlay) {
        set_custom_minimum_size({64, 64});
        set_mouse_filter(MouseFilter::Ignore);
    }

protected:
    void draw(Canvas &canvas) override {
        const Vec2 c = size() * 0.5f;
        // The margin of 4 leaves room for half the stroke width: a 64 x 64 ring gets radius 28 and
        // its outer edge lies at 30.5.
        const float r = std::min(c.x, c.y) - 4.0f;
        constexpr float TAU = float(2.0 * std::numbers::pi);
        constexpr float TOP = float(-std::numbers::pi / 2.0);
        canvas.draw_arc(c, r, 0.0f, TAU, 49, Color(0.24f, 0.24f, 0.24f), 5.0f);
        const double progress = overlay_->hold_progress();
        // Half the hold (1.25 s of 2.5 s) sweeps half of TAU, from the top to the bottom. At zero
        // the arc is skipped.
        if (progress > 0.0)
            canvas.draw_arc(c, r, TOP, TOP + TAU * float(progress), 49, PowerSavingOverlay::ORANGE, 5.0f);
    }

private:
    const PowerSavingOverlay *overlay_;
};

} // namespace

// The pad hears touches as the overlay does and keeps them.
class PowerSavingTouch : public PanelContainer {
public:
    explicit PowerSavingTouch(PowerSavingOverlay &overlay)
        : PanelContainer("PowerSavingHoldPad"), overlay_(&overlay) {}

protected:
    // The pad stops touches before the overlay sees them, so it hands them to the same handler;
    // both share one hold state.
    bool input_event(const InputEvent &e) override { return overlay_->_touch(e); }

private:
    PowerSavingOverlay *overlay_;
};

PowerSavingOverlay::PowerSavingOverlay(ScreenHost &host_screen) : Control(NODE_NAME), host(&host_screen) {
    set_anchors_and_offsets_preset(LayoutPreset::FullRect);
    set_mouse_filter(MouseFilter::Stop);
    set_z_index(Z);
    set_process_mode(ProcessMode::Always);
    _build();
    // The host's other layers go before the first frame draws.
    _hide_world();
    // Needs the labels from _build. It gives them their texts before the first step.
    _refresh();
    set_process(true);
}

PowerSavingOverlay::~PowerSavingOverlay() {
    // Covers an overlay destroyed without an exit notice. After a normal exit the list is already
    // empty and this does nothing.
    _restore_world();
}

void PowerSavingOverlay::_build() {
    auto *black = ignore(make_child<ColorRect>("Black", BLACK));
    black->set_anchors_and_offsets_preset(LayoutPreset::FullRect);

    auto battery = widgets::label(host->kit(), "", 20, Color::bytes(0x4f, 0xd1, 0x6a), "body");
    battery->set_name("PowerSavingBattery");
    battery->set_horizontal_alignment(TextAlign::Right);
    battery->set_autowrap(TextWrap::None);
    battery->set_anchors(Sides(1, 0, 1, 0));
    // Both side anchors sit on the right edge, so the offsets make a box 136 wide that ends 24
    // short of that edge.
    battery->set_offsets(Sides(-160, 56, -24, 84));
    _battery = ignore(add(std::move(battery)));

    auto *info = ignore(make_child<VBoxContainer>("PowerSavingInfo"));
    info->add_theme_constant_override("separation", 6);
    info->set_anchors(Sides(0, 0.24f, 1, 0.24f));
    info->set_offsets(Sides(24, 0, -24, 0));
    // The parent takes ownership of the label; the pointer handed back, which the members keep, is
    // only borrowed.
    auto centred = [&](Control &parent, std::unique_ptr<Label> label, const char *name) {
        label->set_name(name);
        label->set_horizontal_alignment(TextAlign::Center);
        return ignore(parent.add(std::move(label)));
    };
    _clock = centred(*info, widgets::label(host->kit(), "", 112, TEXT, "heading"), "PowerSavingClock");
    _clock->set_autowrap(TextWrap::None);
    _stage = centred(*info, widgets::label(host->kit(), "", 20, DIM, "body"), "PowerSavingStage");
    _area = centred(*info, widgets::label(host->kit(), "", 26, TEXT, "body"), "PowerSavingArea");
    ignore(info->make_child<Control>("PowerSavingSpacer"))->set_custom_minimum_size({0, 36});
    _status =
        centred(*info, widgets::label(host->kit(), "In battle", 24, ORANGE, "body"), "PowerSavingStatus");

    auto *wake = ignore(make_child<VBoxContainer>("PowerSavingWake"));
    wake->add_theme_constant_override("separation", 14);
    wake->set_anchors(Sides(0, 0.72f, 1, 0.72f));
    wake->set_offsets(Sides(0, 0, 0, 0));
    centred(*wake, widgets::label(host->kit(), "Power saving", 24, DIM, "body"), "PowerSavingCaption");
    auto *pad = wake->add(std::make_unique<PowerSavingTouch>(*this));
    // Unlike the decoration around it, the pad takes touches itself. Its children ignore them, so
    // a finger on the ring or the hint still counts as on the pad.
    pad->set_mouse_filter(MouseFilter::Stop);
    pad->set_custom_minimum_size({300, 150});
    pad->set_h_size_flags({Place::Center, false});
    pad->add_theme_stylebox_override(
        "panel", ui_kit::flat(Color(0.11f, 0.11f, 0.11f), Color(0.2f, 0.2f, 0.2f), 4, 10));
    auto *center = ignore(pad->make_child<CenterContainer>("PowerSavingPadCenter"));
    auto *column = ignore(center->make_child<VBoxContainer>("PowerSavingPadColumn"));
    column->add_theme_constant_override("separation", 6);
    auto *ring = column->add(std::make_unique<HoldRing>(*this));
    ring->set_h_size_flags({Place::Center, false});
    _ring = ring;
    centred(*column, widgets::label(host->kit(), "Hold to wake", 22, Color::bytes(0x8d, 0x8a, 0x84), "body"),
            "PowerSavingHoldHint")
        ->set_autowrap(TextWrap::None);
}

void PowerSavingOverlay::_hide_world() {
    for (int i = 0; i < host->child_count(); ++i) {
        auto *item = dynamic_cast<CanvasItem *>(host->child(i));
        // Children that were already invisible are not recorded, so restoring never shows
        // something that was hidden for another reason.
        if (!item || item == this || !item->is_visible())
            continue;
        item->set_visible(false);
        _hidden.emplace_back(item);
    }
}

void PowerSavingOverlay::_restore_world() {
    for (NodeRef &ref : _hidden)
        if (auto *item = ref.as<CanvasItem>())
            item->set_visible(true);
    // Clearing makes a second call harmless; both the exit notice and the destructor make one.
    _hidden.clear();
}

size_t PowerSavingOverlay::hidden_count() const {
    return size_t(std::count_if(_hidden.begin(), _hidden.end(), [](const NodeRef &r) { return r.get(); }));
}

void PowerSavingOverlay::notification(Notice notice) {
    Control::notification(notice);
    if (notice != Notice::Exited)
        return;
    _restore_world();
    // Deferred so that the cap is worked out after the removal is finished, when active no longer
    // finds the overlay. The host is held by NodeRef because it may be gone by then.
    if (Tree *t = host->tree())
        t->defer(host, [screen = NodeRef(host)] {
            if (auto *h = screen.as<ScreenHost>())
                h->session()._apply_frame_cap();
        });
}

void PowerSavingOverlay::_refresh() {
    const TimeOfDay now =
        host->session().device() ? host->session().device()->local_time_of_day() : TimeOfDay{};
    _clock->set_text(power_saving_overlay::clock_text(now.hour, now.minute));
    // With no game or an empty state the stage and area labels keep the text they had.
    if (const GameState *game = host->session().game(); game && !game->state().empty()) {
        int64_t stage = game->combat().stage;
        // The fight's stage comes first, then the selected one, then 1: a combat stage of 0 with
        // 12 selected shows "STAGE 12".
        if (stage <= 0)
            stage = json::whole(game->state(), "selected_stage", 0);
        if (stage <= 0)
            stage = 1;
        _stage->set_text("STAGE " + std::to_string(stage));
        std::string area;
        // The lookup takes an int, so a larger stage shows its number with an empty name instead
        // of being narrowed to a wrong row.
        if (host->session().db() && stage <= std::numeric_limits<int>::max()) {
            const StageRecord row = host->session().db()->stage(int(stage));
            area = json::text(*row, "name_en");
        }
        _area->set_text(area);
    }
    const int battery = power_saving_overlay::battery_percent(host->session().device());
    _battery->set_visible(battery >= 0);
    _battery->set_text(battery >= 0 ? std::to_string(battery) + "%" : "");
}

void PowerSavingOverlay::step(double dt) {
    // A negative or non-finite frame time counts as zero, so it can neither run the timers back
    // nor poison their sums.
    const double frame = std::isfinite(dt) ? std::max(0.0, dt) : 0.0;
    _age += frame;
    _beat += frame;
    if (_beat >= 1.0) {
        // Restarts from zero instead of keeping the remainder, so a single 3 s frame causes one
        // refresh, not three.
        _beat = 0.0;
        _refresh();
    }
    _status->set_text(power_saving_overlay::status_text("In battle", _age));
    if (!_holding)
        return;
    _hold += frame;
    _ring->queue_redraw();
    // With even frames at 15 per second the 38th frame ends the hold, at about 2.53 s.
    if (_hold >= HOLD_SECONDS) {
        _holding = false;
        // Must stay the last step: the overlay is out of the tree after this call.
        power_saving_overlay::leave(*host);
    }
}

void PowerSavingOverlay::press() {
    _holding = true;
}

void PowerSavingOverlay::release() {
    _holding = false;
    _hold = 0.0;
    // step redraws the ring only during a hold, so the emptied ring has to be asked for here.
    _ring->queue_redraw();
}

double PowerSavingOverlay::hold_progress() const {
    // The last frame can overshoot, as 2.53 s does, so the share is capped at 1.
    return std::clamp(_hold / HOLD_SECONDS, 0.0, 1.0);
}

bool PowerSavingOverlay::_touch(const InputEvent &e) {
    if (e.kind != InputKind::Pointer || e.hover)
        return false;
    if (e.phase == PointerPhase::Down)
        press();
    else if (e.phase == PointerPhase::Up || e.phase == PointerPhase::Cancel)
        release();
    return true;
}

bool PowerSavingOverlay::input_event(const InputEvent &e) {
    return _touch(e);
}
