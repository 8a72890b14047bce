/*
 * Checks the tutorial record kept under a player's settings: how it is made, repaired, changed,
 * classified against a catalogue and saved. record() hands back a reference into the state it is
 * given, so marks made through it land in what the game saves. classified_record() goes through
 * the same record and, when there is none yet or its version is old, also closes or queues
 * catalogue entries. The mark, queue and active calls work on a bare record, so those tests use
 * one without a game.
 */
#include "tutorial/tutorial_state.h"

#include "growth/content_unlocks.h"
#include "support/game_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

namespace ts = tutorial_state;

// A parse failure is reported but does not stop the caller, which goes on with whatever value the
// parser left.
Value state_json(std::string_view text) {
    json::Parsed parsed = json::parse(text);
    EXPECT_TRUE(parsed.ok()) << text << ": " << parsed.error;
    return parsed.value;
}

// Holds just the values that decide the mode: the highest stage, the level and the first_hints
// setting. There is no tutorial entry yet, so the first record() call on it has to make one.
Dict player(bool first_hints, int stage, int level) {
    return Dict{{"highest_stage", stage}, {"level", level}, {"settings", Dict{{"first_hints", first_hints}}}};
}

// Returns a copy of the record, as the state it was made in ends with this function. Changes to
// the copy therefore reach no player.
Dict fresh_record() {
    Dict state = player(true, 0, 1);
    return ts::record(state);
}

List ids(const Dict &record, std::string_view key) {
    return json::list(record, key);
}

// A catalogue of one tutorial of each kind the classification tells apart.
tutorial_catalog::Catalog state_catalog() {
    std::vector<std::string> errors;
    // The entries differ in one respect at a time. forge_opt and forge_imp share stage 10 and
    // differ in priority, far waits for stage 90, and basics is beginner material whose level 50
    // is above every player used here. Only tip names a version, 3, so a mark for it must carry 3
    // where the others carry 1.
    const Value doc = state_json(R"({"systems": [{"id": "s", "title": "S"}], "tutorials": [
        {"id": "intro", "title": "T", "system": "s", "trigger": {"type": "new_player"}, "steps": [{"text": "x"}]},
        {"id": "follow", "title": "T", "system": "s", "trigger": {"type": "after", "id": "intro"}, "steps": [{"text": "x"}]},
        {"id": "basics", "title": "T", "system": "s", "beginner": true, "trigger": {"type": "level", "value": 50},
         "steps": [{"text": "x"}]},
        {"id": "page_tip", "title": "T", "system": "s", "trigger": {"type": "page", "page": 2}, "steps": [{"text": "x"}]},
        {"id": "forge_opt", "title": "T", "system": "s", "priority": "optional", "trigger": {"type": "stage", "value": 10},
         "steps": [{"text": "x"}]},
        {"id": "forge_imp", "title": "T", "system": "s", "priority": "important", "trigger": {"type": "stage", "value": 10},
         "steps": [{"text": "x"}]},
        {"id": "far", "title": "T", "system": "s", "priority": "critical", "trigger": {"type": "stage", "value": 90},
         "steps": [{"text": "x"}]},
        {"id": "tip", "title": "T", "system": "s", "contextual": true, "version": 3, "trigger": {"type": "node", "node": "X"},
         "steps": [{"text": "x"}]}]})");
    tutorial_catalog::Catalog c = tutorial_catalog::read(doc.get_object(), errors);
    // The streamed message is evaluated only when the check fails, so front() is never called on
    // an empty list.
    EXPECT_TRUE(errors.empty()) << errors.front();
    return c;
}

} // namespace

