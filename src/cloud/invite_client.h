#pragma once
// Friend invites of the signed-in account. No account signs in yet, so invites are off.

#include "base/json.h"

namespace invite_client {
// Whether the signed-in account may send and take invites.
inline bool enabled(const Dict *state) {
    (void)state;
    return false;
}
} // namespace invite_client
