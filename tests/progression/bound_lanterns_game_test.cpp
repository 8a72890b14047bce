// The spirits over a game with the shipped spirits and level prices: claiming, the three slots, levels
// bought with Lantern Oil and Soul Splinters, Level Sync and its reset, and the guarantee that a
// refused or unsaved change leaves wallets, oil, splinters, levels and slots exactly as they were.

#include "base/big_number.h"
#include "economy/economy_fixture.h"
#include "equipment/equipment_collection.h"
#include "game/content_db.h"
#include "game/game_state.h"
#include "spirits/bound_lanterns.h"
#include "trials/vigil_font.h"

#include <gtest/gtest.h>

#include <functional>
#include <numeric>
#include <string>
#include <vector>

namespace {

// Id of a retired lantern: a version 1 save may still own and wear it, but claiming, levelling,
// syncing or equipping it is refused.
constexpr const char *FOUNDING = "lantern_lumen_01";

// Names a spirit by its place in the shipped catalogue. Some expectations depend on that order,
// such as the name "Ember Moth" for spirit 0 and the 20.0 cooldown of spirit 5, so reordering the
// catalogue changes what the tests mean.
std::string spirit(size_t i) {
    // Static, so the document is loaded on the first call and reused by the later ones.
    static const Value doc = test_support::shipped_document(std::string(bound_lanterns::DATA_PATH));
    return json::text(json::list(doc.as_object(), "catalog")[i].get_object(), "id");
}

// A game ready for spirit actions, with setters that write straight into the state and readers for
// what an action left behind. The setters bypass the game's own rules, so a test can start from a
// position without playing up to it.
struct SpiritGame {
    // With `gates` set, the shipped content unlocks are loaded as well; the claim test asks for
    // them to see the stage gate refuse.
    explicit SpiritGame(bool gates = false)
        : economy(false, [gates](fixture::Root &root) {
              for (std::string_view path : {bound_lanterns::DATA_PATH, bound_lanterns::LEVEL_COSTS_PATH})
                  root.files[std::string(path)] = test_support::shipped_document(std::string(path));
              // The later stages, brought within the fixture's 40: the last two battle slots open at 30
              // and 35, the sync slots at 25, 30 and 35.
              Dict &doc = root.doc(std::string(bound_lanterns::DATA_PATH));
              // Caps each unlock stage at 40 and leaves lower ones alone: a stage of 55 would
              // become 40, while 25 stays 25. Stage 40 is therefore enough for any spirit here.
              for (Value &entry : doc["catalog"].as_array()) {
                  Dict &e = entry.as_object();
                  e["unlock_stage"] = std::min<int64_t>(40, json::whole(e, "unlock_stage"));
              }
              // Indexed by slot from 0, while the player's messages count from 1: index 1 opens at
              // stage 30 and is announced as "Spirit slot 2".
              const int64_t slot_stages[] = {20, 30, 35};
              const int64_t sync_stages[] = {25, 30, 35};
              // Only the stages are overwritten. Prices stay as shipped, which is why the tests
              // can expect 500 Hollow Jade for battle slot 1 and 2500 for sync slot 2.
              for (size_t i = 0; i < 3; ++i) {
                  doc["slot_unlocks"].as_array()[i].as_object()["stage"] = slot_stages[i];
                  doc["level_sync"].as_object()["slots"].as_array()[i].as_object()["stage"] = sync_stages[i];
              }
              if (gates)
                  root.files["data/progression/content_unlocks_v1.json"] =
                      test_support::shipped_document("data/progression/content_unlocks_v1.json");
          }) {
        game = economy.make();
        // Cleared after make(), so nothing left there by building the game is carried into a test.
        economy.f->rec = {};
    }
    GameState &g() { return *game; }
    BoundLanterns &lanterns() { return game->part<BoundLanterns>(); }
    const Dict &state() { return game->state(); }
    // Returns a copy of the stored record; changing it does not reach the game, which is what
    // edit_record is for.
    Dict record() { return json::rec(state(), "bound_lanterns"); }
    // Most actions take the revision the caller last saw and refuse a different one, so tests pass
    // this value, or this value plus 1 to play a stale screen. level_with_oil takes none.
    int64_t revision() { return json::whole(lanterns()._saved(state()), "revision"); }
    // The spirits the player owns: the first catalogue spirits at these levels, each its main Spirit,
    // stored in the read form so the slots marked opened are exactly `opened`.
    void own(const std::vector<int64_t> &levels, List opened = List{true, true, true}) {
        Dict instances;
        List owned;
        // Position decides the owner: levels {3, 2, 1} give spirit 0 level 3, spirit 1 level 2 and
        // spirit 2 level 1. Each instance is keyed by the plain catalogue id, which is what makes
        // it the main one.
        for (size_t i = 0; i < levels.size(); ++i) {
            Dict record = lanterns()._record(spirit(i));
            record["normal_level"] = levels[i];
            instances[spirit(i)] = std::move(record);
            owned.emplace_back(spirit(i));
        }
        // Replaces the whole record, so calling own() again in one test also resets the revision
        // to 0 and drops earlier edits, copies and sync slots.
        g().state()["bound_lanterns"] = Dict{{"version", 2},
                                             {"revision", 0},
                                             {"owned", std::move(owned)},
                                             {"instances", std::move(instances)},
                                             {"slots", List{"", "", ""}},
                                             {"cooldowns", Dict{}},
                                             {"equipped", ""},
                                             {"cooldown_remaining", 0.0}};
        Dict saved = lanterns()._saved(state());
        // Set after _saved has produced the read form, so the requested list replaces whatever
        // that read put there.
        json::rec_mut(saved, "development")["opened_slots"] = std::move(opened);
        g().state()["bound_lanterns"] = std::move(saved);
        // A failed ASSERT returns from own() only. The calling test is marked failed but runs on,
        // so later failures may just be consequences of this one.
        ASSERT_TRUE(lanterns().valid(state()));
    }
    // Copies the record, lets the callback change it and stores it back. Nothing is validated and
    // the revision does not move unless the callback changes it.
    void edit_record(const std::function<void(Dict &)> &edit) {
        Dict r = record();
        edit(r);
        g().state()["bound_lanterns"] = std::move(r);
    }
    // Sets the highest stage only. Boss victories are a separate list, first_clears, which the
    // tests that claim a spirit fill themselves.
    void stage(int64_t highest) { g().state()["highest_stage"] = highest; }
    void jade(int64_t amount) { g().state().rec_mut("wallets")["hollow_jade"] = amount; }
    // Replaces the whole font with an empty one holding this amount, so anything else the font
    // held is dropped.
    void oil(int64_t amount) {
        Dict font = vigil_font::empty();
        font["oil"] = amount;
        g().state()[vigil_font::KEY] = std::move(font);
    }
    // Soul Splinters are stored with the equipment collection under "cubes", the same word that
    // names their column in the level price table.
    void splinters(int64_t amount) { g().state().rec_mut(EquipmentCollection::KEY)["cubes"] = amount; }
    int64_t held_oil() { return json::whole(vigil_font::view(state()), "oil"); }
    int64_t held_splinters() { return json::whole(json::rec(state(), EquipmentCollection::KEY), "cubes"); }
    // The level stored on the instance itself. A synced spirit stays at 1 here while
    // effective_level reports the higher level it fights at.
    int64_t level_of(const std::string &uid) {
        return json::whole(json::rec(json::rec(record(), "instances"), uid), "normal_level");
    }
    List slots() { return json::list(record(), "slots"); }
    List sync_slots() { return json::list(json::rec(lanterns()._saved(state()), "sync"), "slots"); }
    // The price of levels 1 to level - 1 in one column.
    int64_t priced(std::string_view column, int64_t level) {
        // The price at k pays for the step from k to k + 1, so a spirit at level 12 has cost
        // prices 1 to 11 and one at level 1 has cost nothing. Negative answers from level_cost
        // count as 0.
        int64_t sum = 0;
        for (int64_t k = 1; k < level; ++k)
            sum += std::max<int64_t>(0, lanterns().level_cost(column, k));
        return sum;
    }
    // Declared before `game` because the game is made from it; members are destroyed in reverse
    // order, so the game also goes first.
    economy_test::EconomyGame economy;
    std::unique_ptr<GameState> game;
};

// Refusals are told apart by their message, so comparing the text shows which check answered and
// not merely that one did.
std::string said(const Dict &result) {
    return json::text(result, "message");
}

} // namespace

