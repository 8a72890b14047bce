#pragma once
// What the fight asks the feature modules while blows land: the factors and steps of a hit on an enemy
// and on the hero, the hero's swing, the enemies' step, a spawned enemy, the walking speed, and a
// catalogue skill's numbers and cast. The fight owns these records; each feature declares its own in
// its header (`umbral_orb::HIT_FACTOR`) and places it in its feature record (`FeatureStrikes`); the lists
// are flattened from the feature list by their order keys, so the combat folder includes no feature.
//
// The lists are constant and shared by every game state. The fight walks them in order through plain
// function pointers: no look-up and no allocation per hit. A step that may emit may also end or replace
// the fight, so after one the fight checks its generation and finds its enemy again by uid.

#include "base/json.h"
#include "combat/brand_marks.h"
#include "game/features.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

class GameState;
struct Enemy;
struct HeroStats;

// A spirit's pending cut of an enemy's health, applied through `GameState::_apply_spirit_hp_plan`.
struct SpiritHpPlan {
    std::string target_uid;
    double amount = 0.0;
    std::string id;
    std::string element;
    std::string role;
    std::string plan_uid;
    // An execute takes the whole health; any other plan is a cut of it.
    bool execute = false;
};

// A factor of a hit on `target`, of reference element `attack_element` (from a skill when `skill_id`
// is not empty).
struct HitFactor {
    double (*factor)(const GameState &game, const HeroStats &hero, const Enemy &target,
                     std::string_view attack_element, std::string_view skill_id);
};
// Before a hit's critical bonuses: the hit of swing `normal_uid` (empty for none) as it stands.
struct HitOpening {
    void (*run)(GameState &game, Enemy &target, std::string_view normal_uid, double amount);
};
// The amount of a hit after its critical roll, raised from what the steps before it made.
struct HitRaise {
    double (*raise)(GameState &game, const Enemy &target, double amount, std::string_view normal_uid,
                    std::string_view skill_uid, std::string_view skill_id);
};
// A hit that took `actual` of the target's health out of `amount`.
struct HitLanded {
    void (*run)(GameState &game, Enemy &target, double actual, double amount);
};

// A factor of a hit on the hero from `source` (null for a debuff tick).
struct GuardFactor {
    double (*factor)(const GameState &game, const Enemy *source);
};
// A blow of `striker` that took `taken` before the shield, answered.
struct StrikeBack {
    void (*run)(GameState &game, Enemy &striker, double taken);
};

// One count of what the fight tallies: "hits_taken", "kills", "skill_casts".
struct FightTally {
    void (*count)(GameState &game, std::string_view kind);
};

// The contact of the hero's swing `action_uid`, after its hits.
struct SwingContact {
    void (*run)(GameState &game, std::string_view action_uid);
};
// After a swing landed `actual` on its target.
struct SwingLanded {
    void (*run)(GameState &game, Enemy &target, std::string_view action_uid, double actual);
};

// An enemy's own step, before its clocks run.
struct EnemyStep {
    void (*run)(GameState &game, Enemy &enemy, double dt);
};
// The enemy's share of the step's time, from the share the clocks before it left.
struct EnemyClock {
    double (*delta)(const GameState &game, const Enemy &enemy, double dt);
};
// Something done to one enemy: a spawned one before it joins, a target after a multi-hit strike.
struct EnemyTouch {
    void (*run)(GameState &game, Enemy &enemy);
};

// The hero's walking speed bonus as a fraction.
struct MoveBonus {
    double (*bonus)(const GameState &game);
};

// How a feature tunes a catalogue skill's numbers, each from what the features before it made; an empty
// slot leaves its number as it is.
struct SkillTuning {
    double (*mana)(const GameState &game, std::string_view id, double base) = nullptr;
    // The one saved entry `mana` reads: the fight keeps a price while that entry stands still. Empty
    // prices the skill afresh at every cast.
    std::string_view mana_reads{};
    double (*cooldown)(const GameState &game, std::string_view id, double base) = nullptr;
    double (*duration)(const GameState &game, std::string_view id, double base) = nullptr;
    int64_t (*strikes)(const GameState &game, std::string_view id, int64_t count) = nullptr;
    // A damage skill's hits, and the factor of each of its hits (per cast, then per target).
    int64_t (*hits)(const GameState &game, std::string_view id, int64_t hits) = nullptr;
    double (*damage)(const GameState &game, std::string_view id) = nullptr;
    double (*target_damage)(const GameState &game, std::string_view id, const Enemy &target) = nullptr;
};
// Once for every cast a skill emits, before its event.
struct CastStep {
    void (*run)(GameState &game, std::string_view id);
};

