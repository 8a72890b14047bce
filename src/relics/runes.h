#pragma once
// Runes: stones set into the sockets of the worn collection blade. Each socketed rune adds percentage
// layers to the hero's stats; a contiguous run that spells a runeword adds the word's layers on top,
// scaled by the runes' temper levels and the word's resonance. Kills and clears drop runes from the
// runes' own stream. The module is static: every rule takes the game state or the saved state.
//
// The catalogue is read once per packaged root with the content database (`CONTENT`), with its three
// indexes built then. The saved sub-state "runes" is version 2; a version-1 record is migrated in place
// by `ensure` (stat application, every operation, the window) and judged through its migrated view.

#include "base/json.h"
#include "base/save_check.h"
#include "combat/fight_payouts.h"
#include "equipment/economy_hooks.h"
#include "game/content_documents.h"
#include "game/content_loaders.h"
#include "game/features.h"
#include "game/hero_stat_record.h"
#include "game/stat_hooks.h"
#include "rewards/stage_finish_steps.h"

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class ContentDB;
class GameState;

namespace runes {

inline constexpr std::string_view KEY = "runes";
inline constexpr int64_t VERSION = 2;
// The cap of every rune count, of Grave Salt and of `revision`.
inline constexpr int64_t LIMIT = 1'000'000'000'000;
inline constexpr std::string_view PATH = "data/progression/runes_v1.json";
// The promotion rank index from which runes open when the content names none.
inline constexpr int64_t OPENING_RANK = 2;
// The stats a rune or a runeword may raise, in the order `apply` changes them.
inline constexpr std::array<std::string_view, 12> STAT_KEYS = {
    "attack", "health", "hp_regen", "crit_damage", "mana_regen", "fire",
    "water",  "earth",  "wind",     "skill",       "gold",       "xp"};

// The catalogue.
struct Effect {
    size_t stat = 0; // index in STAT_KEYS
    double percent = 0.0;
};
struct Rune {
    std::string id;
    std::string name;
    int64_t tier = 0;
    std::string band = "low";
    std::string icon;
    std::vector<Effect> effects;
};
struct Word {
    std::string id;
    std::string name;
    std::vector<std::string> runes;
    std::vector<Effect> effects;
};
struct Band {
    std::string id;
    std::string color;
    std::vector<int64_t> tiers;
};
struct Content {
    bool loaded = false;
    bool enabled = false;
    int64_t promotion_rank_index = OPENING_RANK;
    std::vector<Rune> runes;
    std::vector<Word> runewords;
    // Indexes in STAT_KEYS, in the document's order.
    std::vector<size_t> stats;
    int64_t socket_cap = 0;
    std::vector<int64_t> sockets_by_rarity_index{1, 1, 2, 2, 3, 3};
    int64_t max_level = 0;
    double effect_per_level = 0.0;
    double runeword_per_level = 0.0;
    double per_rank = 0.0;
    int64_t resonance_max = 0;
    std::vector<int64_t> reforge_salt;
    int64_t pity_limit = 0;
    int64_t high_pity_limit = 0;
    int64_t legendary_pity_limit = 0;
    std::vector<Band> bands;
    std::string salt_icon;
    std::string salt_name;
    // Built while the document is read.
    std::map<std::string, size_t, std::less<>> rune_at;
    std::map<std::string, size_t, std::less<>> word_at;
    std::vector<std::string> tier_ids; // the rune of tier t at t - 1

