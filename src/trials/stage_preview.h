#pragma once
// What the stage list shows of a stage before it is played: wave sizes, the terminal enemy, gold and
// experience per kill and the drop list with its chances.
//
// The equipment entry comes from the game state's stage equipment drop preview and the collection
// row of its type; callers pass both in (empty when there is no equipment drop to show).

#include "base/json.h"

#include <cstdint>
#include <string_view>

class ContentDB;

namespace stage_preview {

inline constexpr std::string_view SOUL_SPLINTER_ICON = "assets/presentation/icons/soul_splinter_v2.png";
inline constexpr std::string_view ELEMENT_STONES_ICON = "assets/presentation/icons/offers/element_stones.png";
inline constexpr std::string_view OATH_SIGIL_ICON = "assets/presentation/icons/oath_sigil.png";

// {stage, name, waves, enemies_per_wave, wave_counts, reference_per_wave, boss, per_kill, drops}, or
// empty for a stage that does not exist.
Dict for_stage(const ContentDB &db, int64_t number, const Dict &equipment_preview = {},
               const Dict &collection_row = {});
// Drop entries {item, icon, rate, amount_min, amount_max} (+ type_id, rarity, grade for equipment).
List drops(const ContentDB &db, int64_t number, const Dict &equipment_preview = {},
           const Dict &collection_row = {});

} // namespace stage_preview
