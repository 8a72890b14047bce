// The quest summon's claims and weapon summon over a game: claims within the Diamond cap, the
// repeatable task's consumed chests, and the weapon summon's epic pity, history, pools and failed save,
// which leaves the wallet, pity, the shared generator and the item ids as they were.

#include "combat/combat_events.h"
#include "economy/economy_fixture.h"
#include "economy/quest_summon_fixture.h"
#include "game/game_state.h"
#include "shop/quest_summon.h"
#include "support/analytics_recorder.h"
#include "support/game_content.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace qs = quest_summon;

namespace {

// A game whose quest summon has three boss tasks, a cap of 1,000 Diamonds and a weapon summon over
// the catalogue's weapons with an epic pity of 10; the epic weapon has no affixes.
struct QuestGame {
    // The quest content is filled with defaults first, then edit runs on it, then configure takes
    // it, so a test can change counts, costs or pools but never sees a half-built game. The
    // economy callback adds item_e1 to the items document, which gives the epic pool a real weapon
    // to name.
    explicit QuestGame(std::function<void(qs::Content &)> edit = nullptr)
        : economy(false, [](fixture::Root &root) {
              root.doc("data/items.json")["items"].as_array().emplace_back(
                  economy_test::item("item_e1", "weapon", "epic", List{"normal"}, Dict{{"level_min", 3}}));
          }) {
        game = economy.make();
        qs::Content c = quest_summon_test::small_content();
        c.summon.cost = 10;
        c.summon.unlock_stage = 1;
        c.summon.weights = {{"common", 60}, {"rare", 30}, {"epic", 10}};
        c.summon.pools = {{"common", {"item_001"}}, {"rare", {"item_w3"}}, {"epic", {"item_e1"}}};
        // Summoned items come out at level 1 unless the weapon's own level_min is higher: item_e1
        // has 3, so it arrives at level 3.
        c.summon.fixed_item_level = 1;
        if (edit)
            edit(c);
        q().configure(std::move(c), economy.data.get());
        // Stage 1 meets unlock_stage, and 500 Diamonds pays for single draws at 10 each, so a
        // default summon is refused only for what a test changes.
        g().state()["highest_stage"] = 1;
        wallet(500);
    }
    GameState &g() { return *game; }
    QuestSummon &q() { return game->part<QuestSummon>(); }
    void wallet(int64_t n) { g().state().rec_mut("wallets")["diamond"] = n; }
    int64_t wallet() { return json::whole(json::rec(g().state(), "wallets"), "diamond"); }
    // Hands out the live record, so tests can write chests or claims straight into the state;
    // summons() below returns a copy taken at the call.
    Dict &quests() { return json::rec_mut(g().state(), "quest_rewards"); }
    Dict summons() { return json::rec(g().state(), "weapon_summons"); }
    int64_t sequence() { return json::whole(summons(), "sequence"); }
    // Fails the write of the save's temporary file. Call heal_saves() before a summon that is
    // meant to commit.
    void fail_saves() {
        economy.f->faulty.fail_on(FaultyFileSystem::Op::Write,
                                  std::string(GameState::SAVE_FILE_NAME) + ".tmp");
    }
    void heal_saves() { economy.f->faulty.clear(); }
    // Declared before game, and so destroyed after it, because configure was handed a raw pointer
    // to economy.data.
    economy_test::EconomyGame economy;
    std::unique_ptr<GameState> game;
};

std::string said(const Dict &r) {
    return json::text(r, "message");
}

// Keeps the order of the draws, so two results can be compared position by position.
List item_ids(const Dict &result) {
    List out;
    for (const Value &item : json::list(result, "items"))
        out.emplace_back(json::text(item.as_object(), "item_id"));
    return out;
}

} // namespace

// The first chest pays 50 against a cap of 1,000: 950 + 50 = 1,000 is accepted, while 951 + 50 =
// 1,001 is refused whole, with no part payment, and the wallet stays at 951.
TEST(QuestSummonClaims, AClaimMayReachTheCapButNotPassIt) {
    const struct {
        int64_t held;
        bool ok;
    } rows[] = {{950, true}, {951, false}, {0, true}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.held);
        QuestGame t;
        t.quests()["chests"] = 1;
        t.wallet(row.held);
        // Attached after the setup and just before the claim, so the count covers the claim alone:
        // one event when it pays, none when it is refused.
        test_support::AnalyticsRecorder rec(t.g());
        const Dict r = t.g().claim_quest_reward("tutorial_first_chest", 0);
        EXPECT_EQ(json::flag(r, "ok"), row.ok);
        EXPECT_EQ(said(r), row.ok ? "Task claimed: +50 Diamonds." : QuestSummon::WALLET_FULL);
        EXPECT_EQ(t.wallet(), row.held + (row.ok ? 50 : 0));
        EXPECT_EQ(rec.events.size(), row.ok ? 1u : 0u);
    }
}

