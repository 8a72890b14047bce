/*
 * Creates items in fixture games and checks what they are made of, how rarities are rolled, which
 * stats an item gives and which items count as worn. Creation draws from the game's own generator,
 * takes the next uid and puts the item into the inventory, so results depend on the seed and on
 * the number and order of the draws before. A level of -1 asks for a drawn level, and the last
 * argument of create_item decides whether the item is announced. The private rolls are reached
 * through EconomyProbe. The queries at the end read the live state, so edits made directly to it
 * must show at the next call.
 */
#include "economy_fixture.h"
#include "game/game_economy.h"
#include "save/game_saver.h"
#include "support/economy_probe.h"
#include "support/game_probe.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

using namespace economy_test;

namespace {

// Puts an item on one line with its affixes in stored order. The values are printed as JSON text,
// so a difference in rounding changes the line.
std::string brief(const Dict &item) {
    std::string s = json::text(item, "uid") + " " + json::text(item, "item_id") + " L" +
                    std::to_string(json::whole(item, "level"));
    for (const Value &a : json::list(item, "affixes"))
        s += " " + json::text(a.as_object(), "id") + "=" + json::print(a.as_object().at("value")).text;
    return s;
}

} // namespace

TEST(ItemCreation, FixedGeneratorGivesTheRecordedItems) {
    EconomyGame g;
    // The message is built only on failure, that is when the list has an entry, so front() is not
    // called on an empty list.
    ASSERT_TRUE(g.data->errors.empty()) << g.data->errors.front();
    // Seed and stage fix the whole sequence. One draw more or less in creation shifts the results
    // after it, so the recorded lines also guard the order of the draws.
    auto game = g.make(12345);
    game->state()["highest_stage"] = 8;
    std::vector<std::string> made;
    for (const char *id : {"item_w2", "item_w2", "item_many", "item_a2", "item_w3"})
        made.push_back(brief(game->economy().create_item(id, -1, "normal", false)));
    const std::vector<std::string> recorded = {
        "i3 item_w2 L2 flat_attack=1.478 attack_percent=0.151",
        "i4 item_w2 L3 flat_attack=2.726 attack_percent=0.187",
        "i5 item_many L2 flat_attack=4.061 crit_chance=0.019",
        "i6 item_w3 L6", // armour from a drop, turned into a weapon
        "i7 item_w3 L8",
    };
    EXPECT_EQ(made, recorded);
    // The numbering starts at i3 because the counter already stands at 2. The five items bring it
    // to 7, and the count in the state must agree with the game's own.
    EXPECT_EQ(json::whole(game->state(), "uid_counter"), 7);
    EXPECT_EQ(GameProbe(*game).uid(), 7);
}

TEST(ItemCreation, AffixesAreDistinctAndAllTakenWhenThePoolIsSmall) {
    EconomyGame g;
    auto game = g.make();
    for (int n = 0; n < 20; ++n) {
        Dict item = game->economy().create_item("item_many", 1, "boss", false);
        std::set<std::string> ids;
        for (const Value &a : json::list(item, "affixes")) {
            ids.insert(json::text(a.as_object(), "id"));
            const double v = json::num(a.as_object(), "value");
            // Values are kept to three decimals; rounding again must change nothing.
            EXPECT_DOUBLE_EQ(v, std::round(v * 1000.0) / 1000.0);
        }
        // The pool holds just these two ids, so whatever the generator draws, the item ends up
        // with both.
        EXPECT_EQ(ids, (std::set<std::string>{"flat_attack", "crit_chance"}));
    }
}

