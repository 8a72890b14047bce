#pragma once
// The boundary between the first two regions. Clearing region 1's final boss earns what the content
// calls "region_02": content loading dates the skills that unlock with it, and the talent nodes test
// whether the player has earned it.

#include "base/json.h"

namespace ice_binding_plan {

// {entry_id, entry_number, terminal_id, terminal_number} of the boundary, or empty when the stage
// table has none.
Dict earned_boundary(const Dict &stages);
// The boundary exists and its terminal stage number is among `first_clears`.
bool region_earned(const Dict &stages, const List &first_clears);

} // namespace ice_binding_plan
