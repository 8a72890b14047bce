#pragma once
// UTF-8 decoding and encoding, and the character classes that line breaking and glyph fallback ask
// about. The font and the text layout both read text through these, so they sit below both.

#include <cstddef>
#include <string>
#include <string_view>

// Decoding never fails: a malformed byte decodes as U+FFFD and counts as one character.
inline constexpr char32_t REPLACEMENT_CHAR = 0xFFFD;
char32_t utf8_next(std::string_view text, size_t &pos);
void utf8_append(std::string &out, char32_t cp);
size_t utf8_length(std::string_view text);
// The first `count` characters, never a part of one (crumbs of 80 and 40 characters).
std::string truncate_chars(std::string_view text, size_t count);

// Scripts whose lines may break between any two letters: Thai, CJK ideographs, kana, Hangul and
// the full-width forms.
bool breaks_anywhere(char32_t cp);
bool breaks_anywhere(std::string_view text);
// Marks that belong to the character before them (never separated from it).
bool is_combining_mark(char32_t cp);
