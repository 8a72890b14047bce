/*
 * Checks how text is measured, broken into lines, trimmed, placed, upper-cased and truncated,
 * using a fake font whose widths can be worked out by hand. The layout tests pass a text and
 * options to one layout call and compare the lines it returns, joined into a single string where
 * several are expected. Pixel widths decide both wrapping and trimming, so the expected strings
 * follow from the letter widths. The helper tests need no font.
 */
#include "engine/text_layout.h"

#include <gtest/gtest.h>

namespace {

// Fixed metrics: 0.5 × size per letter, 1.0 × size for break-anywhere scripts.
struct Fixture {
    std::shared_ptr<FontLibrary> library = FontLibrary::create(std::make_unique<FakeFontBackend>());
    FontRef font = library->load("assets/fonts/Body.ttf");
};

// Puts a bar between lines but not before the first, so an empty line shows up as two bars in a
// row, as in "one||two".
std::string joined(const TextLayout &l) {
    std::string out;
    for (size_t i = 0; i < l.lines.size(); ++i)
        out += (i ? "|" : "") + l.lines[i].text;
    return out;
}

TEST(TextMeasure, FixedMetricWidths) {
    Fixture f;
    struct Case {
        const char *text;
        int size;
        float width;
    } cases[] = {
        {"", 20, 0},
        {"abc", 20, 30},
        {"a b", 10, 15},
        {"\u65E5\u672C", 20, 40},       // CJK counts full width
        {"\u0E44\u0E17\u0E22", 10, 30}, // Thai too
        {"\uFF21", 10, 10},             // a full-width form
        {"\u00E9\u0416\u03A9", 10, 15}, // Latin, Cyrillic, Greek
        {"a\tb\n", 10, 10},             // control characters take no room
    };
    for (const auto &c : cases)
        EXPECT_FLOAT_EQ(f.font->string_width(c.text, c.size), c.width) << c.text;
}

// Word breaks at spaces and lets an overlong word stick out; WordSmart cuts such a word by
// letters; Anywhere fills the line regardless of words. The space at a break is dropped, yet
// leading spaces of the text stay. In the long case the 18 letters after "go" split as 8, 8 and 2,
// and the last two share their line with " x", taking 20 of 40 px.
TEST(TextLayout, LinesForEachWrapMode) {
    Fixture f;
    struct Case {
        const char *text;
        TextWrap wrap;
        float width;
        const char *lines;
    } cases[] = {
        // size 10: 5 px a letter, 8 letters to a 40 px line
        {"aaaaaa bbbbbb", TextWrap::None, 40, "aaaaaa bbbbbb"},
        {"aaaaaa bbbbbb", TextWrap::Word, 40, "aaaaaa|bbbbbb"},
        {"aaaaaa bbbbbb", TextWrap::Anywhere, 40, "aaaaaa b|bbbbb"},
        {"aaaaaa bbbbbb", TextWrap::WordSmart, 40, "aaaaaa|bbbbbb"},
        {"aa bb cc dd ee", TextWrap::Word, 40, "aa bb cc|dd ee"},
        {"aaaaaaaaaaaa", TextWrap::Word, 40, "aaaaaaaaaaaa"},
        {"aaaaaaaaaaaa", TextWrap::WordSmart, 40, "aaaaaaaa|aaaa"},
        {"aaaaaaaaaaaa", TextWrap::Anywhere, 40, "aaaaaaaa|aaaa"},
        {"go aaaaaaaaaaaaaaaaaa x", TextWrap::WordSmart, 40, "go|aaaaaaaa|aaaaaaaa|aa x"},
        {"one\ntwo three", TextWrap::None, 40, "one|two three"},
        {"one\n\ntwo", TextWrap::Word, 40, "one||two"},
        {"fits well", TextWrap::Word, 0, "fits well"}, // no width: never wraps
        {"  lead spaces stay", TextWrap::Word, 40, "  lead|spaces|stay"},
        {"trailing   ", TextWrap::Word, 40, "trailing"},
        // break-anywhere scripts: 10 px a letter, 3 to a 35 px line
        {"\u65E5\u672C\u8A9E\u306E\u30C6\u30AD\u30B9\u30C8\u3067\u3059", TextWrap::Word, 35,
         "\u65E5\u672C\u8A9E|\u306E\u30C6\u30AD|\u30B9\u30C8\u3067|\u3059"},
        {"\u0E44\u0E17\u0E22\u0E44\u0E17\u0E22\u0E44", TextWrap::Word, 35,
         "\u0E44\u0E17\u0E22|\u0E44\u0E17\u0E22|\u0E44"},
        {"ab \u65E5\u672C\u8A9E", TextWrap::Word, 30, "ab \u65E5|\u672C\u8A9E"},
    };
    for (const auto &c : cases) {
        TextLayoutOptions o{.size = 10, .width = c.width, .wrap = c.wrap};
        TextLayout l = layout_text(*f.font, c.text, o);
        EXPECT_EQ(joined(l), c.lines) << c.text;
        EXPECT_EQ(l.line_count, int(l.lines.size())) << c.text;
    }
}

// At 25 px two letters of 10 px fit, so a plain cut after the second code point would start line
// two with U+0E31, a mark. The break has to move so that the mark stays with its consonant.
TEST(TextLayout, ThaiMarksStayOnTheirLetter) {
    Fixture f;
    // สวัสดีครับ: the vowel marks above sit on the consonant before them.
    std::string text = "\u0E2A\u0E27\u0E31\u0E2A\u0E14\u0E35\u0E04\u0E23\u0E31\u0E1A";
    TextLayout l = layout_text(*f.font, text, {.size = 10, .width = 25, .wrap = TextWrap::Word});
    ASSERT_GT(l.lines.size(), 1u);
    std::string again;
    for (const auto &line : l.lines) {
        size_t pos = 0;
        EXPECT_FALSE(is_combining_mark(utf8_next(line.text, pos))) << line.text;
        again += line.text;
    }
    EXPECT_EQ(again, text);
}

// The ellipsis is 5 px wide like a letter, so its room comes off first and 25 px are left for
// text. Two full-width letters take 20 and a third would need 30, which gives two letters and the
// ellipsis.
TEST(TextLayout, OverrunTrimsTheLine) {
    Fixture f;
    struct Case {
        const char *text;
        TextOverrun overrun;
        const char *shown;
    } cases[] = {
        // 30 px: six letters, or five and "…"
        {"abcdefghij", TextOverrun::None, "abcdefghij"},
        {"abcdefghij", TextOverrun::Clip, "abcdef"},
        {"abcdefghij", TextOverrun::Ellipsis, "abcde\u2026"},
        {"abc defghij", TextOverrun::Ellipsis, "abc d\u2026"},
        {"abc defghij", TextOverrun::WordEllipsis, "abc\u2026"},
        {"abcdefghij", TextOverrun::WordEllipsis, "abcde\u2026"}, // no word fits: letters
        {"abcdef", TextOverrun::Ellipsis, "abcdef"},              // fits: untouched
        {"\u65E5\u672C\u8A9E\u306E", TextOverrun::Ellipsis, "\u65E5\u672C\u2026"},
    };
    for (const auto &c : cases) {
        TextLayout l = layout_text(*f.font, c.text, {.size = 10, .width = 30, .overrun = c.overrun});
        ASSERT_EQ(l.lines.size(), 1u);
        EXPECT_EQ(l.lines[0].text, c.shown) << c.text;
        EXPECT_EQ(l.trimmed, std::string(c.shown) != c.text) << c.text;
        if (c.overrun != TextOverrun::None) {
            EXPECT_LE(l.width, 30.0f) << c.text;
        }
    }
}

// line_count reports all four wrapped lines even when fewer are kept. Cutting lines off sets
// trimmed and, with Ellipsis, marks the last kept line though that line itself fits: "bbb" is 15
// px and the ellipsis brings it to 20. A limit of 0 means no limit, and a limit of 4 drops
// nothing.
TEST(TextLayout, LineLimitKeepsTheFirstLines) {
    Fixture f;
    struct Case {
        TextOverrun overrun;
        int max_lines;
        const char *lines;
    } cases[] = {
        {TextOverrun::None, 0, "aaa|bbb|ccc|ddd"},   {TextOverrun::None, 2, "aaa|bbb"},
        {TextOverrun::Ellipsis, 2, "aaa|bbb\u2026"}, {TextOverrun::Ellipsis, 4, "aaa|bbb|ccc|ddd"},
        {TextOverrun::Ellipsis, 1, "aaa\u2026"},
    };
    for (const auto &c : cases) {
        // 20 px: four letters
        TextLayoutOptions o{
            .size = 10, .width = 20, .wrap = TextWrap::Word, .max_lines = c.max_lines, .overrun = c.overrun};
        TextLayout l = layout_text(*f.font, "aaa bbb ccc ddd", o);
        EXPECT_EQ(joined(l), c.lines) << c.max_lines;
        EXPECT_EQ(l.line_count, 4);
        EXPECT_EQ(l.trimmed, c.max_lines > 0 && c.max_lines < 4);
    }
    // The ellipsis of a full last line takes the room of its last letter.
    TextLayout l = layout_text(
        *f.font, "aaaa bbbb cccc",
        {.size = 10, .width = 20, .wrap = TextWrap::Word, .max_lines = 2, .overrun = TextOverrun::Ellipsis});
    EXPECT_EQ(joined(l), "aaaa|bbb\u2026");
}

// Spacing goes between lines, not after the last: 10 + 3 + 10 gives 23, and -2 gives 18. Each line
// is aligned by its own width: "aaaaaa" is 30 px, centred at (40 - 30) / 2 = 5, and "bb" is 10 px,
// centred at 15 and right-aligned at 30.
TEST(TextLayout, LineSizesSpacingAndAlignment) {
    Fixture f;
    TextLayoutOptions o{
        .size = 10, .width = 40, .wrap = TextWrap::Word, .line_spacing = 3, .align = TextAlign::Center};
    TextLayout l = layout_text(*f.font, "aaaaaa bb", o);
    ASSERT_EQ(l.lines.size(), 2u);
    EXPECT_FLOAT_EQ(l.lines[0].height(), 10.0f);
    EXPECT_FLOAT_EQ(l.lines[0].baseline(), 8.0f);
    EXPECT_FLOAT_EQ(l.lines[1].y, 13.0f);
    EXPECT_FLOAT_EQ(l.height, 23.0f);
    EXPECT_FLOAT_EQ(l.width, 30.0f);
    EXPECT_FLOAT_EQ(l.lines[0].x, 5.0f);
    EXPECT_FLOAT_EQ(l.lines[1].x, 15.0f);
    o.align = TextAlign::Right;
    l = layout_text(*f.font, "aaaaaa bb", o);
    EXPECT_FLOAT_EQ(l.lines[1].x, 30.0f);
    // Negative spacing pulls lines together; an empty text has no lines.
    o.line_spacing = -2;
    EXPECT_FLOAT_EQ(layout_text(*f.font, "aaaaaa bb", o).height, 18.0f);
    EXPECT_TRUE(layout_text(*f.font, "", o).lines.empty());
}

// A line break ends a word as a space does, so "cdefg" counts 25 px by itself. A script that may
// break between letters has no unit longer than one letter, hence 10 px for three of them.
TEST(TextLayout, WidestWordCountsBreakAnywhereLettersAlone) {
    Fixture f;
    EXPECT_FLOAT_EQ(widest_word(*f.font, "a bbbb cc", 10), 20.0f);
    EXPECT_FLOAT_EQ(widest_word(*f.font, "\u65E5\u672C\u8A9E", 10), 10.0f);
    EXPECT_FLOAT_EQ(widest_word(*f.font, "ab\ncdefg", 10), 25.0f);
    EXPECT_TRUE(breaks_anywhere("abc \u0E44"));
    EXPECT_FALSE(breaks_anywhere("abc \u00E9"));
}

// The locale matters for i: Turkish gives the dotted capital, with or without a region after the
// language code. That capital takes two bytes instead of one, so the result can be longer than the
// input.
TEST(TextHelpers, UpperCasing) {
    struct Case {
        const char *text;
        const char *locale;
        const char *upper;
    } cases[] = {
        {"i", "tr", "\u0130"},
        {"i", "", "I"},
        {"i", "en", "I"},
        {"istanbul", "tr_TR", "\u0130STANBUL"},
        {"\u0131", "", "I"},                  // dotless ı
        {"stra\u00DFe", "de", "STRA\u00DFE"}, // ß stays
        {"\u00E7\u011F\u015F\u00F6\u00FC", "tr", "\u00C7\u011E\u015E\u00D6\u00DC"},
        {"\u0103\u0219\u021B", "", "\u0102\u0218\u021A"}, // Romanian
        {"\u1EA1\u01A1\u01B0", "vi", "\u1EA0\u01A0\u01AF"},
        {"\u03B1\u03B2\u03B3\u03C2", "", "\u0391\u0392\u0393\u03A3"}, // Greek, final sigma
        {"\u03AC\u03CE", "", "\u0386\u038F"},                         // Greek with tonos
        {"\u043F\u0440\u0438\u0432\u0435\u0442", "ru", "\u041F\u0420\u0418\u0412\u0415\u0422"},
        {"\u0451\u0457\u0491", "", "\u0401\u0407\u0490"}, // Cyrillic beyond the basic block
        {"\u65E5\u672C 12!", "", "\u65E5\u672C 12!"},
        {"\xff"
         "a",
         "",
         "\xff"
         "A"}, // a broken byte is kept
    };
    for (const auto &c : cases)
        EXPECT_EQ(upper_case(c.text, c.locale), c.upper) << c.text << " " << c.locale;
}

TEST(TextHelpers, TruncationNeverSplitsACharacter) {
    // The letters take 1, 2, 3, 4 and 1 bytes, and lengths holds the running totals. Asking for
    // six of five letters returns everything, so the index and the count stop at 5.
    const std::string mixed = "a\u00E9\u65E5\U0001F600b";
    const size_t lengths[] = {0, 1, 3, 6, 10, 11};
    for (size_t n = 0; n <= 6; ++n) {
        std::string t = truncate_chars(mixed, n);
        EXPECT_EQ(t.size(), lengths[std::min<size_t>(n, 5)]) << n;
        EXPECT_EQ(mixed.compare(0, t.size(), t), 0);
        EXPECT_EQ(utf8_length(t), std::min<size_t>(n, 5));
    }
    std::string long_text;
    for (int i = 0; i < 100; ++i)
        long_text += "\u0416";
    EXPECT_EQ(utf8_length(truncate_chars(long_text, 80)), 80u);
    EXPECT_EQ(truncate_chars(long_text, 40).size(), 80u);
    // Malformed bytes count as one character each and are never cut into.
    EXPECT_EQ(utf8_length("\xff\xfe"), 2u);
    // These are the first two bytes of a three-byte letter. Without the third they count as two;
    // with it, in the next check, they form one letter that is kept whole.
    EXPECT_EQ(utf8_length("\xe6\x97"), 2u);
    EXPECT_EQ(truncate_chars("\xe6\x97\xa5x", 1), "\xe6\x97\xa5");
}

} // namespace

namespace {

TEST(TextLayout, AHugeWordBreaksIntoFullLines) {
    Fixture f;
    // 20,000 letters with no space: 20 to a 100 px line at 5 px each.
    std::string word(20000, 'w');
    // WordSmart finds no space and has to fall back to cutting by letters, which gives 20,000 / 20
    // = 1,000 lines.
    TextLayout l = layout_text(*f.font, word, {.size = 10, .width = 100, .wrap = TextWrap::WordSmart});
    ASSERT_EQ(l.lines.size(), 1000u);
    for (const auto &line : l.lines)
        ASSERT_EQ(line.text.size(), 20u);
    // Clipped on one line, it keeps what fits.
    l = layout_text(*f.font, word, {.size = 10, .width = 100, .overrun = TextOverrun::Ellipsis});
    ASSERT_EQ(l.lines.size(), 1u);
    EXPECT_EQ(l.lines[0].text, std::string(19, 'w') + "\u2026");
}

} // namespace
