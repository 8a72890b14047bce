#pragma once
// The Umbral Orb: four elemental pieces summoned with Umbral Mana. A daily grant of mana grows with the
// highest stage; every summon spends mana at the price of the orb's level, and the mana ever spent
// fills the level bar. A full bar starts a timed level-up, cut short with Diamonds or with adverts.
// Each level sets the summon price, the grade odds and the item level of the pieces rolled, adds
// lasting bonuses, and at set levels opens the filter, awakening, resonance, inheritance and the
// owned-value bonus. The module is static: every rule takes the game state or the saved state.
//
// This header holds the common ground (the table, the record, the daily mana, the level machine, the
// two skips, the commit step and the validator) and the hooks the recalculation, the fight and the
// talisman awakening call; the pieces are in src/relics/umbral_pieces.h.
//
// The table is read once per packaged root with the content database (`CONTENT`) and checked then,
// so no save is judged against a table that did not load. The saved sub-state is "umbral_orb",
// absent until the first change; every reader treats an absent record as `empty()`.

#include "base/files.h"
#include "base/json.h"
#include "base/save_check.h"
#include "combat/strike_hooks.h"
#include "equipment/economy_hooks.h"
#include "game/content_documents.h"
#include "game/content_loaders.h"
#include "game/features.h"
#include "game/hero_stat_record.h"
#include "game/stat_hooks.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class ContentDB;
class GameState;
namespace ad_service {
class Host;
}
struct Enemy;

namespace umbral_orb {

inline constexpr std::string_view KEY = "umbral_orb";
inline constexpr std::string_view PATH = "data/progression/umbral_orb_v1.json";
// The advert placement of the advert skip.
inline constexpr std::string_view ADVERT_PLACEMENT = "umbral_orb";
// The most pieces the pending list takes from summons.
inline constexpr int64_t PENDING_CAP = 60;
// Grades 0..5; the highest is Mythic.
inline constexpr int64_t GRADES = 6;
inline constexpr int64_t MYTHIC = 5;
// Where fragments, the revision and the advert counters stop.
inline constexpr int64_t LIMIT = 1'000'000'000'000;
inline constexpr const char *SAVE_FAILED = "The Umbral Orb could not be saved.";

// The table.
struct LevelRow {
    double cost = 0.0; // mana per summon at this level
    double need = 0.0; // the mana ever spent from which a level-up may start
    int64_t wait_minutes = 0;
    int64_t item_level = 1;
    std::array<double, GRADES> prob{};
    // Kind 1 boss damage, 2 normal-monster damage; kind 3 total ATK, 4 HP recovery; others add nothing.
    int64_t buff_kind = 0;
    double buff_value = 0.0;
    int64_t option_kind = 0;
    double option_value = 0.0;
};
// The lasting bonuses in percent, each the best any level up to this one gives.
struct LevelBonus {
    double normal = 0.0;
    double boss = 0.0;
    double recovery = 0.0;
    double attack = 0.0;
};
struct ManaStep {
    int64_t stage = 0;
    double amount = 0.0;
};
// The orb levels at which the features open.
struct Opens {
    int64_t filter = 1;
    int64_t awaken = 1;
    int64_t resonance = 1;
    int64_t inherit = 24;
    int64_t owned_value = 24;
};
struct PieceType {
    std::string id;
    std::string name;
    std::string element;
};
struct Grade {
    double factor = 1.0;
    int64_t options = 0;
};
struct AwakenStep {
    int64_t level = 0;
    int64_t cost = 0;
    double damage_add = 0.0;
};
struct Node {
    int64_t total = 0;
    double atk = 0.0;
    double hp = 0.0;
    double all = 0.0;
};
struct OwnedRow {
    double buff = 0.0;
    double value = 0.0;
};
struct Content {
    bool loaded = false;
    std::vector<LevelRow> gacha;
    std::vector<LevelBonus> bonus_at; // by level − 1, built while the table is read
    std::vector<ManaStep> mana;
    Opens open;
    // 0: the Diamond skip is priced per started minute.
    int64_t skip_block_minutes = 0;
    int64_t skip_block_base = 0;
    int64_t skip_block_per_level = 0;
    int64_t skip_diamonds_per_minute = 0;
    int64_t ads_daily = 0;
    int64_t ads_cooldown_minutes = 0;
    int64_t ads_minutes = 0;
    std::vector<PieceType> types;
    std::vector<double> item_levels;
    double main_low = 0.0;
    double main_high = 0.0;
    std::array<Grade, GRADES> grades{};
    std::array<std::string, GRADES> grade_names{};
    std::vector<std::string> option_elements;
    std::vector<double> option_values;
    std::vector<double> option_probs;
    std::vector<AwakenStep> awaken;
    int64_t awaken_reset_diamonds = 0;
    int64_t fragments_per_talisman_step = 1;
    std::vector<Node> resonance;
    std::vector<OwnedRow> owned_value;