TEST(BoundLanternsStartUp, TheShippedDocumentsLoadCleanlyAndAMissingOneIsAStartUpError) {
    // Reads the real pack directory, unlike the fixtures below, so a broken shipped document fails
    // here.
    PackFileSystem shipped(DRAVIK_PACK_DIR);
    const ContentDB db(shipped);
    // The streamed front() is evaluated only when the expectation fails, that is when the list has
    // an entry, so an empty list is not a problem.
    EXPECT_TRUE(db.errors.empty()) << db.errors.front();
    EXPECT_TRUE(content_document::of<bound_lanterns::Content>(db.document(bound_lanterns::CONTENT)).loaded);
    const auto &costs =
        content_document::of<bound_lanterns::LevelCosts>(db.document(bound_lanterns::LEVEL_COSTS_CONTENT));
    ASSERT_TRUE(costs.loaded);
    // Every level up to the highest cap the grade table allows has its price.
    EXPECT_GE(costs.oil.size(), 459u);
    // A level takes one price from each column, so both must cover the same levels. With one price
    // per step, 459 entries lead from level 1 to level 460.
    EXPECT_EQ(costs.oil.size(), costs.cubes.size());

    test_support::GameFixture f;
    auto game = f.make();
    EXPECT_TRUE(game->part<BoundLanterns>().configuration_ok());
    EXPECT_TRUE(game->part<BoundLanterns>().content_errors().empty());

    // A null entry stands for a file that is not there. The game is still built, and the gap shows
    // up in configuration_ok and the list of content errors.
    economy_test::EconomyGame without(
        false, [](fixture::Root &root) { root.files[std::string(bound_lanterns::DATA_PATH)] = nullptr; });
    auto bare = without.make();
    EXPECT_FALSE(bare->part<BoundLanterns>().configuration_ok());
    const std::vector<std::string> errors = bare->content_errors();
    // Searches the list instead of comparing it whole, since other errors may stand beside this
    // one.
    EXPECT_NE(
        std::find(errors.begin(), errors.end(), std::string(bound_lanterns::DATA_PATH) + ": file: missing"),
        errors.end());
}

