// The battle view's backdrop planes: the main backdrop (the background scene), the floor, the decor
// and the ambient strip. Each is a child painted once and then kept; per frame the view only moves
// them to scroll with the camera, the decor at a third of the ground's speed. With the packaged
// background art the main plane holds the baked scene; without it the procedural belfry scene, the
// brick floor, graves and slabs and, in a tall view, a noisy sky stand in.

#include "presentation/battle_view.h"

#include "base/format.h"
#include "engine/resources.h"
#include "engine/tree.h"

#include <algorithm>
#include <cmath>

// Each texture is built once, from the packaged art or from pixel loops, and then reused. The
// loader fills either the scene textures or the floor textures, the adaptive step derives a scene
// fitted to a filling view from the kept source, and the painters choose among whatever was
// filled. Painters work in world units on planes three periods wide, while the offset update
// shifts those planes in screen units. Both sides read _lane_offset, _visible_world_size and
// _fill_viewport, so a change to one of these needs a repaint as well as a move.
CachedBackdrop::CachedBackdrop(std::string name) : Control(std::move(name)) {
    set_mouse_filter(MouseFilter::Ignore);
}

void CachedBackdrop::draw(Canvas &canvas) {
    if (!paint)
        return;
    // Counted only when a painter is set, so the number reflects real repaints and shows whether a
    // plane is being kept.
    ++repaints_;
    paint(canvas);
}

// Gives null while the view is outside a tree, so callers test the pointer before they look for a
// file.
ResourceCache *BattleView::_files() const {
    return tree() ? tree()->service<ResourceCache>() : nullptr;
}

// Joins the image to its reflection, so columns 0 1 2 become 0 1 2 2 1 0. Both outer edges are
// then the same column, and copies laid side by side meet without a visible seam.
Image BattleView::_mirrored_image(const Image &image) {
    Image out(image.width() * 2, image.height());
    out.blit(image, Rect2i{0, 0, image.width(), image.height()}, Vec2i{0, 0});
    out.blit(image.mirrored_x(), Rect2i{0, 0, image.width(), image.height()}, Vec2i{image.width(), 0});
    return out;
}

// The same join downwards: the last row equals the first, so the result can also repeat
// vertically.
Image BattleView::_vertically_mirrored_image(const Image &image) {
    Image out(image.width(), image.height() * 2);
    out.blit(image, Rect2i{0, 0, image.width(), image.height()}, Vec2i{0, 0});
    out.blit(image.mirrored_y(), Rect2i{0, 0, image.width(), image.height()}, Vec2i{0, image.height()});
    return out;
}

Image BattleView::_procedural_floor_image() {
    constexpr int W = 192, H = 96;
    const Color lit = STONE_LIGHT.darkened(0.2f);
    const Color moss = MOSS.darkened(0.2f);
    Image image(W, H);
    for (int y = 0; y < H; ++y) {
        // Row 12 starts course 1, whose joints fall at x = 16, 48 and so on, while course 0 has
        // them at 0, 32 and so on.
        const int course = y / 12;
        for (int x = 0; x < W; ++x) {
            // A course every 12 rows, a joint every 32 columns, odd courses' joints shifted by 16.
            const int cell = ((course % 2 == 1) ? x + 16 : x) % 32;
            Color c;
            // The order of the tests matters: mortar wins over the lit row below it, and both win
            // over moss. At x = 17, y = 6 the sum 85 + 78 is 163, so that pixel is moss; the
            // remaining pixels are lightened by 0 to 0.048.
            if (y % 12 == 0 || cell == 0)
                c = MORTAR;
            else if (y % 12 == 1)
                c = lit;
            else if ((5 * x + 13 * y) % 163 == 0)
                c = moss;
            else
                c = STONE.lightened(0.012f * float((17 * x + 7 * y) % 5));
            image.set_pixel(x, y, c);
        }
    }
    return image;
}

