#include "engine/utf8.h"

bool breaks_anywhere(char32_t cp) {
    return (cp >= 0x0E00 && cp <= 0x0E7F)       // Thai
           || (cp >= 0x1100 && cp <= 0x11FF)    // Hangul Jamo
           || (cp >= 0x2E80 && cp <= 0x2FDF)    // CJK radicals
           || (cp >= 0x3000 && cp <= 0x303F)    // CJK symbols and punctuation
           || (cp >= 0x3040 && cp <= 0x30FF)    // Hiragana, Katakana
           || (cp >= 0x3100 && cp <= 0x31FF)    // Bopomofo, Hangul compatibility Jamo, kana extensions
           || (cp >= 0x3200 && cp <= 0x33FF)    // enclosed CJK, CJK compatibility
           || (cp >= 0x3400 && cp <= 0x4DBF)    // CJK extension A
           || (cp >= 0x4E00 && cp <= 0x9FFF)    // CJK unified ideographs
           || (cp >= 0xA960 && cp <= 0xA97F)    // Hangul Jamo extended A
           || (cp >= 0xAC00 && cp <= 0xD7FF)    // Hangul syllables, Jamo extended B
           || (cp >= 0xF900 && cp <= 0xFAFF)    // CJK compatibility ideographs
           || (cp >= 0xFE30 && cp <= 0xFE4F)    // CJK compatibility forms
           || (cp >= 0xFF00 && cp <= 0xFFEF)    // half-width and full-width forms
           || (cp >= 0x20000 && cp <= 0x3FFFF); // CJK extensions B and later
}

bool breaks_anywhere(std::string_view text) {
    for (size_t pos = 0; pos < text.size();)
        if (breaks_anywhere(utf8_next(text, pos)))
            return true;
    return false;
}

bool is_combining_mark(char32_t cp) {
    return (cp >= 0x0300 && cp <= 0x036F) || (cp >= 0x0483 && cp <= 0x0489) || cp == 0x0E31 ||
           (cp >= 0x0E34 && cp <= 0x0E3A) || (cp >= 0x0E47 && cp <= 0x0E4E) ||
           (cp >= 0x1AB0 && cp <= 0x1AFF) || (cp >= 0x1DC0 && cp <= 0x1DFF) ||
           (cp >= 0x200C && cp <= 0x200D) || (cp >= 0x20D0 && cp <= 0x20FF) ||
           (cp >= 0x3099 && cp <= 0x309A) || (cp >= 0xFE00 && cp <= 0xFE0F) || (cp >= 0xFE20 && cp <= 0xFE2F);
}
