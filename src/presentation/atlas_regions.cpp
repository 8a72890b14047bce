// The atlas view's side regions: the region profiles (the built-in first region and the published
// profiles of the profiles document, loaded when first shown), the scene backdrop with its zoom,
// tiling, dark fill and bottom tail, the depth planes with their own speeds, fills and baked top
// fade, the walk surface and the mapping of every simulation point onto one ground line. Without
// the first region's scene every override here hands over to the base.

#include "presentation/atlas_battle_view.h"

#include "base/files.h"
#include "base/json.h"
#include "base/log.h"
#include "engine/resources.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr const char *LOG_TAG = "MORVANE_WORLD_PROFILE";
constexpr const char *FIRST_REGION = "region_01";

// Remainder in the range from 0 up to the period, also for a negative value: std::fmod keeps the
// sign of the value, so -30 with period 100 gives -30 and then 70. A period that is zero, negative
// or NaN gives 0, so callers get a scroll offset of 0 instead of NaN.
double positive_modulo(double value, double period) {
    if (!(period > 0.0))
        return 0.0;
    const double m = std::fmod(value, period);
    return m < 0.0 ? m + period : m;
}

// NaN and both infinities fail here along with zero and negatives, so a value that passes can be
// used as a divisor or a zoom.
bool usable(double value) {
    return std::isfinite(value) && value > 0.0;
}

// A number field that, when present, must be finite and above 0; nullopt when absent. `bad` is set
// for a present field that fails.
std::optional<double> optional_positive(const Dict &row, std::string_view key, bool &bad) {
    const Value *v = row.if_contains(key);
    if (!v || v->is_null())
        return std::nullopt;
    const std::optional<double> n = json::number_of(*v);
    if (!n || !usable(*n)) {
        // The flag is set here and not cleared on success, so a caller can pass several fields
        // through one flag and test it once at the end.
        bad = true;
        return std::nullopt;
    }
    return n;
}

// A packaged picture read and decoded now, its pixels ours to copy (the cache keeps none of it:
// the view holds the textures made from it, which draw far faster than ones that keep pixels).
std::optional<Image> decoded(ResourceCache &files, const std::string &path) {
    DecodedFile file = ResourceCache::decode_file(files.files(), path);
    if (!file.ok() || !file.image || file.image->empty())
        return std::nullopt;
    return std::move(file.image);
}

// The rectangle from (left, top) to (right, bottom) grown to whole world units: on whole pixels the
// software renderer fills it at memory speed, where a fractional edge is drawn as triangles.
Rect2 whole_units(double left, double top, double right, double bottom) {
    // Left and top round down, right and bottom round up. A span from 0.5 to 10.2 becomes 0 to 11,
    // so the result still covers the requested rectangle.
    const double l = std::floor(left), t = std::floor(top);
    return Rect2(float(l), float(t), float(std::ceil(right) - l), float(std::ceil(bottom) - t));
}

// Text is the one accepted form of a colour here. An absent field or another type gives nullopt,
// and the caller then picks its own default.
std::optional<Color> colour_of(const Dict &row, std::string_view key) {
    const Value *v = row.if_contains(key);
    if (!v || !v->is_string())
        return std::nullopt;
    return Color::from_hex(std::string_view(v->get_string()));
}

} // namespace

