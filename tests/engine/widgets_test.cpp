#include "engine/widgets.h"

#include "engine/containers.h"
#include "engine/font.h"
#include "engine/render_backend.h"
#include "engine/text_draw.h"
#include "engine/translation.h"
#include "engine/ui.h"
#include "ui_test_screen.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using Screen = ui_test::FakeScreen;

TEST(LabelSize, MinimumSizesWithAndWithoutWrap) {
    Screen s;
    struct Case {
        std::string name;
        std::string text;
        TextWrap wrap;
        TextOverrun overrun;
        Vec2 want;
    };
    // Widths are characters times 10: "Hello world" has 11, the longer line "cdef" has 4, and the
    // widest word "world!" has 6. Two lines make the height 40.
    std::vector<Case> cases = {
        {"one line is as wide as its text", "Hello world", TextWrap::None, TextOverrun::None, {110, 20}},
        {"line breaks stack lines", "ab\ncdef", TextWrap::None, TextOverrun::None, {40, 40}},
        {"wrapping needs only the widest word", "Hello world!", TextWrap::Word, TextOverrun::None, {60, 20}},
        {"an overrun mode needs no width", "Hello world", TextWrap::None, TextOverrun::Ellipsis, {0, 20}},
        {"empty text still takes a line", "", TextWrap::None, TextOverrun::None, {0, 20}},
    };
    for (const Case &c : cases) {
        auto *l = s.root->make_child<Label>("L", c.text);
        l->set_autowrap(c.wrap);
        l->set_overrun(c.overrun);
        // Read before this label has been through a frame, so the minimum has to come from the
        // text and modes alone.
        EXPECT_EQ(l->combined_minimum_size(), c.want) << c.name;
        // The frame that follows carries out the queued free, so each case starts without the
        // previous label.
        l->queue_free();
        s.frame();
    }
}

TEST(LabelSize, AWrappedLabelInABoxIsSizedOnTheFirstFrame) {
    Screen s;
    auto *box = s.root->make_child<VBoxContainer>("Box");
    // With no gap between the children, the top of the second one equals the height of the first.
    box->add_theme_constant_override("separation", 0);
    box->set_rect(Rect2(0, 0, 100, 500));
    auto *text = box->make_child<Label>("Text", "aaaa bbbb cccc dddd eeee");
    text->set_autowrap(TextWrap::Word);
    auto *below = box->make_child<Control>("Below");
    below->set_custom_minimum_size({0, 10});
    s.frame();
    // A width of 100 holds 10 characters, so two words of four and their space fit but a third
    // does not: 2 + 2 + 1 words give three lines, 60 high.
    EXPECT_EQ(text->rect(), Rect2(0, 0, 100, 60));
    EXPECT_EQ(below->rect().top(), 60);
    EXPECT_EQ(text->line_count(), 3);
    // A longer text grows it in the frame it changes.
    text->set_text("aaaa bbbb cccc dddd eeee ffff gggg");
    s.frame();
    // Seven words at two to a line take four lines.
    EXPECT_EQ(text->rect().size.y, 80);
    EXPECT_EQ(below->rect().top(), 80);
    // A line limit and line spacing change the height it asks for.
    text->set_max_lines(2);
    s.frame();
    EXPECT_EQ(text->rect().size.y, 40);
    text->set_max_lines(0);
    text->set_line_spacing(5);
    s.frame();
    EXPECT_EQ(text->rect().size.y, 95); // four lines, three gaps
    // Anchored on its own, it takes the height of its anchored width too.
    auto *free_text = s.root->make_child<Label>("Free", "aaaa bbbb cccc");
    free_text->set_autowrap(TextWrap::Word);
    // Only one word fits in 50, so the three words need 60, and the height of 0 given here has to
    // grow to that.
    free_text->set_rect(Rect2(0, 600, 50, 0));
    s.frame();
    EXPECT_EQ(free_text->rect().size.y, 60);
}

