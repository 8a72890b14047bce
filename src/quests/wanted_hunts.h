#pragma once
// Wanted hunts: regional bounty bosses. A hunt costs Ash Candles held in escrow and takes over a field
// fight as a dungeon run of kind "wanted": its waves one after another, then the bounty boss, all in
// one time limit. A won hunt pays its bounty and opens the region's next; any other end returns the
// candle. When every region is cleared they all start over one tier higher.
//
// Callers: the save check (`valid`, `migrate`), the dungeon steps (`after_remove`, `settle`), leaving
// the encounter (`abandon`), the battle HUD (`region`, `ROMAN`) and the bounty lodge window.

#include "base/files.h"
#include "base/json.h"
#include "base/save_check.h"
#include "combat/trial_leave.h"
#include "game/content_documents.h"
#include "game/features.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class ContentDB;
class GameState;
struct DungeonRun;

namespace wanted_hunts {

inline constexpr std::string_view KEY = "wanted_hunts";
inline constexpr std::string_view PATH = "data/adventure/wanted_v1.json";
// Quest numerals, index 0 to 9: a region has at most ten hunts.
inline constexpr std::array<std::string_view, 10> ROMAN = {"I",  "II",  "III",  "IV", "V",
                                                           "VI", "VII", "VIII", "IX", "X"};
inline constexpr int64_t STOCK_CAP = 1'000'000;
inline constexpr double REPEAT_JADE_SHARE = 0.25;
// Bounds of the saved record.
inline constexpr int64_t COUNTER_LIMIT = 1'000'000'000'000;
inline constexpr int64_t TIER_LIMIT = 1'000;
inline constexpr int64_t ESCROW_LIMIT = 1'000;

struct Wave {
    std::vector<std::string> actors;
    // Display scale per actor, 1.0 past the list.
    std::vector<double> scale;
};

struct Hunt {
    std::string boss;
    double hp = 1.0;
    double atk = 0.0;
    double attack_speed = 1.0;
    double miss = 0.0;
    double accuracy = 0.0;
    double seconds = 60.0;
    std::vector<Wave> waves;
    double boss_scale = 1.0;
    int64_t diamond = 0;
    int64_t hollow_jade = 0;
};

struct Region {
    std::string name;
    int64_t unlock_stage = 0;
    std::string arena;
    std::vector<Hunt> hunts;
};

// The document; `loaded` is false while it did not load (start-up then stops on its errors).
struct Content {
    bool loaded = false;
    std::vector<Region> regions;
    int64_t tier_stages = 300;
    int64_t feather_cost = 1;
};

// Read and checked once with the content database: the saves are judged against its region count, so
// a missing file is a content error like a wrong value.
std::shared_ptr<const void> load(FileSystem &files, std::vector<std::string> &errors);
// Every boss and wave actor is an enemy or boss of the content, every arena one of its regions.
void resolve(const ContentDB &db, const void *loaded, std::vector<std::string> &errors);
inline constexpr ContentDocument CONTENT{PATH, load, resolve};
const Content &content(const ContentDB *db);
const Content &content(const GameState &game);

// Null out of range.
const Region *region_at(const GameState &game, int64_t r);
const Hunt *hunt_at(const GameState &game, int64_t r, int64_t q);
// The hunt region {name, unlock_stage, arena, hunts (their count)} at `index`; empty out of range.
Dict region(const GameState &game, int64_t index);

int64_t tier(const Dict &state);
int64_t tier_stages(const GameState &game);
int64_t cost(const GameState &game);
// The region's opening stage at the current tier.
int64_t unlock_stage(const GameState &game, int64_t r);
// The hunt as fought and paid at the current tier: from tier 1 on its health and attack grow along the
// stage curve and its Jade falls to a quarter.
Hunt hunt_for(const GameState &game, int64_t r, int64_t q);

// {version 1, revision 0, seq 0, tier 0, cleared [0 per region], active {}}.
Dict empty(const GameState &game);
// The stored record, or `empty` without storing it.
Dict view(const GameState &game);
int64_t cleared(const Dict &state, int64_t r);
bool region_clear(const GameState &game, int64_t r);
// The Ash Candles held.
int64_t stock(const Dict &state);
bool region_open(const GameState &game, int64_t r);
// -1 when the region is clear, else its next hunt.
int64_t next_hunt(const GameState &game, int64_t r);

struct Status {
    bool ok = false;
    int64_t tier = 0;
    int64_t region = 0;
    int64_t quest = 0;
    Hunt hunt;
    bool open = false;
    int64_t cleared = 0;
    int64_t total = 0;
    bool done = false;
    int64_t cost = 0;
    int64_t stock = 0;
    // Empty, or "unknown", "locked", "claimed", "order", "busy" or "feather".
    std::string reason;
};
// Whether hunt `q` of region `r` can start and why not; `q` below 0 is the region's next hunt (its
// last when the region is clear).
Status status(const GameState &game, int64_t r, int64_t q = -1);
std::string reason_text(const GameState &game, const Status &status);
std::string boss_name(const GameState &game, const Hunt &hunt);

// Pays the entry, saves it, and turns the running field fight into the hunt; a result record.
Dict start(GameState &game, int64_t r, int64_t q = -1);
// Spawns the next wave, or the boss once every wave has come.
void next_wave(GameState &game);
// The dungeon step after the dead are removed: an empty field brings the next wave at once.
void after_remove(GameState &game);
// Ends the hunt of `run`: pays a win, returns the candle otherwise, saves and announces the result.
void settle(GameState &game, const DungeonRun &run, bool success);
// Settles a running hunt as lost; nothing outside one.
void abandon(GameState &game);
// Returns the candle of a hunt left behind by a stopped app or a replaced fight; true when saved.
bool recover(GameState &game);

// True without the sub-state. `cleared` must hold one entry per content region, judged only when the
// content loaded.
bool valid(const Dict &state, SaveCheck &check);
inline constexpr SavedFeature SAVED{KEY, valid};
// A save written against content with another region count: `cleared` is padded with zeros or cut
// to the count, so the record stays valid and keeps the regions it had.
void migrate(const GameState *game, Dict &state);
inline constexpr SaveReadRepair READ_REPAIR{migrate};

// What leaving a trial asks of it (src/combat/trial_leave.h).
inline constexpr FeatureTrialLeave FEATURE_TRIAL_LEAVE{
    .abandon_hunt = abandon,
};
// Everything the game registers of the feature, for the feature list.
inline constexpr Feature FEATURE{
    .name = "wanted_hunts",
    .saved = SAVED,
    .read_repairs = placed<50, READ_REPAIR>,
    .content = placed<280, CONTENT>,
    .trial_leave = &FEATURE_TRIAL_LEAVE,
};

} // namespace wanted_hunts
