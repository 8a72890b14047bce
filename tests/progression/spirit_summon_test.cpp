// Spirit summons over the shipped spirits: the grade roll, the room a pull needs with the bonus spirit
// it would earn, the bonus spirit itself, the stream that depends only on its saved state, new spirits
// before spares within one pull, the refusals in their order, the free pull, and a failed save that
// leaves wallet, spirits and stream as they were.

#include "combat/combat_state.h"
#include "economy/economy_fixture.h"
#include "game/game_state.h"
#include "shop/ad_summons.h"
#include "spirits/bound_lanterns.h"
#include "spirits/spirit_growth_rules.h"
#include "spirits/spirit_summon.h"
#include "support/analytics_recorder.h"
#include "support/game_content.h"
#include "support/owned_spirits.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>

namespace ss = spirit_summon;
namespace sg = spirit_growth_rules;

namespace {

std::string spirit(size_t i) {
    return test_support::shipped_spirit(i);
}

// A character owning the first two catalogue spirits with `filler` Common copies of the first, so
// that 58 - filler slots are free, and Diamonds to spend.
struct PullGame {
    explicit PullGame(int64_t filler = 0, int64_t diamonds = 100'000)
        : economy(false, [](fixture::Root &root) {
              for (std::string_view path : {bound_lanterns::DATA_PATH, bound_lanterns::LEVEL_COSTS_PATH})
                  root.files[std::string(path)] = test_support::shipped_document(std::string(path));
          }) {
        game = economy.make();
        // With fixed entropy every PullGame starts its first stream alike, so a pull made without
        // set_record() also repeats from run to run.
        game->set_entropy([] { return uint64_t(424242); });
        Dict saved = test_support::own_shipped_spirits(g(), 2);
        // The five counts run from grade 1 to grade 5, so the filler is all grade 1. 47 of them
        // and the two owned spirits take 49 of the 60 slots.
        if (filler > 0)
            saved["copies"] = Dict{{spirit(0), List{filler, 0, 0, 0, 0}}};
        g().state()["bound_lanterns"] = std::move(saved);
        // A gtest ASSERT returns from its function, which a constructor can't do, so a bad record
        // is reported with EXPECT here, before some test meets it as a puzzling refusal.
        EXPECT_TRUE(lanterns().valid(g().state()));
        g().state().rec_mut("wallets")["diamond"] = diamonds;
    }
    GameState &g() { return *game; }
    BoundLanterns &lanterns() { return game->part<BoundLanterns>(); }
    Dict saved() { return lanterns()._saved(game->state()); }
    int64_t diamonds() { return json::whole(json::rec(g().state(), "wallets"), "diamond"); }
    // Replaces the whole summon record. Both counters start at the same number, so a later
    // difference between them shows the bonus counter falling back while the count runs on. The
    // stream state is text and may be negative.
    void set_record(int64_t bonus, const char *stream) {
        json::rec_mut(g().state(), "bound_lanterns")[ss::KEY] =
            Dict{{"count", bonus}, {"bonus", bonus}, {"rng_state", stream}};
    }
    Dict record() { return ss::view(g().state()); }
    void fail_saves() {
        economy.f->faulty.fail_on(FaultyFileSystem::Op::Write,
                                  std::string(GameState::SAVE_FILE_NAME) + ".tmp");
    }
    void heal_saves() { economy.f->faulty.clear(); }
    // Has to stay above game: members are destroyed in reverse order, so the game goes first and
    // the file system it saves through outlives it.
    economy_test::EconomyGame economy;
    std::unique_ptr<GameState> game;
};

std::string said(const Dict &r) {
    return json::text(r, "message");
}

} // namespace

TEST(SpiritSummonRules, TheGradeRollSubtractsEachChanceInTurn) {
    // Neighbouring rows straddle each cut: 0.895 is still grade 1 and 0.896 already grade 2, and
    // the last cut lies between 0.9984 and 0.9986. A change of a chance that moves a cut out of
    // its gap fails here. What is left at the top goes to grade 5.
    const std::pair<double, int64_t> rows[] = {{0.0, 1},    {0.5, 1},    {0.895, 1},   {0.896, 2},
                                               {0.977, 2},  {0.978, 3},  {0.991, 3},   {0.992, 4},
                                               {0.9984, 4}, {0.9986, 5}, {0.999999, 5}};
    for (const auto &[u, grade] : rows) {
        SCOPED_TRACE(u);
        EXPECT_EQ(ss::roll_grade(u), grade);
    }
    // Eleven cost as much as ten singles, and 33 as much as three elevens. A count that isn't sold
    // has cost 0, so 0 means no such pull, not a free one.
    EXPECT_EQ(ss::cost(1), 500);
    EXPECT_EQ(ss::cost(11), 5000);
    EXPECT_EQ(ss::cost(33), 15000);
    EXPECT_EQ(ss::cost(10), 0);
}

TEST(SpiritSummonRules, RoomCountsTheBonusSpiritAPullWouldAdd) {
    // 47 copies and two spirits leave 11 of the 60 slots free.
    PullGame t(47);
    ASSERT_EQ(sg::free_slots(t.saved()), 11);
    // The bonus spirit comes at 300 and needs a slot too. From 288, eleven draws stop at 299 and
    // fit the 11 free slots; from 289 they reach 300, so 12 slots are needed and there is no room.
    // From 299 a single draw needs 2, which fits.
    const struct {
        int64_t bonus, count;
        bool room;
    } rows[] = {{295, 11, false}, {200, 11, true}, {288, 11, true},
                {289, 11, false}, {0, 33, false},  {299, 1, true}};
    for (const auto &row : rows) {
        SCOPED_TRACE(std::to_string(row.count) + " at bonus " + std::to_string(row.bonus));
        t.set_record(row.bonus, "1");
        EXPECT_EQ(ss::has_room(t.lanterns(), t.g().state(), row.count), row.room);
    }
    t.set_record(295, "1");
    const int64_t before = t.diamonds();
    EXPECT_EQ(said(ss::summon(t.g(), 11)), ss::FULL);
    EXPECT_EQ(t.diamonds(), before);
}

TEST(SpiritSummonPull, TheBonusSpiritFollowsTheDrawThatCrossesTheMark) {
    {
        PullGame t;
        t.set_record(299, "77");
        const Dict r = ss::summon(t.g(), 1);
        ASSERT_TRUE(json::flag(r, "ok")) << said(r);
        const List &got = json::list(r, "got");
        ASSERT_EQ(got.size(), 2u);
        EXPECT_FALSE(json::flag(got[0].as_object(), "bonus"));
        EXPECT_TRUE(json::flag(got[1].as_object(), "bonus"));
        EXPECT_EQ(json::whole(got[1].as_object(), "grade"), ss::BONUS_GRADE);
        // Reaching 300 takes the bonus counter back to 0, while the count of draws keeps its
        // total.
        EXPECT_EQ(json::whole(t.record(), "bonus"), 0);
        EXPECT_EQ(json::whole(t.record(), "count"), 300);
    }
    PullGame t;
    t.set_record(290, "77");
    const Dict r = ss::summon(t.g(), 33);
    ASSERT_TRUE(json::flag(r, "ok")) << said(r);
    const List &got = json::list(r, "got");
    ASSERT_EQ(got.size(), 34u);
    // The tenth draw, index 9, brings the counter from 290 to 300, so the bonus spirit sits at
    // index 10 and the other 23 draws follow it.
    for (size_t i = 0; i < got.size(); ++i)
        EXPECT_EQ(json::flag(got[i].as_object(), "bonus"), i == 10) << i;
    // 290 + 33 - 300 = 23: the bonus spirit doesn't count as a draw itself, or this would be 24,
    // and the price stays that of 33.
    EXPECT_EQ(json::whole(t.record(), "bonus"), 23);
    EXPECT_EQ(t.diamonds(), 100'000 - 15000);
}

TEST(SpiritSummonPull, TheSameStreamGivesTheSameSpiritsAndTheFirstPullStartsFromEntropy) {
    PullGame a, b;
    a.set_record(0, "-123456789");
    b.set_record(0, "-123456789");
    const Dict ra = ss::summon(a.g(), 11);
    const Dict rb = ss::summon(b.g(), 11);
    ASSERT_TRUE(json::flag(ra, "ok")) << said(ra);
    EXPECT_EQ(json::list(ra, "got"), json::list(rb, "got"));
    EXPECT_EQ(json::text(a.record(), "rng_state"), json::text(b.record(), "rng_state"));
    EXPECT_NE(json::text(a.record(), "rng_state"), "-123456789");

    // Without a record the stream starts from the game's entropy, and the record is made.
    PullGame fresh, other;
    // Has to come before the first pull, which reads the entropy; fresh keeps the constructor's
    // 424242.
    other.g().set_entropy([] { return uint64_t(99); });
    const Dict rf = ss::summon(fresh.g(), 11);
    const Dict ro = ss::summon(other.g(), 11);
    ASSERT_TRUE(json::flag(rf, "ok")) << said(rf);
    PullGame again;
    EXPECT_EQ(json::list(ss::summon(again.g(), 11), "got"), json::list(rf, "got"));
    // The states are compared and not the spirits, since two different streams could draw the same
    // eleven by chance.
    EXPECT_NE(json::text(fresh.record(), "rng_state"), json::text(other.record(), "rng_state"));
    EXPECT_EQ(json::whole(fresh.record(), "count"), 11);
}

TEST(SpiritSummonPull, ASpiritIsNewTheFirstTimeAndASpareAfterwardsWithinOnePull) {
    PullGame t;
    t.set_record(0, "5");
    const Dict before = t.saved();
    const Dict r = ss::summon(t.g(), 33);
    ASSERT_TRUE(json::flag(r, "ok")) << said(r);
    const Dict after = t.saved();
    // Follows ownership through the pull in the order of the results. Looking up an unknown id
    // adds it as false, which is what makes the first draw of a spirit count as new.
    std::map<std::string, bool> owned;
    for (const Value &id : json::list(before, "owned"))
        owned[std::string(id.as_string())] = true;
    std::map<std::string, std::array<int64_t, 5>> spares;
    bool repeated = false;
    for (const Value &v : json::list(r, "got")) {
        const Dict &row = v.as_object();
        const std::string id = json::text(row, "id");
        const int64_t grade = json::whole(row, "grade");
        ASSERT_GE(grade, 1);
        ASSERT_LE(grade, 5);
        EXPECT_NE(id, t.lanterns().founding_id());
        if (owned[id]) {
            EXPECT_EQ(json::text(row, "result"), "spares") << id;
            spares[id][size_t(grade - 1)] += 1;
            repeated = true;
        } else {
            EXPECT_EQ(json::text(row, "result"), "new") << id;
            EXPECT_EQ(json::whole(json::rec(json::rec(after, "instances"), id), "rarity"), grade);
            owned[id] = true;
        }
    }
    // Without a repeat the loop below would have nothing to check and the test would pass empty.
    ASSERT_TRUE(repeated) << "33 draws over the pool repeat a spirit";
    for (const auto &[id, counts] : spares) {
        const std::array<int64_t, 5> had = sg::copies_of(before, id);
        const std::array<int64_t, 5> has = sg::copies_of(after, id);
        for (size_t g = 0; g < 5; ++g)
            EXPECT_EQ(has[g], had[g] + counts[g]) << id << " grade " << g + 1;
        // The summoned number grows by the spares alone. A spirit that is new in this pull and
        // drawn twice more gets two spares and rises by 2, not 3.
        const auto summoned = [&](const Dict &saved) {
            return json::whole(json::rec(json::rec(json::rec(saved, "development"), "mastery"), id),
                               "summoned");
        };
        EXPECT_EQ(summoned(after) - summoned(before),
                  counts[0] + counts[1] + counts[2] + counts[3] + counts[4])
            << id;
    }
    // The whole pull of 33 is one change of the record, so the revision moves once and not once a
    // draw.
    EXPECT_EQ(json::whole(after, "revision"), json::whole(before, "revision") + 1);
}

TEST(SpiritSummonPull, RefusalsComeInTheirOrderAndSpendNothing) {
    // Each row puts one obstacle in the way of a pull that would otherwise go through. Filler 58
    // with the two owned spirits takes all 60 slots. Rows with nothing to edit still carry an
    // empty lambda, because calling an empty std::function throws.
    const struct {
        const char *name;
        int64_t filler;
        std::function<void(PullGame &)> edit;
        int64_t count;
        bool free;
        std::string message;
    } rows[] = {
        {"a count of 10", 0, [](PullGame &) {}, 10, false, ss::BAD_COUNT},
        {"499 Diamonds", 0, [](PullGame &t) { t.g().state().rec_mut("wallets")["diamond"] = 499; }, 1, false,
         ss::FUNDS},
        {"a broken spirit record", 0,
         [](PullGame &t) { json::rec_mut(t.g().state(), "bound_lanterns")["owned"] = 5; }, 1, false,
         ss::UNAVAILABLE},
        {"a full inventory", 58, [](PullGame &) {}, 1, false, ss::FULL},
        {"a full inventory, free", 58, [](PullGame &) {}, 1, true, ss::FULL},
        {"a pending stage reward", 0,
         [](PullGame &t) { test_support::put_phase(t.g().combat(), "reward_pending"); }, 1, false,
         BoundLanterns::PENDING_REWARD},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        PullGame t(row.filler);
        row.edit(t);
        // Taken after the edit, so the comparison below covers just what the summon did. It takes
        // in the whole state, and with it the wallet, the spirits and the stream.
        const Dict before = t.g().state();
        const Dict r = ss::summon(t.g(), row.count, row.free);
        EXPECT_FALSE(json::flag(r, "ok"));
        EXPECT_EQ(said(r), row.message);
        EXPECT_EQ(Dict(t.g().state()), before);
    }
}

// The price is the bar: exactly the price in Diamonds pays for the pull and leaves none.
TEST(SpiritSummonPull, APaidPullWithExactlyItsPriceGoesThroughAndLeavesNothing) {
    for (const int64_t count : {int64_t(1), int64_t(11), int64_t(33)}) {
        SCOPED_TRACE(count);
        PullGame t(0, ss::cost(count));
        const Dict r = ss::summon(t.g(), count);
        ASSERT_TRUE(json::flag(r, "ok")) << said(r);
        EXPECT_EQ(t.diamonds(), 0);
    }
}

TEST(SpiritSummonPull, AFreePullCostsNothingAndReportsNoSpend) {
    PullGame t(0, 0);
    test_support::AnalyticsRecorder rec(t.g());
    const Dict r = ss::summon(t.g(), 1, true);
    ASSERT_TRUE(json::flag(r, "ok")) << said(r);
    EXPECT_EQ(json::list(r, "got").size(), 1u);
    EXPECT_EQ(t.diamonds(), 0);
    EXPECT_TRUE(rec.events.empty());

    // The paid pull proves that the recorder does hear a spend, so the empty list above means
    // something.
    PullGame paid;
    test_support::AnalyticsRecorder paid_rec(paid.g());
    ASSERT_TRUE(json::flag(ss::summon(paid.g(), 11), "ok"));
    EXPECT_EQ(paid_rec.events, std::vector<std::string>{"spend spirit_summon 5000"});
}

TEST(SpiritSummonPull, AFailedSaveKeepsWalletSpiritsAndStreamSoTheRetryRepeats) {
    PullGame reference;
    reference.set_record(100, "31337");
    const Dict expected = ss::summon(reference.g(), 11);
    ASSERT_TRUE(json::flag(expected, "ok")) << said(expected);

    PullGame t;
    t.set_record(100, "31337");
    const Dict before = t.g().state();
    t.fail_saves();
    const Dict failed = ss::summon(t.g(), 11);
    EXPECT_FALSE(json::flag(failed, "ok"));
    EXPECT_EQ(said(failed), BoundLanterns::UNSAVED);
    // The stream has to stay put as well: had it moved on, the retry below would draw from a later
    // point and give other spirits.
    EXPECT_EQ(Dict(t.g().state()), before);
    t.heal_saves();
    const Dict retried = ss::summon(t.g(), 11);
    ASSERT_TRUE(json::flag(retried, "ok")) << said(retried);
    EXPECT_EQ(json::list(retried, "got"), json::list(expected, "got"));
}

TEST(SpiritSummonPull, TheAdvertPullIsTheFreeSingleAndCountsOneOfTodaysUses) {
    PullGame t(0, 0);
    ASSERT_EQ(ad_summons::family_left(t.g(), "spirit"), ad_summons::FAMILY_DAILY);
    const Dict r = ss::advert_pull(t.g());
    ASSERT_TRUE(json::flag(r, "ok")) << said(r);
    EXPECT_EQ(json::list(r, "got").size(), 1u);
    EXPECT_EQ(t.diamonds(), 0);
    EXPECT_EQ(ad_summons::family_left(t.g(), "spirit"), ad_summons::FAMILY_DAILY - 1);

    // A pull the inventory cannot hold counts no use.
    PullGame full(58);
    // A use is counted only when the pull succeeds; 58 fillers and two spirits leave no slot.
    EXPECT_EQ(said(ss::advert_pull(full.g())), ss::FULL);
    EXPECT_EQ(ad_summons::family_left(full.g(), "spirit"), ad_summons::FAMILY_DAILY);
}
