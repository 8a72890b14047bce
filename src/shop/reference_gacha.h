#pragma once
// The level side of the equipment draws: a total number of draws becomes a summon level and the
// progress toward the next one, the eight cumulative draw rewards become claimable level by level,
// and past the last of them a repeat reward is described (never paid). All functions are pure; the
// draw economy and the summon milestones call them with the level rows of the shared level tables.

#include "base/json.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace reference_gacha {

inline constexpr int64_t SLOTS = 8;
// Slot 6 asks for this many draws on top of its level.
inline constexpr int64_t SLOT6_DRAWS = 70650;
// The repeat reward starts past this many draws and comes every REPEAT_STEP draws after.
inline constexpr int64_t REPEAT_BASE = 98150;
inline constexpr int64_t REPEAT_STEP = 10000;
inline constexpr int64_t MAX_TOTAL = 2147483647;
// floor((2^31 - 1 - REPEAT_BASE) / REPEAT_STEP): the repeat threshold stays within 32 bits.
inline constexpr int64_t MAX_ACCEPTED = 214738;

// The total draws at which each level begins, from 0: [0, need(0), need(0) + need(1), ...] over every
// row but the last. A row's `NeedGachaCount` that is no whole number of at least 0 counts as 0.
std::vector<int64_t> level_starts(const List &rows);
// The last level whose start is at most `total` (0 for no starts).
int64_t level_at(int64_t total, const std::vector<int64_t> &starts);

// {internal_level, total, within_level, next_total, remaining, level_starts}; empty for a negative
// total or no rows. `next_total` and `remaining` are 0 at the top level.
Dict source_progress(int64_t total, const List &rows);
// The same over the starts `level_starts` gave.
Dict source_progress(int64_t total, const std::vector<int64_t> &starts);
// Whether a cumulative reward slot may be claimed: slots 0 to 5 need level slot + 1, slot 6 level 6
// and SLOT6_DRAWS draws, slot 7 level 7; never a claimed slot (`accepted` not 0).
bool source_reward_claimable(int64_t slot, int64_t internal_level, int64_t total, int64_t accepted);
// The draws a slot shows as required (-1 outside 0 to 7).
int64_t source_draws_required(int64_t slot, const std::vector<int64_t> &starts);

// Draws past the repeat threshold; 0 for a total outside 0..MAX_TOTAL or an accepted count outside
// 0..MAX_ACCEPTED.
int64_t source_repeat_excess(int64_t total, int64_t accepted_count);
// {excess, request_units, remaining, slot_index 8, and the four payout flags}; empty for inputs out of
// range.
Dict source_repeat_progress(int64_t total, int64_t accepted_count = 0);
// The progress with the reward it would show (`display_reward`) when the level tables describe it;
// empty for a category other than "weapon" and "accessory".
Dict source_repeat_reward_preview(int64_t total, int64_t accepted_count, std::string_view category,
                                  const Dict &data);
// The same with the weapon form of the shown piece already looked up ("" shows none).
Dict source_repeat_reward_preview(int64_t total, int64_t accepted_count, std::string_view category,
                                  std::string_view weapon_id);

// Over rows that give the starting total `draws` of each level: the last row whose `draws` is at
// most `total`, 0 when none.
int64_t level_index(int64_t total, const List &absolute_levels);
// {level_index, total, within_level, next_total, remaining}; empty for a negative total or no rows.
Dict level_progress(int64_t total, const List &absolute_levels);

} // namespace reference_gacha