    int64_t levels() const { return int64_t(gacha.size()); }
    // The row of `level`, clamped to the table; a default row without one.
    const LevelRow &row(int64_t level) const;
    LevelBonus bonus(int64_t level) const;
    // Null for an id the table does not have.
    const PieceType *type_def(std::string_view id) const;
};

std::shared_ptr<const void> load(FileSystem &files, std::vector<std::string> &errors);
inline constexpr ContentDocument CONTENT{PATH, load, nullptr};
// The table of `db`; an unloaded one (no rows) without.
inline constexpr content_loaders::Lookup<Content, CONTENT> doc{};

// The clock: whole seconds of the server-corrected Unix time and its UTC day.
int64_t now(const GameState &game);
int64_t today(const GameState &game);

// The record.
Dict empty();
// The stored record, or `empty()` when absent or no record.
Dict view(const Dict &state);
// The content gate "umbral_orb".
bool unlocked(const GameState &game);
int64_t level(const Dict &state, const Content &content);

// Daily mana: the index of the step reached by the highest stage (−1 for none), its amount, and
// whether a claim is open today.
int64_t mana_row(const GameState &game);
double daily_mana(const GameState &game);
bool mana_ready(const GameState &game);
Dict claim_mana(GameState &game);

// The level machine.
enum class LevelState { Max, Waiting, CanLevel, Idle };
std::string_view name(LevelState state);
double cost(const GameState &game);
// Summons the held mana pays for.
int64_t affordable(const GameState &game);
LevelState level_state(const Dict &state, const Content &content);
LevelState level_state(const GameState &game);
int64_t wait_left(const GameState &game);
Dict level_up(GameState &game);
// Completes a level-up whose wait has run out: raises the level, recalculates the hero and answers
// true. It neither saves nor signals.
bool finish(GameState &game);

// Skips. The Diamond price of skipping `seconds_left` of the wait of a level-up from `orb_level`.
int64_t skip_price(const Content &content, int64_t seconds_left, int64_t orb_level);
int64_t skip_cost(const GameState &game);
Dict skip(GameState &game);
int64_t ads_left(const GameState &game);
int64_t ad_cooldown(const GameState &game);
// The advert's reward: cuts the wait. Both skips save the whole game at once; a failed save puts the
// Diamonds, the advert counters and the record back.
Dict ad_skip(GameState &game);
// Plays a rewarded advert and, once it is earned, runs `ad_skip`; `done` gets the result. A skip that
// would be refused, or no advert to play, answers "No ad available." at once and changes nothing.
void watch_ad_skip(ad_service::Host &host, std::function<void(const Dict &)> done);

// The last step of every other changing operation: stores `record` with its revision raised, commits
// the path transaction, recalculates and answers success with `extra`; a failed save changes nothing.
Dict _commit(GameState &game, Dict record, const Dict &extra = {});
// The same from a snapshot the operation took before an edit outside the record.
Dict _commit_from(GameState &game, Dict snapshot, Dict record, const Dict &extra = {});

// True without the sub-state; otherwise the record's shape, its level within the table and its
// slots named by their types. Pending pieces, filter rules, the advert counters and the generator are
// read defensively instead. Only reads.
bool valid(const Dict &state, SaveCheck &check);
inline constexpr SavedFeature SAVED{KEY, valid};

// The hooks.
// The factor of the hero's hits on `enemy`: the orb's boss damage against a boss or terminal enemy,
// its normal damage against every other.
double target_factor(const HeroStats &stats, const Enemy &enemy);
// The first writer of the orb's three stats; nothing without the record.
void apply_to_stats(HeroStats &stats, const Content &content, const Dict &state);
void apply_to_hero(GameState &game, HeroStats &stats);
inline constexpr StatStep STAT_STEP{"umbral_orb", StatPoint::Bonuses, nullptr, apply_to_hero, 170};

// Umbral Fragments for `steps` talisman awakening steps, added to the orb's record (made when absent)
// in place; answers the amount added. It neither saves nor signals.
int64_t grant_talisman_fragments(GameState &game, int64_t steps = 1);

// What the fight asks of the orb: a factor of the hero's hits.
double hit_factor(const GameState &game, const HeroStats &hero, const Enemy &target, std::string_view element,
                  std::string_view skill_id);
inline constexpr HitFactor HIT_FACTOR{hit_factor};

// Everything the game registers of the feature, for the feature list.
inline constexpr FeatureStrikes FEATURE_STRIKES{
    .late_hit_factors = placed<10, HIT_FACTOR>,
};

// What the economy asks of it (src/equipment/economy_hooks.h).
inline constexpr FeatureEconomy FEATURE_ECONOMY{
    .talisman_fragments = grant_talisman_fragments,
};

// The tester panel's grants that edit only this feature (src/game/debug_grant.h).
// Pieces rolled at the orb's level, but never below the least.
inline constexpr int DEBUG_PIECES = 5;
inline constexpr int64_t DEBUG_LEVEL_LEAST = 12;
debug_grants::Done debug_orb_pieces(GameState &game);
inline constexpr Placed<DebugGrant> DEBUG_GRANTS[] = {
    {260, {"Orb pieces", debug_orb_pieces}},
};

inline constexpr Feature FEATURE{
    .name = "umbral_orb",
    .saved = SAVED,
    .stat_steps = {&STAT_STEP},
    .content = placed<450, CONTENT>,
    .strikes = &FEATURE_STRIKES,
    .economy = &FEATURE_ECONOMY,
    .grants = DEBUG_GRANTS,
};

} // namespace umbral_orb
