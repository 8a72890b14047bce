// The Umbral Orb's common ground over a small table: the shipped table and the checks of a broken one,
// the saved record's checks, the daily mana across a UTC midnight, the level machine, the Diamond and
// advert skips with their prices and counters, and failed saves that leave everything as it was.

#include "umbral_fixture.h"

#include "game/content_db.h"
#include "shop/ad_items.h"
#include "support/advert_host.h"
#include "support/analytics_recorder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace umbral_test;

namespace {

// Starts from the good small table, lets the edit damage it and loads a game with the result under
// the table's path. The errors are returned by value, because the game that owns them ends with
// this function.
std::vector<std::string> errors_with(std::function<void(Dict &)> edit) {
    economy_test::EconomyGame economy(false, [edit](fixture::Root &root) {
        Dict d = small_orb();
        edit(d);
        root.files[std::string(uo::PATH)] = d;
    });
    return economy.data->errors;
}

// An error counts when it starts with the path, the field and a colon. The closing colon keeps
// "grades" from matching a message about a longer name such as "grades[0]". Further errors beside
// the wanted one are allowed.
bool names(const std::vector<std::string> &errors, const std::string &field) {
    const std::string prefix = std::string(uo::PATH) + ": " + field + ": ";
    return std::any_of(errors.begin(), errors.end(),
                       [&](const std::string &e) { return e.starts_with(prefix); });
}

} // namespace

TEST(UmbralOrbContent, TheShippedTableLoadsWhole) {
    economy_test::EconomyGame economy;
    // The message after the assertion is built only when it fails, so front() is not reached on an
    // empty list.
    ASSERT_TRUE(economy.data->errors.empty()) << economy.data->errors.front();
    const uo::Content &c = uo::doc(economy.data.get());
    ASSERT_TRUE(c.loaded);
    EXPECT_EQ(c.levels(), 30);
    EXPECT_GE(c.mana.size(), 10u);
    EXPECT_LE(c.mana.size(), 20u);
    // Stage and amount must both rise strictly from row to row. Two rows for one stage would leave
    // the daily amount open, and a lower amount would punish progress.
    for (size_t i = 1; i < c.mana.size(); ++i) {
        EXPECT_GT(c.mana[i].stage, c.mana[i - 1].stage);
        EXPECT_GT(c.mana[i].amount, c.mana[i - 1].amount);
    }
    ASSERT_EQ(c.types.size(), 4u);
    const std::vector<std::pair<std::string, std::string>> types = {{"Gale Bracelet", "wind"},
                                                                    {"Stone Earrings", "earth"},
                                                                    {"Ember Ring", "fire"},
                                                                    {"Tide Pendant", "water"}};
    // The order of the rows is checked along with their content: a roll picks its type by index in
    // this list, so swapping two rows would change what a saved random stream gives.
    for (size_t i = 0; i < types.size(); ++i) {
        EXPECT_EQ(c.types[i].name, types[i].first);
        EXPECT_EQ(c.types[i].element, types[i].second);
    }
    EXPECT_EQ(c.open.inherit, 24);
    EXPECT_EQ(c.open.owned_value, 24);
    EXPECT_EQ(c.awaken.size(), 5u);
    EXPECT_GE(c.resonance.size(), 10u);
    EXPECT_LE(c.resonance.size(), 20u);
    EXPECT_EQ(c.owned_value.size(), 4u);
    EXPECT_EQ(c.fragments_per_talisman_step, 1);
    // A level outside the table reads its nearest end.
    EXPECT_EQ(&c.row(0), &c.gacha.front());
    // Comparing addresses shows that row() hands out the table's own entry, not an equal copy.
    // Levels count from 1 to 30 here, so 0 falls to the first row and 99 to the last.
    EXPECT_EQ(&c.row(99), &c.gacha.back());
}

