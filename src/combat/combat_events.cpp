#include "combat/combat_events.h"

namespace {

Dict events_hero_only(Point position) {
    Dict p;
    p["is_hero"] = true;
    p["position"] = to_json(position);
    return p;
}

template <class Amount> Dict events_kill_gain(const KillGain<Amount> &e) {
    Dict p;
    p["source"] = "normal_kill";
    p["amount"] = e.amount;
    p["stage"] = e.stage;
    p["uid"] = e.uid;
    p["position"] = to_json(e.position);
    return p;
}

} // namespace

Dict to_json(const StageBoundaryEvent &e) {
    Dict p;
    p["stage"] = e.stage;
    p["boss_id"] = e.boss_id;
    return p;
}

Dict to_json(const NormalSwing &e) {
    Dict p;
    p["normal_action_uid"] = e.normal_action_uid;
    p["target_uid"] = e.target_uid;
    p["combo_index"] = e.combo_index;
    p["weapon_type"] = e.weapon_type;
    p["started_weapon_type"] = e.started_weapon_type;
    p["contact_weapon_owner"] = e.contact_weapon_owner;
    p["duration"] = e.duration;
    p["contact_ratio"] = e.contact_ratio;
    p["position"] = to_json(e.position);
    return p;
}

Dict to_json(const NormalAttackCancelEvent &e) {
    Dict p = to_json(static_cast<const NormalSwing &>(e));
    p["reason"] = e.reason;
    p["contact_fired"] = e.contact_fired;
    return p;
}

Dict to_json(const EnemyAttackStartEvent &e) {
    Dict p;
    p["source_uid"] = e.source_uid;
    p["windup"] = e.windup;
    return p;
}

Dict to_json(const HitEvent &e) {
    Dict p;
    switch (e.origin) {
    case HitEvent::Origin::Enemy:
        p["display_delay"] = e.display_delay;
        p["amount"] = e.amount;
        p["is_hero"] = false;
        p["is_critical"] = e.is_critical;
        p["is_death_strike"] = e.is_death_strike;
        p["target_uid"] = e.target_uid;
        p["position"] = to_json(e.position);
        p["element"] = e.element;
        p["normal_action_uid"] = e.normal_action_uid;
        p["normal_weapon_type"] = e.normal_weapon_type;
        p["normal_weapon_owner"] = e.normal_weapon_owner;
        p["skill_action_uid"] = e.skill_action_uid;
        p["skill_id"] = e.skill_id;
        break;
    case HitEvent::Origin::Spirit:
        p["amount"] = e.amount;
        p["is_hero"] = false;
        p["is_critical"] = e.is_critical;
        p["target_uid"] = e.target_uid;
        p["position"] = to_json(e.position);
        p["element"] = e.element;
        p["normal_action_uid"] = e.normal_action_uid;
        p["skill_action_uid"] = e.skill_action_uid;
        p["skill_id"] = e.skill_id;
        p["damage_origin"] = "spirit";
        p["spirit_id"] = e.spirit_id;
        p["plan_uid"] = e.plan_uid;
        break;
    case HitEvent::Origin::Hero:
        p["amount"] = e.amount;
        p["absorbed"] = e.absorbed;
        p["is_hero"] = true;
        p["is_critical"] = e.is_critical;
        p["position"] = to_json(e.position);
        p["source_uid"] = e.source_uid;
        p["source_id"] = e.source_id;
        break;
    }
    return p;
}

Dict to_json(const SpiritProcEvent &e) {
    Dict p;
    p["id"] = e.id;
    p["element"] = e.element;
    p["role"] = e.role;
    p["target_uid"] = e.target_uid;
    p["amount"] = e.amount;
    p["plan_uid"] = e.plan_uid;
    if (e.duration)
        p["duration"] = *e.duration;
    return p;
}

Dict to_json(const SummonCommitEvent &e) {
    Dict p;
    p["sequence"] = e.sequence;
    p["count"] = e.count;
    return p;
}

Dict to_json(const LanternProcEvent &e) {
    Dict p;
    p["id"] = e.id;
    p["uid"] = e.uid;
    p["element"] = e.element;
    p["role"] = e.role;
    p["amount"] = e.amount;
    p["normal_action_uid"] = e.normal_action_uid;
    return p;
}

Dict to_json(const MissEvent &e) {
    if (e.is_hero)
        return events_hero_only(e.position);
    Dict p;
    p["is_hero"] = false;
    p["target_uid"] = e.target_uid;
    p["position"] = to_json(e.position);
    return p;
}

