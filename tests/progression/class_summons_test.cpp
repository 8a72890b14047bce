// Class summons over the shipped mantles and the shipped pool: the content rules, the saved record's
// rules, the grade choice with its pity, the quote's refusals in their order, and the summon itself,
// which runs only on a quote that still matches, is all or nothing, and replays the same mantles after
// a failed save because nothing it drew from moved.

#include "base/rng.h"
#include "mantles/class_summons.h"
#include "progression/seal_mantles_fixture.h"
#include "support/analytics_recorder.h"
#include "support/game_content.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace cs = class_summons;
using mantle_test::MantleGame;

namespace {

// The 19 weights add up to 10000, one for each roll from 0 to 9999. Grade 1 takes rolls 0 to 2599,
// grade 2 takes 2600 to 4599, and grade 19 has roll 9999 alone.
const std::vector<int64_t> SHIPPED_WEIGHTS{2600, 2000, 1500, 1100, 800, 600, 450, 330, 240, 160,
                                           100,  50,   30,   18,   10,  6,   3,   2,   1};

// Returned by value, so each test row can edit its own copy.
Dict shipped_pool() {
    return test_support::shipped_document(std::string(cs::DATA)).as_object();
}

// A hero who may summon, with Diamonds and tickets to spare.
struct SummonGame : MantleGame {
    explicit SummonGame(int64_t diamonds = 100'000, int64_t tickets = 0) {
        unlock();
        wallet("diamond", diamonds);
        wallet("class_ticket", tickets);
    }
    // Shares its name with the namespace alias. Expressions such as cs::KEY still find the
    // namespace, because a name before the double colon is looked up without regard to functions.
    ClassSummons &cs() { return g().part<ClassSummons>(); }
    // Writes the balance straight into the state, so it is no spend and reaches no price or funds
    // check.
    void wallet(const char *id, int64_t amount) { g().state().rec_mut("wallets")[id] = amount; }
    int64_t wallet(const char *id) { return json::whole(json::rec(g().state(), "wallets"), id); }
    Dict quote(int64_t count, const char *funding = "diamond") { return cs().quote(g(), count, funding); }
    // Takes a new quote right before the draw, so the two match. Tests of stale quotes call
    // cs().draw with a quote they kept.
    Dict draw(int64_t count, const char *funding = "diamond") {
        return cs().draw(g(), quote(count, funding));
    }
    // A copy of the record as it stands now; a later summon does not show in it.
    Dict ledger() { return json::rec(g().state(), cs::KEY); }
    static List ids(const Dict &result) { return json::list(json::rec(result, "receipt"), "ids"); }
};

// A sound record after one x1 summon, for the rules to break one field at a time.
Dict summoned_state() {
    // One x1 summon costs 300 Diamonds and leaves sequence, draws and revision at 1, with a
    // receipt running from 0 to 1.
    SummonGame t;
    EXPECT_TRUE(json::flag(t.draw(1), "ok"));
    return t.g().state();
}

} // namespace

