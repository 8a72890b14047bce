#include "combat/combat_state.h"

#include "combat/enum_texts.h"

namespace {

constexpr EnumTexts<FightPhase, 5> PHASES{{{FightPhase::Idle, "idle"},
                                           {FightPhase::Fighting, "fighting"},
                                           {FightPhase::Won, "won"},
                                           {FightPhase::Failed, "failed"},
                                           {FightPhase::RewardPending, "reward_pending"}}};
constexpr EnumTexts<EncounterPhase, 9> ENCOUNTER_PHASES{{{EncounterPhase::Idle, "idle"},
                                                         {EncounterPhase::Wave, "wave"},
                                                         {EncounterPhase::Travel, "travel"},
                                                         {EncounterPhase::Terminal, "terminal"},
                                                         {EncounterPhase::Chest, "chest"},
                                                         {EncounterPhase::BossIntro, "boss_intro"},
                                                         {EncounterPhase::Complete, "complete"},
                                                         {EncounterPhase::Failed, "failed"},
                                                         {EncounterPhase::RewardPending, "reward_pending"}}};
constexpr EnumTexts<FightMode, 8> MODES{{{FightMode::Field, "field"},
                                         {FightMode::Boss, "boss"},
                                         {FightMode::Trial, "trial"},
                                         {FightMode::Dungeon, "dungeon"},
                                         {FightMode::Advance, "advance"},
                                         {FightMode::Arena, "arena"},
                                         {FightMode::CompanionDuel, "companion_duel"},
                                         {FightMode::Adventure, "adventure"}}};
constexpr EnumTexts<HeroAction, 6> HERO_ACTIONS{{{HeroAction::Idle, "idle"},
                                                 {HeroAction::Move, "move"},
                                                 {HeroAction::Attack, "attack"},
                                                 {HeroAction::Cast, "cast"},
                                                 {HeroAction::Hurt, "hurt"},
                                                 {HeroAction::Death, "death"}}};

} // namespace

std::string_view text_of(FightPhase phase) {
    return enum_text(PHASES, phase);
}
std::string_view text_of(EncounterPhase phase) {
    return enum_text(ENCOUNTER_PHASES, phase);
}
std::string_view text_of(FightMode mode) {
    return enum_text(MODES, mode);
}
std::string_view text_of(HeroAction action) {
    return enum_text(HERO_ACTIONS, action);
}
FightPhase phase_from(std::string_view text) {
    return enum_value(PHASES, text);
}
EncounterPhase encounter_phase_from(std::string_view text) {
    return enum_value(ENCOUNTER_PHASES, text);
}
FightMode mode_from(std::string_view text) {
    return enum_value(MODES, text);
}

HeroAction hero_action_from(std::string_view text) {
    return enum_value(HERO_ACTIONS, text);
}

bool is_trial_of_strength(FightMode mode) {
    return mode == FightMode::Boss || mode == FightMode::Trial || mode == FightMode::Dungeon ||
           mode == FightMode::Advance;
}

Dict to_json(Point p) {
    Dict d;
    d["x"] = p.x;
    d["y"] = p.y;
    return d;
}

Point point_from(const Dict &d, Point missing) {
    return {json::num(d, "x", missing.x), json::num(d, "y", missing.y)};
}

Dict to_json(const BossTelegraph &t) {
    Dict d;
    if (!t.active)
        return d;
    d["active"] = true;
    d["index"] = t.index;
    d["pattern_id"] = t.pattern_id;
    d["boss_id"] = t.boss_id;
    d["boss_uid"] = t.boss_uid;
    d["progress"] = t.progress;
    d["label"] = t.label;
    d["duration"] = t.duration;
    d["remaining"] = t.remaining;
    d["interruptible"] = t.interruptible;
    d["counter_hint"] = t.counter_hint;
    d["telegraph_style"] = t.telegraph_style;
    d["effect_kind"] = t.effect_kind;
    d["terminal_kind"] = text_of(t.terminal_kind);
    // Only a companion duel names its companion.
    if (!t.companion.empty()) {
        d["companion"] = t.companion;
        d["companion_element"] = t.companion_element;
        d["fx_sheet"] = t.fx_sheet;
    }
    return d;
}

