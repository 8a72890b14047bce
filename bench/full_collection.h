#pragma once
// A new character that owns every collection type, levelled unevenly, and both Deathless pieces:
// the collection the gear benchmarks measure. Answers the collection record to equip from.
#include "equipment/equipment_collection.h"
#include "game/game_state.h"

#include <string>

inline Dict &own_every_collection_type(GameState &game) {
    game.set_auto_save_enabled(false);
    game.rng().set_state(17);
    game.new_game("female", "class_muhurcu");
    Dict &collection = game.state()["equipment_collection"].as_object();
    Dict &types = collection["types"].as_object();
    int i = 0;
    for (const Value &t : json::list(game.part<EquipmentCollection>().contract(), "types"))
        types[json::text(t.get_object(), "id")] =
            Dict{{"copies", 3 + i % 7}, {"enhancement_level", i++ % 90}};
    types["weapon_immortal"] = Dict{{"copies", 1}, {"enhancement_level", 40}, {"awakening", 7}};
    types["accessory_immortal"] = Dict{{"copies", 1}, {"enhancement_level", 20}, {"awakening", 3}};
    return collection;
}
