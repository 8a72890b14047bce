#pragma once
// Engraving: soul weapons with a board take gems (a shape of cells feeding one stat, a rarity and a
// level). Gems are rolled with Chaos Ash or drop from field kills, wait in the pouch, and are placed on
// a board in quarter turns. Only the board of the soul weapon in hand counts; a board whose every cell
// is covered adds its own bonus. Kills pay the day's Chaos Ash after a number of kills.
//
// "data/economy/engraving_v1.json" is read once with the content database, and its boards are checked
// against the soul weapon recipes once every document is read; the game state keeps the parsed rules
// it was made with in a runtime slot. The engraving screen calls the player operations, the
// hero stat recalculation `apply`, the field kill reward `on_kill`, the saved-state check `valid`.
//
// Threads: main thread, except `valid`, which the save thread runs on the candidate; it reads only the
// shared rules and the soul weapon document.

#include "base/files.h"
#include "base/json.h"
#include "base/runtime_slot.h"
#include "base/save_check.h"
#include "combat/fight_payouts.h"
#include "game/content_documents.h"
#include "game/feature_kit.h"
#include "game/features.h"
#include "game/hero_stat_record.h"

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class ContentDB;
class GameState;
class SoulWeapons;

namespace engraving {

inline constexpr std::string_view KEY = "engraving";
inline constexpr std::string_view PATH = "data/economy/engraving_v1.json";
inline constexpr int64_t CHAOS_LIMIT = 1'000'000'000'000'000;
inline constexpr int64_t DAY_KILLS_LIMIT = 1'000'000'000;
inline constexpr double NUMBER_LIMIT = 1e15;
// A level cost never affordable: above the Chaos Ash cap.
inline constexpr int64_t COST_CAP = CHAOS_LIMIT + 1;
// The stat keys a shape may feed; the same keys form the totals.
inline constexpr std::string_view STATS[] = {
    "attack_percent", "health_percent", "hp_regen_ratio", "crit_multiplier",
    "gold_ratio",     "accuracy",       "dodge"};
inline constexpr size_t STAT_COUNT = std::size(STATS);

using Cell = std::pair<int64_t, int64_t>;

// The parsed document.
struct Rules {
    static constexpr RuntimeSlot RUNTIME_SLOT{.index = 4, .name = "engraving rules", .read_only = true};
    struct Level {
        int64_t cost = 0;
        int64_t level_up_cost = 0;
        std::vector<double> odds;
        double odds_sum = 0.0;
    };
    struct Board {
        int64_t width = 0, height = 0;
        std::vector<char> mask; // width × height, 1 for a cell
        std::vector<Cell> cells;
        double atk_bonus = 0.0, hp_bonus = 0.0;
        int64_t chaos_souls = 0;
        bool cell(int64_t x, int64_t y) const {
            return x >= 0 && y >= 0 && x < width && y < height && mask[size_t(y * width + x)];
        }
    };
    struct Shape {
        std::string id, label, gem;
        size_t stat = 0;
        double base = 0.0;
        std::array<std::vector<Cell>, 4> turned; // cells at each rotation, shifted to 0
    };

    // The document is there and a record: the content database took `errors`. Else the game tells them.
    bool loaded = false;
    std::vector<std::string> errors;
    Dict doc;
    int64_t unlock_index = 0;
    std::vector<Level> levels;
    std::map<std::string, Board, std::less<>> boards;
    std::vector<Shape> shapes;
    std::map<std::string, size_t, std::less<>> shape_index;
    std::vector<std::string> rarities;
    std::vector<double> rarity_factor;
    double level_value_step = 0.0, level_cost_base = 0.0, level_cost_growth = 1.0;
    int64_t max_level = 1, inventory_slots = 1, chaos_kill_gate = 1, piece_drop_kills = 1;

