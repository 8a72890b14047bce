#pragma once
// Quest summons: the task rewards paid in Diamonds (the first field chest, the first Soul weapon, one
// boss task per main stage, opened one after the other, and a repeatable chest task) and a Diamond
// weapon summon of its own with an epic pity. The game state keeps one for its life, configured once
// from the content database; it ensures the records on a new game and every recalculation, counts
// field chests, and offers the rows and the claim to the task rewards window.
//
// The boss tasks are computed from the stage number on demand: `rows` lists only the ones that are
// open, and nothing in memory grows with the number of main stages.

#include "base/files.h"
#include "base/json.h"
#include "base/runtime_slot.h"
#include "base/save_check.h"
#include "combat/fight_payouts.h"
#include "game/content_documents.h"
#include "game/feature_kit.h"
#include "game/features.h"
#include "game/saved_state.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class ContentDB;
class GameState;

namespace quest_summon {

inline constexpr std::string_view DATA = "data/economy/quest_summon.json";
// The bound of every counter and reward the module judges.
inline constexpr int64_t LIMIT = 1'000'000'000'000;
inline constexpr size_t HISTORY_MAX = 20;
// Chests a repeat claim consumed in records written before `repeat_used` was kept.
inline constexpr int64_t LEGACY_BATCH = 5;

struct Summon {
    int64_t cost = 0;
    std::vector<int64_t> counts;
    int64_t unlock_stage = 1;
    int64_t epic_pity = 1;
    // Rarity to weight, in file order: the roll takes the first whose running sum reaches it.
    std::vector<std::pair<std::string, int64_t>> weights;
    // Rarity to the weapon ids of that rarity, as the file lists them.
    std::vector<std::pair<std::string, std::vector<std::string>>> pools;
    int64_t fixed_item_level = 1;
};

struct Content {
    bool loaded = false;
    int64_t main_stage_count = 0;
    int64_t first_chest_reward = 0;
    int64_t first_soul_reward = 0;
    int64_t main_reward = 0;
    int64_t repeat_chests = LEGACY_BATCH;
    int64_t repeat_reward = 0;
    int64_t diamond_cap = LIMIT;
    Summon summon;
    // A missing file, for the game state to report.
    std::vector<std::string> errors;
};

// Reads a document; every fault names `path` and the field.
Content read_content(const Dict &document, std::string_view path, std::vector<std::string> &errors);
std::shared_ptr<const void> load_content(FileSystem &files, std::vector<std::string> &errors);
inline constexpr ContentDocument CONTENT{DATA, load_content, nullptr};
// Every pool id that is not a weapon item of its pool's rarity, and every empty pool, named.
std::vector<std::string> pool_problems(const Content &content, const ContentDB &db);

// "main_boss_%03d" for a stage, and the stage of such an id (0 for anything else).
std::string boss_task(int64_t stage);
int64_t boss_stage(std::string_view id);

// Its saved sub-state, judged by the game state's runtime.
bool valid_saved(const Dict &state, SaveCheck &check);
inline constexpr SavedFeature SAVED{"quest_summon", valid_saved};

// What the fight asks of it (src/combat/fight_payouts.h): a cleared field cycle counts one chest of
// the quest rewards.
void count_chest(GameState &game);
inline constexpr GameStep CYCLE_CLEARED{count_chest};
// A new character starts with the sub-state.
void ensure_new(GameState &game, Dict &state);
inline constexpr LoadStep NEW_CHARACTER{ensure_new};

// Everything the game registers of the feature, for the feature list.
inline constexpr FeaturePayouts FEATURE_PAYOUTS{
    .chest_cycle_cleared = placed<20, CYCLE_CLEARED>,
};

} // namespace quest_summon

class QuestSummon {
public:
    static constexpr RuntimeSlot RUNTIME_SLOT{5, "quest summon"};
    static constexpr const char *UNAVAILABLE = "This task reward is unavailable.";
    static constexpr const char *CHANGED = "This reward request has already changed. Review it again.";
    static constexpr const char *WALLET_FULL = "Diamond wallet is full.";
    static constexpr const char *UNSAVED = "Reward could not be saved. Please try again.";
    static constexpr const char *CLAIMED = "Task claimed: +%d Diamonds.";
    static constexpr const char *SUMMON_CHANGED = "This summon request has already changed. Review it again.";
    static constexpr const char *SUMMON_REFUSED = "Clear Stage 1 and earn enough Diamonds first.";
    static constexpr const char *POOL_UNAVAILABLE = "This summon pool is unavailable.";
    static constexpr const char *SUMMON_UNSAVED = "Summon could not be saved. Diamonds and pity were kept.";
    static constexpr const char *SUMMONED = "Weapons summoned.";

    // Configuration: the document the database read (or one a test gives) and the item table the
    // pools are checked against when a summon runs (a pool that names no weapon of its rarity only
    // closes the summon, which no screen offers; the shipped pools are checked by a test).
    void configure_from(const ContentDB *db);
    void configure(quest_summon::Content content, const ContentDB *db);
    const quest_summon::Content &content() const { return content_; }
    // A missing document, reported at start-up.
    const std::vector<std::string> &content_errors() const { return content_errors_; }

    // Adds the wallets, quest rewards and weapon summon records when missing, and makes their
    // counters whole numbers.
    // For a plain record or the saved state, whose entries it stamps.
    template <class State> void ensure(State &state) const;
    // The rules of `wallets`, `quest_rewards` and `weapon_summons`; an absent record passes. Only
    // reads.
    bool valid(const Dict &state, SaveCheck &check) const;
    bool valid(const Dict &state) const;
    bool known_quest(std::string_view id) const;

    // The open task rows, in order: the two first tasks, the boss tasks that are open (claimed ones
    // and ones still waiting for the task before them are left out) and the repeatable task. `row`
    // answers any known task, open or not ({} for an unknown id).
    List rows(const Dict &state) const;
    Dict row(const Dict &state, std::string_view id) const;
    Dict claim(GameState &game, std::string_view id, int64_t expected_revision) const;

    // {ok, count, cost, sequence, pity, pity_limit, wallet, weights}.
    Dict summon_preview(GameState &game, int64_t count) const;
    // Draws `count` weapons from the shared generator; the result carries `items` and `sequence`.
    Dict summon(GameState &game, int64_t count, int64_t expected_sequence) const;

private:
    std::string problem(const Dict &state) const;

    quest_summon::Content content_;
    const ContentDB *db_ = nullptr;
    std::vector<std::string> content_errors_;
};

namespace quest_summon {

// The runtime the game state keeps: configured once from the content database.
std::unique_ptr<QuestSummon> make_runtime(GameState &game);
inline constexpr FeatureRuntime RUNTIME =
    feature_kit::owned_runtime<QuestSummon, make_runtime, &QuestSummon::content_errors>(40);

// Everything the game registers of the feature, for the feature list.
inline constexpr Feature FEATURE{
    .name = "quest_summon",
    .saved = SAVED,
    .new_character = placed<30, NEW_CHARACTER>,
    .content = placed<140, CONTENT>,
    .runtimes = placed<60, RUNTIME>,
    .payouts = &FEATURE_PAYOUTS,
};

} // namespace quest_summon