TEST(ClassSummonContent, OnlyADocumentMeetingEveryRuleConfigures) {
    const struct {
        const char *name;
        std::function<void(Dict &)> edit;
        bool configures;
    } rows[] = {
        {"shipped", [](Dict &) {}, true},
        {"weights summing to 10000 without a total", [](Dict &d) { d.erase("weight_total"); }, true},
        {"a total that is not the sum",
         [](Dict &d) {
             // The stated total stays 10000 while the weights now add up to 9999, so the two
             // disagree.
             d["weight_total"] = 10000;
             d["weights"].as_array()[0] = json::whole(d["weights"].as_array()[0]) - 1;
         },
         false},
        {"a matching total over another sum",
         [](Dict &d) {
             // Here the total follows the changed weight. A stated total has to equal the sum, and
             // 9999 passes because it does.
             d["weights"].as_array()[0] = json::whole(d["weights"].as_array()[0]) - 1;
             d["weight_total"] = 9999;
         },
         true},
        {"a sum off 10000 without a total",
         [](Dict &d) { d["weights"].as_array()[0] = json::whole(d["weights"].as_array()[0]) - 1; }, false},
        {"a fractional weight", [](Dict &d) { d["weights"].as_array()[3] = 1.5; }, false},
        {"18 weights", [](Dict &d) { d["weights"].as_array().pop_back(); }, false},
        {"ids out of order", [](Dict &d) { std::swap(d["ids"].as_array()[0], d["ids"].as_array()[1]); },
         false},
        {"counts [1, 11]",
         [](Dict &d) {
             d["counts"] = List{1, 11};
         },
         false},
        {"another unit cost", [](Dict &d) { d["diamond_unit_cost"] = 250; }, false},
        {"a ticket source", [](Dict &d) { d["ticket_source_enabled"] = true; }, false},
        {"another pity grade", [](Dict &d) { d["pity"].as_object()["guarantee_grade"] = 18; }, false},
        {"an empty pool revision", [](Dict &d) { d["pool_revision"] = ""; }, false},
        {"schema 2", [](Dict &d) { d["schema_version"] = 2; }, false},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        // A fresh document and a fresh runtime for each row, so no edit and no earlier
        // configuration carries over.
        Dict doc = shipped_pool();
        row.edit(doc);
        ClassSummons runtime;
        const Value v(doc);
        // Four outward signs have to agree: the return value, configured(), the error list and the
        // hash. A refused document leaves errors and no hash behind.
        EXPECT_EQ(runtime.configure(&v, cs::DATA), row.configures);
        EXPECT_EQ(runtime.configured(), row.configures);
        EXPECT_EQ(runtime.content_errors().empty(), row.configures);
        EXPECT_EQ(runtime.content_hash().empty(), !row.configures);
    }

    Dict doc = shipped_pool();
    // Without the field the bonus falls back to 10, which is what turns a ten summon into 20
    // draws. The hash is that of the document as given, with the default not written into it.
    doc.erase("x10_bonus");
    ClassSummons runtime;
    const Value v(doc);
    ASSERT_TRUE(runtime.configure(&v, cs::DATA));
    EXPECT_EQ(runtime.x10_bonus(), 10);
    EXPECT_EQ(runtime.content_hash(), cs::digest_of(doc));
}

TEST(ClassSummonContent, WithoutContentTheFeatureIsOffAndARecordCannotBeJudged) {
    ClassSummons runtime;
    // A null document is refused like a bad one, and the feature stays off.
    EXPECT_FALSE(runtime.configure(nullptr, cs::DATA));
    EXPECT_FALSE(runtime.available());
    const Dict with = summoned_state();
    Dict without = with;
    // Without content a state is still valid as long as it holds no summon record. One that holds
    // a record is refused, since its receipt cannot be checked against any pool.
    without.erase(cs::KEY);
    EXPECT_TRUE(runtime.valid(without));
    EXPECT_FALSE(runtime.valid(with));

    // The shipped game configures and switches the feature on.
    SummonGame t;
    EXPECT_TRUE(t.cs().available());
    EXPECT_TRUE(t.cs().content_errors().empty());
}

