/*
 * Turns Unix seconds, player-typed text and loosely typed JSON records into the day and week keys,
 * verdicts, filtered lines, scores and tables used by the online rules. Text is decoded to code
 * points first. The word checks then meet in one span finder: the chat filter masks the spans it
 * returns, while the yes/no checks only ask whether there are any. Numbers from JSON records go
 * through one bounded reader, so a missing or unusable field becomes a default rather than an
 * error. The current time is passed in by the caller, and the only shared state is a set of word
 * tables built once on first use.
 */
#include "cloud/social_rules.h"

#include "base/format.h"
#include "base/unicode.h"
#include "cloud/reset_clock.h"
#include "cloud/social_words.h"

#include <sodium.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace social_rules {

namespace {

using Text = std::u32string;
using TextView = std::u32string_view;

// Offset and length in code points of the text that was searched, never of a normalised copy, so a
// caller can mask the original with it.
struct SocialSpan {
    size_t start, length;
};

bool social_space(char32_t c) {
    return c == U' ' || c == U'\t' || c == U'\n' || c == U'\r' || c == U'\v' || c == U'\f';
}

// Returns a view into the caller's text, so that text must outlive the result. Blank input gives
// an empty view.
TextView social_trim(TextView s) {
    size_t a = 0, b = s.size();
    while (a < b && social_space(s[a]))
        ++a;
    while (b > a && social_space(s[b - 1]))
        --b;
    return s.substr(a, b - a);
}

bool social_digit(char32_t c) {
    return c >= U'0' && c <= U'9';
}

// `@` and `$` count as letters because they are read as "a" and "s" below. Were they separators, a
// word written with them would be split before it could be compared.
bool social_is_letter(char32_t c) {
    return unicode::has_case(c) || c == U'ç' || c == U'ğ' || c == U'ı' || c == U'ö' || c == U'ş' ||
           c == U'ü' || c == U'@' || c == U'$';
}

// Look-alike letters and digits read as the plain letter they stand for.
struct SocialFold {
    // A string rather than one character, since ß becomes "ss".
    const char32_t *to;
    std::u32string_view from;
};
constexpr SocialFold SOCIAL_FOLDS[] = {
    {U"s", U"ş5$"},  {U"c", U"ç"},       {U"g", U"ğ"},  {U"o", U"öóõ0"}, {U"u", U"üú"},
    {U"e", U"éèê3"}, {U"a", U"áàâãä4@"}, {U"i", U"í1"}, {U"ss", U"ß"},   {U"t", U"7"},
};

// Null means the character has no replacement and is kept as it is.
const char32_t *social_fold(char32_t c) {
    for (const SocialFold &fold : SOCIAL_FOLDS)
        if (fold.from.find(c) != std::u32string_view::npos)
            return fold.to;
    return nullptr;
}

// Lower-cases first because the fold table lists only small letters: "B4D" becomes "b4d", then
// "bad". The result can be longer than the input, so offsets in it don't fit the original text.
Text social_norm(TextView word) {
    Text out;
    for (char32_t c : unicode::lower(word)) {
        if (const char32_t *to = social_fold(c))
            out += to;
        else
            out += c;
    }
    return out;
}

// Cuts every run of one repeated character to a single one, so "baaad" and "bad" compare equal.
Text social_squash(TextView word) {
    Text out;
    for (char32_t c : word)
        if (out.empty() || out.back() != c)
            out += c;
    return out;
}

Text social_letters_only(TextView text) {
    Text out;
    for (char32_t c : text)
        if (social_is_letter(c) || social_digit(c))
            out += c;
    return out;
}

bool social_contains(TextView text, TextView part) {
    return text.find(part) != TextView::npos;
}

// Maximal runs of letters and digits; single characters written apart ("a b c", "a.b.c") join into
// one span with what lies between them.
std::vector<SocialSpan> social_words(TextView text) {
    std::vector<SocialSpan> runs;
    size_t start = 0;
    bool in_word = false;
    // Runs one step past the end, where `word` is false, so that a word ending the text is closed
    // too.
    for (size_t i = 0; i <= text.size(); ++i) {
        const bool word = i < text.size() && (social_is_letter(text[i]) || social_digit(text[i]));
        if (word && !in_word)
            start = i;
        if (!word && in_word)
            runs.push_back({start, i - start});
        in_word = word;
    }
    std::vector<SocialSpan> out;
    for (size_t i = 0; i < runs.size();) {
        size_t j = i;
        // Starts at most 3 apart means at most two characters between single letters. "a b c" has
        // runs at 0, 2 and 4, which become one span from 0 of length 4 + 1 - 0 = 5.
        if (runs[i].length == 1)
            while (j + 1 < runs.size() && runs[j + 1].length == 1 && runs[j + 1].start - runs[j].start <= 3)
                ++j;
        if (j > i)
            out.push_back({runs[i].start, runs[j].start + 1 - runs[i].start});
        else
            out.push_back(runs[i]);
        i = j + 1;
    }
    return out;
}

// `squashed` is `norm` without doubled letters. `word_only` roots match only as a whole word,
// never inside a longer one.
struct SocialRoot {
    Text norm, squashed;
    bool word_only;
};

// The built-in lists as the filter compares them, made once from the constant lists.
struct SocialTables {
    std::vector<SocialRoot> roots;
    std::vector<Text> raw_words, phrases, prefix_roots;
};

// Built on the first call and constant afterwards; the language guarantees that a static local is
// initialised once even when threads race to it.
const SocialTables &social_tables() {
    static const SocialTables tables = [] {
        SocialTables t;
        for (std::string_view root : social_words::PROFANITY) {
            const bool word_only = std::find(social_words::WORD_ONLY.begin(), social_words::WORD_ONLY.end(),
                                             root) != social_words::WORD_ONLY.end();
            Text norm = social_norm(unicode::code_points(root));
            Text squashed = social_squash(norm);
            t.roots.push_back({std::move(norm), std::move(squashed), word_only});
        }
        // Only lower-cased, not folded: these words match in their own spelling, and look-alike
        // digits or accents don't lead to them.
        for (std::string_view w : social_words::RAW_WORDS)
            t.raw_words.push_back(unicode::lower(unicode::code_points(w)));
        for (std::string_view p : social_words::PHRASES)
            t.phrases.push_back(unicode::code_points(p));
        for (std::string_view p : social_words::NAME_PREFIX_ROOTS)
            t.prefix_roots.push_back(social_norm(unicode::code_points(p)));
        return t;
    }();
    return tables;
}

// `word` may be a joined span such as "a.b.c", so the separators are dropped before comparing. The
// checks go from exact spelling to the folded form and then to the squashed form.
bool social_bad_word(TextView word, const WordList &content) {
    const SocialTables &t = social_tables();
    const Text letters = social_letters_only(word);
    if (std::find(t.raw_words.begin(), t.raw_words.end(), unicode::lower(letters)) != t.raw_words.end())
        return true;
    const Text w = social_norm(letters);
    if (w.empty())
        return false;
    const Text squashed = social_squash(w);
    if (content.words.contains(w) || content.words.contains(squashed))
        return true;
    for (const SocialRoot &r : t.roots) {
        if (w == r.norm || squashed == r.squashed)
            return true;
        // Roots shorter than four characters are matched as whole words only, because they would
        // turn up inside too many ordinary words. Squashed text has no doubled letters, so a root
        // that has them can't be found there and that search is left out.
        if (r.norm.size() >= 4 && !r.word_only &&
            (social_contains(w, r.norm) || (r.squashed == r.norm && social_contains(squashed, r.norm))))
            return true;
    }
    return false;
}

// The text's words normalised and joined by single spaces, with a space at each end.
Text social_spaced(TextView text) {
    // Only the plain space separates words here. "Foo  Bar" gives " foo bar ", and blank text
    // gives a single space. The outer spaces let a plain substring search match whole words, even
    // at either end of the text.
    const Text norm = social_norm(text);
    Text out = U" ";
    size_t i = 0;
    while (i < norm.size()) {
        while (i < norm.size() && norm[i] == U' ')
            ++i;
        const size_t start = i;
        while (i < norm.size() && norm[i] != U' ')
            ++i;
        if (i > start) {
            out += norm.substr(start, i - start);
            out += U' ';
        }
    }
    return out;
}

// Spans come in the order of the checks, not of the text, and may overlap.
std::vector<SocialSpan> social_bad_spans(TextView text, const WordList &content) {
    std::vector<SocialSpan> spans;
    for (const SocialSpan &s : social_words(text))
        if (social_bad_word(text.substr(s.start, s.length), content))
            spans.push_back(s);
    // Built-in phrases are compared with the text exactly as given, capitals included. Searching
    // on from `at + 1` also finds overlapping occurrences.
    for (const Text &phrase : social_tables().phrases)
        for (size_t at = text.find(phrase); at != TextView::npos; at = text.find(phrase, at + 1))
            spans.push_back({at, phrase.size()});
    if (!content.substrings.empty()) {
        const Text lowered = unicode::lower(text);
        for (const Text &part : content.substrings)
            if (const size_t at = lowered.find(part); !part.empty() && at != Text::npos)
                spans.push_back({at, part.size()});
    }
    // The phrase is found in a normalised copy whose offsets don't map back, so the whole text
    // becomes the span. One such span covers everything, hence the `break`.
    if (!content.phrases.empty()) {
        const Text spaced = social_spaced(text);
        for (const Text &phrase : content.phrases)
            if (social_contains(spaced, phrase)) {
                spans.push_back({0, text.size()});
                break;
            }
    }
    return spans;
}

bool social_has_profanity(TextView text, const WordList &content) {
    return !social_bad_spans(text, content).empty();
}

Text social_key(TextView trimmed) {
    return unicode::lower(trimmed);
}

// Digits, underscores and letters without case are their own lower case, so they don't count as
// capitals.
bool social_upper(char32_t c) {
    return unicode::lower(c) != c;
}

// `sodium_init` may be called again and again; it is negative only when the library can't be set
// up, and then there is no random source to go on with. `randombytes_uniform` draws evenly from 0
// to `bound` - 1.
uint32_t social_system_draw(uint32_t bound) {
    if (sodium_init() < 0)
        std::abort();
    return randombytes_uniform(bound);
}

const Dict *social_record(const Value &v) {
    return v.if_object();
}

// A whole number the server sent; anything else, NaN and values past the int64 range read as `def`.
int64_t social_whole(const Value *v, int64_t def) {
    if (!v)
        return def;
    // Integers are taken directly, because a double can't hold every whole number above 2^53.
    if (v->is_int64())
        return v->get_int64();
    const std::optional<double> x = json::finite_of(v);
    return x ? json::to_int64(*x).value_or(def) : def;
}

int64_t social_whole(const Dict &d, std::string_view key, int64_t def) {
    return social_whole(d.if_contains(key), def);
}

} // namespace

