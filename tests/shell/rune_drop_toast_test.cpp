// A field kill that drops a rune, in the running game on the shipped content: the fight's own kill
// pays it into the bag and the player sees "+X rune" on the toast.

#include "base/format.h"
#include "base/rng.h"
#include "engine/widgets.h"
#include "game/game_state.h"
#include "game_run.h"
#include "relics/runes.h"
#include "shell/main_screen.h"

#include <gtest/gtest.h>

#include <string>

using namespace game_run;

namespace {

// A drop stream whose next field roll at `stage` hits.
std::string hitting_stream(const GameState &game, int64_t stage) {
    const runes::Drops::Field &f = runes::doc(game).drops.field;
    const double chance = std::min(f.chance_cap, f.chance_base + f.chance_per_stage * double(stage));
    for (uint64_t seed = 1;; ++seed)
        if (Rng(seed).randf() < chance)
            return Rng(seed).state_text();
}

} // namespace

TEST(RuneDropToast, AFieldKillThatDropsIsToasted) {
    Scratch data;
    GameRun run(data.str());
    create(run);
    GameState &game = run.game();
    game.state()["promotion"] = Dict{{"rank", runes::opening_rank(game.data().get())}, {"revision", 0}};
    Dict record = runes::empty();
    const int64_t stage = game.combat().stage;
    json::rec_mut(record, "drops")["rng_state"] = hitting_stream(game, stage);
    game.state()[runes::KEY] = record;
    Label *toast = run.find<Label>("NotificationRow");
    ASSERT_TRUE(toast);
    toast->tooltip.clear();
    // The first counted kill rolls on that stream and drops.
    for (int frame = 0; frame < 60 * 120 && json::rec(json::rec(game.state(), runes::KEY), "bag").empty();
         ++frame)
        run.frames(1);
    const Dict &bag = json::rec(json::rec(game.state(), runes::KEY), "bag");
    ASSERT_EQ(bag.size(), 1u) << "no kill dropped a rune";
    const runes::Rune *rune = runes::doc(game).rune(bag.begin()->key());
    ASSERT_TRUE(rune);
    EXPECT_EQ(toast->tooltip, fill("+%s rune", {rune->name}));
}
