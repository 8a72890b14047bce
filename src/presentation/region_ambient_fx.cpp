/*
 * Repeats small animated sprites across the visible part of the world for a region. load keeps the
 * rows whose sheet fits, advance moves one clock shared by all regions, and draw turns the view
 * into a world span, asks lay for the sprites and paints them. lay holds no state, so the same age
 * and span give the same sprites.
 */
#include "presentation/region_ambient_fx.h"

#include "base/log.h"
#include "engine/canvas.h"
#include "presentation/atlas_battle_view.h"
#include "presentation/belfry_ambient_layer.h"

#include <algorithm>
#include <cmath>

void RegionAmbientFx::load(ResourceCache *files,
                           const std::optional<battle_layer_documents::RegionAmbient> &doc) {
    if (loaded_ || !files)
        return;
    // Set before the document is looked at, so a call with files but no document uses up the one
    // load.
    loaded_ = true;
    if (!doc)
        return;
    for (const auto &[region, rows] : doc->regions)
        for (size_t i = 0; i < rows.size(); ++i) {
            const battle_layer_documents::AmbientRow &row = rows[i];
            // The sheet is a single strip: four frames of 16 x 16 need a picture of 64 x 16.
            const Vec2 size(row.cell.x * float(row.frames), row.cell.y);
            if (TextureRef sheet = ambient_scene::exact_texture(*files, row.texture, size))
                rows_[region].push_back({row, std::move(sheet)});
            else
                log_line::warn("MORVANE_PRESENTATION",
                               std::string(battle_layer_documents::REGION_AMBIENT) + " " + region + "[" +
                                   std::to_string(i) + "] texture: " + row.texture +
                                   " is missing or does not measure cell x frames; the row stays off");
        }
}

void RegionAmbientFx::advance(double delta) {
    // A NaN or infinite step would spoil the clock for good, so it is dropped; a 2 s stall adds
    // only 0.1 s.
    if (std::isfinite(delta) && delta > 0.0)
        age_ += std::min(delta, MAX_STEP);
}

bool RegionAmbientFx::active(std::string_view region_id) const {
    return rows(region_id) != nullptr;
}

const std::vector<RegionAmbientFx::Row> *RegionAmbientFx::rows(std::string_view region_id) const {
    auto it = rows_.find(region_id);
    return it == rows_.end() || it->second.empty() ? nullptr : &it->second;
}

std::vector<RegionAmbientFx::Sprite> RegionAmbientFx::lay(const battle_layer_documents::AmbientRow &row,
                                                          double age, double left, double right,
                                                          double lane) {
    std::vector<Sprite> out;
    // Written as negated tests so that NaN is refused too.
    if (!(row.spacing > 0.0) || !(right > left))
        return out;
    // The drift wraps at one spacing, so a long run keeps small numbers.
    const double shift = std::fmod(row.drift * age, row.spacing);
    // The first k whose sprite still reaches past the left edge. With left 0, cell width 20,
    // spacing 100 and shift 90 it is floor(-1.1) + 1 = -1, so x is -10 and half the sprite shows.
    const double first = std::floor((left - row.cell.x - shift) / row.spacing) + 1.0;
    const int64_t tick = int64_t(std::min(std::floor(std::max(0.0, age * row.fps)), 1e15));
    for (int n = 0; n < MAX_SPRITES_PER_ROW; ++n) {
        const double k = first + n;
        const double x = k * row.spacing + shift;
        if (x > right)
            break;
        // Neighbours start on different frames, so a row never blinks as one.
        const int64_t index = int64_t(k) + tick;
        const int frames = std::max(1, row.frames);
        // C++ keeps the sign in %, and k is negative left of the world's zero: index -1 of 4
        // frames gives -1, then 3.
        const int frame = int(((index % frames) + frames) % frames);
        out.push_back({Rect2(Vec2(float(x), float(row.y + lane)), row.cell), frame});
    }
    return out;
}

void RegionAmbientFx::draw(AtlasBattleView &view, std::string_view region_id) {
    const std::vector<Row> *list = rows(region_id);
    Canvas *canvas = view.draw_canvas();
    if (!list || !canvas || !(view.scale() > 0.0))
        return;
    // Undoes the view's origin and scale: origin -200, scale 2 and width 800 show the world from
    // 100 to 500.
    const double left = -double(view.origin().x) / view.scale();
    const double right = left + double(view.size().x) / view.scale();
    for (const Row &row : *list)
        for (const Sprite &s : lay(row.doc, age_, left, right, view.lane_offset()))
            canvas->draw_texture_region(
                row.sheet, s.dest,
                Rect2(row.doc.cell.x * float(s.frame), 0.0f, row.doc.cell.x, row.doc.cell.y),
                WHITE.with_alpha(float(row.doc.alpha)));
}
