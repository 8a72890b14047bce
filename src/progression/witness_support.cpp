#include "progression/witness_support.h"

Dict witness_support::fingerprint(const Dict & /*state*/) {
    return {};
}