// The parts are zero-padded, so keys of four-digit years also sort by date as plain strings.
std::string istanbul_day(int64_t unix) {
    const reset_clock::CivilDate d = reset_clock::civil_date(unix, IST_OFFSET_S);
    return fill("%04d-%02d-%02d", {d.year, d.month, d.day});
}

// By the ISO rule the year belongs to the week, not to the date: 1 January 2027 is a Friday and
// falls in 2026-W53.
std::string istanbul_week(int64_t unix) {
    const reset_clock::IsoWeek w = reset_clock::iso_week(unix, IST_OFFSET_S);
    return fill("%04d-W%02d", {w.year, w.week});
}

double week_fraction(int64_t unix) {
    const int64_t t = unix + IST_OFFSET_S;
    // Integer division rounds toward zero, so times before 1970 need the second form to round
    // down: t = -1 gives day -1 and second 86399.
    const int64_t day = t >= 0 ? t / reset_clock::DAY_S : (t - reset_clock::DAY_S + 1) / reset_clock::DAY_S;
    const int64_t second = t - day * reset_clock::DAY_S;
    // 1 January 1970 was a Thursday: weekday 3 counted from Monday.
    const int64_t weekday = ((day + 3) % 7 + 7) % 7;
    // For `unix` 0, t is 10800, the day is 0 and the weekday 3, so the share is (3 * 86400 +
    // 10800) / 604800, about 0.446.
    return double(weekday * reset_clock::DAY_S + second) / double(reset_clock::WEEK_S);
}

