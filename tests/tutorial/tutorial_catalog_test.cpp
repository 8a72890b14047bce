/*
 * Runs small inline JSON catalogues through the tutorial reader and checks the typed entries, the
 * problems the catalogue finds in itself, and the error lines that name file, row and field. Text
 * passes through catalog_doc into catalog_of, which calls tutorial_catalog::read; help pages and
 * gates are checked in a second step, tutorial_catalog::resolve, which needs a content database.
 * Messages are compared as whole strings and often as whole lists, so their wording and order are
 * held fixed here too.
 */
#include "tutorial/tutorial_catalog.h"

#include "base/files.h"
#include "game/content_db.h"
#include "support/test_paths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using tutorial_catalog::Catalog;

// EXPECT is used because gtest's ASSERT macros cannot return from a function with a result. Text
// that is not a JSON object therefore marks the test failed and still yields an empty record for
// the reader.
Dict catalog_doc(std::string_view text) {
    json::Parsed parsed = json::parse_object(text);
    EXPECT_TRUE(parsed.ok()) << parsed.error;
    return parsed.value.is_object() ? parsed.value.get_object() : Dict{};
}

// Without `errors`, the messages land in a local list and vanish on return. A case that omits it
// makes no claim about them: the minimal entry below has no system, which the self-check does
// report.
Catalog catalog_of(std::string_view text, std::vector<std::string> *errors = nullptr) {
    std::vector<std::string> scratch;
    return tutorial_catalog::read(catalog_doc(text), errors ? *errors : scratch);
}

} // namespace

TEST(TutorialCatalog, AMinimalEntryGetsTheDefaults) {
    const Catalog c = catalog_of(R"({"tutorials": [{"id": "a", "title": "A", "steps": [{"text": "Hi"}]}]})");
    ASSERT_EQ(c.all().size(), 1u);
    const tutorial_catalog::Tutorial &t = c.all()[0];
    EXPECT_EQ(t.version, 1);
    EXPECT_EQ(t.priority, "optional");
    EXPECT_EQ(t.order, 1);
    EXPECT_EQ(t.system, "");
    EXPECT_EQ(t.trigger.type, "manual");
    EXPECT_EQ(t.modes, std::vector<std::string>{"field"});
    EXPECT_FALSE(t.beginner || t.contextual || t.hidden || t.in_window || t.on_map);
    const tutorial_catalog::Step &s = t.steps[0];
    EXPECT_EQ(s.kind, "info");
    // An unset id stays absent instead of becoming empty text. The self-check prints such a step
    // as "null", as in "k.null: tap without target".
    EXPECT_FALSE(s.id);
    EXPECT_FALSE(s.title);
    EXPECT_TRUE(s.focus);
    EXPECT_TRUE(s.target.is_null());
    // A step that gives no `done` receives a condition all the same, one that holds after a tap.
    EXPECT_EQ(s.done, (Value(Dict{{"tap", true}})));
    EXPECT_EQ(s.fallback, tutorial_catalog::DEFAULT_FALLBACK);
    EXPECT_FALSE(s.fallback_wait);
}

TEST(TutorialCatalog, OrderCountsOnlyTheRecordEntriesWhateverTheFileSays) {
    std::vector<std::string> errors;
    // The file's 9 and 1 are ignored: "a" gets order 1 and "b" gets 2. The bare 5 uses up no order
    // number but keeps its row, so its error says tutorials[1].
    const Catalog c =
        catalog_of(R"({"tutorials": [{"id": "a", "order": 9}, 5, {"id": "b", "order": 1}]})", &errors);
    ASSERT_EQ(c.all().size(), 2u);
    EXPECT_EQ(c.all()[0].order, 1);
    EXPECT_EQ(c.all()[1].order, 2);
    // Addresses are compared, so the index must point into all() and not at a copy of the entry.
    EXPECT_EQ(c.get_def("b"), &c.all()[1]);
    // The number between them is no tutorial, and the file hears of it.
    EXPECT_TRUE(std::count(errors.begin(), errors.end(),
                           "data/tutorial/tutorials_v1.json: tutorials[1]: not a record"));
}

