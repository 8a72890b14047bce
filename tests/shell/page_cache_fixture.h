#pragma once
// A started game with the page-cache test page on the shop route, on a clock moved by hand.
#include "base/clock.h"
#include "debug/page_cache_scene.h"
#include "engine/ui.h"
#include "game/game_state.h"
#include "game_run.h"
#include "shell/atlas_main.h"
#include "shell/pages/shop_page.h"

namespace page_cache_fixture {

inline AtlasMain &host(game_run::GameRun &run) {
    return dynamic_cast<AtlasMain &>(run.screen());
}

struct Fixture {
    game_run::Scratch data;
    ManualClock clock;
    game_run::GameRun run{data.str(), DRAVIK_PACK_DIR, nullptr, &clock};
    Fixture() {
        game_run::create(run);
        page_cache_scene::install(host(run));
    }
    AtlasMain &screen() { return host(run); }
    SavedState &state() { return run.game().state(); }
    VBoxContainer *page() { return run.find<VBoxContainer>("Page"); }
    void go(int route) {
        screen()._navigate(route);
        run.frames(1);
    }
};

} // namespace page_cache_fixture
