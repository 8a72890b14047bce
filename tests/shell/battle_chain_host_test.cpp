// The running game makes the leaf of the battle view chain, and ordinary enemies in its fight are
// recorded by the ordinary enemy layer as they are drawn.

#include "game_run.h"
#include "presentation/reed_archer_battle_view.h"

#include <gtest/gtest.h>

using namespace game_run;

TEST(BattleChainHost, TheHostsViewIsTheLeafOfTheChain) {
    Scratch data;
    GameRun run(data.str());
    create(run);
    run.frames(90);
    auto *view = dynamic_cast<ReedArcherBattleView *>(run.screen().battle_view());
    ASSERT_TRUE(view);
    for (int i = 0; i < 240 && view->ordinary_visual_witnesses().empty(); ++i)
        run.frames(1);
    EXPECT_FALSE(view->ordinary_visual_witnesses().empty());
}
