/*
 * Finds the hero's weapon by asking the collection first and the bag second, and words the message
 * of an equip from two such findings. One `of` belongs before the change and one after it, as
 * `equip_message` compares them.
 */
#include "equipment/worn_weapon.h"

#include "base/format.h"
#include "base/json.h"
#include "equipment/equipment_collection.h"
#include "game/content_db.h"
#include "game/game_state.h"

namespace worn_weapon {

Worn of(const GameState &game) {
    Worn worn;
    const EquipmentCollection &collection = game.part<EquipmentCollection>();
    if (std::string id = collection.active_weapon(game.state()); !id.empty()) {
        // Must stay before the move below, which takes the text out of `id`.
        worn.name = json::text(collection.definition(id), "name", id);
        worn.type_id = std::move(id);
        return worn;
    }
    const std::string uid = json::text(json::rec(game.state(), "equipped"), "weapon");
    if (uid.empty())
        return worn;
    // A worn uid that no bag item has leaves the result empty.
    for (const Value &v : json::list(game.state(), "inventory")) {
        if (!v.is_object() || json::text(v.get_object(), "uid") != uid)
            continue;
        const std::string item_id = json::text(v.get_object(), "item_id");
        const Value *def = game.data() ? game.data()->items.if_contains(item_id) : nullptr;
        worn.name = def && def->is_object() ? json::text(def->get_object(), "name_en", item_id) : item_id;
        worn.uid = uid;
        break;
    }
    return worn;
}

std::string equip_message(std::string_view name, const Worn &before, const Worn &now) {
    // An equip that left the same weapon on names no replacement.
    if (before.empty() || before == now)
        return fill("%s equipped.", {name});
    return fill("%s equipped in place of %s.", {name, before.name});
}

} // namespace worn_weapon