TEST(BoundLanternsClaim, ASpiritIsClaimedOnceAfterItsFirstBossVictory) {
    SpiritGame t(true);
    GameState &g = t.g();
    t.stage(10);
    // The stage 20 victory is already recorded while the highest stage is 10, so the refusal below
    // comes from the gate and not from a missing victory.
    g.state()["first_clears"] = List{20};
    EXPECT_EQ(said(t.lanterns().claim_spirit(g, spirit(0), 0)), "Clear Stage 20 to open Spirits.")
        << "the spirits' gate";
    // Past the gate now. Spirit 1 is refused because the victory it needs is not in the list.
    t.stage(25);
    EXPECT_EQ(said(t.lanterns().claim_spirit(g, spirit(1), 0)),
              "Earn this Spirit's first boss victory before claiming it.");
    EXPECT_EQ(said(t.lanterns().claim_spirit(g, FOUNDING, 0)), "Choose an available Spirit.");
    EXPECT_EQ(said(t.lanterns().claim(g, 0)), "This light is not ready to bind.");
    EXPECT_EQ(said(t.lanterns().claim_spirit(g, spirit(0), 3)), "Your Spirits changed. Review them again.");
    // None of the refusals above may create a record. That also keeps the revision at 0, which the
    // successful claim below relies on.
    EXPECT_FALSE(g.state().contains("bound_lanterns"));

    const Dict r = t.lanterns().claim_spirit(g, spirit(0), 0);
    ASSERT_TRUE(json::flag(r, "ok")) << said(r);
    EXPECT_EQ(said(r), "Spirit claimed for free. Equip it to activate its role.");
    EXPECT_EQ(json::list(t.record(), "owned"), (List{spirit(0)}));
    EXPECT_EQ(json::whole(t.record(), "revision"), 1);
    // The claimed instance carries the catalogue id as its uid and is noted in mastery as the base
    // one; later copies have uids of their own.
    EXPECT_EQ(json::text(json::rec(json::rec(json::rec(t.record(), "development"), "mastery"), spirit(0)),
                         "base_uid"),
              spirit(0));
    EXPECT_EQ(json::list(json::rec(t.record(), "development"), "opened_slots"), (List{true, false, false}))
        << "slot 0 is free from stage 20 and stays open";
    // Passes the current revision 1, so the refusal is about the spirit. A spirit already claimed
    // gets the same words as one whose victory is still to be earned.
    EXPECT_EQ(said(t.lanterns().claim_spirit(g, spirit(0), 1)),
              "Earn this Spirit's first boss victory before claiming it.");

    g.state()["first_clears"] = List{20, 40};
    t.stage(40);
    // Still revision 1: the refused second claim did not move it.
    ASSERT_TRUE(json::flag(t.lanterns().claim_spirit(g, spirit(5), 1), "ok"));
    EXPECT_EQ(json::num(json::rec(t.record(), "cooldowns"), spirit(5)), 20.0)
        << "a periodic spirit starts cooling";
    // With a check attached, valid() can compare the record with the content and the game, and
    // leaves the reason for a failure to be printed.
    SaveCheck check;
    check.data = g.data().get();
    check.game = &g;
    EXPECT_TRUE(g.part<BoundLanterns>().valid(g.state(), check)) << check.reason;
}

