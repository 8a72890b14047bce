// The saved dungeon record and its daily accounting, over the shipped catalogue and tables on a
// hand-driven server clock.

#include "combat/game_fight.h"
#include "game/reference_math.h"
#include "growth/drill_ledger.h"
#include "mantles/class_summons.h"
#include "shop/dungeon_keys.h"
#include "support/content_fixture.h"
#include "support/game_fixture.h"
#include "trials/dungeons.h"

#include <gtest/gtest.h>

using test_support::GameFixture;
using Op = FaultyFileSystem::Op;

namespace {

// In seconds, like MONDAY; the fixture clock takes milliseconds, hence the factor of 1000 wherever
// it is set.
constexpr double DAY = 86'400.0;
// Monday 00:00 UTC of a week well after the epoch.
constexpr double MONDAY = 345'600.0 + 604'800.0 * 2800.0;

// A new game on a Thursday at 01:00 UTC, three days and an hour after MONDAY, so neither yesterday
// nor tomorrow crosses into another week. The clock is set before the game is made, so the game
// never sees another time.
struct DungeonGame {
    DungeonGame() {
        f.clock.set_unix_ms((MONDAY + 3.0 * DAY + 3600.0) * 1000.0);
        game = f.make();
        // A save must have succeeded or failed by the time the call that asked for it returns;
        // AFailedGrantChangesNothing relies on that to see the refusal in the result.
        game->set_async_transaction_saves(false);
        game->new_game("female", "class_muhurcu");
        // Together with level 40 this lies above the gates listed in
        // UnlockedByDrillThenGateThenStage, so a test that wants a locked dungeon has to lower it.
        game->state()["highest_stage"] = 200;
        game->state()["level"] = 40;
        // Drops whatever creating the game recorded, so a test can compare the complete list of
        // events. It has to stay the last step.
        f.rec = {};
    }
    int64_t today() const { return dungeons::today(*game); }
    void set_record(Dict record) { game->state()[dungeons::KEY] = std::move(record); }
    // Starts from an empty record each time, so earlier entries, depths, best scores and the
    // revision are lost. A test that needs two entries has to add the second one by hand.
    void set_entry(std::string_view id, Dict entry) {
        Dict record = dungeons::empty();
        json::rec_mut(record, "entries")[id] = std::move(entry);
        set_record(std::move(record));
    }
    // Declared before the game because members are destroyed in reverse order: the game goes
    // first, while the clock and file system of its fixture still exist.
    GameFixture f;
    std::unique_ptr<GameState> game;
};

// Judges a record on its own, without placing it in the game. It takes any Value, so something
// that is not a record can be tried too, and it hands back the reason even when the check passes.
bool valid_with(const GameState &game, const Value &record, std::string *reason = nullptr) {
    SaveCheck check;
    check.data = game.data().get();
    const bool ok = dungeons::valid(Dict{{"dungeons", record}}, check);
    if (reason)
        *reason = check.reason;
    return ok;
}

} // namespace

