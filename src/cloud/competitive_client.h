#pragma once
// The competitive client: what the server says of the arena, the world boss and leagues for the
// signed-in player. Until the online client exists there is no signed-in player, so every feature
// flag reads off.

#include "base/json.h"

#include <string_view>

namespace competitive_client {
// Whether the server's feature flag `key` is on for the signed-in player whose online profile is
// `social`; false without one.
bool enabled(const Dict *social, std::string_view key);
} // namespace competitive_client