BossTelegraph boss_telegraph_from(const Dict &d) {
    BossTelegraph t;
    t.active = json::flag(d, "active");
    if (!t.active)
        return t;
    t.index = json::whole(d, "index");
    t.pattern_id = json::text(d, "pattern_id");
    t.boss_id = json::text(d, "boss_id");
    t.boss_uid = json::text(d, "boss_uid");
    t.progress = json::num(d, "progress");
    t.label = json::text(d, "label");
    t.duration = json::num(d, "duration");
    t.remaining = json::num(d, "remaining");
    t.interruptible = json::flag(d, "interruptible");
    t.counter_hint = json::text(d, "counter_hint");
    t.telegraph_style = json::text(d, "telegraph_style");
    t.effect_kind = json::text(d, "effect_kind");
    t.terminal_kind = terminal_kind_from(json::text(d, "terminal_kind"));
    t.companion = json::text(d, "companion");
    t.companion_element = json::text(d, "companion_element");
    t.fx_sheet = json::text(d, "fx_sheet");
    return t;
}

Dict to_json(const NormalAction &a) {
    Dict d;
    d["uid"] = a.uid;
    d["target_uid"] = a.target_uid;
    d["age"] = a.age;
    d["duration"] = a.duration;
    d["contact_ratio"] = a.contact_ratio;
    d["contact_fired"] = a.contact_fired;
    d["combo_index"] = a.combo_index;
    d["weapon_type"] = a.weapon_type;
    d["reach"] = a.reach;
    d["stage"] = a.stage;
    d["wave"] = a.wave;
    if (a.contact_weapon_type) {
        d["contact_weapon_type"] = *a.contact_weapon_type;
        d["contact_weapon_owner"] = a.contact_weapon_owner;
    }
    return d;
}

NormalAction normal_action_from(const Dict &d) {
    NormalAction a;
    a.uid = json::text(d, "uid");
    a.target_uid = json::text(d, "target_uid");
    a.age = json::num(d, "age");
    a.duration = json::num(d, "duration");
    a.contact_ratio = json::num(d, "contact_ratio");
    a.contact_fired = json::flag(d, "contact_fired");
    a.combo_index = json::whole(d, "combo_index", 1);
    a.weapon_type = json::text(d, "weapon_type");
    a.reach = json::num(d, "reach");
    a.stage = json::whole(d, "stage");
    a.wave = json::whole(d, "wave");
    if (d.contains("contact_weapon_type")) {
        a.contact_weapon_type = json::text(d, "contact_weapon_type");
        a.contact_weapon_owner = json::text(d, "contact_weapon_owner");
    }
    return a;
}

namespace {

Dict debuffs_record(const std::vector<HeroDebuff> &debuffs) {
    Dict d;
    for (const HeroDebuff &b : debuffs)
        d[b.id] = Dict{{"dps", b.dps}, {"time", b.time}, {"tick_timer", b.tick_timer}};
    return d;
}

std::vector<HeroDebuff> debuffs_from(const Dict &d) {
    std::vector<HeroDebuff> out;
    for (const auto &kv : d) {
        if (!kv.value().is_object())
            continue;
        const Dict &b = kv.value().get_object();
        out.push_back({std::string(kv.key()), json::num(b, "dps"), json::num(b, "time"),
                       json::num(b, "tick_timer", 1.0)});
    }
    return out;
}

} // namespace

void CombatState::finish_stage(bool won, double restart_after) {
    phase_ = won ? FightPhase::Won : FightPhase::Failed;
    encounter_phase_ = won ? EncounterPhase::Complete : EncounterPhase::Failed;
    boss_telegraph = {};
    restart_timer = restart_after;
}