TEST(LabelText, TranslatesOnALanguageSwitchAndUpperCasesAfter) {
    Screen s;
    auto french = std::make_shared<MapCatalogue>("fr");
    french->add("Play", "Jouer");
    // Only French is given a catalogue; under any other locale the key itself is what gets shown.
    s.translations.add_catalogue(french);
    auto *auto_label = s.root->make_child<Label>("Auto", "Play");
    auto *fixed = s.root->make_child<Label>("Fixed", "Play");
    fixed->set_auto_translate(AutoTranslate::Off);
    auto *loud = s.root->make_child<Label>("Loud", "Play");
    // The lookup has to come before the upper-casing, since "PLAY" is not a key in the catalogue
    // and would stay untranslated.
    loud->set_uppercase(true);
    auto *quiet_button = s.root->make_child<Button>("Quiet", "Play");
    quiet_button->set_auto_translate(AutoTranslate::Off);
    // Has no setting of its own and takes Off from the button above it.
    auto *inherits = quiet_button->make_child<Label>("Inner", "Play");
    s.frame();
    EXPECT_EQ(auto_label->displayed_text(), "Play");
    EXPECT_EQ(auto_label->rect().size.x, 40);

    // The connection held by the screen passes the change on to the tree, so no label is touched
    // here.
    s.translations.set_locale("fr");
    s.frame();
    EXPECT_EQ(auto_label->displayed_text(), "Jouer");
    EXPECT_EQ(auto_label->rect().size.x, 50); // measured anew
    EXPECT_EQ(fixed->displayed_text(), "Play");
    EXPECT_EQ(loud->displayed_text(), "JOUER");
    EXPECT_EQ(inherits->displayed_text(), "Play");

    s.translations.set_locale("en");
    s.frame();
    EXPECT_EQ(auto_label->displayed_text(), "Play");
}

TEST(ButtonPress, StyleFollowsPressReleaseAndCancel) {
    Screen s;
    auto *b = s.root->make_child<Button>("Go", "OK");
    // One counter per signal, because the ways a press can end differ in which signals they emit.
    int pressed = 0, started = 0, ended = 0, cancelled = 0;
    b->pressed.connect([&] { ++pressed; });
    b->press_started.connect([&] { ++started; });
    b->press_ended.connect([&] { ++ended; });
    b->press_cancelled.connect([&] { ++cancelled; });
    s.frame();
    EXPECT_EQ(b->rect().size, Vec2(36, 36)); // "OK" and the plate's content margins of 8

    EXPECT_EQ(b->draw_state(), ButtonState::Normal);
    b->set_hovered(true);
    EXPECT_EQ(b->draw_state(), ButtonState::Hover);
    b->press();
    EXPECT_EQ(b->draw_state(), ButtonState::HoverPressed);
    EXPECT_EQ(b->state_style(b->draw_state()), s.ui.theme().stylebox("Button", "hover_pressed"));
    b->release();
    EXPECT_EQ(b->draw_state(), ButtonState::Hover);
    EXPECT_EQ(pressed, 1);
    EXPECT_EQ(started, 1);
    EXPECT_EQ(ended, 1);

    // Without hover the press alone decides the state, so the next press gives Pressed, not
    // HoverPressed.
    b->set_hovered(false);
    b->press();
    EXPECT_EQ(b->draw_state(), ButtonState::Pressed);
    b->cancel(); // a drag took the press
    EXPECT_EQ(b->draw_state(), ButtonState::Normal);
    EXPECT_EQ(pressed, 1);
    EXPECT_EQ(cancelled, 1);
    // A cancel emits press_ended as well as press_cancelled, so every press that started is also
    // reported as ended; only pressed is held back.
    EXPECT_EQ(ended, 2);

    b->press();
    b->release(false); // let go outside
    EXPECT_EQ(pressed, 1);

    // A release without a press does nothing.
    b->release();
    EXPECT_EQ(pressed, 1);
}

TEST(ButtonPress, AHandlerMayFreeTheButtonMidRelease) {
    Screen s;
    auto *b = s.root->make_child<Button>("Close", "X");
    int pressed = 0;
    b->pressed.connect([&] { ++pressed; });
    std::unique_ptr<Node> taken;
    b->press_ended.connect([&] {
        // detach hands over ownership, and the reset destroys the button while its release is
        // still running. It comes last in the handler because b dangles from then on.
        taken = b->detach();
        taken.reset();
    });
    b->press();
    b->release();
    // press_ended is emitted before pressed, so release has to notice that the button is gone and
    // stop without touching it.
    EXPECT_EQ(pressed, 0);
    EXPECT_EQ(s.root->find_child("Close"), nullptr);
}

