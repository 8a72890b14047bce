// Wyrmblood pages over a small table: its table checks, pages opened by ash credits at a depth from one
// stream, rerolls with their refusals, the advanced reroll's pending choice across a reload, failed
// saves, the totals and the validator; then, over the shipped content, an ember win whose ash opens a
// page that the growth points count after the recalculation, and its advert double.

#include "relic_fixture.h"

#include "game/content_db.h"
#include "growth/growth_points.h"
#include "shop/ad_bonus.h"
#include "support/game_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using namespace relic_test;

namespace {

// Tells whether an error starts with the table's path and the exact field; the closing colon keeps
// a longer field name from matching.
bool names(const std::vector<std::string> &errors, std::string_view path, const std::string &field) {
    const std::string prefix = std::string(path) + ": " + field + ": ";
    return std::any_of(errors.begin(), errors.end(),
                       [&](const std::string &e) { return e.starts_with(prefix); });
}

// Reads through the view, so a game with no record yet gives an empty list.
List pages(const RelicGame &t) {
    return json::list(wb::view(t.state()), "pages");
}

// Accepts a freshly rolled page only. Pages set by hand with 3s are valid records but fail here,
// which is how the reroll tests tell a new page from an old one.
bool page_ok(const Value &v) {
    const Dict *p = v.if_object();
    // A value that is not a record, or one without exactly five stats, is no page. The stat names
    // themselves are not checked.
    if (!p || p->size() != 5)
        return false;
    return std::all_of(p->begin(), p->end(), [](const auto &kv) {
        const int64_t n = json::whole(kv.value());
        return n >= 1 && n <= 2; // the small table rolls 1 or 2
    });
}

} // namespace

// Loads the table once per broken field and expects an error that names it. Six unlock depths are
// refused although they rise properly, so the list has a limit on its length too.
TEST(WyrmbloodContent, ABrokenTableStopsTheLoadNamingTheField) {
    struct Case {
        const char *field;
        std::function<void(Dict &)> edit;
    };
    const std::vector<Case> cases = {
        {"stats",
         [](Dict &d) {
             d["stats"] = List{"str", "acc"};
         }},
        {"stats",
         [](Dict &d) {
             // Naming a stat twice is refused: a page holds one value per stat, so the second
             // could have no place of its own.
             d["stats"] = List{"str", "str"};
         }},
        {"max_per_stat", [](Dict &d) { d.erase("max_per_stat"); }},
        {"roll_weights",
         [](Dict &d) {
             // The weight at position n stands for a roll of n + 1, so four weights could roll a 4
             // where a stat may reach 3 at most.
             d["roll_weights"] = List{1, 1, 1, 1};
         }}, // rolls past 3
        {"roll_weights",
         [](Dict &d) {
             // As with any weighted draw, a total of 0 leaves nothing to pick.
             d["roll_weights"] = List{0, 0};
         }},
        {"page_unlock_depth",
         [](Dict &d) {
             // Two pages at the same depth are refused: the depths must rise from page to page.
             d["page_unlock_depth"] = List{1, 3, 3};
         }},
        {"page_unlock_depth", [](Dict &d) { d["page_unlock_depth"] = List{1, 2, 3, 4, 5, 6}; }},
        {"reroll_cost", [](Dict &d) { d["reroll_cost"] = List{}; }},
        {"advanced_multiplier", [](Dict &d) { d["advanced_multiplier"] = 0; }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.field);
        RelicGame t({.blood = c.edit});
        EXPECT_TRUE(names(t.economy.data->errors, wb::PATH, c.field));
    }
}