void CombatState::end_encounter(bool won, double restart_after) {
    phase_ = won ? FightPhase::Won : FightPhase::Failed;
    restart_timer = restart_after;
    trial_done = true;
}

void CombatState::hold_reward(bool whole) {
    phase_ = FightPhase::RewardPending;
    if (!whole)
        return;
    encounter_phase_ = EncounterPhase::RewardPending;
    hero_action = HeroAction::Idle;
    boss_telegraph = {};
}

void CombatState::give_up() {
    phase_ = FightPhase::Failed;
}

void CombatState::stop() {
    phase_ = FightPhase::Idle;
    encounter_phase_ = EncounterPhase::Idle;
}

Dict to_json(const BossIntro &intro) {
    Dict d;
    d["t"] = intro.t;
    d["step"] = intro.step;
    d["ready_at"] = intro.ready_at;
    d["fast"] = intro.fast;
    return d;
}

BossIntro boss_intro_from(const Dict &d) {
    BossIntro intro;
    intro.t = json::num(d, "t");
    intro.step = json::text(d, "step", "run");
    intro.ready_at = json::num(d, "ready_at");
    intro.fast = json::flag(d, "fast");
    return intro;
}

Dict to_json(const Knockback &k) {
    Dict d;
    d["phase"] = k.phase;
    d["t"] = k.t;
    d["from_x"] = k.from_x;
    d["to_x"] = k.to_x;
    d["return_x"] = k.return_x;
    d["camera_x"] = k.camera_x;
    d["boss_uid"] = k.boss_uid;
    d["at"] = k.at;
    return d;
}

Knockback knockback_from(const Dict &d) {
    Knockback k;
    k.phase = json::text(d, "phase", "flight");
    k.t = json::num(d, "t");
    k.from_x = json::num(d, "from_x");
    k.to_x = json::num(d, "to_x");
    k.return_x = json::num(d, "return_x");
    k.camera_x = json::num(d, "camera_x");
    k.boss_uid = json::text(d, "boss_uid");
    k.at = json::num(d, "at");
    return k;
}

