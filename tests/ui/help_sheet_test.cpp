// The help pages, the help sheet, the HELP library and the rules layer: the document's rules for a
// page, our own filling of `{key}` places and grouping of digit runs, icon paths kept under the
// packaged root, and the three screens on the real game screen with their ways back.

#include "adventure/cinder_mine_trial.h"
#include "base/clock.h"
#include "engine/containers.h"
#include "engine/widgets.h"
#include "game/content_db.h"
#include "game/game_state.h"
#include "game_run.h"
#include "growth/growth_points.h"
#include "screens/tutorial/help_library_ui.h"
#include "shell/main_screen.h"
#include "spirits/bound_lanterns.h"
#include "trials/dungeons.h"
#include "tutorial/help_pages.h"
#include "ui/help_layer.h"
#include "ui/help_sheet.h"
#include "ui/ui_kit.h"
#include "ui/window_kit.h"

#include "artgen_help.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace {

using namespace game_run;

// Builds a page record from its cards and any other fields. The rows are put in last, so they
// replace any rows already in the extra fields.
Dict help_page(List rows, Dict extra = {}) {
    extra["rows"] = std::move(rows);
    return extra;
}
Dict help_doc(Dict pages) {
    return Dict{{"pages", std::move(pages)}};
}

TEST(HelpPages, APageNeedsItsCardsAndTextsWhereTextsAreGiven) {
    const List one_card{Dict{{"head", "H"}, {"text", "T"}}};
    struct Case {
        const char *what;
        Dict doc;
        size_t pages;
        // Null means the document must read without errors; otherwise it is a part of the one
        // message expected.
        const char *error;
    } cases[] = {
        {"a good page", help_doc(Dict{{"a", help_page(one_card, Dict{{"title", "A"}, {"goal", "G"}})}}), 1,
         nullptr},
        {"title and goal left out", help_doc(Dict{{"a", help_page(one_card)}}), 1, nullptr},
        {"no record of pages", Dict{{"pages", List{}}}, 0, "pages: not a record of pages"},
        {"a page that is no record", help_doc(Dict{{"a", 3}}), 0, "pages.a: not a record"},
        {"no rows", help_doc(Dict{{"a", Dict{{"title", "A"}}}}), 0, "pages.a.rows"},
        {"an empty list of rows", help_doc(Dict{{"a", help_page(List{})}}), 0, "pages.a.rows"},
        {"a title that is a number", help_doc(Dict{{"a", help_page(one_card, Dict{{"title", 4}})}}), 0,
         "pages.a.title: not a text"},
        {"a row that is no record", help_doc(Dict{{"a", help_page(List{"x"})}}), 0, "pages.a.rows[0]"},
        {"an icon that is a number", help_doc(Dict{{"a", help_page(List{Dict{{"icon", 7}}})}}), 0,
         "pages.a.rows[0].icon"},
    };
    // A faulty page is left out and reported by its path, while a missing title or goal is no
    // fault. A title of the wrong type is one, though: 4 rejects the page where no title at all
    // would pass.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> errors;
        const help_pages::Pages pages = help_pages::read(c.doc, errors);
        EXPECT_EQ(pages.pages.size(), c.pages);
        if (!c.error) {
            EXPECT_TRUE(errors.empty());
            continue;
        }
        // One fault gives one message; a bad field must not set off further errors for the page it
        // belongs to.
        ASSERT_EQ(errors.size(), 1u);
        // Finding the text at position 0, searching from 0, is a test that the message starts with
        // the document's path.
        EXPECT_EQ(errors[0].rfind(std::string(help_pages::PATH) + ": ", 0), 0u) << errors[0];
        EXPECT_NE(errors[0].find(c.error), std::string::npos) << errors[0];
    }
    // Left out, a title reads "?"; the pages keep the file's order.
    std::vector<std::string> errors;
    // The ids are given against the alphabet, so a container that sorts its keys would be caught.
    const help_pages::Pages pages = help_pages::read(
        help_doc(Dict{{"zeta", help_page(one_card)}, {"alpha", help_page(one_card)}}), errors);
    ASSERT_EQ(pages.pages.size(), 2u);
    EXPECT_EQ(pages.pages[0].id, "zeta");
    EXPECT_EQ(pages.pages[0].title, "?");
    EXPECT_EQ(pages.pages[1].id, "alpha");
}

