#pragma once
// Promotion ranks and their trials, as far as the fight and the offers need them.

#include "base/json.h"

class GameState;

namespace promotion {
inline constexpr std::string_view KEY = "promotion";
// The saved rank, at least 0.
int64_t rank(const Dict &state);
// Trial hooks around the removal of the dead; they act only in mode "trial".
void before_remove(GameState &game);
void after_remove(GameState &game);
} // namespace promotion
