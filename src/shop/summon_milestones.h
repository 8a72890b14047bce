#pragma once
// Summon milestones: the eight cumulative draw rewards of each draw category (`weapon`, and
// `accessory` for the talismans). The saved sub-state keeps which were claimed; a claim pays the
// reward's copies into the equipment collection. The draw economy embeds the preview in its weapon
// preview; the game state forwards the preview and the claim for the summon screens, which pass the
// sequence and revision they showed.
//
// The level tables are read and checked once with the content database.

#include "base/files.h"
#include "base/json.h"
#include "base/save_check.h"
#include "game/content_documents.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class ContentDB;
class GameState;

namespace summon_milestones {

inline constexpr std::string_view KEY = "reference_summon_milestones";
inline constexpr std::string_view PATH = "data/economy/rea700_tables.json";
inline constexpr int64_t CAP = 1'000'000'000'000;

// One cumulative reward: the copies a slot pays of the piece its index is bound to.
struct Reward {
    int64_t equipment_index = 0;
    int64_t count = 0;
    // The weapon form of the bound piece; a talisman claim pays its accessory form.
    std::string id;
};

// What the milestones read of the level tables document; without it, no levels and no rewards.
struct Tables {
    // The total draws each level begins at, from `gacha_levels`.
    std::vector<int64_t> level_starts;
    // In slot order, from `gacha_rewards`.
    std::vector<Reward> rewards;
    // The weapon form of the piece the repeat reward shows; "" shows none.
    std::string repeat_id;
};

std::shared_ptr<const void> load(FileSystem &files, std::vector<std::string> &errors);
inline constexpr ContentDocument CONTENT{PATH, load, nullptr};
// The tables of the database; the empty tables without one.
const Tables &tables(const ContentDB &db);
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