TEST(HelpSheet, PlacesAreFilledByKeyAndNeverAsAFormat) {
    // The name holds a "%s" so that any pass through a format function would show, and the numbers
    // lie on both sides of the point where digits are grouped: 5 stays plain and 1500 becomes
    // 1,500.
    const Dict args{{"points", 5}, {"reset", 1500}, {"name", "Ash %s"}, {"big", 1234567}};
    struct Case {
        const char *text, *want;
    } cases[] = {
        {"Gives {points} points.", "Gives 5 points."},
        {"{name} and {name}", "Ash %s and Ash %s"},
        {"Left as written: {unknown} and {points", "Left as written: {unknown} and {points"},
        {"%d %s {points}%", "%d %s 5%"},
        {"{reset} diamonds", "1,500 diamonds"},
        {"", ""},
    };
    // A place with an unknown key or without its closing brace stays as written, and percent signs
    // are ordinary text.
    for (const Case &c : cases)
        EXPECT_EQ(help_sheet::fill_places(c.text, args), c.want) << c.text;
    // The large number is compared with the kit's own formatter, so the two cannot drift apart if
    // the kit changes how it writes big values.
    EXPECT_EQ(help_sheet::fill_places("{big}", args), window_kit::fmt_num(1234567));
}

TEST(HelpSheet, StrayDigitRunsAreGroupedOnlyWhereTheyStandAlone) {
    struct Case {
        const char *text;
        std::string want;
    } cases[] = {
        {"costs 2500 gold", "costs 2,500 gold"},
        {"10000", "10,000"},
        {"the year 2026.", "the year 2,026."},
        {"1234567 souls", window_kit::fmt_num(1234567) + " souls"},
        {"at 12:3456", "at 12:3456"},
        {"1.2345", "1.2345"},
        {"#1234 and 1,2345", "#1234 and 1,2345"},
        {"x1234 and 1234x", "x1234 and 1234x"},
        {"999 and 12345%", "999 and 12,345%"},
        {"2500 then 3000", "2,500 then 3,000"},
        {"%s%n 4096", "%s%n 4,096"},
    };
    // A run needs at least four digits and must stand alone. A letter on either side, or a colon,
    // point, comma or hash in front, marks it as part of something else, such as a time or a
    // decimal. A full stop or percent sign after it does no harm, so "2026." is grouped and
    // "1.2345" is not.
    for (const Case &c : cases)
        EXPECT_EQ(help_sheet::group_digit_runs(c.text), c.want) << c.text;
}

TEST(HelpSheet, TitlesLoseTheirTrailingQuestionMark) {
    // The whole ending goes, separator and question mark together, and the spaces left at the ends
    // are trimmed. A question mark in the middle, or one without the separator, is kept.
    EXPECT_EQ(help_sheet::clean_title("Relics · ?"), "Relics");
    EXPECT_EQ(help_sheet::clean_title("  Runes  · ?"), "Runes");
    EXPECT_EQ(help_sheet::clean_title("Why · ? not"), "Why · ? not");
    EXPECT_EQ(help_sheet::clean_title("?"), "?");
}

