#pragma once
// The poison skill's contact effect: a cast binds its target, the hit marks the contact.
// Until its art is packaged it takes no cast.
// The atlas battle view makes one and calls it from its cues, frame and draw pass.

#include "base/json.h"

class AtlasBattleView;

class PoisonContactView {
public:
    bool ready = false;

    void clear();
    bool accept(AtlasBattleView &view, const Dict &payload);
    void draw(AtlasBattleView &view);
    void prune(double clock);
    void hit(AtlasBattleView &view, const Dict &payload);
};
