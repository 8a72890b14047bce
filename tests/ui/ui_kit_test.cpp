/*
 * Checks how the kit fits text to a width, keeps it fitted, and builds its small widgets, mostly
 * on font metrics simple enough to work out by hand. A fit sets the size at once and may leave a
 * watcher as a child of the control. The watcher answers later changes of text, box or language
 * when the frame runs, so tests make a change, call `frame()` and only then read the size. Faces
 * belong to a tree and must be installed before labels are built near it. Tests with two trees
 * check that neither sees the other's faces or layout tally.
 */
#include "ui/ui_kit.h"

#include "base/files.h"
#include "engine/containers.h"
#include "engine/font.h"
#include "engine/text_draw.h"
#include "engine/translation.h"
#include "engine/ui.h"
#include "engine/widgets.h"
#include "ui_test_screen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

// A tree with an interface on fixed-metrics fonts (a character is half the size wide, a line the
// size high) and the kit's faces installed over them. German translates "Go" to "Weiter".
struct Screen : ui_test::FakeScreen {
    // The faces go in first, so that labels built on `root` find one. The German catalogue is
    // added but not selected here: a test switches the locale itself, before a fit to measure the
    // translation or after it to see the refit.
    explicit Screen(const ui_kit::FacePaths &faces = {}) {
        ui_kit::install_faces(tree, fonts, faces);
        auto german = std::make_shared<MapCatalogue>("de");
        german->add("Go", "Weiter");
        german->add("Gold", "Goldstücke");
        translations.add_catalogue(german);
    }
    // This runs before the base's members are destroyed, so the tree still exists when its faces
    // are released.
    ~Screen() {
        language_link.disconnect();
        ui_kit::release_faces(tree);
    }
    Label *label(std::string text, float width = 100) {
        auto *l = root->add(ui_kit::label(*root, std::move(text)));
        l->set_size(Vec2(width, 30));
        return l;
    }
    // A label whose box, not its text, sets its width.
    Label *boxed(std::string text, float width) {
        auto *l = root->add(ui_kit::label(*root, std::move(text)));
        // Without clipping, the text's own width would be the label's minimum and the box could
        // not be made narrower than it, which the tests that shrink a box depend on.
        l->set_clip_text(true);
        l->set_size(Vec2(width, 30));
        return l;
    }
};

int size_of(const Control &c) {
    return c.theme_font_size();
}

TEST(Fitting, FitFontTakesTheLargestSizeOfTheShownText) {
    Screen s;
    struct Case {
        const char *name;
        std::string text;
        float width;
        int max_size, min_size;
        int want;
    };
    // A text is as wide as its letters times half the size, so four letters fill 40 at size 20. At
    // 39.9 size 20 is too wide and 19, which takes 38, is the answer. The floor wins over the
    // width: size 10 takes 20 even where only 5 is given.
    std::vector<Case> cases = {
        {"fits at the largest size", "abcd", 100, 22, 10, 22},
        {"shrinks until the text fits", "abcd", 40, 30, 10, 20},
        {"a fraction of a pixel too wide is too wide", "abcd", 39.9f, 30, 10, 19},
        {"never below the smallest size", "abcd", 5, 22, 10, 10},
        {"measures the translation", "Go", 60, 30, 10, 20},
    };
    // Set before the labels are made, so "Go" is measured as the six letters of "Weiter": 6 * 20 /
    // 2 = 60. "abcd" has no translation and is measured as it stands.
    s.translations.set_locale("de");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Label *l = s.label(c.text);
        EXPECT_EQ(ui_kit::fit_font(*l, c.text, c.width, c.max_size, c.min_size), c.want);
        EXPECT_EQ(size_of(*l), c.want);
        // Cut with an ellipsis: the label no longer asks for its text's width.
        EXPECT_EQ(l->overrun(), TextOverrun::Ellipsis);
        EXPECT_EQ(l->combined_minimum_size().x, 0);
    }
    Label *plain = s.label("abcd");
    // The last argument turns the ellipsis off. The size comes out the same, but the label still
    // asks for its text's width, four letters at 20.
    EXPECT_EQ(ui_kit::_fit_now(*plain, "abcd", 40, 30, 10, false), 20);
    EXPECT_EQ(plain->overrun(), TextOverrun::None);
    EXPECT_EQ(plain->combined_minimum_size().x, 40);
}

