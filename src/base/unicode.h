#pragma once
// UTF-8 walking and the small case table the text rules need. Every length a rule states counts code
// points, so names, chat lines and crumbs are all measured and cut here, never by bytes. The text
// layout and the fonts read text through the same walk.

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

namespace unicode {
// The code points of `text` with every malformed byte dropped, so no rule sees half a character.
std::u32string code_points(std::string_view text);
std::string to_utf8(std::u32string_view text);
// `text` with its malformed bytes dropped.
std::string clean(std::string_view text);

// Simple one-to-one case mapping over ASCII, Latin-1, Latin Extended-A and Additional, Greek and
// Cyrillic; any other code point maps to itself. The capital dotted I lowers to a plain "i".
char32_t lower(char32_t cp);
char32_t upper(char32_t cp);
std::u32string lower(std::u32string_view text);
// Whether `cp` has two cases in that table.
bool has_case(char32_t cp);
} // namespace unicode
