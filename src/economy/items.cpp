// Items: creation, rarity and pity.

#include "base/format.h"
#include "game/content_db.h"
#include "game/game_state.h"

// The least creation: an item of a known definition at its fixed level (1 otherwise), without affixes. The
// level roll, affixes and the armour replacement come with the item rules.
Dict GameState::_create_item(std::string_view id, int64_t fixed_level, std::string_view source, bool notify) {
    const Value *def = data ? data->items.if_contains(id) : nullptr;
    if (!def || !def->is_object())
        return {};
    _uid += 1;
    state["uid_counter"] = _uid;
    Dict item;
    item["uid"] = fill("i%d", {_uid});
    item["item_id"] = std::string(id);
    item["level"] = fixed_level >= 0 ? fixed_level : int64_t(1);
    item["upgrade"] = 0;
    item["affixes"] = List{};
    item["locked"] = false;
    item["spent_iron"] = 0;
    item["spent_gold"] = 0;
    json::list_mut(state, "inventory").push_back(item);
    if (notify)
        _emit_created_item(item, source);
    return item;
}

void GameState::_emit_created_item(const Dict &item, std::string_view source) {
    Dict payload;
    payload["item_id"] = json::text(item, "item_id");
    const Value *def = data ? data->items.if_contains(json::text(item, "item_id")) : nullptr;
    payload["rarity"] = def && def->is_object() ? json::text(def->get_object(), "rarity") : std::string();
    payload["source"] = std::string(source);
    payload["uid"] = json::text(item, "uid");
    combat_event.emit("loot", payload);
}
