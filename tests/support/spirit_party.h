#pragma once
// The spirit party of tests/fixtures/combat/spirit_party.json: two support spirits added to the shipped
// catalogue and slotted in slots 0 and 1, and a rarity-5 role spirit in slot 2. `spirit_party_content`
// edits a fixture root; `bind_spirit_party` writes the party into a game's saved state as the game
// reads it, every slot opened (`bind_spirits` any other party).

#include "game/game_state.h"
#include "spirits/bound_lanterns.h"
#include "support/content_fixture.h"

#include <fstream>
#include <sstream>
#include <string>

namespace test_support {

inline const Dict &spirit_party() {
    static const Dict party = [] {
        std::ifstream in(std::string(DRAVIK_FIXTURES) + "/combat/spirit_party.json");
        std::stringstream text;
        text << in.rdbuf();
        return json::parse(text.str()).value.as_object();
    }();
    return party;
}

// The shipped spirits (the root already holds them) with the party's support spirits added.
inline void spirit_party_content(fixture::Root &root) {
    List &catalog = root.doc(std::string(bound_lanterns::DATA_PATH))["catalog"].as_array();
    for (const Value &entry : json::list(spirit_party(), "support_spirits"))
        catalog.push_back(entry);
}

// The spirits of `party` ({id, rarity} rows) owned and slotted in order; `edit` may change the record
// before it is read.
template <class Edit> void bind_spirits(GameState &game, const List &party, Edit edit) {
    const BoundLanterns &lanterns = game.part<BoundLanterns>();
    Dict instances;
    List owned;
    List slots;
    Dict cooldowns;
    for (const Value &member : party) {
        const std::string id = json::text(member.as_object(), "id");
        Dict record = lanterns._record(id);
        record["rarity"] = json::whole(member.as_object(), "rarity", 1);
        instances[id] = std::move(record);
        owned.emplace_back(id);
        slots.emplace_back(id);
        cooldowns[id] = 0.0;
    }
    Dict stored{{"version", 2},
                {"revision", 0},
                {"owned", std::move(owned)},
                {"instances", instances},
                {"slots", slots},
                {"cooldowns", std::move(cooldowns)},
                {"equipped", ""},
                {"cooldown_remaining", 0.0}};
    edit(stored);
    game.state()["bound_lanterns"] = std::move(stored);
    Dict saved = lanterns._saved(game.state());
    json::rec_mut(saved, "development")["opened_slots"] = List{true, true, true};
    game.state()["bound_lanterns"] = std::move(saved);
}
template <class Edit> void bind_spirit_party(GameState &game, Edit edit) {
    bind_spirits(game, json::list(spirit_party(), "party"), edit);
}
inline void bind_spirit_party(GameState &game) {
    bind_spirit_party(game, [](Dict &) {});
}

} // namespace test_support
