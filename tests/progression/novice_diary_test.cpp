// The novice diary over a new character of the shipped content and a hand-driven server clock: the
// tiers start and follow each other by time, claims and opening stage; every mission kind measures
// the state; claims pay in one saved step (or nothing when the save fails); the payer's reward kinds;
// and a save whose claimed missions the content no longer has still loads and saves.

#include "events/novice_diary.h"

#include "equipment/equipment_collection.h"
#include "quests/guide_quests.h"
#include "shop/offers.h"
#include "support/analytics_recorder.h"
#include "support/game_content.h"
#include "support/game_fixture.h"
#include "support/offer_state.h"

#include <gtest/gtest.h>

using test_support::GameFixture;
namespace nd = novice_diary;

namespace {

// The test clock is set in milliseconds, while the diary counts its days and starts in seconds,
// hence the two day constants.
constexpr double DAY_MS = 86'400'000.0;
constexpr int64_t DAY = nd::DAY;
// Failing a write to this path makes a claim's save fail.
const std::string DIARY_TMP = std::string(GameState::SAVE_FILE_NAME) + ".tmp";

// Holds a new game on a clock that moves when a test moves it, with helpers that write the state
// directly. The helpers skip the game's own rules and costs, so a test can put the diary into any
// situation in a few lines.
struct Diary {
    Diary() {
        // A quarter past midnight UTC, counted in days. Days counted by calendar date would turn
        // over 18 hours after the start, so the step test, which still expects day 1 a second
        // before 24 hours, tells the two ways apart.
        f.clock.set_unix_ms(19'700.25 * DAY_MS);
        game = f.make();
        // Saves must finish inside the call, so that a claim can report a failed write in its own
        // result.
        game->set_async_transaction_saves(false);
        game->new_game("female", "class_muhurcu");
    }
    GameState &g() { return *game; }
    // Returns a reference to the record, so a test that wants to change or keep it takes a copy
    // first.
    const Dict &record() const { return nd::view(game->state()); }
    int64_t wallet(std::string_view key) const {
        return json::whole(json::rec(game->state(), "wallets"), key);
    }
    void later(double seconds) { f.clock.advance_ms(seconds * 1000.0); }
    // Marks every mission, milestone and pass row of the tier claimed, without paying.
    void claim_everything() {
        // Works on the tier that runs now, since the mission and milestone lists come from its
        // document. The record is copied, changed and put back whole, and no wallet is touched.
        Dict record = nd::view(game->state());
        List claimed, miles;
        for (const nd::Mission &m : nd::doc(*game).missions)
            claimed.emplace_back(m.index);
        for (const nd::Milestone &m : nd::doc(*game).milestones)
            miles.emplace_back(m.score);
        record["claimed"] = claimed;
        record["miles"] = miles;
        game->state()[nd::KEY] = record;
    }
    // Replaces the whole value under the key without merging. To keep the other fields of a
    // record, copy it, change the copy and set that.
    void set(std::string_view key, Value v) { game->state()[key] = std::move(v); }
    // Enough hero level, stages and counted actions for most missions of the first days.
    void progress() {
        set("level", 12);
        set("highest_stage", 12);
        count("kill", 100000);
        count("use_skill", 100000);
        count("adventure", 1000);
    }
    // Raises a lifetime counter to `to`.
    void count(std::string_view kind, int64_t to) {
        // Counters are raised by a difference, so the current value is taken off first: from 10 to
        // 25 the bump is 15.
        guide_quests::bump(game->state(), kind, to - guide_quests::counter(game->state(), kind));
    }

    // Declared before the game, which is made from it, so that the game is destroyed first.
    GameFixture f;
    std::unique_ptr<GameState> game;
};

// Builds a mission that stands in no document, enough for measuring and for its text. The skill's
// display name stays empty unless the caller sets it.
nd::Mission row(std::string_view kind, int64_t need, std::string_view skill = "") {
    nd::Mission m;
    m.index = 999;
    m.kind = std::string(kind);
    m.need = need;
    m.skill = std::string(skill);
    return m;
}

} // namespace

TEST(NoviceDiary, TheShippedContentLoadsWithEveryTier) {
    Diary d;
    EXPECT_TRUE(d.g().data()->errors.empty()) << d.g().data()->errors.front();
    const nd::Document &doc = nd::base_doc(d.g());
    for (std::string_view tier : nd::TIERS) {
        const nd::Tier &t = doc.of(tier);
        SCOPED_TRACE(tier);
        EXPECT_TRUE(t.loaded);
        EXPECT_GE(t.milestones.size(), 4u);
        // The count is for the whole tier, so it asks for four missions a day on average and not
        // for four on each day.
        EXPECT_GE(t.missions.size(), size_t(4 * t.days));
    }
    EXPECT_TRUE(doc.has("middle") && doc.has("advanced"));
}

// Each text has a fault that the reader must report with the document's path and the place of the
// row, counted from 0. A mission index of 0 is refused, as a claim without an index uses 0 for all
// ready missions. A second row with the same index is the one named, so the error is at
// missions[1].
TEST(NoviceDiary, ContentFaultsAreNamedByRow) {
    struct Case {
        const char *text;
        const char *error;
    } cases[] = {
        {R"({"duration_days": 7, "missions": [], "milestones": []})", "days"},
        {R"({"days": 2, "duration_days": 2, "milestones": [],
             "missions": [{"index": 0, "day": 1, "kind": "kill", "need": 1, "reward": 1, "seq": 1}]})",
         "missions[0].index"},
        {R"({"days": 2, "duration_days": 2, "milestones": [],
             "missions": [{"index": 1, "day": 3, "kind": "kill", "need": 1, "reward": 1, "seq": 1}]})",
         "missions[0].day"},
        {R"({"days": 2, "duration_days": 2, "milestones": [],
             "missions": [{"index": 1, "day": 1, "kind": "kill", "need": 1, "reward": 1, "seq": 1},
                          {"index": 1, "day": 1, "kind": "kill", "need": 2, "reward": 1, "seq": 2}]})",
         "missions[1].index"},
        {R"({"days": 2, "duration_days": 2, "milestones": [],
             "missions": [{"index": 1, "day": 1, "kind": "learn_skill", "need": 1, "reward": 1, "seq": 1}]})",
         "missions[0].skill"},
        {R"({"days": 2, "duration_days": 2, "missions": [],
             "milestones": [{"score": 5, "reward": "cake", "amount": 1}]})",
         "milestones[0].reward"},
        {R"({"days": 2, "duration_days": 2, "missions": [], "milestones": [],
             "tiers": {"middle": {"days": 2, "duration_days": 2, "missions": [], "milestones": []}}})",
         "tiers.middle.open_stage"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        std::vector<std::string> errors;
        const json::Parsed parsed = json::parse(c.text);
        ASSERT_TRUE(parsed.ok());
        nd::read(parsed.value.get_object(), errors);
        ASSERT_FALSE(errors.empty());
        // Just the first error is looked at, so a new case must have its intended fault reported
        // before any other.
        EXPECT_NE(errors.front().find(nd::PATH), std::string::npos) << errors.front();
        EXPECT_NE(errors.front().find(c.error), std::string::npos) << errors.front();
    }
}