// The brand a catalogue skill carries into a damage cast (empty for none), after each of its hits
// that dealt damage, and once per cast with the uids of its last targets.
struct SkillBrand {
    BrandRecord (*active)(const GameState &game, std::string_view id);
    void (*on_strike)(GameState &game, const BrandRecord &brand, Enemy &enemy, double dealt);
    void (*on_cast)(GameState &game, std::string_view id, const BrandRecord &brand,
                    const std::vector<std::string> &targets);
};

struct StrikeHooks {
    // A hit on an enemy, in the order of its steps. The stage's opening factor falls between the two
    // lists of factors.
    std::span<const HitFactor> hit_factors;
    std::span<const HitFactor> late_hit_factors;
    std::span<const HitOpening> hit_openings;
    std::span<const HitRaise> hit_raises;
    std::span<const HitLanded> hits_landed;
    // Takes the spirit's pending plan `token`; none when it is no longer due.
    std::optional<SpiritHpPlan> (*take_spirit_plan)(GameState &game, std::string_view token);

    // A hit on the hero.
    std::span<const GuardFactor> guard_factors;
    std::span<const StrikeBack> strike_backs;

    // Every tally gets every kind the fight counts.
    std::span<const FightTally> tallies;

    // The hero's swing and walk: the collection weapon a swing is made with ("" when the legacy weapon
    // is worn).
    std::string (*collection_weapon)(const GameState &game);
    std::span<const SwingContact> swing_contacts;
    std::span<const SwingLanded> swings_landed;
    std::span<const MoveBonus> move_bonuses;

    // The enemies.
    std::span<const EnemyStep> enemy_steps;
    std::span<const EnemyClock> enemy_clocks;
    std::span<const EnemyTouch> spawn_steps;

    // Catalogue skills. A counted skill's strikes start as a count of its row's value.
    int64_t (*strike_count)(const GameState &game, std::string_view id, double value);
    std::span<const SkillTuning> skill_tunings;
    std::span<const CastStep> cast_steps;
    // On the target of each hit of a skill that hits more than once.
    std::span<const EnemyTouch> multi_hit_steps;
    SkillBrand brand;

    // `base` passed in order through every skill tuning that has `hook`.
    template <class T>
    T tuned(T (*SkillTuning::*hook)(const GameState &, std::string_view, T), const GameState &game,
            std::string_view id, std::type_identity_t<T> base) const {
        for (const SkillTuning &t : skill_tunings)
            if (t.*hook)
                base = (t.*hook)(game, id, base);
        return base;
    }
};

// A feature's entries in the lists above, each placed by its order key.
struct FeatureStrikes {
    std::span<const Placed<HitFactor>> hit_factors{};
    std::span<const Placed<HitFactor>> late_hit_factors{};
    std::span<const Placed<HitOpening>> hit_openings{};
    std::span<const Placed<HitRaise>> hit_raises{};
    std::span<const Placed<HitLanded>> hits_landed{};
    std::span<const Placed<GuardFactor>> guard_factors{};
    std::span<const Placed<StrikeBack>> strike_backs{};
    std::span<const Placed<FightTally>> tallies{};
    std::span<const Placed<SwingContact>> swing_contacts{};
    std::span<const Placed<SwingLanded>> swings_landed{};
    std::span<const Placed<MoveBonus>> move_bonuses{};
    std::span<const Placed<EnemyStep>> enemy_steps{};
    std::span<const Placed<EnemyClock>> enemy_clocks{};
    std::span<const Placed<EnemyTouch>> spawn_steps{};
    std::span<const Placed<SkillTuning>> skill_tunings{};
    std::span<const Placed<CastStep>> cast_steps{};
    std::span<const Placed<EnemyTouch>> multi_hit_steps{};
    // The single questions, each answered by the one feature that names it.
    Answer<decltype(StrikeHooks::take_spirit_plan)> take_spirit_plan{};
    Answer<decltype(StrikeHooks::collection_weapon)> collection_weapon{};
    Answer<decltype(StrikeHooks::strike_count)> strike_count{};
    Answer<SkillBrand> brand{};
};

// The game's hooks, defined at the composition root.
const StrikeHooks &shipped_strike_hooks();