Dict to_json(const DeathEvent &e) {
    if (!e.is_hero) {
        Dict p;
        p["uid"] = e.uid;
        p["position"] = to_json(e.position);
        p["is_hero"] = false;
        return p;
    }
    Dict p = events_hero_only(e.position);
    p["uid"] = e.uid;
    if (e.beat)
        p["beat"] = *e.beat;
    return p;
}

Dict to_json(const WaveClearEvent &e) {
    Dict p;
    p["stage"] = e.stage;
    p["wave"] = e.wave;
    p["mode"] = text_of(e.mode);
    return p;
}

Dict to_json(const TerminalEnterEvent &e) {
    Dict p;
    p["stage"] = e.stage;
    p["terminal_id"] = e.terminal_id;
    p["terminal_kind"] = e.terminal_kind;
    p["name"] = e.name;
    p["boss_id"] = e.boss_id;
    return p;
}

Dict to_json(const BossIntroEvent &e) {
    Dict p;
    p["stage"] = e.stage;
    p["step"] = e.step;
    return p;
}

Dict to_json(const TelegraphEvent &e) {
    return to_json(e.telegraph);
}

Dict to_json(const BossSkillEvent &e) {
    Dict p;
    p["pattern_id"] = e.pattern_id;
    p["boss_id"] = e.boss_id;
    p["boss_uid"] = e.boss_uid;
    p["kind"] = e.kind;
    if (e.duel) {
        p["companion"] = e.duel->companion;
        p["companion_element"] = e.duel->companion_element;
        p["fx_sheet"] = e.duel->fx_sheet;
    }
    return p;
}

Dict to_json(const ActionEvent &e) {
    Dict p;
    p["action"] = e.action;
    p["element"] = e.element;
    if (!e.skill.empty())
        p["skill"] = e.skill;
    return p;
}

Dict to_json(const KnockbackEvent &e) {
    Dict p = events_hero_only(e.position);
    p["from_x"] = e.from_x;
    p["to_x"] = e.to_x;
    p["boss_uid"] = e.boss_uid;
    return p;
}

Dict to_json(const KnockbackLandEvent &e) {
    return events_hero_only(e.position);
}

Dict to_json(const KnockbackEndEvent &e) {
    return events_hero_only(e.position);
}

Dict to_json(const KnockbackDodgeEvent &e) {
    Dict p = events_hero_only(e.position);
    p["boss_uid"] = e.boss_uid;
    p["chance"] = e.chance;
    return p;
}

Dict to_json(const BossTraitEvent &e) {
    Dict p;
    p["id"] = e.id;
    p["boss_uid"] = e.boss_uid;
    if (e.stacks)
        p["stacks"] = *e.stacks;
    return p;
}

Dict to_json(const SkillEvent &e) {
    Dict p;
    p["movement"] = e.movement;
    p["shake"] = e.shake;
    p["id"] = e.id;
    p["skill_action_uid"] = e.skill_action_uid;
    p["action"] = "cast";
    p["element"] = e.element;
    p["position"] = to_json(e.position);
    p["target_position"] = to_json(e.target_position);
    p["target_uid"] = e.target_uid;
    p["target"] = e.target ? to_json(*e.target) : Dict{};
    List targets;
    for (const Enemy &t : e.targets)
        targets.emplace_back(to_json(t));
    p["targets"] = std::move(targets);
    p["catalogue"] = e.catalogue;
    if (e.presentation_only)
        p["presentation_only"] = true;
    return p;
}

Dict to_json(const SkillProcEvent &e) {
    Dict p;
    p["id"] = e.id;
    p["position"] = to_json(e.position);
    p["target_uid"] = e.target_uid;
    p["element"] = e.element;
    if (e.phase.empty())
        return p;
    p["phase"] = e.phase;
    p["skill_action_uid"] = e.skill_action_uid;
    p["passive"] = e.passive;
    List reached;
    for (const SkillProcEvent::Reached &r : e.eligible_targets)
        reached.emplace_back(Dict{{"uid", r.uid}, {"position", to_json(r.position)}});
    p["eligible_targets"] = std::move(reached);
    if (e.center)
        p["center"] = to_json(*e.center);
    p["pulse"] = e.pulse;
    return p;
}

Dict to_json(const FieldProgressEvent &e) {
    Dict p;
    p["kills"] = e.kills;
    p["target"] = e.target;
    p["cycle"] = e.cycle;
    p["mode"] = text_of(e.mode);
    p["authored_policy"] = true;
    return p;
}

