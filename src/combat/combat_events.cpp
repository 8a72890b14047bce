/*
 * Stands between the fight and whoever reads its events. The builders in `combat_events` pack
 * loose values, actions and casts into typed events, copying the text and enemies they are given,
 * so that an event stays a snapshot of its moment. The `to_json` overloads turn a typed event into
 * a record with fixed key names, and the pair taking a CombatEvent finds the kind or the overload
 * for whichever event the variant holds. Optional parts mostly show as a key being absent, so a
 * reader has to test for the key. Nothing here keeps state between calls.
 */
#include "combat/combat_events.h"

#include "combat/record_fields.h"

namespace {

// One table serves both directions: `to_json` writes an attempt through it and
// `boss_attempt_result` reads one back through it. A field added here is therefore written and
// read under the same key, and a renamed key no longer matches records written before.
constexpr RecordFields BOSS_ATTEMPT_FIELDS{record_fields::field("id", &BossAttempt::id),
                                           record_fields::field("guild", &BossAttempt::guild),
                                           record_fields::field("attempt", &BossAttempt::attempt),
                                           record_fields::field("week", &BossAttempt::week),
                                           record_fields::field("damage", &BossAttempt::damage),
                                           record_fields::field("bars", &BossAttempt::bars),
                                           record_fields::field("hits", &BossAttempt::hits)};

// A hero-side event stands where the hero is.
Dict events_hero_only(Point position) {
    return Dict{{"is_hero", true}, {"position", to_json(position)}};
}

// Shared by whole and fractional gains. The amount keeps its own type in the record: seal embers
// and oath sigils go out as integers, experience and gold as doubles.
template <class Amount> Dict events_kill_gain(const KillGain<Amount> &e) {
    return Dict{{"source", "normal_kill"},
                {"amount", e.amount},
                {"stage", e.stage},
                {"uid", e.uid},
                {"position", to_json(e.position)}};
}

} // namespace

Dict to_json(const StageBoundaryEvent &e) {
    return Dict{{"stage", e.stage}, {"boss_id", e.boss_id}};
}

Dict to_json(const NormalSwing &e) {
    return Dict{{"normal_action_uid", e.normal_action_uid},
                {"target_uid", e.target_uid},
                {"combo_index", e.combo_index},
                {"weapon_type", e.weapon_type},
                {"started_weapon_type", e.started_weapon_type},
                {"contact_weapon_owner", e.contact_weapon_owner},
                {"duration", e.duration},
                {"contact_ratio", e.contact_ratio},
                {"position", to_json(e.position)}};
}

Dict to_json(const NormalAttackCancelEvent &e) {
    // The cast picks the overload of the base. Without it the call would choose this same function
    // again, as the closer match, and recurse without end.
    Dict p = to_json(static_cast<const NormalSwing &>(e));
    p["reason"] = e.reason;
    p["contact_fired"] = e.contact_fired;
    return p;
}

Dict to_json(const EnemyAttackStartEvent &e) {
    return Dict{{"source_uid", e.source_uid}, {"windup", e.windup}};
}