void BattleView::_load_background_art() {
    ResourceCache *files = _files();
    TextureRef art;
    if (files && files->exists(BACKGROUND_ART))
        art = files->texture(BACKGROUND_ART, true);
    if (art && art->image() && !art->image()->empty()) {
        // The source is kept at its own resolution, so that _prepare_adaptive_background resamples
        // it directly instead of enlarging the world-sized copy.
        _source_background_image = *art->image();
        const Image scene = _source_background_image->resized(int(WORLD_SIZE.x), int(WORLD_SIZE.y),
                                                              Image::Interpolation::Nearest);
        _background_texture = Texture::create(scene);
        // Two scenes wide, the second one reflected, so this texture is the period by which the
        // scrolling plane wraps.
        _far_texture = Texture::create(_mirrored_image(scene));
        return;
    }
    // Reached only without usable art. The 192 by 96 tile becomes 384 wide here, and the extended
    // version doubles its height to 192.
    const Image floor = _mirrored_image(_procedural_floor_image());
    _floor_texture = Texture::create(floor);
    _extended_floor_texture = Texture::create(_vertically_mirrored_image(floor), true);
    // Keeps the upper 48 rows, which are four whole courses, and reflects them, giving a tile of
    // 384 by 96.
    _expanded_floor_texture =
        Texture::create(_vertically_mirrored_image(floor.cropped(Rect2i{0, 0, floor.width(), 48})), true);
}

Image BattleView::_atmosphere_image(int height) const {
    const int h = std::max(1, height);
    Image image(int(WORLD_SIZE.x), h);
    for (int y = 0; y < h; ++y) {
        // The inner max keeps the divisor at 1 for a single-row image, which then gets the top
        // colour. Otherwise g runs from 0 in the first row to 1 in the last.
        const float g = float(y) / float(std::max(1, h - 1));
        const Color row = SKY_TOP.blended(SKY_BOTTOM, 0.7f * g);
        for (int x = 0; x < image.width(); ++x) {
            const double n = _sky_noise.get(0.65 * x, 1.1 * y);
            // Noise of -1 to 1 maps to 0 to 1 and the clamp holds anything beyond; a noise of 0
            // gives 0.5 and lightens the row by 0.09.
            const float cloud = float(std::clamp(0.5 * n + 0.5, 0.0, 1.0));
            image.set_pixel(x, y, row.lightened(0.18f * cloud));
        }
    }
    return image;
}

TextureRef BattleView::_make_atmosphere_texture(int height) {
    ++_atmosphere_made;
    return Texture::create(_mirrored_image(_atmosphere_image(height)), true);
}

TextureRef BattleView::_pixel_texture(const TextureRef &texture) {
    // Screen pixels per world unit; only a whole number of them gives an exact copy.
    const double pixels = _scale * (tree() ? tree()->platform().stretch_scale() : 1.0);
    const int s = int(std::lround(pixels));
    // A scale of 1.5 with a stretch of 2 gives 3 and a copy is made, whereas 2.5 rounds to 3 but
    // misses it by 0.5 and returns the source. A null texture comes back unchanged too.
    if (s <= 1 || std::abs(pixels - s) > 1e-3 || !texture || !texture->image())
        return texture;
    for (const PixelTexture &p : _pixel_textures)
        if (p.source == texture->id() && p.scale == s)
            return p.texture;
    // A copy at scale 4 holds sixteen times the pixels, so few are kept. The one added first goes
    // first, and a hit does not renew an entry.
    constexpr size_t KEPT = 4;
    if (_pixel_textures.size() >= KEPT)
        _pixel_textures.erase(_pixel_textures.begin());
    const Image &image = *texture->image();
    TextureRef scaled =
        Texture::create(image.resized(image.width() * s, image.height() * s, Image::Interpolation::Nearest));
    _pixel_textures.push_back({texture->id(), s, scaled});
    return scaled;
}