TEST(ItemCreation, ContentNeverMakesAnItemTheSaveRefuses) {
    // Content the catalogue check refuses must still not make a save unwritable.
    EconomyGame g(false, [](fixture::Root &root) {
        // This item asks for five affixes, more than the three an item may carry.
        root.doc("data/items.json")["items"].as_array().emplace_back(
            item("item_wide", "weapon", "common", List{"boss"},
                 Dict{{"affix_pool_id", "wide"}, {"affix_count", 5}}));
        // The entries break different limits: flat_attack lies wholly above 1000, the first
        // flat_health wholly below 0, and the second one repeats an id. The results must still
        // have distinct ids and values from 0 to 1000.
        root.doc("data/loot.json")["affix_pools"].as_object()["wide"] =
            List{Dict{{"id", "flat_attack"}, {"min", 2000}, {"max", 3000}},
                 Dict{{"id", "flat_health"}, {"min", -50}, {"max", -10}},
                 Dict{{"id", "flat_health"}, {"min", 1}, {"max", 2}},
                 Dict{{"id", "focus_regen"}, {"min", 1}, {"max", 2}},
                 Dict{{"id", "crit_multiplier"}, {"min", 1}, {"max", 2}}};
    });
    auto game = g.make();
    // Which affixes are picked varies by draw, so many items are made to meet different
    // combinations.
    for (int n = 0; n < 50; ++n) {
        Dict item = game->economy().create_item("item_wide", 1, "boss", false);
        const List &affixes = json::list(item, "affixes");
        EXPECT_LE(affixes.size(), 3u);
        std::set<std::string> ids;
        for (const Value &a : affixes) {
            EXPECT_TRUE(ids.insert(json::text(a.as_object(), "id")).second);
            const double v = json::num(a.as_object(), "value");
            EXPECT_GE(v, 0.0);
            EXPECT_LE(v, 1000.0);
        }
    }
    // The character with all of them still saves.
    EXPECT_TRUE(json::flag(game->save_game(), "ok")) << game->saver().last_error();
}

TEST(ItemCreation, LevelsFollowTheHeroTier) {
    EconomyGame g;
    auto game = g.make();
    // Level 1 on stage 0 gives the minimum, and the level is drawn all the same.
    const uint64_t before = game->rng().state();
    EXPECT_EQ(json::whole(game->economy().create_item("item_w2", -1, "generated", false), "level"), 1);
    EXPECT_NE(game->rng().state(), before);
    // The tier caps the range from below the maximum.
    EXPECT_EQ(json::whole(game->economy().create_item("item_w3", -1, "generated", false), "level"), 5);
    // A fixed level is taken as given and draws nothing.
    const uint64_t fixed = game->rng().state();
    EXPECT_EQ(json::whole(game->economy().create_item("item_001", 3, "generated", false), "level"), 3);
    EXPECT_EQ(game->rng().state(), fixed);
    game->state()["highest_stage"] = 50;
    std::set<int64_t> levels;
    // Stage 50 opens the full range. The set is sorted, so its first and last entries are the
    // lowest and highest level drawn, and 200 draws are enough to meet both ends, 1 and 10.
    for (int n = 0; n < 200; ++n)
        levels.insert(json::whole(game->economy().create_item("item_001", -1, "generated", false), "level"));
    EXPECT_EQ(*levels.begin(), 1);
    EXPECT_EQ(*levels.rbegin(), 10);
}

TEST(ItemCreation, InvertedLevelRangeStillGivesTheMinimum) {
    EconomyGame g(false, [](fixture::Root &root) {
        root.doc("data/items.json")["items"].as_array().emplace_back(
            item("item_inv", "weapon", "rare", List{"normal"}, Dict{{"level_min", 5}, {"level_max", 3}}));
    });
    auto game = g.make();
    game->state()["highest_stage"] = 50;
    // With a minimum of 5 above the maximum of 3 there is no range to draw from, and the minimum
    // wins.
    EXPECT_EQ(json::whole(game->economy().create_item("item_inv", -1, "generated", false), "level"), 5);
}