// Follows the ash, the revision and both random streams through three credits, then repeats the
// page opening in a second game. The record keeps its own stream, so later draws elsewhere cannot
// change which pages come next.
TEST(WyrmbloodCredit, AshOpensPagesOnlyOnceEarnedAndRollsThemFromOneStream) {
    RelicGame t;
    // Compares addresses, not contents: two views without a record must return the same object.
    EXPECT_EQ(&wb::view(t.state()), &wb::view(t.state())) << "the empty record is shared, never a fresh copy";
    EXPECT_EQ(wb::view(t.state()), wb::empty());

    // Nothing earned: no page, whatever the depth.
    const uint64_t shared = t.g().rng().state();
    // Depth 9 would reach all three pages, but a credit of 0 leaves `earned` at 0, and that alone
    // keeps them shut. The record is still made, with its revision at 1 and no stream seeded.
    wb::credit(t.g(), 0, 9);
    EXPECT_TRUE(pages(t).empty());
    EXPECT_EQ(json::text(t.blood(), "rng_state"), "");
    EXPECT_EQ(json::whole(t.blood(), "revision"), 1);
    EXPECT_EQ(t.g().rng().state(), shared);

    // One credit at depth 6 opens the three pages, seeding the stream with one shared draw.
    Rng expect(shared);
    // A twin of the shared generator, moved on by one draw, shows where the real one must stand
    // once the stream has been seeded.
    expect.randi();
    wb::credit(t.g(), 15, 6);
    ASSERT_EQ(pages(t).size(), 3u);
    for (const Value &p : pages(t))
        EXPECT_TRUE(page_ok(p)) << json::print_sorted(p).text;
    EXPECT_EQ(t.g().rng().state(), expect.state()) << "one draw of the shared generator";
    const std::string stream = json::text(t.blood(), "rng_state");
    EXPECT_FALSE(stream.empty());
    EXPECT_EQ(json::whole(t.blood(), "ash"), 15);
    EXPECT_EQ(json::whole(t.blood(), "earned"), 15);
    EXPECT_EQ(json::whole(t.blood(), "revision"), 2);

    // A credit that opens no new page draws nothing but still marks the record.
    const List held = pages(t);
    // The same depth again opens nothing, so neither the shared generator nor the stored stream
    // moves; the ash goes from 15 to 20 and the revision to 3.
    wb::credit(t.g(), 5, 6);
    EXPECT_EQ(pages(t), held);
    EXPECT_EQ(json::text(t.blood(), "rng_state"), stream);
    EXPECT_EQ(t.g().rng().state(), expect.state());
    EXPECT_EQ(json::whole(t.blood(), "revision"), 3);
    EXPECT_EQ(json::whole(t.blood(), "ash"), 20);

    // The same three pages come from the same stream whether opened at once or one credit at a time.
    RelicGame stepwise;
    // Both games must seed their streams from the same shared state, or the pages could not be
    // compared.
    stepwise.g().rng().set_state(shared);
    // Depths 1, 3 and 6 open one page each. Only the first credit seeds the stream; the other two
    // go on from the stored state, which is why the three pages match those opened at once.
    wb::credit(stepwise.g(), 5, 1);
    wb::credit(stepwise.g(), 5, 3);
    wb::credit(stepwise.g(), 5, 6);
    EXPECT_EQ(pages(stepwise), held);
}

TEST(WyrmbloodCredit, CreditsClampAndANegativeOneAddsNothing) {
    RelicGame t;
    // Ash starts 3 below the cap and `earned` 1 below it, so the two are clamped from different
    // distances.
    t.blood(Dict{{"ash", wb::ASH_CAP - 3}, {"earned", wb::ASH_CAP - 1}});
    // Depth 0 lies below the first page's depth, so this test moves the balances without opening
    // anything.
    wb::credit(t.g(), 1e12, 0);
    EXPECT_EQ(json::whole(t.blood(), "ash"), wb::ASH_CAP);
    EXPECT_EQ(json::whole(t.blood(), "earned"), wb::ASH_CAP);
    // A credit of -40 adds nothing and takes nothing, but it is the second call, so the revision
    // reaches 2.
    wb::credit(t.g(), -40, 0);
    EXPECT_EQ(json::whole(t.blood(), "ash"), wb::ASH_CAP);
    EXPECT_EQ(json::whole(t.blood(), "revision"), 2);
    EXPECT_EQ(wb::pages_open(t.db(), t.state(), 0), 0);
    // Depth 3 meets the first two unlock depths and not the third, which opens at 6.
    EXPECT_EQ(wb::pages_open(t.db(), t.state(), 3), 2);
}