// Turns the document into profiles without decoding a picture: files are only tested through
// `exists`. A fault in a region's own fields drops that region, while a fault in a layer drops
// just that layer and the region stays. Each drop adds one line to `skipped` when the caller
// passed a list.
std::vector<AtlasBattleView::RegionProfile>
AtlasBattleView::read_world_profiles(const Dict &doc, const std::function<bool(const std::string &)> &exists,
                                     std::vector<std::string> *skipped) {
    std::vector<RegionProfile> out;
    auto skip = [&](const std::string &what, std::string_view why) {
        if (skipped)
            skipped->push_back(what + ": " + std::string(why));
    };
    // A path from the document names a file only after the packaged-path check.
    auto file_ok = [&](const std::string &path) { return !path.empty() && path_ok(path) && exists(path); };
    const List &regions = json::list(doc, "regions");
    for (size_t i = 0; i < regions.size(); ++i) {
        const Dict *row = regions[i].if_object();
        if (!row) {
            skip("regions[" + std::to_string(i) + "]", "not a record");
            continue;
        }
        RegionProfile p;
        p.region_id = json::text(*row, "region_id");
        // Messages fall back to the row's position when the id is empty, so the row can still be
        // found in the document.
        const std::string name = p.region_id.empty() ? "regions[" + std::to_string(i) + "]" : p.region_id;
        if (p.region_id.empty()) {
            skip(name, "no region_id");
            continue;
        }
        if (!json::flag(*row, "published")) {
            skip(name, "not published");
            continue;
        }
        p.file = json::text(*row, "file");
        if (!file_ok(p.file)) {
            skip(name, "scene file missing or refused");
            continue;
        }
        // An absent or non-numeric field reads as NaN, which `usable` refuses like any bad number.
        auto number = [&](std::string_view key) {
            const Value *v = row->if_contains(key);
            // Both failure cases are folded into NaN so that the single check below covers absent,
            // non-numeric, non-finite and non-positive values.
            return v ? json::number_of(*v).value_or(NAN) : NAN;
        };
        const double foot_y = number("foot_y");
        const double world_scale = number("world_scale");
        if (!usable(foot_y) || !usable(world_scale)) {
            skip(name, "foot_y and world_scale must be above 0");
            continue;
        }
        p.foot_y = foot_y;
        p.world_scale = world_scale;
        p.mirror_repeat = json::flag(*row, "mirror_repeat");
        p.source_sha256 = json::text(*row, "source_sha256");
        const List &layers = json::list(*row, "layers");
        for (size_t k = 0; k < layers.size(); ++k) {
            const std::string layer_name = name + " layer " + std::to_string(k);
            const Dict *l = layers[k].if_object();
            if (!l) {
                skip(layer_name, "not a record");
                continue;
            }
            DepthPlane plane;
            plane.file = json::text(*l, "file");
            if (!file_ok(plane.file)) {
                skip(layer_name, "plane file missing or refused");
                continue;
            }
            // Starts fresh for each layer, so a bad number in one plane does not reject the planes
            // after it.
            bool bad = false;
            plane.world_scale = optional_positive(*l, "world_scale", bad);
            plane.foot_y = optional_positive(*l, "foot_y", bad);
            const std::optional<double> speed = optional_positive(*l, "speed", bad);
            if (bad) {
                skip(layer_name, "world_scale, foot_y and speed must be above 0");
                continue;
            }
            plane.speed = speed.value_or(1.0);
            plane.front = json::flag(*l, "front");
            const double trim = json::num(*l, "trim_x", 0.0);
            // The trim is a whole number of source columns, so 12.7 becomes 12, and negative or
            // non-finite values become 0. The upper limit depends on the picture's width and is
            // applied in _materialize_region.
            plane.trim_x = std::isfinite(trim) ? std::max(0.0, std::floor(trim)) : 0.0;
            plane.shade = colour_of(*l, "shade").value_or(WHITE);
            plane.sky_fill = json::flag(*l, "sky_fill");
            plane.sky_color = colour_of(*l, "sky_color").value_or(DEFAULT_SKY_COLOR);
            plane.fill_color = colour_of(*l, "fill_color");
            plane.fill_below = json::flag(*l, "fill_below");
            // Kept between 1 and 65536 before narrowing to int. The lower bound matters because
            // the band height is the step of a painting loop, and a step of zero would not end.
            plane.tail_px = int(std::clamp<int64_t>(json::whole(*l, "tail_px", 8), 1, 1 << 16));
            // Left empty when the field is absent or not a number. _materialize_region then takes
            // the band from the last tail_px rows of the picture.
            if (const Value *ty = l->if_contains("tail_y"); ty && json::is_number(*ty))
                plane.tail_y = int(std::clamp<int64_t>(json::whole(*ty, 0), 0, 1 << 16));
            // Unlike the scales, this distance may be zero or negative; only a non-finite value is
            // replaced by the default.
            const double below = json::num(*l, "below_ground", 26.0);
            plane.below_ground = std::isfinite(below) ? below : 26.0;
            p.layers.push_back(std::move(plane));
        }
        // Marks the pictures as not yet decoded. _materialize_region does that work when the
        // region is first needed.
        p.lazy = true;
        out.push_back(std::move(p));
    }
    return out;
}

