#pragma once
// The chat filter's built-in word lists, written for this game. They are code so that the client and
// the in-process server hide the same words; the packaged content list only adds to them.

#include <array>
#include <string_view>

namespace social_words {
// Roots that are offensive however they are written, grouped by language: English, Turkish,
// Spanish, Portuguese, German, French, Russian, Indonesian and Vietnamese.
inline constexpr size_t PROFANITY_GROUPS[] = {17, 46, 13, 9, 9, 10, 18, 8, 8};
extern const std::array<std::string_view, 138> PROFANITY;
// Roots that are also pieces of ordinary words: they match only a whole word.
extern const std::array<std::string_view, 31> WORD_ONLY;
// Phrases of scripts without letter case (Japanese, Korean, Chinese, Thai), matched as they stand.
inline constexpr size_t PHRASE_GROUPS[] = {7, 11, 15, 5};
extern const std::array<std::string_view, 38> PHRASES;
// Turkish words compared before folding: their folded forms are ordinary words elsewhere.
extern const std::array<std::string_view, 4> RAW_WORDS;
// No online name may begin with one of these.
extern const std::array<std::string_view, 3> NAME_PREFIX_ROOTS;
} // namespace social_words