Dict to_json(const CombatState &c) {
    Dict d;
    d["phase"] = text_of(c.phase());
    d["encounter_phase"] = text_of(c.encounter_phase());
    d["paused"] = c.paused;
    d["mode"] = text_of(c.mode);
    d["stage"] = c.stage;
    d["region_id"] = c.region_id;
    d["wave"] = c.wave;
    d["elapsed"] = c.elapsed;
    d["hero_hp"] = c.hero_hp;
    d["hero_max_hp"] = c.hero_max_hp;
    d["hero_position"] = to_json(c.hero_position);
    d["camera_offset"] = to_json(c.camera_offset);
    d["route_distance"] = c.route_distance;
    d["terminal_kind"] = text_of(c.terminal_kind);
    d["terminal_started"] = c.terminal_started;
    d["terminal_elapsed"] = c.terminal_elapsed;
    d["terminal_kills"] = c.terminal_kills;
    d["damage_ledger"] = c.damage_ledger;
    d["wave_anchor"] = c.wave_anchor;
    d["travel_start"] = c.travel_start;
    d["travel_target"] = c.travel_target;
    d["travel_progress"] = c.travel_progress;
    d["hero_action"] = text_of(c.hero_action);
    d["focus"] = c.focus;
    d["shield"] = c.shield;
    d["shield_time"] = c.shield_time;
    d["enemies"] = to_json(c.enemies);
    d["target_uid"] = c.target_uid;
    d["attack_timer"] = c.attack_timer;
    d["spawn_timer"] = c.spawn_timer;
    d["skills_cooldown"] = c.skills_cooldown;
    d["skill_charge"] = c.skill_charge;
    if (c.catalogue)
        d["catalogue"] = to_json(*c.catalogue);
    if (c.lanterns)
        d["bound_lanterns"] = to_json(*c.lanterns);
    d["charge_action_uid"] = c.charge_action_uid;
    d["boss_telegraph"] = to_json(c.boss_telegraph);
    d["boss_next_pattern"] = c.boss_next_pattern;
    d["boss_pattern_index"] = c.boss_pattern_index;
    d["boss_resolving"] = c.boss_resolving;
    if (c.boss_intro)
        d["boss_intro"] = to_json(*c.boss_intro);
    if (c.knockback)
        d["knockback"] = to_json(*c.knockback);
    d["knockback_ready_at"] = c.knockback_ready_at;
    d["knockback_count"] = c.knockback_count;
    d["knockback_dodges"] = c.knockback_dodges;
    d["debuffs"] = debuffs_record(c.debuffs);
    d["minion"] = c.minion;
    d["item_cooldowns"] = c.item_cooldowns;
    if (c.familiar_cd)
        d["familiar_cd"] = *c.familiar_cd;
    if (c.beast)
        d["beast"] = to_json(*c.beast);
    d["elapsed_total"] = c.elapsed_total;
    d["normal_hits"] = c.normal_hits;
    d["normal_action"] = c.normal_action ? to_json(*c.normal_action) : Dict{};
    d["last_result"] = c.last_result;
    d["restart_timer"] = c.restart_timer;
    d["leech_window"] = c.leech_window;
    d["leech_used"] = c.leech_used;
    if (c.brand_leech)
        d["brand_leech"] = to_json(*c.brand_leech);
    d["field_resume_skip"] = c.field_resume_skip;
    d["field_elapsed"] = c.field_elapsed;
    d["field_sample_valid"] = c.field_sample_valid;
    d["field_clear_beat"] = c.field_clear_beat;
    if (c.field_reward_visual)
        d["field_reward_visual"] = to_json(*c.field_reward_visual);
    if (c.hero_death_beat)
        d["hero_death_beat"] = *c.hero_death_beat;
    d["death_beat_shown"] = c.death_beat_shown;
    d["trial_done"] = c.trial_done;
    d["oath_content"] = c.oath_content;
    d["trial"] = to_json(c.trial);
    d["dungeon"] = to_json(c.dungeon);
    d["advance"] = c.advance ? to_json(*c.advance) : Dict{};
    return d;
}

Dict to_json(const FieldRewardVisual &v) {
    Dict d;
    d["position"] = to_json(v.position);
    d["uid"] = v.uid;
    return d;
}