// Fills the region map and then switches the base view over to the baked scene. An early return
// leaves the map as it was, and with an empty map _current_profile_mut returns null, which makes
// the overrides that use it call the base.
void AtlasBattleView::_load_side_regions() {
    ResourceCache *files = _files();
    if (!files || !files->exists(FIRST_REGION_SCENE))
        return;
    std::optional<Image> first = decoded(*files, FIRST_REGION_SCENE);
    if (!first)
        return;
    RegionProfile built_in;
    built_in.region_id = FIRST_REGION;
    built_in.file = FIRST_REGION_SCENE;
    built_in.scene = Texture::create(*first, false, FIRST_REGION_SCENE);
    built_in.scene_mirror = Texture::create(first->mirrored_x(), false, FIRST_REGION_SCENE);
    // The pixels are kept beside the textures because the bottom tail is cropped from them later,
    // in _paint_cached_background.
    built_in.scene_image = *first;
    _region_profiles[FIRST_REGION] = built_in;
    _side_regions[FIRST_REGION] = Dict{{"region_id", FIRST_REGION},
                                       {"file", FIRST_REGION_SCENE},
                                       {"foot_y", 166.0},
                                       {"world_scale", 1.0},
                                       {"mirror_repeat", false}};

    if (files->exists(WORLD_PROFILES)) {
        const ResourceCache::JsonObject doc = files->json_object(WORLD_PROFILES);
        if (doc.ok()) {
            std::vector<std::string> skipped;
            const Dict &rows = doc.object;
            std::vector<RegionProfile> profiles = read_world_profiles(
                rows, [files](const std::string &path) { return files->exists(path); }, &skipped);
            for (const std::string &line : skipped)
                log_line::warn(LOG_TAG, "skipped " + line);
            for (RegionProfile &p : profiles) {
                for (const Value &v : json::list(rows, "regions"))
                    if (const Dict *row = v.if_object(); row && json::text(*row, "region_id") == p.region_id)
                        _side_regions[p.region_id] = *row;
                const std::string id = p.region_id;
                // Assigning by id means a published profile with the first region's id takes the
                // place of the built-in one, and a later profile with a repeated id takes the
                // place of an earlier one. The id is copied beforehand because the profile is
                // moved here.
                _region_profiles[id] = std::move(p);
            }
        } else {
            log_line::warn(LOG_TAG, std::string(WORLD_PROFILES) + " is not a record; only the first region");
        }
    }
    // A published profile that replaced the built-in one is still lazy at this point, so it has to
    // be loaded before its scene is read below.
    _materialize_region(FIRST_REGION);

    // The base counts a baked scene from here on: its floor and decor stay hidden, its layout asks
    // for the adaptive background (empty in this view) and makes no sky.
    const RegionProfile &region_01 = _region_profiles[FIRST_REGION];
    _background_texture = region_01.scene ? region_01.scene : _region_profiles[FIRST_REGION].scene;
    // The picture can be moved out now because the textures and the profile's own copy of the
    // pixels were made from it earlier.
    _source_background_image = std::move(*first);
    _far_texture.reset();
    _floor_texture.reset();
    _extended_floor_texture.reset();
    _expanded_floor_texture.reset();
    _sky_texture.reset();
    _sky_cache.clear();
    _adaptive_far_texture.reset();
    _adaptive_view_cache.clear();
    _adaptive_crop_x = 0.0f;
    _update_layout();
    if (_backdrop)
        _backdrop->queue_redraw();
}

