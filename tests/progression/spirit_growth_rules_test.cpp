// The spirits' growth rules over the shipped spirits: copy values, counts that read missing rows as
// 0, taking only what is held, the inventory's room and expansions with their prices and refusals,
// merging one set and every set, the read-time migrations, bond kills, the progression block's check,
// the preview and the step on each of the five axes, the game state's gated operations, and failed
// saves that leave wallets and copies as they were.

#include "economy/economy_fixture.h"
#include "game/game_state.h"
#include "spirits/bound_lanterns.h"
#include "spirits/spirit_growth_rules.h"
#include "support/game_content.h"
#include "support/owned_spirits.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

namespace sg = spirit_growth_rules;

namespace {

std::string spirit(size_t i) {
    return test_support::shipped_spirit(i);
}

// A fresh character owning the first `owned` catalogue spirits, each its main Spirit, with `copies`
// rows stored in the read form.
struct CopyGame {
    // `content` edits the spirits' document before the game reads it.
    explicit CopyGame(size_t owned = 2, Dict copies = {}, int64_t expansions = 0,
                      std::function<void(Dict &)> content = {})
        : economy(false, [content](fixture::Root &root) {
              // The shipped spirits, level costs and unlocks are put into the fixture's root, so
              // names and stages follow the game's own documents. The content edit comes after
              // that, because it changes the spirits' document that the loop has just stored.
              for (std::string_view path : {bound_lanterns::DATA_PATH, bound_lanterns::LEVEL_COSTS_PATH,
                                            std::string_view("data/progression/content_unlocks_v1.json")})
                  root.files[std::string(path)] = test_support::shipped_document(std::string(path));
              if (content)
                  content(root.files[std::string(bound_lanterns::DATA_PATH)].as_object());
          }) {
        // The spirits' record is stored after make() and then checked, so a case that starts from
        // an unsound save is reported here and not as a puzzling refusal later.
        game = economy.make();
        Dict saved = test_support::own_shipped_spirits(g(), owned);
        // Stored rows hold five counts; the tests write only the grades they use.
        for (auto &row : copies)
            while (row.value().as_array().size() < 5)
                row.value().as_array().emplace_back(0);
        saved["copies"] = std::move(copies);
        saved["inventory"] = Dict{{"expansions", expansions}};
        g().state()["bound_lanterns"] = std::move(saved);
        EXPECT_TRUE(lanterns().valid(g().state()));
    }
    GameState &g() { return *game; }
    BoundLanterns &lanterns() { return game->part<BoundLanterns>(); }
    // This is the read form, a copy: changing it does not touch the game until it is stored back.
    // Old saves come out of it already migrated.
    Dict saved() { return lanterns()._saved(game->state()); }
    // Read afresh at each call, because a change that commits raises the revision and an older
    // number would be refused as stale.
    int64_t revision() { return json::whole(saved(), "revision"); }
    void wallet(const char *currency, int64_t amount) { g().state().rec_mut("wallets")[currency] = amount; }
    int64_t wallet(const char *currency) { return json::whole(json::rec(g().state(), "wallets"), currency); }
    // Fails the write of the temporary save file. A test calls it after the game is set up and
    // before the operation whose save has to fail.
    void fail_saves() {
        economy.f->faulty.fail_on(FaultyFileSystem::Op::Write,
                                  std::string(GameState::SAVE_FILE_NAME) + ".tmp");
    }
    // Declared before the game, so the game, which was made from it, is destroyed first.
    economy_test::EconomyGame economy;
    std::unique_ptr<GameState> game;
};

std::string said(const Dict &r) {
    return json::text(r, "message");
}

} // namespace

TEST(SpiritCopies, ValuesCountsAndTakingOnlyWhatIsHeld) {
    // A copy is worth four of the grade below, so grade 3 is 4 times 4, or 16 Commons. Grades
    // outside 1 to 5 are clamped: 0 counts as 1 and 9 as 5.
    const std::pair<int64_t, int64_t> values[] = {{0, 1},  {1, 1},   {2, 4},  {3, 16},
                                                  {4, 64}, {5, 256}, {9, 256}};
    for (const auto &[grade, value] : values) {
        SCOPED_TRACE(grade);
        EXPECT_EQ(sg::copy_value(grade), value);
    }

    Dict saved{{"copies", Dict{{"ember", List{3, 0, 2}}}}};
    EXPECT_EQ(sg::copies_of(saved, "ember"), (std::array<int64_t, 5>{3, 0, 2, 0, 0}))
        << "a short row reads 0";
    EXPECT_EQ(sg::copies_of(saved, "tide"), (std::array<int64_t, 5>{}));
    // Reading a count does not clamp the grade as copy_value does: grades 0 and 6 answer 0.
    EXPECT_EQ(sg::copy_count(saved, "ember", 0), 0);
    EXPECT_EQ(sg::copy_count(saved, "ember", 6), 0);

    struct Case {
        const char *what;
        int64_t grade, count;
        bool ok;
        int64_t left;
    };
    // Taking nothing succeeds and changes nothing. A refused call must leave the count at 3 and
    // not take what there is.
    const Case cases[] = {
        {"all that is held", 1, 3, true, 0},        {"nothing", 1, 0, true, 3},
        {"more than held", 1, 4, false, 3},         {"a negative count", 1, -1, false, 3},
        {"a grade outside 1 to 5", 6, 1, false, 3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Dict copy = saved;
        EXPECT_EQ(sg::take_copies(copy, "ember", c.grade, c.count), c.ok);
        EXPECT_EQ(sg::copy_count(copy, "ember", 1), c.left);
    }
    // Adding clamps the grade, so two copies of grade 9 land in grade 5, and adding 0 copies
    // leaves grade 2 at 0.
    sg::add_copies(saved, "ember", 9, 2);
    sg::add_copies(saved, "ember", 2, 0);
    EXPECT_EQ(sg::copies_of(saved, "ember"), (std::array<int64_t, 5>{3, 0, 2, 0, 2})) << "grade clamped to 5";
}

TEST(SpiritInventory, RoomGrowsByFivePerExpansionUpToOneHundredSixty) {
    struct Case {
        int64_t expansions, capacity, diamonds, jade;
    };
    // Room is 60 plus 5 for each expansion, held at 160 from the twentieth on. The Diamond price
    // is 500 plus 250 for each expansion already bought and the jade price is double that: at 19,
    // 500 + 4,750 is 5,250, and 10,500 in jade. Prices go on rising past the cap, so refusing a
    // purchase there is left to expand.
    const Case cases[] = {{0, 60, 500, 1000},
                          {1, 65, 750, 1500},
                          {19, 155, 5250, 10500},
                          {20, 160, 5500, 11000},
                          {40, 160, 10500, 21000}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.expansions);
        const Dict saved{{"inventory", Dict{{"expansions", c.expansions}}}};
        EXPECT_EQ(sg::capacity(saved), c.capacity);
        EXPECT_EQ(sg::expand_price(saved, "diamond"), c.diamonds);
        EXPECT_EQ(sg::expand_price(saved, "hollow_jade"), c.jade);
        // A price of 0 marks an unknown currency and does not mean free: expand refuses gold by
        // name.
        EXPECT_EQ(sg::expand_price(saved, "gold"), 0);
    }
    // The retired founding spirit takes no slot; every other owned spirit and every copy takes one.
    const Dict saved{{"owned", List{"lantern_lumen_01", "ember", "tide"}},
                     {"copies", Dict{{"ember", List{50, 5, 0, 0, 1}}, {"tide", List{6}}}}};
    // Two owned spirits count, then 50 + 5 + 1 copies of ember and 6 of tide, 64 in all. Free room
    // is 60 - 64, and the negative answer is not raised to 0.
    EXPECT_EQ(sg::used_slots(saved), 2 + 56 + 6);
    EXPECT_EQ(sg::free_slots(saved), -4) << "more than fits";
}

