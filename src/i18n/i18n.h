#pragma once
// The player's language: the packaged strings table (one row per English text, one column per
// language), the fixed list of languages, the device locale matched to one of them, the choice kept
// in its own small file beside the save, and one catalogue per language built from the table.
//
// `I18n` is owned by the app beside the translation service; the screens twin registers the
// catalogues it builds and applies fonts and shaping through its hooks. Main thread only, except
// the one prefetch task, which parses into a result of its own.

#include "i18n/pattern_translation.h"

#include <array>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class FileSystem;

namespace i18n {

struct Language {
    std::string_view code;
    std::string_view name; // shown as written, never translated
};

// The settings list shows them in this order.
inline constexpr std::array<Language, 14> LANGUAGES = {{
    {"en", "English"},
    {"tr", "Türkçe"},
    {"es", "Español"},
    {"pt_BR", "Português (Brasil)"},
    {"de", "Deutsch"},
    {"fr", "Français"},
    {"ru", "Русский"},
    {"ja", "日本語"},
    {"ko", "한국어"},
    {"zh_CN", "简体中文"},
    {"zh_TW", "繁體中文"},
    {"id", "Bahasa Indonesia"},
    {"th", "ไทย"},
    {"vi", "Tiếng Việt"},
}};

inline constexpr std::string_view CSV_PATH = "locale/strings.csv";
inline constexpr std::string_view CFG_PATH = "language.cfg";

// The script fonts the body font lacks, in their default order.
struct ScriptFont {
    std::string_view code;
    std::string_view path;
    bool cjk; // set with the CJK line spacing
};
inline constexpr std::array<ScriptFont, 5> SCRIPT_FONTS = {{
    {"zh_CN", "assets/fonts/locale/NotoSansSC-subset.ttf", true},
    {"ja", "assets/fonts/locale/NotoSansJP-subset.ttf", true},
    {"ko", "assets/fonts/locale/NotoSansKR-subset.ttf", true},
    {"zh_TW", "assets/fonts/locale/NotoSansTC-subset.ttf", true},
    {"th", "assets/fonts/locale/NotoSansThai-subset.ttf", false},
}};
// Extra spacing, in pixels, above each line set in a CJK font.
inline constexpr int CJK_SPACING_TOP = -4;

inline constexpr std::array<std::string_view, 3> LATIN_FACES = {
    "assets/fonts/Cinzel.ttf", "assets/presentation/fonts/NotoSans.ttf",
    "assets/presentation/fonts/NotoSerif-wdth-wght.ttf"};

std::vector<std::string> codes();
bool known_code(std::string_view code);
// The display name of a code ("" for an unknown one).
std::string_view display_name(std::string_view code);
// The device locale ("pt_PT", "zh-Hant", "in_ID") to one of the codes; "en" when none fits.
std::string match_locale(std::string_view os_locale);
// Whether the Latin faces keep their localized forms for the language.
bool latin_shaped(std::string_view code);
// The script fonts for a language, its own first: for "ko" Korean, simplified Chinese, Japanese,
// traditional Chinese, Thai.
std::vector<ScriptFont> script_font_order(std::string_view code);

struct StringsTable {
    std::vector<std::string> header;
    std::vector<std::vector<std::string>> rows;
    bool empty() const { return header.empty() && rows.empty(); }
};

// RFC 4180 records: quoted cells may hold commas, line breaks and doubled quotes.
StringsTable parse_table(std::string_view text);
// A missing or unreadable file parses as an empty table.
StringsTable read_table(FileSystem &pack, std::string_view path = CSV_PATH);
// Backslash escapes of n, t, r, a, b, f, v, quotes and the backslash; any other stays as written.
std::string unescape(std::string_view text);

// The sectioned text of the language file: `[section]` lines, then `key=value` lines, values of
// text in double quotes. Only the one entry is read or replaced; every other line stays as it was.
std::string config_value(std::string_view text, std::string_view section, std::string_view key);
std::string config_with(std::string_view text, std::string_view section, std::string_view key,
                        std::string_view value);

} // namespace i18n

class I18n {
public:
    using Catalogue = std::shared_ptr<PatternTranslation>;
    // What the screens do with the rules' answers: register a catalogue with the translation
    // service, take it out again, and switch the service, fonts and shaping to a language.
    struct Hooks {
        std::function<void(const Catalogue &)> added;
        std::function<void(const Catalogue &)> removed;
        std::function<void(const std::string &code)> applied;
    };
    // Runs a parse on one worker task; the future owns its result.
    using StartTask = std::function<std::future<i18n::StringsTable>(std::function<i18n::StringsTable()>)>;

    I18n(FileSystem &data, FileSystem &pack, PatternTranslation::UpperCase upper);
    ~I18n();
    I18n(const I18n &) = delete;
    I18n &operator=(const I18n &) = delete;

    void set_hooks(Hooks hooks) { hooks_ = std::move(hooks); }

    const std::string &current() const { return current_; }
    // The code in the language file, or "" when there is none or it is not one of the list.
    std::string saved_choice();
    // Switches to a language (an unknown code is "en") and saves it unless `persist` is false.
    void apply(std::string_view code, bool persist = true);
    // Start-up: `forced`, else the saved choice, else the device locale, applied without saving.
    // A headless run builds every language and keeps the table. Logs and returns the start-up line.
    std::string setup(std::string_view os_locale, std::string_view forced = "", bool headless = false);

    // Starts parsing the table on a worker; nothing when a task is pending or a table is held.
    void prefetch_table(const StartTask &start);
    bool prefetch_pending() const { return prefetch_.valid(); }
    // Builds every language of the table; once.
    void load_table();
    // Takes out every catalogue, drops the table and joins a pending prefetch. `current` stays.
    void unload();

    std::string lookup(std::string_view code, std::string_view source);
    bool has_key(std::string_view code, std::string_view source);
    // The language's catalogue, built on demand; none when the table has no column for it.
    Catalogue catalogue(std::string_view code);
    bool table_held() const { return !table_.empty(); }
    size_t catalogue_count() const { return translations_.size(); }

private:
    void ensure_table();

    FileSystem &data_;
    FileSystem &pack_;
    PatternTranslation::UpperCase upper_;
    Hooks hooks_;
    std::string current_{"en"};
    std::map<std::string, Catalogue, std::less<>> translations_;
    i18n::StringsTable table_;
    bool loaded_ = false;
    std::future<i18n::StringsTable> prefetch_;
};
