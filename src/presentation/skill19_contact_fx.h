#pragma once
// The sealstrike contact frames. Until its document and sheets are packaged it is not ready and
// the sealstrike takes the base cue.
// The atlas battle view makes one and calls it from its cues, frame and draw pass.

#include "engine/geometry.h"

class AtlasBattleView;

class Skill19ContactFx {
public:
    bool ready = false;
    // The frame drawn and whether it still shows.
    struct Painted {
        int frame = 0;
        bool visible = false;
    };

    Painted paint(AtlasBattleView &view, double age, bool low_effects, Vec2 point);
};
