#include "combat/enemy.h"

#include "combat/enum_texts.h"

#include <cmath>

namespace {

constexpr EnumTexts<EnemyKind, 7> KINDS{{{EnemyKind::None, ""},
                                         {EnemyKind::Normal, "normal"},
                                         {EnemyKind::Fast, "fast"},
                                         {EnemyKind::Tank, "tank"},
                                         {EnemyKind::Ranged, "ranged"},
                                         {EnemyKind::Boss, "boss"},
                                         {EnemyKind::FieldChest, "field_chest"}}};
constexpr EnumTexts<EnemyAction, 3> ACTIONS{
    {{EnemyAction::Idle, "idle"}, {EnemyAction::Cast, "cast"}, {EnemyAction::Attack, "attack"}}};
constexpr EnumTexts<TerminalKind, 5> TERMINAL_KINDS{{{TerminalKind::None, ""},
                                                     {TerminalKind::Leader, "leader"},
                                                     {TerminalKind::Miniboss, "miniboss"},
                                                     {TerminalKind::Boss, "boss"},
                                                     {TerminalKind::RegionBoss, "region_boss"}}};

std::optional<EnemyKind> kind_if(const Dict &d, std::string_view key) {
    const Value *v = d.if_contains(key);
    if (!v)
        return std::nullopt;
    return enemy_kind_from(json::text(d, key));
}

template <class E> void put_text(Dict &d, std::string_view key, const std::optional<E> &v) {
    if (v)
        d[key] = text_of(*v);
}

template <class T> void put(Dict &d, std::string_view key, const std::optional<T> &v) {
    if (v)
        d[key] = *v;
}

std::optional<std::string> text_if(const Dict &d, std::string_view key) {
    const Value *v = d.if_contains(key);
    if (!v)
        return std::nullopt;
    return json::text(d, key);
}
std::optional<double> num_if(const Dict &d, std::string_view key) {
    if (!d.contains(key))
        return std::nullopt;
    return json::num(d, key);
}
std::optional<int64_t> whole_if(const Dict &d, std::string_view key) {
    if (!d.contains(key))
        return std::nullopt;
    return json::whole(d, key);
}
std::optional<bool> flag_if(const Dict &d, std::string_view key) {
    if (!d.contains(key))
        return std::nullopt;
    return json::flag(d, key);
}

Dict debuff_record(const std::optional<EnemyDebuff> &debuff, bool counted) {
    Dict d;
    if (!debuff)
        return d;
    d["kind"] = debuff->kind;
    if (counted)
        d["every_hits"] = debuff->every_hits;
    d["dot_coefficient"] = debuff->dot_coefficient;
    d["duration"] = debuff->duration;
    return d;
}

} // namespace

std::optional<EnemyDebuff> enemy_debuff_from(const Dict &d) {
    if (d.empty())
        return std::nullopt;
    EnemyDebuff debuff;
    debuff.kind = json::text(d, "kind");
    debuff.dot_coefficient = json::num(d, "dot_coefficient");
    debuff.duration = json::num(d, "duration");
    debuff.every_hits = json::whole(d, "every_hits");
    return debuff;
}

std::string_view text_of(EnemyKind kind) {
    return enum_text(KINDS, kind);
}

EnemyKind enemy_kind_from(std::string_view text) {
    if (text.empty())
        return EnemyKind::None;
    if (text == "ranged_caster")
        return EnemyKind::Ranged;
    const EnemyKind kind = enum_value(KINDS, text);
    return kind == EnemyKind::None ? EnemyKind::Normal : kind;
}

std::string_view text_of(EnemyAction action) {
    return enum_text(ACTIONS, action);
}
EnemyAction enemy_action_from(std::string_view text) {
    return enum_value(ACTIONS, text);
}
std::string_view text_of(TerminalKind kind) {
    return enum_text(TERMINAL_KINDS, kind);
}
TerminalKind terminal_kind_from(std::string_view text) {
    return enum_value(TERMINAL_KINDS, text);
}