Dict to_json(const HitEvent &e) {
    // The origin decides which keys exist, not just their values: a hit on the hero has `absorbed`
    // and a source, the other two have a target. There is no default case, so a compiler can warn
    // when a new origin is left out; the empty record after the switch covers a value outside the
    // three.
    switch (e.origin) {
    case HitEvent::Origin::Enemy:
        return Dict{{"display_delay", e.display_delay},
                    {"amount", e.amount},
                    {"is_hero", false},
                    {"is_critical", e.is_critical},
                    {"is_death_strike", e.is_death_strike},
                    {"target_uid", e.target_uid},
                    {"position", to_json(e.position)},
                    {"element", e.element},
                    {"normal_action_uid", e.normal_action_uid},
                    {"normal_weapon_type", e.normal_weapon_type},
                    {"normal_weapon_owner", e.normal_weapon_owner},
                    {"skill_action_uid", e.skill_action_uid},
                    {"skill_id", e.skill_id}};
    // Close to the enemy record, but without the display delay, the death strike and the weapon
    // keys, and with the spirit's origin, id and plan added. `spirit_hit` does not set the
    // critical flag, the action uids or the skill id, so those keys carry the event's defaults.
    case HitEvent::Origin::Spirit:
        return Dict{{"amount", e.amount},
                    {"is_hero", false},
                    {"is_critical", e.is_critical},
                    {"target_uid", e.target_uid},
                    {"position", to_json(e.position)},
                    {"element", e.element},
                    {"normal_action_uid", e.normal_action_uid},
                    {"skill_action_uid", e.skill_action_uid},
                    {"skill_id", e.skill_id},
                    {"damage_origin", "spirit"},
                    {"spirit_id", e.spirit_id},
                    {"plan_uid", e.plan_uid}};
    case HitEvent::Origin::Hero:
        return Dict{
            {"amount", e.amount},           {"absorbed", e.absorbed},          {"is_hero", true},
            {"is_critical", e.is_critical}, {"position", to_json(e.position)}, {"source_uid", e.source_uid},
            {"source_id", e.source_id}};
    }
    return Dict{};
}

Dict to_json(const SpiritProcEvent &e) {
    Dict p{{"id", e.id},         {"element", e.element},  {"role", e.role}, {"target_uid", e.target_uid},
           {"amount", e.amount}, {"plan_uid", e.plan_uid}};
    // Without a duration the key is absent rather than zero, so a reader can tell "no duration"
    // from a duration of 0.
    if (e.duration)
        p["duration"] = *e.duration;
    return p;
}

Dict to_json(const SummonCommitEvent &e) {
    return Dict{{"sequence", e.sequence}, {"count", e.count}};
}

Dict to_json(const LanternProcEvent &e) {
    return Dict{{"id", e.id},     {"uid", e.uid},       {"element", e.element},
                {"role", e.role}, {"amount", e.amount}, {"normal_action_uid", e.normal_action_uid}};
}

Dict to_json(const MissEvent &e) {
    // A miss on the hero carries no `target_uid`, even if the event had one set.
    if (e.is_hero)
        return events_hero_only(e.position);
    return Dict{{"is_hero", false}, {"target_uid", e.target_uid}, {"position", to_json(e.position)}};
}

Dict to_json(const DeathEvent &e) {
    if (!e.is_hero)
        return Dict{{"uid", e.uid}, {"position", to_json(e.position)}, {"is_hero", false}};
    Dict p = events_hero_only(e.position);
    p["uid"] = e.uid;
    // The beat is what separates the two hero deaths: `hero_death_beat` sets it and `hero_death`
    // does not, while uid and position have the same form in both. On an enemy's death a beat
    // would not be written at all, since that branch has already returned.
    if (e.beat)
        p["beat"] = *e.beat;
    return p;
}

Dict to_json(const WaveClearEvent &e) {
    return Dict{{"stage", e.stage}, {"wave", e.wave}, {"mode", text_of(e.mode)}};
}

Dict to_json(const TerminalEnterEvent &e) {
    return Dict{{"stage", e.stage},
                {"terminal_id", e.terminal_id},
                {"terminal_kind", e.terminal_kind},
                {"name", e.name},
                {"boss_id", e.boss_id}};
}

Dict to_json(const BossIntroEvent &e) {
    return Dict{{"stage", e.stage}, {"step", e.step}};
}

Dict to_json(const TelegraphEvent &e) {
    // The telegraph's own record is the whole payload; it is not nested under a key.
    return to_json(e.telegraph);
}

Dict to_json(const BossSkillEvent &e) {
    Dict p{{"pattern_id", e.pattern_id}, {"boss_id", e.boss_id}, {"boss_uid", e.boss_uid}, {"kind", e.kind}};
    // The three dress keys come together or not at all, so finding one of them is enough to know
    // that the others are there.
    if (e.duel) {
        p["companion"] = e.duel->companion;
        p["companion_element"] = e.duel->companion_element;
        p["fx_sheet"] = e.duel->fx_sheet;
    }
    return p;
}