TEST(ClassSummonRecord, EveryBrokenRuleMakesTheStateInvalid) {
    const Dict sound = summoned_state();
    // The generator state is kept as text and has to be the plain decimal form of a signed 64-bit
    // number, so 007, -0 and +5 are refused though they parse. 9223372036854775808 is one past the
    // largest value, while the smallest is accepted.
    const struct {
        const char *name;
        // Gets the whole state and a copy of the summon record. Rows about the record edit the
        // copy, while the wallet rows and the row that removes the record edit the state.
        std::function<void(Dict &state, Dict &sub)> edit;
        bool valid;
    } rows[] = {
        {"sound", [](Dict &, Dict &) {}, true},
        {"sequence 5 with draws 4",
         [](Dict &, Dict &s) {
             // Sequence and draws both count drawn mantles and have to be equal.
             s["sequence"] = 5;
             s["draws"] = 4;
         },
         false},
        {"revision 6 over sequence 5",
         [](Dict &, Dict &s) {
             // Revision counts summons and sequence counts mantles: one ten summon brings them to
             // 1 and 20. A summon draws at least one mantle, so revision cannot pass sequence.
             s["sequence"] = s["draws"] = 5;
             s["revision"] = 6;
         },
         false},
        {"pity 3000", [](Dict &, Dict &s) { s["pity"] = 3000; }, false},
        {"pity 2999", [](Dict &, Dict &s) { s["pity"] = 2999; }, true},
        {"rng_state 007", [](Dict &, Dict &s) { s["rng_state"] = "007"; }, false},
        {"rng_state -0", [](Dict &, Dict &s) { s["rng_state"] = "-0"; }, false},
        {"rng_state +5", [](Dict &, Dict &s) { s["rng_state"] = "+5"; }, false},
        {"rng_state empty", [](Dict &, Dict &s) { s["rng_state"] = ""; }, false},
        {"rng_state past the range", [](Dict &, Dict &s) { s["rng_state"] = "9223372036854775808"; }, false},
        {"rng_state as a number", [](Dict &, Dict &s) { s["rng_state"] = 5; }, false},
        {"rng_state at the range's floor", [](Dict &, Dict &s) { s["rng_state"] = "-9223372036854775808"; },
         true},
        {"version 2", [](Dict &, Dict &s) { s["version"] = 2; }, false},
        {"a receipt ending elsewhere",
         [](Dict &, Dict &s) { s["last_receipt"].as_object()["end_sequence"] = 2; }, false},
        {"a receipt with a foreign mantle",
         [](Dict &, Dict &s) { s["last_receipt"].as_object()["ids"] = List{"mantle_unknown"}; }, false},
        {"a receipt longer than its run",
         [](Dict &, Dict &s) { s["last_receipt"].as_object()["ids"].as_array().emplace_back(cs::IDS[0]); },
         false},
        {"a receipt at another price", [](Dict &, Dict &s) { s["last_receipt"].as_object()["cost"] = 299; },
         false},
        {"an older receipt at the reduced price",
         [](Dict &, Dict &s) { s["last_receipt"].as_object()["cost"] = 150; }, true},
        {"a receipt without its request key",
         [](Dict &, Dict &s) { s["last_receipt"].as_object()["request_key"] = ""; }, false},
        {"a receipt key of 129 characters",
         [](Dict &, Dict &s) { s["last_receipt"].as_object()["request_key"] = std::string(129, 'a'); },
         false},
        {"a fractional ticket wallet",
         [](Dict &state, Dict &) { state["wallets"].as_object()["class_ticket"] = 1.5; }, false},
        {"a negative ticket wallet",
         [](Dict &state, Dict &) { state["wallets"].as_object()["class_ticket"] = -1; }, false},
        {"no record at all", [](Dict &state, Dict &) { state.erase(cs::KEY); }, true},
    };
    // One configured game judges all the rows, as the states are handed in and its own is left
    // alone.
    SummonGame t;
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        Dict state = sound;
        Dict sub = json::rec(state, cs::KEY);
        row.edit(state, sub);
        // The edited copy goes back only if the state still has a record; otherwise the row that
        // erases it would get it back and test nothing.
        if (state.contains(cs::KEY))
            state[cs::KEY] = sub;
        EXPECT_EQ(t.cs().valid(state), row.valid);
        // The snapshot has to refuse exactly the states that valid() refuses.
        EXPECT_EQ(json::flag(t.cs().snapshot(state), "ok"), row.valid);
    }
}

TEST(ClassSummonChoice, PityForcesTheTopGradeAndEveryTopGradeResetsIt) {
    const std::vector<int64_t> weights = SHIPPED_WEIGHTS;
    // Roll 5000 lies between 4600 and 6099 and so gives grade 3, while pity goes from 2998 to
    // 2999. At 2999 even roll 0, normally grade 1, gives grade 19 and sets pity to 0, so a run
    // without the top grade ends at the 3000th draw at the latest. Roll 9999 wins grade 19 by
    // itself and resets pity too.
    const struct {
        int64_t roll, pity, grade, next;
    } rows[] = {
        {0, 0, 1, 1},      {2599, 7, 1, 8},  {2600, 7, 2, 8},
        {9999, 12, 19, 0}, {0, 2999, 19, 0}, {5000, 2998, 3, 2999},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(std::to_string(row.roll) + " at pity " + std::to_string(row.pity));
        const Dict chosen = cs::choose(row.roll, row.pity, weights);
        EXPECT_EQ(json::whole(chosen, "grade"), row.grade);
        EXPECT_EQ(json::whole(chosen, "pity"), row.next);
    }
    std::vector<int64_t> short_list = weights;
    short_list.pop_back();
    // Input out of range gives an empty result, not a clamped grade: a roll outside 0 to 9999, a
    // pity outside 0 to 2999, or a list that is not 19 weights long.
    EXPECT_TRUE(cs::choose(10000, 0, weights).empty());
    EXPECT_TRUE(cs::choose(-1, 0, weights).empty());
    EXPECT_TRUE(cs::choose(0, 3000, weights).empty());
    EXPECT_TRUE(cs::choose(0, -1, weights).empty());
    EXPECT_TRUE(cs::choose(0, 0, short_list).empty());
}

