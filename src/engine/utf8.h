#pragma once
// The character classes that line breaking and glyph fallback ask about; the code-point walk itself
// is the rules' own (base/unicode.h). The font and the text layout both read text through these.

#include "base/unicode.h"

#include <cstddef>
#include <string>
#include <string_view>

// Scripts whose lines may break between any two letters: Thai, CJK ideographs, kana, Hangul and
// the full-width forms.
bool breaks_anywhere(char32_t cp);
bool breaks_anywhere(std::string_view text);
// Marks that belong to the character before them (never separated from it).
bool is_combining_mark(char32_t cp);
