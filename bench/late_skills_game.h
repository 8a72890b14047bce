#pragma once
// The late-game character of the fight benchmarks, with the shipped catalogue skills in every open
// slot, its saves off. Made directly over the fixture's services: the fixture's signal recorders
// would grow every step. `dress` changes the state before the stats are recalculated.
#include "game/content_db.h"
#include "game/game_state.h"
#include "support/game_fixture.h"
#include "support/late_game.h"

#include <functional>
#include <memory>

struct LateSkillsGame {
    explicit LateSkillsGame(const std::function<void(GameState &)> &dress = {})
        : data(std::make_shared<const ContentDB>(fx.pack)) {
        game = std::make_unique<GameState>(fx.services, data);
        game->set_auto_save_enabled(false);
        game->set_save_path("");
        game->rng().set_state(17);
        game->new_game("female", "class_muhurcu");
        test_support::late_game_with_skills(*game);
        if (dress) {
            dress(*game);
            game->recalculate();
        }
    }
    test_support::GameFixture fx;
    std::shared_ptr<const ContentDB> data;
    std::unique_ptr<GameState> game;
};
