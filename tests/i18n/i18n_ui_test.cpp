/*
 * Checks how switching the language changes a screen: the fallback chain of the body font, the
 * texts of the labels, the size of a fitted title and the state left after unloading. Each test
 * gets a fake screen and a small translation table written to a temporary folder, from which the
 * rules are read. A test calls setup with the body font first, then apply to switch, and some call
 * unload, after which the font's own chain must be back. The fixture's screen, fonts and rules are
 * shared by everything in one test.
 */
#include "ui/i18n_ui.h"

#include "base/files.h"
#include "engine/text_layout.h"
#include "engine/translation.h"
#include "engine/widgets.h"
#include "ui/ui_kit.h"
#include "ui_test_screen.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

namespace {

// English has no column because the key is the English text. The last row is a template: "Lv. 7"
// matches "Lv. %d" and becomes "Stufe 7" in German.
const char *const TWIN_TABLE = "key,note,de,ko\n"
                               "Settings,,Einstellungen,설정\n"
                               "Lv. %d,,Stufe %d,레벨 %d\n";

// A fake screen with the language over a table on disk and a body font with one fallback.
class LanguageScreen : public ::testing::Test {
protected:
    void SetUp() override {
        // The counter and the process id together give every test its own folder, also when
        // several test processes run at once.
        static int n = 0;
        root_ = std::filesystem::temp_directory_path() /
                ("dravik_i18n_ui_" + std::to_string(::getpid()) + "_" + std::to_string(++n));
        std::filesystem::remove_all(root_);
        data = std::make_unique<RealFileSystem>((root_ / "data").string());
        pack = std::make_unique<RealFileSystem>((root_ / "pack").string());
        ASSERT_TRUE(pack->write_text(i18n::CSV_PATH, TWIN_TABLE));
        // The rules take their upper-casing from outside; this one follows the language it is
        // given.
        rules = std::make_unique<I18n>(
            *data, *pack, [](std::string_view text, std::string_view loc) { return upper_case(text, loc); });
        twin = std::make_unique<I18nUi>(*rules, screen.translations, screen.fonts);
        body = screen.fonts->load("assets/fonts/Body.ttf");
        symbols = screen.fonts->load("assets/fonts/Symbols.ttf");
        // This one-font chain is the base that unload has to put back.
        body->set_fallbacks({symbols});
    }
    void TearDown() override {
        // The twin was built over the rules and the screen, so it goes while they and the folder
        // still exist.
        twin.reset();
        std::filesystem::remove_all(root_);
    }

    // Paths in chain order, so that a failed comparison prints names and shows a wrong order.
    std::vector<std::string> chain_paths() const {
        std::vector<std::string> out;
        for (const FontRef &f : body->fallbacks())
            out.push_back(f->path());
        return out;
    }

