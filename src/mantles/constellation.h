#pragma once
// The firmament: stars forged one at a time in four element nebulae on the server clock, engraved into
// the nodes of twelve signs. Each engraved node adds a percentage to one reward kind in one mode; a
// sign with every node filled is complete and turns its star energy into attack and health, element
// amplify and a raise of its own nodes. The number of stars delivered sets the firmament level, whose
// rows shorten forging, open stars and signs, add attack, health and recovery and raise every seal
// mantle's level cap.
//
// A forge whose end has passed counts at once on every read; the next operation or `collect` writes it.
// The content is read and checked once with the content database. A save naming a star or node the
// content no longer has is kept: the unknown entries are ignored on read, their stock still counted.

#include "base/files.h"
#include "base/json.h"
#include "base/runtime_slot.h"
#include "base/save_check.h"
#include "combat/fight_payouts.h"
#include "equipment/economy_hooks.h"
#include "game/content_documents.h"
#include "game/content_loaders.h"
#include "game/feature_kit.h"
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

namespace constellation {

inline constexpr std::string_view KEY = "constellation";
inline constexpr std::string_view PATH = "data/progression/constellation_v1.json";
inline constexpr std::array<std::string_view, 4> ELEMENTS{"fire", "water", "wind", "earth"};
inline constexpr std::array<std::string_view, 4> STONES{"cinderstone", "tidestone", "galestone",
                                                        "barrowstone"};
inline constexpr int64_t STOCK_LIMIT = 1000;
inline constexpr int64_t CLOSED_LEVEL = 99;

inline constexpr const char *UNKNOWN = "Unknown star.";
inline constexpr const char *DARK = "The firmament is still dark.";
inline constexpr const char *UNSAVED = "The firmament could not be saved. Nothing changed.";

struct Node {
    int64_t index = 0;
    std::string element, size, buff, mode;
    double value = 0.0; // percent
};

struct Sign {
    int64_t index = 0; // 1 to 12, its place on the ring
    std::string name, element;
    int64_t open_level = CLOSED_LEVEL;
    int64_t max_energy = 0;
    std::vector<int64_t> nodes; // node indexes in path order
    size_t first = 0;           // the position of its first node in `Firmament::nodes`
    int64_t amplify_per = 1, promotion_per = 1, effect_per = 1;
};

struct Star {
    std::string id, element, size;
    int64_t point = 0;
    int64_t max = 0;
    std::vector<int64_t> seconds;
    std::vector<std::pair<std::string, int64_t>> cost; // in content order
    int64_t open_level = CLOSED_LEVEL;
};

struct LevelRow {
    int64_t level = 0;
    int64_t need_make = 0;
    int64_t max_level_add = 0;
    double time_decrease = 0.0, atk = 0.0, hp = 0.0, heal = 0.0;
};

struct Firmament {
    bool loaded = false;
    std::vector<Sign> signs;
    std::vector<Star> stars;
    std::vector<LevelRow> levels;
    std::vector<Node> nodes;
    int64_t memory_tree_levels = 0;
    int64_t unlock_awakening = 0;
    int64_t factor = 1;
    int64_t ad_daily = 0, ad_minutes = 0;
    int64_t premium_daily = 0, premium_minutes = 0, premium_cost = 0;
};
std::shared_ptr<const void> load(FileSystem &files, std::vector<std::string> &errors);
inline constexpr ContentDocument CONTENT{PATH, load, nullptr};
inline constexpr content_loaders::Lookup<Firmament, CONTENT> doc{};

// Records of the content; null when it has none of that id or index.
const Star *star(const ContentDB *db, std::string_view id);
std::vector<const Star *> stars_of(const ContentDB *db, std::string_view element);
const Sign *sign_def(const ContentDB *db, int64_t index);
const Node *node(const ContentDB *db, int64_t index);
int64_t sign_of(int64_t node_index);
// The row at `lv` clamped into the rows; null only without rows.
const LevelRow *level_row(const ContentDB *db, int64_t lv);
int64_t max_level(const ContentDB *db);

Dict empty();
// The saved record, or `empty()` while there is none.
Dict view(const Dict &state);

bool has_last_star(const ContentDB *db, const Dict &state);
bool memory_tree_done(const ContentDB *db, const Dict &state, int64_t now);
// Both needs, and content with at least one level row.
bool unlocked(const ContentDB *db, const Dict &state, int64_t now);

// The record with every forge due at `now` delivered.
Dict settled(const ContentDB *db, const Dict &state, int64_t now);
int64_t crafted(const ContentDB *db, const Dict &state, int64_t now, std::string_view id);
int64_t total_crafted(const ContentDB *db, const Dict &state, int64_t now);
int64_t level(const ContentDB *db, const Dict &state, int64_t now);
// Total delivered needed to rise past the current level; 0 at the top.
int64_t next_need(const ContentDB *db, const Dict &state, int64_t now);
// Added to every seal mantle's level cap; 0 while the record is absent.
int64_t max_level_add(const ContentDB *db, const Dict &state, int64_t now);
int64_t max_level_add_cap(const ContentDB *db);

int64_t craft_seconds(const ContentDB *db, const Dict &state, int64_t now, std::string_view id);
bool star_open(const ContentDB *db, const Dict &state, int64_t now, std::string_view id);
// "" when a forge of `id` may start, else the reason.
std::string craft_block(const GameState &game, std::string_view id);
// A wallet's amount, or the spare copies of the seal mantle of grade g for "mantle_grade_<g>".
int64_t balance(const GameState &game, std::string_view key);
std::string cost_name(std::string_view key);
// Speed-ups left today: "ads" for adverts, any other kind for diamonds.
int64_t uses_left(const ContentDB *db, const Dict &state, int64_t now, std::string_view kind);

bool sign_open(const ContentDB *db, const Dict &state, int64_t now, int64_t index);
// The star engraved in a node, "" when none.
std::string slot_star(const Dict &state, int64_t node_index);
bool matches(const ContentDB *db, int64_t node_index, std::string_view star_id);
int64_t energy_of(const ContentDB *db, int64_t node_index, std::string_view star_id);
int64_t sign_energy(const ContentDB *db, const Dict &state, int64_t index);
bool sign_complete(const ContentDB *db, const Dict &state, int64_t index);
struct Completion {
    std::string element;
    int64_t amplify = 0, promotion = 0, effect = 0;
};
Completion completion(const ContentDB *db, const Dict &state, int64_t index);
double slot_value(const ContentDB *db, const Dict &state, int64_t node_index);

// The summed gain (a fraction) of the engraved nodes feeding `buff` in `mode`; an empty mode counts
// only nodes of every mode. 0 without the record.
double gain(const ContentDB *db, const Dict &state, std::string_view mode, std::string_view buff);
// The same from the game's table of gains, made again whenever the record or the content changes:
// every reward asks it.
double gain(const GameState &game, std::string_view mode, std::string_view buff);

// What the game keeps of the engraved nodes: per mode and reward the summed percent, each node's
// value already raised by its sign's completion.
struct GainMemo {
    static constexpr RuntimeSlot RUNTIME_SLOT{17, "constellation memo"};
    const void *content = nullptr;
    uint64_t stamp = 0;
    bool known = false;
    struct Entry {
        std::string mode, buff;
        double percent = 0.0;
    };
    std::vector<Entry> entries;
};

struct Bonuses {
    double atk = 0.0, hp = 0.0, heal = 0.0;
    int64_t promotion = 0;
    std::vector<std::pair<std::string, int64_t>> amplify; // elements with a positive sum, in order
};
Bonuses bonuses(const ContentDB *db, const Dict &state, int64_t now);
Dict bonuses_record(const Bonuses &b);

// The player's operations, result records; `collect` writes due forges and answers nothing.
Dict craft(GameState &game, std::string_view id);
// Kind "ads" is called from the advert reward callback only; any other kind pays diamonds.
Dict speed_up(GameState &game, std::string_view element, std::string_view kind);
Dict engrave(GameState &game, int64_t node_index, std::string_view star_id);
Dict remove(GameState &game, int64_t node_index);
void collect(GameState &game);

void apply_to_stats(HeroStats &stats, const ContentDB *db, const Dict &state, int64_t now);
// Completed signs' element amplify into `orb_amplify`.
void apply_amplify(HeroStats &stats, const ContentDB *db, const Dict &state, int64_t now);

// True without the sub-state; otherwise its shape, bounds and stock. Only reads.
bool valid(const Dict &state, SaveCheck &check);
// Its saved sub-state, for the feature list.
inline constexpr SavedFeature SAVED{KEY, valid};

// Its steps in the hero stat recalculation: the level and signs, and later their amplification.
void apply_to_hero(GameState &game, HeroStats &stats);
void apply_amplify_to_hero(GameState &game, HeroStats &stats);
inline constexpr StatStep STAT_STEP{"constellation", StatPoint::Trees, nullptr, apply_to_hero, 100};
inline constexpr StatStep AMPLIFY_STAT_STEP{"constellation_amplify", StatPoint::Bonuses, nullptr,
                                            apply_amplify_to_hero, 190};

// The runtime the game state keeps: the memo of the stars' gain, asked at every kill.
inline constexpr FeatureRuntime RUNTIME = feature_kit::plain_runtime<GainMemo>();

// What the economy asks of it (src/equipment/economy_hooks.h).
inline constexpr FeatureEconomy FEATURE_ECONOMY{
    .star_gain = gain,
};

// What the fight asks of it (src/combat/fight_payouts.h).
inline constexpr FeaturePayouts FEATURE_PAYOUTS{
    .kill_star_gain = gain,
};

// Everything the game registers of the feature, for the feature list.
inline constexpr Feature FEATURE{
    .name = "constellation",
    .saved = SAVED,
    .stat_steps = {&STAT_STEP, &AMPLIFY_STAT_STEP},
    .content = placed<260, CONTENT>,
    .runtimes = placed<180, RUNTIME>,
    .payouts = &FEATURE_PAYOUTS,
    .economy = &FEATURE_ECONOMY,
};

} // namespace constellation
