#pragma once
// The hook point of the hero stat recalculation (src/hero/hero_stats.cpp). A feature that adds to
// the hero declares its steps in its own header, each with the point of the recalculation it runs at;
// the recalculation's own arithmetic runs between the points and takes some totals from readers, each
// read at one fixed place. A step says where it runs: its point and its order within the point. The
// features bring their steps in their records (src/composition/feature_list.h); the
// recalculation's own steps and the readers are bound in src/composition/stat_hooks.cpp.
//
// Each game state holds its own `StatHooks` made from that list, so a test can replace a step or a
// reader of one game to watch the order or feed a value; the shipped list itself never changes.

#include "base/json.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string_view>
#include <vector>

class GameState;
struct HeroStats;

// Where a step runs, in the recalculation's order. Character and Skills work on the saved state before
// the stats are made; the others follow the arithmetic named here.
enum class StatPoint : uint8_t {
    Character,    // before the class's signature skill is granted
    Skills,       // after it, before the base stats
    Base,         // after the balance row, the training and the lore
    Relics,       // after the items, the soul weapon and the owned critical, before the relics are read
    Equipment,    // after the relic and talisman multipliers
    Trees,        // after the training's and the lore's regeneration
    Companions,   // after the catalogue skills
    Recovery,     // after the talisman's recovery percent
    Bonuses,      // after the relics' regeneration, gold, accuracy, dodge and elements
    SkillBonuses, // after the equipment awakening
    Promotion,    // after the lanterns' health; regeneration follows what these do to health
    Final,        // last, before the advert multipliers
};
inline constexpr size_t STAT_POINTS = size_t(StatPoint::Final) + 1;

// A feature's step: on the saved state (`prepare`) or on the stats themselves (`apply`), one of the two.
// At Character and Skills there are no stats yet, so only `prepare` runs there.
struct StatStep {
    std::string_view name;
    StatPoint at;
    void (*prepare)(GameState &game) = nullptr;
    void (*apply)(GameState &game, HeroStats &stats) = nullptr;
    // Its place among the steps of its point, lower first. The shipped steps are numbered in tens, so
    // a new step can sit between two without renumbering them.
    uint16_t order = 0;
};

// The totals the recalculation's arithmetic applies, in the order it reads them.
enum class StatInput : uint8_t {
    CollectionWeapon,   // {owned_percent, equipped_percent, total_percent, raw_total_percent, ...}
    Lore,               // {attack, health, recovery}
    ShrineTotals,       // {character_atk, character_hp, soul_weapon_atk, ...}
    SoulWeapon,         // {attack}
    CollectionCritical, // {percent}
    Relics,   // {attack_percent, health_percent, crit_multiplier, attack_speed_percent, hp_regen_ratio, ...}
    Talisman, // {total_percent}
    CatalogueSkills,    // {attack_percent, speed_percent, speed_cap, health_multiplier}
    EquipmentAwakening, // {gold_percent, exp_percent, mana_percent, mana_regen_percent}
    LanternHealth,      // {health}
    AdvertMultipliers,  // {gold, xp}
};
inline constexpr size_t STAT_INPUTS = size_t(StatInput::AdvertMultipliers) + 1;

struct StatReader {
    StatInput input;
    Dict (*read)(const GameState &game);
};

struct StatHookList {
    // The garb rank the hero portrait draws; read first, also when there is no character.
    int64_t (*worn_garb)(const GameState &game);
    std::span<const StatReader> readers;
    // In any order: each runs at its point, by its order there.
    std::span<const StatStep> steps;
};

// The game's list, defined at the composition root.
const StatHookList &shipped_stat_hooks();

// One game state's copy of the list, its steps grouped by point.
class StatHooks {
public:
    using Prepare = std::function<void(GameState &game)>;
    using Apply = std::function<void(GameState &game, HeroStats &stats)>;
    using Reader = std::function<Dict(const GameState &game)>;
    using GarbReader = std::function<int64_t(const GameState &game)>;
    struct Step {
        std::string_view name;
        StatPoint at;
        Prepare prepare;
        Apply apply;
        uint16_t order = 0;
    };

    explicit StatHooks(const StatHookList &list);

    // The steps of one point, in the list's order.
    std::span<const Step> at(StatPoint point) const;
    // Every step, point by point; a test replaces a step's function here.
    std::span<Step> steps() { return steps_; }
    // The step of that name, or null.
    Step *step(std::string_view name);

    // A reader left empty reads as an empty record.
    Reader &reader(StatInput input) { return readers_[size_t(input)]; }
    const Reader &reader(StatInput input) const { return readers_[size_t(input)]; }
    GarbReader worn_garb;

private:
    std::vector<Step> steps_;
    // Where each point's steps begin in `steps_`; the last entry is the end.
    std::array<size_t, STAT_POINTS + 1> begin_{};
    std::array<Reader, STAT_INPUTS> readers_;
};
