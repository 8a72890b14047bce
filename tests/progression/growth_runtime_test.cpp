// Training quotes and purchases against a live game over the shipped content: every refusal with its
// message, the effect limits, previews that leave the game alone, the memo, and purchases of shown,
// stale and moved quotes, with a failed save.
#include "growth/growth_runtime.h"

#include "base/big_number.h"
#include "combat/game_fight.h"
#include "game/content_db.h"
#include "game/growth_rules.h"
#include "growth/morvane_lore.h"
#include "support/game_fixture.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using growth_runtime::buy;
using growth_runtime::quote;

// Checks quote, cached_quote and buy against prices and limits computed from growth_rules, on a
// fresh game for each case. A quote is a plain Dict that is handed back to buy, so a test can
// change the game between the two calls and see what buy makes of an outdated offer. Cases write
// level, gold, experience and clears straight into the saved state. Hero stats are derived from
// that state, so an edit that must show in them needs a recalculation before the quote.
const std::string GROWTH_TMP = std::string(GameState::SAVE_FILE_NAME) + ".tmp";

struct Growth {
    // EXPECT is used because gtest's ASSERT macros return from the function, which a constructor
    // does not allow. The fixture f is declared before game, so it exists when f.make() runs and
    // is destroyed after the game.
    Growth() : game(f.make()) { EXPECT_TRUE(json::flag(game->new_game("female", "class_muhurcu"), "ok")); }
    // Writes the rank directly, with no price, gate or cap, so a case can also store a rank the
    // rules refuse, such as crit_chance 1001. The recalculation brings hero_stats in line before a
    // quote reads them.
    void set(const char *stat, int64_t rank) {
        json::rec_mut(game->state(), "training")[stat] = rank;
        game->recalculate();
    }
    // Past both critical gates.
    void open_gates() {
        // Crit chance asks for level 8 and stage 5, crit damage for level 12 and stage 10, so
        // level 12 with both clears satisfies the two together.
        game->state()["level"] = 12;
        game->state()["first_clears"] = List{5, 10};
        game->recalculate();
    }
    double gold() const { return json::num(game->state(), "gold"); }
    test_support::GameFixture f;
    std::unique_ptr<GameState> game;
};