// Each case damages one spot of a table that is otherwise good and expects the load to report that
// very field. The damage covers wrong lengths, wrong order, wrong types, unknown names and missing
// entries.
TEST(UmbralOrbContent, ABrokenTableStopsTheLoadNamingTheField) {
    struct Case {
        const char *field;
        std::function<void(Dict &)> edit;
    };
    // The last case removes one field and expects another to be named: without skip_block_minutes
    // the price goes by the minute, so skip_diamonds_per_minute is the one that is now lacking.
    const std::vector<Case> cases = {
        {"gacha[1].prob",
         [](Dict &d) {
             // A level needs one weight for each of the six grades; three are too few.
             d["gacha"].as_array()[1].as_object()["prob"] = List{1, 2, 3};
         }},
        {"gacha[0].buff", [](Dict &d) { d["gacha"].as_array()[0].as_object()["buff"] = List{1}; }},
        {"mana[1].stage", [](Dict &d) { d["mana"].as_array()[1].as_object()["stage"] = 5; }},
        {"open.filter", [](Dict &d) { d["open"].as_object().erase("filter"); }},
        {"types[2].element", [](Dict &d) { d["types"].as_array()[2].as_object()["element"] = "light"; }},
        {"types[1].id", [](Dict &d) { d["types"].as_array()[1].as_object()["id"] = "bracelet"; }},
        {"grades", [](Dict &d) { d["grades"].as_array().pop_back(); }},
        {"grade_names", [](Dict &d) { d["grade_names"] = List{"a"}; }},
        {"option_probs", [](Dict &d) { d["option_probs"] = List{1}; }},
        {"main_roll",
         [](Dict &d) {
             // The spread is given as low end, then high end, so 5 to -5 is an empty range.
             d["main_roll"] = List{5, -5};
         }},
        {"awaken[1].level", [](Dict &d) { d["awaken"].as_array()[1].as_object()["level"] = 3; }},
        {"ads.minutes", [](Dict &d) { d["ads"].as_object()["minutes"] = "soon"; }},
        {"skip_diamonds_per_minute", [](Dict &d) { d.erase("skip_block_minutes"); }},
    };
    // The table is loaded anew for each case, so no damage carries over to the next one.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.field);
        EXPECT_TRUE(names(errors_with(c.edit), c.field));
    }
}

// With the whole table gone there is no field to name, so the check asks only for an error that
// begins with the table's path.
TEST(UmbralOrbContent, AMissingTableIsAContentError) {
    economy_test::EconomyGame economy(false,
                                      [](fixture::Root &root) { root.files.erase(std::string(uo::PATH)); });
    const std::vector<std::string> &errors = economy.data->errors;
    EXPECT_TRUE(std::any_of(errors.begin(), errors.end(), [](const std::string &e) {
        return e.starts_with(std::string(uo::PATH) + ": ");
    }));
}

