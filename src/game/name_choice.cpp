#include "game/name_choice.h"

#include "game/game_state.h"

#include <string>

namespace name_choice {

int64_t next_cost(const Dict & /*state*/, bool /*first_online*/) {
    return 0;
}

void choose_name(GameState &game, std::string_view display, bool /*first_online*/,
                 const std::function<void(const Dict &)> &done) {
    const std::string avatar = json::text(json::rec(game.state(), "player_profile"), "avatar_id");
    const Dict answer = game.update_player_profile(display, avatar);
    if (done)
        done(answer);
}

} // namespace name_choice
