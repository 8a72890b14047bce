#pragma once
// The spirits' stat columns: besides its battle role every slotted spirit adds percent bonuses to the
// hero's attack, health, gold and XP, read from a table of columns (a form and its awakening step) by
// level in data/progression/spirit_stats_v1.json (written by tools/gen_spirit_stats.cpp). A missing
// file gives no bonus; a present one is checked at start-up, every bad value named by its place.

#include "base/json.h"
#include "game/content_documents.h"
#include "game/features.h"
#include "game/hero_stat_record.h"
#include "game/stat_hooks.h"

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class BoundLanterns;
class ContentDB;
class FileSystem;

namespace spirit_stats {

inline constexpr std::string_view PATH = "data/progression/spirit_stats_v1.json";
inline constexpr std::array<std::string_view, 4> STATS = {"attack", "health", "gold", "xp"};

struct Column {
    int64_t form = 0;
    int64_t step = 0;
};
struct Table {
    std::vector<Column> columns;
    // Rows by level; each row one cell per column.
    std::vector<std::vector<double>> attack_hp;
    std::vector<std::vector<double>> gold_exp;
    // Spirit id to stat to weight.
    std::map<std::string, std::map<std::string, double, std::less<>>, std::less<>> abilities;
    double divisor = 20.0;
    double partner_effect = 1.1;
};

std::shared_ptr<const void> load(FileSystem &files, std::vector<std::string> &errors);
inline constexpr ContentDocument CONTENT{PATH, load, nullptr};
const Table &doc(const ContentDB *db);

// The column of (form, step): the exact pair, else the last column whose form is not above `form`,
// else column 0.
size_t column(const Table &t, int64_t form, int64_t step);
// Percent points of one spirit's `stat`; a closed stat (gold below form 2, XP below form 3) gives 0
// unless previewing.
double percent(const Table &t, const Dict &record, std::string_view stat, bool partner, double bond,
               int64_t form, int64_t step, bool preview = false);

struct Totals {
    double attack = 0.0;
    double health = 0.0;
    double gold = 0.0;
    double xp = 0.0;
};
// Summed over the battle slots, in percent points; zeros without a sound spirits sub-state.
Totals totals(const BoundLanterns &lanterns, const Dict &state);
// Raises attack and health, adds the gold and XP shares and shows the totals in `spirit_stats`; with
// no bonus the stats are left untouched.
void apply(const BoundLanterns &lanterns, HeroStats &stats, const Dict &state);

// Its step in the hero stat recalculation.
void apply_to_hero(GameState &game, HeroStats &stats);
inline constexpr StatStep STAT_STEP{"spirit_stats", StatPoint::SkillBonuses, nullptr, apply_to_hero, 260};

// Everything the game registers of the feature, for the feature list.
inline constexpr Feature FEATURE{
    .name = "spirit_stats",
    .stat_steps = {&STAT_STEP},
    .content = placed<780, CONTENT>,
};

} // namespace spirit_stats
