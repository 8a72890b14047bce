/*
 * Checks the rules for player names, rename prices and waits, and the masking of chat text. Most
 * tests run a table of inputs, with `SCOPED_TRACE` naming the row that fails. Offending words are
 * picked from the built-in lists at run time by `inside_root` and `whole_root`, so the tables
 * spell none out and go on working when the lists change. Words a game might add later are stood
 * for by `invented_list`, which is passed explicitly to the rule under test.
 */
#include "cloud/social_rules.h"

#include "base/unicode.h"
#include "cloud/social_words.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

using namespace social_rules;

namespace {

// Tells the two kinds of root apart: those listed in `WORD_ONLY` count as a word of their own, the
// rest also inside longer words.
bool social_test_word_only(std::string_view root) {
    return std::find(social_words::WORD_ONLY.begin(), social_words::WORD_ONLY.end(), root) !=
           social_words::WORD_ONLY.end();
}

// A built-in root of plain ASCII letters that matches inside longer words, without doubled letters.
std::string inside_root() {
    // Plain ASCII makes `size()` equal to the number of letters, which the tests rely on when they
    // work out how many stars a mask has.
    for (std::string_view r : social_words::PROFANITY)
        if (r.size() >= 4 && !social_test_word_only(r) &&
            std::all_of(r.begin(), r.end(), [](char c) { return c >= 'a' && c <= 'z'; }) &&
            std::adjacent_find(r.begin(), r.end()) == r.end())
            return std::string(r);
    return {};
}

// A whole-word-only root of at least four ASCII letters.
std::string whole_root() {
    for (std::string_view r : social_words::WORD_ONLY)
        if (r.size() >= 4 && std::all_of(r.begin(), r.end(), [](char c) { return c >= 'a' && c <= 'z'; }))
            return std::string(r);
    return {};
}

// Puts `gap` between the letters and not at the ends, so n letters become 2n - 1 characters:
// `abcd` with a dot is `a.b.c.d`, 7 long. The filter test expects masks of just that length.
std::string spread(std::string_view word, char gap) {
    std::string out;
    for (char c : word) {
        if (!out.empty())
            out += gap;
        out += c;
    }
    return out;
}

std::string stars(size_t n) {
    return std::string(n, '*');
}

// Invented words no built-in list holds.
WordList invented_list() {
    // The capitals and the double space in the phrase are deliberate input: the content test finds
    // it in text with other capitals and spacing, so `word_list` has to normalise its entries.
    return word_list(json::parse_object(R"({"words": ["zorblat", "Plonk  the Wibble"],
                                            "substrings": ["qzx"]})")
                         .value.get_object());
}

} // namespace