    // Null for an id the catalogue does not have.
    const Rune *rune(std::string_view id) const;
    const Word *word(std::string_view id) const;
    // "" when no rune has that tier.
    std::string by_tier(int64_t tier) const;
    int64_t max_tier() const { return int64_t(runes.size()); }
};

std::shared_ptr<const void> load(FileSystem &files, std::vector<std::string> &errors);
inline constexpr ContentDocument CONTENT{PATH, load, nullptr};
// The catalogue of `db`; an unloaded one (no runes, `enabled` false) without.
inline constexpr content_loaders::Lookup<Content, CONTENT> doc{};
int64_t opening_rank(const ContentDB *db);

// The saved sub-state.
Dict empty();
// A version-2 record from any record; one already at version 2 or more comes back as it is.
Dict migrate(const Dict &old, const Content &content);
// Migrates a stored record of a version below 2 in place; never makes one.
void ensure(GameState &game);
// The live record, a fresh `empty` without one, a migrated copy of a version-1 record.
Dict view(const GameState &game);
int64_t mastery(const Dict &record, std::string_view rune_id);
int64_t salt(const Dict &record);
int64_t resonance(const Dict &record, std::string_view word_id);
// True without the sub-state; otherwise every field within its bounds. Only reads.
bool valid(const Dict &state, SaveCheck &check);
inline constexpr SavedFeature SAVED{KEY, valid};

// The promotion gate.
bool unlocked(const GameState &game);
// "Runes awaken at the %s promotion." with the opening rank's name, "next" past the rank list.
std::string unlock_text(const GameState &game);

// Blades and sockets. A socket row holds one entry per socket, "" for an empty one.
using Row = std::vector<std::string>;
std::string equipped_weapon(const GameState &game);
bool owns_blade(const GameState &game, std::string_view weapon_id);
int64_t base_sockets(const GameState &game, std::string_view weapon_id);
int64_t socket_count(const GameState &game, std::string_view weapon_id);
// The stored row padded or cut to the socket count.
Row sockets(const GameState &game, std::string_view weapon_id);
// The word a row spells: the longest recipe standing as one contiguous run, the later word on equal
// length; null when none.
const Word *_spelled(const Content &content, const Row &row);
const Word *runeword(const GameState &game, std::string_view weapon_id);
// {owned, total, missing}: the bag and every socketed rune against the recipe, a repeated rune
// counted once per use.
Dict recipe_progress(const GameState &game, std::string_view word_id);
// "active", "missing", "sockets" or "ready".
std::string word_status(const GameState &game, std::string_view weapon_id, std::string_view word_id);
// Every runeword, active first, then ready, short of sockets and missing; fewer missing runes first,
// then the later word first.
std::vector<const Word *> words_for_blade(const GameState &game, std::string_view weapon_id);
// Moves the runes of `from_id` onto the newly equipped `to_id` as far as its sockets go; the rest and
// `to_id`'s own runes go back to the bag. Edits the live record inside the equip's transaction.
void follow_blade(GameState &game, std::string_view from_id, std::string_view to_id);
// Returns the runes of every blade not worn to the bag; saves only when a rune moved and a blade is
// worn.
void collect_idle(GameState &game);

// Operations, each answering a result record; a refusal or a failed save changes nothing.
Dict socket(GameState &game, std::string_view weapon_id, int64_t index, std::string_view rune_id);
Dict carve_word(GameState &game, std::string_view weapon_id, std::string_view word_id);
// The last step of every rune operation: stores `next` with its revision raised, recalculates and
// saves, or puts everything back.
Dict _commit(GameState &game, Dict next, std::string_view message, const Dict &extra = {});
inline constexpr const char *SAVE_FAILED = "Runes could not be saved. Nothing changed.";
// Still answering that the feature is not available.
Dict temper(GameState &game, std::string_view rune_id);
Dict combine(GameState &game, std::string_view rune_id);
Dict summon(GameState &game, int64_t count, std::string_view funding);
Dict shatter(GameState &game, std::string_view rune_id, int64_t count);
Dict transmute(GameState &game, std::string_view rune_id, std::string_view target_id);
Dict reforge(GameState &game);
Dict resonate(GameState &game, std::string_view word_id);

// Stats. `effects` is {rune, word, word_id, layers}: the summed percents of the socketed runes, the
// spelled word's scaled percents and the multipliers other than 1, by stat key.
struct Effects {
    std::array<double, STAT_KEYS.size()> rune{};
    std::array<double, STAT_KEYS.size()> word{};
    std::array<double, STAT_KEYS.size()> layers{};
    std::array<bool, STAT_KEYS.size()> layered{};
    std::string word_id;
};
Effects effects(const GameState &game);
Dict to_json(const Effects &e, const Content &content);
// The last multiplying layer of the recalculation; stores `rune_layers` and `rune_effects`.
void apply(const GameState &game, HeroStats &stats);
void apply_to_hero(GameState &game, HeroStats &stats);
inline constexpr StatStep STAT_STEP{"runes", StatPoint::Final, nullptr, apply_to_hero, 290};

// Drops.
// The rune and Grave Salt drop of a stage clear, {runes, salt} or empty.
Dict on_stage_clear(GameState &game, int64_t stage, bool first, std::string_view terminal_kind,
                    std::string_view boss_id);
// The rune drop of one field kill, {runes, salt} or empty; drawn from the runes' own stream.
Dict on_kill(GameState &game, int64_t stage);
// The rune drop of a settled dungeon run, {runes, salt} or empty.
Dict dungeon_drop(GameState &game, std::string_view dungeon_id, bool success);
// The rune and Grave Salt drop of a collected mine reward, {runes, salt} or empty.
Dict on_mine(GameState &game);
// "+… rune, +%d Grave Salt" for a drop; "" for an empty one.
std::string drop_text(const Dict &drop);

// What the fight asks of it (src/combat/fight_payouts.h): a counted kill's rune drop, told to the
// player.
void pay_kill(GameState &game, int64_t stage);
inline constexpr KillPayout KILL_PAYOUT{pay_kill, "rd_runes"};

// Its step of a stage victory, for the stage finish's list.
void stage_clear_step(GameState &game, const StageClear &clear, StageClearReport &report);
inline constexpr StageClearStep STAGE_CLEAR{stage_clear_step};

// Everything the game registers of the feature, for the feature list.
inline constexpr FeaturePayouts FEATURE_PAYOUTS{
    .kill_after_drops = placed<10, KILL_PAYOUT>,
};
inline constexpr FeatureFinishes FEATURE_FINISHES{
    .after_extras = placed<10, STAGE_CLEAR>,
};

// What the economy asks of it (src/equipment/economy_hooks.h).
inline constexpr FeatureEconomy FEATURE_ECONOMY{
    .blade_equipped = follow_blade,
};

// The tester panel's grants that edit only this feature (src/game/debug_grant.h).
// A Bell rune in the worn blade's sockets (the scripted check's), and an Ash rune on another owned
// blade; the runes record is made first when missing.
debug_grants::Done debug_rune_on_worn_blade(GameState &game);
debug_grants::Done debug_rune_on_other_blade(GameState &game);
inline constexpr Placed<DebugGrant> DEBUG_GRANTS[] = {
    {240, {"Rune on blade 2", debug_rune_on_other_blade}},
};

inline constexpr Feature FEATURE{
    .name = "runes",
    .saved = SAVED,
    .stat_steps = {&STAT_STEP},
    .content = placed<440, CONTENT>,
    .payouts = &FEATURE_PAYOUTS,
    .finishes = &FEATURE_FINISHES,
    .economy = &FEATURE_ECONOMY,
    .grants = DEBUG_GRANTS,
};

} // namespace runes
