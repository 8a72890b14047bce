#pragma once
// The encounter presentation: the banners, veil and gain feed drawn over the arena, a child of the
// main screen that covers it whole. The frame loop tells it every frame where the arena is, where
// the field gauge stands and where the HUD ends, then steps it. So far it only keeps what it is
// told; its banners arrive with the battle HUD.

#include "base/json.h"
#include "combat/combat_state.h"
#include "engine/control.h"

#include <string>

class EncounterPresentation : public Control {
public:
    EncounterPresentation();

    // The field progress gauge in the host's units (empty: none shown).
    Rect2 field_gauge_rect;
    // Its gain feed starts at least 6 scaled units below this line.
    float hud_floor = 0.0f;
    // The veil covers the whole screen, or only down to the arena's bottom.
    bool full_screen = false;

    void step(double delta, const CombatState &combat, const Rect2 &rect, bool reduced, bool abbreviate);
    virtual void receive(const std::string &kind, const Dict &payload, const CombatState &combat);

    // The arena of the last step, in the host's units.
    const Rect2 &arena() const { return arena_; }
    int steps() const { return steps_; }

private:
    Rect2 arena_;
    int steps_ = 0;
};
