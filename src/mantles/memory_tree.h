#pragma once
// The memory tree: a late board that wakes with a seal mantle awakening step. Nodes are raised one
// level at a time with Memory Essence, which is never stored: it is worked out from the first-cleared
// stages, and the tree keeps only what was spent. Most levels grow for a while on the server clock and
// only one level or breakthrough grows at a time; a growth whose end has passed counts at once and is
// written by the next operation or `collect`. The total of node levels sets the tree level, whose rows
// add attack, health and recovery; five timed breakthroughs open higher rows and set a promotion
// factor on attack and health. Nodes add gold, experience, Soul Splinters, attack, health or recovery,
// some only inside dungeons. An advert takes minutes off the growth a few times a UTC day.
//
// The content is read and checked once with the content database. A save is judged against it (the
// spending within the earned essence, the nodes and their levels), and a save read under content that
// shrank is first brought within it, so a content change never makes a save unwritable.

#include "base/files.h"
#include "base/json.h"
#include "base/runtime_slot.h"
#include "base/save_check.h"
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

namespace memory_tree {

inline constexpr std::string_view KEY = "memory_tree";
inline constexpr std::string_view PATH = "data/progression/memory_tree_v1.json";
inline constexpr int64_t BREAKS_MAX = 5;
inline constexpr int PLACES = 20;
// The index of a breakthrough growing in `work`.
inline constexpr int64_t BREAK_WORK = -1;

inline constexpr const char *LOCKED = "The Memory Tree wakes with the third mantle form.";
inline constexpr const char *UNSAVED = "The tree could not be saved.";
// The tree's picture, on its window and on the entry that opens it.
inline constexpr const char *ART = "assets/presentation/icons/memory_tree/memory_tree.png";

struct LevelRow {
    int64_t level = 0;
    int64_t grade = 0;
    int64_t need_nodes = 0;
    std::vector<int64_t> types;
    std::vector<double> values;
    int64_t minutes = 0;
    // `types` holds 100 or 101.
    bool breakthrough = false;
};

struct Node {
    int64_t index = 0; // its position, from 1
    int64_t main = 0;  // the tree level group
    int64_t number = 0;
    std::vector<int64_t> need; // numbers in the same group that must have a level first
    int64_t tree_level = 0;
    int64_t max = 1;
    int64_t cost = 0;
    int64_t minutes = 0; // 0 or less: granted at once
    int64_t buff = 0;
    double value = 0.0; // percent per level
    int64_t mode = 0;   // not 0: dungeons only
    bool reward_node = false;
};

struct Tree {
    bool loaded = false;
    int64_t unlock_awakening = 0;
    std::vector<LevelRow> levels;
    std::vector<Node> nodes;
    std::vector<int64_t> essence;
    // Factor of each place in a region; -1 where the content gives none.
    std::array<int64_t, PLACES> essence_factor{-1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
                                               -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
    int64_t ad_daily = 0;
    int64_t ad_minutes = 0;
    int64_t ad_cooldown_minutes = 0;
};
std::shared_ptr<const void> load(FileSystem &files, std::vector<std::string> &errors);
inline constexpr ContentDocument CONTENT{PATH, load, nullptr};
inline constexpr content_loaders::Lookup<Tree, CONTENT> doc{};

// Node buff codes 4 to 9 and the bonus each raises; "" for any other code.
std::string_view buff_name(int64_t code);

// The server clock's Unix second (0 without one) and its UTC day.
int64_t now(const GameState &game);
int64_t day_of(int64_t second);

Dict empty();
// The saved record, or `empty()` while there is none.
Dict view(const Dict &state);
// The node at a 1-based position; null outside the content.
const Node *node(const ContentDB *db, int64_t index);
// The seal mantle awakening steps reach the content's `unlock_awakening`.
bool unlocked(const ContentDB *db, const Dict &state);

// Essence from the first-cleared stages: each stage's region and place come from its stage record.
int64_t earned(const ContentDB *db, const Dict &state);
// The same, kept by the game until its first clears or its content change.
int64_t earned(const GameState &game);
// Earned less spent, never below 0.
int64_t essence(const GameState &game);

// The tree as it stands at second `now`: a finished growth already counts.
struct Reading {
    std::vector<int64_t> levels; // effective level of node k at k - 1
    int64_t breaks = 0;
    int64_t total_nodes = 0;
    int64_t tree_level = 0;
    // Set while `work` holds a growth: its index and end.
    bool growing = false;
    int64_t work_index = 0;
    int64_t until = 0;
    bool finished = false;
};
Reading read(const ContentDB *db, const Dict &state, int64_t now);
// Node index text → effective level, only for levels above 0.
Dict levels(const ContentDB *db, const Dict &state, int64_t now);
int64_t breaks(const ContentDB *db, const Dict &state, int64_t now);
int64_t total_nodes(const ContentDB *db, const Dict &state, int64_t now);
int64_t tree_level(const ContentDB *db, const Dict &state, int64_t now);
// The next breakthrough row; null when none is left.
const LevelRow *next_break(const ContentDB *db, const Reading &reading);
// Indexes of the nodes that may be raised, in content order.
std::vector<int64_t> open_nodes(const ContentDB *db, const Reading &reading);

// Percentages; promotion is the highest breakthrough reached, not a sum.
struct Bonuses {
    double attack = 0.0, health = 0.0, recovery = 0.0, promotion = 0.0, gold = 0.0, xp = 0.0, ember = 0.0;
};
Bonuses bonuses(const ContentDB *db, const Dict &state, int64_t now, bool dungeon = false);
Dict bonuses_record(const Bonuses &b);

// The player's operations, result records; `collect` writes a finished growth and answers nothing.
Dict upgrade(GameState &game, int64_t index);
Dict breakthrough(GameState &game);
// Called once a rewarded advert of the placement "memory_tree" was watched.
Dict ad_speedup(GameState &game);
// Whether `ad_speedup` would speed a growth up at second `now`: one runs, adverts are left today and
// the wait since the last one is over. Only reads.
bool ad_ready(const ContentDB *db, const Dict &state, int64_t now);
void collect(GameState &game);

// attack, health, recovery, gold, experience and the ember factor; the bonuses go to `memory_tree`.
// A closed tree leaves the stats alone and the ember factor at 1.
void apply_to_stats(HeroStats &stats, const ContentDB *db, const Dict &state, int64_t now, bool dungeon);

// True without the sub-state; otherwise the record's shape and bounds, and with the content at hand
// the spending within the earned essence and every node and growth one the content has. Only reads.
bool valid(const Dict &state, SaveCheck &check);
// Its saved sub-state, for the feature list.
inline constexpr SavedFeature SAVED{KEY, valid};
// On reading a save: a record made with other content is brought within this one (spending held to
// the earned essence, nodes the content lacks dropped, levels held to each node's max, a growth of a
// lost node cleared), so a content change never leaves a save that cannot be written.
void repair_read(const GameState *game, Dict &state);
inline constexpr SaveReadRepair READ_REPAIR{repair_read};

// Its step in the hero stat recalculation, dungeon-only nodes counting in a dungeon fight.
void apply_to_hero(GameState &game, HeroStats &stats);
inline constexpr StatStep STAT_STEP{"memory_tree", StatPoint::Trees, nullptr, apply_to_hero, 90};

} // namespace memory_tree

// What the game keeps of the earned essence between changes of its first clears.
struct MemoryTreeMemo {
    static constexpr RuntimeSlot RUNTIME_SLOT{16, "memory tree memo"};
    const void *content = nullptr;
    uint64_t stamp = 0;
    bool known = false;
    int64_t earned = 0;
};

namespace memory_tree {

// The runtime the game state keeps: the memo of the tree's reading, asked several times a step.
inline constexpr FeatureRuntime RUNTIME = feature_kit::plain_runtime<MemoryTreeMemo>();

// Everything the game registers of the feature, for the feature list.
inline constexpr Feature FEATURE{
    .name = "memory_tree",
    .saved = SAVED,
    .stat_steps = {&STAT_STEP},
    .read_repairs = placed<90, READ_REPAIR>,
    .content = placed<250, CONTENT>,
    .runtimes = placed<170, RUNTIME>,
};

} // namespace memory_tree
