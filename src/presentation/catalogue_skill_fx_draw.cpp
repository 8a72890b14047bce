// The catalogue skill effects' draw passes: buff auras under the hero, the world pass (hits, element
// auras, impacts and sky bolts), the flash over the battle band and the additive glow.

#include "presentation/catalogue_skill_fx.h"

#include "engine/canvas.h"
#include "engine/resources.h"
#include "presentation/atlas_battle_view.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double HIT_ALPHA = 0.75;
// Share of the struck figure's height given to the first hit sheet. The other sheets use
// SPARK_SHARE, and a critical hit multiplies either by CRIT_SCALE: a height of 100 gives a
// critical first sheet of 100 * 0.8 * 1.2 = 96.
constexpr double SLASH_SHARE = 0.8;
constexpr double SPARK_SHARE = 0.5;
constexpr double CRIT_SCALE = 1.2;
// Canvas height at which a sky bolt starts its fall, and above which no more shaft tiles are laid.
constexpr double SKY_TOP = -6.0;
constexpr int SKY_TILES = 16;
constexpr double BOLT_ALPHA = 0.25;
constexpr Color HIT_FLARE{1.0f, 0.55f, 0.2f, 1.0f};

double clamp01(double v) {
    return std::clamp(v, 0.0, 1.0);
}

// A rectangle of the same place mirrored left to right about its own vertical centre line.
Rect2 mirrored(const Rect2 &r) {
    // The origin moves to the right edge and the width turns negative, so the same span is
    // covered: x 10 with width 4 becomes x 14 with width -4.
    return Rect2(r.position.x + r.size.x, r.position.y, -r.size.x, r.size.y);
}

} // namespace

TextureRef CatalogueSkillFx::bloom_texture() {
    // Built on the first call and shared by every later one. It is white, so the tint passed at
    // each draw decides the glow's colour.
    static const TextureRef bloom =
        Texture::create(Image::radial_gradient(BLOOM_SIZE, {{0.0f, Color(1.0f, 1.0f, 1.0f, 1.0f)},
                                                            {0.35f, Color(1.0f, 1.0f, 1.0f, 0.45f)},
                                                            {1.0f, Color(1.0f, 1.0f, 1.0f, 0.0f)}}),
                        false, "skill_fx_bloom");
    return bloom;
}

// Slides the whole rectangle right until its left edge meets clip_x. The size is kept, so the
// right edge moves too: x 40 and width 100 with a clip at 60 covers 60 to 160.
Rect2 CatalogueSkillFx::clip_region(const Rect2 &rect, std::optional<double> clip_x) {
    if (!clip_x || rect.position.x >= float(*clip_x))
        return rect;
    return Rect2(Vec2(float(*clip_x), rect.position.y), rect.size);
}