TEST(QuestSummonClaims, ClaimsChainTheBossTasksAndUseUpChests) {
    QuestGame t;
    // All three stages are cleared, so the only thing holding back main_boss_002 is the unclaimed
    // task before it.
    t.g().state()["first_clears"] = List{1, 2, 3};
    EXPECT_EQ(said(t.g().claim_quest_reward("main_boss_002", 0)), QuestSummon::UNAVAILABLE);
    ASSERT_TRUE(json::flag(t.g().claim_quest_reward("main_boss_001", 0), "ok"));
    // The last argument is the revision the caller last saw. The first claim moved it from 0 to 1,
    // so 0 is now stale and gives CHANGED, while the same claim with 1 goes through.
    EXPECT_EQ(said(t.g().claim_quest_reward("main_boss_002", 0)), QuestSummon::CHANGED);
    ASSERT_TRUE(json::flag(t.g().claim_quest_reward("main_boss_002", 1), "ok"));
    // 500 + 2 x 20 for the two boss tasks.
    EXPECT_EQ(t.wallet(), 540);

    // Two legacy claims used ten chests; the third claim writes what it used.
    t.quests()["chests"] = 15;
    t.quests()["repeat_claims"] = 2;
    // Read from the record rather than written as a number; a successful claim raises it by one,
    // hence revision + 1 in the calls after the next.
    const int64_t revision = json::whole(t.quests(), "revision");
    ASSERT_TRUE(json::flag(t.g().claim_quest_reward("repeat_chests", revision), "ok"));
    EXPECT_EQ(json::whole(t.quests(), "repeat_used"), 15);
    EXPECT_EQ(json::whole(t.quests(), "repeat_claims"), 3);
    // Repeatable claims are counted in repeat_claims and not listed by id, so claimed still holds
    // just the two boss tasks.
    EXPECT_EQ(json::list(t.quests(), "claimed").size(), 2u);
    // The revision is current, so the refusal comes from the chests: 15 opened minus 15 used
    // leaves none.
    EXPECT_EQ(said(t.g().claim_quest_reward("repeat_chests", revision + 1)), QuestSummon::UNAVAILABLE);

    // A claim whose save fails changes nothing.
    const Dict before = t.g().state();
    t.fail_saves();
    // The third stage is cleared, main_boss_002 is claimed and the revision is current, so the
    // failed save is the one reason left to refuse.
    EXPECT_EQ(said(t.g().claim_quest_reward("main_boss_003", revision + 1)), QuestSummon::UNSAVED);
    EXPECT_EQ(Dict(t.g().state()), before);
}

TEST(QuestSummonWeapons, EpicPityDrawsAnEpicWithoutARoll) {
    QuestGame t;
    // With an epic pity of 10, nine draws without an epic make the next one, the tenth, a certain
    // epic.
    json::rec_mut(t.g().state(), "weapon_summons")["pity"] = 9;
    // Saved before the summon so that a second generator can repeat the expected calls from the
    // same point; equal end states show that no rarity roll was taken on the way.
    const uint64_t start = t.g().rng().state();
    const Dict r = t.q().summon(t.g(), 1, 0);
    ASSERT_TRUE(json::flag(r, "ok")) << said(r);
    EXPECT_EQ(item_ids(r), List{"item_e1"});
    // One pick from the one-weapon pool, and the epic weapon rolls no affixes.
    Rng expected(start);
    expected.randi_range(0, 0);
    EXPECT_EQ(t.g().rng().state(), expected.state());
    EXPECT_EQ(json::whole(t.summons(), "pity"), 0);
    EXPECT_EQ(json::whole(json::list(r, "items")[0].as_object(), "level"), 3)
        << "the weapon's own lowest level";
    EXPECT_EQ(t.wallet(), 490);

    // Below the span every draw rolls first; a non-epic draw raises the pity.
    QuestGame u;
    const Dict ten = u.q().summon(u.g(), 10, 0);
    ASSERT_TRUE(json::flag(ten, "ok")) << said(ten);
    EXPECT_EQ(json::list(ten, "items").size(), 10u);
    int64_t since_epic = 0;
    // Works out the pity from the items actually drawn, so the test holds for whatever the
    // generator gives. An epic on the seventh draw, followed by three others, leaves 3. The value
    // stays below 10, since nine misses force an epic.
    for (const Value &id : item_ids(ten))
        since_epic = id.as_string() == "item_e1" ? 0 : since_epic + 1;
    EXPECT_EQ(json::whole(u.summons(), "pity"), since_epic);
    // draws counts weapons and sequence counts summons, so one summon of ten adds 10 to the first
    // and 1 to the second.
    EXPECT_EQ(json::whole(u.summons(), "draws"), 10);
    EXPECT_EQ(json::whole(ten, "sequence"), 1);
}

