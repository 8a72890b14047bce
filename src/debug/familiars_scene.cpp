/*
 * Puts a fixed familiar collection into the running game's state and opens one familiar page on
 * it. The work waits in host_scene::when_playing, so it runs on a game that is already in play,
 * and the state is seeded before the page opens so that the page is built on it.
 */
#include "debug/familiars_scene.h"

#include "debug/host_scene.h"

#include "companions/familiars.h"
#include "composition/scene_seed.h"
#include "engine/tree.h"
#include "engine/widgets.h"
#include "game/game_state.h"
#include "game/save_mode.h"
#include "game/server_time.h"
#include "screens/companions/familiars_ui.h"
#include "shell/atlas_main.h"

#include <cmath>
#include <string>

namespace familiars_scene {

// Level and highest stage are only ever raised here: level 12 becomes 30, while level 45 stays 45.
void seed(GameState &game) {
    Dict owned{{"fire:5", 1},    {"water:3", 2},  {"wind:0", 4},  {"fox:4", 1},    {"shaman:2", 3},
               {"painter:0", 2}, {"scythe:4", 1}, {"spear:1", 3}, {"sickle:0", 1}, {"earth:7", 1}};
    const int64_t now = server_time::second(game);
    // The sanctuary's start lies 7200 seconds before the game's server time and never below zero:
    // 10000 gives 2800, 5000 gives 0.
    Dict record{{"version", 1},
                {"revision", 1},
                {"owned", owned},
                {"equipped", Dict{{"attribute", "fire:5"}, {"battle", "fox:4"}, {"weapon", "scythe:4"}}},
                {"draws", 40},
                {"bonus", 7},
                {"soul", 25000},
                {"sanctuary", Dict{{"key", "water:3"}, {"since", std::max<int64_t>(0, now - 7200)}}},
                {"presets", List{Dict{{"attribute", "fire:5"}, {"battle", "fox:4"}, {"weapon", "scythe:4"}}}},
                {"preset", 0}};
    // Starts from the wallets the game already has, so the other currencies are still there when
    // the whole record is applied.
    Dict wallets = json::rec(game.state(), "wallets");
    wallets["diamond"] = 5000;
    // The gate opens at this level and stage.
    scene_seed::apply(
        game, Dict{{familiars::KEY, record},
                   {"level", std::max<int64_t>(json::whole(game.state(), "level"), 30)},
                   {"highest_stage", std::max<int64_t>(json::whole(game.state(), "highest_stage"), 60)},
                   {"wallets", wallets}});
}

void dress(AtlasMain &host, std::string_view page) {
    // The page name is copied, because the view's text may be gone by the time play begins.
    host_scene::when_playing(host, [&host, page = std::string(page)](GameState &game) {
        seed(game);
        familiars_ui::open_scene(host, page);
    });
}

} // namespace familiars_scene
