/*
 * Forwards each battle cue and each frame to MudjawView first and then to the added layers,
 * handing them this view. A layer therefore sees the state the base handling left behind.
 */
#include "presentation/reed_archer_battle_view.h"

// The layer must not be null, since it is dereferenced here. The reference stays good as the
// vector grows, because the vector holds pointers.
BattleViewLayer &ReedArcherBattleView::add_layer(std::unique_ptr<BattleViewLayer> layer) {
    layers_.push_back(std::move(layer));
    return *layers_.back();
}

void ReedArcherBattleView::show_hit(const HitEvent &hit) {
    MudjawView::show_hit(hit);
    // A layer must not call add_layer from its callback: growing the vector would invalidate this
    // loop.
    for (const auto &layer : layers_)
        layer->hit(*this, hit);
}

void ReedArcherBattleView::show_miss(const MissEvent &miss) {
    MudjawView::show_miss(miss);
    for (const auto &layer : layers_)
        layer->miss(*this, miss);
}

void ReedArcherBattleView::play_skill(const SkillEvent &cast) {
    MudjawView::play_skill(cast);
    for (const auto &layer : layers_)
        layer->skill(*this, cast);
}

void ReedArcherBattleView::play_skill_proc(const SkillProcEvent &proc) {
    MudjawView::play_skill_proc(proc);
    for (const auto &layer : layers_)
        layer->skill_proc(*this, proc);
}

void ReedArcherBattleView::play_death(const DeathEvent &death) {
    MudjawView::play_death(death);
    for (const auto &layer : layers_)
        layer->death(*this, death);
}

void ReedArcherBattleView::note_normal_contact(const NormalAttackContactEvent &contact) {
    MudjawView::note_normal_contact(contact);
    for (const auto &layer : layers_)
        layer->normal_contact(*this, contact);
}

void ReedArcherBattleView::_frame(double delta) {
    MudjawView::_frame(delta);
    for (const auto &layer : layers_)
        layer->frame(*this, delta);
}
