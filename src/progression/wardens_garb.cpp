#include "progression/wardens_garb.h"
#include "game/game_state.h"
#include "game/player_profile.h"

// No garb is owned until the garb rules arrive.
int64_t wardens_garb::worn(const Dict & /*state*/) {
    return 0;
}

bool wardens_garb::owns(const Dict & /*state*/, int64_t /*rank*/) {
    return false;
}

// Wearing a garb, from the facade.

Dict GameState::set_worn_garb(int64_t rank) {
    if (state().empty())
        return _result(false, "Create a character first.");
    if (rank != 0 && !wardens_garb::owns(state(), rank))
        return _result(false, "Earn this garb with a promotion first.");
    _join_reward_save();
    // What the save writes besides the profile is put back too, as it was.
    Dict previous = state();
    Dict profile =
        player_profile::normalize(state().if_contains("player_profile"), json::text(state(), "gender"));
    player_profile::ensure_id(profile);
    if (rank == 0)
        json::erase_stable(profile, "worn_garb");
    else
        profile["worn_garb"] = rank;
    state()["player_profile"] = std::move(profile);
    Dict saved = save_game(false);
    if (!json::flag(saved, "ok")) {
        state() = std::move(previous);
        return saved;
    }
    _worn_garb = wardens_garb::worn(state());
    return _result(true, "");
}
