/*
 * Draws animated patches, a lantern and props over a tiled battle backdrop. `bind` loads the
 * pictures and ends in `advance(0)`; after that `advance` runs the clock, copies the backdrop's
 * placement and hands a frame index and a list of numbers to `settle`, which asks for a redraw
 * only when one of them changed. `paint` reads its inputs afresh, so a new input to the picture
 * needs a place in that list to show promptly. Without the patch atlas the whole layer stays off,
 * while a missing lantern or prop picture drops just that sprite.
 */
#include "presentation/belfry_ambient_layer.h"

#include "base/files.h"
#include "base/log.h"
#include "combat/combat_state.h"
#include "engine/canvas.h"
#include "engine/resources.h"
#include "presentation/atlas_battle_view.h"
#include "ui/host_session.h"
#include "ui/screen_host.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr const char *BELFRY_AMBIENT_LAYER_LOG = "MORVANE_AMBIENT";

} // namespace

namespace ambient_scene {

// Each failure gives the same null, so callers test only the pointer. The size must match exactly
// because frames are cut out at fixed cell offsets, which would land on the wrong pixels in
// another picture.
TextureRef exact_texture(ResourceCache &files, std::string_view path, Vec2 size) {
    if (path.empty() || !path_ok(path) || !files.exists(path))
        return nullptr;
    TextureRef texture = files.texture(path);
    if (!texture || texture->size() != size)
        return nullptr;
    return texture;
}

std::vector<SceneObject> load_objects(ResourceCache &files,
                                      const std::vector<ambient_scene_documents::ObjectRow> &rows,
                                      std::string_view path) {
    std::vector<SceneObject> out;
    for (size_t i = 0; i < rows.size(); ++i) {
        const ambient_scene_documents::ObjectRow &row = rows[i];
        TextureRef picture = exact_texture(files, row.texture, row.atlas_size);
        if (!picture) {
            // The index is the row's place in the document; places in the result shift once a row
            // is skipped.
            log_line::warn(BELFRY_AMBIENT_LAYER_LOG,
                           std::string(path) + " items[" + std::to_string(i) +
                               "] skipped: texture is missing, did not load or does not measure atlas_size");
            continue;
        }
        out.push_back(SceneObject{row, std::move(picture)});
    }
    return out;
}

int64_t cycle_frame(double age, double fps, int64_t count) {
    if (count <= 1)
        return 0;
    const double t = tick_of(age, fps);
    // At age 2.5, 8 fps and 17 frames the tick is 20, which gives frame 3.
    return int64_t(std::fmod(t, double(count)));
}

double tick_of(double age, double fps) {
    const double t = std::floor(age * fps);
    // NaN, infinite and negative ticks become 0. The cap lies below 2^53, so whole ticks stay
    // exact in a double and fit an int64_t.
    return std::isfinite(t) && t > 0.0 ? std::min(t, 9e15) : 0.0;
}

Rect2 object_rect(Vec2 anchor, Vec2 pivot, double source_scale, Vec2 cell, double zoom, double top) {
    // The pivot is in picture pixels, so it is scaled before it is taken from the anchor; `top` is
    // already zoomed and is added last. Anchor (100, 150), pivot (32, 64), source scale 0.5, zoom
    // 2 and top 10 give the corner (168, 246).
    const Vec2 corner = (anchor - pivot * float(source_scale)) * float(zoom) + Vec2(0.0f, float(top));
    return Rect2(corner, cell * float(source_scale * zoom));
}

bool listed(const std::vector<int64_t> &stages, int64_t stage) {
    return std::find(stages.begin(), stages.end(), stage) != stages.end();
}

} // namespace ambient_scene

AmbientSceneLayer::AmbientSceneLayer(std::string name) : Control(std::move(name)) {
    set_mouse_filter(MouseFilter::Ignore);
}

AtlasBattleView *AmbientSceneLayer::view() const {
    return view_.as<AtlasBattleView>();
}

