#pragma once
// The hero stat recalculation reaches every feature that adds to the hero through one table of hook
// slots, named and listed in the order the recalculation calls them. Each game state holds its own copy
// (filled by `default_stat_hooks`, whose adapters call the owning modules), so a test can replace a slot
// to watch the order or feed a value; the features grow their own files, never this table.
//
// Three shapes: a pre-step that prepares the saved state; a reader whose totals the recalculation's own
// arithmetic applies; an applier that changes the stats itself.

#include "base/json.h"
#include "economy/hero_stat_record.h"

#include <functional>

class GameState;

struct StatHooks {
    using PreStep = std::function<void(GameState &)>;
    using Reader = std::function<Dict(const GameState &)>;
    using Applier = std::function<void(GameState &, HeroStats &stats)>;

    // Before the stats: the worn garb, skills and their capacity, the quest-reward state.
    PreStep worn_garb;
    PreStep catalogue_inject;
    PreStep talent_refund;
    PreStep quest_rewards;
    PreStep skill_capacity;

    // Base, items and the early multipliers.
    Reader collection_weapon; // {owned_percent, equipped_percent, total_percent, raw_total_percent, ...}
    Reader lore;              // {attack, health, recovery}
    Applier growth_flat;
    Reader shrine_totals;       // {character_atk, character_hp, soul_weapon_atk, ...}
    Reader soul_weapon;         // {attack}
    Reader collection_critical; // {percent}
    PreStep relic_ensure;
    Reader relics; // {attack_percent, health_percent, crit_multiplier, attack_speed_percent, hp_regen_ratio,
                   // ...}
    Reader talisman; // {total_percent}
    Applier seal_mantles;
    Applier oath_inscriptions;

    // Trees, skills and companions.
    Applier memory_tree;
    Applier constellation;
    Applier growth_secondary;
    Reader catalogue_skills; // {attack_percent, speed_percent, speed_cap, health_multiplier}
    Applier companions;
    Applier companion_options;
    Applier recovery_percent;
    Applier familiars;
    Applier beasts;
    Applier umbral_orb;
    Applier sealed_shrine;
    Applier constellation_amplify;
    Applier beast_buff;
    Applier vigil_font;
    Applier engraving;
    Reader equipment_awakening; // {gold_percent, exp_percent, mana_percent, mana_regen_percent}
    Applier skill_mods;
    Applier skill_proficiency;
    Applier skill_mastery;
    Applier spirit_stats;
    Reader lantern_health; // {health}
    Applier promotion;
    Applier growth_percent;
    Applier runes;
    Reader advert_multipliers; // {gold, xp}
};

// Every slot bound to its owning module.
StatHooks default_stat_hooks();