// An entry containing a space becomes a phrase, any other a single word. Both are normalised the
// same way as the text they are later compared with.
WordList word_list(const Dict &doc) {
    WordList list;
    for (const Value &v : json::list(doc, "words")) {
        if (!v.is_string())
            continue;
        const Text entry = unicode::code_points(v.get_string());
        if (entry.find(U' ') != Text::npos) {
            const Text spaced = social_spaced(entry);
            // An entry made only of spaces comes out as a single space, which would match every
            // text, so it is dropped.
            if (spaced.size() > 1)
                list.phrases.push_back(spaced);
        } else if (Text norm = social_norm(entry); !norm.empty()) {
            list.words.insert(std::move(norm));
        }
    }
    // Fragments are not lower-cased here, yet they are searched for in lower-cased text, so the
    // document has to hold them in lower case.
    for (const Value &v : json::list(doc, "substrings"))
        if (v.is_string() && !v.get_string().empty())
            list.substrings.push_back(unicode::code_points(v.get_string()));
    return list;
}

std::string key(std::string_view name) {
    // Held in a variable because `social_trim` returns a view into it.
    const Text points = unicode::code_points(name);
    return unicode::to_utf8(social_key(social_trim(points)));
}

// The checks run from cheapest to dearest and the first failure is the answer. After the character
// check the name is plain ASCII, which the byte-wise checks below rely on.
std::string name_error(std::string_view value, const WordList &content) {
    const Text points = unicode::code_points(value);
    const TextView name = social_trim(points);
    if (name.size() < NAME_MIN_LEN || name.size() > NAME_MAX_LEN)
        return "3-16 characters";
    // The 0x80 test must come before the cast to `char`, which could otherwise cut a foreign
    // letter down to an allowed one: U+0141 would become "A".
    for (char32_t c : name)
        if (c >= 0x80 || NAME_CHARS.find(char(c)) == std::string_view::npos)
            return "Letters, numbers and _ only";
    const std::string lowered = unicode::to_utf8(social_key(name));
    for (std::string_view word : RESERVED_WORDS)
        if (lowered.find(word) != std::string::npos)
            return "Name not allowed";
    // A reserved prefix is refused alone or followed by digits, underscores ignored. "mod_12"
    // leaves "12" and is refused, while "modern" leaves "ern" and passes this check.
    for (std::string_view prefix : RESERVED_PREFIX) {
        if (lowered == prefix)
            return "Name not allowed";
        if (!lowered.starts_with(prefix))
            continue;
        std::string rest;
        for (char c : std::string_view(lowered).substr(prefix.size()))
            if (c != '_')
                rest += c;
        if (!rest.empty() &&
            std::all_of(rest.begin(), rest.end(), [](char c) { return c >= '0' && c <= '9'; }))
            return "Name not allowed";
    }
    if (name_has_profanity(value, content))
        return "Name not allowed";
    return "";
}

