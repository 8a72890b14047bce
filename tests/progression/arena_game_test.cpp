// The arena calls in the game's terms: the look read off the saved hero, which presets count as
// filled, the stored pair repaired against the game's presets, and a publish that sends the pair's
// fighters with that look.

#include "composition/arena_game.h"

#include "cloud/cloud_sync.h"
#include "cloud/competitive_fixture.h"
#include "presets/arena_snapshot.h"
#include "presets/battle_presets.h"
#include "support/game_fixture.h"

#include <gtest/gtest.h>

using namespace competitive_test;
using test_support::GameFixture;

namespace {

// A new female hero with no presets saved and no weapon equipped; the tests then write straight
// into its saved state.
struct ArenaHero {
    GameFixture f;
    std::unique_ptr<GameState> game;
    ArenaHero() {
        game = f.make();
        game->set_async_transaction_saves(false);
        game->new_game("female", "class_muhurcu");
    }
    // Preset `i` holds `preset`; `active` makes it the active one.
    void store_preset(int64_t i, Dict preset, bool active = false) {
        // Builds on the presets already stored, so several calls add up; the empty form is used
        // only the first time.
        Dict sub = game->state().contains(battle_presets::KEY) ? Dict(battle_presets::view(game->state()))
                                                               : battle_presets::empty();
        // The index is not checked here, so `i` must be a slot that exists in the list.
        json::list_mut(sub, "presets")[size_t(i)] = std::move(preset);
        if (active)
            sub["active"] = i;
        game->state()[battle_presets::KEY] = std::move(sub);
    }
};

// Both lists are empty, yet this counts as a filled preset: what matters is that the slot holds a
// loadout, not that the loadout has anything in it.
const Dict A_PRESET{{"skills", List{}}, {"spirits", List{}}};

} // namespace

TEST(ArenaGame, TheLookFollowsTheSavedHeroAndItsWeapon) {
    ArenaHero h;
    Dict look = arena_game::look_of(*h.game);
    EXPECT_EQ(json::text(look, "gender"), "female");
    // The default of -1 differs from the expected 0, so the check also fails if the key is
    // missing. The "?" below does the same for the weapon.
    EXPECT_EQ(json::whole(look, "garb", -1), 0) << "no garb worn on a new hero";
    EXPECT_EQ(json::text(look, "weapon", "?"), "") << "no weapon equipped";

    h.game->state()["gender"] = "male";
    // Works on a copy and stores it back whole, which leaves the rest of the collection as it was.
    Dict collection = json::rec(h.game->state(), "equipment_collection");
    json::rec_mut(collection, "equipped")["weapon"] = "w_rare_1";
    h.game->state()["equipment_collection"] = std::move(collection);
    look = arena_game::look_of(*h.game);
    EXPECT_EQ(json::text(look, "gender"), "male");
    EXPECT_EQ(json::text(look, "weapon"), "w_rare_1");
    // Anything but "male" draws the female body.
    h.game->state()["gender"] = "unknown";
    EXPECT_EQ(json::text(arena_game::look_of(*h.game), "gender"), "female");
}

TEST(ArenaGame, OnlyAPresetThatHoldsALoadoutCountsAsFilled) {
    ArenaHero h;
    EXPECT_FALSE(arena_game::preset_filled(*h.game, 0)) << "no presets saved yet";
    h.store_preset(1, A_PRESET);
    // Covers both ends of the range: -1 is no slot, 4 is an empty slot, and COUNT is the first
    // index past the last one.
    struct Case {
        int64_t index;
        bool filled;
    } cases[] = {{-1, false}, {0, false}, {1, true}, {4, false}, {battle_presets::COUNT, false}, {99, false}};
    for (const Case &c : cases)
        EXPECT_EQ(arena_game::preset_filled(*h.game, c.index), c.filled) << c.index;
}

TEST(ArenaGame, TheStoredPairIsRepairedAgainstTheGamesPresetsAndPublishedWithTheLook) {
    Server s;
    s.named("p1");
    Player p(s);
    ASSERT_TRUE(p.social().signed_in());
    ArenaHero h;
    // Preset 1 is both the active one and the only one filled, so it is where every repair in this
    // test ends up.
    h.store_preset(1, A_PRESET, true);

    // Nothing stored: the active preset, as it is filled, on both sides.
    EXPECT_EQ(arena_game::presets(&p.social(), *h.game), (std::array<int64_t, 2>{1, 1}));
    // Here -1 means the current loadout and is kept as it is, while 3 names an empty slot and has
    // to be replaced.
    arena_client::set_presets(&p.social(), -1, 3);
    EXPECT_EQ(arena_game::presets(&p.social(), *h.game), (std::array<int64_t, 2>{-1, 1}))
        << "an empty preset falls back to the active one";
    // Without a social client no stored pair can be read, so the answer is the same as when
    // nothing was stored.
    EXPECT_EQ(arena_game::presets(nullptr, *h.game), (std::array<int64_t, 2>{1, 1}));

    const Dict published = p.answer([&](auto done) { arena_game::publish(&p.social(), *h.game, done); });
    ASSERT_TRUE(json::flag(published, "ok")) << json::text(published, "error_code");
    const std::vector<Dict> sent = p.mock->calls("arenaPublish");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(json::rec(sent[0], "look"), arena_game::look_of(*h.game));
    // Compares with the repaired pair of -1 and 1, not the stored -1 and 3, so publishing must
    // repair before it builds the fighters.
    const arena_snapshot::Pair fighters = arena_snapshot::pair(*h.game, -1, 1);
    EXPECT_EQ(json::rec(sent[0], "atk"), arena_client::to_json(fighters.atk));
    EXPECT_EQ(json::rec(sent[0], "def"), arena_client::to_json(fighters.def));

    const Dict view = p.answer([&](auto done) { arena_game::refresh(&p.social(), *h.game, done); });
    ASSERT_TRUE(json::flag(view, "ok")) << json::text(view, "error_code");
    EXPECT_EQ(json::list(view, "offer").size(), 3u);
    // One call came from the publish above and one from the refresh.
    EXPECT_EQ(p.mock->calls("arenaPublish").size(), 2u) << "a refresh publishes first";
}