TEST(Fitting, FitFontOnThePackagedFontIsWithinAPixel) {
    PackFileSystem pack{DRAVIK_PACK_DIR};
    auto fonts = FontLibrary::create(std::make_unique<TtfFontBackend>(pack));
    FontRef dejavu = fonts->load(FontLibrary::SYSTEM_FONT_PATH);
    ASSERT_TRUE(dejavu);
    Tree tree;
    UiContext ui{tree, fonts.get()};
    auto *l = tree.root().make_child<Label>("L", "Inventory");
    l->set_font(dejavu);
    // Real glyph widths can't be worked out by hand as the fixed metrics can, so the result is
    // only bracketed: the chosen size must fit and one two sizes larger must not. The text is
    // measured in capitals.
    for (float width : {60.0f, 100.0f, 157.0f, 240.0f}) {
        SCOPED_TRACE(width);
        int size = ui_kit::fit_font(*l, "Inventory", width, 48, 8);
        EXPECT_LE(dejavu->string_width("INVENTORY", size), width);
        // At 47 or 48 the limit of 48 may have stopped the search instead of the width, so a
        // larger size might still fit and proves nothing.
        if (size < 47) {
            EXPECT_GT(dejavu->string_width("INVENTORY", size + 2), width);
        }
    }
}

// The benchmarks read how many layouts a fit costs from the tree's tally: another tree's fits must
// not show in it.
TEST(Fitting, EachTreeTalliesTheLayoutsOfItsOwnFits) {
    ui_test::FakeScreen one, two;
    auto fitted = [](ui_test::FakeScreen &s, std::string text) {
        auto *l = s.root->make_child<Label>("L", text);
        ui_kit::fit_font(*l, text, 40, 30, 10);
    };
    EXPECT_EQ(ui_kit::layouts_done(one.tree), 0);
    fitted(one, "Inventory");
    const int64_t after_one = ui_kit::layouts_done(one.tree);
    // Only a count above zero is asked for, so the search may change its number of tries without
    // failing here. What matters is that the other tree's tally stays put.
    EXPECT_GT(after_one, 0);
    EXPECT_EQ(ui_kit::layouts_done(two.tree), 0);
    fitted(two, "Go");
    EXPECT_GT(ui_kit::layouts_done(two.tree), 0);
    EXPECT_EQ(ui_kit::layouts_done(one.tree), after_one);
}

TEST(Fitting, CaptionHoldAndNumberFollowTheirWidth) {
    Screen s;
    Label *caption = s.boxed("abcdefghij", 100);
    // Set before the fit, because the caption takes the size it has then as its upper limit. Ten
    // letters fit 100 at size 20. A box of 50 would need 10 but stops at 16, and one of 400 has
    // room for 80 but stops at 26.
    caption->set_font_size(26);
    ui_kit::fit_caption(*caption);
    EXPECT_EQ(size_of(*caption), 20);
    caption->set_size(Vec2(50, 30));
    s.frame();
    EXPECT_EQ(size_of(*caption), 16); // never below 16
    caption->set_size(Vec2(400, 30));
    s.frame();
    EXPECT_EQ(size_of(*caption), 26); // back to its own size

    Label *held = s.boxed("abcdef", 60);
    // `hold` follows both the text and the box. Six letters fill 60 at size 20, twelve would need
    // 10 and stop at the floor of 13, and doubling the box to 120 brings 20 back.
    ui_kit::hold(*held, 30, 13);
    EXPECT_EQ(size_of(*held), 20);
    held->set_text("abcdefghijkl");
    s.frame();
    EXPECT_EQ(size_of(*held), 13);
    held->set_size(Vec2(120, 30));
    s.frame();
    EXPECT_EQ(size_of(*held), 20);

    auto *button = s.root->make_child<Button>("B", "abcdef");
    auto margins = std::make_shared<StyleBoxEmpty>();
    // The margins come off both sides, so 80 leaves 60, which six letters fill at size 20.
    // Measuring the whole button would give 26.
    margins->set_content_margin_all(10);
    button->add_theme_stylebox_override("normal", margins);
    button->set_size(Vec2(80, 40));
    ui_kit::hold_button(*button, 30, 13);
    EXPECT_EQ(size_of(*button), 20); // 60 of room inside the margins

    Label *number = s.boxed("12345", 50);
    ui_kit::fit_number(*number, 12);
    EXPECT_EQ(size_of(*number), 20);
    // `set_number` refits at once, so no frame is run before the size is read. Ten digits in 50
    // would need 10 and stop at 12, while three would allow 33 and stop at the base size of 22.
    ui_kit::set_number(*number, "1234567890");
    EXPECT_EQ(size_of(*number), 12);
    ui_kit::set_number(*number, "123");
    EXPECT_EQ(size_of(*number), 22); // the base size again
}