    const Shape *shape(std::string_view id) const {
        auto it = shape_index.find(id);
        return it == shape_index.end() ? nullptr : &shapes[it->second];
    }
    const Board *board(std::string_view weapon) const {
        auto it = boards.find(weapon);
        return it == boards.end() ? nullptr : &it->second;
    }
};

// The rules document, read once with the content database; every board must name a soul weapon recipe.
std::shared_ptr<const void> load_content(FileSystem &files, std::vector<std::string> &errors);
void resolve_content(const ContentDB &db, const void *loaded, std::vector<std::string> &errors);
inline constexpr ContentDocument CONTENT{PATH, load_content, resolve_content};
// The rules of `db`; without one, rules whose only error says so.
const Rules &rules_in(const ContentDB *db);

// Queries.
int64_t today(const GameState &game);
const Rules &rules(const GameState &game);
const Dict &doc(const GameState &game);
Dict empty();
// The stored sub-state or a fresh one that is not stored.
Dict view(const Dict &state);
int64_t chaos_level(const GameState &game, const Dict &state);
const Rules::Level &level_row(const GameState &game, const Dict &state);
int64_t roll_cost(const GameState &game, const Dict &state);
std::string equipped_board(const GameState &game, const Dict &state);
bool unlocked(const GameState &game);
std::vector<std::string> owned_boards(const GameState &game);

// Geometry: rot is taken as ((rot mod 4) + 4) mod 4.
std::vector<Cell> shape_cells(const Rules &rules, std::string_view shape, int64_t rot);
std::vector<Cell> board_cells(const Rules &rules, std::string_view weapon);
// Board cell to the gem covering it.
std::map<Cell, std::string> occupied(const Rules &rules, const Dict &state, std::string_view weapon);
bool complete(const Rules &rules, const Dict &state, std::string_view weapon);
bool can_place(const GameState &game, const Dict &state, std::string_view weapon, std::string_view uid,
               Cell at, int64_t rot);

// Values: a gem's stat value, and the Chaos Ash to raise it one level (capped at COST_CAP).
double piece_value(const Rules &rules, const Dict &piece);
int64_t level_cost(const Rules &rules, const Dict &piece);
// The seven stats of the board in hand and `complete` (0 or 1).
Dict totals(const GameState &game, const Dict &state);

// Hooks: the hero stat recalculation and the field kill reward.
void apply(const GameState &game, const Dict &state, HeroStats &stats);
void on_kill(GameState &game);

// Player operations; each answers a result record.
Dict forge_piece(GameState &game);
Dict reroll(GameState &game, std::string_view uid);
Dict level_up(GameState &game, std::string_view uid);
Dict raise_chaos_level(GameState &game);
Dict discard(GameState &game, std::string_view uid);
Dict place(GameState &game, std::string_view weapon, std::string_view uid, Cell at, int64_t rot);
Dict lift(GameState &game, std::string_view weapon, std::string_view uid);

// True without the sub-state; otherwise its rules. Reads only the rules and the candidate.
bool valid(const Dict &state, SaveCheck &check);
// Its saved sub-state, for the feature list.
inline constexpr SavedFeature SAVED{KEY, valid};
// The same against given rules.
bool valid_against(const Rules &rules, const Dict &state, SaveCheck &check);

// What the fight asks of it (src/combat/fight_payouts.h): a counted kill's reward.
inline constexpr KillPayout KILL_PAYOUT{[](GameState &game, int64_t) { on_kill(game); }, "rd_engraving"};

// Everything the game registers of the feature, for the feature list.
inline constexpr FeaturePayouts FEATURE_PAYOUTS{
    .kill_after_drops = placed<30, KILL_PAYOUT>,
};

// The runtime the game state reaches: the rules the content database read.
// The content database's rules; their problems are told only when they did not load.
const Rules &runtime_rules(const GameState &game);
inline std::vector<std::string> told_errors(const Rules &rules) {
    return rules.loaded ? std::vector<std::string>{} : rules.errors;
}
inline constexpr FeatureRuntime RUNTIME = feature_kit::shared_runtime<Rules, runtime_rules, told_errors>(110);

// Everything the game registers of the feature, for the feature list.
inline constexpr Feature FEATURE{
    .name = "engraving",
    .saved = SAVED,
    .content = placed<570, CONTENT>,
    .runtimes = placed<50, RUNTIME>,
    .payouts = &FEATURE_PAYOUTS,
};

} // namespace engraving
