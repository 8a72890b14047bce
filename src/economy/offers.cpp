#include "economy/offers.h"
#include "base/validator_kit.h"

// The offers and their triggers arrive with the shop: with no offer defined no trigger can hold.
std::vector<std::string> offers::check(Dict & /*state*/) {
    return {};
}
void offers::note_defeat(Dict & /*state*/, std::string_view /*key*/) {}
void offers::note_clear(Dict & /*state*/) {}

namespace offers {

namespace {
std::vector<std::string> &standing_timed() {
    static std::vector<std::string> ids;
    return ids;
}
} // namespace

std::vector<std::string> timed_active(const Dict & /*state*/) {
    return standing_timed();
}

void stand_in_timed(std::vector<std::string> ids) {
    standing_timed() = std::move(ids);
}

namespace {
bool &standing_ad_free() {
    static bool owned = false;
    return owned;
}
} // namespace

bool ad_free(const Dict &state) {
    return !state.empty() && standing_ad_free();
}

void stand_in_ad_free(bool owned) {
    standing_ad_free() = owned;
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
