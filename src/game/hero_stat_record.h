#pragma once
// The hero's fighting numbers as the stat recalculation leaves them, and the talent effects beside
// them. Both are derived, never saved: the recalculation and its hooks write the members, the fight
// reads them. The record forms are for the path transaction and for tests; a value missing from a
// record reads as the neutral hero's.

#include "base/json.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

// A fraction per reference element.
struct ElementFractions {
    double fire = 0.0;
    double water = 0.0;
    double wind = 0.0;
    double earth = 0.0;
    bool operator==(const ElementFractions &) const = default;
};
// The elements with their names, in the order the stat rules visit them.
inline constexpr std::array<std::pair<std::string_view, double ElementFractions::*>, 4> ELEMENT_FRACTIONS{{
    {"fire", &ElementFractions::fire},
    {"water", &ElementFractions::water},
    {"wind", &ElementFractions::wind},
    {"earth", &ElementFractions::earth},
}};

// Fractions are 0.25 for +25 %. The defaults are what a reader assumes of a stat nothing set.
struct HeroStats {
    double attack = 0.0;
    double health = 0.0;
    double defense = 0.0;
    double element_power = 0.0;
    double attack_speed = 0.0;
    double crit_chance = 0.0;
    double crit_multiplier = 1.0;
    double death_strike_chance = 0.0;
    double death_strike_multiplier = 1.0;
    double focus_regen = 0.0;
    double mana_max = 100.0;
    double accuracy = 100.0;
    double dodge = 0.0;
    double affliction_resist = 0.0;
    double damage_resist = 0.0;
    double skill_resist = 0.0;
    double inscription_hp_regen = 0.0;
    double inscription_recovery_percent = 0.0;
    double inscription_gold = 0.0;
    double inscription_xp = 0.0;
    double ad_gold = 1.0;
    double ad_xp = 1.0;
    double memory_ember = 1.0;
    double move_speed_bonus = 0.0;
    double beast_affection_bonus = 0.0;
    // The owned beasts' percent on Combat ATK and HP.
    double beast_owned_percent = 0.0;
    ElementFractions witness_affinity;
    ElementFractions orb_amplify;
    double orb_normal_damage = 0.0;
    double orb_boss_damage = 0.0;
    double witness_skill_damage = 0.0;
    double witness_opening_cut = 0.0;
    double familiar_strike_bonus = 0.0;
    std::string weapon_type = "sword";
    std::string armor_type = "cloth";
    double soul_weapon_attack = 0.0;
    double catalogue_skill_attack_percent = 0.0;
    double catalogue_skill_speed_percent = 0.0;
    Dict collection_weapon_bonus;
    double collection_weapon_critical_percent = 0.0;
    double collection_talisman_hp = 0.0;
    double promotion_multiplier = 1.0;
    // What each feature applied, kept for its screens and for keyed look-ups (the companions' bonuses).
    Dict seal_mantle_bonus;
    Dict memory_tree;
    Dict constellation;
    Dict companions_v2;
    Dict familiar_element_percent;
    Dict sealed_shrine;
    Dict engraving;
    Dict equipment_awakening;
    Dict skill_proficiency;
    Dict mastery_tree;
    Dict spirit_stats;
    Dict rune_layers;
    Dict rune_effects;

    bool operator==(const HeroStats &) const = default;
};

// The talent effects of the last recalculation. The retired talent tree gives none, so the record
// has no entries; a reader treats every effect as absent.
struct TalentEffects {
    // The element a skill's hits turn into ("ice" makes the first skill a frost one); "" for none.
    std::string convert_element_to;
    bool operator==(const TalentEffects &) const = default;
};

// The record forms; reading one back gives an equal value.
Dict to_json(const ElementFractions &f);
ElementFractions element_fractions_from(const Dict &d);
Dict to_json(const HeroStats &s);
// Keys that name no stat are ignored; so the balance table's hero row starts a recalculation.
HeroStats hero_stats_from(const Dict &d);
// No stats yet is the empty record.
Dict to_json(const std::optional<HeroStats> &s);
std::optional<HeroStats> hero_stats_if(const Dict &d);
Dict to_json(const TalentEffects &e);
TalentEffects talent_effects_from(const Dict &d);