// Guards the word tables against slips in editing. The group sizes are written out, so adding or
// removing a root means changing the figure of its group here too; the nine profanity groups add
// up to 138.
TEST(SocialWords, BuiltInListsKeepTheirShape) {
    size_t total = 0;
    for (size_t n : social_words::PROFANITY_GROUPS)
        total += n;
    EXPECT_EQ(total, social_words::PROFANITY.size());
    EXPECT_EQ(std::vector<size_t>(std::begin(social_words::PROFANITY_GROUPS),
                                  std::end(social_words::PROFANITY_GROUPS)),
              (std::vector<size_t>{17, 46, 13, 9, 9, 10, 18, 8, 8}));
    EXPECT_EQ(
        std::vector<size_t>(std::begin(social_words::PHRASE_GROUPS), std::end(social_words::PHRASE_GROUPS)),
        (std::vector<size_t>{7, 11, 15, 5}));

    // A set drops duplicates, so it is smaller than the list as soon as one entry occurs twice.
    std::set<std::string_view> roots(social_words::PROFANITY.begin(), social_words::PROFANITY.end());
    EXPECT_EQ(roots.size(), social_words::PROFANITY.size()) << "a root occurs twice";
    std::set<std::string_view> phrases(social_words::PHRASES.begin(), social_words::PHRASES.end());
    EXPECT_EQ(phrases.size(), social_words::PHRASES.size());
    std::set<std::string_view> whole(social_words::WORD_ONLY.begin(), social_words::WORD_ONLY.end());
    EXPECT_EQ(whole.size(), social_words::WORD_ONLY.size());
    // The whole-word list marks roots of the main list. An entry missing from there would be a
    // mark on nothing.
    for (std::string_view r : social_words::WORD_ONLY)
        EXPECT_TRUE(roots.contains(r)) << r;
    for (std::string_view r : social_words::NAME_PREFIX_ROOTS) {
        EXPECT_TRUE(whole.contains(r)) << r;
        EXPECT_EQ(unicode::code_points(r).size(), 3u) << r;
    }

    size_t short_roots = 0;
    for (std::string_view r : social_words::PROFANITY)
        short_roots += unicode::code_points(r).size() < 4;
    EXPECT_EQ(short_roots, 19u);
    // The Vietnamese group closes the list, every root of it short.
    for (size_t i = social_words::PROFANITY.size() - 8; i < social_words::PROFANITY.size(); ++i)
        EXPECT_LT(unicode::code_points(social_words::PROFANITY[i]).size(), 4u) << social_words::PROFANITY[i];
    // The raw words are Turkish spellings: each holds a letter beyond ASCII.
    for (std::string_view w : social_words::RAW_WORDS)
        EXPECT_TRUE(std::any_of(w.begin(), w.end(), [](char c) {
            // `char` may be signed, and then bytes from 0x80 up are negative and the comparison
            // would fail without the cast. In UTF-8 such bytes occur just in characters beyond
            // ASCII.
            return static_cast<unsigned char>(c) >= 0x80;
        })) << w;
}

