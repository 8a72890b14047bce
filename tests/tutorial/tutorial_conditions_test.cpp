/*
 * Checks the tutorial condition functions against tables of JSON snippets: reading a path in the
 * player state, turning a value into a number, deciding conditions, comparing with a baseline and
 * firing triggers. A Context joins what a decision draws on: screen, state, baseline, tap flag,
 * gates and the keys already warned about. FakeScreen plays the screen, while conditions_state and
 * conditions_gates supply shared numbers. Many table rows sit exactly at or one past those
 * numbers, so changing one shifts expected results in several tests.
 */
#include "tutorial/tutorial_conditions.h"

#include "base/log.h"
#include "growth/content_unlocks.h"

#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>
#include <vector>

namespace {

namespace tc = tutorial_conditions;

// Accepts any JSON value, not just records, because the tables also hold bare numbers, texts,
// lists and true. A parse error marks the test failed but does not stop it.
Value conditions_json(std::string_view text) {
    json::Parsed parsed = json::parse(text);
    EXPECT_TRUE(parsed.ok()) << text << ": " << parsed.error;
    return parsed.value;
}

// The screen a condition sees: a page, maybe one window, and widgets by exact name, some covered.
struct FakeScreen : tc::HostView {
    int64_t page = 2;
    std::string title; // "" while no window is open
    std::string mode = "field";
    // The flag beside each name says whether the widget is covered.
    std::vector<std::pair<std::string, bool>> widgets = {{"Visible", false}, {"Covered", true}};

    int64_t page_index() const override { return page; }
    // Derived from the title so that the two answers cannot disagree; an open window without a
    // title cannot be played with this screen.
    bool window_open() const override { return !title.empty(); }
    std::string window_title() const override { return title; }
    std::string combat_mode() const override { return mode; }
    // One match among `names` is enough, and the middle argument is ignored. With `uncovered` set,
    // a covered widget does not count: "Covered" is found when it is false and missed when it is
    // true.
    bool finds(const std::vector<std::string> &names, std::string_view, bool uncovered) const override {
        for (const std::string &n : names)
            for (const auto &[name, covered] : widgets)
                if (name == n && !(uncovered && covered))
                    return true;
        return false;
    }
};

Dict conditions_state() {
    return conditions_json(R"({"level": 4, "highest_stage": 12, "wallets": {"diamond": 30},
        "inventory": [{"id": "a"}, {"id": "b"}], "empty": [], "settings": {}})")
        .get_object();
}

// The limits 10 and 20 lie on either side of the state's highest_stage of 12, so the tables expect
// soul_forge open and spirits shut. The fields are filled by position, so the place of the number
// matters.
content_unlocks::Gates conditions_gates() {
    content_unlocks::Gates g;
    g.gates.push_back({"soul_forge", std::nullopt, std::nullopt, 10, std::nullopt, std::nullopt});
    g.gates.push_back({"spirits", std::nullopt, std::nullopt, 20, std::nullopt, std::nullopt});
    return g;
}

} // namespace

TEST(TutorialConditions, ReadWalksKeysAndListIndicesAndGivesNoneOtherwise) {
    const Dict state = conditions_state();
    // A negative index counts from the end: with two entries, -1 is "b", -2 is "a" and -3 is out
    // of range. A path that goes on below a plain number finds nothing, and neither does an empty
    // path.
    const struct {
        const char *path;
        const char *expected; // the text form, or null for none
    } rows[] = {
        {"wallets.diamond", "30"},
        {"inventory.0.id", "\"a\""},
        {"inventory.-1.id", "\"b\""},
        {"inventory.-2.id", "\"a\""},
        {"inventory.2", nullptr},
        {"inventory.-3", nullptr},
        {"inventory.x", nullptr},
        {"empty.0", nullptr},
        {"missing", nullptr},
        {"wallets.diamond.more", nullptr},
        {"", nullptr},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.path);
        const Value *at = tc::read(state, row.path);
        if (!row.expected) {
            EXPECT_EQ(at, nullptr);
            // A missing value measures 0, so a caller may pass on the result of read without
            // testing it for null first.
            EXPECT_EQ(tc::metric(at), 0);
        } else {
            // The assertion ends the test before text_form could be handed a null pointer. Texts
            // are expected with their quotes, which tells "30" the text from 30 the number.
            ASSERT_NE(at, nullptr);
            EXPECT_EQ(tc::text_form(at), row.expected);
        }
    }
}

