// Legacy gear through the game state: the forge, equip, claims, upgrades, salvage, the equip preview
// and training, each with its refusals and a failed save.
#include "economy_fixture.h"
#include "save/game_saver.h"
#include "support/economy_probe.h"
#include "support/game_probe.h"

#include "base/big_number.h"
#include "equipment/equipment_collection.h"
#include "equipment/stage_equipment_drops.h"
#include "game/game_economy.h"
#include "game/growth_rules.h"
#include "growth/growth_runtime.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using namespace economy_test;

namespace {

// Failing the write to this path makes an operation's save fail, so its rollback can be compared
// with a copy of the earlier state.
const std::string TMP = std::string(GameState::SAVE_FILE_NAME) + ".tmp";

// Puts a single forge table in place of the loot tables, so the weights given here alone decide
// which rarities can be rolled. They are captured by value, so the callback does not depend on the
// parameter's lifetime.
EconomyGame forge_game(Dict weights) {
    return EconomyGame(false, [weights](fixture::Root &root) {
        root.doc("data/loot.json")["tables"] = Dict{{"forge_proto", weights}};
    });
}

// Sets both balances outright instead of adding to them, so a test can place the wallet exactly on
// a price or just below it.
void fund(GameState &game, double gold, int64_t iron) {
    game.state()["gold"] = gold;
    game.state()["ash_iron"] = iron;
}

// Gives the uid of the item in the slot, not its catalogue id.
std::string worn(const GameState &game, const char *slot) {
    return json::text(json::rec(game.state(), "equipped"), slot);
}

TEST(Forge, RefusesUntilItCanPayThenTakesExactlyThePrice) {
    EconomyGame g = forge_game(Dict{{"rare", 1.0}});
    auto game = g.make();
    struct Row {
        const char *what;
        std::function<void(GameState &)> set;
        const char *message;
    };
    // The price is 15 Gold and 3 Ash Iron. The first two rows fall short in one currency each and
    // share a message; the third can pay in full, so the timer is the reason for its refusal.
    const Row rows[] = {
        {"short of gold", [](GameState &s) { fund(s, 14.9, 3); }, "Requires 15 Gold and 3 Ash Iron."},
        {"short of iron", [](GameState &s) { fund(s, 15, 2); }, "Requires 15 Gold and 3 Ash Iron."},
        {"cooling down",
         [](GameState &s) {
             fund(s, 15, 3);
             s.state()["forge_timer"] = 0.5;
         },
         "The forge is preparing."},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        auto probe = g.make();
        row.set(*probe);
        const Dict before = probe->state();
        // The generator is compared as well as the state, because a refusal that used up a roll
        // would silently change the next item.
        const uint64_t rng = probe->rng().state();
        EXPECT_EQ(json::text(probe->forge(), "message"), row.message);
        EXPECT_EQ(probe->state(), before);
        EXPECT_EQ(probe->rng().state(), rng);
    }

    // Holding exactly the price shows that the limit is inclusive and that both balances end at
    // zero.
    fund(*game, 15, 3);
    const size_t items = json::list(game->state(), "inventory").size();
    Dict r = game->forge();
    ASSERT_TRUE(json::flag(r, "ok")) << json::text(r, "message");
    EXPECT_EQ(json::text(r, "message"), "Rare · Name of item_w2");
    // The default of true makes a missing key fail, so the result must state outright that the
    // item was kept.
    EXPECT_FALSE(json::flag(r, "salvaged", true));
    EXPECT_EQ(json::num(game->state(), "gold"), 0.0);
    EXPECT_EQ(json::whole(game->state(), "ash_iron"), 0);
    EXPECT_EQ(json::num(game->state(), "forge_timer"), 2.0);
    ASSERT_EQ(json::list(game->state(), "inventory").size(), items + 1);
    // The reported item must be the one just appended at the end of the inventory, not merely an
    // equal one.
    EXPECT_EQ(json::text(json::rec(r, "item"), "uid"),
              json::text(json::list(game->state(), "inventory").back().as_object(), "uid"));
    ASSERT_FALSE(g.f->rec.combat.empty());
    EXPECT_EQ(g.f->rec.combat.back().first, "loot");
    EXPECT_EQ(json::text(g.f->rec.combat.back().second, "source"), "forge");

    // The wallet is refilled so that the cooldown of 2.0 set by the first forge is the reason for
    // this refusal.
    fund(*game, 15, 3);
    EXPECT_EQ(json::text(game->forge(), "message"), "The forge is preparing.");
    EXPECT_EQ(json::text(GameState(g.f->services, g.data).forge(), "message"), "Create a character first.");
}

// This catalogue has nothing to forge at legendary, so the roll happens but finds no item. The
// payment, the roll and the uid counter must then all be undone.
TEST(Forge, AnEmptyPoolRefundsAndPutsTheGeneratorBack) {
    EconomyGame g = forge_game(Dict{{"legendary", 1.0}});
    auto game = g.make();
    fund(*game, 100, 30);
    const Dict before = game->state();
    const uint64_t rng = game->rng().state();
    const int64_t uid = GameProbe(*game).uid();
    Dict r = game->forge();
    EXPECT_FALSE(json::flag(r, "ok"));
    EXPECT_EQ(json::text(r, "message"), "The forge pool is empty; your resources were refunded.");
    EXPECT_EQ(game->state(), before);
    EXPECT_EQ(game->rng().state(), rng);
    EXPECT_EQ(GameProbe(*game).uid(), uid);
}

// Both games use seed 99, and two equally likely rarities make the result depend on the roll. The
// twin shows what the first forge should give; the other game fails once and must then produce the
// same item.
TEST(Forge, AFailedSaveKeepsEverythingAndTheRepeatGivesTheSameItem) {
    EconomyGame g = forge_game(Dict{{"rare", 0.5}, {"epic", 0.5}});
    // The twin forges before the fault is armed, because both games use the same fixture's file
    // system.
    auto twin = g.make(99);
    fund(*twin, 100, 30);
    const Dict expected = json::rec(twin->forge(), "item");
    ASSERT_FALSE(expected.empty());

    auto game = g.make(99);
    fund(*game, 100, 30);
    const Dict before = game->state();
    g.f->faulty.fail_on(FaultyFileSystem::Op::Write, TMP);
    Dict r = game->forge();
    EXPECT_FALSE(json::flag(r, "ok"));
    EXPECT_EQ(json::text(r, "message"), "The forge could not save your item. Your resources were kept.");
    EXPECT_EQ(game->state(), before);
    g.f->faulty.clear();
    // Equality covers the whole item, uid included, so it would break if the failed attempt had
    // kept its roll or its uid.
    EXPECT_EQ(json::rec(game->forge(), "item"), expected);
}

TEST(Equip, KeepsTheWornArmourAndNeverWearsTwoWeapons) {
    EconomyGame g;
    auto game = g.make();
    const std::string armour = worn(*game, "armor");
    ASSERT_FALSE(armour.empty());
    // create_item also puts the item in the inventory, so equip can find it by uid and the refusal
    // below is about armour, not a missing item.
    const std::string other_armour =
        json::text(game->economy().create_item("item_a3", 1, "generated", false), "uid");
    const std::string weapon =
        json::text(game->economy().create_item("item_w2", 3, "generated", false), "uid");

    EXPECT_EQ(json::text(game->equip("i999"), "message"), "Item not found.");
    EXPECT_EQ(json::text(game->equip(other_armour), "message"),
              "Legacy armour is retained. New equipment uses Weapons and Accessories.");
    // The armour already worn is still accepted, unlike the other piece, so old equipment keeps
    // working without being exchangeable.
    Dict again = game->equip(armour);
    EXPECT_TRUE(json::flag(again, "ok"));
    EXPECT_EQ(json::text(again, "message"), "Name of item_009 equipped.");

    // The collection's record must exist before a reference to it is taken and a weapon is put in
    // its slot.
    game->part<EquipmentCollection>().ensure(game->state());
    Dict &collection = game->state()[EquipmentCollection::KEY].as_object();
    // Puts a weapon in the collection's slot, so that equipping a legacy weapon has to clear it;
    // otherwise two weapons would count as worn.
    collection["equipped"].as_object()["weapon"] = "weapon_common_g1";
    const int64_t revision = json::whole(collection, "revision");
    const Dict before = game->state();
    g.f->faulty.fail_on(FaultyFileSystem::Op::Write, TMP);
    EXPECT_EQ(json::text(game->equip(weapon), "message"),
              "Equip could not be saved. Your previous equipment remains active.");
    EXPECT_EQ(game->state(), before);
    g.f->faulty.clear();

    ASSERT_TRUE(json::flag(game->equip(weapon), "ok"));
    EXPECT_EQ(worn(*game, "weapon"), weapon);
    // Read again from the state, so the check does not rely on the earlier reference outliving a
    // failed save and its rollback.
    const Dict &after = json::rec(game->state(), EquipmentCollection::KEY);
    EXPECT_EQ(json::text(json::rec(after, "equipped"), "weapon"), "");
    // The revision moves by one in total, so the failed attempt did not advance it.
    EXPECT_EQ(json::whole(after, "revision"), revision + 1);
}

TEST(Upgrade, CostsFollowTheCurveUpToPlusTen) {
    EconomyGame g;
    auto game = g.make();
    const std::string uid = worn(*game, "weapon");
    // A reference into the live inventory, which lets the loop set the rank directly without
    // paying for it.
    Dict &item = *game->inventory_item(uid);
    int64_t gold = 0, iron = 0;
    for (int r = 0; r < 10; ++r) {
        SCOPED_TRACE(r);
        item["upgrade"] = r;
        const Dict cost = game->upgrade_cost(uid);
        // Prices grow by a fixed factor per rank and are rounded up. At rank 1 that is 38.4 to 39
        // Gold and 6.1 to 7 Ash Iron; at rank 9 it is about 276.7 to 277 and 29.9 to 30.
        EXPECT_EQ(json::whole(cost, "gold"), int64_t(std::ceil(30.0 * std::pow(1.28, r))));
        EXPECT_EQ(json::whole(cost, "ash_iron"), int64_t(std::ceil(5.0 * std::pow(1.22, r))));
        gold += json::whole(cost, "gold");
        iron += json::whole(cost, "ash_iron");
    }
    EXPECT_EQ(gold, 1162);
    EXPECT_EQ(iron, 149);
    // An unknown uid is priced like an item at rank 0.
    EXPECT_EQ(json::whole(game->upgrade_cost("i999"), "gold"), 30);

    // The loop left the item at +9, so the next step costs 277 and 30, and 276 is a single coin
    // short.
    fund(*game, 276, 30);
    EXPECT_EQ(json::text(game->upgrade(uid), "message"), "Requires 277 Gold and 30 Ash Iron.");
    fund(*game, 277, 30);
    g.f->faulty.fail_on(FaultyFileSystem::Op::Write, TMP);
    const Dict before = game->state();
    EXPECT_EQ(json::text(game->upgrade(uid), "message"),
              "Upgrade could not be saved. Your resources and previous rank were kept.");
    EXPECT_EQ(game->state(), before);
    g.f->faulty.clear();

    Dict r = game->upgrade(uid);
    EXPECT_EQ(json::text(r, "message"), "Name of item_001 +10");
    // Looked up again instead of reusing the first reference, which might not survive the rollback
    // of the failed upgrade.
    const Dict &done = *game->inventory_item(uid);
    EXPECT_EQ(json::whole(done, "upgrade"), 10);
    // The spent totals hold this one purchase, because the nine earlier ranks were written by the
    // loop and not bought.
    EXPECT_EQ(json::whole(done, "spent_gold"), 277);
    EXPECT_EQ(json::whole(done, "spent_iron"), 30);
    EXPECT_EQ(json::num(game->state(), "gold"), 0.0);
    EXPECT_EQ(json::whole(game->state(), "ash_iron"), 0);
    // Ample funds rule out the price as the cause, leaving the +10 limit for the first uid and the
    // missing item for the second.
    fund(*game, 1000, 1000);
    for (const char *id : {uid.c_str(), "i999"})
        EXPECT_EQ(json::text(game->upgrade(id), "message"), "This item cannot be upgraded further.");

    // While saves are deferred the upgrade only marks a pending save.
    const std::string talisman =
        json::text(game->economy().create_item("item_002", 1, "generated", false), "uid");
    // The balances set above still cover a first rank at 30 Gold and 5 Ash Iron, so the upgrade
    // goes through.
    game->set_defer_saves(true);
    EXPECT_TRUE(json::flag(game->upgrade(talisman), "ok"));
    EXPECT_TRUE(game->saver().has_pending_save());
}

TEST(ClaimOverflow, MovesEveryKeptItemIntoTheInventoryAndTheCollection) {
    EconomyGame g;
    auto game = g.make();
    const Dict before = game->state();
    Dict r = game->claim_overflow();
    EXPECT_EQ(json::text(r, "message"), "No pending equipment rewards.");
    // The default of -1 tells a reported count of zero from a missing key.
    EXPECT_EQ(json::whole(r, "claimed", -1), 0);
    EXPECT_EQ(game->state(), before);

    Dict weapon = game->economy().create_item("item_w2", 3, "generated", false);
    Dict talisman = game->economy().create_item("item_002", 1, "generated", false);
    List &inventory = game->state()["inventory"].as_array();
    // The two new items were appended last, so dropping the last two entries takes them out again.
    // They can then sit in the overflow without also being in the inventory.
    inventory.resize(inventory.size() - 2);
    const size_t held = inventory.size();
    game->state()["overflow_items"] = List{weapon, talisman};
    // Both types are worked out before the claim, while the items are still in the overflow, and
    // used afterwards to find their collection records.
    const std::string weapon_type = EconomyProbe(*game).overflow_collection_type(weapon);
    const std::string talisman_type = EconomyProbe(*game).overflow_collection_type(talisman);
    EXPECT_TRUE(weapon_type.starts_with("weapon_")) << weapon_type;
    EXPECT_TRUE(talisman_type.starts_with("accessory_")) << talisman_type;

    const Dict kept = game->state();
    g.f->faulty.fail_on(FaultyFileSystem::Op::Write, TMP);
    r = game->claim_overflow();
    EXPECT_EQ(json::text(r, "message"), "Loot could not be saved. Your overflow items were kept.");
    EXPECT_EQ(json::whole(r, "claimed", -1), 0);
    EXPECT_EQ(game->state(), kept);
    g.f->faulty.clear();

    r = game->claim_overflow();
    EXPECT_EQ(json::text(r, "message"), "Claimed 2 equipment copies.");
    EXPECT_EQ(json::whole(r, "claimed"), 2);
    EXPECT_TRUE(json::list(game->state(), "overflow_items").empty());
    EXPECT_EQ(json::list(game->state(), "inventory").size(), held + 2);
    EXPECT_TRUE(game->inventory_item(json::text(weapon, "uid")));
    const Dict &types = json::rec(json::rec(game->state(), EquipmentCollection::KEY), "types");
    // The claim has two effects: the item itself returns to the inventory and its type gains a
    // copy in the collection.
    EXPECT_EQ(json::whole(json::rec(types, weapon_type), "copies"), 1);
    EXPECT_TRUE(json::flag(json::rec(types, talisman_type), "discovered"));
}

// The item's level acts as the stage to start from, limited by the best stage reached. Level 5000
// therefore starts at 30 and level 3 starts at 3.
TEST(ClaimOverflow, AnItemAboveTheBestStageIsTypedByTheWalkFromThere) {
    test_support::GameFixture f;
    auto game = f.make();
    ASSERT_TRUE(json::flag(game->new_game("female", "class_muhurcu"), "ok"));
    game->state()["highest_stage"] = 30;
    // Repeats the expected search: step down from the top stage to the first one with an eligible
    // drop and use its equipment index, or index 0 when there is none.
    auto type_at = [&](int64_t top) {
        for (int64_t s = top; s >= 1; --s)
            if (Dict p = game->stage_equipment_drop_preview(s); json::flag(p, "eligible"))
                return stage_equipment_drops::type_for(*game->data(), json::whole(p, "equipment_index"),
                                                       "weapon");
        return stage_equipment_drops::type_for(*game->data(), 0, "weapon");
    };
    const Dict high{{"item_id", "item_001"}, {"level", 5000}};
    const Dict low{{"item_id", "item_001"}, {"level", 3}};
    EXPECT_EQ(EconomyProbe(*game).overflow_collection_type(high), type_at(30));
    EXPECT_EQ(EconomyProbe(*game).overflow_collection_type(low), type_at(3));
}

TEST(Salvage, IsRetiredAndChangesNothing) {
    EconomyGame g;
    auto game = g.make();
    const Dict before = game->state();
    // The single-item and the bulk operation must give the same refusal, and one comparison after
    // the loop covers both.
    for (Dict r : {game->salvage(worn(*game, "weapon")), game->salvage_common()}) {
        EXPECT_FALSE(json::flag(r, "ok"));
        EXPECT_EQ(json::text(r, "message"), "Salvage has been retired; your items are preserved.");
    }
    EXPECT_EQ(game->state(), before);
}

TEST(Lock, SetsTheFlagOrKeepsItWhenTheSaveFails) {
    EconomyGame g;
    auto game = g.make();
    const std::string uid = worn(*game, "weapon");
    EXPECT_EQ(json::text(game->set_locked("i999", true), "message"), "Item not found.");
    g.f->faulty.fail_on(FaultyFileSystem::Op::Write, TMP);
    EXPECT_EQ(json::text(game->set_locked(uid, true), "message"),
              "Protection could not be saved. Your previous setting was kept.");
    // With a default of true, this passes only if the flag is present and false, so the old
    // setting has really been kept.
    EXPECT_FALSE(json::flag(*game->inventory_item(uid), "locked", true));
    g.f->faulty.clear();
    EXPECT_EQ(json::text(game->set_locked(uid, true), "message"), "Item locked.");
    EXPECT_TRUE(json::flag(*game->inventory_item(uid), "locked"));
    EXPECT_EQ(json::text(game->set_locked(uid, false), "message"), "Item unlocked.");
}

TEST(EquipPreview, ShowsTheWornStatsAndTouchesNothing) {
    EconomyGame g;
    auto game = g.make();
    const std::string uid = json::text(game->economy().create_item("item_w2", 10, "generated", false), "uid");
    // Brings the fight stats up to date first, so that a later difference can come only from the
    // preview.
    game->recalculate();
    const Dict live = game->state();
    const Dict stats = to_json(game->fight().fight_stats());
    const int writes = g.f->faulty.calls(FaultyFileSystem::Op::Write);
    // Clears what the set-up recorded, so the checks below count nothing but notifications raised
    // by the preview.
    g.f->rec = {};

    EXPECT_TRUE(game->preview_equip_stats("i999").empty());
    const Dict preview = game->preview_equip_stats(uid);
    EXPECT_EQ(game->state(), live);
    EXPECT_EQ(to_json(game->fight().fight_stats()), stats);
    EXPECT_EQ(g.f->faulty.calls(FaultyFileSystem::Op::Write), writes);
    EXPECT_EQ(g.f->rec.changed, 0);
    EXPECT_TRUE(g.f->rec.events.empty());
    EXPECT_TRUE(g.f->rec.combat.empty());
    // Were the preview equal to the current stats, the comparison after equipping would prove
    // nothing.
    EXPECT_NE(preview, stats);

    ASSERT_TRUE(json::flag(game->equip(uid), "ok"));
    // The preview must match what equipping really produces, so both have to follow the same stat
    // rules.
    EXPECT_EQ(preview, to_json(game->fight().fight_stats()));
}

TEST(Training, BuysOneRankWithItsCurrency) {
    EconomyGame g;
    auto game = g.make();
    // Neither name has a price here: "defense" is refused by train further down, and "level" can
    // be trained but is paid with experience.
    EXPECT_EQ(game->train_cost("defense"), 0.0);
    EXPECT_EQ(game->train_cost("level"), 0.0);
    const double price = game->train_cost("attack");
    EXPECT_GT(price, 0.0);

    // Exactly the price of one rank, so the purchase must leave zero and the next one must be
    // refused.
    game->state()["gold"] = price;
    const int64_t rank = json::whole(json::rec(game->state(), "training"), "attack");
    g.f->faulty.fail_on(FaultyFileSystem::Op::Write, TMP);
    const Dict before = game->state();
    EXPECT_EQ(json::text(game->train("attack"), "message"),
              "Growth could not be saved. Your resources are unchanged.");
    EXPECT_EQ(game->state(), before);
    g.f->faulty.clear();
    Dict r = game->train("attack");
    EXPECT_TRUE(json::flag(r, "ok"));
    EXPECT_EQ(json::text(r, "message"), "");
    EXPECT_EQ(json::whole(r, "count"), 1);
    EXPECT_EQ(json::whole(json::rec(game->state(), "training"), "attack"), rank + 1);
    EXPECT_EQ(json::num(game->state(), "gold"), 0.0);
    // The price is read again after the purchase because it depends on the rank, which has just
    // gone up.
    EXPECT_EQ(json::text(game->train("attack"), "message"),
              "Requires " + BigNumber::short_text(game->train_cost("attack")) + " Gold.");
    EXPECT_EQ(json::text(game->train("defense"), "message"), "Choose a growth stat and amount.");

    // No stage curve in this catalogue: levels price by the built-in curve.
    game->state()["xp"] = 1e12;
    EXPECT_TRUE(json::flag(game->train("level"), "ok"));
    EXPECT_EQ(json::whole(game->state(), "level"), 2);
    // The first level takes 30 experience and leaves the rest, so the surplus is neither lost nor
    // turned into more levels.
    EXPECT_EQ(json::num(game->state(), "xp"), 1e12 - 30.0);
}

// A batch takes every rank the gold pays for in full, and none past the stat's cap.
TEST(Training, BatchesStopAtTheWalletAndTheCap) {
    // Adds up the price of n ranks, starting with the step from rank from to from + 1, so ten
    // ranks from 0 use the costs at 0 to 9.
    auto prices = [](const char *stat, int64_t from, int64_t n) {
        double sum = 0.0;
        for (int64_t r = from; r < from + n; ++r)
            sum += growth_rules::cost(stat, r);
        return sum;
    };
    struct Row {
        const char *name;
        const char *stat;
        int64_t rank;
        double gold;
        int64_t count;
        const char *reason;
        double left; // gold after the purchase
    };
    const double ten = prices("attack", 0, 10), nine = prices("attack", 0, 9);
    const double last = growth_rules::cost("crit_multiplier", 9999);
    // One coin below the price of ten buys nine, and the change is the tenth rank's cost less 1.
    // At rank 9999 a request for ten is cut to one by the cap of 10,000, and at the cap nothing is
    // sold and the gold stays.
    const Row rows[] = {
        {"ten ranks paid exactly", "attack", 0, ten, 10, "", 0.0},
        {"a coin short of ten", "attack", 0, ten - 1.0, 9, "", ten - 1.0 - nine},
        {"the last rank below the cap", "crit_multiplier", 9999, 1e12, 1, "", 1e12 - last},
        {"at the cap", "crit_multiplier", 10'000, 1e12, 0, "cap", 1e12},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        EconomyGame g;
        auto game = g.make();
        game->state()["gold"] = row.gold;
        // Past the critical damage gate.
        game->state()["level"] = 12;
        game->state()["first_clears"] = List{10};
        json::rec_mut(game->state(), "training")[row.stat] = row.rank;
        game->recalculate();
        // The quote settles the count and the reason without spending; buy then carries out that
        // quote. A count of zero must be refused there.
        const Dict q = growth_runtime::quote(*game, row.stat, 10);
        EXPECT_EQ(json::whole(q, "count"), row.count);
        EXPECT_EQ(json::text(q, "reason"), row.reason);
        EXPECT_EQ(json::whole(q, "cap"), growth_rules::training_cap(row.stat));
        const Dict r = growth_runtime::buy(*game, q);
        EXPECT_EQ(json::flag(r, "ok"), row.count > 0);
        const int64_t after = json::whole(json::rec(game->state(), "training"), row.stat);
        EXPECT_EQ(after, row.rank + row.count);
        EXPECT_LE(after, growth_rules::training_cap(row.stat));
        // Compared with a small tolerance, because the prices are summed in floating point and the
        // order of additions can change the last digits.
        EXPECT_DOUBLE_EQ(json::num(game->state(), "gold"), row.left);
    }
}

// This catalogue is passed to the cost rule, so the expected price comes from its data, unlike the
// earlier test, which relies on the built-in curve.
TEST(Training, ALevelIsPaidWithExperience) {
    test_support::GameFixture f;
    auto game = f.make();
    ASSERT_TRUE(json::flag(game->new_game("female", "class_muhurcu"), "ok"));
    EXPECT_EQ(json::text(game->train("level"), "message"),
              "Requires " + BigNumber::short_text(growth_rules::cost("level", 0, game->data().get())) +
                  " EXP.");
    game->state()["xp"] = 1e12;
    ASSERT_TRUE(json::flag(game->train("level"), "ok"));
    EXPECT_EQ(json::whole(game->state(), "level"), 2);
    // Checks just that experience was taken, since the amount depends on the catalogue.
    EXPECT_LT(json::num(game->state(), "xp"), 1e12);
}

} // namespace
