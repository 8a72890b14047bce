/*
 * Converts hero stats, element fractions and talent effects to keyed records and back. Two tables
 * pair each key with a pointer to its member, and both directions walk the same tables, so writing
 * and reading cannot disagree on a name. The weapon and armor types and the two nested fraction
 * records are in neither table and are handled by name in each direction. Reading starts from a
 * default object, and an empty record stands for stats that were never calculated.
 */
#include "game/hero_stat_record.h"

namespace {

using StatNumberMember = double HeroStats::*;
using StatRecordMember = Dict HeroStats::*;

// Each double member of HeroStats needs a row here. One left out would still compile, but it would
// vanish from the record and come back as its default after a path transaction is rolled back.
constexpr std::pair<std::string_view, StatNumberMember> STAT_NUMBER_KEYS[] = {
    {"attack", &HeroStats::attack},
    {"health", &HeroStats::health},
    {"defense", &HeroStats::defense},
    {"element_power", &HeroStats::element_power},
    {"attack_speed", &HeroStats::attack_speed},
    {"crit_chance", &HeroStats::crit_chance},
    {"crit_multiplier", &HeroStats::crit_multiplier},
    {"death_strike_chance", &HeroStats::death_strike_chance},
    {"death_strike_multiplier", &HeroStats::death_strike_multiplier},
    {"focus_regen", &HeroStats::focus_regen},
    {"mana_max", &HeroStats::mana_max},
    {"accuracy", &HeroStats::accuracy},
    {"dodge", &HeroStats::dodge},
    {"affliction_resist", &HeroStats::affliction_resist},
    {"damage_resist", &HeroStats::damage_resist},
    {"skill_resist", &HeroStats::skill_resist},
    {"inscription_hp_regen", &HeroStats::inscription_hp_regen},
    {"inscription_recovery_percent", &HeroStats::inscription_recovery_percent},
    {"inscription_gold", &HeroStats::inscription_gold},
    {"inscription_xp", &HeroStats::inscription_xp},
    {"ad_gold", &HeroStats::ad_gold},
    {"ad_xp", &HeroStats::ad_xp},
    {"memory_ember", &HeroStats::memory_ember},
    {"move_speed_bonus", &HeroStats::move_speed_bonus},
    {"beast_affection_bonus", &HeroStats::beast_affection_bonus},
    {"beast_owned_percent", &HeroStats::beast_owned_percent},
    {"orb_normal_damage", &HeroStats::orb_normal_damage},
    {"orb_boss_damage", &HeroStats::orb_boss_damage},
    {"witness_skill_damage", &HeroStats::witness_skill_damage},
    {"witness_opening_cut", &HeroStats::witness_opening_cut},
    {"familiar_strike_bonus", &HeroStats::familiar_strike_bonus},
    {"soul_weapon_attack", &HeroStats::soul_weapon_attack},
    {"catalogue_skill_attack_percent", &HeroStats::catalogue_skill_attack_percent},
    {"catalogue_skill_speed_percent", &HeroStats::catalogue_skill_speed_percent},
    {"collection_weapon_critical_percent", &HeroStats::collection_weapon_critical_percent},
    {"collection_talisman_hp", &HeroStats::collection_talisman_hp},
    {"promotion_multiplier", &HeroStats::promotion_multiplier},
};

// The same rule holds for the Dict members: a missing row loses that feature's record on the way
// through, without an error.
constexpr std::pair<std::string_view, StatRecordMember> STAT_RECORD_KEYS[] = {
    {"collection_weapon_bonus", &HeroStats::collection_weapon_bonus},
    {"seal_mantle_bonus", &HeroStats::seal_mantle_bonus},
    {"memory_tree", &HeroStats::memory_tree},
    {"constellation", &HeroStats::constellation},
    {"companions_v2", &HeroStats::companions_v2},
    {"familiar_element_percent", &HeroStats::familiar_element_percent},
    {"sealed_shrine", &HeroStats::sealed_shrine},
    {"engraving", &HeroStats::engraving},
    {"equipment_awakening", &HeroStats::equipment_awakening},
    {"skill_proficiency", &HeroStats::skill_proficiency},
    {"mastery_tree", &HeroStats::mastery_tree},
    {"spirit_stats", &HeroStats::spirit_stats},
    {"rune_layers", &HeroStats::rune_layers},
    {"rune_effects", &HeroStats::rune_effects},
};

} // namespace

Dict to_json(const ElementFractions &f) {
    Dict d;
    // ELEMENT_FRACTIONS supplies both name and member, so an element added to that array is
    // written and read with no change here.
    for (const auto &[name, member] : ELEMENT_FRACTIONS)
        d[name] = f.*member;
    return d;
}

ElementFractions element_fractions_from(const Dict &d) {
    ElementFractions f;
    for (const auto &[name, member] : ELEMENT_FRACTIONS)
        f.*member = json::num(d, name);
    return f;
}

Dict to_json(const HeroStats &s) {
    Dict d;
    for (const auto &[name, member] : STAT_NUMBER_KEYS)
        d[name] = s.*member;
    // These members are structs rather than numbers, so each becomes a nested record through the
    // ElementFractions overload. A new member of this kind, or a new string, must be added by hand
    // both here and in hero_stats_from.
    d["witness_affinity"] = to_json(s.witness_affinity);
    d["orb_amplify"] = to_json(s.orb_amplify);
    d["weapon_type"] = s.weapon_type;
    d["armor_type"] = s.armor_type;
    for (const auto &[name, member] : STAT_RECORD_KEYS)
        d[name] = s.*member;
    return d;
}

HeroStats hero_stats_from(const Dict &d) {
    HeroStats s;
    // The fallback is the member's own default, already set in s. A record without mana_max
    // therefore reads 100 and one without crit_multiplier reads 1, where a plain zero would weaken
    // the hero.
    for (const auto &[name, member] : STAT_NUMBER_KEYS)
        s.*member = json::num(d, name, s.*member);
    s.witness_affinity = element_fractions_from(json::rec(d, "witness_affinity"));
    s.orb_amplify = element_fractions_from(json::rec(d, "orb_amplify"));
    s.weapon_type = json::text(d, "weapon_type", s.weapon_type);
    s.armor_type = json::text(d, "armor_type", s.armor_type);
    for (const auto &[name, member] : STAT_RECORD_KEYS)
        s.*member = json::rec(d, name);
    return s;
}

// An existing HeroStats always writes its keys, even when every value is a default, so the empty
// record is free to mean that there are no stats.
Dict to_json(const std::optional<HeroStats> &s) {
    return s ? to_json(*s) : Dict{};
}

// Testing for emptiness first keeps "no stats" apart from "default stats"; hero_stats_from alone
// would turn an empty record into a neutral hero.
std::optional<HeroStats> hero_stats_if(const Dict &d) {
    if (d.empty())
        return std::nullopt;
    return hero_stats_from(d);
}

Dict to_json(const TalentEffects &effects) {
    Dict d;
    // The key is written just when a conversion is set, so effects without one give an empty
    // record.
    if (!effects.convert_element_to.empty())
        d["convert_element_to"] = effects.convert_element_to;
    return d;
}

TalentEffects talent_effects_from(const Dict &d) {
    TalentEffects e;
    e.convert_element_to = json::text(d, "convert_element_to");
    return e;
}