Dict to_json(const KillGain<int64_t> &e) {
    return events_kill_gain(e);
}

Dict to_json(const KillGain<double> &e) {
    return events_kill_gain(e);
}

Dict to_json(const EssenceDropEvent &e) {
    Dict p;
    p["id"] = e.id;
    p["amount"] = e.amount;
    return p;
}

Dict to_json(const EngravingDropEvent &e) {
    Dict p;
    if (e.chaos)
        p["chaos"] = *e.chaos;
    return p;
}

Dict to_json(const FieldCycleCompleteEvent &e) {
    Dict p;
    p["stage"] = e.stage;
    p["cycle"] = e.cycle;
    p["reward"] = e.reward;
    p["visual"] = e.visual ? to_json(*e.visual) : Dict{};
    return p;
}

Dict to_json(const LootEvent &e) {
    Dict p;
    p["item_id"] = e.item_id;
    p["rarity"] = e.rarity;
    p["source"] = e.source;
    p["uid"] = e.uid;
    return p;
}

Dict to_json(const StageResultEvent &e) {
    return e.record;
}

Dict to_json(const BossAttempt &e) {
    Dict p;
    p["id"] = e.id;
    p["guild"] = e.guild;
    p["attempt"] = e.attempt;
    p["week"] = e.week;
    p["damage"] = e.damage;
    p["bars"] = e.bars;
    p["hits"] = e.hits;
    return p;
}

Dict to_json(const DungeonStartEvent &e) {
    return Dict{{"id", e.id}};
}

Dict to_json(const DungeonResultEvent &e) {
    Dict p;
    p["id"] = e.id;
    p["success"] = e.success;
    p["reward"] = e.reward;
    if (e.fraction)
        p["reward"].as_object()["fraction"] = *e.fraction;
    if (e.message)
        p["message"] = *e.message;
    if (!e.saved)
        p["saved"] = false;
    return p;
}

Dict to_json(const RiftLineEvent &e) {
    Dict p;
    p["lines"] = e.lines;
    return p;
}

Dict to_json(const DungeonDropEvent &e) {
    Dict p;
    p["id"] = e.id;
    p["mantle"] = e.mantle;
    p["grade"] = e.grade;
    return p;
}

Dict to_json(const ArenaResultEvent &e) {
    Dict p;
    p["success"] = e.success;
    return p;
}

Dict to_json(const AdvanceStartEvent &e) {
    return Dict{{"cid", e.cid}};
}

Dict to_json(const AdvanceResultEvent &e) {
    Dict p;
    p["success"] = e.success;
    p["rewards"] = e.rewards;
    p["name"] = e.name;
    p["message"] = e.message;
    return p;
}

Dict to_json(const TrialResultEvent &e) {
    Dict p;
    p["success"] = e.success;
    p["message"] = e.message;
    p["rank"] = e.rank;
    p["cause"] = e.cause;
    return p;
}

Dict to_json(const TrialStartEvent &e) {
    return Dict{{"rank", e.rank}, {"boss", e.boss}, {"kind", e.kind}};
}

Dict to_json(const TrialFinaleEvent &e) {
    return Dict{{"boss", e.boss}, {"boss_id", e.boss_id}};
}

Dict to_json(const FamiliarStrikeEvent &e) {
    Dict p;
    p["hits"] = e.hits;
    p["element"] = e.element;
    p["damage"] = e.damage;
    p["combo"] = e.combo;
    List points;
    for (const FamiliarStrikeEvent::Struck &point : e.points)
        points.push_back(Dict{{"uid", point.uid}, {"position", to_json(point.position)}});
    p["points"] = std::move(points);
    return p;
}

Dict to_json(const BeastSkillEvent &e) {
    Dict p{{"index", e.index}, {"effect", e.effect}, {"value", e.value}};
    if (!e.target_uid.empty())
        p["target_uid"] = e.target_uid;
    return p;
}

Dict to_json(const AdventureResultEvent &e) {
    Dict p;
    p["run_id"] = e.run_id;
    p["outcome"] = e.outcome;
    p["reason"] = e.reason;
    return p;
}

Dict to_json(const BrandProcEvent &e) {
    Dict p;
    p["brand"] = e.brand;
    p["target_uid"] = e.target_uid;
    p["position"] = to_json(e.position);
    return p;
}

std::string_view kind_of(const CombatEvent &e) {
    return std::visit([](const auto &event) { return std::decay_t<decltype(event)>::KIND; }, e);
}

