#include "progression/beasts.h"

namespace beasts {
// No beast can be owned yet: no step, no trigger, no speed.
void tick(GameState & /*game*/, double /*dt*/) {}
void on_trigger(GameState & /*game*/, std::string_view /*kind*/) {}
double move_speed_bonus(const Dict & /*state*/, const Dict & /*combat*/) {
    return 0.0;
}
} // namespace beasts
