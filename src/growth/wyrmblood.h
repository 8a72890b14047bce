#pragma once
// Wyrmblood: numbered pages, each holding points in the five growth stats. Pages open by the Unslain
// Ember depth at the moment Wyrmheart Ash is credited, each rolled on the feature's own saved stream;
// the player pays ash to reroll a page at once, or as an advanced reroll whose roll waits for the
// player to keep the old page or the new one. A stat's points over all open pages raise its growth
// points (`totals`). The same record carries the awakening (src/growth/wyrmblood_awakening.h).
// The module is static.
//
// The table is read once per packaged root with the content database (`CONTENT`); it has no defaults.
// The saved sub-state is "wyrmblood", absent until the first credit of ash or cinder; every reader
// takes `empty()` while it is absent. The Sealed Shrine lowers `ash` and raises `revision` directly.

#include "base/files.h"
#include "base/json.h"
#include "base/rng.h"
#include "base/save_check.h"
#include "game/content_documents.h"
#include "game/content_loaders.h"
#include "game/features.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class ContentDB;
class GameState;

namespace wyrmblood {

inline constexpr std::string_view KEY = "wyrmblood";
inline constexpr std::string_view PATH = "data/progression/wyrmblood_v1.json";
inline constexpr int64_t ASH_CAP = 2'000'000'000;
// The screens name pages I to V.
inline constexpr size_t MAX_PAGES = 5;

struct Content {
    bool loaded = false;
    // Roll order and display order.
    std::vector<std::string> stats;
    int64_t max_per_stat = 0;
    // Entry i weighs a roll of i + 1 points.
    std::vector<int64_t> roll_weights;
    int64_t total_weight = 0;
    // One ascending entry per page: the depth that opens it.
    std::vector<int64_t> page_unlock_depth;
    std::vector<int64_t> reroll_cost;
    int64_t advanced_multiplier = 1;
};

std::shared_ptr<const void> load(FileSystem &files, std::vector<std::string> &errors);
inline constexpr ContentDocument CONTENT{PATH, load, nullptr};
inline constexpr content_loaders::Lookup<Content, CONTENT> doc{};

// {version 1, revision 0, ash 0, earned 0, pages [], pending {}, rng_state ""}.
Dict empty();
// The stored record itself, or an empty one while absent; a caller that edits takes its own copy.
const Dict &view(const Dict &state);

// How many pages `depth` opens: none before any ash was earned.
int64_t pages_open(const ContentDB *db, const Dict &state, int64_t depth);
// Adds ash (clamped at ASH_CAP; a negative amount adds nothing) and rolls every page newly opened at
// `depth` from one stream. Saves nothing: the caller's transaction covers it, and the new pages count
// from the next recalculation.
void credit(GameState &game, double ash, int64_t depth);
// The ash price of rerolling page `page` (past the list: its last entry).
int64_t cost(const ContentDB *db, int64_t page, bool advanced);
// Pays and rerolls a page; an advanced reroll sets the roll aside until `settle`.
Dict reroll(GameState &game, int64_t page, bool advanced);
Dict settle(GameState &game, bool keep_new);
// A pending choice with a sound shape: {page, roll}; a broken one reads as none.
struct Pending {
    int64_t page = 0;
    Dict roll;
};
std::optional<Pending> pending(const ContentDB *db, const Dict &state);
// The feature's generator from a saved stream text: seeded with one draw of the game's generator
// while the text is empty or does not parse, else restored from it. Both wyrmblood streams use it.
Rng _stream(GameState &game, std::string_view rng_state);

// Stat id → points summed over the open pages; the pending roll never counts.
Dict totals(const Dict &state);

// True without the sub-state; otherwise the record, its pages, its pending choice and its awakening.
// Only reads.
bool valid(const Dict &state, SaveCheck &check);
inline constexpr SavedFeature SAVED{KEY, valid};

// Everything the game registers of the feature, for the feature list.
inline constexpr Feature FEATURE{
    .name = "wyrmblood",
    .saved = SAVED,
    .content = placed<470, CONTENT>,
};

} // namespace wyrmblood
