#include "presentation/mudjaw_view.h"

void MudjawView::_start_up() {
    FrontMimicView::_start_up();
}

void MudjawView::set_snapshot(BattleSnapshot snapshot) {
    FrontMimicView::set_snapshot(std::move(snapshot));
}

void MudjawView::show_hit(const Dict &payload) {
    FrontMimicView::show_hit(payload);
}

void MudjawView::_frame(double delta) {
    FrontMimicView::_frame(delta);
}

void MudjawView::_draw_enemy(Vec2 position, const SnapshotEnemy &enemy) {
    FrontMimicView::_draw_enemy(position, enemy);
}

void MudjawView::draw(Canvas &canvas) {
    FrontMimicView::draw(canvas);
}
