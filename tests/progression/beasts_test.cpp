// The beasts' rules on their own, over the fixture document: what the loader refuses, the table
// look-ups and percents, the mounts and the partner on the hero's stats, the saved sub-state's check,
// the shop's period keys and the day's scouting offers; and what the shipped document promises.

#include "progression/beasts_fixture.h"
#include "support/test_paths.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>

using namespace beast_test;

namespace {

// Shorthand for the fixture's parsed content, handed out by reference, so the tests that read
// through it share one object and must not alter it.
const beasts::Content &C() {
    return fixture_content();
}

// Each row breaks one thing in a fresh fixture document and names the error expected first. Only
// that first message is compared, so an edit may lead to further errors, but the loader has to
// report the broken field ahead of them.
TEST(BeastContent, ABadValueIsAnErrorNamingItsRowAndField) {
    struct Row {
        const char *what;
        std::function<void(Dict &)> edit;
        std::string error;
    };
    // The explicit reference return matters: with a plain deduced type the lambda would return a
    // copy of the beast, and the rows' edits would never reach the document.
    auto beast = [](Dict &doc, size_t i) -> Dict & { return doc["beasts"].as_array()[i].as_object(); };
    const std::vector<Row> rows = {
        {"an unknown kind", [&](Dict &d) { beast(d, 0)["kind"] = "Fish"; },
         "beasts[0].kind: not Wild, Flying, Magic or Dragon"},
        {"a repeated index", [&](Dict &d) { beast(d, 1)["index"] = 1; },
         "beasts[1].index: used by an earlier beast"},
        {"a factor missing for a mounted effect", [&](Dict &d) { beast(d, 0)["mount_factor"] = List{10}; },
         "beasts[0].mount_factor: not one factor per mounted effect"},
        {"an unknown mounted effect", [&](Dict &d) { beast(d, 0)["mount"].as_array()[1] = "mounted_flight"; },
         "beasts[0].mount[1]: not a mounted effect"},
        {"an unknown trigger", [&](Dict &d) { beast(d, 2)["trigger"] = "jumps"; },
         "beasts[2].trigger: not skill_casts, hits_taken, kills or rift_idle"},
        {"a buff without an effect", [&](Dict &d) { beast(d, 2)["effect"] = "luck"; },
         "beasts[2].effect: not attack or move_speed"},
        {"a call of no beast", [&](Dict &d) { d["call_pool"].as_array()[0].as_object()["index"] = 99; },
         "call_pool[0].index: names no beast"},
        {"a shop paying in gold", [&](Dict &d) { d["shop"].as_array()[0].as_object()["pay"] = "gold"; },
         "shop[0].pay: not diamond or a beast wallet"},
        {"a shop beast that is none", [&](Dict &d) { d["shop"].as_array()[2].as_object()["beast"] = 77; },
         "shop[2].beast: names no beast"},
        {"a scout sending a stranger",
         [&](Dict &d) {
             // Beast 1 exists and 42 does not, so the error must point at position 1 of the list,
             // not at the scout as a whole.
             d["scouts"].as_array()[0].as_object()["beasts"] = List{1, 42};
         },
         "scouts[0].beasts[1]: names no beast"},
        {"a repeated scout", [&](Dict &d) { d["scouts"].as_array()[1].as_object()["id"] = 1; },
         "scouts[1].id: used by an earlier scout"},
        {"a fruit of no wallet",
         [&](Dict &d) { d["config"].as_object()["fruit_exp"].as_object()["plum"] = 3; },
         "config.fruit_exp.plum: not a fruit"},
        {"fewer expanded presets", [&](Dict &d) { d["config"].as_object()["preset_count_expanded"] = 0; },
         "config.preset_count_expanded: not a whole number from 1 to 20"},
        {"no level table", [&](Dict &d) { d["levels"] = List{}; }, "levels: empty"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        // Built anew for each row, so one row's damage cannot show up as the first error of the
        // next.
        Dict doc = beasts_doc();
        row.edit(doc);
        std::vector<std::string> errors;
        beasts::read_content(doc, errors);
        // Fatal on purpose: calling front() on an empty vector is undefined, so a row that raises
        // no error ends the test here.
        ASSERT_FALSE(errors.empty());
        EXPECT_EQ(errors.front(), std::string(beasts::PATH) + ": " + row.error);
    }
}

// Reads the real document from the source tree instead of the fixture, so a data edit that loads
// without errors but drops something relied on elsewhere still fails here.
TEST(BeastContent, TheShippedDocumentHoldsWhatTheScreensAndCallsCountOn) {
    std::ifstream in(std::string(DRAVIK_SOURCE_DIR) + "/" + std::string(beasts::PATH));
    std::stringstream text;
    text << in.rdbuf();
    const json::Parsed parsed = json::parse_object(text.str());
    // A file that cannot be opened leaves the text empty without any error of its own, so this is
    // the first check that can notice it.
    ASSERT_TRUE(parsed.ok());
    std::vector<std::string> errors;
    const beasts::Content c = beasts::read_content(parsed.value.get_object(), errors);
    EXPECT_TRUE(errors.empty()) << (errors.empty() ? "" : errors.front());
    // Two collection pages of 15.
    EXPECT_EQ(c.beasts.size(), 16u);
    // Each lure shows a fixed beast of its family, and every family answers a lured call.
    const std::pair<int64_t, std::string> lures[] = {
        {1, "wolf"}, {11, "boar"}, {101, "bat"}, {201, "golem"}, {301, "wyrm"}};
    for (const auto &[index, family] : lures) {
        SCOPED_TRACE(family);
        // Fatal because the next line follows the pointer; a lure whose beast has gone from the
        // document must not become a null dereference.
        ASSERT_NE(c.beast(index), nullptr);
        EXPECT_EQ(c.beast(index)->family, family);
        // The index test has to come first: only a pool row with a positive index is looked up.
        // The result is followed without a null check, which leans on the loader reporting pool
        // rows that name no beast.
        EXPECT_TRUE(std::any_of(c.call_pool.begin(), c.call_pool.end(), [&](const beasts::PoolRow &r) {
            return r.index > 0 && c.beast(r.index)->family == family;
        }));
    }
    // At least one beast must stun on the idle trigger with a chance of 1.0 or more and for longer
    // than zero seconds.
    EXPECT_TRUE(std::any_of(c.beasts.begin(), c.beasts.end(), [](const beasts::Beast &b) {
        return b.trigger == "rift_idle" && b.stun_chance >= 1.0 && b.stun_seconds > 0.0;
    }));
    EXPECT_EQ(c.config.call_whistles, 1);
    EXPECT_FALSE(c.awaken.empty());
    EXPECT_EQ(c.awaken.front().need, 0);
    // The shop must keep at least one free daily row, and its limit must be above 0 so that it can
    // really be taken.
    EXPECT_TRUE(std::any_of(c.shop.begin(), c.shop.end(), [](const beasts::ShopRow &r) {
        return r.period == "daily" && r.cost == 0 && r.limit > 0;
    }));
    // Collected in a set so that a repeated id counts once: there must be at least as many
    // different scouts as there are slots to fill.
    std::set<int64_t> scouts;
    for (const beasts::Scout &s : c.scouts)
        scouts.insert(s.id);
    EXPECT_GE(int64_t(scouts.size()), c.config.scout_slots);
}

// Owned and mounted percents are a base times an awakening factor times a level factor, and the
// two kinds use different factors. The last level row turns 2 into 2 * 3 = 6 but 10 into 10 * 2 =
// 20. One awakening at level 2 gives 2 * 1.5 * 2 = 6 and 10 * 2 * 1.5 = 30. The skill value and
// level cap stay the same at levels -4, 1 and 99 and move only in the awakened rows. An empty
// record zeroes the percents, yet skill and cap still read the first step.
TEST(Beasts, TableLookUpsClampTheLevelAndTheAwakening) {
    struct Row {
        const char *what;
        Dict record;
        double owned, attack_ride, speed_ride, skill;
        int64_t cap;
    };
    const Row rows[] = {
        {"level 1, not awakened", record(1), 2.0, 10.0, 20.0, 10.0, 2},
        {"a level past the table reads the last row", record(99), 6.0, 20.0, 40.0, 10.0, 2},
        {"a level below 1 reads the first", record(-4), 2.0, 10.0, 20.0, 10.0, 2},
        {"awakened once", record(2, 0, 1), 2 * 1.5 * 2.0, 10 * 2.0 * 1.5, 20 * 2.0 * 1.5, 12.0, 3},
        {"an awakening past the table reads the full step", record(3, 0, 9), 2 * 2.0 * 3.0, 10 * 3.0 * 2.0,
         20 * 3.0 * 2.0, 14.0, 3},
        {"not owned", Dict{}, 0.0, 0.0, 0.0, 10.0, 2},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_DOUBLE_EQ(beasts::owned_percent(C(), 1, row.record), row.owned);
        EXPECT_DOUBLE_EQ(beasts::mount_percent(C(), 1, row.record, 0), row.attack_ride);
        EXPECT_DOUBLE_EQ(beasts::mount_percent(C(), 1, row.record, 1), row.speed_ride);
        // Position 2 lies past the attack and speed effects read above, and must give 0 instead of
        // reading out of range.
        EXPECT_DOUBLE_EQ(beasts::mount_percent(C(), 1, row.record, 2), 0.0);
        EXPECT_DOUBLE_EQ(beasts::skill_value(C(), 1, row.record), row.skill);
        EXPECT_EQ(beasts::level_cap(C(), row.record), row.cap);
    }
    // The record is a good one; the beast's index is what the content lacks, and that alone makes
    // the percent 0.
    EXPECT_DOUBLE_EQ(beasts::owned_percent(C(), 99, record(1)), 0.0);
}

// The returned list holds the beasts that really ride, first seat first. Empty seats, closed seats
// and repeats leave no gap or zero in it, so its length can be smaller than the number of open
// seats.
TEST(Beasts, TheSecondSeatOpensAtItsStageAndABeastRidesOnce) {
    const Dict owned{{"1", record(1)}, {"2", record(1)}, {"6", record(1)}};
    struct Row {
        const char *what;
        Dict sub;
        int64_t stage;
        std::vector<int64_t> mounts;
    };
    const Row rows[] = {
        {"both seats below the stage", Dict{{"owned", owned}, {"mount", 1}, {"mount2", 2}}, 9, {1}},
        {"both seats at the stage", Dict{{"owned", owned}, {"mount", 1}, {"mount2", 2}}, 10, {1, 2}},
        {"the same beast twice", Dict{{"owned", owned}, {"mount", 6}, {"mount2", 6}}, 10, {6}},
        {"an empty first seat", Dict{{"owned", owned}, {"mount", 0}, {"mount2", 2}}, 10, {2}},
        {"a beast not owned", Dict{{"owned", owned}, {"mount", 3}, {"mount2", 1}}, 10, {1}},
        {"no sub-state", Dict{}, 10, {}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        // An empty sub stands for a save with no beasts key at all, so the state is built by hand
        // with the stage alone.
        const Dict state =
            row.sub.empty() ? Dict{{"highest_stage", row.stage}} : state_with(row.sub, row.stage);
        EXPECT_EQ(beasts::mounts(C(), state), row.mounts);
        // The seat count depends on the stage only: it is 2 from stage 10 on, even with no
        // sub-state or with both seats naming one beast.
        EXPECT_EQ(beasts::mount_slots(C(), state), row.stage >= 10 ? 2 : 1);
    }
    // A stage handed in overrides the highest one.
    const Dict state = state_with(Dict{{"owned", owned}, {"mount", 1}, {"mount2", 2}}, 50);
    // The highest stage of 50 would open the second seat, but the 3 handed in is below 10 and
    // closes it again, leaving beast 1 alone.
    EXPECT_EQ(beasts::mounts(C(), state, 3), std::vector<int64_t>{1});
}

// With a condition of 0 there is nothing to count up to, so a counting trigger is met from the
// start. The idle trigger does not count events, so 0 does not make it permanent.
TEST(Beasts, OnlyACountingTriggerAtConditionZeroIsAlwaysOn) {
    EXPECT_TRUE(beasts::always_on(C(), 2));  // "kills" at 0
    EXPECT_FALSE(beasts::always_on(C(), 1)); // "kills" at 3
    EXPECT_FALSE(beasts::always_on(C(), 5)); // "rift_idle" at 0
    // An index the content does not hold answers false, so callers need not look the beast up
    // first.
    EXPECT_FALSE(beasts::always_on(C(), 42));
}

// Owned percents add up across beasts and raise attack and health; the guild percent joins the
// same sum for attack only. A mount's attack is a separate factor on top. With 3 owned, 2 from the
// guild and a 10 percent mount, attack is 100 * 1.05 * 1.10 = 115.5, while health is 200 * 1.03 =
// 206. Move speed and affection are added as fractions, so 20 percent becomes 0.20.
TEST(Beasts, OwnedBeastsMountsAndAnAlwaysOnPartnerRaiseTheHero) {
    struct Row {
        const char *what;
        Dict state;
        // In percent, like the owned sum, but it must not show up in beast_owned_percent: the row
        // with a guild bonus of 2 still expects 3.0 there.
        double guild;
        double attack, health, move, affection, owned;
    };
    const Dict owned{{"1", record(1)}, {"2", record(1)}};
    const Row rows[] = {
        {"no beasts and a guild bonus: attack only", Dict{}, 5.0, 105.0, 200.0, 0.0, 0.0, 0.0},
        {"no beasts", Dict{}, 0.0, 100.0, 200.0, 0.0, 0.0, 0.0},
        {"two owned beasts", state_with(Dict{{"owned", owned}}), 0.0, 103.0, 206.0, 0.0, 0.0, 3.0},
        {"riding the wolf with the elk beside",
         state_with(Dict{{"owned", owned}, {"mount", 1}, {"partner", 2}}), 0.0, 100 * 1.03 * 1.10, 206.0,
         0.25, 0.0, 3.0},
        {"the elk in the second seat below its stage",
         state_with(Dict{{"owned", owned}, {"mount", 1}, {"mount2", 2}}, 9), 0.0, 100 * 1.03 * 1.10, 206.0,
         0.20, 0.0, 3.0},
        {"the elk in the second seat at its stage",
         state_with(Dict{{"owned", owned}, {"mount", 1}, {"mount2", 2}}, 10), 2.0, 100 * 1.05 * 1.10, 206.0,
         0.20, 0.5, 3.0},
        {"a triggered partner adds nothing yet", state_with(Dict{{"owned", owned}, {"partner", 1}}), 0.0,
         103.0, 206.0, 0.0, 0.0, 3.0},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        HeroStats stats;
        stats.attack = 100.0;
        stats.health = 200.0;
        // The first rows carry no stage at all; they fall back to 1, where the second seat is
        // closed.
        const int64_t stage = json::whole(row.state, "highest_stage", 1);
        beasts::apply_to_stats(C(), stats, row.state, stage, row.guild);
        EXPECT_NEAR(stats.attack, row.attack, 1e-9);
        EXPECT_NEAR(stats.health, row.health, 1e-9);
        EXPECT_NEAR(stats.move_speed_bonus, row.move, 1e-12);
        EXPECT_NEAR(stats.beast_affection_bonus, row.affection, 1e-12);
        EXPECT_DOUBLE_EQ(stats.beast_owned_percent, row.owned);
        // The two stand-alone queries must agree with what was just added to the stats. They get
        // no stage here, so they have to find the second seat's state from the saved one.
        EXPECT_NEAR(beasts::move_speed_bonus(C(), row.state), row.move, 1e-12);
        EXPECT_NEAR(beasts::affection_bonus(C(), row.state), row.affection, 1e-12);
    }
}

TEST(Beasts, ARunningBuffAddsItsEffectUntilItEnds) {
    CombatState combat;
    HeroStats stats;
    stats.attack = 100.0;
    // No buff has been set on this combat yet, so the call must leave the stats alone.
    beasts::apply_buff(stats, combat);
    EXPECT_DOUBLE_EQ(stats.attack, 100.0);
    // The value is a percent: 30 turns an attack of 100 into 130.
    combat.beast = BeastBuff{.count = 0, .until = 9.0, .value = 30.0, .effect = "attack", .rift_idle = 0.0};
    beasts::apply_buff(stats, combat);
    EXPECT_DOUBLE_EQ(stats.attack, 130.0);
    // The same value now goes to move speed, where it is added as the fraction 0.30 instead of
    // multiplying the stat.
    combat.beast->effect = "move_speed";
    beasts::apply_buff(stats, combat);
    EXPECT_DOUBLE_EQ(stats.move_speed_bonus, 0.30);
    // The empty state brings no mount or partner, so the whole 0.30 comes from the running buff
    // passed in.
    EXPECT_DOUBLE_EQ(beasts::move_speed_bonus(C(), Dict{}, &combat), 0.30);
    // An ended buff keeps its value and effect but counts for nothing.
    combat.beast->until.reset();
    // Fresh stats are needed, since the earlier ones already hold the 0.30 from the running buff.
    HeroStats after;
    beasts::apply_buff(after, combat);
    EXPECT_DOUBLE_EQ(after.move_speed_bonus, 0.0);
    EXPECT_DOUBLE_EQ(beasts::move_speed_bonus(C(), Dict{}, &combat), 0.0);
}

// The fixture's threshold is three beasts: none or two leave one preset, the third opens all three
// places at once.
TEST(Beasts, PresetRoomGrowsWithTheBeastsOwned) {
    EXPECT_EQ(beasts::preset_count(C(), Dict{}), 1);
    EXPECT_EQ(
        beasts::preset_count(C(), state_with(Dict{{"owned", Dict{{"1", record(1)}, {"2", record(1)}}}})), 1);
    EXPECT_EQ(
        beasts::preset_count(
            C(), state_with(Dict{{"owned", Dict{{"1", record(1)}, {"2", record(1)}, {"3", record(1)}}}})),
        3);
    // Comparing the printed text pins the key order as well as the values, and shows that a seat
    // missing from the sub-state is written as 0.
    EXPECT_EQ(json::print(Value(beasts::preset_of(state_with(Dict{{"partner", 2}, {"mount", 1}})))).text,
              R"({"partner":2,"mount":1,"mount2":0})");
}

// Every row starts from a sub-state that passes and changes one aspect of it. The three owned
// beasts also open three preset places, which the preset rows depend on.
TEST(Beasts, TheSavedSubStateIsCheckedWholeAndSkipsTheGeneratorShopAndScouting) {
    const Dict owned{{"1", record(1)}, {"2", record(1)}, {"3", record(2, 4, 1, 0)}};
    struct Row {
        const char *what;
        std::function<void(Dict &)> edit;
        bool ok;
    };
    const std::vector<Row> rows = {
        {"as made", [](Dict &) {}, true},
        {"a partner, two mounts and presets",
         [](Dict &s) {
             s["partner"] = 3;
             s["mount"] = 1;
             // A whole number stored as a double is accepted, whereas 1.5 as a partner is refused
             // below. The state here records no stage, so filling the second seat does not depend
             // on the stage having been reached.
             s["mount2"] = 2.0;
             // The highest index that three places allow. It may lie past the end of the saved
             // list, which holds only two presets here.
             s["preset"] = 2;
             // A preset may be empty or leave out a seat; only keys outside the known ones are
             // refused.
             s["presets"] = List{Dict{}, Dict{{"partner", 3}, {"mount", 1}}};
         },
         true},
        {"what the check skips",
         [](Dict &s) {
             s["rng_state"] = 42;
             // Text where a record of purchases would be expected still passes, so code reading
             // these keys cannot rely on this check for their shape.
             s["bought"] = "many";
             s["scout"] = List{1};
         },
         true},
        {"not a record",
         [](Dict &s) {
             s = Dict{{"x", 1}};
         },
         false},
        {"version 2", [](Dict &s) { s["version"] = 2; }, false},
        {"owned not a record", [](Dict &s) { s["owned"] = List{}; }, false},
        {"a partner not owned", [](Dict &s) { s["partner"] = 6; }, false},
        {"a partner with a fraction", [](Dict &s) { s["partner"] = 1.5; }, false},
        {"a negative revision", [](Dict &s) { s["revision"] = -1; }, false},
        {"a mount that cannot be ridden", [](Dict &s) { s["mount"] = 3; }, false},
        {"the same beast in both seats",
         [](Dict &s) {
             // Beast 1 is owned and can be ridden, so the repeat is the only ground for refusal.
             // The check is stricter than mounts(), which quietly drops the second rider.
             s["mount"] = 1;
             s["mount2"] = 1;
         },
         false},
        {"the preset at the room's end", [](Dict &s) { s["preset"] = 3; }, false},
        {"too many presets",
         [](Dict &s) {
             // Four empty presets are each acceptable on their own; only their number exceeds the
             // three places.
             s["presets"] = List{Dict{}, Dict{}, Dict{}, Dict{}};
         },
         false},
        {"a preset of another key",
         [](Dict &s) {
             s["presets"] = List{Dict{{"pet", 1}}};
         },
         false},
        {"a wallet id outside the beast wallet",
         [](Dict &s) {
             s["wallet"] = Dict{{"gold", 3}};
         },
         false},
        {"a negative wallet",
         [](Dict &s) {
             s["wallet"] = Dict{{"whistles", -1}};
         },
         false},
        {"an owned key with a leading zero", [](Dict &s) { s["owned"].as_object()["01"] = record(1); },
         false},
        {"an owned beast the content lacks", [](Dict &s) { s["owned"].as_object()["99"] = record(1); },
         false},
        {"an owned beast at level 0", [](Dict &s) { s["owned"].as_object()["2"] = record(0); }, false},
        {"an owned beast without copies",
         [](Dict &s) {
             // Level, exp and awaken are fine here; a record lacking just its copies is refused
             // instead of being read as having 0.
             s["owned"].as_object()["2"] = Dict{{"level", 1}, {"exp", 0}, {"awaken", 0}};
         },
         false},
    };
    BeastGame bg;
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        Dict sub = beasts::empty();
        // Set before the edit runs, because several rows reach into the owned record and change
        // single entries.
        sub["owned"] = owned;
        row.edit(sub);
        Dict state{{std::string(beasts::KEY), sub}};
        SaveCheck check;
        // The check is given a plain pointer into the game object, which is declared outside the
        // loop so that it outlives each check.
        check.data = bg.data.get();
        EXPECT_EQ(beasts::valid(state, check), row.ok);
    }
    SaveCheck check;
    // A state without the beasts key passes, even with a check that was given no game data.
    EXPECT_TRUE(beasts::valid(Dict{}, check));
}

// The expected week numbers fit (day + 3) / 7 rounded down, since day 0 of the Unix epoch was a
// Thursday: 19788 / 7 gives 2826 for the Sunday and 19789 / 7 gives exactly 2827 for the Monday.
// Months are written without a leading zero, and a period that is not recognised shares one key
// that never changes.
TEST(Beasts, ShopPeriodKeysFollowUtcDaysMondayWeeksAndCivilMonths) {
    struct Row {
        const char *what;
        const char *period;
        int64_t day;
        const char *key;
    };
    // 19785 is Sunday 3 March 2024, 19786 the Monday after; 19782 is 29 February.
    const Row rows[] = {
        {"a day", "daily", 19785, "d19785"},
        {"Sunday closes a week", "weekly", 19785, "w2826"},
        {"Monday opens the next", "weekly", 19786, "w2827"},
        {"leap day", "monthly", 19782, "m2024-2"},
        {"the first of March", "monthly", 19783, "m2024-3"},
        {"new year's eve", "monthly", 19722, "m2023-12"},
        {"once", "once", 19785, "once"},
        {"anything else", "none", 19785, "any"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(beasts::period_key(row.period, row.day), row.key);
    }
}

TEST(Beasts, ADaysOffersAreTheSameForEveryoneAndNeverMoreThanTheScouts) {
    // Day 19785 counted in seconds, plus half a day.
    const int64_t noon = 19785 * 86400 + 43200;
    const std::vector<int64_t> offers = beasts::scout_offers(C(), Dict{}, noon);
    EXPECT_EQ(offers.size(), 2u);
    EXPECT_NE(offers[0], offers[1]);
    // Another player, another hour of the same day.
    EXPECT_EQ(beasts::scout_offers(C(), state_with(Dict{{"owned", Dict{{"1", record(1)}}}}), noon - 40000),
              offers);

    std::vector<std::string> errors;
    Dict doc = beasts_doc();
    // Keeps only the first scout, whose id is 1, so the day's offer shrinks to that one instead of
    // repeating it to fill the second place.
    doc["scouts"].as_array().resize(1);
    const beasts::Content one = beasts::read_content(doc, errors);
    EXPECT_EQ(beasts::scout_offers(one, Dict{}, noon), std::vector<int64_t>{1});
    doc["scouts"] = List{};
    const beasts::Content none = beasts::read_content(doc, errors);
    EXPECT_TRUE(beasts::scout_offers(none, Dict{}, noon).empty());
    // Both reads append to the same list, so this covers the two documents together: one scout or
    // none is valid content, unlike an empty level table.
    EXPECT_TRUE(errors.empty());
}

} // namespace
