#pragma once
// Warden garbs: the hero's outfits. Each promotion rank reached earns its garb for good, and every
// earned garb adds its small bonus (dodge, accuracy, extra experience or monster gold) and may make
// one oath inscription line count several times, whichever garb is worn. The arena garb and the event
// garbs are looks only. Nothing is saved here: ownership follows from the promotion rank, the arena's
// cosmetics and the granted looks, and the worn garb is `worn_garb` of the player profile.
//
// The garb table is read once with the content database; the oath inscriptions, the hero stat
// recalculation, the portraits and the appearance page read it through these functions.

#include "base/files.h"
#include "base/json.h"
#include "game/content_documents.h"
#include "game/content_loaders.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class ContentDB;
class GameState;

namespace wardens_garb {

inline constexpr std::string_view PATH = "data/progression/wardens_garb_v1.json";
// Rank numbers: below this the promotion garbs, this one the arena's, above it the event garbs.
inline constexpr int64_t ARENA_RANK = 90;
inline constexpr int64_t RANK_MAX = 99;
// The stats a garb may raise ("" for none).
inline constexpr std::string_view STATS[] = {"dodge", "accuracy", "xp", "gold", ""};
// The inscription lines a garb may multiply: 0 to this − 1, or −1 for none.
inline constexpr int64_t LINES = 7;

struct Garb {
    int64_t rank = 0;
    std::string name;
    std::string icon;
    std::string stat;
    double value = 0.0;
    int64_t line = -1;
    int64_t multiplier = 1;
};
struct Garbs {
    // The promotion garbs in display order.
    std::vector<Garb> rows;
};
std::shared_ptr<const void> load(FileSystem &files, std::vector<std::string> &errors);
inline constexpr ContentDocument CONTENT{PATH, load, nullptr};

// The arena shop's garb, a look only.
inline constexpr const char *ARENA_NAME = "Arena Garb";
inline constexpr const char *ARENA_ICON = "assets/presentation/icons/wardens_garb_pd/arena.png";

// The table as loaded; empty without a database.
inline constexpr content_loaders::Lookup<Garbs, CONTENT> doc{};
// A garb as the screens read it: {rank, name, icon, stat, value, line, multiplier}.
Dict row(const Garb &garb);

// Ownership and its rewards. The rank is the promotion rank of `state` under `db`.
std::vector<Garb> owned(const Dict &state, const ContentDB *db);
// 1, or the largest multiplier among the owned garbs bound to `line`: several never multiply together.
int64_t line_multiplier(const Dict &state, const ContentDB *db, int64_t line);
// Stat id -> the sum of the owned garbs' values.
Dict bonuses(const Dict &state, const ContentDB *db);

// The row of a rank number (the arena row, an event garb or a promotion garb), empty for none.
Dict garb(const ContentDB *db, int64_t rank);
// The arena garb comes with the signed-in account: only the game's overload can own it.
bool owns(const Dict &state, const ContentDB *db, int64_t rank);
bool owns(const GameState &game, int64_t rank);
// What the appearance page lists: the promotion garbs, the arena row, then the event garbs.
List listed(const ContentDB *db);
// The profile's worn garb when the player owns it here, else 0; the saved field is left alone.
int64_t worn(const Dict &state, const ContentDB *db);
int64_t worn(const GameState &game);

// The lines that describe a garb row's bonus, its value written as a whole number; dodge and
// accuracy lines end with the chance they buy for the hero of `game` (nothing without one).
std::vector<std::string> bonus_lines(const Dict &garb, GameState *game = nullptr);

} // namespace wardens_garb