// Tries several readings of one name, since each can hide a word from the others: underscores as
// spaces, the name as typed, a split at digits and capitals, and finally the bare letters tested
// against roots at the start.
bool name_has_profanity(std::string_view value, const WordList &content) {
    const Text points = unicode::code_points(value);
    const TextView name = social_trim(points);
    const Text k = social_key(name);
    Text spaced = k;
    std::replace(spaced.begin(), spaced.end(), U'_', U' ');
    if (social_has_profanity(spaced, content) || social_has_profanity(k, content))
        return true;
    // "BadWord_2" reads as "Bad Word 2".
    Text parts;
    // Walks the trimmed name rather than `k`, which has lost its capitals. A run of capitals stays
    // together, so "BADWord" isn't split.
    for (size_t i = 0; i < name.size(); ++i) {
        const char32_t c = name[i];
        if (i > 0) {
            const char32_t prev = name[i - 1];
            if (c == U'_' || social_digit(c) != social_digit(prev) ||
                (social_upper(c) && !social_upper(prev) && !social_digit(prev)))
                parts += U' ';
        }
        if (c != U'_')
            parts += c;
    }
    if (social_has_profanity(parts, content))
        return true;
    const Text letters = social_norm(social_letters_only(k));
    const Text squashed = social_squash(letters);
    for (const Text &root : social_tables().prefix_roots)
        if (letters.starts_with(root) || squashed.starts_with(root))
            return true;
    return false;
}

