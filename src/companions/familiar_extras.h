#pragma once
// The familiars' long-term extras, kept as extra keys of the "familiars" sub-state and read from the
// familiars' document:
// - mastery ("kinship"): each slot earns points from combines and climbs levels that raise attack,
//   health, the attribute familiar's element bonus and the strikes;
// - the altar ("ossuary"): the collection's stars (the highest level owned of each kind, summed) open
//   levels that raise the strikes and the crypt's income;
// - the crypt ("sanctuary"): one owned familiar yields Wraith Soul in whole periods of the server
//   clock, collected by hand, at most 24 periods at a time;
// - covens ("presets"): saved sets of the three equipped familiars, opened by the highest level owned.
// The familiars' combine calls `gain`, their stat step calls `apply_to_stats` first.

#include "base/json.h"
#include "companions/familiars.h"
#include "game/hero_stat_record.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

class GameState;

namespace familiar_extras {

using familiars::Content;

inline constexpr std::array<std::string_view, 5> MASTERY_KEYS = {"equip_atk", "equip_hp", "attribute",
                                                                 "familiar_atk", "player_atk"};
// Most periods the crypt holds for collecting.
inline constexpr int64_t HARVEST_CAP = 24;

// Mastery.
struct Mastery {
    int64_t level = 0;
    int64_t points = 0;
};
Mastery mastery(const Dict &state, std::string_view slot);
// Points needed to leave `level`; -1 at the last row and beyond.
int64_t mastery_need(const Content &c, std::string_view slot, int64_t level);
// Adds a combine's points to the slot's record in `record` (a working copy of the sub-state); a large
// gain climbs several levels and keeps the remainder.
void gain(const Content &c, Dict &record, std::string_view slot, int64_t material_level, bool success);
// The five bonuses summed over the slots, in percent.
familiars::MasteryBonus mastery_totals(const Content &c, const Dict &state);

// The altar.
int64_t stars(const Dict &state);
int64_t altar_level(const Content &c, const Dict &state);
struct AltarTotals {
    double skill = 0.0;
    double soul = 0.0;
};
AltarTotals altar_totals(const Content &c, const Dict &state);

// The crypt. `now` is the server clock's Unix time.
familiars::CryptRow sanctuary_row(const Content &c, const Dict &state);
// The kind whose crypt yield is raised this rank.
std::string bonus_id(const Content &c, const Dict &state);
struct Crypt {
    std::string key;
    int64_t since = 0;
};
Crypt sanctuary(const Dict &state);
// Seconds of one period.
int64_t period(const Content &c, const Dict &state);
// Wraith Soul of one period; 0 when the placed familiar is gone.
int64_t harvest_amount(const Content &c, const Dict &state);
int64_t harvests_ready(const Content &c, const Dict &state, double now);
// Moves the crypt to `k`, collecting what the old familiar had ready; `soul` holds it.
Dict place(GameState &game, std::string_view k);
Dict harvest(GameState &game);

// Covens.
int64_t preset_count(const Content &c, const Dict &state);
Dict save_preset(GameState &game, int64_t index);
Dict load_preset(GameState &game, int64_t index);

// Attack, health, the element bonus and `familiar_strike_bonus`; nothing without the sub-state.
void apply_to_stats(const Content &c, HeroStats &stats, const Dict &state);

} // namespace familiar_extras