TEST(NoviceDiary, BeforeItStartsTheDiaryWaitsToBeOpened) {
    Diary d;
    // Taking the record out gives the state of a diary that was never opened, whatever the new
    // game put there.
    d.g().state().edit().erase(nd::KEY);
    EXPECT_TRUE(d.record().empty());
    EXPECT_EQ(nd::tier(d.g().state()), "novice");
    EXPECT_EQ(nd::days_open(d.g()), 0);
    // Time does not run before the start, so the full length of the novice tier is left.
    EXPECT_EQ(nd::seconds_left(d.g()), nd::base_doc(d.g()).novice.duration_days * DAY);
    EXPECT_FALSE(nd::finished(d.g()));
    EXPECT_FALSE(nd::closed(d.g()));
    // There is no record to measure missions for, yet the diary counts as ready: being opened is
    // what it waits for.
    EXPECT_TRUE(nd::any_ready(d.g()));

    GameState &empty_game = d.g();
    Dict saved = empty_game.state();
    // With no character in the state, ensure must not create a diary record.
    empty_game.state() = Dict{};
    nd::ensure(empty_game);
    EXPECT_TRUE(empty_game.state().view().empty()) << "nothing happens for an empty state";
    empty_game.state() = saved;
}

// Walks one game through all three tiers. A tier ends when its time is up or when everything in it
// is claimed, and the next one starts at the next ensure, provided its opening stage is reached.
TEST(NoviceDiary, TiersFollowEachOtherByTimeAndOpeningStage) {
    Diary d;
    d.g().state().edit().erase(nd::KEY);
    // The clock stands still between the calls, so the time read here is exactly the start that
    // ensure stores.
    const int64_t start = nd::now(d.g());
    nd::ensure(d.g());
    EXPECT_EQ(nd::tier(d.g().state()), "novice");
    EXPECT_EQ(json::whole(d.record(), "start"), start);
    EXPECT_EQ(json::whole(d.record(), "revision"), 1);
    const nd::Tier &novice = nd::doc(d.g());
    const int64_t length = novice.duration_days * DAY;

    struct Step {
        const char *what;
        double at; // seconds after the start
        int64_t days_open, left;
    } steps[] = {
        {"the start", 0, 1, length},
        {"the last second of day 1", DAY - 1, 1, length - DAY + 1},
        {"day 2", DAY, 2, length - DAY},
        {"far past the last day", double(length + 5 * DAY), novice.days, 0},
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(s.what);
        // The time is set from the start and not from the previous step, so the steps do not
        // depend on their order. The day is the number of full days passed plus 1, held between 1
        // and the tier's days: DAY - 1 seconds give day 1 and DAY seconds give day 2.
        d.f.clock.set_unix_ms((double(start) + s.at) * 1000.0);
        EXPECT_EQ(nd::days_open(d.g()), s.days_open);
        EXPECT_EQ(nd::seconds_left(d.g()), s.left);
    }
    // Three days before the start would work out as day -2, which is lifted to 1.
    d.f.clock.set_unix_ms((double(start) - 3 * DAY) * 1000.0);
    EXPECT_EQ(nd::days_open(d.g()), 1) << "a clock before the start still gives day 1";

    // Time up, the middle tier's stage not reached: closed, and ensure keeps the tier.
    const int64_t middle_stage = nd::base_doc(d.g()).middle.open_stage;
    // One stage short is the nearest miss, so it pins down the exact stage at which the next tier
    // opens.
    d.set("highest_stage", middle_stage - 1);
    d.f.clock.set_unix_ms((double(start) + double(length)) * 1000.0);
    EXPECT_TRUE(nd::finished(d.g()));
    EXPECT_TRUE(nd::closed(d.g()));
    EXPECT_FALSE(nd::any_ready(d.g()));
    nd::ensure(d.g());
    EXPECT_EQ(nd::tier(d.g().state()), "novice");

    // Reaching it: not closed any more, and the next ensure starts "middle" with a fresh record.
    d.set("highest_stage", middle_stage);
    EXPECT_FALSE(nd::closed(d.g()));
    nd::ensure(d.g());
    EXPECT_EQ(nd::tier(d.g().state()), "middle");
    // The revision goes on counting from the old record, while claims and score start again from
    // nothing.
    EXPECT_EQ(json::whole(d.record(), "revision"), 2);
    EXPECT_TRUE(json::list(d.record(), "claimed").empty());
    EXPECT_EQ(nd::score(d.g()), 0);
    EXPECT_EQ(nd::next_tier(d.g()), "advanced");

    // The middle tier ends by claiming everything; the advanced stage already reached starts it.
    d.set("highest_stage", nd::base_doc(d.g()).advanced.open_stage);
    EXPECT_FALSE(nd::finished(d.g()));
    d.claim_everything();
    // The clock has not moved since the middle tier began, so it is the claims that finish it.
    EXPECT_TRUE(nd::finished(d.g()));
    EXPECT_FALSE(nd::closed(d.g())) << "the successor is reachable";
    nd::ensure(d.g());
    EXPECT_EQ(nd::tier(d.g().state()), "advanced");
    EXPECT_EQ(nd::next_tier(d.g()), "");
    d.claim_everything();
    EXPECT_TRUE(nd::closed(d.g())) << "after the last tier the diary stays closed";
}