// Loads a lazy region's scene and planes. It returns at once for an unknown region or one already
// handled, so callers can ask for it on every update or paint.
void AtlasBattleView::_materialize_region(const std::string &region_id) {
    auto it = _region_profiles.find(region_id);
    if (it == _region_profiles.end() || !it->second.lazy)
        return;
    RegionProfile &p = it->second;
    // Cleared before anything is read, so a region gets one attempt. A file that fails is warned
    // about once instead of on every later call.
    p.lazy = false;
    ResourceCache *files = _files();
    if (!files)
        return;
    if (std::optional<Image> scene = decoded(*files, p.file)) {
        p.scene = Texture::create(*scene, false, p.file);
        p.scene_mirror = Texture::create(scene->mirrored_x(), false, p.file);
        // Moved last, since both textures above are made from the same pixels.
        p.scene_image = std::move(scene);
    } else {
        log_line::warn(LOG_TAG, p.region_id + ": scene " + p.file + " did not load");
    }
    // `layers` holds the parsed settings and stays unchanged, while `planes` holds copies adjusted
    // to their pictures. A plane that fails to load is left out, so an index into `planes` need
    // not match the one in `layers`.
    p.planes.clear();
    for (const DepthPlane &layer : p.layers) {
        DepthPlane plane = layer;
        const std::optional<Image> loaded = decoded(*files, plane.file);
        if (!loaded) {
            log_line::warn(LOG_TAG, p.region_id + ": plane " + plane.file + " did not load");
            continue;
        }
        const Image *image = &*loaded;
        // At least one source column stays between the trims.
        plane.trim_x = std::min(plane.trim_x, std::floor(double(image->width() - 1) / 2.0));
        // The document was read without knowing the picture's height, so the band's start is now
        // limited to an existing row.
        if (plane.tail_y)
            plane.tail_y = std::clamp(*plane.tail_y, 0, std::max(0, image->height() - 1));
        // `decoded` refuses empty pictures, so the height is at least 1 and the bounds of this
        // clamp are in order.
        plane.tail_px = std::clamp(plane.tail_px, 1, image->height());
        // Finding the first visible row means scanning pixels, so it is done once here for front
        // planes, and front_plane_top reads the stored result when painting.
        if (plane.front)
            plane.content_top = _opaque_top(image);
        // The top row is sampled once per file; the answer only counts for a plain back plane.
        if (!plane.sky_fill && !plane.front && !plane.fill_color && !plane.fill_below) {
            auto answer = _top_fade_answers.find(plane.file);
            if (answer == _top_fade_answers.end())
                answer = _top_fade_answers.emplace(plane.file, _plane_needs_top_fade(plane, image)).first;
            plane.top_fade = answer->second;
        }
        // The fade is baked into the pixels before the textures are made, so the plain and
        // mirrored versions agree and painting needs no extra pass.
        const Image shown = plane.top_fade ? _top_faded(*image) : *image;
        plane.texture = Texture::create(shown, false, plane.file);
        plane.mirror = Texture::create(shown.mirrored_x(), false, plane.file);
        if (plane.fill_below) {
            // With a height of 300 and tail_px 8, the default start is row 292 and 8 rows are
            // taken. An explicit tail_y of 296 leaves 4 rows, because the crop must end inside the
            // picture.
            const int tail_y = plane.tail_y.value_or(std::max(0, image->height() - plane.tail_px));
            const int rows = std::min(plane.tail_px, image->height() - tail_y);
            const Image band = shown.cropped({0, tail_y, shown.width(), rows});
            plane.band = Texture::create(band, false, plane.file);
            plane.band_mirror = Texture::create(band.mirrored_x(), false, plane.file);
        }
        p.planes.push_back(std::move(plane));
    }
}

// Falls back to the first region when the selected one is unknown, or was loaded and yielded
// neither scene nor planes. A region that is still lazy is returned as it is, because its outcome
// is not known yet. Null means that the first region is not in the map either.
const AtlasBattleView::RegionProfile *AtlasBattleView::current_profile() const {
    auto it = _region_profiles.find(_side_region);
    if (it == _region_profiles.end() || (!it->second.lazy && !it->second.scene && it->second.planes.empty()))
        it = _region_profiles.find(FIRST_REGION);
    return it == _region_profiles.end() ? nullptr : &it->second;
}

AtlasBattleView::RegionProfile *AtlasBattleView::_current_profile_mut() {
    if (_region_profiles.empty())
        return nullptr;
    // Loading comes before the lookup so that current_profile can see a failed load and choose the
    // first region in the same call.
    _materialize_region(_side_region);
    // The cast only removes the const that current_profile adds; this method is non-const and the
    // map belongs to this object.
    return const_cast<RegionProfile *>(current_profile());
}

// Enlarges the scene when its part above the foot line would not reach the top of the view. With
// foot_y 166 and ground 200 the zoom is about 1.205 and the top lands at 0; with ground 150 and
// world_scale 1 the zoom stays 1 and the top is at -16.
double AtlasBattleView::_profile_zoom(const RegionProfile &profile, double ground) {
    return std::max(profile.world_scale, ground / profile.foot_y);
}

void AtlasBattleView::_scene_tile_transform(Canvas &canvas, int index, double width, bool mirrored) {
    // In C++ -1 % 2 is -1, so 2 is added before the second remainder. This makes tile -1 count as
    // odd and keeps the alternation intact left of zero.
    const bool odd = ((index % 2) + 2) % 2 == 1;
    // A flipped tile starts at its right edge and runs left. For index 1 and width 320 the origin
    // is 640, so local 0 lands on 640 and local 320 on 320, the same span an unflipped tile would
    // cover.
    if (mirrored && odd)
        canvas.set_transform(Vec2(float((index + 1) * width), 0.0f), 0.0f, Vec2(-1.0f, 1.0f));
    else
        canvas.set_transform(Vec2(float(index * width), 0.0f));
}