TEST(ItemCreation, DropsAndTheForgeTurnArmourIntoWeapons) {
    EconomyGame g;
    auto game = g.make();
    // A normal or boss drop of the armour item_a2 may become either weapon, the forge gives
    // item_w2 alone, and first_clear leaves the armour as it is. Where no weapon results, as for
    // item_a3, or the id is unknown, the outcome is an empty record.
    struct Case {
        const char *id, *source;
        std::set<std::string> allowed; // empty: nothing is created
    } cases[] = {
        {"item_a2", "normal", {"item_w2", "item_w3"}},
        {"item_a2", "boss", {"item_w2", "item_w3"}},
        {"item_a2", "forge", {"item_w2"}},
        {"item_a2", "first_clear", {"item_a2"}},
        {"item_a3", "normal", {}},
        {"no_such_item", "normal", {}},
        {"no_such_item", "starter", {}},
    };
    for (const Case &c : cases) {
        // Read anew for each case, because a successful case moves the counter. A refused creation
        // must use up no uid and add nothing to the inventory, while a successful one takes
        // exactly the next number.
        const int64_t uid = GameProbe(*game).uid();
        const size_t owned = json::list(game->state(), "inventory").size();
        Dict item = game->economy().create_item(c.id, 1, c.source, false);
        if (c.allowed.empty()) {
            EXPECT_TRUE(item.empty()) << c.id << " " << c.source;
            EXPECT_EQ(GameProbe(*game).uid(), uid);
            EXPECT_EQ(json::list(game->state(), "inventory").size(), owned);
        } else {
            EXPECT_TRUE(c.allowed.count(json::text(item, "item_id"))) << c.id << " " << c.source;
            EXPECT_EQ(json::text(item, "uid"), "i" + std::to_string(uid + 1));
        }
    }
}

TEST(ItemCreation, AnnouncedOnlyWhenAsked) {
    EconomyGame g;
    auto game = g.make();
    game->economy().create_item("item_w2", 1, "first_clear", false);
    EXPECT_TRUE(g.f->rec.combat.empty());
    Dict item = game->economy().create_item("item_w2", 1, "forge", true);
    // Stops the test here if the count is wrong, since the lines below read the first entry.
    ASSERT_EQ(g.f->rec.combat.size(), 1u);
    EXPECT_EQ(g.f->rec.combat[0].first, "loot");
    const Dict &p = g.f->rec.combat[0].second;
    EXPECT_EQ(json::text(p, "item_id"), "item_w2");
    EXPECT_EQ(json::text(p, "rarity"), "rare");
    EXPECT_EQ(json::text(p, "source"), "forge");
    EXPECT_EQ(json::text(p, "uid"), json::text(item, "uid"));
}

TEST(ItemRarity, WeightedRollLeavesTheShortfallToTheLastRarity) {
    EconomyGame g;
    auto game = g.make();
    // The weight of 0.5 covers half of the draws. The other half falls past the end and must still
    // give rare, so the result is the same a hundred times.
    for (int n = 0; n < 100; ++n)
        EXPECT_EQ(EconomyProbe(*game).weighted_rarity(Dict{{"rare", 0.5}}), "rare");
    EXPECT_EQ(EconomyProbe(*game).weighted_rarity(Dict{}), "common");
    std::set<std::string> seen;
    for (int n = 0; n < 200; ++n) {
        // A second generator started from the same state foretells the next draw without using up
        // one of the game's.
        Rng probe(game->rng().state());
        const double r = probe.randf();
        const std::string got = EconomyProbe(*game).weighted_rarity(Dict{{"epic", 0.3}, {"common", 0.3}});
        // Common is tried before epic whatever order the weights are given in. A draw of 0.2 gives
        // common and 0.5 gives epic, and so does 0.8, which lies beyond the sum of 0.6.
        EXPECT_EQ(got, r < 0.3 ? "common" : "epic");
        seen.insert(got);
    }
    // Both outcomes must have occurred, or the comparison above would have tested one branch
    // alone.
    EXPECT_EQ(seen.size(), 2u);
}

