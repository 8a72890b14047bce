// The game state's feature operations with rules of their own: the hero's body and garb, the retired
// class paths and talent checks, the growth points summary and the operations whose features have
// not arrived.
#include "economy_fixture.h"

#include "combat/ice_binding_plan.h"
#include "equipment/soul_weapons.h"
#include "game/game_economy.h"
#include "shop/quest_summon.h"
#include "support/analytics_recorder.h"
#include "support/economy_probe.h"

#include <gtest/gtest.h>

#include <functional>

using namespace economy_test;

namespace {

// A write fault armed on this path makes the save inside an operation fail, which is how the
// failed-save tests here force a rollback.
const std::string OPERATIONS_TMP = std::string(GameState::SAVE_FILE_NAME) + ".tmp";

// Replaces the whole profile instead of merging into it, so keys such as worn_garb or
// local_profile_id are gone afterwards.
void set_avatar(GameState &game, const char *avatar) {
    game.state()["player_profile"] = Dict{{"avatar_id", avatar}};
}

// Each row runs on its own game, which starts as female with 6000 diamonds and avatar_ira. A paid
// change costs 5000, so a success leaves 6000 - 5000 = 1000, while a refusal or a repeat of the
// current body leaves the balance alone.
TEST(SetGender, PaysOnceSavedAndSwitchesOnlyTheDefaultAvatar) {
    EconomyGame g;
    struct Row {
        const char *what;
        std::function<void(GameState &)> set;
        const char *id;
        bool ok;
        const char *message;
        int64_t diamonds_after;
        const char *avatar_after;
    };
    // 4999 is one diamond below the price, so that row pins the lower edge. The last two rows
    // differ in the avatar alone: avatar_ira is swapped for avatar_arel, but avatar_seal survives
    // the same purchase.
    const Row rows[] = {
        {"the current body is free", nullptr, "female", true, "", 6000, "avatar_ira"},
        {"not a body", nullptr, "other", false, "Invalid selection.", 6000, "avatar_ira"},
        {"too few diamonds", [](GameState &s) { s.state()["wallets"].as_object()["diamond"] = 4999; }, "male",
         false, "Not enough diamonds", 4999, "avatar_ira"},
        {"the default avatar follows", nullptr, "male", true, "Arel awakens.", 1000, "avatar_arel"},
        {"a chosen avatar stays", [](GameState &s) { set_avatar(s, "avatar_seal"); }, "male", true,
         "Arel awakens.", 1000, "avatar_seal"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        auto game = g.make();
        test_support::AnalyticsRecorder analytics(*game);
        json::rec_mut(game->state(), "wallets")["diamond"] = 6000;
        set_avatar(*game, "avatar_ira");
        // Runs after the shared defaults, so a row can override them, as the 4999 wallet and the
        // chosen avatar do.
        if (row.set)
            row.set(*game);
        Dict r = game->set_gender(row.id);
        EXPECT_EQ(json::flag(r, "ok"), row.ok);
        EXPECT_EQ(json::text(r, "message"), row.message);
        EXPECT_EQ(json::whole(json::rec(game->state(), "wallets"), "diamond"), row.diamonds_after);
        EXPECT_EQ(json::text(json::rec(game->state(), "player_profile"), "avatar_id"), row.avatar_after);
        // Success alone does not mean a change: choosing "female" again returns ok without a
        // charge, so that row must expect the old body and no event.
        const bool changed = row.ok && std::string(row.id) != "female";
        EXPECT_EQ(json::text(game->state(), "gender"), changed ? row.id : "female");
        // The body is stored both at the top level and in character_identity, and the two must
        // stay equal after a success as well as a refusal.
        EXPECT_EQ(json::text(json::rec(game->state(), "character_identity"), "gender"),
                  changed ? row.id : "female");
        // Comparing the full list also catches a doubled spend event or a stray one on a refusal.
        EXPECT_EQ(analytics.events,
                  changed ? std::vector<std::string>{"spend body_change 5000"} : std::vector<std::string>{});
    }
    // A game made straight from the fixture has no character yet, unlike one from g.make(), so the
    // call must stop before it looks at price or body.
    auto none = g.f->make(g.data);
    EXPECT_EQ(json::text(none->set_gender("male"), "message"), "Create a character first.");
}

// The purchase touches the wallet, two gender fields and the avatar, so the test compares the
// whole state with a copy instead of checking fields one by one.
TEST(SetGender, AFailedSaveKeepsDiamondsBodyAndAvatar) {
    EconomyGame g;
    auto game = g.make();
    test_support::AnalyticsRecorder analytics(*game);
    json::rec_mut(game->state(), "wallets")["diamond"] = 6000;
    set_avatar(*game, "avatar_ira");
    const Dict before = game->state();
    // Armed after the game is set up, so the fault meets the save made by set_gender and not an
    // earlier one.
    g.f->faulty.fail_on(FaultyFileSystem::Op::Write, OPERATIONS_TMP);
    Dict r = game->set_gender("male");
    EXPECT_FALSE(json::flag(r, "ok"));
    EXPECT_FALSE(json::text(r, "message").empty());
    EXPECT_EQ(game->state(), before);
    // The spend event must wait for a successful save; otherwise analytics would report diamonds
    // that the player still has.
    EXPECT_TRUE(analytics.events.empty());
}

TEST(SetWornGarb, RankZeroTakesItOffAndAFailedSaveKeepsTheProfile) {
    EconomyGame g;
    auto game = g.make();
    EXPECT_EQ(json::text(game->set_worn_garb(2), "message"), "Earn this garb with a promotion first.");
    // Written directly into the state to get past the promotion check that has just refused rank
    // 2.
    game->state()["player_profile"] = Dict{{"avatar_id", "avatar_seal"}, {"worn_garb", 2}};
    Dict r = game->set_worn_garb(0);
    EXPECT_TRUE(json::flag(r, "ok"));
    EXPECT_EQ(json::text(r, "message"), "");
    const Dict &profile = json::rec(game->state(), "player_profile");
    // Taking the garb off removes the key instead of storing 0, and the neighbouring avatar_id
    // must survive that edit.
    EXPECT_FALSE(profile.contains("worn_garb"));
    EXPECT_EQ(json::text(profile, "avatar_id"), "avatar_seal");
    // The profile was written without an id, so this shows that the operation also fills in a
    // missing local_profile_id, 32 characters long.
    EXPECT_EQ(json::text(profile, "local_profile_id").size(), 32u);

    // With no profile at all, a leftover empty or half-filled one after the failed save would
    // break the equality below.
    json::erase_stable(game->state(), "player_profile");
    const Dict before = game->state();
    g.f->faulty.fail_on(FaultyFileSystem::Op::Write, OPERATIONS_TMP);
    EXPECT_FALSE(json::flag(game->set_worn_garb(0), "ok"));
    EXPECT_EQ(game->state(), before);
}

// Classes and nodes of one family, with a starting class of another.
EconomyGame paths_game() {
    // The callback edits the catalogue documents for the game's data. It appends to the existing
    // classes but replaces the node list, so the talent tests depend on these six nodes alone.
    return EconomyGame(false, [](fixture::Root &root) {
        List &classes = root.doc("data/classes.json")["classes"].as_array();
        // A null parent or an empty unlock leaves its key out of the class, so a starting class
        // carries neither.
        auto cls = [](const char *id, int tier, const char *parent, const char *root_id, Dict unlock = {}) {
            Dict c{{"id", id}, {"prototype", true}, {"tier", tier}, {"root_class_id", root_id}};
            if (parent)
                c["parent_class_id"] = parent;
            if (!unlock.empty())
                c["unlock"] = std::move(unlock);
            return c;
        };
        Dict ashen = cls("class_ashen", 0, nullptr, "class_ashen");
        ashen["signature_skill_id"] = "skill_a";
        classes.emplace_back(std::move(ashen));
        classes.emplace_back(cls("class_next", 1, "class_muhurcu", "class_muhurcu",
                                 Dict{{"level", 5}, {"stage_id", "stage_01_03"}}));
        // The parent matches the player's class_muhurcu but the root is class_ashen. That lets the
        // class pass the parent check and fail at the root check, which no other row reaches.
        classes.emplace_back(cls("class_stray", 1, "class_muhurcu", "class_ashen"));
        // Entries in extra overwrite the defaults, which is how n_pre swaps the empty prerequisite
        // list for n_level.
        auto node = [](const char *id, const char *cls_id, Dict extra = {}) {
            Dict n{{"id", id},      {"prototype", true},           {"class_id", cls_id},
                   {"rank_max", 2}, {"requires_node_ids", List{}}, {"point_cost_per_rank", 1}};
            for (const auto &kv : extra)
                n[kv.key()] = kv.value();
            return n;
        };
        // n_stage and n_auto share the same stage gate and differ in auto_grant, so the tests can
        // tell a talent that must be bought from one that is granted.
        root.doc("data/skill_tree_nodes.json")["nodes"] = List{
            node("n_root", "class_muhurcu"),
            node("n_level", "class_muhurcu", Dict{{"requires_level", 5}}),
            node("n_stage", "class_muhurcu", Dict{{"requires_stage_id", "stage_01_04"}}),
            node("n_pre", "class_muhurcu", Dict{{"requires_node_ids", List{"n_level"}}}),
            node("n_other", "class_ashen"),
            node("n_auto", "class_muhurcu", Dict{{"requires_stage_id", "stage_01_04"}, {"auto_grant", true}}),
        };
    });
}

// Eligibility reports the first failed check. The rows follow that order, each passing the earlier
// checks and stopping at the next, until the last row passes them all.
TEST(ClassPaths, EligibilityIsCheckedInOrder) {
    EconomyGame g = paths_game();
    // A mistake in the hand-built classes or nodes would otherwise show up as a confusing
    // eligibility failure further on.
    ASSERT_TRUE(g.data->errors.empty()) << g.data->errors.front();
    struct Row {
        const char *id;
        std::function<void(GameState &)> set;
        bool available;
        const char *reason;
    };
    // Level 5 and stage 3 sit exactly on the unlock of class_next. Points in the family are 2 +
    // (points - 2), so ready(2) gives 2 and falls short, while ready(3) gives 3 and passes. The 5
    // ranks in n_other belong to another family and must not count.
    const auto ready = [](int64_t points) {
        return [points](GameState &s) {
            s.state()["level"] = 5;
            s.state()["highest_stage"] = 3;
            s.state()["tree_ranks"] = Dict{{"n_root", 2}, {"n_level", points - 2}, {"n_other", 5}};
        };
    };
    const Row rows[] = {
        {"class_nobody", nullptr, false, "Mantle not found."},
        {"class_muhurcu", nullptr, false, "Your current path."},
        {"class_ashen", nullptr, false, "Your starting family was chosen at awakening."},
        {"class_warden", nullptr, false, "Continue from the preceding path in your chosen family."},
        {"class_next", nullptr, false, "Requires level 5 and stage 3."},
        {"class_stray", nullptr, false, "Switch to this evolution's starting mantle first."},
        {"class_next", ready(2), false, "Spend 3 points in the starting mantle tree."},
        {"class_next", ready(3), true, ""},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.id);
        auto game = g.make();
        if (row.set)
            row.set(*game);
        // The probe calls the rule directly, because the public choose_class and evolve answer
        // with the retirement message and hide the reason.
        const Dict e = EconomyProbe(*game).class_eligibility(row.id);
        EXPECT_EQ(json::flag(e, "available"), row.available);
        EXPECT_EQ(json::text(e, "reason"), row.reason);
    }
    auto game = g.make();
    const List classes = game->available_classes();
    // Classes that cannot be chosen stay in the list with their reason, so its size must equal the
    // catalogue's.
    EXPECT_EQ(classes.size(), g.data->classes.size());
    for (const Value &c : classes)
        EXPECT_TRUE(c.as_object().contains("available") && c.as_object().contains("reason"));
    // On this new game class_next fails its level and stage gate, yet the answer is the retirement
    // message and not that reason.
    EXPECT_EQ(json::text(game->choose_class("class_next"), "message"), "Profession paths have been retired.");
    EXPECT_EQ(json::text(game->evolve("class_next"), "message"), "Profession paths have been retired.");
    EXPECT_EQ(json::text(EconomyProbe(*g.f->make(g.data)).class_eligibility("class_next"), "reason"),
              "Create a character first.");
}

// As with classes, the first failed check supplies the message. A new game is at level 1 with no
// points, so rows that name another reason also show that the point check comes after it.
TEST(Talents, NodeAvailabilityIsCheckedInOrderAndAutoGrantsWait) {
    EconomyGame g = paths_game();
    struct Row {
        const char *id;
        std::function<void(GameState &)> set;
        const char *message;
    };
    const Row rows[] = {
        {"n_missing", nullptr, "Talent not found."},
        {"n_other", nullptr, "This talent belongs to another mantle path."},
        {"n_root",
         [](GameState &s) {
             // Two ranks reach this node's rank_max of 2. There are no spare points either, so
             // completion must be tested before points.
             s.state()["tree_ranks"] = Dict{{"n_root", 2}};
         },
         "This talent is complete."},
        {"n_level", nullptr, "Requires level 5."},
        {"n_stage", nullptr, "Requires stage 4."},
        {"n_pre", nullptr, "Unlock the prerequisite talent first."},
        {"n_root", nullptr, "Gain a level to earn another talent point."},
        {"n_root", [](GameState &s) { s.state()["level"] = 2; }, ""},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.id);
        auto game = g.make();
        if (row.set)
            row.set(*game);
        const Dict r = game->node_available(row.id);
        // An empty message stands for success, so the table needs no separate ok column.
        EXPECT_EQ(json::flag(r, "ok"), std::string(row.message).empty());
        EXPECT_EQ(json::text(r, "message"), row.message);
    }