TEST(SpiritInventory, ExpandRefusesInOrderAndChangesNothing) {
    struct Case {
        const char *what;
        std::string currency;
        int64_t expansions;
        int64_t diamonds, jade;
        bool stale;
        std::string message;
    };
    // The first row breaks several rules at once, with a wrong currency, an old revision, a full
    // inventory and empty wallets, and the currency answers. The price rows fall one short: 749 of
    // 750 and 1,499 of 1,500 after one expansion. The hollow_jade wallet is called Emeralds in the
    // messages.
    const Case cases[] = {
        {"an unknown currency", "gold", 20, 0, 0, true, "Choose Diamonds or Emeralds."},
        {"a stale screen", "diamond", 0, 9999, 9999, true, "Your Spirits changed. Review them again."},
        {"the largest inventory", "diamond", 20, 99999, 99999, false, "The inventory is at its largest."},
        {"too few Diamonds", "diamond", 1, 749, 99999, false, "Not enough Diamonds."},
        {"too little Hollow Jade", "hollow_jade", 1, 99999, 1499, false, "Not enough Emeralds."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        CopyGame t(2, {}, c.expansions);
        t.wallet("diamond", c.diamonds);
        t.wallet("hollow_jade", c.jade);
        const Dict before = t.g().state();
        const Dict r = sg::expand(t.lanterns(), t.g(), c.currency, t.revision() + (c.stale ? 1 : 0));
        EXPECT_FALSE(json::flag(r, "ok"));
        EXPECT_EQ(said(r), c.message);
        // The whole state is compared, so a refusal may not move a wallet, the revision or
        // anything else.
        EXPECT_EQ(t.g().state(), before);
    }
}

TEST(SpiritInventory, AnExpansionPaysItsPriceAndAFailedSaveKeepsEverything) {
    for (const char *currency : {"diamond", "hollow_jade"}) {
        SCOPED_TRACE(currency);
        CopyGame t(2, {}, 1);
        t.wallet(currency, 2000);
        const Dict r = sg::expand(t.lanterns(), t.g(), currency, t.revision());
        ASSERT_TRUE(json::flag(r, "ok")) << said(r);
        // The second expansion costs 750 Diamonds or 1,500 jade, which leaves 1,250 or 500 of the
        // 2,000.
        EXPECT_EQ(t.wallet(currency), std::string_view(currency) == "diamond" ? 1250 : 500);
        EXPECT_EQ(sg::capacity(t.saved()), 70);
        EXPECT_EQ(t.revision(), 1);
    }
    CopyGame t(2, {}, 0);
    // 600 covers the first price of 500, so the failed write is what stops this purchase.
    t.wallet("diamond", 600);
    const Dict before = t.g().state();
    t.fail_saves();
    const Dict r = sg::expand(t.lanterns(), t.g(), "diamond", t.revision());
    EXPECT_EQ(said(r), "The Spirit change could not be saved. Your previous state was restored.");
    EXPECT_EQ(t.g().state(), before);
}

TEST(SpiritMerge, OneSetTakesFourCopiesForOneOfTheNextGrade) {
    struct Case {
        const char *what;
        int64_t grade;
        List row;
        bool ok;
        std::string message;
        std::array<int64_t, 5> after;
    };
    // Five Commons give up four and leave one beside the new Great. A grade of 0 gets the same
    // answer as Legendary, and a refused merge leaves the row as it was.
    const Case cases[] = {
        {"four Commons", 1, List{5}, true, "", {1, 1, 0, 0, 0}},
        {"four Epics", 4, List{0, 0, 0, 4}, true, "", {0, 0, 0, 0, 1}},
        {"three Greats", 2, List{0, 3}, false, "Needs four copies of the same rarity.", {0, 3, 0, 0, 0}},
        {"Legendary",
         5,
         List{0, 0, 0, 0, 8},
         false,
         "Legendary copies are the highest rarity.",
         {0, 0, 0, 0, 8}},
        {"no grade", 0, List{8}, false, "Legendary copies are the highest rarity.", {8, 0, 0, 0, 0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        CopyGame t(1, Dict{{spirit(0), c.row}});
        const Dict r = sg::merge(t.lanterns(), t.g(), spirit(0), c.grade, t.revision());
        EXPECT_EQ(json::flag(r, "ok"), c.ok);
        EXPECT_EQ(said(r), c.message);
        EXPECT_EQ(sg::copies_of(t.saved(), spirit(0)), c.after);
    }
    // Four copies are held, so the merge would go through with the right revision.
    CopyGame t(1, Dict{{spirit(0), List{4}}});
    EXPECT_EQ(said(sg::merge(t.lanterns(), t.g(), spirit(0), 1, t.revision() + 1)),
              "Your Spirits changed. Review them again.");
}

TEST(SpiritMerge, MergeAllMergesWhatWasHeldNotWhatItMade) {
    // Nine Commons make two sets and four Greats make one; three copies of grade 3 make none. A
    // plan row holds the grade, then its number of sets.
    CopyGame t(2, Dict{{spirit(0), List{9, 4}}, {spirit(1), List{0, 0, 3}}});
    const Dict plan = sg::merge_all_preview(t.saved());
    EXPECT_EQ(json::whole(plan, "sets"), 3);
    EXPECT_EQ(json::list(plan, "rows"), (List{List{1, 2}, List{2, 1}}));
    const Dict r = sg::merge_all(t.lanterns(), t.g(), t.revision());
    ASSERT_TRUE(json::flag(r, "ok")) << said(r);
    EXPECT_EQ(json::whole(r, "sets"), 3);
    EXPECT_EQ(json::list(r, "rows"), json::list(plan, "rows"));
    // Commons go from 9 to 1. Greats lose four and gain two, and the set of Greats gives one copy
    // of grade 3.
    EXPECT_EQ(sg::copies_of(t.saved(), spirit(0)), (std::array<int64_t, 5>{1, 2, 1, 0, 0}))
        << "the two Greats it made wait for the next merge";
    EXPECT_EQ(sg::copies_of(t.saved(), spirit(1)), (std::array<int64_t, 5>{0, 0, 3, 0, 0}));

    // No grade of either spirit reaches four any more, so the merge is refused rather than
    // reported as a success with zero sets.
    const Dict none = sg::merge_all(t.lanterns(), t.g(), t.revision());
    EXPECT_FALSE(json::flag(none, "ok"));
    EXPECT_EQ(said(none), "Needs four copies of the same rarity.");
}

TEST(SpiritMerge, AFailedSaveKeepsEveryCopy) {
    // Three sets are ready, two of Commons and one of Greats, so the refusal comes from the write.
    CopyGame t(1, Dict{{spirit(0), List{8, 4}}});
    const Dict before = t.g().state();
    t.fail_saves();
    EXPECT_EQ(said(sg::merge_all(t.lanterns(), t.g(), t.revision())),
              "The Spirit change could not be saved. Your previous state was restored.");
    EXPECT_EQ(t.g().state(), before);
}

TEST(SpiritMigration, OldSparePoolsArePricedForFourToOneThenBecomeGradedCopies) {
    CopyGame t(1);
    const std::string id = spirit(0);
    struct Case {
        const char *what;
        int64_t rarity, pool;
        int64_t repriced;
        std::array<int64_t, 5> copies; // of the pool as it stands, without re-pricing
    };
    // The steps cost 2, 6, 18 and 54 units at the old ratio and 3, 12, 48 and 192 at the new one.
    // Ten units from a Common pay the first two, worth 15, and the 2 left towards the step of 18
    // become 6 after rounding up: 21. Five units of a Legendary have no step ahead, so 5 times 256
    // / 81 rounds up to 16.
    const Case cases[] = {
        {"ten units of a Common", 1, 10, 21, {6, 1, 0, 0, 0}},
        // 2 + 6 + 18 + 54 pay every step to Legendary (255); 20 left at 256 / 81 make 64 more.
        {"a hundred units of a Common", 1, 100, 319, {4, 4, 5, 0, 0}},
        // The pool is in Common units, whatever the main Spirit's rarity.
        {"five units of a Legendary", 5, 5, 16, {1, 1, 0, 0, 0}},
        {"an empty pool", 1, 0, 0, {0, 0, 0, 0, 0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Dict saved = t.saved();
        // The main Spirit's rarity sets which steps are still ahead, so it changes what the same
        // pool is worth.
        json::rec_mut(json::rec_mut(saved, "instances"), id)["rarity"] = c.rarity;
        // The read form already carries both migration markers and the new rows. Taking them out
        // and adding a pool turns it back into an old save.
        saved.erase("copies_model");
        saved.erase("copy_ratio");
        saved.erase("copies");
        saved["spares"] = Dict{{id, c.pool}};

        // Both migrations start from their own copy of the old save, so the conversion is seen on
        // the pool before re-pricing.
        Dict repriced = saved;
        sg::migrate_copy_ratio(t.lanterns(), repriced);
        EXPECT_EQ(json::whole(repriced, "copy_ratio"), 4);
        EXPECT_EQ(json::whole(json::rec(repriced, "spares"), id), c.repriced);
        // Running it again must not price the 21 units as though they were still old ones.
        sg::migrate_copy_ratio(t.lanterns(), repriced);
        EXPECT_EQ(json::whole(json::rec(repriced, "spares"), id), c.repriced) << "once only";

        // Conversion keeps the pool's worth in Commons: 6 + 4 is 10, and 4 + 16 + 80 is 100. Of
        // the ten, three Commons cover the next step, and the 7 left cannot fill the step of 12
        // after it, so they turn into one Great and three Commons.
        Dict converted = saved;
        sg::migrate_to_copies(t.lanterns(), converted);
        EXPECT_EQ(json::whole(converted, "copies_model"), 1);
        EXPECT_EQ(sg::copies_of(converted, id), c.copies);
        // The pool has to be emptied, or the same units would count both as spares and as copies.
        EXPECT_TRUE(json::rec(converted, "spares").empty());
        EXPECT_EQ(json::whole(json::rec(converted, "inventory"), "expansions"), 0);
    }
}

TEST(SpiritMigration, ReadingConvertsAWorkingCopyAndLeavesTheSaveAsItWas) {
    CopyGame t(1);
    const std::string id = spirit(0);
    Dict stored = json::rec(t.g().state(), "bound_lanterns");
    stored.erase("copies_model");
    stored.erase("copy_ratio");
    stored.erase("copies");
    stored["spares"] = Dict{{id, 10}};
    t.g().state()["bound_lanterns"] = stored;
    // Reading runs the re-pricing before the conversion. The other order would turn the raw 10
    // units into six Commons and one Great, as the previous test shows.
    const Dict read = t.saved();
    // Re-priced to 21 first, then 21 units from a Common: 3 Commons and 3 Greats, then 6 left as one
    // Great and two Commons.
    EXPECT_EQ(sg::copies_of(read, id), (std::array<int64_t, 5>{5, 4, 0, 0, 0}));
    // The stored record still has its old pool and no markers, so a read on its own does not
    // rewrite the state.
    EXPECT_EQ(json::rec(t.g().state(), "bound_lanterns"), stored);
    // Without a development record neither step runs.
    Dict bare{{"spares", Dict{{id, 10}}}};
    sg::migrate_copy_ratio(t.lanterns(), bare);
    sg::migrate_to_copies(t.lanterns(), bare);
    EXPECT_EQ(bare, (Dict{{"spares", Dict{{id, 10}}}}));
}

TEST(SpiritCopies, EquippingACopyRefusesInOrderThenEmptiesTheOtherSlotOfThatSpirit) {
    struct Case {
        const char *what;
        std::string id;
        int64_t grade, slot;
        bool stale;
        std::string message;
    };
    // The game owns the first two spirits and two Commons of the first. Slots count from 0, and 3
    // is refused as not opened. A spirit that is not owned has no copies either, so it gets the
    // same answer as a missing grade.
    const Case cases[] = {
        {"the founding spirit", "lantern_lumen_01", 1, 0, false,
         "This Spirit is not available in this build."},
        {"an unknown spirit", "spirit_nobody", 1, 0, false, "This Spirit is not available in this build."},
        {"a stale screen", spirit(0), 1, 0, true, "Your Spirits changed. Review them again."},
        {"no such slot", spirit(0), 1, 3, false, "Open this slot first."},
        {"no copy of that grade", spirit(0), 2, 0, false, "No copy of this rarity is left."},
        {"a spirit not owned", spirit(3), 1, 0, false, "No copy of this rarity is left."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        CopyGame t(2, Dict{{spirit(0), List{2}}});
        const Dict before = t.g().state();
        const Dict r =
            sg::equip_copy(t.lanterns(), t.g(), c.id, c.grade, c.slot, t.revision() + (c.stale ? 1 : 0));
        EXPECT_FALSE(json::flag(r, "ok"));
        EXPECT_EQ(said(r), c.message);
        EXPECT_EQ(t.g().state(), before);
    }

    CopyGame t(2, Dict{{spirit(0), List{2}}});
    Dict r = sg::equip_copy(t.lanterns(), t.g(), spirit(0), 1, 0, t.revision());
    ASSERT_TRUE(json::flag(r, "ok")) << said(r);
    EXPECT_EQ(said(r), "Spirit slots updated.");
    // A worn copy becomes an instance of its own, named from the spirit, the grade and a running
    // number.
    const std::string first = spirit(0) + "~copy1_1";
    EXPECT_EQ(json::list(t.saved(), "slots")[0], Value(first));
    const Dict copy = json::rec(json::rec(t.saved(), "instances"), first);
    EXPECT_EQ(json::whole(copy, "copy_grade"), 1);
    EXPECT_EQ(json::whole(copy, "rarity"), 1);
    // One of the two copies is now the instance in the slot, so one is left in the count.
    EXPECT_EQ(sg::copy_count(t.saved(), spirit(0), 1), 1);

    // The second copy counts up while the first still stands, and takes the spirit's place.
    r = sg::equip_copy(t.lanterns(), t.g(), spirit(0), 1, 2, t.revision());
    ASSERT_TRUE(json::flag(r, "ok")) << said(r);
    const List slots = json::list(json::rec(t.g().state(), "bound_lanterns"), "slots");
    // Two slots may not hold the same spirit, so putting the second copy in slot 2 clears slot 0.
    EXPECT_EQ(slots[0], Value(""));
    EXPECT_EQ(slots[2], Value(spirit(0) + "~copy1_2"));
    // Taking the second copy brings the count to 0, and the first one coming back makes it 1
    // again, so no copy is lost.
    EXPECT_EQ(sg::copy_count(t.saved(), spirit(0), 1), 1) << "the first copy, no longer held, folds back";
}

TEST(SpiritBond, EachKillCountsForEquippedSpiritsAndEveryHundredFiftiethEarnsACopyWhenThereIsRoom) {
    CopyGame t(2);
    // earn works on the record it is given, so this test edits a read copy and does not save.
    Dict saved = t.saved();
    // The spirit must stand in a slot, or the kill would not count for it.
    json::list_mut(saved, "slots")[0] = spirit(0);
    Dict &entry = json::rec_mut(json::rec_mut(json::rec_mut(saved, "development"), "mastery"), spirit(0));
    // The next kill is the 150th. Bond XP may sit below the kills, since levels spend it, and both
    // rise by one.
    entry["kills"] = 149;
    entry["bond_xp"] = 100;
    sg::earn(t.lanterns(), saved);
    const Dict &after = json::rec(json::rec(json::rec(saved, "development"), "mastery"), spirit(0));
    EXPECT_EQ(json::whole(after, "kills"), 150);
    EXPECT_EQ(json::whole(after, "bond_xp"), 101);
    // This counter remembers how many copies were handed out. What is owed is the kills divided by
    // 150, rounded down, less this number.
    EXPECT_EQ(json::whole(after, "spares_generated"), 1);
    EXPECT_EQ(sg::copy_count(saved, spirit(0), 1), 1);
    EXPECT_EQ(
        json::whole(json::rec(json::rec(json::rec(saved, "development"), "mastery"), spirit(1)), "kills"), 0)
        << "an unequipped spirit earns nothing";

    // A full inventory holds the copy back; it arrives with the first kill after room frees.
    json::rec_mut(saved, "copies")[spirit(1)] = List{57, 0, 0, 0, 0};
    // The 300th kill owes a second copy, but with 2 spirits, 1 copy of this one and 57 of the
    // other the 60 places are taken.
    json::rec_mut(json::rec_mut(json::rec_mut(saved, "development"), "mastery"), spirit(0))["kills"] = 299;
    sg::earn(t.lanterns(), saved);
    EXPECT_EQ(sg::copy_count(saved, spirit(0), 1), 1) << "no room: 2 spirits and 58 copies fill 60";
    json::list_mut(json::rec_mut(saved, "copies"), spirit(1))[0] = 50;
    // This is kill 301, no multiple of 150. 301 / 150 still gives 2 and one copy was handed out,
    // so the one held back is paid now.
    sg::earn(t.lanterns(), saved);
    EXPECT_EQ(sg::copy_count(saved, spirit(0), 1), 2);
    EXPECT_EQ(json::whole(json::rec(json::rec(json::rec(saved, "development"), "mastery"), spirit(0)),
                          "spares_generated"),
              2);

    // At 9,000 kills nothing more is earned, copies still owed included.
    Dict &capped = json::rec_mut(json::rec_mut(json::rec_mut(saved, "development"), "mastery"), spirit(0));
    // 9,000 kills make 60 copies and two were handed out, so 58 are still open; the cap stops
    // these along with the kills and the bond XP.
    capped["kills"] = 9000;
    capped["bond_xp"] = 9000;
    const Dict still = saved;
    sg::earn(t.lanterns(), saved);
    EXPECT_EQ(saved, still);

    // The key joins stage, run and cycle in that order, and a missing record reads as zeros.
    t.g().state()["field_cycle"] = Dict{{"stage", 12}, {"run", 3}, {"cycle", 7}};
    EXPECT_EQ(sg::cycle_key(t.g()), "12:3:7");
    t.g().state().erase("field_cycle");
    EXPECT_EQ(sg::cycle_key(t.g()), "0:0:0");
}

namespace {

// A progression block whose recipes count up one step at a time on every axis.
Dict recipes(int64_t low, int64_t high, Dict extra = {}) {
    // No step starts at high itself: 1 to 5 gives four recipes, the last going from 4 to 5. Extra
    // keys are written last, so they would replace a default of the same name.
    List out;
    for (int64_t from = low; from < high; ++from) {
        Dict e{{"from", from}, {"to", from + 1}, {"same_identity_spares", 4}};
        for (const auto &kv : extra)
            e[kv.key()] = kv.value();
        out.emplace_back(std::move(e));
    }
    return Dict{{"list", out}};
}

// The number of recipes has to match the bounds of the axis: four each for rarity and unique_rank,
// 18 for awakening and 7 for evolution_stage, which both start at 0. normal_level has bounds but
// no recipes, as its price is bond XP.
Dict sound_block() {
    return Dict{
        {"progression",
         Dict{{"axes", Dict{{"normal_level", List{1, 1000000}},
                            {"rarity", List{1, 5}},
                            {"unique_rank", List{1, 5}},
                            {"awakening", List{0, 18}},
                            {"evolution_stage", List{0, 7}}}},
              {"rarity_recipes", recipes(1, 5)["list"]},
              {"unique_rank_recipes", recipes(1, 5, Dict{{"requires", Dict{{"rarity", 5}}}})["list"]},
              {"awakening_recipes", recipes(0, 18, Dict{{"copy_grade", 5}, {"light_shards", 100}})["list"]},
              {"evolution_recipes", recipes(0, 7)["list"]}}}};
}

// Returns a reference into the document, so an edit through it changes doc itself.
List &recipe_list(Dict &doc, const char *name) {
    return doc["progression"].as_object()[name].as_array();
}

} // namespace

TEST(SpiritConfiguration, TheProgressionBlockMustCountEveryStepOnce) {
    struct Case {
        const char *what;
        std::function<void(Dict &)> edit;
        bool ok;
    };
    // A failing row breaks one rule and leaves the rest of the sound block alone, so a wrong
    // answer points at that rule. Spares of 0 and 201 are refused, while a from of 1.0 passes as
    // the whole number 1.
    const std::vector<Case> cases = {
        {"a sound block", [](Dict &) {}, true},
        {"reals without fraction",
         [](Dict &d) { recipe_list(d, "rarity_recipes")[0].as_object()["from"] = 1.0; }, true},
        {"no block", [](Dict &d) { d.erase("progression"); }, false},
        {"other axis bounds",
         [](Dict &d) {
             // With rarity reaching 6 there is no recipe from 5 to 6.
             d["progression"].as_object()["axes"].as_object()["rarity"] = List{1, 6};
         },
         false},
        {"a step too few", [](Dict &d) { recipe_list(d, "awakening_recipes").pop_back(); }, false},
        {"a repeated from",
         [](Dict &d) {
             // Both ends move together, so the row is still one step long. What fails is that 1
             // appears twice and the step from 2 is gone.
             recipe_list(d, "rarity_recipes")[1].as_object()["from"] = 1;
             recipe_list(d, "rarity_recipes")[1].as_object()["to"] = 2;
         },
         false},
        {"to not from + 1", [](Dict &d) { recipe_list(d, "evolution_recipes")[2].as_object()["to"] = 5; },
         false},
        {"no spares",
         [](Dict &d) { recipe_list(d, "rarity_recipes")[0].as_object()["same_identity_spares"] = 0; }, false},
        {"too many spares",
         [](Dict &d) { recipe_list(d, "rarity_recipes")[0].as_object()["same_identity_spares"] = 201; },
         false},
        {"a requirement on no axis",
         [](Dict &d) {
             recipe_list(d, "unique_rank_recipes")[0].as_object()["requires"] = Dict{{"luck", 1}};
         },
         false},
        {"a requirement past its axis",
         [](Dict &d) {
             // Rarity ends at 5, so no spirit could meet this requirement.
             recipe_list(d, "unique_rank_recipes")[0].as_object()["requires"] = Dict{{"rarity", 6}};
         },
         false},
        {"a copy grade of 6",
         [](Dict &d) { recipe_list(d, "awakening_recipes")[0].as_object()["copy_grade"] = 6; }, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Dict doc = sound_block();
        c.edit(doc);
        EXPECT_EQ(sg::valid_configuration(doc), c.ok);
    }
}

TEST(SpiritRecord, TheGrowthKeysKeepTheirBoundsEvenWithGrowthOff) {
    struct Case {
        const char *what;
        std::function<void(Dict &, const std::string &)> edit;
        bool ok;
    };
    // The written return type matters: without it the lambda would return a copy and the edits in
    // the cases would be lost.
    auto entry = [](Dict &s, const std::string &id) -> Dict & {
        return json::rec_mut(json::rec_mut(json::rec_mut(s, "development"), "mastery"), id);
    };
    auto main = [](Dict &s, const std::string &id) -> Dict & {
        return json::rec_mut(json::rec_mut(s, "instances"), id);
    };
    const std::vector<Case> cases = {
        {"the read form", [](Dict &, const std::string &) {}, true},
        {"a developed spirit",
         [&](Dict &s, const std::string &id) {
             // The top of the axes and of the bond counters is still a sound save. The 60
             // generated copies are 9,000 kills divided by 150.
             main(s, id)["rarity"] = 5;
             main(s, id)["awakening"] = 18;
             main(s, id)["evolution_stage"] = 7;
             main(s, id)["normal_level"] = 1000000;
             entry(s, id)["kills"] = 9000;
             entry(s, id)["bond_xp"] = 9000;
             entry(s, id)["spares_generated"] = 60;
         },
         true},
        {"rarity 6", [&](Dict &s, const std::string &id) { main(s, id)["rarity"] = 6; }, false},
        {"awakening 19", [&](Dict &s, const std::string &id) { main(s, id)["awakening"] = 19; }, false},
        {"a fractional level", [&](Dict &s, const std::string &id) { main(s, id)["normal_level"] = 2.5; },
         false},
        {"an ancient spirit", [&](Dict &s, const std::string &id) { main(s, id)["ancient"] = true; }, false},
        {"bond past the kills", [&](Dict &s, const std::string &id) { entry(s, id)["bond_xp"] = 1; }, false},
        {"copies past the kills",
         [&](Dict &s, const std::string &id) {
             // 299 kills have earned one copy, 299 / 150 rounded down, so two is one too many.
             // Bond XP equal to the kills is allowed and is not the fault here.
             entry(s, id)["kills"] = 299;
             entry(s, id)["bond_xp"] = 299;
             entry(s, id)["spares_generated"] = 2;
         },
         false},
        {"kills past 9,000", [&](Dict &s, const std::string &id) { entry(s, id)["kills"] = 9001; }, false},
        {"an entry for a spirit not owned",
         [&](Dict &s, const std::string &) {
             // The game owns two spirits, so index 5 names one without an instance. The entry
             // itself is a good one, copied from an owned spirit.
             entry(s, spirit(5)) = json::rec(json::rec(json::rec(s, "development"), "mastery"), spirit(0));
         },
         false},
        {"a base uid naming nothing",
         [&](Dict &s, const std::string &id) { entry(s, id)["base_uid"] = "gone"; }, false},
        {"an instance without an entry",
         [&](Dict &s, const std::string &id) {
             // Main Spirits and mastery entries must match both ways: the row above has an entry
             // without its spirit, this one a spirit without its entry.
             json::rec_mut(json::rec_mut(s, "development"), "mastery").erase(id);
         },
         false},
        {"two opened slots",
         [](Dict &s, const std::string &) {
             json::rec_mut(s, "development")["opened_slots"] = List{true, true};
         },
         false},
        {"a short seed",
         [](Dict &s, const std::string &) { json::rec_mut(s, "development")["reward_seed"] = "abc"; }, false},
        {"a seen kill that is not true",
         [](Dict &s, const std::string &) {
             // The value has to be the flag true; a 1 is not taken for it.
             json::rec_mut(json::rec_mut(json::rec_mut(s, "development"), "normal_receipts"), "seen")["e1"] =
                 1;
         },
         false},
        {"receipts that are no list",
         [&](Dict &s, const std::string &id) { main(s, id)["investment_receipts"] = Dict{}; }, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        CopyGame t(2);
        Dict saved = t.saved();
        c.edit(saved, spirit(0));
        EXPECT_EQ(sg::valid(t.lanterns(), saved), c.ok);
    }
    CopyGame t(2);
    // A save without the growth record passes, whereas a record that is there must keep its
    // bounds.
    Dict bare = t.saved();
    bare.erase("development");
    EXPECT_TRUE(sg::valid(t.lanterns(), bare)) << "no growth record yet";
}

TEST(SpiritConfiguration, TheShippedBlockIsSoundAndHoldsTwelveSpiritsForTheMythicGate) {
    // The shipped file itself is read here, so an unsound edit of its progression block fails this
    // test even while growth is off.
    Dict doc = test_support::shipped_document(std::string(bound_lanterns::DATA_PATH)).as_object();
    EXPECT_TRUE(sg::valid_configuration(doc));
    doc["growth_enabled"] = true;
    EXPECT_EQ(bound_lanterns::content_problems(doc, bound_lanterns::DATA_PATH), std::vector<std::string>{})
        << "the block holds once growth is switched on";
    Dict broken = doc;
    // Dropping the last step leaves evolution stage 7 with no recipe that reaches it.
    recipe_list(broken, "evolution_recipes").pop_back();
    const Value document = broken;
    // The object stands alone here, without a game. configure answers through its return value and
    // leaves the reasons in content_errors.
    BoundLanterns lanterns;
    EXPECT_FALSE(lanterns.configure(&document, bound_lanterns::DATA_PATH));
    EXPECT_EQ(lanterns.content_errors(),
              std::vector<std::string>{std::string(bound_lanterns::DATA_PATH) +
                                       ": progression: the growth configuration is not sound"});
    // The block is still one step short; the switch is all that changes between the two calls.
    broken["growth_enabled"] = false;
    const Value off = broken;
    EXPECT_TRUE(lanterns.configure(&off, bound_lanterns::DATA_PATH))
        << "with growth off the block is not read";
    // The set drops repeated ids, and the entry with the document's own id is left out. With fewer
    // than twelve spirits the gate that asks for twelve Mythics could not open.
    std::set<std::string> spirits;
    for (const Value &entry : json::list(doc, "catalog"))
        if (json::text(entry.get_object(), "id") != json::text(doc, "id"))
            spirits.insert(json::text(entry.get_object(), "id"));
    EXPECT_GE(spirits.size(), 12u);
}

namespace {

// Growth switched on over the sound block: four spares a rarity step, unique ranks from two copies of
// the main grade at a Light Shard price that is never asked, one Legendary copy an awakening for 100
// Light Shards, and evolutions of four Commons for 30 Light Shards once the level reaches 5.
void growth_on(Dict &doc) {
    doc["growth_enabled"] = true;
    // Replacing the shipped block fixes the prices, so the expected numbers below do not move when
    // the game's own recipes change.
    doc["progression"] = sound_block()["progression"];
    // The rarity requirement is taken out, so a unique rank below Legendary is refused by the
    // axis's own rule and not by its recipe.
    for (Value &e : recipe_list(doc, "unique_rank_recipes")) {
        e.as_object()["same_identity_spares"] = 2;
        e.as_object()["light_shards"] = 100;
        e.as_object().erase("requires");
    }
    // These recipes already ask for copy grade 5, so one spare means one Legendary copy.
    for (Value &e : recipe_list(doc, "awakening_recipes"))
        e.as_object()["same_identity_spares"] = 1;
    for (Value &e : recipe_list(doc, "evolution_recipes")) {
        e.as_object()["light_shards"] = 30;
        e.as_object()["requires"] = Dict{{"normal_level", 5}};
    }
}

struct GrowthGame : CopyGame {
    explicit GrowthGame(size_t owned = 2) : CopyGame(owned, {}, 0, growth_on) {}
    // Changes the stored sub-state through its read form; the result must still be a sound save.
    void edit(const std::function<void(Dict &)> &change) {
        // The local variable is in scope in its own initializer, so a plain saved() would not find
        // the method.
        Dict saved = this->saved();
        change(saved);
        g().state()["bound_lanterns"] = std::move(saved);
        EXPECT_TRUE(lanterns().valid(g().state()));
    }
    Dict preview(const std::string &uid, std::string_view axis) {
        return sg::preview(lanterns(), g().state(), uid, axis);
    }
    Dict grow(const std::string &uid, std::string_view axis, size_t ingredients, int64_t stale = 0) {
        // The ingredient list is filled with a placeholder: in these tests its length decides and
        // the text in it does not. The revision is the current one unless stale shifts it.
        return sg::grow(lanterns(), g(), uid, axis, revision() + stale, List(ingredients, Value("x")));
    }
    // Returns a copy, so a record taken before a step can be compared with one taken after it.
    Dict record(const std::string &uid) { return json::rec(json::rec(saved(), "instances"), uid); }
    Dict entry(const std::string &id) {
        return json::rec(json::rec(json::rec(saved(), "development"), "mastery"), id);
    }
};

// An edit through this reference stays in the given record until GrowthGame::edit stores it.
Dict &main_of(Dict &saved, const std::string &id) {
    return json::rec_mut(json::rec_mut(saved, "instances"), id);
}

Dict &entry_of(Dict &saved, const std::string &id) {
    return json::rec_mut(json::rec_mut(json::rec_mut(saved, "development"), "mastery"), id);
}

// Stored rows need five counts, so a shorter list is filled up with zeros.
void set_copies(Dict &saved, const std::string &id, List row) {
    while (row.size() < 5)
        row.emplace_back(0);
    json::rec_mut(saved, "copies")[id] = std::move(row);
}

// Twelve spirits at rarity 5 with awakening 6: the Mythic gate is open.
void all_mythic(Dict &saved) {
    // This raises the spirits that are held and adds none, so the gate opens only in a game that
    // owns twelve.
    for (auto &kv : json::rec_mut(saved, "instances")) {
        kv.value().as_object()["rarity"] = 5;
        kv.value().as_object()["awakening"] = 6;
    }
}

} // namespace

TEST(SpiritGrowth, ThePreviewNamesWhatAStepNeedsOrWhyItCannotBeTaken) {
    const std::string id = spirit(0);
    struct Case {
        const char *what;
        std::string uid;
        std::string axis;
        std::function<void(Dict &)> edit;
        std::string message;
        bool can_apply;
        int64_t ingredients;
    };
    auto none = [](Dict &) {};
    // For rarity and evolution the ingredients are listed even when copies or Light Shards are
    // short, so a screen can show what is needed. A refusal for an unmet requirement comes with an
    // empty list.
    const std::vector<Case> cases = {
        {"an unknown axis", id, "luck", none, "Choose a valid Spirit progression axis.", false, 0},
        {"an unknown uid", "spirit_gone", "rarity", none, "Choose an owned Spirit.", false, 0},
        {"a copy instance", id + "~copy1_1", "rarity",
         [&](Dict &s) {
             Dict copy = main_of(s, id);
             copy["copy_grade"] = 1;
             json::rec_mut(s, "instances")[id + "~copy1_1"] = copy;
             // The copy has to sit in a slot: one that no slot holds folds back into the counts on
             // read, and its uid would be unknown.
             json::list_mut(s, "slots")[0] = id + "~copy1_1";
         },
         "Develop the retained main Spirit, not a spare.", false, 0},
        {"a complete path", id, "rarity", [&](Dict &s) { main_of(s, id)["rarity"] = 5; },
         "This development path is complete.", false, 0},
        {"a level in a Level Sync slot", id, "normal_level",
         [&](Dict &s) {
             // The spirit also gets 500 bond XP, so the sync slot, and not a missing price, is
             // what refuses the level.
             s["sync"] = Dict{{"opened", List{true, false, false}}, {"slots", List{id, "", ""}}};
             entry_of(s, id)["kills"] = 500;
             entry_of(s, id)["bond_xp"] = 500;
         },
         "A Spirit in a Level Sync slot cannot level up.", false, 0},
        {"a level at its cap", id, "normal_level",
         [&](Dict &s) {
             main_of(s, id)["normal_level"] = 20;
             entry_of(s, id)["kills"] = 500;
             entry_of(s, id)["bond_xp"] = 500;
         },
         "Evolve or awaken to raise the Lv.20 cap.", false, 0},
        {"a level without bond XP", id, "normal_level", [&](Dict &s) { main_of(s, id)["normal_level"] = 3; },
         "Earn more bound battle XP.", false, 0},
        {"a level with its bond XP", id, "normal_level",
         [&](Dict &s) {
             // Going from level 3 to 4 costs 30 bond XP, exactly what is given. Kills are raised
             // too, since bond XP above the kills is an unsound save.
             main_of(s, id)["normal_level"] = 3;
             entry_of(s, id)["kills"] = 30;
             entry_of(s, id)["bond_xp"] = 30;
         },
         "Ready. The main Spirit is retained.", true, 0},
        {"a rarity step short of copies", id, "rarity", [&](Dict &s) { set_copies(s, id, List{3}); },
         "Needs more copies of this Spirit at that rarity.", false, 4},
        {"a rarity step with its copies", id, "rarity", [&](Dict &s) { set_copies(s, id, List{4}); },
         "Ready. The main Spirit is retained.", true, 4},
        {"a rarity step whose spares are below one copy of the grade", id, "rarity",
         [&](Dict &s) {
             // The recipe's four spares are counted in Commons. One copy of grade 3 is worth 16,
             // and 4 / 16 rounds down to 0, so the step asks for no copies at all.
             main_of(s, id)["rarity"] = 3;
             main_of(s, id)["evolution_stage"] = 2;
         },
         "Ready. The main Spirit is retained.", true, 0},
        {"an unmet requirement", id, "evolution_stage", [&](Dict &s) { set_copies(s, id, List{4}); },
         "Requires normal level 5.", false, 0},
        {"an evolution short of Light Shards", id, "evolution_stage",
         [&](Dict &s) {
             // Level 5 meets the requirement and the four Commons are there. The wallet was not
             // filled, so Light Shards are what is missing.
             main_of(s, id)["normal_level"] = 5;
             set_copies(s, id, List{4});
         },
         "Requires 30 Light Shards.", false, 4},
        {"a unique rank below Legendary", id, "unique_rank",
         [&](Dict &s) {
             // Nine copies of the main grade are more than the two a rank needs, so the rarity of
             // 4 is the reason.
             main_of(s, id)["rarity"] = 4;
             set_copies(s, id, List{0, 0, 0, 9});
         },
         "Its skill opens at Legendary.", false, 0},
        {"a unique rank short of same-element copies", id, "unique_rank",
         [&](Dict &s) {
             // Only grade 5 copies count for a Legendary main Spirit. One is held, and the nines
             // of the lower grades do not stand in for the second.
             main_of(s, id)["rarity"] = 5;
             set_copies(s, id, List{9, 9, 9, 9, 1});
         },
         "Needs two copies of same-element Spirits at this grade.", false, 0},
        {"an awakening past the first form before twelve Mythics", id, "awakening",
         [&](Dict &s) {
             // The game owns two spirits, so the gate cannot be open, and the three Legendary
             // copies rule out a shortage as the reason.
             main_of(s, id)["rarity"] = 5;
             main_of(s, id)["awakening"] = 6;
             set_copies(s, id, List{0, 0, 0, 0, 3});
         },
         "Collect all twelve Spirits at Mythic first.", false, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        GrowthGame t(2);
        t.edit(c.edit);
        const Dict p = t.preview(c.uid, c.axis);
        EXPECT_EQ(said(p), c.message);
        EXPECT_EQ(json::flag(p, "can_apply"), c.can_apply);
        EXPECT_EQ(int64_t(json::list(p, "ingredients").size()), c.ingredients);
    }

    // CopyGame keeps the shipped document, without growth_on. The preview still answers ok, but
    // with a message in place of a step, although eight copies are held.
    CopyGame disabled(2, Dict{{spirit(0), List{8}}});
    const Dict p = sg::preview(disabled.lanterns(), disabled.g().state(), id, "rarity");
    EXPECT_TRUE(json::flag(p, "ok"));
    EXPECT_EQ(said(p), "This Spirit's development is not available.")
        << "growth stays off in the shipped game";
    EXPECT_TRUE(json::list(p, "ingredients").empty());
}

TEST(SpiritGrowth, EachAxisTakesWhatItsStepNeedsAndKeepsTheMainSpirit) {
    const std::string id = spirit(0);
    const std::string kin = spirit(10); // the other spirit of the same element
    const char *developed = "Spirit developed. Other progress, equipment and recovery were retained.";
    struct Case {
        const char *what;
        std::string axis;
        std::function<void(Dict &)> edit;
        int64_t shards_before;
        size_t ingredients;
        std::string message;
        int64_t to;
        std::array<int64_t, 5> copies_left;
        int64_t shards_left, bond_left;
    };
    const std::vector<Case> cases = {
        {"a level for bond XP",
         "normal_level",
         [&](Dict &s) {
             // 40 bond XP less the price of 30 leaves 10.
             main_of(s, id)["normal_level"] = 3;
             entry_of(s, id)["kills"] = 40;
             entry_of(s, id)["bond_xp"] = 40;
         },
         0,
         0,
         developed,
         4,
         {},
         0,
         10},
        {"a rarity for Common copies",
         "rarity",
         [&](Dict &s) { set_copies(s, id, List{5}); },
         0,
         4,
         developed,
         2,
         {1, 0, 0, 0, 0},
         0,
         0},
        {"an evolution for copies and Light Shards",
         "evolution_stage",
         [&](Dict &s) {
             // Four Commons and 30 of the 45 Light Shards are paid, and the two Greats are not
             // touched.
             main_of(s, id)["normal_level"] = 5;
             set_copies(s, id, List{4, 2});
         },
         45,
         4,
         developed,
         1,
         {0, 2, 0, 0, 0},
         15,
         0},
        {"an awakening past the first form with twelve Mythics",
         "awakening",
         [&](Dict &s) {
             // The step from 6 to 7 needs twelve Mythics, so all the spirits are raised first. It
             // costs one of the two Legendary copies and the full 100 Light Shards.
             all_mythic(s);
             set_copies(s, id, List{0, 0, 0, 0, 2});
         },
         100,
         1,
         developed,
         7,
         {0, 0, 0, 0, 1},
         0,
         0},
        {"a unique rank from own copies first, then the same element",
         "unique_rank",
         [&](Dict &s) {
             // The rank needs two copies. The spirit's own one goes first and kin gives the other,
             // 3 down to 2. The wallet is empty although the recipe names 100 Light Shards,
             // because this axis does not ask for them. The ingredient count is 0, as the preview
             // lists none for this axis.
             main_of(s, id)["rarity"] = 5;
             set_copies(s, id, List{0, 0, 0, 0, 1});
             set_copies(s, kin, List{0, 0, 0, 0, 3});
         },
         0,
         0,
         "Skill enhanced. The main Spirit was retained.",
         2,
         {0, 0, 0, 0, 0},
         0,
         0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Twelve spirits are needed to open the gate and for index 10 to be an owned one.
        GrowthGame t(12);
        t.edit(c.edit);
        // Set apart from the edit, because Light Shards are kept in the wallets and not in the
        // spirits' record.
        t.wallet("light_shards", c.shards_before);
        const Dict before = t.record(id);
        const Dict r = t.grow(id, c.axis, c.ingredients);
        ASSERT_TRUE(json::flag(r, "ok")) << said(r);
        EXPECT_EQ(said(r), c.message);
        const Dict after = t.record(id);
        EXPECT_EQ(json::whole(after, c.axis), c.to);
        // A step moves its own axis and must leave the other four, or a player would lose or gain
        // progress that was not asked for.
        for (std::string_view axis : BoundLanterns::AXES)
            if (axis != c.axis)
                EXPECT_EQ(json::whole(after, axis), json::whole(before, axis)) << axis << " stays";
        EXPECT_EQ(sg::copies_of(t.saved(), id), c.copies_left);
        EXPECT_EQ(t.wallet("light_shards"), c.shards_left);
        EXPECT_EQ(json::whole(t.entry(id), "bond_xp"), c.bond_left);
        // One step is one commit, whatever number of copies or currencies it takes.
        EXPECT_EQ(t.revision(), 1);
        if (c.axis == "unique_rank")
            EXPECT_EQ(sg::copy_count(t.saved(), kin, 5), 2) << "one taken from the same element";
    }
}

TEST(SpiritGrowth, ARefusalOrAFailedSaveTakesNothing) {
    const std::string id = spirit(0);
    struct Case {
        const char *what;
        size_t ingredients;
        int64_t stale;
        std::function<void(CopyGame &)> arrange;
        std::string message;
    };
    // The fourth row is both short of Light Shards and stale, and the shortage answers, so the
    // preview's refusal comes before the check of the revision. The ingredient count has to match
    // exactly: 3 and 5 are both refused where 4 are needed.
    const std::vector<Case> cases = {
        {"one ingredient short", 3, 0, nullptr, "Review the exact spare ingredients again."},
        {"one ingredient too many", 5, 0, nullptr, "Review the exact spare ingredients again."},
        {"a stale screen", 4, 1, nullptr, "Your Spirits changed. Review them again."},
        {"a step the preview refuses, before the revision", 4, 1,
         [](CopyGame &t) { t.wallet("light_shards", 29); }, "Requires 30 Light Shards."},
        {"a pending reward", 4, 0,
         [](CopyGame &t) { test_support::put_phase(t.g().combat(), "reward_pending"); },
         "Save your pending reward before changing Spirits."},
        {"a failed save", 4, 0, [](CopyGame &t) { t.fail_saves(); },
         "The Spirit change could not be saved. Your previous state was restored."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        GrowthGame t(2);
        // Level 5, four Commons and 30 Light Shards pay for the step exactly, so the faults come
        // on top of a step that would succeed.
        t.edit([&](Dict &s) {
            main_of(s, id)["normal_level"] = 5;
            set_copies(s, id, List{4});
        });
        t.wallet("light_shards", 30);
        // nullptr makes an empty std::function, and calling one throws, so it is tested first.
        if (c.arrange)
            c.arrange(t);
        // Noted after arrange, so the changes made there do not count as a difference.
        const Dict before = t.g().state();
        const Dict r = t.grow(id, "evolution_stage", c.ingredients, c.stale);
        EXPECT_FALSE(json::flag(r, "ok"));
        EXPECT_EQ(said(r), c.message);
        EXPECT_EQ(t.g().state(), before);
    }
}

TEST(SpiritOperations, TheGameStatesOperationsPassTheSpiritsGateThenTheScreensRevision) {
    using Call = std::function<Dict(GameState &, int64_t)>;
    const std::string id = spirit(0);
    // The game owns spirits 0 and 1, so spirit 2 is free to be claimed. The other calls work on
    // the eight Commons of spirit 0 or on the Diamonds.
    const std::vector<std::pair<const char *, Call>> calls = {
        {"claim", [&](GameState &g, int64_t r) { return g.claim_spirit(spirit(2), r); }},
        {"equip a copy", [&](GameState &g, int64_t r) { return g.equip_spirit_copy(id, 1, 0, r); }},
        {"merge", [&](GameState &g, int64_t r) { return g.merge_spirit_copies(id, 1, r); }},
        {"merge all", [&](GameState &g, int64_t r) { return g.merge_all_spirit_copies(r); }},
        {"expand", [&](GameState &g, int64_t r) { return g.expand_spirit_inventory("diamond", r); }},
        {"grow",
         [&](GameState &g, int64_t r) { return g.grow_spirit(id, "rarity", r, List(4, Value("x"))); }},
    };
    for (const auto &[what, call] : calls) {
        SCOPED_TRACE(what);
        GrowthGame open(2);
        open.edit([&](Dict &s) { set_copies(s, id, List{8}); });
        open.wallet("diamond", 9999);
        open.g().state()["first_clears"] = List{30};
        // Stage 30 lies past the stage 20 that opens Spirits, so the gate lets the calls through
        // and the revision is judged.
        open.g().state()["highest_stage"] = 30;
        const int64_t revision = open.revision();
        // The stale call goes first on the same game. It must not commit, or the next call with
        // the noted revision would be refused too.
        EXPECT_EQ(said(call(open.g(), revision + 1)), "Your Spirits changed. Review them again.");
        const Dict r = call(open.g(), revision);
        EXPECT_TRUE(json::flag(r, "ok")) << said(r);
        // One operation raises the revision by one, a merge of several sets included.
        EXPECT_EQ(open.revision(), revision + 1);

        GrowthGame closed(2);
        // Without the spirits' record and at stage 5 the gate is closed, and its message is the
        // answer whatever revision is passed.
        closed.g().state().erase("bound_lanterns");
        closed.g().state()["highest_stage"] = 5;
        EXPECT_EQ(said(call(closed.g(), 0)), "Clear Stage 20 to open Spirits.");
    }
}

TEST(SpiritRecord, WithoutAProgressionBlockTheFixedAxisBoundsJudgeTheRecord) {
    struct Case {
        const char *what;
        std::string axis;
        int64_t value;
        bool ok;
    };
    // The values lie on a bound or one outside it, so a bound that shifts by one fails a row.
    // unique_rank is tried below its lowest rank of 1, the other axes above their highest value.
    const Case cases[] = {
        {"the highest level", "normal_level", 1000000, true},
        {"a level past it", "normal_level", 1000001, false},
        {"Legendary", "rarity", 5, true},
        {"rarity 6", "rarity", 6, false},
        {"unique rank 5", "unique_rank", 5, true},
        {"unique rank 0", "unique_rank", 0, false},
        {"awakening 18", "awakening", 18, true},
        {"awakening 19", "awakening", 19, false},
        {"evolution stage 7", "evolution_stage", 7, true},
        {"evolution stage 8", "evolution_stage", 8, false},
    };
    // The block is erased before the game reads the document. That is accepted because growth is
    // off in the shipped one, and it leaves the check no bounds to read from the document.
    CopyGame t(2, {}, 0, [](Dict &doc) { doc.erase("progression"); });
    ASSERT_TRUE(t.lanterns().configuration_ok());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh read form for each row, with one axis changed, makes the answer depend on that
        // axis alone.
        Dict saved = t.saved();
        main_of(saved, spirit(0))[c.axis] = c.value;
        EXPECT_EQ(sg::valid(t.lanterns(), saved), c.ok);
    }
}
