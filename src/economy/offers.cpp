#include "economy/offers.h"

// The offers and their triggers arrive with the shop: with no offer defined no trigger can hold.
std::vector<std::string> offers::check(Dict & /*state*/) {
    return {};
}
void offers::note_defeat(Dict & /*state*/, std::string_view /*key*/) {}
void offers::note_clear(Dict & /*state*/) {}
