#include "economy/offers.h"
#include "base/validator_kit.h"
#include "game/game_state.h"

// The offers and their triggers arrive with the shop: with no offer defined no trigger can hold.
std::vector<std::string> offers::check(SavedState & /*state*/) {
    return {};
}
void offers::note_defeat(Dict & /*state*/, std::string_view /*key*/) {}
void offers::note_clear(Dict & /*state*/) {}

namespace offers {

std::vector<std::string> timed_active(const GameState &game) {
    return game.stand_ins().timed_offers;
}

void stand_in_timed(GameState &game, std::vector<std::string> ids) {
    game.stand_ins().timed_offers = std::move(ids);
}

bool ad_free(const GameState &game) {
    return !game.state().empty() && game.stand_ins().ad_free;
}

void stand_in_ad_free(GameState &game, bool owned) {
    game.stand_ins().ad_free = owned;
}

std::vector<std::string> shop_list(const Dict & /*state*/, const std::vector<std::string> & /*kinds*/) {
    return {};
}

List all() {
    return {};
}

bool active(const Dict & /*state*/, const Dict & /*offer*/) {
    return false;
}

int64_t remaining(const Dict & /*state*/, const Dict & /*offer*/) {
    return 0;
}

bool valid(const Dict &state, SaveCheck &check) {
    return validator_kit::record_or_absent(state, KEY, check);
}

} // namespace offers
