/*
 * Turns a CSV strings table into one message catalogue per language, picks the language to use,
 * and keeps that choice in a small sectioned text file. Free functions do the parsing and matching
 * without shared state, while `I18n` holds the table, the built catalogues and the current code.
 * Table text passes through `read_table`, `parse_table` and `unescape` into a
 * `PatternTranslation`, which the `added` hook then receives. Hooks have to be set before the
 * first catalogue is built, because a cached catalogue is returned without calling `added` again.
 * The table is dropped after a switch unless `load_table` has run.
 */
#include "i18n/i18n.h"

#include "base/files.h"
#include "base/format.h"
#include "base/log.h"

#include <algorithm>
#include <cctype>

namespace {

// Works byte by byte, and the cast matters because `tolower` is undefined for negative `char`
// values.
std::string i18n_lower(std::string_view s) {
    std::string out(s);
    for (char &c : out)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// The result is a view into the input. Stripping '\r' lets lines of a CRLF file compare equal to
// those of an LF file.
std::string_view i18n_trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

// The column of a language: the first header cell from position 2 that holds its code exactly.
int i18n_column(const i18n::StringsTable &table, std::string_view code) {
    for (size_t i = 2; i < table.header.size(); ++i)
        if (table.header[i] == code)
            return int(i);
    return -1;
}

} // namespace

std::vector<std::string> i18n::codes() {
    std::vector<std::string> out;
    for (const Language &l : LANGUAGES)
        out.emplace_back(l.code);
    return out;
}

bool i18n::known_code(std::string_view code) {
    return !display_name(code).empty();
}

std::string_view i18n::display_name(std::string_view code) {
    for (const Language &l : LANGUAGES)
        if (l.code == code)
            return l.name;
    return {};
}

// Example: "zh-Hant-HK" becomes "zh_Hant_HK", its language part is "zh", and "hant" in the lowered
// whole selects "zh_TW". A locale without a separator is taken whole as the language.
std::string i18n::match_locale(std::string_view os_locale) {
    std::string locale(os_locale);
    std::replace(locale.begin(), locale.end(), '-', '_');
    std::string language = i18n_lower(locale.substr(0, locale.find('_')));
    // The list holds Portuguese only as "pt_BR", so a bare "pt" would fail `known_code` and end as
    // "en".
    if (language == "pt")
        return "pt_BR";
    if (language == "zh") {
        std::string all = i18n_lower(locale);
        for (std::string_view traditional : {"tw", "hk", "mo", "hant"})
            if (all.find(traditional) != std::string::npos)
                return "zh_TW";
        return "zh_CN";
    }
    // "in" is the old ISO 639 code for Indonesian, which some platforms still report.
    if (language == "in")
        return "id";
    return known_code(language) ? language : "en";
}

bool i18n::latin_shaped(std::string_view code) {
    return code != "ru" && code != "ja" && code != "ko" && code != "th";
}

std::vector<i18n::ScriptFont> i18n::script_font_order(std::string_view code) {
    std::vector<ScriptFont> out(SCRIPT_FONTS.begin(), SCRIPT_FONTS.end());
    auto own = std::find_if(out.begin(), out.end(), [code](const ScriptFont &f) { return f.code == code; });
    // Rotating the range up to `own + 1` moves that one font to the front and keeps the order of
    // the others. A code without a script font leaves the default order.
    if (own != out.end())
        std::rotate(out.begin(), own, own + 1);
    return out;
}

// A one-pass state machine over the bytes. The first record becomes the header; later ones are
// kept only with at least two cells and a non-empty first cell, the source text that `catalogue`
// uses as key.
i18n::StringsTable i18n::parse_table(std::string_view text) {
    StringsTable table;
    std::vector<std::string> record;
    std::string cell;
    bool quoted = false;
    // Tells a blank line, which yields no record, from a line such as `""` or `,` whose cells are
    // merely empty.
    bool any = false; // the record has begun
    auto end_cell = [&] {
        record.push_back(std::move(cell));
        cell.clear();
    };
    auto end_record = [&] {
        end_cell();
        if (table.header.empty())
            table.header = std::move(record);
        else if (record.size() >= 2 && !record[0].empty())
            table.rows.push_back(std::move(record));
        record.clear();
        any = false;
    };
    // A UTF-8 byte order mark would otherwise become part of the first header cell.
    if (text.starts_with("\xEF\xBB\xBF"))
        text.remove_prefix(3);
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (quoted) {
            if (c == '"') {
                // Inside quotes a doubled quote stands for one, so `"a ""b"""` gives `a "b"`. A
                // single quote ends the quoted part.
                if (i + 1 < text.size() && text[i + 1] == '"') {
                    cell += '"';
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                cell += c;
            }
            continue;
        }
        if (c == '"') {
            quoted = true;
            any = true;
        } else if (c == ',') {
            end_cell();
            any = true;
        } else if (c == '\n' || c == '\r') {
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
            if (any || !cell.empty())
                end_record();
        } else {
            cell += c;
            any = true;
        }
    }
    // Closes the last record when the text ends without a line break.
    if (any || !cell.empty())
        end_record();
    return table;
}

// Touches no `I18n` state, which is what lets the prefetch task run it on a worker.
i18n::StringsTable i18n::read_table(FileSystem &pack, std::string_view path) {
    std::optional<std::string> text = pack.read_text(path);
    if (!text) {
        log_line::warn("I18N_TABLE", fill("%s is missing or unreadable: every text stays English", {path}));
        return {};
    }
    return parse_table(*text);
}

std::string i18n::unescape(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\' || i + 1 == text.size()) {
            out += text[i];
            continue;
        }
        char next = text[i + 1];
        // Zero marks "no known escape"; that works because no supported escape produces a NUL.
        char made = 0;
        switch (next) {
        case 'n':
            made = '\n';
            break;
        case 't':
            made = '\t';
            break;
        case 'r':
            made = '\r';
            break;
        case 'a':
            made = '\a';
            break;
        case 'b':
            made = '\b';
            break;
        case 'f':
            made = '\f';
            break;
        case 'v':
            made = '\v';
            break;
        case '\'':
        case '"':
        case '\\':
            made = next;
            break;
        default:
            break;
        }
        // Only the backslash is copied here, and the next turn copies the character after it, so
        // `\q` comes out unchanged. That character can't be a backslash, since the switch handles
        // that pair.
        if (!made) {
            out += text[i];
            continue;
        }
        out += made;
        ++i;
    }
    return out;
}