TEST(WyrmbloodReroll, PricesAndRefusalsInOrderChangeNothing) {
    RelicGame t;
    EXPECT_EQ(wb::cost(t.db(), 0, false), 10);
    // The advanced price is the page's plain price times 4: 20 × 4 = 80.
    EXPECT_EQ(wb::cost(t.db(), 1, true), 80);
    EXPECT_EQ(wb::cost(t.db(), 2, false), 20) << "past the list: its last entry";
    EXPECT_EQ(wb::cost(t.db(), 2, true), 80);

    struct Case {
        const char *what;
        Dict record;
        int64_t page;
        bool advanced;
        std::string message;
    };
    const Dict two{{"pages", List{page(1, 1, 1, 1, 1), page(2, 2, 2, 2, 2)}}, {"earned", 99}};
    // Copies the two-page record and lays `extra` over it, so each case shows only what leads to
    // its refusal.
    auto with = [&](Dict extra) {
        Dict d = two;
        for (const auto &kv : extra)
            d[kv.key()] = kv.value();
        return d;
    };
    // The order is sealed page, pending choice, then price. The pending case asks for page 1 while
    // page 0 waits, with ash to spare: one open choice blocks the rerolls of other pages too. The
    // last two cases are one ash short, 19 for 20 and 79 for 80.
    const Case cases[] = {
        {"a page past the open ones", with(Dict{{"ash", 99}}), 2, false, "That page is still sealed."},
        {"a negative page", with(Dict{{"ash", 99}}), -1, false, "That page is still sealed."},
        {"no page at all", Dict{{"ash", 99}}, 0, false, "That page is still sealed."},
        {"a choice pending",
         with(Dict{{"ash", 99}, {"pending", Dict{{"page", 0}, {"roll", page(3, 3, 3, 3, 3)}}}}), 1, false,
         "Choose which page to keep first."},
        {"too little ash", with(Dict{{"ash", 19}}), 1, false, "Requires 20 Wyrmheart Ash."},
        {"too little for the advanced one", with(Dict{{"ash", 79}}), 1, true, "Requires 80 Wyrmheart Ash."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // A new game per case, so no record or random state carries over from the one before.
        RelicGame g;
        g.blood(c.record);
        const Dict before = g.state();
        const Dict r = wb::reroll(g.g(), c.page, c.advanced);
        EXPECT_FALSE(json::flag(r, "ok"));
        EXPECT_EQ(said(r), c.message);
        // Compares the whole state: a refusal may not touch the ash, the page, the stream or the
        // revision.
        EXPECT_EQ(g.state(), before);
    }
}

TEST(WyrmbloodReroll, APlainRerollReplacesThePageAndAshEqualToThePriceIsEnough) {
    RelicGame t;
    // The page holds 3s, allowed by the maximum but never rolled by this table, so a page that
    // passes `page_ok` must have been replaced.
    t.blood(Dict{{"pages", List{page(3, 3, 3, 3, 3)}}, {"earned", 10}, {"ash", 10}});
    const Dict r = wb::reroll(t.g(), 0, false);
    ASSERT_TRUE(json::flag(r, "ok")) << said(r);
    EXPECT_EQ(said(r), "The blood stirs.");
    EXPECT_EQ(json::whole(t.blood(), "ash"), 0);
    ASSERT_EQ(pages(t).size(), 1u);
    EXPECT_TRUE(page_ok(pages(t)[0])) << "a page of 3s rolls again into the table's 1s and 2s";
    // The record was set up without a stream, so the reroll had to seed one itself, just as a
    // credit does when it opens a page.
    EXPECT_FALSE(json::text(t.blood(), "rng_state").empty());
    EXPECT_EQ(json::whole(t.blood(), "revision"), 1);
}

// An advanced reroll takes its ash at once and stores the new roll beside the old page. `settle`
// then puts one of the two in place and clears the choice. The test takes both ways out from the
// same pending roll, one in the reloaded game and one in the first.
TEST(WyrmbloodReroll, TheAdvancedChoiceWaitsAcrossAReloadAndOnlyTheKeptPageCounts) {
    RelicGame t;
    const Dict old_page = page(3, 3, 3, 3, 3);
    t.blood(Dict{{"pages", List{old_page}}, {"earned", 100}, {"ash", 100}});
    ASSERT_TRUE(json::flag(wb::reroll(t.g(), 0, true), "ok"));
    // The advanced price of the first page is 10 × 4 = 40, which leaves 60 of the 100.
    EXPECT_EQ(json::whole(t.blood(), "ash"), 60);
    EXPECT_EQ(pages(t)[0].get_object(), old_page) << "the page waits for the choice";
    // The old page gives 3 while the pending roll can hold only 1 or 2, so a 3 shows that the roll
    // was neither added nor swapped in.
    EXPECT_EQ(json::whole(wb::totals(t.state()), "str"), 3) << "the pending roll never counts";
    // Kept as a copy, because `settle` empties the stored choice before the kept page is compared
    // with it.
    const Dict pending = json::rec(t.blood(), "pending");
    EXPECT_EQ(json::whole(pending, "page"), 0);

    // A second game built from what was saved. It has its own state, so settling there leaves the
    // choice in `t` open.
    auto other = t.reloaded();
    EXPECT_EQ(json::rec(wb::view(other->state()), "pending"), pending) << "the choice survives a reload";
    // The choice is checked again after the load, so reloading is no way around it.
    EXPECT_EQ(said(wb::reroll(*other, 0, false)), "Choose which page to keep first.");

    const Dict kept = wb::settle(*other, true);
    ASSERT_TRUE(json::flag(kept, "ok")) << said(kept);
    EXPECT_EQ(said(kept), "New blood kept.");
    EXPECT_EQ(json::list(wb::view(other->state()), "pages")[0].get_object(), json::rec(pending, "roll"));
    EXPECT_EQ(json::whole(wb::totals(other->state()), "str"), json::whole(json::rec(pending, "roll"), "str"));
    // The first `settle` cleared the choice, so a repeated call finds nothing and cannot apply the
    // roll twice.
    EXPECT_EQ(said(wb::settle(*other, true)), "Nothing to choose.");

    // The game that was not reloaded still waits; keeping the old page keeps it, and the ash stays spent.
    const Dict r = wb::settle(t.g(), false);
    EXPECT_EQ(said(r), "Old blood kept.");
    EXPECT_EQ(pages(t)[0].get_object(), old_page);
    // Keeping the old page gives no refund: the ash paid for the roll, not for the result.
    EXPECT_EQ(json::whole(t.blood(), "ash"), 60);
    EXPECT_TRUE(json::rec(t.blood(), "pending").empty());
}

// Both steps that save are made to fail in turn. The reroll must give back its ash and leave no
// pending roll; the settle must leave the choice open, so the player can still make it.
TEST(WyrmbloodReroll, FailedSavesPutEverythingBack) {
    RelicGame t;
    t.blood(Dict{{"pages", List{page(1, 1, 1, 1, 1)}}, {"earned", 100}, {"ash", 100}});
    t.fail_saves();
    const Dict before = t.state();
    Dict r = wb::reroll(t.g(), 0, true);
    EXPECT_EQ(said(r), "Wyrmblood could not be saved. Nothing was spent.");
    EXPECT_EQ(t.state(), before);

    // Saves have to work again here, or there would be no pending choice for the second half to
    // settle.
    t.economy.f->faulty.clear();
    ASSERT_TRUE(json::flag(wb::reroll(t.g(), 0, true), "ok"));
    t.fail_saves();
    // Taken after the good reroll, so it includes the pending roll and the ash already paid.
    const Dict waiting = t.state();
    r = wb::settle(t.g(), true);
    EXPECT_EQ(said(r), "Wyrmblood could not be saved.");
    EXPECT_EQ(t.state(), waiting);
}

TEST(WyrmbloodReroll, ABrokenPendingChoiceReadsAsNoneInsteadOfCrashing) {
    // Three ways to break the choice: a page index outside the one open page, a roll that is text,
    // and an index stored as text with no roll at all.
    for (const Value &broken : {Value(Dict{{"page", 7}, {"roll", page(1, 1, 1, 1, 1)}}),
                                Value(Dict{{"page", 0}, {"roll", "blood"}}), Value(Dict{{"page", "0"}})}) {
        SCOPED_TRACE(json::print_sorted(broken).text);
        RelicGame t;
        t.blood(Dict{{"pages", List{page(1, 1, 1, 1, 1)}}, {"earned", 5}, {"ash", 5}, {"pending", broken}});
        // Reading is lenient where validation is strict: a broken choice counts as none, so
        // `settle` never indexes a page with it, while the validator below still rejects the
        // record.
        EXPECT_FALSE(wb::pending(t.db(), t.state()));
        EXPECT_EQ(said(wb::settle(t.g(), true)), "Nothing to choose.");
        SaveCheck check{.data = t.db()};
        EXPECT_FALSE(wb::valid(t.state(), check)) << "the validator still refuses it";
    }
}

TEST(WyrmbloodTotals, PagesSumPerStat) {
    RelicGame t;
    // The third entry is not a record and is skipped without spoiling the sum. For hp the two real
    // pages give 2 + 2 = 4, for vit 3 + 1 = 4.
    t.blood(Dict{{"pages", List{page(1, 2, 3, 1, 2), page(2, 2, 1, 1, 1), Value("torn")}}});
    EXPECT_EQ(wb::totals(t.state()), (Dict{{"str", 3}, {"hp", 4}, {"vit", 4}, {"cri", 2}, {"luk", 3}}));
    // A state without the record gives an empty result, not five zeros.
    EXPECT_TRUE(wb::totals(Dict{}).empty());
}

// Each case edits a valid empty record and runs the validator over a state that holds nothing
// else. Whole numbers may be stored as reals, so 5.0 passes where 0.5 does not.
TEST(WyrmbloodRecord, TheValidatorRefusesBrokenRecords) {
    struct Case {
        const char *name;
        std::function<void(Dict &)> edit;
        bool ok;
    };
    const std::vector<Case> cases = {
        {"the empty record", [](Dict &) {}, true},
        {"three pages and a choice",
         [](Dict &r) {
             // Three pages are the most this table allows, and index 2 is the last one a pending
             // choice may name.
             r["pages"] = List{page(1, 1, 1, 1, 1), page(3, 3, 3, 3, 3), page(2, 1, 2, 1, 2)};
             r["pending"] = Dict{{"page", 2}, {"roll", page(1, 2, 3, 1, 2)}};
         },
         true},
        {"reals without fraction", [](Dict &r) { r["ash"] = 5.0; }, true},
        {"more pages than the table",
         [](Dict &r) {
             // Four pages against three unlock depths: the fourth has no depth that could have
             // opened it.
             r["pages"] =
                 List{page(1, 1, 1, 1, 1), page(1, 1, 1, 1, 1), page(1, 1, 1, 1, 1), page(1, 1, 1, 1, 1)};
         },
         false},
        {"a page missing a stat",
         [](Dict &r) {
             Dict p = page(1, 1, 1, 1, 1);
             // A page must hold each of the table's stats; a missing one is not read as 0.
             p.erase("luk");
             r["pages"] = List{p};
         },
         false},
        {"a page with an extra stat",
         [](Dict &r) {
             Dict p = page(1, 1, 1, 1, 1);
             // The five proper stats are all there, so the refusal comes from the sixth alone.
             p["acc"] = 1;
             r["pages"] = List{p};
         },
         false},
        {"a stat at 0", [](Dict &r) { r["pages"] = List{page(1, 0, 1, 1, 1)}; }, false},
        {"a stat past the max", [](Dict &r) { r["pages"] = List{page(1, 4, 1, 1, 1)}; }, false},
        {"a pending page outside the pages",
         [](Dict &r) {
             // Indices count from 0, so with one open page only 0 is a valid target.
             r["pages"] = List{page(1, 1, 1, 1, 1)};
             r["pending"] = Dict{{"page", 1}, {"roll", page(1, 1, 1, 1, 1)}};
         },
         false},
        {"version 2", [](Dict &r) { r["version"] = 2; }, false},
        {"a fractional revision", [](Dict &r) { r["revision"] = 0.5; }, false},
        {"ash past the cap", [](Dict &r) { r["ash"] = 3e9; }, false},
        {"pages as a record", [](Dict &r) { r["pages"] = Dict{}; }, false},
        {"a numeric stream", [](Dict &r) { r["rng_state"] = 5; }, false},
        {"a broken awakening",
         [](Dict &r) {
             // The awakening's view would fill in the missing keys, but the validator wants the
             // block complete. The record check therefore has to pass the block on to its own
             // validator.
             r["awaken"] = Dict{{"step", 1}};
         },
         false},
        {"a sound awakening", [](Dict &r) { r["awaken"] = wa::empty(); }, true},
    };
    RelicGame t;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Dict record = wb::empty();
        c.edit(record);
        // The record is placed under its key in an otherwise empty state, so the validator may
        // depend on nothing else in a save.
        Dict state{{std::string(wb::KEY), record}};
        SaveCheck check{.data = t.db()};
        EXPECT_EQ(wb::valid(state, check), c.ok) << check.reason;
    }
    SaveCheck check{.data = t.db()};
    // Having no record is valid, as in a game that has earned no ash or cinder yet; a record of
    // the wrong type is not.
    EXPECT_TRUE(wb::valid(Dict{}, check));
    EXPECT_FALSE(wb::valid(Dict{{std::string(wb::KEY), List{}}}, check));
}