// The validator is strict about the shape of the record, the level and the worn slots, but lenient
// about what lies inside pending, filter and ads. The readers cope with odd values there, so a
// hand-edited piece does not cost the player the whole save.
TEST(UmbralOrbRecord, TheValidatorJudgesShapeLevelAndSlots) {
    OrbGame t;
    struct Case {
        const char *name;
        std::function<void(Dict &)> edit;
        bool ok;
    };
    // Each edit starts from the empty record, which is valid itself, so a refusal comes from the
    // one change. The small table ends at level 3: 3.5 still passes as a level within it, while 4
    // does not.
    const std::vector<Case> cases = {
        {"the empty record", [](Dict &) {}, true},
        {"level 0", [](Dict &r) { r["level"] = 0; }, false},
        {"a real level within the table", [](Dict &r) { r["level"] = 3.5; }, true},
        {"a level past the table", [](Dict &r) { r["level"] = 4; }, false},
        {"a text level", [](Dict &r) { r["level"] = "2"; }, false},
        {"negative mana", [](Dict &r) { r["mana"] = -1; }, false},
        {"no used", [](Dict &r) { r.erase("used"); }, false},
        {"no fragments", [](Dict &r) { r.erase("fragments"); }, false},
        {"fractional fragments", [](Dict &r) { r["fragments"] = 1.5; }, false},
        {"pending no list", [](Dict &r) { r["pending"] = Dict{}; }, false},
        {"ads no record", [](Dict &r) { r["ads"] = 3; }, false},
        {"a worn ring",
         [](Dict &r) {
             // A slot passes when its key is a known type and the piece inside carries the same
             // type; the two cases that follow break one condition each.
             r["slots"] = Dict{{"ring", piece("ring", 1, 1, 10)}};
         },
         true},
        {"a slot of an unknown type",
         [](Dict &r) {
             r["slots"] = Dict{{"crown", piece("crown", 1, 1, 10)}};
         },
         false},
        {"a slot whose type differs from its key",
         [](Dict &r) {
             r["slots"] = Dict{{"ring", piece("pendant", 1, 1, 10)}};
         },
         false},
        {"hand-edited pending pieces",
         [](Dict &r) {
             // Grade 9 is above the highest grade, 5, and the options are a number instead of a
             // list. The outer shapes still hold: pending is a list, filter and ads are records,
             // and that is enough to pass.
             Dict odd = piece("ring", 9, 1, 10);
             odd["options"] = 5;
             r["pending"] = List{odd, "junk", piece("crown", -3, -1, 1)};
             r["filter"] = Dict{{"fire", Dict{{"grade", "x"}, {"options", 7}}}};
             r["ads"] = Dict{{"day", "today"}};
             r["rng_state"] = "not a number";
         },
         true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Dict r = uo::empty();
        c.edit(r);
        // The edited record goes into a local state, so the running game keeps its own and the
        // cases cannot affect one another.
        Dict state = t.g().state().view();
        state[uo::KEY] = r;
        SaveCheck check;
        // The validator needs the loaded table to know the last level and the known types.
        check.data = t.economy.data.get();
        EXPECT_EQ(uo::valid(state, check), c.ok);
    }
    // A state without the orb's key is valid, as in a game that has not used the orb yet. Once the
    // key is there it must hold a record; a list is refused.
    Dict state;
    SaveCheck check;
    check.data = t.economy.data.get();
    EXPECT_TRUE(uo::valid(state, check));
    state[uo::KEY] = List{};
    EXPECT_FALSE(uo::valid(state, check));
}

TEST(UmbralOrbMana, TheDailyClaimFollowsTheStageStepAndTheUtcDay) {
    OrbGame t;
    // A new game has no record: every reader sees the empty one.
    EXPECT_FALSE(t.g().state().contains(uo::KEY));
    EXPECT_EQ(uo::level(t.g().state(), t.doc()), 1);
    EXPECT_EQ(uo::level_state(t.g()), uo::LevelState::Idle);

    // The small table's first step is at stage 5. Below it there is no row, shown as -1, and the
    // refused claim must not create a record.
    t.g().state()["highest_stage"] = 4;
    EXPECT_EQ(uo::mana_row(t.g()), -1);
    EXPECT_FALSE(uo::mana_ready(t.g()));
    EXPECT_EQ(said(uo::claim_mana(t.g())), "Reach Stage 5 first.");
    EXPECT_FALSE(t.g().state().contains(uo::KEY));

    // Stage 9 lies between the steps at 5 and 10, so the lower one applies and the day gives 100.
    t.g().state()["highest_stage"] = 9;
    EXPECT_EQ(uo::daily_mana(t.g()), 100.0);
    t.at(DAY_START - 1); // 23:59:59
    EXPECT_TRUE(uo::mana_ready(t.g()));
    Dict first = uo::claim_mana(t.g());
    EXPECT_TRUE(json::flag(first, "ok"));
    EXPECT_EQ(said(first), "");
    EXPECT_EQ(json::num(first, "amount"), 100.0);
    // Comparing the whole record shows that a claim touches nothing but these three fields. The
    // clock stands one second before midnight, so the day number is one less than that of
    // DAY_START.
    EXPECT_EQ(t.record(), [] {
        Dict r = uo::empty();
        r["mana"] = 100.0;
        r["mana_day"] = DAY_START / 86400 - 1;
        r["revision"] = 1;
        return r;
    }());
    EXPECT_FALSE(uo::mana_ready(t.g()));
    EXPECT_EQ(said(uo::claim_mana(t.g())), "Daily limit reached.");

    // One second later a new UTC day has begun, and the claim opens again although hardly any time
    // has passed. Stage 10 now reaches the second step: 100 + 250 = 350.
    t.at(DAY_START); // 00:00:00
    t.g().state()["highest_stage"] = 10;
    EXPECT_TRUE(uo::mana_ready(t.g()));
    Dict second = uo::claim_mana(t.g());
    EXPECT_EQ(json::num(second, "amount"), 250.0);
    EXPECT_EQ(t.num("mana"), 350.0);
    EXPECT_EQ(json::whole(t.record(), "mana_day"), DAY_START / 86400);
}

// The state follows from level, ready_at and used, in that order of weight: the last level beats a
// stored wait, and a wait beats the mana used.
TEST(UmbralOrbLevel, StatesFollowLevelWaitAndUse) {
    OrbGame t;
    struct Case {
        const char *name;
        Dict fields;
        uo::LevelState state;
    };
    // Level 1 needs 30 used, and reaching it exactly is enough. In the waiting case ready_at is
    // already an hour in the past, yet the state stays Waiting, because only finishing the
    // level-up ends it.
    const std::vector<Case> cases = {
        {"below the need", Dict{{"used", 29.5}}, uo::LevelState::Idle},
        {"at the need", Dict{{"used", 30}}, uo::LevelState::CanLevel},
        {"waiting, whatever was used", Dict{{"used", 30}, {"ready_at", DAY_START}}, uo::LevelState::Waiting},
        {"the last level", Dict{{"level", 3}, {"used", 1e9}}, uo::LevelState::Max},
        {"the last level while a wait is stored", Dict{{"level", 3}, {"ready_at", 5}}, uo::LevelState::Max},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        t.have(c.fields);
        EXPECT_EQ(uo::level_state(t.g()), c.state);
    }
    EXPECT_EQ(uo::name(uo::LevelState::CanLevel), "can_level");
    EXPECT_EQ(uo::name(uo::LevelState::Max), "max");
}

// A level-up only starts a wait; the level rises in finish(). Neither step takes mana or lowers
// what was used, so use beyond the need counts towards the next level.
TEST(UmbralOrbLevel, ALevelUpWaitsUntilFinishRunsAndKeepsWhatWasUsed) {
    OrbGame t;
    t.have(Dict{{"used", 29}, {"mana", 55}});
    EXPECT_EQ(said(uo::level_up(t.g())), "Use more Umbral Mana first.");
    t.have(Dict{{"used", 130}, {"mana", 55}});
    // A summon costs 10 at level 1, so 55 mana pays for five and leaves a rest of 5.
    EXPECT_EQ(uo::affordable(t.g()), 5);
    // The fixture's clock starts one hour into the day, and the wait at level 1 lasts another
    // hour.
    const int64_t start = DAY_START + 3600;
    Dict r = uo::level_up(t.g());
    ASSERT_TRUE(json::flag(r, "ok"));
    EXPECT_EQ(json::whole(t.record(), "ready_at"), start + 3600);
    EXPECT_EQ(t.num("used"), 130.0);
    EXPECT_EQ(t.num("mana"), 55.0);
    EXPECT_EQ(uo::wait_left(t.g()), 3600);
    // A second level-up during the wait is refused with the text for too little use, although 130
    // is well above the need. Accepting it would move ready_at and restart the wait.
    EXPECT_EQ(said(uo::level_up(t.g())), "Use more Umbral Mana first.");

    // One second early is still too early.
    t.at(start + 3599);
    EXPECT_FALSE(uo::finish(t.g()));
    t.at(start + 7200);
    // Running out does nothing by itself.
    EXPECT_EQ(uo::level(t.g().state(), t.doc()), 1);
    EXPECT_EQ(uo::wait_left(t.g()), 0);
    EXPECT_TRUE(uo::finish(t.g()));
    // The first finish() cleared ready_at, so a repeated call finds no wait and cannot raise the
    // level twice.
    EXPECT_FALSE(uo::finish(t.g()));
    EXPECT_EQ(uo::level(t.g().state(), t.doc()), 2);
    EXPECT_EQ(json::whole(t.record(), "ready_at"), 0);
    EXPECT_EQ(t.num("used"), 130.0);
    // Level 2 needs 100: the next level-up may start at once.
    EXPECT_EQ(uo::level_state(t.g()), uo::LevelState::CanLevel);
    EXPECT_EQ(uo::cost(t.g()), 20.0);
    ASSERT_TRUE(json::flag(uo::level_up(t.g()), "ok"));
    // The level-up from 2 to 3 has run out after 1800 seconds. Level 3 is the last, and a further
    // level-up gets the same refusal as too little use.
    t.at(start + 7200 + 1800);
    ASSERT_TRUE(uo::finish(t.g()));
    EXPECT_EQ(uo::level_state(t.g()), uo::LevelState::Max);
    EXPECT_EQ(said(uo::level_up(t.g())), "Use more Umbral Mana first.");
}

TEST(UmbralOrbSkip, ThePriceCountsStartedBlocksOrMinutes) {
    OrbGame t;
    // Without a block length the price is counted per started minute, here at 3 Diamonds.
    OrbGame per_minute([](Dict &d) {
        d.erase("skip_block_minutes");
        d["skip_diamonds_per_minute"] = 3;
    });
    struct Case {
        int64_t seconds, level, blocks, minutes;
    };
    // A block is 600 seconds. At level 2, 601 seconds start a second block, 2 × (20 + 5 × 2) = 60,
    // or an eleventh minute, 11 × 3 = 33. Negative time must count as nothing, or a wait already
    // over would pay Diamonds out.
    const std::vector<Case> cases = {
        {90, 1, 25, 6},    // one block of 20 + 5 × level
        {0, 1, 0, 0},      // nothing left costs nothing
        {-30, 2, 0, 0},    // nor does a wait already over
        {600, 2, 30, 30},  // exactly one block
        {601, 2, 60, 33},  // a started block counts whole
        {1200, 0, 50, 60}, // level 0 prices as level 1
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.seconds);
        EXPECT_EQ(uo::skip_price(t.doc(), c.seconds, c.level), c.blocks);
        EXPECT_EQ(uo::skip_price(per_minute.doc(), c.seconds, c.level), c.minutes);
    }
}