TEST(GrowthQuote, EveryReasonWithItsMessage) {
    struct Case {
        const char *name;
        std::function<void(Growth &)> setup;
        const char *stat;
        int64_t request;
        const char *reason;
        // A function rather than a string, because some expected texts contain a price computed
        // from the game's own content, which exists only once the case has its Growth.
        std::function<std::string(Growth &)> message;
    };
    auto text = [](std::string m) { return [m](Growth &) { return m; }; };
    const Case cases[] = {
        {"a stat that is none", [](Growth &) {}, "defense", 1, "invalid",
         text("Choose a growth stat and amount.")},
        {"a request that is none", [](Growth &) {}, "attack", 5, "invalid",
         text("Choose a growth stat and amount.")},
        {"a rank past the cap", [](Growth &g) { g.set("crit_chance", 1001); }, "crit_chance", 1, "invalid",
         text("This growth record cannot be read.")},
        {"crit chance at level 7",
         [](Growth &g) {
             // With this much gold and stage 5 cleared, level 7 against the required 8 is the only
             // thing left that can lock the stat.
             g.game->state()["gold"] = 1e9;
             g.game->state()["level"] = 7;
             g.game->state()["first_clears"] = List{5};
         },
         "crit_chance", 10, "locked", text("Level 8 + Stage 5 victory")},
        {"crit damage before its stage", [](Growth &g) { g.game->state()["level"] = 12; }, "crit_multiplier",
         1, "locked", text("Level 12 + Stage 10 victory")},
        {"Deathblow before crit chance is trained", [](Growth &) {}, "death_strike_chance", 1, "locked",
         text("Critical Chance Lv 1000")},
        {"attack at its cap", [](Growth &g) { g.set("attack", growth_rules::MAIN_LEVELS); }, "attack", 1,
         "cap", text("Training limit reached.")},
        {"no gold", [](Growth &g) { g.game->state()["gold"] = 0; }, "attack", 1, "funds",
         text("Requires 1 Gold.")},
        {"no experience", [](Growth &g) { g.game->state()["xp"] = 0; }, "level", -1, "funds",
         [](Growth &g) {
             // A request of -1 asks for as many levels as the resource covers. With none covered,
             // the message names the price of the next single level. Level prices count from 0, so
             // hero level 1 pays cost("level", 0), and unlike the stat prices they are looked up
             // in the content.
             return "Requires " +
                    BigNumber::short_text(growth_rules::cost("level", 0, g.game->data().get())) + " EXP.";
         }},
        {"equipment already at 100 % with the next level paid for",
         [](Growth &g) {
             // Rank 999 gives 0.999 of crit chance at 0.001 a rank, and the hero's other crit
             // chance takes up the rest. Rank 1000 is still within the rank cap and the gold
             // covers it, so the effect limit is the only reason left to refuse.
             g.open_gates();
             g.set("crit_chance", 999);
             g.game->state()["gold"] = 1e15;
         },
         "crit_chance", 1, "effective_cap",
         text("Current equipment leaves no full training increase below the effect limit.")},
        {"equipment already at 100 % and no gold",
         [](Growth &g) {
             // The same hero without gold: the missing gold is reported ahead of the effect limit,
             // which fixes the order of the two checks.
             g.open_gates();
             g.set("crit_chance", 999);
             g.game->state()["gold"] = 0;
         },
         "crit_chance", 1, "funds",
         [](Growth &) {
             return "Requires " + BigNumber::short_text(growth_rules::cost("crit_chance", 999)) + " Gold.";
         }},
        {"Deathblow at the lore trials' cap",
         [](Growth &g) {
             // Crit chance 1000 opens the Deathblow stats; without it the answer would be
             // "locked". The rank is then put exactly on the cap that the lore gives for this
             // state, and the huge wallet rules out "funds".
             g.set("crit_chance", 1000);
             g.set("death_strike",
                   morvane_lore::death_strike_cap(morvane_lore::doc(*g.game), g.game->state()));
             g.game->state()["gold"] = 1e300;
         },
         "death_strike", 1, "cap", text("Master Morvane Lore to raise the Deathblow limit.")},
        {"a plain level with the gold for it", [](Growth &g) { g.game->state()["gold"] = 10; }, "health", 1,
         "", text("")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Growth g;
        c.setup(g);
        const Dict q = quote(*g.game, c.stat, c.request);
        EXPECT_EQ(json::text(q, "reason"), c.reason);
        EXPECT_EQ(json::text(q, "message"), c.message(g));
        // A quote is ok exactly when it carries no reason, so a new refusal has to set both
        // fields.
        EXPECT_EQ(json::flag(q, "ok"), std::string_view(c.reason).empty());
    }
}

// A new character has neither the level nor the clear for crit chance. The quote still carries the
// affordable count, so buy may not take a filled count as permission and has to refuse the locked
// quote itself.
TEST(GrowthQuote, ALockedStatStillShowsWhatTheWalletBuys) {
    Growth g;
    g.game->state()["gold"] = 1e9;
    const Dict q = quote(*g.game, "crit_chance", 10);
    EXPECT_EQ(json::text(q, "reason"), "locked");
    EXPECT_EQ(json::whole(q, "count"), 10);
    EXPECT_FALSE(json::flag(buy(*g.game, q), "ok"));
    EXPECT_EQ(json::whole(json::rec(g.game->state(), "training"), "crit_chance"), 0);
}

TEST(GrowthQuote, CritChanceStopsAtOneHundredPercentWithTheFewestLevels) {
    Growth g;
    g.open_gates();
    g.game->state()["gold"] = 1e300;
    const double base = g.game->hero_stats().crit_chance;
    ASSERT_LT(base, 1.0);
    const Dict q = quote(*g.game, "crit_chance", -1);
    ASSERT_TRUE(json::flag(q, "ok")) << json::text(q, "message");
    const int64_t count = json::whole(q, "count");
    // Together the two bounds say that count is the largest number of levels that fits under 1.0.
    // With a base of 0.05, for example, it would be 950, since 951 levels would reach 1.001. The
    // 1e-9 only absorbs rounding in the sum.
    EXPECT_LE(base + 0.001 * double(count), 1.0 + 1e-9);
    EXPECT_GT(base + 0.001 * double(count + 1), 1.0);
    EXPECT_EQ(json::num(q, "before"), base);
    // Training starts at rank 0 here, so the price of the whole purchase equals the prefix sum of
    // the first count ranks.
    EXPECT_DOUBLE_EQ(json::num(q, "cost"), growth_rules::prefix("crit_chance", count));
    ASSERT_TRUE(json::flag(buy(*g.game, q), "ok"));
    // Compared exactly, not approximately: the previewed value must be the very number the real
    // recalculation arrives at after the purchase.
    EXPECT_EQ(g.game->hero_stats().crit_chance, json::num(q, "after_value"));
    EXPECT_DOUBLE_EQ(json::num(q, "own_after"), 0.001 * double(count));
}

// Hero levels are paid in experience and have no training share of their own, so both own_ fields
// stay 0 and the before and after values are the hero's health. Ten levels bought from level 1 end
// at level 11.
TEST(GrowthQuote, ALevelQuoteJudgesByHealthAndOwnsNothing) {
    Growth g;
    g.game->state()["xp"] = 1e12;
    const double health = g.game->hero_stats().health;
    const Dict q = quote(*g.game, "level", 10);
    ASSERT_TRUE(json::flag(q, "ok"));
    EXPECT_EQ(json::text(q, "currency"), "xp");
    EXPECT_EQ(json::num(q, "own_before"), 0.0);
    EXPECT_EQ(json::num(q, "own_after"), 0.0);
    EXPECT_EQ(json::num(q, "before"), health);
    EXPECT_GT(json::num(q, "after_value"), health);
    ASSERT_TRUE(json::flag(buy(*g.game, q), "ok"));
    EXPECT_EQ(json::whole(g.game->state(), "level"), 11);
    EXPECT_EQ(g.game->hero_stats().health, json::num(q, "after_value"));
}

TEST(GrowthQuote, PreviewsLeaveTheLiveGameItsFilesAndSignalsAlone) {
    Growth g;
    g.open_gates();
    // Rank 1000 in crit chance opens both Deathblow stats, and open_gates has opened crit damage,
    // so each stat in the loop gets past its gate to a real preview.
    g.set("crit_chance", 1000);
    g.game->state()["gold"] = 1e300;
    g.game->state()["xp"] = 1e12;
    const Dict state = g.game->state();
    const CombatState combat = g.game->combat();
    // Cleared only after the setup, whose own recalculations may be recorded. The write counter is
    // not reset; its present value serves as the baseline.
    g.f.rec = test_support::Recorded{};
    const int writes = g.f.faulty.calls(FaultyFileSystem::Op::Write);
    for (const char *stat : {"level", "crit_multiplier", "death_strike", "death_strike_chance"}) {
        SCOPED_TRACE(stat);
        const Dict q = quote(*g.game, stat, -1);
        EXPECT_TRUE(json::flag(q, "ok")) << json::text(q, "message");
    }
    EXPECT_EQ(g.game->state(), state);
    EXPECT_TRUE(g.game->combat() == combat);
    EXPECT_EQ(g.f.rec.changed, 0);
    EXPECT_TRUE(g.f.rec.events.empty());
    EXPECT_TRUE(g.f.rec.combat.empty());
    EXPECT_EQ(g.f.faulty.calls(FaultyFileSystem::Op::Write), writes);
}

TEST(GrowthMemo, HoldsAtMostItsLimitAndIsEmptiedWhole) {
    Growth g;
    Growth other;
    // Every wallet buys a different count, so each is its own key.
    for (int64_t n = 1; n <= int64_t(growth_runtime::MEMO_LIMIT); ++n) {
        // The prefix sum for n ranks pays for exactly n levels from rank 0, which gives every pass
        // a different affordable count.
        g.game->state()["gold"] = growth_rules::prefix("attack", n);
        growth_runtime::cached_quote(*g.game, "attack", -1);
    }
    EXPECT_EQ(growth_runtime::memo_size(*g.game), growth_runtime::MEMO_LIMIT);
    const std::string key = growth_runtime::quote_key(*g.game, "attack", -1);
    EXPECT_TRUE(growth_runtime::has_cached(*g.game, key));
    // The same key on another game state is another game's quote.
    other.game->state()["gold"] = g.gold();
    EXPECT_FALSE(
        growth_runtime::has_cached(*other.game, growth_runtime::quote_key(*other.game, "attack", -1)));

    // A hit refreshes the wallet; a new key past the limit starts the memo afresh.
    const Dict hit = growth_runtime::cached_quote(*g.game, "attack", -1);
    EXPECT_EQ(json::whole(hit, "count"), int64_t(growth_runtime::MEMO_LIMIT));
    EXPECT_EQ(growth_runtime::memo_size(*g.game), growth_runtime::MEMO_LIMIT);
    // This count has to lie beyond MEMO_LIMIT. A count already stored by the loop would be a hit
    // and leave the size unchanged, while a new key drops all entries and leaves itself as the
    // only one.
    g.game->state()["gold"] = growth_rules::prefix("attack", 500);
    growth_runtime::cached_quote(*g.game, "attack", -1);
    EXPECT_EQ(growth_runtime::memo_size(*g.game), 1u);
    // Something that is not a growth stat has no key; the empty string stands for that.
    EXPECT_EQ(growth_runtime::quote_key(*g.game, "defense", 1), "");
}

// buy judges the shown quote against the game as it is now. A changed wallet is tolerated: the
// count is worked out again, never above the request, so gold for 4 of the 10 shown levels buys 4.
// A changed rank is refused, because the levels on offer are no longer the ones that were shown.
TEST(GrowthBuy, ShownStaleAndMovedQuotes) {
    struct Case {
        const char *name;
        // Between the quote and the purchase.
        std::function<void(Growth &)> meanwhile;
        bool ok;
        const char *message;
        int64_t rank_after;
    } cases[] = {
        {"a quote still true is carried out", [](Growth &) {}, true, "", 10},
        {"more gold since: the shown count is bought again",
         [](Growth &g) { g.game->state()["gold"] = 1e300; }, true, "", 10},
        {"less gold since: the fresh count is bought",
         [](Growth &g) { g.game->state()["gold"] = growth_rules::prefix("attack", 4); }, true, "", 4},
        {"the rank moved", [](Growth &g) { g.set("attack", 3); }, false,
         "Growth changed. Review the current amount and cost.", 3},
        {"no gold left", [](Growth &g) { g.game->state()["gold"] = 0; }, false, "Requires 1 Gold.", 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Growth g;
        g.game->state()["gold"] = growth_rules::prefix("attack", 10);
        const Dict shown = quote(*g.game, "attack", 10);
        ASSERT_TRUE(json::flag(shown, "ok"));
        c.meanwhile(g);
        // Gold and state are read after the change in between, so the checks below measure the
        // purchase alone.
        const double gold = g.gold();
        const Dict before = g.game->state();
        const Dict r = buy(*g.game, shown);
        EXPECT_EQ(json::flag(r, "ok"), c.ok);
        EXPECT_EQ(json::text(r, "message"), c.message);
        EXPECT_EQ(json::whole(json::rec(g.game->state(), "training"), "attack"), c.rank_after);
        if (c.ok)
            EXPECT_DOUBLE_EQ(g.gold(), gold - growth_rules::prefix("attack", c.rank_after));
        else
            EXPECT_EQ(g.game->state(), before);
    }
    Growth g;
    // An empty quote, a stat that is no text and a fractional request all get the same answer,
    // before any rank or price matters.
    for (const Dict &shown :
         {Dict{}, Dict{{"stat", 3}, {"request", 1}}, Dict{{"stat", "attack"}, {"request", 1.5}}})
        EXPECT_EQ(json::text(buy(*g.game, shown), "message"), "Review the current growth quote.");
}

TEST(GrowthBuy, AFailedSaveKeepsTheResourcesAndTheRank) {
    for (const char *stat : {"attack", "level"}) {
        SCOPED_TRACE(stat);
        Growth g;
        g.game->state()["gold"] = 1e9;
        g.game->state()["xp"] = 1e12;
        const Dict q = quote(*g.game, stat, 10);
        ASSERT_TRUE(json::flag(q, "ok"));
        const Dict before = g.game->state();
        // Armed after the quote and just before the purchase, so it is the purchase's own save
        // that fails. The comparison of the whole state then covers the price, the rank and
        // everything else buy may have touched.
        g.f.faulty.fail_on(FaultyFileSystem::Op::Write, GROWTH_TMP);
        const Dict r = buy(*g.game, q);
        EXPECT_FALSE(json::flag(r, "ok"));
        EXPECT_EQ(json::text(r, "message"), "Growth could not be saved. Your resources are unchanged.");
        EXPECT_EQ(g.game->state(), before);
    }
}

// Asks the gate rule directly, without a quote. The Deathblow rows show that this gate looks at
// the crit chance rank alone: rank 1000 opens it at level 1 with no stage cleared.
TEST(GrowthRules, UnlockGates) {
    struct Case {
        const char *name;
        int64_t level;
        List clears;
        int64_t crit_rank;
        const char *stat;
        bool open;
    } cases[] = {
        {"crit chance at its gate", 8, List{5}, 0, "crit_chance", true},
        {"crit chance a level short", 7, List{5}, 0, "crit_chance", false},
        {"crit chance without the stage", 8, List{4}, 0, "crit_chance", false},
        {"crit damage at its gate", 12, List{10}, 0, "crit_multiplier", true},
        {"crit damage a level short", 11, List{10}, 0, "crit_multiplier", false},
        {"Deathblow at crit chance 1000", 1, List{}, 1000, "death_strike", true},
        {"Deathblow chance below it", 1, List{}, 10, "death_strike_chance", false},
        {"attack is always open", 1, List{}, 0, "attack", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Growth g;
        g.game->state()["level"] = c.level;
        g.game->state()["first_clears"] = c.clears;
        g.set("crit_chance", c.crit_rank);
        EXPECT_EQ(growth_rules::unlocked(*g.game, c.stat), c.open);
    }
}

} // namespace