TEST(DungeonRecord, ValidJudgesEveryFieldAndItsKind) {
    DungeonGame g;
    // The base that each case below spoils in one place. Its two entries cover the full form and
    // the short one, where ad and keys are absent and the day is -1.
    const Dict good{
        {"version", 1},
        {"revision", 4},
        {"rift_level", 3},
        {"entries", Dict{{"hollow_cave", Dict{{"day", 20000}, {"used", 2}, {"ad", 1}, {"keys", 2}}},
                         {"world_boss", Dict{{"day", -1}, {"used", 0}}}}},
        {"levels", Dict{{"vigil_grove", 4}}},
        {"best", Dict{{"drill_yard", 1234.5}}}};
    std::string reason;
    EXPECT_TRUE(valid_with(*g.game, good, &reason)) << reason;
    EXPECT_TRUE(valid_with(*g.game, dungeons::empty()));
    // Also leaves out levels, which may be absent, while a missing best is refused below.
    EXPECT_TRUE(valid_with(
        *g.game,
        Dict{
            {"version", 1.0}, {"revision", 0.0}, {"rift_level", 1.0}, {"entries", Dict{}}, {"best", Dict{}}}))
        << "a real equal to its floor is whole";
    SaveCheck none;
    EXPECT_TRUE(dungeons::valid(Dict{}, none)) << "no record is valid";

    struct Case {
        const char *what;
        std::vector<std::string> at; // where in the record, the last key replaced
        Value value;                 // null removes it
    };
    // Most numeric rows sit just past a limit: 1001 against 1000, -2 against -1, 0 for a depth
    // that starts at 1. The others use the wrong kind of value, a missing field or an id that the
    // catalogue lacks.
    const Case cases[] = {
        {"version 2", {"version"}, 2},
        {"version missing", {"version"}, nullptr},
        {"revision above its bound", {"revision"}, 1'000'000'001},
        {"revision negative", {"revision"}, -1},
        {"revision a real", {"revision"}, 4.5},
        {"revision a text", {"revision"}, "4"},
        {"rift_level 0", {"rift_level"}, 0},
        {"rift_level true", {"rift_level"}, true},
        {"entries a list", {"entries"}, List{}},
        {"best missing", {"best"}, nullptr},
        {"an entries key naming no dungeon", {"entries", "no_such"}, Dict{{"day", 1}, {"used", 0}}},
        {"an entry not a record", {"entries", "hollow_cave"}, 3},
        {"day below -1", {"entries", "hollow_cave", "day"}, -2},
        {"day above its bound", {"entries", "hollow_cave", "day"}, 100'000'001},
        {"day a real", {"entries", "hollow_cave", "day"}, 20000.5},
        {"used missing", {"entries", "hollow_cave", "used"}, nullptr},
        {"used above 1000", {"entries", "hollow_cave", "used"}, 1001},
        {"ad 2", {"entries", "hollow_cave", "ad"}, 2},
        {"ad a real", {"entries", "hollow_cave", "ad"}, 0.5},
        {"keys above 1000", {"entries", "hollow_cave", "keys"}, 1001},
        {"keys a text", {"entries", "hollow_cave", "keys"}, "2"},
        {"levels a list", {"levels"}, List{}},
        {"a levels key naming no dungeon", {"levels", "no_such"}, 2},
        {"a level of 0", {"levels", "vigil_grove"}, 0},
        {"a level a real", {"levels", "vigil_grove"}, 2.5},
        {"a best key naming no dungeon", {"best", "no_such"}, 5},
        {"a best score a text", {"best", "drill_yard"}, "high"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh copy for each case, so one spoiled field never carries over to the next.
        Value record = good;
        Value *holder = &record;
        // Walks down to the holder of the last key. For entries, hollow_cave, day it takes two
        // steps and then replaces day; for a path of one key it takes none and changes the record
        // itself.
        for (size_t i = 0; i + 1 < c.at.size(); ++i)
            holder = &holder->as_object()[c.at[i]];
        if (c.value.is_null())
            holder->as_object().erase(c.at.back());
        else
            holder->as_object()[c.at.back()] = c.value;
        EXPECT_FALSE(valid_with(*g.game, record, &reason));
        // The prefix tells which part of the save was refused, so each refusal has to carry it.
        EXPECT_TRUE(reason.starts_with("dungeons: ")) << reason;
    }
    EXPECT_FALSE(valid_with(*g.game, List{}));

    // Without a catalogue to judge the ids against, the ids are not judged.
    SaveCheck bare;
    // The same unknown id that was refused above with the catalogue attached.
    Dict odd = good;
    json::rec_mut(odd, "entries")["no_such"] = Dict{{"day", 1}, {"used", 0}};
    EXPECT_TRUE(dungeons::valid(Dict{{"dungeons", odd}}, bare)) << bare.reason;
}

TEST(DungeonRecord, AnEarlierDayCountsAsNone) {
    DungeonGame g;
    ASSERT_GE(g.today(), 0);
    // More candles than the cave accepts in a day, so the 2 passes expected below come from the
    // daily cap and not from the stock.
    dungeon_keys::add(g.game->state(), "glow", 5);
    struct Case {
        const char *what;
        Value record; // null: no record
        int64_t free_left, passes;
    };
    // Read as today's, this leaves 2 free entries + 1 advert - 2 used = 1, and 2 candles allowed -
    // 2 burnt = 0 passes.
    const Dict spent{{"used", 2}, {"ad", 1}, {"keys", 2}};
    auto dated = [&](int64_t day) {
        Dict e = spent;
        e["day"] = day;
        Dict r = dungeons::empty();
        json::rec_mut(r, "entries")["hollow_cave"] = e;
        return r;
    };
    // The stored day has to equal today: a record from tomorrow is ignored just like yesterday's,
    // so a clock that was set back does not leave the player with spent entries.
    const Case cases[] = {
        {"no record", nullptr, 2, 2},
        {"today's record", dated(g.today()), 1, 0},
        {"yesterday's record", dated(g.today() - 1), 2, 2},
        {"a record from tomorrow", dated(g.today() + 1), 2, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // No record at all must read the same as a stale one.
        if (c.record.is_null())
            g.game->state().edit().erase(dungeons::KEY);
        else
            g.set_record(c.record.as_object());
        EXPECT_EQ(dungeons::free_left(*g.game, "hollow_cave"), c.free_left);
        EXPECT_EQ(dungeons::passes(*g.game, "hollow_cave"), c.passes);
        EXPECT_EQ(dungeons::entries_left(*g.game, "hollow_cave"), c.free_left + c.passes);
        // A depth that was never stored reads as 1, including for the drill.
        for (const char *id : {"hollow_cave", "mourning_rift", "vigil_grove", "drill_yard"})
            EXPECT_EQ(dungeons::level_of(g.game->state(), id), 1) << id;
    }
}

TEST(DungeonRecord, FreeEntriesThenCandlesUpToTheCavesDailyCap) {
    DungeonGame g;
    dungeon_keys::add(g.game->state(), "glow", 5);
    dungeon_keys::add(g.game->state(), "violet", 5);
    dungeon_keys::add(g.game->state(), "verdigris", 4);
    struct Case {
        const char *id;
        int64_t used, keys;
        int64_t free_left, passes;
    };
    // Passes are the smaller of the candles held and what is left of the daily cap. The cave
    // allows 2 a day, so one burnt leaves 1 and nine burnt leave 0, not a negative number. The
    // rift has no such cap: with 40 burnt, all 5 in stock still count. The ember, the drill and
    // the world boss have no passes.
    const Case cases[] = {
        {"hollow_cave", 0, 0, 2, 2},    {"hollow_cave", 2, 0, 0, 2}, {"hollow_cave", 2, 1, 0, 1},
        {"hollow_cave", 2, 2, 0, 0},    {"hollow_cave", 5, 9, 0, 0}, {"mourning_rift", 2, 1, 0, 5},
        {"mourning_rift", 2, 40, 0, 5}, {"vigil_grove", 1, 3, 1, 4}, {"unslain_ember", 1, 0, 1, 0},
        {"drill_yard", 1, 0, 2, 0},     {"world_boss", 2, 0, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.id) + " used " + std::to_string(c.used) + " keys " +
                     std::to_string(c.keys));
        g.set_entry(c.id, Dict{{"day", g.today()}, {"used", c.used}, {"keys", c.keys}});
        EXPECT_EQ(dungeons::free_left(*g.game, c.id), c.free_left);
        EXPECT_EQ(dungeons::passes(*g.game, c.id), c.passes);
        EXPECT_EQ(dungeons::entries_left(*g.game, c.id), c.free_left + c.passes);
    }
    EXPECT_EQ(dungeons::free_entries(*g.game, "drill_yard"), 3) << "its own allowance";
    EXPECT_EQ(dungeons::free_entries(*g.game, "hollow_cave"), 2) << "the catalogue's daily allowance";
    // An empty colour means that no candle opens this dungeon, which is why the ember had no
    // passes above.
    EXPECT_EQ(dungeons::key_color("unslain_ember"), "");
    EXPECT_EQ(dungeons::key_color("vigil_grove"), "verdigris");
}

TEST(DungeonRecord, AdvertEntryThroughTheDay) {
    DungeonGame g;
    dungeon_keys::add(g.game->state(), "glow", 3);
    EXPECT_FALSE(dungeons::ad_entry_ready(*g.game, "hollow_cave")) << "free entries left";
    // One of the two free entries is still unused, so the offer stays closed and a grant asked for
    // anyway is refused.
    g.set_entry("hollow_cave", Dict{{"day", g.today()}, {"used", 1}});
    EXPECT_FALSE(dungeons::ad_entry_ready(*g.game, "hollow_cave"));
    EXPECT_EQ(json::text(dungeons::grant_ad_entry(*g.game, "hollow_cave"), "message"), "No more today.");
    g.set_entry("hollow_cave", Dict{{"day", g.today()}, {"used", 2}, {"keys", 1}});
    EXPECT_TRUE(dungeons::ad_entry_ready(*g.game, "hollow_cave")) << "candles do not block the offer";

    const Dict granted = dungeons::grant_ad_entry(*g.game, "hollow_cave");
    EXPECT_TRUE(json::flag(granted, "ok"));
    EXPECT_EQ(json::text(granted, "message"), "+1 entry");
    const Dict &record = json::rec(g.game->state(), dungeons::KEY);
    // set_entry began again from an empty record at revision 0, so the grant accounts for exactly
    // one step.
    EXPECT_EQ(json::whole(record, "revision"), 1);
    // Within the same day the grant adds ad and keeps used and keys; losing them would give back
    // entries and candles already spent.
    EXPECT_EQ(json::rec(json::rec(record, "entries"), "hollow_cave"),
              (Dict{{"day", g.today()}, {"used", 2}, {"keys", 1}, {"ad", 1}}));
    // The advert raises the allowance instead of lowering used: 2 + 1 - 2 = 1.
    EXPECT_EQ(dungeons::free_left(*g.game, "hollow_cave"), 1);
    EXPECT_FALSE(dungeons::ad_entry_ready(*g.game, "hollow_cave")) << "one a day";
    // All three entries of the day, the advert's included, are now used.
    g.set_entry("hollow_cave", Dict{{"day", g.today()}, {"used", 3}, {"ad", 1}});
    EXPECT_FALSE(dungeons::ad_entry_ready(*g.game, "hollow_cave")) << "used up, but granted already";
    EXPECT_EQ(json::text(dungeons::grant_ad_entry(*g.game, "hollow_cave"), "message"), "No more today.");

    // The drill never offers one, nor a dungeon still locked.
    g.set_entry("drill_yard", Dict{{"day", g.today()}, {"used", 9}});
    EXPECT_FALSE(dungeons::ad_entry_ready(*g.game, "drill_yard"));
    // Below the grove's Stage 70. Its free entries are used up, so the lock is what closes the
    // offer.
    g.game->state()["highest_stage"] = 1;
    g.set_entry("vigil_grove", Dict{{"day", g.today()}, {"used", 2}});
    EXPECT_FALSE(dungeons::ad_entry_ready(*g.game, "vigil_grove"));
    EXPECT_FALSE(dungeons::ad_entry_ready(*g.game, "no_such"));
}

// A dungeon with no free entries is offered its advert entry at once, so the grant can be the first
// write of the day over yesterday's record.
TEST(DungeonRecord, TheFirstGrantOfADayKeepsOnlyDayAndUsed) {
    // Declared before the fixture, which is given a pointer to its pack, so the content outlives
    // the game built on it.
    fixture::Root root;
    fixture::minimal_content(root);
    root.doc(std::string(dungeons::PATH)) =
        Dict{{"dungeons", Dict{{"arena", Dict{{"name", "Arena"},
                                              {"kind", "world_boss"},
                                              {"free_entries", 0},
                                              {"seconds", 60},
                                              {"health_multiplier", 2},
                                              {"attack_multiplier", 1},
                                              {"boss_title", "Colossus · %s"}}}}}};
    root.write();
    const auto data = std::make_shared<const ContentDB>(root.pack());
    // Stops here if the small catalogue did not load, because the checks below would then fail for
    // unrelated reasons. The streamed front() is evaluated only on failure, when the list is not
    // empty.
    ASSERT_TRUE(data->errors.empty()) << data->errors.front();
    GameFixture f(nullptr, &root.pack());
    auto game = f.make(data);
    game->set_auto_save_enabled(false);
    game->state()["highest_stage"] = 1;
    const int64_t today = dungeons::today(*game);
    Dict record = dungeons::empty();
    // Yesterday's entry carries an advert and two candles, so anything wrongly kept would show up
    // in the entry compared below.
    json::rec_mut(record, "entries")["arena"] = Dict{{"day", today - 1}, {"used", 2}, {"ad", 1}, {"keys", 2}};
    game->state()[dungeons::KEY] = record;
    ASSERT_TRUE(dungeons::ad_entry_ready(*game, "arena"));
    ASSERT_TRUE(json::flag(dungeons::grant_ad_entry(*game, "arena"), "ok"));
    // Yesterday's used falls back to 0 and its keys disappear. Had keys been kept under the new
    // day, they would count as candles burnt today.
    EXPECT_EQ(json::rec(json::rec(json::rec(game->state(), dungeons::KEY), "entries"), "arena"),
              (Dict{{"day", today}, {"used", 0}, {"ad", 1}}));
    // No free entries, plus the one from the advert, minus 0 used.
    EXPECT_EQ(dungeons::free_left(*game, "arena"), 1);
}

TEST(DungeonRecord, AFailedGrantChangesNothing) {
    DungeonGame g;
    g.set_entry("vigil_grove", Dict{{"day", g.today() - 1}, {"used", 2}, {"ad", 1}, {"keys", 3}});
    // Added directly because a second set_entry would wipe the grove's entry.
    json::rec_mut(json::rec_mut(g.game->state(), dungeons::KEY), "entries")["hollow_cave"] =
        Dict{{"day", g.today()}, {"used", 2}};
    const Dict before = g.game->state();
    // The save goes to a temporary file that is then renamed over the real one. Failing the rename
    // breaks the last step, after the grant has prepared its change, so the change has to be
    // undone.
    g.f.faulty.fail_on(Op::Rename, g.game->save_path() + ".tmp");
    const Dict failed = dungeons::grant_ad_entry(*g.game, "hollow_cave");
    EXPECT_FALSE(json::flag(failed, "ok"));
    EXPECT_EQ(json::text(failed, "message"), "Entry could not be saved.");
    // Compares the entire state, so a revision left raised would be caught as well.
    EXPECT_EQ(g.game->state(), before);
    g.f.faulty.clear();
    // The same grant goes through once the fault is gone, so the failed attempt did not use up the
    // day's advert.
    EXPECT_EQ(json::text(dungeons::grant_ad_entry(*g.game, "hollow_cave"), "message"), "+1 entry");
    // Each attempt announces its own message once and nothing else.
    EXPECT_EQ(g.f.rec.events, (std::vector<std::string>{"Entry could not be saved.", "+1 entry"}));
    // The other dungeon's stale record stays as it was until its own first write of the day.
    EXPECT_EQ(
        json::whole(json::rec(json::rec(json::rec(g.game->state(), dungeons::KEY), "entries"), "vigil_grove"),
                    "keys"),
        3);
}

TEST(DungeonRecord, UnlockedByDrillThenGateThenStage) {
    DungeonGame g;
    struct Case {
        const char *id;
        int64_t level, stage;
        bool open;
    };
    // Rows come in pairs around a limit, one step below it and exactly on it. The other number is
    // often set far too high or too low, to show that it plays no part: the drill opens at level
    // 12 with stage 0 and stays shut at level 11 with stage 500.
    const Case cases[] = {
        // The drill follows the ledger's gate (level 12), whatever the stage.
        {"drill_yard", 11, 500, false},
        {"drill_yard", 12, 0, true},
        // A gate decides over the catalogue's unlock_stage: the rift's asks level 20 and stage 50.
        {"mourning_rift", 19, 60, false},
        {"mourning_rift", 20, 50, true},
        {"hollow_cave", 1, 24, false},
        {"hollow_cave", 1, 25, true},
        // Without a gate, unlock_stage.
        {"world_boss", 99, 39, false},
        {"world_boss", 1, 40, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.id) + " Lv " + std::to_string(c.level) + " stage " +
                     std::to_string(c.stage));
        g.game->state()["level"] = c.level;
        g.game->state()["highest_stage"] = c.stage;
        EXPECT_EQ(dungeons::unlocked(*g.game, c.id), c.open);
    }
    // The label names both conditions where the gate has both, and only the stage otherwise. An
    // unknown id gets the lowest stage instead of an error.
    EXPECT_EQ(dungeons::lock_label(*g.game, "mourning_rift"), "Lv. 20 · Stage 50");
    EXPECT_EQ(dungeons::lock_label(*g.game, "vigil_grove"), "Stage 70");
    EXPECT_EQ(dungeons::lock_label(*g.game, "world_boss"), "Stage 40");
    EXPECT_EQ(dungeons::lock_label(*g.game, "no_such"), "Stage 1");
}

TEST(DungeonRecord, DepthsAndWeeklyBosses) {
    DungeonGame g;
    Dict record = dungeons::empty();
    // The rift keeps its depth in a field of its own and the grove in levels; both must behave
    // alike when read through level_of and pick_depth.
    record["rift_level"] = 5;
    record["levels"] = Dict{{"vigil_grove", 5}};
    g.set_record(record);
    for (const char *id : {"mourning_rift", "vigil_grove"}) {
        SCOPED_TRACE(id);
        EXPECT_EQ(dungeons::level_of(g.game->state(), id), 5);
        // A wish beyond the deepest open depth is lowered to it, and 0 or less means the deepest,
        // so callers can pass 0 for no choice.
        EXPECT_EQ(dungeons::pick_depth(*g.game, id, 7), 5);
        EXPECT_EQ(dungeons::pick_depth(*g.game, id, 3), 3);
        EXPECT_EQ(dungeons::pick_depth(*g.game, id, 1), 1);
        EXPECT_EQ(dungeons::pick_depth(*g.game, id, 0), 5);
        EXPECT_EQ(dungeons::pick_depth(*g.game, id, -2), 5);
    }
    EXPECT_EQ(dungeons::level_of(g.game->state(), "hollow_cave"), 1);

    // The week turns on Monday 00:00 UTC; before the epoch's first Monday the count goes below zero.
    struct Week {
        int64_t unix;
        int64_t style;
    };
    // 345,600 seconds is four days after the epoch, a Thursday, and so the first Monday. Weeks
    // counted from there, plus 1, modulo 3 give the style: week 0 gives 1, week 2 gives 0. Week -2
    // must give 2, where a plain C++ remainder of -1 would be negative, so the count needs
    // rounding down and a wrap into 0 to 2.
    const Week weeks[] = {
        {345'600, 1},
        {345'599, 0},
        {0, 0},
        {345'600 - 604'800 - 1, 2},
        {345'600 + 604'800, 2},
        {345'600 + 2 * 604'800 - 1, 2},
        {345'600 + 2 * 604'800, 0},
    };
    for (const Week &w : weeks)
        EXPECT_EQ(dungeons::rift_style(w.unix), w.style) << w.unix;

    // The rift's boss follows the week, not the depth; the ember's follows the depth.
    g.f.clock.set_unix_ms((MONDAY - 1.0) * 1000.0);
    // One second before Monday, so the style read here belongs to the week that is ending.
    const int64_t sunday = dungeons::rift_style(*g.game);
    const std::string before = dungeons::score_boss_id(*g.game, "mourning_rift", 1);
    EXPECT_EQ(dungeons::score_boss_id(*g.game, "mourning_rift", 4), before);
    g.f.clock.set_unix_ms(MONDAY * 1000.0);
    // Styles follow one another and wrap from 2 to 0, so a single second moves the rift to the
    // next boss.
    EXPECT_EQ(dungeons::rift_style(*g.game), (sunday + 1) % 3);
    const std::string after = dungeons::score_boss_id(*g.game, "mourning_rift", 1);
    EXPECT_NE(after, before);
    // Listed in the order of the style number, which is used as the index.
    const std::string rift[] = {"boss_rift_echo_cinder", "boss_rift_echo_tide", "boss_rift_echo_barrow"};
    EXPECT_EQ(after, rift[dungeons::rift_style(*g.game)]);
    const std::string ember[] = {"boss_unslain_wyrm", "boss_ossuary_marshal", "boss_mire_hexmother"};
    // Seven depths run through the three bosses twice and begin a third round: depth 4 gives (4 -
    // 1) % 3 = 0, the first boss again.
    for (int64_t level = 1; level <= 7; ++level)
        EXPECT_EQ(dungeons::score_boss_id(*g.game, "unslain_ember", level), ember[(level - 1) % 3]) << level;
    EXPECT_EQ(dungeons::score_boss_id(*g.game, "hollow_cave", 1), "");
}

TEST(DungeonRecord, CaveElementsHitsAndDrops) {
    // Only depths 2 to 5 have an element. Depths beyond that have none, so the series does not
    // repeat at 6 or 11.
    const std::pair<int64_t, std::string_view> elements[] = {
        {-3, ""}, {0, ""}, {1, ""}, {2, "fire"}, {3, "water"}, {4, "wind"}, {5, "earth"}, {6, ""}, {11, ""}};
    for (const auto &[depth, element] : elements)
        EXPECT_EQ(dungeons::cave_element(depth), element) << depth;

    dungeons::Tables t;
    t.cave = {{1, 2}, {3, 4, 5}};
    // Depths count from 1 while rows count from 0, so depth 2 reads the second row. Depth 0 is
    // raised to the first row.
    EXPECT_EQ(dungeons::table_row(t, "cave", 0), t.cave[0]);
    EXPECT_EQ(dungeons::table_row(t, "cave", 2), t.cave[1]);
    EXPECT_EQ(dungeons::table_row(t, "cave", 99), t.cave[1]) << "past the end, the last row";
    // An empty table and an unknown table name both give an empty row, so callers have to check
    // the size before they index into it.
    EXPECT_TRUE(dungeons::table_row(t, "grove", 1).empty());
    EXPECT_TRUE(dungeons::table_row(t, "maze", 1).empty());

    DungeonGame g;
    const ContentDB *db = g.game->data().get();
    const std::vector<double> &first = dungeons::table_row(dungeons::tables(db), "cave", 1);
    // Guards the reads of columns 7 and 8 below.
    ASSERT_GE(first.size(), 9u);
    // Column 7 holds an index from 0 into class_summons::IDS, so the grade shown is one higher.
    // Column 8 is the percentage.
    EXPECT_EQ(dungeons::cave_class_drop(db, 1), (Dict{{"grade", int64_t(first[7]) + 1},
                                                      {"mantle", class_summons::IDS[size_t(first[7])]},
                                                      {"percent", first[8]}}));
    // Far past the table the last row applies, and its index must still name an existing class.
    const Dict deepest = dungeons::cave_class_drop(db, 1'000'000);
    EXPECT_GE(json::whole(deepest, "grade"), 1);
    EXPECT_LE(json::whole(deepest, "grade"), int64_t(class_summons::IDS.size()));
    const std::vector<double> &row = dungeons::table_row(dungeons::tables(db), "cave", 20);
    // The chance depends on the player's level as well as on accuracy and the row's column 5, so
    // the level is fixed before the same formula is worked out by hand.
    g.game->state()["level"] = 7;
    EXPECT_DOUBLE_EQ(dungeons::cave_hit_chance(*g.game, 20),
                     1.0 -
                         reference_math::miss_probability(g.game->fight().fight_stats().accuracy, row[5], 7));
    EXPECT_LT(dungeons::cave_hit_chance(*g.game, 20), 1.0) << "the deeper dummies dodge";

    // Rows too short for the columns: never missed, nothing drops.
    fixture::Root root;
    fixture::minimal_content(root);
    // Six values per row, so the class and percentage in columns 7 and 8 do not exist.
    root.doc(std::string(dungeons::TABLES_PATH)) =
        Dict{{"cave", List{List{5, 100, 0, 3, 1, 50}}}, {"grove", List{}}};
    root.write();
    GameFixture small(nullptr, &root.pack());
    auto bare = small.make(std::make_shared<const ContentDB>(root.pack()));
    EXPECT_DOUBLE_EQ(dungeons::cave_hit_chance(*bare, 1), 1.0);
    EXPECT_TRUE(dungeons::cave_class_drop(bare->data().get(), 1).empty());
}

TEST(DungeonRecord, PreviewPerKind) {
    DungeonGame g;
    const ContentDB *db = g.game->data().get();
    // The saved depths differ from the depths asked for below, so the results show which figures
    // follow the choice and which follow the record.
    Dict record = dungeons::empty();
    record["rift_level"] = 3;
    record["levels"] = Dict{{"hollow_cave", 5}, {"vigil_grove", 2}, {"unslain_ember", 2}};
    record["best"] = Dict{{"mourning_rift", 77}};
    g.set_record(record);
    dungeon_keys::add(g.game->state(), "violet", 4);

    const Dict rift = dungeons::preview(*g.game, "mourning_rift");
    EXPECT_EQ(json::text(rift, "name"), "Mourning Rift");
    EXPECT_EQ(json::text(rift, "kind"), "score_boss");
    EXPECT_TRUE(json::flag(rift, "unlocked"));
    EXPECT_EQ(json::whole(rift, "entries"), 2 + 4);
    EXPECT_EQ(json::whole(rift, "free_left"), 2);
    EXPECT_EQ(json::whole(rift, "passes"), 4);
    EXPECT_EQ(json::whole(rift, "max_level"), 3);
    // No depth was given, so the preview takes the deepest open one.
    EXPECT_EQ(json::whole(rift, "level"), 3);
    EXPECT_EQ(json::num(rift, "best"), 77.0);
    EXPECT_EQ(json::whole(rift, "max_mult"), 3);
    EXPECT_EQ(json::text(rift, "boss_id"), dungeons::score_boss_id(*g.game, "mourning_rift", 3));
    // (40 + 6 × 2) at fraction 1, times the clear bonus 1.5 or the line fraction 0.1.
    EXPECT_DOUBLE_EQ(json::num(rift, "reward_max"), 78.0);
    EXPECT_DOUBLE_EQ(json::num(rift, "per_line"), 5.2);
    EXPECT_EQ(json::text(rift, "reward_name"), "Soul Splinters");

    // Depth 1 is chosen while 2 is open, so level and max_level have to differ.
    const Dict ember = dungeons::preview(*g.game, "unslain_ember", 1);
    EXPECT_EQ(json::whole(ember, "level"), 1);
    EXPECT_EQ(json::whole(ember, "max_level"), 2);
    EXPECT_EQ(json::text(ember, "boss_id"), "boss_unslain_wyrm");
    EXPECT_DOUBLE_EQ(json::num(ember, "reward_max"), 25.0);
    // The awakening's 60 Wyrm Cinder at depth 1, times the clear bonus 1.25.
    EXPECT_DOUBLE_EQ(json::num(ember, "cinder_max", -1.0), 75.0);
    EXPECT_FALSE(rift.contains("cinder_max"));
    EXPECT_FALSE(ember.contains("per_line"));
    EXPECT_EQ(json::whole(ember, "passes"), 0);

    // One shard's oil over its layers, times every layer of the run and the clear bonus.
    const Dict grove = dungeons::preview(*g.game, "vigil_grove", 9);
    EXPECT_EQ(json::whole(grove, "level"), 2);
    const std::vector<double> &oil = dungeons::table_row(dungeons::tables(db), "grove", 2);
    // A shard has 3 layers and the run 10 × 4 × 3 = 120, so this comes to 40 shards' worth of oil
    // times 1.2, or 48 times the table value.
    EXPECT_DOUBLE_EQ(json::num(grove, "reward_max"), oil[1] / 3.0 * (10 * 4 * 3) * 1.2);
    EXPECT_EQ(json::text(grove, "reward_name"), "Lantern Oil");

    // The cave pays per hit at its saved depth, whatever depth is picked.
    const Dict cave = dungeons::preview(*g.game, "hollow_cave", 2);
    EXPECT_EQ(json::whole(cave, "level"), 2);
    // Row 5 is the saved depth, although depth 2 was picked; the class drop and hit chance below
    // do follow the pick.
    EXPECT_DOUBLE_EQ(json::num(cave, "reward_hint"), dungeons::table_row(dungeons::tables(db), "cave", 5)[0]);
    EXPECT_EQ(json::rec(cave, "class_drop"), dungeons::cave_class_drop(db, 2));
    EXPECT_DOUBLE_EQ(json::num(cave, "hit_chance"), dungeons::cave_hit_chance(*g.game, 2));

    // The drill has no depths: the 4 is ignored and no level is reported. Its bar, goal and
    // multiplier come from the drill ledger, so they are compared with what the ledger itself
    // answers.
    const Dict drill = dungeons::preview(*g.game, "drill_yard", 4);
    EXPECT_EQ(json::whole(drill, "max_level"), 1);
    EXPECT_EQ(json::whole(drill, "max_mult"), drill_ledger::max_mult(db));
    EXPECT_EQ(json::whole(drill, "free_entries"), 3);
    EXPECT_EQ(json::whole(drill, "sp_goal"), drill_ledger::ladder_of(db).sp_goal);
    EXPECT_EQ(json::whole(drill, "sp"), 0);
    EXPECT_EQ(json::whole(drill, "pending"), drill_ledger::pending(*g.game));
    EXPECT_FALSE(drill.contains("level"));

    const Dict boss = dungeons::preview(*g.game, "world_boss");
    EXPECT_EQ(json::num(boss, "seconds"), 60.0);
    EXPECT_EQ(json::whole(boss, "unlock_stage"), 40);
    // The world boss preview promises no reward amount, so a reader must test for the field first.
    EXPECT_FALSE(boss.contains("reward_max"));
    EXPECT_TRUE(dungeons::preview(*g.game, "no_such").empty());
}

TEST(DungeonKeys, CandlesGoToTheirHomes) {
    // Begins without wallets or an adventure record, so add has to create what it needs.
    Dict state;
    EXPECT_EQ(dungeon_keys::count(state, "glow"), 0);
    EXPECT_TRUE(dungeon_keys::add(state, "glow", 3));
    EXPECT_EQ(json::rec(state, "adventure"), [] {
        Dict d = dungeon_keys::empty_adventure();
        json::rec_mut(d, "stock")["glow"] = 3;
        return d;
    }()) << "created in its empty form, revision left alone";
    EXPECT_TRUE(dungeon_keys::add(state, "violet", 2));
    // Taking 10 from 3 stops at 0 and still returns true: the result says that the colour is
    // known, not that the full amount was moved.
    EXPECT_TRUE(dungeon_keys::add(state, "glow", -10));
    EXPECT_EQ(dungeon_keys::count(state, "glow"), 0) << "held at 0";
    EXPECT_TRUE(dungeon_keys::add(state, "violet", dungeon_keys::STOCK_CAP));
    EXPECT_EQ(dungeon_keys::count(state, "violet"), dungeon_keys::STOCK_CAP) << "held at the cap";
    // Four adds later the revision is unchanged, so raising it is left to whoever saves the
    // record.
    EXPECT_EQ(json::whole(json::rec(state, "adventure"), "revision"), 0);

    EXPECT_TRUE(dungeon_keys::add(state, "verdigris", 5));
    // This colour is kept in the wallets as grove_ticket and not in the adventure stock, where its
    // count stays 0. count has to look in the same place, or the candles would seem lost.
    EXPECT_EQ(json::whole(json::rec(state, "wallets"), "grove_ticket"), 5);
    EXPECT_EQ(json::whole(json::rec(json::rec(state, "adventure"), "stock"), "verdigris"), 0);
    EXPECT_EQ(dungeon_keys::count(state, "verdigris"), 5);

    // Taken after all three colours have been stored, so a stray write to either home would show.
    const Dict before = state;
    EXPECT_FALSE(dungeon_keys::add(state, "crimson", 5));
    EXPECT_TRUE(dungeon_keys::add(state, "glow", 0));
    EXPECT_EQ(state, before) << "an unknown colour or nothing to add changes nothing";
    // Adding nothing must not even create the adventure record.
    Dict fresh;
    dungeon_keys::add(fresh, "glow", 0);
    EXPECT_FALSE(fresh.contains("adventure"));

    EXPECT_EQ(dungeon_keys::icon("violet"), "assets/presentation/icons/rift_candle_v01.png");
    // An unknown colour falls back to the ash candle's picture instead of an empty path.
    EXPECT_EQ(dungeon_keys::icon("crimson"), "assets/presentation/icons/ash_candle_v01.png");
}
