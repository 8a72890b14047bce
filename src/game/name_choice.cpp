/*
 * Prices and carries out a change of the hero's name. A signed-in cloud node takes over the whole
 * request; otherwise the change is made on a copy of the save, moved into the live state and then
 * confirmed by update_player_profile, whose refusal restores the earlier state.
 */
#include "game/name_choice.h"

#include "cloud/cloud_sync.h"
#include "cloud/online_social.h"
#include "cloud/social_rules.h"
#include "game/game_state.h"
#include "game/player_profile.h"
#include "game/server_time.h"

#include <string>

namespace name_choice {

namespace {

// Strips spaces and tabs at both ends; a name made of nothing else becomes empty.
std::string name_trimmed(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    return std::string(s);
}

} // namespace

int64_t next_cost(const GameState &game, bool first_online) {
    // An existing node sets the price even while signed out, although choose_name hands over the
    // rename itself just when signed in.
    if (CloudSync *node = game.cloud_live().node())
        return node->social().next_cost(first_online);
    if (first_online)
        return 0;
    const Dict &profile = json::rec(game.state(), "player_profile");
    return social_rules::rename_cost(
        json::whole(profile, "name_changes", 0),
        OnlineSocial::local_rename_wait_s(game.state(), server_time::second(game)));
}

void choose_name(GameState &game, std::string_view display, bool first_online,
                 const std::function<void(const Dict &)> &done) {
    const std::function<void(const Dict &)> answer = [&done](const Dict &r) {
        if (done)
            done(r);
    };
    // Signed out, a name stays a local one: the profile's rules, which the creation screen also keeps,
    // rather than the stricter online rule.
    if (CloudSync *node = game.cloud_live().node(); node && node->signed_in())
        return node->social().choose_name(display, first_online, answer);
    // No account: the save alone, all or nothing, through the profile's own checks.
    const int64_t cost = next_cost(game, first_online);
    // kept stays untouched as the way back, while changed takes the edits.
    const Dict kept = game.state();
    Dict changed = kept;
    const std::string name = name_trimmed(display);
    // The name's own rules answer before the price.
    if (std::string error = player_profile::nickname_error(display); !error.empty() && !kept.empty())
        return answer(Dict{{"ok", false}, {"message", error}});
    // Choosing the current name again skips the charge.
    if (!changed.empty() && json::text(json::rec(changed, "player_profile"), "nickname") != name) {
        // A refusal here leaves the live state as it was, because the edits went into changed.
        if (std::string why = OnlineSocial::name_into(changed, name, cost, server_time::second(game));
            !why.empty())
            return answer(Dict{{"ok", false}, {"message", why}});
        if (changed.contains("wallets"))
            game.state()["wallets"] = changed.at("wallets");
        game.state()["player_profile"] = changed.at("player_profile");
    }
    const std::string avatar = json::text(json::rec(kept, "player_profile"), "avatar_id");
    const Dict result = game.update_player_profile(name, avatar);
    if (!json::flag(result, "ok")) {
        // The new name and wallets are already live at this point, so both must be undone
        // together.
        game.state() = kept;
        return answer(result);
    }
    // The spend is reported after success, and the old name is read from kept because the live
    // state already holds the new one.
    if (cost > 0 && json::text(json::rec(kept, "player_profile"), "nickname") != name)
        game.analytics().spend("diamond", cost, "rename");
    answer(result);
}

} // namespace name_choice
