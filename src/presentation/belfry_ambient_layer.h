#pragma once
// The belfry's ambient layer behind the battle view: lanterns and props of the first region's
// scene, following the view's cached background. The atlas battle view makes it at start-up,
// named "BelfryAmbient", and advances it each frame. Until its document and texture are packaged
// it stays empty.

#include "engine/control.h"

class AtlasBattleView;

class BelfryAmbientLayer : public Control {
public:
    BelfryAmbientLayer();
    // Keeps a weak reference to the view and shows behind it, ignoring input.
    void bind(AtlasBattleView &view);
    void advance(double delta);
    bool bound() const { return view_.alive(); }

private:
    NodeRef view_;
};
