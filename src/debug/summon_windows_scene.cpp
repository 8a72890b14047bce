/*
 * Puts a fixed summoning state on a running game and opens one summon window by name. dress waits
 * for play and then calls seed before open, so the window finds the seeded wallets, draw ledger
 * and stage gates. seed works on copies of the game's records and hands them over in one apply at
 * the end.
 */
#include "debug/summon_windows_scene.h"

#include "composition/scene_seed.h"
#include "debug/host_scene.h"
#include "game/game_state.h"
#include "screens/mantles/class_summons_ui.h"
#include "screens/shop/economy_summon_panel.h"
#include "screens/skills/skill_summons_ui.h"
#include "screens/spirits/spirit_summon_ui.h"
#include "shell/atlas_main.h"
#include "shop/proposed_economy.h"

#include <algorithm>
#include <string>

namespace summon_windows_scene {

void seed(GameState &game) {
    // Starts from the player's wallets, so currencies other than the three set here keep their
    // amounts.
    Dict wallets = json::rec(game.state(), "wallets");
    wallets["diamond"] = 50'000;
    wallets["class_ticket"] = 2;
    wallets["skill_ticket"] = 5;
    // The draw ledger as a fresh game would start it, on a copy: the scene writes only through its seed.
    Dict whole = game.state();
    // Has to come before the ledger is read from the copy on the next line, since a game may not
    // have one yet.
    game.part<ProposedEconomy>().ensure(whole);
    Dict economy = json::rec(whole, ProposedEconomy::KEY);
    // A floor, not a fixed count: 40 draws become 120, and 300 stay 300.
    economy["accessory_draws"] = std::max<int64_t>(json::whole(economy, "accessory_draws"), 120);
    Dict &relics = json::rec_mut(economy, "relics");
    // relics refers into economy, so these two entries travel with the ledger, and any other relic
    // in it stays.
    relics["relic_cinder"] = Dict{{"level", 3}, {"xp", 0}, {"copies", 4}};
    relics["relic_bastion"] = Dict{{"level", 1}, {"xp", 0}, {"copies", 1}};
    List clears = json::list(game.state(), "first_clears");
    // Only missing stages are added: with 1 and 2 already cleared, the list gains 10 and 20.
    for (int64_t stage : {1, 2, 10, 20})
        if (std::none_of(clears.begin(), clears.end(),
                         [&](const Value &v) { return json::whole(v) == stage; }))
            clears.emplace_back(stage);
    // The mantle, spirit, relic and talisman gates open at this level and stage.
    scene_seed::apply(
        game, Dict{{"level", std::max<int64_t>(json::whole(game.state(), "level"), 30)},
                   {"highest_stage", std::max<int64_t>(json::whole(game.state(), "highest_stage"), 20)},
                   {"first_clears", clears},
                   {"wallets", wallets},
                   {ProposedEconomy::KEY, economy}});
}

bool open(ScreenHost &host, std::string_view window) {
    namespace esp = economy_summon_panel;
    // The odds and milestone branches each serve two names, and a second test on the name picks
    // "weapon" or "accessory". Talismans go under "accessory".
    if (window == "mantles")
        class_summons_ui::show(host);
    else if (window == "spirits")
        spirit_summon_ui::show(host);
    else if (window == "spirit_odds")
        spirit_summon_ui::odds(host);
    else if (window == "talismans")
        esp::show_talisman(host);
    else if (window == "talisman_odds" || window == "weapon_odds")
        esp::_weapon_odds(host, window == "weapon_odds" ? "weapon" : "accessory");
    else if (window == "relics")
        esp::show_relic_hall(host);
    else if (window == "relic_odds")
        esp::_relic_odds(host);
    else if (window == "milestones" || window == "talisman_milestones")
        esp::show_milestones(host, window == "milestones" ? "weapon" : "accessory");
    else if (window == "skill_cards")
        skill_summons_ui::show_page(host);
    else if (window == "card_odds")
        skill_summons_ui::details(host);
    else
        return false;
    // Reached only after a branch has matched; an unknown name has returned false by now with
    // nothing opened.
    return true;
}

void dress(AtlasMain &host, std::string_view window) {
    // The window name is copied to outlive the caller's view, while the host is held by reference.
    // The result of open is dropped, so an unknown name leaves the game seeded with no window over
    // it.
    host_scene::when_playing(host, [&host, window = std::string(window)](GameState &game) {
        seed(game);
        open(host, window);
    });
}

} // namespace summon_windows_scene
