// Feature operations of the game state.

#include "economy/equipment_collection.h"
#include "economy/regional_essence.h"
#include "economy/soul_weapons.h"
#include "game/content_db.h"
#include "game/game_state.h"

#include <algorithm>

// No talent node is active any more; granting waits for the talent rules.
void GameState::_auto_grant_nodes() {}

Dict GameState::exchange_essence(std::string_view target, int64_t amount, int64_t expected_revision) {
    return _essence_runtime->exchange(*this, target, amount, expected_revision);
}

Dict GameState::essence_snapshot(std::string_view region_id) const {
    std::string region(region_id);
    if (region.empty() && data) {
        const StageRecord stage = data->stage(int(std::clamp<int64_t>(combat.stage, 1, 1'000'000)));
        region = json::text(*stage, "region_id");
    }
    return _essence_runtime->snapshot(state, region);
}

// Equipment collection.

List GameState::equipment_collection_rows(std::string_view category) {
    return _equipment_collection->rows(state, category);
}

Dict GameState::equipment_collection_row(std::string_view id) {
    return _equipment_collection->row(state, id);
}

Dict GameState::equip_collection_weapon(std::string_view id, int64_t expected_revision) {
    return _equipment_collection->equip_weapon(*this, id, expected_revision);
}

Dict GameState::equip_collection_talisman(std::string_view id, int64_t expected_revision) {
    return _equipment_collection->equip_talisman(*this, id, expected_revision);
}

Dict GameState::claim_first_collection_weapon(int64_t expected_revision) {
    return _equipment_collection->claim_first_weapon(*this, expected_revision);
}

Dict GameState::combine_collection(std::string_view id, int64_t quantity, int64_t expected_revision) {
    return _equipment_collection->combine(*this, id, quantity, expected_revision);
}

Dict GameState::enhance_collection(std::string_view id, int64_t expected_revision) {
    return _equipment_collection->enhance(*this, id, expected_revision);
}

// Soul weapons.

Dict GameState::soul_weapon_preview(std::string_view id) {
    return _soul_runtime->preview(*this, id);
}

Dict GameState::soul_weapons_snapshot() {
    _soul_runtime->ensure(state);
    Dict snapshot;
    snapshot["state"] = json::rec(state, SoulWeapons::KEY);
    snapshot["recipes"] = _soul_runtime->recipes();
    snapshot["attack"] = _soul_runtime->attack_bonus(state);
    return snapshot;
}

Dict GameState::craft_soul_weapon(std::string_view id, const Dict &proposal) {
    return _soul_runtime->craft(*this, id, proposal);
}

Dict GameState::equip_soul_weapon(std::string_view id) {
    return _soul_runtime->equip(*this, id);
}