// Finds where the bolt enters and leaves the part of a cell above the ground line, as the mean x
// of the opaque pixels in its highest and lowest occupied rows. draw_sky_bolt uses these points to
// join one shaft tile to the next.
CatalogueSkillFx::BoltLine CatalogueSkillFx::bolt_line(const TextureRef &texture, const Layout &layout,
                                                       int frame) {
    const double cut = layout.ground_y.value_or(layout.cell.y);
    // The fallback has its top row on the cut, which gives the shaft no height, so draw_sky_bolt
    // lays no tiles for a frame without readable or opaque pixels.
    const BoltLine plain{layout.cell.x / 2.0, cut, layout.cell.x / 2.0};
    if (!texture)
        return plain;
    const auto key = std::make_pair(texture->id(), frame);
    if (auto it = bolt_lines_.find(key); it != bolt_lines_.end())
        return it->second;
    // The pixels are read once per sheet; every cell of it is measured then.
    std::shared_ptr<const Image> pixels;
    // Pixels still held by the texture are used first; otherwise the sheet is decoded again from
    // its path.
    if (const Image *kept = texture->image())
        pixels = std::make_shared<Image>(*kept);
    else if (files_ && !texture->path().empty()) {
        DecodedFile decoded = ResourceCache::decode_file(files_->files(), texture->path());
        if (decoded.ok() && decoded.image)
            pixels = std::make_shared<Image>(std::move(*decoded.image));
    }
    // Frames are stored even when no pixels could be had, so a failed decode is not repeated at
    // every draw.
    for (int f = 0; f < layout.frames; ++f) {
        BoltLine line = plain;
        if (pixels) {
            const Rect2 region = layout.region(f);
            const int x0 = int(region.position.x), y0 = int(region.position.y);
            const int w = int(region.size.x), rows = int(cut);
            bool found = false;
            for (int y = 0; y < rows; ++y) {
                double sum = 0.0;
                int n = 0;
                for (int x = 0; x < w; ++x)
                    if (pixels->get_pixel(x0 + x, y0 + y).a > BOLT_ALPHA) {
                        // The half puts the sample at the pixel's centre: opaque pixels 10, 11 and
                        // 12 average to 11.5.
                        sum += x + 0.5;
                        ++n;
                    }
                if (n == 0)
                    continue;
                if (!found) {
                    line.top_x = sum / n;
                    line.top_row = y;
                    found = true;
                }
                // Overwritten by each occupied row, so it ends with the lowest one above the cut.
                line.bottom_x = sum / n;
            }
        }
        bolt_lines_[std::make_pair(texture->id(), f)] = line;
    }
    // The loop fills frames 0 to layout.frames - 1, so the requested frame must lie in that range.
    return bolt_lines_[key];
}

void CatalogueSkillFx::draw_buff_auras(AtlasBattleView &view, Vec2 foot, double body_scale,
                                       const std::vector<std::string> &kinds, double time) {
    Canvas *canvas = view.effect_canvas();
    if (!canvas || aura_kinds_.empty() || kinds.empty())
        return;
    for (const std::string &name : kinds) {
        auto it = aura_kinds_.find(name);
        if (it == aura_kinds_.end())
            continue;
        AuraKind &k = it->second;
        if (!k.loaded) {
            // Set before the attempt, so a missing file is looked for once and not at every draw.
            k.loaded = true;
            if (files_ && !k.texture.empty() && files_->exists(k.texture))
                k.image = files_->texture(k.texture);
        }
        if (!k.image)
            continue;
        // The animation loops: at 12 frames a second with 8 frames, a time of 1.0 gives 12 mod 8 =
        // frame 4. Negative times count as 0.
        const int frame = int(std::fmod(std::floor(std::max(0.0, time) * k.fps), double(k.frames)));
        const double s = k.world_height / k.cell.y * body_scale;
        // Cells run row by row: with 4 columns, frame 5 is column 1 of row 1.
        const Rect2 source(k.cell.x * float(frame % k.columns), k.cell.y * float(frame / k.columns), k.cell.x,
                           k.cell.y);
        canvas->draw_texture_region(k.image, Rect2(foot - k.anchor * float(s), k.cell * float(s)), source,
                                    k.tint.with_alpha(float(k.tint.a * k.alpha)));
        view.count_raster_fx_draw();
    }
}

// Works out sheet, frame, scale and rectangle for one impact, so that the world pass and the glow
// agree on its place. An impact with a catalogue entry uses its own layout, any other the shared
// element layout. Returns nothing when there is no texture.
std::optional<CatalogueSkillFx::Placed>
CatalogueSkillFx::place_impact(AtlasBattleView &view, const Impact &impact, double body, double extra_scale) {
    Placed p;
    const Entry *entry = impact.entry;
    if (entry) {
        p.layout = &layout_of(impact);
        p.texture = take_sheet(impact.sheet);
    } else {
        p.layout = &impact_;
        const Element *e = element(impact.element);
        p.texture = e ? e->impact_texture : nullptr;
    }
    if (!p.texture)
        return std::nullopt;
    const Layout &l = *p.layout;
    p.frame = impact_frame(l, impact.age);
    // An entry is sized by its cell height, an element impact by its cell width. An entry without
    // a world height gets scale 0 and so an empty rectangle.
    if (entry)
        p.s = entry->world_height.value_or(0.0) * body / l.cell.y;
    else
        p.s = l.world_size * body / l.cell.x;
    p.s *= impact.tier_scale.value_or(1.0) * extra_scale;
    const bool on_ground = entry && entry->ground_place() && !impact.at_body;
    p.shift = frame_shift(view, impact);
    const Vec2 foot = impact.foot + p.shift;
    // Share of the target's height by which the centre is raised above the foot; with 0.45, a
    // height of 100 lifts it by 45.
    const double lift = entry ? entry->body_lift : 0.45;
    p.centre = on_ground ? foot : foot - Vec2(0.0f, float(impact.height * lift));
    // This cancels the anchor offset subtracted below, so the picture's left edge starts at the
    // impact's foot instead of its anchor lying there.
    if (impact.from_hero)
        p.centre.x += float(l.anchor.x * p.s);
    p.rect = Rect2(p.centre - l.anchor * float(p.s), l.cell * float(p.s));
    // draw_sky_bolt reads both the entry and ground_y unchecked, so this flag must hold before it
    // is called.
    p.sky = entry && entry->sky && l.ground_y.has_value();
    return p;
}