TEST(HelpSheet, IconPathsTakeRawValuesAndStayUnderThePackagedRoot) {
    // The values cover what may and may not enter a path: a plain lower-case word and a whole
    // number are good, while climbing dots, a capital letter and a fraction are not.
    const Dict args{{"el", "fire"}, {"n", 2500}, {"up", "../../etc"}, {"caps", "Fire"}, {"half", 1.5}};
    struct Case {
        const char *path, *want;
    } cases[] = {
        {"assets/icons/{el}.png", "assets/icons/fire.png"},
        {"assets/icons/tier_{n}.png", "assets/icons/tier_2500.png"},
        {"assets/icons/{up}/x.png", ""},
        {"../assets/{el}.png", ""},
        {"/etc/{el}.png", ""},
        {"assets/icons/{caps}.png", ""},
        {"assets/icons/{half}.png", ""},
        {"assets/icons/{missing}.png", ""},
        {"", ""},
    };
    // Numbers go in raw, so 2500 gives tier_2500 and not tier_2,500, which would name another
    // file. An empty result means no icon; it is also the answer for a missing key and for a path
    // that itself climbs out of the root or starts at "/".
    for (const Case &c : cases)
        EXPECT_EQ(help_sheet::fill_icon(c.path, args), c.want) << c.path;
}

TEST(HelpSheet, TopicsFindTheirBackdrops) {
    EXPECT_EQ(help_sheet::scene_of("soul_forge"), artgen_help::FORGE_BACKDROP);
    EXPECT_EQ(help_sheet::scene_of("spirit_sync"), "assets/presentation/system_backdrops/spirits.png");
    EXPECT_EQ(help_sheet::scene_of("beasts"), "assets/presentation/world/beast_lair_v1.png");
    // For dungeons the path is made from the rest of the id, so hollow_cave after the prefix gives
    // dungeon_hollow_cave_far.png.
    EXPECT_EQ(help_sheet::scene_of("dungeon_hollow_cave"),
              "assets/presentation/world/depth_v1/dungeon_hollow_cave_far.png");
    // As the id becomes part of a path, one with dots and slashes finds no backdrop, and neither
    // does the bare prefix.
    EXPECT_EQ(help_sheet::scene_of("dungeon_../x"), "");
    EXPECT_EQ(help_sheet::scene_of("dungeon_"), "");
    EXPECT_EQ(help_sheet::scene_of("no_such_topic"), "");
}

TEST(HelpSheet, OpensThePageFilledAndBackReopensTheWindowBefore) {
    Scratch data;
    GameRun run(data.str());
    create(run);
    // A missing page would still open, with a "?" for its title, so its presence is checked first
    // to give a clearer failure.
    ASSERT_TRUE(help_pages::pages(*run.game().data()).find("growth_points"));
    int backs = 0;
    // The values are passed in by hand, so the sentences expected below are fixed and do not
    // follow the game's rules.
    VBoxContainer *box = help_sheet::open(run.screen(), "growth_points", Dict{{"points", 5}, {"reset", 2500}},
                                          [&backs] { ++backs; });
    ASSERT_TRUE(box);
    EXPECT_EQ(box->name(), help_sheet::NAME);
    run.frames(2);
    EXPECT_EQ(run.screen().modal_title_text()->text(), "Growth Points");
    ASSERT_TRUE(run.help_text(1));
    EXPECT_EQ(run.help_text(1)->text(), "Every hero level gives 5 growth points to spend on your stats.");
    EXPECT_EQ(run.help_text(2)->text(), "A reset gives back every point spent for 2,500 diamonds.");
    // The page has two cards, so a third text must not be found.
    EXPECT_FALSE(run.help_text(3));
    ASSERT_TRUE(run.find("HelpCard1")->find("HelpHead"));
    run.back();
    run.frames(1);
    // The way back runs exactly once, and the sheet is gone afterwards.
    EXPECT_EQ(backs, 1);
    EXPECT_FALSE(run.find(help_sheet::NAME));

    // Without a way back the window closes and nothing else opens.
    help_sheet::open(run.screen(), "growth_points");
    run.frames(1);
    run.back();
    run.frames(1);
    EXPECT_FALSE(run.screen().modal_box());

    // A page that is not written yet still opens, titled "?", with no lead and no cards.
    help_sheet::open(run.screen(), "no_such_page");
    run.frames(2);
    ASSERT_TRUE(run.find(help_sheet::NAME));
    EXPECT_EQ(run.screen().modal_title_text()->text(), "?");
    EXPECT_FALSE(run.find("HelpLead"));
    EXPECT_FALSE(run.find("HelpCard1"));

    // Opening a page from another window replaces it.
    window_kit::window(run.screen(), "Other", "OtherWindow");
    help_sheet::open(run.screen(), "relics");
    run.frames(1);
    EXPECT_FALSE(run.find("OtherWindow"));
    EXPECT_TRUE(run.find(help_sheet::NAME));
}

