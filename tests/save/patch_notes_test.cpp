// The patch notes document read into its typed notes (bad rows named by file and row, icons kept
// inside the packaged root), which notes a player is shown for the server's features, and when a
// version's notes are due: never for a new player's path or a player without a cleared stage, once
// per version otherwise.

#include "save/patch_notes.h"

#include "support/content_fixture.h"

#include <gtest/gtest.h>

namespace {

using patch_notes::Note;

// Builds one note row as the document holds it. Without a flag the key is left out altogether,
// which is how a note meant for all players is written; the icon is a path inside the packaged
// root, so the loader has nothing to object to.
Dict note(const char *title, const char *flag = nullptr) {
    Dict d{{"icon", "assets/presentation/ui/icons_px/glyph_map.png"}, {"title", title}, {"text", "Words."}};
    if (flag)
        d["flag"] = flag;
    return d;
}

// Takes the document through the real loader: it is placed at PATH in a content root, written out,
// and read from the pack. Problems found on the way are left in errors for the caller to judge.
patch_notes::Notes load(const Value &doc, std::vector<std::string> &errors) {
    fixture::Root root;
    root.files[std::string(patch_notes::PATH)] = doc;
    root.write();
    auto loaded = patch_notes::load(root.pack(), errors);
    // The notes are returned as a copy, since loaded owns the originals and ends with this
    // function.
    return *static_cast<const patch_notes::Notes *>(loaded.get());
}

TEST(PatchNotes, TheDocumentKeepsEachVersionsNotesInFileOrder) {
    std::vector<std::string> errors;
    const patch_notes::Notes all =
        load(Dict{{"versions", Dict{{"1.2", List{note("A"), note("B", "guild")}}, {"1.3", List{note("C")}}}}},
             errors);
    // The streamed text is evaluated only when the expectation fails, so front() is reached only
    // with an entry in errors.
    EXPECT_TRUE(errors.empty()) << errors.front();
    const std::vector<Note> &v12 = patch_notes::notes(all, "1.2");
    ASSERT_EQ(v12.size(), 2u);
    EXPECT_EQ(v12[0].title, "A");
    EXPECT_EQ(v12[1].flag, "guild");
    EXPECT_EQ(patch_notes::notes(all, "1.3").size(), 1u);
    // A version the document does not list gives an empty result instead of an error, which is why
    // due() can be asked about "2.0" further down.
    EXPECT_TRUE(patch_notes::notes(all, "9.9").empty());
}

TEST(PatchNotes, ABrokenDocumentIsAContentErrorNamingItsRow) {
    const std::string path(patch_notes::PATH);
    // Each error is the file, then the path to the broken place, then the reason. Rows count from
    // 0, and the version key keeps its own dot: the first note of "1.2" without a title is
    // reported as versions.1.2[0].title.
    struct Case {
        const char *name;
        Value doc;
        std::string error; // empty: loads without errors
    } cases[] = {
        {"missing file", nullptr, ""},
        {"versions not a record", Dict{{"versions", List{}}}, path + ": versions: not a record"},
        {"a version that is no list", Dict{{"versions", Dict{{"1.2", "x"}}}},
         path + ": versions.1.2: not a list"},
        {"a row that is no record", Dict{{"versions", Dict{{"1.2", List{1}}}}},
         path + ": versions.1.2[0]: not a record"},
        {"a note without a title",
         Dict{{"versions", Dict{{"1.2", List{Dict{{"icon", "assets/a.png"}, {"text", "t"}}}}}}},
         path + ": versions.1.2[0].title: missing"},
        {"an icon outside the packaged root",
         Dict{{"versions",
               Dict{{"1.2", List{Dict{{"icon", "../secret.png"}, {"title", "T"}, {"text", "t"}}}}}}},
         path + ": versions.1.2[0].icon: not a packaged picture path"},
        {"an absolute icon path",
         Dict{
             {"versions", Dict{{"1.2", List{Dict{{"icon", "/etc/passwd"}, {"title", "T"}, {"text", "t"}}}}}}},
         path + ": versions.1.2[0].icon: not a packaged picture path"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> errors;
        const patch_notes::Notes all = load(c.doc, errors);
        if (c.error.empty()) {
            EXPECT_TRUE(errors.empty());
            EXPECT_TRUE(all.versions.empty());
        } else {
            ASSERT_FALSE(errors.empty());
            // Only the first error is compared, so a row may cause further ones without failing
            // here.
            EXPECT_EQ(errors.front(), c.error);
        }
    }
}

TEST(PatchNotes, AFlaggedNoteShowsOnlyWhileItsFeatureIsOn) {
    const std::vector<Note> all = {
        {"i", "plain", "t", ""}, {"i", "guild", "t", "guild"}, {"i", "arena", "t", "arena"}};
    // Joins the titles in order, each followed by a space, so that one comparison covers which
    // notes are shown, how many and in what order.
    auto titles = [](const std::vector<Note> &rows) {
        std::string out;
        for (const Note &n : rows)
            out += n.title + " ";
        return out;
    };
    EXPECT_EQ(titles(patch_notes::rows(all, nullptr)), "plain ") << "without a session every flag is off";
    // The predicate is asked about the flag, not the title. The plain note has no flag to ask
    // about and stays in whatever the predicate answers.
    EXPECT_EQ(titles(patch_notes::rows(all, [](std::string_view f) { return f == "guild"; })),
              "plain guild ");
    EXPECT_EQ(titles(patch_notes::rows(all, [](std::string_view) { return true; })), "plain guild arena ");
}

TEST(PatchNotes, NotesAreDueOncePerVersionForAPlayerWithProgress) {
    // Version 1.3 has a note for everybody and 1.4 has nothing but a flagged one; "2.0" is absent,
    // so a player with progress still gets nothing for it.
    patch_notes::Notes all;
    all.versions.push_back({"1.3", {{"i", "T", "t", ""}}});
    all.versions.push_back({"1.4", {{"i", "T", "t", "guild"}}});
    // The state decides together with the version: stage 40 is not due while new_path is present,
    // even as an empty record, and stage 1 is the lowest that counts as progress. A seen mark
    // blocks just the version it names, so "1.2" leaves 1.3 due.
    struct Case {
        const char *name;
        Dict state;
        const char *version;
        bool due;
    } cases[] = {
        {"an empty state", Dict{}, "1.3", false},
        {"a new player's path", Dict{{"highest_stage", 40}, {"new_path", Dict{}}}, "1.3", false},
        {"stage 0", Dict{{"highest_stage", 0}}, "1.3", false},
        {"stage 1, never shown", Dict{{"highest_stage", 1}}, "1.3", true},
        {"shown an older version", Dict{{"highest_stage", 9}, {"patch_notes_seen", "1.2"}}, "1.3", true},
        {"shown this version", Dict{{"highest_stage", 9}, {"patch_notes_seen", "1.3"}}, "1.3", false},
        {"a version without notes", Dict{{"highest_stage", 9}}, "2.0", false},
        // Whether the flagged notes will show is left to the popup: it marks them seen either way.
        {"only flagged notes", Dict{{"highest_stage", 9}}, "1.4", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(patch_notes::due(c.state, c.version, all), c.due);
    }
}

} // namespace
