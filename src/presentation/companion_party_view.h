#pragma once
// The joined companions on the hero's line and their thrown shots. Until its configuration and
// art are packaged it is not ready.
// The atlas battle view makes one and calls it from its cues, frame and draw pass.

class AtlasBattleView;

class CompanionPartyView {
public:
    bool ready = false;

    void step(AtlasBattleView &view, double delta);
    void paint(AtlasBattleView &view);
    void paint_shots(AtlasBattleView &view);
};