TEST(HelpSheet, ABackdropLeadsItsPageElseTheFirstCardIcon) {
    Scratch data;
    GameRun run(data.str());
    create(run);
    // The relic hall has a backdrop and card icons: the backdrop leads, with the goal on its strip.
    help_sheet::open(run.screen(), "relics");
    run.frames(3);
    ASSERT_TRUE(run.find("HelpLeadSceneArt"));
    // The two kinds of lead exclude each other: a page with a backdrop shows no lead icon, and the
    // mine's page below is the reverse.
    EXPECT_FALSE(run.find("HelpLeadArt"));
    ASSERT_TRUE(run.find("HelpGoalStrip"));
    ASSERT_TRUE(run.find("HelpGoalStrip")->find("HelpGoal"));
    EXPECT_GE(run.find("HelpLead")->size().y, help_sheet::SCENE_MIN_H);
    // Cards with a packaged icon carry it with their number in the corner.
    Node *card = run.find("HelpCard1");
    ASSERT_TRUE(card);
    // The card's number sits on its icon as a badge, so a card without an icon has no badge
    // either.
    ASSERT_TRUE(card->find("CornerBadge"));
    EXPECT_EQ(static_cast<Label *>(card->find("CornerBadge"))->text(), "1");
    EXPECT_FALSE(run.find("HelpCard3")->find("CornerBadge")) << "the third card has no icon";

    // The cinder mine has no backdrop: its first card's icon leads, at least the lead size.
    help_sheet::open(run.screen(), "cinder_mine", help_library_ui::args_for(run.screen(), "cinder_mine"));
    run.frames(3);
    EXPECT_FALSE(run.find("HelpLeadSceneArt"));
    auto *art = run.find("HelpLeadArt");
    ASSERT_TRUE(art);
    // The icon may grow with the room it is given, so its width is checked against both limits and
    // not one value.
    EXPECT_GE(art->size().x, help_sheet::LEAD_ART);
    EXPECT_LE(art->size().x, help_sheet::LEAD_ART_MAX);
    ASSERT_TRUE(run.find("HelpLead")->find("HelpGoal"));
    // The time limit is read from the trial itself, so changing the rule does not break the test.
    // It is cut to a whole number to match a text without decimals.
    EXPECT_NE(run.help_text(3)->text().find(std::to_string(int(CinderMineTrial::TIME_LIMIT)) + " seconds"),
              std::string::npos)
        << run.help_text(3)->text();
}