std::string random_name(const Draw &draw) {
    // When `draw` is empty this binds to a temporary function object, which the reference keeps
    // alive until the end of the function.
    const Draw &pick = draw ? draw : Draw(social_system_draw);
    std::string candidate;
    for (int attempt = 0; attempt < 20; ++attempt) {
        const uint32_t digits = 4 + pick(3);
        uint32_t low = 1;
        // `low` is the smallest number with that many digits. For 4 digits it is 1000, and 1000 +
        // pick(9000) covers 1000 to 9999, so there is never a leading zero.
        for (uint32_t i = 1; i < digits; ++i)
            low *= 10;
        candidate = std::string(THEME_WORD) + std::to_string(low + pick(low * 9));
        if (name_error(candidate).empty())
            break;
    }
    return candidate;
}

// The first change is free. Later ones cost `RENAME_COST`, or `RENAME_RUSH_COST` while some of the
// waiting time is still left.
int64_t rename_cost(int64_t name_changes, int64_t wait_s) {
    if (name_changes <= 0)
        return 0;
    return wait_s > 0 ? RENAME_RUSH_COST : RENAME_COST;
}

// A `last_at` of 0 or less means no earlier rename. Renamed at 1000000 and asked at 1100000, the
// wait is 1000000 + 604800 - 1100000 = 504800 seconds.
int64_t rename_wait_s(int64_t last_at, int64_t now) {
    if (last_at <= 0)
        return 0;
    return std::max<int64_t>(0, last_at + RENAME_COOLDOWN_S - now);
}

// Rounds up, so a started day counts as a whole one: 504800 seconds are 5.84 days and give 6.
int64_t rename_wait_days(int64_t wait_s) {
    if (wait_s <= 0)
        return 0;
    return (wait_s + reset_clock::DAY_S - 1) / reset_clock::DAY_S;
}

bool has_profanity(std::string_view text, const WordList &content) {
    return social_has_profanity(unicode::code_points(text), content);
}

std::string filter_text(std::string_view text, const WordList &content) {
    const Text points = unicode::code_points(text);
    Text line;
    for (char32_t c : social_trim(points)) {
        if (c == U'\n' || c == U'\r' || c == U'\t')
            c = U' ';
        if (c == U' ' && !line.empty() && line.back() == U' ')
            continue;
        line += c;
    }
    // The cut comes before the search, so the spans fit the line that is sent and a word cut short
    // is judged by what remains of it.
    if (line.size() > CHAT_MAX)
        line.resize(CHAT_MAX);
    // Overlapping spans do no harm, as a star is just written twice.
    for (const SocialSpan &s : social_bad_spans(line, content))
        std::fill_n(line.begin() + ptrdiff_t(s.start), std::min(s.length, line.size() - s.start), U'*');
    return unicode::to_utf8(line);
}

int64_t chat_since(const List &held, int64_t now) {
    int64_t newest = 0;
    for (const Value &v : held)
        if (const Dict *m = social_record(v); m && !json::flag(*m, "pending"))
            newest = std::max(newest, social_whole(*m, "created_at", 0));
    // Asks again for the last minute before the newest held message, so the answer can repeat
    // messages already held. With `now` 1000000 and the newest at 999000 it returns 998940; it
    // never reaches back further than `CHAT_HISTORY_S`.
    if (newest > 0)
        return std::max(now - CHAT_HISTORY_S, newest - CHAT_RESUME_MARGIN_S);
    return now - CHAT_HISTORY_S;
}

