#pragma once
// Tiled ambient sprite rows of a region (spores drifting over the mire, say): each row repeats one
// small animated sprite every `spacing` world units across the visible world at its height, drifting
// sideways on the layer's own clock. A region without a row whose sheet loaded shows none.
// The atlas battle view makes one, loads it once it holds the document (from the screens' content
// set) and calls it from its frame and draw pass.

#include "engine/geometry.h"
#include "engine/texture.h"
#include "presentation/battle_layer_documents.h"

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class AtlasBattleView;
class ResourceCache;

class RegionAmbientFx {
public:
    // Longest frame the clock counts.
    static constexpr double MAX_STEP = 0.1;
    // A row never lays more sprites than this in one pass, however narrow its spacing.
    static constexpr int MAX_SPRITES_PER_ROW = 256;

    // Takes the document and reads the rows' sheets once.
    void load(ResourceCache *files, const std::optional<battle_layer_documents::RegionAmbient> &doc);
    void advance(double delta);
    bool active(std::string_view region_id) const;
    void draw(AtlasBattleView &view, std::string_view region_id);

    // A row whose sheet loaded: its frames side by side, `cell` each.
    struct Row {
        battle_layer_documents::AmbientRow doc;
        TextureRef sheet;
    };
    // One sprite of a row as a pass lays it: where, in world units, and which frame.
    struct Sprite {
        Rect2 dest;
        int frame = 0;
    };
    // The sprites of a row across the world span [left, right] at `age`, the ground moved by `lane`.
    static std::vector<Sprite> lay(const battle_layer_documents::AmbientRow &row, double age, double left,
                                   double right, double lane);

    // What tests read.
    double age() const { return age_; }
    const std::vector<Row> *rows(std::string_view region_id) const;

private:
    bool loaded_ = false;
    std::map<std::string, std::vector<Row>, std::less<>> rows_;
    double age_ = 0.0;
};
