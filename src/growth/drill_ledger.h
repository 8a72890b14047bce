#pragma once
// Drill ledger: a ladder of grades climbed in the drill yard. A lesson against the mentor fills the SP
// bar, and every lit node adds growth points; a full bar with the grade's level reached writes the
// next grade, which pays Over Points and raises the per-stat cap. Over Points buy steps that raise the
// Max Lv of growth stats; a diamond reset returns them. An EXP drill against the scarecrow pays
// experience instead. The drill yard calls `settle` when a run ends; the ledger window, the yard and
// the HUD read the rest. The growth points read the pure readers here (`stat_points`, `max_bonus`);
// this module calls the growth points only to cut spent stats after its reset.

#include "base/files.h"
#include "base/json.h"
#include "base/save_check.h"
#include "game/content_documents.h"
#include "game/features.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class ContentDB;
class GameState;

namespace drill_ledger {

inline constexpr std::string_view KEY = "drill_ledger";
inline constexpr std::string_view PATH = "data/progression/drill_ledger_v1.json";
inline constexpr int64_t VERSION = 3;

// Row g describes the ladder while g grades are written.
struct Grade {
    int64_t grade = 0;
    int64_t cap = 0;
    int64_t next_level = 0;
    int64_t stat_points = 0;
    int64_t over_points = 0;
    double mentor_hp = 1.0;
    double scarecrow_hp = 1.0;
    double max_xp = 0.0;
};

// The content document, read and checked once with the content database: at least one grade and a
// positive `sp_goal`, or a content error. `loaded` is false without the file (or without a grade), and
// then every operation refuses and no save is judged against it.
struct Ladder {
    bool loaded = false;
    std::vector<Grade> grades;
    int64_t sp_goal = 0;
    int64_t sp_nodes = 0;
    int64_t max_mult = 3;
    int64_t reset_cost_diamond = 0;
    std::string mentor;
    std::string mentor_enemy;
    std::string dummy_enemy;
    double mentor_hit_fraction = 0.0;
};
std::shared_ptr<const void> load(FileSystem &files, std::vector<std::string> &errors);
// The mentor and the scarecrow must be enemies of the content.
void resolve(const ContentDB &db, const void *loaded, std::vector<std::string> &errors);
inline constexpr ContentDocument CONTENT{PATH, load, resolve};
const Ladder &ladder_of(const ContentDB *db);

// The ladder: its rows, the last grade M, the row of a grade (clamped) and its cap.
const std::vector<Grade> &grades(const ContentDB *db);
int64_t max_grade(const ContentDB *db);
Grade row(const ContentDB *db, int64_t grade);
int64_t cap_at(const ContentDB *db, int64_t grade);
// Highest entry multiplier, at least 1.
int64_t max_mult(const ContentDB *db);

// The record as version 3 (older ones read with no Over steps and an empty bar), and its grade G.
Dict view(const ContentDB *db, const Dict &state);
int64_t grade(const ContentDB *db, const Dict &state);

// Over steps of a growth stat: their price in Over Points and the Max Lv each adds.
int64_t cost_of(const ContentDB *db, std::string_view stat);
int64_t step_of(const ContentDB *db, std::string_view stat);

// Readers over the saved state; the yard and the ledger window call these.
bool unlocked(const GameState &game);
bool bar_full(const ContentDB *db, const Dict &state);
int64_t sp(const ContentDB *db, const Dict &state);
int64_t nodes(const ContentDB *db, const Dict &state);
int64_t pending(const GameState &game);
int64_t next_level(const ContentDB *db, const Dict &state);
// Growth points of the written grades (every node lit) and the current bar's lit nodes.
int64_t stat_points(const ContentDB *db, const Dict &state);
int64_t over_total(const ContentDB *db, const Dict &state);
int64_t over_spent(const ContentDB *db, const Dict &state);
int64_t over_available(const ContentDB *db, const Dict &state);
int64_t stat_cap(const ContentDB *db, const Dict &state);
// Stat id → Max Lv bonus, only for the stats with Over steps.
Dict max_bonus(const ContentDB *db, const Dict &state);
int64_t max_bonus_of(const ContentDB *db, const Dict &state, std::string_view stat);
double mentor_hp(const ContentDB *db, const Dict &state);
double scarecrow_hp(const ContentDB *db, const Dict &state);

// Training points earned by `damage` in a lesson: dealing the mentor's health is one full bar. Whole,
// 0 to 1e12.
int64_t sp_of(const GameState &game, double damage);
// Experience of an EXP drill: grows with the damage up to one scarecrow's health.
double drill_xp(const ContentDB *db, const Dict &state, double damage);

// The player's operations; result records.
Dict advance(GameState &game);
Dict spend(GameState &game, std::string_view stat, int64_t count);
Dict reset(GameState &game);
// A finished drill run, inside the caller's transaction (no snapshot, no commit): a lesson keeps the
// best SP and writes a grade when it can; an EXP drill pays experience. `hits` and `xp_per_hit` are
// taken and not used. The record holds `ok`, `sp`, `lesson`, `grade`, `over`, `stat_points`, `xp` and
// `message`.
Dict settle(GameState &game, double damage, int64_t hits, double xp_per_hit, bool lesson = false,
            int64_t mult = 1);

// True without the sub-state; otherwise its numbers and, against loaded content, its grade, bar and
// Over steps. Only reads.
bool valid(const Dict &state, SaveCheck &check);
// Its saved sub-state, for the feature list.
inline constexpr SavedFeature SAVED{KEY, valid};

// Everything the game registers of the feature, for the feature list.
inline constexpr Feature FEATURE{
    .name = "drill_ledger",
    .saved = SAVED,
    .content = placed<230, CONTENT>,
};

} // namespace drill_ledger