// The Diamonds and the level change in one save: either both last or neither does. The analytics
// event must follow the save, or a failed one would report a spend that never happened.
TEST(UmbralOrbSkip, DiamondsFinishTheLevelUpAndAFailedSaveGivesThemBack) {
    OrbGame t;
    test_support::AnalyticsRecorder analytics(t.g());
    t.diamonds(100);
    t.have(Dict{{"used", 40}});
    EXPECT_EQ(said(uo::skip(t.g())), "No level-up is running.");
    ASSERT_TRUE(json::flag(uo::level_up(t.g()), "ok"));
    t.at(DAY_START + 3600 + 3510); // 90 s left
    EXPECT_EQ(uo::skip_cost(t.g()), 25);

    // The price is 25, so 24 falls short by one.
    t.diamonds(24);
    EXPECT_EQ(said(uo::skip(t.g())), "Not enough Diamonds.");
    t.diamonds(30);
    t.fail_saves();
    const std::string before = t.printed();
    EXPECT_EQ(said(uo::skip(t.g())), uo::SAVE_FAILED);
    // The printed state must match to the letter, which covers the wallet and the orb's record
    // together.
    EXPECT_EQ(t.printed(), before);
    EXPECT_EQ(t.diamonds(), 30);
    EXPECT_EQ(uo::wait_left(t.g()), 90);
    EXPECT_TRUE(analytics.events.empty());

    // Clearing the faults lets saves through again, and the same skip now succeeds: 30 - 25 = 5
    // Diamonds. Level 2 needs 100 used and the record has 40, so the orb is idle.
    t.economy.f->faulty.clear();
    const Dict done = uo::skip(t.g());
    EXPECT_TRUE(json::flag(done, "ok"));
    EXPECT_EQ(t.diamonds(), 5);
    EXPECT_EQ(uo::level(t.g().state(), t.doc()), 2);
    EXPECT_EQ(uo::level_state(t.g()), uo::LevelState::Idle);
    EXPECT_EQ(analytics.events, std::vector<std::string>{"spend umbral_skip 25"});
}

