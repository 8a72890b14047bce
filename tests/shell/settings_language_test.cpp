// The language picker of the settings window on the real game screen, headless.

#include "base/files.h"
#include "cloud/cloud_sync.h"
#include "engine/containers.h"
#include "engine/widgets.h"
#include "game_run.h"
#include "i18n/i18n.h"
#include "shell/main_screen.h"

#include <gtest/gtest.h>

namespace {

// Scrolls the control into view if the modal has a scroll area, then runs a frame so that the tap
// meets it at its new place. The frame after the tap lets the window react.
void settings_language_tap(GameRun &run, std::string_view name) {
    if (ScrollContainer *scroll = run.screen().modal_scroll())
        scroll->ensure_control_visible(run.find(name));
    run.frames(1);
    run.tap(name);
    run.frames(1);
}

TEST(SettingsLanguage, ChoosingDeutschTranslatesTheOpenWindowAndSavesIt) {
    Scratch data;
    GameRun run(data.str());
    create(run);
    run.screen()._show_settings();
    run.frames(2);
    auto *picker = run.find<Button>("LanguagePicker");
    ASSERT_TRUE(picker);
    EXPECT_EQ(picker->text(), "English");
    Label *title = run.screen().modal_title_text();
    ASSERT_TRUE(title);
    // Both the title's area and the English picture are taken now, because choosing a language
    // replaces the window.
    const Rect2 area = title->global_rect();
    const Image english = run.shot("settings_language_en");

    settings_language_tap(run, "LanguagePicker");
    // Each language is listed under its own name, whichever language is active.
    for (const i18n::Language &l : i18n::LANGUAGES) {
        auto *row = run.find<Button>("Language_" + std::string(l.code));
        ASSERT_TRUE(row) << l.code;
        EXPECT_EQ(row->text(), l.name);
    }
    settings_language_tap(run, "Language_de");
    run.frames(1);

    // The settings are shown again, every automatically translated text in German.
    title = run.screen().modal_title_text();
    ASSERT_TRUE(title);
    EXPECT_EQ(title->displayed_text(), "EINSTELLUNGEN");
    auto *picker_de = run.find<Button>("LanguagePicker");
    ASSERT_TRUE(picker_de);
    EXPECT_EQ(picker_de->text(), "Deutsch");
    auto *row = run.find("Setting_language");
    ASSERT_TRUE(row);
    auto *caption = dynamic_cast<Label *>(row->child(0));
    ASSERT_TRUE(caption);
    EXPECT_EQ(caption->displayed_text(), "Sprache");
    // Reads the run's data directory through a file system of its own, so the choice must have
    // reached the disk. The whole text is compared, so an extra key would fail too.
    RealFileSystem files(data.str());
    EXPECT_EQ(files.read_text(i18n::CFG_PATH), "[ui]\nlocale=\"de\"\n");
    ASSERT_TRUE(run.screen().cloud_sync());
    EXPECT_EQ(run.screen().cloud_sync()->social().push_language(), "de") << "for the next push registration";

    // The title's pixels changed with its text.
    const Image german = run.shot("settings_language_de");
    // Counts pixels in the old title's area whose three channel differences add up to more than
    // 0.3. A shift of 0.05 in each channel makes 0.15 and is ignored.
    int differing = 0;
    for (int y = int(area.position.y); y < int(area.position.y + area.size.y); ++y)
        for (int x = int(area.position.x); x < int(area.position.x + area.size.x); ++x) {
            const Color a = english.get_pixel(x, y);
            const Color b = german.get_pixel(x, y);
            if (std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b) > 0.3f)
                ++differing;
        }
    EXPECT_GT(differing, 20);
}

} // namespace