std::optional<ambient_scene::Profile> AmbientSceneLayer::profile() const {
    const AtlasBattleView *v = view();
    if (!v)
        return std::nullopt;
    // The region's profile as the view read and checked it at start-up.
    const auto &profiles = v->region_profiles();
    // Looked up by the current region on each call, so a change of region needs no new `bind`.
    auto it = profiles.find(v->_side_region);
    if (it == profiles.end())
        return std::nullopt;
    ambient_scene::Profile p;
    p.file = it->second.file;
    p.foot_y = it->second.foot_y;
    p.mirror_repeat = it->second.mirror_repeat;
    p.source_sha256 = it->second.source_sha256;
    return p;
}

void AmbientSceneLayer::set_up() {
    set_mouse_filter(MouseFilter::Ignore);
    set_filter(FilterMode::Nearest);
    set_draw_behind_parent(true);
}

Rect2 AmbientSceneLayer::clip_rect() const {
    const AtlasBattleView *v = view();
    const Vec2 s = scale();
    if (!v || !v->clip_active() || s.x == 0.0f || s.y == 0.0f)
        return Control::clip_rect();
    const Rect2 &bounds = v->arena_bounds();
    // Undoes the layer's own placement: with scale 2 and position (-100, 0), bounds at (0, 0)
    // sized 400 x 200 become (50, 0) sized 200 x 100. The zero scales turned away above would
    // divide by zero here.
    const Vec2 inverse(1.0f / s.x, 1.0f / s.y);
    return Rect2((bounds.position - position()) * inverse, bounds.size * inverse);
}

void AmbientSceneLayer::run_clock(double delta) {
    const AtlasBattleView *v = view();
    if (!v)
        return;
    // The host holding the view stands the clocks still while the app is in the background.
    if (const ScreenHost *host = v->host_screen(); host && host->session().suspended())
        return;
    if (const CombatState *combat = v->world_combat(); combat && combat->paused)
        return;
    // A stall of 2 s moves the animation by only 0.1 s, and a negative or NaN delta leaves the age
    // alone.
    if (std::isfinite(delta) && delta > 0.0)
        age_ += std::min(delta, MAX_STEP);
}

void AmbientSceneLayer::follow_backdrop() {
    AtlasBattleView *v = view();
    if (!v)
        return;
    if (const CachedBackdrop *backdrop = v->backdrop()) {
        set_scale(backdrop->scale());
        set_position(backdrop->position());
        set_size(backdrop->size());
    }
    v->_update_foreground_clip();
    set_clip_children(v->clip_active());
}

void AmbientSceneLayer::settle(bool visible, double index, std::vector<double> geometry) {
    if (visible != is_visible()) {
        set_visible(visible);
        queue_redraw();
    }
    // While hidden, the stored index and geometry keep their last visible values; coming back
    // redraws through the visibility flip above, whether or not they differ.
    if (!visible)
        return;
    if (index != last_index_ || geometry != geometry_) {
        last_index_ = index;
        geometry_ = std::move(geometry);
        queue_redraw();
    }
}

void AmbientSceneLayer::for_each_tile(Canvas &canvas, const ambient_scene::Profile &profile,
                                      const std::function<void()> &paint) {
    const AtlasBattleView *v = view();
    const double width = v ? v->_scene_width : 0.0;
    if (!v || !(width > 0.0) || !std::isfinite(width))
        return;
    // A width of 480 and a visible width of 1280 give ceil(2.67) + 2 = 5, so tiles -1 to 5 are
    // drawn and leave spare ones past the visible width. The 4096 bounds the loop when the width
    // is tiny.
    const int last = int(std::min(4096.0, std::ceil(double(v->visible_world_size().x) / width))) + 2;
    for (int i = -1; i <= last; ++i) {
        AtlasBattleView::_scene_tile_transform(canvas, i, width, profile.mirror_repeat);
        paint();
    }
    canvas.reset_transform();
}

