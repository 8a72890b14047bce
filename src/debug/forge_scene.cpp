/*
 * Puts a fixed forge state into the running game and opens one of three equipment screens on it.
 * The stage is set first, then the game makes its own soul weapon and essence records, and these
 * are read back, altered and applied together with a new engraving record. The screen is opened
 * last, from the callback that waits for play.
 */
#include "debug/forge_scene.h"

#include "debug/host_scene.h"

#include "composition/scene_seed.h"
#include "engine/tree.h"
#include "engine/widgets.h"
#include "equipment/engraving.h"
#include "equipment/regional_essence.h"
#include "equipment/soul_weapons.h"
#include "game/game_state.h"
#include "game/save_mode.h"
#include "screens/equipment/engraving_ui.h"
#include "screens/equipment/essence_ui.h"
#include "screens/equipment/soul_forge_ui.h"
#include "shell/atlas_main.h"

#include <string>

namespace forge_scene {

namespace {

Dict forge_scene_gem(const char *shape, int64_t rarity, int64_t level) {
    return Dict{{"shape", shape}, {"rarity", rarity}, {"level", level}};
}

} // namespace

void seed(GameState &game) {
    // Saving goes off before the first change, so seeding does not rely on the caller having done
    // it.
    game.set_auto_save_enabled(false);
    if (SaveMode *mode = game.services().save_mode)
        mode->read_only = true;
    scene_seed::apply(game, Dict{{"highest_stage", 45}});
    // The forge and the essences make their records first, at that stage.
    game.soul_weapons_snapshot();
    game.part<RegionalEssence>().ensure(game.state());
    // Read only after the two calls above, so fields that are not overwritten here keep the values
    // the game gave them.
    Dict souls = json::rec(game.state(), SoulWeapons::KEY);
    souls["blueprints"] = List{"soul_ashfang", "soul_gloomreaver", "soul_cinderbrand"};
    souls["owned"] = Dict{{"soul_ashfang", 1}, {"soul_gloomreaver", 1}};
    souls["equipped"] = "soul_gloomreaver";
    Dict essence = json::rec(game.state(), "regional_essence");
    // A reference into the essence record: the four amounts below land in it and reach the game
    // with the final apply.
    Dict &wallet = json::rec_mut(essence, "wallet");
    wallet["essence_grave"] = 820;
    wallet["essence_shadow"] = 310;
    wallet["essence_ember"] = 1600;
    wallet["essence_pale"] = 75;
    Dict e = engraving::empty();
    e["chaos"] = 5400;
    Dict pieces;
    pieces["gem_1"] = forge_scene_gem("line", 2, 3);
    pieces["gem_2"] = forge_scene_gem("shard", 3, 1);
    pieces["gem_3"] = forge_scene_gem("bar", 1, 2);
    pieces["gem_4"] = forge_scene_gem("eye", 0, 1);
    pieces["gem_5"] = forge_scene_gem("hook", 4, 5);
    pieces["gem_6"] = forge_scene_gem("shard", 0, 1);
    e["pieces"] = pieces;
    // Equals the highest gem number used above, gem_6, so it has to grow with the list of pieces.
    e["seq"] = 6;
    // Each piece is in one place: gem_3 to gem_6 lie here, gem_1 and gem_2 on the board of the
    // equipped weapon.
    e["inventory"] = List{"gem_3", "gem_4", "gem_5", "gem_6"};
    e["boards"] = Dict{{"soul_gloomreaver", List{Dict{{"uid", "gem_1"}, {"x", 0}, {"y", 0}, {"rot", 0}},
                                                 Dict{{"uid", "gem_2"}, {"x", 0}, {"y", 1}, {"rot", 0}}}}};
    scene_seed::apply(game,
                      Dict{{SoulWeapons::KEY, souls}, {"regional_essence", essence}, {engraving::KEY, e}});
}

void dress(AtlasMain &host, const char *scene) {
    // Copying the name into a string outlives the wait and makes the comparisons below compare
    // text, not pointers.
    host_scene::when_playing(host, [&host, open = std::string(scene)](GameState &game) {
        seed(game);
        // A name that matches neither constant falls through to the soul forge, on a weapon that
        // has a blueprint in the seeded state but is not owned.
        if (open == ENGRAVING)
            engraving_ui::show(host);
        else if (open == ESSENCE)
            essence_ui::show(host);
        else
            soul_forge_ui::_detail(host, "soul_cinderbrand");
    });
}

} // namespace forge_scene