    ui_test::FakeScreen screen;
    std::filesystem::path root_;
    std::unique_ptr<RealFileSystem> data;
    std::unique_ptr<RealFileSystem> pack;
    std::unique_ptr<I18n> rules;
    std::unique_ptr<I18nUi> twin;
    FontRef body;
    FontRef symbols;
};

TEST_F(LanguageScreen, EachTwinRecordsItsOwnBodyFont) {
    I18n other_rules(*data, *pack, [](std::string_view text, std::string_view) { return std::string(text); });
    TranslationService other_service;
    // A second twin over the same font collection, never set up: the body recorded by the first
    // must not show here.
    I18nUi other(other_rules, other_service, screen.fonts);
    twin->setup(body, "en_US");
    EXPECT_EQ(twin->body(), body);
    EXPECT_EQ(twin->base_fallbacks(), std::vector<FontRef>{symbols});
    EXPECT_EQ(other.body(), nullptr);
    EXPECT_TRUE(other.base_fallbacks().empty());
    twin->unload();
    EXPECT_EQ(twin->body(), nullptr);
}

TEST_F(LanguageScreen, KoreanPutsItsFontFirstAndSwitchingNeverGrowsTheChain) {
    twin->setup(body, "ko_KR");
    // The font's own fallback stays at the head; Korean comes first among the script fonts behind
    // it.
    const std::vector<std::string> korean = {"assets/fonts/Symbols.ttf",
                                             "assets/fonts/locale/NotoSansKR-subset.ttf",
                                             "assets/fonts/locale/NotoSansSC-subset.ttf",
                                             "assets/fonts/locale/NotoSansJP-subset.ttf",
                                             "assets/fonts/locale/NotoSansTC-subset.ttf",
                                             "assets/fonts/locale/NotoSansThai-subset.ttf"};
    EXPECT_EQ(chain_paths(), korean);
    // Starts at 1 to pass over Symbols.ttf, which is not a script font. With six fonts in the
    // chain, 1 to 4 need a top spacing of -4 and the last, 5, needs 0.
    for (size_t i = 1; i < body->fallbacks().size(); ++i) {
        const FontRef &f = body->fallbacks()[i];
        EXPECT_FALSE(f->system_fallback()) << f->path();
        EXPECT_EQ(f->variation().spacing_top, i + 1 == body->fallbacks().size() ? 0.0f : -4.0f) << f->path();
    }
    twin->apply("de", false);
    twin->apply("ko", false);
    // The same language twice in a row must not append its fonts again.
    twin->apply("ko", false);
    EXPECT_EQ(chain_paths(), korean);
    twin->unload();
    EXPECT_EQ(body->fallbacks(), std::vector<FontRef>{symbols});
}

TEST_F(LanguageScreen, MissingScriptFontsShortenTheChain) {
    auto *backend = static_cast<FakeFontBackend *>(&screen.fonts->backend());
    // Marked before setup, which builds the chain. Japanese would lead the script fonts; without
    // its file the others close up and leave no gap.
    backend->set_missing("assets/fonts/locale/NotoSansJP-subset.ttf");
    twin->setup(body, "", "ja");
    EXPECT_EQ(chain_paths(), (std::vector<std::string>{"assets/fonts/Symbols.ttf",
                                                       "assets/fonts/locale/NotoSansSC-subset.ttf",
                                                       "assets/fonts/locale/NotoSansKR-subset.ttf",
                                                       "assets/fonts/locale/NotoSansTC-subset.ttf",
                                                       "assets/fonts/locale/NotoSansThai-subset.ttf"}));
}

TEST_F(LanguageScreen, SwitchingRetranslatesTheScreenAndSetsTheLatinSwitch) {
    auto *label = screen.root->make_child<Label>("Title", "Settings");
    // Already filled in, so translating it takes the template row and not an exact key.
    auto *level = screen.root->make_child<Label>("Level", "Lv. 7");
    twin->setup(body, "en_GB");
    EXPECT_EQ(label->displayed_text(), "Settings");
    twin->apply("de");
    EXPECT_EQ(screen.translations.locale(), "de");
    EXPECT_EQ(label->displayed_text(), "Einstellungen");
    EXPECT_EQ(level->displayed_text(), "Stufe 7");
    twin->apply("ko");
    EXPECT_EQ(label->displayed_text(), "설정");
    for (const FontRef &face : twin->latin_faces())
        EXPECT_EQ(face->opentype_features().at("locl"), 0) << face->path();
    // Guards the loop above, which would also pass over an empty list.
    EXPECT_EQ(twin->latin_faces().size(), i18n::LATIN_FACES.size());
    // Going back must remove the "locl" entry altogether, not set it to another value.
    twin->apply("de");
    for (const FontRef &face : twin->latin_faces())
        EXPECT_EQ(face->opentype_features().count("locl"), 0u) << face->path();
}

// A title fitted to its room is fitted again in the new language's words, at the end of the frame
// the language changed in, and back again.
TEST_F(LanguageScreen, AFittedTitleIsRefittedWhenTheLanguageChanges) {
    twin->setup(body, "en_GB");
    auto *title = screen.root->make_child<Label>("Title", "Settings");
    // Capitals of half the size wide each: "SETTINGS" fits 100 at 25, "EINSTELLUNGEN" at 15.
    EXPECT_EQ(ui_kit::fit_font(*title, "Settings", 100, 30, 10), 25);
    screen.frame();
    twin->apply("de");
    screen.frame();
    EXPECT_EQ(title->theme_font_size(), 15);
    // The size must grow again, so a refit that took the current 15 as its upper limit would fail
    // here.
    twin->apply("en");
    screen.frame();
    EXPECT_EQ(title->theme_font_size(), 25);
}

TEST_F(LanguageScreen, PrefetchStartsOneTaskAndUnloadRestoresEnglish) {
    twin->setup(body, "", "de");
    EXPECT_FALSE(rules->table_held()); // a phone drops the table once its language is built
    twin->prefetch_table();
    EXPECT_TRUE(rules->prefetch_pending());
    // Asked again while the first is still pending; the single unload below must leave nothing
    // pending.
    twin->prefetch_table();
    twin->unload();
    EXPECT_FALSE(rules->prefetch_pending());
    EXPECT_TRUE(screen.translations.catalogues().empty());
    // With no catalogue left, a lookup gives back the key, which is the English text.
    EXPECT_EQ(screen.translations.tr("Settings"), "Settings");
    EXPECT_EQ(body->fallbacks(), std::vector<FontRef>{symbols});
}

} // namespace
