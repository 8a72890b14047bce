#include "debug/developer_tools.h"

#include "debug/arena_duel_scene.h"
#include "debug/arena_rival_scene.h"
#include "debug/beasts_scene.h"
#include "debug/change_body_scene.h"
#include "debug/debug_test_panel.h"
#include "debug/familiars_scene.h"
#include "debug/forge_scene.h"
#include "debug/mantles_scene.h"
#include "debug/novice_diary_scene.h"
#include "debug/page_cache_scene.h"
#include "debug/screen_tour.h"
#include "debug/shop_packs_scene.h"
#include "debug/shop_page_scene.h"
#include "debug/special_battle_scene.h"
#include "debug/spirits_scene.h"
#include "debug/story_window_scene.h"
#include "debug/summon_windows_scene.h"
#include "engine/tree.h"
#include "screens/presets/battle_presets_ui.h"
#include "screens/shop/mailbox_ui.h"
#include "shell/atlas_main.h"
#include "shell/shell.h"

#include <functional>

namespace developer_tools {

namespace {

// A scene of the game made fresh, then dressed for the page it shows.
void register_dressed(Tree &tree, std::string name, const DeveloperHooks::ScreenFactory &make,
                      std::function<void(AtlasMain &)> dress) {
    tree.register_scene(std::move(name), [make, dress = std::move(dress)] {
        std::unique_ptr<AtlasMain> screen = make();
        dress(*screen);
        return screen;
    });
}

void register_game_scenes(Tree &tree, const DeveloperHooks::ScreenFactory &make) {
    // The game with the page cache's test page on the shop route, opened and scrolled.
    register_dressed(tree, page_cache_scene::SCENE, make, page_cache_scene::dress);
    // The game with the body change window open over it.
    register_dressed(tree, change_body_scene::SCENE, make, change_body_scene::dress);
    // The game with the crypt's story passage playing over it.
    register_dressed(tree, story_window_scene::SCENE, make,
                     [](AtlasMain &s) { story_window_scene::dress(s); });
    // The game with the online screens' rules layer over it, on a sample.
    register_dressed(tree, story_window_scene::HELP_LAYER_SCENE, make, [](AtlasMain &s) {
        story_window_scene::dress(s, story_window_scene::HELP_LAYER_SCENE);
    });
    // The game with the battle settings window open over it.
    register_dressed(tree, battle_presets_ui::SCENE, make,
                     [](AtlasMain &s) { story_window_scene::dress(s, "battle_presets"); });
    // The game with the mailbox open over it.
    register_dressed(tree, "mailbox", make,
                     [](AtlasMain &s) { story_window_scene::dress(s, mailbox_ui::PARK_ID); });
    // The game with the novice diary open on its third day.
    register_dressed(tree, novice_diary_scene::SCENE, make, novice_diary_scene::dress);
    // The shop's packs tab with three stage caches on its banner.
    register_dressed(tree, shop_packs_scene::SCENE, make, shop_packs_scene::dress);
    // The shop page on each of its tabs, a favour wait running and a spent good greyed.
    for (std::string_view tab : shop_page_scene::TABS)
        register_dressed(tree,
                         tab.empty() ? std::string(shop_page_scene::SCENE)
                                     : std::string(shop_page_scene::SCENE) + ":" + std::string(tab),
                         make, [tab](AtlasMain &s) { shop_page_scene::dress(s, tab); });
    // The game with the daily check-in or the new path open over it.
    for (const char *window : {"attendance", "new_path"})
        register_dressed(tree, window, make,
                         [window](AtlasMain &s) { story_window_scene::dress(s, window); });
    // The game with a sandboxed trial fighting in the special battle frame over it.
    register_dressed(tree, special_battle_scene::SCENE, make, special_battle_scene::dress);
    // The game on a fixed forge state with one of the forge screens open.
    for (const char *scene : {forge_scene::SOUL, forge_scene::ENGRAVING, forge_scene::ESSENCE})
        register_dressed(tree, scene, make, [scene](AtlasMain &s) { forge_scene::dress(s, scene); });
    // The game on a fixed familiar collection with a page of the wraithkin screens open.
    for (std::string_view page : familiars_scene::PAGES)
        register_dressed(tree,
                         page.empty() ? std::string(familiars_scene::NAME)
                                      : std::string(familiars_scene::NAME) + ":" + std::string(page),
                         make, [page](AtlasMain &s) { familiars_scene::dress(s, page); });
    // The game on a fixed summoning state with one of the summon windows open.
    for (std::string_view window : summon_windows_scene::WINDOWS)
        register_dressed(tree, std::string(summon_windows_scene::PREFIX) + std::string(window), make,
                         [window](AtlasMain &s) { summon_windows_scene::dress(s, window); });
    // The game on a fixed spirit collection with a view of the spirit window open.
    for (std::string_view page : spirits_scene::PAGES)
        register_dressed(tree,
                         page.empty() ? std::string(spirits_scene::NAME)
                                      : std::string(spirits_scene::NAME) + ":" + std::string(page),
                         make, [page](AtlasMain &s) { spirits_scene::dress(s, page); });
    // The game on the mantle windows' sample with one of them open.
    for (const std::string &name : mantles_scene::names())
        register_dressed(tree, name, make, [name](AtlasMain &s) {
            mantles_scene::dress(s, name.size() > mantles_scene::NAME.size()
                                        ? std::string_view(name).substr(mantles_scene::NAME.size() + 1)
                                        : std::string_view());
        });
    // The game on the beast windows' sample with one of them open.
    for (const std::string &name : beasts_scene::names())
        register_dressed(tree, name, make, [name](AtlasMain &s) {
            beasts_scene::dress(s, name.size() > beasts_scene::NAME.size()
                                       ? std::string_view(name).substr(beasts_scene::NAME.size() + 1)
                                       : std::string_view());
        });
    // The game with an arena rival standing in for its enemies.
    register_dressed(tree, arena_rival_scene::SCENE, make, arena_rival_scene::dress);
    // The game playing an arena duel back from a recorded reply of the server.
    register_dressed(tree, arena_duel_scene::SCENE, make, arena_duel_scene::dress);
}

} // namespace

DeveloperHooks hooks() {
    DeveloperHooks hooks;
    hooks.started = [](MainScreen &screen) {
        if (screen_tour::requested(screen))
            screen_tour::start(screen);
    };
    hooks.version_line = [](MainScreen &screen, Label *line) { debug_test_panel::attach(screen, line); };
    hooks.game_scenes = register_game_scenes;
    return hooks;
}

void install(Shell &shell) {
    shell.set_developer_hooks(hooks());
}

} // namespace developer_tools
