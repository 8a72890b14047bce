#include "combat/catalogue_skill_runtime.h"

namespace catalogue_skill_runtime {
// No catalogue skill can be slotted in a fight yet.
void tick(GameState & /*game*/, double /*dt*/) {}
void travel_tick(GameState & /*game*/, double /*dt*/) {}
double move_buff_percent(const GameState & /*game*/) {
    return 0.0;
}
} // namespace catalogue_skill_runtime