Dict to_json(const ActionEvent &e) {
    Dict p{{"action", e.action}, {"element", e.element}};
    // An empty skill leaves the key out, so readers should not expect `skill` on each action.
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
    Dict p{{"id", e.id}, {"boss_uid", e.boss_uid}};
    // The test asks whether a count was given, not whether it is above zero: a trait at 0 stacks
    // still writes `stacks`, while one without a count has no such key.
    if (e.stacks)
        p["stacks"] = *e.stacks;
    return p;
}

// Writes full enemy records, both for the main target and for the list, from the copies the event
// holds. Without a main target `target` is an empty record, not a missing key. `action` is "cast"
// even for an event that is only shown, so a reader that must tell them apart has to look at
// `presentation_only`.
Dict to_json(const SkillEvent &e) {
    List targets;
    for (const Enemy &t : e.targets)
        targets.emplace_back(to_json(t));
    Dict p{{"movement", e.movement},
           {"shake", e.shake},
           {"id", e.id},
           {"skill_action_uid", e.skill_action_uid},
           {"action", "cast"},
           {"element", e.element},
           {"position", to_json(e.position)},
           {"target_position", to_json(e.target_position)},
           {"target_uid", e.target_uid},
           {"target", e.target ? to_json(*e.target) : Dict{}}};
    p["targets"] = std::move(targets);
    p["catalogue"] = e.catalogue;
    // Written only when true, so a missing key means a real cast. `arena_by` below follows the
    // same pattern and is absent when empty.
    if (e.presentation_only)
        p["presentation_only"] = true;
    if (!e.arena_by.empty())
        p["arena_by"] = e.arena_by;
    return p;
}

Dict to_json(const SkillProcEvent &e) {
    Dict p{{"id", e.id},
           {"position", to_json(e.position)},
           {"target_uid", e.target_uid},
           {"element", e.element}};
    // An event without a phase ends here with four keys, the short form that `skill_passive` is
    // built for. The keys below belong to phased events, so a reader should check `phase` before
    // it asks for them.
    if (e.phase.empty())
        return p;
    p["phase"] = e.phase;
    p["skill_action_uid"] = e.skill_action_uid;
    p["passive"] = e.passive;
    List reached;
    for (const SkillProcEvent::Reached &r : e.eligible_targets)
        reached.emplace_back(Dict{{"uid", r.uid}, {"position", to_json(r.position)}});
    p["eligible_targets"] = std::move(reached);
    // `center` is optional even in a phased event, whereas `pulse` is written for each of them, 0
    // included.
    if (e.center)
        p["center"] = to_json(*e.center);
    p["pulse"] = e.pulse;
    return p;
}

// `authored_policy` is a constant of the record and has no field in the event, so it cannot be
// switched off from a builder.
Dict to_json(const FieldProgressEvent &e) {
    return Dict{{"kills", e.kills},
                {"target", e.target},
                {"cycle", e.cycle},
                {"mode", text_of(e.mode)},
                {"authored_policy", true}};
}

Dict to_json(const KillGain<int64_t> &e) {
    return events_kill_gain(e);
}

Dict to_json(const KillGain<double> &e) {
    return events_kill_gain(e);
}

Dict to_json(const EssenceDropEvent &e) {
    return Dict{{"id", e.id}, {"amount", e.amount}};
}

Dict to_json(const EngravingDropEvent &e) {
    Dict p;
    // An empty record is a valid drop: it is what `engraving_gem` produces. `engraving_payment`
    // sets the amount, and it is written even when it is 0, so the presence of the key tells the
    // two apart.
    if (e.chaos)
        p["chaos"] = *e.chaos;
    return p;
}

// Unlike most optional parts, a missing visual is written as an empty record under `visual`, so
// the key itself can be relied on.
Dict to_json(const FieldCycleCompleteEvent &e) {
    return Dict{{"stage", e.stage},
                {"cycle", e.cycle},
                {"reward", e.reward},
                {"visual", e.visual ? to_json(*e.visual) : Dict{}}};
}

