/*
 * Each frame, Lift compares the raise its field calls for with the one it has applied, and moves
 * the host's overlay layer when they differ. The pure functions keyboard_view and wanted do the
 * arithmetic, while lifted_ remembers the applied raise.
 */
#include "ui/keyboard_lift.h"

#include "engine/platform.h"
#include "engine/text_field.h"
#include "engine/tree.h"
#include "ui/host_modals.h"
#include "ui/screen_host.h"

#include <algorithm>
#include <cmath>

namespace keyboard_lift {

namespace {

// Half a view unit: what rounding may leave between two placements of the same lift.
constexpr float SAME = 0.5f;

} // namespace

// Example: a keyboard of 600 pixels in a window 2400 pixels high, with a view 800 high, gives 200.
float keyboard_view(int keyboard_px, float view_height, int window_px_height) {
    if (keyboard_px <= 0)
        return 0.0f;
    return float(keyboard_px) * view_height / float(std::max(1, window_px_height));
}

float wanted(float kb, float view_height, float frame_top, float frame_bottom) {
    if (kb <= 0.0f)
        return 0.0f;
    // Example: kb 200 in a view of 800 with a frame from 150 to 700 needs 700 + 12 - 600 = 112,
    // under the ceiling of 150 - 8 = 142.
    const float need = frame_bottom + GAP - (view_height - kb);
    return std::clamp(need, 0.0f, std::max(0.0f, frame_top - TOP_MIN));
}

Lift::Lift(ScreenHost &host, TextField &field) : Node(NAME), host_(&host), field_(&field) {
    set_process(true);
}

void Lift::process(double) {
    auto *host = host_.as<ScreenHost>();
    auto *field = field_.as<TextField>();
    Tree *t = tree();
    if (!host || !field || !t)
        return;
    Control *layer = host->modals().overlay();
    Control *frame = host->modals().modal_panel();
    if (!layer || !frame)
        return;
    const Platform &platform = t->platform();
    const float view_height = platform.view_size().y;
    const float kb =
        field->has_focus() ? keyboard_view(keyboard_px(t), view_height, platform.pixel_size().y) : 0.0f;
    float want = 0.0f;
    if (kb > 0.0f) {
        const Rect2 at = frame->global_rect();
        // The measured frame already includes the current lift; adding it back gives the resting
        // edges, without which the result would feed on itself every frame.
        want = wanted(kb, view_height, at.position.y + lifted_, at.position.y + at.size.y + lifted_);
    }
    // The second test notices a layer that something else has moved, and puts the lift back.
    if (std::abs(want - lifted_) < SAME && std::abs(layer->position().y + lifted_) < SAME)
        return;
    lifted_ = want;
    layer->set_position({layer->position().x, -lifted_});
}

void Lift::notification(Notice notice) {
    Node::notification(notice);
    if (notice != Notice::Exiting || lifted_ == 0.0f)
        return;
    // The next window opens where windows stand.
    if (auto *host = host_.as<ScreenHost>())
        if (Control *layer = host->modals().overlay())
            layer->set_position({layer->position().x, 0.0f});
    lifted_ = 0.0f;
}

Lift &attach(ScreenHost &host, TextField &field) {
    return *field.make_child<Lift>(host, field);
}

} // namespace keyboard_lift
