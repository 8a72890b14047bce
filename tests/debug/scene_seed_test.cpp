// The developer scenes' seeding on a new game: the entries go in as given, the hero is recalculated
// and the game saves them; a result that is not a valid save, an empty state and a failed save each
// refuse and leave the state exactly as it was.

#include "composition/scene_seed.h"

#include "game/game_state.h"
#include "support/game_fixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

using namespace test_support;

namespace {

// The whole state as text with its keys sorted, so two states compare equal by content, whatever
// order their entries went in.
std::string printed(const GameState &game) {
    return json::print_sorted(Value(game.state().view())).text;
}

TEST(SceneSeed, PutsTheEntriesInPlaceRecalculatesTheHeroAndSaves) {
    GameFixture f;
    auto game = f.make();
    ASSERT_TRUE(json::flag(game->new_game("female", "class_muhurcu"), "ok"));
    ASSERT_TRUE(game->stats());
    // Kept as a plain number before the seeding, because the stats are read again afterwards and
    // the two must be compared.
    const double health = game->stats()->health;
    // The entry starts from the game's own wallets, so the seeded table still holds the others and
    // differs in diamond alone.
    Dict wallets = json::rec(game->state(), "wallets");
    wallets["diamond"] = 5000;
    const debug_grants::Done done =
        scene_seed::apply(*game, Dict{{"level", 30}, {"wallets", wallets}, {"highest_stage", 60}});
    ASSERT_TRUE(done.ok) << done.message;
    EXPECT_EQ(json::whole(game->state(), "level"), 30);
    EXPECT_EQ(json::whole(json::rec(game->state(), "wallets"), "diamond"), 5000);
    ASSERT_TRUE(game->stats());
    EXPECT_GT(game->stats()->health, health) << "the hero is recalculated at the new level";
    // A second game from the same fixture reads the save back, which shows that the seeding
    // reached the file and not just the first game's memory.
    auto again = f.make();
    ASSERT_TRUE(json::flag(again->load_game(false), "ok"));
    EXPECT_EQ(json::whole(again->state(), "level"), 30);
    EXPECT_EQ(json::whole(again->state(), "highest_stage"), 60);
}

TEST(SceneSeed, RefusesWhatWouldNotSaveAndChangesNothing) {
    // One refusal: what is done to the game first, the entries to apply, and the message expected,
    // either whole or as the start of a longer one.
    struct Row {
        const char *what;
        std::function<void(GameFixture &, GameState &)> before;
        Dict entries;
        std::string message;
        bool reason; // the message goes on with the save check's reason
    };
    const Row rows[] = {
        {"a wallet below zero", [](GameFixture &, GameState &) {}, Dict{{"wallets", Dict{{"diamond", -1}}}},
         "The scene's state is not a valid save: ", true},
        {"a level that is no number", [](GameFixture &, GameState &) {}, Dict{{"level", "high"}},
         "The scene's state is not a valid save: ", true},
        {"no game", [](GameFixture &, GameState &g) { g.state().edit().clear(); }, Dict{{"level", 30}},
         "No game is loaded.", false},
        {"a failed save",
         [](GameFixture &f, GameState &) {
             // The save goes through a temporary file, so the fault is set on that name. It is
             // armed after the new game is made, which therefore still succeeds.
             f.faulty.fail_on(FaultyFileSystem::Op::Write, std::string(GameState::SAVE_FILE_NAME) + ".tmp");
         },
         Dict{{"level", 30}}, debug_grants::NOT_SAVED, false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        // A new fixture for each row, so a fault or a cleared state does not carry over into the
        // next.
        GameFixture f;
        auto game = f.make();
        ASSERT_TRUE(json::flag(game->new_game("female", "class_muhurcu"), "ok"));
        row.before(f, *game);
        // Taken after the row's own preparation: for the cleared game the empty state is the one
        // that must survive.
        const std::string before = printed(*game);
        const debug_grants::Done done = scene_seed::apply(*game, row.entries);
        EXPECT_FALSE(done.ok);
        if (row.reason) {
            EXPECT_TRUE(done.message.starts_with(row.message)) << done.message;
            // Strictly longer than the fixed start, so a message that ends after the colon fails.
            EXPECT_GT(done.message.size(), row.message.size()) << "the check's reason is named";
        } else {
            EXPECT_EQ(done.message, row.message);
        }
        EXPECT_EQ(printed(*game), before);
    }
}

} // namespace
