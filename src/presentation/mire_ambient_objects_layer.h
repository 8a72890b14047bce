#pragma once
// The mire's ambient objects: animated objects standing in the second region's painted scene on the
// stages its file lists, in field and boss fights, behind the battle view's own drawing. The atlas
// battle view makes it at start-up, named "MireAmbientObjects", binds it and advances it every
// frame. It shares the belfry layer's common part (belfry_ambient_layer.h).

#include "presentation/belfry_ambient_layer.h"

class MireAmbientObjectsLayer : public AmbientSceneLayer {
public:
    static constexpr const char *PATH = ambient_scene_documents::MIRE_OBJECTS;
    static constexpr const char *REGION = "region_02";
    static constexpr double TICK_FPS = ambient_scene_documents::MIRE_TICK_FPS;

    MireAmbientObjectsLayer();
    void bind(AtlasBattleView &view) override;
    void advance(double delta) override;

    // What tests read.
    bool loaded() const { return !objects_.empty(); }
    const std::vector<ambient_scene::SceneObject> &objects() const { return objects_; }
    // Whether the layer applies to what the view shows now.
    bool applies() const;
    // Objects drawn in the last picture, by id, once per tile.
    const std::vector<std::string> &objects_drawn() const { return objects_drawn_; }

private:
    void paint(Canvas &canvas) override;

    std::vector<ambient_scene::SceneObject> objects_;
    std::vector<int64_t> stages_;
    std::string scene_;
    std::string scene_sha_;
    double fps_ = TICK_FPS;
    std::vector<std::string> objects_drawn_;
};
