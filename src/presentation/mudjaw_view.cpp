/*
 * Hands each overridden call straight to TwoHandView, so drawing and timing are those of that
 * layer; the snapshot, taken by value, is moved on.
 */
#include "presentation/mudjaw_view.h"

void MudjawView::_start_up() {
    TwoHandView::_start_up();
}

void MudjawView::set_snapshot(BattleSnapshot snapshot) {
    TwoHandView::set_snapshot(std::move(snapshot));
}

void MudjawView::show_hit(const HitEvent &payload) {
    TwoHandView::show_hit(payload);
}

void MudjawView::_frame(double delta) {
    TwoHandView::_frame(delta);
}

void MudjawView::_draw_enemy(Vec2 position, const SnapshotEnemy &enemy) {
    TwoHandView::_draw_enemy(position, enemy);
}

void MudjawView::draw(Canvas &canvas) {
    TwoHandView::draw(canvas);
}
