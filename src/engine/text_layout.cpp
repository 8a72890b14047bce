#include "engine/text_layout.h"

#include <algorithm>
#include <cmath>

// ---- Upper case ----

namespace {

// Small letters whose capital lies outside their block's pattern.
struct CasePair {
    char32_t small, capital;
};
constexpr CasePair SINGLE_CAPITALS[] = {
    // Latin Extended-B: the letters Vietnamese, Romanian and pinyin use
    {0x180, 0x243},
    {0x1A1, 0x1A0},
    {0x1B0, 0x1AF},
    {0x1C6, 0x1C4},
    {0x1C9, 0x1C7},
    {0x1CC, 0x1CA},
    {0x1DD, 0x18E},
    {0x1F3, 0x1F1},
    // Greek with tonos and dialytika
    {0x3AC, 0x386},
    {0x3AD, 0x388},
    {0x3AE, 0x389},
    {0x3AF, 0x38A},
    {0x3CA, 0x3AA},
    {0x3CB, 0x3AB},
    {0x3CC, 0x38C},
    {0x3CD, 0x38E},
    {0x3CE, 0x38F},
};

} // namespace

char32_t upper_char(char32_t c) {
    if (c < 0x80)
        return (c >= 'a' && c <= 'z') ? c - 0x20 : c;
    // Latin-1
    if (c >= 0xE0 && c <= 0xFE)
        return c == 0xF7 ? c : c - 0x20;
    if (c == 0xFF)
        return 0x178;
    // Latin Extended-A: pairs of capital then small, with a few shifted runs
    if (c >= 0x100 && c <= 0x17F) {
        if (c == 0x131)
            return 'I';
        if (c == 0x17F)
            return 'S';
        if (c == 0x138 || c == 0x149)
            return c; // kra and 'n have no capital
        bool shifted = (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E);
        if (shifted)
            return (c % 2 == 0) ? c - 1 : c;
        return (c % 2 == 1) ? c - 1 : c;
    }
    for (const CasePair &pair : SINGLE_CAPITALS)
        if (c == pair.small)
            return pair.capital;
    if (c >= 0x1CD && c <= 0x1DC)
        return (c % 2 == 0) ? c - 1 : c;
    if ((c >= 0x1DE && c <= 0x1EF) || (c >= 0x1F8 && c <= 0x21F) || (c >= 0x222 && c <= 0x233))
        return (c % 2 == 1) ? c - 1 : c;
    // Greek
    if (c >= 0x3B1 && c <= 0x3C9)
        return c == 0x3C2 ? 0x3A3 : c - 0x20;
    // Cyrillic
    if (c >= 0x430 && c <= 0x44F)
        return c - 0x20;
    if (c >= 0x450 && c <= 0x45F)
        return c - 0x50;
    if ((c >= 0x460 && c <= 0x481) || (c >= 0x48A && c <= 0x4BF) || (c >= 0x4D0 && c <= 0x52F))
        return (c % 2 == 1) ? c - 1 : c;
    if (c >= 0x4C1 && c <= 0x4CE)
        return (c % 2 == 0) ? c - 1 : c;
    if (c == 0x4CF)
        return 0x4C0;
    // Latin Extended Additional (Vietnamese and others)
    if ((c >= 0x1E00 && c <= 0x1E95) || (c >= 0x1EA0 && c <= 0x1EFF))
        return (c % 2 == 1) ? c - 1 : c;
    return c;
}

std::string upper_case(std::string_view text, std::string_view locale) {
    bool dotted = locale.starts_with("tr") || locale.starts_with("az");
    std::string out;
    out.reserve(text.size());
    for (size_t pos = 0; pos < text.size();) {
        size_t start = pos;
        char32_t cp = utf8_next(text, pos);
        if (cp == REPLACEMENT_CHAR && pos == start + 1 && static_cast<unsigned char>(text[start]) >= 0x80) {
            out += text[start]; // keep a malformed byte as it was
            continue;
        }
        utf8_append(out, dotted && cp == 'i' ? char32_t(0x130) : upper_char(cp));
    }
    return out;
}

// ---- Layout ----

