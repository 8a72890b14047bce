#pragma once
// The spirit evolution window: raises an owned spirit's rarity one step at a time, paid with copies of
// the same spirit. The player picks a spirit from the grid and evolves it, or evolves every spirit
// that can at once ("Quick Evolution", each step saved on its own). The spirits window's "SPIRIT
// EVOLUTION" opens it and leaving it returns there. The pick is held by the host for the run.

#include "base/json.h"
#include "engine/geometry.h"

#include <cstdint>
#include <string>
#include <vector>

class GameState;
class ScreenHost;

namespace spirit_evolution_ui {

inline constexpr const char *NAME = "SpiritEvolutionWindow";
// The most passes of a quick evolution, whatever the copies held.
inline constexpr int QUICK_PASSES = 40;

void show(ScreenHost &host);

// What a quick evolution did: the evolutions that went through and the passes it took; a refusal of
// a step that could apply (a failed save) stops it there with that message.
struct Quick {
    int64_t count = 0;
    int passes = 0;
    std::string stopped;
};
Quick quick(GameState &game, int64_t max_stage);

// The owned spirits the grid shows, in roster order, without the founding one: each main instance.
struct Owned {
    std::string uid, id, element, name;
    Dict record;
};
std::vector<Owned> _owned(const Dict &snapshot);

// The tier name of an evolution form, the index clamped to 0..7; and its colour.
std::string tr_tier(int64_t form);
Color tier_color(int64_t form);
// The copies count under a tile ("%d/%d", "MAX" or nothing) and its colour.
std::string _count_text(const Dict &record, const Dict &preview);
Color _count_color(const Dict &preview);

} // namespace spirit_evolution_ui
