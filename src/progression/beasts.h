#pragma once
// Beasts: owned, partnered and mounted beasts, the buffs they start in combat, their step in the
// fight and the walking speed they give.

#include "base/json.h"
#include "base/save_check.h"
#include "combat/combat_state.h"
#include "combat/fight_payouts.h"
#include "combat/strike_hooks.h"
#include "game/content_documents.h"
#include "game/features.h"
#include "game/hero_stat_record.h"
#include "game/stat_hooks.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class ContentDB;
class GameState;

namespace beasts {
void apply_to_stats(HeroStats &stats, const Dict &state, int64_t stage);
// A running combat beast buff.
void apply_buff(HeroStats &stats, const CombatState &combat);
// Ids of the mounted beasts (up to 2, owned, distinct).
std::vector<int64_t> mounts(const Dict &state);

void tick(GameState &game, double dt);
// Counts one trigger of `kind` ("kills", "skill_casts") for the partner beast.
void on_trigger(GameState &game, std::string_view kind);
// Walking speed bonus as a fraction; 0 when no beast gives one.
double move_speed_bonus(const Dict &state, const CombatState &combat);

// How a mounted beast is drawn, from the packaged ride art document. A clip is a sheet row of
// `frames` cells; the idle clip plays the frames of `order` at `fps`.
inline constexpr std::string_view RIDE_PATH = "data/presentation/beast_mounts_v1.json";
struct RideClip {
    int row = 0;
    int frames = 0;
    double fps = 6.0;
    std::vector<int> order;
};
struct RideRow {
    std::string sheet;
    double cell = 0.0;
    double scale = 1.0;
    RideClip idle, run, attack;
    double stride_world = 60.0;
    double seat_x = 0.0, seat_y = 0.0;
    double foot_y = 0.0;
    double shadow = 0.0;
    std::optional<double> front_px;
    // False for a beast without ride art.
    bool present() const { return !sheet.empty() && cell > 0.0; }
};
// The ride art of every beast that has it, by beast index. The document is optional (without it no
// beast is drawn mounted) and is read and checked once with the content database; a row with a
// problem is left out.
struct Rides {
    std::map<int64_t, RideRow> rows;
    // The row of a beast index; null for a beast without ride art.
    const RideRow *find(int64_t index) const;
};
// The rows of a parsed ride art document; each problem names the document, the row and the field.
Rides read_rides(const Dict &doc, std::vector<std::string> &errors);
std::shared_ptr<const void> load_rides(FileSystem &files, std::vector<std::string> &errors);
inline constexpr ContentDocument RIDES_CONTENT{RIDE_PATH, load_rides, nullptr};
const Rides &rides(const ContentDB &db);

inline constexpr std::string_view KEY = "beasts";
// True without the sub-state; otherwise its rules (for now: it must be a record). Only reads.
bool valid(const Dict &state, SaveCheck &check);
// Its saved sub-state, for the feature list.
inline constexpr SavedFeature SAVED{KEY, valid};

// Its steps in the hero stat recalculation: the owned beasts, and later the fight's beast buff.
void apply_to_hero(GameState &game, HeroStats &stats);
void apply_buff_to_hero(GameState &game, HeroStats &stats);
inline constexpr StatStep STAT_STEP{"beasts", StatPoint::Bonuses, nullptr, apply_to_hero, 160};
inline constexpr StatStep BUFF_STAT_STEP{"beast_buff", StatPoint::Bonuses, nullptr, apply_buff_to_hero, 200};

// What the fight asks of it (src/combat/fight_payouts.h): the beasts' step.
inline constexpr TickStep TICK_STEP{tick};

// What the fight asks of the beasts: the partner's triggers and the walking speed.
double walk_bonus(const GameState &game);
inline constexpr FightTally FIGHT_TALLY{on_trigger};
inline constexpr MoveBonus MOVE_BONUS{walk_bonus};
} // namespace beasts