TEST(TutorialConditions, MetricCountsEachKindOfValue) {
    // The record rows fix the least obvious rule. {"a": 2, "b": {"c": 3}, "d": "t"} gives 2 + 3 =
    // 5 with nothing for the text, but a record holding no number, {"a": "t", "b": true}, gives 2,
    // as many as its entries. A list inside a record adds its length: 2 + 1 = 3.
    const struct {
        const char *value;
        double expected;
    } rows[] = {
        {"2.5", 2.5},
        {"true", 1},
        {"false", 0},
        {"[1, 2, 3]", 3},
        {"\"\"", 0},
        {"\"x\"", 1},
        {"null", 0},
        {R"({"a": 2, "b": {"c": 3}, "d": "t"})", 5},
        {R"({"a": "t", "b": true})", 2},
        {R"({"a": [1, 2], "b": 1})", 3},
        {"{}", 0},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.value);
        const Value v = conditions_json(row.value);
        EXPECT_EQ(tc::metric(&v), row.expected);
    }
}

TEST(TutorialConditions, EachConditionKeyHoldsWhereItShould) {
    const Dict state = conditions_state();
    const content_unlocks::Gates gates = conditions_gates();
    // Several keys in one condition must all hold. A `page` fails under an open window unless
    // `over_window` is set, and `no_window` false demands a window. `has` needs more than
    // presence, as the empty list fails it. An empty `any` and an empty record fail, while an
    // empty `all` holds.
    const struct {
        const char *condition;
        const char *window; // the open window's title, "" for none
        bool tapped;
        bool expected;
    } rows[] = {
        {R"({"page": 2})", "", false, true},
        {R"({"page": 2})", "MAIL", false, false},
        {R"({"page": 2, "over_window": true})", "MAIL", false, true},
        {R"({"page": 3})", "", false, false},
        {R"({"over_window": true})", "", false, true},
        {R"({"window": ["SHOP", "MAIL"]})", "MAIL", false, true},
        {R"({"window": "MAIL"})", "", false, false},
        {R"({"no_window": true})", "", false, true},
        {R"({"no_window": true})", "MAIL", false, false},
        {R"({"no_window": false})", "", false, false},
        {R"({"no_window": false})", "MAIL", false, true},
        {R"({"node": "Covered"})", "", false, true},
        {R"({"node": ["Missing", "Visible"]})", "", false, true},
        {R"({"node": "Missing"})", "", false, false},
        {R"({"no_node": "Missing"})", "", false, true},
        {R"({"no_node": "Visible"})", "", false, false},
        {R"({"min": {"path": "wallets.diamond", "value": 30}})", "", false, true},
        {R"({"min": {"path": "wallets.diamond", "value": 31}})", "", false, false},
        {R"({"has": "wallets.diamond"})", "", false, true},
        {R"({"has": "wallets.ruby"})", "", false, false},
        {R"({"has": "empty"})", "", false, false},
        {R"({"gate": "soul_forge"})", "", false, true},
        {R"({"gate": "spirits"})", "", false, false},
        {R"({"mode": "field"})", "", false, true},
        {R"({"mode": ["dungeon", "trial"]})", "", false, false},
        {R"({"tap": true})", "", false, false},
        {R"({"tap": true})", "", true, true},
        {R"({"tap": false})", "", false, true},
        {R"({"any": []})", "", false, false},
        {R"({"all": []})", "", false, true},
        {R"({"any": [{"page": 9}, {"has": "wallets.diamond"}]})", "", false, true},
        {R"({"all": [{"page": 9}, {"has": "wallets.diamond"}]})", "", false, false},
        {R"({"page": 2, "has": "wallets.ruby"})", "", false, false},
        {"{}", "", false, false},
        {"true", "", false, true},
        {"0", "", false, false},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(std::string(row.condition) + " window " + row.window);
        FakeScreen screen;
        screen.title = row.window;
        const Value condition = conditions_json(row.condition);
        // The baseline is null because no row uses `grows` or `changes`; those keys have a test of
        // their own.
        const tc::Context ctx{&screen, state, nullptr, row.tapped, &gates};
        EXPECT_EQ(tc::holds(condition, ctx), row.expected);
    }
    const tc::Context none{nullptr, state};
    // A null condition does not hold.
    EXPECT_FALSE(tc::holds(nullptr, none));
    // Without a screen there is no window and the fight counts as a field fight.
    EXPECT_TRUE(tc::holds(conditions_json(R"({"mode": "field", "no_window": true})"), none));
}