namespace {

// Where an entry of the sectioned file sits: the line range of its value, if any.
struct I18nCfgEntry {
    size_t section_end = std::string_view::npos; // past the last line of the section, if found
    size_t line_begin = std::string_view::npos;  // the entry's line
    size_t line_end = std::string_view::npos;
    // A trimmed view into the searched text, quotes included; it must not outlive that text.
    std::string_view value;
};

// Scans one line at a time and stops at the header after the first matching section. For section
// "ui" and key "locale" in `[ui]\nlocale="de"\n`, the entry's line spans offsets 5 to 17 and
// `section_end` is 17.
I18nCfgEntry i18n_cfg_find(std::string_view text, std::string_view section, std::string_view key) {
    I18nCfgEntry found;
    bool inside = false;
    for (size_t begin = 0; begin < text.size();) {
        size_t nl = text.find('\n', begin);
        // The end includes the line break, so callers can cut and join the text at these offsets
        // without losing one.
        size_t end = nl == std::string_view::npos ? text.size() : nl + 1;
        std::string_view line =
            i18n_trim(text.substr(begin, (nl == std::string_view::npos ? text.size() : nl) - begin));
        if (line.starts_with('[') && line.ends_with(']')) {
            if (inside)
                return found;
            inside = i18n_trim(line.substr(1, line.size() - 2)) == section;
            if (inside)
                found.section_end = end;
        } else if (inside) {
            found.section_end = end;
            size_t eq = line.find('=');
            // The first of duplicate keys wins; the scan still goes on so that `section_end`
            // reaches the section's last line.
            if (eq != std::string_view::npos && i18n_trim(line.substr(0, eq)) == key &&
                found.line_begin == std::string_view::npos) {
                found.line_begin = begin;
                found.line_end = end;
                found.value = i18n_trim(line.substr(eq + 1));
            }
        }
        begin = end;
    }
    return found;
}

} // namespace

// A missing entry and an empty value both give "". Unquoted values come back as written, without
// unescaping.
std::string i18n::config_value(std::string_view text, std::string_view section, std::string_view key) {
    std::string_view value = i18n_cfg_find(text, section, key).value;
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
        return unescape(value.substr(1, value.size() - 2));
    return std::string(value);
}

// Three cases: replace the entry's whole line, add it at the end of an existing section, or append
// a new section.
std::string i18n::config_with(std::string_view text, std::string_view section, std::string_view key,
                              std::string_view value) {
    std::string line = std::string(key) + "=\"" + std::string(value) + "\"\n";
    I18nCfgEntry at = i18n_cfg_find(text, section, key);
    std::string out;
    if (at.line_begin != std::string_view::npos) {
        out = std::string(text.substr(0, at.line_begin)) + line + std::string(text.substr(at.line_end));
        if (at.line_end == text.size() && !text.ends_with('\n'))
            out.pop_back(); // the file ended without a line break: keep it so
        return out;
    }
    if (at.section_end != std::string_view::npos) {
        out = std::string(text.substr(0, at.section_end));
        // A section whose last line lacks a break needs one first, or the new entry would join
        // that line.
        if (!out.empty() && out.back() != '\n')
            out += '\n';
        return out + line + std::string(text.substr(at.section_end));
    }
    out = std::string(text);
    if (!out.empty() && out.back() != '\n')
        out += '\n';
    // Leaves a blank line before the new section, except when the file was empty.
    if (!out.empty())
        out += '\n';
    return out + "[" + std::string(section) + "]\n" + line;
}

// Both file systems are held by reference and must outlive this object.
I18n::I18n(FileSystem &data, FileSystem &pack, PatternTranslation::UpperCase upper)
    : data_(data), pack_(pack), upper_(std::move(upper)) {}

