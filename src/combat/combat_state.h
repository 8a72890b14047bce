#pragma once
// The combat record: everything the fight of one game state holds between two steps. It is transient
// (never saved); the path transaction copies it as a record, the battle view reads a snapshot built
// from it, and the combat events carry pieces of it. Those three boundaries use the text forms here;
// the tick reads and writes the members.
//
// The fight's phase and encounter phase change only through the functions of the fight below.

#include "base/json.h"
#include "combat/advance_duel.h"
#include "combat/arena_duel_run.h"
#include "combat/beast_buff.h"
#include "combat/brand_marks.h"
#include "combat/catalogue_battle.h"
#include "combat/dungeon_run.h"
#include "combat/enemy.h"
#include "combat/point.h"
#include "combat/spirit_battle.h"
#include "combat/trial_record.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// A classic area skill waiting on the field: its cast uid, the stage and wave it belongs to, the
// hero's position at the cast and the target's. The battle view reads these to know what is pending.
struct ClassicEffect {
    std::string id;
    std::string uid;
    int64_t stage = 0;
    int64_t wave = 0;
    Point origin;
    Point center;
    bool operator==(const ClassicEffect &) const = default;
};

// Where the fight as a whole stands.
enum class FightPhase { Idle, Fighting, Won, Failed, RewardPending };
// Where the encounter in progress stands.
enum class EncounterPhase { Idle, Wave, Travel, Terminal, Chest, BossIntro, Complete, Failed, RewardPending };
// Which kind of fight runs: the field of a stage, or one of the side encounters. An adventure is a
// sandboxed trial's fight: it pays nothing and the side encounters' rules leave it alone.
enum class FightMode { Field, Boss, Trial, Dungeon, Advance, Arena, CompanionDuel, Adventure };
// What the hero is drawn doing.
enum class HeroAction { Idle, Move, Attack, Cast, Hurt, Death };

std::string_view text_of(FightPhase phase);
std::string_view text_of(EncounterPhase phase);
std::string_view text_of(FightMode mode);
std::string_view text_of(HeroAction action);
// The value a text names; unknown texts answer the idle phases and the field.
FightPhase phase_from(std::string_view text);
EncounterPhase encounter_phase_from(std::string_view text);
FightMode mode_from(std::string_view text);
HeroAction hero_action_from(std::string_view text);
// The side encounters whose terminal has a time limit and whose first cast waits.
bool is_trial_of_strength(FightMode mode);

// The announcement of a boss pattern; inactive when no pattern is announced.
struct BossTelegraph {
    bool active = false;
    int64_t index = 0;
    std::string pattern_id;
    std::string boss_id;
    std::string boss_uid;
    double progress = 0.0;
    std::string label;
    double duration = 0.0;
    double remaining = 0.0;
    bool interruptible = false;
    std::string counter_hint;
    std::string telegraph_style;
    std::string effect_kind;
    TerminalKind terminal_kind = TerminalKind::None;
    std::string companion;
    std::string companion_element;
    std::string fx_sheet;
    bool operator==(const BossTelegraph &) const = default;
};
// An empty record while inactive.
Dict to_json(const BossTelegraph &t);
BossTelegraph boss_telegraph_from(const Dict &d);

// The scripted walk that reveals a boss: `step` is "run", "approach" or "ready".
struct BossIntro {
    double t = 0.0;
    std::string step = "run";
    double ready_at = 0.0;
    bool fast = false;
    bool operator==(const BossIntro &) const = default;
};
Dict to_json(const BossIntro &intro);
BossIntro boss_intro_from(const Dict &d);

// A boss has thrown the hero back: `phase` is "flight", "land", "run" or "hold".
struct Knockback {
    std::string phase = "flight";
    double t = 0.0;
    double from_x = 0.0;
    double to_x = 0.0;
    // Where the hero was hit: the run's goal.
    double return_x = 0.0;
    // The camera offset's x at the hit.
    double camera_x = 0.0;
    std::string boss_uid;
    // Where the knockback last placed the hero.
    double at = 0.0;
    bool operator==(const Knockback &) const = default;
};
Dict to_json(const Knockback &k);
Knockback knockback_from(const Dict &d);

// The hero's running normal attack: one timed swing whose damage lands at one contact moment.
struct NormalAction {
    // "normal_%d", counted by the game object.
    std::string uid;
    std::string target_uid;
    // Seconds since the start, never above `duration`.
    double age = 0.0;
    double duration = 0.0;
    // The share of `duration` at which contact happens.
    double contact_ratio = 0.0;
    bool contact_fired = false;
    // The swing's place in the three-strike combo, 1 to 3.
    int64_t combo_index = 1;
    // The hero's weapon type and reach at the start.
    std::string weapon_type;
    double reach = 0.0;
    // The stage and wave the swing belongs to.
    int64_t stage = 0;
    int64_t wave = 0;
    // Set at contact: the weapon that landed it.
    std::optional<std::string> contact_weapon_type;
    std::string contact_weapon_owner;
    bool operator==(const NormalAction &) const = default;
};
Dict to_json(const NormalAction &a);
NormalAction normal_action_from(const Dict &d);

// A debuff on the hero, at most one per id: the damage of one tick, the seconds left and the
// seconds to the next tick.
struct HeroDebuff {
    std::string id;
    double dps = 0.0;
    double time = 0.0;
    double tick_timer = 1.0;
    bool operator==(const HeroDebuff &) const = default;
};

