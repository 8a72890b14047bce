#pragma once
// The record of a running arena duel in the combat record: the server's fight log as checked events,
// the duel clock and the place in the log, the two sides' names and full health, and what the field
// gets back when the duel ends. Set when a duel starts (src/trials/arena_duel.cpp), read by the fight
// while the mode is "arena" and by the duel HUD; never saved. The record form is for the path
// transaction.

#include "base/json.h"
#include "combat/catalogue_battle.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// One hit of the fight log; a missing health leaves that side's health as it was.
struct ArenaEvent {
    double t = 0.0;
    // 'a' the player, 'd' the rival.
    char by = 'a';
    std::string kind = "basic";
    double dmg = 0.0;
    bool crit = false;
    std::optional<double> hp_a;
    std::optional<double> hp_d;
    bool operator==(const ArenaEvent &) const = default;
};

// What the duel took from the field and gives back at its end.
struct ArenaRestore {
    double hero_hp = 0.0;
    // Present only when the field was pausing after a chest.
    std::optional<double> field_clear_beat;
    double focus = 0.0;
    CatalogueBattle::ById<int64_t> skill_count;
    Dict skill_cd;
    bool operator==(const ArenaRestore &) const = default;
};

struct ArenaDuelRun {
    double hero_x0 = 0.0;
    // The duel clock: negative through the walk-in and the count, 0 at the fight's first step.
    double t = 0.0;
    // The next event to show.
    int64_t i = 0;
    std::vector<ArenaEvent> events;
    std::string winner = "d";
    // The server's answer without its log.
    Dict result;
    std::array<std::string, 2> names;
    std::array<double, 2> hp{1.0, 1.0};
    ArenaRestore back;
    bool done = false;
    double beat = 0.0;
    int64_t seq = 0;
    bool skipped = false;
    std::optional<std::string> last_fx;
    bool operator==(const ArenaDuelRun &) const = default;
};

Dict to_json(const ArenaDuelRun &run);
ArenaDuelRun arena_duel_run_from(const Dict &d);
