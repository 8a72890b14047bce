#pragma once
// The record of a running dungeon fight in the combat record: which run it is, what it plays by and
// what it has counted so far. It is set up by the run's entry, counted by the fight's dungeon steps,
// read by the screens and handed to the run's settlement at its end; never saved. The record form is
// for the path transaction and holds only what was set.

#include "base/json.h"

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>

enum class DungeonKind { None, Training, ScoreBoss, Crystal, Drill, WorldBoss, Wanted, Lore };
std::string_view text_of(DungeonKind kind);
// Unknown texts answer None.
DungeonKind dungeon_kind_from(std::string_view text);

struct DungeonRun {
    std::string id;
    DungeonKind kind = DungeonKind::None;
    // The run's depth and reward multiplier, where its kind has them.
    std::optional<int64_t> level;
    std::optional<int64_t> mult;
    // The time limit; the fight's own default when absent.
    std::optional<double> seconds;
    // A wave run's wave and its number of waves.
    std::optional<int64_t> wave;
    std::optional<int64_t> waves;
    // Counted by the fight: hits and damage dealt, enemies killed (each uid once).
    int64_t hits = 0;
    int64_t kills = 0;
    double damage = 0.0;
    std::set<std::string> counted;
    // A lore trial: its chain and grade, and the boss's full health.
    std::string chain;
    int64_t grade = 0;
    double boss_hp = 0.0;
    // A drill yard run: the experience a hit pays, and whether it drills experience, not a lesson.
    double xp_per_hit = 0.0;
    bool exp_drill = false;
    // A crystal run's layers broken.
    int64_t layers_broken = 0;
    // An ember run's chosen currency, and the mantle copies a cave run has dropped so far.
    std::string reward;
    std::map<std::string, int64_t> mantles;
    // A score boss's week style and weather; a rift's clocks. A lines run's boss, the damage dealt
    // into the current line and what spilled past a broken line, not yet carried over.
    std::optional<int64_t> style;
    int64_t weather = 0;
    std::optional<double> shift_timer;
    double run_time = 0.0;
    std::string boss_id;
    double line_dealt = 0.0;
    double line_overflow = 0.0;
    // A world or guild boss: which boss, the bars broken, the health lines left.
    std::string world_boss_id;
    bool guild = false;
    int64_t bars = 0;
    std::optional<int64_t> lines;
    // The server's attempt token and week key, and the first bar's health.
    std::string attempt;
    std::string week;
    double bar0 = 0.0;
    // A wanted hunt: its run id, arena, region and quest, and whether its boss is up.
    int64_t run = 0;
    std::string arena;
    int64_t region = 0;
    int64_t quest = 0;
    bool boss_up = false;
    // A boss attempt already settled when the player left.
    bool settled = false;

    bool empty() const { return *this == DungeonRun{}; }
    bool operator==(const DungeonRun &) const = default;
};

Dict to_json(const DungeonRun &run);
DungeonRun dungeon_run_from(const Dict &d);
