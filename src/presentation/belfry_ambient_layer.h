#pragma once
// The region ambient layers: canvas layers behind the battle view's own drawing and above its scene
// backdrop that bring parts of a region's painted scene to life. Each copies the backdrop's
// placement (so it scrolls, tiles and mirrors with the scene), is cut by the view's arena clip and
// redraws only when its frame, its tick or its geometry changes: scrolling alone moves the recorded
// picture.
//
// The belfry layer serves the first region: animated patches over the scene, a swinging lantern and
// props on some stages. The atlas battle view makes it at start-up, named "BelfryAmbient", after
// loading its side-region profiles, binds it and advances it from its per-frame handler. The mire
// objects layer (mire_ambient_objects_layer.h) shares the common part below. Their documents are
// read and checked with the screens' content set (ambient_scene_documents.h); binding only loads
// the pictures their rows name.

#include "engine/control.h"
#include "engine/texture.h"
#include "presentation/ambient_scene_documents.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

class AtlasBattleView;
class ResourceCache;

namespace ambient_scene {

// One animated sprite standing in the scene: its prop or object row and the picture it loaded.
struct SceneObject : ambient_scene_documents::ObjectRow {
    TextureRef picture;
};
// The region profile the view shows now, as the layers read it.
struct Profile {
    std::string file;
    double foot_y = 166.0;
    bool mirror_repeat = false;
    std::string source_sha256;
};

// A packaged picture that loads and measures exactly `size`; none otherwise.
TextureRef exact_texture(ResourceCache &files, std::string_view path, Vec2 size);
// The objects of `rows` whose picture loads and measures its `atlas_size`, in file order; each row
// left out is logged with the document's `path`.
std::vector<SceneObject> load_objects(ResourceCache &files,
                                      const std::vector<ambient_scene_documents::ObjectRow> &rows,
                                      std::string_view path);
// floor(age × fps) modulo `count` when `count` is above 1, else 0.
int64_t cycle_frame(double age, double fps, int64_t count);
// floor(age × fps), or 0 for a rate that makes none.
double tick_of(double age, double fps);
// Where an object with frames of `cell` lands inside a scene tile.
Rect2 object_rect(Vec2 anchor, Vec2 pivot, double source_scale, Vec2 cell, double zoom, double top);
bool listed(const std::vector<int64_t> &stages, int64_t stage);

} // namespace ambient_scene

// The common part of both layers: the clock, following the backdrop, the arena clip, the tiling and
// the redraw rule.
class AmbientSceneLayer : public Control {
public:
    // Longest frame the clock counts.
    static constexpr double MAX_STEP = 0.1;

    explicit AmbientSceneLayer(std::string name);
    // Loads the atlases of the view's ambient documents (none while it has none), sets the layer up
    // and runs `advance(0)`; binding again starts over from the documents.
    virtual void bind(AtlasBattleView &view) = 0;
    virtual void advance(double delta) = 0;
    bool bound() const { return view_.alive(); }

    // What tests and the read-outs read.
    double age() const { return age_; }
    // Pictures recorded so far (scrolling must not add to them).
    int redraws() const { return redraws_; }
    const std::vector<double> &geometry() const { return geometry_; }
    // The view's arena clip in this layer's units while the view clips, else the layer's own rect.
    Rect2 clip_rect() const override;

protected:
    AtlasBattleView *view() const;
    // The profile of the region the view shows; none without one.
    std::optional<ambient_scene::Profile> profile() const;
    void set_up();
    // Counts the frame's seconds, capped, unless the app is in the background or combat paused.
    void run_clock(double delta);
    // Takes the backdrop's placement and asks the view to refresh its arena clip.
    void follow_backdrop();
    // Visibility, and a redraw when it flips or when `index` or `geometry` differ from the last.
    void settle(bool visible, double index, std::vector<double> geometry);
    // Draws `paint` once per scene tile under the view's tile transform, in scene space.
    void for_each_tile(Canvas &canvas, const ambient_scene::Profile &profile,
                       const std::function<void()> &paint);
    void draw_object(Canvas &canvas, const ambient_scene::SceneObject &object, int64_t frame, double zoom,
                     double top) const;
    void draw(Canvas &canvas) final;
    virtual void paint(Canvas &canvas) = 0;

    NodeRef view_;
    double age_ = 0.0;
    double last_index_ = -1.0;
    std::vector<double> geometry_;

private:
    int redraws_ = 0;
};

class BelfryAmbientLayer : public AmbientSceneLayer {
public:
    static constexpr const char *AMBIENT = ambient_scene_documents::BELFRY_PATCHES;
    static constexpr const char *LANTERN = ambient_scene_documents::BELFRY_LANTERN;
    static constexpr const char *OBJECTS = ambient_scene_documents::BELFRY_OBJECTS;
    static constexpr const char *REGION = "region_01";
    static constexpr Vec2 PATCH_ATLAS{2176.0f, 64.0f};
    static constexpr Vec2 PATCH_CELL{128.0f, 64.0f};
    static constexpr int PATCH_FRAMES = 17;
    // The first patch runs this many frames ahead of the others.
    static constexpr int FIRST_PATCH_LEAD = 8;
    static constexpr Vec2 LANTERN_ATLAS{1728.0f, 192.0f};
    static constexpr Vec2 LANTERN_CELL{192.0f, 192.0f};
    static constexpr Vec2 PROP_CELL = ambient_scene_documents::BELFRY_PROP_CELL;
    static constexpr double PROPS_FPS = ambient_scene_documents::BELFRY_PROPS_FPS;

    BelfryAmbientLayer();
    void bind(AtlasBattleView &view) override;
    void advance(double delta) override;

    // What tests read.
    bool loaded() const { return patches_ != nullptr; }
    bool lantern_loaded() const { return lantern_.has_value(); }
    const std::vector<ambient_scene::SceneObject> &props() const { return props_; }
    int64_t frame() const { return frame_; }
    // Props drawn in the last picture, by id, in drawing order (once per tile).
    const std::vector<std::string> &props_drawn() const { return props_drawn_; }

private:
    void paint(Canvas &canvas) override;
    bool active(const ambient_scene::Profile *profile) const;

    TextureRef patches_;
    std::string scene_;
    double fps_ = 0.0;
    int64_t frame_count_ = PATCH_FRAMES;
    double alpha_ = 1.0;
    double low_alpha_ = 1.0;
    std::vector<Rect2> source_rects_;
    std::optional<ambient_scene::SceneObject> lantern_;
    std::string lantern_scene_;
    std::vector<ambient_scene::SceneObject> props_;
    std::string props_scene_;
    std::string props_sha_;
    double props_fps_ = PROPS_FPS;
    int64_t frame_ = 0;
    std::vector<std::string> props_drawn_;
};
