#pragma once
// Familiars: owned and equipped familiars, their strikes and their stat extras.

#include "base/json.h"
#include "base/save_check.h"
#include "combat/fight_payouts.h"
#include "game/features.h"
#include "game/hero_stat_record.h"
#include "game/stat_hooks.h"

#include <cstdint>
#include <string>
#include <string_view>

class GameState;

namespace familiars {

// The three slots; the attribute familiar's id is the strike's element.
inline constexpr std::string_view BATTLE = "battle";
inline constexpr std::string_view WEAPON = "weapon";
inline constexpr std::string_view ATTRIBUTE = "attribute";

// What the strikes are tuned by until the familiars' catalogue gives them per familiar.
struct Doc {
    double cooldown = 30.0; // seconds between strikes
    double range = 520.0;   // how far from the hero an enemy may stand, in world units
    int64_t percent = 120;  // of the hero's attack, each hit
    int64_t hits = 6;
    // The last hit of a strike with every slot filled.
    double combo_factor = 1.5;
};
const Doc &doc();

// An equipped slot's familiar: its id ("" when empty) and its mastery level (-1 when empty).
struct Equipped {
    std::string id;
    int64_t level = -1;
};
Equipped equipped(const Dict &state, std::string_view slot);
// The id of the attribute familiar, "" without one.
std::string element(const Dict &state);

// A strike needs a battle and a weapon familiar; without both the plan is empty.
struct StrikePlan {
    double range = 0.0;
    int64_t percent = 0;
    int64_t hits = 0;
    std::string element;
    bool empty() const { return hits <= 0; }
};
StrikePlan strike_plan(const Dict &state);
// The time between a strike's hits.
double hit_gap(int64_t hits);
// The strike: hits the enemies in reach one after another, restarts the cooldown and emits
// "familiar_strike"; a refusal is a failed result with the player's reason.
Dict strike(GameState &game);
void apply_to_stats(HeroStats &stats, const Dict &state);
// Counts the strike cooldown down and strikes when it has run out.
void tick(GameState &game, double dt);
// A boss fight begins: the first familiar strike comes one full cooldown later.
void on_boss_start(GameState &game);
// The familiars' soul of one field kill.
void on_kill(GameState &game);

inline constexpr std::string_view KEY = "familiars";
// True without the sub-state; otherwise its rules (for now: it must be a record). Only reads.
bool valid(const Dict &state, SaveCheck &check);
// Its saved sub-state, for the feature list.
inline constexpr SavedFeature SAVED{KEY, valid};

// Its step in the hero stat recalculation.
void apply_to_hero(GameState &game, HeroStats &stats);
inline constexpr StatStep STAT_STEP{"familiars", StatPoint::Bonuses, nullptr, apply_to_hero, 150};

// What the fight asks of it (src/combat/fight_payouts.h): a counted kill's soul, the strikes' step and
// the boss fight's first cooldown.
inline constexpr KillPayout KILL_PAYOUT{[](GameState &game, int64_t) { on_kill(game); }, ""};
inline constexpr TickStep TICK_STEP{tick};
inline constexpr GameStep BOSS_START{on_boss_start};
} // namespace familiars