TEST(SocialRules, NameErrorTakesTheFirstFailingRule) {
    struct Case {
        const char *name;
        const char *error;
    };
    // The order is length, then characters, then reserved and offensive words. So `gm` is refused
    // for its length though it is reserved, and `Garç`, four characters long, for its letter.
    // Sixteen characters pass and seventeen do not. Short reserved words count alone or with a
    // number after them, with or without an underscore: `gm12` is refused, while `gm_` and `gmail`
    // pass.
    const Case cases[] = {
        {"  ab  ", "3-16 characters"},
        {"abcdefghijklmnopq", "3-16 characters"},
        {"abcdefghijklmnop", ""},
        {" Hollow_Walker ", ""},
        {"Garç", "Letters, numbers and _ only"},
        {"two words", "Letters, numbers and _ only"},
        {"\xff\xfe"
         "ab",
         "3-16 characters"}, // malformed bytes are dropped before counting
        {"xSYSTEMx", "Name not allowed"},
        {"Admin_1", "Name not allowed"},
        {"gm", "3-16 characters"},
        {"gm_12", "Name not allowed"},
        {"gm12", "Name not allowed"},
        {"dev_7", "Name not allowed"},
        {"cm007", "Name not allowed"},
        {"MOD", "Name not allowed"},
        {"gm_", ""},
        {"gmail", ""},
        {"modern", ""},
        {"devil", ""},
        {"Cinder1234", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(name_error(c.name), c.error);
    }
    EXPECT_EQ(key("  MixedCase_9 "), "mixedcase_9");
    // Plain Unicode lowercasing turns the dotted capital İ into an i followed by a combining dot;
    // the key must hold the bare i.
    EXPECT_EQ(key("İZMİR"), "izmir");
}

TEST(SocialRules, NamesAreSplitBeforeTheProfanityTest) {
    const std::string root = inside_root();
    const std::string whole = whole_root();
    const std::string prefix(social_words::NAME_PREFIX_ROOTS[0]);
    ASSERT_FALSE(root.empty());
    ASSERT_FALSE(whole.empty());
    // Works on a lowercase ASCII first letter of a word that is not empty.
    auto capital = [](std::string s) {
        s[0] = char(s[0] - 'a' + 'A');
        return s;
    };
    struct Case {
        std::string name;
        bool bad;
    };
    // Case decides where a name is split: `Iron` followed by a capitalised root is two words and
    // is caught, but the same letters in lower case are one word and pass.
    const std::vector<Case> cases = {
        {"Ember" + root, true},             // a substring root anywhere
        {whole + "_7", true},               // a whole-word root split off by the underscore
        {"Iron" + capital(whole), true},    // and by its capital
        {whole + "9", true},                // and by the digit
        {"iron" + whole, false},            // a whole-word root inside a word
        {capital(prefix) + "Walker", true}, // a name may not begin with a prefix root
        {"Walker" + capital(prefix), true}, // the capital splits it off
        {"walker" + prefix, false},
        {"Hollow_Walker", false},
        {"Şahin_7", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(name_has_profanity(c.name), c.bad);
        // `name_error` looks at the characters before the words, so a bad name with a letter
        // outside the permitted set gets the other message. The profanity check above still covers
        // it.
        if (c.bad && name_error(c.name) != "Letters, numbers and _ only") {
            EXPECT_EQ(name_error(c.name), "Name not allowed");
        }
    }
    const WordList content = invented_list();
    EXPECT_TRUE(name_has_profanity("Zorblat", content));
    // The same name passes without the list, which shows that the refusal came from the added
    // words and not from the built-in ones.
    EXPECT_FALSE(name_has_profanity("Zorblat"));
    EXPECT_EQ(name_error("Zorblat_1", content), "Name not allowed");
}

TEST(SocialRules, RandomNamesAndRenames) {
    // Draws that always take the least and the greatest value.
    const Draw least = [](uint32_t) { return 0u; };
    // A draw answers from 0 up to `bound - 1`, so these two reach both ends of the range: numbers
    // from 1000 to 999999.
    const Draw most = [](uint32_t bound) { return bound - 1; };
    EXPECT_EQ(random_name(least), "Cinder1000");
    EXPECT_EQ(random_name(most), "Cinder999999");
    for (int i = 0; i < 50; ++i) {
        const std::string name = random_name();
        SCOPED_TRACE(name);
        ASSERT_TRUE(name.starts_with("Cinder"));
        const std::string digits = name.substr(6);
        EXPECT_GE(digits.size(), 4u);
        EXPECT_LE(digits.size(), 6u);
        EXPECT_NE(digits[0], '0');
        EXPECT_TRUE(std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }));
        // A generated name has to pass the rule for typed names. At 10 to 12 characters it fits
        // the length limit.
        EXPECT_EQ(name_error(name), "");
    }

    struct Cost {
        int64_t changes, wait, diamonds;
    };
    // The first rename is free even with a wait left, and a negative count is treated like none.
    // After that the price is 10000, doubled while the wait lasts, and it does not grow with the
    // number of changes.
    for (const Cost &c :
         {Cost{0, 999, 0}, Cost{-1, 0, 0}, Cost{1, 0, 10000}, Cost{3, 1, 20000}, Cost{3, 0, 10000}}) {
        SCOPED_TRACE(c.changes);
        EXPECT_EQ(rename_cost(c.changes, c.wait), c.diamonds);
    }
    const int64_t now = 1'800'000'000;
    // A time of zero or below means the name was never changed, so there is nothing to wait for.
    EXPECT_EQ(rename_wait_s(0, now), 0);
    EXPECT_EQ(rename_wait_s(-5, now), 0);
    EXPECT_EQ(rename_wait_s(now - 10, now), RENAME_COOLDOWN_S - 10);
    EXPECT_EQ(rename_wait_s(now - RENAME_COOLDOWN_S - 1, now), 0);
    struct Days {
        int64_t wait, days;
    };
    // Part days round up: 86400 seconds are 1 day, and one second more makes 2. A wait that is
    // over gives 0, not a negative number.
    for (const Days &d :
         {Days{0, 0}, Days{-3, 0}, Days{1, 1}, Days{86400, 1}, Days{86401, 2}, Days{604800, 7}}) {
        SCOPED_TRACE(d.wait);
        EXPECT_EQ(rename_wait_days(d.wait), d.days);
    }
}