// Splits the cell at the ground line. The part above is repeated upwards as a shaft, revealed from
// the sky down; the part below is drawn once, when the fall is over.
void CatalogueSkillFx::draw_sky_bolt(Canvas &canvas, const Placed &p, const Impact &impact, Color tint) {
    const Layout &l = *p.layout;
    const double cut = *l.ground_y;
    const double g = p.s * impact.entry->ground_scale;
    const double u = p.s * SKY_BOLT_SCALE;
    // Canvas height of the cut line once the ground part is scaled by g: with an anchor at 100, a
    // cut at 90 and g of 0.5 it lies 5 above the centre.
    const double ground = p.centre.y - (l.anchor.y - cut) * g;
    const Rect2 cell = l.region(p.frame);
    const BoltLine line = bolt_line(p.texture, l, p.frame);
    const double h = (cut - line.top_row) * u;
    // A tile of almost no height would barely advance the loop, and the checks also rule out a
    // zero u before the division below.
    if (h > 0.5 && line.top_row < cut - 1.0) {
        // Lower edge of the visible shaft. With the ground at 294, half the fall time gives -6 +
        // 300 * 0.5 = 144.
        const double front = SKY_TOP + (ground - SKY_TOP) * clamp01(impact.age / SKY_FALL_SECONDS);
        // Starts from the bolt's x in the ground part, at that part's scale g, so the shaft meets
        // it although its own scale u may differ.
        double joint = p.centre.x + (line.bottom_x - l.anchor.x) * g;
        double bottom = ground;
        const double width = l.cell.x * u;
        for (int k = 0; k < SKY_TILES && bottom > SKY_TOP; ++k) {
            const bool flip = k % 2 == 1;
            // Places the tile so that its lower bolt point falls on the joint; in a mirrored tile
            // that point is measured from the right edge.
            const double left = flip ? joint + line.bottom_x * u - width : joint - line.bottom_x * u;
            const double top = bottom - h;
            // Only the part above the front is shown, and the source is cropped by the same amount
            // so the picture is not squeezed. Tiles wholly below the front are skipped while the
            // loop climbs on.
            const double shown = std::min(h, front - top);
            if (shown > 0.0) {
                const Rect2 source(cell.position.x, cell.position.y + float(line.top_row), cell.size.x,
                                   float(shown / u));
                const Rect2 dest{float(left), float(top), float(width), float(shown)};
                canvas.draw_texture_region(p.texture, flip ? mirrored(dest) : dest, source, tint);
            }
            // The next tile hangs on this one's upper bolt point. Mirroring every second tile
            // cancels the sideways drift: with width 64, bottom 30, top 20 and u 1, a joint at 100
            // moves to 90 and then back to 100.
            joint = flip ? left + width - line.top_x * u : left + line.top_x * u;
            bottom = top;
        }
    }
    if (impact.age >= SKY_FALL_SECONDS) {
        const Rect2 source(cell.position.x, cell.position.y + float(cut), cell.size.x, float(l.cell.y - cut));
        const Rect2 dest(float(p.centre.x - l.anchor.x * g), float(ground), float(l.cell.x * g),
                         float((l.cell.y - cut) * g));
        canvas.draw_texture_region(p.texture, dest, source, tint);
    }
}

