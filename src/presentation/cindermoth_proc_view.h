#pragma once
// The cindermoth proc effect bound to the targets of positive hits, drawn in an overlay over
// the arena. Until its art is packaged it binds nothing.
// The atlas battle view makes one and calls it from its cues, frame and draw pass.

#include "base/json.h"

class AtlasBattleView;

class CindermothProcView {
public:
    void attach(AtlasBattleView &view);
    void clear_attempt();
    void clear_visuals();
    void step(AtlasBattleView &view);
    void hit(AtlasBattleView &view, const Dict &payload);
};
