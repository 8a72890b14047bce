// The local profile through the game state: its refusals, the saved name and a failed save.
#include "cloud/social_words.h"
#include "game/name_choice.h"
#include "game/player_profile.h"
#include "save/game_saver.h"
#include "support/game_fixture.h"

#include <gtest/gtest.h>

using test_support::GameFixture;

// "Mira" and avatar_ira count as good on their own here, so each refusal can be traced to the one
// thing its row spoils.
TEST(UpdatePlayerProfile, RefusesWhatTheProfileMayNotHold) {
    GameFixture f;
    auto game = f.make();
    // Both arguments would be accepted later, so the answer can only come from the missing
    // character.
    EXPECT_EQ(json::text(game->update_player_profile("Mira", "avatar_ira"), "message"),
              "Create a character first.");
    ASSERT_TRUE(json::flag(game->new_game("female", "class_muhurcu"), "ok"));
    struct Case {
        std::string name, avatar, message;
    };
    // "a!b" has three characters and so passes the length rule, which leaves the "!" to be
    // refused. The row built from PROFANITY must stay within 16 permitted characters once "Ember"
    // is put in front, or another message would answer first.
    const Case cases[] = {
        {"ab", "avatar_ira", "Use 3–16 letters, numbers or underscores."},
        {"a!b", "avatar_ira", "Use English or Turkish letters, numbers or underscores."},
        {"Mira", "avatar_nobody", "Choose an available avatar."},
        {"Mira", "", "Choose an available avatar."},
        {"Ember" + std::string(social_words::PROFANITY[0]), "avatar_ira", "Name not allowed"},
        // A word of the packaged list, which the game read at start-up.
        {"Knobhead_9", "avatar_ira", "Name not allowed"},
    };
    const Dict before = game->state();
    // Read after new_game, so that whatever starting a character reported is not counted against
    // the refusals.
    const int changed = f.rec.changed;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name + " / " + c.avatar);
        Dict r = game->update_player_profile(c.name, c.avatar);
        EXPECT_FALSE(json::flag(r, "ok"));
        EXPECT_EQ(json::text(r, "message"), c.message);
    }
    EXPECT_EQ(game->state(), before);
    EXPECT_EQ(f.rec.changed, changed);
}

TEST(UpdatePlayerProfile, SavesTheTrimmedNameAndAvatar) {
    GameFixture f;
    auto game = f.make();
    ASSERT_TRUE(json::flag(game->new_game("male", "class_muhurcu"), "ok"));
    // The generation is compared after the update: exactly one higher means one save, neither none
    // nor a second one.
    const int64_t generation = game->saver().generation();
    const int changed = f.rec.changed;
    Dict r = game->update_player_profile("  Vey_Ashen ", "avatar_seal");
    EXPECT_TRUE(json::flag(r, "ok"));
    EXPECT_EQ(json::text(r, "message"), "Profile saved locally. This name is not globally reserved.");
    const Dict &p = game->state().at("player_profile").get_object();
    EXPECT_EQ(json::text(p, "nickname"), "Vey_Ashen");
    EXPECT_EQ(json::text(p, "avatar_id"), "avatar_seal");
    EXPECT_EQ(json::text(p, "local_profile_id").size(), 32u);
    EXPECT_EQ(game->saver().generation(), generation + 1);
    EXPECT_EQ(f.rec.changed, changed + 1);
    // The saved file holds it: a fresh state loads the name.
    auto again = f.make();
    // Both games come from the same fixture, which is how the second one finds the file the first
    // one wrote.
    ASSERT_TRUE(json::flag(again->load_game(false), "ok"));
    EXPECT_EQ(json::text(again->state().at("player_profile").get_object(), "nickname"), "Vey_Ashen");
}

TEST(UpdatePlayerProfile, AFailedSaveRestoresTheState) {
    GameFixture f;
    auto game = f.make();
    ASSERT_TRUE(json::flag(game->new_game("female", "class_muhurcu"), "ok"));
    const Dict before = game->state();
    // Set only after new_game, so the snapshot above is of a state made while writing still
    // worked. The fault hits the temporary file, the save's name with ".tmp" added.
    f.faulty.fail_on(FaultyFileSystem::Op::Write, std::string(GameState::SAVE_FILE_NAME) + ".tmp");
    Dict r = game->update_player_profile("Vey_Ashen", "avatar_ira");
    EXPECT_FALSE(json::flag(r, "ok"));
    EXPECT_FALSE(json::text(r, "message").empty());
    EXPECT_EQ(game->state(), before);
}