TEST(Fitting, FitLinesShrinksThenNarrowsTheLetterSpacing) {
    Screen s;
    Label *l = s.label("", 100);
    l->set_autowrap(TextWrap::Word);
    // Two lines of "aaaa bbbb" hold nine characters each, and 9 * 22 / 2 = 99 is the most that
    // fits 100. With four lines allowed each word has its own, 60 wide at size 30, so the largest
    // size stands.
    ui_kit::fit_lines(*l, "aaaa bbbb cccc dddd", 100, 2, 30, 10);
    EXPECT_EQ(size_of(*l), 22);
    ui_kit::fit_lines(*l, "aaaa bbbb cccc dddd", 100, 4, 30, 10);
    EXPECT_EQ(size_of(*l), 30);

    struct Case {
        const char *name;
        float width;
        float spacing;
    };
    // Narrowing starts only once the size has reached its minimum. Twelve letters at 16 take 96,
    // and each step takes about a pixel off every letter: about 84 after one, about 72 after two.
    // At 50 even that is too wide, yet the spacing stays at -2.
    std::vector<Case> cases = {
        {"the word fits: no narrowing", 100, 0},
        {"one step", 90, -1},
        {"two steps", 80, -2},
        {"never more than two steps", 50, -2},
        {"fits again: the own font comes back", 100, 0},
    };
    // The same label goes through every row, so the last one shows that an earlier narrowing is
    // undone.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ui_kit::fit_lines(*l, "abcdefghijkl", c.width, 1, 20, 16);
        EXPECT_EQ(size_of(*l), 16);
        EXPECT_EQ(ui_kit::own_font(*l)->variation().glyph_spacing, c.spacing);
    }
    // The label is back on the tree's own face, not on a variation of it with a spacing of zero.
    EXPECT_EQ(ui_kit::own_font(*l), ui_kit::face(*l));

    Label *words = s.boxed("abcdefghijkl mn", 100);
    // The longest word decides, not the whole text: twelve letters fill 60 at size 10. In a box of
    // 400 the size returns to the label's own 22 and goes no higher.
    ui_kit::keep_words(*words);
    EXPECT_EQ(size_of(*words), 16); // twelve letters in 100
    words->set_size(Vec2(60, 30));
    s.frame();
    EXPECT_EQ(size_of(*words), 10);
    EXPECT_EQ(words->rect().size.x, 60); // its box, not its longest word, sets the width
    words->set_size(Vec2(400, 30));
    s.frame();
    EXPECT_EQ(size_of(*words), 22);
}

TEST(Fitting, PlateTextOnOneLineTwoLinesOrNeither) {
    Screen s;
    struct Case {
        const char *name;
        float width, height;
        int want;
        TextWrap wrap;
    };
    // The limits passed below are 24 at most, 18 at least on one line and 14 at least on two. Nine
    // characters in 90 give 20 on one line. In 60 they would need 13, under 18, so the text wraps
    // and four letters at 24 take 48. A height of 40 holds two lines of 20, and a height of 0 sets
    // no limit.
    std::vector<Case> cases = {
        {"one line at the largest size", 200, 0, 24, TextWrap::None},
        {"one line, shrunk", 90, 0, 20, TextWrap::None},
        {"two lines at the largest size", 60, 0, 24, TextWrap::Word},
        {"two lines within the height", 60, 40, 20, TextWrap::Word},
        {"neither: the two-line minimum", 30, 20, 14, TextWrap::Word},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Label *l = s.label("aaaa bbbb");
        EXPECT_EQ(ui_kit::fit_plate_text(*l, "aaaa bbbb", c.width, 24, 18, 14, c.height), c.want);
        EXPECT_EQ(size_of(*l), c.want);
        EXPECT_EQ(l->autowrap(), c.wrap);
    }
    Label *held = s.label("aaaa bbbb");
    // The last argument becomes the label's minimum width, so the plate keeps 150 although the
    // text at 24 is only 108 wide.
    ui_kit::fit_plate_text(*held, "aaaa bbbb", 200, 24, 18, 14, 0, 150);
    EXPECT_EQ(held->custom_minimum_size().x, 150);
}