TEST(NoviceDiary, TheAdvancedTierIsNeverReachedWithoutTheMiddleOne) {
    Diary d;
    const json::Parsed parsed =
        json::parse(R"({"days": 1, "duration_days": 1, "missions": [], "milestones": [],
        "tiers": {"advanced": {"days": 1, "duration_days": 1, "open_stage": 0, "missions": [], "milestones": []}}})");
    std::vector<std::string> errors;
    const nd::Document doc = nd::read(parsed.value.get_object(), errors);
    ASSERT_TRUE(errors.empty()) << errors.front();
    EXPECT_FALSE(doc.has("middle"));
    EXPECT_TRUE(doc.has("advanced"));
    // Compares addresses: the fallback is the top-level tier itself and not an equal copy.
    EXPECT_EQ(&doc.of("middle"), &doc.novice) << "a tier without a document reads the top level";
    // With the shipped content the tiers come in order, one by one.
    d.set("highest_stage", 100000);
    std::vector<std::string> seen;
    // Three tiers need three rounds. The two further rounds show that nothing follows the advanced
    // tier and that the diary does not start over. A tier is noted when it differs from the last
    // one seen.
    for (int i = 0; i < 5; ++i) {
        nd::ensure(d.g());
        if (seen.empty() || seen.back() != nd::tier(d.g().state()))
            seen.push_back(nd::tier(d.g().state()));
        d.claim_everything();
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"novice", "middle", "advanced"}));
}

