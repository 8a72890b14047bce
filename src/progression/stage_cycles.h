#pragma once
// Stage cycles: stages and regions generated past the authored catalogue, ahead of the player.

#include "base/json.h"

class ContentDB;

namespace stage_cycles {

// Seeds the cycle state from the last authored stage and generates up to the first horizon.
void extend(ContentDB &db);
// Generates every missing stage up to the horizon for `highest`.
void ensure(ContentDB &db, int64_t highest);

} // namespace stage_cycles
