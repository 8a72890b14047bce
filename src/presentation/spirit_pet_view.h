#pragma once
// The bound lanterns' pets near the hero. Until their art is packaged they paint nothing.
// The atlas battle view makes one and calls it from its cues, frame and draw pass.

#include "base/json.h"

class AtlasBattleView;
struct HitEvent;

class SpiritPetView {
public:
    void clear_attempt();
    void clear_visuals();
    void step(AtlasBattleView &view, double delta);
    void hit(AtlasBattleView &view, const HitEvent &hit);
    void paint(AtlasBattleView &view);
};