void AtlasBattleView::_draw_scene_tile(Canvas &canvas, int index, double width, bool mirrored,
                                       const TextureRef &texture, const TextureRef &mirror, const Rect2 &dest,
                                       const Rect2 &source) {
    const bool flip = mirrored && ((index % 2) + 2) % 2 == 1;
    // Odd tiles use the prepared mirrored texture when there is one. Without it the same look
    // comes from the negative x scale in _scene_tile_transform.
    if (!flip || !mirror) {
        _scene_tile_transform(canvas, index, width, flip);
        canvas.draw_texture_region(texture, dest, source);
        return;
    }
    // The flipped tile covers the same span; its source region mirrors across the picture.
    canvas.set_transform(Vec2(float(index * width), 0.0f));
    // A column range counted from the left must be counted from the right in the mirrored picture:
    // x 20 with width 100 in a 320-wide picture becomes x 200. Without this a trimmed or partial
    // source would show the wrong columns.
    const Rect2 flipped(float(mirror->width()) - source.position.x - source.size.x, source.position.y,
                        source.size.x, source.size.y);
    canvas.draw_texture_region(
        mirror,
        Rect2(float(width) - dest.position.x - dest.size.x, dest.position.y, dest.size.x, dest.size.y),
        flipped);
}

void AtlasBattleView::_update_environment_offsets() {
    RegionProfile *profile = _current_profile_mut();
    if (!profile) {
        BattleView::_update_environment_offsets();
        return;
    }
    _side_ground_y = GROUND_Y + _lane_offset;
    _scene_zoom = _profile_zoom(*profile, _side_ground_y);
    const double scene_width = profile->scene ? profile->scene->width() : WORLD_SIZE.x;
    _scene_width = scene_width * _scene_zoom;
    // Outside camera mode, or with the camera left of its start, the distance is 0 and the scenery
    // stands still.
    const double distance =
        _camera_mode ? std::max(0.0, double(_visual_camera_offset.x) * POSITION_X_SCALE) : 0.0;
    // With mirroring, the pattern repeats only after a plain and a flipped tile. Wrapping after
    // one width would jump from one orientation to the other.
    const double period = _scene_width * (profile->mirror_repeat ? 2.0 : 1.0);
    _side_floor_offset = std::floor(positive_modulo(distance, period));
    const float s = float(_scale);
    if (_backdrop) {
        _backdrop->set_scale(Vec2(s, s));
        // Scrolling moves the node to the left and does not repaint it, so the painted tiles have
        // to extend beyond the visible width.
        _backdrop->set_position(_origin - Vec2(float(_side_floor_offset), 0.0f) * s);
        // The offset stays below one period, so the visible width plus one period still reaches
        // the right edge at the largest shift.
        _backdrop->set_size(Vec2(float(std::max(2.0 * period, double(_visible_world_size.x) + period)),
                                 _visible_world_size.y));
    }
    _update_depth_planes(*profile, distance);
    if (_floor_backdrop)
        _floor_backdrop->set_visible(false);
    if (_decor_backdrop)
        _decor_backdrop->set_visible(false);
}

void AtlasBattleView::_update_depth_planes(const RegionProfile &profile, double distance) {
    const size_t count = profile.planes.size();
    // Depth planes replace the single scene backdrop, which is shown only for a region that has
    // none loaded.
    if (_backdrop)
        _backdrop->set_visible(count == 0);
    // Nodes left over from a region with more planes are hidden and kept for reuse, not removed.
    for (size_t i = count; i < _depth_nodes.size(); ++i)
        _depth_nodes[i]->set_visible(false);
    const float s = float(_scale);
    // The stamp joins the region with the whole-unit view height and lane offset, which affect how
    // the planes are laid out vertically. Scroll is left out on purpose, as it only changes the
    // node's position and must not trigger a repaint.
    const std::string stamp_tail = ":" + std::to_string(int64_t(std::floor(_visible_world_size.y))) + ":" +
                                   std::to_string(int64_t(std::floor(_lane_offset)));
    for (size_t i = 0; i < count; ++i) {
        const DepthPlane &plane = profile.planes[i];
        CachedBackdrop *node = _depth_plane_node(i, plane.front);
        node->set_visible(true);
        const double zoom = _plane_zoom(plane, profile);
        const double width = plane.texture ? plane.texture->width() - 2.0 * plane.trim_x : 1.0;
        // Planes are painted with alternating mirrored tiles whatever the profile's mirror_repeat
        // says, so their period is two trimmed widths.
        const double period = width * zoom * 2.0;
        // Each plane wraps on its own scaled distance: at distance 1000 and period 640, speed 0.5
        // gives an offset of 500, and speed 2 gives 2000 wrapped to 80.
        const double offset = std::floor(positive_modulo(distance * plane.speed, period));
        node->set_scale(Vec2(s, s));
        node->set_self_modulate(plane.shade);
        node->set_modulate(_region_tint);
        node->set_position(_origin - Vec2(float(offset), 0.0f) * s);
        node->set_size(Vec2(float(2.0 * period + _visible_world_size.x), _visible_world_size.y));
        std::string stamp = profile.region_id + stamp_tail;
        if (_depth_stamps[i] != stamp) {
            _depth_stamps[i] = std::move(stamp);
            node->queue_redraw();
        }
    }
}