TEST(TutorialConditions, AnUnknownKeyFailsAndIsWarnedAboutOnce) {
    // The sink has to exist before the first call to holds, or the warning would not be captured.
    log_line::TestSink sink;
    const Dict state = conditions_state();
    FakeScreen screen;
    // The caller owns this memory of reported keys, and it outlives a single call to holds. That
    // is how the second evaluation below stays silent.
    std::set<std::string> warned;
    const tc::Context ctx{&screen, state, nullptr, false, nullptr, &warned};
    // The page part is met by the fake screen, so the unknown key alone makes the result false.
    const Value condition = conditions_json(R"({"page": 2, "colour": "red"})");
    EXPECT_FALSE(tc::holds(condition, ctx));
    EXPECT_FALSE(tc::holds(condition, ctx));
    const std::vector<std::string> lines = sink.lines();
    // Counts the matching lines instead of comparing the whole log, so unrelated output cannot
    // fail the test.
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string &l) {
                                return l.find("tutorial: unknown condition key colour") != std::string::npos;
                            }),
              1);
}

TEST(TutorialConditions, GrowsAndChangesCompareWithTheBaseline) {
    Dict state =
        conditions_json(R"({"count": 2, "inventory": [1], "record": {"a": 1, "b": {"c": 2, "d": 3}}})")
            .get_object();
    // `changes` sits in a list inside `all`, so the baseline must also collect paths from nested
    // conditions. Its two entries are keyed by kind and path, like "grows:count".
    const Value condition = conditions_json(R"({"grows": "count", "all": [{"changes": ["record"]}]})");
    const Dict base = tc::baseline(condition, state);
    EXPECT_EQ(base.size(), 2u);
    EXPECT_EQ(json::number_of(base.at("grows:count")), 2.0);
    // The edits to `state` further down are expected to show through this context, so one that
    // kept a copy of the state would fail here.
    const tc::Context ctx{nullptr, state, &base};
    // Written as a plain text where the baseline's condition used a list. Both forms must lead to
    // the same stored entry.
    const Value changes = conditions_json(R"({"changes": "record"})");
    const Value grows_count = conditions_json(R"({"grows": "count"})");

    // Nothing has moved yet: count is 2 in the state and 2 in the baseline, and growth needs a
    // larger value.
    EXPECT_FALSE(tc::holds(grows_count, ctx));
    EXPECT_FALSE(tc::holds(changes, ctx));
    // The same values in another key order are no change.
    state["record"] = conditions_json(R"({"b": {"d": 3, "c": 2}, "a": 1.0})");
    EXPECT_FALSE(tc::holds(changes, ctx));
    // One number deep inside the record goes from 2 to 5, so the comparison has to reach nested
    // values.
    state["record"].get_object()["b"].get_object()["c"] = 5;
    EXPECT_TRUE(tc::holds(changes, ctx));
    state["count"] = 3;
    EXPECT_TRUE(tc::holds(grows_count, ctx));
    EXPECT_TRUE(tc::holds(condition, ctx));

    // A list grows with its entries; a path the baseline never saw fails however it moves.
    const Value grows_list = conditions_json(R"({"grows": "inventory"})");
    // A fresh baseline, taken after the edits above and holding just the inventory path. The list
    // starts with one entry, and the second one added below makes it grow.
    const Dict list_base = tc::baseline(grows_list, state);
    const tc::Context list_ctx{nullptr, state, &list_base};
    EXPECT_FALSE(tc::holds(grows_list, list_ctx));
    state["inventory"].get_array().emplace_back(2);
    EXPECT_TRUE(tc::holds(grows_list, list_ctx));
    EXPECT_FALSE(tc::holds(grows_count, list_ctx));
}

