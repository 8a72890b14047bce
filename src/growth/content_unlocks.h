#pragma once
// Feature gates: when a feature opens for the player. Each gate of the shipped table names the hero
// level, the best cleared stage and the promotion rank its feature needs; feature modules and screens
// ask whether it is open, for the refusal text and for a short label of a locked entry. `fresh` finds
// the gates opened since the player last looked and marks them seen in the saved settings.
//
// The table is read and checked once with the content database. A missing table opens every gate.

#include "base/files.h"
#include "base/json.h"
#include "game/content_documents.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class ContentDB;
class GameState;

namespace content_unlocks {

inline constexpr std::string_view PATH = "data/progression/content_unlocks_v1.json";
inline constexpr std::string_view SEEN_KEY = "gates_seen";

// One gate: what its feature needs (each part optional), and the saved sub-state that keeps it open
// for a player who already uses the feature.
struct Gate {
    std::string id;
    std::optional<std::string> name;
    std::optional<int64_t> level, stage, rank;
    std::optional<std::string> keep_if_state;
};
struct Gates {
    std::vector<Gate> gates; // in table order
    // The gate of a feature; null for an id without a gate.
    const Gate *find(std::string_view id) const;
};
std::shared_ptr<const void> load_gates(FileSystem &files, std::vector<std::string> &errors);
inline constexpr ContentDocument GATES_CONTENT{PATH, load_gates, nullptr};
// The gates of the database's content; none without the table.
const Gates &gates(const ContentDB &db);

bool open(const Gates &gates, const Dict &state, std::string_view id);
// Over the game's own content and state; every gate is open without content.
bool open(const GameState &game, std::string_view id);
// The refusal text of a closed gate ("" for a gate that asks nothing) and the locked entry's label;
// a rank is named from the rank table of `ranks` (by its number without one).
std::string message(const Gates &gates, std::string_view id, const ContentDB *ranks = nullptr);
std::string label(const Gates &gates, std::string_view id, const ContentDB *ranks = nullptr);
// The gate's shown name (its id without one) and where the feature is found ("" when unknown).
std::string name(const Gates &gates, std::string_view id);
std::string_view where(std::string_view id);

// The gates opened since the last call, in table order, each marked seen in `settings.gates_seen`
// (written by the next save). The first call marks every open gate seen and answers nothing.
std::vector<std::string> fresh(const Gates &gates, Dict &state);
// The same over the game's own content and saved state; nothing without content.
std::vector<std::string> fresh(GameState &game);

} // namespace content_unlocks
