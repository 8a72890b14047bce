#pragma once
// An enemy of the fight. The tick reads and writes the members; the record form is for the path
// transaction and for tests that lay out a fight by hand.

#include "base/json.h"
#include "combat/brand_marks.h"
#include "combat/element_affinity.h"
#include "combat/point.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// A debuff an enemy puts on the hero: after its channel, or on every `every_hits`-th melee strike.
struct EnemyDebuff {
    std::string kind;
    double dot_coefficient = 0.0;
    double duration = 0.0;
    int64_t every_hits = 0;
    bool operator==(const EnemyDebuff &) const = default;
};
// The kind the art and the fight tell enemies apart by: the role of its definition ("ranged_caster"
// fights as ranged; a role the rules do not know fights as normal), or a boss or the field chest.
// None only on a footprint probe, which has a role instead.
enum class EnemyKind { None, Normal, Fast, Tank, Ranged, Boss, FieldChest };
std::string_view text_of(EnemyKind kind);
EnemyKind enemy_kind_from(std::string_view text);
// What an enemy is drawn doing.
enum class EnemyAction { Idle, Cast, Attack };
std::string_view text_of(EnemyAction action);
EnemyAction enemy_action_from(std::string_view text);
// The kind of a stage's terminal encounter; None outside one.
enum class TerminalKind { None, Leader, Miniboss, Boss, RegionBoss };
std::string_view text_of(TerminalKind kind);
TerminalKind terminal_kind_from(std::string_view text);

struct Enemy {
    std::string uid;
    std::string id;
    std::string name;
    EnemyKind type = EnemyKind::None;
    bool boss = false;
    bool elite = false;
    bool stage_guardian = false;
    bool terminal = false;
    TerminalKind terminal_kind = TerminalKind::None;
    bool region_boss = false;
    std::string visual_id;
    std::string fallback_enemy_id;
    double guard_time = 0.0;
    double guard_reduction = 0.0;
    double enrage_time = 0.0;
    double enrage_bonus = 0.0;
    double hp = 0.0;
    double max_hp = 0.0;
    double attack = 0.0;
    double defense = 0.0;
    double evasion = 0.0;
    double accuracy = 0.0;
    bool stage_miss = false;
    Point position{0.0, 160.0};
    std::string movement_policy;
    double contact_frontage = 0.0;
    EnemyAction action = EnemyAction::Idle;
    double attack_timer = 0.0;
    double interval = 0.0;
    double channel = 0.0;
    double stagger = 0.0;
    double slow = 0.0;
    double slow_time = 0.0;
    double channel_seconds = 0.0;
    // Absent when the enemy has none; the record form is then an empty record.
    std::optional<EnemyDebuff> channel_debuff;
    int64_t basic_hit_count = 0;
    std::optional<EnemyDebuff> basic_hit_debuff;
    double burn_time = 0.0;
    int64_t burn_stacks = 0;
    double burn_dps = 0.0;
    double poison_time = 0.0;
    int64_t poison_stacks = 0;
    double poison_dps = 0.0;
    Element affinity_element = Element::None;
    Dict resistances;
    // Present only on some enemies, as in the record form.
    std::optional<EnemyKind> combat_role;
    std::optional<double> display_scale;
    std::optional<int64_t> field_stage;
    std::optional<int64_t> field_run;
    std::optional<int64_t> field_cycle;
    std::optional<bool> witness_opening_applied;
    std::optional<bool> field_chest;
    // Counts toward the damage ledger although it is no boss.
    std::optional<bool> ledger;
    std::optional<std::string> boss_id;
    // Seconds left of a melee windup, present only while one runs.
    std::optional<double> windup;
    // A slain boss kept standing until it has been shown.
    std::optional<bool> held_for_show;
    // Set by boss patterns and dungeon rules: a vulnerability window, a dodge of every hit, the
    // element of a rift shield, the layers of a layered enemy, an extra physical resistance.
    std::optional<double> vuln_time;
    std::optional<double> vuln_multiplier;
    std::optional<double> dodge_all;
    std::optional<Element> rift_shield;
    std::optional<int64_t> layers;
    std::optional<int64_t> layers_max;
    // A dungeon's score boss shrugs off spirit health cuts, executes and health-ratio effects.
    std::optional<bool> spirit_hp_cut_immune;
    std::optional<bool> execute_immune;
    std::optional<bool> hp_ratio_immune;
    // The spirits' marks, never saved: the part of this step the enemy may act in, the freeze still to
    // run, whether its first normal hit has come, and the last swing whose after-hit step ran on it.
    std::optional<double> spirit_ai_delta;
    std::optional<double> spirit_freeze_remaining;
    std::optional<bool> spirit_first_normal_seen;
    std::optional<std::string> spirit_last_normal_uid;
    // Drawn facing the other way (a rival standing in for a hero).
    std::optional<bool> mirror_x;
    // An arena rival's look as another player's snapshot gives it, unchecked: the view reads it
    // safely. `swing_combo` is the combo step (1 to 3) of its next swing.
    struct ArenaLook {
        std::string gender;
        double garb = 0.0;
        std::string weapon;
        bool operator==(const ArenaLook &) const = default;
    };
    std::optional<ArenaLook> arena_look;
    std::optional<int64_t> swing_combo;
    // "arena_hero": drawn as a hero figure rather than from enemy art.
    std::optional<std::string> art_status;
    std::optional<double> physical_reduction_bonus;
    // The role of a footprint probe, read when `type` is empty.
    std::optional<EnemyKind> role;
    // An add called in by a boss pattern.
    std::optional<bool> summoned;
    // The bounty boss of a wanted hunt.
    std::optional<bool> wanted;
    // A boss trait's counters: the skill actions already guarded against, the one regrowth, the
    // stacks of a growing attack and the attack before the first stack.
    std::vector<std::string> trait_seen;
    std::optional<bool> trait_regrown;
    std::optional<int64_t> trait_stacks;
    std::optional<double> trait_base_attack;
    // Skill brands: a running bleed, and the time a daze cannot land again.
    std::optional<BrandBleed> brand_bleed;
    std::optional<BrandDazeImmune> brand_daze_immune;

    bool alive() const { return hp > 0.0; }
    bool is_field_chest() const { return field_chest.value_or(false); }
    bool is_held_for_show() const { return held_for_show.value_or(false); }
    // A score boss's immunities: no spirit cut of its health, no execute, and never "at high health"
    // to a bonus that reads its health ratio (above `fraction` of its maximum).
    bool takes_spirit_cut() const { return !spirit_hp_cut_immune.value_or(false); }
    bool takes_execute() const { return !execute_immune.value_or(false); }
    bool above_health_fraction(double fraction) const {
        return !hp_ratio_immune.value_or(false) && hp > fraction * max_hp;
    }
    bool operator==(const Enemy &) const = default;
};

// The debuff a record describes ({kind, dot_coefficient, duration} and, counted on strikes,
// `every_hits`); none for an empty record.
std::optional<EnemyDebuff> enemy_debuff_from(const Dict &d);

// The record form: the keys of a spawned enemy, the optional ones only when present.
Dict to_json(const Enemy &e);
// Missing keys read as a fresh record's (0, empty, false; the position on the lane at x 0).
Enemy enemy_from(const Dict &d);
List to_json(const std::vector<Enemy> &enemies);
// Entries that are no record are dropped.
std::vector<Enemy> enemies_from(const List &list);