TEST(HelpSheet, AWindowsQuestionMarkOpensItsFilledPageAndBackReopensTheWindow) {
    Scratch data;
    GameRun run(data.str());
    create(run);
    MainScreen &screen = run.screen();
    int shown = 0;
    // The function hands itself to the help buttons as their way back, so going back from the
    // sheet builds the window again. It has a std::function type because its body refers to it by
    // name, and it is captured by reference, so it must outlive the windows opened here.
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
    // A header without a close button is accepted; where there is one, the question mark must come
    // before it.
    if (Node *close = header->find_child("WindowClose"))
        EXPECT_LT(help->index(), close->index()) << "before the close button";
    ASSERT_TRUE(run.find("SecondHelp"));
    // The header has room for one question mark, so the next one is put in a row of its own inside
    // the window.
    EXPECT_EQ(run.find("SecondHelp")->parent()->name(), "WindowHelpRow");

    run.tap(help_sheet::BUTTON);
    run.frames(3);
    ASSERT_TRUE(run.find(help_sheet::NAME));
    EXPECT_FALSE(run.find("HelpedWindow"));
    // The button was given no arguments, so the sheet must have taken these numbers from the rules
    // by itself. The expected sentences are built from the same rules and stay right when the
    // values are tuned.
    const growth_points::Rules &rules = growth_points::rules_of(run.game().data().get());
    Label *first = run.help_text(1);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->text(), "Every hero level gives " + window_kit::fmt_num(double(rules.points_per_level)) +
                                 " growth points to spend on your stats.");
    EXPECT_EQ(run.help_text(2)->text(), "A reset gives back every point spent for " +
                                            window_kit::fmt_num(double(rules.reset_cost_diamond)) +
                                            " diamonds.");
    // The filled text is painted: its box holds pixels of the body colour.
    const Image shot = run.shot("help_sheet_growth_points");
    ASSERT_GT(shot.width(), 0);
    const Rect2 r = first->global_rect();
    // Counts pixels whose three channels all lie within 0.08 of the body colour. The soft edges of
    // the letters mostly fall outside that, so the count needed is low: enough to prove there is
    // text, whatever the font's exact shapes.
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
    // Once from the call in this test and once from the way back.
    EXPECT_EQ(shown, 2);
}

TEST(HelpSheet, TheBackdropIsPaintedUnderItsGoalStrip) {
    Scratch data;
    GameRun run(data.str());
    create(run);
    help_sheet::open(run.screen(), "soul_forge");
    run.frames(3);
    const Image shot = run.shot("help_sheet_soul_forge");
    ASSERT_GT(shot.width(), 0);
    auto *art = run.find("HelpLeadSceneArt");
    auto *strip = run.find("HelpGoalStrip");
    ASSERT_TRUE(art && strip);
    // Above the strip the forge's stone shows, warmed by its glow: red over blue.
    const Rect2 lead = run.find("HelpLead")->global_rect();
    // The sample is taken 12 above the strip and halfway across the lead, where the picture is not
    // covered.
    const Color c =
        shot.get_pixel(int(lead.left() + lead.size.x * 0.5f), int(strip->global_rect().top() - 12));
    EXPECT_GT(c.r, c.b + 0.05f) << c.r << " " << c.g << " " << c.b;
}

TEST(HelpLibrary, EveryPageIsATileInFileOrderThreeToARow) {
    Scratch data;
    GameRun run(data.str());
    create(run);
    MainScreen &screen = run.screen();
    const std::vector<std::string> ids = help_library_ui::page_ids(screen);
    // Guards the comparisons below: with few or no pages they would prove little or nothing.
    ASSERT_GT(ids.size(), 10u);
    ASSERT_TRUE(help_library_ui::open(screen));
    run.frames(3);
    auto *grid = run.find<GridContainer>("HelpGrid");
    ASSERT_TRUE(grid);
    EXPECT_EQ(grid->columns(), help_library_ui::COLUMNS);
    // The counts must be equal, so the grid holds the page tiles and nothing else, and the index
    // of a tile is the index of its page.
    ASSERT_EQ(size_t(grid->child_count()), ids.size());
    for (size_t k = 0; k < ids.size(); ++k)
        EXPECT_EQ(grid->children()[k]->name(), "HelpPage_" + ids[k]);
    auto *tile = run.find<Button>("HelpPage_" + ids[0]);
    EXPECT_FLOAT_EQ(tile->size().y, help_library_ui::TILE_H);
    // Captions: the list name wins over the title.
    EXPECT_EQ(help_library_ui::caption(screen, "growth_points"), "GROWTH POINTS");
    EXPECT_EQ(help_library_ui::caption(screen, "relics"), "Relics");
    EXPECT_EQ(help_library_ui::caption(screen, "not_a_page"), "not_a_page");
    EXPECT_EQ(run.find("HelpPage_growth_points")->find("HelpPageName") != nullptr, true);
    // Icons: the tile's own, the first card icon, else the guide book.
    EXPECT_EQ(help_library_ui::icon_of(screen, "beasts"), "assets/presentation/icons/beast_ui/paw.png");
    EXPECT_EQ(help_library_ui::icon_of(screen, "relics"), "assets/presentation/relics/relic_eye.png");
    // Neither a tile icon nor a card icon is found for this page, which leads to the general one.
    EXPECT_EQ(help_library_ui::icon_of(screen, "battery_saver"), help_library_ui::ICON);

    // The tile shows its icon's pixels: the guide book's binding, not the tile's fill.
    const Image shot = run.shot("help_library");
    ASSERT_GT(shot.width(), 0);
    // The first page, whose cards have no icon, shows the guide book.
    ASSERT_EQ(help_library_ui::icon_of(screen, ids[0]), help_library_ui::ICON);
    Control *icon = static_cast<Control *>(run.find("HelpPage_" + ids[0])->find("HelpPageIcon"));
    ASSERT_TRUE(icon);
    const Rect2 r = icon->global_rect();
    int drawn = 0;
    for (int y = int(r.top()); y < int(r.bottom()); ++y)
        for (int x = int(r.left()); x < int(r.right()); ++x) {
            const Color c = shot.get_pixel(x, y);
            // A pixel counts when it is fairly bright in red and clearly redder than blue. The
            // comparison adds 1 or 0 to the sum.
            drawn += c.r > 0.35f && c.r > c.b + 0.1f;
        }
    EXPECT_GT(drawn, 50);
}