TEST(QuestSummonWeapons, RefusalsAndAFailedSaveChangeNothing) {
    // content changes the configuration before the game is set up, edit changes the finished game,
    // and null keeps the defaults. Nine Diamonds is one short of the cost of a single draw. In the
    // pool rows one bad pool refuses the whole summon, with the generator left where it was.
    const struct {
        const char *name;
        std::function<void(qs::Content &)> content;
        std::function<void(QuestGame &)> edit;
        int64_t count, sequence;
        const char *message;
    } rows[] = {
        {"a stale sequence", nullptr, nullptr, 1, 1, QuestSummon::SUMMON_CHANGED},
        {"a count not sold", nullptr, nullptr, 2, 0, QuestSummon::SUMMON_REFUSED},
        {"too few Diamonds", nullptr, [](QuestGame &t) { t.wallet(9); }, 1, 0, QuestSummon::SUMMON_REFUSED},
        {"no stage cleared", nullptr, [](QuestGame &t) { t.g().state()["highest_stage"] = 0; }, 1, 0,
         QuestSummon::SUMMON_REFUSED},
        {"a pool of another rarity", [](qs::Content &c) { c.summon.pools[1].second = {"item_001"}; }, nullptr,
         1, 0, QuestSummon::POOL_UNAVAILABLE},
        {"an armour piece in a pool", [](qs::Content &c) { c.summon.pools[1].second = {"item_a2"}; }, nullptr,
         1, 0, QuestSummon::POOL_UNAVAILABLE},
        {"an empty pool", [](qs::Content &c) { c.summon.pools[2].second.clear(); }, nullptr, 1, 0,
         QuestSummon::POOL_UNAVAILABLE},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        QuestGame t(row.content);
        if (row.edit)
            row.edit(t);
        // Puts any absent records in place before the copy is taken, so that a record added by
        // ensure can't show up as a change made by the refused summon.
        t.q().ensure(t.g().state());
        const Dict before = t.g().state();
        const uint64_t rng = t.g().rng().state();
        EXPECT_EQ(said(t.q().summon(t.g(), row.count, row.sequence)), row.message);
        EXPECT_EQ(Dict(t.g().state()), before);
        EXPECT_EQ(t.g().rng().state(), rng);
    }

    // A second game built the same way, with working saves, shows what the ten draws should give.
    // After its failed save, t must draw exactly those items, which holds only if the generator
    // and the item ids were both put back.
    QuestGame reference;
    const Dict expected = reference.q().summon(reference.g(), 10, 0);
    ASSERT_TRUE(json::flag(expected, "ok"));
    QuestGame t;
    t.q().ensure(t.g().state());
    const Dict before = t.g().state();
    const uint64_t rng = t.g().rng().state();
    t.fail_saves();
    EXPECT_EQ(said(t.q().summon(t.g(), 10, 0)), QuestSummon::SUMMON_UNSAVED);
    EXPECT_EQ(Dict(t.g().state()), before);
    EXPECT_EQ(t.g().rng().state(), rng);
    t.heal_saves();
    const Dict retried = t.q().summon(t.g(), 10, 0);
    ASSERT_TRUE(json::flag(retried, "ok")) << said(retried);
    EXPECT_EQ(item_ids(retried), item_ids(expected));
    EXPECT_EQ(json::list(retried, "items"), json::list(expected, "items")) << "the same uids and affixes";
}

// A committed summon tells the fight's listeners its number and size; a refused or unsaved one says
// nothing.
TEST(QuestSummonWeapons, OnlyACommittedSummonEmitsItsSequenceAndCount) {
    QuestGame t;
    std::vector<Dict> heard;
    // Other kinds of event arrive on the same signal, so only the summon's own kind is kept, as
    // JSON for a plain comparison.
    t.g().combat_event().connect([&](const CombatEvent &e) {
        if (kind_of(e) == SummonCommitEvent::KIND)
            heard.push_back(to_json(e));
    });
    EXPECT_FALSE(json::flag(t.q().summon(t.g(), 2, 0), "ok"));
    t.fail_saves();
    EXPECT_FALSE(json::flag(t.q().summon(t.g(), 10, 0), "ok"));
    t.heal_saves();
    EXPECT_TRUE(heard.empty());
    // Neither failed attempt moved the sequence, so 0 is still the number to pass. The event
    // carries the number after the summon: passing 0 emits 1, passing 1 emits 2.
    ASSERT_TRUE(json::flag(t.q().summon(t.g(), 10, 0), "ok"));
    ASSERT_TRUE(json::flag(t.q().summon(t.g(), 1, 1), "ok"));
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_EQ(heard[0], (Dict{{"sequence", 1}, {"count", 10}}));
    EXPECT_EQ(heard[1], (Dict{{"sequence", 2}, {"count", 1}}));
}

