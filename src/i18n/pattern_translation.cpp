/*
 * Turns an English text into one language's text by trying exact rows first and looser rules after
 * them, and remembers the outcome. Rows come in through add, which files each as a compiled
 * template or as an exact entry with a capitals twin; message then asks the maps, the cache, the
 * templates, the joined parts and the sentences in turn. The rules call each other: part uses
 * match, and match and sentences hand pieces back to message. That recursion ends because each
 * nested message call gets a shorter text. The cache is not emptied by add, so rows belong in
 * before the first message call.
 */
#include "i18n/pattern_translation.h"

#include "base/format.h"

#include <array>

namespace {

// Compared with the whole last word of a name, so "XX" is the highest numeral known and the order
// of the list has no effect on the result.
constexpr std::array<std::string_view, 20> PT_ROMAN = {"I",    "II",  "III",  "IV",    "V",   "VI",   "VII",
                                                       "VIII", "IX",  "X",    "XI",    "XII", "XIII", "XIV",
                                                       "XV",   "XVI", "XVII", "XVIII", "XIX", "XX"};

// The final consonant of each digit's Korean reading, as a Hangul final index.
constexpr std::array<int, 10> PT_KO_DIGIT_FINAL = {21, 8, 0, 16, 0, 0, 1, 8, 8, 0};

// Both ways of writing a pair lead to the same two endings. No written form is the start of
// another, so the order of the table below does not decide which one is found.
struct PtKoPair {
    std::string_view written;
    std::string_view after_consonant;
    std::string_view after_vowel;
};
constexpr std::array<PtKoPair, 9> PT_KO_PAIRS = {{
    {"을(를)", "을", "를"},
    {"를(을)", "을", "를"},
    {"이(가)", "이", "가"},
    {"가(이)", "이", "가"},
    {"은(는)", "은", "는"},
    {"는(은)", "은", "는"},
    {"과(와)", "과", "와"},
    {"와(과)", "과", "와"},
    {"(으)로", "으로", "로"},
}};

// Consulted for keys without a Latin letter: "%d/%d" may be a template because of its slash, while
// "%s, %s" holds none of these and is refused.
constexpr std::array<std::string_view, 11> PT_SEPARATORS = {"·", "|", "→", "×", "\n", ":",
                                                            "/", "+", "(", "[", "—"};

// Width, precision and signs are taken as one run without checking their order, so "%-08.2f" is
// skipped up to its "f".
bool pt_flag(char c) {
    return (c >= '0' && c <= '9') || c == '.' || c == '+' || c == '-';
}
// A percent sign whose run ends on another character is plain text, as in "50% off".
bool pt_conversion(char c) {
    return c == 'd' || c == 's' || c == 'f' || c == 'i';
}
bool pt_digit(char c) {
    return c >= '0' && c <= '9';
}
bool pt_latin(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
// The sign that a piece still holds an English word. "5" or "x 3" does not count as one, so such
// pieces may stay unchanged without spoiling a translated whole.
bool pt_two_latin(std::string_view s) {
    for (size_t i = 1; i < s.size(); ++i)
        if (pt_latin(s[i - 1]) && pt_latin(s[i]))
            return true;
    return false;
}
// An empty text counts as blank, which is what refuses the key "%d": nothing is left once its
// placeholder is gone.
bool pt_blank(std::string_view s) {
    for (char c : s)
        if (c != ' ' && c != '\t' && c != '\n' && c != '\r' && c != '\f' && c != '\v')
            return false;
    return true;
}
bool pt_space(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// Length in bytes of the UTF-8 character starting with `lead` (1 for a stray byte).
size_t pt_char_len(unsigned char lead) {
    if (lead >= 0xF0 && lead < 0xF8)
        return 4;
    // Bytes from F8 up also reach this test. They start no UTF-8 character and count as one byte,
    // so a scan moves on by at least one.
    if (lead >= 0xE0)
        return lead < 0xF0 ? 3 : 1;
    if (lead >= 0xC0)
        return 2;
    return 1;
}
// A character cut off at the end of the text still counts once: its full length carries the index
// past the end and stops the loop.
size_t pt_count_chars(std::string_view s) {
    size_t n = 0;
    for (size_t i = 0; i < s.size(); i += pt_char_len(static_cast<unsigned char>(s[i])))
        ++n;
    return n;
}
std::string pt_first_char(std::string_view s) {
    if (s.empty())
        return {};
    return std::string(s.substr(0, std::min(s.size(), pt_char_len(static_cast<unsigned char>(s[0])))));
}
// The Hangul syllable whose three bytes end just before `end`, as its offset from U+AC00, or -1.
int pt_hangul_before(std::string_view s, size_t end) {
    if (end < 3)
        return -1;
    auto b0 = static_cast<unsigned char>(s[end - 3]);
    auto b1 = static_cast<unsigned char>(s[end - 2]);
    auto b2 = static_cast<unsigned char>(s[end - 1]);
    if ((b0 & 0xF0) != 0xE0 || (b1 & 0xC0) != 0x80 || (b2 & 0xC0) != 0x80)
        return -1;
    // Four, six and six payload bits make the code point. EC B9 BC gives C000 + E40 + 3C = U+CE7C,
    // the syllable 칼, whose offset is 8828.
    char32_t cp = (char32_t(b0 & 0x0F) << 12) | (char32_t(b1 & 0x3F) << 6) | char32_t(b2 & 0x3F);
    if (cp < 0xAC00 || cp > 0xD7A3)
        return -1;
    return int(cp - 0xAC00);
}

// The end positions a number may take from `pos`, in the order a greedy expression tries them:
// sign, one digit, then digits, periods and commas, then at most two Latin letters.
void pt_number_ends(std::string_view s, size_t pos, std::vector<size_t> &ends) {
    ends.clear();
    size_t p = pos;
    if (p < s.size() && (s[p] == '+' || s[p] == '-'))
        ++p;
    // A sign without a digit is no number; `ends` stays empty and the token fails.
    if (p >= s.size() || !pt_digit(s[p]))
        return;
    ++p;
    size_t run_end = p;
    while (run_end < s.size() && (pt_digit(s[run_end]) || s[run_end] == '.' || s[run_end] == ','))
        ++run_end;
    // Longest first, down to the single digit already taken. "12K" gives the ends 3, 2 and 1:
    // "12K", then "12", then "1".
    for (size_t r = run_end + 1; r-- > p;) {
        size_t letters = 0;
        while (letters < 2 && r + letters < s.size() && pt_latin(s[r + letters]))
            ++letters;
        for (size_t l = letters + 1; l-- > 0;)
            ends.push_back(r + l);
    }
}

// Backtracking matcher: each token tries its possible ends and asks the remaining tokens to match
// from there. `values` works as a stack, so a failed call leaves it as it found it and a
// successful one leaves the captures in token order.
bool pt_match_from(const std::vector<PatternTranslation::Token> &tokens, size_t t, std::string_view s,
                   size_t pos, std::vector<std::string> &values) {
    using Kind = PatternTranslation::Token::Kind;
    // Running out of tokens early is a failure, which drives a final text capture to grow: "%s of
    // %s" on "a of b of c" ends with "a" and "b of c".
    if (t == tokens.size())
        return pos == s.size();
    const PatternTranslation::Token &tok = tokens[t];
    if (tok.kind == Kind::Literal) {
        if (s.substr(pos).starts_with(tok.literal))
            return pt_match_from(tokens, t + 1, s, pos + tok.literal.size(), values);
        return false;
    }
    if (tok.kind == Kind::Text) {
        // Shortest first, never across a line break. A following literal starts a character, so
        // stepping by bytes tries the same splits as stepping by characters.
        for (size_t end = pos + 1; end <= s.size() && s[end - 1] != '\n'; ++end) {
            values.emplace_back(s.substr(pos, end - pos));
            if (pt_match_from(tokens, t + 1, s, end, values))
                return true;
            values.pop_back();
        }
        return false;
    }
    std::vector<size_t> ends;
    pt_number_ends(s, pos, ends);
    // Giving back letters matters when the template has its own: for "%dK left" on "5K left" the
    // end after "5K" fails and the one after "5" matches.
    for (size_t end : ends) {
        values.emplace_back(s.substr(pos, end - pos));
        if (pt_match_from(tokens, t + 1, s, end, values))
            return true;
        values.pop_back();
    }
    return false;
}

} // namespace

// `out` keeps the tokens read so far even when the result is false, so a caller must go by the
// result and not by whether `out` is empty.
bool compile_template(std::string_view key, std::vector<PatternTranslation::Token> &out) {
    using Token = PatternTranslation::Token;
    out.clear();
    bool placeholder = false;
    // Neighbouring literal bytes are gathered into one token, so "Lv. " is compared in one step
    // and a multi-byte character is whole again by the time it is matched.
    auto literal = [&out](std::string_view text) {
        if (out.empty() || out.back().kind != Token::Kind::Literal)
            out.push_back(Token{Token::Kind::Literal, {}});
        out.back().literal += text;
    };
    for (size_t i = 0; i < key.size();) {
        if (key[i] != '%') {
            literal(key.substr(i, 1));
            ++i;
            continue;
        }
        // Must come before the placeholder scan: otherwise the second sign of "%%d" would open a
        // number, where the key means the plain text "%d".
        if (i + 1 < key.size() && key[i + 1] == '%') {
            literal("%");
            i += 2;
            continue;
        }
        size_t j = i + 1;
        while (j < key.size() && pt_flag(key[j]))
            ++j;
        if (j < key.size() && pt_conversion(key[j])) {
            out.push_back(Token{key[j] == 's' ? Token::Kind::Text : Token::Kind::Number, {}});
            placeholder = true;
            i = j + 1;
            continue;
        }
        // Just the sign is consumed, so what follows is read afresh: "%5%d" becomes the literal
        // "%5" and a number.
        literal("%");
        ++i;
    }
    if (!placeholder)
        return false;
    // Keys of little more than placeholders would match nearly any text.
    std::string rest;
    for (size_t i = 0; i < key.size(); ++i) {
        if (key[i] == '%' && i + 1 < key.size() && (key[i + 1] == 's' || key[i + 1] == 'd')) {
            ++i;
            continue;
        }
        rest += key[i];
    }
    bool letter = false;
    for (char c : rest)
        letter = letter || pt_latin(c);
    // Without a letter the key needs a separator and something besides blanks: "%s: %s" passes,
    // "%d %d" does not. add stores a refused key as an exact text.
    if (!letter) {
        if (pt_blank(rest))
            return false;
        bool separated = false;
        for (std::string_view sep : PT_SEPARATORS)
            separated = separated || key.find(sep) != std::string_view::npos;
        if (!separated)
            return false;
    }
    return true;
}

// The weight by which match ranks templates: the more fixed characters, the closer the fit. "Lv.
// %d" weighs 4.
size_t template_literal_length(std::string_view key) {
    std::string unescaped;
    for (size_t i = 0; i < key.size(); ++i) {
        unescaped += key[i];
        if (key[i] == '%' && i + 1 < key.size() && key[i + 1] == '%')
            ++i;
    }
    std::string kept;
    for (size_t i = 0; i < unescaped.size();) {
        if (unescaped[i] == '%') {
            size_t j = i + 1;
            size_t digits = j;
            while (digits < unescaped.size() && pt_digit(unescaped[digits]))
                ++digits;
            // The dollar sign belongs to the placeholder when digits stand before it, as in
            // "%2$s"; otherwise the scan goes on from just after the percent sign.
            if (digits > j && digits < unescaped.size() && unescaped[digits] == '$')
                j = digits + 1;
            while (j < unescaped.size() && pt_flag(unescaped[j]))
                ++j;
            if (j < unescaped.size() && pt_conversion(unescaped[j])) {
                i = j + 1;
                continue;
            }
        }
        kept += unescaped[i];
        ++i;
    }
    // Counted in characters, so a key gains no rank from multi-byte signs: " · " adds 3, not its 4
    // bytes.
    return pt_count_chars(kept);
}

bool match_template(const std::vector<PatternTranslation::Token> &tokens, std::string_view text,
                    std::vector<std::string> &values) {
    values.clear();
    return pt_match_from(tokens, 0, text, 0, values);
}

// `upper` must hold a function: add calls it for each exact row, and an empty std::function throws
// when called.
PatternTranslation::PatternTranslation(std::string locale, UpperCase upper)
    : locale_(std::move(locale)), upper_(std::move(upper)) {}

// A repeated source replaces its exact entry. Repeated templates are all kept, and match prefers
// the first of equal weight.
void PatternTranslation::add(std::string_view source, std::string_view translated) {
    if (translated.empty())
        return;
    std::string key(source);
    if (key.find('%') != std::string::npos) {
        Template t;
        if (compile_template(key, t.tokens)) {
            t.translated = std::string(translated);
            t.key = key;
            t.literal_length = template_literal_length(key);
            // Groups hold indexes, not pointers, because the vector may move its elements as it
            // grows.
            size_t at = templates_.size();
            templates_.push_back(std::move(t));
            template_sources_[key] = std::string(translated);
            // A key that starts with a placeholder has no fixed first character to be found by, so
            // it is tried for every text. Keys starting with "%%" share that first byte and land
            // here too.
            if (key.starts_with('%'))
                loose_.push_back(at);
            else
                by_head_[pt_first_char(key)].push_back(at);
            return;
        }
    }
    exact_[key] = std::string(translated);
    // Code writes its capitals in English, so the key is upper-cased as English text.
    std::string up = upper_(key, "en");
    // When two keys differ only in case, the first one added keeps the capitals entry. A key
    // already in capitals is served by the exact map.
    if (up != key)
        upper_map_.try_emplace(std::move(up), std::string(translated));
}

// The pointer leads into the map and stays good while the map grows, since unordered_map does not
// move its elements.
const std::string *PatternTranslation::exact(std::string_view text) const {
    auto it = exact_.find(text);
    return it == exact_.end() ? nullptr : &it->second;
}

const std::string *PatternTranslation::upper_key(std::string_view text) const {
    auto it = upper_map_.find(text);
    return it == upper_map_.end() ? nullptr : &it->second;
}

std::string PatternTranslation::message(std::string_view text) {
    if (text.empty())
        return {};
    const bool ko = locale_ == "ko";
    if (const std::string *hit = exact(text))
        return ko ? ko_particles(*hit) : *hit;
    // The text is an unfilled format here, so its translation goes back with the placeholders
    // still in it for the caller to fill.
    if (auto it = template_sources_.find(text); it != template_sources_.end())
        return it->second;
    if (auto it = cache_.find(text); it != cache_.end())
        return it->second;
    if (const std::string *hit = upper_key(text)) {
        std::string out = upper(*hit);
        cache_[std::string(text)] = out;
        return out;
    }
    std::string result(text);
    size_t first = 0;
    size_t last = text.size();
    while (first < last && pt_space(text[first]))
        ++first;
    while (last > first && pt_space(text[last - 1]))
        --last;
    // Looked up just when blanks were cut, as the whole text has already failed. The blanks go
    // back around the translation, so "  Start\n" keeps its indent and line break.
    const std::string *trimmed =
        (first > 0 || last < text.size()) ? exact(text.substr(first, last - first)) : nullptr;
    if (trimmed) {
        result = std::string(text.substr(0, first)) + *trimmed + std::string(text.substr(last));
    } else {
        bool changed = false;
        if (text.find(" · ") != std::string_view::npos) {
            // Tried before the templates, since a "%s" could swallow the separator and the parts
            // after it. The strict form gives up if an English part stays untranslated, which
            // leaves the text to the templates.
            std::string strict = compound(text, true);
            if (strict != text) {
                result = std::move(strict);
                changed = true;
            }
        }
        if (!changed && !templates_.empty()) {
            std::string hit = match(text);
            if (!hit.empty())
                result = std::move(hit);
        }
    }
    // The lenient pass keeps parts it cannot translate. A text without a separator comes here too
    // if it has a space, which is how a name with a numeral reaches part.
    if (result == text)
        result = compound(text, false);
    if (result == text && text.find(". ") != std::string_view::npos)
        result = sentences(text);
    if (ko)
        result = ko_particles(result);
    // Tested before the insert, so an insert at exactly 4096 entries still goes in and the next
    // one through here starts from an empty map.
    if (cache_.size() > CACHE_LIMIT)
        cache_.clear();
    // Unchanged texts are stored as well, so the rules do not run again for them.
    cache_[std::string(text)] = result;
    return result;
}

std::string PatternTranslation::match(std::string_view text) {
    const Template *best = nullptr;
    std::vector<std::string> best_values;
    std::vector<std::string> values;
    auto consider = [&](const std::vector<size_t> &group) {
        for (size_t at : group) {
            const Template &t = templates_[at];
            // Skips the costly match when the template could not win. On equal weight the earlier
            // one stays, and the group with a fixed first character is tried before the loose one.
            if (best && t.literal_length <= best->literal_length)
                continue;
            if (match_template(t.tokens, text, values)) {
                best = &t;
                best_values = values;
            }
        }
    };
    if (auto it = by_head_.find(std::string_view(text.data(), pt_first_char(text).size()));
        it != by_head_.end())
        consider(it->second);
    consider(loose_);
    if (!best)
        return {};
    const Template &chosen = *best;
    // A capture may itself be a name or a phrase with a translation. One as long as the text is
    // left alone: "%.1f" captures all of "3.5", and message would come straight back here without
    // end.
    for (std::string &v : best_values)
        if (v.size() < text.size())
            v = message(v);
    return fill(chosen.translated, best_values);
}

std::string PatternTranslation::fill(std::string_view translated,
                                     const std::vector<std::string> &values) const {
    // Every placeholder of the translation becomes a plain "%s" of the chosen value and every other
    // percent sign a literal one, so the formatter sees no sequence the translator wrote.
    std::string pattern;
    std::vector<FormatArg> args;
    size_t next = 0;
    for (size_t i = 0; i < translated.size();) {
        char c = translated[i];
        if (c != '%') {
            pattern += c;
            ++i;
            continue;
        }
        if (i + 1 < translated.size() && translated[i + 1] == '%') {
            pattern += "%%";
            i += 2;
            continue;
        }
        size_t j = i + 1;
        size_t position = 0;
        size_t digits = j;
        // Nine digits at most, so the position cannot overflow. A longer run is not followed by
        // "$" at that point and ends up as plain text.
        while (digits < translated.size() && pt_digit(translated[digits]) && digits - j < 9)
            position = position * 10 + size_t(translated[digits++] - '0');
        bool positioned = digits > j && digits < translated.size() && translated[digits] == '$';
        if (positioned)
            j = digits + 1;
        while (j < translated.size() && pt_flag(translated[j]))
            ++j;
        if (j >= translated.size() || !pt_conversion(translated[j])) {
            pattern += "%%";
            ++i;
            continue;
        }
        // Positions count from 1 and do not advance the running counter. "%2$s of %1$s" with "a"
        // and "b" gives "b of a"; "%0$s" finds no value.
        size_t index = positioned ? position : ++next;
        if (index >= 1 && index <= values.size()) {
            pattern += "%s";
            args.emplace_back(values[index - 1]);
        } else {
            // No value for it: it stays as the translator wrote it.
            for (size_t k = i; k <= j; ++k)
                pattern += translated[k] == '%' ? std::string("%%") : std::string(1, translated[k]);
        }
        i = j + 1;
    }
    // The leading :: is needed, as the member of the same name hides the free formatter.
    return ::fill(pattern, args);
}

std::string PatternTranslation::compound(std::string_view text, bool all_parts) {
    std::vector<std::string_view> parts;
    constexpr std::string_view SEP = " · ";
    for (size_t start = 0;;) {
        size_t at = text.find(SEP, start);
        if (at == std::string_view::npos) {
            parts.push_back(text.substr(start));
            break;
        }
        parts.push_back(text.substr(start, at - start));
        start = at + SEP.size();
    }
    // A lone word goes back as it is, without the "The " lookup in part.
    if (parts.size() == 1 && parts[0].find(' ') == std::string_view::npos)
        return std::string(text);
    bool any = false;
    std::string out;
    for (size_t i = 0; i < parts.size(); ++i) {
        std::string done = part(parts[i]);
        if (done != parts[i])
            any = true;
        else if (all_parts && pt_two_latin(parts[i]))
            return std::string(text);
        if (i > 0)
            out += SEP;
        out += done;
    }
    return any ? out : std::string(text);
}

std::string PatternTranslation::part(std::string_view text) {
    if (text.empty())
        return {};
    if (const std::string *hit = exact(text))
        return *hit;
    // Finds names whose row carries the article when the screen shows them without it.
    if (const std::string *hit = exact("The " + std::string(text)))
        return *hit;
    if (const std::string *hit = upper_key(text))
        return upper(*hit);
    // Long parts skip the template search, which tries many splits.
    if (!templates_.empty() && pt_count_chars(text) < 80) {
        std::string hit = match(text);
        if (!hit.empty())
            return hit;
    }
    size_t space = text.rfind(' ');
    if (space != std::string_view::npos) {
        std::string_view numeral = text.substr(space + 1);
        for (std::string_view roman : PT_ROMAN) {
            if (numeral != roman)
                continue;
            std::string_view name = text.substr(0, space);
            // The name goes through all the rules again without its numeral, so one row for "Iron
            // Guard" also serves "Iron Guard IV". The numeral is put back only if the name
            // changed.
            std::string done = part(name);
            if (done != name)
                return done + " " + std::string(numeral);
            break;
        }
    }
    return std::string(text);
}

std::string PatternTranslation::sentences(std::string_view text) {
    std::vector<std::string> pieces;
    for (size_t start = 0;;) {
        size_t at = text.find(". ", start);
        if (at == std::string_view::npos) {
            pieces.emplace_back(text.substr(start));
            break;
        }
        // The period stays with its sentence and the space is dropped, so "Win. Lose." gives
        // "Win." and "Lose.", each looked up as a row would spell it.
        pieces.emplace_back(text.substr(start, at + 1 - start));
        start = at + 2;
    }
    std::string out;
    for (size_t i = 0; i < pieces.size(); ++i) {
        std::string done = pieces[i].size() < text.size() ? message(pieces[i]) : pieces[i];
        // One sentence left in English returns the whole text untouched rather than a mix of two
        // languages.
        if (done == pieces[i] && pt_two_latin(pieces[i]))
            return std::string(text);
        if (i > 0)
            out += ' ';
        out += done;
    }
    return out;
}

std::string PatternTranslation::ko_particles(std::string_view text) {
    // Each written form in the table contains a closing bracket, so a text without one has nothing
    // to resolve.
    if (text.find(')') == std::string_view::npos)
        return std::string(text);
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        // -1 stands for an unknown sound, such as after a Latin letter or at the start; the pair
        // then stays as written.
        int final_sound = -1;
        if (i > 0) {
            char before = text[i - 1];
            if (pt_digit(before))
                final_sound = PT_KO_DIGIT_FINAL[size_t(before - '0')];
            else if (before == '%')
                final_sound = 0;
            else if (int syllable = pt_hangul_before(text, i); syllable >= 0)
                final_sound = syllable % 28;
        }
        const PtKoPair *found = nullptr;
        if (final_sound >= 0)
            for (const PtKoPair &pair : PT_KO_PAIRS)
                if (text.substr(i).starts_with(pair.written)) {
                    found = &pair;
                    break;
                }
        if (!found) {
            out += text[i];
            ++i;
            continue;
        }
        // The "(으)로" pair treats the final ㄹ, index 8, like a vowel: 칼 has offset 8828, 8828 % 28
        // = 8, so it takes 로, yet 을 from "을(를)". A 3 has final 16 and takes 으로.
        bool consonant =
            found->written == "(으)로" ? !(final_sound == 0 || final_sound == 8) : final_sound != 0;
        out += consonant ? found->after_consonant : found->after_vowel;
        i += found->written.size();
    }
    return out;
}
