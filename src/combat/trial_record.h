#pragma once
// The record of a running promotion trial in the combat record: which rank it wins, whom it pits the
// hero against and what the fight has counted so far. Set up when the trial starts, counted by the
// trial's steps around the removal of the dead, read by the time limit and the HUD, and handed to
// the trial's end. Never saved; the record form is for the path transaction.

#include "base/json.h"

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>

// A duel is one boss from the start; a horde sends adds up to a kill goal before its boss; an effigy
// never strikes back.
enum class TrialKind { Duel, Horde, Effigy };
std::string_view text_of(TrialKind kind);
// Any text but "horde" and "effigy" is a duel.
TrialKind trial_kind_from(std::string_view text);

// A chronicle chapter's fight, beside the promotion kinds: one boss, a kill goal, or a kill goal and
// then a boss. The promotion hooks treat every chapter as a duel: the chapter trial counts and
// refills its own foes.
enum class ChapterKind { None, Boss, Kills, Horde };
std::string_view text_of(ChapterKind kind);
// "boss", "kills" or "horde"; anything else is none.
ChapterKind chapter_kind_from(std::string_view text);

struct TrialRecord {
    int64_t rank = 0;
    std::string name;
    std::string boss_name;
    TrialKind kind = TrialKind::Duel;
    // The time limit; the fight's own default when absent.
    std::optional<double> seconds;
    std::string boss_id;
    int64_t kills = 0;
    int64_t kill_goal = 0;
    // Foes already counted towards the kill goal, each uid once.
    std::set<std::string> counted;
    double health = 0.0;
    double attack = 0.0;
    double defense = 0.0;
    int64_t stats_stage = 0;
    bool finale = false;
    // The horde adds' strength when the trial gives it; else made from the stage.
    std::optional<double> add_health;
    std::optional<double> add_attack;
    bool boss_spawned = false;
    // A chronicle chapter's kind and the strength of its plain foes.
    ChapterKind chapter = ChapterKind::None;
    double unit_health = 0.0;
    double unit_attack = 0.0;

    bool empty() const { return *this == TrialRecord{}; }
    bool operator==(const TrialRecord &) const = default;
};

Dict to_json(const TrialRecord &trial);
TrialRecord trial_record_from(const Dict &d);