void AmbientSceneLayer::draw_object(Canvas &canvas, const ambient_scene::SceneObject &object, int64_t frame,
                                    double zoom, double top) const {
    const Rect2 dest =
        ambient_scene::object_rect(object.anchor, object.pivot, object.source_scale, object.cell, zoom, top);
    // Frames lie side by side in one row: frame 3 of a 192 wide cell starts at x 576.
    canvas.draw_texture_region(object.picture, dest,
                               Rect2(float(frame) * object.cell.x, 0.0f, object.cell.x, object.cell.y));
}

void AmbientSceneLayer::draw(Canvas &canvas) {
    ++redraws_;
    paint(canvas);
}

BelfryAmbientLayer::BelfryAmbientLayer() : AmbientSceneLayer("BelfryAmbient") {}

void BelfryAmbientLayer::bind(AtlasBattleView &view) {
    view_ = NodeRef(&view);
    set_up();
    // Everything loaded is dropped first, so a second bind whose documents or pictures are absent
    // keeps nothing from the earlier one.
    patches_ = nullptr;
    source_rects_.clear();
    lantern_.reset();
    props_.clear();
    ResourceCache *files = view.packaged_files();
    const ambient_scene_documents::Set *docs = view.ambient_documents();
    const auto *main = files && docs && docs->belfry_patches ? &*docs->belfry_patches : nullptr;
    if (main)
        patches_ = ambient_scene::exact_texture(*files, main->texture, PATCH_ATLAS);
    if (main && !patches_)
        log_line::warn(BELFRY_AMBIENT_LAYER_LOG, std::string(AMBIENT) +
                                                     ": the patch atlas must measure 2176 x 64; the belfry "
                                                     "layer stays off");
    // A loaded patch atlas implies that `files` and `docs` are set, which the code below relies on
    // without testing them again.
    if (patches_) {
        scene_ = main->scene;
        fps_ = main->fps;
        frame_count_ = main->frame_count;
        alpha_ = main->alpha;
        low_alpha_ = main->low_alpha.value_or(main->alpha);
        source_rects_ = main->source_rects;
        if (const auto &lantern = docs->belfry_lantern) {
            ambient_scene::SceneObject o;
            // Copies only the placement part that the lantern shares with object rows; the id,
            // picture and cell are filled in by hand.
            static_cast<ambient_scene_documents::SpritePlacement &>(o) = *lantern;
            o.id = "lantern";
            o.picture = ambient_scene::exact_texture(*files, lantern->texture, LANTERN_ATLAS);
            if (o.picture) {
                o.cell = LANTERN_CELL;
                lantern_ = std::move(o);
                lantern_scene_ = lantern->source_scene;
            } else {
                log_line::warn(BELFRY_AMBIENT_LAYER_LOG,
                               std::string(LANTERN) + ": the lantern atlas must measure 1728 x 192");
            }
        }
        if (const auto &objects = docs->belfry_objects) {
            props_fps_ = objects->fps;
            props_scene_ = objects->source_scene;
            props_sha_ = objects->source_scene_sha256;
            props_ = ambient_scene::load_objects(*files, objects->items, OBJECTS);
        }
    }
    advance(0.0);
}

bool BelfryAmbientLayer::active(const ambient_scene::Profile *profile) const {
    const AtlasBattleView *v = view();
    // The region alone is not enough: the patch rectangles are measured in one scene picture and
    // would land in the wrong places on another.
    return v && profile && v->_side_region == REGION && profile->file == scene_;
}

