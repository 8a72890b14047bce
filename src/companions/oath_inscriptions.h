#pragma once
// Oath inscriptions: three pages of seven option lines that raise hero stats, and the wallet of Oath
// Sigils that pays for rewriting them. A line opens with each promotion rank; a change rewrites every
// open unlocked line at random for 5 sigils a line; a locked line survives changes; warden garbs make
// a line count several times. One page serves ordinary fights and each side content may take its own.
//
// The record lives under `KEY` of the saved state and is made at its first write; every reader works
// on a copy of it (or of `empty()`). Field kills, first clears and offline earnings credit sigils
// through `earn` and `grant`, reward rows through `credit`; the skill brands and refinement spend
// through `pay`. The player's operations answer plain {ok, message} records and emit no event.

#include "base/json.h"
#include "base/save_check.h"
#include "combat/combat_state.h"
#include "combat/fight_payouts.h"
#include "companions/auto_change_run.h"
#include "equipment/economy_hooks.h"
#include "game/features.h"
#include "game/hero_stat_record.h"
#include "game/saved_state.h"
#include "game/stat_hooks.h"
#include "hero/build_fingerprint.h"
#include "rewards/stage_finish_steps.h"
#include "shop/offer_hooks.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class ContentDB;
class GameState;

namespace oath_inscriptions {

inline constexpr std::string_view KEY = "oath_inscriptions";
// Balances and earnings stop here; the revision stops one short of it.
inline constexpr int64_t CAP = 1'000'000'000'000;
inline constexpr int64_t REVISION_CAP = CAP - 1;
inline constexpr int64_t LINES = 7;
inline constexpr int64_t TOP_TIER = 5;
inline constexpr int64_t COST_PER_LINE = 5;
inline constexpr int64_t AUTO_MAX = 10000;

inline constexpr std::array<std::string_view, 3> PAGES = {"combat", "gold", "xp"};
inline constexpr std::array<std::string_view, 3> PAGE_NAMES = {"1", "2", "3"};
// The stat ids in rolling and picker order, with their labels.
inline constexpr std::array<std::string_view, 11> IDS = {"attack", "crit",       "health", "recovery",
                                                         "mana",   "mana_regen", "gold",   "accuracy",
                                                         "dodge",  "xp",         "resist"};
inline constexpr std::array<std::string_view, 11> LABELS = {
    "Extra ATK",    "CRIT Dmg", "Extra HP", "Extra HP Recovery", "Extra Mana", "Extra Mana Recovery",
    "Monster Gold", "Accuracy", "Dodge",    "Extra EXP",         "CC Resist"};
// Roll weight of each tier in percent, and the colour every screen draws a tier's line in (RGB).
inline constexpr std::array<int64_t, 6> WEIGHTS = {23, 20, 30, 20, 5, 2};
inline constexpr std::array<uint32_t, 6> TIER_COLOURS = {0xe8e2d0, 0x4fd060, 0xf08a2c,
                                                         0xa050ff, 0xff3a3a, 0x3ee0f0};
// The contents a fight may run in; every one after `field` may take a page of its own.
inline constexpr std::array<std::string_view, 7> CONTENT = {
    "field", "hollow_cave", "unslain_ember", "mourning_rift", "vigil_grove", "drill_yard", "cinder_mine"};
inline constexpr std::array<std::string_view, 7> CONTENT_NAMES = {
    "Field", "Hollow Cave", "Unslain Ember", "Mourning Rift", "Vigil Grove", "Drill Yard", "Cinder Mine"};
inline constexpr std::array<std::string_view, 6> STAR_CONTENT = {
    "hollow_cave", "unslain_ember", "mourning_rift", "vigil_grove", "drill_yard", "cinder_mine"};

// The value range of a stat at a tier (both ends included); {0, 0} for an unknown stat or tier.
struct Range {
    int64_t low = 0;
    int64_t high = 0;
};
Range range(std::string_view stat, int64_t tier);
// A stat's index in `IDS`, −1 for none.
int64_t stat_index(std::string_view stat);
// A page's index in `PAGES`, −1 for none.
int64_t page_index(std::string_view page);

// The record and its readers.
Dict empty();
bool valid(const Dict &state);
Dict view(const Dict &state);
// Promotion rank + 1, at most 7.
int64_t open_lines(const Dict &state, const ContentDB *db);
// How many times line `line` counts: the largest factor of an owned garb bound to it, at least 1.
int64_t multiplier(const Dict &state, const ContentDB *db, int64_t line);
// A line's value, or the midpoint of its range when it has none; 0 for an unknown stat.
int64_t base_value(const Dict &line);
std::string page_for(const Dict &state, std::string_view content);
// Stat id -> the total of the open lines of the page `content` uses (the active page for "").
Dict bonuses(const Dict &state, const ContentDB *db, std::string_view content = "");
// The content of the running fight: the fight's oath content, the dungeon's id, else "field".
std::string current_content(const CombatState &combat);
// The stat hooks: the page in use with the garb bonuses, and later the recovery percent.
void apply(HeroStats &stats, const Dict &state, const ContentDB *db, const CombatState &combat);
void apply_recovery_percent(HeroStats &stats);
double hit_chance(double accuracy, double evasion, int64_t user_level = 0);

// Earning and spending sigils. `earn` and `grant` answer what they credited (0 when refused) and
// write the record into the game's state for the caller's own save.
int64_t dice_for(int64_t stage);
int64_t earn(GameState &game, int64_t stage, std::string_view mode, double now);
int64_t grant(GameState &game, int64_t amount);
// A reward row's sigils, added to the balance directly (no gate); answers what was added.
int64_t credit(Dict &state, int64_t amount);
// An offer's credit: a full wallet takes nothing, so the row stays claimable.
inline bool credit_paid(Dict &state, int64_t amount) {
    return credit(state, amount) > 0;
}
// The Oath Sigils held.
int64_t balance(const Dict &state);
// Takes `amount` (at most the balance) and raises the revision.
void pay(SavedState &state, int64_t amount);
// The price of one change of `page`: 5 for every open line that is not locked.
int64_t cost(const Dict &state, const ContentDB *db, std::string_view page);

// The player's operations, each one path transaction.
Dict toggle_lock(GameState &game, std::string_view page, int64_t line);
Dict change(GameState &game, std::string_view page);
// Changes until a line of `stat` ("" for any) at `min_tier` or above comes up, at most `rolls` times
// (and `AUTO_MAX`); adds `changes`, `spent` and `line` (−1 when none was found).
Dict auto_change(GameState &game, std::string_view page, int64_t min_tier, std::string_view stat,
                 int64_t rolls);
Dict set_active(GameState &game, std::string_view page);
Dict set_content_page(GameState &game, std::string_view content, std::string_view page);

// The automatic change the window runs in small steps, so that the player watches the lines change
// and can stop it: each step is one `auto_change` of a share of the budget, saved on its own.
inline constexpr int64_t AUTO_STEPS = auto_change_run::STEPS;
struct AutoRun {
    std::string page;
    int64_t tier = TOP_TIER;
    std::string stat;   // "" for any stat
    int64_t budget = 1; // changes allowed, 1 to `AUTO_MAX`
    int64_t done = 0;   // changes made
    int64_t spent = 0;  // sigils spent
    bool active = false;
    int64_t line = -1;            // the line found, or −1
    bool stopped = false;         // ended without finding one
    std::vector<int64_t> changed; // lines whose stat or tier the last step changed
    std::string message;          // the refusal that ended it
    bool cued = false;            // its end has been heard
};
AutoRun start_run(std::string_view page, int64_t tier, std::string_view stat, int64_t budget);
// The changes the next step asks for: a twentieth of the budget (at least 1), at most what is left.
int64_t run_chunk(const AutoRun &run);
// One step of an active run. A refusal (a failed save among them) ends it with the refusal's text and
// counts nothing of that step; it also ends on a hit, on a step that changed nothing, at its budget
// and when the balance no longer pays a change.
void run_step(GameState &game, AutoRun &run);
void stop_run(AutoRun &run);

// Its saved sub-state, for the feature list.
bool valid(const Dict &state, SaveCheck &check);
inline constexpr SavedFeature SAVED{KEY, valid};

// Its steps in the hero stat recalculation: the inscriptions, and later their recovery percent.
void apply_to_hero(GameState &game, HeroStats &stats);
void apply_recovery_to_hero(GameState &game, HeroStats &stats);
inline constexpr StatStep STAT_STEP{"oath_inscriptions", StatPoint::Equipment, nullptr, apply_to_hero, 80};
inline constexpr StatStep RECOVERY_STAT_STEP{"recovery_percent", StatPoint::Recovery, nullptr,
                                             apply_recovery_to_hero, 140};

// Its piece of the build fingerprint: the inscription bonuses.
Value fingerprint_piece(const GameState &game);
inline constexpr FingerprintPiece FINGERPRINT{"inscriptions", fingerprint_piece};

// Its step of a stage victory: sigils for a first clear.
void stage_clear_step(GameState &game, const StageClear &clear, StageClearReport &report);
inline constexpr StageClearStep STAGE_CLEAR{stage_clear_step};

// Everything the game registers of the feature, for the feature list.
inline constexpr FeatureFinishes FEATURE_FINISHES{
    .before_extras = placed<30, STAGE_CLEAR>,
};

// What the economy asks of it (src/equipment/economy_hooks.h).
inline constexpr FeatureEconomy FEATURE_ECONOMY{
    .offline_sigils = grant,
};

// What the offers ask of it (src/shop/offer_hooks.h).
inline constexpr FeatureOffers FEATURE_OFFERS{
    .add_oath_sigils = credit_paid,
};

// What the fight asks of it (src/combat/fight_payouts.h).
inline constexpr FeaturePayouts FEATURE_PAYOUTS{
    .kill_earn_sigils = earn,
};

// Its part of the build fingerprint (src/hero/build_fingerprint.h).
inline constexpr FeatureBuild FEATURE_BUILD{
    .pieces = placed<10, FINGERPRINT>,
};

inline constexpr Feature FEATURE{
    .name = "oath_inscriptions",
    .saved = SAVED,
    .stat_steps = {&STAT_STEP, &RECOVERY_STAT_STEP},
    .payouts = &FEATURE_PAYOUTS,
    .finishes = &FEATURE_FINISHES,
    .economy = &FEATURE_ECONOMY,
    .offers = &FEATURE_OFFERS,
    .build = &FEATURE_BUILD,
};

} // namespace oath_inscriptions
