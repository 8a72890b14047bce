/*
 * Picks the frame of a contact sheet and draws it on a cast's target. A binding stores a mapped
 * position with the camera and lane offset of that moment; place writes all three, and foot later
 * turns them into this frame's position. take_hit switches a binding from approach to contact,
 * which frame then reads.
 */
#include "presentation/contact_sheet.h"

#include "combat/combat_events.h"
#include "engine/canvas.h"
#include "engine/resources.h"
#include "presentation/atlas_battle_view.h"

#include <cmath>

namespace contact_sheet {

int contact_frame(const ContactBinding &b, double now, double frame_seconds) {
    if (b.contact_pending)
        return 2;
    // With 0.05 second frames, 0.12 seconds after contact gives 2 + floor(2.4) = 4; frame 7 holds
    // from five frame lengths on. A clock behind contact_time counts as zero age.
    return int(std::min(7.0, 2.0 + std::floor(std::max(0.0, now - b.contact_time) / frame_seconds)));
}

int frame(const ContactBinding &b, double now, double frame_seconds, double fizzle_at) {
    if (b.contact)
        return contact_frame(b, now, frame_seconds);
    const double age = std::max(0.0, now - b.born);
    if (age >= fizzle_at)
        return 7;
    return int(std::min(1.0, std::floor(age / frame_seconds)));
}

// Setting contact also takes the binding out of waiting, so a later hit cannot restart it.
void take_hit(AtlasBattleView &view, ContactBinding &b, const HitEvent &hit, double now) {
    b.contact = true;
    b.contact_pending = true;
    b.contact_time = now;
    place(view, b, hit.position);
}

Vec2 foot(const AtlasBattleView &view, const ContactBinding &b, const Enemy **live) {
    const Vec2 left = b.target + view._camera_shift(b.camera, b.lane_offset);
    const SnapshotEnemy *e = view._snapshot_enemy(b.target_uid);
    if (!e || !(e->enemy.hp > 0.0))
        return left;
    // When the enemy is gone or dead, `live` keeps the caller's value; spot relies on this to fall
    // back to its snapshot.
    if (live)
        *live = &e->enemy;
    return view._render_position("enemy:" + b.target_uid, left);
}

// Cells run row by row: index 5 with side 64 and 4 columns starts at (64, 64). `columns` must not
// be zero.
Rect2 cell(int index, int side, int columns) {
    return Rect2(float(side * (index % columns)), float(side * (index / columns)), float(side), float(side));
}

ResourceCache *first_files(AtlasBattleView &view, bool &loaded) {
    if (loaded)
        return nullptr;
    // A null result leaves `loaded` false, so the next call tries again.
    ResourceCache *files = view.effect_files();
    loaded = files != nullptr;
    return files;
}

TextureRef sheet_or_none(ResourceCache &files, const char *path) {
    return files.exists(path) ? files.texture(path) : TextureRef{};
}

bool first_sight(AtlasBattleView &view, RecentKeys &seen, const std::string &cast_uid) {
    return seen.add(view.effect_key(cast_uid));
}

void place(AtlasBattleView &view, ContactBinding &b, Point at) {
    b.target = view._map_position(at);
    b.camera = view.visual_camera_offset();
    b.lane_offset = view.lane_offset();
}

Vec2 body_centre(AtlasBattleView &view, Vec2 foot, const Enemy &enemy) {
    return foot - Vec2(0.0f, float(view._body_height(view._enemy_art(enemy), enemy) / 2.0));
}

Pass pass(AtlasBattleView &view, int cell) {
    return Pass{view.effect_canvas(), view._rime_clock(), cell * view._arena_body_scale()};
}

Spot spot(AtlasBattleView &view, const ContactBinding &b, const Enemy &snapshot) {
    const Enemy *enemy = &snapshot;
    const Vec2 at = foot(view, b, &enemy);
    return Spot{at, body_centre(view, at, *enemy)};
}

void draw_cell(AtlasBattleView &view, Canvas *canvas, const TextureRef &sheet, Vec2 centre, double side,
               const Rect2 &source) {
    if (!canvas || !sheet)
        return;
    // The rectangle starts at its top left corner, hence half a side back from the centre.
    const float half = float(side / 2.0);
    canvas->draw_texture_region(sheet, Rect2(centre - Vec2(half, half), Vec2(float(side), float(side))),
                                source, WHITE.with_alpha(view.snapshot().low_effects ? 0.72f : 0.95f));
    view.count_raster_fx_draw();
}

} // namespace contact_sheet
