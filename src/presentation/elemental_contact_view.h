#pragma once
// The contact effects of the two elemental chain skills: each target is bound with its own
// contact delay. Until its art is packaged it takes no cast.
// The atlas battle view makes one and calls it from its cues, frame and draw pass.

#include "base/json.h"

class AtlasBattleView;

class ElementalContactView {
public:
    bool ready = false;

    void clear();
    bool accept(AtlasBattleView &view, const Dict &payload);
    void draw(AtlasBattleView &view);
    void prune(double clock);
    void hit(AtlasBattleView &view, const Dict &payload);
};
