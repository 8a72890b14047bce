// The help pages and the help sheet: the document's rules for a page, our own filling of `{key}`
// places, and the sheet on the real game screen with its back action and a page that is missing.

#include "engine/widgets.h"
#include "game/content_db.h"
#include "game/game_state.h"
#include "game_run.h"
#include "progression/growth_points.h"
#include "shell/main_screen.h"
#include "tutorial/help_pages.h"
#include "ui/help_sheet.h"
#include "ui/ui_kit.h"
#include "ui/window_kit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace {

using namespace game_run;

TEST(HelpPages, EveryPageNeedsAUniqueIdATitleAndTexts) {
    struct Case {
        const char *what;
        Dict doc;
        size_t pages;
        const char *error;
    } cases[] = {
        {"a good page", Dict{{"pages", List{Dict{{"id", "a"}, {"title", "A"}, {"texts", List{"x"}}}}}}, 1,
         nullptr},
        {"no list", Dict{}, 0, "pages: not a list"},
        {"a row that is no record", Dict{{"pages", List{3}}}, 0, "pages[0]: not a record"},
        {"a missing title", Dict{{"pages", List{Dict{{"id", "a"}, {"texts", List{"x"}}}}}}, 0,
         "pages[0].title"},
        {"no texts", Dict{{"pages", List{Dict{{"id", "a"}, {"title", "A"}, {"texts", List{}}}}}}, 0,
         "pages[0].texts"},
        {"a text that is a number",
         Dict{{"pages", List{Dict{{"id", "a"}, {"title", "A"}, {"texts", List{"x", 4}}}}}}, 0,
         "pages[0].texts[1]"},
        {"an id used twice",
         Dict{{"pages", List{Dict{{"id", "a"}, {"title", "A"}, {"texts", List{"x"}}},
                             Dict{{"id", "a"}, {"title", "B"}, {"texts", List{"y"}}}}}},
         1, "pages[1].id: used twice"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> errors;
        const help_pages::Pages pages = help_pages::read(c.doc, errors);
        EXPECT_EQ(pages.pages.size(), c.pages);
        if (!c.error) {
            EXPECT_TRUE(errors.empty());
            continue;
        }
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_EQ(errors[0].rfind(std::string(help_pages::PATH) + ": ", 0), 0u) << errors[0];
        EXPECT_NE(errors[0].find(c.error), std::string::npos) << errors[0];
    }
}

TEST(HelpSheet, PlacesAreFilledByKeyAndNeverAsAFormat) {
    const Dict args{{"points", 5}, {"reset", 1500}, {"name", "Ash %s"}};
    struct Case {
        const char *text, *want;
    } cases[] = {
        {"Gives {points} points.", "Gives 5 points."},
        {"{name} and {name}", "Ash %s and Ash %s"},
        {"Left as written: {unknown} and {points", "Left as written: {unknown} and {points"},
        {"%d %s {points}%", "%d %s 5%"},
        {"", ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(help_sheet::fill_places(c.text, args), c.want) << c.text;
}

TEST(HelpSheet, OpensThePageFilledAndBackReopensTheWindowBefore) {
    Scratch data;
    GameRun run(data.str());
    create(run);
    ASSERT_TRUE(help_pages::pages(*run.game().data()).find("growth_points"));
    int backs = 0;
    help_sheet::open(run.screen(), "growth_points", Dict{{"points", 5}, {"reset", 100}},
                     [&backs] { ++backs; });
    run.frames(2);
    ASSERT_TRUE(run.find(help_sheet::NAME));
    EXPECT_EQ(run.screen().modal_title_text()->text(), "Growth Points");
    auto *first = run.find<Label>("HelpSheetText_0");
    ASSERT_TRUE(first);
    EXPECT_EQ(first->text(), "Every hero level gives 5 growth points to spend on your stats.");
    EXPECT_EQ(run.find<Label>("HelpSheetText_1")->text(),
              "A reset gives back every point spent for 100 diamonds.");
    run.back();
    run.frames(1);
    EXPECT_EQ(backs, 1);
    EXPECT_FALSE(run.find(help_sheet::NAME));

    // A page that is not written yet still opens, titled with its id.
    help_sheet::open(run.screen(), "no_such_page");
    run.frames(2);
    ASSERT_TRUE(run.find(help_sheet::NAME));
    EXPECT_EQ(run.screen().modal_title_text()->text(), "no_such_page");
}

TEST(HelpSheet, AWindowsQuestionMarkOpensItsFilledPageAndBackReopensTheWindow) {
    Scratch data;
    GameRun run(data.str());
    create(run);
    MainScreen &screen = run.screen();
    int shown = 0;
    std::function<void()> show = [&] {
        ++shown;
        VBoxContainer *box = window_kit::window(screen, "Growth", "HelpedWindow");
        ASSERT_TRUE(box);
        help_sheet::button(screen, *box, "growth_points", show);
        // A second "?" of the same window goes under the header's.
        help_sheet::button(screen, *box, "growth_enhance", show, {}, "SecondHelp");
    };
    show();
    run.frames(2);
    auto *help = run.find<Button>(help_sheet::BUTTON);
    ASSERT_TRUE(help);
    HBoxContainer *header = screen.modal_header();
    ASSERT_TRUE(header);
    EXPECT_EQ(help->parent(), header);
    if (Node *close = header->find_child("WindowClose"))
        EXPECT_LT(help->index(), close->index()) << "before the close button";
    ASSERT_TRUE(run.find("SecondHelp"));
    EXPECT_EQ(run.find("SecondHelp")->parent()->name(), "WindowHelpRow");

    run.tap(help_sheet::BUTTON);
    run.frames(3);
    ASSERT_TRUE(run.find(help_sheet::NAME));
    EXPECT_FALSE(run.find("HelpedWindow"));
    const growth_points::Rules &rules = growth_points::rules_of(run.game().data().get());
    auto *first = run.find<Label>("HelpSheetText_0");
    ASSERT_TRUE(first);
    EXPECT_EQ(first->text(), "Every hero level gives " + window_kit::fmt_num(double(rules.points_per_level)) +
                                 " growth points to spend on your stats.");
    EXPECT_EQ(run.find<Label>("HelpSheetText_1")->text(),
              "A reset gives back every point spent for " +
                  window_kit::fmt_num(double(rules.reset_cost_diamond)) + " diamonds.");
    // The filled text is painted: its box holds pixels of the body colour.
    const Image shot = run.shot("help_sheet_growth_points");
    ASSERT_GT(shot.width(), 0);
    const Rect2 r = first->global_rect();
    int inked = 0;
    for (int y = int(r.top()); y < int(r.bottom()); ++y)
        for (int x = int(r.left()); x < int(r.right()); ++x) {
            const Color c = shot.get_pixel(x, y);
            inked += std::abs(c.r - ui_kit::BONE.r) < 0.08f && std::abs(c.g - ui_kit::BONE.g) < 0.08f &&
                     std::abs(c.b - ui_kit::BONE.b) < 0.08f;
        }
    EXPECT_GT(inked, 20);

    run.back();
    run.frames(2);
    EXPECT_FALSE(run.find(help_sheet::NAME));
    EXPECT_TRUE(run.find("HelpedWindow")) << "back reopens the window";
    EXPECT_EQ(shown, 2);
}

} // namespace