Dict to_json(const LootEvent &e) {
    return Dict{{"item_id", e.item_id}, {"rarity", e.rarity}, {"source", e.source}, {"uid", e.uid}};
}

// Hands back the record that `result` stored. The typed fields beside it are not written, so
// changing one of them on the event does not change what readers of the record see.
Dict to_json(const StageResultEvent &e) {
    return e.record;
}

Dict to_json(const BossAttempt &e) {
    Dict p;
    BOSS_ATTEMPT_FIELDS.write(p, e);
    return p;
}

Dict to_json(const DungeonStartEvent &e) {
    return Dict{{"id", e.id}};
}

Dict to_json(const DungeonResultEvent &e) {
    Dict p{{"id", e.id}, {"success", e.success}, {"reward", e.reward}};
    // The fraction goes inside the reward record, not beside it. `p` already holds a copy of the
    // reward, so the event stays as it was, but `reward` has to be set before this step.
    if (e.fraction)
        p["reward"].as_object()["fraction"] = *e.fraction;
    if (e.message)
        p["message"] = *e.message;
    // Appears only as false; a record without the key stands for a result that was saved.
    if (!e.saved)
        p["saved"] = false;
    return p;
}

Dict to_json(const RiftLineEvent &e) {
    return Dict{{"lines", e.lines}};
}

Dict to_json(const DungeonDropEvent &e) {
    return Dict{{"id", e.id}, {"mantle", e.mantle}, {"grade", e.grade}};
}

Dict to_json(const ArenaStartEvent &e) {
    return Dict{{"them", e.them}};
}

// Starts from the whole result and then sets `success`, so the event's own flag replaces a
// `success` already in the result.
Dict to_json(const ArenaResultEvent &e) {
    Dict p = e.result;
    p["success"] = e.success;
    return p;
}

Dict to_json(const AdvanceStartEvent &e) {
    return Dict{{"cid", e.cid}};
}

Dict to_json(const AdvanceResultEvent &e) {
    return Dict{{"success", e.success}, {"rewards", e.rewards}, {"name", e.name}, {"message", e.message}};
}

Dict to_json(const TrialResultEvent &e) {
    return Dict{{"success", e.success}, {"message", e.message}, {"rank", e.rank}, {"cause", e.cause}};
}

Dict to_json(const TrialStartEvent &e) {
    return Dict{{"rank", e.rank}, {"boss", e.boss}, {"kind", e.kind}};
}

Dict to_json(const TrialFinaleEvent &e) {
    return Dict{{"boss", e.boss}, {"boss_id", e.boss_id}};
}

// `hits` is written as the builder got it and is not counted from `points`, so the two may differ.
Dict to_json(const FamiliarStrikeEvent &e) {
    List points;
    for (const FamiliarStrikeEvent::Struck &point : e.points)
        points.push_back(Dict{{"uid", point.uid}, {"position", to_json(point.position)}});
    Dict p{{"hits", e.hits}, {"element", e.element}, {"damage", e.damage}, {"combo", e.combo}};
    p["points"] = std::move(points);
    return p;
}

Dict to_json(const BeastSkillEvent &e) {
    Dict p{{"index", e.index}, {"effect", e.effect}, {"value", e.value}};
    // An effect without a target leaves the key out instead of writing an empty uid.
    if (!e.target_uid.empty())
        p["target_uid"] = e.target_uid;
    return p;
}

Dict to_json(const AdventureResultEvent &e) {
    return Dict{{"run_id", e.run_id}, {"outcome", e.outcome}, {"reason", e.reason}};
}

Dict to_json(const BrandProcEvent &e) {
    return Dict{{"brand", e.brand}, {"target_uid", e.target_uid}, {"position", to_json(e.position)}};
}

// The visitor reads the constant of the type actually held, with const and reference stripped
// first. A type added to the variant therefore needs a KIND of its own, or this no longer
// compiles.
std::string_view kind_of(const CombatEvent &e) {
    return std::visit([](const auto &event) { return std::decay_t<decltype(event)>::KIND; }, e);
}