namespace {

// A piece of a paragraph that a line never splits: a word with the spaces after it, or one letter
// of a break-anywhere script (with its marks).
struct Unit {
    size_t begin = 0;
    size_t end = 0;      // past the trailing spaces
    size_t text_end = 0; // past the visible part
};

bool is_space(char32_t cp) {
    return cp == ' ' || cp == 0x3000 || cp == '\t';
}

// Steps `pos` past one character and the marks that ride on it.
void next_char(std::string_view text, size_t &pos) {
    utf8_next(text, pos);
    while (pos < text.size()) {
        size_t peek = pos;
        if (!is_combining_mark(utf8_next(text, peek)))
            break;
        pos = peek;
    }
}

// Char boundaries of `text` (0 and size included).
std::vector<size_t> char_starts(std::string_view text) {
    std::vector<size_t> out;
    for (size_t pos = 0; pos < text.size(); next_char(text, pos))
        out.push_back(pos);
    out.push_back(text.size());
    return out;
}

std::vector<Unit> split_units(std::string_view p, bool every_char) {
    std::vector<Unit> units;
    auto starts = char_starts(p);
    size_t n = starts.size() - 1;
    size_t i = 0;
    while (i < n) {
        Unit u;
        u.begin = starts[i];
        size_t probe = starts[i];
        char32_t cp = utf8_next(p, probe);
        if (is_space(cp)) {
            // spaces opening the paragraph: a piece with nothing visible
        } else if (every_char || breaks_anywhere(cp)) {
            ++i;
        } else {
            while (i < n) {
                size_t q = starts[i];
                char32_t c = utf8_next(p, q);
                if (is_space(c) || breaks_anywhere(c))
                    break;
                ++i;
            }
        }
        u.text_end = starts[i];
        // Spaces after the piece belong to it, so a line never starts with them.
        while (i < n) {
            size_t q = starts[i];
            if (!is_space(utf8_next(p, q)))
                break;
            ++i;
        }
        // Only the spaces that open a paragraph make a piece of their own (with no visible part).
        u.end = starts[i];
        units.push_back(u);
    }
    return units;
}

// Calls `fn` with each line of `text` between line breaks ("\r\n" counts as one).
template <class Fn> void each_paragraph(std::string_view text, Fn &&fn) {
    for (size_t start = 0;;) {
        size_t nl = text.find('\n', start);
        std::string_view p =
            text.substr(start, nl == std::string_view::npos ? std::string_view::npos : nl - start);
        if (!p.empty() && p.back() == '\r')
            p.remove_suffix(1);
        fn(p);
        if (nl == std::string_view::npos)
            return;
        start = nl + 1;
    }
}

float width_of(const Font &font, std::string_view text, int size) {
    return text.empty() ? 0.0f : font.string_width(text, size);
}

// The longest prefix (whole characters) of `text` whose width with `suffix` fits. The search
// gallops from the start, so a huge word costs about the width, not its own length, per call.
size_t fitting_prefix(const Font &font, std::string_view text, std::string_view suffix, int size,
                      float width) {
    std::vector<size_t> starts{0}; // byte offset after k characters, filled as far as needed
    auto offset = [&](size_t k) {
        while (starts.size() <= k && starts.back() < text.size()) {
            size_t pos = starts.back();
            next_char(text, pos);
            starts.push_back(pos);
        }
        return starts[std::min(k, starts.size() - 1)];
    };
    std::string probe;
    auto fits = [&](size_t k) {
        probe.assign(text.substr(0, offset(k)));
        probe.append(suffix);
        return width_of(font, probe, size) <= width;
    };
    size_t lo = 0; // characters known to fit
    size_t hi = 0; // at most this many fit
    for (size_t step = 1;; step *= 2) {
        size_t k = lo + step;
        bool whole = offset(k) == text.size();
        if (whole)
            k = starts.size() - 1; // the text is shorter than that
        if (k == lo)
            return offset(lo);
        if (!fits(k)) {
            hi = k - 1;
            break;
        }
        lo = k;
        if (whole)
            return text.size();
    }
    while (lo < hi) {
        size_t mid = (lo + hi + 1) / 2;
        if (fits(mid))
            lo = mid;
        else
            hi = mid - 1;
    }
    return offset(lo);
}

std::string_view trim_end(std::string_view s) {
    while (!s.empty() && s.back() == ' ')
        s.remove_suffix(1);
    // the ideographic space
    while (s.size() >= 3 && s.substr(s.size() - 3) == "\u3000")
        s.remove_suffix(3);
    return s;
}

// Greedy line filling of one paragraph.
void break_paragraph(const Font &font, std::string_view p, const TextLayoutOptions &o,
                     std::vector<std::string> &out) {
    if (o.wrap == TextWrap::None || o.width <= 0 || width_of(font, trim_end(p), o.size) <= o.width) {
        out.emplace_back(trim_end(p).empty() ? p : trim_end(p));
        return;
    }
    auto units = split_units(p, o.wrap == TextWrap::Anywhere);
    size_t line_begin = 0;
    bool have = false;
    size_t line_end = 0; // visible end of the line so far
    float line_w = 0;    // its width
    auto flush = [&] {
        out.emplace_back(p.substr(line_begin, line_end - line_begin));
        have = false;
    };
    for (size_t k = 0; k < units.size(); ++k) {
        const Unit &u = units[k];
        if (u.text_end == u.begin) { // spaces alone at the paragraph's start
            if (!have)
                line_begin = u.begin, line_end = u.begin, line_w = 0, have = true;
            continue;
        }
        // The line grows by the spaces before the piece and the piece; measuring only that keeps
        // long paragraphs linear; the line shown is measured whole afterwards.
        if (have) {
            float grown = line_w + width_of(font, p.substr(line_end, u.text_end - line_end), o.size);
            if (grown <= o.width) {
                line_end = u.text_end;
                line_w = grown;
                continue;
            }
        }
        if (have && line_end > line_begin)
            flush();
        if (!have)
            line_begin = u.begin, have = true;
        line_end = u.text_end;
        line_w = width_of(font, p.substr(line_begin, line_end - line_begin), o.size);
        // A word wider than the line on its own: smart wrapping breaks inside it.
        if (o.wrap == TextWrap::WordSmart && line_w > o.width) {
            for (;;) {
                std::string_view word = p.substr(line_begin, line_end - line_begin);
                size_t cut = fitting_prefix(font, word, "", o.size, o.width);
                if (cut == 0) { // one character per line at the least
                    size_t pos = 0;
                    utf8_next(word, pos);
                    cut = pos;
                }
                if (cut >= word.size())
                    break;
                line_end = line_begin + cut;
                flush();
                line_begin += cut;
                line_end = u.text_end;
                have = true;
            }
            line_w = width_of(font, p.substr(line_begin, line_end - line_begin), o.size);
        }
    }
    if (have)
        flush();
}

// Cuts a line to the width, "…" added for the ellipsis modes. `forced` adds the ellipsis even when
// the line fits (lines after it were dropped).
std::string trim_line(const Font &font, std::string_view line, const TextLayoutOptions &o, bool forced) {
    if (o.overrun == TextOverrun::None || o.width <= 0)
        return std::string(line);
    bool ellipsis = o.overrun == TextOverrun::Ellipsis || o.overrun == TextOverrun::WordEllipsis;
    if (!forced && width_of(font, line, o.size) <= o.width)
        return std::string(line);
    if (!ellipsis) {
        if (forced)
            return std::string(line);
        return std::string(line.substr(0, fitting_prefix(font, line, "", o.size, o.width)));
    }
    if (forced && width_of(font, std::string(trim_end(line)) + std::string(ELLIPSIS), o.size) <= o.width)
        return std::string(trim_end(line)) + std::string(ELLIPSIS);
    size_t cut = fitting_prefix(font, line, ELLIPSIS, o.size, o.width);
    if (o.overrun == TextOverrun::WordEllipsis) {
        // Back to the last word end that fits; characters when no word does.
        size_t best = 0;
        for (const Unit &u : split_units(line, false))
            if (u.text_end <= cut && u.text_end > u.begin)
                best = u.text_end;
        if (best > 0)
            cut = best;
    }
    return std::string(trim_end(line.substr(0, cut))) + std::string(ELLIPSIS);
}

} // namespace

