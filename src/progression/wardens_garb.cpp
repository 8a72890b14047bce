#include "progression/wardens_garb.h"

// No garb is owned until the garb rules arrive.
int64_t wardens_garb::worn(const Dict & /*state*/) {
    return 0;
}