TEST(ItemRarity, ForgePityRaisesAndResetsItsCounters) {
    EconomyGame g;
    auto game = g.make();
    // A roll raises both counts by one; a rare result then clears the rare count and an epic one
    // clears both. With 19 stored, the twentieth roll lifts common or magic to rare. With 59
    // stored, the sixtieth gives epic. A legendary result at 19 needs no lift and clears neither
    // count, which leaves 20 and 4.
    struct Case {
        int64_t rare, epic;
        const char *weights_rarity;
        const char *result;
        int64_t rare_after, epic_after;
    } cases[] = {
        {0, 0, "common", "common", 1, 1},
        {19, 0, "common", "rare", 0, 1},
        {19, 0, "magic", "rare", 0, 1},
        {18, 0, "common", "common", 19, 1},
        {0, 59, "common", "epic", 0, 0},
        {0, 58, "common", "common", 1, 59},
        {5, 59, "legendary", "epic", 0, 0},
        {19, 3, "legendary", "legendary", 20, 4},
        {60, 3, "legendary", "legendary", 60, 4}, // the rare count stops at the saved bound
        {4, 3, "rare", "rare", 0, 4},
        {4, 3, "epic", "epic", 0, 0},
    };
    for (const Case &c : cases) {
        game->state()["pity"] = Dict{{"rare", c.rare}, {"epic", c.epic}};
        // The single weight of 1.0 fixes the rarity before pity, so a different result comes from
        // the counters.
        EXPECT_EQ(EconomyProbe(*game).pity_rarity(Dict{{c.weights_rarity, 1.0}}), c.result)
            << c.rare << "/" << c.epic;
        EXPECT_EQ(json::whole(json::rec(game->state(), "pity"), "rare"), c.rare_after);
        EXPECT_EQ(json::whole(json::rec(game->state(), "pity"), "epic"), c.epic_after);
    }
}

TEST(ItemStats, TierValueIsRoundedThenUpgradesFloor) {
    EconomyGame g;
    auto game = g.make();
    // The rows fit 4 percent per level above the first, rounded, then 6 percent per upgrade,
    // rounded down. At level 14 with 5 upgrades, attack is 10 × 1.52 = 15.2, so 15, and 15 × 1.3 =
    // 19.5, so 19. Health goes from 30.4 to 30 and then to 39. Doing it in one step, or rounding
    // at the end, would give other numbers in some rows.
    struct Case {
        int64_t level, upgrade;
        double attack, health, element;
    } cases[] = {
        {1, 0, 10, 20, 4},    {26, 0, 20, 40, 8}, {1, 10, 16, 32, 6},
        {26, 10, 32, 64, 12}, {2, 0, 10, 21, 4},  {14, 5, 19, 39, 7},
    };
    for (const Case &c : cases) {
        Dict s = game->item_stats(Dict{{"item_id", "item_001"}, {"level", c.level}, {"upgrade", c.upgrade}});
        EXPECT_EQ(json::num(s, "attack"), c.attack) << c.level << "+" << c.upgrade;
        EXPECT_EQ(json::num(s, "health"), c.health) << c.level << "+" << c.upgrade;
        EXPECT_EQ(json::num(s, "element_power"), c.element) << c.level << "+" << c.upgrade;
    }
    // An unknown id reads its own record; missing values are 0.
    Dict own = game->item_stats(Dict{{"item_id", "gone"}, {"base_stats_at_level_min", Dict{{"attack", 5}}}});
    EXPECT_EQ(json::num(own, "attack"), 5.0);
    EXPECT_EQ(json::num(own, "health"), 0.0);
}