TEST(BoundLanternsSlots, EquippingSwapsAndKeepsOneInstancePerSpirit) {
    SpiritGame t;
    GameState &g = t.g();
    t.stage(30);
    // Being open is what counts, not the stage: slot 2 is marked open although its stage 35 is not
    // reached, while slot 1 has reached its stage 30 and stays closed until bought.
    t.own({3, 2, 1}, List{true, false, true});
    const std::string a = spirit(0), b = spirit(1), c = spirit(2);
    t.edit_record([&](Dict &d) {
        Dict copy = t.lanterns()._record(a);
        copy["normal_level"] = 4; // touched, so it never folds back
        d["instances"].as_object()[a + "~copy1_1"] = std::move(copy);
    });
    // One action and the slots expected after it. An empty uid takes the spirit out of the slot.
    struct Step {
        const char *name;
        std::string uid;
        int64_t slot;
        int64_t revision; // -1: the current one
        const char *message;
        List slots;
    };
    // The rows run in order on one game, each starting from the slots the row before left, so a
    // refused row repeats the previous list. In the swap, b moves from slot 2 to slot 0 and a
    // takes its place: {a, "", b} becomes {b, "", a}. A copy of a may then enter slot 2 because it
    // replaces a there; earlier it was refused while a stood in slot 0.
    const Step steps[] = {
        {"into the partner slot", a, 0, -1, "Spirit slots updated.", List{a, "", ""}},
        {"into slot 2", b, 2, -1, "Spirit slots updated.", List{a, "", b}},
        {"a stale screen", c, 2, 0, "Your lantern changed. Review it again.", List{a, "", b}},
        {"a closed slot", c, 1, -1, "Open this slot first.", List{a, "", b}},
        {"the same spirit in two slots", a + "~copy1_1", 2, -1,
         "Only one instance of each Spirit may be active.", List{a, "", b}},
        {"slot 2's spirit into slot 0 swaps", b, 0, -1, "Spirit slots updated.", List{b, "", a}},
        {"another instance in its own slot", a + "~copy1_1", 2, -1, "Spirit slots updated.",
         List{b, "", a + "~copy1_1"}},
        {"the same spirit where it stands", b, 0, -1, "Choose a different slot or Spirit.",
         List{b, "", a + "~copy1_1"}},
        {"emptying a slot", "", 0, -1, "Spirit slots updated.", List{"", "", a + "~copy1_1"}},
        {"emptying an empty slot", "", 1, -1, "Choose a different slot or Spirit.",
         List{"", "", a + "~copy1_1"}},
        {"an unknown instance", "nobody", 0, -1, "This Spirit is not available in this build.",
         List{"", "", a + "~copy1_1"}},
        {"a slot past the three", a, 3, -1, "Choose a different slot or Spirit.",
         List{"", "", a + "~copy1_1"}},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.name);
        // Read again for each row, because a successful step moves the revision. The stale row
        // passes 0, which the two updates before it have left behind.
        const int64_t revision = step.revision < 0 ? t.revision() : step.revision;
        EXPECT_EQ(said(t.lanterns().equip_slot(g, step.uid, step.slot, revision)), step.message);
        EXPECT_EQ(t.slots(), step.slots);
    }
    EXPECT_TRUE(g.part<BoundLanterns>().valid(g.state()));
}