// Writes one state that holds something for the mission kinds, then compares each measured value
// with it. Values are not cut off at the need: stage 60 against a need of 50 stays 60. An unknown
// kind measures 0 and so is never done with a need above 0.
TEST(NoviceDiary, EveryMissionKindMeasuresTheState) {
    Diary d;
    nd::ensure(d.g());
    // Past every gate, so nothing is sealed unless a case seals it.
    d.set("level", 40);
    d.set("highest_stage", 60);
    d.set("promotion", Dict{{"rank", 3}});
    d.set("training", Dict{{"crit_chance", 4}, {"recovery", 2}, {"death_strike", 5}});
    d.set("growth_points", Dict{{"spent", Dict{{"str", 7}}}});
    // Copied first, so that the other fields of the collection survive the new equipped record.
    // The empty accessory name must count as nothing worn.
    Dict collection = json::rec(d.g().state(), "equipment_collection");
    collection["equipped"] = Dict{{"weapon", "weapon_common_g4"}, {"accessory", ""}};
    d.set("equipment_collection", collection);
    d.set("skill_ranks", Dict{{"skill_s01", 1}});
    d.set("skill_slots", List{"skill_s02"});
    d.set("morvane_lore", Dict{{"cleared", Dict{{"a", 2}, {"b", 0}, {"c", 1}}}});
    d.set("soul_weapons", Dict{{"owned", Dict{{"x", 1}, {"y", 1}}}});
    d.set("dungeons", Dict{{"rift_level", 4}, {"levels", Dict{{"vigil_grove", 1}}}});
    // Entries are added up over all tales, 2 + 1, which makes the 3 expected below.
    d.set("chronicle", Dict{{"tales", Dict{{"t1", List{1, 2}}, {"t2", List{1}}}}});
    d.set("beasts", Dict{{"owned", List{"b1", "b2"}}});
    d.set("seal_mantles", Dict{{"equipped", "m1"}});
    // The best rank and the best rarity sit on different instances, so each must be searched on
    // its own: rank 3 comes from the first, rarity 2 from the second.
    d.set("bound_lanterns", Dict{{"owned", List{"s1"}},
                                 {"instances", List{Dict{{"unique_rank", 3}, {"rarity", 1}},
                                                    Dict{{"unique_rank", 1}, {"rarity", 2}}}}});
    // Counted kinds grow from the base the tier started with.
    Dict record = nd::view(d.g().state());
    // These kinds measure the growth since the tier began: 25 kills less the base of 10 give 15,
    // and 40 weapon draws less 40 give 0. A kind without a base, such as the accessory draws,
    // counts from 0 and gives 3.
    record["base"] = Dict{{"kill", 10}, {"use_skill", 0}, {"adventure", 1}, {"summon_weapon", 40}};
    d.set(nd::KEY, record);
    d.count("kill", 25);
    d.count("use_skill", 9);
    d.count("adventure", 4);
    d.set("economy_balance_v2", Dict{{"weapon_draws", 40}, {"accessory_draws", 3}});
    d.set("skill_progression", Dict{{"draws", 6}});

    struct Case {
        nd::Mission m;
        int64_t value;
    } cases[] = {
        {row("level", 50), 40},
        {row("stage", 50), 60},
        {row("promotion", 2), 3},
        {row("train_crit_chance", 5), 4},
        {row("train_recovery", 1), 2},
        {row("train_death_strike", 5), 5},
        {row("growth_str", 1), 7},
        {row("equip_weapon", 1), 1},
        {row("equip_accessory", 1), 0},
        {row("learn_skill", 1, "skill_s01"), 1},
        {row("learn_skill", 1, "skill_s03"), 0},
        {row("equip_skill", 1, "skill_s02"), 1},
        {row("equip_skill", 1, "skill_s01"), 0},
        {row("lore", 1), 2},
        {row("soul_weapon", 1), 2},
        {row("engraving", 1), 0},
        {row("rift_level", 5), 4},
        {row("grove_level", 1), 0},
        {row("companions", 1), 0},
        {row("tale", 1), 3},
        {row("beasts", 1), 2},
        {row("mantle", 1), 1},
        {row("spirits_owned", 1), 0},
        {row("spirit_unique", 2), 3},
        {row("spirit_tier", 2), 2},
        {row("adventure", 5), 3},
        {row("use_skill", 5), 9},
        {row("kill", 5), 15},
        {row("summon_weapon", 5), 0},
        {row("summon_accessory", 5), 3},
        {row("summon_skill", 5), 6},
        {row("unheard_of", 5), 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.m.kind + " " + c.m.skill);
        EXPECT_EQ(nd::value(d.g(), c.m), c.value);
        // Done means at least the need: level 40 of 50 is not done, promotion 3 of 2 is.
        EXPECT_EQ(nd::done(d.g(), c.m), c.value >= c.m.need);
    }

    // A sealed system measures exactly `need`: the beasts gate wants stage 30.
    d.set("highest_stage", 5);
    EXPECT_TRUE(nd::system_sealed(d.g(), "beasts"));
    EXPECT_TRUE(nd::system_sealed(d.g(), "spirits_owned"));
    EXPECT_FALSE(nd::system_sealed(d.g(), "stage")) << "only spirit and beast kinds can be sealed";
    // With no beast owned, the 3 measured next can come from nothing but the seal.
    d.set("beasts", Dict{{"owned", List{}}});
    EXPECT_EQ(nd::value(d.g(), row("beasts", 3)), 3);
    EXPECT_EQ(nd::value(d.g(), row("spirits_owned", 4)), 4);
}

