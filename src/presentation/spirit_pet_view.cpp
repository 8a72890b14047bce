/*
 * Keeps a small list of pets in step with the saved slots and turns world state, hits and a clock
 * into rectangles to draw. `step` rebuilds the list when the slot signature changes, then moves
 * each pet's resting point and ages its lunge. `hit` only starts a lunge, so it finds nothing
 * until a `step` has built the pets. `pet_rect` adds bob and lunge at draw time without writing
 * them back, so they never disturb the following.
 */
#include "presentation/spirit_pet_view.h"

#include "combat/combat_events.h"
#include "engine/canvas.h"
#include "engine/resources.h"
#include "game/saved_state.h"
#include "presentation/atlas_battle_view.h"
#include "spirits/spirit_portrait.h"

#include <algorithm>
#include <cmath>
#include <numbers>

void SpiritPetView::load(const std::optional<battle_layer_documents::SpiritPets> &doc) {
    if (loaded_)
        return;
    // Set even when `doc` is empty, so the first call decides and a later document is ignored.
    loaded_ = true;
    doc_ = doc;
}

void SpiritPetView::clear_attempt() {
    clear_visuals();
}

void SpiritPetView::clear_visuals() {
    // Pets, their positions and the clock stay; only running lunges and remembered strikes go, so
    // a plan uid seen before can lunge again.
    for (Pet &pet : pets_)
        pet.lunge_age = -1.0;
    marks_.clear();
    mark_order_.clear();
}

std::string SpiritPetView::slots_signature(const Dict &state) {
    const Dict &saved = json::rec(state, "bound_lanterns");
    // Only the slotted form of the record has slots.
    if (json::num(saved, "version") != 2.0)
        return "";
    const Dict &instances = json::rec(saved, "instances");
    std::string out;
    const List &slots = json::list(saved, "slots");
    for (size_t i = 0; i < slots.size() && i < 3; ++i) {
        const std::string uid = slots[i].is_string() ? std::string(slots[i].get_string()) : std::string();
        const Dict &record = json::rec(instances, uid);
        const std::string id = json::text(record, "id");
        if (id.empty())
            continue;
        // The stage is part of the line because the portrait depends on the record: an evolved
        // spirit must get its picture chosen again.
        out += std::to_string(i) + " " + uid + " " + id + " " +
               json::print(Value(json::num(record, "evolution_stage"))).text + "\n";
    }
    return out;
}

void SpiritPetView::take_slots(AtlasBattleView &view, const Dict &state) {
    pets_.clear();
    // New pets have no position yet, so the next placement puts them straight on their goals
    // instead of gliding in from the origin.
    placed_ = false;
    ResourceCache *files = view.packaged_files();
    const Dict &saved = json::rec(state, "bound_lanterns");
    const Dict &instances = json::rec(saved, "instances");
    const List &slots = json::list(saved, "slots");
    if (!files || signature_.empty())
        return;
    for (size_t i = 0; i < slots.size() && i < 3; ++i) {
        if (!slots[i].is_string() || slots[i].get_string().empty())
            continue;
        const std::string uid(slots[i].get_string());
        const Dict &record = json::rec(instances, uid);
        Pet pet;
        pet.slot = int(i);
        pet.uid = uid;
        pet.id = json::text(record, "id");
        if (pet.id.empty())
            continue;
        pet.picture = spirit_portrait::frame(record, files->files());
        if (pet.picture.empty())
            continue;
        pet.texture = view.effect_picture("spirit_pet:" + pet.picture, pet.picture);
        if (pet.texture)
            pets_.push_back(std::move(pet));
    }
}

