#pragma once
// Characters owning shipped spirits: the catalogue's ids in order, and a record giving the first few
// to a game, none slotted, as the game reads it back.

#include "game/game_state.h"
#include "spirits/bound_lanterns.h"
#include "support/game_content.h"

#include <string>

namespace test_support {

// The id of the `i`th spirit of the shipped catalogue.
inline std::string shipped_spirit(size_t i) {
    static const Value doc = shipped_document(std::string(bound_lanterns::DATA_PATH));
    return json::text(json::list(doc.as_object(), "catalog")[i].get_object(), "id");
}

// Gives `game` the first `owned` shipped spirits, every slot empty, and answers the record as the
// game saves it (for the caller to add copies or other fields to and store back).
inline Dict own_shipped_spirits(GameState &game, size_t owned) {
    BoundLanterns &lanterns = game.part<BoundLanterns>();
    Dict instances;
    List ids;
    for (size_t i = 0; i < owned; ++i) {
        instances[shipped_spirit(i)] = lanterns._record(shipped_spirit(i));
        ids.emplace_back(shipped_spirit(i));
    }
    game.state()["bound_lanterns"] = Dict{{"version", 2},
                                          {"revision", 0},
                                          {"owned", std::move(ids)},
                                          {"instances", std::move(instances)},
                                          {"slots", List{"", "", ""}},
                                          {"cooldowns", Dict{}},
                                          {"equipped", ""},
                                          {"cooldown_remaining", 0.0}};
    return lanterns._saved(game.state());
}

} // namespace test_support
