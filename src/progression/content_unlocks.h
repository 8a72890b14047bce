#pragma once
// Feature gates: when a feature opens for the player. Each gate of the shipped table names the hero
// level, the best cleared stage and the promotion rank its feature needs; feature modules and screens
// ask whether it is open, for the refusal text and for a short label of a locked entry. `fresh` finds
// the gates opened since the player last looked and marks them seen in the saved settings.
//
// The table is read once per packaged root. A missing table opens every gate.

#include "base/files.h"
#include "base/json.h"
#include "game/content_documents.h"

#include <string>
#include <string_view>
#include <vector>

class ContentDB;
class GameState;

namespace content_unlocks {

inline constexpr std::string_view PATH = "data/progression/content_unlocks_v1.json";
inline constexpr std::string_view SEEN_KEY = "gates_seen";

// The cached table, and one gate of it (an empty record for an id without a gate).
const Dict &doc(FileSystem &pack);
const Dict &gate(FileSystem &pack, std::string_view id);
// What is wrong with the shipped table, for the start-up check (empty when it is missing).
std::vector<std::string> doc_errors(FileSystem &pack);
// Its document, checked once with the content database.
std::shared_ptr<const void> load_gates(FileSystem &files, std::vector<std::string> &errors);
inline constexpr ContentDocument GATES_CONTENT{PATH, load_gates, nullptr};

bool open(FileSystem &pack, const Dict &state, std::string_view id);
bool open(const GameState &game, std::string_view id);
// The refusal text of a closed gate ("" for a gate that asks nothing) and the locked entry's label;
// a rank is named from the rank table of `db` (by its number without one).
std::string message(FileSystem &pack, std::string_view id, const ContentDB *db = nullptr);
std::string label(FileSystem &pack, std::string_view id, const ContentDB *db = nullptr);
// The gate's shown name (its id without one) and where the feature is found ("" when unknown).
std::string name(FileSystem &pack, std::string_view id);
std::string_view where(std::string_view id);

// The gates opened since the last call, in table order, each marked seen in `settings.gates_seen`
// (written by the next save). The first call marks every open gate seen and answers nothing.
std::vector<std::string> fresh(FileSystem &pack, Dict &state);

} // namespace content_unlocks
