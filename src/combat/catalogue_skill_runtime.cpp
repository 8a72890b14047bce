#include "combat/catalogue_skill_runtime.h"

namespace catalogue_skill_runtime {
// No catalogue skill can be slotted in a fight yet.
void tick(GameState & /*game*/, double /*dt*/) {}
void travel_tick(GameState & /*game*/, double /*dt*/) {}
double move_buff_percent(const GameState & /*game*/) {
    return 0.0;
}
bool evading(const GameState & /*game*/) {
    return false;
}
void on_damage(GameState & /*game*/, double /*amount*/) {}
void on_basic_attack(GameState & /*game*/) {}
} // namespace catalogue_skill_runtime

// The catalogue arrives with the skill runtime: nothing to merge, nothing added.
void catalogue_skill_runtime::inject(GameState & /*game*/) {}

Dict catalogue_skill_runtime::stat_percents(const GameState & /*game*/) {
    Dict d;
    d["attack_percent"] = 0.0;
    d["speed_percent"] = 0.0;
    d["speed_cap"] = 3.0;
    return d;
}