// The rename the profile offers: free while no rename count is kept, the name taken with the avatar
// kept, and a refusal answered with its message and nothing changed.
TEST(NameChoice, ChoosesTheNameThroughTheProfileAndAnswersTheOutcome) {
    GameFixture f;
    auto game = f.make();
    ASSERT_TRUE(json::flag(game->new_game("female", "class_muhurcu"), "ok"));
    // The flag makes no difference while no rename is counted. After a counted one the price is
    // 10000 with false and 0 with true, as the next test shows.
    EXPECT_EQ(name_choice::next_cost(*game, true), 0);
    EXPECT_EQ(name_choice::next_cost(*game, false), 0);
    const std::string avatar = json::text(json::rec(game->state(), "player_profile"), "avatar_id");
    struct Case {
        std::string display;
        bool ok;
        std::string message, held;
    };
    // The rows share one game and must keep this order: the refused "ab" is expected to leave the
    // name that the first row set.
    const Case cases[] = {
        {"  Ashwalker ", true, "", "Ashwalker"},
        {"ab", false, "Use 3–16 letters, numbers or underscores.", "Ashwalker"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.display);
        // The callback writes to locals of this pass by reference, so it has to run before
        // choose_name returns. The count also catches a second answer.
        int answers = 0;
        Dict answer;
        name_choice::choose_name(*game, c.display, false, [&](const Dict &r) {
            ++answers;
            answer = r;
        });
        EXPECT_EQ(answers, 1);
        EXPECT_EQ(json::flag(answer, "ok"), c.ok);
        if (!c.ok)
            EXPECT_EQ(json::text(answer, "message"), c.message);
        const Dict &profile = json::rec(game->state(), "player_profile");
        EXPECT_EQ(json::text(profile, "nickname"), c.held);
        EXPECT_EQ(json::text(profile, "avatar_id"), avatar);
    }
}

// Without a cloud sync node the save alone keeps the name: the first change is free, later ones cost
// diamonds, and a rename the wallet cannot pay changes nothing.
TEST(NameChoice, WithoutANodeLaterRenamesArePaidAndCounted) {
    GameFixture f;
    auto game = f.make();
    ASSERT_TRUE(json::flag(game->new_game("female", "class_muhurcu"), "ok"));
    // Enough for one rename at 10000, with 5000 left over that cannot pay for another.
    game->state()["wallets"].get_object()["diamond"] = 15000;
    const auto choose = [&](std::string_view name) {
        Dict answer;
        name_choice::choose_name(*game, name, false, [&](const Dict &r) { answer = r; });
        return answer;
    };
    // The lambda returns a copy of the record as it is at the call, so every check after a rename
    // reads current values.
    const auto profile = [&] { return json::rec(game->state(), "player_profile"); };
    const auto diamonds = [&] { return json::whole(json::rec(game->state(), "wallets"), "diamond"); };
    ASSERT_TRUE(json::flag(choose("Ashwalker"), "ok"));
    EXPECT_EQ(json::whole(profile(), "name_changes"), 1);
    EXPECT_EQ(diamonds(), 15000);
    EXPECT_EQ(name_choice::next_cost(*game, false), 10000);
    EXPECT_EQ(name_choice::next_cost(*game, true), 0);
    ASSERT_TRUE(json::flag(choose("Emberfall"), "ok"));
    EXPECT_EQ(json::whole(profile(), "name_changes"), 2);
    EXPECT_EQ(diamonds(), 5000);
    // The count stands at 2 and the wallet at 5000. Name and wallet are both read again below,
    // because a refusal must neither rename nor charge.
    const Dict refused = choose("Cinderhold");
    EXPECT_FALSE(json::flag(refused, "ok"));
    EXPECT_EQ(json::text(refused, "message"), "Not enough diamonds");
    EXPECT_EQ(json::text(profile(), "nickname"), "Emberfall");
    EXPECT_EQ(diamonds(), 5000);
}