// The limits are inclusive and must hold together: hints on, stage up to 3 and level up to 5.
// Stage 3 with level 5 is new, while level 6 or stage 4 alone makes a veteran, and so does hints
// off at stage 0.
TEST(TutorialState, AFreshRecordIsNewOnlyForABeginner) {
    const struct {
        bool first_hints;
        int stage, level;
        const char *mode;
    } rows[] = {
        {true, 3, 5, "new"},     {true, 0, 1, "new"},      {true, 3, 6, "veteran"},
        {true, 4, 5, "veteran"}, {false, 0, 1, "veteran"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(std::to_string(row.stage) + "/" + std::to_string(row.level));
        Dict state = player(row.first_hints, row.stage, row.level);
        const Dict &r = ts::record(state);
        EXPECT_EQ(json::text(r, "mode"), row.mode);
        EXPECT_EQ(json::whole(r, "v"), ts::RECORD_VERSION);
        EXPECT_TRUE(json::flag(r, "created"));
        EXPECT_TRUE(json::rec(r, "done").empty() && json::rec(r, "active").empty());
        EXPECT_TRUE(ids(r, "queue").empty() && ids(r, "catchup").empty() && ids(r, "seen_pages").empty());
        // The fallback "?" differs from the expected text, so a missing "last" cannot pass for an
        // empty one.
        EXPECT_EQ(json::text(r, "last", "?"), "");
    }
    // Without settings at all the record still finds a home.
    Dict bare;
    // With no first_hints to read, the mode is veteran even though there is no progress at all.
    EXPECT_EQ(json::text(ts::record(bare), "mode"), "veteran");
    EXPECT_TRUE(json::rec(bare, "settings").contains("tutorial"));
}

TEST(TutorialState, AWrongShapedRecordIsRepairedKeepingWhatItCan) {
    Dict state = player(true, 0, 1);
    // The player around this record is a plain beginner, so a veteran result below can only come
    // from repairing the record, not from judging progress.
    state["settings"].get_object()["tutorial"] = state_json(R"({"v": 2, "mode": "expert", "done": ["a"],
        "skipped": {"b": 1}, "catchup": "c", "queue": ["q"], "active": 7, "seen_pages": {}, "own": 5})");
    const Dict &r = ts::record(state);
    EXPECT_EQ(json::text(r, "mode"), "veteran");
    // The raw value's type is checked, so the array stored under "done" must really have been
    // replaced by an object in the record.
    EXPECT_TRUE(r.at("done").is_object() && r.at("done").get_object().empty());
    EXPECT_EQ(json::rec(r, "skipped"), (Dict{{"b", 1}}));
    EXPECT_TRUE(r.at("catchup").is_array() && r.at("seen_pages").is_array());
    EXPECT_EQ(ids(r, "queue"), (List{"q"}));
    EXPECT_TRUE(r.at("active").is_object());
    // A key the record does not know passes through the repair untouched.
    EXPECT_EQ(json::whole(r, "own"), 5);
    // A record that is no record at all is made afresh.
    state["settings"].get_object()["tutorial"] = "lost";
    // record() is called again because the assignment replaced the value r referred to. Made
    // afresh, the mode is judged from progress once more: stage 0, level 1 and hints on give new,
    // where the unknown mode "expert" gave veteran.
    EXPECT_EQ(json::text(ts::record(state), "mode"), "new");
}

