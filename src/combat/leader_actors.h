#pragma once
// The sprite actor that draws a leader terminal: by the terminal's id, else by the leader enemy's
// look. The spawner gives a leader guardian this look; the battle view draws it.

#include "base/json.h"

#include <string>
#include <string_view>

class ContentDB;

namespace leader_actors {
inline constexpr std::string_view PATH = "data/presentation/leader_actors_v1.json";
// "" for a terminal that is not a leader or has no actor.
std::string actor(const ContentDB &db, const Dict &terminal);
} // namespace leader_actors