TEST(TutorialConditions, EachTriggerTypeFiresWhereItShould) {
    const Dict state = conditions_state();
    const content_unlocks::Gates gates = conditions_gates();
    // Limits are inclusive: stage 12 and level 4 fire, 13 and 5 do not. `max_stage` works the
    // other way, so 11 fails once the best stage is 12. Unlike the `node` condition, the node
    // trigger ignores a covered widget. "after" accepts a tutorial that was finished or skipped,
    // and its `stage` is a further limit to meet.
    const struct {
        const char *trigger;
        const char *window;
        bool veteran;
        bool expected;
    } rows[] = {
        {R"({"type": "new_player"})", "", false, true},
        {R"({"type": "new_player"})", "", true, false},
        {R"({"type": "gate", "gate": "soul_forge"})", "", false, true},
        {R"({"type": "gate", "gate": "spirits"})", "", false, false},
        {R"({"type": "stage", "value": 12})", "", false, true},
        {R"({"type": "stage", "value": 13})", "", false, false},
        {R"({"type": "level", "value": 4})", "", false, true},
        {R"({"type": "level", "value": 5})", "", false, false},
        {R"({"type": "state", "path": "wallets.diamond", "min": 30})", "", false, true},
        {R"({"type": "state", "path": "wallets.diamond", "min": 31})", "", false, false},
        {R"({"type": "state", "path": "wallets.diamond", "max_stage": 11})", "", false, false},
        {R"({"type": "state", "path": "wallets.diamond", "max_stage": 12})", "", false, true},
        {R"({"type": "state", "path": "wallets.ruby"})", "", false, false},
        {R"({"type": "page", "page": 2})", "", false, true},
        {R"({"type": "page", "page": 2})", "MAIL", false, false},
        {R"({"type": "page", "page": 3})", "", false, false},
        {R"({"type": "window", "title": "MAIL"})", "MAIL", false, true},
        {R"({"type": "window", "title": "MAIL"})", "", false, false},
        {R"({"type": "node", "node": ["Missing", "Visible"]})", "", false, true},
        {R"({"type": "node", "node": "Covered"})", "", false, false},
        {R"({"type": "after", "id": "first"})", "", false, true},
        {R"({"type": "after", "id": "later"})", "", false, true},
        {R"({"type": "after", "id": "first", "stage": 13})", "", false, false},
        {R"({"type": "after", "id": "ghost"})", "", false, false},
        {R"({"type": "manual"})", "", false, false},
        {R"({"type": "someday"})", "", false, false},
        {R"({})", "", false, false},
    };
    const Dict new_record =
        conditions_json(R"({"mode": "new", "done": {"first": 1}, "skipped": {"later": 2}})").get_object();
    // A copy that differs in `mode` alone, so the two new_player rows can differ for no other
    // reason.
    Dict veteran_record = new_record;
    veteran_record["mode"] = "veteran";
    for (const auto &row : rows) {
        SCOPED_TRACE(std::string(row.trigger) + " window " + row.window);
        FakeScreen screen;
        screen.title = row.window;
        // The catalogue's own reader builds the trigger, so the field names in the JSON are tested
        // along with the firing. An unknown type such as "someday" must come through it and still
        // not fire.
        const tutorial_catalog::Trigger trigger =
            tutorial_catalog::read_trigger(conditions_json(row.trigger));
        EXPECT_EQ(tc::triggered(trigger, &screen, state, row.veteran ? veteran_record : new_record, &gates),
                  row.expected);
    }
}
