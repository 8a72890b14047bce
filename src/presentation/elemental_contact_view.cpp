#include "presentation/elemental_contact_view.h"

void ElementalContactView::clear() {}

bool ElementalContactView::accept(AtlasBattleView & /*view*/, const Dict & /*payload*/) {
    return false;
}

void ElementalContactView::draw(AtlasBattleView & /*view*/) {}

void ElementalContactView::prune(double /*clock*/) {}

void ElementalContactView::hit(AtlasBattleView & /*view*/, const Dict & /*payload*/) {}
