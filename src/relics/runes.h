#pragma once
// Runes: stones set into the sockets of the worn collection blade. Each socketed rune adds percentage
// layers to the hero's stats; a contiguous run that spells a runeword adds the word's layers on top,
// scaled by the runes' temper levels and the word's resonance. Grave Salt pays for combining,
// tempering, transmuting, reforging and resonance; shattering makes it. Kills, clears, dungeons and
// mines drop runes from the runes' own saved stream, and the altar draws them for Diamonds or a
// watched advert from a second stream, with three pity counters. The module is static: every rule
// takes the game state or the saved state.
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
// Weighted tiers; `from` is the first stage a field table serves.
struct Pick {
    std::vector<double> weights;
    std::vector<int64_t> tiers;
    int64_t from = 0;
};
struct TemperCopies {
    int64_t every = 1;
    int64_t base = 0;
    int64_t step = 1;
    bool skip_zero = false;
};
struct Drops {
    struct Field {
        double chance_base = 0.0, chance_per_stage = 0.0, chance_cap = 0.0;
        std::vector<Pick> by_stage;
    } field;
    struct FirstClear {
        int64_t salt_base = 0, salt_per_100_stages = 0, salt_cap = 0;
        double rune_chance = 0.0;
        Pick pick;
    } first_clear;
    struct RegionBoss {
        int64_t salt = 0, first_rune = 0;
        double first_high_chance = 0.0, repeat_chance = 0.0;
        Pick mid, high;
    } region_boss;
    // A prize of salt and a rune, legendary at a chance and high otherwise.
    struct Prize {
        int64_t salt = 0;
        double legendary_chance = 0.0;
        Pick high, legendary;
    };
    struct Warden : Prize {
        std::string boss_id;
        int64_t first_rune = 0;
    } warden;
    struct Dungeon {
        int64_t salt_success = 0, salt_fail = 0;
        double chance_success = 0.0, chance_fail = 0.0;
        Pick mid;
    } dungeon;
    struct Weekly : Prize {
        std::string dungeon;
    } weekly;
    struct Mine {
        double chance = 0.0;
        int64_t salt = 0;
        Pick mid;
    } mine;
    int64_t daily_salt = 0;
};
struct Altar {
    std::vector<int64_t> counts;
    int64_t diamond_cost = 0;
    int64_t weight_total = 1;
    std::vector<int64_t> level_draws;
    std::vector<std::vector<int64_t>> weights_by_level;
    int64_t pity_min_tier = 1, high_pity_min_tier = 1, legendary_pity_min_tier = 1;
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
    std::vector<int64_t> resonance_salt;
    double resonance_growth = 1.25;
    // Tempering, combining, shattering and transmuting, by band or by tier - 1.
    std::map<std::string, TemperCopies, std::less<>> temper_copies;
    std::map<std::string, std::pair<double, double>, std::less<>> temper_salt;
    std::vector<int64_t> combine_copies, combine_salt, shatter_salt;
    std::vector<std::string> transmute_bands;
    int64_t transmute_copies = 0;
    std::map<std::string, int64_t, std::less<>> transmute_salt;
    Drops drops;
    Altar altar;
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
// The economy sections of the document, read by `load`.
void load_economy(const content_error::Fields &top, Content &content);
// The warden's boss must exist (the dungeon catalogue checks the weekly dungeon).
void resolve(const ContentDB &db, const void *loaded, std::vector<std::string> &errors);
inline constexpr ContentDocument CONTENT{PATH, load, resolve};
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

// The shared steps of the operations: a working copy of the migrated record, a bag count and bag
// edits within LIMIT.
Dict _start(GameState &game);
int64_t _count(const Dict &d, std::string_view key);
void _give(Dict &record, std::string_view id, int64_t n = 1);
void _take(Dict &record, std::string_view id, int64_t n = 1);

// Operations, each answering a result record; a refusal or a failed save changes nothing.
Dict socket(GameState &game, std::string_view weapon_id, int64_t index, std::string_view rune_id);
Dict carve_word(GameState &game, std::string_view weapon_id, std::string_view word_id);
// The last step of every rune operation: stores `next` with its revision raised, recalculates and
// saves, or puts everything back.
Dict _commit(GameState &game, Dict next, std::string_view message, const Dict &extra = {});
inline constexpr const char *SAVE_FAILED = "Runes could not be saved. Nothing changed.";
// Prices: {copies, salt}, {-1, -1} for a step that cannot be made.
struct Cost {
    int64_t copies = -1;
    int64_t salt = -1;
};
Cost temper_cost(const Content &c, std::string_view rune_id, int64_t level);
Cost combine_cost(const Content &c, std::string_view rune_id);
Cost transmute_cost(const Content &c, std::string_view rune_id);
int64_t shatter_value(const Content &c, std::string_view rune_id);
// The next reforging's salt, -1 once every step is done.
int64_t reforge_cost(const Content &c, const Dict &record);
// The salt from `rank` to `rank` + 1, -1 at the top.
int64_t resonance_cost(const Content &c, int64_t rank);

// Crafting. The altar draws `count` runes for "diamond" or, for "free", the advert's three.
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
// "+Ash rune, 5 Grave Salt" for a drop; "" for one that gained nothing.
std::string drop_text(const GameState &game, const Dict &drop);
// Monday-based weeks and days of the server clock's UTC.
int64_t week(const GameState &game);
int64_t today(const GameState &game);
// How many `level_draws` entries `draws` has reached.
int64_t altar_level(const Content &c, int64_t draws);
// The altar as the windows and the rewards hub read it.
Dict altar_view(const GameState &game);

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