// The pages whose places come from the rules read them wherever they open from, the HELP library
// included: no place is left showing its name.
TEST(HelpLibrary, RulePagesOpenWithTheirPlacesFilledIn) {
    Scratch data;
    GameRun run(data.str());
    create(run);
    MainScreen &screen = run.screen();
    for (const char *id :
         {"spirits", "spirit_catalogue", "spirit_detail", "spirit_development", "spirit_sync",
          "dungeon_hollow_cave", "dungeon_mourning_rift", "dungeon_unslain_ember", "dungeon_vigil_grove",
          "dungeon_drill_yard", "class_summons", "growth_points"}) {
        SCOPED_TRACE(id);
        // The sheet of the page before is still open; each opening replaces it.
        ASSERT_TRUE(help_sheet::open(screen, id, help_library_ui::args_for(screen, id)));
        run.frames(2);
        // Without this a page with no cards would pass, as the loop below would not run at all.
        ASSERT_TRUE(run.help_text(1));
        // Runs through the cards from 1 until one is not found. A brace left in a text means that
        // its place had no value.
        for (int n = 1; Label *text = run.help_text(n); ++n)
            EXPECT_EQ(text->text().find('{'), std::string::npos) << text->text();
    }
    // Filled places alone do not prove right ones, so two values are compared with their sources:
    // the spirits' bonus and the free entries of one dungeon.
    const Dict args = help_library_ui::args_for(screen, "spirits");
    ASSERT_TRUE(args.contains("bonus"));
    EXPECT_EQ(args.at("bonus").as_int64(),
              json::whole(help_sheet::spirit_args(run.game().part<BoundLanterns>()), "bonus"));
    EXPECT_EQ(json::whole(help_library_ui::args_for(screen, "dungeon_hollow_cave"), "free"),
              dungeons::free_entries(run.game(), "hollow_cave"));
}