// The overload is chosen at compile time for each type in the variant. A type derived from another
// event's is written by the base's overload unless it has a closer one, as the cancel event has. A
// derived type that gains a field thus needs its own overload, or the field is silently left out
// of the record.
Dict to_json(const CombatEvent &e) {
    return std::visit([](const auto &event) { return to_json(event); }, e);
}

namespace combat_events {
namespace {

// Copies the text, so that an event does not depend on the buffer its caller's view looks into.
std::string str(std::string_view s) {
    return std::string(s);
}

// The caller names the event type and the amount's type is deduced. The fields are assigned one at
// a time because they belong to a base, and designated initialisers cannot name the members of a
// base.
template <class Gain, class Amount>
CombatEvent events_gain(Amount amount, int64_t stage, std::string_view uid, Point position) {
    Gain g;
    g.amount = amount;
    g.stage = stage;
    g.uid = str(uid);
    g.position = position;
    return g;
}

// Assigns only the shared swing part of the new event. What a derived event adds keeps its default
// until the caller fills it, as `normal_attack_cancel` does with its reason and contact flag.
template <class Swing> Swing events_swing(const NormalAction &action, Point hero) {
    Swing s;
    static_cast<NormalSwing &>(s) = normal_swing(action, hero);
    return s;
}

// Copies the enemies themselves, not pointers to them, so later damage or the removal of an enemy
// does not alter an event that is already built.
SkillEvent events_skill(const SkillCast &cast) {
    SkillEvent e;
    e.movement = str(cast.movement);
    e.shake = str(cast.shake);
    e.id = str(cast.id);
    e.skill_action_uid = str(cast.skill_action_uid);
    e.element = str(cast.element);
    e.position = cast.position;
    e.target_position = cast.target_position;
    // The uid and the copy are set together, so a cast without a target leaves both at their
    // defaults.
    if (cast.target) {
        e.target_uid = cast.target->uid;
        e.target = *cast.target;
    }
    // Null entries are skipped: a cast listing three pointers, one of them null, gives two targets
    // in their original order.
    e.targets.reserve(cast.targets.size());
    for (const Enemy *t : cast.targets)
        if (t)
            e.targets.push_back(*t);
    return e;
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
    // The weapon may differ between the start of a swing and its contact. A swing begun with one
    // type and landed with another reports the second here and the first as `started_weapon_type`;
    // until a contact type is set, both are the starting type.
    s.weapon_type = action.contact_weapon_type.value_or(action.weapon_type);
    s.started_weapon_type = action.weapon_type;
    s.contact_weapon_owner = action.contact_weapon_owner;
    s.duration = action.duration;
    s.contact_ratio = action.contact_ratio;
    s.position = hero;
    return s;
}

// The same record as the swing events write, for a caller that needs the payload without an event
// around it.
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

// Reads the action as it stands, contact flag included, so this has to run before the caller
// clears or reuses the action.
CombatEvent normal_attack_cancel(const NormalAction &action, Point hero, std::string_view reason) {
    auto e = events_swing<NormalAttackCancelEvent>(action, hero);
    e.reason = str(reason);
    e.contact_fired = action.contact_fired;
    return e;
}

CombatEvent enemy_attack_start(std::string_view source_uid, double windup) {
    return EnemyAttackStartEvent{.source_uid = str(source_uid), .windup = windup};
}

// Moves the whole hit into the event's base part and sets no origin. It relies on HitEvent's
// default being Enemy; with another default `to_json` would write the wrong set of keys.
CombatEvent enemy_hit(EnemyHit hit) {
    HitEvent e;
    static_cast<EnemyHit &>(e) = std::move(hit);
    return e;
}

// One cut can feed two events: this one describes the damage, and `spirit_proc` describes the
// spirit's action with its role. Both carry the same `plan_uid`, amount and target, which lets a
// reader match them.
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
    return SpiritProcEvent{.id = str(cut.spirit_id),
                           .element = str(cut.element),
                           .role = str(cut.role),
                           .target_uid = str(cut.target_uid),
                           .amount = cut.amount,
                           .plan_uid = str(cut.plan_uid)};
}

CombatEvent summon_commit(int64_t sequence, int64_t count) {
    return SummonCommitEvent{.sequence = sequence, .count = count};
}

CombatEvent lantern_proc(std::string_view id, std::string_view uid, std::string_view element, double amount,
                         std::string_view normal_action_uid) {
    return LanternProcEvent{.id = str(id),
                            .uid = str(uid),
                            .element = str(element),
                            .role = "support",
                            .amount = amount,
                            .normal_action_uid = str(normal_action_uid)};
}

// Both amounts are passed on as given; `absorbed` is not subtracted here, so the caller decides
// what `amount` already excludes.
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

// Uses the same fixed uid as `hero_death`, so a reader that handles both must look for `beat` to
// avoid taking one for the other.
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
    // The dress arrives as views and is copied field by field into the event's own strings.
    // Without a duel the event has none, and its record lacks those keys.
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
    return events_skill(cast);
}

