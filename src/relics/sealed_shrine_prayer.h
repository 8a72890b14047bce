#pragma once
// The sealed shrine's prayer and what it reads of the features above the shrine's rules: each
// effigy's currency where its owner keeps it (Chaos Ash of the engraving, Umbral Mana of the orb,
// Wraith Soul of the familiars, Wyrmheart Ash and Wyrm Cinder of Wyrmblood) and the mark its next
// level waits for (chaos level, orb level, familiar altar stars, awakening grade). The table, the
// record, the chance, the price and the bonuses are the shrine's own (src/growth/sealed_shrine.h).

#include "base/json.h"
#include "growth/sealed_shrine.h"

#include <cstdint>
#include <string_view>

class GameState;

namespace sealed_shrine {

// The balance of the effigy's currency; 0 without its owner's record or for an unknown code.
double balance(const GameState &game, std::string_view id);
// The value the effigy's next threshold is compared with; 0 for an unknown open type.
int64_t condition_value(const GameState &game, std::string_view id);
// The next level has a threshold and the mark has reached it.
bool is_open(const GameState &game, std::string_view id);

// One prayer: refuses an unknown effigy, a fully released one, a closed next level and a short
// wallet; else spends the price in the currency owner's record (its revision + 1), draws from the
// game's generator, stores the entry and saves through one path transaction. A failed save puts
// everything back; the generator keeps its draw. The result carries `released`, `level` and `cost`.
Dict pray(GameState &game, std::string_view id);

} // namespace sealed_shrine