TEST(ButtonPress, ADisabledButtonFiresNothing) {
    Screen s;
    auto *b = s.root->make_child<Button>("Go", "OK");
    int signals = 0;
    // All four signals feed one counter, so a stray emission of any of them is caught.
    for (Signal<> *sig : {&b->pressed, &b->press_started, &b->press_ended, &b->press_cancelled})
        sig->connect([&] { ++signals; });
    b->set_disabled(true);
    b->press();
    b->release();
    b->press();
    b->cancel();
    EXPECT_EQ(signals, 0);
    EXPECT_EQ(b->draw_state(), ButtonState::Disabled);
    EXPECT_EQ(b->state_style(ButtonState::Disabled), s.ui.theme().stylebox("Button", "disabled"));
    // Disabled mid-press: the press ends without firing.
    b->set_disabled(false);
    b->press();
    b->set_disabled(true);
    // Enabling the button again must not bring the old press back: the release below finds no
    // press to finish and emits nothing.
    b->set_disabled(false);
    b->release();
    EXPECT_EQ(signals, 1); // only the press start before it was disabled
}

TEST(ButtonPress, TogglesAndPerStateOverrides) {
    Screen s;
    auto *b = s.root->make_child<CheckBox>("Sound", "Sound");
    std::vector<bool> seen;
    b->toggled.connect([&](bool on) { seen.push_back(on); });
    b->press();
    b->release();
    EXPECT_TRUE(b->is_pressed());
    // The button has been let go but is switched on, and it is drawn as pressed for as long as it
    // stays on.
    EXPECT_EQ(b->draw_state(), ButtonState::Pressed);
    b->press();
    b->release();
    EXPECT_EQ(seen, (std::vector<bool>{true, false}));
    // Changes the state without emitting toggled, so the list keeps its two entries.
    b->set_pressed_no_signal(true);
    EXPECT_EQ(seen.size(), 2u);

    auto *plain = s.root->make_child<Button>("Plain", "X");
    auto own = flat_box(Color(1, 0, 0, 1));
    plain->add_theme_stylebox_override("pressed", own);
    plain->press();
    plain->set_hovered(true);
    // No own "hover_pressed": the pressed style stands in before the theme's.
    plain->remove_theme_overrides();
    plain->add_theme_stylebox_override("pressed", own);
    EXPECT_EQ(plain->state_style(ButtonState::Pressed), own);
    EXPECT_EQ(plain->state_style(ButtonState::HoverPressed),
              s.ui.theme().stylebox("Button", "hover_pressed"));
}

TEST(Pictures, CoveringCropsToFillAndTheOtherModesPlace) {
    const Rect2 tex(0, 0, 200, 200);
    struct Case {
        StretchMode mode;
        Vec2 size;
        Rect2 dest, source;
    };
    // Covering takes the larger of the two scales and crops the source around its centre. For
    // 100x50 that is 0.5, so 200x100 of the texture is used, starting 50 down. KeepAspect takes
    // the smaller scale, 0.25, which gives 50x50, and centring moves that right by (100 - 50) / 2
    // = 25. KeepCentered does not scale, so a texture larger than the area gets a negative
    // position.
    std::vector<Case> cases = {
        {StretchMode::Scale, {100, 50}, {0, 0, 100, 50}, tex},
        {StretchMode::Keep, {100, 50}, {0, 0, 200, 200}, tex},
        {StretchMode::KeepCentered, {100, 50}, {-50, -75, 200, 200}, tex},
        {StretchMode::KeepAspect, {100, 50}, {0, 0, 50, 50}, tex},
        {StretchMode::KeepAspectCentered, {100, 50}, {25, 0, 50, 50}, tex},
        {StretchMode::KeepAspectCovered, {100, 50}, {0, 0, 100, 50}, {0, 50, 200, 100}},
        {StretchMode::KeepAspectCovered, {40, 80}, {0, 0, 40, 80}, {50, 0, 100, 200}},
    };
    for (const Case &c : cases) {
        PicturePlacement p = place_picture(c.mode, c.size, tex);
        EXPECT_EQ(p.dest, c.dest) << int(c.mode);
        EXPECT_EQ(p.source, c.source) << int(c.mode);
    }
    // A region is cropped within itself.
    PicturePlacement p = place_picture(StretchMode::KeepAspectCovered, {100, 50}, Rect2(10, 20, 40, 40));
    // The scale is 100 / 40 = 2.5, so 50 / 2.5 = 20 rows of the region are used, and half of the
    // 20 left over moves the top from 20 to 30.
    EXPECT_EQ(p.source, Rect2(10, 30, 40, 20));
}

