#include "economy/offers.h"
#include "base/validator_kit.h"

// The offers and their triggers arrive with the shop: with no offer defined no trigger can hold.
std::vector<std::string> offers::check(Dict & /*state*/) {
    return {};
}
void offers::note_defeat(Dict & /*state*/, std::string_view /*key*/) {}
void offers::note_clear(Dict & /*state*/) {}

namespace offers {

bool valid(const Dict &state, SaveCheck &check) {
    return validator_kit::record_or_absent(state, KEY, check);
}

} // namespace offers
