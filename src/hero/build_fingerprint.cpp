// The build fingerprint: a digest of everything that decides the hero's fighting power. A stage clear
// or field cycle may become a build sample only when the fingerprint still equals the one taken when
// the encounter started; a cheap light fingerprint lets the per-step check skip the full digest while
// nothing obvious changed. The hero snapshot for the battle view lives here too.

#include "hero/build_fingerprint.h"
#include "combat/combat_state.h"

#include "base/digest.h"
#include "combat/boss_knockback.h"
#include "combat/element_affinity.h"
#include "combat/game_fight.h"
#include "combat/paperdoll_look.h"
#include "equipment/equipment_collection.h"
#include "equipment/soul_weapons.h"
#include "game/content_db.h"
#include "game/game_economy.h"
#include "game/game_state.h"
#include "shop/proposed_economy.h"

#include <array>
#include <cmath>
#include <iterator>

// What the light fingerprint was last made from: where each of its keys stood in the saved state, its
// stamp and a copy of its value then. Values are compared only while a stamp moved since the check
// before: once more after a move, as the saver does.
struct LightFingerprintMemo {
    static constexpr size_t KEYS = 6;
    std::array<SavedState::Kept, KEYS> at{};
    std::array<bool, KEYS> present{};
    std::array<Value, KEYS> values;
    std::array<uint64_t, KEYS> stamps{};
    bool settled = false;
    int64_t fingerprint = 0;
    bool made = false;
    // The state's revision when the fingerprint was last found settled.
    uint64_t settled_at = 0;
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

Dict GameEconomy::_integer_hash_values(const Dict &values) {
    Dict out;
    for (const auto &kv : values)
        out[kv.key()] = json::whole(kv.value(), 0);
    return out;
}

std::string GameEconomy::build_hash() {
    Dict input;
    input["combat_rules"] = GameState::COMBAT_RULES_REVISION;
    Dict equipment;
    for (const auto &kv : json::rec(game().state(), "equipped"))
        equipment[kv.key()] = worn_record(
            game().state(), kv.value().is_string() ? std::string_view(kv.value().get_string()) : "");
    input["equipment"] = std::move(equipment);
    input["class"] = json::text(game().state(), "class_id");
    input["skills"] = json::list(game().state(), "skill_slots");
    input["auto_skills"] = json::flag(game().state(), "auto_skills");
    input["ranks"] = _integer_hash_values(json::rec(game().state(), "skill_ranks"));
    input["nodes"] = _integer_hash_values(json::rec(game().state(), "tree_ranks"));
    input["training"] = _integer_hash_values(json::rec(game().state(), "training"));
    input["level"] = json::whole(game().state(), "level", 1);
    Dict affinity;
    affinity["rules"] = game().data() ? element_affinity::fingerprint(*game().data()) : "";
    affinity["defenders"] = game().data() ? game().data()->affinity_fingerprint() : "";
    input["element_affinity"] = std::move(affinity);
    Dict talisman = game().part<EquipmentCollection>().talisman_bonus(game().state());
    for (auto &kv : talisman)
        if (auto n = json::number_of(kv.value()))
            kv.value() = std::round(*n * 1e6) / 1e6;
    input["talisman_power"] = std::move(talisman);
    Dict soul;
    soul["id"] = game().part<SoulWeapons>().equipped_id(game().state());
    soul["attack"] = game().part<SoulWeapons>().attack_bonus(game().state());
    input["soul_weapon"] = std::move(soul);
    if (Dict power = game().part<EquipmentCollection>().weapon_power(game().state()); !power.empty()) {
        Dict weapon;
        weapon["types"] = std::move(power);
        weapon["equipped"] = game().part<EquipmentCollection>().active_weapon(game().state());
        input["collection_weapon"] = std::move(weapon);
    }
    // The digest prints the keys sorted, so where the pieces go in among the others does not matter.
    for (const FingerprintPiece &piece : shipped_build_fingerprint().pieces)
        if (Value v = piece.value(game()); !v.is_null())
            input[piece.key] = std::move(v);

    const List &slots = json::list(game().state(), "skill_slots");
    if (json::flag(game().state(), "auto_skills")) {
        Dict disabled;
        const Dict &policies = json::rec(game().state(), "skill_auto");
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
    const int64_t capacity = game().active_skill_capacity();
    for (int64_t i = 0; i < int64_t(slots.size()) && i < capacity; ++i) {
        if (slots[size_t(i)].is_string() && slots[size_t(i)].get_string() == "skill_09" && game().data() &&
            game().data()->skills.contains("skill_09")) {
            input["poison09_rules"] = POISON09_RULES;
            break;
        }
    }

    List outer;
    outer.emplace_back(digest::sha256_hex(canonical(input)));
    outer.emplace_back(game().part<ProposedEconomy>().relic_bonuses(game().state()));
    outer.emplace_back(ECONOMY_REVISION);
    return digest::sha256_hex(canonical(outer));
}

int64_t GameEconomy::_build_light_fingerprint() const {
    if (game().state().empty())
        return 0;
    // It runs every step, and the build seldom changes: identical values give the last value again.
    if (!_light_memo)
        _light_memo = std::make_shared<LightFingerprintMemo>();
    LightFingerprintMemo &memo = *_light_memo;
    const SavedState &state = game().state();
    const uint64_t revision = state.revision() + state.key_changes();
    if (memo.made && memo.settled && memo.settled_at == revision)
        return memo.fingerprint;
    std::array<const Value *, LIGHT_KEY_COUNT> now{};
    std::array<uint64_t, LIGHT_KEY_COUNT> stamps{};
    for (size_t i = 0; i < LIGHT_KEY_COUNT; ++i) {
        now[i] = state.find_kept(LIGHT_KEYS[i], memo.at[i]);
        // A missing entry reads as the whole record's stamp, which no position holds.
        stamps[i] = state.stamp_at(now[i] ? memo.at[i].at : SIZE_MAX);
    }
    const bool still = memo.made && stamps == memo.stamps;
    if (still && memo.settled) {
        memo.settled_at = revision;
        return memo.fingerprint;
    }
    bool same = memo.made;
    for (size_t i = 0; same && i < LIGHT_KEY_COUNT; ++i)
        same =
            (now[i] != nullptr) == memo.present[i] && (!now[i] || json::identical(*now[i], memo.values[i]));
    memo.stamps = stamps;
    memo.settled = still;
    if (same)
        return memo.fingerprint;
    memo.settled = false;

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
            key.emplace_back(copy_or_null(game().state(), k));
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
std::string GameEconomy::current_build_hash() {
    if (!game()._combat_snapshot_hash.empty() && !game()._build_check_dirty &&
        _build_light_fingerprint() == _build_light_key)
        return game()._combat_snapshot_hash;
    return build_hash();
}

void GameEconomy::take_combat_snapshot_hash() {
    set_combat_snapshot_hash(current_build_hash());
    // The hash is the build's as it stands: the next step need not take it again.
    game()._build_check_dirty = false;
    _build_light_key = _build_light_fingerprint();
}

void GameEconomy::set_combat_snapshot_hash(std::string hash) {
    game()._combat_snapshot_hash = std::move(hash);
    game()._build_check_dirty = true;
}

void GameEconomy::invalidate_combat_sample() {
    game()._build_check_dirty = true;
    if (!game().state().empty() && game().combat().phase() == FightPhase::Fighting &&
        !game()._combat_snapshot_hash.empty()) {
        if (build_hash() != game()._combat_snapshot_hash)
            set_combat_snapshot_hash("");
        game()._build_check_dirty = false;
    }
    _build_light_key = _build_light_fingerprint();
}

void GameEconomy::tick_build_check() {
    if (game()._combat_snapshot_hash.empty())
        return;
    if (!game()._build_check_dirty && _build_light_fingerprint() == _build_light_key)
        return;
    invalidate_combat_sample();
}

bool GameEconomy::paperdoll_on() const {
    return game().services_.pack && paperdoll_look::available(paperdoll_look::look(game().data_.get()),
                                                              json::text(game().state(), "gender", "female"));
}

std::string GameEconomy::paperdoll_sword() const {
    if (!game().services_.pack)
        return "";
    return paperdoll_look::resolve_sword(paperdoll_look::look(game().data_.get()), game().state(),
                                         game().part<EquipmentCollection>().active_weapon(game().state()));
}

int64_t GameEconomy::_paperdoll_garb() const {
    return shipped_build_fingerprint().worn_garb(game());
}

Dict GameEconomy::hero_snapshot() {
    Dict s;
    s["garb"] = game()._worn_garb;
    const std::string gender = json::text(game().state(), "gender", "female");
    const std::string class_id = json::text(game().state(), "class_id", "class_muhurcu");
    s["gender"] = gender;
    s["class_id"] = class_id;
    const Value *cls = game().data() ? game().data()->classes.if_contains(class_id) : nullptr;
    const bool evolved = cls && cls->is_object() && json::whole(cls->get_object(), "tier") > 0;
    s["evolution_id"] = evolved ? class_id : "";
    s["weapon_type"] = game().fight().fight_stats().weapon_type;
    s["armor_type"] = game().fight().fight_stats().armor_type;
    s["collection_weapon_art"] = game().part<EquipmentCollection>().held_art(game().state());
    const bool paperdoll = paperdoll_on();
    s["paperdoll_sword"] = paperdoll ? paperdoll_sword() : "";
    s["worn_garb"] = paperdoll ? _paperdoll_garb() : 0;
    s["hp"] = game().combat().hero_hp;
    s["max_hp"] = game().combat().hero_max_hp;
    s["max_mana"] = game().mana_max();
    s["mana"] = game().combat().focus;
    s["action"] = text_of(game().combat().hero_action);
    s["position"] = to_json(game().combat().hero_position);
    s["shield"] = game().combat().shield;
    s["normal_action"] = game().combat().normal_action ? to_json(*game().combat().normal_action) : Dict{};
    s["mount"] = shipped_build_fingerprint().mount(game());
    s["knockback"] = boss_knockback::view_state(game());
    return s;
}
