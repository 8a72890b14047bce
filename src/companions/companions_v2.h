#pragma once
// Companion growth: each joined companion's passives, raised one level at a time for Hollow Jade and the
// companion's own element stone. The sum of a companion's passive levels is its companion level; its
// advancement grade (the duels it won, kept by the companion options) opens passive slots and sets the
// element damage a companion level gives. The joined companions' passives make one totals record, which
// the stat recalculation applies to the hero and keeps in the stats under `companions_v2`; the fight asks
// it for the boss damage and boss guard factors; kills and first clears pay the stones.
//
// The saved record lives under `KEY` and is written only by `enhance`. The content document is read once
// with the content database; without it no companion has passives and every hook adds nothing.

#include "base/json.h"
#include "base/save_check.h"
#include "combat/fight_payouts.h"
#include "combat/strike_hooks.h"
#include "equipment/economy_hooks.h"
#include "game/content_documents.h"
#include "game/content_loaders.h"
#include "game/features.h"
#include "game/hero_stat_record.h"
#include "game/stat_hooks.h"
#include "rewards/stage_finish_steps.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class ContentDB;
class GameState;
struct Enemy;

namespace companions_v2 {

inline constexpr std::string_view KEY = "companions_v2";
inline constexpr std::string_view PATH = "data/progression/companions_v2.json";
// The element stones the passives cost, then the Hollow Jade every passive costs, with their names.
inline constexpr std::array<std::string_view, 4> STONES = {"cinderstone", "tidestone", "galestone",
                                                           "barrowstone"};
inline constexpr std::string_view JADE = "hollow_jade";
inline constexpr std::array<std::string_view, 5> WALLETS = {"cinderstone", "tidestone", "galestone",
                                                            "barrowstone", "hollow_jade"};
inline constexpr std::array<std::string_view, 5> STONE_NAMES = {"Cinderstone", "Tidestone", "Galestone",
                                                                "Barrowstone", "Hollow Jade"};
// Wallets stop here: past it no save would pass its checks.
inline constexpr int64_t WALLET_CAP = 1'000'000'000'000;

// One passive of a companion. `key` is the totals key its value adds to, resolved at load.
struct Passive {
    std::string id;
    std::string name;
    std::string stat;
    std::string key;
    double per_level = 0.0;
    double k = 0.0;
    double m = 0.0;
    int64_t max = 0;
    int64_t limit_grade = 0;
    // The group (I to III) the companion window shows it under.
    int64_t page = 1;
};
struct Companion {
    std::string id;
    // A catalogue element: "fire", "water", "earth" or "wind".
    std::string element;
    std::string stone;
    std::string soul;
    std::string board_soul;
    std::string boss;
    std::string class_skin = "FRIEND";
    std::vector<Passive> passives;
    // Per grade from 1: Diamonds and Hollow Jade its duel win pays.
    std::vector<std::array<int64_t, 2>> advancement;
    const Passive *passive(std::string_view id) const;
};
struct Content {
    bool loaded = false;
    int64_t max_level = 0;
    // In file order.
    std::vector<Companion> companions;
    // Element damage per companion level in percent, by grade.
    std::vector<double> grade_factor;
    // The recommended stage of each grade's duel, from grade 1.
    std::vector<int64_t> duel_stage;
    int64_t jade_per_boss_clear = 2;
    int64_t jade_per_stages = 20;
    const Companion *companion(std::string_view id) const;
};

// The document: read from a parsed record (each problem named by file, row and field), and its record
// for the content database.
Content read(const Dict &doc, std::vector<std::string> &errors);
std::shared_ptr<const void> load(FileSystem &files, std::vector<std::string> &errors);
inline constexpr ContentDocument CONTENT{PATH, load, nullptr};
// The database's document; the empty one without a database.
inline constexpr content_loaders::Lookup<Content, CONTENT> doc{};
const Passive *passive(const Content &c, std::string_view companion, std::string_view passive);

// Readers of the saved state; a damaged value reads as 0.
int64_t grade(const Dict &state, std::string_view companion);
double grade_factor(const Content &c, int64_t grade);
double status_per_level(const Content &c, const Dict &state, std::string_view companion);
bool slot_open(const Dict &state, std::string_view companion, const Passive &p);
int64_t level_of(const Dict &state, std::string_view companion, std::string_view passive);
// The sum of the companion's saved passive levels; 0 when none.
int64_t passive_total(const Dict &state, std::string_view companion);
// The companion's level from that sum: a level for every 5 up to 300, then one for every 10.
int64_t companion_level(const Dict &state, std::string_view companion);
// The wallet as a whole number, 0 when absent or damaged.
int64_t wallet(const Dict &state, std::string_view id);
// The price of the passive's next level: {"hollow_jade": …, <stone>: …}; the level counts from 1 and
// stops rising at 50.
Dict cost(const Content &c, const Dict &state, std::string_view companion, std::string_view passive);
std::string_view wallet_name(std::string_view id);

// Raises the passive by one level: one path transaction.
Dict enhance(GameState &game, std::string_view companion, std::string_view passive);

// Values.
double understanding_value(int64_t level);
double passive_value(const Passive &p, int64_t level);
// The joined companions' passives summed by totals key; empty when none has joined.
Dict totals(const Content &c, const Dict &state);
Dict totals(const GameState &game, const Dict &state);
void apply(HeroStats &stats, const Content &c, const Dict &state);
// The value of `key` in the totals of the last recalculation, 0 when absent.
double bonus(const GameState &game, std::string_view key);

// The fight: the boss context of an enemy ("" for none), the factor of the hero's hits on it, and the
// factor of a hit on the hero from `source` (null for a debuff tick).
std::string boss_context(const GameState &game, const Enemy &enemy);
double boss_factor(const GameState &game, const Enemy &enemy);
double guard_factor(const GameState &game, const Enemy *source);
// The element stone drop of one counted field kill.
void on_kill(GameState &game);
// Credits the Hollow Jade of a stage's first clear and answers the amount.
int64_t on_boss_clear(GameState &game, int64_t stage);

// The stone wallets (even without the sub-state), then the sub-state's rules.
bool valid(const Dict &state, SaveCheck &check);
inline constexpr SavedFeature SAVED{KEY, valid};

// Its step in the hero stat recalculation.
void apply_to_hero(GameState &game, HeroStats &stats);
inline constexpr StatStep STAT_STEP{"companions", StatPoint::Companions, nullptr, apply_to_hero, 120};

// What the fight asks of it (src/combat/fight_payouts.h): a counted kill's share; the fight reads
// `bonus` for the Soul Splinters gain.
inline constexpr KillPayout KILL_PAYOUT{[](GameState &game, int64_t) { on_kill(game); }, "rd_companions"};

// What the fight asks of the companions: a factor of the hero's hits and of the hits on the hero.
double hit_factor(const GameState &game, const HeroStats &hero, const Enemy &target, std::string_view element,
                  std::string_view skill_id);
inline constexpr HitFactor HIT_FACTOR{hit_factor};
inline constexpr GuardFactor GUARD_FACTOR{guard_factor};

// Its step of a stage victory, for the stage finish's list.
void stage_clear_step(GameState &game, const StageClear &clear, StageClearReport &report);
inline constexpr StageClearStep STAGE_CLEAR{stage_clear_step};

// Everything the game registers of the feature, for the feature list.
inline constexpr FeatureStrikes FEATURE_STRIKES{
    .hit_factors = placed<20, HIT_FACTOR>,
    .guard_factors = placed<10, GUARD_FACTOR>,
};
inline constexpr FeaturePayouts FEATURE_PAYOUTS{
    .kill_after_drops = placed<40, KILL_PAYOUT>,
    .kill_companion_bonus = bonus,
};
inline constexpr FeatureFinishes FEATURE_FINISHES{
    .before_extras = placed<20, STAGE_CLEAR>,
};

// What the economy asks of it (src/equipment/economy_hooks.h).
inline constexpr FeatureEconomy FEATURE_ECONOMY{
    .companion_bonus = bonus,
    .companion_totals = totals,
};

inline constexpr Feature FEATURE{
    .name = "companions_v2",
    .saved = SAVED,
    .stat_steps = {&STAT_STEP},
    .content = placed<390, CONTENT>,
    .strikes = &FEATURE_STRIKES,
    .payouts = &FEATURE_PAYOUTS,
    .finishes = &FEATURE_FINISHES,
    .economy = &FEATURE_ECONOMY,
};

} // namespace companions_v2