// The prefetch task reads through a pointer to the pack, so destruction waits until it has
// finished.
I18n::~I18n() {
    if (prefetch_.valid())
        prefetch_.wait();
}

std::string I18n::saved_choice() {
    std::optional<std::string> text = data_.read_text(i18n::CFG_PATH);
    if (!text)
        return {};
    std::string code = i18n::config_value(*text, "ui", "locale");
    return i18n::known_code(code) ? code : std::string();
}

// Prefers the prefetched result and falls back to reading on the calling thread when that is
// empty. A table already held is never replaced, so views into its header stay valid during
// `load_table`.
void I18n::ensure_table() {
    if (!table_.empty())
        return;
    if (prefetch_.valid())
        table_ = prefetch_.get(); // waits for the task; the future is spent after
    if (table_.empty())
        table_ = i18n::read_table(pack_);
}

I18n::Catalogue I18n::catalogue(std::string_view code) {
    if (auto it = translations_.find(code); it != translations_.end())
        return it->second;
    if (!i18n::known_code(code))
        return nullptr;
    ensure_table();
    int column = i18n_column(table_, code);
    // Null results aren't cached, so a later call tries again.
    if (column < 2)
        return nullptr;
    auto made = std::make_shared<PatternTranslation>(std::string(code), upper_);
    // Rows too short to reach the column are skipped. Unescaping happens after the CSV parse, so a
    // written `\n` in a cell becomes a real line break.
    for (const std::vector<std::string> &row : table_.rows)
        if (size_t(column) < row.size())
            made->add(i18n::unescape(row[0]), i18n::unescape(row[size_t(column)]));
    translations_.emplace(std::string(code), made);
    if (hooks_.added)
        hooks_.added(made);
    return made;
}

void I18n::apply(std::string_view code, bool persist) {
    current_ = i18n::known_code(code) ? std::string(code) : std::string("en");
    // Built before the `applied` hook runs, so that `added` has already seen the catalogue when
    // the switch comes.
    catalogue(current_);
    // The built catalogues stay, but another language not yet built will have to read the table
    // again.
    if (!loaded_)
        table_ = {};
    if (hooks_.applied)
        hooks_.applied(current_);
    if (!persist)
        return;
    // Starts from the present file so that its other entries survive; a missing file counts as
    // empty.
    std::string old = data_.read_text(i18n::CFG_PATH).value_or("");
    std::string updated = i18n::config_with(old, "ui", "locale", current_);
    if (FileResult r = data_.write_text(i18n::CFG_PATH, updated); !r)
        log_line::warn("I18N_SAVE", fill("%s was not written (%s); the language applies all the same",
                                         {i18n::CFG_PATH, r.error}));
}

// An unknown `forced` code doesn't fall through to the saved choice: it is non-empty, so `apply`
// turns it into "en".
std::string I18n::setup(std::string_view os_locale, std::string_view forced, bool headless) {
    // Has to come before `apply`, which would otherwise drop the table.
    if (headless)
        load_table();
    std::string wanted(forced);
    if (wanted.empty())
        wanted = saved_choice();
    if (wanted.empty())
        wanted = i18n::match_locale(os_locale);
    apply(wanted, false);
    std::string line = fill("MORVANE_I18N os=%s saved=%s current=%s", {os_locale, saved_choice(), current_});
    log_line::write_line(log_line::Level::Info, line);
    return line;
}

void I18n::prefetch_table(const StartTask &start) {
    if (prefetch_.valid() || !table_.empty())
        return;
    // The task captures the pack alone, not `this`; its result reaches `table_` only through
    // `ensure_table`.
    FileSystem *pack = &pack_;
    prefetch_ = start([pack] { return i18n::read_table(*pack); });
}

void I18n::load_table() {
    if (loaded_)
        return;
    ensure_table();
    // Header codes outside the language list give a null catalogue and are passed over.
    for (size_t i = 2; i < table_.header.size(); ++i)
        catalogue(table_.header[i]);
    loaded_ = true;
}

// Afterwards the object can prefetch and build again from scratch. Taking the future's result and
// discarding it also makes `prefetch_` invalid, which a new prefetch requires.
void I18n::unload() {
    if (prefetch_.valid())
        prefetch_.get();
    // Each catalogue goes to `removed` before the map lets go of it.
    for (auto &[code, made] : translations_)
        if (hooks_.removed)
            hooks_.removed(made);
    translations_.clear();
    table_ = {};
    loaded_ = false;
}

// Falls back to the source text when the language has no catalogue. A table read on demand here
// stays held until the next `apply` or `unload`.
std::string I18n::lookup(std::string_view code, std::string_view source) {
    Catalogue made = catalogue(code);
    return made ? made->message(source) : std::string(source);
}

// Counts an exact entry or a non-empty pattern match; without a catalogue the answer is false.
bool I18n::has_key(std::string_view code, std::string_view source) {
    Catalogue made = catalogue(code);
    return made && (made->has_exact(source) || !made->match(source).empty());
}
