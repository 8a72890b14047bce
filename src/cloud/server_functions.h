#pragma once
// The emulated server's callable functions: the op "call" with a function `name` and its `data`.
// The server knows no function yet, so every call answers "NOT_FOUND".

#include "base/json.h"
#include "cloud/cloud_backend.h"

#include <string_view>

class Mock;

namespace server_functions {

// Store key: every call fails with "UNAVAILABLE" while it is true.
inline constexpr std::string_view FUNCTIONS_DOWN = "functions_down";

// Answers the call on `callback`.
void call(Mock &mock, const Dict &args, const cloud_backend::OpCallback &callback);

} // namespace server_functions