TEST(Fitting, NumberBlocksAndGroupWrapping) {
    Screen s;
    FontRef f = ui_kit::face(*s.root);
    using NB = ui_kit::NumberBlock;
    struct Case {
        const char *name;
        float width, height;
        NB want;
    };
    // A block holds the size, the lines and the length of the longest line. In 60 by 60, "1,234,"
    // takes 6 * 20 / 2 = 60 at size 20, and three lines would be no larger, since 60 / 3 is also
    // 20. In a width of 30 "234," allows 15. A width of 10 would need size 5, and the result is an
    // empty block.
    std::vector<Case> cases = {
        {"one line", 100, 30, NB{22, {"1,234,567"}, 9}},
        {"two lines", 60, 60, NB{20, {"1,234,", "567"}, 6}},
        {"three lines", 30, 100, NB{15, {"1,", "234,", "567"}, 4}},
        {"nothing fits", 10, 100, NB{}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ui_kit::number_block(*f, "1,234,567", c.width, c.height, 22), c.want);
    }
    EXPECT_TRUE(ui_kit::number_block(*f, "1,234,567", 10, 100, 22).empty());

    struct Wrap {
        const char *text;
        int max_chars;
        std::string want;
    };
    // Lines break only after a comma, which stays at the end of its line and counts towards the
    // limit. A group longer than the limit is kept whole, so a limit of 2 gives the same lines as
    // 4, and a number without commas isn't broken at all.
    std::vector<Wrap> wraps = {
        {"1,234,567", 9, "1,234,567"},
        {"1,234,567", 6, "1,234,\n567"},
        {"1,234,567", 4, "1,\n234,\n567"},
        {"1,234,567", 2, "1,\n234,\n567"},
        {"12,345,678,901", 8, "12,345,\n678,901"},
        {"12345", 3, "12345"},
    };
    for (const Wrap &w : wraps) {
        SCOPED_TRACE(std::string(w.text) + " / " + std::to_string(w.max_chars));
        EXPECT_EQ(ui_kit::wrap_groups(w.text, w.max_chars), w.want);
    }
}

TEST(Watchers, ALanguageSwitchRefitsEachWatchedControlOnceAtTheEndOfTheFrame) {
    Screen s;
    std::vector<Label *> labels;
    for (int i = 0; i < 3; ++i) {
        Label *l = s.label("Go");
        ui_kit::fit_font(*l, "Go", 60, 30, 10);
        ui_kit::fit_font(*l, "Go", 60, 30, 10); // the same watcher again
        labels.push_back(l);
    }
    // Nothing has changed since the fits, so this frame must not refit. The run count of 1 checked
    // after the language switch depends on that.
    s.frame();
    for (Label *l : labels)
        EXPECT_EQ(size_of(*l), 30);

    s.translations.set_locale("de");
    for (Label *l : labels)
        EXPECT_EQ(size_of(*l), 30); // not before the frame ends
    s.frame();
    for (Label *l : labels) {
        EXPECT_EQ(size_of(*l), 20); // "WEITER" in 60
        ASSERT_TRUE(ui_kit::watcher(*l, ui_kit::WATCH_FIT_FONT));
        // One run although the label was fitted twice: the second fit took over the watcher of the
        // first. The count leaves out the direct calls to `fit_font`.
        EXPECT_EQ(ui_kit::watcher(*l, ui_kit::WATCH_FIT_FONT)->runs(), 1);
        EXPECT_EQ(l->find_all(std::string(ui_kit::WATCH_FIT_FONT) + "*").size(), 1u);
    }
}

TEST(Watchers, FitFontFollowsTheOwnTextButNotTheSize) {
    Screen s;
    Label *l = s.label("abcd");
    ui_kit::fit_font(*l, "abcd", 40, 30, 10);
    // The fit was given a width of 40, which isn't read from the box, so resizing the label gives
    // the watcher nothing to do. New text does: eight letters fill 40 at size 10.
    l->set_size(Vec2(300, 30));
    s.frame();
    EXPECT_EQ(ui_kit::watcher(*l, ui_kit::WATCH_FIT_FONT)->runs(), 0);
    l->set_text("abcdefgh");
    s.frame();
    EXPECT_EQ(size_of(*l), 10);
    EXPECT_EQ(ui_kit::watcher(*l, ui_kit::WATCH_FIT_FONT)->runs(), 1);
}

TEST(Watchers, RefitOnLanguageOncePerControl) {
    Screen s;
    Label *l = s.label("x");
    int calls = 0;
    ui_kit::refit_on_language(*l, [&] { ++calls; });
    // A second registration on the same control must not add a second watcher. If both were live,
    // one language switch would make two calls.
    ui_kit::refit_on_language(*l, [&] { ++calls; });
    EXPECT_EQ(l->child_count(), 1);
    s.translations.set_locale("de");
    s.frame();
    EXPECT_EQ(calls, 1);
    s.frame();
    EXPECT_EQ(calls, 1);

    Label *price = s.label("");
    int then = 0;
    ui_kit::relabel_on_language(*price, "Gold", {}, [&] { ++then; });
    // The later template and its arguments replace "Gold". Both callbacks raise the same counter,
    // so a first one still in force would show up as 2.
    ui_kit::relabel_on_language(*price, "%s: %d", {"Go", 5}, [&] { ++then; });
    s.translations.set_locale("en");
    s.frame();
    EXPECT_EQ(price->text(), "Go: 5");
    EXPECT_EQ(then, 1);
}