// A copy nobody has levelled is turned into a count per spirit when the record is read, and its
// instance disappears. It must stay an instance while something refers to its uid, or that
// reference would point at nothing.
TEST(BoundLanternsSlots, UntouchedCopiesFoldBackUnlessSomethingHoldsThem) {
    SpiritGame t;
    t.stage(30);
    t.own({3});
    const std::string a = spirit(0);
    struct Row {
        const char *name;
        std::function<void(GameState &)> hold;
        bool folded;
    };
    // The preset row keeps its reference outside the spirits' record, in battle_presets, so
    // folding has to look beyond its own data.
    const Row rows[] = {
        {"nothing holds it", nullptr, true},
        {"a battle slot",
         [&](GameState &g) {
             g.state().rec_mut("bound_lanterns")["slots"] = List{"", a + "~copy2_1", ""};
         },
         false},
        {"a battle preset",
         [&](GameState &g) {
             g.state()["battle_presets"] = Dict{{"presets", List{Dict{{"spirits", List{a + "~copy2_1"}}}}}};
         },
         false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // Puts the copy back and empties the slots for each row, so no row depends on what the one
        // before it left.
        t.edit_record([&](Dict &d) {
            Dict copy = t.lanterns()._record(a);
            copy["rarity"] = 2;
            copy["evolution_stage"] = 1;
            copy["copy_grade"] = 2;
            d["instances"].as_object()[a + "~copy2_1"] = std::move(copy);
            d["slots"] = List{"", "", ""};
            d["copies_model"] = 1;
        });
        // Clears the preset of an earlier row. Both resets must come before hold() runs, or they
        // would wipe the reference it has just made.
        t.g().state().erase("battle_presets");
        if (row.hold)
            row.hold(t.g());
        const Dict read = t.lanterns()._saved(t.state());
        EXPECT_EQ(json::rec(read, "instances").contains(a + "~copy2_1"), !row.folded);
        // The grade 2 copy is counted as 1 in the second of five places. When it is held, the
        // spirit has no count at all.
        EXPECT_EQ(json::list(json::rec(read, "copies"), a), row.folded ? (List{0, 1, 0, 0, 0}) : List{});
    }
}

TEST(BoundLanternsSlots, ASlotOpensByPurchaseOrByItselfAtItsStage) {
    SpiritGame t;
    GameState &g = t.g();
    t.stage(10);
    t.own({1}, List{false, false, false});
    EXPECT_EQ(said(t.lanterns().unlock_slot(g, 1, t.revision())), "Reach Stage 30 first.");
    EXPECT_EQ(said(t.lanterns().unlock_slot(g, 3, t.revision())), "This slot is unavailable.");
    // Stage 32 lies between the stages of slot 1 (30) and slot 2 (35), so slot 1 can now be
    // refused only for its price, its revision or being open already.
    t.stage(32);
    // One short of the price of 500, to pin the boundary.
    t.jade(499);
    EXPECT_EQ(said(t.lanterns().unlock_slot(g, 1, t.revision())), "Requires 500 Hollow Jade.");
    EXPECT_EQ(said(t.lanterns().unlock_slot(g, 0, t.revision())), "This slot is already open.")
        << "price 0: open by itself from stage 20";
    EXPECT_EQ(said(t.lanterns().unlock_slot(g, 1, t.revision() + 1)),
              "Your lantern changed. Review it again.");
    t.jade(700);
    EXPECT_EQ(said(t.lanterns().unlock_slot(g, 1, t.revision())), "Spirit slot 2 opened.");
    EXPECT_EQ(json::whole(json::rec(t.state(), "wallets"), "hollow_jade"), 200);
    // Slot 0 was stored as closed by own() and comes back open: buying slot 1 also writes down the
    // free slot that the stage had opened.
    EXPECT_EQ(json::list(json::rec(t.record(), "development"), "opened_slots"), (List{true, true, false}));
    EXPECT_EQ(said(t.lanterns().unlock_slot(g, 1, t.revision())), "This slot is already open.");
}

TEST(BoundLanternsLevels, LanternOilAndSplintersBuyOneLevelAtATime) {
    SpiritGame t;
    GameState &g = t.g();
    t.stage(30);
    // Spirit 0 has room to grow; spirit 1 stands exactly at the cap of 20.
    t.own({1, 20});
    const std::string a = spirit(0);
    // Prices are taken from the table and not written out, so the amounts below follow the shipped
    // document.
    const int64_t oil_price = t.lanterns().level_cost("oil", 1);
    const int64_t splinter_price = t.lanterns().level_cost("cubes", 1);
    // A price of 0 would make "one less than the price" negative and the shortage cases
    // meaningless.
    ASSERT_GT(oil_price, 0);
    ASSERT_GT(splinter_price, 0);
    // One unit short of oil with exactly enough splinters, so only the oil can be the reason. The
    // next case turns this round.
    t.oil(oil_price - 1);
    t.splinters(splinter_price);
    EXPECT_EQ(said(t.lanterns().level_with_oil(g, a)),
              "Requires " + BigNumber::short_text(double(oil_price)) + " Lantern Oil.");
    t.oil(oil_price + 5);
    t.splinters(splinter_price - 1);
    EXPECT_EQ(said(t.lanterns().level_with_oil(g, a)),
              "Requires " + BigNumber::short_text(double(splinter_price)) + " Soul Splinters.");
    // Surpluses of 5 oil and 2 splinters must be what remains, which shows that the exact price
    // was taken from each.
    t.splinters(splinter_price + 2);
    const int64_t revision = t.revision();
    EXPECT_EQ(said(t.lanterns().level_with_oil(g, a)), "Ember Moth · Lv. 2");
    EXPECT_EQ(t.level_of(a), 2);
    EXPECT_EQ(t.held_oil(), 5);
    EXPECT_EQ(t.held_splinters(), 2);
    EXPECT_EQ(t.revision(), revision + 1);

    EXPECT_EQ(said(t.lanterns().level_with_oil(g, spirit(1))),
              "Evolve or awaken this Spirit to raise its Lv.20 cap.");
    EXPECT_EQ(said(t.lanterns().level_with_oil(g, FOUNDING)), "Choose an owned Spirit.");

    // Without a price table nothing is paid and nothing is given.
    t.oil(1'000'000);
    t.splinters(1'000);
    // One table is empty; the other is marked loaded but has a single entry per column, one of
    // them -1, while spirit 0 is already at level 2. Neither gives a usable price, and that must
    // not be taken for a free level.
    for (bound_lanterns::LevelCosts costs :
         {bound_lanterns::LevelCosts{}, bound_lanterns::LevelCosts{{-1}, {1}, true, {}}}) {
        SCOPED_TRACE(costs.oil.size());
        t.lanterns().configure_level_costs(costs);
        EXPECT_EQ(said(t.lanterns().level_with_oil(g, a)), "Spirit level prices are unavailable.");
        EXPECT_EQ(said(t.lanterns().level_with_oil(g, spirit(1))),
                  "Evolve or awaken this Spirit to raise its Lv.20 cap.")
            << "the cap is named before the prices";
        EXPECT_EQ(t.level_of(a), 2);
        EXPECT_EQ(t.held_oil(), 1'000'000);
        EXPECT_EQ(t.held_splinters(), 1'000);
    }
}

TEST(BoundLanternsSync, PlacingAMainRefundsItsLevelsAndMovesItBetweenSyncSlots) {
    SpiritGame t;
    GameState &g = t.g();
    t.stage(40);
    // With spirit 0 at level 12, the six highest are 80, 70, 60, 50, 40 and 30. The lowest of
    // them, 30, is the sync level; the eighth spirit at level 1 plays no part.
    t.own({12, 80, 70, 60, 50, 40, 30, 1});
    const std::string a = spirit(0);
    // Both stocks start at 0, so what is held after the placement is exactly the refund.
    t.oil(0);
    t.splinters(0);
    // Adds a second instance of spirit 0 under another uid. It is owned but is not the main one,
    // so Level Sync must refuse it.
    t.edit_record([&](Dict &d) {
        d["instances"].as_object()[a + "~copy1_1"] = t.lanterns()._record(a);
        d["instances"].as_object()[a + "~copy1_1"].as_object()["copy_grade"] = 1;
        d["instances"].as_object()[a + "~copy1_1"].as_object()["normal_level"] = 3;
    });
    EXPECT_EQ(said(t.lanterns().sync_place(g, a + "~copy1_1", 0, t.revision())),
              "Choose an owned main Spirit.");
    EXPECT_EQ(said(t.lanterns().sync_place(g, FOUNDING, 0, t.revision())), "Choose an owned main Spirit.");
    EXPECT_EQ(said(t.lanterns().sync_place(g, a, 1, t.revision())), "Open this sync slot first.");
    EXPECT_EQ(said(t.lanterns().sync_place(g, a, 0, t.revision() + 1)),
              "Your Spirits changed. Review them again.");

    // Level 12 drops to 1 and the prices of levels 1 to 11 come back in both currencies, so
    // syncing costs the player nothing already paid.
    const Dict r = t.lanterns().sync_place(g, a, 0, t.revision());
    EXPECT_EQ(said(r), "Level Sync updated.") << "slot 0 is free from stage 25";
    EXPECT_EQ(t.level_of(a), 1);
    EXPECT_EQ(t.held_oil(), t.priced("oil", 12));
    EXPECT_EQ(t.held_splinters(), t.priced("cubes", 12));
    EXPECT_EQ(t.sync_slots(), (List{a, "", ""}));
    EXPECT_EQ(json::list(json::rec(t.record(), "sync"), "opened"), (List{true, false, false}));
    EXPECT_EQ(t.lanterns().effective_level(t.state(), a), 20)
        << "the sync level 30, held to a common cap of 20";
    EXPECT_EQ(said(t.lanterns().sync_place(g, a, 0, t.revision())), "Choose a different Spirit.");

    // Enough for sync slot 1, but what is left does not reach the 2500 for sync slot 2. Stage 40
    // is past both slots' stages, so only the price can refuse.
    t.jade(1000);
    EXPECT_EQ(said(t.lanterns().unlock_sync_slot(g, 1, t.revision())), "Sync slot 2 opened.");
    EXPECT_EQ(said(t.lanterns().unlock_sync_slot(g, 1, t.revision())), "This sync slot is already open.");
    EXPECT_EQ(said(t.lanterns().unlock_sync_slot(g, 2, t.revision())), "Requires 2500 Hollow Jade.");
    const int64_t oil_before = t.held_oil();
    // Moving an already synced spirit empties its old slot, so it does not stand in two. Its level
    // is already 1, hence no second refund.
    EXPECT_EQ(said(t.lanterns().sync_place(g, a, 1, t.revision())), "Level Sync updated.");
    EXPECT_EQ(t.sync_slots(), (List{"", a, ""}));
    EXPECT_EQ(t.held_oil(), oil_before) << "a level-1 spirit refunds nothing";
    // An empty id clears the slot, which then stays open for another spirit.
    EXPECT_EQ(said(t.lanterns().sync_place(g, "", 1, t.revision())), "Level Sync updated.");
    EXPECT_EQ(t.sync_slots(), (List{"", "", ""}));
    SaveCheck check;
    check.game = &g;
    check.data = g.data().get();
    EXPECT_TRUE(g.part<BoundLanterns>().valid(g.state(), check)) << check.reason;
}

TEST(BoundLanternsSync, AResetIsOfferedOnlyWhenAStrongerSpiritWaitsOutsideTheSix) {
    SpiritGame t;
    GameState &g = t.g();
    t.stage(40);
    // Levels 90 to 40 fill the six places and the spirit at level 30 stays outside. At equal
    // rarity it is not stronger than those inside, so no reset is offered at first.
    t.own({90, 80, 70, 60, 50, 40, 30});
    t.oil(0);
    EXPECT_EQ(t.lanterns().reset_candidate(t.lanterns()._saved(t.state())), "");
    EXPECT_EQ(said(t.lanterns().reset_higher_level(g, t.revision())),
              "No stronger Spirit waits for a place among the Higher Spirits.");
    // Raising the rarity alone makes it the stronger spirit while its level of 30 still keeps it
    // out of the six.
    t.edit_record([&](Dict &d) { d["instances"].as_object()[spirit(6)].as_object()["rarity"] = 2; });
    EXPECT_EQ(said(t.lanterns().reset_higher_level(g, t.revision() + 1)),
              "Your Spirits changed. Review them again.");
    // Worked out for spirit 5 at level 40, that is the prices of levels 1 to 39, before the reset
    // brings it to level 1.
    const int64_t refund = t.priced("oil", 40);
    const Dict r = t.lanterns().reset_higher_level(g, t.revision());
    EXPECT_EQ(said(r), "Level reset; " + BigNumber::short_text(double(refund)) + " Lantern Oil returned.");
    EXPECT_EQ(t.level_of(spirit(5)), 1) << "the weakest of the six";
    EXPECT_EQ(t.held_oil(), refund);

    // The refund stops at the font's cap.
    t.own({90, 80, 70, 60, 50, 40, 30});
    // own() has rebuilt the record with plain spirits, so the higher rarity must be set again for
    // the reset to be offered.
    t.edit_record([&](Dict &d) { d["instances"].as_object()[spirit(6)].as_object()["rarity"] = 2; });
    // Room for only 10 more oil, less than the refund. The reset still succeeds and the surplus is
    // not kept.
    t.oil(int64_t(vigil_font::OIL_CAP) - 10);
    ASSERT_TRUE(json::flag(t.lanterns().reset_higher_level(g, t.revision()), "ok"));
    EXPECT_EQ(t.held_oil(), int64_t(vigil_font::OIL_CAP));
}

TEST(BoundLanternsRollback, APendingRewardOrAFailedSaveLeavesEverythingAsItWas) {
    struct Op {
        const char *name;
        std::function<Dict(SpiritGame &)> run;
    };
    // Each operation must be able to succeed from the one position prepared below, so changing
    // that setup for one of them can break another.
    const Op ops[] = {
        {"claim", [](SpiritGame &t) { return t.lanterns().claim_spirit(t.g(), spirit(8), t.revision()); }},
        {"equip", [](SpiritGame &t) { return t.lanterns().equip_slot(t.g(), spirit(0), 0, t.revision()); }},
        {"open a slot", [](SpiritGame &t) { return t.lanterns().unlock_slot(t.g(), 2, t.revision()); }},
        {"level", [](SpiritGame &t) { return t.lanterns().level_with_oil(t.g(), spirit(0)); }},
        {"open a sync slot",
         [](SpiritGame &t) { return t.lanterns().unlock_sync_slot(t.g(), 1, t.revision()); }},
        {"sync", [](SpiritGame &t) { return t.lanterns().sync_place(t.g(), spirit(0), 0, t.revision()); }},
        {"reset", [](SpiritGame &t) { return t.lanterns().reset_higher_level(t.g(), t.revision()); }},
    };
    // None is the control run: it shows that the operation works from this position, so a refusal
    // in the other two runs can be put down to the fault.
    enum class Fault { None, PendingReward, FailedSave };
    for (const Op &op : ops) {
        for (Fault fault : {Fault::None, Fault::PendingReward, Fault::FailedSave}) {
            SCOPED_TRACE(std::string(op.name) + " " + std::to_string(int(fault)));
            SpiritGame t;
            t.stage(40);
            t.g().state()["first_clears"] = List{40};
            // Slot 2 is left closed so that "open a slot" has one to buy, and spirit 8 is not
            // among the seven owned, so it can still be claimed.
            t.own({12, 80, 70, 60, 50, 40, 30}, List{true, true, false});
            // A stronger spirit waits outside the six, so a reset is offered.
            t.edit_record([&](Dict &d) { d["instances"].as_object()[spirit(0)].as_object()["rarity"] = 2; });
            t.jade(5000);
            t.oil(1'000'000);
            t.splinters(1'000);
            // The whole state is compared as text, not chosen fields, so a change anywhere in it
            // shows. It is taken after the setup, which must be complete by this point.
            const std::string before = json::print(Value(t.state())).text;
            if (fault == Fault::PendingReward)
                test_support::put_phase(t.g().combat(), "reward_pending");
            // The save is written to a .tmp file first, so failing that write makes the save fail.
            if (fault == Fault::FailedSave)
                t.economy.f->faulty.fail_on(FaultyFileSystem::Op::Write,
                                            std::string(GameState::SAVE_FILE_NAME) + ".tmp");
            const Dict r = op.run(t);
            if (fault == Fault::None) {
                EXPECT_TRUE(json::flag(r, "ok")) << said(r);
                // Also proves that the comparison can see the change; without this, equal texts
                // after a fault would mean little.
                EXPECT_NE(json::print(Value(t.state())).text, before);
                continue;
            }
            EXPECT_FALSE(json::flag(r, "ok"));
            EXPECT_EQ(said(r),
                      fault == Fault::PendingReward ? BoundLanterns::PENDING_REWARD : BoundLanterns::UNSAVED);
            EXPECT_EQ(json::print(Value(t.state())).text, before);
        }
    }
}

TEST(BoundLanternsSlots, AnOldSaveKeepsItsRetiredLanternUntilItIsUnequipped) {
    SpiritGame t;
    GameState &g = t.g();
    t.stage(30);
    // The version 1 form has one equipped lantern and no instances or slots. It must be valid as
    // it stands, before any action has rewritten it.
    g.state()["bound_lanterns"] = Dict{{"version", 1},
                                       {"owned", List{FOUNDING}},
                                       {"equipped", FOUNDING},
                                       {"revision", 2},
                                       {"cooldown_remaining", 1.5}};
    ASSERT_TRUE(t.lanterns().valid(t.state()));
    EXPECT_EQ(said(t.lanterns().equip(g, "nobody", 2)), "Choose an owned Spirit instance.");
    EXPECT_EQ(said(t.lanterns().equip(g, "", 1)), "Your lantern changed. Review it again.");
    // Unequipping is the change an old save can still make with its lantern. It moves the revision
    // from 2 to 3, which the calls below pass.
    EXPECT_EQ(said(t.lanterns().equip(g, "", 2)), "Spirit slots updated.");
    EXPECT_EQ(json::whole(t.record(), "version"), 2) << "the first commit stores the current form";
    EXPECT_EQ(t.slots(), (List{"", "", ""}));
    EXPECT_EQ(json::text(t.record(), "equipped"), "");
    EXPECT_EQ(json::num(t.record(), "cooldown_remaining"), 1.5) << "the mirror keeps the lantern's cooldown";
    EXPECT_EQ(said(t.lanterns().equip(g, "", 3)), "Choose a different owned lantern.");
    // Not the answer given for the unknown uid "nobody" above: this refusal is about the build no
    // longer offering the lantern.
    EXPECT_EQ(said(t.lanterns().equip(g, FOUNDING, 3)), "This Spirit is not available in this build.")
        << "a retired lantern is never equipped again";
    EXPECT_TRUE(t.lanterns().valid(t.state()));
}
