/*
 * Moves the state of a fight into and out of a keyed record, and makes the phase changes that end,
 * hold or stop a fight. Enum tables give each phase, mode and hero action its text, and field
 * tables pair record keys with members; the same table serves writing and reading, so a key is
 * spelled once for both directions. Writing a CombatState puts down the two phases, then the plain
 * members, then the optional parts that are present. Reading starts from a default state and goes
 * through the same groups, so an optional part whose key is missing stays absent. The phase
 * functions change members in place and leave the rest of the state for their callers to deal
 * with.
 */
#include "combat/combat_state.h"

#include "combat/enum_texts.h"
#include "combat/record_fields.h"

namespace {

// These texts are the record's format, not display labels: changing one changes what to_json
// writes and what phase_from accepts. The second template argument equals the number of rows, so a
// new enumerator needs a row here and a higher count.
constexpr EnumTexts<FightPhase, 5> PHASES{{{FightPhase::Idle, "idle"},
                                           {FightPhase::Fighting, "fighting"},
                                           {FightPhase::Won, "won"},
                                           {FightPhase::Failed, "failed"},
                                           {FightPhase::RewardPending, "reward_pending"}}};
// Idle, failed and reward_pending are spelled as in PHASES but stand for EncounterPhase values.
// The two phases are looked up in separate tables and can differ, for example after give_up, which
// fails the fight and leaves the encounter phase alone.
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

// The text_of overloads are picked by the enum's type, so the caller needs no table name. The
// tables have static storage, so a view into one stays valid after the call.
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
// The reverse lookups need a name each, because they all take a string_view and C++ cannot
// overload on the return type alone.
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

// Lists the modes that count, so a mode added to FightMode answers false until it is named here.
// Field, Arena, CompanionDuel and Adventure all answer false.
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

// Each coordinate falls back on its own, not the point as a whole: a record holding just x = 12,
// read with a missing point of (90, 160), gives (12, 160).
Point point_from(const Dict &d, Point missing) {
    return {json::num(d, "x", missing.x), json::num(d, "y", missing.y)};
}

namespace {

using record_fields::field;

// The active flag is left out on purpose: it decides whether this table is used at all, so to_json
// and boss_telegraph_from handle it themselves before coming here.
constexpr RecordFields TELEGRAPH_FIELDS{field("index", &BossTelegraph::index),
                                        field("pattern_id", &BossTelegraph::pattern_id),
                                        field("boss_id", &BossTelegraph::boss_id),
                                        field("boss_uid", &BossTelegraph::boss_uid),
                                        field("progress", &BossTelegraph::progress),
                                        field("label", &BossTelegraph::label),
                                        field("duration", &BossTelegraph::duration),
                                        field("remaining", &BossTelegraph::remaining),
                                        field("interruptible", &BossTelegraph::interruptible),
                                        field("counter_hint", &BossTelegraph::counter_hint),
                                        field("telegraph_style", &BossTelegraph::telegraph_style),
                                        field("effect_kind", &BossTelegraph::effect_kind),
                                        field("terminal_kind", &BossTelegraph::terminal_kind)};
// Only a companion duel names its companion.
constexpr RecordFields TELEGRAPH_DUEL_FIELDS{field("companion", &BossTelegraph::companion),
                                             field("companion_element", &BossTelegraph::companion_element),
                                             field("fx_sheet", &BossTelegraph::fx_sheet)};

// The two contact_weapon members are not listed because they are written only once contact has set
// them; to_json and normal_action_from add them by hand.
constexpr RecordFields NORMAL_ACTION_FIELDS{field("uid", &NormalAction::uid),
                                            field("target_uid", &NormalAction::target_uid),
                                            field("age", &NormalAction::age),
                                            field("duration", &NormalAction::duration),
                                            field("contact_ratio", &NormalAction::contact_ratio),
                                            field("contact_fired", &NormalAction::contact_fired),
                                            field("combo_index", &NormalAction::combo_index),
                                            field("weapon_type", &NormalAction::weapon_type),
                                            field("reach", &NormalAction::reach),
                                            field("stage", &NormalAction::stage),
                                            field("wave", &NormalAction::wave)};

constexpr RecordFields BOSS_INTRO_FIELDS{field("t", &BossIntro::t), field("step", &BossIntro::step),
                                         field("ready_at", &BossIntro::ready_at),
                                         field("fast", &BossIntro::fast)};

constexpr RecordFields KNOCKBACK_FIELDS{
    field("phase", &Knockback::phase),       field("t", &Knockback::t),
    field("from_x", &Knockback::from_x),     field("to_x", &Knockback::to_x),
    field("return_x", &Knockback::return_x), field("camera_x", &Knockback::camera_x),
    field("boss_uid", &Knockback::boss_uid), field("at", &Knockback::at)};

// Used in both directions, but reading has no function of its own: combat_state_from applies this
// table straight to the optional member.
constexpr RecordFields REWARD_VISUAL_FIELDS{field("position", &FieldRewardVisual::position),
                                            field("uid", &FieldRewardVisual::uid)};

// The fight's plain members; its phases and the members held only while they run are written apart.
constexpr RecordFields COMBAT_FIELDS{field("paused", &CombatState::paused),
                                     field("mode", &CombatState::mode),
                                     field("stage", &CombatState::stage),
                                     field("region_id", &CombatState::region_id),
                                     field("wave", &CombatState::wave),
                                     field("elapsed", &CombatState::elapsed),
                                     field("hero_hp", &CombatState::hero_hp),
                                     field("hero_max_hp", &CombatState::hero_max_hp),
                                     field("hero_position", &CombatState::hero_position),
                                     field("camera_offset", &CombatState::camera_offset),
                                     field("route_distance", &CombatState::route_distance),
                                     field("terminal_kind", &CombatState::terminal_kind),
                                     field("terminal_started", &CombatState::terminal_started),
                                     field("terminal_elapsed", &CombatState::terminal_elapsed),
                                     field("terminal_kills", &CombatState::terminal_kills),
                                     field("damage_ledger", &CombatState::damage_ledger),
                                     field("wave_anchor", &CombatState::wave_anchor),
                                     field("travel_start", &CombatState::travel_start),
                                     field("travel_target", &CombatState::travel_target),
                                     field("travel_progress", &CombatState::travel_progress),
                                     field("hero_action", &CombatState::hero_action),
                                     field("focus", &CombatState::focus),
                                     field("shield", &CombatState::shield),
                                     field("shield_time", &CombatState::shield_time),
                                     field("enemies", &CombatState::enemies),
                                     field("target_uid", &CombatState::target_uid),
                                     field("attack_timer", &CombatState::attack_timer),
                                     field("spawn_timer", &CombatState::spawn_timer),
                                     field("skills_cooldown", &CombatState::skills_cooldown),
                                     field("skill_charge", &CombatState::skill_charge),
                                     field("charge_action_uid", &CombatState::charge_action_uid),
                                     field("boss_telegraph", &CombatState::boss_telegraph),
                                     field("boss_next_pattern", &CombatState::boss_next_pattern),
                                     field("boss_pattern_index", &CombatState::boss_pattern_index),
                                     field("boss_resolving", &CombatState::boss_resolving),
                                     field("knockback_ready_at", &CombatState::knockback_ready_at),
                                     field("knockback_count", &CombatState::knockback_count),
                                     field("knockback_dodges", &CombatState::knockback_dodges),
                                     field("minion", &CombatState::minion),
                                     field("item_cooldowns", &CombatState::item_cooldowns),
                                     field("elapsed_total", &CombatState::elapsed_total),
                                     field("normal_hits", &CombatState::normal_hits),
                                     field("last_result", &CombatState::last_result),
                                     field("restart_timer", &CombatState::restart_timer),
                                     field("leech_window", &CombatState::leech_window),
                                     field("leech_used", &CombatState::leech_used),
                                     field("field_resume_skip", &CombatState::field_resume_skip),
                                     field("field_elapsed", &CombatState::field_elapsed),
                                     field("field_sample_valid", &CombatState::field_sample_valid),
                                     field("field_clear_beat", &CombatState::field_clear_beat),
                                     field("death_beat_shown", &CombatState::death_beat_shown),
                                     field("trial_done", &CombatState::trial_done),
                                     field("oath_content", &CombatState::oath_content),
                                     field("trial", &CombatState::trial),
                                     field("dungeon", &CombatState::dungeon)};

} // namespace

// Whatever an inactive telegraph still holds in its other members is not written, so reading its
// record gives a default telegraph.
Dict to_json(const BossTelegraph &t) {
    Dict d;
    if (!t.active)
        return d;
    d["active"] = true;
    TELEGRAPH_FIELDS.write(d, t);
    // The companion's name decides for all three duel keys: with an empty companion, a
    // companion_element or fx_sheet that is set stays out of the record.
    if (!t.companion.empty())
        TELEGRAPH_DUEL_FIELDS.write(d, t);
    return d;
}

BossTelegraph boss_telegraph_from(const Dict &d) {
    BossTelegraph t;
    t.active = json::flag(d, "active");
    // Leaving here keeps the defaults, so other keys in a record that is not active are ignored.
    if (!t.active)
        return t;
    TELEGRAPH_FIELDS.read(d, t);
    // Read without asking for a companion first, so telegraphs of ordinary bosses, whose records
    // lack these keys, pass through here too.
    TELEGRAPH_DUEL_FIELDS.read(d, t);
    return t;
}

Dict to_json(const NormalAction &a) {
    Dict d;
    NORMAL_ACTION_FIELDS.write(d, a);
    // The optional is tested, not its text: a contact made with an empty weapon type still counts
    // as set and is written. The owner has no presence mark of its own and travels with the type.
    if (a.contact_weapon_type) {
        d["contact_weapon_type"] = *a.contact_weapon_type;
        d["contact_weapon_owner"] = a.contact_weapon_owner;
    }
    return d;
}

NormalAction normal_action_from(const Dict &d) {
    NormalAction a;
    NORMAL_ACTION_FIELDS.read(d, a);
    // The key's presence restores the difference between a swing that has set its contact weapon
    // and one that has not. Reading the text without this check would make the optional present
    // for every swing.
    if (d.contains("contact_weapon_type")) {
        a.contact_weapon_type = json::text(d, "contact_weapon_type");
        a.contact_weapon_owner = json::text(d, "contact_weapon_owner");
    }
    return a;
}

namespace {

// The id becomes the key and is not repeated inside the entry: id "burn" with dps 3, time 4 and
// tick_timer 0.5 is stored under "burn" with those three numbers. This relies on ids being unique
// in the list; of two entries with one id, the later would replace the earlier.
Dict debuffs_record(const std::vector<HeroDebuff> &debuffs) {
    Dict d;
    for (const HeroDebuff &b : debuffs)
        d[b.id] = Dict{{"dps", b.dps}, {"time", b.time}, {"tick_timer", b.tick_timer}};
    return d;
}

// Rebuilds the list in the order the record is walked, taking each id back from its key.
std::vector<HeroDebuff> debuffs_from(const Dict &d) {
    std::vector<HeroDebuff> out;
    for (const auto &kv : d) {
        // An entry of another kind is passed over and the rest are still read; get_object below
        // needs this check first.
        if (!kv.value().is_object())
            continue;
        const Dict &b = kv.value().get_object();
        // An entry without a tick_timer gets 1.0, the value a new HeroDebuff starts with, rather
        // than a tick that is due at once.
        out.push_back({std::string(kv.key()), json::num(b, "dps"), json::num(b, "time"),
                       json::num(b, "tick_timer", 1.0)});
    }
    return out;
}

} // namespace

// Sets both phases together: finish_stage(false, 2.0) leaves Failed in each and 2.0 in
// restart_timer. It does not touch trial_done, which is what sets a stage's end apart from
// end_encounter.
void CombatState::finish_stage(bool won, double restart_after) {
    phase_ = won ? FightPhase::Won : FightPhase::Failed;
    encounter_phase_ = won ? EncounterPhase::Complete : EncounterPhase::Failed;
    // Assigning a default telegraph also clears its active flag, so the next record carries an
    // empty telegraph instead of a pattern from the finished stage.
    boss_telegraph = {};
    restart_timer = restart_after;
}

// Unlike finish_stage, this keeps encounter_phase_ and boss_telegraph as they are, so code that
// reads the encounter phase afterwards still sees the one the fight ended in.
void CombatState::end_encounter(bool won, double restart_after) {
    phase_ = won ? FightPhase::Won : FightPhase::Failed;
    restart_timer = restart_after;
    trial_done = true;
}

// Neither form sets restart_timer. With whole false, the encounter phase, the hero's action and
// the telegraph all keep their values, and only phase_ shows that a reward is pending.
void CombatState::hold_reward(bool whole) {
    phase_ = FightPhase::RewardPending;
    if (!whole)
        return;
    encounter_phase_ = EncounterPhase::RewardPending;
    hero_action = HeroAction::Idle;
    boss_telegraph = {};
}

// No restart time is set and trial_done is not raised, so a caller that wants either must see to
// it, or use finish_stage or end_encounter instead.
void CombatState::give_up() {
    phase_ = FightPhase::Failed;
}

// Resets the two phases and nothing else: enemies, timers, the telegraph and any optional records
// stay until something else replaces them.
void CombatState::stop() {
    phase_ = FightPhase::Idle;
    encounter_phase_ = EncounterPhase::Idle;
}

Dict to_json(const BossIntro &intro) {
    Dict d;
    BOSS_INTRO_FIELDS.write(d, intro);
    return d;
}

BossIntro boss_intro_from(const Dict &d) {
    BossIntro intro;
    BOSS_INTRO_FIELDS.read(d, intro);
    return intro;
}

Dict to_json(const Knockback &k) {
    Dict d;
    KNOCKBACK_FIELDS.write(d, k);
    return d;
}

Knockback knockback_from(const Dict &d) {
    Knockback k;
    KNOCKBACK_FIELDS.read(d, k);
    return k;
}

// The phases are private and not in COMBAT_FIELDS, so they are written through their accessors.
// For most optional parts a missing key means absent; normal_action and advance are the exceptions
// and always have a key.
Dict to_json(const CombatState &c) {
    Dict d;
    d["phase"] = text_of(c.phase());
    d["encounter_phase"] = text_of(c.encounter_phase());
    COMBAT_FIELDS.write(d, c);
    if (c.catalogue)
        d["catalogue"] = to_json(*c.catalogue);
    // The key differs from the member's name, so combat_state_from has to look for
    // "bound_lanterns" as well.
    if (c.lanterns)
        d["bound_lanterns"] = to_json(*c.lanterns);
    if (c.boss_intro)
        d["boss_intro"] = to_json(*c.boss_intro);
    if (c.knockback)
        d["knockback"] = to_json(*c.knockback);
    d["debuffs"] = debuffs_record(c.debuffs);
    // Presence is what counts, not the number: a cooldown of 0.0 is written and stays distinct
    // from one that has not been set.
    if (c.familiar_cd)
        d["familiar_cd"] = *c.familiar_cd;
    if (c.beast)
        d["beast"] = to_json(*c.beast);
    // With no swing running, the key holds an empty record instead of being left out, and the
    // reader takes an empty record to mean no swing.
    d["normal_action"] = c.normal_action ? to_json(*c.normal_action) : Dict{};
    if (c.brand_leech)
        d["brand_leech"] = to_json(*c.brand_leech);
    if (c.field_reward_visual)
        d["field_reward_visual"] = to_json(*c.field_reward_visual);
    if (c.hero_death_beat)
        d["hero_death_beat"] = *c.hero_death_beat;
    // Follows the same rule as normal_action: an empty record stands for no duel, so readers must
    // test for emptiness rather than for the key.
    d["advance"] = c.advance ? to_json(*c.advance) : Dict{};
    if (c.arena)
        d["arena"] = to_json(*c.arena);
    return d;
}

Dict to_json(const FieldRewardVisual &v) {
    Dict d;
    REWARD_VISUAL_FIELDS.write(d, v);
    return d;
}

// Being a friend of CombatState lets this set the private phases directly. Going through functions
// such as finish_stage would also change the telegraph, timers and flags that are being restored.
CombatState combat_state_from(const Dict &d) {
    CombatState c;
    c.phase_ = phase_from(json::text(d, "phase"));
    c.encounter_phase_ = encounter_phase_from(json::text(d, "encounter_phase"));
    COMBAT_FIELDS.read(d, c);
    // The pointer is null when the key is missing, so it must be tested before is_object. A value
    // of another kind is treated like a missing key and leaves the part absent; the other nested
    // records below that use if_contains follow the same pattern.
    if (const Value *record = d.if_contains("catalogue"); record && record->is_object())
        c.catalogue = catalogue_battle_from(record->get_object());
    if (const Value *record = d.if_contains("bound_lanterns"); record && record->is_object())
        c.lanterns = spirit_battle_from(record->get_object());
    if (const Value *intro = d.if_contains("boss_intro"); intro && intro->is_object())
        c.boss_intro = boss_intro_from(intro->get_object());
    if (const Value *knock = d.if_contains("knockback"); knock && knock->is_object())
        c.knockback = knockback_from(knock->get_object());
    c.debuffs = debuffs_from(json::rec(d, "debuffs"));
    // A value that finite_of does not accept leaves familiar_cd absent, the same as a stage whose
    // familiars have not yet acted.
    if (const std::optional<double> cd = json::finite_of(d, "familiar_cd"))
        c.familiar_cd = *cd;
    if (const Value *beast = d.if_contains("beast"); beast && beast->is_object())
        c.beast = beast_buff_from(beast->get_object());
    // Emptiness is the test here because the writer always puts this key down; checking for the
    // key alone would start a default swing in every restored fight.
    if (const Dict &action = json::rec(d, "normal_action"); !action.empty())
        c.normal_action = normal_action_from(action);
    if (const Value *leech = d.if_contains("brand_leech"); leech && leech->is_object())
        c.brand_leech = brand_leech_from(leech->get_object());
    // emplace creates the visual inside the optional and hands back a reference for the table to
    // fill. Any object under this key therefore makes the visual present, even one that lacks both
    // fields.
    if (const Value *visual = d.if_contains("field_reward_visual"); visual && visual->is_object())
        REWARD_VISUAL_FIELDS.read(visual->get_object(), c.field_reward_visual.emplace());
    // This part is a plain number, so number_of takes the place of the object check. A beat of 0.0
    // is still restored as present, which differs from a hero with no beat at all.
    if (const Value *beat = d.if_contains("hero_death_beat"))
        if (auto seconds = json::number_of(*beat))
            c.hero_death_beat = *seconds;
    // Mirrors the writer's empty record for no duel, so an empty advance leaves the optional unset
    // and advance_duel_from is not called.
    if (const Dict &advance = json::rec(d, "advance"); !advance.empty())
        c.advance = advance_duel_from(advance);
    if (const Value *arena = d.if_contains("arena"); arena && arena->is_object())
        c.arena = arena_duel_run_from(arena->get_object());
    return c;
}