TEST(ClassSummonQuote, RefusalsComeInTheirOrder) {
    const struct {
        const char *name;
        std::function<void(SummonGame &)> edit;
        int64_t count;
        const char *funding;
        const char *reason;
    } rows[] = {
        {"ready", [](SummonGame &) {}, 10, "diamond", ""},
        {"tickets", [](SummonGame &t) { t.wallet("class_ticket", 10); }, 10, "class_ticket", ""},
        {"a count of 11", [](SummonGame &) {}, 11, "diamond", "invalid"},
        {"gold funding", [](SummonGame &) {}, 1, "gold", "invalid"},
        {"a broken record",
         [](SummonGame &t) {
             // A record with a version and nothing else fails the record's rules, and the quote
             // reports that as invalid.
             t.g().state()[cs::KEY] = Dict{{"version", 1}};
         },
         1, "diamond", "invalid"},
        {"a game that does not save", [](SummonGame &t) { t.g().set_auto_save_enabled(false); }, 1, "diamond",
         "durability_required"},
        {"mantles not reached",
         [](SummonGame &t) {
             // Both the level and the first clears are taken back, so neither can keep the mantles
             // unlocked.
             t.g().state()["level"] = 1;
             t.g().state()["first_clears"] = List{};
         },
         1, "diamond", "locked"},
        {"a full record",
         [](SummonGame &t) {
             // The summon supplies a real record and receipt to move. A failed ASSERT leaves the
             // lambda and not the whole test.
             ASSERT_TRUE(json::flag(t.draw(1), "ok"));
             Dict &s = json::rec_mut(t.g().state(), cs::KEY);
             // From LIMIT - 19, the 20 draws of a ten summon would end at LIMIT + 1, one too many.
             s["sequence"] = s["draws"] = cs::LIMIT - 19;
             // The receipt moves along with the sequence and still spans one draw. Otherwise the
             // record would be broken and the reason would be invalid instead of record_cap.
             s["last_receipt"].as_object()["end_sequence"] = cs::LIMIT - 19;
             s["last_receipt"].as_object()["start_sequence"] = cs::LIMIT - 20;
         },
         10, "diamond", "record_cap"},
        {"too few Diamonds", [](SummonGame &t) { t.wallet("diamond", 2999); }, 10, "diamond", "funds"},
        {"too few tickets", [](SummonGame &t) { t.wallet("class_ticket", 9); }, 10, "class_ticket", "funds"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        // Each row has a game of its own, with 100000 Diamonds and no tickets until the edit
        // changes that.
        SummonGame t;
        row.edit(t);
        // Taken after the edit, so the comparison below covers the quote alone.
        const Dict before = t.g().state();
        const Dict q = t.quote(row.count, row.funding);
        EXPECT_EQ(json::text(q, "reason"), row.reason);
        EXPECT_EQ(json::flag(q, "ok"), std::string(row.reason).empty());
        EXPECT_EQ(Dict(t.g().state()), before) << "a quote changes nothing";
    }

    SummonGame t;
    const Dict q = t.quote(10);
    // Ten are paid at 300 Diamonds or one ticket each, and the ten bonus draws are free: 20 draws
    // for 3000 Diamonds or 10 tickets.
    EXPECT_EQ(json::whole(q, "draws"), 20);
    EXPECT_EQ(json::whole(q, "cost"), 3000);
    // The quote records the shared generator's state as text without drawing from it, so asking
    // for a price cannot change what a summon gives.
    EXPECT_EQ(json::text(q, "seed_source_state"), t.g().rng().state_text());
    EXPECT_EQ(json::whole(t.quote(10, "class_ticket"), "cost"), 10);
}

TEST(ClassSummonDraw, ATenSummonGivesTwentyMantlesAndOneReceipt) {
    SummonGame t;
    // Attached before the summon so that its spend event is heard.
    test_support::AnalyticsRecorder rec(t.g());
    const Dict result = t.draw(10);
    ASSERT_TRUE(json::flag(result, "ok")) << json::text(result, "message");
    const List ids = SummonGame::ids(result);
    EXPECT_EQ(ids.size(), 20u);
    const Dict &receipt = json::rec(result, "receipt");
    EXPECT_EQ(json::whole(receipt, "start_sequence"), 0);
    // The end is exclusive: 0 to 20 covers 20 mantles, and the next receipt starts at 20.
    EXPECT_EQ(json::whole(receipt, "end_sequence"), 20);
    EXPECT_EQ(json::text(receipt, "funding"), "diamond");
    EXPECT_EQ(json::text(receipt, "pool_hash"), t.cs().content_hash());
    EXPECT_EQ(json::text(receipt, "pool_revision"), json::text(shipped_pool(), "pool_revision"));
    EXPECT_EQ(json::whole(t.ledger(), "sequence"), 20);
    EXPECT_EQ(json::whole(t.ledger(), "draws"), 20);
    EXPECT_EQ(json::whole(t.ledger(), "revision"), 1);
    // The receipt handed back is the one saved in the record, so the last summon can be read again
    // from the state.
    EXPECT_EQ(json::rec(t.ledger(), "last_receipt"), receipt);
    EXPECT_EQ(t.wallet("diamond"), 100'000 - 3000);
    EXPECT_EQ(rec.events, std::vector<std::string>{"spend class_summon 3000"});

    // Every drawn mantle gained its copies and is discovered once.
    int64_t copies = 0;
    const Dict mantles = t.sub();
    // Duplicates raise a mantle's count, so the counts are summed; the number of different mantles
    // may be lower than 20.
    for (const auto &kv : json::rec(mantles, "copies"))
        copies += json::whole(kv.value());
    EXPECT_EQ(copies, 20);
    EXPECT_EQ(t.revision(), 1);
    EXPECT_TRUE(t.cs().valid(t.g().state()));

    // The next summon runs on from the same record; tickets are spent and reported as nothing.
    t.wallet("class_ticket", 1);
    const Dict next = t.draw(1, "class_ticket");
    ASSERT_TRUE(json::flag(next, "ok"));
    EXPECT_EQ(json::whole(json::rec(next, "receipt"), "start_sequence"), 20);
    EXPECT_EQ(json::whole(json::rec(next, "receipt"), "end_sequence"), 21);
    EXPECT_EQ(t.wallet("class_ticket"), 0);
    EXPECT_EQ(t.wallet("diamond"), 100'000 - 3000);
    // Still the single Diamond event from before, so the ticket summon reported no spend.
    EXPECT_EQ(rec.events.size(), 1u);
}

TEST(ClassSummonDraw, OnlyTheFirstSummonTakesOneDrawOfTheSharedGenerator) {
    SummonGame t;
    const uint64_t start = t.g().rng().state();
    // A second generator on the same state foretells what the shared one will do, without touching
    // it.
    Rng expected(start);
    const uint32_t seed = expected.randi();
    ASSERT_TRUE(json::flag(t.draw(1), "ok"));
    // Equal states after one randi() mean that the summon took exactly one number from the shared
    // generator.
    EXPECT_EQ(t.g().rng().state(), expected.state());

    // The stream was seeded by that draw: a stream of the same seed rolls the same first grade.
    Rng stream(seed);
    // An x1 summon makes one roll, and a new record starts at pity 0, so the first grade can be
    // worked out here from the seed alone.
    const Dict chosen = cs::choose(stream.randi_range(0, 9999), 0, SHIPPED_WEIGHTS);
    // The record keeps the stream's state after the roll, and the next summon goes on from there.
    EXPECT_EQ(json::text(t.ledger(), "rng_state"), stream.state_text());
    // Grades count from 1 and IDS from 0, hence the minus one.
    EXPECT_EQ(json::list(json::rec(t.ledger(), "last_receipt"), "ids")[0].as_string(),
              cs::IDS[size_t(json::whole(chosen, "grade") - 1)]);

    const uint64_t after_first = t.g().rng().state();
    ASSERT_TRUE(json::flag(t.draw(10), "ok"));
    // Later summons draw from the saved stream, so even the 20 draws of a ten summon leave the
    // shared generator where it was.
    EXPECT_EQ(t.g().rng().state(), after_first);
}

TEST(ClassSummonDraw, AFailedSaveKeepsEverythingAndTheRetryDrawsTheSameMantles) {
    // A game with the same setup whose save works, to show which mantles the retry has to give.
    SummonGame reference;
    const Dict expected = reference.draw(10);
    ASSERT_TRUE(json::flag(expected, "ok"));

    // The same character, whose save fails first.
    SummonGame u;
    const Dict before = u.g().state();
    const uint64_t shared = u.g().rng().state();
    // Kept and used for both attempts. It still matches the second time because the failed draw
    // put everything back.
    const Dict shown = u.quote(10);
    u.fail_saves();
    const Dict failed = u.cs().draw(u.g(), shown);
    EXPECT_FALSE(json::flag(failed, "ok"));
    EXPECT_EQ(json::text(failed, "message"), cs::UNSAVED);
    EXPECT_EQ(Dict(u.g().state()), before);
    // The first summon takes its seed from the shared generator. Had the failed attempt moved it,
    // the retry would roll other mantles, and a player could reroll by making saves fail.
    EXPECT_EQ(u.g().rng().state(), shared);

    u.heal_saves();
    const Dict retried = u.cs().draw(u.g(), shown);
    ASSERT_TRUE(json::flag(retried, "ok")) << json::text(retried, "message");
    EXPECT_EQ(SummonGame::ids(retried), SummonGame::ids(expected));
}

TEST(ClassSummonDraw, AStaleOrUnpayableQuoteSpendsNothing) {
    const struct {
        const char *name;
        // Prepares the game and returns the quote to be drawn on. Some rows change the game after
        // quoting, which is what makes the quote stale.
        std::function<Dict(SummonGame &)> shown;
        const char *message;
    } rows[] = {
        {"a quote without a count",
         [](SummonGame &t) {
             // Without a count the request cannot be quoted again for comparison, so the answer is
             // REVIEW and not CHANGED.
             Dict q = t.quote(1);
             q.erase("count");
             return q;
         },
         cs::REVIEW},
        {"a quote shown before another summon",
         [](SummonGame &t) {
             // The summon in between moves the record on. The balance still covers another x1, so
             // staleness is the reason for the refusal and not funds.
             Dict q = t.quote(1);
             EXPECT_TRUE(json::flag(t.draw(1), "ok"));
             return q;
         },
         cs::CHANGED},
        {"a quote whose pool digest differs",
         [](SummonGame &t) {
             Dict q = t.quote(1);
             q["pool_hash"] = "0";
             return q;
         },
         cs::CHANGED},
        {"a quote whose price differs",
         [](SummonGame &t) {
             // The price in the quote is compared and not charged, so writing 1 into it buys
             // nothing.
             Dict q = t.quote(10);
             q["cost"] = 1;
             return q;
         },
         cs::CHANGED},
        {"a balance that no longer covers it",
         [](SummonGame &t) {
             Dict q = t.quote(10);
             // One Diamond short of the 3000 needed. A lower balance is told apart from a changed
             // offer and answered with FUNDS.
             t.wallet("diamond", 2999);
             return q;
         },
         cs::FUNDS},
        {"a quote from before the game stopped saving",
         [](SummonGame &t) {
             // The quote was good when it was made; the draw checks again whether the game saves,
             // because a summon has to be durable.
             Dict q = t.quote(1);
             t.g().set_auto_save_enabled(false);
             return q;
         },
         cs::CHANGED},
        {"a mantle whose copies are full",
         [](SummonGame &t) {
             Dict copies;
             List discovered;
             // All the ids are filled to the limit, so the result is the same whichever grade the
             // roll picks.
             for (std::string_view id : cs::IDS) {
                 copies[id] = cs::LIMIT;
                 discovered.emplace_back(id);
             }
             t.g().state()["seal_mantles"] = Dict{{"version", 1},     {"revision", 0},
                                                  {"copies", copies}, {"discovered", discovered},
                                                  {"equipped", ""},   {"first_claimed", false}};
             // The full record itself is sound, so the refusal comes from the missing room and not
             // from a broken state.
             EXPECT_TRUE(t.m().valid(t.g().state()));
             return t.quote(1);
         },
         cs::STORAGE_FULL},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        SummonGame t;
        const Dict shown = row.shown(t);
        // Taken after the row's setup, which may itself summon or change a wallet; from here on
        // the refused draw must leave state and generator as they are.
        const Dict before = t.g().state();
        const uint64_t shared = t.g().rng().state();
        const Dict r = t.cs().draw(t.g(), shown);
        EXPECT_FALSE(json::flag(r, "ok"));
        EXPECT_EQ(json::text(r, "message"), row.message);
        EXPECT_EQ(Dict(t.g().state()), before);
        EXPECT_EQ(t.g().rng().state(), shared);
    }

    // A changed balance that still covers the price does not stale the quote.
    SummonGame t;
    const Dict shown = t.quote(10);
    // The balance drops from 100000 to exactly the price. It is not part of what has to match, so
    // the draw goes through and leaves 0.
    t.wallet("diamond", 3000);
    const Dict paid = t.cs().draw(t.g(), shown);
    ASSERT_TRUE(json::flag(paid, "ok")) << json::text(paid, "message");
    EXPECT_EQ(t.wallet("diamond"), 0);
}