Dict to_json(const Enemy &e) {
    Dict d;
    d["uid"] = e.uid;
    d["id"] = e.id;
    d["name"] = e.name;
    d["type"] = text_of(e.type);
    d["boss"] = e.boss;
    d["elite"] = e.elite;
    d["stage_guardian"] = e.stage_guardian;
    d["terminal"] = e.terminal;
    d["terminal_kind"] = text_of(e.terminal_kind);
    d["region_boss"] = e.region_boss;
    d["visual_id"] = e.visual_id;
    d["fallback_enemy_id"] = e.fallback_enemy_id;
    d["guard_time"] = e.guard_time;
    d["guard_reduction"] = e.guard_reduction;
    d["enrage_time"] = e.enrage_time;
    d["enrage_bonus"] = e.enrage_bonus;
    d["hp"] = e.hp;
    d["max_hp"] = e.max_hp;
    d["attack"] = e.attack;
    d["defense"] = e.defense;
    d["evasion"] = e.evasion;
    d["accuracy"] = e.accuracy;
    d["stage_miss"] = e.stage_miss;
    d["position"] = to_json(e.position);
    d["movement_policy"] = e.movement_policy;
    d["contact_frontage"] = e.contact_frontage;
    d["action"] = text_of(e.action);
    d["attack_timer"] = e.attack_timer;
    d["interval"] = e.interval;
    d["channel"] = e.channel;
    d["stagger"] = e.stagger;
    d["slow"] = e.slow;
    d["slow_time"] = e.slow_time;
    d["channel_seconds"] = e.channel_seconds;
    d["channel_debuff"] = debuff_record(e.channel_debuff, false);
    d["basic_hit_count"] = e.basic_hit_count;
    d["basic_hit_debuff"] = debuff_record(e.basic_hit_debuff, true);
    d["burn_time"] = e.burn_time;
    d["burn_stacks"] = e.burn_stacks;
    d["burn_dps"] = e.burn_dps;
    d["poison_time"] = e.poison_time;
    d["poison_stacks"] = e.poison_stacks;
    d["poison_dps"] = e.poison_dps;
    d["affinity_element"] = text_of(e.affinity_element);
    d["resistances"] = e.resistances;
    put_text(d, "combat_role", e.combat_role);
    put(d, "display_scale", e.display_scale);
    put(d, "field_stage", e.field_stage);
    put(d, "field_run", e.field_run);
    put(d, "field_cycle", e.field_cycle);
    put(d, "witness_opening_applied", e.witness_opening_applied);
    put(d, "field_chest", e.field_chest);
    put(d, "ledger", e.ledger);
    put(d, "boss_id", e.boss_id);
    put(d, "windup", e.windup);
    put(d, "held_for_show", e.held_for_show);
    put(d, "vuln_time", e.vuln_time);
    put(d, "vuln_multiplier", e.vuln_multiplier);
    put(d, "dodge_all", e.dodge_all);
    if (e.rift_shield)
        d["rift_shield"] = text_of(*e.rift_shield);
    put(d, "layers", e.layers);
    put(d, "layers_max", e.layers_max);
    put(d, "spirit_hp_cut_immune", e.spirit_hp_cut_immune);
    put(d, "spirit_ai_delta", e.spirit_ai_delta);
    put(d, "spirit_freeze_remaining", e.spirit_freeze_remaining);
    put(d, "spirit_first_normal_seen", e.spirit_first_normal_seen);
    put(d, "spirit_last_normal_uid", e.spirit_last_normal_uid);
    put(d, "execute_immune", e.execute_immune);
    put(d, "hp_ratio_immune", e.hp_ratio_immune);
    put(d, "mirror_x", e.mirror_x);
    if (e.arena_look) {
        Dict look{{"gender", e.arena_look->gender}, {"weapon", e.arena_look->weapon}};
        if (std::isfinite(e.arena_look->garb))
            look["garb"] = e.arena_look->garb;
        d["arena_look"] = std::move(look);
    }
    put(d, "swing_combo", e.swing_combo);
    put(d, "summoned", e.summoned);
    put(d, "wanted", e.wanted);
    if (!e.trait_seen.empty()) {
        List seen;
        for (const std::string &uid : e.trait_seen)
            seen.emplace_back(uid);
        d["trait_seen"] = std::move(seen);
    }
    put(d, "trait_regrown", e.trait_regrown);
    put(d, "trait_stacks", e.trait_stacks);
    put(d, "trait_base_attack", e.trait_base_attack);
    put(d, "physical_reduction_bonus", e.physical_reduction_bonus);
    put_text(d, "role", e.role);
    if (e.brand_bleed)
        d["brand_bleed"] = to_json(*e.brand_bleed);
    if (e.brand_daze_immune)
        d["brand_daze_immune"] = e.brand_daze_immune->until;
    return d;
}

