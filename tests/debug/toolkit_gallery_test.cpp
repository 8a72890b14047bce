// The toolkit gallery: its arguments, its pseudo-language, and every page built on the game screen.

#include "debug/toolkit_gallery.h"

#include "engine/utf8.h"
#include "game_run.h"
#include "shell/main_screen.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

namespace tg = toolkit_gallery;

// Checks the gallery's argument parsing, its pseudo-language and its page builder. The first two
// tests call plain functions on literal input and need no game. The last starts a new game run
// with its own scratch data for each page, so what one page leaves behind cannot affect the next.
TEST(ToolkitGallery, ArgumentsPickAPageAndTheLanguage) {
    struct Case {
        std::vector<std::string> args;
        int page;
        bool pseudo;
    } cases[] = {
        {{}, 1, false},
        {{"--gallery-page", "3"}, 3, false},
        {{"--gallery-page", "99"}, tg::PAGES, false},
        {{"--gallery-page", "0"}, 1, false},
        {{"--gallery-page", "two"}, 1, false},
        {{"--gallery-page"}, 1, false},
        {{"--gallery-locale", "pseudo", "--gallery-page", "2"}, 2, true},
        {{"--gallery-locale", "tr"}, 1, false},
    };
    // The rows fix the fallbacks: a number past the end gives the last page, while zero, a word or
    // a missing value gives page 1. A locale other than pseudo leaves the pseudo-language off, and
    // the locale option may stand before the page option.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.args.empty() ? "none" : c.args[0] + (c.args.size() > 1 ? " " + c.args[1] : ""));
        const tg::Choice got = tg::parse_arguments(c.args);
        EXPECT_EQ(got.page, c.page);
        EXPECT_EQ(got.pseudo, c.pseudo);
    }
}

TEST(ToolkitGallery, PseudoTextsAreAccentedLongerAndKeepPlaceholders) {
    for (std::string_view text : {"Claim", "Defeat {count} wraiths", "Gold: %s", "Ancient relic forge"}) {
        SCOPED_TRACE(text);
        const std::string p = tg::pseudo(text);
        // Lengths are counted in characters, since accented letters take more than one byte and
        // would make the text look longer than it is. The division is whole: the 5 letters of
        // Claim need at least 5 * 14 / 10 = 7.
        EXPECT_GE(utf8_length(p), utf8_length(text) * 14 / 10);
        EXPECT_EQ(p.find("Claim"), std::string::npos);
    }
    EXPECT_NE(tg::pseudo("Defeat {count} wraiths").find("{count}"), std::string::npos);
    EXPECT_NE(tg::pseudo("Gold: %s").find("%s"), std::string::npos);
    // Text without letters, and empty text, must come back unchanged.
    EXPECT_EQ(tg::pseudo("1,234"), "1,234");
    EXPECT_EQ(tg::pseudo(""), "");
}

TEST(ToolkitGallery, EveryPageBuildsAndDrawsOnTheGameScreen) {
    const char *bodies[] = {"GalleryTexts", "GalleryWindow", "GalleryChips", "GalleryKits", "AllyKitBody"};
    for (int page = 1; page <= tg::PAGES; ++page) {
        SCOPED_TRACE(page);
        game_run::Scratch data;
        game_run::GameRun run(data.str());
        run.frames(2);
        Control *body = tg::build_page(run.screen(), page);
        run.frames(2);
        ASSERT_NE(body, nullptr);
        // Pages count from 1 and the array from 0. The names must stay in page order, and a new
        // page needs its name added, or this reads past the array's end.
        EXPECT_EQ(body->name(), bodies[page - 1]);
        EXPECT_TRUE(body->is_visible_in_tree());
        EXPECT_GT(body->child_count(), 3);
    }
}

} // namespace
