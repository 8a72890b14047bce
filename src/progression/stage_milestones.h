#pragma once
// Stage milestones: rewards mailed on a stage's first clear, every fixed number of stages (tier ends)
// and on warden stages, whose amounts grow with the stage curve and are rounded to pleasant numbers.
// The backfill pays them late for stages an older save had already cleared.
//
// The rules come from the stage cycle document; without it (missing, unreadable or not enabled) no
// stage has milestones.

#include "base/files.h"
#include "base/json.h"

#include <cstdint>
#include <string_view>

namespace stage_milestones {

inline constexpr std::string_view CYCLES_PATH = "data/progression/stage_cycles_v1.json";

// `milestones` of the cycle document (empty when it does not count).
Dict config(FileSystem &files);
bool is_tier_end(FileSystem &files, int64_t number);
bool is_warden(FileSystem &files, int64_t number);
// Reward lines {title, type, amount} of a stage: tier-end lines first, then warden lines.
List rewards(FileSystem &files, int64_t number);
// Values below 10 stay; larger ones go to the nearest of 10, 12, 15, ... 100 times a power of ten.
int64_t nice(int64_t v);

// Mails the lines of `rewards(number)` and returns them.
List pay(Dict &state, FileSystem &files, int64_t number);
// Pays every distinct first-cleared stage that has rewards, ascending; returns how many it paid.
// Entries that are not whole stage numbers are skipped.
int64_t backfill(Dict &state, FileSystem &files);

} // namespace stage_milestones
