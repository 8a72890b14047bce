#include "combat/combat_events.h"

namespace combat_events {
namespace {

CombatEvent make(std::string_view kind, Dict payload) {
    return {std::string(kind), std::move(payload)};
}

std::string str(std::string_view s) {
    return std::string(s);
}

Dict kill_gain(double amount, int64_t stage, std::string_view uid, Point position) {
    Dict p;
    p["source"] = "normal_kill";
    p["amount"] = amount;
    p["stage"] = stage;
    p["uid"] = str(uid);
    p["position"] = to_json(position);
    return p;
}

Dict whole_gain(int64_t amount, int64_t stage, std::string_view uid, Point position) {
    Dict p = kill_gain(0.0, stage, uid, position);
    p["amount"] = amount;
    return p;
}

Dict hero_only(Point position) {
    Dict p;
    p["is_hero"] = true;
    p["position"] = to_json(position);
    return p;
}

void dress(Dict &p, const std::optional<DuelDress> &duel) {
    if (!duel)
        return;
    p["companion"] = str(duel->companion);
    p["companion_element"] = str(duel->companion_element);
    p["fx_sheet"] = str(duel->fx_sheet);
}

} // namespace

CombatEvent stage_boundary(int64_t stage, std::string_view boss_id) {
    Dict p;
    p["stage"] = stage;
    p["boss_id"] = str(boss_id);
    return make("stage_boundary", std::move(p));
}

Dict normal_action_payload(const NormalAction &action, Point hero) {
    Dict p;
    p["normal_action_uid"] = action.uid;
    p["target_uid"] = action.target_uid;
    p["combo_index"] = action.combo_index;
    p["weapon_type"] = action.contact_weapon_type.value_or(action.weapon_type);
    p["started_weapon_type"] = action.weapon_type;
    p["contact_weapon_owner"] = action.contact_weapon_owner;
    p["duration"] = action.duration;
    p["contact_ratio"] = action.contact_ratio;
    p["position"] = to_json(hero);
    return p;
}

CombatEvent normal_attack_start(const NormalAction &action, Point hero) {
    return make("normal_attack_start", normal_action_payload(action, hero));
}

CombatEvent normal_attack_contact(const NormalAction &action, Point hero) {
    return make("normal_attack_contact", normal_action_payload(action, hero));
}

CombatEvent normal_attack_end(const NormalAction &action, Point hero) {
    return make("normal_attack_end", normal_action_payload(action, hero));
}

CombatEvent normal_attack_cancel(const NormalAction &action, Point hero, std::string_view reason) {
    Dict p = normal_action_payload(action, hero);
    p["reason"] = str(reason);
    p["contact_fired"] = action.contact_fired;
    return make("normal_attack_cancel", std::move(p));
}

CombatEvent enemy_attack_start(std::string_view source_uid, double windup) {
    Dict p;
    p["source_uid"] = str(source_uid);
    p["windup"] = windup;
    return make("enemy_attack_start", std::move(p));
}

CombatEvent enemy_hit(const EnemyHit &hit) {
    Dict p;
    p["display_delay"] = hit.display_delay;
    p["amount"] = hit.amount;
    p["is_hero"] = false;
    p["is_critical"] = hit.is_critical;
    p["is_death_strike"] = hit.is_death_strike;
    p["target_uid"] = str(hit.target_uid);
    p["position"] = to_json(hit.position);
    p["element"] = str(hit.element);
    p["normal_action_uid"] = str(hit.normal_action_uid);
    p["normal_weapon_type"] = str(hit.normal_weapon_type);
    p["normal_weapon_owner"] = str(hit.normal_weapon_owner);
    p["skill_action_uid"] = str(hit.skill_action_uid);
    p["skill_id"] = str(hit.skill_id);
    return make("hit", std::move(p));
}

CombatEvent spirit_hit(const SpiritCut &cut) {
    Dict p;
    p["amount"] = cut.amount;
    p["is_hero"] = false;
    p["is_critical"] = false;
    p["target_uid"] = str(cut.target_uid);
    p["position"] = to_json(cut.position);
    p["element"] = str(cut.element);
    p["normal_action_uid"] = "";
    p["skill_action_uid"] = "";
    p["skill_id"] = "";
    p["damage_origin"] = "spirit";
    p["spirit_id"] = str(cut.spirit_id);
    p["plan_uid"] = str(cut.plan_uid);
    return make("hit", std::move(p));
}

CombatEvent spirit_proc(const SpiritCut &cut) {
    Dict p;
    p["id"] = str(cut.spirit_id);
    p["element"] = str(cut.element);
    p["role"] = str(cut.role);
    p["target_uid"] = str(cut.target_uid);
    p["amount"] = cut.amount;
    p["plan_uid"] = str(cut.plan_uid);
    return make("spirit_proc", std::move(p));
}

CombatEvent hero_hit(double amount, double absorbed, Point position, std::string_view source_uid,
                     std::string_view source_id) {
    Dict p;
    p["amount"] = amount;
    p["absorbed"] = absorbed;
    p["is_hero"] = true;
    p["is_critical"] = false;
    p["position"] = to_json(position);
    p["source_uid"] = str(source_uid);
    p["source_id"] = str(source_id);
    return make("hit", std::move(p));
}

CombatEvent enemy_miss(std::string_view target_uid, Point position) {
    Dict p;
    p["is_hero"] = false;
    p["target_uid"] = str(target_uid);
    p["position"] = to_json(position);
    return make("miss", std::move(p));
}

CombatEvent hero_miss(Point position) {
    return make("miss", hero_only(position));
}

CombatEvent enemy_death(std::string_view uid, Point position) {
    Dict p;
    p["uid"] = str(uid);
    p["position"] = to_json(position);
    p["is_hero"] = false;
    return make("death", std::move(p));
}

CombatEvent hero_death_beat(Point position, double beat) {
    Dict p = hero_only(position);
    p["uid"] = "hero";
    p["beat"] = beat;
    return make("death", std::move(p));
}

CombatEvent hero_death(Point position) {
    Dict p = hero_only(position);
    p["uid"] = "hero";
    return make("death", std::move(p));
}

CombatEvent wave_clear(int64_t stage, int64_t wave, FightMode mode) {
    Dict p;
    p["stage"] = stage;
    p["wave"] = wave;
    p["mode"] = text_of(mode);
    return make("wave_clear", std::move(p));
}

CombatEvent terminal_enter(int64_t stage, std::string_view terminal_id, std::string_view terminal_kind,
                           std::string_view name, std::string_view boss_id) {
    Dict p;
    p["stage"] = stage;
    p["terminal_id"] = str(terminal_id);
    p["terminal_kind"] = str(terminal_kind);
    p["name"] = str(name);
    p["boss_id"] = str(boss_id);
    return make("terminal_enter", std::move(p));
}

CombatEvent boss_intro(int64_t stage, std::string_view step) {
    Dict p;
    p["stage"] = stage;
    p["step"] = str(step);
    return make("boss_intro", std::move(p));
}

CombatEvent telegraph(const BossTelegraph &telegraph) {
    return make("telegraph", to_json(telegraph));
}

CombatEvent boss_skill(std::string_view pattern_id, std::string_view boss_id, std::string_view boss_uid,
                       std::string_view kind, const std::optional<DuelDress> &duel) {
    Dict p;
    p["pattern_id"] = str(pattern_id);
    p["boss_id"] = str(boss_id);
    p["boss_uid"] = str(boss_uid);
    p["kind"] = str(kind);
    dress(p, duel);
    return make("boss_skill", std::move(p));
}

CombatEvent element_shift(std::string_view element) {
    Dict p;
    p["action"] = "element_shift";
    p["element"] = str(element);
    return make("action", std::move(p));
}

CombatEvent knockback(Point position, double from_x, double to_x, std::string_view boss_uid) {
    Dict p = hero_only(position);
    p["from_x"] = from_x;
    p["to_x"] = to_x;
    p["boss_uid"] = str(boss_uid);
    return make("knockback", std::move(p));
}

CombatEvent knockback_land(Point position) {
    return make("knockback_land", hero_only(position));
}

CombatEvent knockback_end(Point position) {
    return make("knockback_end", hero_only(position));
}

CombatEvent knockback_dodge(Point position, std::string_view boss_uid, double chance) {
    Dict p = hero_only(position);
    p["boss_uid"] = str(boss_uid);
    p["chance"] = chance;
    return make("knockback_dodge", std::move(p));
}

CombatEvent boss_trait(std::string_view id, std::string_view boss_uid, std::optional<int64_t> stacks) {
    Dict p;
    p["id"] = str(id);
    p["boss_uid"] = str(boss_uid);
    if (stacks)
        p["stacks"] = *stacks;
    return make("boss_trait", std::move(p));
}

CombatEvent skill_cast(const SkillCast &cast) {
    Dict p;
    p["movement"] = str(cast.movement);
    p["shake"] = str(cast.shake);
    p["id"] = str(cast.id);
    p["skill_action_uid"] = str(cast.skill_action_uid);
    p["action"] = "cast";
    p["element"] = str(cast.element);
    p["position"] = to_json(cast.position);
    p["target_position"] = to_json(cast.target_position);
    p["target_uid"] = cast.target ? cast.target->uid : std::string();
    p["target"] = cast.target ? to_json(*cast.target) : Dict{};
    List targets;
    for (const Enemy *e : cast.targets)
        if (e)
            targets.emplace_back(to_json(*e));
    p["targets"] = std::move(targets);
    p["catalogue"] = true;
    return make("skill", std::move(p));
}

CombatEvent skill_show(std::string_view id, std::string_view skill_action_uid, std::string_view element,
                       Point hero) {
    SkillCast show;
    show.movement = "none";
    show.id = id;
    show.skill_action_uid = skill_action_uid;
    show.element = element;
    show.position = hero;
    show.target_position = hero;
    CombatEvent e = skill_cast(show);
    e.payload["presentation_only"] = true;
    return e;
}

CombatEvent skill_passive(std::string_view id, Point position, std::string_view target_uid,
                          std::string_view element) {
    Dict p;
    p["id"] = str(id);
    p["position"] = to_json(position);
    p["target_uid"] = str(target_uid);
    p["element"] = str(element);
    return make("skill_proc", std::move(p));
}

CombatEvent field_progress(int64_t kills, int64_t target, int64_t cycle, FightMode mode) {
    Dict p;
    p["kills"] = kills;
    p["target"] = target;
    p["cycle"] = cycle;
    p["mode"] = text_of(mode);
    p["authored_policy"] = true;
    return make("field_progress", std::move(p));
}

CombatEvent seal_ember_gain(int64_t amount, int64_t stage, std::string_view uid, Point position) {
    return make("seal_ember_gain", whole_gain(amount, stage, uid, position));
}

CombatEvent oath_sigil_gain(int64_t amount, int64_t stage, std::string_view uid, Point position) {
    return make("oath_sigil_gain", whole_gain(amount, stage, uid, position));
}

CombatEvent normal_xp_gain(double amount, int64_t stage, std::string_view uid, Point position) {
    return make("normal_xp_gain", kill_gain(amount, stage, uid, position));
}

CombatEvent normal_gold_gain(double amount, int64_t stage, std::string_view uid, Point position) {
    return make("normal_gold_gain", kill_gain(amount, stage, uid, position));
}

CombatEvent essence_drop(std::string_view id, int64_t amount) {
    Dict p;
    p["id"] = str(id);
    p["amount"] = amount;
    return make("essence_drop", std::move(p));
}

CombatEvent engraving_payment(int64_t chaos) {
    Dict p;
    p["chaos"] = chaos;
    return make("engraving_drop", std::move(p));
}

CombatEvent engraving_gem() {
    return make("engraving_drop", Dict{});
}

CombatEvent field_cycle_complete(int64_t stage, int64_t cycle, const CycleReward &reward,
                                 const Enemy *chest) {
    Dict r;
    r["gold"] = reward.gold;
    r["ash_iron"] = reward.ash_iron;
    r["xp"] = reward.xp;
    r["seal_ember"] = reward.seal_ember;
    r["craft_leaves"] = reward.craft_leaves;
    r["skill_card"] = str(reward.skill_card);
    r["skill_card_count"] = reward.skill_card_count;
    r["oath_sigils"] = 0;
    r["hollow_jade"] = 0;
    Dict visual;
    if (chest) {
        visual["position"] = to_json(chest->position);
        visual["uid"] = chest->uid;
    }
    Dict p;
    p["stage"] = stage;
    p["cycle"] = cycle;
    p["reward"] = std::move(r);
    p["visual"] = std::move(visual);
    return make("field_cycle_complete", std::move(p));
}

CombatEvent loot(std::string_view item_id, std::string_view rarity, std::string_view source,
                 std::string_view uid) {
    Dict p;
    p["item_id"] = str(item_id);
    p["rarity"] = str(rarity);
    p["source"] = str(source);
    p["uid"] = str(uid);
    return make("loot", std::move(p));
}

CombatEvent result(const Dict &last_result) {
    return make("result", Dict(last_result));
}

CombatEvent boss_attempt_result(std::string_view kind, const Dict &attempt) {
    Dict p;
    p["id"] = json::text(attempt, "id", "world_boss");
    p["guild"] = json::flag(attempt, "guild");
    p["attempt"] = json::text(attempt, "attempt");
    p["week"] = json::text(attempt, "week");
    p["damage"] = json::num(attempt, "damage");
    p["bars"] = json::whole(attempt, "bars");
    p["hits"] = json::whole(attempt, "hits");
    return make(kind, std::move(p));
}

} // namespace combat_events
