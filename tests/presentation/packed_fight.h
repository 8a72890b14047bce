#pragma once
// What the effect-layer tests share: the atlas view in a tree of its own over a pack folder the test
// fills first, fighting the combat fixture's game.

#include "atlas_fixture.h"
#include "pack_fixture.h"

#include "engine/control.h"
#include "engine/render_backend.h"
#include "support/combat_content.h"

#include <memory>
#include <vector>

namespace atlas_test {

struct PackedFight {
    // The tree's actor manifest (none: the view reads the folder's).
    Dict actors;
    presentation_test::PackFolder folder;
    ManualClock clock;
    std::unique_ptr<ResourceCache> cache;
    test_support::CombatGame cg;
    std::unique_ptr<Stage> stage;

    explicit PackedFight(Dict manifest_actors = {}) : actors(std::move(manifest_actors)) {}

    // The view over what the folder holds by now, showing `first`, with the game as its world.
    void open(Vec2 size, BattleSnapshot first) {
        cache = std::make_unique<ResourceCache>(folder.pack(), clock);
        stage = std::make_unique<Stage>(size, std::move(first), cache.get(), actors);
        view().set_world(&game(), nullptr);
    }
    Atlas &view() { return *stage->view; }
    GameState &game() { return cg.g(); }
};

// The texture draws of an overlay's picture as it records now, in overlay pixels.
inline std::vector<RecordingBackend::Call> texture_draws(Control &overlay) {
    overlay.update_draw_list();
    RecordingBackend rec(Vec2i{2000, 2000});
    rec.begin_frame(BLACK);
    replay(overlay.draw_list(), ReplayState{}, rec);
    std::vector<RecordingBackend::Call> out;
    for (const auto &call : rec.calls())
        if (call.kind == DrawKind::Texture)
            out.push_back(call);
    return out;
}

} // namespace atlas_test
