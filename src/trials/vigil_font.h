#pragma once
// The Vigil Font: home of the Lantern Oil the Vigil Grove pays and the spirits spend on their levels.
// Oil buys levels of three basins (wick → attack, flame → health, halo → monster gold), each opened by
// a Grove depth once any oil was earned, and pays the offerings of the font's awakening: once enough
// distinct spirits are Mythic, each offering fills a gauge by the points of one of three veiled
// crystals, and every completed step lifts the level cap of Mythic spirits. The module is static.
//
// The table is read once per packaged root with the content database (`CONTENT`) and checked then, so
// no save is judged against a table that did not load. The saved sub-state is "vigil_font", absent
// until the first write (as a rule the first credit); every reader treats an absent record as
// `empty()`. The spirit module writes `oil` and `revision` of it directly when it levels or resets.

#include "base/files.h"
#include "base/json.h"
#include "base/save_check.h"
#include "game/content_documents.h"
#include "game/content_loaders.h"
#include "game/features.h"
#include "game/hero_stat_record.h"
#include "game/stat_hooks.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class ContentDB;
class GameState;

namespace vigil_font {

inline constexpr std::string_view KEY = "vigil_font";
inline constexpr std::string_view PATH = "data/progression/vigil_font_v1.json";
// The most oil the record holds; a price past it reads one more, which no balance reaches.
inline constexpr int64_t OIL_CAP = 9'000'000'000'000'000;
inline constexpr int64_t REVISION_CAP = 2'000'000'000;
inline constexpr const char *SAVE_FAILED = "The Font could not be saved. Nothing was spent.";

// The table.
struct Basin {
    std::string id;
    std::string name;
    std::string effect;
    double per_level = 0.0;
    int64_t max_level = 0;
    int64_t unlock_depth = 1;
    double cost_base = 0.0;
    double cost_growth = 1.0;
    int64_t soft_after = 1'000'000;
    double soft_growth = 1.0; // the row's cost_growth when the file leaves it out
};
struct Step {
    int64_t gauge = 1;
    // The whole rise of the Mythic level cap once this step is complete, not an addition.
    int64_t level_expand = 0;
    std::array<int64_t, 3> choice_points{};
};
struct Awakening {
    // An empty or missing object: the font cannot awaken.
    bool present = false;
    std::vector<Step> steps;
    int64_t max_level = 10;
    int64_t open_mythic_spirits = 12;
    int64_t clears_per_step = 10;
    int64_t offering_oil_per_gauge_point = 10;
    double random_factor = 0.1;
};
struct Content {
    bool loaded = false;
    std::vector<Basin> rows;
    bool basins_retired = false;
    Awakening awakening;

    // Null for an id the table does not have.
    const Basin *row(std::string_view id) const;
};

std::shared_ptr<const void> load(FileSystem &files, std::vector<std::string> &errors);
inline constexpr ContentDocument CONTENT{PATH, load, nullptr};
// The table of `db`; an unloaded one (no basins, no awakening) without.
inline constexpr content_loaders::Lookup<Content, CONTENT> doc{};

// The record: {version 1, revision 0, oil 0, earned 0, rows {}}, or the stored one.
Dict empty();
Dict view(const Dict &state);

// Basins. `depth` is the Grove depth the caller sees (`level_of` of the dungeons).
int64_t level(const Dict &state, std::string_view id);
bool open(const ContentDB *db, const Dict &state, std::string_view id, int64_t depth);
// The oil price of the basin's next level; OIL_CAP + 1 when the formula passes the cap.
int64_t cost(const ContentDB *db, const Dict &state, std::string_view id);
int64_t price_at(const Basin &basin, int64_t level);
// Buys one level inside its own path transaction and recalculates the hero.
Dict raise(GameState &game, std::string_view id, int64_t depth);

// Adds oil won elsewhere, raised by the companions' "oil_gain", floored and clamped at the cap; a
// negative amount only raises the revision. Saves nothing: the caller's transaction covers it.
void credit(GameState &game, double oil);

// The awakening: its progress {step, level, points, picks} with defaults, how far it lifts the Mythic
// level cap (the last completed step's value), the distinct Mythic spirits, the Grove clears.
Dict awaken_view(const Dict &state);
int64_t level_expand(const ContentDB *db, const Dict &state);
int64_t mythic_count(const Dict &state);
int64_t grove_clears(const Dict &state);
// The oil of one offering in the current step; 0 once every step is complete.
int64_t offering_cost(const ContentDB *db, const Dict &state);
// Why no offering can be made now, or "".
std::string awaken_block(const ContentDB *db, const Dict &state);
// The points behind the three crystals on offer now, the same for the same saved state; empty once
// fully awakened.
std::vector<int64_t> crystals(const ContentDB *db, const Dict &state);
// Takes crystal `choice` (0 to 2); the result carries `gained` and `step_finished`. No recalculation:
// the level cap is read where it is used.
Dict awaken_offer(GameState &game, int64_t choice);

// True without the sub-state; otherwise its shape, its basin levels within the table and its awakening
// within the steps. Only reads.
bool valid(const Dict &state, SaveCheck &check);
inline constexpr SavedFeature SAVED{KEY, valid};

// Its step in the hero stat recalculation: the basins' attack, health and monster gold.
void apply(const Content &content, const Dict &state, HeroStats &stats);
void apply_to_hero(GameState &game, HeroStats &stats);
inline constexpr StatStep STAT_STEP{"vigil_font", StatPoint::Bonuses, nullptr, apply_to_hero, 210};

// Everything the game registers of the feature, for the feature list.
inline constexpr Feature FEATURE{
    .name = "vigil_font",
    .saved = SAVED,
    .stat_steps = {&STAT_STEP},
    .content = placed<460, CONTENT>,
};

} // namespace vigil_font
