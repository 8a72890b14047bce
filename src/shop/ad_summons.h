#pragma once
// Advert summons, the shopkeeper Cindra's favours: a few free draws a day of each summon pool for a
// watched advert. Gear (blades and talismans, eleven at a time), skill cards (three), spirits,
// familiars and relics (one each) and rune offerings (three). The saved sub-state keeps today's counts
// on the server clock's UTC days and the cooldowns, which run on across midnight. The pool's own
// operation makes and commits the draw; this module counts it afterwards and saves. The screens wrap
// the draws in the advert service; the attention dots read the same answers.

#include "base/json.h"
#include "base/save_check.h"
#include "game/features.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

class GameState;

namespace ad_summons {

inline constexpr std::string_view KEY = "ad_summons";
inline constexpr int64_t GEAR_DAILY = 3;
inline constexpr int64_t GEAR_COOLDOWN = 600;
inline constexpr int64_t GEAR_PER_WATCH = 11;
inline constexpr int64_t SKILL_DAILY = 3;
inline constexpr int64_t SKILL_PER_WATCH = 3;
inline constexpr int64_t FAMILY_DAILY = 3;
inline constexpr std::array<std::string_view, 3> FAMILIES = {"spirit", "familiar", "relic"};
inline constexpr int64_t RELIC_COOLDOWN = 600;
inline constexpr int64_t RUNE_DAILY = 3;
inline constexpr int64_t RUNE_COOLDOWN = 600;
inline constexpr int64_t RUNE_PER_WATCH = 3;

inline constexpr std::string_view SPENT = "Cindra's favours are spent for today.";
inline constexpr std::string_view REFILLS = "Her coffer refills in %d min.";
inline constexpr std::string_view NOT_YET = "Not available yet.";

// A pool's free draw: the pool's own operation, which commits it, answering its result record.
using Draw = std::function<Dict(GameState &)>;

// Whole Unix seconds of the game's server clock (0 without one).
int64_t now(const GameState &game);
// The record of the day of `now`: a new day restarts the counts and keeps the cooldowns. Not stored.
Dict view(const Dict &state, int64_t now);

// Queries at Unix second `now`, and the same by the game's clock.
int64_t gear_left(const Dict &state, std::string_view category, int64_t now);
int64_t gear_wait(const Dict &state, std::string_view category, int64_t now);
int64_t skill_left(const Dict &state, int64_t now);
int64_t family_left(const Dict &state, std::string_view family, int64_t now);
int64_t family_wait(const Dict &state, std::string_view family, int64_t now);
int64_t rune_left(const Dict &state, int64_t now);
int64_t rune_wait(const Dict &state, int64_t now);
bool rune_ready(const Dict &state, int64_t now);
int64_t gear_left(const GameState &game, std::string_view category);
int64_t gear_wait(const GameState &game, std::string_view category);
int64_t skill_left(const GameState &game);
int64_t family_left(const GameState &game, std::string_view family);
int64_t family_wait(const GameState &game, std::string_view family);
// "" when a free summon of the family can go now, else why not.
std::string family_block(GameState &game, std::string_view family);

// The free draws, each answering the pool's result or a refusal; a refused draw counts nothing. Gear
// and relics draw through the game's own economy; the other pools pass their free draw in (a pool
// without one answers "Not available yet.").
Dict gear(GameState &game, std::string_view category);
Dict skill(GameState &game, const Draw &draw);
Dict family(GameState &game, std::string_view family, const Draw &draw = {});
// One rune offering counted in place, unsaved and without the advert count: the rune altar's own
// commit saves it.
void mark_rune(Dict &state, int64_t now);

// True without the sub-state; otherwise its rules. Only reads.
bool valid(const Dict &state, SaveCheck &check);
inline constexpr SavedFeature SAVED{KEY, valid};

// Everything the game registers of the feature, for the feature list.
inline constexpr Feature FEATURE{
    .name = "ad_summons",
    .saved = SAVED,
};

} // namespace ad_summons