CachedBackdrop *AtlasBattleView::_depth_plane_node(size_t index, bool front) {
    while (_depth_nodes.size() <= index) {
        const size_t i = _depth_nodes.size();
        auto layer = std::make_unique<CachedBackdrop>("DepthPlane" + std::to_string(i));
        // The index is captured by value, so each node keeps painting its own slot whichever
        // region is current.
        layer->paint = [this, i](Canvas &canvas) { _paint_depth_plane(canvas, i); };
        // Right after the scene backdrop (or the plane before), so the ambient layers and the damage
        // numbers keep drawing over the planes.
        Node *before = _depth_nodes.empty() ? static_cast<Node *>(_backdrop) : _depth_nodes.back();
        CachedBackdrop *made = add(std::move(layer));
        // Placing the new node right after its predecessor also keeps the planes in document
        // order, with later ones above earlier ones on the same side of the parent.
        if (before)
            move_child(made, before->index() + 1);
        _depth_nodes.push_back(made);
        // An empty stamp differs from every stamp built in _update_depth_planes, so a new node is
        // painted on its first update.
        _depth_stamps.emplace_back();
    }
    CachedBackdrop *node = _depth_nodes[index];
    // Set on every call, because the same node can serve a back plane in one region and a front
    // plane in the next.
    node->set_draw_behind_parent(!front);
    return node;
}

double AtlasBattleView::_plane_zoom(const DepthPlane &plane, const RegionProfile &profile) const {
    double zoom = plane.world_scale.value_or(profile.world_scale > 0.0 ? profile.world_scale : 1.0);
    // A sky-filling plane is enlarged until its foot line, or its full height when none is given,
    // spans from the top of the view to the ground. A 100-high picture with ground at 150 gets at
    // least 1.5. The inner maximum keeps the divisor at 1 or more.
    if (plane.sky_fill) {
        const double height = plane.texture ? plane.texture->height() : 1.0;
        zoom = std::max(zoom, (GROUND_Y + _lane_offset) / std::max(1.0, plane.foot_y.value_or(height)));
    }
    return zoom;
}

double AtlasBattleView::front_plane_top(const DepthPlane &plane, double zoom, double height,
                                        double ground) const {
    // The plane's bottom edge goes to the lower of two lines, below_ground under the ground line
    // or the end of the walk surface. With ground 150, below_ground 26, surface end 170 and height
    // 80, the bottom is 176 and the top 96.
    double top = std::max(ground + plane.below_ground, _walk_surface_bottom()) - height;
    // Its first opaque row never rises above the clearance below the ground line: feet stay seen.
    return std::max(top, ground + FRONT_FOOT_CLEARANCE - plane.content_top * zoom);
}

double AtlasBattleView::_walk_surface_bottom() const {
    if (_arena_active && _scale > 0.0)
        return (double(_arena_rect.bottom()) - _origin.y) / _scale;
    return _visible_world_size.y;
}

double AtlasBattleView::_opaque_top(const Image *image) {
    if (!image || image->empty())
        return 0.0;
    const Rect2i bounds = image->opaque_bounds(0.0f);
    // A fully transparent picture reports its height, meaning that no row in it is visible.
    if (bounds.w <= 0 || bounds.h <= 0)
        return double(image->height());
    return double(bounds.y);
}

// Detects a plane whose picture is cut off by its top edge, where a hard line would show. Sky,
// front and filled planes are excluded.
bool AtlasBattleView::_plane_needs_top_fade(const DepthPlane &plane, const Image *image) {
    if (plane.sky_fill || plane.front || plane.fill_color || plane.fill_below || !image || image->empty())
        return false;
    int opaque = 0;
    for (int x = 0; x < image->width(); x += 4)
        opaque += image->get_pixel(x, 0).a > 0.8f;
    // Every fourth column is sampled, so the count times 4 estimates the opaque columns, and more
    // than a tenth of the width must be opaque. At width 320 that takes 9 of the 80 samples, since
    // 8 gives exactly 32.
    return opaque * 4 > image->width() / 10;
}