// Built through the same helper as a cast, but with no enemies: movement is "none" and both
// positions are the hero's. The flag set afterwards marks it as display only, and readers that act
// on casts must check it.
CombatEvent skill_show(std::string_view id, std::string_view skill_action_uid, std::string_view element,
                       Point hero) {
    SkillEvent e = events_skill({.movement = "none",
                                 .id = id,
                                 .skill_action_uid = skill_action_uid,
                                 .element = element,
                                 .position = hero,
                                 .target_position = hero});
    e.presentation_only = true;
    return e;
}

// Sets no phase, which makes `to_json` write the short, four-key record.
CombatEvent skill_passive(std::string_view id, Point position, std::string_view target_uid,
                          std::string_view element) {
    return SkillProcEvent{
        .id = str(id), .position = position, .target_uid = str(target_uid), .element = str(element)};
}

CombatEvent field_progress(int64_t kills, int64_t target, int64_t cycle, FightMode mode) {
    return FieldProgressEvent{.kills = kills, .target = target, .cycle = cycle, .mode = mode};
}

// Takes a record's keys instead of loose values and hands them to the overload above. The mode
// travels as text and is turned back by `mode_from`, the reverse of what `to_json` does with
// `text_of`.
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
    // The last two keys are fixed at 0 on this path but still present, so readers find the same
    // set of keys. A caller with other amounts passes its own record to the overload below.
    Dict r{{"gold", reward.gold},
           {"ash_iron", reward.ash_iron},
           {"xp", reward.xp},
           {"seal_ember", reward.seal_ember},
           {"craft_leaves", reward.craft_leaves},
           {"skill_card", reward.skill_card},
           {"skill_card_count", reward.skill_card_count},
           {"oath_sigils", 0},
           {"hollow_jade", 0}};
    // Only the chest's position and uid are copied, so the chest may leave the fight once the
    // event exists. Without a chest the visual stays empty.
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
    // The record is kept whole for `to_json`; the fields below are the same facts read out for
    // code that works with the typed event.
    e.record = last_result;
    e.success = json::flag(last_result, "success");
    // The fallback is true here, so a record that does not mention `success` is not reported as
    // failed. `failed` is thus more than the opposite of the line above.
    e.failed = !json::flag(last_result, "success", true);
    e.boss = json::flag(last_result, "boss");
    e.failure_cause = json::text(last_result, "failure_cause");
    // Without the key the event keeps its default stage, rather than taking a fallback number that
    // could pass for a real one.
    if (last_result.contains("stage"))
        e.stage = json::whole(last_result, "stage");
    e.gold = json::num(last_result, "gold");
    e.xp = json::num(last_result, "xp");
    return e;
}

CombatEvent boss_attempt_result(std::string_view kind, const Dict &attempt) {
    BossAttempt a;
    BOSS_ATTEMPT_FIELDS.read(attempt, a);
    // Only the guild kind is compared. Any other text, an unknown kind included, gives a world
    // boss event, so a third kind of attempt would need its own test here.
    if (kind == GuildBossResultEvent::KIND)
        return GuildBossResultEvent{a};
    return WorldBossResultEvent{a};
}

} // namespace combat_events
