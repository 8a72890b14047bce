#pragma once
// The battle snapshot: what the battle view learns of the fight, about 30 times a second. The main
// screen's frame loop builds one fresh from the game state and the arena it measured, and moves it
// into the view; sandboxed screens build their own for their views. Nothing here is read back by
// the fight.
//
// The record form (`to_json`) prints every key in the order the view's readers list them, with the
// defaults of a missing value; it is for tests and traces. `battle_snapshot_from` reads a record
// the other way, the way the view reads a record from a producer that leaves keys out: a missing
// key, or one of the wrong kind, takes its default.

#include "base/json.h"
#include "combat/combat_state.h"
#include "combat/enemy.h"
#include "combat/point.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class ContentDB;
class GameState;

// A rectangle in the battle view's own units (y down); position and size.
struct SnapshotRect {
    double x = 0.0;
    double y = 0.0;
    double w = 0.0;
    double h = 0.0;
    bool has_area() const { return w > 0.0 && h > 0.0; }
    bool operator==(const SnapshotRect &) const = default;
};

// The hero as the game state describes it for drawing.
struct SnapshotHero {
    int64_t garb = 0;
    std::string gender = "female";
    std::string class_id = "class_muhurcu";
    std::string evolution_id;
    std::string weapon_type = "sword";
    std::string collection_weapon_art;
    std::string paperdoll_sword;
    int64_t worn_garb = 0;
    std::string armor_type = "cloth";
    double hp = 0.0;
    double max_hp = 0.0;
    double max_mana = 100.0;
    double mana = 0.0;
    std::string action = "idle";
    // Absent when the producer gave none; the view then stands the hero at its default.
    std::optional<Point> position;
    double shield = 0.0;
    Dict normal_action;
    int64_t mount = 0;
    // Present while a boss knockback runs.
    struct Knockback {
        std::string phase;
        double t = 0.0;
        bool operator==(const Knockback &) const = default;
    };
    std::optional<Knockback> knockback;
    bool operator==(const SnapshotHero &) const = default;
};

// One entry of the fight's enemy list, as the fight keeps it, with `type`, `boss` and
// `region_boss` settled for the view.
struct SnapshotEnemy {
    Enemy enemy;
    // Only for a boss whose definition has a second phase: 2 below its phase-two health.
    std::optional<int64_t> boss_phase;
    // A producer may leave these out; an entry that is no record at all is kept in its place, so
    // it still counts toward how many enemies the view shows.
    bool record = true;
    bool has_position = true;
    bool has_region_boss = true;
    // The view paints the entry without its own bar (a guardian whose boss bar stands for it).
    bool suppress_local_hp = false;
    bool operator==(const SnapshotEnemy &) const = default;
};

// Every actor a stage can show, so the arena can be sized for the tallest before it appears.
struct VisualEnvelope {
    struct Entry {
        std::string id;
        std::string type;
        bool boss = false;
        std::string visual_id;
        std::string fallback_enemy_id;
        bool operator==(const Entry &) const = default;
    };
    std::vector<Entry> roster;
    bool boss_space = false;
    bool operator==(const VisualEnvelope &) const = default;
};

struct BattleSnapshot {
    SnapshotHero hero;
    std::vector<SnapshotEnemy> enemies;
    Dict minion;
    FightPhase phase = FightPhase::Idle;
    int64_t stage = 0;
    std::string terminal_visual;
    std::string region_id;
    std::string fallback_region_id;
    bool epic_boss = false;
    VisualEnvelope stage_visual_envelope;
    // Inactive when no boss attack winds up; an active one carries its label and progress.
    BossTelegraph boss_telegraph;
    bool low_effects = false;
    bool screen_shake = true;
    bool vibration = false;
    std::vector<std::string> hero_buffs;
    bool damage_numbers = true;
    bool abbreviate_large_numbers = true;
    // Present: the view follows the camera (x is the route distance); absent: the fixed stage.
    std::optional<Point> camera_offset;
    double route_distance = 0.0;
    // Absent in a record that gave none; the view then takes the empty text.
    std::optional<EncounterPhase> encounter_phase;
    std::string terminal_kind;
    bool fill_viewport = false;
    bool environment_only = false;
    // Each absent when not given (the view then lays itself out on its own).
    std::optional<SnapshotRect> arena_rect;
    std::optional<SnapshotRect> reference_arena_rect;
    std::optional<SnapshotRect> boss_hud_rect;
    double epic_hud_bottom = 0.0;
    double epic_band_top = 0.0;
    int64_t boss_time_remaining = 0;
    bool custom_encounter_hud = false;
    bool hide_player_resource_bars = false;
    struct Travel {
        bool active = false;
        double progress = 0.0;
        bool operator==(const Travel &) const = default;
    };
    Travel travel;
    bool operator==(const BattleSnapshot &) const = default;
};

// What the host measures or decides for a snapshot; the rest comes from the game state.
struct SnapshotScene {
    std::string terminal_visual;
    std::string region_id;
    bool epic_boss = false;
    VisualEnvelope stage_visual_envelope;
    std::vector<std::string> hero_buffs;
    bool environment_only = false;
    std::optional<SnapshotRect> arena_rect;
    std::optional<SnapshotRect> reference_arena_rect;
    std::optional<SnapshotRect> boss_hud_rect;
    double epic_hud_bottom = 0.0;
    double epic_band_top = 0.0;
    int64_t boss_time_remaining = 0;
};

namespace battle_snapshot {

inline constexpr const char *TELEGRAPH_LABEL = "INCOMING ATTACK";

// The main screen's snapshot of `game`'s fight, built anew.
BattleSnapshot build(GameState &game, SnapshotScene scene);
// The hero as the snapshot carries it: the one place the snapshot reads the hero's stats.
SnapshotHero hero_of(GameState &game);
// One enemy entry with its additions, against the content's enemy and boss tables (`db` may be
// null: no role, no second phase).
SnapshotEnemy enemy_entry(const ContentDB *db, const Enemy &enemy);
// The fight's telegraph as the view reads it: inactive stays as it is.
BossTelegraph telegraph_of(const BossTelegraph &telegraph);

} // namespace battle_snapshot

// The record form.
Dict to_json(const SnapshotRect &r);
Dict to_json(const SnapshotHero &hero);
Dict to_json(const SnapshotEnemy &entry);
Dict to_json(const VisualEnvelope &envelope);
Dict to_json(const BattleSnapshot &snapshot);
// A point read as the view reads one: {x, y}, or a list of at least two numbers.
std::optional<Point> snapshot_point(const Value *value);
std::optional<SnapshotRect> snapshot_rect(const Value *value);
SnapshotHero snapshot_hero_from(const Dict &d);
BattleSnapshot battle_snapshot_from(const Dict &d);