CombatState combat_state_from(const Dict &d) {
    const CombatState fresh;
    CombatState c;
    c.phase_ = phase_from(json::text(d, "phase"));
    c.encounter_phase_ = encounter_phase_from(json::text(d, "encounter_phase"));
    c.paused = json::flag(d, "paused");
    c.mode = mode_from(json::text(d, "mode", "field"));
    c.stage = json::whole(d, "stage", fresh.stage);
    c.region_id = json::text(d, "region_id");
    c.wave = json::whole(d, "wave");
    c.elapsed = json::num(d, "elapsed");
    c.hero_hp = json::num(d, "hero_hp", fresh.hero_hp);
    c.hero_max_hp = json::num(d, "hero_max_hp", fresh.hero_max_hp);
    c.hero_position = point_from(json::rec(d, "hero_position"), fresh.hero_position);
    c.camera_offset = point_from(json::rec(d, "camera_offset"), fresh.camera_offset);
    c.route_distance = json::num(d, "route_distance");
    c.terminal_kind = terminal_kind_from(json::text(d, "terminal_kind"));
    c.terminal_started = json::flag(d, "terminal_started");
    c.terminal_elapsed = json::num(d, "terminal_elapsed");
    c.terminal_kills = json::whole(d, "terminal_kills");
    c.damage_ledger = json::rec(d, "damage_ledger");
    c.wave_anchor = json::num(d, "wave_anchor", fresh.wave_anchor);
    c.travel_start = json::num(d, "travel_start", fresh.travel_start);
    c.travel_target = json::num(d, "travel_target", fresh.travel_target);
    c.travel_progress = json::num(d, "travel_progress");
    c.hero_action = hero_action_from(json::text(d, "hero_action", text_of(fresh.hero_action)));
    c.focus = json::num(d, "focus", fresh.focus);
    c.shield = json::num(d, "shield");
    c.shield_time = json::num(d, "shield_time");
    c.enemies = enemies_from(json::list(d, "enemies"));
    c.target_uid = json::text(d, "target_uid");
    c.attack_timer = json::num(d, "attack_timer");
    c.spawn_timer = json::num(d, "spawn_timer");
    c.skills_cooldown = json::rec(d, "skills_cooldown");
    c.skill_charge = json::rec(d, "skill_charge");
    if (const Value *record = d.if_contains("catalogue"); record && record->is_object())
        c.catalogue = catalogue_battle_from(record->get_object());
    if (const Value *record = d.if_contains("bound_lanterns"); record && record->is_object())
        c.lanterns = spirit_battle_from(record->get_object());
    c.charge_action_uid = json::text(d, "charge_action_uid");
    c.boss_telegraph = boss_telegraph_from(json::rec(d, "boss_telegraph"));
    c.boss_next_pattern = json::num(d, "boss_next_pattern", fresh.boss_next_pattern);
    c.boss_pattern_index = json::whole(d, "boss_pattern_index");
    c.boss_resolving = json::flag(d, "boss_resolving");
    if (const Value *intro = d.if_contains("boss_intro"); intro && intro->is_object())
        c.boss_intro = boss_intro_from(intro->get_object());
    if (const Value *knock = d.if_contains("knockback"); knock && knock->is_object())
        c.knockback = knockback_from(knock->get_object());
    c.knockback_ready_at = json::num(d, "knockback_ready_at");
    c.knockback_count = json::whole(d, "knockback_count");
    c.knockback_dodges = json::whole(d, "knockback_dodges");
    c.debuffs = debuffs_from(json::rec(d, "debuffs"));
    c.minion = json::rec(d, "minion");
    c.item_cooldowns = json::rec(d, "item_cooldowns");
    if (const std::optional<double> cd = json::finite_of(d, "familiar_cd"))
        c.familiar_cd = *cd;
    if (const Value *beast = d.if_contains("beast"); beast && beast->is_object())
        c.beast = beast_buff_from(beast->get_object());
    c.elapsed_total = json::num(d, "elapsed_total");
    c.normal_hits = json::whole(d, "normal_hits");
    if (const Dict &action = json::rec(d, "normal_action"); !action.empty())
        c.normal_action = normal_action_from(action);
    c.last_result = json::rec(d, "last_result");
    c.restart_timer = json::num(d, "restart_timer");
    c.leech_window = json::num(d, "leech_window");
    c.leech_used = json::num(d, "leech_used");
    if (const Value *leech = d.if_contains("brand_leech"); leech && leech->is_object())
        c.brand_leech = brand_leech_from(leech->get_object());
    c.field_resume_skip = json::whole(d, "field_resume_skip");
    c.field_elapsed = json::num(d, "field_elapsed");
    c.field_sample_valid = json::flag(d, "field_sample_valid");
    c.field_clear_beat = json::num(d, "field_clear_beat");
    if (const Value *visual = d.if_contains("field_reward_visual"); visual && visual->is_object())
        c.field_reward_visual =
            FieldRewardVisual{point_from(json::rec(visual->get_object(), "position"), Point{}),
                              json::text(visual->get_object(), "uid")};
    if (const Value *beat = d.if_contains("hero_death_beat"))
        if (auto seconds = json::number_of(*beat))
            c.hero_death_beat = *seconds;
    c.death_beat_shown = json::flag(d, "death_beat_shown");
    c.trial_done = json::flag(d, "trial_done");
    c.oath_content = json::rec(d, "oath_content");
    c.trial = trial_record_from(json::rec(d, "trial"));
    c.dungeon = dungeon_run_from(json::rec(d, "dungeon"));
    if (const Dict &advance = json::rec(d, "advance"); !advance.empty())
        c.advance = advance_duel_from(advance);
    return c;
}
