#pragma once
// Where a game state keeps one feature runtime: the runtime type names its own slot beside its
// declaration (`static constexpr RuntimeSlot RUNTIME_SLOT{3, "quest summon"};`) and the game's table
// (src/game/runtime_slots.h) checks at start-up that no two types share one. Here, below every folder,
// so a runtime of any folder can name its slot.

struct RuntimeSlot {
    int index = -1;
    const char *name = "";
    // The runtime is shared content: it is put in and reached only as `const`.
    bool read_only = false;
    // A preview of the game (its stats with another item worn) reaches its source game's runtime
    // rather than its own, so its quotes use the source's rules.
    bool lent_to_previews = false;
};
