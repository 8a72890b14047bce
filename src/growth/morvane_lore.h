#pragma once
// The lore trials: four chains of graded boss fights. The three stat chains open as the training of
// attack, health and recovery rises and each cleared grade adds a flat amount to that stat for good;
// `beyond` opens as grades are completed in all three. Completed grades raise the Deathblow training
// cap. A trial takes over the field fight as a dungeon fight of kind "lore" and the dungeon's end
// hands it back to `settle`; only a won trial is saved.
//
// Callers: the stat recalculation (`bonuses`), the save check (`valid`), the growth rules and runtime
// (`death_strike_max`, `death_strike_cap`), the dungeon end (`settle`) and the lore screen.

#include "base/files.h"
#include "base/json.h"
#include "base/save_check.h"
#include "combat/dungeon_run.h"
#include "game/content_documents.h"
#include "game/content_loaders.h"
#include "game/features.h"
#include "game/stat_hooks.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class ContentDB;
class GameState;

namespace morvane_lore {

inline constexpr std::string_view KEY = "morvane_lore";
inline constexpr std::string_view PATH = "data/progression/morvane_lore_v1.json";

// The chains in `ALL` order; the first three are `CHAINS`, each raising one training stat.
inline constexpr std::array<std::string_view, 3> CHAINS = {"might", "ironflesh", "ember_heart"};
inline constexpr std::array<std::string_view, 4> ALL = {"might", "ironflesh", "ember_heart", "beyond"};
inline constexpr std::array<std::string_view, 4> TITLE = {"Might", "Ironflesh", "Ember Heart",
                                                          "Beyond Mortal"};
inline constexpr std::array<std::string_view, 3> STAT = {"attack", "health", "recovery"};
inline constexpr std::array<std::string_view, 3> STAT_NAME = {"ATK", "HP", "HP Recovery"};
// The index of a chain in `ALL`; none for another name.
std::optional<size_t> chain_index(std::string_view chain);

// One grade of a chain, grade 1 first.
struct Grade {
    // A stat chain: the training level of its stat; `beyond`: the grade complete in all three.
    int64_t need = 0;
    double catalogue_reward = 0.0;
    // The stage whose base enemy health sets the boss's, interpolated between two stages.
    double stage = 1.0;
    double seconds = 30.0;
};

// The document; `loaded` is false while it did not load (start-up then stops on its errors).
struct Document {
    bool loaded = false;
    std::array<std::vector<Grade>, 4> chains;
    std::array<std::string, 4> bosses;
    int64_t base_cap = 0;
    int64_t grade_cap_step = 0;
    int64_t beyond_cap_step = 0;
    double boss_health_factor = 1.0;
};

// Read and checked once with the content database: a missing or broken file is a content error.
std::shared_ptr<const void> load(FileSystem &files, std::vector<std::string> &errors);
void resolve(const ContentDB &db, const void *loaded, std::vector<std::string> &errors);
inline constexpr ContentDocument CONTENT{PATH, load, resolve};
inline constexpr content_loaders::Lookup<Document, CONTENT> doc{};

// The stored record, or {version 1, revision 0, cleared {}} without storing it.
Dict view(const Dict &state);
// The stored grade, clamped to the chain's count (content may have shrunk).
int64_t cleared(const Document &d, const Dict &state, std::string_view chain);
int64_t grades(const Document &d, std::string_view chain);
// Null for a grade below 1 or past the count.
const Grade *row(const Document &d, std::string_view chain, int64_t grade);
// The grade completed in all three stat chains.
int64_t complete(const Document &d, const Dict &state);
// 0 for `beyond` and for a missing row.
double reward(const Document &d, std::string_view chain, int64_t grade);

// {attack, health, recovery}: the summed rewards of every cleared grade.
Dict bonuses(const Document &d, const Dict &state);
// The Deathblow cap of this state, and the highest any state can reach; -1 without the document.
int64_t death_strike_cap(const Document &d, const Dict &state);
int64_t death_strike_max(const Document &d);
int64_t death_strike_max(const ContentDB &db);

// The chain's next grade: {grade, ok, reason ("done", "need" or ""), and unless done have, need}.
struct Status {
    int64_t grade = 1;
    bool ok = false;
    std::string reason;
    int64_t have = 0;
    int64_t need = 0;
    const Grade *row = nullptr;
};
Status status(const GameState &game, std::string_view chain);
// True when some chain's next grade can be fought now.
bool any_ready(const GameState &game);
double boss_health(const GameState &game, std::string_view chain, int64_t grade);

// Takes over the running field fight with the chain's next grade; a result record.
Dict start(GameState &game, std::string_view chain);
// The end of a "lore" fight: a won one is stored and paid; the result is announced either way.
void settle(GameState &game, const DungeonRun &dungeon, bool success);

bool valid(const Dict &state, SaveCheck &check);
inline constexpr SavedFeature SAVED{KEY, valid};

// The totals it gives the hero stat recalculation.
Dict stat_reading(const GameState &game);
inline constexpr Placed<StatReader> STAT_READERS[] = {
    {20, {StatInput::Lore, stat_reading}},
};

// Everything the game registers of the feature, for the feature list.
inline constexpr Feature FEATURE{
    .name = "morvane_lore",
    .saved = SAVED,
    .stat_readers = STAT_READERS,
    .content = placed<270, CONTENT>,
};

} // namespace morvane_lore