TEST(HelpLibrary, TopicsComeBackToTheLibraryAndItsCloseShowsTheSettings) {
    Scratch data;
    GameRun run(data.str());
    create(run);
    MainScreen &screen = run.screen();
    // From the settings' HELP button.
    screen._show_settings();
    run.frames(2);
    auto *settings_help = run.find<Button>("SettingsHelp");
    ASSERT_TRUE(settings_help);
    // The signal is sent directly, so the test does not depend on where the button lies in the
    // settings.
    settings_help->pressed.emit();
    run.frames(2);
    ASSERT_TRUE(run.find(help_library_ui::NAME));

    struct Case {
        const char *id, *title;
    } cases[] = {
        {"battery_saver", "Battery Saver"},
        // Its own help, the dungeon's, with the dungeon's numbers.
        {"dungeon_hollow_cave", "Hollow Cave"},
        {"heros_legacy", "Hero's Legacy"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.id);
        // Each round must begin in the library, so this also checks that the round before came
        // back to it.
        ASSERT_TRUE(run.find(help_library_ui::NAME));
        // Tiles below the fold are pressed as a scrolled-to tap would.
        auto *tile = run.find<Button>(std::string("HelpPage_") + c.id);
        ASSERT_TRUE(tile);
        tile->pressed.emit();
        run.frames(2);
        ASSERT_TRUE(run.find(help_sheet::NAME));
        EXPECT_EQ(screen.modal_title_text()->text(), c.title);
        for (int k = 1; Label *text = run.help_text(k); ++k)
            EXPECT_EQ(text->text().find('{'), std::string::npos) << text->text();
        run.back();
        run.frames(2);
        EXPECT_TRUE(run.find(help_library_ui::NAME)) << "not the feature's own screen";
    }
    // A finger on the first tile opens its page too.
    run.tap("HelpPage_" + help_library_ui::page_ids(screen).front());
    run.frames(2);
    EXPECT_TRUE(run.find(help_sheet::NAME));
    // There are two steps back: the first leaves the topic for the library, the second leaves the
    // library for the settings it was opened from.
    run.back();
    run.frames(2);
    run.back();
    run.frames(2);
    EXPECT_FALSE(run.find(help_library_ui::NAME));
    EXPECT_TRUE(run.find("SettingsHelp")) << "the settings again";
}

TEST(HelpLibrary, AHyphenatedWordTooWideBreaksAfterItsHyphen) {
    Scratch data;
    GameRun run(data.str());
    create(run);
    help_library_ui::open(run.screen());
    run.frames(2);
    // Any caption label will do here; it is passed in for the text to be measured with.
    auto *near = run.find<Label>("HelpPageName");
    ASSERT_TRUE(near);
    const std::string caption = "Soul-forged Relics";
    // In 40 px the first word does not fit, so a line break is put after its hyphen. With 600 px
    // there is nothing to break, and a text without a hyphen comes back unchanged even at 10 px.
    EXPECT_EQ(help_library_ui::hyphen_breaks(*near, caption, 40, ui_kit::FONT_SMALL), "Soul-\nforged Relics");
    EXPECT_EQ(help_library_ui::hyphen_breaks(*near, caption, 600, ui_kit::FONT_SMALL), caption);
    EXPECT_EQ(help_library_ui::hyphen_breaks(*near, "Relics Hall", 10, ui_kit::FONT_SMALL), "Relics Hall");
}

