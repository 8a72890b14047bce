/*
 * Adds spirits to the saved lantern record, either as a first instance or as further copies. `pay`
 * checks the request with `defined`, takes a working record, lets `_grant` change it once per copy
 * and stores it back at the end, so a refused request leaves the state untouched.
 */
#include "progression/spirit_summon.h"

#include "game/game_state.h"
#include "progression/bound_lanterns.h"
#include "progression/spirit_growth_rules.h"

#include <algorithm>
#include <optional>

namespace spirit_summon {

namespace {
constexpr std::string_view LANTERNS_KEY = "bound_lanterns";
}

bool defined(const BoundLanterns &runtime, std::string_view id) {
    return runtime.configuration_ok() && runtime._usable(id) && id != runtime.founding_id();
}

std::string _grant(const BoundLanterns &runtime, Dict &saved, std::string_view id, int64_t grade) {
    const int64_t rarity = std::clamp<int64_t>(grade, 1, 5);
    const List &owned = json::list(saved, "owned");
    const bool held = std::any_of(owned.begin(), owned.end(),
                                  [&](const Value &v) { return v.is_string() && v.get_string() == id; });
    // A first spirit needs its entry in `owned`, its instance and its mastery row together; the
    // instance is keyed by the spirit's id, which `base_uid` repeats.
    if (!held) {
        // The same record a free claim makes, at the summoned rarity.
        json::list_mut(saved, "owned").emplace_back(id);
        Dict record = runtime._record(id);
        record["rarity"] = rarity;
        json::rec_mut(saved, "instances")[id] = std::move(record);
        json::rec_mut(json::rec_mut(saved, "development"), "mastery")[id] =
            Dict{{"base_uid", id}, {"kills", 0}, {"bond_xp", 0}, {"spares_generated", 0}};
        const Dict &definition = json::rec(runtime.definitions(), id);
        if (const std::optional<double> period = json::finite_of(definition, "period_seconds"))
            json::rec_mut(saved, "cooldowns")[id] = std::clamp(*period, 0.0, BoundLanterns::COOLDOWN_MAX);
        return "new";
    }
    // Records on the copies model count copies per grade; older ones have a single spare count per
    // spirit, where the grade is lost.
    if (json::whole(saved, "copies_model") >= 1) {
        spirit_growth_rules::add_copies(saved, id, rarity, 1);
    } else {
        Dict &spares = json::rec_mut(saved, "spares");
        spares[id] = std::min(SPARES_LIMIT, std::max<int64_t>(0, json::whole(spares, id, 0)) + 1);
    }
    return "spares";
}

bool pay(GameState &game, std::string_view id, int64_t grade, int64_t amount) {
    const BoundLanterns &runtime = game.bound_lanterns();
    if (amount <= 0 || !defined(runtime, id))
        return false;
    Dict saved = runtime._saved(game.state());
    // Ownership is tested anew for each copy: an amount of 3 for an unowned spirit makes one new
    // instance and two copies.
    for (int64_t i = 0; i < std::min(amount, COPIES_PER_ROW); ++i)
        _grant(runtime, saved, id, grade);
    saved["revision"] = std::min(SPARES_LIMIT, std::max<int64_t>(0, json::whole(saved, "revision", 0)) + 1);
    game.state()[LANTERNS_KEY] = std::move(saved);
    return true;
}

} // namespace spirit_summon