void BattleView::_tile_texture(Canvas &canvas, const TextureRef &texture, const Rect2 &dest) {
    // This test also covers floor or sky textures that were never made, and it must come before
    // the sizes are read.
    if (!texture || dest.empty())
        return;
    const TextureRef copy = _pixel_texture(texture);
    const Vec2 tile = texture->size();
    // The number of copy pixels per source pixel, or 1 when the source itself came back. The loops
    // step in source units, so the layout does not depend on which one is drawn.
    const float k = float(copy->width()) / tile.x;
    for (float y = dest.top(); y < dest.bottom(); y += tile.y)
        for (float x = dest.left(); x < dest.right(); x += tile.x) {
            // Cells in the last column and row are cut to what is left, and the source region
            // shrinks equally, so a tile is cropped at the border and not squeezed.
            const Vec2 cell(std::min(tile.x, dest.right() - x), std::min(tile.y, dest.bottom() - y));
            canvas.draw_texture_region(copy, Rect2(Vec2(x, y), cell), Rect2(Vec2(), cell * k));
        }
}

std::vector<int> BattleView::sky_cache_heights() const {
    std::vector<int> out;
    for (const auto &[height, texture] : _sky_cache)
        out.push_back(height);
    return out;
}

// Oldest entry first, which is also the order in which _prepare_adaptive_background drops them.
std::vector<std::string> BattleView::adaptive_cache_keys() const {
    std::vector<std::string> out;
    for (const auto &[key, texture] : _adaptive_view_cache)
        out.push_back(key);
    return out;
}

void BattleView::_prepare_adaptive_background() {
    if (!_source_background_image || _source_background_image->empty())
        return;
    const Image &source = *_source_background_image;
    const int height = std::max(200, int(std::ceil(_visible_world_size.y)));
    // Keeps the source proportions: art of 1920 by 1080 at height 300 gives 533.3, rounded up to
    // 534. For a view 400 wide the crop is then the lesser of 134 and 85.44, which is 85.
    const int width = int(std::ceil(double(height) * source.width() / source.height()));
    // Never more than 16 % of the scene, nor more than it is wider than the view.
    const int crop =
        int(std::floor(std::min(std::max(0.0, double(width) - _visible_world_size.x), 0.16 * width)));
    const std::string key = fill("%d:%d", {height, crop});
    auto it = std::find_if(_adaptive_view_cache.begin(), _adaptive_view_cache.end(),
                           [&](const auto &entry) { return entry.first == key; });
    if (it == _adaptive_view_cache.end()) {
        if (_adaptive_view_cache.size() >= TEXTURE_CACHE_SIZE)
            _adaptive_view_cache.erase(_adaptive_view_cache.begin());
        const Image scene = source.resized(width, height, Image::Interpolation::Nearest);
        _adaptive_view_cache.emplace_back(key, Texture::create(_mirrored_image(scene)));
        // Adding an entry can move the vector's storage, so the iterator is taken again from the
        // end.
        it = _adaptive_view_cache.end() - 1;
    }
    _adaptive_far_texture = it->second;
    _adaptive_crop_x = float(crop);
}

