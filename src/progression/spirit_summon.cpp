#include "progression/spirit_summon.h"

#include "game/game_state.h"
#include "progression/bound_lanterns.h"

#include <algorithm>

namespace spirit_summon {

namespace {
constexpr std::string_view LANTERNS_KEY = "bound_lanterns";
}

bool defined(const BoundLanterns &runtime, const Dict &state, std::string_view id) {
    const Dict snapshot = runtime.snapshot(state, 0);
    const List &roster = json::list(snapshot, "roster");
    return std::any_of(roster.begin(), roster.end(), [&](const Value &v) {
        return v.is_object() && json::text(v.get_object(), "id") == id;
    });
}

std::string _grant(const BoundLanterns & /*runtime*/, Dict &saved, std::string_view id, int64_t grade) {
    const int64_t rarity = std::clamp<int64_t>(grade, 1, 5);
    // Both made before either is held: adding a key may move the record's entries.
    json::rec_mut(saved, "owned");
    json::rec_mut(saved, "mastery");
    Dict &owned = saved.at("owned").as_object();
    Dict &mastery = json::rec_mut(saved.at("mastery").as_object(), id);
    if (!owned.contains(id)) {
        owned[id] = Dict{{"rarity", rarity}, {"awakening", 0}, {"spares", Dict{}}};
        mastery["summoned"] = 1;
        return "new";
    }
    Dict &spares = json::rec_mut(json::rec_mut(owned, id), "spares");
    const std::string key = std::to_string(rarity);
    spares[key] = std::min(SPARES_LIMIT, std::max<int64_t>(0, json::whole(spares, key, 0)) + 1);
    mastery["summoned"] =
        std::min(SPARES_LIMIT, std::max<int64_t>(0, json::whole(mastery, "summoned", 0)) + 1);
    return "spares";
}

bool pay(GameState &game, std::string_view id, int64_t grade, int64_t amount) {
    const BoundLanterns &runtime = game.bound_lanterns();
    if (amount <= 0 || !defined(runtime, game.state(), id))
        return false;
    Dict saved = json::rec(game.state(), LANTERNS_KEY);
    if (saved.empty())
        saved = Dict{{"version", 1}, {"revision", 0}};
    for (int64_t i = 0; i < std::min(amount, COPIES_PER_ROW); ++i)
        _grant(runtime, saved, id, grade);
    saved["revision"] = std::max<int64_t>(0, json::whole(saved, "revision", 0)) + 1;
    game.state()[LANTERNS_KEY] = std::move(saved);
    return true;
}

} // namespace spirit_summon
