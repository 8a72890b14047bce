#include "base/unicode.h"

#include <gtest/gtest.h>

TEST(Unicode, CaseTableMapsEachScriptBothWays) {
    struct Case {
        char32_t capital, small;
    };
    const Case cases[] = {
        {U'A', U'a'}, {U'Z', U'z'}, {U'Ç', U'ç'}, {U'Ö', U'ö'}, {U'Ü', U'ü'}, {U'Ÿ', U'ÿ'}, {U'Ğ', U'ğ'},
        {U'Ş', U'ş'}, {U'Ł', U'ł'}, {U'Ž', U'ž'}, {U'Ĺ', U'ĺ'}, {U'Ά', U'ά'}, {U'Ω', U'ω'}, {U'Σ', U'σ'},
        {U'Ё', U'ё'}, {U'Я', U'я'}, {U'Ѣ', U'ѣ'}, {U'Ӂ', U'ӂ'}, {U'Ӏ', U'ӏ'}, {U'Ạ', U'ạ'}, {U'Ỹ', U'ỹ'},
        {U'ẞ', U'ß'}, {U'Đ', U'đ'}, {U'Ằ', U'ằ'}, {U'Ђ', U'ђ'},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(uint32_t(c.capital));
        EXPECT_EQ(unicode::lower(c.capital), c.small);
        EXPECT_EQ(unicode::upper(c.small), c.capital);
        EXPECT_EQ(unicode::lower(c.small), c.small);
        EXPECT_EQ(unicode::upper(c.capital), c.capital);
        EXPECT_TRUE(unicode::has_case(c.small));
    }
}

TEST(Unicode, TurkishIsAndCaselessCharacters) {
    // The dotted capital lowers to a plain i; the dotless small letter rises to a plain I.
    EXPECT_EQ(unicode::lower(U'İ'), U'i');
    EXPECT_EQ(unicode::upper(U'ı'), U'I');
    EXPECT_EQ(unicode::upper(U'i'), U'I');
    EXPECT_EQ(unicode::lower(U'I'), U'i');
    EXPECT_TRUE(unicode::has_case(U'ı'));
    EXPECT_TRUE(unicode::has_case(U'ς'));
    for (char32_t cp : {U'7', U'_', U'×', U'÷', U'ĸ', U'日', U'ก', U'한', U'@'}) {
        SCOPED_TRACE(uint32_t(cp));
        EXPECT_FALSE(unicode::has_case(cp));
        EXPECT_EQ(unicode::lower(cp), cp);
    }
    EXPECT_EQ(unicode::lower(U"İSTANBUL Şehri"), U"istanbul şehri");
}

TEST(Unicode, MalformedBytesAreDroppedNeverSliced) {
    struct Case {
        const char *text;
        std::u32string points;
    };
    const Case cases[] = {
        {"abc", U"abc"},
        {"a\xff"
         "b",
         U"ab"},
        {"\xe6\x97", U""}, // a character cut short at the end
        {"\xe6\x97\xa5x", U"日x"},
        {"\xc0\xaf!", U"!"},         // an overlong slash
        {"\xed\xa0\x80z", U"z"},     // a surrogate
        {"\xef\xbf\xbd", U"\uFFFD"}, // a real replacement character stays
        {"ş\x80ı", U"şı"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(unicode::code_points(c.text), c.points);
        EXPECT_EQ(unicode::clean(c.text), unicode::to_utf8(c.points));
    }
    // The walk the layout uses still counts each malformed byte as one character.
    EXPECT_EQ(utf8_length("a\xff"
                          "b"),
              3u);
    EXPECT_EQ(utf8_length("şğü"), 3u);
}
