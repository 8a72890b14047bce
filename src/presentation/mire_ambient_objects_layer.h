#pragma once
// The mire's ambient objects behind the battle view, on the second region's configured stages,
// following the view's cached background. The atlas battle view makes it at start-up, named
// "MireAmbientObjects", and advances it each frame. Until its document is packaged it stays empty.

#include "engine/control.h"

class AtlasBattleView;

class MireAmbientObjectsLayer : public Control {
public:
    MireAmbientObjectsLayer();
    // Keeps a weak reference to the view and shows behind it, ignoring input.
    void bind(AtlasBattleView &view);
    void advance(double delta);
    bool bound() const { return view_.alive(); }

private:
    NodeRef view_;
};