Image AtlasBattleView::_top_faded(const Image &image) {
    Image out = image;
    const int h = image.height();
    for (int y = 0; y < h; ++y) {
        const double t = std::clamp((double(y) + 0.5) / double(h) / TOP_FADE_SHARE, 0.0, 1.0);
        // Smoothstep eases the fade at both ends: t 0.25 gives about 0.156, so an alpha of 255
        // becomes 40, and t 0.5 gives one half.
        const double k = t * t * (3.0 - 2.0 * t);
        // The factor only grows with y, so once a row is fully opaque the rows below it need no
        // change.
        if (k >= 1.0)
            break;
        for (int x = 0; x < image.width(); ++x) {
            const uint32_t rgba = out.get_rgba(x, y);
            const uint32_t a = uint32_t(std::lround(double(rgba & 0xffu) * k));
            // Alpha is the low byte of the packed pixel. Only that byte is scaled, and the colour
            // bits are kept.
            out.set_rgba(x, y, (rgba & 0xffffff00u) | a);
        }
    }
    return out;
}

void AtlasBattleView::_paint_cached_background(Canvas &canvas) {
    RegionProfile *profile = _current_profile_mut();
    if (!profile) {
        BattleView::_paint_cached_background(canvas);
        return;
    }
    ++_scene_background_draws;
    const double ground = GROUND_Y + _lane_offset;
    const double zoom = _profile_zoom(*profile, ground);
    const TextureRef &scene = profile->scene;
    const Vec2 image = scene ? scene->size() : WORLD_SIZE;
    const double width = image.x * zoom;
    const double height = image.y * zoom;
    const double top = ground - profile->foot_y * zoom;
    const float visible_h = _visible_world_size.y;
    // Drawn first so that it lies under the tiles. It is also all that gets painted when the
    // region has no scene texture.
    canvas.draw_rect(whole_units(-width, 0.0, 3.0 * width, visible_h), SCENE_FILL);
    if (!scene)
        return;
    // The node can be shifted left by almost two tile widths, hence the two extra tiles. For a
    // visible width of 400 and tiles of 320, last is 4 and the tiles end at 1600, beyond the 1040
    // needed.
    const int last = int(std::ceil(_visible_world_size.x / width)) + 2;
    const Rect2 whole(0.0f, float(top), float(width), float(height));
    const Rect2 all(Vec2(), image);
    const bool mirror = profile->mirror_repeat;
    for (int i = -1; i <= last; ++i)
        _draw_scene_tile(canvas, i, width, mirror, scene, profile->scene_mirror, whole, all);
    // The last rows repeat down to the bottom of a view taller than the scene.
    const int rows = std::clamp(int(std::lround(16.0 / profile->world_scale)), 1, int(image.y));
    // At least one row is kept, so this step is above zero and the loop that repeats the band
    // ends.
    const double tail = rows * zoom;
    // The band is made only when the view reaches below the scene, and again only if its row count
    // changes; tail_rows records which count the cached textures hold.
    if (top + height < visible_h && profile->scene_image && profile->tail_rows != rows) {
        const Image &pixels = *profile->scene_image;
        const Image band = pixels.cropped({0, pixels.height() - rows, pixels.width(), rows});
        profile->tail = Texture::create(band, false, profile->file);
        profile->tail_mirror = Texture::create(band.mirrored_x(), false, profile->file);
        profile->tail_rows = rows;
    }
    // Without a matching cached band, the same bottom rows are read straight from the scene
    // texture. The source rectangle below has to follow this choice, because the rows start at 0
    // in the band but at the end of the full picture.
    const TextureRef &band = profile->tail_rows == rows ? profile->tail : scene;
    const Rect2 source = band == scene ? Rect2(0.0f, image.y - float(rows), image.x, float(rows))
                                       : Rect2(0.0f, 0.0f, image.x, float(rows));
    for (double y = top + height; y < visible_h; y += tail)
        for (int i = -1; i <= last; ++i)
            _draw_scene_tile(canvas, i, width, mirror, band,
                             band == scene ? profile->scene_mirror : profile->tail_mirror,
                             Rect2(0.0f, float(y), float(width), float(tail)), source);
    // The tiles leave their own transform on the canvas, so it is cleared for whatever is drawn
    // next.
    canvas.reset_transform();
}

