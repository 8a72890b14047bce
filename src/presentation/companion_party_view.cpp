#include "presentation/companion_party_view.h"

void CompanionPartyView::step(AtlasBattleView & /*view*/, double /*delta*/) {}

void CompanionPartyView::paint(AtlasBattleView & /*view*/) {}

void CompanionPartyView::paint_shots(AtlasBattleView & /*view*/) {}
