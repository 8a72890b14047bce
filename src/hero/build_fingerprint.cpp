// The build fingerprint: a digest of everything that decides the hero's fighting power. A stage clear
// or field cycle may become a build sample only when the fingerprint still equals the one taken when
// the encounter started; a cheap light fingerprint lets the per-step check skip the full digest while
// nothing obvious changed. The hero snapshot for the battle view lives here too.

#include "hero/build_fingerprint.h"
#include "combat/combat_state.h"

#include "base/digest.h"
#include "combat/boss_knockback.h"
#include "combat/element_affinity.h"
#include "combat/paperdoll_look.h"
#include "equipment/equipment_collection.h"
#include "equipment/soul_weapons.h"
#include "game/content_db.h"
#include "game/game_state.h"
#include "shop/proposed_economy.h"

#include <array>
#include <cmath>
#include <iterator>

// What the light fingerprint was last made from: where each of its keys stood in the saved state and
// a copy of its value then.
struct LightFingerprintMemo {
    static constexpr size_t KEYS = 6;
    std::array<size_t, KEYS> at{};
    std::array<bool, KEYS> present{};
    std::array<Value, KEYS> values;
    int64_t fingerprint = 0;
    bool made = false;
};

namespace {

constexpr size_t LIGHT_KEY_COUNT = LightFingerprintMemo::KEYS;
constexpr std::array<std::string_view, LIGHT_KEY_COUNT> LIGHT_KEYS{"skill_slots", "auto_skills", "skill_auto",
                                                                   "equipped",    "level",       "class_id"};

constexpr const char *ECONOMY_REVISION = "economy_candidate_20261014";
constexpr const char *POISON09_RULES = "card_pool_v1_rank1";

std::string canonical(const Value &v) {
    json::Printed p = json::print_sorted(v, json::Reals::Canonical);
    return p.ok() ? p.text : "!" + p.error;
}

Value copy_or_null(const Dict &d, std::string_view key) {
    const Value *v = d.if_contains(key);
    return v ? *v : Value();
}

Dict worn_record(const Dict &state, std::string_view uid) {
    if (uid.empty())
        return {};
    for (const Value &v : json::list(state, "inventory")) {
        if (!v.is_object() || json::text(v.get_object(), "uid") != uid)
            continue;
        Dict item = v.get_object();
        for (const char *key : {"level", "upgrade", "spent_iron", "spent_gold"})
            if (item.contains(key))
                item[key] = json::whole(item, key);
        if (Value *affixes = item.if_contains("affixes"); affixes && affixes->is_array())
            for (Value &a : affixes->get_array())
                if (a.is_object())
                    if (Value *value = a.get_object().if_contains("value"))
                        if (auto n = json::number_of(*value))
                            *value = *n;
        return item;
    }
    return {};
}

} // namespace

Dict GameState::_integer_hash_values(const Dict &values) {
    Dict out;
    for (const auto &kv : values)
        out[kv.key()] = json::whole(kv.value(), 0);
    return out;
}

