#include "presentation/poison_contact_view.h"

#include "engine/canvas.h"
#include "engine/resources.h"
#include "presentation/atlas_battle_view.h"
#include "presentation/damage_readout.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// Casts are keyed by the game that made them, so two fights never share a uid.
std::string cast_key(const AtlasBattleView &view, const std::string &uid) {
    char game[32];
    std::snprintf(game, sizeof game, "%p", static_cast<const void *>(view.effect_game()));
    return std::string(game) + ":" + uid;
}

} // namespace

void PoisonContactView::clear() {
    bindings_.clear();
    seen_.clear();
    witness_.clear();
}

void PoisonContactView::load(AtlasBattleView &view) {
    if (loaded_)
        return;
    ResourceCache *files = view.effect_files();
    if (!files)
        return;
    loaded_ = true;
    if (files->exists(SHEET))
        sheet_ = files->texture(SHEET);
    ready = sheet_ != nullptr;
}

bool PoisonContactView::accept(AtlasBattleView &view, const Dict &payload) {
    const std::string uid = DamageReadout::key_text(payload, "skill_action_uid");
    const Value *target_value = payload.if_contains("target");
    if (uid.empty() || !target_value || !target_value->is_object() ||
        json::text(payload, "element") != "poison")
        return false;
    const Dict &target = target_value->get_object();
    const std::string target_uid = DamageReadout::key_text(payload, "target_uid");
    if (target_uid.empty() || DamageReadout::key_text(target, "uid") != target_uid)
        return false;
    std::string key = cast_key(view, uid);
    if (std::find(seen_.begin(), seen_.end(), key) != seen_.end()) {
        ++duplicate_count;
        return false;
    }
    seen_.push_back(std::move(key));
    if (seen_.size() > KEYS_KEPT)
        seen_.pop_front();
    const double now = view._rime_clock();
    Binding b;
    b.cast_uid = uid;
    b.target_uid = target_uid;
    b.snapshot = enemy_from(target);
    b.target =
        view._map_position(snapshot_point(target.if_contains("position")).value_or(Point{250.0, 160.0}));
    b.camera = view.visual_camera_offset();
    b.lane_offset = view.lane_offset();
    b.born = now;
    b.expiry = now + LIFE;
    bindings_.push_back(std::move(b));
    return true;
}

void PoisonContactView::hit(AtlasBattleView &view, const Dict &payload) {
    if (json::flag(payload, "is_hero") || json::text(payload, "skill_id") != SKILL)
        return;
    const std::string uid = DamageReadout::key_text(payload, "skill_action_uid");
    const std::string target_uid = DamageReadout::key_text(payload, "target_uid");
    auto it = std::find_if(bindings_.begin(), bindings_.end(), [&](const Binding &b) {
        return !b.contact && b.cast_uid == uid && b.target_uid == target_uid;
    });
    if (it == bindings_.end())
        return;
    const double now = view._rime_clock();
    it->contact = true;
    it->contact_pending = true;
    it->contact_time = now;
    if (std::optional<Point> at = snapshot_point(payload.if_contains("position")))
        it->target = view._map_position(*at);
    it->camera = view.visual_camera_offset();
    it->lane_offset = view.lane_offset();
    it->expiry = std::max(it->expiry, now + CONTACT_LIFE);
}

void PoisonContactView::prune(double now) {
    std::erase_if(bindings_, [now](const Binding &b) { return b.expiry <= now; });
}

int PoisonContactView::frame_at(const Binding &b, double now) {
    if (b.contact) {
        if (b.contact_pending)
            return 2;
        return int(std::min(7.0, 2.0 + std::floor(std::max(0.0, now - b.contact_time) / FRAME_SECONDS)));
    }
    const double age = std::max(0.0, now - b.born);
    if (age >= FIZZLE_AT)
        return 7;
    return int(std::min(1.0, std::floor(age / FRAME_SECONDS)));
}

Vec2 PoisonContactView::body_point(AtlasBattleView &view, const Enemy &enemy, Vec2 foot) const {
    return foot - Vec2(0.0f, float(view._body_height(view._enemy_art(enemy), enemy) / 2.0));
}

void PoisonContactView::draw(AtlasBattleView &view) {
    load(view);
    witness_.clear();
    Canvas *canvas = view.effect_canvas();
    const double now = view._rime_clock();
    const bool low = view.snapshot().low_effects;
    const double side = CELL * view._arena_body_scale();
    for (Binding &b : bindings_) {
        const double age = std::max(0.0, now - b.born);
        const int frame = frame_at(b, now);
        Vec2 foot = b.target + view._camera_shift(b.camera, b.lane_offset);
        const Enemy *enemy = &b.snapshot;
        for (const SnapshotEnemy &e : view.snapshot().enemies)
            if (e.record && e.enemy.uid == b.target_uid && e.enemy.hp > 0.0) {
                foot = view._render_position("enemy:" + b.target_uid, foot);
                enemy = &e.enemy;
                break;
            }
        const Vec2 centre = body_point(view, *enemy, foot);
        const Rect2 source(float(CELL * (frame % COLUMNS)), float(CELL * (frame / COLUMNS)), float(CELL),
                           float(CELL));
        if (canvas && sheet_) {
            canvas->draw_texture_region(
                sheet_,
                Rect2(centre - Vec2(float(side / 2.0), float(side / 2.0)), Vec2(float(side), float(side))),
                source, WHITE.with_alpha(low ? 0.72f : 0.95f));
            view.count_raster_fx_draw();
        }
        witness_.push_back(Witness{b.cast_uid, b.target_uid, frame, source, centre, foot, side, b.contact,
                                   b.contact_pending, age});
        b.contact_pending = false;
    }
}
