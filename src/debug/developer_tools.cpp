#include "debug/developer_tools.h"

#include "debug/arena_rival_scene.h"
#include "debug/change_body_scene.h"
#include "debug/debug_test_panel.h"
#include "debug/familiars_scene.h"
#include "debug/forge_scene.h"
#include "debug/novice_diary_scene.h"
#include "debug/page_cache_scene.h"
#include "debug/screen_tour.h"
#include "debug/shop_packs_scene.h"
#include "debug/special_battle_scene.h"
#include "debug/story_window_scene.h"
#include "engine/tree.h"
#include "screens/presets/battle_presets_ui.h"
#include "screens/shop/mailbox_ui.h"
#include "shell/atlas_main.h"
#include "shell/shell.h"

namespace developer_tools {

namespace {

void register_game_scenes(Tree &tree, const DeveloperHooks::ScreenFactory &make) {
    // The game with the page cache's test page on the shop route, opened and scrolled.
    tree.register_scene(page_cache_scene::SCENE, [make] {
        std::unique_ptr<AtlasMain> screen = make();
        page_cache_scene::dress(*screen);
        return screen;
    });
    // The game with the body change window open over it.
    tree.register_scene(change_body_scene::SCENE, [make] {
        std::unique_ptr<AtlasMain> screen = make();
        change_body_scene::dress(*screen);
        return screen;
    });
    // The game with the crypt's story passage playing over it.
    tree.register_scene(story_window_scene::SCENE, [make] {
        std::unique_ptr<AtlasMain> screen = make();
        story_window_scene::dress(*screen);
        return screen;
    });
    // The game with the online screens' rules layer over it, on a sample.
    tree.register_scene(story_window_scene::HELP_LAYER_SCENE, [make] {
        std::unique_ptr<AtlasMain> screen = make();
        story_window_scene::dress(*screen, story_window_scene::HELP_LAYER_SCENE);
        return screen;
    });
    // The game with the battle settings window open over it.
    tree.register_scene(battle_presets_ui::SCENE, [make] {
        std::unique_ptr<AtlasMain> screen = make();
        story_window_scene::dress(*screen, "battle_presets");
        return screen;
    });
    // The game with the mailbox open over it.
    tree.register_scene("mailbox", [make] {
        std::unique_ptr<AtlasMain> screen = make();
        story_window_scene::dress(*screen, mailbox_ui::PARK_ID);
        return screen;
    });
    // The game with the novice diary open on its third day.
    tree.register_scene(novice_diary_scene::SCENE, [make] {
        std::unique_ptr<AtlasMain> screen = make();
        novice_diary_scene::dress(*screen);
        return screen;
    });
    // The shop's packs tab with three stage caches on its banner.
    tree.register_scene(shop_packs_scene::SCENE, [make] {
        std::unique_ptr<AtlasMain> screen = make();
        shop_packs_scene::dress(*screen);
        return screen;
    });
    // The game with the daily check-in or the new path open over it.
    for (const char *window : {"attendance", "new_path"})
        tree.register_scene(window, [make, window] {
            std::unique_ptr<AtlasMain> screen = make();
            story_window_scene::dress(*screen, window);
            return screen;
        });
    // The game with a sandboxed trial fighting in the special battle frame over it.
    tree.register_scene(special_battle_scene::SCENE, [make] {
        std::unique_ptr<AtlasMain> screen = make();
        special_battle_scene::dress(*screen);
        return screen;
    });
    // The game on a fixed forge state with one of the forge screens open.
    for (const char *scene : {forge_scene::SOUL, forge_scene::ENGRAVING, forge_scene::ESSENCE})
        tree.register_scene(scene, [make, scene] {
            std::unique_ptr<AtlasMain> screen = make();
            forge_scene::dress(*screen, scene);
            return screen;
        });
    // The game on a fixed familiar collection with a page of the wraithkin screens open.
    for (std::string_view page : familiars_scene::PAGES)
        tree.register_scene(page.empty() ? std::string(familiars_scene::NAME)
                                         : std::string(familiars_scene::NAME) + ":" + std::string(page),
                            [make, page] {
                                std::unique_ptr<AtlasMain> screen = make();
                                familiars_scene::dress(*screen, page);
                                return screen;
                            });
    // The game with an arena rival standing in for its enemies.
    tree.register_scene(arena_rival_scene::SCENE, [make] {
        std::unique_ptr<AtlasMain> screen = make();
        arena_rival_scene::dress(*screen);
        return screen;
    });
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
