#include "presentation/poison_contact_view.h"

#include "combat/combat_events.h"
#include "engine/canvas.h"
#include "engine/resources.h"
#include "presentation/atlas_battle_view.h"
#include "presentation/damage_readout.h"

#include <algorithm>
#include <cmath>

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

bool PoisonContactView::accept(AtlasBattleView &view, const SkillEvent &payload) {
    const std::string &uid = payload.skill_action_uid;
    if (uid.empty() || !payload.target || payload.element != "poison")
        return false;
    const Enemy &target = *payload.target;
    const std::string &target_uid = payload.target_uid;
    if (target_uid.empty() || target.uid != target_uid)
        return false;
    if (!seen_.add(view.effect_key(uid))) {
        ++duplicate_count;
        return false;
    }
    const double now = view._rime_clock();
    Binding b;
    b.cast_uid = uid;
    b.target_uid = target_uid;
    b.snapshot = target;
    b.target = view._map_position(target.position);
    b.camera = view.visual_camera_offset();
    b.lane_offset = view.lane_offset();
    b.born = now;
    b.expiry = now + LIFE;
    bindings_.push_back(std::move(b));
    return true;
}

void PoisonContactView::hit(AtlasBattleView &view, const HitEvent &payload) {
    if (payload.is_hero() || payload.skill_id != SKILL)
        return;
    Binding *b = contact_sheet::waiting(bindings_, payload.skill_action_uid, payload.target_uid);
    if (!b)
        return;
    const double now = view._rime_clock();
    contact_sheet::take_hit(view, *b, payload, now);
    b->expiry = std::max(b->expiry, now + CONTACT_LIFE);
}

void PoisonContactView::prune(double now) {
    std::erase_if(bindings_, [now](const Binding &b) { return b.expiry <= now; });
}

int PoisonContactView::frame_at(const Binding &b, double now) {
    return contact_sheet::frame(b, now, FRAME_SECONDS, FIZZLE_AT);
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
        const Enemy *enemy = &b.snapshot;
        const Vec2 foot = contact_sheet::foot(view, b, &enemy);
        const Vec2 centre =
            foot - Vec2(0.0f, float(view._body_height(view._enemy_art(*enemy), *enemy) / 2.0));
        const Rect2 source = contact_sheet::cell(frame, CELL, COLUMNS);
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