TEST(WyrmbloodRecord, EveryReloadAfterACreditKeepsTheSameValues) {
    RelicGame t;
    // Depth 3 opens two pages, so the saved record holds rolled pages and a used stream. The
    // cinder goes into the awakening block of the same record.
    wb::credit(t.g(), 7, 3);
    wa::credit(t.g(), 12);
    auto once = t.reloaded();
    // Compares the whole record, so a load that rolled a page again, moved the stream or raised
    // the revision would fail here.
    EXPECT_EQ(wb::view(once->state()), t.blood());
    EXPECT_EQ(json::whole(wa::view(once->state()), "cinder"), 12);
}

namespace {

// A late hero over the shipped content, with growth points in every stat.
struct EmberGame {
    EmberGame() {
        // The clock is set before the game is made, so the game starts at a fixed time and not at
        // the machine's.
        f.clock.set_unix_ms(1'893'456'000'000.0 + 3'600'000.0);
        game = f.make();
        // With asynchronous saves off, a transaction has its save result by the time it returns,
        // so the tests can check it at once.
        game->set_async_transaction_saves(false);
        game->new_game("female", "class_muhurcu");
        // Stage and level are written straight into the state to skip the play that would lead
        // there; the recalculation at the end brings the stats in line.
        game->state()["highest_stage"] = 200;
        game->state()["level"] = 40;
        EXPECT_TRUE(json::flag(game->begin_stage(1), "ok"));
        Dict &growth = game->state()[growth_points::KEY].as_object();
        // Points spent in str give the page factor something to multiply. With none spent, a new
        // page could not raise the attack.
        growth["spent"] = Dict{{"str", 5}};
        game->recalculate();
    }
    GameState &g() { return *game; }
    // Declared before `game`, so it is destroyed after it: members go in reverse order, and the
    // game was made from this fixture.
    test_support::GameFixture f;
    std::unique_ptr<GameState> game;
};

} // namespace

