#pragma once
// Tiled ambient sprite rows of a region. Until its document is packaged no region has any.
// The atlas battle view makes one and calls it from its cues, frame and draw pass.

#include <string_view>

class AtlasBattleView;

class RegionAmbientFx {
public:
    void advance(double delta);
    bool active(std::string_view region_id) const;
    void draw(AtlasBattleView &view, std::string_view region_id);
};