TEST(NoviceDiary, MissionTextsFillTheirLabels) {
    Diary d;
    nd::Mission skill = row("learn_skill", 1, "skill_s01");
    // The text uses the name carried by the mission, which the helper leaves empty.
    skill.skill_name = "Ember Brand";
    // A null text means that just the beginning is checked, since the last rank's name depends on
    // the content. An unknown kind shows its own name.
    const std::pair<nd::Mission, const char *> cases[] = {
        {row("kill", 50), "Defeat 50 monsters"},
        {skill, "Learn Skill - Ember Brand"},
        {row("train_recovery", 3), "Train HP Recovery"},
        {row("promotion", 1), "Promote - Recruit II"},
        {row("promotion", 9999), nullptr},
        {row("unheard_of", 1), "unheard_of"},
    };
    for (const auto &[m, want] : cases) {
        SCOPED_TRACE(m.kind);
        const std::string got = nd::text(d.g(), m);
        if (want)
            EXPECT_EQ(got, want);
        else
            EXPECT_EQ(got.rfind("Promote - ", 0), 0u) << "a rank past the table names the last one: " << got;
    }
}

TEST(NoviceDiary, ClaimsPayReadyMissionsOfEveryOpenDayInOneStep) {
    Diary d;
    nd::ensure(d.g());
    test_support::AnalyticsRecorder earned(d.g());
    const nd::Tier &t = nd::doc(d.g());
    // Three days open; everything measured from counters is done.
    d.later(2 * DAY + 10);
    d.progress();
    std::vector<const nd::Mission *> due;
    for (const nd::Mission &m : t.missions)
        if (nd::ready(d.g(), m))
            due.push_back(&m);
    // One mission is claimed alone and the rest together, so there must be at least two.
    ASSERT_GE(due.size(), 2u);
    for (const nd::Mission *m : due)
        EXPECT_LE(m->day, 3) << "a day not yet open is never ready";

    // One index pays only that mission.
    const int64_t diamonds = d.wallet("diamond");
    // A named index must leave the other ready missions unclaimed, or the claim of the rest below
    // would pay too little.
    const Dict one = nd::claim(d.g(), due[0]->index);
    ASSERT_TRUE(json::flag(one, "ok")) << json::text(one, "message");
    EXPECT_EQ(json::whole(one, "count"), 1);
    EXPECT_EQ(d.wallet("diamond"), diamonds + due[0]->reward);
    EXPECT_EQ(json::text(nd::claim(d.g(), due[0]->index), "message"), nd::NOT_FINISHED) << "claimed once";

    // Index 0 takes every other ready one, paid as one sum.
    int64_t rest = 0;
    for (size_t i = 1; i < due.size(); ++i)
        rest += due[i]->reward;
    const Dict all = nd::claim(d.g());
    ASSERT_TRUE(json::flag(all, "ok"));
    EXPECT_EQ(json::text(all, "message"), "+" + std::to_string(rest) + " Diamonds");
    EXPECT_EQ(json::whole(all, "count"), int64_t(due.size() - 1));
    EXPECT_EQ(json::whole(all, "diamond"), rest);
    EXPECT_EQ(d.wallet("diamond"), diamonds + due[0]->reward + rest);
    // Each claim call reports its diamonds once, however many missions it paid: one event for the
    // single claim and one for the sum.
    ASSERT_EQ(earned.events.size(), 2u);
    EXPECT_EQ(earned.events[1], "earn diamond " + std::to_string(rest) + " diary");
    // The score is added up from the claimed missions' own points, which are separate from the
    // diamonds they pay.
    int64_t points = 0;
    for (const nd::Mission *m : due)
        points += m->score;
    EXPECT_EQ(nd::score(d.g()), points);
    EXPECT_EQ(json::list(d.record(), "claimed").size(), due.size());
    EXPECT_EQ(json::text(nd::claim(d.g()), "message"), nd::NOT_FINISHED);

    // The time up without a reachable successor: mission claims close, a reached milestone still pays.
    d.later(double(t.duration_days * DAY));
    EXPECT_EQ(json::text(nd::claim(d.g()), "message"), nd::CLOSED);
    const nd::Milestone &first = t.milestones.front();
    // The payment below needs a milestone that the claimed points reach; stop here if the content
    // asks for more.
    ASSERT_LE(first.score, points);
    // The milestone's reward kind is also the name of the wallet it pays into here, so the check
    // follows the content.
    const int64_t before = d.wallet(first.reward);
    const Dict mile = nd::claim_mile(d.g(), first.score);
    ASSERT_TRUE(json::flag(mile, "ok")) << json::text(mile, "message");
    EXPECT_EQ(json::text(mile, "message"), "");
    EXPECT_EQ(json::whole(json::rec(mile, "reward"), "score"), first.score);
    EXPECT_EQ(d.wallet(first.reward), before + first.amount);
    EXPECT_EQ(json::text(nd::claim_mile(d.g(), first.score), "message"), nd::NOT_YET) << "claimed once";
    EXPECT_EQ(json::text(nd::claim_mile(d.g(), 99999), "message"), nd::NOT_YET) << "no such milestone";
}