TEST(QuestSummonWeapons, TheHistoryKeepsTheLatestTwenty) {
    QuestGame t;
    t.wallet(1000);
    // Each summon passes the count of those before it. Twenty-one of them produce entries 1 to 21,
    // and the oldest is dropped, leaving 2 to 21.
    for (int64_t n = 0; n < 21; ++n)
        ASSERT_TRUE(json::flag(t.q().summon(t.g(), 1, n), "ok")) << n;
    // Kept in a named copy because history refers into it and summons() returns by value.
    const Dict summons = t.summons();
    const List &history = json::list(summons, "history");
    ASSERT_EQ(history.size(), 20u);
    EXPECT_EQ(json::whole(history.front().as_object(), "sequence"), 2);
    EXPECT_EQ(json::whole(history.back().as_object(), "sequence"), 21);
    // valid() refuses more than 20 entries, so the trimming is what keeps this state acceptable.
    EXPECT_TRUE(t.q().valid(t.g().state()));
}

TEST(QuestSummonContent, TheShippedPoolsAreWeaponsOfTheirRarity) {
    // Reads the shipped pack instead of the fixture's small content, and the database must load
    // without errors before its pools mean anything.
    PackFileSystem pack(DRAVIK_PACK_DIR);
    const ContentDB db(pack);
    ASSERT_EQ(db.errors, std::vector<std::string>{});
    const qs::Content &content = content_document::of<qs::Content>(db.document(qs::CONTENT));
    ASSERT_TRUE(content.loaded);
    EXPECT_EQ(qs::pool_problems(content, db), std::vector<std::string>{});
    ASSERT_FALSE(content.summon.weights.empty());
    // The order of the weights matters here: epic has to be the last entry.
    EXPECT_EQ(content.summon.weights.back().first, "epic");
    int64_t total = 0;
    // The weights may add up to less than 100 but not to more.
    for (const auto &w : content.summon.weights)
        total += w.second;
    EXPECT_LE(total, 100);
}

TEST(QuestSummonContent, EveryBadFieldIsNamed) {
    const Dict shipped = test_support::shipped_document(std::string(qs::DATA)).as_object();
    const struct {
        const char *name;
        std::function<void(Dict &)> edit;
        const char *field;
    } rows[] = {
        {"shipped", [](Dict &) {}, ""},
        {"no stage count", [](Dict &d) { d.erase("main_stage_count"); }, "main_stage_count"},
        {"a fractional reward", [](Dict &d) { d["main_reward"] = 2.5; }, "main_reward"},
        {"no cap", [](Dict &d) { d["wallets"] = Dict{}; }, "wallets.diamond.cap"},
        {"weights without epic",
         [](Dict &d) {
             d["summon"].as_object()["weights"] = Dict{{"common", 90}};
         },
         "summon.weights"},
        {"a weight past the roll",
         [](Dict &d) { d["summon"].as_object()["weights"].as_object()["rare"] = 101; },
         "summon.weights.rare"},
        {"a pool that is no list", [](Dict &d) { d["summon"].as_object()["pools"].as_object()["rare"] = 5; },
         "summon.pools.rare"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        // A fresh copy for each row, so one row's damage doesn't carry over to the next.
        Dict doc = shipped;
        row.edit(doc);
        std::vector<std::string> errors;
        const qs::Content c = qs::read_content(doc, qs::DATA, errors);
        // loaded and the error list must agree: content counts as loaded exactly when nothing was
        // reported.
        EXPECT_EQ(c.loaded, errors.empty());
        if (std::string(row.field).empty()) {
            EXPECT_EQ(errors, std::vector<std::string>{});
        } else {
            ASSERT_FALSE(errors.empty());
            // Looks at the first error only and searches for the document name followed by the
            // field's path, so the wording after the path is free to change.
            EXPECT_NE(errors.front().find(std::string(qs::DATA) + ": " + row.field), std::string::npos)
                << errors.front();
        }
    }
}