// An enemy of the current wave waiting to enter: its place in the pack is fixed when the wave starts.
struct SpawnEntry {
    std::string id;
    bool elite = false;
    double world_x = 0.0;
    // Its place in the wave, which picks its lane row.
    int64_t slot = 0;
    // It waited for room, so it enters ahead of the hero rather than at its reserved place.
    bool held = false;
};

// Where the last field chest broke, so the view can fly its reward from there.
struct FieldRewardVisual {
    Point position;
    std::string uid;
    bool operator==(const FieldRewardVisual &) const = default;
};
// {position, uid}.
Dict to_json(const FieldRewardVisual &v);

class CombatState {
public:
    // The functions of the fight: the only writers of the two phases.
    FightPhase phase() const { return phase_; }
    EncounterPhase encounter_phase() const { return encounter_phase_; }
    // The fight runs (a stage starts, a side encounter returns to the field, a held reward is retried).
    void start_fight() { phase_ = FightPhase::Fighting; }
    // The encounter moves on within a running fight.
    void enter(EncounterPhase phase) { encounter_phase_ = phase; }
    // A regular stage ends: the encounter closes, the announced pattern is dropped and the restart waits.
    void finish_stage(bool won, double restart_after);
    // A side encounter ends where it stands; the restart waits for its timer and stays on the stage.
    void end_encounter(bool won, double restart_after);
    // A won stage whose reward could not be saved waits for a retry; `whole` also closes the encounter.
    void hold_reward(bool whole);
    // The fight is left where it stands: only the phase becomes "failed".
    void give_up();
    // The fight stops.
    void stop();

    bool paused = false;
    FightMode mode = FightMode::Field;
    int64_t stage = 1;
    std::string region_id;
    int64_t wave = 0;
    double elapsed = 0.0;
    double hero_hp = 120.0;
    double hero_max_hp = 120.0;
    Point hero_position{90.0, 160.0};
    Point camera_offset;
    double route_distance = 0.0;
    TerminalKind terminal_kind = TerminalKind::None;
    bool terminal_started = false;
    double terminal_elapsed = 0.0;
    int64_t terminal_kills = 0;
    Dict damage_ledger;
    double wave_anchor = 90.0;
    double travel_start = 90.0;
    double travel_target = 90.0;
    double travel_progress = 0.0;
    HeroAction hero_action = HeroAction::Idle;
    double focus = 100.0;
    double shield = 0.0;
    double shield_time = 0.0;
    std::vector<Enemy> enemies;
    std::vector<ClassicEffect> classic_effects;
    std::string target_uid;
    double attack_timer = 0.0;
    double spawn_timer = 0.0;
    Dict skills_cooldown;
    Dict skill_charge;
    // The catalogue skills' record of this fight; absent until a catalogue skill first looks at it.
    std::optional<CatalogueBattle> catalogue;
    // The bound spirits' record of this fight (its "bound_lanterns" entry); absent until a spirit first
    // answers a swing.
    std::optional<SpiritBattle> lanterns;
    std::string charge_action_uid;
    BossTelegraph boss_telegraph;
    double boss_next_pattern = 6.0;
    int64_t boss_pattern_index = 0;
    // Set while a pattern's effect resolves, so that its own hits start no other pattern.
    bool boss_resolving = false;
    // Present while a boss intro plays.
    std::optional<BossIntro> boss_intro;
    // Present while a knockback runs; none may start before `knockback_ready_at` (combat time).
    std::optional<Knockback> knockback;
    double knockback_ready_at = 0.0;
    int64_t knockback_count = 0;
    int64_t knockback_dodges = 0;
    // In the order they were first put on; a new one of the same id takes the old one's place.
    std::vector<HeroDebuff> debuffs;
    Dict minion;
    Dict item_cooldowns;
    // Seconds until the familiars may strike again; absent from a stage's start until their first
    // step or strike.
    std::optional<double> familiar_cd;
    // The partner beast's record of this fight (absent until it first counts), and the beast clock,
    // which only runs in the steps the beasts' tick runs.
    std::optional<BeastBuff> beast;
    double elapsed_total = 0.0;
    int64_t normal_hits = 0;
    // Absent while no swing runs.
    std::optional<NormalAction> normal_action;
    Dict last_result;
    double restart_timer = 0.0;
    double leech_window = 0.0;
    double leech_used = 0.0;
    // The leech brand's budget of the running second; absent until it first heals.
    std::optional<BrandLeech> brand_leech;
    // The field cycle: enemies of it not brought back, its seconds, whether it may become a sample.
    int64_t field_resume_skip = 0;
    double field_elapsed = 0.0;
    bool field_sample_valid = false;
    // Seconds of the pause after a field chest broke, 0 when none runs.
    double field_clear_beat = 0.0;
    // Absent until a field chest broke in this fight.
    std::optional<FieldRewardVisual> field_reward_visual;
    // Seconds left of the hero's fall; absent while the hero stands.
    std::optional<double> hero_death_beat;
    bool death_beat_shown = false;
    // A finished side encounter restarts on its own stage.
    bool trial_done = false;
    Dict oath_content;
    // The side encounters' own records.
    TrialRecord trial;
    DungeonRun dungeon;
    // Present while a companion advancement duel runs.
    std::optional<AdvanceDuel> advance;
    // Present while an arena duel plays back.
    std::optional<ArenaDuelRun> arena;

    bool operator==(const CombatState &) const = default;

private:
    friend CombatState combat_state_from(const Dict &d);
    FightPhase phase_ = FightPhase::Idle;
    EncounterPhase encounter_phase_ = EncounterPhase::Idle;
};

// The record form, for the path transaction; reading it back gives an equal state.
Dict to_json(const CombatState &c);
CombatState combat_state_from(const Dict &d);