// Runs the whole chain: a won dungeon pays ash, the ash opens a page, the page raises the factor
// and the recalculation carries it into the attack.
TEST(WyrmbloodEmber, AWinThatPaysAshShowsTheNewPageInTheGrowthPointsAfterTheRecalculation) {
    EmberGame e;
    // Both values are read before the fight, and the factor must be exactly 1.0, so that the later
    // rise can only come from the new page.
    const double factor = growth_points::latent_factor(e.g().state(), "str");
    const double attack = e.g().stats()->attack;
    ASSERT_EQ(factor, 1.0);
    ASSERT_TRUE(json::flag(dungeons::enter(e.g(), "unslain_ember", 1, false, "wyrmheart_ash", 0), "ok"));
    // Damage is set equal to the boss's health, so the run ends as a full kill without playing out
    // the fight.
    e.g().combat().dungeon.boss_hp = 1000.0;
    e.g().combat().dungeon.damage = 1000.0;
    dungeons::finish(e.g(), true);

    // A reference into the live state, not a copy, so it is only read until the next change to the
    // record.
    const Dict &blood = wb::view(e.g().state());
    ASSERT_EQ(json::list(blood, "pages").size(), 1u) << "the shipped first page opens at depth 1";
    const int64_t str = json::whole(json::list(blood, "pages")[0].get_object(), "str");
    EXPECT_GE(str, 1);
    EXPECT_GT(json::whole(blood, "ash"), 0);
    // Each point of the stat on a page adds 2 percent: a roll of 2 gives 1.04. The factor reads
    // the record directly, so it is right even before the recalculation.
    EXPECT_DOUBLE_EQ(growth_points::latent_factor(e.g().state(), "str"), 1.0 + 0.02 * double(str));
    e.g().recalculate();
    EXPECT_GT(e.g().stats()->attack, attack);

    // The advert double credits the same ash again.
    const int64_t ash = json::whole(blood, "ash");
    const Dict claim = ad_bonus::x2_claim(e.g(), "dungeon", Dict{{"wyrmheart_ash", ash}, {"cleared", true}});
    ASSERT_TRUE(json::flag(claim, "ok")) << said(claim);
    EXPECT_EQ(json::whole(wb::view(e.g().state()), "ash"), 2 * ash);
}

// The reward's key decides which record the double goes to: oil to the one behind `vf`, cinder to
// the awakening block. No dungeon is played, since the claim takes the amounts it is given.
TEST(WyrmbloodEmber, TheGroveAndTheEmberCinderDoublesCreditTheirOwnRecords) {
    EmberGame e;
    const Dict claim = ad_bonus::x2_claim(e.g(), "dungeon", Dict{{"lantern_oil", 40}, {"cleared", true}});
    ASSERT_TRUE(json::flag(claim, "ok")) << said(claim);
    EXPECT_EQ(json::whole(vf::view(e.g().state()), "oil"), 40);
    EXPECT_EQ(json::whole(vf::view(e.g().state()), "earned"), 40);
    // A second claim in the same game, straight after the first, must succeed as well. Cinder
    // starts at 0, so the balance ends at exactly the 9 credited.
    const Dict cinder = ad_bonus::x2_claim(e.g(), "dungeon", Dict{{"wyrm_cinder", 9}, {"cleared", true}});
    ASSERT_TRUE(json::flag(cinder, "ok")) << said(cinder);
    EXPECT_EQ(json::whole(wa::view(e.g().state()), "cinder"), 9);
}
