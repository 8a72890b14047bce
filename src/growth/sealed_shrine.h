#pragma once
// The sealed shrine: four effigies, each prayed to with another feature's currency. A prayer may
// release the effigy's seal (one level up); the chance grows with the prayers made at that effigy
// today, and the level's progress limit releases for certain. Each effigy's next level opens only once
// another system reaches a mark (chaos level, orb level, familiar stars, wyrmblood awakening). Every
// level past the first adds a lasting bonus to the hero, the soul weapon, the growth points or the
// element and skill amplify. The module is static.
//
// The currencies it is prayed to with and the marks that open its levels belong to features above
// this folder, so the prayer itself lives in src/relics/sealed_shrine_prayer.h.
//
// The table is read once per packaged root with the content database (`CONTENT`). The saved
// sub-state "sealed_shrine" is absent until the first prayer; every reader takes `empty()` while it
// is absent. An entry naming an effigy the table lacks is kept and ignored, so a content update never
// makes a save unwritable.

#include "base/files.h"
#include "base/json.h"
#include "base/save_check.h"
#include "game/content_documents.h"
#include "game/content_loaders.h"
#include "game/features.h"
#include "game/hero_stat_record.h"
#include "game/stat_hooks.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class ContentDB;
class GameState;

namespace sealed_shrine {

inline constexpr std::string_view KEY = "sealed_shrine";
inline constexpr std::string_view PATH = "data/progression/sealed_shrine_v1.json";
inline constexpr int64_t REVISION_CAP = 1'000'000'000'000'000;
inline constexpr int64_t COUNT_CAP = 1'000'000'000;
inline constexpr int64_t DAY_SECONDS = 86'400;

inline constexpr std::string_view SAVE_FAILED = "The prayer could not be saved. Nothing was spent.";

struct Statue {
    std::string id;
    std::string name;
    std::string currency;
    int64_t open_type = 0;
};

// Level L is row L − 1. On the highest level only `open`, `option` and `value` count.
struct Row {
    int64_t open = 0;
    double prob = 0.0; // percent
    double cost = 0.0; // before the day's factor
    int64_t max = 1;
    int64_t option = 0;
    double value = 0.0; // percent points
};

// By the day's prayer count; past the end the last one holds.
struct Factor {
    double success = 1.0;
    int64_t factor = 10; // tenths
};

struct Option {
    std::string stat; // empty: listed but adds to no total
    std::string label;
};

struct Content {
    bool loaded = false;
    std::vector<Statue> statues;
    std::map<std::string, std::vector<Row>, std::less<>> levels;
    std::vector<Factor> factors;
    std::map<int64_t, Option> options;
};

std::shared_ptr<const void> load(FileSystem &files, std::vector<std::string> &errors);
inline constexpr ContentDocument CONTENT{PATH, load, nullptr};
inline constexpr content_loaders::Lookup<Content, CONTENT> doc{};

// The table.
std::vector<std::string> ids(const ContentDB *db);
// An empty definition for an unknown id.
const Statue &def(const ContentDB *db, std::string_view id);
const std::vector<Row> &rows(const ContentDB *db, std::string_view id);
int64_t max_level(const ContentDB *db, std::string_view id);
// The row of `level` clamped to the rows; a default row without any.
Row row(const ContentDB *db, std::string_view id, int64_t level);

// The day boundary of the server clock: whole UTC days, and the seconds to the next (1 to 86,400).
int64_t today(const GameState &game);
int64_t seconds_to_reset(const GameState &game);
// The hours a reset text shows: rounded up, 1 to 24.
int64_t reset_hours(int64_t seconds);

// The record.
// {version 1, revision 0, statues {}}.
Dict empty();
// The stored record, or `empty()` while absent or no record.
const Dict &view(const Dict &state);
struct Entry {
    int64_t level = 1;
    int64_t progress = 0;
    int64_t count = 0; // read as 0 whenever `day` is not `today`
    int64_t day = -1;
};
Entry statue(const Dict &state, std::string_view id, int64_t today);
int64_t level(const Dict &state, std::string_view id);

// Currencies, held by the features that earn them (their balances: src/relics/sealed_shrine_prayer.h).
std::string currency_name(const ContentDB *db, std::string_view id);
// An asset path, or empty for a currency without an icon.
std::string currency_icon(const ContentDB *db, std::string_view id);

// Open conditions (the values they compare with: src/relics/sealed_shrine_prayer.h).
// The next level's threshold; −1 when fully released.
int64_t requirement(const GameState &game, std::string_view id);
std::string requirement_text(const GameState &game, std::string_view id);

// The next prayer.
const Factor &factor_row(const ContentDB *db, int64_t count);
double chance(const GameState &game, std::string_view id);
double chance_bonus(const GameState &game, std::string_view id);
double cost(const GameState &game, std::string_view id);

// Bonuses. Option number (as text) → summed value of levels 2 to `level`.
Dict options_at(const ContentDB *db, std::string_view id, int64_t level);
// Stat key → summed value; empty without the record.
Dict totals(const ContentDB *db, const Dict &state);
double bonus(const ContentDB *db, const Dict &state, std::string_view stat);
std::string option_label(const ContentDB *db, int64_t option);

// Element and skill amplify into the stats, after the orb's hook; stores the totals as `sealed_shrine`.
void apply_to_stats(HeroStats &stats, const ContentDB *db, const Dict &state);

// True without the sub-state; otherwise its record, its entries and their bounds. Only reads.
bool valid(const Dict &state, SaveCheck &check);
inline constexpr SavedFeature SAVED{KEY, valid};

// Its step in the hero stat recalculation; the recalculation reads `totals` for the item multipliers.
void apply_to_hero(GameState &game, HeroStats &stats);
inline constexpr StatStep STAT_STEP{"sealed_shrine", StatPoint::Bonuses, nullptr, apply_to_hero, 180};

// The totals it gives the hero stat recalculation.
Dict stat_reading(const GameState &game);
inline constexpr Placed<StatReader> STAT_READERS[] = {
    {30, {StatInput::ShrineTotals, stat_reading}},
};

// Everything the game registers of the feature, for the feature list.
inline constexpr Feature FEATURE{
    .name = "sealed_shrine",
    .saved = SAVED,
    .stat_steps = {&STAT_STEP},
    .stat_readers = STAT_READERS,
    .content = placed<455, CONTENT>,
};

} // namespace sealed_shrine