TEST(Slider, ClampsStepsAndSetsSilently) {
    Screen s;
    auto *slider = s.root->make_child<HSlider>("Volume");
    slider->set_range(0, 10, 0.5);
    std::vector<double> seen;
    slider->value_changed.connect([&](double v) { seen.push_back(v); });
    // Goes to the nearest multiple of 0.5, here 3.5. The values after it show clamping to both
    // ends of the range.
    slider->set_value(3.3);
    slider->set_value(3.4); // snaps to the same step: no change
    slider->set_value(-4);
    slider->set_value(99);
    EXPECT_EQ(seen, (std::vector<double>{3.5, 0, 10}));
    slider->set_value_no_signal(5.1);
    EXPECT_EQ(slider->value(), 5.0);
    EXPECT_EQ(seen.size(), 3u);
    // NaN can be neither clamped nor snapped, so the slider has to keep the value it had.
    slider->set_value(std::nan(""));
    EXPECT_EQ(slider->value(), 5.0);

    slider->set_rect(Rect2(0, 0, 224, 24)); // a 200-unit track between half grabbers
    // The track starts 12 in, half a grabber's width, so this is 150 / 200 of the range of 10.
    slider->set_value_at(12 + 150);
    EXPECT_EQ(slider->value(), 7.5);
    // A position left of the track counts as its start, as happens when a drag runs past the end.
    slider->set_value_at(-100);
    EXPECT_EQ(slider->value(), 0);
}

TEST(ProgressBarAndSeparators, RangeAndMinimumSizes) {
    Screen s;
    auto *bar = s.root->make_child<ProgressBar>("Bar");
    // A step of 0 means no snapping, so it must not be used as a divisor.
    bar->set_range(0, 200, 0);
    bar->set_value(50);
    EXPECT_DOUBLE_EQ(bar->ratio(), 0.25);
    bar->set_value(500);
    EXPECT_DOUBLE_EQ(bar->ratio(), 1.0);
    auto *rule = s.root->make_child<HSeparator>();
    EXPECT_EQ(rule->combined_minimum_size(), Vec2(0, 4));
    auto *pic = s.root->make_child<TextureRect>();
    pic->set_texture(Texture::create(Image(30, 20)));
    EXPECT_EQ(pic->combined_minimum_size(), Vec2(30, 20));
    // Lets a layout make the picture smaller than its texture, which otherwise sets the minimum.
    pic->set_ignore_texture_size(true);
    EXPECT_EQ(pic->combined_minimum_size(), Vec2(0, 0));
}

TEST(DefaultFont, TheHostReplacesItAndLabelsMeasureAnew) {
    Screen s;
    auto *l = s.root->make_child<Label>("L", "abcd");
    s.frame();
    EXPECT_EQ(l->rect().size.x, 40);
    FontRef wide = s.fonts->load("assets/fonts/Wide.ttf")->variation(FontVariation{0, 5, 0, 0});
    // The label has already been laid out with the old font, so the change has to discard its
    // stored size as well as swap the font.
    s.ui.set_default_font(wide);
    s.frame();
    EXPECT_EQ(l->theme_font(), wide);
    EXPECT_EQ(l->rect().size.x, 60); // 5 more after each of the 4 glyphs
}