Enemy enemy_from(const Dict &d) {
    const Enemy fresh;
    Enemy e;
    e.uid = json::text(d, "uid");
    e.id = json::text(d, "id");
    e.name = json::text(d, "name");
    e.type = enemy_kind_from(json::text(d, "type"));
    e.boss = json::flag(d, "boss");
    e.elite = json::flag(d, "elite");
    e.stage_guardian = json::flag(d, "stage_guardian");
    e.terminal = json::flag(d, "terminal");
    e.terminal_kind = terminal_kind_from(json::text(d, "terminal_kind"));
    e.region_boss = json::flag(d, "region_boss");
    e.visual_id = json::text(d, "visual_id");
    e.fallback_enemy_id = json::text(d, "fallback_enemy_id");
    e.guard_time = json::num(d, "guard_time");
    e.guard_reduction = json::num(d, "guard_reduction");
    e.enrage_time = json::num(d, "enrage_time");
    e.enrage_bonus = json::num(d, "enrage_bonus");
    e.hp = json::num(d, "hp");
    e.max_hp = json::num(d, "max_hp");
    e.attack = json::num(d, "attack");
    e.defense = json::num(d, "defense");
    e.evasion = json::num(d, "evasion");
    e.accuracy = json::num(d, "accuracy");
    e.stage_miss = json::flag(d, "stage_miss");
    e.position = point_from(json::rec(d, "position"), fresh.position);
    e.movement_policy = json::text(d, "movement_policy");
    e.contact_frontage = json::num(d, "contact_frontage");
    e.action = enemy_action_from(json::text(d, "action"));
    e.attack_timer = json::num(d, "attack_timer");
    e.interval = json::num(d, "interval");
    e.channel = json::num(d, "channel");
    e.stagger = json::num(d, "stagger");
    e.slow = json::num(d, "slow");
    e.slow_time = json::num(d, "slow_time");
    e.channel_seconds = json::num(d, "channel_seconds");
    e.channel_debuff = enemy_debuff_from(json::rec(d, "channel_debuff"));
    e.basic_hit_count = json::whole(d, "basic_hit_count");
    e.basic_hit_debuff = enemy_debuff_from(json::rec(d, "basic_hit_debuff"));
    e.burn_time = json::num(d, "burn_time");
    e.burn_stacks = json::whole(d, "burn_stacks");
    e.burn_dps = json::num(d, "burn_dps");
    e.poison_time = json::num(d, "poison_time");
    e.poison_stacks = json::whole(d, "poison_stacks");
    e.poison_dps = json::num(d, "poison_dps");
    e.affinity_element = element_from(json::text(d, "affinity_element"));
    e.resistances = json::rec(d, "resistances");
    e.combat_role = kind_if(d, "combat_role");
    e.display_scale = num_if(d, "display_scale");
    e.field_stage = whole_if(d, "field_stage");
    e.field_run = whole_if(d, "field_run");
    e.field_cycle = whole_if(d, "field_cycle");
    e.witness_opening_applied = flag_if(d, "witness_opening_applied");
    e.field_chest = flag_if(d, "field_chest");
    e.ledger = flag_if(d, "ledger");
    e.boss_id = text_if(d, "boss_id");
    e.windup = num_if(d, "windup");
    e.held_for_show = flag_if(d, "held_for_show");
    e.vuln_time = num_if(d, "vuln_time");
    e.vuln_multiplier = num_if(d, "vuln_multiplier");
    e.dodge_all = num_if(d, "dodge_all");
    if (d.contains("rift_shield"))
        e.rift_shield = element_from(json::text(d, "rift_shield"));
    e.layers = whole_if(d, "layers");
    e.layers_max = whole_if(d, "layers_max");
    e.spirit_hp_cut_immune = flag_if(d, "spirit_hp_cut_immune");
    e.spirit_ai_delta = num_if(d, "spirit_ai_delta");
    e.spirit_freeze_remaining = num_if(d, "spirit_freeze_remaining");
    e.spirit_first_normal_seen = flag_if(d, "spirit_first_normal_seen");
    e.spirit_last_normal_uid = text_if(d, "spirit_last_normal_uid");
    e.execute_immune = flag_if(d, "execute_immune");
    e.hp_ratio_immune = flag_if(d, "hp_ratio_immune");
    e.mirror_x = flag_if(d, "mirror_x");
    if (const Value *look = d.if_contains("arena_look"); look && look->is_object()) {
        const Dict &l = look->get_object();
        const Value *garb = l.if_contains("garb");
        e.arena_look =
            Enemy::ArenaLook{json::text(l, "gender"), garb ? json::number_of(*garb).value_or(0.0) : 0.0,
                             json::text(l, "weapon")};
    }
    e.swing_combo = whole_if(d, "swing_combo");
    e.physical_reduction_bonus = num_if(d, "physical_reduction_bonus");
    e.role = kind_if(d, "role");
    e.summoned = flag_if(d, "summoned");
    e.wanted = flag_if(d, "wanted");
    for (const Value &uid : json::list(d, "trait_seen"))
        if (uid.is_string())
            e.trait_seen.emplace_back(uid.get_string());
    e.trait_regrown = flag_if(d, "trait_regrown");
    e.trait_stacks = whole_if(d, "trait_stacks");
    e.trait_base_attack = num_if(d, "trait_base_attack");
    if (const Value *bleed = d.if_contains("brand_bleed"); bleed && bleed->is_object())
        e.brand_bleed = brand_bleed_from(bleed->get_object());
    if (const std::optional<double> until = num_if(d, "brand_daze_immune"))
        e.brand_daze_immune = BrandDazeImmune{*until};
    return e;
}

List to_json(const std::vector<Enemy> &enemies) {
    List list;
    for (const Enemy &e : enemies)
        list.emplace_back(to_json(e));
    return list;
}

std::vector<Enemy> enemies_from(const List &list) {
    std::vector<Enemy> out;
    for (const Value &v : list)
        if (v.is_object())
            out.push_back(enemy_from(v.get_object()));
    return out;
}
