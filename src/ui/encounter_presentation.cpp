#include "ui/encounter_presentation.h"

EncounterPresentation::EncounterPresentation() : Control("EncounterPresentation") {
    set_mouse_filter(MouseFilter::Ignore);
    set_anchors_and_offsets_preset(LayoutPreset::FullRect);
}

void EncounterPresentation::step(double /*delta*/, const CombatState & /*combat*/, const Rect2 &rect,
                                 bool /*reduced*/, bool /*abbreviate*/) {
    arena_ = rect;
    ++steps_;
}

void EncounterPresentation::receive(const std::string & /*kind*/, const Dict & /*payload*/,
                                    const CombatState & /*combat*/) {}
