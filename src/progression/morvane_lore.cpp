#include "progression/morvane_lore.h"

// No lore chain pays before the lore trials exist.
Dict morvane_lore::bonuses(const Dict & /*state*/) {
    Dict d;
    d["attack"] = 0.0;
    d["health"] = 0.0;
    d["recovery"] = 0.0;
    return d;
}
