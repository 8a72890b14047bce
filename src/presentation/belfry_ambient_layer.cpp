#include "presentation/belfry_ambient_layer.h"

#include "base/files.h"
#include "base/log.h"
#include "engine/canvas.h"
#include "engine/json_geometry.h"
#include "engine/resources.h"
#include "game/game_state.h"
#include "presentation/atlas_battle_view.h"
#include "ui/screen_host.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr const char *BELFRY_AMBIENT_LAYER_LOG = "MORVANE_AMBIENT";

int64_t count_of(const Dict &d, std::string_view key, int64_t def) {
    const double n = json::num(d, key, double(def));
    return std::isfinite(n) ? int64_t(std::clamp(std::floor(n), 0.0, 1e6)) : def;
}

// An optional number of a record: left out it keeps `out`; given, it must be finite. False (with
// `why` set) for a value that is not.
bool belfry_optional_number(const Dict &d, std::string_view key, double &out, std::string &why) {
    const Value *v = d.if_contains(key);
    if (!v)
        return true;
    const std::optional<double> n = json::finite_of(v);
    if (!n) {
        why = std::string(key) + ": not a number";
        return false;
    }
    out = *n;
    return true;
}

} // namespace

namespace ambient_scene {

std::optional<Dict> enabled_doc(ResourceCache &files, std::string_view path) {
    ResourceCache::JsonObject doc = files.json_object(path);
    if (doc.fault == ResourceCache::JsonObject::Fault::Missing)
        return std::nullopt;
    if (!doc.ok()) {
        log_line::warn(BELFRY_AMBIENT_LAYER_LOG,
                       std::string(path) + " is not a JSON object; its layer stays off");
        return std::nullopt;
    }
    const Value *enabled = doc.object.if_contains("enabled");
    if (!enabled || !enabled->is_bool() || !enabled->get_bool())
        return std::nullopt;
    return std::move(doc.object);
}

TextureRef exact_texture(ResourceCache &files, std::string_view path, Vec2 size) {
    if (path.empty() || !path_ok(path) || !files.exists(path))
        return nullptr;
    TextureRef texture = files.texture(path);
    if (!texture || texture->size() != size)
        return nullptr;
    return texture;
}

std::optional<SceneObject> read_object(ResourceCache &files, const Dict &row, Vec2 cell, double fps_default,
                                       std::string &why) {
    SceneObject o;
    o.id = json::text(row, "id");
    if (o.id.empty()) {
        why = "no id";
        return std::nullopt;
    }
    const std::optional<Vec2> atlas = vec2_of(row.if_contains("atlas_size"));
    if (!atlas) {
        why = "atlas_size is not a pair";
        return std::nullopt;
    }
    if (cell == Vec2()) {
        const std::optional<Vec2> own = vec2_of(row.if_contains("cell"));
        if (!own || !(own->x > 0.0f) || !(own->y > 0.0f)) {
            why = "cell is not a pair of sizes";
            return std::nullopt;
        }
        cell = *own;
    }
    o.texture = exact_texture(files, json::text(row, "texture"), *atlas);
    if (!o.texture) {
        why = "texture is missing, did not load or does not measure atlas_size";
        return std::nullopt;
    }
    o.cell = cell;
    o.anchor = vec2_of(row.if_contains("source_anchor")).value_or(Vec2());
    o.pivot = vec2_of(row.if_contains("raw_pivot")).value_or(Vec2());
    o.source_scale = 1.0;
    o.fps = fps_default;
    if (!belfry_optional_number(row, "uniform_source_scale", o.source_scale, why) ||
        !belfry_optional_number(row, "fps", o.fps, why))
        return std::nullopt;
    o.frame_count = count_of(row, "frame_count", 1);
    o.stages = stage_list(row, "stages");
    return o;
}

std::vector<SceneObject> read_objects(ResourceCache &files, const Dict &doc, std::string_view path, Vec2 cell,
                                      double fps_default) {
    std::vector<SceneObject> out;
    const List &items = json::list(doc, "items");
    for (size_t i = 0; i < items.size(); ++i) {
        std::string why = "not a record";
        std::optional<SceneObject> o;
        if (const Dict *row = items[i].if_object())
            o = read_object(files, *row, cell, fps_default, why);
        if (o)
            out.push_back(std::move(*o));
        else
            log_line::warn(BELFRY_AMBIENT_LAYER_LOG,
                           std::string(path) + " items[" + std::to_string(i) + "] skipped: " + why);
    }
    return out;
}

int64_t cycle_frame(double age, double fps, int64_t count) {
    if (count <= 1)
        return 0;
    const double t = tick_of(age, fps);
    return int64_t(std::fmod(t, double(count)));
}

double tick_of(double age, double fps) {
    const double t = std::floor(age * fps);
    return std::isfinite(t) && t > 0.0 ? std::min(t, 9e15) : 0.0;
}

Rect2 object_rect(Vec2 anchor, Vec2 pivot, double source_scale, Vec2 cell, double zoom, double top) {
    const Vec2 corner = (anchor - pivot * float(source_scale)) * float(zoom) + Vec2(0.0f, float(top));
    return Rect2(corner, cell * float(source_scale * zoom));
}

bool listed(const std::vector<int64_t> &stages, int64_t stage) {
    return std::find(stages.begin(), stages.end(), stage) != stages.end();
}

std::vector<int64_t> stage_list(const Dict &d, std::string_view key) {
    std::vector<int64_t> out;
    for (const Value &v : json::list(d, key))
        if (const std::optional<double> n = json::number_of(v); n && std::isfinite(*n) && std::abs(*n) < 1e15)
            out.push_back(int64_t(std::floor(*n)));
    return out;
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
    const Vec2 inverse(1.0f / s.x, 1.0f / s.y);
    return Rect2((bounds.position - position()) * inverse, bounds.size * inverse);
}

void AmbientSceneLayer::run_clock(double delta) {
    const AtlasBattleView *v = view();
    if (!v)
        return;
    // The host holding the view stands the clocks still while the app is in the background.
    if (const ScreenHost *host = v->host_screen(); host && host->suspended())
        return;
    if (const GameState *game = v->world_game(); game && game->combat().paused)
        return;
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
    canvas.draw_texture_region(object.texture, dest,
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
    ResourceCache *files = view.packaged_files();
    std::optional<Dict> main = files ? ambient_scene::enabled_doc(*files, AMBIENT) : std::nullopt;
    if (main)
        patches_ = ambient_scene::exact_texture(*files, json::text(*main, "texture"), PATCH_ATLAS);
    if (main && !patches_)
        log_line::warn(BELFRY_AMBIENT_LAYER_LOG, std::string(AMBIENT) +
                                                     ": the patch atlas must measure 2176 x 64; the belfry "
                                                     "layer stays off");
    // A number given but not finite is a broken document: the layer it drives stays off.
    std::string why;
    if (patches_) {
        fps_ = 0.0;
        alpha_ = 1.0;
        bool read = belfry_optional_number(*main, "fps", fps_, why) &&
                    belfry_optional_number(*main, "alpha", alpha_, why);
        // Left out, the low-effects alpha is the usual one.
        low_alpha_ = alpha_;
        read = read && belfry_optional_number(*main, "low_alpha", low_alpha_, why);
        if (!read) {
            log_line::warn(BELFRY_AMBIENT_LAYER_LOG,
                           std::string(AMBIENT) + ": " + why + "; the belfry layer stays off");
            patches_ = nullptr;
        }
    }
    if (patches_) {
        scene_ = json::text(*main, "scene");
        frame_count_ = count_of(*main, "frame_count", PATCH_FRAMES);
        for (const Value &v : json::list(*main, "source_rects")) {
            const List *r = v.if_array();
            std::optional<double> n[4];
            if (r && r->size() == 4)
                for (size_t k = 0; k < 4; ++k)
                    n[k] = json::number_of((*r)[k]);
            if (!std::all_of(std::begin(n), std::end(n), [](auto &x) { return x && std::isfinite(*x); }))
                continue;
            source_rects_.emplace_back(float(*n[0]), float(*n[1]), float(*n[2] - *n[0]),
                                       float(*n[3] - *n[1]));
        }
        if (std::optional<Dict> lantern = ambient_scene::enabled_doc(*files, LANTERN)) {
            ambient_scene::SceneObject o;
            o.id = "lantern";
            o.texture = ambient_scene::exact_texture(*files, json::text(*lantern, "texture"), LANTERN_ATLAS);
            o.source_scale = 1.0;
            o.fps = 0.0;
            if (o.texture &&
                (!belfry_optional_number(*lantern, "uniform_source_scale", o.source_scale, why) ||
                 !belfry_optional_number(*lantern, "fps", o.fps, why))) {
                log_line::warn(BELFRY_AMBIENT_LAYER_LOG,
                               std::string(LANTERN) + ": " + why + "; the lantern stays off");
            } else if (o.texture) {
                o.cell = LANTERN_CELL;
                o.anchor = vec2_of(lantern->if_contains("source_anchor")).value_or(Vec2());
                o.pivot = vec2_of(lantern->if_contains("raw_pivot")).value_or(Vec2());
                o.frame_count = count_of(*lantern, "frame_count", 1);
                lantern_ = std::move(o);
                lantern_scene_ = json::text(*lantern, "source_scene");
            } else {
                log_line::warn(BELFRY_AMBIENT_LAYER_LOG,
                               std::string(LANTERN) + ": the lantern atlas must measure 1728 x 192");
            }
        }
        if (std::optional<Dict> objects = ambient_scene::enabled_doc(*files, OBJECTS)) {
            props_fps_ = PROPS_FPS;
            if (!belfry_optional_number(*objects, "fps", props_fps_, why)) {
                log_line::warn(BELFRY_AMBIENT_LAYER_LOG,
                               std::string(OBJECTS) + ": " + why + "; the props stay off");
            } else {
                props_scene_ = json::text(*objects, "source_scene");
                props_sha_ = json::text(*objects, "source_scene_sha256");
                props_ = ambient_scene::read_objects(*files, *objects, OBJECTS, PROP_CELL, 0.0);
            }
        }
    }
    advance(0.0);
}

bool BelfryAmbientLayer::active(const ambient_scene::Profile *profile) const {
    const AtlasBattleView *v = view();
    return v && profile && v->_side_region == REGION && profile->file == scene_;
}

void BelfryAmbientLayer::advance(double delta) {
    AtlasBattleView *v = view();
    if (!v || !patches_)
        return;
    const std::optional<ambient_scene::Profile> p = profile();
    const bool on = active(p ? &*p : nullptr);
    if (on) {
        run_clock(delta);
        follow_backdrop();
        frame_ = ambient_scene::cycle_frame(age_, fps_, frame_count_);
    }
    const BattleSnapshot &snap = v->snapshot();
    std::vector<double> geometry;
    if (on)
        geometry = {v->_side_ground_y, v->_scene_zoom, v->_scene_width, double(v->visible_world_size().x),
                    double(v->visible_world_size().y), snap.low_effects ? 1.0 : 0.0,
                    ambient_scene::tick_of(age_, props_fps_), double(snap.stage),
                    // The props stand only in some fights: a change of fight redraws them.
                    v->world_game() ? double(int(v->world_game()->combat().mode)) : -1.0};
    settle(on, double(frame_), std::move(geometry));
}

void BelfryAmbientLayer::paint(Canvas &canvas) {
    props_drawn_.clear();
    const AtlasBattleView *v = view();
    const std::optional<ambient_scene::Profile> p = profile();
    if (!v || !patches_ || !is_visible() || last_index_ < 0.0 || !p || p->file != scene_)
        return;
    const double zoom = v->_scene_zoom;
    const double top = v->_side_ground_y - p->foot_y * zoom;
    const BattleSnapshot &snap = v->snapshot();
    const float alpha = float(snap.low_effects ? low_alpha_ : alpha_);
    const Color patch_tint(1.0f, 1.0f, 1.0f, alpha);
    const bool lantern = lantern_ && lantern_scene_ == p->file;
    const int64_t lantern_frame =
        lantern ? ambient_scene::cycle_frame(age_, lantern_->fps, lantern_->frame_count) : 0;
    const GameState *game = v->world_game();
    const bool fight =
        game && (game->combat().mode == FightMode::Field || game->combat().mode == FightMode::Boss);
    const bool props_here = fight && p->file == props_scene_ && p->source_sha256 == props_sha_;
    for_each_tile(canvas, *p, [&] {
        for (size_t k = 0; k < source_rects_.size(); ++k) {
            const Rect2 &r = source_rects_[k];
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
        if (!props_here)
            return;
        for (const ambient_scene::SceneObject &prop : props_) {
            if (!ambient_scene::listed(prop.stages, snap.stage))
                continue;
            draw_object(canvas, prop, ambient_scene::cycle_frame(age_, prop.fps, prop.frame_count), zoom,
                        top);
            props_drawn_.push_back(prop.id);
        }
    });
}
