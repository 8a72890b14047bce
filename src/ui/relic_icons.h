#pragma once
// The icon of a relic: its own art when that is packaged, else the art of the stat it raises, else
// the seal glyph. The relic definitions are the `relic.defs` of the draw rules document.

#include "base/files.h"
#include "base/json.h"

#include <string>
#include <string_view>

class GameState;

namespace relic_icons {

inline constexpr std::string_view SEAL_GLYPH = "assets/presentation/ui/icons_px/glyph_seal.png";
inline constexpr std::string_view RULES_PATH = "data/economy/economy_balance_v2.json";

std::string for_relic(const GameState &game, std::string_view id);
// The same for a definition ({icon, effect, ...}; empty for an unknown relic).
std::string for_definition(FileSystem &pack, const Dict &def);
// The definition of a relic id in the packaged rules, or an empty record.
Dict definition(FileSystem &pack, std::string_view id);

} // namespace relic_icons
