#include "combat/acc_dodge_pct.h"

#include "game/game_state.h"
#include "support/game_fixture.h"

#include <gtest/gtest.h>

#include <memory>

using namespace test_support;

namespace {

// The main game and a trial sandbox each have a host with its own readouts: neither sees the other's
// game, and a game that is gone leaves only its own readouts empty.
TEST(AccDodgePct, EachHostReadsTheGameItBound) {
    GameFixture f;
    std::shared_ptr<const GameState> main_game = f.make();
    std::shared_ptr<const GameState> sandbox = f.make();
    acc_dodge_pct::Binding main_host, sandbox_host, idle_host;
    EXPECT_EQ(main_host.bound(), nullptr);

    main_host.bind(main_game);
    sandbox_host.bind(sandbox);
    EXPECT_EQ(main_host.bound(), main_game);
    EXPECT_EQ(sandbox_host.bound(), sandbox);
    EXPECT_EQ(idle_host.bound(), nullptr);

    sandbox.reset();
    EXPECT_EQ(sandbox_host.bound(), nullptr);
    EXPECT_EQ(main_host.bound(), main_game);

    main_host.bind({});
    EXPECT_EQ(main_host.bound(), nullptr);
}

} // namespace
