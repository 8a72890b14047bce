#pragma once
// The catalogue skills' state within one fight: cooldowns, strike counts, stacks, timed buffs,
// recording windows and evasion. It lives in the combat record, starts over whenever the stage or
// the mode changes, and is never saved; the record form is for the path transaction.

#include "base/json.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <string_view>
#include <vector>

// The texts' own order (bytes unsigned, then length), compared in line eight bytes at a time: skill
// ids are short and share their first letters, and the fight looks them up many times a step.
struct SkillIdOrder {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const noexcept {
        const size_t n = std::min(a.size(), b.size());
        size_t i = 0;
        if constexpr (std::endian::native == std::endian::little) {
            for (; i + 8 <= n; i += 8) {
                uint64_t x = 0, y = 0;
                std::memcpy(&x, a.data() + i, 8);
                std::memcpy(&y, b.data() + i, 8);
                if (x != y)
                    return __builtin_bswap64(x) < __builtin_bswap64(y);
            }
        }
        for (; i < n; ++i)
            if (a[i] != b[i])
                return static_cast<unsigned char>(a[i]) < static_cast<unsigned char>(b[i]);
        return a.size() < b.size();
    }
};

// What a timed buff raises.
enum class BuffStat { Attack, AttackSpeed, MoveSpeed };
std::string_view text_of(BuffStat stat);
// Unknown texts answer the attack.
BuffStat buff_stat_from(std::string_view text);

struct CatalogueBuff {
    std::string id;
    BuffStat stat = BuffStat::Attack;
    double percent = 0.0;
    double time = 0.0;
    // The haste a skill brand keeps among the buffs.
    bool brand = false;
    bool operator==(const CatalogueBuff &) const = default;
};

// A recording skill's open window and the damage it holds.
struct CatalogueRecording {
    double window = 0.0;
    double stored = 0.0;
    bool operator==(const CatalogueRecording &) const = default;
};

struct CatalogueBattle {
    template <class T> using ById = std::map<std::string, T, SkillIdOrder>;

    // "<stage>:<mode>" of the fight it belongs to.
    std::string key;
    double elapsed = 0.0;
    // Seconds until a skill may fire; zero or below means ready (it keeps falling while it waits).
    ById<double> cd;
    ById<int64_t> count;
    ById<int64_t> stacks;
    std::vector<CatalogueBuff> buffs;
    ById<CatalogueRecording> record;
    double evade = 0.0;
    // Stacks or buffs changed: the hero's stats follow at the next publish.
    bool dirty = true;
    // The stage and mode (its number) the key was last checked against, so that the check of every
    // step compares numbers; a record read back from its text form has none until its first check.
    // Not part of the record.
    int64_t checked_stage = 0;
    int checked_mode = -1;

    bool operator==(const CatalogueBattle &other) const;
};

Dict to_json(const CatalogueBattle &b);
CatalogueBattle catalogue_battle_from(const Dict &d);
