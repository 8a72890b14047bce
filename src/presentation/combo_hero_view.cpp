#include "presentation/combo_hero_view.h"

void ComboHeroView::_start_up() {
    AtlasBattleView::_start_up();
}

void ComboHeroView::_frame(double delta) {
    AtlasBattleView::_frame(delta);
}

void ComboHeroView::show_hit(const Dict &payload) {
    AtlasBattleView::show_hit(payload);
}

void ComboHeroView::draw(Canvas &canvas) {
    AtlasBattleView::draw(canvas);
}

void ComboHeroView::_draw_hero(Vec2 position, const SnapshotHero &hero) {
    AtlasBattleView::_draw_hero(position, hero);
}

void ComboHeroView::_draw_weapon(Vec2 position, const std::string &kind, bool attacking) {
    AtlasBattleView::_draw_weapon(position, kind, attacking);
}

Vec2 ComboHeroView::_skill_weapon_position(Vec2 position) const {
    return AtlasBattleView::_skill_weapon_position(position);
}
