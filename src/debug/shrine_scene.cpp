/*
 * Builds a fixed shrine state and opens one shrine view on it. Each name in SCENES is registered
 * with a callback that seeds the game first and opens the view second, so the view finds the
 * seeded records. seed turns saving off before it applies a record, and that order has to stay.
 */
#include "debug/shrine_scene.h"

#include "companions/familiars.h"
#include "composition/scene_seed.h"
#include "debug/host_scene.h"
#include "equipment/engraving.h"
#include "game/game_state.h"
#include "game/save_mode.h"
#include "growth/sealed_shrine.h"
#include "growth/wyrmblood.h"
#include "relics/umbral_orb.h"
#include "screens/growth/sealed_shrine_ui.h"
#include "ui/host_session.h"
#include "ui/screen_host.h"

#include <string>
#include <vector>

namespace shrine_scene {

void seed(GameState &game) {
    game.set_auto_save_enabled(false);
    // The services may carry no save mode, so the pointer is tested before it is marked read only.
    if (SaveMode *mode = game.services().save_mode)
        mode->read_only = true;
    Dict engraving_record = engraving::empty();
    engraving_record["chaos"] = 4'200;
    engraving_record["chaos_level"] = 3;
    Dict orb = umbral_orb::empty();
    orb["mana"] = 250'000.5;
    orb["level"] = 4;
    Dict fam = familiars::empty();
    fam["soul"] = 99'999;
    fam["owned"] = Dict{{"fire:4", 1}, {"fox:3", 1}};
    Dict blood = wyrmblood::empty();
    blood["ash"] = 60;
    blood["earned"] = 60;
    // The day comes from the game, so the warden's count of 2 belongs to the current day whenever
    // the scene is run.
    const int64_t today = sealed_shrine::today(game);
    Dict shrine = sealed_shrine::empty();
    shrine["revision"] = 6;
    shrine["statues"] = Dict{{"warden", Dict{{"level", 3}, {"progress", 2}, {"count", 2}, {"day", today}}},
                             {"veiled", Dict{{"level", 2}, {"progress", 0}, {"count", 0}, {"day", -1}}}};
    scene_seed::apply(game, Dict{{std::string(engraving::KEY), std::move(engraving_record)},
                                 {std::string(umbral_orb::KEY), std::move(orb)},
                                 {std::string(familiars::KEY), std::move(fam)},
                                 {std::string(wyrmblood::KEY), std::move(blood)},
                                 {std::string(sealed_shrine::KEY), std::move(shrine)}});
}

void open(ScreenHost &host, std::string_view scene) {
    const std::vector<std::string> ids = sealed_shrine::ids(host.session().db());
    if (scene == "shrine:compare" && !ids.empty()) {
        // The comparison lies over the effigy's window, so that window has to open first.
        sealed_shrine_ui::effigy(host, ids.front());
        sealed_shrine_ui::compare(host, ids.front());
        return;
    }
    constexpr std::string_view EFFIGY = "shrine:effigy";
    if (scene.starts_with(EFFIGY)) {
        // The character after the prefix is the index: "shrine:effigy2" gives '2' - '0' = 2. A
        // character below '0' wraps to a huge size_t, fails the bound check and ends in the hall,
        // as does an index past the last id. The name must have a character there, as the effigy
        // names in SCENES do.
        const size_t at = size_t(scene[EFFIGY.size()] - '0');
        if (at < ids.size()) {
            sealed_shrine_ui::effigy(host, ids[at]);
            return;
        }
    }
    sealed_shrine_ui::show(host);
}

void register_scenes(Tree &tree) {
    for (std::string_view scene : SCENES) {
        const std::string name(scene);
        host_scene::register_playing_scene(tree, name, "ShrineScene", SETTLE_FRAMES,
                                           [name](ScreenHost &host, GameState &game) {
                                               seed(game);
                                               open(host, name);
                                           });
    }
}

} // namespace shrine_scene
