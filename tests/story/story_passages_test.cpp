// The story scenes' passages: each scene's title, time and lines as the document gives them, and a
// wrong value, or a key that names no scene, an error naming it that leaves no passage at all.

#include "story/story_passages.h"

#include "support/content_fixture.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Serves both as the key the document is stored under and as the prefix of every expected error,
// so a moved path changes both together.
const std::string PASSAGES(story_passages::PATH);

// Writes `doc` as the root's only document and reads it back through the pack. The root and its
// folder go when this returns, so the result and the errors must stand without them. A null `doc`
// writes no file.
story_passages::Passages passages_of(const Value &doc, std::vector<std::string> &errors) {
    fixture::Root root;
    root.files[PASSAGES] = doc;
    root.write();
    return story_passages::read(root.pack(), errors);
}

// The valid passage that the wrong cases are edited from. The percent signs in the second line
// show that text comes through as written and is not taken for a format string.
Dict intro_passage() {
    return Dict{{"title", "The Bell"},
                {"duration_seconds", 6},
                {"lines", List{Dict{{"speaker", "Warden"}, {"text", "You are awake."}},
                               Dict{{"speaker", "Hero"}, {"text", "100% awake, %s."}}}}};
}

TEST(StoryPassages, APassageHoldsItsTitleTimeAndLines) {
    std::vector<std::string> errors;
    const story_passages::Passages p = passages_of(Dict{{"scene_intro", intro_passage()}}, errors);
    EXPECT_TRUE(errors.empty());
    const story_passages::Passage *intro = p.find("scene_intro");
    // An assert, since the lines below dereference the pointer.
    ASSERT_TRUE(intro);
    EXPECT_EQ(intro->title, "The Bell");
    EXPECT_EQ(intro->duration_seconds, 6.0);
    ASSERT_EQ(intro->lines.size(), 2u);
    EXPECT_EQ(intro->lines[1].speaker, "Hero");
    EXPECT_EQ(intro->lines[1].text, "100% awake, %s.");
    EXPECT_FALSE(p.find("scene_crypt_pre"));
    // `Root::write` skips a null document, so this reads a root without the file: no passages, and
    // no error either.
    EXPECT_TRUE(passages_of(nullptr, errors).scenes.empty());
    EXPECT_TRUE(errors.empty());
}

TEST(StoryPassages, AWrongValueIsAnErrorAndLeavesNoPassages) {
    // Edits `scene_intro` alone and leaves a valid `scene_crypt_pre` beside it, so an empty result
    // shows that one wrong value drops the good passage too.
    auto with = [](std::function<void(Dict &)> edit) {
        Dict d = intro_passage();
        edit(d);
        return Value(Dict{{"scene_intro", d}, {"scene_crypt_pre", intro_passage()}});
    };
    struct Case {
        const char *what;
        Value doc;
        std::string error;
    };
    const Case cases[] = {
        {"a key that is no scene", Dict{{"../save", intro_passage()}},
         PASSAGES + ": ../save: not a story scene"},
        {"a passage no record", Dict{{"scene_intro", "The Bell"}}, PASSAGES + ": scene_intro: not a record"},
        {"no title", with([](Dict &d) { d.erase("title"); }), PASSAGES + ": scene_intro.title: missing"},
        {"an empty title", with([](Dict &d) { d["title"] = ""; }),
         PASSAGES + ": scene_intro.title: not a non-empty text"},
        {"a time as text", with([](Dict &d) { d["duration_seconds"] = "6"; }),
         PASSAGES + ": scene_intro.duration_seconds: not a number from 1 to 60"},
        {"a time too long", with([](Dict &d) { d["duration_seconds"] = 600; }),
         PASSAGES + ": scene_intro.duration_seconds: not a number from 1 to 60"},
        {"no lines", with([](Dict &d) { d["lines"] = List{}; }),
         PASSAGES + ": scene_intro.lines: not from 1 to 8 lines"},
        {"a line no record", with([](Dict &d) { d["lines"] = List{"Hello"}; }),
         PASSAGES + ": scene_intro.lines[0]: not a record"},
        {"a line without text", with([](Dict &d) {
             d["lines"] = List{Dict{{"speaker", "Hero"}}};
         }),
         PASSAGES + ": scene_intro.lines[0].text: missing"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> errors;
        EXPECT_TRUE(passages_of(c.doc, errors).scenes.empty());
        // Compares the whole list, so a second error for the same fault, or a leftover from an
        // earlier case, would fail as well.
        EXPECT_EQ(errors, std::vector<std::string>{c.error});
    }
}

} // namespace