    auto game = g.make();
    EXPECT_EQ(game->unspent_points(), 0);
    // Each level after the first gives one point, so level 10 with nothing spent gives 9.
    game->state()["level"] = 10;
    EXPECT_EQ(game->unspent_points(), 9);
    EXPECT_TRUE(EconomyProbe(*game).active_nodes().empty());
    // Level 10 with 9 free points is not enough for n_auto, because its gate is stage 4, which has
    // not been reached.
    game->economy().auto_grant_nodes();
    EXPECT_FALSE(json::rec(game->state(), "tree_ranks").contains("n_auto"));
    game->state()["highest_stage"] = 4;
    game->economy().auto_grant_nodes();
    EXPECT_EQ(json::whole(json::rec(game->state(), "tree_ranks"), "n_auto"), 1);
    // n_root has no gate left and points are available, but without auto_grant it must wait for
    // the player to buy it.
    EXPECT_FALSE(json::rec(game->state(), "tree_ranks").contains("n_root"));
}

TEST(Talents, FrostBindWaitsForTheFirstRegionsFinalBoss) {
    test_support::GameFixture f;
    auto game = f.make();
    ASSERT_TRUE(json::flag(game->new_game("female", "class_koz"), "ok"));
    // Level 2 provides one point, so the refusal below comes from the boss gate and not from a
    // lack of points.
    game->state()["level"] = 2;
    EXPECT_EQ(json::text(game->node_available("class_koz_node_7"), "message"),
              "Clear the first region's final boss to learn Frost Bind.");
    // The boss's stage number is taken from the catalogue, so the test follows a change in the
    // stage list. An empty result would leave no number to record, hence the assertion.
    const Dict boundary = ice_binding_plan::earned_boundary(game->data()->stages);
    ASSERT_FALSE(boundary.empty());
    game->state()["first_clears"] = List{json::whole(boundary, "terminal_number")};
    EXPECT_TRUE(json::flag(game->node_available("class_koz_node_7"), "ok"));
    // The gate is now cleared and the point is still free, so the refusal can come from the class
    // alone.
    game->state()["class_id"] = "class_muhurcu";
    EXPECT_EQ(json::text(game->node_available("class_koz_node_7"), "message"),
              "This talent belongs to another mantle path.");
}