TEST(Watchers, NumberFitLabelsGetNoSecondRefit) {
    Screen s;
    Label *number = s.boxed("12345", 50);
    ui_kit::fit_number(*number, 12);
    ui_kit::fit_number(*number, 12);
    EXPECT_EQ(number->child_count(), 1);
    EXPECT_TRUE(number->has_meta(ui_kit::NUMBER_FIT));
    ui_kit::set_number(*number, "1234567890");
    s.frame();
    // `set_number` already refitted: the watcher has nothing left to do.
    EXPECT_EQ(ui_kit::watcher(*number, ui_kit::WATCH_FIT_NUMBER)->runs(), 0);
    // The box is what the watcher still has to follow: ten digits fill 100 at size 20, up from the
    // floor of 12.
    number->set_size(Vec2(100, 30));
    s.frame();
    EXPECT_EQ(ui_kit::watcher(*number, ui_kit::WATCH_FIT_NUMBER)->runs(), 1);
    EXPECT_EQ(size_of(*number), 20);

    Label *marked = s.boxed("12345", 50);
    // A mark set before the first fit tells `fit_number` to size the label once and leave no
    // watcher. Whoever sets it must refit the label, and so the size stays 20 when the box is
    // halved.
    marked->set_meta(ui_kit::NUMBER_FIT, true);
    ui_kit::fit_number(*marked, 12);
    EXPECT_EQ(size_of(*marked), 20);
    EXPECT_EQ(ui_kit::watcher(*marked, ui_kit::WATCH_FIT_NUMBER), nullptr);
    marked->set_size(Vec2(25, 30));
    s.frame();
    EXPECT_EQ(size_of(*marked), 20);
}

TEST(Watchers, TextChangedOnlyWhenTheTextChanges) {
    Screen s;
    Label *l = s.label("a");
    auto *b = s.root->make_child<Button>("B", "a");
    int label_changes = 0, button_changes = 0;
    l->text_changed.connect([&] { ++label_changes; });
    b->text_changed.connect([&] { ++button_changes; });
    l->set_text("b");
    // Setting the text a control already has must not send the signal, or watchers tied to it
    // would refit for nothing. Each control gets two calls here and only one real change.
    l->set_text("b");
    b->set_text("a");
    b->set_text("c");
    EXPECT_EQ(label_changes, 1);
    EXPECT_EQ(button_changes, 1);
}

TEST(Kit, LabelPanelOverlayAndFace) {
    Screen s;
    s.translations.set_locale("de");
    // The requested 10 is raised to 16, the smallest size the kit gives a label, while the 24
    // asked for further down passes unchanged.
    Label *l = s.root->add(ui_kit::label(*s.root, "Go", 10));
    EXPECT_EQ(size_of(*l), 16);
    EXPECT_EQ(l->theme_constant("outline_size"), 4);
    EXPECT_EQ(l->theme_color("font_outline_color"), BLACK);
    EXPECT_EQ(l->theme_color("font_color"), ui_kit::BONE);
    EXPECT_EQ(l->autowrap(), TextWrap::None);
    EXPECT_EQ(l->mouse_filter(), MouseFilter::Ignore);
    EXPECT_EQ(l->displayed_text(), "Weiter");
    EXPECT_EQ(ui_kit::own_font(*l), ui_kit::face(*l));
    EXPECT_EQ(size_of(*s.root->add(ui_kit::label(*s.root, "x", 24))), 24);
    Label *name = s.root->add(ui_kit::label(*s.root, "Go"));
    // `as_name` turns translation off: a name that happens to be a catalogue entry must be shown
    // as written, even in German.
    ui_kit::as_name(*name);
    EXPECT_EQ(name->displayed_text(), "Go");

    auto panel = ui_kit::flat(ui_kit::STONE, ui_kit::GOLD, 2, 8);
    EXPECT_EQ(panel->content_margins(), Sides(12, 6, 12, 6));
    EXPECT_EQ(panel->bg_color, ui_kit::STONE);
    EXPECT_EQ(panel->border_width, Sides(2));

    auto *box = s.root->make_child<Control>("Box");
    box->set_rect(Rect2(0, 100, 200, 50));
    auto *over = box->make_child<Control>("Over");
    ui_kit::overlay(*over);
    // The overlay's place is read after a frame. It reaches 24 beyond its parent at the top and
    // the bottom but not at the sides, so 50 becomes 24 + 50 + 24 = 98 and it starts at -24.
    s.frame();
    EXPECT_EQ(over->rect(), Rect2(0, -24, 200, 98));

    // Faces are shared: the same weight gives the same font object, and weights that differ only
    // by rounding must meet in one entry instead of building a second face.
    FontRef bold = ui_kit::face(*s.root, 0.55f);
    EXPECT_EQ(ui_kit::face(*s.root, 0.55f), bold);
    EXPECT_EQ(ui_kit::face(*s.root, 0.550001f), bold); // the same face as the screens write it
    EXPECT_NE(ui_kit::face(*s.root), bold);
    EXPECT_TRUE(bold->style(20).bold);
    EXPECT_FALSE(ui_kit::face(*s.root)->style(20).bold);
    EXPECT_EQ(ui_kit::face(*s.root, 0, 2, 3)->variation().glyph_spacing, 2);
    EXPECT_EQ(ui_kit::face(*s.root, 0, 2, 3)->variation().space_spacing, 3);
}

