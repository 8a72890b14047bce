#pragma once
// Witness support: trained tracks of the support companions, and their opening cut on spawned
// enemies.

#include "base/json.h"
#include "base/save_check.h"

#include <cstdint>
#include <string_view>

class GameState;
struct Enemy;

namespace witness_support {
// Trained ranks of each joined support companion; empty when none.
Dict fingerprint(const Dict &state);
// Once per regular enemy: its health loses the hero's opening share.
void opening(GameState &game, Enemy &enemy);

inline constexpr std::string_view KEY = "witness_support_v1";
// True without the sub-state; otherwise its rules (for now: it must be a record). Only reads.
bool valid(const Dict &state, SaveCheck &check);
} // namespace witness_support