// A price of 0 is not the same as having no level-up to skip: a wait that ended an hour ago is
// still stored, and skip() completes it without Diamonds.
TEST(UmbralOrbSkip, AWaitThatRanOutSkipsForNothing) {
    OrbGame t;
    t.have(Dict{{"used", 40}, {"ready_at", DAY_START}});
    EXPECT_EQ(uo::skip_cost(t.g()), 0);
    EXPECT_TRUE(json::flag(uo::skip(t.g()), "ok"));
    EXPECT_EQ(uo::level(t.g().state(), t.doc()), 2);
}

TEST(UmbralOrbAdverts, TheAdvertSkipCountsADayCoolsDownAndRenewsAtMidnight) {
    OrbGame t;
    t.have(Dict{{"used", 40}});
    // Without a running level-up there is nothing to shorten, so no advert is offered even though
    // the day's count is untouched.
    EXPECT_EQ(said(uo::ad_skip(t.g())), "No ad available.");
    ASSERT_TRUE(json::flag(uo::level_up(t.g()), "ok")); // an hour to wait
    const int64_t start = DAY_START + 3600;
    EXPECT_EQ(uo::ads_left(t.g()), 2);
    EXPECT_EQ(uo::ad_cooldown(t.g()), 0);
    // Kept to show that a cut which leaves the level-up waiting does not raise the revision.
    const int64_t revision = json::whole(t.record(), "revision");

    ASSERT_TRUE(json::flag(uo::ad_skip(t.g()), "ok"));
    // Twenty minutes cut: still waiting, the revision left alone.
    EXPECT_EQ(uo::level_state(t.g()), uo::LevelState::Waiting);
    EXPECT_EQ(uo::wait_left(t.g()), 2400);
    EXPECT_EQ(json::whole(t.record(), "revision"), revision);
    EXPECT_EQ(uo::ads_left(t.g()), 1);
    EXPECT_EQ(uo::ad_cooldown(t.g()), 600);
    // One advert is left today, but the cooldown of 600 seconds has only begun.
    EXPECT_EQ(said(uo::ad_skip(t.g())), "No ad available.");

    // The cooldown ends exactly at 600 seconds. The wait has meanwhile run down from 2400 to 1800,
    // and the cut of 1200 leaves 600.
    t.at(start + 600);
    ASSERT_TRUE(json::flag(uo::ad_skip(t.g()), "ok"));
    EXPECT_EQ(uo::wait_left(t.g()), 600);
    EXPECT_EQ(uo::ads_left(t.g()), 0);
    // The cooldown is over again by now, but both adverts of the day are used.
    t.at(start + 1200);
    EXPECT_EQ(said(uo::ad_skip(t.g())), "No ad available.");

    // The next UTC day counts again from 0; this cut reaches now and completes the level-up.
    t.have(Dict{{"level", 1},
                {"used", 40},
                {"ready_at", DAY_START + 86400 + 1000},
                {"ads", Dict{{"day", DAY_START / 86400}, {"used", 2}, {"last", DAY_START + 86400 - 300}}}});
    // The stored day is yesterday, so its two adverts no longer count. The last one ran 310
    // seconds ago, which leaves 600 - 310 = 290 of the cooldown.
    t.at(DAY_START + 86400 + 10);
    EXPECT_EQ(uo::ads_left(t.g()), 2);
    // The cooldown runs across midnight.
    EXPECT_EQ(uo::ad_cooldown(t.g()), 290);
    EXPECT_EQ(said(uo::ad_skip(t.g())), "No ad available.");
    // The cooldown ends exactly here. 700 seconds of the wait are left, less than the 1200 an
    // advert cuts, so the level rises within the same call.
    t.at(DAY_START + 86400 + 300);
    ASSERT_TRUE(json::flag(uo::ad_skip(t.g()), "ok"));
    EXPECT_EQ(uo::level(t.g().state(), t.doc()), 2);
    const Dict ads = json::rec(t.record(), "ads");
    EXPECT_EQ(json::whole(ads, "day"), DAY_START / 86400 + 1);
    EXPECT_EQ(json::whole(ads, "used"), 1);
    EXPECT_EQ(json::whole(ads, "last"), DAY_START + 86400 + 300);
}

