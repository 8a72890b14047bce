#include "combat/catalogue_skill_runtime.h"

// The catalogue arrives with the skill runtime: nothing to merge, nothing added.
void catalogue_skill_runtime::inject(GameState & /*game*/) {}

Dict catalogue_skill_runtime::stat_percents(const GameState & /*game*/) {
    Dict d;
    d["attack_percent"] = 0.0;
    d["speed_percent"] = 0.0;
    d["speed_cap"] = 3.0;
    return d;
}