TEST(Kit, TheFaceChainFollowsThePackagedFontsWithoutLoops) {
    // Held weakly and declared outside the block, so it can tell after the block whether the font
    // is gone. Fonts that fell back to each other in a ring would keep themselves alive.
    std::weak_ptr<Font> kept;
    Tree tree;
    {
        auto backend = std::make_unique<FakeFontBackend>();
        // The missing symbols file leaves `symbols` null and must drop out of the fallback chain
        // without breaking it: the chain still runs from the tree's face through the interface
        // face to the body.
        backend->set_missing("assets/presentation/fonts/NotoSansSymbols.ttf");
        auto fonts = FontLibrary::create(std::move(backend));
        ui_kit::Faces f = ui_kit::install_faces(tree, fonts);
        ASSERT_TRUE(f.title && f.interface_face && f.body);
        EXPECT_FALSE(f.symbols);
        EXPECT_EQ(f.heading, f.title);
        std::vector<const Font *> want = {f.title.get(), f.interface_face.get(), f.body.get()};
        EXPECT_EQ(ui_kit::face(&tree)->chain(),
                  (std::vector<const Font *>{ui_kit::face(&tree).get(), want[1], want[2]}));
        EXPECT_EQ(ui_kit::body_font(&tree), f.body);

        // The title file is also the body: title → interface → body would lead back to itself.
        ui_kit::FacePaths same;
        same.title = same.body;
        ui_kit::Faces g = ui_kit::install_faces(tree, fonts, same);
        EXPECT_EQ(g.title, g.body);
        EXPECT_TRUE(g.body->fallbacks().empty() || g.body->fallbacks()[0] != g.interface_face);
        // With one font as both title and body, the interface face leads to it and stops there. A
        // third entry would mean the chain had gone round.
        EXPECT_EQ(g.interface_face->chain().size(), 2u);
        kept = g.body;
        // The tree outlives this block, so the faces it holds must be dropped here for the font to
        // expire.
        ui_kit::release_faces(tree);
    }
    EXPECT_TRUE(kept.expired());
    EXPECT_EQ(ui_kit::face(&tree), nullptr);
}