std::string GameState::_build_hash() {
    Dict input;
    input["combat_rules"] = COMBAT_RULES_REVISION;
    Dict equipment;
    for (const auto &kv : json::rec(state(), "equipped"))
        equipment[kv.key()] =
            worn_record(state(), kv.value().is_string() ? std::string_view(kv.value().get_string()) : "");
    input["equipment"] = std::move(equipment);
    input["class"] = json::text(state(), "class_id");
    input["skills"] = json::list(state(), "skill_slots");
    input["auto_skills"] = json::flag(state(), "auto_skills");
    input["ranks"] = _integer_hash_values(json::rec(state(), "skill_ranks"));
    input["nodes"] = _integer_hash_values(json::rec(state(), "tree_ranks"));
    input["training"] = _integer_hash_values(json::rec(state(), "training"));
    input["level"] = json::whole(state(), "level", 1);
    Dict affinity;
    affinity["rules"] = data() ? element_affinity::fingerprint(*data()) : "";
    affinity["defenders"] = data() ? data()->affinity_fingerprint() : "";
    input["element_affinity"] = std::move(affinity);
    Dict talisman = part<EquipmentCollection>().talisman_bonus(state());
    for (auto &kv : talisman)
        if (auto n = json::number_of(kv.value()))
            kv.value() = std::round(*n * 1e6) / 1e6;
    input["talisman_power"] = std::move(talisman);
    Dict soul;
    soul["id"] = part<SoulWeapons>().equipped_id(state());
    soul["attack"] = part<SoulWeapons>().attack_bonus(state());
    input["soul_weapon"] = std::move(soul);
    if (Dict power = part<EquipmentCollection>().weapon_power(state()); !power.empty()) {
        Dict weapon;
        weapon["types"] = std::move(power);
        weapon["equipped"] = part<EquipmentCollection>().active_weapon(state());
        input["collection_weapon"] = std::move(weapon);
    }
    // The digest prints the keys sorted, so where the pieces go in among the others does not matter.
    for (const FingerprintPiece &piece : shipped_build_fingerprint().pieces)
        if (Value v = piece.value(*this); !v.is_null())
            input[piece.key] = std::move(v);

    const List &slots = json::list(state(), "skill_slots");
    if (json::flag(state(), "auto_skills")) {
        Dict disabled;
        const Dict &policies = json::rec(state(), "skill_auto");
        for (const Value &id : slots) {
            if (!id.is_string())
                continue;
            const Dict &policy = json::rec(policies, id.get_string());
            if (policy.contains("enabled") && !json::flag(policy, "enabled", true))
                disabled[id.get_string()] = Dict{{"enabled", false}};
        }
        if (!disabled.empty())
            input["skill_auto"] = std::move(disabled);
    }
    const int64_t capacity = active_skill_capacity();
    for (int64_t i = 0; i < int64_t(slots.size()) && i < capacity; ++i) {
        if (slots[size_t(i)].is_string() && slots[size_t(i)].get_string() == "skill_09" && data() &&
            data()->skills.contains("skill_09")) {
            input["poison09_rules"] = POISON09_RULES;
            break;
        }
    }

    List outer;
    outer.emplace_back(digest::sha256_hex(canonical(input)));
    outer.emplace_back(part<ProposedEconomy>().relic_bonuses(state()));
    outer.emplace_back(ECONOMY_REVISION);
    return digest::sha256_hex(canonical(outer));
}

int64_t GameState::_build_light_fingerprint() const {
    if (state().empty())
        return 0;
    // It runs every step, and the build seldom changes: identical values give the last value again.
    if (!_light_memo)
        _light_memo = std::make_shared<LightFingerprintMemo>();
    LightFingerprintMemo &memo = *_light_memo;
    std::array<const Value *, LIGHT_KEY_COUNT> now{};
    bool same = memo.made;
    for (size_t i = 0; i < LIGHT_KEY_COUNT; ++i) {
        now[i] = json::find_kept(state(), LIGHT_KEYS[i], memo.at[i]);
        same = same && (now[i] != nullptr) == memo.present[i] &&
               (!now[i] || json::identical(*now[i], memo.values[i]));
    }
    if (same)
        return memo.fingerprint;

    // The hash of the canonical list of the six values, streamed.
    json::Fnv1a32 hash;
    hash += '[';
    bool printable = true;
    for (size_t i = 0; i < LIGHT_KEY_COUNT && printable; ++i) {
        if (i)
            hash += ',';
        if (now[i])
            printable = json::hash_sorted(*now[i], json::Reals::Canonical, hash);
        else
            hash += "null";
    }
    hash += ']';
    int64_t fingerprint = int64_t(hash.h);
    if (!printable) {
        // A value the printer refuses hashes as the refusal's text, as a digest of it would.
        List key;
        for (std::string_view k : LIGHT_KEYS)
            key.emplace_back(copy_or_null(state(), k));
        fingerprint = int64_t(digest::fnv1a32(canonical(key)));
    }
    for (size_t i = 0; i < LIGHT_KEY_COUNT; ++i) {
        memo.present[i] = now[i] != nullptr;
        memo.values[i] = now[i] ? *now[i] : Value();
    }
    memo.fingerprint = fingerprint;
    memo.made = true;
    return fingerprint;
}