TEST(SocialRules, FilterMasksOffendingSpansInPlace) {
    const std::string root = inside_root();
    const std::string whole = whole_root();
    const std::string phrase(social_words::PHRASES[0]);
    const size_t phrase_len = unicode::code_points(phrase).size();
    struct Case {
        std::string text, filtered;
    };
    // Whitespace is trimmed and runs of it shrink to one space before masking. A mask has one star
    // for each character it covers: a root with `er` after it loses the whole word, hence the size
    // plus 2, and a spaced-out root loses its gaps as well. Phrases are masked where they stand,
    // even inside other letters.
    const std::vector<Case> cases = {
        {"  hello \n\n there  ", "hello there"},
        {"tab\there\r\nand  gap", "tab here and gap"},
        {"a fine day", "a fine day"},
        {"you " + root + "er", "you " + stars(root.size() + 2)},
        {"spread " + spread(root, ' ') + " out", "spread " + stars(root.size() * 2 - 1) + " out"},
        {"dotted " + spread(root, '.') + "!", "dotted " + stars(root.size() * 2 - 1) + "!"},
        {"iron" + whole + " stays", "iron" + whole + " stays"},
        {"but " + whole + " alone", "but " + stars(whole.size()) + " alone"},
        {"x" + phrase + "y" + phrase, "x" + stars(phrase_len) + "y" + stars(phrase_len)},
        {"\xff"
         "ok\xfe",
         "ok"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(filter_text(c.text), c.filtered);
        // Filtered text has to be clean to the same test, or a message filtered twice could change
        // again.
        EXPECT_EQ(has_profanity(filter_text(c.text)), false);
    }
    EXPECT_TRUE(has_profanity(root));
    EXPECT_FALSE(has_profanity("iron" + whole));
    // Folding reads look-alike digits and accents as letters.
    std::string folded = root;
    // If the chosen root has neither letter, the replacements do nothing and the check below still
    // holds.
    std::replace(folded.begin(), folded.end(), 'i', '1');
    std::replace(folded.begin(), folded.end(), 'o', '0');
    EXPECT_TRUE(has_profanity("say " + folded));

    // Lengths count code points: 200 Cyrillic letters come back as 120.
    std::string long_text;
    // This letter takes two bytes in UTF-8, so a limit counted in bytes would cut the text to 60
    // letters.
    for (int i = 0; i < 200; ++i)
        long_text += "ж";
    EXPECT_EQ(unicode::code_points(filter_text(long_text)).size(), CHAT_MAX);
    EXPECT_EQ(filter_text(std::string(200, 'a')).size(), CHAT_MAX);
}

TEST(SocialRules, ContentListAddsWordsPhrasesAndSubstrings) {
    const WordList content = invented_list();
    struct Case {
        std::string text, filtered;
    };
    // Repeated letters are squashed for the comparison, but the mask covers the text as typed:
    // `ZORBLAAT` gets 8 stars for a word of 7. A content phrase masks the whole line, here 25
    // characters once the spaces are collapsed, and must end at a word's end, so `wibbles` does
    // not match.
    const std::vector<Case> cases = {
        {"a zorblat here", "a ******* here"},
        {"a ZORBLAAT here", "a ******** here"},                       // squashed
        {"qzx and qzx", "*** and qzx"},                               // a substring at its first place only
        {"well plonk   THE wibble now", "*************************"}, // a phrase masks the line
        {"plonk the wibbles", "plonk the wibbles"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(filter_text(c.text, content), c.filtered);
        EXPECT_FALSE(has_profanity(c.text)) << "the invented words are in no built-in list";
    }
    // Entries that are no text are skipped.
    const WordList odd = word_list(
        json::parse_object(R"({"words": [3, null, "blorp"], "substrings": {}})").value.get_object());
    // The number and the null are dropped without losing the word after them, and an object where
    // a list belongs reads as an empty list.
    EXPECT_EQ(odd.words, (std::set<std::u32string>{U"blorp"}));
    EXPECT_TRUE(odd.substrings.empty());
}