TEST(UmbralOrbAdverts, TheAdvertGoesThroughTheServiceAndAFailedSaveKeepsTheCounters) {
    OrbGame t;
    t.have(Dict{{"used", 40}, {"ready_at", DAY_START + 3600 + 3000}});
    test_support::AdvertHost host(t.g());
    Dict result;
    // The result is emptied first so that an outcome from an earlier watch cannot pass for this
    // one. It is read right after the call, which relies on the host answering before
    // watch_ad_skip returns.
    const auto watch = [&] {
        result = Dict{};
        uo::watch_ad_skip(host, [&](const Dict &r) { result = r; });
        return said(result);
    };
    // No advert plugin on the desktop: the simulated advert pays. A failed save keeps the orb's record
    // and the Diamonds; the watch itself still counts.
    const Dict record = t.record();
    const Dict wallets = json::rec(t.g().state(), "wallets");
    t.fail_saves();
    EXPECT_EQ(watch(), uo::SAVE_FAILED);
    EXPECT_TRUE(t.record() == record);
    EXPECT_TRUE(json::rec(t.g().state(), "wallets") == wallets);
    // The general advert counter and the orb's own part here: the watch is counted, while the orb
    // still has both of its adverts.
    EXPECT_EQ(ad_items::watched(t.g().state()), 1);
    EXPECT_EQ(uo::ads_left(t.g()), 2);

    t.economy.f->faulty.clear();
    // No cooldown stands in the way, because the failed attempt did not store its time either.
    EXPECT_EQ(watch(), "");
    EXPECT_TRUE(json::flag(result, "ok"));
    EXPECT_EQ(uo::ads_left(t.g()), 1);
    EXPECT_EQ(uo::wait_left(t.g()), 3000 - 1200);
}