// Paints hits first, then auras, then impacts, so later groups cover earlier ones.
void CatalogueSkillFx::draw_world(AtlasBattleView &view) {
    Canvas *canvas = view.effect_canvas();
    if (!canvas)
        return;
    const double body = view._arena_body_scale();
    const bool low = view.snapshot().low_effects;
    for (const Hit &h : hits_) {
        const Vec2 centre = h.foot - Vec2(0.0f, float(h.height / 2.0));
        for (size_t i = 0; i < hit_sheets_.size(); ++i) {
            const HitSheet &sheet = hit_sheets_[i];
            if (!sheet.texture)
                continue;
            // A sheet whose frames have run out is skipped while the other sheets of the same hit
            // may still play.
            const size_t frame = size_t(std::floor(h.age / sheet.frame_time));
            if (frame >= sheet.frames.size())
                continue;
            const Rect2 &region = sheet.frames[frame];
            const double height =
                h.height * (i == 0 ? SLASH_SHARE : SPARK_SHARE) * (h.crit ? CRIT_SCALE : 1.0);
            const float s = float(height / region.size.y);
            const Vec2 size = region.size * s;
            Rect2 dest(centre - Vec2(sheet.pivot.x * size.x, sheet.pivot.y * size.y), size);
            // Mirrors about the hit's centre, not the picture's own, because the pivot may be off
            // the middle: centre 100 with x 80 and width 50 becomes 70 to 120.
            if (i == 0 && h.flip)
                dest = Rect2(Vec2(2.0f * centre.x - dest.position.x, dest.position.y), Vec2(-size.x, size.y));
            canvas->draw_texture_region(sheet.texture, dest, region, WHITE.with_alpha(float(HIT_ALPHA)));
            view.count_raster_fx_draw();
        }
    }
    // Hits are drawn before this check and so do not depend on it; auras and impacts do.
    if (!ready)
        return;
    if (!auras_.empty()) {
        const Vec2 foot = hero_foot(view);
        for (const Aura &a : auras_) {
            const Element *e = element(a.element);
            if (!e || !e->aura_texture)
                continue;
            const int frame = int(std::fmod(std::floor(a.age * aura_.fps), double(aura_.frames)));
            // Fades in over the first sixth of a second and out over the last third.
            const double fade = clamp01(6.0 * a.age) * clamp01(3.0 * (a.seconds - a.age));
            const float s = float(aura_.world_size * body / aura_.cell.x);
            canvas->draw_texture_region(e->aura_texture, Rect2(foot - aura_.anchor * s, aura_.cell * s),
                                        aura_.region(frame),
                                        WHITE.with_alpha(float(fade * (low ? 0.5 : 0.72))));
            view.count_raster_fx_draw();
        }
    }
    for (const Impact &impact : impacts_) {
        // A negative age marks an impact that has not begun yet.
        if (impact.age < 0.0)
            continue;
        const std::optional<Placed> p = place_impact(view, impact, body, 1.0);
        if (!p)
            continue;
        const Color base = impact.entry ? impact.entry->tint : WHITE;
        const Color tint = base.with_alpha(low ? 0.8f : 1.0f);
        if (p->sky) {
            draw_sky_bolt(*canvas, *p, impact, tint);
        } else {
            // The rectangle already includes the frame's shift, so the clip edge must move by the
            // same amount.
            const std::optional<double> clip =
                impact.clip_x ? std::optional<double>(*impact.clip_x + p->shift.x) : std::nullopt;
            canvas->draw_texture_region(p->texture, clip_region(p->rect, clip), p->layout->region(p->frame),
                                        tint);
        }
        view.count_raster_fx_draw();
    }
}