TEST(TutorialState, MarksCountAtTheirVersionAndMoveTheLists) {
    Dict r = fresh_record();
    ASSERT_TRUE(ts::enqueue(r, "a"));
    EXPECT_FALSE(ts::enqueue(r, "a"));
    ASSERT_TRUE(ts::enqueue(r, "b"));
    // Put in by hand so that "a" waits in both lists, and one mark has to clear it from each.
    json::list_mut(r, "catchup").emplace_back("a");

    ts::mark_skipped(r, "a", 1);
    // Closed covers both done and skipped, so a skip closes the tutorial without counting as done.
    EXPECT_TRUE(ts::is_skipped(r, "a", 1) && ts::is_closed(r, "a", 1) && !ts::is_done(r, "a", 1));
    EXPECT_EQ(ids(r, "queue"), (List{"b"}));
    EXPECT_TRUE(ids(r, "catchup").empty());

    ts::set_active(r, "b", 2);
    // Starting a tutorial takes it out of the queue, so it is never both waiting and running.
    EXPECT_EQ(json::rec(r, "active"), (Dict{{"id", "b"}, {"step", 2}}));
    EXPECT_TRUE(ids(r, "queue").empty());
    EXPECT_FALSE(ts::enqueue(r, "b")); // running already

    // Finishing drops the skipped mark and the running entry.
    ts::mark_done(r, "a", 1);
    ts::mark_done(r, "b", 1);
    EXPECT_TRUE(ts::is_done(r, "a", 1));
    EXPECT_FALSE(json::rec(r, "skipped").contains("a"));
    EXPECT_TRUE(json::rec(r, "active").empty());
    EXPECT_EQ(json::text(r, "last"), "b");

    // A skip of something done at that version leaves the marks, but still clears the lists.
    ts::enqueue(r, "a");
    ts::mark_skipped(r, "a", 1);
    EXPECT_FALSE(json::rec(r, "skipped").contains("a"));
    EXPECT_TRUE(ids(r, "queue").empty());

    // A raised version reopens it; a version read back as a real still counts.
    EXPECT_FALSE(ts::is_closed(r, "a", 2));
    json::rec_mut(r, "done")["c"] = 2.0;
    EXPECT_TRUE(ts::is_done(r, "c", 2));
}

TEST(TutorialState, AnInterruptedTutorialGoesBackToTheFrontOfTheQueue) {
    Dict r = fresh_record();
    ts::enqueue(r, "x");
    // With nothing running the answer is the empty id and the queue is left as it was.
    EXPECT_EQ(ts::restore_interrupted(r), "");
    EXPECT_EQ(ids(r, "queue"), (List{"x"}));

    ts::set_active(r, "a", 1);
    EXPECT_EQ(ts::restore_interrupted(r), "a");
    EXPECT_EQ(ids(r, "queue"), (List{"a", "x"}));
    // Restoring puts the id in the queue but leaves the active entry in place, which is why a
    // second call can return "a" again.
    EXPECT_EQ(json::text(json::rec(r, "active"), "id"), "a");
    // Queued already: the order stays.
    ts::enqueue(r, "y");
    EXPECT_EQ(ts::restore_interrupted(r), "a");
    EXPECT_EQ(ids(r, "queue"), (List{"a", "x", "y"}));
}

TEST(TutorialState, AVeteranSkipsTheBeginnerMaterialAndCatchesUpOnOpenFeatures) {
    const tutorial_catalog::Catalog catalog = state_catalog();
    // Hints off makes this player a veteran. Stage 12 is past the two stage 10 triggers and short
    // of the stage 90 one.
    Dict veteran = player(false, 12, 20);
    veteran["settings"].get_object()["hints_seen"] = List{2};
    const Dict &r = ts::classified_record(veteran, catalog, nullptr);
    // Each value is the version closed, hence 3 for tip. follow is closed along with the intro it
    // comes after, and basics as beginner material although level 20 is short of its 50. forge_imp
    // shares forge_opt's reached trigger but goes to catchup, and far appears in neither.
    const Dict expected_done = {{"intro", 1},    {"follow", 1},    {"basics", 1},
                                {"page_tip", 1}, {"forge_opt", 1}, {"tip", 3}};
    EXPECT_EQ(json::rec(r, "done"), expected_done);
    EXPECT_EQ(ids(r, "catchup"), (List{"forge_imp"}));
    EXPECT_EQ(json::whole(r, "v"), ts::RECORD_VERSION);
    // The seen gates were brought up to date on the way.
    EXPECT_TRUE(json::rec(veteran, "settings").contains(content_unlocks::SEEN_KEY));

    // Short of stage 10 the feature tutorials wait for their triggers like anyone's.
    Dict early = player(false, 8, 20);
    const Dict &e = ts::classified_record(early, catalog, nullptr);
    EXPECT_FALSE(json::rec(e, "done").contains("forge_opt"));
    EXPECT_TRUE(ids(e, "catchup").empty());

    // A new player only has the page hints already shown closed.
    Dict beginner = player(true, 0, 1);
    beginner["settings"].get_object()["hints_seen"] = List{2};
    const Dict &b = ts::classified_record(beginner, catalog, nullptr);
    EXPECT_EQ(json::text(b, "mode"), "new");
    EXPECT_EQ(json::rec(b, "done"), (Dict{{"page_tip", 1}}));

    // A record that exists is not classified again.
    Dict again = player(false, 12, 20);
    // This makes the record first. The same stage and level gave six done marks above, and here
    // they give none.
    ts::record(again);
    EXPECT_TRUE(json::rec(ts::classified_record(again, catalog, nullptr), "done").empty());
}

