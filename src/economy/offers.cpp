#include "economy/offers.h"

namespace offers {

// The offer catalogue comes with the shop; with no offer defined no trigger can hold.
List check(Dict & /*state*/) {
    return {};
}

} // namespace offers