TEST(HelpLayer, StandsOverTheWindowAndClosesOnALateDimReleaseOrBack) {
    Scratch data;
    ManualClock clock;
    // The manual clock lets the test place its taps on either side of the delay in which the dim
    // ignores a release.
    GameRun run(data.str(), DRAVIK_PACK_DIR, nullptr, &clock);
    create(run);
    MainScreen &screen = run.screen();
    window_kit::window(screen, "Under", "UnderWindow");
    VBoxContainer *box = help_layer::open(screen, "ARENA", "ArenaRules");
    ASSERT_TRUE(box);
    EXPECT_EQ(box->name(), "ArenaRules");
    Button *ok = help_layer::finish(screen, *box, "ArenaRulesOk");
    ASSERT_TRUE(ok);
    EXPECT_EQ(ok->name(), "ArenaRulesOk");
    run.frames(2);
    auto *layer = run.find(help_layer::LAYER);
    ASSERT_TRUE(layer);
    EXPECT_EQ(layer->z_index(), help_layer::Z);
    EXPECT_EQ(ok->size(), Vec2(help_layer::OK_W, help_layer::OK_H));

    auto release_on = [&](std::string_view name, Vec2 at) {
        (void)name;
        run.input().pointer_down(at);
        run.input().pointer_up(at);
        run.frames(1);
    };
    // Four units in from the corner of the dim, which is well outside the panel.
    const Vec2 corner = run.find("HelpDim")->global_rect().position + Vec2(4, 4);
    // A release after 300 ms is still ignored and one after a further 100 ms counts, so the delay
    // has to end between the two. It keeps the tap that opened the layer from closing it as well.
    clock.advance_ms(300);
    release_on("HelpDim", corner);
    EXPECT_TRUE(help_layer::is_open(screen)) << "too early";
    clock.advance_ms(100);
    const Rect2 panel = run.find("HelpPanel")->global_rect();
    // The delay is over by now, so the layer stays open because the point is on the panel and not
    // because it is too early.
    release_on("HelpPanel", panel.position + Vec2(30, panel.size.y - 10));
    EXPECT_TRUE(help_layer::is_open(screen)) << "the panel never closes it";
    release_on("HelpDim", corner);
    EXPECT_FALSE(help_layer::is_open(screen)) << run.input().control_at(corner)->name();
    // The release closed the layer alone; the window below neither received it nor went away.
    EXPECT_TRUE(run.find("UnderWindow"));

    // Opening again replaces the layer; back closes it and leaves the window open.
    help_layer::open(screen, "GUILD", "GuildRules");
    // The second call uses the same title and name, so a layer that was merely added on top would
    // be counted as two below.
    help_layer::open(screen, "GUILD", "GuildRules");
    run.frames(1);
    EXPECT_EQ(run.screen().find_all(help_layer::LAYER).size(), 1u);
    run.back();
    EXPECT_FALSE(help_layer::is_open(screen));
    EXPECT_TRUE(run.find("UnderWindow"));

    // OK closes it too.
    VBoxContainer *again = help_layer::open(screen, "WORLD BOSS", "WorldBossRules");
    help_layer::finish(screen, *again, "WorldBossRulesOk");
    run.frames(2);
    run.tap("WorldBossRulesOk");
    run.frames(1);
    EXPECT_FALSE(help_layer::is_open(screen));
}

TEST(HelpLayer, TallContentScrollsPastItsShareOfTheScreen) {
    Scratch data;
    GameRun run(data.str());
    create(run);
    MainScreen &screen = run.screen();
    // The limit is a share of the screen's height, so it is worked out from the screen in use.
    const float tall_limit = help_layer::HEIGHT_SHARE * screen.size().y;
    // Two lines are meant to stay under the limit and sixty to go over it, so both branches below
    // are reached. The second opening replaces the layer of the first.
    for (int lines : {2, 60}) {
        SCOPED_TRACE(lines);
        VBoxContainer *box = help_layer::open(screen, "WEEKLY LEAGUE", "LeagueRules");
        for (int k = 0; k < lines; ++k)
            box->add_child(ui_kit::label(screen, "A rule of the league.", ui_kit::FONT_BODY));
        help_layer::finish(screen, *box, "LeagueRulesOk");
        run.frames(3);
        auto *scroll = run.find("HelpScroll");
        ASSERT_TRUE(scroll);
        // The least height of the column is what its content needs, and it does not shrink when
        // the scroll area around it is cut off.
        const float column = run.find("LeagueRules")->combined_minimum_size().y;
        // Short content gets a scroll area of its own height with no empty space; longer content
        // stops at the limit and scrolls.
        if (column <= tall_limit)
            EXPECT_NEAR(scroll->size().y, column, 1.0f);
        else
            EXPECT_NEAR(scroll->size().y, tall_limit, 1.0f);
        // The width is the fixed one unless the screen, less its side room, is narrower.
        EXPECT_NEAR(scroll->size().x, std::min(help_layer::WIDTH, screen.size().x - help_layer::SIDE_ROOM),
                    1.0f);
    }
    // The sixty-line layer is still open after the loop. This proves that it really passed the
    // limit, as otherwise the scrolling branch might never have been tested.
    EXPECT_GT(run.find("LeagueRules")->combined_minimum_size().y, tall_limit) << "the long case overflows";
}

} // namespace
