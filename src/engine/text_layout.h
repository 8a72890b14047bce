#pragma once
// Laying out UTF-8 text in a font at a size and a width: line breaking, a line limit, trimming of
// lines that do not fit, line spacing and alignment. Labels lay their text out here and the toolkit
// measures with it when it fits a font to a box. Also upper-casing; UTF-8 decoding, truncation by
// characters and the character classes come with it from engine/utf8.h.

#include "engine/font.h"
#include "engine/utf8.h"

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

// Upper case of Latin, Latin Extended, Greek and Cyrillic letters, one letter for one (so ß stays).
// Under Turkish and Azeri ("tr…", "az…") i becomes İ; ı becomes I everywhere.
char32_t upper_char(char32_t cp);
std::string upper_case(std::string_view text, std::string_view locale = "");