void AtlasBattleView::_paint_depth_plane(Canvas &canvas, size_t index) {
    const RegionProfile *profile = current_profile();
    // A node can outlive the region it was made for, so its index may lie past the current
    // region's planes.
    if (!profile || index >= profile->planes.size())
        return;
    const DepthPlane &plane = profile->planes[index];
    if (!plane.texture)
        return;
    const Vec2 image = plane.texture->size();
    const double trim = plane.trim_x;
    const Rect2 source(float(trim), 0.0f, float(image.x - 2.0 * trim), image.y);
    const double zoom = _plane_zoom(plane, *profile);
    const double width = source.size.x * zoom;
    const double height = image.y * zoom;
    const double ground = GROUND_Y + _lane_offset;
    // Without a foot_y the picture's bottom edge rests on the ground line.
    double top = ground - plane.foot_y.value_or(image.y) * zoom;
    if (plane.front)
        top = front_plane_top(plane, zoom, height, ground);
    // Tiles start at 0 because the node only ever shifts left, by less than two widths. For a
    // visible width of 400 and tiles of 320 this gives 7 tiles.
    const int count = int(std::ceil((_visible_world_size.x + 4.0 * width) / width)) + 1;
    const float span = float(width * count);
    const float visible_h = _visible_world_size.y;
    // Fills the gap above a picture that starts below the top of the view. The extra unit runs
    // under the picture's first row so that no seam shows.
    if (plane.sky_fill && top > 0.0)
        canvas.draw_rect(whole_units(0.0, 0.0, span, top + 1.0), plane.sky_color);
    // Drawn before the tiles, so the colour shows only where the picture is transparent or has
    // ended.
    if (plane.fill_color)
        canvas.draw_rect(whole_units(0.0, ground + 4.0, span, ground + 4.0 + visible_h), *plane.fill_color);
    // The band was cropped at full picture width, so the side trims apply to it again; otherwise
    // its columns would not line up with the tiles above.
    const Rect2 band = plane.band ? Rect2(float(trim), 0.0f, source.size.x, plane.band->size().y) : Rect2();
    const double band_h = plane.tail_px * zoom;
    for (int i = 0; i < count; ++i) {
        _draw_scene_tile(canvas, i, width, true, plane.texture, plane.mirror,
                         Rect2(0.0f, float(top), float(width), float(height)), source);
        if (plane.band)
            for (double y = top + height; y < visible_h; y += band_h)
                _draw_scene_tile(canvas, i, width, true, plane.band, plane.band_mirror,
                                 Rect2(0.0f, float(y), float(width), float(band_h)), band);
    }
    canvas.reset_transform();
}

// Here and in the two paint overrides below, doing nothing is the intended result with side
// regions, since the scene already stands in for the base's background, floor and decor.
void AtlasBattleView::_prepare_adaptive_background() {
    if (!has_side_regions())
        BattleView::_prepare_adaptive_background();
}

void AtlasBattleView::_paint_floor(Canvas &canvas) {
    if (!has_side_regions())
        BattleView::_paint_floor(canvas);
}

void AtlasBattleView::_paint_decor(Canvas &canvas) {
    if (!has_side_regions())
        BattleView::_paint_decor(canvas);
}

// The simulation's y is dropped, so all points stand on one ground line and differ only in x. Both
// results are floored to whole world units.
Vec2 AtlasBattleView::_map_position(Point value) const {
    if (!has_side_regions())
        return BattleView::_map_position(value);
    double x = value.x;
    if (_camera_mode)
        x -= _visual_camera_offset.x;
    return Vec2(float(std::floor(x * POSITION_X_SCALE + STAGE_SHIFT_X)),
                float(std::floor(GROUND_Y + _lane_offset)));
}

Vec2 AtlasBattleView::_camera_neutral_position(Point value) const {
    if (!has_side_regions())
        return BattleView::_camera_neutral_position(value);
    // Leaves out the camera and the lane offset and does not round x, so the result stays the same
    // while the view scrolls or the lane moves.
    return Vec2(float(value.x * POSITION_X_SCALE + STAGE_SHIFT_X), GROUND_Y);
}

Dict AtlasBattleView::debug_scene_state() const {
    const RegionProfile *profile = current_profile();
    if (!profile)
        return Dict{{"mode", "base_backdrops"}, {"region_id", _side_region}, {"loaded_regions", 0}};
    // Two probe points with different simulation heights, 60 and 180, are mapped so that
    // same_foot_y reports whether they really end on one line.
    const Vec2 a = _map_position(Point{90.0, 60.0});
    const Vec2 b = _map_position(Point{220.0, 180.0});
    const bool hidden = (!_floor_backdrop || !_floor_backdrop->is_visible()) &&
                        (!_decor_backdrop || !_decor_backdrop->is_visible());
    return Dict{{"mode", "single_authored_side_scene"},
                {"source", profile->file},
                {"region_id", _side_region},
                {"loaded_regions", int64_t(_region_profiles.size())},
                {"mirror_repeat", profile->mirror_repeat},
                {"baked_scene_count", 1},
                {"independent_parallax_planes", 0},
                {"floor_and_decor_hidden", hidden},
                {"camera_x", double(_visual_camera_offset.x)},
                {"scroll_px", _side_floor_offset},
                {"ground_y", _side_ground_y},
                {"same_foot_y", a.y == b.y}};
}