void BelfryAmbientLayer::advance(double delta) {
    AtlasBattleView *v = view();
    if (!v || !patches_)
        return;
    const std::optional<ambient_scene::Profile> p = profile();
    const bool on = active(p ? &*p : nullptr);
    // While inactive the clock rests too, so the animation resumes at the age where it left off.
    if (on) {
        run_clock(delta);
        follow_backdrop();
        frame_ = ambient_scene::cycle_frame(age_, fps_, frame_count_);
    }
    const BattleSnapshot &snap = v->snapshot();
    std::vector<double> geometry;
    // The props' tick stands beside the patch frame because their rates can differ: after 0.5 s, 8
    // fps makes frame 4 and 12 fps makes tick 6. When off, the list stays empty and `settle`
    // ignores it.
    if (on)
        geometry = {v->_side_ground_y, v->_scene_zoom, v->_scene_width, double(v->visible_world_size().x),
                    double(v->visible_world_size().y), snap.low_effects ? 1.0 : 0.0,
                    ambient_scene::tick_of(age_, props_fps_), double(snap.stage),
                    // The props stand only in some fights: a change of fight redraws them.
                    v->world_combat() ? double(int(v->world_combat()->mode)) : -1.0};
    settle(on, double(frame_), std::move(geometry));
}

void BelfryAmbientLayer::paint(Canvas &canvas) {
    // Cleared before the early return, so a picture that draws nothing also reports no props.
    props_drawn_.clear();
    const AtlasBattleView *v = view();
    const std::optional<ambient_scene::Profile> p = profile();
    if (!v || !patches_ || !is_visible() || last_index_ < 0.0 || !p || p->file != scene_)
        return;
    const double zoom = v->_scene_zoom;
    // Puts the scene's foot line on the view's ground: with ground 500, foot 166 and zoom 2 the
    // top is 168, and 168 + 166 x 2 is 500 again.
    const double top = v->_side_ground_y - p->foot_y * zoom;
    const BattleSnapshot &snap = v->snapshot();
    const float alpha = float(snap.low_effects ? low_alpha_ : alpha_);
    const Color patch_tint(1.0f, 1.0f, 1.0f, alpha);
    const bool lantern = lantern_ && lantern_scene_ == p->file;
    const int64_t lantern_frame =
        lantern ? ambient_scene::cycle_frame(age_, lantern_->fps, lantern_->frame_count) : 0;
    const CombatState *combat = v->world_combat();
    const bool fight = combat && (combat->mode == FightMode::Field || combat->mode == FightMode::Boss);
    // The hash must match as well as the file name, so a scene picture changed under the same name
    // loses its props instead of showing them misplaced.
    const bool props_here = fight && p->file == props_scene_ && p->source_sha256 == props_sha_;
    for_each_tile(canvas, *p, [&] {
        for (size_t k = 0; k < source_rects_.size(); ++k) {
            const Rect2 &r = source_rects_[k];
            // With `frame_` at 12 the first patch shows (12 + 8) % 17 = 3 and the others 12.
            // Adding the count before the second modulo keeps a negative frame in range.
            const int64_t atlas_frame =
                ((k == 0 ? frame_ + FIRST_PATCH_LEAD : frame_) % PATCH_FRAMES + PATCH_FRAMES) % PATCH_FRAMES;
            const Rect2 dest(float(r.position.x * zoom), float(top + r.position.y * zoom),
                             float(r.size.x * zoom), float(r.size.y * zoom));
            canvas.draw_texture_region(
                patches_, dest, Rect2(PATCH_CELL.x * float(atlas_frame), 0.0f, PATCH_CELL.x, PATCH_CELL.y),
                patch_tint);
        }
        if (lantern)
            draw_object(canvas, *lantern_, lantern_frame, zoom, top);
        // Ends this tile only; the next tile still gets its patches and lantern.
        if (!props_here)
            return;
        for (const ambient_scene::SceneObject &prop : props_) {
            // A prop with an empty stage list is never drawn.
            if (!ambient_scene::listed(prop.stages, snap.stage))
                continue;
            draw_object(canvas, prop, ambient_scene::cycle_frame(age_, prop.fps, prop.frame_count), zoom,
                        top);
            props_drawn_.push_back(prop.id);
        }
    });
}
