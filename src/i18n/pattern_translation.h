#pragma once
// One language's catalogue. Besides the exact English-to-translation map it translates texts that
// screens assemble at run time and that can never stand in the table whole: formats already filled
// in ("Lv. 12" from "Lv. %d"), parts joined with " · ", names with a Roman numeral after them and
// several sentences in one text. In Korean it also resolves the particle pairs translators write
// after words filled in at run time. Main thread only: the cache is not guarded.
//
// Translations are data: a template's translation is filled through our own formatter, never a
// printf-style one, and placeholders it has no value for stay as written.

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class PatternTranslation {
public:
    // Lets the maps be probed with a view, without a copy of the text.
    struct TextHash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    template <class V> using TextMap = std::unordered_map<std::string, V, TextHash, std::equal_to<>>;

    // Upper-cases a text for a language (Turkish dotted i and the rest). The rules hold no case
    // tables of their own: the screens pass the text layout's.
    using UpperCase = std::function<std::string(std::string_view text, std::string_view locale)>;

    static constexpr size_t CACHE_LIMIT = 4096;

    PatternTranslation(std::string locale, UpperCase upper);

    const std::string &locale() const { return locale_; }
    // One table row; an empty translation is ignored.
    void add(std::string_view source, std::string_view translated);
    // The text to show for `text`; the text itself when no rule changes it.
    std::string message(std::string_view text);
    // The translation of `text` by its best template, or "" when none matches.
    std::string match(std::string_view text);
    bool has_exact(std::string_view text) const { return exact_.find(text) != exact_.end(); }
    size_t cache_size() const { return cache_.size(); }

    // `text` with its Korean particle pairs resolved by the sound before each.
    static std::string ko_particles(std::string_view text);

    // One step of a compiled template.
    struct Token {
        enum class Kind { Literal, Text, Number } kind = Kind::Literal;
        std::string literal;
    };

private:
    struct Template {
        std::vector<Token> tokens;
        std::string translated;
        std::string key;
        size_t literal_length = 0;
    };

    std::string upper(std::string_view text) const { return upper_(text, locale_); }
    std::string fill(std::string_view translated, const std::vector<std::string> &values) const;
    std::string compound(std::string_view text, bool all_parts);
    std::string part(std::string_view text);
    std::string sentences(std::string_view text);
    const std::string *exact(std::string_view text) const;
    const std::string *upper_key(std::string_view text) const;

    std::string locale_;
    UpperCase upper_;
    TextMap<std::string> exact_;
    TextMap<std::string> upper_map_;
    std::vector<Template> templates_;
    TextMap<std::string> template_sources_;
    TextMap<std::vector<size_t>> by_head_;
    std::vector<size_t> loose_;
    TextMap<std::string> cache_;
};

// The pieces of a template key ("Lv. %d" gives a literal and a number), or none when the key is
// no template: no placeholder, or little more than placeholders.
bool compile_template(std::string_view key, std::vector<PatternTranslation::Token> &out);
// Characters left after "%%" becomes "%" and every placeholder is removed.
size_t template_literal_length(std::string_view key);
// Matches `tokens` against the whole of `text`, filling `values` with the captures in order.
bool match_template(const std::vector<PatternTranslation::Token> &tokens, std::string_view text,
                    std::vector<std::string> &values);