Dict to_json(const CombatEvent &e) {
    return std::visit([](const auto &event) { return to_json(event); }, e);
}

namespace combat_events {
namespace {

std::string str(std::string_view s) {
    return std::string(s);
}

template <class Gain, class Amount>
CombatEvent events_gain(Amount amount, int64_t stage, std::string_view uid, Point position) {
    Gain g;
    g.amount = amount;
    g.stage = stage;
    g.uid = str(uid);
    g.position = position;
    return g;
}

template <class Swing> Swing events_swing(const NormalAction &action, Point hero) {
    Swing s;
    static_cast<NormalSwing &>(s) = normal_swing(action, hero);
    return s;
}

} // namespace

CombatEvent stage_boundary(int64_t stage, std::string_view boss_id) {
    return StageBoundaryEvent{.stage = stage, .boss_id = str(boss_id)};
}

NormalSwing normal_swing(const NormalAction &action, Point hero) {
    NormalSwing s;
    s.normal_action_uid = action.uid;
    s.target_uid = action.target_uid;
    s.combo_index = action.combo_index;
    s.weapon_type = action.contact_weapon_type.value_or(action.weapon_type);
    s.started_weapon_type = action.weapon_type;
    s.contact_weapon_owner = action.contact_weapon_owner;
    s.duration = action.duration;
    s.contact_ratio = action.contact_ratio;
    s.position = hero;
    return s;
}

Dict normal_action_payload(const NormalAction &action, Point hero) {
    return to_json(normal_swing(action, hero));
}

CombatEvent normal_attack_start(const NormalAction &action, Point hero) {
    return events_swing<NormalAttackStartEvent>(action, hero);
}

CombatEvent normal_attack_contact(const NormalAction &action, Point hero) {
    return events_swing<NormalAttackContactEvent>(action, hero);
}

CombatEvent normal_attack_end(const NormalAction &action, Point hero) {
    return events_swing<NormalAttackEndEvent>(action, hero);
}

CombatEvent normal_attack_cancel(const NormalAction &action, Point hero, std::string_view reason) {
    auto e = events_swing<NormalAttackCancelEvent>(action, hero);
    e.reason = str(reason);
    e.contact_fired = action.contact_fired;
    return e;
}

CombatEvent enemy_attack_start(std::string_view source_uid, double windup) {
    return EnemyAttackStartEvent{.source_uid = str(source_uid), .windup = windup};
}

CombatEvent enemy_hit(const EnemyHit &hit) {
    HitEvent e;
    e.display_delay = hit.display_delay;
    e.amount = hit.amount;
    e.is_critical = hit.is_critical;
    e.is_death_strike = hit.is_death_strike;
    e.target_uid = str(hit.target_uid);
    e.position = hit.position;
    e.element = str(hit.element);
    e.normal_action_uid = str(hit.normal_action_uid);
    e.normal_weapon_type = str(hit.normal_weapon_type);
    e.normal_weapon_owner = str(hit.normal_weapon_owner);
    e.skill_action_uid = str(hit.skill_action_uid);
    e.skill_id = str(hit.skill_id);
    return e;
}

CombatEvent spirit_hit(const SpiritCut &cut) {
    HitEvent e;
    e.origin = HitEvent::Origin::Spirit;
    e.amount = cut.amount;
    e.target_uid = str(cut.target_uid);
    e.position = cut.position;
    e.element = str(cut.element);
    e.spirit_id = str(cut.spirit_id);
    e.plan_uid = str(cut.plan_uid);
    return e;
}

CombatEvent spirit_proc(const SpiritCut &cut) {
    SpiritProcEvent e;
    e.id = str(cut.spirit_id);
    e.element = str(cut.element);
    e.role = str(cut.role);
    e.target_uid = str(cut.target_uid);
    e.amount = cut.amount;
    e.plan_uid = str(cut.plan_uid);
    return e;
}

CombatEvent summon_commit(int64_t sequence, int64_t count) {
    SummonCommitEvent e;
    e.sequence = sequence;
    e.count = count;
    return e;
}

CombatEvent lantern_proc(std::string_view id, std::string_view uid, std::string_view element, double amount,
                         std::string_view normal_action_uid) {
    LanternProcEvent e;
    e.id = str(id);
    e.uid = str(uid);
    e.element = str(element);
    e.role = "support";
    e.amount = amount;
    e.normal_action_uid = str(normal_action_uid);
    return e;
}

CombatEvent hero_hit(double amount, double absorbed, Point position, std::string_view source_uid,
                     std::string_view source_id) {
    HitEvent e;
    e.origin = HitEvent::Origin::Hero;
    e.amount = amount;
    e.absorbed = absorbed;
    e.position = position;
    e.source_uid = str(source_uid);
    e.source_id = str(source_id);
    return e;
}

CombatEvent enemy_miss(std::string_view target_uid, Point position) {
    return MissEvent{.is_hero = false, .target_uid = str(target_uid), .position = position};
}

CombatEvent familiar_strike(int64_t hits, std::string_view element, double damage, bool combo,
                            std::vector<FamiliarStrikeEvent::Struck> points) {
    return FamiliarStrikeEvent{
        .hits = hits, .element = str(element), .damage = damage, .combo = combo, .points = std::move(points)};
}

CombatEvent brand_proc(std::string_view brand, std::string_view target_uid, Point position) {
    return BrandProcEvent{.brand = str(brand), .target_uid = str(target_uid), .position = position};
}

CombatEvent beast_skill(int64_t index, std::string_view effect, double value, std::string_view target_uid) {
    return BeastSkillEvent{
        .index = index, .effect = str(effect), .value = value, .target_uid = str(target_uid)};
}

CombatEvent hero_miss(Point position) {
    return MissEvent{.is_hero = true, .target_uid = {}, .position = position};
}

CombatEvent enemy_death(std::string_view uid, Point position) {
    return DeathEvent{.is_hero = false, .uid = str(uid), .position = position, .beat = std::nullopt};
}

CombatEvent hero_death_beat(Point position, double beat) {
    return DeathEvent{.is_hero = true, .uid = "hero", .position = position, .beat = beat};
}

CombatEvent hero_death(Point position) {
    return DeathEvent{.is_hero = true, .uid = "hero", .position = position, .beat = std::nullopt};
}

CombatEvent wave_clear(int64_t stage, int64_t wave, FightMode mode) {
    return WaveClearEvent{.stage = stage, .wave = wave, .mode = mode};
}

CombatEvent terminal_enter(int64_t stage, std::string_view terminal_id, std::string_view terminal_kind,
                           std::string_view name, std::string_view boss_id) {
    return TerminalEnterEvent{.stage = stage,
                              .terminal_id = str(terminal_id),
                              .terminal_kind = str(terminal_kind),
                              .name = str(name),
                              .boss_id = str(boss_id)};
}

CombatEvent boss_intro(int64_t stage, std::string_view step) {
    return BossIntroEvent{.stage = stage, .step = str(step)};
}

CombatEvent telegraph(const BossTelegraph &telegraph) {
    return TelegraphEvent{telegraph};
}

CombatEvent boss_skill(std::string_view pattern_id, std::string_view boss_id, std::string_view boss_uid,
                       std::string_view kind, const std::optional<DuelDress> &duel) {
    BossSkillEvent e;
    e.pattern_id = str(pattern_id);
    e.boss_id = str(boss_id);
    e.boss_uid = str(boss_uid);
    e.kind = str(kind);
    if (duel)
        e.duel = BossDuelDress{str(duel->companion), str(duel->companion_element), str(duel->fx_sheet)};
    return e;
}

CombatEvent element_shift(std::string_view element) {
    return ActionEvent{.action = "element_shift", .element = str(element)};
}

CombatEvent knockback(Point position, double from_x, double to_x, std::string_view boss_uid) {
    return KnockbackEvent{.position = position, .from_x = from_x, .to_x = to_x, .boss_uid = str(boss_uid)};
}

CombatEvent knockback_land(Point position) {
    return KnockbackLandEvent{position};
}

CombatEvent knockback_end(Point position) {
    return KnockbackEndEvent{position};
}

CombatEvent knockback_dodge(Point position, std::string_view boss_uid, double chance) {
    return KnockbackDodgeEvent{.position = position, .boss_uid = str(boss_uid), .chance = chance};
}

CombatEvent boss_trait(std::string_view id, std::string_view boss_uid, std::optional<int64_t> stacks) {
    return BossTraitEvent{.id = str(id), .boss_uid = str(boss_uid), .stacks = stacks};
}

CombatEvent skill_cast(const SkillCast &cast) {
    SkillEvent e;
    e.movement = str(cast.movement);
    e.shake = str(cast.shake);
    e.id = str(cast.id);
    e.skill_action_uid = str(cast.skill_action_uid);
    e.element = str(cast.element);
    e.position = cast.position;
    e.target_position = cast.target_position;
    if (cast.target) {
        e.target_uid = cast.target->uid;
        e.target = *cast.target;
    }
    e.targets.reserve(cast.targets.size());
    for (const Enemy *t : cast.targets)
        if (t)
            e.targets.push_back(*t);
    return e;
}

CombatEvent skill_show(std::string_view id, std::string_view skill_action_uid, std::string_view element,
                       Point hero) {
    SkillEvent e;
    e.movement = "none";
    e.id = str(id);
    e.skill_action_uid = str(skill_action_uid);
    e.element = str(element);
    e.position = hero;
    e.target_position = hero;
    e.presentation_only = true;
    return e;
}

CombatEvent skill_passive(std::string_view id, Point position, std::string_view target_uid,
                          std::string_view element) {
    SkillProcEvent e;
    e.id = str(id);
    e.position = position;
    e.target_uid = str(target_uid);
    e.element = str(element);
    return e;
}

CombatEvent field_progress(int64_t kills, int64_t target, int64_t cycle, FightMode mode) {
    return FieldProgressEvent{.kills = kills, .target = target, .cycle = cycle, .mode = mode};
}

CombatEvent field_progress(const Dict &snapshot) {
    return field_progress(json::whole(snapshot, "kills"), json::whole(snapshot, "target"),
                          json::whole(snapshot, "cycle"), mode_from(json::text(snapshot, "mode")));
}

CombatEvent seal_ember_gain(int64_t amount, int64_t stage, std::string_view uid, Point position) {
    return events_gain<SealEmberGainEvent>(amount, stage, uid, position);
}

CombatEvent oath_sigil_gain(int64_t amount, int64_t stage, std::string_view uid, Point position) {
    return events_gain<OathSigilGainEvent>(amount, stage, uid, position);
}

CombatEvent normal_xp_gain(double amount, int64_t stage, std::string_view uid, Point position) {
    return events_gain<NormalXpGainEvent>(amount, stage, uid, position);
}

CombatEvent normal_gold_gain(double amount, int64_t stage, std::string_view uid, Point position) {
    return events_gain<NormalGoldGainEvent>(amount, stage, uid, position);
}

CombatEvent essence_drop(std::string_view id, int64_t amount) {
    return EssenceDropEvent{.id = str(id), .amount = amount};
}

CombatEvent engraving_payment(int64_t chaos) {
    return EngravingDropEvent{chaos};
}

CombatEvent engraving_gem() {
    return EngravingDropEvent{};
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
    std::optional<FieldRewardVisual> visual;
    if (chest)
        visual = FieldRewardVisual{chest->position, chest->uid};
    return field_cycle_complete(stage, cycle, std::move(r), std::move(visual));
}

CombatEvent field_cycle_complete(int64_t stage, int64_t cycle, Dict reward,
                                 std::optional<FieldRewardVisual> visual) {
    return FieldCycleCompleteEvent{
        .stage = stage, .cycle = cycle, .reward = std::move(reward), .visual = std::move(visual)};
}

CombatEvent loot(std::string_view item_id, std::string_view rarity, std::string_view source,
                 std::string_view uid) {
    return LootEvent{.item_id = str(item_id), .rarity = str(rarity), .source = str(source), .uid = str(uid)};
}

CombatEvent result(const Dict &last_result) {
    StageResultEvent e;
    e.record = last_result;
    e.success = json::flag(last_result, "success");
    e.failed = !json::flag(last_result, "success", true);
    e.boss = json::flag(last_result, "boss");
    e.failure_cause = json::text(last_result, "failure_cause");
    if (last_result.contains("stage"))
        e.stage = json::whole(last_result, "stage");
    e.gold = json::num(last_result, "gold");
    e.xp = json::num(last_result, "xp");
    return e;
}

CombatEvent boss_attempt_result(std::string_view kind, const Dict &attempt) {
    BossAttempt a;
    a.id = json::text(attempt, "id", "world_boss");
    a.guild = json::flag(attempt, "guild");
    a.attempt = json::text(attempt, "attempt");
    a.week = json::text(attempt, "week");
    a.damage = json::num(attempt, "damage");
    a.bars = json::whole(attempt, "bars");
    a.hits = json::whole(attempt, "hits");
    if (kind == GuildBossResultEvent::KIND)
        return GuildBossResultEvent{a};
    return WorldBossResultEvent{a};
}

} // namespace combat_events
