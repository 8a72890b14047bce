#pragma once
// The Umbral Orb's pieces: rolled from the orb's own saved generator, summoned into the pending list,
// destroyed on arrival by the per-element filter, worn one per type, dismantled, awakened with Umbral
// Fragments while Mythic, and counted towards resonance nodes and the owned-value bonus. Every change
// ends in the orb's `_commit` (src/relics/umbral_orb.h).
//
// A piece is saved as {type, grade, level, main, options: [{element, value}], awaken}. Pending pieces
// and filter rules are not judged by the validator, so `piece_of` reads them defensively: a grade is
// held to 0..5, `options` that is no list reads as none, a missing number as 0.

#include "base/json.h"
#include "base/rng.h"
#include "relics/umbral_orb.h"

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

class GameState;

namespace umbral_orb {

struct Line {
    std::string element; // an element id or "all"
    double value = 0.0;  // percent
    bool operator==(const Line &) const = default;
};
struct Piece {
    std::string type;
    int64_t grade = 0;
    int64_t level = 0;
    double main = 0.0;
    std::vector<Line> options;
    int64_t awaken = 0;
    bool operator==(const Piece &) const = default;
};
Piece piece_of(const Value &saved);
Dict to_json(const Piece &piece);
// The grade's shown name, whatever the saved grade.
const std::string &grade_name(const Content &content, int64_t grade);

// The summon generator of `record`: its saved stream, or one seeded from the game's entropy while
// the record holds none or an unreadable one.
Rng _rng(const GameState &game, const Dict &record);
// A weighted index: the first at which a uniform draw over the total falls below 0, else the last.
size_t _pick(Rng &rng, std::span<const double> weights);
// One new piece at `orb_level`: grade, type, main spread, then element and value per line.
Piece roll(const Content &content, Rng &rng, int64_t orb_level);

// The filter.
bool passes_view(const Content &content, const Dict &record, const Piece &piece);
bool passes(const GameState &game, const Piece &piece);
Dict summon(GameState &game, int64_t count);
// Stores the rule of `element`: pieces below `grade` go; `options` are [element, count] conditions.
Dict set_filter(GameState &game, std::string_view element, int64_t grade, const List &options);

// Comparing and wearing.
double main_value(const Content &content, const Piece &piece);
double option_weight(const Content &content, const Piece &piece, const Line &line);
double power(const Content &content, const Piece &piece);
bool better_than_equipped(const Content &content, const Dict &record, const Piece &piece);
Dict equip(GameState &game, int64_t index);
Dict equip_best(GameState &game);

// Identical pending pieces grouped in order of first appearance, with their positions ascending.
struct Stack {
    Piece item;
    std::vector<int64_t> indices;
};
std::vector<Stack> stacks(const List &pending);
struct DismantlePreview {
    int64_t remove = 0;
    int64_t keep = 0;
    std::array<int64_t, GRADES> by_grade{};
};
DismantlePreview dismantle_preview(const Dict &state, int64_t keep_from);
// Index −1 takes the whole pending list.
Dict dismantle(GameState &game, int64_t index);
Dict dismantle_below(GameState &game, int64_t keep_from);

// Awakening. The fragments of the next step, −1 when none is left; those spent up to the piece's step.
int64_t awaken_cost(const Content &content, const Piece &piece);
int64_t spent_fragments(const Content &content, int64_t step);
Dict awaken(GameState &game, std::string_view type_id);
Dict reset_awaken(GameState &game, std::string_view type_id);

// Resonance.
int64_t total_level(const Dict &state);
bool resonance_claimed(const Dict &state, int64_t index);
std::vector<int64_t> resonance_ready(const Content &content, const Dict &state);
struct ResonanceTotals {
    double atk = 0.0;
    double hp = 0.0;
    double all = 0.0;
};
ResonanceTotals resonance_totals(const Content &content, const Dict &state);
Dict claim_resonance(GameState &game);

// Bonuses.
LevelBonus level_bonus(const Content &content, const Dict &state);
struct OwnedValue {
    double main = 0.0;
    double all = 0.0;
    int64_t mythic = 0;
};
OwnedValue owned_value(const Content &content, const Dict &state);

} // namespace umbral_orb
