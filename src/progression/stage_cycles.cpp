#include "progression/stage_cycles.h"

#include "game/content_db.h"

namespace stage_cycles {

void extend(ContentDB &) {}
void ensure(ContentDB &, int64_t) {}

} // namespace stage_cycles