// The game forwards the rune operations to their rules, which refuse while runes are locked.
TEST(FeatureOperations, RuneOperationsRefuseWhileRunesAreLockedAndChangeNothing) {
    EconomyGame g;
    auto game = g.make();
    const Dict before = game->state();
    // The ids need not name real runes, because the lock is expected to refuse before they are
    // looked up.
    const std::vector<std::function<Dict(GameState &)>> calls = {
        [](GameState &s) { return s.rune_temper("rune_a"); },
        [](GameState &s) { return s.rune_combine("rune_a"); },
        [](GameState &s) { return s.rune_summon(1, "free"); },
        [](GameState &s) { return s.rune_shatter("rune_a"); },
        [](GameState &s) { return s.rune_transmute("rune_a", "rune_b"); },
        [](GameState &s) { return s.rune_reforge(); },
        [](GameState &s) { return s.rune_resonate("word"); },
    };
    for (size_t i = 0; i < calls.size(); ++i) {
        SCOPED_TRACE(i);
        Dict r = calls[i](*game);
        EXPECT_FALSE(json::flag(r, "ok"));
        EXPECT_EQ(json::text(r, "message"), "Runes awaken at the Rank 2 promotion.");
    }
    // One comparison after the loop is enough: a change made by any of the calls would still be in
    // the state here.
    EXPECT_EQ(game->state(), before);
}

