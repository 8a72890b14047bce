#pragma once
// Choosing the hero's name: what the next rename costs and the rename itself, answered as a record.
// No online name is kept yet and no rename count is saved, so every rename is the free first one
// and the name is the local nickname; the online side grows these same calls.

#include "base/json.h"

#include <cstdint>
#include <functional>
#include <string_view>

class GameState;

namespace name_choice {
// Diamonds the next rename costs (0 for a first online name).
int64_t next_cost(const Dict &state, bool first_online);
// Takes `display` as the hero's name, keeping the avatar; `done` gets {ok, message} (the refusal's
// message, or that of a failed save).
void choose_name(GameState &game, std::string_view display, bool first_online,
                 const std::function<void(const Dict &)> &done);
} // namespace name_choice