void SpiritPetView::step(AtlasBattleView &view, double delta) {
    const SavedState *state = view.world_state();
    if (!doc_ || !state) {
        pets_.clear();
        signature_.clear();
        return;
    }
    if (std::string signature = slots_signature(*state); signature != signature_) {
        signature_ = std::move(signature);
        take_slots(view, *state);
    }
    // A long frame counts as 0.1 s at most, and a non-finite delta as no time, which would
    // otherwise stay in the clock and positions.
    const double dt = std::isfinite(delta) ? std::clamp(delta, 0.0, 0.1) : 0.0;
    time_ = std::fmod(time_ + dt, 3600.0);
    const Vec2 foot = view._render_position("hero", view._hero_position(view.snapshot().hero));
    // At a `dt` of 0.05 this is 0.3, so a pet 50 units from its goal moves 15 in that step.
    const float follow = float(std::min(1.0, dt * FOLLOW_RATE));
    for (Pet &pet : pets_) {
        // Indexed by saved slot, not by place in `pets_`, so a pet keeps its own spot when an
        // earlier slot is empty.
        const Vec2 goal = foot + doc_->offsets[size_t(pet.slot)];
        pet.position = placed_ ? pet.position + (goal - pet.position) * follow : goal;
        if (pet.lunge_age >= 0.0) {
            pet.lunge_age += dt;
            if (pet.lunge_age > doc_->lunge_seconds)
                pet.lunge_age = -1.0;
        }
    }
    placed_ = !pets_.empty();
}

void SpiritPetView::hit(AtlasBattleView &view, const HitEvent &hit) {
    if (!doc_ || hit.origin != HitEvent::Origin::Spirit || hit.spirit_id.empty())
        return;
    const auto pet =
        std::find_if(pets_.begin(), pets_.end(), [&](const Pet &p) { return p.id == hit.spirit_id; });
    if (pet == pets_.end())
        return;
    // Hits sharing a plan uid count as one strike; a hit without one lunges every time.
    if (!hit.plan_uid.empty()) {
        if (marks_.contains(hit.plan_uid))
            return;
        marks_.insert(hit.plan_uid);
        mark_order_.push_back(hit.plan_uid);
        // The set answers lookups and the vector keeps arrival order, so both must change
        // together: the 65th mark drops the oldest from each.
        if (mark_order_.size() > MARKS_KEPT) {
            marks_.erase(mark_order_.front());
            mark_order_.erase(mark_order_.begin());
        }
    }
    const Vec2 target = view._render_position("enemy:" + hit.target_uid, view._map_position(hit.position));
    const Vec2 away = target - pet->position;
    const float length = away.length();
    // A target almost on top of the pet gives no usable direction, and dividing by a zero length
    // would spoil it, so the lunge goes right.
    pet->lunge_direction = length > 0.5f ? away / length : Vec2(1.0f, 0.0f);
    pet->lunge_age = 0.0;
}

Rect2 SpiritPetView::pet_rect(const Pet &pet) const {
    if (!doc_)
        return Rect2();
    // Each slot is a third of a cycle apart: at time 0 slot 0 has no bob while slot 1 is at
    // sin(120°), about 0.87 of the height.
    const double phase = time_ / doc_->bob_seconds + double(pet.slot) / 3.0;
    const float bob = float(std::sin(2.0 * std::numbers::pi * phase) * doc_->bob_height);
    Vec2 centre = pet.position + Vec2(0.0f, bob);
    if (pet.lunge_age >= 0.0) {
        // Half a sine wave goes out and back: no reach at age 0, full distance at half of
        // `lunge_seconds`, none again at the end.
        const double reach =
            std::sin(std::numbers::pi * std::clamp(pet.lunge_age / doc_->lunge_seconds, 0.0, 1.0));
        centre += pet.lunge_direction * float(reach * doc_->lunge_distance);
    }
    const Vec2 side(float(doc_->size), float(doc_->size));
    return Rect2((centre - side / 2.0f).floor(), side);
}

void SpiritPetView::paint(AtlasBattleView &view) {
    // Emptied before the early return, so a pass that draws nothing leaves no old rectangles.
    painted_.clear();
    Canvas *canvas = view.draw_canvas();
    if (!doc_ || !canvas || view.snapshot().environment_only)
        return;
    for (const Pet &pet : pets_) {
        const Rect2 dest = pet_rect(pet);
        // `take_slots` keeps only pets with a texture, so it can be used here unchecked.
        canvas->draw_texture_region(pet.texture, dest, Rect2(Vec2(), pet.texture->size()));
        painted_.push_back(dest);
    }
}