TextLayout layout_text(const Font &font, std::string_view text, const TextLayoutOptions &o) {
    TextLayout out;
    if (text.empty())
        return out;
    std::vector<std::string> lines;
    each_paragraph(text, [&](std::string_view p) { break_paragraph(font, p, o, lines); });
    out.line_count = int(lines.size());
    size_t keep = lines.size();
    if (o.max_lines > 0 && keep > size_t(o.max_lines)) {
        keep = size_t(o.max_lines);
        out.trimmed = true;
    }
    float y = 0;
    for (size_t i = 0; i < keep; ++i) {
        bool forced = out.trimmed && i + 1 == keep;
        std::string shown = trim_line(font, lines[i], o, forced);
        if (shown != lines[i])
            out.trimmed = true;
        TextLine line;
        line.shaped = font.shape(shown, o.size);
        line.text = std::move(shown);
        if (i > 0)
            y += o.line_spacing;
        line.y = y;
        y += line.height();
        out.width = std::max(out.width, line.width());
        out.lines.push_back(std::move(line));
    }
    out.height = y;
    float box = o.width > 0 ? o.width : out.width;
    for (auto &line : out.lines) {
        if (o.align == TextAlign::Center)
            line.x = std::floor((box - line.width()) * 0.5f);
        else if (o.align == TextAlign::Right)
            line.x = box - line.width();
    }
    return out;
}

float widest_word(const Font &font, std::string_view text, int size) {
    float widest = 0;
    each_paragraph(text, [&](std::string_view p) {
        for (const Unit &u : split_units(p, false))
            widest = std::max(widest, width_of(font, p.substr(u.begin, u.text_end - u.begin), size));
    });
    return widest;
}
