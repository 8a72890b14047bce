#pragma once
// Companion options: each companion's advancement grade and its seven option lines, and the companion
// advancement duels with the costumes they win. The first seven duel wins open the lines one by one and
// every later win raises one line's band; an open line carries one of the oath inscriptions' option
// stats at a tier from 0 to 5. The player rewrites every open unlocked line at once for Oath Sigils,
// locks lines to keep them, or runs a series of rewrites that stops at a wanted line. The open lines of
// the joined companions add to the hero's stats.
//
// The saved record lives under `KEY`; every write raises its `revision`. The duel runs inside the game
// state as the fight mode "advance": `start_duel` turns a field fight into it, the fight dresses the
// rival's telegraphs through `dress_duel_cast` and the stage finish ends it through `finish_duel`
// (src/companions/companion_options_duel.cpp).

#include "base/json.h"
#include "base/save_check.h"
#include "combat/combat_state.h"
#include "combat/fight_payouts.h"
#include "game/content_documents.h"
#include "game/features.h"
#include "game/hero_stat_record.h"
#include "game/stat_hooks.h"
#include "rewards/stage_finish_steps.h"

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class ContentDB;
class GameState;

namespace companion_options {

inline constexpr std::string_view KEY = "companion_options";
inline constexpr int64_t STEPS = 49;
inline constexpr int64_t LINES = 7;
inline constexpr int64_t TOP_TIER = 5;
inline constexpr int64_t AUTO_MAX = 10000;
inline constexpr int64_t COST_PER_STEP = 5;
inline constexpr std::array<double, 6> BANDS = {1.5, 2.0, 2.5, 3.0, 3.5, 4.0};
// A line's value by stat (in the oath inscriptions' order) and tier.
inline constexpr std::array<std::array<int64_t, 6>, 11> VALUES = {{
    {3, 4, 6, 9, 14, 20},   // attack
    {5, 7, 10, 15, 24, 35}, // crit
    {5, 7, 10, 15, 24, 35}, // health
    {5, 7, 10, 15, 24, 35}, // recovery
    {3, 4, 5, 8, 10, 15},   // mana
    {3, 4, 5, 8, 10, 15},   // mana_regen
    {3, 4, 6, 9, 14, 20},   // gold
    {3, 4, 5, 8, 10, 15},   // accuracy
    {3, 4, 5, 8, 10, 15},   // dodge
    {1, 2, 3, 4, 5, 8},     // xp
    {3, 4, 6, 9, 14, 20},   // resist
}};

// One option line; a companion without a record reads as seven locked "attack" lines at tier 0.
struct Line {
    std::string stat = "attack";
    int64_t tier = 0;
    bool locked = true;
    bool operator==(const Line &) const = default;
};
// The saved options of one companion.
struct Member {
    std::array<Line, 7> lines;
    int64_t step = 0;
    std::vector<int64_t> classes;
    int64_t skin = 0;
    std::string look;
};
Member member(const Dict &state, std::string_view id);
// Raised with every change of looks and options; 0 without the record.
int64_t revision(const Dict &state);

// Lines, bands and prices.
bool line_open(int64_t grade, int64_t line);
double line_multiplier(int64_t grade, int64_t line);
double line_value(const Member &m, int64_t line);
// Oath Sigils per rewrite: 5 for each locked open line and 5 more; 0 when nothing can be rewritten.
int64_t cost(const Member &m);
// The tier a roll of 0 to 99 gives.
int64_t tier_of(int64_t roll);
// The summed values of the joined companions' open lines, by stat.
Dict totals(const Dict &state);
void apply(HeroStats &stats, const Dict &state);

// The player's operations, each one path transaction. `auto_change` answers `changes`, `spent` and
// `line` (−1 when none was found) after a run, and its refusals are not announced.
Dict toggle_lock(GameState &game, std::string_view id, int64_t line);
Dict change(GameState &game, std::string_view id);
Dict auto_change(GameState &game, std::string_view id, int64_t min_tier, std::string_view stat,
                 int64_t rewrites);

// One look a companion can wear: the actor drawn, the duel grade that opens it, its name, and the
// training total that opens it sooner (when set).
struct Costume {
    std::string actor;
    int64_t grade = 0;
    std::string name;
    std::optional<int64_t> ranks;
    bool operator==(const Costume &) const = default;
};
// The party's presentation document, whose members list each companion's looks.
inline constexpr std::string_view PARTY_PATH = "data/presentation/companion_party_v1.json";
// Every companion's looks by companion id, each in file order: its `costumes`, else one per tier actor
// (grade 7 per tier, named by `tier_names`), and the effect element of its swings. The party document
// is optional (without it no companion has a look) and is read and checked once with the content
// database.
struct Looks {
    std::map<std::string, std::vector<Costume>, std::less<>> members;
    std::map<std::string, std::string, std::less<>> fx_elements;
};
// The looks of a parsed party document. Each problem names the document, the row and the field; a
// row without an actor is left out.
Looks read_looks(const Dict &party_doc, std::vector<std::string> &errors);
std::shared_ptr<const void> load_looks(FileSystem &files, std::vector<std::string> &errors);
inline constexpr ContentDocument LOOKS_CONTENT{PARTY_PATH, load_looks, nullptr};
// One companion's looks, from a parsed party document or from the database's.
std::vector<Costume> costumes(const Dict &party_doc, std::string_view id);
const std::vector<Costume> &costumes(const ContentDB &db, std::string_view id);
const Costume *costume(const std::vector<Costume> &rows, std::string_view actor);
std::string fx_element(const ContentDB *db, std::string_view id);
// The companion's training total: its support ranks or its passive total, whichever is more.
int64_t rank_total(const Dict &state, std::string_view id);
bool costume_open(const Dict &state, std::string_view id, const Costume &row);
// The look the companion wears: the chosen one while it is open, else the last open one; none when no
// look is open.
std::optional<Costume> worn(const Dict &state, std::string_view id, const std::vector<Costume> &rows);
// The same over the game's own content and state; none without content.
std::optional<Costume> worn(const GameState &game, std::string_view id);
// The actor of the last look of that grade or below; "" when none.
std::string duel_actor(const std::vector<Costume> &rows, int64_t grade);
Dict equip(GameState &game, std::string_view id, std::string_view actor);

// The advancement duels. Rivals by grade modulo 7.
inline constexpr std::array<std::string_view, 7> RIVALS = {"boss_ossuary_marshal",
                                                           "boss_mire_gloamtoad",
                                                           "boss_rime_stitchgut",
                                                           "boss_02",
                                                           "boss_mire_hexmother",
                                                           "boss_rime_herald",
                                                           "boss_03"};
inline constexpr double DUEL_SECONDS = 45.0;
inline constexpr double SAME_ELEMENT_HP = 0.5;
inline constexpr std::string_view DUEL_SWING_SHEET =
    "assets/presentation/skill_fx/companion_v274/companion_swing_%s";
int64_t duel_stage(const ContentDB *db, int64_t grade);
// [Diamonds, Hollow Jade] of winning `grade`.
std::array<int64_t, 2> rewards(const ContentDB *db, std::string_view id, int64_t grade);
// {ok, message, step, stage, health, attack, same_element, diamonds, jade}; at the last grade only
// {ok: false, message}.
Dict duel_preview(GameState &game, std::string_view id);
Dict start_duel(GameState &game, std::string_view id);
// Dresses a boss telegraph of a companion duel with its companion.
void dress_duel_cast(GameState &game, BossTelegraph &telegraph);
// Ends an advance duel, won or lost; emits `advance_result`.
void finish_duel(GameState &game, bool success);
// What winning `grade` does to the lines: nothing for 0, [1] while it opens a line, else [line, band].
std::vector<double> grade_effect(int64_t grade);
std::string class_code(const ContentDB *db, std::string_view id, int64_t grade);
std::string class_name_of(std::string_view id, int64_t grade);

// The sub-state's rules; a look is checked against the party document when it loaded. Only reads.
bool valid(const Dict &state, SaveCheck &check);
inline constexpr SavedFeature SAVED{KEY, valid};

// Its step in the hero stat recalculation.
void apply_to_hero(GameState &game, HeroStats &stats);
inline constexpr StatStep STAT_STEP{"companion_options", StatPoint::Companions, nullptr, apply_to_hero, 130};
// Its place in the stage finish: an advance duel settles its own encounter, whatever ended it.
void finish_side_mode(GameState &game, bool success, std::string_view failure_cause);
inline constexpr SideModeFinish DUEL_FINISH{FightMode::Advance, finish_side_mode};

// Everything the game registers of the feature, for the feature list.
inline constexpr FeatureFinishes FEATURE_FINISHES{
    .side_modes = placed<30, DUEL_FINISH>,
};

// What the fight asks of it (src/combat/fight_payouts.h).
inline constexpr FeaturePayouts FEATURE_PAYOUTS{
    .boss_dress_telegraph = dress_duel_cast,
};

inline constexpr Feature FEATURE{
    .name = "companion_options",
    .saved = SAVED,
    .stat_steps = {&STAT_STEP},
    .content = placed<380, LOOKS_CONTENT>,
    .payouts = &FEATURE_PAYOUTS,
    .finishes = &FEATURE_FINISHES,
};

} // namespace companion_options