TEST(Kit, EachTreeBuildsAndFitsWithTheFacesInstalledInIt) {
    ui_kit::FacePaths other;
    other.title = "assets/fonts/OtherTitle.ttf";
    Screen a, b(other);
    const std::string title = ui_kit::FacePaths{}.title;
    ASSERT_TRUE(ui_kit::face(*a.root) && ui_kit::face(*b.root));
    EXPECT_EQ(ui_kit::face(*a.root)->path(), title);
    EXPECT_EQ(ui_kit::face(*b.root)->path(), other.title);
    // Both trees name the same body file, yet each has its own font object from its own library.
    EXPECT_NE(ui_kit::body_font(*a.root), ui_kit::body_font(*b.root));

    // Built near a tree: its face at once, so fitting before the label joins measures with it.
    auto early = ui_kit::label(*b.root, "abcdefghijkl");
    early->set_autowrap(TextWrap::Word);
    // At size 16 twelve letters are wider than 70, so the spacing is narrowed and the label gets a
    // variation of its face. That variation must keep the title path and the fallbacks of tree
    // `b`, although the label hasn't joined it yet.
    ui_kit::fit_lines(*early, "abcdefghijkl", 70, 1, 20, 16);
    EXPECT_EQ(ui_kit::own_font(*early)->path(), other.title) << "narrowed from the tree's face";
    const auto &chain = ui_kit::own_font(*early)->chain();
    EXPECT_NE(std::find(chain.begin(), chain.end(), ui_kit::body_font(*b.root).get()), chain.end());
    EXPECT_EQ(std::find(chain.begin(), chain.end(), ui_kit::body_font(*a.root).get()), chain.end());
    Label *in_a = a.root->add(ui_kit::label(*a.root, "Go"));
    Label *in_b = b.root->add(std::move(early));
    EXPECT_EQ(ui_kit::own_font(*in_a), ui_kit::face(*a.root));

    // Built in no tree (in a control's constructor): the face of the tree it enters.
    Control loose;
    Label *later = b.root->add(ui_kit::label(loose, "Go"));
    EXPECT_EQ(ui_kit::own_font(*later), ui_kit::face(*b.root));

    // Installing again or dropping the faces of one tree leaves the other's as they were.
    FontRef a_face = ui_kit::face(*a.root), a_bold = ui_kit::face(*a.root, 0.55f);
    // Installed again with the default paths, so `b` changes from the other title to the usual one
    // before it loses its faces altogether.
    ui_kit::install_faces(b.tree, b.fonts);
    EXPECT_EQ(ui_kit::face(*b.root)->path(), title);
    ui_kit::release_faces(b.tree);
    EXPECT_EQ(ui_kit::face(*b.root), nullptr);
    EXPECT_EQ(ui_kit::face(*a.root), a_face);
    EXPECT_EQ(ui_kit::face(*a.root, 0.55f), a_bold);
    // Both trees run a frame, so that a change waiting for the frame's end would show. The label
    // in `b` holds its own reference, which keeps its font alive after the tree has let go.
    a.frame();
    b.frame();
    EXPECT_EQ(ui_kit::own_font(*in_a), a_face);
    EXPECT_EQ(ui_kit::own_font(*in_b)->path(), other.title) << "a placed label keeps the face it was given";
}