TEST(ItemQueries, EquippedItemsAndTheirEffects) {
    EconomyGame g;
    auto game = g.make();
    // The charm lies in the inventory unworn at first, so its effect must not count until its uid
    // is in the talisman slot.
    Dict charm = game->economy().create_item("item_002", 1, "tutorial", false);
    const std::string weapon = json::text(json::rec(game->state(), "equipped"), "weapon");
    EXPECT_TRUE(game->is_item_equipped(weapon));
    EXPECT_FALSE(game->is_item_equipped(json::text(charm, "uid")));
    // An empty slot can be stored as an empty text, so an empty uid must not match it and count as
    // worn.
    EXPECT_FALSE(game->is_item_equipped(""));
    EXPECT_FALSE(game->economy().has_item_effect("axe_spill"));
    game->state()["equipped"].as_object()["talisman"] = json::text(charm, "uid");
    EXPECT_TRUE(game->economy().has_item_effect("axe_spill"));
    EXPECT_FALSE(game->economy().has_item_effect("crit_leech"));
    // A collection weapon in hand leaves the legacy weapon unworn.
    Dict &collection = game->state()["equipment_collection"].as_object();
    collection["types"].as_object()["weapon_common_g1"] = Dict{{"copies", 1}, {"enhancement_level", 0}};
    // The weapon is entered among the owned types first and then equipped. The legacy slot still
    // names its own weapon, which nevertheless no longer counts as equipped.
    collection["equipped"].as_object()["weapon"] = "weapon_common_g1";
    EXPECT_FALSE(game->is_item_equipped(weapon));

    // The pointer leads to the live record, so a flag written through it is there at the next
    // lookup. An unknown uid gives a null pointer, which callers have to check.
    Dict *live = game->inventory_item(json::text(charm, "uid"));
    ASSERT_NE(live, nullptr);
    (*live)["locked"] = true;
    EXPECT_TRUE(json::flag(*game->inventory_item(json::text(charm, "uid")), "locked"));
    EXPECT_EQ(game->inventory_item("i999"), nullptr);
}

// The fight asks for worn effects on every hit and the answer is remembered: every change of the
// gear must still show at once.
TEST(ItemQueries, WornEffectsFollowEveryChangeOfTheGear) {
    EconomyGame g;
    auto game = g.make();
    Dict charm = game->economy().create_item("item_002", 1, "tutorial", false);
    Dict other = game->economy().create_item("item_001", 1, "tutorial", false);
    const std::string uid = json::text(charm, "uid");
    // A reference into the state: writing through it calls no method of the economy, so the
    // remembered answer has to notice the change by itself.
    Dict &worn = game->state()["equipped"].as_object();
    worn["talisman"] = uid;
    // This first question lets an answer be remembered, which the changes below must then
    // overturn.
    EXPECT_TRUE(game->economy().has_item_effect("axe_spill"));
    // Another item in the slot.
    worn["talisman"] = json::text(other, "uid");
    EXPECT_FALSE(game->economy().has_item_effect("axe_spill"));
    worn["talisman"] = uid;
    EXPECT_TRUE(game->economy().has_item_effect("axe_spill"));
    // The same uid now names another item, in the same place of an inventory of the same size.
    (*game->inventory_item(uid))["item_id"] = "item_001";
    EXPECT_FALSE(game->economy().has_item_effect("axe_spill"));
    (*game->inventory_item(uid))["item_id"] = "item_002";
    EXPECT_TRUE(game->economy().has_item_effect("axe_spill"));
    // The item is gone from the inventory though its slot still names it.
    List &inventory = game->state()["inventory"].as_array();
    // Erasing moves the items behind the removed one, so a remembered position or pointer into the
    // inventory would no longer be right.
    inventory.erase(std::remove_if(inventory.begin(), inventory.end(),
                                   [&](const Value &v) { return json::text(v.as_object(), "uid") == uid; }),
                    inventory.end());
    EXPECT_FALSE(game->economy().has_item_effect("axe_spill"));
    // The slot emptied.
    inventory.emplace_back(charm);
    // The local charm is still a copy of the item as created, and the slot was left naming its
    // uid, so putting it back is enough to restore the effect.
    EXPECT_TRUE(game->economy().has_item_effect("axe_spill"));
    worn["talisman"] = "";
    EXPECT_FALSE(game->economy().has_item_effect("axe_spill"));
}
