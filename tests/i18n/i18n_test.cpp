/*
 * Tests the localisation code from the bottom up: first table parsing, escapes, locale matching
 * and edits to the language file as plain functions on strings, then whole I18n objects running on
 * real temporary folders. The fixture gives each test a fresh data folder and packaged folder, and
 * a test writes its table and language file before it makes the I18n that reads them. Log output
 * is checked through a TestSink, and calls to the outside through hooks that append to local
 * vectors. The last test leaves the fixture and runs lookups against the real packaged table, so a
 * change to that data can fail it as well as a change to the code.
 */
#include "i18n/i18n.h"

#include "base/files.h"
#include "base/log.h"
#include "engine/text_layout.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

namespace {

// Two folders on disk: the app data (the language file) and the packaged root (the table).
class I18nFolders : public ::testing::Test {
protected:
    void SetUp() override {
        // The counter separates tests within one process and the pid separates processes running
        // at once, so no two fixtures share a folder.
        static int n = 0;
        root_ = std::filesystem::temp_directory_path() /
                ("dravik_i18n_" + std::to_string(::getpid()) + "_" + std::to_string(++n));
        // A pid can come round again, so a folder left by a run that died before TearDown is
        // cleared first. It is no error if the path does not exist.
        std::filesystem::remove_all(root_);
        data = std::make_unique<RealFileSystem>((root_ / "data").string());
        pack = std::make_unique<RealFileSystem>((root_ / "pack").string());
    }
    void TearDown() override { std::filesystem::remove_all(root_); }

    // Passing data_files swaps in another file system for the language file, such as one that
    // fails on writes; the table still comes from pack.
    I18n make(FileSystem *data_files = nullptr) {
        return I18n(data_files ? *data_files : *data, *pack,
                    [](std::string_view text, std::string_view loc) { return upper_case(text, loc); });
    }
    // ASSERT_TRUE returns from the enclosing function, which must therefore return void; a failure
    // here ends this helper and not the calling test.
    void put_table(const std::string &text) { ASSERT_TRUE(pack->write_text(i18n::CSV_PATH, text)); }

