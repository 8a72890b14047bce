#include "presentation/spirit_pet_view.h"

void SpiritPetView::clear_attempt() {}

void SpiritPetView::clear_visuals() {}

void SpiritPetView::step(AtlasBattleView & /*view*/, double /*delta*/) {}

void SpiritPetView::hit(AtlasBattleView & /*view*/, const HitEvent & /*hit*/) {}

void SpiritPetView::paint(AtlasBattleView & /*view*/) {}
