#include "progression/wardens_garb.h"

// No garb is owned until the garb rules arrive.
int64_t wardens_garb::worn(const Dict & /*state*/) {
    return 0;
}

bool wardens_garb::owns(const Dict & /*state*/, int64_t /*rank*/) {
    return false;
}
