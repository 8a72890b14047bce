#include "economy/offers.h"

namespace offers {

// The offer catalogue comes with the shop; with no offer defined no trigger can hold.
std::vector<std::string> check(Dict & /*state*/) {
    return {};
}

} // namespace offers