TEST(DefaultFont, IdleFramesMeasureAndDrawNoText) {
    Screen s;
    auto *column = s.root->make_child<VBoxContainer>("Column");
    column->set_anchors_and_offsets_preset(LayoutPreset::FullRect);
    auto *title = column->make_child<Label>("Title", "Plain words");
    auto *body = column->make_child<Label>("Body", "Words that wrap at the width of the column");
    body->set_autowrap(TextWrap::Word);
    auto *go = column->make_child<Button>("Go", "GO");
    // Does the drawing part of a frame for these items, since s.frame() only steps the tree and
    // renders nothing.
    auto draw_all = [&] {
        for (CanvasItem *c : std::initializer_list<CanvasItem *>{column, title, body, go})
            c->update_draw_list();
    };
    s.frame();
    draw_all();
    // The cast holds because FakeScreen builds its font library on a FakeFontBackend.
    auto &backend = static_cast<FakeFontBackend &>(s.fonts->backend());
    // The baselines are taken after one full frame and draw, when every text has been measured and
    // rasterised once.
    int measured = backend.measure_calls();
    uint64_t drawn = s.text.rasterised();
    for (int i = 0; i < 3; ++i) {
        s.frame();
        draw_all();
    }
    EXPECT_EQ(backend.measure_calls(), measured);
    EXPECT_EQ(s.text.rasterised(), drawn);
    EXPECT_FALSE(title->redraw_queued());
    // A changed one-line label is measured once: the line laid out for its minimum is the one
    // drawn at the wider width the column gives it. (Back to a text whose picture is cached, as
    // the fake backend measures what it rasterises.)
    title->set_text("Other words");
    s.frame();
    title->update_draw_list();
    title->set_text("Plain words");
    s.frame();
    // Taken after layout and before drawing, so only measuring done by the draw itself would raise
    // the count.
    measured = backend.measure_calls();
    title->update_draw_list();
    EXPECT_EQ(backend.measure_calls(), measured);
}

TEST(DefaultFont, TextIsRasterisedAtTheWindowsStretch) {
    Screen s;
    auto *l = s.root->make_child<Label>("L", "abcd");
    s.frame();
    l->update_draw_list();
    uint64_t drawn = s.text.rasterised();
    EXPECT_FLOAT_EQ(s.fonts->stretch(), 1);
    s.platform.pixels = {1440, 2560};
    // The new stretch is expected straight after the notice, before another frame runs.
    s.tree.notify(Notice::ViewResized);
    EXPECT_FLOAT_EQ(s.fonts->stretch(), 2);
    EXPECT_TRUE(l->redraw_queued()); // its picture is of the old pixel size
    l->update_draw_list();
    EXPECT_GT(s.text.rasterised(), drawn);
    s.frame();
    EXPECT_EQ(l->rect().size.x, 40); // measured in canvas units as before
    // A context made for a tree on a wide window starts at its stretch.
    Tree wide;
    // The platform must be set before the context is built, because the context gets no resize
    // notice here and has to read the stretch when it is constructed.
    wide.set_platform(&s.platform);
    auto fonts = FontLibrary::create(std::make_unique<FakeFontBackend>());
    UiContext ui{wide, fonts.get()};
    EXPECT_FLOAT_EQ(fonts->stretch(), 2);
}

} // namespace

namespace {

TEST(WidgetDrawing, APanelWithALabelAndAButtonDrawsOnTheSoftwareRenderer) {
    Screen s;
    auto backend = SdlRenderBackend::software(200, 120);
    ASSERT_TRUE(backend);
    auto *panel = s.root->make_child<PanelContainer>("Panel");
    panel->add_theme_stylebox_override("panel", flat_box(Color(0, 0, 1, 1), 0, 0, WHITE, 10));
    panel->set_rect(Rect2(0, 0, 200, 120));
    auto *column = panel->make_child<VBoxContainer>("Column");
    auto *label = column->make_child<Label>("Title", "AB");
    label->set_font_color(Color(1, 1, 0, 1));
    auto *button = column->make_child<Button>("Go", "GO");
    button->add_theme_stylebox_override("normal", flat_box(Color(1, 0, 0, 1), 0, 0, WHITE, 8));
    s.frame();
    // Layout must have run before rendering, as the widgets are drawn at the rects it gives them.
    EXPECT_EQ(column->rect().position, Vec2(10, 10)); // inside the panel's content margins
    backend->begin_frame(BLACK);
    render_canvas(s.tree.root(), *backend);
    backend->end_frame();
    // A failed read gives an empty image, and the width check below then ends the test before any
    // pixel is looked up.
    Image img = backend->read_pixels().value_or(Image());
    ASSERT_EQ(img.width(), 200);
    // Compares colours with a tolerance, as the pixels read back have been through the renderer's
    // rounding. Alpha is left out.
    auto near = [](Color a, Color b) {
        return std::abs(a.r - b.r) < 0.05f && std::abs(a.g - b.g) < 0.05f && std::abs(a.b - b.b) < 0.05f;
    };
    EXPECT_TRUE(near(img.get_pixel(3, 3), Color(0, 0, 1, 1)));   // the panel
    // The title starts at (10, 10) and its first glyph is 10 wide and 20 high, so this is the
    // middle of that glyph.
    EXPECT_TRUE(near(img.get_pixel(15, 20), Color(1, 1, 0, 1))); // a glyph box of the title
    Rect2 b = button->global_rect();
    // Two pixels in from the corner lies within the content margin of 8, clear of the button's
    // text.
    EXPECT_TRUE(near(img.get_pixel(int(b.left()) + 2, int(b.top()) + 2), Color(1, 0, 0, 1))); // its plate
}

} // namespace