std::string chat_error(std::string_view text, int64_t last_sent_ms, int64_t now_ms) {
    const Text points = unicode::code_points(text);
    const TextView body = social_trim(points);
    if (body.empty())
        return "empty";
    if (body.size() > CHAT_MAX)
        return "too_long";
    // A gap of exactly `CHAT_GAP_MS` is enough. A `last_sent_ms` of 0 or less means nothing was
    // sent yet.
    if (last_sent_ms > 0 && now_ms - last_sent_ms < CHAT_GAP_MS)
        return "too_soon";
    return "";
}

bool sticker_known(std::string_view id) {
    for (const StickerTab &tab : STICKERS)
        if (std::find(tab.stickers.begin(), tab.stickers.end(), id) != tab.stickers.end())
            return true;
    return false;
}

// Only the two tags are translated, never the sender's own text. Without `tr` they stay in
// English.
std::string preview(const Dict &message, const Translate &tr) {
    auto translated = [&](std::string_view s) { return tr ? tr(s) : std::string(s); };
    const std::string kind = json::text(message, "kind", "text");
    std::string body = json::text(message, "text");
    if (kind == "sticker")
        body = translated("[Sticker]");
    else if (kind == "build")
        body = translated("[Skill set]");
    const std::string name = json::text(message, "name");
    return name.empty() ? body : fill("%s: %s", {name, body});
}

// The stage decides and the level breaks ties, which holds while the level stays below
// `SCORE_MUL`. Stage 120 at level 45 gives 1200000045.
int64_t score(int64_t best_stage, int64_t level) {
    return best_stage * SCORE_MUL + level;
}

// The highest believable stage grows with the level: level 1 allows up to stage 40. The range
// checks come first, so the multiplication can't overflow.
bool plausible(int64_t best_stage, int64_t level) {
    return level >= 1 && level <= 1000000 && best_stage >= 0 && best_stage <= 100000 &&
           best_stage <= level * 10 + 30;
}

Dict entry(std::string_view name, const Dict &summary, const Dict &published) {
    // Server numbers arrive as any JSON: whole() bounds them, and a NaN or an overflow reads as missing.
    const int64_t level = std::min<int64_t>(1000000, std::max({int64_t(1), social_whole(summary, "level", 1),
                                                               social_whole(published, "level", 0)}));
    // Needs the final `level`, as the cap is the same one `plausible` applies. A summary with
    // level 5 and stage 200 and nothing published gives min(80, 200) = 80 and a score of
    // 800000005.
    const int64_t best = std::min<int64_t>(
        std::min<int64_t>(100000, level * 10 + 30),
        std::max({int64_t(0), social_whole(summary, "stage", 0), social_whole(published, "best_stage", 0)}));
    const int64_t rank = std::clamp<int64_t>(social_whole(summary, "rank", 0), 0, 99);
    Dict out;
    out["name"] = std::string(name);
    out["best_stage"] = best;
    out["level"] = level;
    out["rank"] = rank;
    out["score"] = score(best, level);
    return out;
}

// Both ends of a tier are included: place 7 falls in 4 to 10 and gets 12000 diamond, 10
// skill_ticket and 700 hollow_jade. A place outside the tiers, such as 0 or 1001, gives an empty
// record.
Dict weekly_items(int64_t position) {
    Dict out;
    for (const RewardTier &tier : WEEKLY_TIERS) {
        if (position < tier.from || position > tier.to)
            continue;
        for (size_t i = 0; i < WEEKLY_WALLETS.size(); ++i)
            if (tier.amounts[i] > 0)
                out[WEEKLY_WALLETS[i]] = tier.amounts[i];
        break;
    }
    return out;
}

int64_t weekly_reward(int64_t position) {
    return social_whole(weekly_items(position), "diamond", 0);
}

