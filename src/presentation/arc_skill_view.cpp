#include "presentation/arc_skill_view.h"

void ArcSkillView::_start_up() {
    OrdinaryEnemyView::_start_up();
}

void ArcSkillView::play_skill(const Dict &payload) {
    OrdinaryEnemyView::play_skill(payload);
}

void ArcSkillView::_draw_spell(const SpellEffect &spell, bool ground_pass) {
    OrdinaryEnemyView::_draw_spell(spell, ground_pass);
}
