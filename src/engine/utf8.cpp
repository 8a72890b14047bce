#include "engine/utf8.h"

char32_t utf8_next(std::string_view text, size_t &pos) {
    auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    unsigned char b0 = byte(pos);
    if (b0 < 0x80) {
        ++pos;
        return b0;
    }
    int extra = 0;
    char32_t cp = 0;
    char32_t min = 0;
    if ((b0 & 0xE0) == 0xC0) {
        extra = 1, cp = b0 & 0x1F, min = 0x80;
    } else if ((b0 & 0xF0) == 0xE0) {
        extra = 2, cp = b0 & 0x0F, min = 0x800;
    } else if ((b0 & 0xF8) == 0xF0) {
        extra = 3, cp = b0 & 0x07, min = 0x10000;
    } else {
        ++pos;
        return REPLACEMENT_CHAR;
    }
    if (pos + extra >= text.size()) {
        ++pos;
        return REPLACEMENT_CHAR;
    }
    for (int i = 1; i <= extra; ++i) {
        unsigned char b = byte(pos + i);
        if ((b & 0xC0) != 0x80) {
            ++pos;
            return REPLACEMENT_CHAR;
        }
        cp = (cp << 6) | (b & 0x3F);
    }
    // Overlong forms, surrogates and values past U+10FFFF are malformed.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        ++pos;
        return REPLACEMENT_CHAR;
    }
    pos += extra + 1;
    return cp;
}

void utf8_append(std::string &out, char32_t cp) {
    if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        cp = REPLACEMENT_CHAR;
    if (cp < 0x80) {
        out += char(cp);
    } else if (cp < 0x800) {
        out += char(0xC0 | (cp >> 6));
        out += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += char(0xE0 | (cp >> 12));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    } else {
        out += char(0xF0 | (cp >> 18));
        out += char(0x80 | ((cp >> 12) & 0x3F));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    }
}

size_t utf8_length(std::string_view text) {
    size_t n = 0;
    for (size_t pos = 0; pos < text.size(); ++n)
        utf8_next(text, pos);
    return n;
}

std::string truncate_chars(std::string_view text, size_t count) {
    size_t pos = 0;
    for (size_t n = 0; n < count && pos < text.size(); ++n)
        utf8_next(text, pos);
    return std::string(text.substr(0, pos));
}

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
