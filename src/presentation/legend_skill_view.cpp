#include "presentation/legend_skill_view.h"

void LegendSkillView::attach(AtlasBattleView & /*view*/) {}

void LegendSkillView::cast(AtlasBattleView & /*view*/, const Dict & /*payload*/) {}

void LegendSkillView::proc(AtlasBattleView & /*view*/, const Dict & /*payload*/) {}

void LegendSkillView::clear() {}

void LegendSkillView::draw(AtlasBattleView & /*view*/) {}

void LegendSkillView::prune(double /*clock*/) {}

void LegendSkillView::hit(AtlasBattleView & /*view*/, const Dict & /*payload*/) {}

void LegendSkillView::want(const std::vector<std::string> & /*skill_ids*/) {}

Color LegendSkillView::blizzard_tint_for(const GameState * /*game*/, const SnapshotEnemy & /*enemy*/,
                                         double /*clock*/, bool /*low_effects*/) const {
    return WHITE;
}
