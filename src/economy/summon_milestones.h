#pragma once
// Summon milestones: the eight cumulative draw rewards of each draw category (`weapon`, and
// `accessory` for the talismans). The saved sub-state keeps which were claimed; a claim pays the
// reward's copies into the equipment collection. The draw economy embeds the preview in its weapon
// preview; the game state forwards the preview and the claim for the summon screens, which pass the
// sequence and revision they showed.
//
// The level tables are read once per packaged root and shared; `tables` hands out a copy.

#include "base/files.h"
#include "base/json.h"
#include "base/save_check.h"

#include <cstdint>
#include <string_view>

class GameState;

namespace summon_milestones {

inline constexpr std::string_view KEY = "reference_summon_milestones";
inline constexpr std::string_view PATH = "data/economy/rea700_tables.json";
inline constexpr int64_t CAP = 1'000'000'000'000;

// The level tables document (an empty record when it did not read), a deep copy; `shared` is the
// process-wide copy the rules read.
Dict tables(FileSystem *pack);
const Dict &shared(FileSystem *pack);
// {version 1, revision 0, weapon and accessory: eight false flags}.
Dict empty();
// A finite whole number from 0 to CAP.
bool integer(const Value *value);
// True without the sub-state; otherwise version 1, a whole revision and exactly eight truth values
// per category. Only reads.
bool valid(const Dict &state, SaveCheck &check);

// {ok, category, sequence, revision, progress, rows, repeat_reference}; an unknown category or a
// broken sub-state gives {ok false, reason "invalid", rows []}.
Dict preview(GameState &game, std::string_view category);
// Pays a claimable slot in a path transaction; the game state's result record with {id, count, slot}.
Dict claim(GameState &game, std::string_view category, int64_t slot, int64_t sequence, int64_t revision);

} // namespace summon_milestones