TEST(NoviceDiary, AFailedSavePaysNothingAndReportsNothing) {
    Diary d;
    nd::ensure(d.g());
    d.later(2 * DAY + 10);
    d.progress();
    // A good save first shows that the state can be stored, so the failure that follows is due to
    // the fault set below.
    ASSERT_TRUE(json::flag(d.g().save_game(), "ok"));
    test_support::AnalyticsRecorder earned(d.g());
    // A real copy, taken before the claim, to compare the rolled back state with.
    const Dict before = d.g().state();
    d.f.faulty.fail_on(FaultyFileSystem::Op::Write, DIARY_TMP);
    const Dict failed = nd::claim(d.g());
    EXPECT_FALSE(json::flag(failed, "ok"));
    EXPECT_EQ(json::text(failed, "message"), nd::NOT_SAVED);
    // Printed with sorted keys, so the comparison covers the whole state but does not depend on
    // the order of its entries.
    EXPECT_EQ(json::print_sorted(Value(d.g().state().view())).text, json::print_sorted(Value(before)).text);
    EXPECT_TRUE(earned.events.empty());

    // The claim has to succeed once, since the milestone test needs the points it brings.
    d.f.faulty.clear();
    ASSERT_TRUE(json::flag(nd::claim(d.g()), "ok"));
    const Dict claimed = d.g().state();
    d.f.faulty.fail_on(FaultyFileSystem::Op::Write, DIARY_TMP);
    // Drops the event of the claim that succeeded, so an empty list again means that the failed
    // one reported nothing.
    earned.events.clear();
    const Dict mile = nd::claim_mile(d.g(), nd::doc(d.g()).milestones.front().score);
    // An unreached milestone would answer NOT_YET, so this message also proves that the claim got
    // as far as the save.
    EXPECT_EQ(json::text(mile, "message"), nd::NOT_SAVED);
    EXPECT_EQ(json::print_sorted(Value(d.g().state().view())).text, json::print_sorted(Value(claimed)).text);
    EXPECT_TRUE(earned.events.empty());
}

TEST(NoviceDiary, AMilestoneScoreSharedByTwoRowsPaysTheLater) {
    // The shipped content has unique scores; the rule is the reader's, checked on a made-up tier.
    Diary d;
    nd::ensure(d.g());
    const json::Parsed parsed = json::parse(R"({"days": 1, "duration_days": 1,
        "missions": [{"index": 1, "day": 1, "kind": "stage", "need": 0, "reward": 1, "seq": 1, "score": 5}],
        "milestones": [{"score": 5, "reward": "diamond", "amount": 1},
                       {"score": 5, "reward": "class_ticket", "amount": 3}]})");
    std::vector<std::string> errors;
    const nd::Document doc = nd::read(parsed.value.get_object(), errors);
    // Two milestones may share a score without an error, unlike two missions with the same index.
    ASSERT_TRUE(errors.empty()) << errors.front();
    const nd::Milestone *last = nullptr;
    // Goes on after a match, so the last row in the reader's order wins, as in the rule under
    // test.
    for (const nd::Milestone &m : doc.novice.milestones)
        if (m.score == 5)
            last = &m;
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->reward, "class_ticket");
}