TEST(TutorialCatalog, AWrongTriggerOrStepsFallBackAndAreReported) {
    std::vector<std::string> errors;
    // Both fields have the wrong JSON type, a text for the trigger and a record for the steps. The
    // entry survives with defaults instead of being dropped.
    const Catalog c = catalog_of(
        R"({"tutorials": [{"id": "a", "title": "A", "trigger": "stage", "steps": {"text": "x"}}]})", &errors);
    EXPECT_EQ(c.all()[0].trigger.type, "manual");
    EXPECT_TRUE(c.all()[0].steps.empty());
    // Matches the row and field and leaves the wording after them free. The closing ": " keeps
    // "trigger" from matching a line about a field below it, such as "trigger.gate".
    const auto names = [&](std::string_view field) {
        return std::any_of(errors.begin(), errors.end(), [&](const std::string &e) {
            return e.starts_with("data/tutorial/tutorials_v1.json: tutorials[0]." + std::string(field) +
                                 ": ");
        });
    };
    EXPECT_TRUE(names("trigger"));
    EXPECT_TRUE(names("steps"));
}

TEST(TutorialCatalog, ALaterDuplicateWinsTheIndexAndIsReportedOnce) {
    const Catalog c = catalog_of(R"({"systems": [{"id": "s", "title": "S"}], "tutorials": [
        {"id": "a", "title": "First", "system": "s", "steps": [{"text": "x"}]},
        {"id": "a", "title": "Second", "system": "s", "steps": [{"text": "y"}]}]})");
    // Both entries stay in the list; it is the lookup by id that prefers the later one.
    EXPECT_EQ(c.all().size(), 2u);
    ASSERT_TRUE(c.get_def("a"));
    EXPECT_EQ(c.get_def("a")->title, "Second");
    EXPECT_EQ(c.get_def("missing"), nullptr);
    // The whole list is compared, so both entries need a known system and a step with text, or
    // further problems would join this one.
    EXPECT_EQ(c.problems(), std::vector<std::string>{"duplicate id a"});
}

TEST(TutorialCatalog, StepCountAddsEveryTutorial) {
    const Catalog c = catalog_of(R"({"tutorials": [
        {"id": "a", "steps": [{"text": "1"}, {"text": "2"}, {"text": "3"}]},
        {"id": "b", "steps": [{"text": "1"}, {"text": "2"}]}]})");
    EXPECT_EQ(c.step_count(), 5);
}

// The rows build on each other: the entry without an id gets that single finding, although it
// names no system either. In "k", the step "later" may rewind to "one" because that step comes
// before it, while "act" pointing at itself and "fwd" at an unknown id are refused.
TEST(TutorialCatalog, TheSelfCheckNamesEveryFaultInOrder) {
    std::vector<std::string> errors;
    const Catalog c = catalog_of(R"({"systems": [{"id": "s", "title": "S"}], "tutorials": [
        {"title": "No id", "steps": [{"text": "x"}]},
        {"id": "p", "title": "P", "priority": "urgent", "trigger": {"type": "someday"}, "system": "nope", "steps": []},
        {"id": "k", "title": "K", "system": "s", "requires": ["ghost"], "trigger": {"type": "after", "id": "ghost2"},
         "steps": [
            {"id": "one", "kind": "popup", "text": ""},
            {"kind": "tap", "text": "Tap"},
            {"id": "act", "kind": "action", "text": "Do", "rewind": "act"},
            {"id": "later", "text": "Back", "rewind": "one"},
            {"id": "fwd", "text": "Ahead", "rewind": "never"}]},
        {"id": "q", "title": "Q", "steps": [{"text": "x"}]}]})",
                                 &errors);
    // Findings follow the rows, and within "k" the steps come before `requires` and the trigger.
    // An "action" step needs a target just as a "tap" step does. The last line ends in a space
    // because "q" has an empty system name.
    const std::vector<std::string> expected = {
        "tutorial without id",
        "p: bad priority",
        "p: bad trigger",
        "p: unknown system nope",
        "p: no steps",
        "k.one: bad kind",
        "k.one: no text",
        "k.null: tap without target",
        "k.act: tap without target",
        "k.act: rewind to unknown/later step",
        "k.fwd: rewind to unknown/later step",
        "k: requires unknown ghost",
        "k: after unknown",
        "q: unknown system ",
    };
    EXPECT_EQ(c.problems(), expected);
    // Each is a content error of the file, at its row and field.
    for (const char *line :
         {"data/tutorial/tutorials_v1.json: tutorials[1].priority: p: bad priority",
          "data/tutorial/tutorials_v1.json: tutorials[2].steps[2].rewind: k.act: rewind to "
          "unknown/later step",
          "data/tutorial/tutorials_v1.json: tutorials[2].requires[0]: k: requires unknown ghost"})
        EXPECT_TRUE(std::count(errors.begin(), errors.end(), line)) << line;
}

