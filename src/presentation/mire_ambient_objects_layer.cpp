/*
 * Places the objects listed in a scene document on the painted backdrop they belong to. bind loads
 * the objects and the conditions for showing them, advance runs the clock and passes the current
 * state to settle, and paint draws them tile by tile. Both advance and paint ask applies, so
 * nothing is drawn when one of its conditions fails.
 */
#include "presentation/mire_ambient_objects_layer.h"

#include "combat/combat_state.h"
#include "engine/canvas.h"
#include "engine/resources.h"
#include "presentation/atlas_battle_view.h"

MireAmbientObjectsLayer::MireAmbientObjectsLayer() : AmbientSceneLayer("MireAmbientObjects") {}

void MireAmbientObjectsLayer::bind(AtlasBattleView &view) {
    view_ = NodeRef(&view);
    set_up();
    // Emptied first, so a bind that finds no document leaves the layer switched off through
    // applies.
    objects_.clear();
    ResourceCache *files = view.packaged_files();
    const ambient_scene_documents::Set *docs = view.ambient_documents();
    if (const auto *doc = files && docs && docs->mire_objects ? &*docs->mire_objects : nullptr) {
        scene_ = doc->source_scene;
        scene_sha_ = doc->source_scene_sha256;
        stages_ = doc->stages;
        fps_ = doc->fps;
        objects_ = ambient_scene::load_objects(*files, doc->items, PATH);
    }
    advance(0.0);
}

bool MireAmbientObjectsLayer::applies() const {
    const AtlasBattleView *v = view();
    if (!v || objects_.empty() || v->_side_region != REGION)
        return false;
    if (!ambient_scene::listed(stages_, v->snapshot().stage))
        return false;
    // File and hash must both match the document's, so objects are not laid over a different
    // painting from the one they were placed on.
    const std::optional<ambient_scene::Profile> p = profile();
    if (!p || p->file != scene_ || p->source_sha256 != scene_sha_)
        return false;
    const CombatState *combat = v->world_combat();
    return combat && (combat->mode == FightMode::Field || combat->mode == FightMode::Boss);
}

void MireAmbientObjectsLayer::advance(double delta) {
    AtlasBattleView *v = view();
    if (!v)
        return;
    const bool on = applies();
    // While the layer is off, the clock is not run and the last tick is handed on.
    double tick = last_index_;
    std::vector<double> geometry;
    if (on) {
        run_clock(delta);
        follow_backdrop();
        tick = ambient_scene::tick_of(age_, fps_);
        const BattleSnapshot &snap = v->snapshot();
        geometry = {v->_side_ground_y,
                    v->_scene_zoom,
                    v->_scene_width,
                    double(v->visible_world_size().x),
                    double(v->visible_world_size().y),
                    double(snap.stage),
                    snap.low_effects ? 1.0 : 0.0};
    }
    settle(on, tick, std::move(geometry));
}

void MireAmbientObjectsLayer::paint(Canvas &canvas) {
    objects_drawn_.clear();
    const AtlasBattleView *v = view();
    const std::optional<ambient_scene::Profile> p = profile();
    if (!v || !is_visible() || !p || !applies())
        return;
    const double zoom = v->_scene_zoom;
    // The picture's foot line has to land on the ground: with the ground at 600, foot_y 300 and
    // zoom 1.5, the top is 150.
    const double top = v->_side_ground_y - p->foot_y * zoom;
    for_each_tile(canvas, *p, [&] {
        for (const ambient_scene::SceneObject &o : objects_) {
            draw_object(canvas, o, ambient_scene::cycle_frame(age_, o.fps, o.frame_count), zoom, top);
            objects_drawn_.push_back(o.id);
        }
    });
}