// Every recalculation checks the build against the combat sample hash; while that check is fresh and
// the cheap fingerprint stands still, the hash it kept answers.
std::string GameState::_current_build_hash() {
    if (!_combat_snapshot_hash.empty() && !_build_check_dirty &&
        _build_light_fingerprint() == _build_light_key)
        return _combat_snapshot_hash;
    return _build_hash();
}

void GameState::_take_combat_snapshot_hash() {
    _set_combat_snapshot_hash(_current_build_hash());
    // The hash is the build's as it stands: the next step need not take it again.
    _build_check_dirty = false;
    _build_light_key = _build_light_fingerprint();
}

void GameState::_set_combat_snapshot_hash(std::string hash) {
    _combat_snapshot_hash = std::move(hash);
    _build_check_dirty = true;
}

void GameState::_invalidate_combat_sample() {
    _build_check_dirty = true;
    if (!state().empty() && combat().phase() == FightPhase::Fighting && !_combat_snapshot_hash.empty()) {
        if (_build_hash() != _combat_snapshot_hash)
            _set_combat_snapshot_hash("");
        _build_check_dirty = false;
    }
    _build_light_key = _build_light_fingerprint();
}

void GameState::_tick_build_check() {
    if (_combat_snapshot_hash.empty())
        return;
    if (!_build_check_dirty && _build_light_fingerprint() == _build_light_key)
        return;
    _invalidate_combat_sample();
}

bool GameState::_paperdoll_on() const {
    return services_.pack && paperdoll_look::available(paperdoll_look::look(data_.get()),
                                                       json::text(state(), "gender", "female"));
}

std::string GameState::_paperdoll_sword() const {
    if (!services_.pack)
        return "";
    return paperdoll_look::resolve_sword(paperdoll_look::look(data_.get()), state(),
                                         part<EquipmentCollection>().active_weapon(state()));
}

int64_t GameState::_paperdoll_garb() const {
    return shipped_build_fingerprint().worn_garb(*this);
}

Dict GameState::hero_snapshot() {
    Dict s;
    s["garb"] = _worn_garb;
    const std::string gender = json::text(state(), "gender", "female");
    const std::string class_id = json::text(state(), "class_id", "class_muhurcu");
    s["gender"] = gender;
    s["class_id"] = class_id;
    const Value *cls = data() ? data()->classes.if_contains(class_id) : nullptr;
    const bool evolved = cls && cls->is_object() && json::whole(cls->get_object(), "tier") > 0;
    s["evolution_id"] = evolved ? class_id : "";
    s["weapon_type"] = _fight_stats().weapon_type;
    s["armor_type"] = _fight_stats().armor_type;
    s["collection_weapon_art"] = part<EquipmentCollection>().held_art(state());
    const bool paperdoll = _paperdoll_on();
    s["paperdoll_sword"] = paperdoll ? _paperdoll_sword() : "";
    s["worn_garb"] = paperdoll ? _paperdoll_garb() : 0;
    s["hp"] = combat().hero_hp;
    s["max_hp"] = combat().hero_max_hp;
    s["max_mana"] = mana_max();
    s["mana"] = combat().focus;
    s["action"] = text_of(combat().hero_action);
    s["position"] = to_json(combat().hero_position);
    s["shield"] = combat().shield;
    s["normal_action"] = combat().normal_action ? to_json(*combat().normal_action) : Dict{};
    s["mount"] = shipped_build_fingerprint().mount(*this);
    s["knockback"] = boss_knockback::view_state(*this);
    return s;
}