TEST(TutorialCatalog, TheShippedCatalogueLoadsWithoutProblems) {
    PackFileSystem shipped(DRAVIK_PACK_DIR);
    const ContentDB db(shipped);
    const Catalog &c = tutorial_catalog::of(db);
    // An empty catalogue would have no problems either, so this keeps the next check from passing
    // on nothing.
    EXPECT_FALSE(c.all().empty());
    // front() is evaluated only when the check fails, and then the list has an entry.
    EXPECT_TRUE(c.problems().empty()) << c.problems().front();
}

TEST(TutorialCatalog, HelpPagesAndGatesItNamesMustExist) {
    PackFileSystem shipped(DRAVIK_PACK_DIR);
    const ContentDB db(shipped);
    // The reader's own findings, such as the missing systems, are dropped here, which leaves
    // `errors` below to the messages of resolve. The misspelled "sprits" is input and must stay
    // so.
    const Catalog c = catalog_of(R"({"tutorials": [
        {"id": "ok", "help": "soul_forge", "trigger": {"type": "gate", "gate": "spirits"},
         "steps": [{"text": "x", "done": {"gate": "spirits"}}]},
        {"id": "bad", "help": "nope", "trigger": {"type": "gate", "gate": "sprits"},
         "steps": [{"text": "x"}, {"text": "y", "where": {"any": [{"gate": "spirits"}, {"gate": "ghost"}]}}]}]})");
    std::vector<std::string> errors;
    tutorial_catalog::resolve(db, &c, errors);
    // Entry "ok" adds no line. In "bad", the unknown gate is the second choice inside an `any`, so
    // the search must enter nested conditions and go on past the valid "spirits".
    const std::vector<std::string> expected = {
        "data/tutorial/tutorials_v1.json: tutorials[1].help: no help page nope",
        "data/tutorial/tutorials_v1.json: tutorials[1].trigger.gate: no gate sprits",
        "data/tutorial/tutorials_v1.json: tutorials[1].steps[1]: no gate ghost",
    };
    EXPECT_EQ(errors, expected);
}

TEST(TutorialCatalog, ConditionsAndModesNoFightCouldMeetAreReported) {
    std::vector<std::string> errors;
    catalog_of(R"({"tutorials": [{"id": "a", "title": "A", "modes": ["field", "nowhere"], "steps": [
        {"text": "x", "done": {"chnages": "gold"}},
        {"text": "y", "where": {"any": [{"mode": ["dungeon", "feild"]}, {"page": 1}]}},
        {"text": "z", "skip_if": {"all": [{"mode": "arena"}, {"tap": true}]}}]}]})",
               &errors);
    // Step conditions are reported before `modes`, although the text lists `modes` first. The
    // third step adds nothing, since "arena" is a fight mode and `tap` a known key.
    const std::vector<std::string> expected = {
        "data/tutorial/tutorials_v1.json: tutorials[0].steps[0].done: unknown condition key chnages",
        "data/tutorial/tutorials_v1.json: tutorials[0].steps[1].where: not a fight mode \"feild\"",
        "data/tutorial/tutorials_v1.json: tutorials[0].modes: not a fight mode nowhere",
        // The self-check's own finding comes after what the reading found.
        "data/tutorial/tutorials_v1.json: tutorials[0].system: a: unknown system ",
    };
    EXPECT_EQ(errors, expected);
}