    std::filesystem::path root_;
    std::unique_ptr<RealFileSystem> data;
    std::unique_ptr<RealFileSystem> pack;
};

// Languages start at the third column, after key and note, so this table gives two catalogues, de
// and ko. The "%d" row exercises matching by pattern.
const char *const SMALL_TABLE = "key,note,de,ko\n"
                                "Settings,,Einstellungen,설정\n"
                                "Lv. %d,,Stufe %d,Lv. %d\n";

// Of the six records after the header, three survive: one with a single cell, one with an empty
// key and a blank one are dropped. A record with two cells is kept at its own length, not padded
// to the header's three.
TEST(StringsTable, ParsesQuotingAndSkipsShortRows) {
    // The leading bytes are a UTF-8 byte order mark, which must not end up in the first header
    // cell. The escape stops at "k" because that is not a hex digit.
    i18n::StringsTable t = i18n::parse_table("\xEF\xBB\xBFkey,note,de\r\n"
                                             "\"a, b\",,\"x \"\"y\"\"\"\n"
                                             "\"two\nlines\",n,\"zwei\nZeilen\"\n"
                                             "single\n"
                                             ",,empty key\n"
                                             "\n"
                                             "short,only\n");
    ASSERT_EQ(t.header, (std::vector<std::string>{"key", "note", "de"}));
    ASSERT_EQ(t.rows.size(), 3u);
    EXPECT_EQ(t.rows[0], (std::vector<std::string>{"a, b", "", "x \"y\""}));
    EXPECT_EQ(t.rows[1], (std::vector<std::string>{"two\nlines", "n", "zwei\nZeilen"}));
    EXPECT_EQ(t.rows[2], (std::vector<std::string>{"short", "only"}));
}

TEST(StringsTable, UnescapesCStyle) {
    EXPECT_EQ(i18n::unescape(R"(a\nb\tc\\d\"e\'f)"), "a\nb\tc\\d\"e'f");
    EXPECT_EQ(i18n::unescape(R"(\r\a\b\f\v)"), "\r\a\b\f\v");
    // The raw string ends in a lone backslash, so this also covers an escape cut off by the end of
    // the input.
    EXPECT_EQ(i18n::unescape(R"(100\% and \q\)"), R"(100\% and \q\)"); // others stay as written
}

TEST(Locale, MatchesTheDeviceLocale) {
    struct Case {
        const char *os;
        const char *code;
    };
    // Case and the choice of "-" or "_" do not matter. Any Portuguese gives pt_BR; Chinese gives
    // zh_TW for Hant, HK or MO and otherwise zh_CN; the old code "in" becomes "id"; an unlisted or
    // empty locale falls back to en.
    const Case cases[] = {
        {"pt_PT", "pt_BR"},   {"pt", "pt_BR"},         {"zh_HK", "zh_TW"}, {"zh_MO", "zh_TW"},
        {"zh-Hant", "zh_TW"}, {"zh_Hant_TW", "zh_TW"}, {"zh", "zh_CN"},    {"zh_CN", "zh_CN"},
        {"zh_SG", "zh_CN"},   {"in_ID", "id"},         {"EN-gb", "en"},    {"ko_KR", "ko"},
        {"de-DE", "de"},      {"nl_NL", "en"},         {"", "en"},         {"TR", "tr"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(i18n::match_locale(c.os), c.code) << c.os;
}

TEST(Locale, ListsFourteenLanguagesAndOrdersScriptFonts) {
    std::vector<std::string> codes = i18n::codes();
    ASSERT_EQ(codes.size(), 14u);
    EXPECT_EQ(codes.front(), "en");
    EXPECT_EQ(codes.back(), "vi");
    EXPECT_EQ(i18n::display_name("de"), "Deutsch");
    EXPECT_EQ(i18n::display_name("xx"), "");
    // The base order is zh_CN, ja, ko, zh_TW, th. A language found in it moves to the front and
    // the others keep their order; "de" is not in it, so the base order comes back unchanged.
    auto order = [](std::string_view code) {
        std::vector<std::string> out;
        for (const i18n::ScriptFont &f : i18n::script_font_order(code))
            out.emplace_back(f.code);
        return out;
    };
    EXPECT_EQ(order("ko"), (std::vector<std::string>{"ko", "zh_CN", "ja", "zh_TW", "th"}));
    EXPECT_EQ(order("th"), (std::vector<std::string>{"th", "zh_CN", "ja", "ko", "zh_TW"}));
    EXPECT_EQ(order("de"), (std::vector<std::string>{"zh_CN", "ja", "ko", "zh_TW", "th"}));
    EXPECT_FALSE(i18n::latin_shaped("ru"));
    EXPECT_TRUE(i18n::latin_shaped("vi"));
}

TEST(LanguageFile, ReplacesOneEntryAndKeepsTheRest) {
    const std::string other = "[audio]\nvolume=0.5 ; loud\n\n[ui]\nscale=2\nlocale=\"de\"\n[extra]\nx=1";
    EXPECT_EQ(i18n::config_value(other, "ui", "locale"), "de");
    // A key counts only inside its own section, so the locale under [ui] is not found through
    // [audio].
    EXPECT_EQ(i18n::config_value(other, "audio", "locale"), "");
    // Only the value changes: the trailing remark, the blank line and the missing final line break
    // all stay as they were.
    EXPECT_EQ(i18n::config_with(other, "ui", "locale", "ko"),
              "[audio]\nvolume=0.5 ; loud\n\n[ui]\nscale=2\nlocale=\"ko\"\n[extra]\nx=1");
    EXPECT_EQ(i18n::config_with("[ui]\nscale=2\n", "ui", "locale", "ko"), "[ui]\nscale=2\nlocale=\"ko\"\n");
    // A last line without a line break is closed first, then a blank line sets off the new
    // section. Empty input, below, gets no blank line in front.
    EXPECT_EQ(i18n::config_with("[a]\nb=1", "ui", "locale", "ko"), "[a]\nb=1\n\n[ui]\nlocale=\"ko\"\n");
    EXPECT_EQ(i18n::config_with("", "ui", "locale", "ko"), "[ui]\nlocale=\"ko\"\n");
}

TEST_F(I18nFolders, BuildsCataloguesOnlyFromLanguageColumns) {
    // Cells 0 and 1 look like codes but are never languages; "\n" in a key matches a line break.
    put_table("de,ko,fr\n"
              "Settings,Einstellungen,Paramètres\n"
              "\"Two\\nlines\",,\"Deux\\nlignes\"\n"
              "Quit,,\n");
    I18n lang = make();
    // Nothing has called setup() or load_table(), so asking for a catalogue must itself bring in
    // the table.
    EXPECT_EQ(lang.catalogue("de"), nullptr);
    EXPECT_EQ(lang.catalogue("ko"), nullptr);
    ASSERT_NE(lang.catalogue("fr"), nullptr);
    EXPECT_EQ(lang.lookup("fr", "Settings"), "Paramètres");
    EXPECT_EQ(lang.lookup("fr", "Two\nlines"), "Deux\nlignes");
    EXPECT_EQ(lang.lookup("fr", "Quit"), "Quit"); // an empty cell gives no translation
    EXPECT_FALSE(lang.has_key("fr", "Quit"));
    EXPECT_EQ(lang.lookup("de", "Settings"), "Settings");
}

TEST_F(I18nFolders, MissingTableLeavesEnglish) {
    log_line::TestSink sink;
    I18n lang = make();
    lang.setup("de_DE");
    // The language is switched even though it has no catalogue; lookups then return the text they
    // were given.
    EXPECT_EQ(lang.current(), "de");
    EXPECT_EQ(lang.lookup("de", "Settings"), "Settings");
    EXPECT_TRUE(sink.contains("I18N_TABLE"));
}

TEST_F(I18nFolders, SetupPrefersTheSavedChoiceAndNeverWritesIt) {
    put_table(SMALL_TABLE);
    ASSERT_TRUE(data->write_text(i18n::CFG_PATH, "[ui]\nlocale=\"ko\"\n"));
    log_line::TestSink sink;
    I18n lang = make();
    std::vector<std::string> applied;
    // The hooks are, in order, catalogue added, catalogue removed and language applied. A null
    // hook is allowed and skipped: a catalogue is built here with no added hook set.
    lang.set_hooks({nullptr, nullptr, [&applied](const std::string &code) { applied.push_back(code); }});
    EXPECT_EQ(lang.setup("de_DE"), "MORVANE_I18N os=de_DE saved=ko current=ko");
    EXPECT_TRUE(sink.contains("MORVANE_I18N os=de_DE saved=ko current=ko"));
    EXPECT_EQ(applied, (std::vector<std::string>{"ko"}));
    EXPECT_EQ(data->read_text(i18n::CFG_PATH), "[ui]\nlocale=\"ko\"\n");
    // A phone builds the start-up language only and drops the table.
    EXPECT_EQ(lang.catalogue_count(), 1u);
    EXPECT_FALSE(lang.table_held());

    I18n forced = make();
    // The file still says ko, so the second argument outranks both the saved choice and the
    // device. The table has no fr column, yet fr becomes current.
    forced.setup("de_DE", "fr");
    EXPECT_EQ(forced.current(), "fr");

    ASSERT_TRUE(data->write_text(i18n::CFG_PATH, "[ui]\nlocale=\"klingon\"\n"));
    I18n unknown = make();
    // A saved code that is not a known language is passed over, and the device locale decides.
    unknown.setup("de_DE", "", true);
    EXPECT_EQ(unknown.current(), "de");
    EXPECT_EQ(unknown.catalogue_count(), 2u); // headless: every column, and the table stays
    EXPECT_TRUE(unknown.table_held());
}

TEST_F(I18nFolders, ApplySavesTheChoiceBesideOtherSections) {
    put_table(SMALL_TABLE);
    ASSERT_TRUE(data->write_text(i18n::CFG_PATH, "[audio]\nvolume = 0.25   # kept\n"));
    I18n lang = make();
    lang.apply("ko", true);
    EXPECT_EQ(data->read_text(i18n::CFG_PATH), "[audio]\nvolume = 0.25   # kept\n\n[ui]\nlocale=\"ko\"\n");
    EXPECT_EQ(lang.saved_choice(), "ko");
    // An unknown code falls back to en, and it is en that gets saved, not the code asked for.
    lang.apply("xx", true);
    EXPECT_EQ(lang.current(), "en");
    EXPECT_EQ(lang.saved_choice(), "en");
    // With false the language changes for this object only and the file keeps en.
    lang.apply("de", false);
    EXPECT_EQ(lang.saved_choice(), "en");
}

TEST_F(I18nFolders, FailedWriteKeepsThePreviousFile) {
    put_table(SMALL_TABLE);
    ASSERT_TRUE(data->write_text(i18n::CFG_PATH, "[ui]\nlocale=\"de\"\n"));
    FaultyFileSystem faulty(*data);
    faulty.fail_on(FaultyFileSystem::Op::Write, std::string(i18n::CFG_PATH));
    log_line::TestSink sink;
    I18n lang = make(&faulty);
    lang.apply("ko", true);
    EXPECT_EQ(lang.current(), "ko");
    // Read through data rather than the faulty wrapper, to see what is really on disk.
    EXPECT_EQ(data->read_text(i18n::CFG_PATH), "[ui]\nlocale=\"de\"\n");
    // The exact count means that any further log line from apply() fails this test.
    EXPECT_EQ(sink.lines().size(), 1u);
    EXPECT_TRUE(sink.contains("I18N_SAVE"));
}

TEST_F(I18nFolders, RegistersEachCatalogueOnceAndTakesThemOutOnUnload) {
    put_table(SMALL_TABLE);
    I18n lang = make();
    std::vector<std::string> added;
    std::vector<std::string> removed;
    lang.set_hooks({[&added](const I18n::Catalogue &c) { added.push_back(c->locale()); },
                    [&removed](const I18n::Catalogue &c) { removed.push_back(c->locale()); }, nullptr});
    lang.apply("de", false);
    lang.apply("ko", false);
    // Going back to de reuses the catalogue already built, so three calls give only two added
    // entries.
    lang.apply("de", false);
    EXPECT_EQ(added, (std::vector<std::string>{"de", "ko"}));
    EXPECT_EQ(lang.lookup("ko", "Settings"), "설정");
    lang.unload();
    EXPECT_EQ(removed, (std::vector<std::string>{"de", "ko"}));
    EXPECT_EQ(lang.catalogue_count(), 0u);
    // Unloading drops the catalogues but not the choice of language.
    EXPECT_EQ(lang.current(), "de");
}

TEST_F(I18nFolders, PrefetchStartsOneTaskAndUnloadJoinsIt) {
    put_table(SMALL_TABLE);
    I18n lang = make();
    int started = 0;
    // Deferred: the parse runs when the main thread first needs the table, as if the task were slow.
    I18n::StartTask start = [&started](std::function<i18n::StringsTable()> parse) {
        ++started;
        return std::async(std::launch::deferred, std::move(parse));
    };
    lang.prefetch_table(start);
    // The first task is still pending, so this second request must not start another.
    lang.prefetch_table(start);
    EXPECT_EQ(started, 1);
    EXPECT_TRUE(lang.prefetch_pending());
    lang.load_table();
    EXPECT_FALSE(lang.prefetch_pending());
    // "Lv. 3" matches the key "Lv. %d" with 3 as the number, which then fills "Stufe %d".
    EXPECT_EQ(lang.lookup("de", "Lv. 3"), "Stufe 3");
    lang.prefetch_table(start); // a parsed table is held: nothing to do
    EXPECT_EQ(started, 1);

    I18n other = make();
    other.prefetch_table(start);
    // The task was started but its result never collected; unload() must leave nothing pending.
    other.unload();
    EXPECT_FALSE(other.prefetch_pending());
    EXPECT_EQ(started, 2);
}

} // namespace

namespace {

// The packaged table: every language column in list order, and the rows the first screens use.
TEST(ShippedTable, HoldsEveryLanguageAndTranslatesTheFirstScreens) {
    PackFileSystem shipped(DRAVIK_PACK_DIR);
    i18n::StringsTable table = i18n::read_table(shipped);
    // This has to be an ASSERT: with fewer than two cells, begin() + 2 below would run past the
    // end.
    ASSERT_GE(table.header.size(), 2u);
    EXPECT_EQ(std::vector<std::string>(table.header.begin() + 2, table.header.end()), i18n::codes());
    // The parser accepts short rows without complaint, so a missing cell in the packaged table
    // shows up only here. Printing row[0] names the key at fault.
    for (const std::vector<std::string> &row : table.rows)
        EXPECT_EQ(row.size(), table.header.size()) << row[0];

    RealFileSystem nowhere((std::filesystem::temp_directory_path() / "dravik_i18n_shipped_unused").string());
    I18n lang(nowhere, shipped,
              [](std::string_view text, std::string_view loc) { return upper_case(text, loc); });
    lang.load_table();
    struct Case {
        const char *code;
        const char *text;
        const char *shown;
    };
    // Names put into a sentence are translated too, and the translation may reorder them: "Ember
    // Seal defeated Iron Sword" puts Eisenschwert first in German. A placeholder also takes
    // "1.5K", and a numeral such as III is carried over after the translated name.
    const Case cases[] = {
        {"de", "SETTINGS", "EINSTELLUNGEN"},
        {"de", "Lv. 12", "St. 12"},
        {"de", "Lv.1.5K", "St.1.5K"},
        {"de", "Iron Sword III", "Eisenschwert III"},
        {"de", "Ember Seal defeated Iron Sword", "Eisenschwert wurde von Glutsiegel besiegt"},
        {"de", "Two lines\nof text", "Zwei Zeilen\nText"},
        {"fr", "Tap \"CLAIM\", then \"BACK\".", "Touchez « RÉCUPÉRER », puis « RETOUR »."},
        {"tr", "Iron Sword obtained", "Demir Kılıç kazanıldı"},
        {"ko", "Iron Sword obtained", "철검을 획득했습니다"},
        {"ko", "Ember Seal obtained", "잉걸불 인장을 획득했습니다"},
        {"ko", "Not enough Gold.", "골드가 부족합니다."},
        {"en", "SETTINGS", "SETTINGS"},
        // The trial's own messages as the rules fill them; rank names stay as the ranks show them.
        {"de", "Trial of Recruit II begins.", "Die Prüfung „Recruit II“ beginnt."},
        {"de", "Clear Stage 10 to take this trial.", "Schließe Stufe 10 ab, um diese Prüfung anzutreten."},
        {"fr", "Promoted to Footman I.", "Promotion au rang « Footman I »."},
        {"tr", "Clear Stage 25 to take this trial.", "Bu sınava girmek için önce Bölüm 25 tamamlanmalı."},
        {"ko", "Trial of Sovereign III begins.", "Sovereign III 시험이 시작됩니다."},
    };
    for (const Case &c : cases)
        EXPECT_EQ(lang.lookup(c.code, c.text), c.shown) << c.code << ": " << c.text;
}

} // namespace
