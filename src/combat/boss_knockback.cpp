#include "combat/boss_knockback.h"

// No boss pushes the hero before the knockback rules arrive.
Dict boss_knockback::view_state(const Dict & /*combat*/) {
    return {};
}