// Calls the payer directly, without a claim, to check each reward kind by itself. Equipment
// rewards name a place in their category's list of types, and that place decides what is added to
// the collection.
TEST(NoviceDiary, ThePayerPaysWalletsSkillsAndEquipmentByPosition) {
    Diary d;
    test_support::AnalyticsRecorder earned(d.g());
    const int64_t diamonds = d.wallet("diamond");
    nd::_pay(d.g(), "diamond", 40);
    EXPECT_EQ(d.wallet("diamond"), diamonds + 40);
    ASSERT_EQ(earned.events.size(), 1u);
    EXPECT_EQ(earned.events[0], "earn diamond 40 diary");

    // The skill is taken out of a copy of the ranks, so that it is surely unlearnt while the other
    // ranks stay.
    Dict ranks = json::rec(d.g().state(), "skill_ranks");
    ranks.erase("skill_s02");
    d.set("skill_ranks", ranks);
    const int64_t tickets = d.wallet("skill_ticket");
    // The amount of 5 is ignored for a skill: it is learnt at rank 1 and no tickets are paid
    // beside it.
    nd::_pay(d.g(), "skill", 5, "skill_s02");
    EXPECT_EQ(json::whole(json::rec(d.g().state(), "skill_ranks"), "skill_s02"), 1) << "learnt at rank 1";
    EXPECT_EQ(d.wallet("skill_ticket"), tickets);
    nd::_pay(d.g(), "skill", 5, "skill_s02");
    EXPECT_EQ(d.wallet("skill_ticket"), tickets + 10) << "already learnt: 10 tickets, whatever the amount";
    // A name the content does not know must not leave a rank entry behind.
    nd::_pay(d.g(), "skill", 1, "no_such_skill");
    EXPECT_FALSE(json::rec(d.g().state(), "skill_ranks").contains("no_such_skill"));

    // The number at the end of the item counts from 1: weapon_2 is the second type,
    // weapon_common_g3. A number past the list gives the last type, an item without a number gives
    // the first, and a category without types gives an empty text.
    struct Case {
        const char *what;
        const char *category;
        const char *item;
        const char *type;
    } cases[] = {
        {"by position", "weapon", "weapon_2", "weapon_common_g3"},
        {"past the end: the last", "weapon", "weapon_9999", "weapon_mythic_g1"},
        {"without a number: the first", "accessory", "accessory", "accessory_common_g4"},
        {"a category with no types", "boots", "boots_1", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(nd::equipment_type(d.g(), c.category, c.item), c.type);
        if (!*c.type)
            continue;
        const Dict &types = json::rec(json::rec(d.g().state(), EquipmentCollection::KEY), "types");
        // Read before the payment, with 0 for a type that has no entry yet, so the test does not
        // depend on what a new character owns.
        const int64_t copies = json::whole(json::rec(types, c.type), "copies", 0);
        nd::_pay(d.g(), c.category, 2, c.item);
        const Dict &entry =
            json::rec(json::rec(json::rec(d.g().state(), EquipmentCollection::KEY), "types"), c.type);
        EXPECT_EQ(json::whole(entry, "copies"), copies + 2);
        EXPECT_TRUE(json::flag(entry, "discovered"));
    }
    // The offers' payer hands weapons and talismans of any reward row to the diary's.
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string("offers: ") + c.what);
        auto copies = [&] {
            return json::whole(
                json::rec(json::rec(json::rec(d.g().state(), EquipmentCollection::KEY), "types"), c.type),
                "copies", 0);
        };
        // The category without types has no entry to look up, so the lookup is skipped for it.
        // There the payer must return false instead.
        const int64_t before = *c.type ? copies() : 0;
        EXPECT_EQ(offers::pay(d.g(), Dict{{"type", c.category}, {"amount", 3}, {"item", c.item}}),
                  *c.type != 0);
        if (*c.type)
            EXPECT_EQ(copies(), before + 3);
    }
}

namespace {

// A tier whose two milestones share one score, served in place of the shipped diary.
fixture::Root &shared_score_root() {
    return fixture::kept_root([](fixture::Root &r) {
        test_support::game_content(r);
        // The shipped content goes in first and this document then takes the diary's place; the
        // write has to come last to include it. The mission needs stage 0, so it is ready at once,
        // and its 5 points are exactly the score of both milestones.
        r.files[std::string(nd::PATH)] = json::parse(R"({"days": 1, "duration_days": 3,
            "missions": [{"index": 1, "day": 1, "kind": "stage", "need": 0, "reward": 7, "seq": 1, "score": 5}],
            "milestones": [{"score": 5, "reward": "diamond", "amount": 1},
                           {"score": 5, "reward": "class_ticket", "amount": 3}]})")
                                             .value;
        r.write();
    });
}

} // namespace

