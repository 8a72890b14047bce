/*
 * Reads and writes UTF-8 and maps letters between small and capital. One decoder serves both the
 * byte-position helpers, which count a malformed byte as one replacement character, and
 * code_points, which drops it. Case mapping works on single code points through one table of
 * capitals, read forwards by lower and backwards by upper, so a mapping never changes the number
 * of code points.
 */
#include "base/unicode.h"

#include <cstdint>

namespace {

// Decodes one character at `pos` and moves past it; `ok` is false for a malformed byte, which is
// skipped alone.
char32_t unicode_decode(std::string_view text, size_t &pos, bool &ok) {
    auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    ok = false;
    unsigned char b0 = byte(pos);
    if (b0 < 0x80) {
        ++pos;
        ok = true;
        return b0;
    }
    int extra = 0;
    char32_t cp = 0;
    // Smallest value that needs this many bytes; a lower result is an overlong form, as C0 80
    // would be for 0.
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
    // The sequence runs past the end. Only the lead byte is skipped, so a text ending in E2 82
    // yields two replacement characters, one per byte.
    if (pos + extra >= text.size()) {
        ++pos;
        return REPLACEMENT_CHAR;
    }
    for (int i = 1; i <= extra; ++i) {
        unsigned char b = byte(pos + i);
        // Stepping over the lead byte alone lets the byte that broke the sequence be decoded
        // afresh, so an ASCII letter after a cut sequence survives.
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
    ok = true;
    return cp;
}

// Capitals from `first` to `last` whose small letter is `delta` above them; with `step` 2 only every
// second code point from `first` is a capital (the alternating pairs of the Latin and Cyrillic
// extensions).
struct UnicodeCaseRange {
    char32_t first, last;
    int32_t delta;
    int32_t step;
};

// Ranges are split where the pattern breaks: 0x00D7 is left out between two of them, and the
// alternating pairs change parity at 0x0139. An entry must list capitals only, because upper finds
// them by subtracting the delta.
constexpr UnicodeCaseRange UNICODE_CASES[] = {
    {0x0041, 0x005A, 32, 1}, {0x00C0, 0x00D6, 32, 1}, {0x00D8, 0x00DE, 32, 1}, {0x0100, 0x012F, 1, 2},
    {0x0132, 0x0137, 1, 2},  {0x0139, 0x0148, 1, 2},  {0x014A, 0x0177, 1, 2},  {0x0178, 0x0178, -121, 1},
    {0x0179, 0x017E, 1, 2},  {0x0386, 0x0386, 38, 1}, {0x0388, 0x038A, 37, 1}, {0x038C, 0x038C, 64, 1},
    {0x038E, 0x038F, 63, 1}, {0x0391, 0x03A1, 32, 1}, {0x03A3, 0x03AB, 32, 1}, {0x0400, 0x040F, 80, 1},
    {0x0410, 0x042F, 32, 1}, {0x0460, 0x0481, 1, 2},  {0x048A, 0x04BF, 1, 2},  {0x04C0, 0x04C0, 15, 1},
    {0x04C1, 0x04CE, 1, 2},  {0x04D0, 0x04FF, 1, 2},  {0x1E00, 0x1E95, 1, 2},  {0x1E9E, 0x1E9E, -7615, 1},
    {0x1EA0, 0x1EFF, 1, 2},
};

bool unicode_capital_in(const UnicodeCaseRange &r, char32_t cp) {
    return cp >= r.first && cp <= r.last && (cp - r.first) % r.step == 0;
}

} // namespace

char32_t utf8_next(std::string_view text, size_t &pos) {
    bool ok = false;
    return unicode_decode(text, pos, ok);
}

// Surrogates and values past 0x10FFFF are written as the replacement character, so the appended
// bytes are well formed.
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

// Cuts between decoded characters, never inside a well-formed one. Malformed bytes within the kept
// part are copied unchanged.
std::string truncate_chars(std::string_view text, size_t count) {
    size_t pos = 0;
    for (size_t n = 0; n < count && pos < text.size(); ++n)
        utf8_next(text, pos);
    return std::string(text.substr(0, pos));
}

namespace unicode {

std::u32string code_points(std::string_view text) {
    std::u32string out;
    out.reserve(text.size());
    for (size_t pos = 0; pos < text.size();) {
        bool ok = false;
        const char32_t cp = unicode_decode(text, pos, ok);
        // Tests `ok` rather than the value, so a replacement character really present in the text
        // is kept.
        if (ok)
            out += cp;
    }
    return out;
}

std::string to_utf8(std::u32string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char32_t cp : text)
        utf8_append(out, cp);
    return out;
}

std::string clean(std::string_view text) {
    return to_utf8(code_points(text));
}

char32_t lower(char32_t cp) {
    // Has no table entry because its small letter is plain i, whose capital is I; upper therefore
    // does not lead back here.
    if (cp == 0x0130)
        return U'i';
    for (const UnicodeCaseRange &r : UNICODE_CASES)
        if (unicode_capital_in(r, cp))
            return char32_t(int32_t(cp) + r.delta);
    return cp;
}

char32_t upper(char32_t cp) {
    // Small letters whose capital is shared with another small letter or sits in another block.
    switch (cp) {
    case 0x0131: // dotless i
        return U'I';
    case 0x00B5: // micro sign
        return 0x039C;
    case 0x03C2: // final sigma
        return 0x03A3;
    default:
        break;
    }
    for (const UnicodeCaseRange &r : UNICODE_CASES) {
        // Undoes the delta and asks whether the result is a listed capital: 0x0101 - 1 = 0x0100
        // matches, while 0x0102 - 1 = 0x0101 fails the step. A code point smaller than the delta
        // wraps to a huge value and matches no range.
        const char32_t capital = char32_t(int32_t(cp) - r.delta);
        if (unicode_capital_in(r, capital))
            return capital;
    }
    return cp;
}

std::u32string lower(std::u32string_view text) {
    std::u32string out(text);
    for (char32_t &cp : out)
        cp = lower(cp);
    return out;
}

// Comparing both mappings also catches letters that change in one direction only, such as 0x0131,
// which lower leaves alone.
bool has_case(char32_t cp) {
    return lower(cp) != upper(cp);
}

} // namespace unicode
