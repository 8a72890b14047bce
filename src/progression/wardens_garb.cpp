/*
 * Answers which garb is owned and worn, words a garb's bonus and changes the worn rank in the
 * player profile. No rank is owned at present, so the setter accepts only 0, which takes the garb
 * off. It edits the state in memory, saves it, and puts the earlier state back when the save
 * fails.
 */
#include "progression/wardens_garb.h"
#include "base/format.h"
#include "game/game_state.h"
#include "game/player_profile.h"

#include <cmath>

// No garb is owned until the garb rules arrive.
int64_t wardens_garb::worn(const Dict & /*state*/) {
    return 0;
}

bool wardens_garb::owns(const Dict & /*state*/, int64_t /*rank*/) {
    return false;
}

List wardens_garb::listed() {
    return {};
}

std::vector<std::string> wardens_garb::bonus_lines(const Dict &garb) {
    std::vector<std::string> lines;
    const std::string stat = json::text(garb, "stat");
    const double raw = json::num(garb, "value");
    // A non-finite value reads 0; any other loses its fraction toward zero, so 7.9 is written 7
    // and -7.9 is written -7.
    const std::string value = std::isfinite(raw) ? std::to_string(int64_t(std::trunc(raw))) : "0";
    if (stat == "dodge")
        lines.push_back(fill("Dodge +%s", {value}));
    else if (stat == "accuracy")
        lines.push_back(fill("Accuracy +%s", {value}));
    else if (stat == "xp")
        lines.push_back(fill("Extra EXP +%s", {value + "%"}));
    else if (stat == "gold")
        lines.push_back(fill("Monster Gold +%s", {value + "%"}));
    const int64_t line = json::whole(garb, "line", -1);
    const int64_t multiplier = json::whole(garb, "multiplier", 1);
    if (line >= 0 && multiplier > 1)
        lines.push_back(fill("Oath line %s ×%s", {std::to_string(line + 1), std::to_string(multiplier)}));
    return lines;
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
    // The cached rank changes only after a successful save, so on failure it still matches the
    // restored state.
    _worn_garb = wardens_garb::worn(state());
    return _result(true, "");
}