List league_table(const List &seats, const List &shadow_finals, double fraction) {
    List rows;
    for (const Value &v : seats)
        if (const Dict *seat = social_record(v)) {
            Dict row = *seat;
            if (!row.contains("shadow"))
                row["shadow"] = false;
            rows.push_back(std::move(row));
        }
    // Tests the size first, because the unsigned subtraction would wrap around in a group with
    // more rows than seats.
    const size_t free = rows.size() < LEAGUE_GROUP_SIZE ? LEAGUE_GROUP_SIZE - rows.size() : 0;
    const size_t count = shadow_finals.size();
    std::vector<size_t> picked;
    if (free >= count) {
        for (size_t i = 0; i < count; ++i)
            picked.push_back(i);
    } else {
        // Takes shadows evenly from the whole list rather than only its start: 40 finals for 25
        // seats pick 0, 1, 3, 4, 6 and so on. With no free seat the loop doesn't run, so nothing
        // is divided by zero.
        for (size_t i = 0; i < free; ++i)
            picked.push_back(i * count / free);
    }
    // `std::clamp` doesn't turn NaN into a number, so a fraction that isn't finite counts as 0 and
    // the shadows start with no points.
    const double share = std::isfinite(fraction) ? std::clamp(fraction, 0.0, 1.0) : 0.0;
    for (size_t i : picked) {
        const double final_points = json::finite_of(&shadow_finals[i]).value_or(0.0);
        Dict row;
        row["shadow"] = true;
        row["points"] = json::saturate_int64(std::round(final_points * share));
        row["name"] = "";
        rows.push_back(std::move(row));
    }
    auto points = [](const Value &row) { return social_whole(row.get_object(), "points", 0); };
    auto shadow = [](const Value &row) { return json::flag(row.get_object(), "shadow"); };
    // On equal points a real player stands above a shadow. Being stable, the sort leaves other
    // ties in the order they came in.
    std::stable_sort(rows.begin(), rows.end(), [&](const Value &a, const Value &b) {
        if (points(a) != points(b))
            return points(a) > points(b);
        return !shadow(a) && shadow(b);
    });
    return rows;
}

// An attack counts as lost when it is still listed under `open` at least `WORLD_BOSS_OPEN_S` after
// its start, began today and wasn't an advert attack.
int64_t world_boss_lost_attempts(const Dict &entry, int64_t unix) {
    const std::string today = istanbul_day(unix);
    if (json::text(entry, "day") != today)
        return 0;
    int64_t lost = 0;
    for (const Value &v : json::list(entry, "open")) {
        const Dict *item = social_record(v);
        if (!item || json::flag(*item, "ad"))
            continue;
        // `at` is in milliseconds, while `unix` is in seconds.
        const int64_t start = social_whole(*item, "at", 0) / 1000;
        if (start <= unix - WORLD_BOSS_OPEN_S && istanbul_day(start) == today)
            ++lost;
    }
    // Refunds noted on an earlier day don't count against today's allowance.
    const int64_t used = json::text(entry, "refund_day") == today ? social_whole(entry, "refunds", 0) : 0;
    // With two lost attacks and no refund used this gives min(2, 1 - 0) = 1; once that refund is
    // used it gives 0.
    return std::max<int64_t>(0, std::min(lost, WORLD_BOSS_CRASH_REFUNDS - used));
}

// An entry from another day means nothing was spent today. With `day_attempts` 3 and one lost
// attack handed back, 2 are spent and 1 is left.
int64_t world_boss_attempts_left(const Dict &entry, int64_t unix) {
    if (json::text(entry, "day") != istanbul_day(unix))
        return WORLD_BOSS_ATTEMPTS;
    const int64_t spent =
        std::max<int64_t>(0, social_whole(entry, "day_attempts", 0) - world_boss_lost_attempts(entry, unix));
    return std::max<int64_t>(0, WORLD_BOSS_ATTEMPTS - spent);
}

// Because lost attacks are handed back, the offer can disappear again during the day: once an open
// attack is old enough, the free attacks go from 0 to 1.
bool world_boss_ad_ready(const Dict &entry, int64_t unix) {
    return world_boss_attempts_left(entry, unix) == 0 && json::text(entry, "ad_day") != istanbul_day(unix);
}

} // namespace social_rules
