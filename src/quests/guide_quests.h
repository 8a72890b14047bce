#pragma once
// Guide quests: one endless chain of small tasks shown one at a time on the battle HUD (src/ui/
// guide_tracker), each paying diamonds when claimed. The chain is the list of the content document;
// past its end its last five rows repeat for ever, harder and richer with every block. The module
// also keeps the game's lifetime activity counters ("kill", "use_skill", "adventure", "trial"), which
// the fight and the trials raise with `bump` and the quest board, the novice diary and the monthly
// event read with `counter`.
//
// The saved sub-state `guide_quests` comes into being at the first count or claim; every reader takes
// an absent record as the default one. `bump` is one small copy and one addition and never saves: the
// caller's next commit or the autosave carries it.

#include "base/json.h"
#include "base/save_check.h"
#include "combat/fight_payouts.h"
#include "combat/strike_hooks.h"
#include "game/content_documents.h"
#include "game/content_loaders.h"
#include "game/features.h"
#include "game/saved_state.h"

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class ContentDB;
class GameState;

namespace guide_quests {

inline constexpr std::string_view KEY = "guide_quests";
inline constexpr std::string_view PATH = "data/progression/guide_quests_v1.json";
inline constexpr std::string_view SYSTEM = "guide";
// The kinds whose progress counts from the moment their task became current.
inline constexpr std::array<std::string_view, 4> COUNTERS = {"kill", "use_skill", "adventure", "ad"};
inline constexpr int64_t ADVENTURE_CAP = 10;
// The last rows of the list that repeat past its end.
inline constexpr int64_t REPEAT = 5;
inline constexpr int64_t CRIT_CHANCE_CAP = 1000;
inline constexpr int64_t CRIT_MULTIPLIER_CAP = 10000;
// A lifetime counter stops here, and the validator allows no more.
inline constexpr int64_t COUNTER_MAX = 1'000'000'000'000;
// Grown needs and rewards stop at the last whole number a double still holds exactly.
inline constexpr int64_t GROWN_MAX = int64_t(1) << 53;

inline constexpr const char *NOT_FINISHED = "Not finished yet.";
inline constexpr const char *NOT_SAVED = "The reward could not be saved.";
inline constexpr const char *PAID = "+%d Diamonds";

// Every task kind a row may name.
inline constexpr std::array<std::string_view, 19> KINDS = {"kill",
                                                           "use_skill",
                                                           "adventure",
                                                           "ad",
                                                           "train_attack",
                                                           "train_health",
                                                           "train_recovery",
                                                           "train_crit_multiplier",
                                                           "train_crit_chance",
                                                           "level",
                                                           "growth_str",
                                                           "stage",
                                                           "summon_weapon",
                                                           "summon_accessory",
                                                           "equip_weapon",
                                                           "equip_accessory",
                                                           "learn_skill",
                                                           "equip_skill",
                                                           "promotion"};

// One row of the chain.
struct Step {
    std::string kind;
    int64_t need = 0;
    int64_t reward = 0;
};

// The content document, read once at start-up; without it (a catalogue that ships none) the chain is
// empty and no task shows.
struct Document {
    bool loaded = false;
    std::vector<Step> steps;
    std::map<std::string, std::string, std::less<>> labels;
    std::map<std::string, int64_t, std::less<>> routes;
};
std::shared_ptr<const void> load(FileSystem &files, std::vector<std::string> &errors);
inline constexpr ContentDocument CONTENT{PATH, load, nullptr};
inline constexpr content_loaders::Lookup<Document, CONTENT> doc{};
// The document of a record, for tests and tools; problems go to `errors`.
Document read(const Dict &document, std::vector<std::string> &errors);

// The step row of any index of the endless chain: a list row as it is, or a copy of one of the last
// five rows grown by its repeat block. An empty document gives an empty row.
Step step_def(const Document &d, int64_t index);

// The saved record, or the default {version 1, revision 0, step 0, base 0, counters {}}; never writes.
Dict view(const Dict &state);
// A lifetime count: "ad" is the advert blessings' watch count, any other kind its stored counter.
int64_t counter(const Dict &state, std::string_view kind);
// Adds `amount` to the counter `kind`, making the record when it is missing. Saves nothing.
void bump(SavedState &state, std::string_view kind, int64_t amount = 1);

// Whether any adventure content is open: the first wanted-hunt region or one of the dungeon gates.
bool adventure_open(const GameState &game);

// The task of the current step (not saved).
struct Task {
    int64_t index = 0;
    std::string kind;
    int64_t need = 0;
    // Progress, never above `need`; below 0 when a counter stands under its base.
    int64_t value = 0;
    bool done = false;
    int64_t reward = 0;
    // The label with the need filled in, untranslated.
    std::string text;
    int64_t route = 0;
    // Whether there is a task at all (no document: none).
    bool known = false;
};
Task current(const GameState &game);
// The same over a document of its own, for tests and tools.
Task current(const GameState &game, const Document &d);
// Pays the current task and moves to the next in one saved step: {ok, message, reward}.
Dict claim(GameState &game);

// True without the sub-state; otherwise version 1, whole `step`, `base` and `revision` from 0 to
// 2^53, and `counters` a record of numbers from 0 to `COUNTER_MAX`.
bool valid(const Dict &state, SaveCheck &check);
// Its saved sub-state, for the feature list.
inline constexpr SavedFeature SAVED{KEY, valid};

// What the fight asks of it (src/combat/fight_payouts.h): a counted kill counts as one "kill".
void count_kill(GameState &game, int64_t stage);
inline constexpr KillPayout KILL_PAYOUT{count_kill, "rd_guide"};

// What the fight asks of the guide: every skill cast counts as a use.
void count_cast(GameState &game, std::string_view id);
inline constexpr CastStep CAST_STEP{count_cast};

// Everything the game registers of the feature, for the feature list.
inline constexpr FeatureStrikes FEATURE_STRIKES{
    .cast_steps = placed<10, CAST_STEP>,
};
inline constexpr FeaturePayouts FEATURE_PAYOUTS{
    .kill_after_drops = placed<50, KILL_PAYOUT>,
};
inline constexpr Feature FEATURE{
    .name = "guide_quests",
    .saved = SAVED,
    .content = placed<900, CONTENT>,
    .strikes = &FEATURE_STRIKES,
    .payouts = &FEATURE_PAYOUTS,
};

} // namespace guide_quests