TEST(Kit, NamesUnderATurkishLocale) {
    Screen s;
    auto turkish = std::make_shared<MapCatalogue>("tr");
    s.translations.add_catalogue(turkish);
    s.translations.set_locale("tr");
    struct Case {
        const char *name;
        std::string text;
        std::string language;
    };
    // In Turkish a small i becomes a dotted capital, which would misspell a foreign name shown in
    // capitals. A name is therefore set to English unless it has a letter that marks it as
    // Turkish. The letters ç, ö and ü occur in other languages too and don't count.
    std::vector<Case> cases = {
        {"no Turkish-only letter: English", "Kiri", "en"},
        {"dotless i", "Kırı", ""},
        {"dotted capital I", "İpek", ""},
        {"s with cedilla", "Şahin", ""},
        {"soft g", "Ağa", ""},
        {"letters Turkish shares with others", "Çölü", "en"},
        {"an empty name", "", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Label *l = s.root->add(ui_kit::label(*s.root, c.text));
        ui_kit::as_name(*l);
        EXPECT_EQ(l->language(), c.language);
    }
    Label *later = s.root->add(ui_kit::label(*s.root, "Kiri"));
    ui_kit::as_name(*later);
    // The English setting matters only under Turkish, so leaving that locale must clear it, again
    // when the frame runs.
    s.translations.set_locale("de");
    s.frame();
    EXPECT_EQ(later->language(), "");

    struct Break {
        const char *text;
        bool want;
    };
    // True for scripts whose lines may break without a space. One such character is enough, as in
    // the mixed word, while accented Latin letters don't count.
    std::vector<Break> breaks = {
        {"hello", false}, {"", false},      {"日本", true},    {"ภาษา", true},
        {"한국", true},   {"ＡＢＣ", true}, {"mixed日", true}, {"Çölü", false},
    };
    for (const Break &b : breaks) {
        SCOPED_TRACE(b.text);
        EXPECT_EQ(ui_kit::breaks_anywhere(b.text), b.want);
    }
}

TEST(Kit, TabStripIconButtonAndGlyphCaption) {
    Screen s;
    std::vector<int> taps;
    // The second argument is the index of the selected tab. The strip shows it twice, in the
    // button's pressed state and in its "selected" meta, and the two must agree.
    auto *strip = s.root->add(ui_kit::tab_strip(
        {"A", "B", "C"}, 1,
        {[&] { taps.push_back(0); }, [&] { taps.push_back(1); }, [&] { taps.push_back(2); }}));
    EXPECT_EQ(strip->separation(), 6);
    ASSERT_EQ(strip->child_count(), 3);
    for (int i = 0; i < 3; ++i) {
        auto *b = dynamic_cast<Button *>(strip->child(i));
        EXPECT_EQ(b->is_pressed(), i == 1);
        EXPECT_EQ(b->get_meta("selected"), Value(i == 1));
    }
    auto *first = dynamic_cast<Button *>(strip->child(0));
    // A tap takes both the press and the release. The list shows that the callback of the tapped
    // tab ran once and the others not at all.
    first->press();
    first->release();
    EXPECT_EQ(taps, std::vector<int>{0});

    int opened = 0;
    // Without a picture the button still keeps the full touch size, and the last argument adds the
    // red dot.
    auto *icon = s.root->add(ui_kit::icon_button(
        nullptr, "Mail", [&] { ++opened; }, true));
    EXPECT_EQ(icon->tooltip, "Mail");
    EXPECT_EQ(icon->combined_minimum_size(), Vec2(ui_kit::TOUCH, ui_kit::TOUCH));
    EXPECT_TRUE(icon->find_child("RedDot"));
    icon->press();
    icon->release();
    EXPECT_EQ(opened, 1);

    auto *door = s.root->make_child<Button>("Door", "Open");
    door->set_size(Vec2(60, 60));
    // The caption replaces the button's own text, which is cleared so that the two aren't drawn
    // over each other.
    Label *glyph = ui_kit::glyph_caption(*door, *door, "X");
    EXPECT_EQ(door->text(), "");
    EXPECT_EQ(glyph->name(), "GlyphCaption");
    EXPECT_EQ(size_of(*glyph), 32);
    // The second call reuses the label of the first, so `glyph` stays valid and the button has one
    // caption. Four letters at 30 take 4 * 30 / 2 = 60.
    ui_kit::glyph_caption(*door, *door, "XYZW");
    s.frame();
    EXPECT_EQ(size_of(*glyph), 30); // four letters fitted into 60
    EXPECT_EQ(door->find_all("GlyphCaption*").size(), 1u);
}

TEST(Kit, PropAffordanceBobsByReadiness) {
    struct Case {
        const char *name;
        bool ready;
        float rise;
        double seconds;
    };
    // A ready prop rises 5 in 0.9 seconds and one that isn't rises 3 in 1.4, each taking as long
    // to come down. Halfway through the time it stands at half the rise, for example at 97.5.
    std::vector<Case> cases = {{"ready", true, 5, 0.9}, {"not ready", false, 3, 1.4}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Screen s;
        auto *prop = s.root->make_child<Button>("Prop");
        prop->set_rect(Rect2(100, 100, 80, 80));
        ui_kit::prop_affordance(*prop, c.ready, 80);
        EXPECT_EQ(bool(prop->find_child("RedDot")), c.ready);
        EXPECT_TRUE(prop->find_child("PropGlow"));
        // A step of no length comes first, so that the half steps after it are counted from the
        // bob's start.
        s.tree.step(0);
        s.tree.step(c.seconds / 2);
        EXPECT_NEAR(prop->position().y, 100 - c.rise / 2, 0.01);
        s.tree.step(c.seconds / 2);
        EXPECT_NEAR(prop->position().y, 100 - c.rise, 0.01);
        s.tree.step(c.seconds / 2); // a frame is at most a second long
        s.tree.step(c.seconds / 2);
        EXPECT_NEAR(prop->position().y, 100, 0.01);
        // Restyled as ready: one glow, and the bob starts from where the prop stands.
        ui_kit::prop_affordance(*prop, true, 80);
        // Styling again must replace the old glow and bob. A second bob on the same prop would
        // pull its position two ways, and the tolerance is wider because this frame may already
        // have moved it a little.
        s.frame();
        EXPECT_EQ(prop->find_all("PropGlow*").size(), 1u);
        EXPECT_NEAR(prop->position().y, 100, 0.5);
    }
}

TEST(Kit, PressFeedbackShrinksAndDarkensWhileHeld) {
    Screen s;
    auto *b = s.root->make_child<Button>("B", "Go");
    b->set_rect(Rect2(0, 0, 100, 50));
    ui_kit::press_feedback(*b);
    // Called twice on purpose: the effect must not stack or remember the shrunken state as normal.
    // After the release the scale, position and colour must be exactly what they were, while
    // during the press it's enough that they drop below 1.
    ui_kit::press_feedback(*b);
    b->press();
    EXPECT_LT(b->scale().x, 1);
    EXPECT_LT(b->self_modulate().r, 1);
    b->release();
    EXPECT_EQ(b->scale(), Vec2(1, 1));
    EXPECT_EQ(b->position(), Vec2(0, 0));
    EXPECT_EQ(b->self_modulate(), WHITE);
}

} // namespace
