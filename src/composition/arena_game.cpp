/*
 * Reads the arena client's arguments off a game state and hands them on. Both sending calls take
 * the same path: the preset pair is settled first, the two fighters are built from exactly those
 * indices, and the look is read from the same state. The game is taken as const throughout, and no
 * data is kept between calls.
 */
#include "composition/arena_game.h"

#include "game/game_state.h"
#include "growth/wardens_garb.h"
#include "presets/arena_snapshot.h"
#include "presets/battle_presets.h"

#include <utility>

namespace arena_game {

namespace {

arena_snapshot::Pair arena_fighters(const OnlineSocial *social, const GameState &game) {
    const std::array<int64_t, 2> pair = presets(social, game);
    return arena_snapshot::pair(game, pair[0], pair[1]);
}

} // namespace

Dict look_of(const GameState &game) {
    const Dict &state = game.state();
    const Dict &equipped = json::rec(json::rec(state, "equipment_collection"), "equipped");
    return Dict{{"gender", json::text(state, "gender") == "male" ? "male" : "female"},
                {"garb", wardens_garb::worn(game)},
                {"weapon", json::text(equipped, "weapon")}};
}

bool preset_filled(const GameState &game, int64_t index) {
    const List &list = json::list(battle_presets::view(game.state()), "presets");
    // Checked before the cast to `size_t`, where a negative index would wrap to a huge one. With
    // three presets, 2 is the last index that passes.
    if (index < 0 || index >= int64_t(list.size()))
        return false;
    return battle_presets::filled(list[size_t(index)]);
}

std::array<int64_t, 2> presets(const OnlineSocial *social, const GameState &game) {
    // The client picks the pair from the active preset and this test, so it needs no knowledge of
    // how presets are stored.
    return arena_client::presets(social, battle_presets::active(game.state()),
                                 [&game](int64_t index) { return preset_filled(game, index); });
}

void publish(OnlineSocial *social, const GameState &game, arena_client::Done done) {
    const arena_snapshot::Pair fighters = arena_fighters(social, game);
    arena_client::publish(social, fighters.atk, fighters.def, look_of(game), std::move(done));
}

void refresh(OnlineSocial *social, const GameState &game, arena_client::Done done) {
    const arena_snapshot::Pair fighters = arena_fighters(social, game);
    arena_client::refresh(social, fighters.atk, fighters.def, look_of(game), std::move(done));
}

} // namespace arena_game
