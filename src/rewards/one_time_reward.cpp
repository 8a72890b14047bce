/*
 * Keeps each reward as a small record under its own key and pays it at most once. `grant` tests
 * the record with `claimed`, then writes the mark and the diamonds between one snapshot and one
 * commit, so neither is saved without the other.
 */
#include "rewards/one_time_reward.h"

#include "base/format.h"
#include "base/validator_kit.h"
#include "game/game_state.h"

#include <algorithm>

namespace one_time_reward {

bool claimed(const Dict &state, std::string_view key) {
    const Value *v = state.if_contains(key);
    if (!v || !v->is_object())
        return false;
    const Value *c = v->get_object().if_contains("claimed");
    // Only a real boolean counts: a `claimed` of 1 reads as not claimed.
    return c && c->is_bool() && c->get_bool();
}

bool valid(const Dict &state, std::string_view key, SaveCheck &check) {
    return validator_kit::claim_record_or_absent(state, key, check);
}

Dict grant(GameState &game, std::string_view key) {
    if (game.state().empty())
        return game.result(false, NO_CHARACTER);
    if (claimed(game.state(), key))
        return game.result(false, ALREADY);
    Dict snapshot = game.path_transaction_snapshot();
    game.state()[key] = Dict{{"version", 1}, {"claimed", true}};
    Dict &wallets = json::rec_mut(game.state(), "wallets");
    const int64_t held = std::clamp<int64_t>(json::whole(wallets, "diamond", 0), 0, GameState::CURRENCY_CAP);
    // Credits what fits: with 2,000 left below the cap it is 2,000, and analytics gets that
    // figure.
    const int64_t credited = std::min(GameState::CURRENCY_CAP - held, DIAMONDS);
    wallets["diamond"] = held + credited;
    if (!game.commit_path_transaction(std::move(snapshot)))
        return game.result(false, NOT_SAVED);
    game.analytics().earn("diamond", credited, key);
    return game.result(true, fill(PAID, {DIAMONDS, WORD}));
}

} // namespace one_time_reward
