#pragma once
// The icon of a relic: its own art when that is packaged, else the art of the stat it raises, else
// the seal glyph. The relic definitions are the `relic.defs` of the draw rules document, which the
// game's economy reads at start-up (`ProposedEconomy::rules`).

#include "base/files.h"
#include "base/json.h"
#include "ui/stat_icons.h"

#include <string>
#include <string_view>

class GameState;

namespace relic_icons {

inline constexpr std::string_view SEAL_GLYPH = "assets/presentation/ui/icons_px/glyph_seal.png";

std::string for_relic(const GameState &game, const stat_icons::Table &stats, std::string_view id);
// The same for a definition ({icon, effect, ...}; empty for an unknown relic).
std::string for_definition(FileSystem &pack, const stat_icons::Table &stats, const Dict &def);
// The definition of a relic id in the draw rules document, or an empty record.
Dict definition(const Dict &rules, std::string_view id);

} // namespace relic_icons