namespace {

TEST(WidgetDrawing, AShrunkPlateDrawsSmallerButTheButtonTakesTouchesOverItsRect) {
    Screen s;
    auto backend = SdlRenderBackend::software(200, 64);
    ASSERT_TRUE(backend);
    auto *button = s.root->make_child<Button>("Buy", "");
    auto plate = flat_box(Color(1, 0, 0, 1));
    // Negative margins pull the plate in by 2.5 on each side, which leaves 48 - 5 = 43 of the
    // button's height.
    plate->set_expand_margins(Sides(-2.5f));
    // Every state gets the same plate, so the result does not depend on which one the button is
    // drawn in.
    for (const char *state : {"normal", "hover", "pressed", "hover_pressed", "disabled"})
        button->add_theme_stylebox_override(state, plate);
    button->set_rect(Rect2(0, 0, 200, 48));
    s.frame();
    backend->begin_frame(BLACK);
    render_canvas(s.tree.root(), *backend);
    backend->end_frame();
    Image img = backend->read_pixels().value_or(Image());
    int solid = 0;
    // Counts the fully red rows in one column. Edges left at 2.5 and 45.5 would give 42 full rows
    // and two blended ones, so 43 requires the plate to sit on whole pixels.
    for (int y = 0; y < 64; ++y)
        solid += img.get_pixel(100, y).r > 0.97f ? 1 : 0;
    EXPECT_EQ(solid, 43);
    EXPECT_LT(img.get_pixel(100, 0).r, 0.03f);
    EXPECT_LT(img.get_pixel(100, 47).r, 0.03f);
    // Both points lie in the strip between the plate's edge and the button's rect, where nothing
    // is drawn but touches must still land.
    EXPECT_TRUE(button->has_point({100, 0.5f}));
    EXPECT_TRUE(button->has_point({100, 47.5f}));
}

} // namespace

namespace {

TEST(WidgetDrawing, ScrollAreasClipTheirContentAndShowTheIndicatorOverIt) {
    Screen s;
    auto backend = SdlRenderBackend::software(100, 100);
    ASSERT_TRUE(backend);
    auto *scroll = s.root->make_child<ScrollContainer>("Scroll");
    scroll->set_rect(Rect2(0, 0, 100, 50));
    // Pure green over pure red content lets the checks tell the two apart by colour channel.
    scroll->add_theme_color_override("indicator_color", Color(0, 1, 0, 1));
    auto *tall = scroll->make_child<ColorRect>("Tall", Color(1, 0, 0, 1));
    tall->set_custom_minimum_size({0, 200});
    s.frame();
    // The content is 200 high in a view of 50, so 150 is the furthest it can scroll.
    scroll->set_scroll_vertical(150);
    s.frame();
    backend->begin_frame(BLACK);
    render_canvas(s.tree.root(), *backend);
    backend->end_frame();
    Image img = backend->read_pixels().value_or(Image());
    EXPECT_GT(img.get_pixel(50, 25).r, 0.97f); // the content in the view
    EXPECT_LT(img.get_pixel(50, 75).r, 0.03f); // cut below the view
    EXPECT_GT(img.get_pixel(98, 45).g, 0.97f); // the indicator at the end of its track
    // Near the top of the same strip there is no green, so the indicator has moved down with the
    // scroll and does not fill its track.
    EXPECT_LT(img.get_pixel(98, 5).g, 0.03f);
}

} // namespace
