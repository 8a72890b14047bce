#pragma once
// Laying out UTF-8 text in a font at a size and a width: line breaking, a line limit, trimming of
// lines that do not fit, line spacing and alignment. Labels lay their text out here and the toolkit
// measures with it when it fits a font to a box. Also the small text helpers every screen needs:
// UTF-8 decoding, truncation by characters and upper-casing.

#include "engine/font.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// How a line that reaches the width goes on.
enum class TextWrap {
    None,      // only line breaks in the text start a new line
    Word,      // between words; a word wider than the width stays whole and overruns
    Anywhere,  // between any two characters
    WordSmart, // between words, and inside a word that is wider than the width on its own
};

// What happens to a line wider than the width, and to the last line kept by the line limit.
enum class TextOverrun {
    None,         // shown whole
    Clip,         // cut after the last character that fits
    Ellipsis,     // cut after the last character that fits with "…"
    WordEllipsis, // cut after the last word that fits with "…" (characters when no word fits)
};

enum class TextAlign { Left, Center, Right };

struct TextLayoutOptions {
    int size = 16;
    float width = 0; // 0: unbounded (no wrapping and no trimming happen)
    TextWrap wrap = TextWrap::None;
    int max_lines = 0; // 0: every line
    TextOverrun overrun = TextOverrun::None;
    float line_spacing = 0; // between two lines; may be negative
    TextAlign align = TextAlign::Left;
};

struct TextLine {
    std::string text;  // what is shown, "…" included
    ShapedText shaped; // runs at x from the line's left edge; width, ascent, descent
    float x = 0;       // left edge after alignment
    float y = 0;       // top of the line
    float width() const { return shaped.width; }
    float height() const { return shaped.ascent + shaped.descent; }
    float baseline() const { return y + shaped.ascent; }
};

struct TextLayout {
    std::vector<TextLine> lines; // the lines kept
    int line_count = 0;          // lines the text wrapped into, before the limit
    float width = 0;             // widest kept line
    float height = 0;            // kept lines with the spacing between them
    bool trimmed = false;        // a line was cut or dropped
};

TextLayout layout_text(const Font &font, std::string_view text, const TextLayoutOptions &options);

// The width of the widest part of the text that no wrap mode but `Anywhere` may break: words, with
// the letters of the break-anywhere scripts counted one by one.
float widest_word(const Font &font, std::string_view text, int size);

inline constexpr std::string_view ELLIPSIS = "\u2026";

// Scripts whose lines may break between any two letters: Thai, CJK ideographs, kana, Hangul and
// the full-width forms.
bool breaks_anywhere(char32_t cp);
bool breaks_anywhere(std::string_view text);
// Marks that belong to the character before them (never separated from it).
bool is_combining_mark(char32_t cp);

// UTF-8. Decoding never fails: a malformed byte decodes as U+FFFD and counts as one character.
inline constexpr char32_t REPLACEMENT_CHAR = 0xFFFD;
char32_t utf8_next(std::string_view text, size_t &pos);
void utf8_append(std::string &out, char32_t cp);
size_t utf8_length(std::string_view text);
// The first `count` characters, never a part of one (crumbs of 80 and 40 characters).
std::string truncate_chars(std::string_view text, size_t count);

// Upper case of Latin, Latin Extended, Greek and Cyrillic letters, one letter for one (so ß stays).
// Under Turkish and Azeri ("tr…", "az…") i becomes İ; ı becomes I everywhere.
char32_t upper_char(char32_t cp);
std::string upper_case(std::string_view text, std::string_view locale = "");