TEST(NoviceDiary, AMilestoneClaimOfASharedScorePaysTheLaterRowOnce) {
    // The fixture is given its own content pack here, so the diary runs on the made-up tier from
    // the new game on.
    GameFixture f(nullptr, &shared_score_root().pack());
    f.clock.set_unix_ms(19'700.25 * DAY_MS);
    auto game = f.make();
    game->set_async_transaction_saves(false);
    ASSERT_TRUE(json::flag(game->new_game(), "ok"));
    nd::ensure(*game);
    ASSERT_EQ(nd::doc(*game).milestones.size(), 2u);
    auto wallet = [&](std::string_view key) {
        return json::whole(json::rec(game->state(), "wallets"), key, 0);
    };
    EXPECT_EQ(json::text(nd::claim_mile(*game, 5), "message"), nd::NOT_YET) << "score 0";
    // Claiming the single mission lifts the score from 0 to 5, which is enough for the shared
    // score.
    ASSERT_TRUE(json::flag(nd::claim(*game, 1), "ok"));
    ASSERT_EQ(nd::score(*game), 5);
    const int64_t diamonds = wallet("diamond");
    const int64_t tickets = wallet("class_ticket");
    const Dict paid = nd::claim_mile(*game, 5);
    ASSERT_TRUE(json::flag(paid, "ok")) << json::text(paid, "message");
    EXPECT_EQ(json::text(json::rec(paid, "reward"), "reward"), "class_ticket");
    EXPECT_EQ(wallet("class_ticket"), tickets + 3);
    EXPECT_EQ(wallet("diamond"), diamonds) << "the earlier row of the score pays nothing";
    EXPECT_EQ(json::text(nd::claim_mile(*game, 5), "message"), nd::NOT_YET) << "claimed once";
    // The second claim must not fall back to the earlier row of the same score either.
    EXPECT_EQ(wallet("class_ticket"), tickets + 3);
}

TEST(NoviceDiary, TheValidatorRejectsWrongTypes) {
    // The fractional start and the unknown mission 7777 are meant to pass: the check judges the
    // types of the fields, not whether the content knows the missions.
    const Dict good{{"version", 1},   {"tier", "novice"},         {"start", 5.5},
                    {"base", Dict{}}, {"claimed", List{1, 7777}}, {"miles", List{}}};
    // Changes one field of a copy of the good record, so a refusal can be put down to that field.
    auto with = [&](std::string_view key, Value v) {
        Dict r = good;
        r[key] = std::move(v);
        return Dict{{nd::KEY, r}};
    };
    const std::pair<Dict, bool> cases[] = {
        {Dict{}, true},
        {Dict{{nd::KEY, good}}, true},
        {Dict{{nd::KEY, 3}}, false},
        {with("claimed", 1), false},
        {with("claimed", List{"1"}), false},
        {with("miles", Dict{}), false},
        {with("base", List{}), false},
        {with("start", "today"), false},
    };
    for (const auto &[state, ok] : cases) {
        SCOPED_TRACE(json::print(Value(state)).text);
        SaveCheck check;
        EXPECT_EQ(nd::valid(state, check), ok) << check.reason;
    }
}

TEST(NoviceDiary, ASaveClaimingAMissionTheContentDroppedLoadsAndSavesAgain) {
    Diary d;
    nd::ensure(d.g());
    const int64_t known = nd::doc(d.g()).missions.front().index;
    Dict record = nd::view(d.g().state());
    // One index the content has and one it has not, as a save would hold after a mission was
    // removed.
    record["claimed"] = List{known, 4242};
    d.set(nd::KEY, record);
    EXPECT_EQ(nd::score(d.g()), nd::doc(d.g()).missions.front().score) << "an unknown index counts nothing";
    ASSERT_TRUE(json::flag(d.g().save_game(), "ok"));

    // A second game on the same fixture reads the file that the first one saved.
    auto again = d.f.make();
    again->set_async_transaction_saves(false);
    ASSERT_TRUE(json::flag(again->load_game(), "ok"));
    // Loading drops the unknown index and keeps the known one, so the claimed mission cannot be
    // paid again.
    EXPECT_EQ(json::print(Value(json::list(nd::view(again->state()), "claimed"))).text,
              "[" + std::to_string(known) + "]");
    EXPECT_TRUE(json::flag(again->save_game(), "ok"));
}