void CatalogueSkillFx::draw_screen(AtlasBattleView &view, const Rect2 &rect) {
    if (!ready || flash_.timer <= 0.0) {
        // The flat mark suppresses the gradient for the current flash only and is dropped once its
        // timer has run out.
        flash_.flat = false;
        return;
    }
    // The capped strength falls in line with the time left; the floor of 0.01 keeps a zero length
    // from dividing.
    const double a =
        std::min(FLASH_ALPHA_CAP, flash_.alpha) * clamp01(flash_.timer / std::max(0.01, flash_.length));
    if (flash_.flat)
        return;
    Canvas *canvas = view.effect_canvas();
    if (!canvas || rect.size.x <= 0.0f || rect.size.y <= 0.0f)
        return;
    const float x0 = rect.position.x, x1 = rect.position.x + rect.size.x;
    // The tint rises from clear at the top to full strength at 70% of the height, then eases to
    // 55% of that at the bottom. Both quads share the edge at y1, so no seam shows.
    const float y0 = rect.position.y, y1 = y0 + rect.size.y * 0.7f, y2 = y0 + rect.size.y;
    const Color clear = flash_.colour.with_alpha(0.0f);
    const Color full = flash_.colour.with_alpha(float(a));
    const Color low = flash_.colour.with_alpha(float(a * 0.55));
    canvas->draw_quad({Vec2(x0, y0), Vec2(x1, y0), Vec2(x1, y1), Vec2(x0, y1)}, {clear, clear, full, full});
    canvas->draw_quad({Vec2(x0, y1), Vec2(x1, y1), Vec2(x1, y2), Vec2(x0, y2)}, {full, full, low, low});
}

void CatalogueSkillFx::draw_glow(AtlasBattleView &view, Canvas &canvas) {
    if (!ready || view.snapshot().low_effects)
        return;
    const double body = view._arena_body_scale();
    const TextureRef bloom = bloom_texture();
    const Rect2 whole(0.0f, 0.0f, float(BLOOM_SIZE), float(BLOOM_SIZE));
    // A crowd of impacts gets no glow at all, rather than glow on a few. Hits are outside this
    // budget.
    size_t budget = impacts_.size() > GLOW_CROWD_LIMIT ? 0 : GLOW_MAX;
    for (const Impact &impact : impacts_) {
        if (budget == 0)
            break;
        if (impact.age < 0.0)
            continue;
        // Spent before placing, so an impact without a texture still uses up a share.
        --budget;
        const std::optional<Placed> p = place_impact(view, impact, body, glow_scale_);
        if (!p)
            continue;
        const Layout &l = *p->layout;
        // Share of the animation already played: age 0.25 at 20 frames a second over 10 frames is
        // 0.5, which leaves a bloom alpha of 0.25.
        const double progress = impact.age * l.fps / double(l.frames);
        Color light = WHITE;
        // The entry's own light wins over the element's, and white serves when neither exists.
        if (impact.entry && impact.entry->light)
            light = *impact.entry->light;
        else if (const Element *e = element(impact.element))
            light = e->light;
        const float r = float(std::min(0.9 * l.cell.x * p->s, 70.0 * body));
        canvas.draw_texture_region(bloom, Rect2(p->centre - Vec2(r, r), Vec2(2.0f * r, 2.0f * r)), whole,
                                   light.with_alpha(float(0.5 * clamp01(1.0 - progress))));
        // Sky bolts get the bloom alone, since their cell is drawn in tiles and not into p->rect.
        if (!p->sky) {
            const std::optional<double> clip =
                impact.clip_x ? std::optional<double>(*impact.clip_x + p->shift.x) : std::nullopt;
            canvas.draw_texture_region(p->texture, clip_region(p->rect, clip), l.region(p->frame),
                                       WHITE.with_alpha(0.3f));
        }
    }
    for (const Hit &h : hits_) {
        const Vec2 centre = h.foot - Vec2(0.0f, float(h.height / 2.0));
        const float r = float(0.45 * h.height);
        // The flare fades out over 0.3 seconds; at 0.15 its alpha is 0.3.
        canvas.draw_texture_region(bloom, Rect2(centre - Vec2(r, r), Vec2(2.0f * r, 2.0f * r)), whole,
                                   HIT_FLARE.with_alpha(float(0.6 * clamp01(1.0 - h.age / 0.3))));
    }
}
