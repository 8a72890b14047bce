#pragma once
// Choosing the hero's name: what the next rename costs and the rename itself, answered as a record.
// With a cloud sync node the online social node decides (the name is claimed online while signed
// in); without one the name changes only in the save, at the same costs: free the first time, then
// 10000 diamonds, or 20000 within 7 days of the last paid change.

#include "base/json.h"

#include <cstdint>
#include <functional>
#include <string_view>

class GameState;

namespace name_choice {
// Diamonds the next rename costs (0 for a first online name).
int64_t next_cost(const GameState &game, bool first_online);
// Takes `display` as the hero's name, keeping the avatar; `done` gets {ok, message} (the refusal's
// message, or that of a failed save).
void choose_name(GameState &game, std::string_view display, bool first_online,
                 const std::function<void(const Dict &)> &done);
} // namespace name_choice
