#pragma once
// The cinder mine as data: its constants, the four rulesets a saved run may name, the areas table
// and how each column reads, the floor arithmetic, the box rules and the check of the saved `mine`
// sub-record inside the adventure record. It holds no state; the areas table is read once per
// packaged root with the content database. The mine's runtime, trial and screen read it, and the
// adventure record's check calls `valid` last.

#include "base/files.h"
#include "base/json.h"
#include "base/save_check.h"
#include "game/content_documents.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class ContentDB;

namespace cinder_mine_schema {

inline constexpr int64_t LIMIT = 1'000'000'000'000;
inline constexpr double REWARD_LIMIT = 1e18;
inline constexpr int64_t BOX_PERCENT_V3 = 3;
inline constexpr int64_t REPEAT_RUNS = 10;
inline constexpr int64_t REPEAT_RUNS_RICH = 30;
inline constexpr int64_t REPEAT_RICH_STOCK = 50;
inline constexpr int64_t SEED_MAX = 2'147'483'646;
inline constexpr std::array<std::string_view, 3> SCROLL_KEYS{"gold", "xp", "cube"};
inline constexpr std::array<std::string_view, 4> STONES{"cinderstone", "tidestone", "galestone",
                                                        "barrowstone"};
inline constexpr std::array<std::string_view, 4> STONE_ELEMENT{"fire", "water", "wind", "earth"};
inline constexpr std::array<std::string_view, 6> BOX_KINDS{"gold",  "xp",          "cubes",
                                                           "stone", "hollow_jade", "diamond"};
inline constexpr std::array<std::string_view, 5> TIERS{"common", "great", "rare", "epic", "legendary"};
inline constexpr std::array<std::string_view, 5> OUTCOMES{"won", "failed", "timeout", "abandoned",
                                                          "interrupted"};

// Rulesets: every new entry is made under the catalogue one; the older three live on in saves.
inline constexpr std::string_view RULE_DRAFT = "full_map_draft2";
inline constexpr std::string_view RULE_EXTRACTED = "mine_extracted_v1";
inline constexpr std::string_view RULE_V2 = "mine_extracted_v2";
inline constexpr std::string_view RULE_V3 = "mine_catalogue_v3";
inline constexpr std::array<std::string_view, 4> RULES{RULE_DRAFT, RULE_EXTRACTED, RULE_V2, RULE_V3};

// The areas table: area n (from 1) is row n - 1, a row of numbers read by column. A row may be
// shorter than the columns; each reader says what a missing column gives.
inline constexpr std::string_view AREAS_PATH = "data/adventure/cinder_mine_areas_v1.json";
inline constexpr int C_BOSS = 0;
inline constexpr int C_HEALTH = 1;
inline constexpr int C_ATTACK = 2;
inline constexpr int C_GOLD = 3;
inline constexpr int C_EXP = 4;
inline constexpr int C_CUBE = 5;
inline constexpr int C_BOX_GOLD = 6;
inline constexpr int C_BOX_EXP = 7;
inline constexpr int C_BOX_CUBE = 8;
inline constexpr int C_MONSTERS = 9;
inline constexpr int C_REPEAT = 10;
inline constexpr int C_STONE_PROB = 11;
inline constexpr int C_BOX_STONE = 12;
inline constexpr int C_BOX_EMERALD = 13;
inline constexpr int C_BOX_DIA = 14;
inline constexpr int C_MISS = 15;
inline constexpr int C_ACCURACY = 16;
// The column names the file carries, in this order; the sealed mine finds `box_cube` by its name.
inline constexpr std::array<std::string_view, 17> COLUMNS{
    "boss",      "health",      "attack",   "gold",     "exp",     "cube",
    "box_gold",  "box_exp",     "box_cube", "monsters", "repeat",  "stone_prob",
    "box_stone", "box_emerald", "box_dia",  "miss",     "accuracy"};

struct AreaTable {
    std::vector<std::string> columns;
    std::vector<std::vector<double>> areas;
};
// Saved clears and entries are judged by it, so a missing file stops start-up like a wrong value.
std::shared_ptr<const void> load_areas(FileSystem &files, std::vector<std::string> &errors);
inline constexpr ContentDocument AREAS_CONTENT{AREAS_PATH, load_areas, nullptr};
// The table of the database (empty without one).
const AreaTable &areas(const ContentDB *db);

// The mine's rules document. Nothing plays by it: the runtime compares it with its fixed rules and
// stays unconfigured when they differ.
inline constexpr std::string_view RULES_PATH = "data/adventure/cinder_mine_v1.json";
struct PublishedArea {
    double id = 0.0, floor = 0.0, area = 0.0, stage = 0.0;
};
struct MineRules {
    std::string revision;
    double gate_level = 0.0, duration = 0.0, base_box_cap = 0.0, pity = 0.0, terminal_boxes = 0.0,
           shared_glow_cap = 0.0;
    std::vector<PublishedArea> published_areas;
    std::vector<double> normal_drop_percent, floor_multipliers, units;
    double gold_weight = 0.0, xp_weight = 0.0, cube_weight = 0.0;
    double unit_gold = 0.0, unit_xp = 0.0, unit_cubes = 0.0;
};
std::shared_ptr<const void> load_rules(FileSystem &files, std::vector<std::string> &errors);
inline constexpr ContentDocument RULES_CONTENT{RULES_PATH, load_rules, nullptr};
const MineRules &rules(const ContentDB *db);

// Area numbering: five areas to a floor.
int64_t area_count(const AreaTable &t);
// The row of area n; empty below 1 or past the table.
const std::vector<double> &area_row(const AreaTable &t, int64_t n);
int64_t floor_of(int64_t n);
int64_t sub_of(int64_t n);
int64_t floor_count(const AreaTable &t);

// A whole number (stored whole or as a real without fraction), finite, from lo to hi.
bool integer(const Value *v, double lo = 0.0, double hi = double(LIMIT));

// Fresh records.
Dict empty();
Dict reward_empty();
Dict reward_empty_for(std::string_view rule);

int64_t repeat_limit(int64_t stock);
std::string_view element_stone(int64_t seed);
bool is_boss_area(const AreaTable &t, int64_t n);
int64_t waves_of(const AreaTable &t, int64_t n);
int64_t max_seen(const AreaTable &t, int64_t n);
struct KillReward {
    double gold = 0.0, xp = 0.0, cubes = 0.0;
};
KillReward kill_reward(const AreaTable &t, int64_t n);
double stone_percent(const AreaTable &t, int64_t n);

// The highest floor and area open for entry after clearing `highest_clear`.
int64_t open_floor(const AreaTable &t, int64_t highest_clear);
int64_t max_open_area(const AreaTable &t, int64_t highest_clear);

// One box unit, reproducible from its roll. `tier` is empty under the older rulesets.
struct BoxUnit {
    int64_t roll = 0;
    std::string tier;
    std::string kind;
    double amount = 0.0;
};
BoxUnit unit_v3(const AreaTable &t, int64_t roll, int64_t area, int64_t count, std::string_view stone);
BoxUnit unit(const AreaTable &t, int64_t roll, int64_t floor, int64_t area = 1,
             std::string_view rule = RULE_DRAFT);

// True when the adventure record `adventure` holds no `mine`, or a well-formed one whose every run
// re-derives its reward from its kills and boxes. The record's own counters (`seq`, `day`,
// `glow_spent`) must already have passed its check. Only reads.
bool valid(const Dict &adventure, const AreaTable &t, SaveCheck &check);

} // namespace cinder_mine_schema
