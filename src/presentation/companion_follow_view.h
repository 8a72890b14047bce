#pragma once
// The single oath companion that follows the hero. Until its art is packaged it paints nothing.
// The atlas battle view makes one and calls it from its cues, frame and draw pass.

class AtlasBattleView;

class CompanionFollowView {
public:
    void step(AtlasBattleView &view, double delta);
    void paint(AtlasBattleView &view);
};
