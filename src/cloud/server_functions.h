#pragma once
// The emulated server's callable functions: the op "call" of `Mock` lands here by function name once
// the request gate has let it through. For now the router knows the session handshake (the server
// time, and on a full session the offline-reward cap and the world number); every other name is
// refused with "NOT_FOUND".

#include "base/json.h"

#include <string_view>

class Mock;

namespace server_functions {

// Store key: every call fails with "UNAVAILABLE" while it is true.
inline constexpr std::string_view FUNCTIONS_DOWN = "functions_down";

// The op reply of calling `name` with `data` as the device's signed-in account.
Dict call(Mock &device, std::string_view name, const Dict &data);

} // namespace server_functions