TEST(TutorialState, AnOlderRecordLosesItsOpenTipsAndBecomesCurrent) {
    const tutorial_catalog::Catalog catalog = state_catalog();
    Dict state = player(false, 12, 20);
    state["settings"].get_object()["tutorial"] =
        state_json(R"({"mode": "veteran", "done": {}, "skipped": {}, "queue": ["tip", "far"]})");
    const Dict &r = ts::classified_record(state, catalog, nullptr);
    // Only the contextual tip is closed and taken off the queue. intro and the rest stay unmarked,
    // so an upgrade is not a full classification.
    EXPECT_EQ(json::rec(r, "done"), (Dict{{"tip", 3}}));
    EXPECT_EQ(ids(r, "queue"), (List{"far"}));
    EXPECT_EQ(json::whole(r, "v"), 2);

    // A new player's tips stay open; the record still reaches the current version.
    Dict fresh = player(true, 0, 1);
    fresh["settings"].get_object()["tutorial"] = state_json(R"({"v": 1, "mode": "new", "queue": ["tip"]})");
    const Dict &n = ts::classified_record(fresh, catalog, nullptr);
    EXPECT_TRUE(json::rec(n, "done").empty());
    EXPECT_EQ(ids(n, "queue"), (List{"tip"}));
    EXPECT_EQ(json::whole(n, "v"), 2);
}

TEST(TutorialState, TheRecordIsSavedWithTheGameAndAnyShapeOfItLoads) {
    test_support::GameFixture f;
    auto game = f.make(std::make_shared<ContentDB>(f.pack));
    ASSERT_TRUE(json::flag(game->new_game("female", "class_muhurcu"), "ok"));
    // The reference points into the running game's state, so the mark below is part of what
    // save_game writes.
    Dict &r = ts::record(game->state());
    ts::mark_done(r, "first_battle", 1);
    ASSERT_TRUE(json::flag(game->save_game(), "ok"));
    const Value file = state_json(f.faulty.read_text(game->save_path()).value_or(""));
    // The payload is stored as text that is itself JSON, so the file is parsed twice.
    const Value payload = state_json(json::text(file.get_object(), "payload"));
    const Dict &saved = json::rec(json::rec(payload.get_object(), "settings"), "tutorial");
    EXPECT_EQ(json::rec(saved, "done"), (Dict{{"first_battle", 1}}));
    EXPECT_EQ(json::text(saved, "mode"), "new");

    // Whatever shape the record takes in the file, the save loads and the record is repaired on read.
    game->state()["settings"].get_object()["tutorial"] =
        state_json(R"({"mode": 7, "done": [1], "queue": {}})");
    ASSERT_TRUE(json::flag(game->save_game(), "ok"));
    auto later = f.make(std::make_shared<ContentDB>(f.pack));
    ASSERT_TRUE(json::flag(later->load_game(false), "ok"));
    // Mode 7 is no known mode and falls back to veteran, though this hero's record said new before
    // it was overwritten.
    EXPECT_EQ(json::text(ts::record(later->state()), "mode"), "veteran");
}
