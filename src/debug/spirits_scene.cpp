/*
 * Gives a running game a fixed spirit collection and opens one spirit view on it. seed writes a
 * record by hand, passes it through BoundLanterns on a separate copy of the state, edits the
 * result and applies it together with the wallets, font and forge. dress waits for play, seeds,
 * and then turns the page name into a view, so the view opens on the seeded collection.
 */
#include "debug/spirits_scene.h"

#include "debug/host_scene.h"

#include "composition/scene_seed.h"
#include "equipment/equipment_collection.h"
#include "game/game_state.h"
#include "screens/spirits/bound_lanterns_ui.h"
#include "shell/atlas_main.h"
#include "spirits/bound_lanterns.h"
#include "trials/vigil_font.h"

#include <string>

namespace spirits_scene {

void seed(GameState &game) {
    const BoundLanterns &runtime = game.part<BoundLanterns>();
    const std::string ids[] = {std::string(PARTNER), "spirit_frost_wisp", "spirit_storm_kite",
                               "spirit_venom_lamp"};
    Dict instances;
    List owned;
    for (const std::string &id : ids) {
        // Each spirit starts from the runtime's own record, so the code below sets only the fields
        // in which the sample differs.
        instances[id] = runtime._record(id);
        owned.emplace_back(id);
    }
    // The partner at Legendary, its role open.
    Dict &partner = instances[std::string(PARTNER)].as_object();
    // partner refers into instances, so these edits have to come before instances is moved into
    // stored.
    partner["rarity"] = 5;
    partner["evolution_stage"] = 4;
    partner["normal_level"] = 40;
    instances["spirit_frost_wisp"].as_object()["normal_level"] = 12;
    Dict stored{{"version", 2},
                {"revision", 0},
                {"owned", std::move(owned)},
                {"instances", std::move(instances)},
                {"slots", List{std::string(PARTNER), "spirit_frost_wisp", ""}},
                {"cooldowns", Dict{}},
                {"equipped", ""},
                {"cooldown_remaining", 0.0}};
    // _saved reads a whole state, so the probe is a copy of the game's with the hand-written
    // record and stage 90 put in. The live state stays as it is until apply.
    Dict probe = game.state().view();
    probe[std::string(BoundLanterns::NAMESPACE)] = stored;
    probe["highest_stage"] = 90;
    Dict saved = runtime._saved(probe);
    // The copies and the opened slots are set on the result of _saved, not on the record passed to
    // it, so they do not go through that step.
    saved["copies"] = Dict{{"spirit_storm_kite", List{2, 0, 3, 0, 0}}};
    // The third slot waits to be bought.
    json::rec_mut(saved, "development")["opened_slots"] = List{true, true, false};
    // The wallets, font and forge begin as the game's own, so entries other than the amounts set
    // here are kept.
    Dict wallets = json::rec(game.state(), "wallets");
    wallets["hollow_jade"] = 2000;
    Dict font = vigil_font::view(game.state());
    font["oil"] = 50000;
    Dict forge = json::rec(game.state(), EquipmentCollection::KEY);
    forge["cubes"] = 400;
    // The highest stage is a floor: a hero at 12 goes to 90, while one at 120 stays at 120.
    scene_seed::apply(
        game, Dict{{std::string(BoundLanterns::NAMESPACE), std::move(saved)},
                   {"highest_stage", std::max<int64_t>(json::whole(game.state(), "highest_stage"), 90)},
                   {"wallets", std::move(wallets)},
                   {std::string(vigil_font::KEY), std::move(font)},
                   {std::string(EquipmentCollection::KEY), std::move(forge)}});
}

void dress(AtlasMain &host, std::string_view page) {
    // The page name is copied because the callback can outlast the caller's view. The host is
    // captured by reference and must live until play begins.
    host_scene::when_playing(host, [&host, page = std::string(page)](GameState &game) {
        // Page names match whole, except the detail form, whose tail is the spirit's id:
        // "detail:spirit_dawn_halo" opens "spirit_dawn_halo". The empty page and unknown names
        // fall through to the main window.
        seed(game);
        if (page == "picker0")
            bound_lanterns_ui::_choose(host, 0);
        else if (page == "picker1")
            bound_lanterns_ui::_choose(host, 1);
        else if (page == "development")
            bound_lanterns_ui::_development(host, std::string(PARTNER));
        else if (page.starts_with(DETAIL))
            bound_lanterns_ui::_pet_detail(host, page.substr(DETAIL.size()));
        else if (page == "catalogue")
            bound_lanterns_ui::_catalogue(host);
        else if (page == "copies")
            bound_lanterns_ui::copy_detail(host, "spirit_storm_kite", 1);
        else if (page == "merge_all")
            bound_lanterns_ui::merge_all_window(host);
        else if (page == "inventory")
            bound_lanterns_ui::expand_window(host);
        else if (page == "sync")
            bound_lanterns_ui::_level_sync(host);
        else
            bound_lanterns_ui::show(host);
    });
}

} // namespace spirits_scene
