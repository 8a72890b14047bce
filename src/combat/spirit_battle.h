#pragma once
// The bound spirits' record of one fight: which swing last woke each support spirit, how often they
// restored focus and by how much, the health cuts the battle roles queued in the current step and the
// encounter clock their freeze runs on. It lives in the combat record, starts over with every new fight
// and is never saved; the record form is for the path transaction and keeps the names the events use.

#include "base/json.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

// One queued health cut, due only in the step that queued it.
struct SpiritPlan {
    std::string id;
    std::string target_uid;
    // "opening", "execute" or "periodic".
    std::string kind;
    // The combat clock when queued.
    double elapsed = 0.0;
    // The swing the cut belongs to, "" for a periodic one.
    std::string normal_uid;
    bool operator==(const SpiritPlan &) const = default;
};

struct SpiritHpPlans {
    // Counts every plan queued in this fight record; the tokens are "spirit_plan_<sequence>".
    int64_t sequence = 0;
    std::map<std::string, SpiritPlan, std::less<>> pending;
    bool operator==(const SpiritHpPlans &) const = default;
};

// The freeze's clock: restarts whenever the stage, the field run or the fight mode changes.
struct SpiritEncounter {
    std::string key;
    double age = 0.0;
    bool freeze_spent = false;
    bool operator==(const SpiritEncounter &) const = default;
};

// What the encounter's key was last made of, so a step compares numbers and writes the text only when
// one of them moved, and where the field cycle stood in the saved state. Not part of the record: a
// record read back makes the key text again, and two records never differ by it.
struct SpiritEncounterParts {
    int64_t stage = 0;
    int64_t run = 0;
    int mode = -1;
    bool known = false;
    size_t field_cycle_at = SIZE_MAX;
    bool operator==(const SpiritEncounterParts &) const { return true; }
};

struct SpiritBattle {
    // The founding spirit's last contact.
    std::string last_action_uid;
    int64_t procs = 0;
    double mana_added = 0.0;
    // Spirit id to the uid of the swing that last woke it.
    std::map<std::string, std::string, std::less<>> contacts;
    SpiritHpPlans hp_plans;
    SpiritEncounter encounter;
    SpiritEncounterParts encounter_parts;

    bool operator==(const SpiritBattle &) const = default;
};

// {last_action_uid, procs, mana_added, contacts, spirit_hp_plans {sequence, pending}, spirit_encounter
// {key, age, freeze_spent}}.
Dict to_json(const SpiritBattle &b);
SpiritBattle spirit_battle_from(const Dict &d);
