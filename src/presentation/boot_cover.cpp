/*
 * Turns the host's fields into a status text and a bar value once per frame. `process` tries
 * release first, then warm-up progress, then a slow creep, and none of the three lowers the bar.
 * Both ways out, a full bar and an outside call, go through `dismiss`.
 */
#include "presentation/boot_cover.h"

#include "base/json.h"
#include "engine/tree.h"
#include "presentation/loading_backdrop.h"
#include "presentation/loading_band.h"

#include <algorithm>

BootCover::BootCover() : Control("BootCover") {
    set_anchors_and_offsets_preset(LayoutPreset::FullRect);
    set_mouse_filter(MouseFilter::Stop);
    set_z_index(Z);
    set_process_mode(ProcessMode::Always);
}

double BootCover::value() const {
    return _band ? _band->value() : 0.0;
}

void BootCover::dismiss() {
    // Keeps `process` from touching the band if another frame runs before the queued free happens.
    _done = true;
    if (tree())
        tree()->shared<LoadingHandoff>().value.reset();
    queue_free();
}

void BootCover::notification(Notice notice) {
    Control::notification(notice);
    if (notice == Notice::Ready)
        _build();
}

void BootCover::_build() {
    LoadingBackdrop::build(*this, true);
    _band = LoadingBand::build(*this, START, true);
    _band->set_status(connecting ? CONNECTING : PREPARING);
    set_process(true);
}

void BootCover::process(double dt) {
    if (_done || !_band)
        return;
    dt = std::max(0.0, dt);
    const std::string mode = gate_mode ? gate_mode() : std::string();
    const bool quiet_gate = mode.empty() || mode == "connecting";
    // Once the gate's card stands over the cover, the card does the talking.
    if (progress >= 0)
        _band->set_status(warm_text.empty() ? PREPARING : warm_text);
    else if (connecting)
        _band->set_status(quiet_gate && !release ? CONNECTING : "");
    else
        _band->set_status(PREPARING);
    _band->set_tip_visible(quiet_gate || progress >= 0);

    const double v = _band->value();
    if (release) {
        // The first cloud check may still be deciding which save wins: give it a little time.
        if (_check_waited < CHECK_WAIT && cloud_status && cloud_status() == "checking") {
            // The bar stands still during this wait, and only frames that find the check still
            // running count toward the limit.
            _check_waited = std::min(CHECK_WAIT, _check_waited + dt);
            return;
        }
        const double next = std::min(1.0, v + RELEASE_SPEED * dt);
        _band->set_value(next);
        if (next >= 0.999)
            dismiss();
        return;
    }
    if (progress >= 0) {
        // Taken once, so the warm-up continues from wherever the creep had brought the bar.
        if (_warm_from < 0)
            _warm_from = v;
        // Starting from 0.4, progress 0.5 gives 0.4 + 0.57 x 0.5 = 0.685. The maximum below holds
        // the bar if progress falls back.
        const double blend = _warm_from + (WARM_TO - _warm_from) * std::clamp(progress, 0.0, 1.0);
        _band->set_value(std::max(v, blend));
    } else if (v < CREEP_TO) {
        _band->set_value(std::min(CREEP_TO, v + CREEP_SPEED * dt));
    }
}