void BattleView::_paint_cached_background(Canvas &canvas) {
    const float w = WORLD_SIZE.x;
    // Runs from two world widths left of the origin to four right of it, so the fill still covers
    // the view once the plane has scrolled.
    const Rect2 band(-2.0f * w, 0.0f, 6.0f * w, _visible_world_size.y);
    // Where the floor plane is shown it covers the view below its top edge (it spans at least
    // 384 units to either side of the origin, whatever its scroll).
    const bool floored =
        _floor_backdrop && _floor_backdrop->is_visible() && _visible_world_size.x <= FLOOR_TILE_WIDTH;
    if (_fill_viewport) {
        // The opaque sky and floor would hide the fill: it is laid only where it shows.
        const bool sky = !_source_background_image && _sky_texture && _lane_offset > 0.0f;
        const float top = sky ? std::min(_lane_offset, band.size.y) : 0.0f;
        // With no sky the fill starts at 0. Since top is already capped at the band's height, the
        // clamp has valid bounds and the filled height cannot turn negative.
        const float bottom = floored ? std::clamp(FLOOR_TOP + _lane_offset, top, band.size.y) : band.size.y;
        canvas.draw_rect(Rect2(band.position.x, top, band.size.x, bottom - top), BACKGROUND_FILL);
        if (sky)
            _tile_texture(canvas, _sky_texture, Rect2(band.position.x, 0.0f, band.size.x, _lane_offset));
    }
    // The first source that fits wins: the adaptive scene, the scrolling scene, the still scene,
    // then the procedural one. _update_environment_offsets prefers the adaptive texture in the
    // same way, and the two must agree or the wrap length would be wrong.
    if (_fill_viewport && _adaptive_far_texture) {
        const Vec2 size = _adaptive_far_texture->size();
        const float y = _background_scene_y;
        const float xs[] = {-size.x, 0.0f, size.x};
        // Reflections of the scene fill what the tall view shows above and below it.
        if (y > 0.0f)
            for (float x : xs)
                canvas.draw_texture_rect(_adaptive_far_texture, Rect2(x, y, size.x, -size.y));
        // A negative height extends upward from y. With y = 40 and a scene 200 high, the upper
        // reflection spans -160 to 40 and the lower one runs from 440 up to 240.
        if (y + size.y < _visible_world_size.y)
            for (float x : xs)
                canvas.draw_texture_rect(_adaptive_far_texture, Rect2(x, y + 2.0f * size.y, size.x, -size.y));
        for (float x : xs)
            canvas.draw_texture_rect(_adaptive_far_texture, Rect2(x, y, size.x, size.y));
    } else if ((_camera_mode || _fill_viewport) && _far_texture) {
        const Vec2 size = _far_texture->size();
        for (float x : {-size.x, 0.0f, size.x})
            canvas.draw_texture_rect(_far_texture, Rect2(x, _lane_offset, size.x, size.y));
        if (_fill_viewport && _lane_offset > 0.0f)
            canvas.draw_rect(Rect2(band.position.x, _lane_offset - 2.0f, band.size.x, 4.0f), HORIZON_SEAM);
    } else if (_background_texture) {
        canvas.draw_texture_rect(_background_texture, Rect2(Vec2(), WORLD_SIZE));
    } else {
        // The scene's lower part, under the floor plane, then draws nothing.
        if (floored)
            canvas.push_clip(Rect2(band.position.x, 0.0f, band.size.x, FLOOR_TOP + _lane_offset));
        // The shared drawing helpers paint into this canvas until the pointer is cleared, so the
        // clear below must stay paired with it. The clip is set before the transform, which is why
        // it adds _lane_offset itself.
        _environment_draw_target = &canvas;
        canvas.set_transform(Vec2(0.0f, _lane_offset));
        _draw_environment();
        canvas.reset_transform();
        _environment_draw_target = nullptr;
        if (floored)
            canvas.pop_clip();
    }
}

void BattleView::_paint_floor(Canvas &canvas) {
    if (_uses_baked_scene())
        return;
    const float t = FLOOR_TILE_WIDTH;
    // The plane's own origin is the floor's top edge, because the offset update places it at
    // FLOOR_TOP + _lane_offset; the same amount is taken off here. At least one unit remains in a
    // very short view.
    const float height = std::max(1.0f, _visible_world_size.y - FLOOR_TOP - _lane_offset);
    const TextureRef &texture = _fill_viewport ? _expanded_floor_texture : _extended_floor_texture;
    _tile_texture(canvas, texture, Rect2(-t, 0.0f, 3.0f * t, height));
    canvas.draw_rect(Rect2(-t, 0.0f, 3.0f * t, 2.0f), FLOOR_EDGE);
}

