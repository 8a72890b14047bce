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
    if (connecting)
        _band->set_status(CONNECTING);
    else if (progress >= 0 && !warm_text.empty())
        _band->set_status(warm_text);
    else
        _band->set_status(PREPARING);
    _band->set_tip_visible(true);

    const double v = _band->value();
    if (release) {
        const double next = std::min(1.0, v + RELEASE_SPEED * std::max(0.0, dt));
        _band->set_value(next);
        if (next >= 1.0)
            dismiss();
        return;
    }
    if (progress >= 0) {
        if (_warm_from < 0)
            _warm_from = v;
        const double blend = _warm_from + (WARM_TO - _warm_from) * std::clamp(progress, 0.0, 1.0);
        _band->set_value(std::max(v, blend));
    } else if (v < CREEP_TO) {
        _band->set_value(std::min(CREEP_TO, v + CREEP_SPEED * std::max(0.0, dt)));
    }
}
