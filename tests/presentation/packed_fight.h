#pragma once
// What the effect-layer tests share: the atlas view in a tree of its own over a pack folder the test
// fills first, fighting the combat fixture's game.

#include "atlas_fixture.h"
#include "pack_fixture.h"

#include "support/combat_content.h"

#include <memory>

namespace atlas_test {

struct PackedFight {
    Manifest manifest;
    presentation_test::PackFolder folder;
    ManualClock clock;
    std::unique_ptr<ResourceCache> cache;
    test_support::CombatGame cg;
    std::unique_ptr<Stage> stage;

    explicit PackedFight(Dict actors = {}) : manifest(std::move(actors)) {}

    // The view over what the folder holds by now, showing `first`, with the game as its world.
    void open(Vec2 size, BattleSnapshot first) {
        cache = std::make_unique<ResourceCache>(folder.pack(), clock);
        stage = std::make_unique<Stage>(size, std::move(first), cache.get());
        view().set_world(&game(), nullptr);
    }
    Atlas &view() { return *stage->view; }
    GameState &game() { return cg.g(); }
};

} // namespace atlas_test
