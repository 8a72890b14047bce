#include "presentation/poison_contact_view.h"

void PoisonContactView::clear() {}

bool PoisonContactView::accept(AtlasBattleView & /*view*/, const Dict & /*payload*/) {
    return false;
}

void PoisonContactView::draw(AtlasBattleView & /*view*/) {}

void PoisonContactView::prune(double /*clock*/) {}

void PoisonContactView::hit(AtlasBattleView & /*view*/, const Dict & /*payload*/) {}