TEST(UmbralOrbCommit, AFailedSaveLeavesTheRecordAsItWas) {
    OrbGame t;
    // The record is filled so that each action below has what it needs: an open claim, 130 used
    // where 30 are needed, mana for three summons at 10 each, and one piece to wear or dismantle.
    // What stops them is the save.
    t.have(Dict{{"mana", 100}, {"used", 130}, {"mana_day", -1}, {"pending", List{piece("ring", 0, 1, 10)}}});
    t.fail_saves();
    const std::string before = t.printed();
    EXPECT_EQ(said(uo::claim_mana(t.g())), uo::SAVE_FAILED);
    EXPECT_EQ(said(uo::level_up(t.g())), uo::SAVE_FAILED);
    EXPECT_EQ(said(uo::summon(t.g(), 3)), uo::SAVE_FAILED);
    EXPECT_EQ(said(uo::equip(t.g(), 0)), uo::SAVE_FAILED);
    EXPECT_EQ(said(uo::dismantle(t.g(), -1)), uo::SAVE_FAILED);
    // One comparison at the end is enough, since a trace left by any of the five actions would
    // still show in the print.
    EXPECT_EQ(t.printed(), before);
}

TEST(UmbralOrbFragments, TalismanStepsAddFragmentsToTheRecordMadeWhenAbsent) {
    OrbGame t;
    // Zero or negative steps grant nothing and must not create a record.
    EXPECT_EQ(uo::grant_talisman_fragments(t.g(), 0), 0);
    EXPECT_EQ(uo::grant_talisman_fragments(t.g(), -2), 0);
    EXPECT_FALSE(t.g().state().contains(uo::KEY));
    EXPECT_EQ(uo::grant_talisman_fragments(t.g(), 1), 1);
    EXPECT_EQ(json::whole(t.record(), "fragments"), 1);
    // The grant leaves the revision at 0, unlike a mana claim, which raises it.
    EXPECT_EQ(json::whole(t.record(), "revision"), 0);

    OrbGame three([](Dict &d) { d["fragments_per_talisman_step"] = 3; });
    // Two steps at 3 fragments would give 6, but there is room for 4 below the limit. The return
    // value is what was really added, not what was asked for.
    three.have(Dict{{"fragments", uo::LIMIT - 4}});
    EXPECT_EQ(uo::grant_talisman_fragments(three.g(), 2), 4);
    EXPECT_EQ(json::whole(three.record(), "fragments"), uo::LIMIT);
}
