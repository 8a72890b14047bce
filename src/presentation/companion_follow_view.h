#pragma once
// The single oath companion that follows the hero: it runs to catch up when the hero advances and
// stands still when the hero stops. The follow projection moves it; this view turns its world point
// into a sprite on the hero's ground line. It stands in for the party view while that one is not
// ready, and only shows.
//
// The atlas battle view owns one: `step` every frame, `paint` in its ground pass (under the world
// transform). `ready` is decided once, on the first step or paint.

#include "base/json.h"
#include "combat/point.h"
#include "companions/companion_follow.h"
#include "engine/geometry.h"
#include "engine/texture.h"

#include <optional>
#include <string>
#include <vector>

class AtlasBattleView;
class ResourceCache;

class CompanionFollowView {
public:
    static constexpr const char *PATH = "data/presentation/companion_follow_v01.json";
    // The run sheet is 4 by 2 cells of this side; the standing image is one cell.
    static constexpr int CELL = 92;
    static constexpr int RUN_COLUMNS = 4;
    static constexpr Vec2 RUN_SIZE{368.0f, 184.0f};
    static constexpr Vec2 STILL_SIZE{92.0f, 92.0f};

    struct Config {
        std::string run;
        std::string static_stop;
        double scale = 1.0;
        Vec2 pivot;
        companion_follow::Settings follow;
    };
    // The document's faults as short texts; a config only when there are none.
    static std::optional<Config> read_config(const Dict &doc, std::vector<std::string> &faults);
    // The sheet cell of a run frame (frame >= 0), in sheet pixels.
    static Rect2 run_cell(int frame);

    // Reads the document and both pictures once; later calls keep the answer.
    void load(ResourceCache *files);
    void step(AtlasBattleView &view, double delta);
    void paint(AtlasBattleView &view);

    bool ready = false;

    // What tests read.
    const std::optional<companion_follow::Record> &record() const { return record_; }
    Point hero_world() const { return hero_world_; }
    const std::vector<std::string> &faults() const { return faults_; }
    // The last painted square and source, in view world units and sheet pixels; whether it was the
    // standing image.
    struct Painted {
        Rect2 dest;
        Rect2 source;
        bool still = false;
    };
    const std::optional<Painted> &painted() const { return painted_; }

private:
    bool loaded_ = false;
    std::optional<Config> config_;
    std::vector<std::string> faults_;
    TextureRef run_;
    TextureRef still_;
    companion_follow::Projection projection_;
    std::optional<companion_follow::Record> record_;
    Point hero_world_;
    std::optional<Painted> painted_;
};