namespace {

// The slabs between the graves of one decor period.
struct Slab {
    float x, y, w, h;
    Color color;
};
// Painted in order: each dark slab comes first and the lighter one, a unit further in, covers its
// middle and leaves an outline.
constexpr Slab DECOR_SLABS[] = {
    {288, 87, 8, 24, BattleView::INK},  {289, 88, 6, 23, BattleView::STONE_LIGHT.darkened(0.16f)},
    {280, 102, 31, 5, BattleView::INK}, {281, 103, 29, 3, BattleView::STONE_LIGHT},
    {92, 117, 11, 4, BattleView::INK},  {93, 117, 9, 2, BattleView::STONE_LIGHT},
};

} // namespace

void BattleView::_paint_decor(Canvas &canvas) {
    if (_uses_baked_scene())
        return;
    _environment_draw_target = &canvas;
    // Three identical periods, so a shift of up to one period to the left still leaves decor
    // across the view.
    for (int k = -1; k <= 1; ++k) {
        const Vec2 p(FLOOR_TILE_WIDTH * float(k), 0.0f);
        _grave(p + Vec2(40.0f, 111.0f), true);
        _grave(p + Vec2(220.0f, 104.0f), false);
        for (const Slab &s : DECOR_SLABS)
            _r(p, s.x, s.y, s.w, s.h, s.color);
    }
    _environment_draw_target = nullptr;
}

void BattleView::_paint_ambient(Canvas &canvas) {
    const float s = float(_scale);
    // Given in screen units with the origin added, unlike the scrolled planes. With a view 200
    // high at scale 3 the strip runs from 555 to 600 below the origin.
    canvas.draw_rect(Rect2(_origin + Vec2(0.0f, (_visible_world_size.y - 15.0f) * s),
                           Vec2(_visible_world_size.x, 15.0f) * s),
                     AMBIENT_STRIP);
}

void BattleView::_update_environment_layer_visibility() {
    // Hiding the floor also makes _paint_cached_background paint its fill and procedural scene to
    // the full height, since nothing then covers the lower part.
    const bool ground = !_uses_baked_scene() && (_camera_mode || _fill_viewport);
    if (_floor_backdrop)
        _floor_backdrop->set_visible(ground);
    if (_decor_backdrop)
        _decor_backdrop->set_visible(ground);
}

void BattleView::_update_environment_offsets() {
    const double distance =
        _camera_mode ? std::max(0.0, double(_visual_camera_offset.x) * POSITION_X_SCALE) : 0.0;
    const TextureRef &far = _fill_viewport && _adaptive_far_texture ? _adaptive_far_texture : _far_texture;
    // Each plane holds three periods and wraps by one, so it scrolls without a repaint.
    auto wrap = [](double value, double period) {
        // fmod keeps the sign of the value, so a negative remainder is lifted by one period.
        // Flooring moves the planes in whole world units.
        const double m = std::fmod(value, period);
        return std::floor(m < 0.0 ? m + period : m);
    };
    const float far_offset = far ? float(wrap(distance, far->width())) : 0.0f;
    const float crop = _fill_viewport ? _adaptive_crop_x : 0.0f;
    const float floor_offset = float(wrap(distance, FLOOR_TILE_WIDTH));
    // At distance 1000 with a period of 384 the floor sits at 232, while the decor has moved 350
    // and has not wrapped yet.
    const float decor_offset = float(wrap(0.35 * distance, FLOOR_TILE_WIDTH));
    const float s = float(_scale);
    // The crop is added after wrapping, so it shifts the scene by a constant amount and does not
    // disturb the scroll period.
    if (_backdrop)
        _backdrop->set_position(_origin - Vec2(far_offset + crop, 0.0f) * s);
    if (_floor_backdrop)
        _floor_backdrop->set_position(_origin + Vec2(-floor_offset, FLOOR_TOP + _lane_offset) * s);
    if (_decor_backdrop)
        _decor_backdrop->set_position(_origin + Vec2(-decor_offset, _lane_offset) * s);
}
