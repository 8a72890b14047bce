#include "presentation/companion_follow_view.h"

void CompanionFollowView::step(AtlasBattleView & /*view*/, double /*delta*/) {}

void CompanionFollowView::paint(AtlasBattleView & /*view*/) {}