TEST(FeatureOperations, GrowthPointsSummaryCountsLevelsAndTheRefund) {
    EconomyGame g;
    auto game = g.make();
    // Level 4 is three levels gained. The budget of 10 fits three points for each, 9, plus the
    // tree_refund of 1, and the 2 spent on str leave 8 available.
    game->state()["level"] = 4;
    game->state()["growth_points"] = Dict{{"spent", Dict{{"str", 2}}}, {"tree_refund", 1}, {"revision", 0}};
    const Dict summary = game->growth_points_summary();
    EXPECT_EQ(json::whole(summary, "budget"), 10);
    EXPECT_EQ(json::whole(summary, "available"), 8);
    EXPECT_EQ(json::rec(summary, "spent"), (Dict{{"str", 2}}));
}

} // namespace

TEST(FeatureOperations, TheFirstSoulTaskIsReadyOnceASoulWeaponIsOwnedAndPaysOnce) {
    EconomyGame g;
    auto game = g.make();
    // Returns a copy of the row as it is at the time of the call, so the row must be fetched again
    // after a change to the state.
    const auto soul_row = [&] {
        for (const Value &r : game->quest_reward_rows())
            if (json::text(r.as_object(), "id") == "tutorial_first_soul")
                return r.as_object();
        ADD_FAILURE() << "no first Soul weapon task";
        return Dict{};
    };
    const int64_t reward = game->part<QuestSummon>().content().first_soul_reward;
    ASSERT_GT(reward, 0);
    const auto said = [](const Dict &r) { return json::text(r, "message"); };
    Dict row = soul_row();
    EXPECT_EQ(json::text(row, "id"), "tutorial_first_soul");
    EXPECT_EQ(json::text(row, "title"), "Craft your first Soul weapon");
    EXPECT_EQ(json::whole(row, "route"), 1);
    EXPECT_EQ(json::whole(row, "count"), 0);
    EXPECT_FALSE(json::flag(row, "ready"));
    EXPECT_EQ(said(game->claim_quest_reward("tutorial_first_soul", 0)), QuestSummon::UNAVAILABLE);
    // An id that names no task gets the same refusal as a task that is not ready.
    EXPECT_EQ(said(game->claim_quest_reward("quest", 0)), QuestSummon::UNAVAILABLE);

    const std::vector<std::string> &recipes = game->part<SoulWeapons>().order();
    ASSERT_GE(recipes.size(), 2u);
    // Two weapons are owned but the count stays at 1, because progress is capped at the task's
    // goal.
    game->state().rec_mut("soul_weapons")["owned"] = Dict{{recipes[0], 1}, {recipes[1], 1}};
    row = soul_row();
    EXPECT_EQ(json::whole(row, "count"), 1);
    EXPECT_TRUE(json::flag(row, "ready"));
    // Adding the reward here would give CURRENCY_CAP + 1, one over the limit. The claim must be
    // refused whole, not paid in part.
    game->state().rec_mut("wallets")["diamond"] = GameState::CURRENCY_CAP - reward + 1;
    EXPECT_EQ(said(game->claim_quest_reward("tutorial_first_soul", 0)), QuestSummon::WALLET_FULL);
    game->state().rec_mut("wallets")["diamond"] = 5;
    // The task is still at revision 0, so a claim carrying 3 counts as out of date. The wallet was
    // lowered first so that it cannot be the cause.
    EXPECT_EQ(said(game->claim_quest_reward("tutorial_first_soul", 3)), QuestSummon::CHANGED);
    // Revision 0 is still accepted, which shows that the refused claims did not advance it.
    const Dict paid = game->claim_quest_reward("tutorial_first_soul", 0);
    EXPECT_TRUE(json::flag(paid, "ok"));
    EXPECT_EQ(said(paid), "Task claimed: +" + std::to_string(reward) + " Diamonds.");
    EXPECT_EQ(json::whole(json::rec(game->state(), "wallets"), "diamond"), 5 + reward);
    row = soul_row();
    EXPECT_TRUE(json::flag(row, "claimed"));
    EXPECT_FALSE(json::flag(row, "ready"));
    EXPECT_EQ(json::whole(row, "revision"), 1);
    // Uses the row's current revision, so the refusal comes from the task being claimed and not
    // from an outdated number.
    EXPECT_EQ(said(game->claim_quest_reward("tutorial_first_soul", 1)), QuestSummon::UNAVAILABLE);
}
