/*
 * Checks how the social word list is read from a file and how bad entries are reported.
 * social_word_content::load returns the list behind an untyped shared pointer and adds its
 * messages to the vector it is given, so a caller can get a usable list and errors together. The
 * tests write documents under a scratch root, load them and cast the result back to look inside.
 */
#include "game/social_word_content.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

// A scratch root for the word list, removed again at the end.
struct WordContentRoot {
    std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("dravik_social_words_" + std::to_string(::getpid()));
    // Clears what an earlier run with the same process id may have left. The folder is not created
    // here, so the missing-list test starts without even a root.
    WordContentRoot() { std::filesystem::remove_all(path); }
    ~WordContentRoot() { std::filesystem::remove_all(path); }
};

// The void pointer carries no type to check, so this fits only what load returned. The reference
// is valid only while the shared pointer keeps the list alive.
const social_rules::WordList &social_words_of(const std::shared_ptr<const void> &loaded) {
    return *static_cast<const social_rules::WordList *>(loaded.get());
}

} // namespace

TEST(SocialWordContent, AMissingListIsNoErrorAndIsReadOnce) {
    WordContentRoot root;
    RealFileSystem disk(root.path.string());
    FaultyFileSystem files(disk);
    std::vector<std::string> errors;
    const std::shared_ptr<const void> loaded = social_word_content::load(files, errors);
    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(files.calls(FaultyFileSystem::Op::Read), 1);
    const social_rules::WordList &words = social_words_of(loaded);
    EXPECT_TRUE(words.words.empty() && words.phrases.empty() && words.substrings.empty());
    // Without a loaded list both calls must give the same object, not a new empty one each time.
    EXPECT_EQ(&social_word_content::words(nullptr), &social_word_content::words(nullptr));
    EXPECT_TRUE(social_word_content::words(nullptr).words.empty());
}

TEST(SocialWordContent, EveryBadEntryIsNamed) {
    WordContentRoot root;
    RealFileSystem disk(root.path.string());
    struct Case {
        const char *document;
        std::vector<std::string> errors;
    };
    const std::string file(social_rules::WORDS_PATH);
    // Indexes in the messages count from 0 and include good entries, so the 7 after "ok" is
    // words[1]. A space inside a substring, as in "q zx", is allowed.
    const std::vector<Case> cases = {
        {R"({"words": ["zorblat", "plonk the wibble"], "substrings": ["qzx"]})", {}},
        {"[1, 2]", {file + ": file: not a JSON record"}},
        {R"({"words": "zorblat"})", {file + ": words: not a list"}},
        {R"({"words": ["ok", 7, ""], "substrings": ["QZX", " qzx", "q zx"]})",
         {file + ": words[1]: not a non-empty text", file + ": words[2]: not a non-empty text",
          file + ": substrings[0]: not lower case without spaces around it",
          file + ": substrings[1]: not lower case without spaces around it"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.document);
        ASSERT_TRUE(disk.write_text(social_rules::WORDS_PATH, c.document).ok);
        std::vector<std::string> errors;
        const std::shared_ptr<const void> loaded = social_word_content::load(disk, errors);
        // Even a document that is no record yields a list, not null.
        ASSERT_TRUE(loaded);
        EXPECT_EQ(errors, c.errors);
    }
    ASSERT_TRUE(
        disk.write_text(social_rules::WORDS_PATH, R"({"words": ["Zorblat", "Plonk  the wibble"]})").ok);
    std::vector<std::string> errors;
    const std::shared_ptr<const void> loaded = social_word_content::load(disk, errors);
    const social_rules::WordList &words = social_words_of(loaded);
    // Capitals in words are folded, not reported as they are for substrings. An entry with a space
    // becomes a phrase, its double space reduced to one and a space put at each end.
    EXPECT_EQ(words.words, (std::set<std::u32string>{U"zorblat"}));
    EXPECT_EQ(words.phrases, (std::vector<std::u32string>{U" plonk the wibble "}));
}
