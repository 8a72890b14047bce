// Every registered page (each of its tabs) and window, built on a new character and on a late-game
// one at the sizes players use and in a short and a narrow window, one case per page or window and
// size: nothing it shows leaves the screen or the clip of the control above it, no text is wider or
// taller than its box unless the kit's ellipsis cuts it, every button has a handler, a page's scroll
// body keeps room and, upright, its main content begins above the fold, and a window over the whole
// screen hides the page under it.

#include "engine/containers.h"
#include "engine/image.h"
#include "engine/platform.h"
#include "engine/text_layout.h"
#include "engine/widgets.h"
#include "game/game_state.h"
#include "presentation/battle_view.h"
#include "screens/cloud/chat_panel.h"
#include "screens/combat/defeat_panel.h"
#include "screens/growth/promotion_ui.h"
#include "screens/trials/morvane_chronicle_player.h"
#include "shell/atlas_main.h"
#include "shell/main_screen.h"
#include "sized_run.h"
#include "support/late_game.h"
#include "ui/i18n_ui.h"
#include "ui/locked_entry.h"
#include "ui/reward_reveal.h"
#include "ui/screen_registry.h"
#include "ui/ui_kit.h"
#include "ui/window_kit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Half a pixel of rounding between a container's share and its child's rect.
constexpr float SLACK = 0.5f;

struct Area {
    float left, top, right, bottom;
    // Scrolled content runs past its view along the axis it scrolls.
    bool open_x = false, open_y = false;
};

std::string path_of(const Node &node) {
    std::string out = node.name();
    for (const Node *n = node.parent(); n && !dynamic_cast<const MainScreen *>(n); n = n->parent())
        out = n->name() + "/" + out;
    return out;
}

namespace page_walk {

// Text that loses letters or lines without the kit's ellipsis, or runs past its box.
std::vector<std::string> text_faults(Control &control, Vec2 size, bool ellipsis_cuts = false) {
    auto *label = dynamic_cast<Label *>(&control);
    if (!label || label->text().empty())
        return {};
    const FontRef font = label->theme_font();
    const std::string shown = label->displayed_text();
    if (!font || shown.empty())
        return {};
    const TextOverrun overrun = label->overrun();
    if (!ellipsis_cuts && (overrun == TextOverrun::Ellipsis || overrun == TextOverrun::WordEllipsis))
        return {};
    TextLayoutOptions whole;
    whole.size = label->theme_font_size();
    whole.width = label->autowrap() == TextWrap::None ? 0 : size.x;
    whole.wrap = label->autowrap();
    whole.line_spacing = float(label->theme_constant("line_spacing"));
    const TextLayout all = layout_text(*font, shown, whole);
    std::vector<std::string> out;
    // A wrapping label keeps the width it is given; only its height can fall short.
    if (label->autowrap() == TextWrap::None && all.width > size.x + SLACK)
        out.push_back(" cuts \"" + shown + "\": needs " + std::to_string(int(all.width)) + " wide, has " +
                      std::to_string(int(size.x)));
    if (all.height > size.y + font->height(whole.size) / 2)
        out.push_back(" cuts \"" + shown + "\": needs " + std::to_string(int(all.height)) + " high, has " +
                      std::to_string(int(size.y)));
    return out;
}

// A button a player can press that nothing of its own listens to: the host hears every button's
// press (its tap sound, tagged) and input (a disabled button's reason), and a button on a scroll
// surface gets a tap hook.
bool silent(const Control &control) {
    const auto *button = dynamic_cast<const Button *>(&control);
    if (!button || button->disabled() || button->mouse_filter() == MouseFilter::Ignore)
        return false;
    if (button->has_meta("tap_only"))
        return false;
    size_t pressed = 0;
    for (const auto &listed : button->pressed.connections())
        pressed += listed.tag != &locked_entry::UI_TAP;
    const size_t hooks = (button->has_meta("ui_tap") ? 1 : 0) + (button->find_child("ScrollTap") ? 1 : 0);
    return pressed == 0 && button->gui_input.connection_count() <= hooks && button->toggled.empty() &&
           button->press_started.empty() && button->press_ended.empty();
}

ScrollContainer *page_body(MainScreen &screen) {
    return dynamic_cast<ScrollContainer *>(screen.find("PageScroll"));
}

// The page's strips: those straight under it and those the host pinned above the scroll area.
std::vector<Node *> strips(MainScreen &screen) {
    std::vector<Node *> out;
    if (ScrollContainer *body = page_body(screen))
        if (Node *page = body->find_child("Page"))
            for (Node *strip : page->children())
                out.push_back(strip);
    if (Node *pinned = screen.find(AtlasMain::STICKY_ROWS))
        for (Node *strip : pinned->children())
            out.push_back(strip);
    return out;
}

// The page as it opens (""), then each tab of its strips, the lower strips first: a sub-tab row
// belongs to the tab that opens with the page, which a tap on another tab takes away.
std::vector<std::string> tabs(MainScreen &screen) {
    std::vector<std::string> out{""};
    const std::vector<Node *> all = strips(screen);
    for (auto it = all.rbegin(); it != all.rend(); ++it) {
        if (!dynamic_cast<HBoxContainer *>(*it))
            continue;
        for (Node *n : (*it)->children())
            if (auto *b = dynamic_cast<Button *>(n);
                b && b->toggle_mode() && b->has_meta("selected") && !b->disabled())
                out.push_back(b->name());
    }
    return out;
}

void select_tab(MainScreen &screen, const std::string &name) {
    if (name.empty())
        return;
    Button *tab = nullptr;
    for (Node *strip : strips(screen))
        if (!tab)
            tab = dynamic_cast<Button *>(strip->find(name));
    ASSERT_TRUE(tab) << name;
    tab->pressed.emit();
}

// A page's main content: its first grid, else the tallest block under its heading.
const Control *main_content(const Node &node) {
    for (const Node *child : node.children()) {
        const auto *control = dynamic_cast<const Control *>(child);
        if (!control || !control->is_visible_in_tree())
            continue;
        if (dynamic_cast<const GridContainer *>(control))
            return control;
        if (const Control *inner = main_content(*child))
            return inner;
    }
    return nullptr;
}

// The least of the main content a player sees without scrolling: a finger's height of it.
constexpr float CONTENT_SEEN = ui_kit::CONTROL;

// The page's main content begins where the page shows it, not below the screen's fold.
std::vector<std::string> content_faults(ScrollContainer &body, Vec2 view) {
    const Node *page = body.find_child("Page");
    if (!page)
        return {};
    const Control *main = main_content(*page);
    if (!main) {
        for (const Node *child : page->children()) {
            const auto *control = dynamic_cast<const Control *>(child);
            if (control && control->is_visible_in_tree() && (!main || control->size().y > main->size().y))
                main = control;
        }
    }
    if (!main)
        return {};
    const float fold = std::min(body.global_rect().position.y + body.size().y, view.y);
    const float top = main->global_rect().position.y;
    if (top + std::min(CONTENT_SEEN, main->size().y) <= fold + SLACK)
        return {};
    return {path_of(*main) + " starts at y " + std::to_string(int(top)) + ", below the fold at " +
            std::to_string(int(fold))};
}

// Where a control is on the screen, in pixels.
Rect2i pixels_of(const Platform &platform, const Control &c) {
    const float s = float(platform.stretch_scale());
    const Rect2 r = c.global_rect();
    const Vec2 at = r.position * s + platform.canvas_origin();
    return Rect2i{int(at.x), int(at.y), int(r.size.x * s), int(r.size.y * s)};
}

// The change a pixel takes, over its three channels, when the page under it is painted over: past
// this the page can be read through the window.
constexpr float SHOW_THROUGH = 0.008f;

// A window over the whole screen hides the page: painting the page over in one colour changes
// none of the window's pixels.
std::vector<std::string> show_through_faults(sized_run::Phone &phone) {
    MainScreen &screen = phone.screen();
    PanelContainer *panel = screen.modal_panel();
    const Vec2 view = phone.tree().platform().view_size();
    // Over the whole screen, or all of it but a page sheet's margins.
    const float margins = 2 * window_kit::SHEET_SIDE + SLACK;
    if (!screen.overlay() || !panel || panel->size().x < view.x - margins ||
        panel->size().y < view.y - margins)
        return {};
    phone.app().frame(0);
    const std::optional<Image> before = phone.app().render_backend()->read_pixels();
    auto *probe = screen.make_child<ColorRect>("ShowThroughProbe", Color(1, 0, 1, 1));
    probe->set_anchors_and_offsets_preset(LayoutPreset::FullRect);
    probe->set_z_index(screen.overlay()->z_index() - 1);
    phone.app().frame(0);
    const std::optional<Image> after = phone.app().render_backend()->read_pixels();
    phone.tree().free_later(screen.remove_child(probe));
    phone.app().frame(0);
    if (!before || !after || before->width() != after->width())
        return {};
    const Rect2i r = pixels_of(phone.tree().platform(), *panel);
    int changed = 0, seen = 0;
    // Every third pixel each way tells the share apart as well as all of them.
    for (int y = std::max(0, r.y); y < std::min(before->height(), r.y + r.h); y += 3)
        for (int x = std::max(0, r.x); x < std::min(before->width(), r.x + r.w); x += 3) {
            const Color a = before->get_pixel(x, y), b = after->get_pixel(x, y);
            ++seen;
            if (std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b) > SHOW_THROUGH)
                ++changed;
        }
    if (seen == 0 || changed * 100 <= seen)
        return {};
    return {"the full-screen window lets the page show through: " + std::to_string(changed * 100 / seen) +
            "% of its pixels change with the page under it"};
}

} // namespace page_walk

// What sticks out: a visible control outside `area`, or a text wider than its box.
void gather_faults(const Node &node, Area area, std::vector<std::string> &faults) {
    for (const Node *child : node.children()) {
        const auto *control = dynamic_cast<const Control *>(child);
        if (!control) {
            gather_faults(*child, area, faults);
            continue;
        }
        if (!control->is_visible_in_tree() || child->queued_for_freeing())
            continue;
        // The arena's layers draw the world past the screen's edges; the window cuts them.
        if (dynamic_cast<const BattleView *>(control))
            continue;
        const Rect2 r = control->global_rect();
        const bool has_area = r.size.x > 0 && r.size.y > 0;
        if (has_area) {
            const bool out_x = !area.open_x && (r.position.x < area.left - SLACK ||
                                                r.position.x + r.size.x > area.right + SLACK);
            const bool out_y = !area.open_y && (r.position.y < area.top - SLACK ||
                                                r.position.y + r.size.y > area.bottom + SLACK);
            if (out_x || out_y)
                faults.push_back(
                    path_of(*child) + " leaves its area: x " + std::to_string(int(r.position.x)) + "-" +
                    std::to_string(int(r.position.x + r.size.x)) + ", y " +
                    std::to_string(int(r.position.y)) + "-" + std::to_string(int(r.position.y + r.size.y)));
        }
        // A label without wrapping, cutting or an overrun, and a button, need their text's width.
        auto *mutable_control = const_cast<Control *>(control);
        const bool texted =
            (dynamic_cast<const Label *>(control) && !dynamic_cast<const Label *>(control)->text().empty()) ||
            (dynamic_cast<const Button *>(control) && !dynamic_cast<const Button *>(control)->text().empty());
        if (has_area && texted && mutable_control->combined_minimum_size().x > r.size.x + SLACK)
            faults.push_back(path_of(*child) + " cuts its text: needs " +
                             std::to_string(int(mutable_control->combined_minimum_size().x)) + ", has " +
                             std::to_string(int(r.size.x)));
        if (has_area)
            for (const std::string &fault : page_walk::text_faults(*mutable_control, r.size))
                faults.push_back(path_of(*child) + fault);
        if (has_area && page_walk::silent(*control))
            faults.push_back(path_of(*child) + " is a button that does nothing");
        Area inner = area;
        if (control->clips_contents() && has_area) {
            inner.left = std::max(area.left, r.position.x);
            inner.top = std::max(area.top, r.position.y);
            inner.right = std::min(area.right, r.position.x + r.size.x);
            inner.bottom = std::min(area.bottom, r.position.y + r.size.y);
        }
        if (const auto *scroll = dynamic_cast<const ScrollContainer *>(control)) {
            inner.open_x = inner.open_x || scroll->horizontal_mode() != ScrollMode::Off;
            inner.open_y = inner.open_y || scroll->vertical_mode() != ScrollMode::Off;
        }
        gather_faults(*child, inner, faults);
    }
}

std::vector<std::string> faults_on(MainScreen &screen, Vec2 size) {
    std::vector<std::string> faults;
    gather_faults(screen, Area{0, 0, size.x, size.y}, faults);
    return faults;
}

void close_everything(sized_run::Phone &phone) {
    MainScreen &screen = phone.screen();
    if (screen.overlay())
        screen._close_modal();
    defeat_panel::close(screen);
    chat_panel::close_panel(screen);
    if (reward_reveal::is_open(screen))
        reward_reveal::sheet(screen)->_confirm();
    if (auto *ceremony = promotion_ui::ceremony(screen))
        ceremony->queue_free();
    phone.frames(2);
}

struct Fixture {
    const char *name;
    bool late;
};

} // namespace

// One case per page or window and size, so the cases run side by side.
struct WalkCase {
    std::string id;
    Vec2i size;
};

// The ids the walk visits, read off the registry of a running game.
std::vector<WalkCase> walk_cases() {
    std::vector<std::string> ids;
    {
        sized_run::Phone phone({720, 1280});
        phone.make_character();
        if (phone.has_screen())
            for (const ScreenEntry &entry : phone.screen().screens().entries())
                ids.push_back(entry.id);
    }
    std::vector<WalkCase> cases;
    for (const std::string &id : ids)
        for (const Vec2i size : sized_run::PLAYER_SIZES)
            cases.push_back({id, size});
    return cases;
}

// CTest lists the cases by name; the bytes of the parameter would only clutter it.
void PrintTo(const WalkCase &walk, std::ostream *out) {
    *out << walk.id << " at " << walk.size.x << " x " << walk.size.y;
}

std::string case_name(const testing::TestParamInfo<WalkCase> &info) {
    std::string out;
    for (const char c : info.param.id)
        out += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return out + "_" + std::to_string(info.param.size.x) + "x" + std::to_string(info.param.size.y);
}

class ScreenWalk : public testing::TestWithParam<WalkCase> {};

TEST_P(ScreenWalk, FitsTheWindowAndShowsWhatItHolds) {
    const WalkCase &walk = GetParam();
    const Fixture FIXTURES[] = {{"new character", false}, {"late game", true}};
    for (const Fixture &fixture : FIXTURES) {
        SCOPED_TRACE(fixture.name);
        sized_run::Phone phone(walk.size);
        phone.make_character();
        MainScreen &screen = phone.screen();
        ASSERT_NE(screen.game(), nullptr);
        ASSERT_FALSE(phone.find("AWAKEN")) << "the character is made";
        if (fixture.late) {
            test_support::late_game(phone.game());
            screen._rebuild_page();
            phone.frames(2);
        }
        const ScreenEntry *entry = screen.screens().find(walk.id);
        ASSERT_TRUE(entry);
        const Vec2 view = phone.tree().platform().view_size();
        if (entry->is_page()) {
            screen._navigate(entry->route);
            phone.frames(3);
            for (const std::string &tab : page_walk::tabs(screen)) {
                SCOPED_TRACE(tab);
                page_walk::select_tab(screen, tab);
                phone.frames(3);
                if (screen.overlay()) {
                    // A tab that is a door to a window: the window has its own case.
                    close_everything(phone);
                    continue;
                }
                auto *body = phone.find<ScrollContainer>("PageScroll");
                ASSERT_TRUE(body);
                // The strip and the rows around the page never squeeze its scroll body shut.
                EXPECT_GE(body->size().y, view.y / 8) << "the page's scroll body is squeezed";
                // A landscape window's square canvas keeps the fight in sight and leaves the pages
                // their heads; upright, every page shows its content without a scroll.
                if (view.y > view.x)
                    for (const std::string &fault : page_walk::content_faults(*body, view))
                        ADD_FAILURE() << fault;
                for (const std::string &fault : faults_on(screen, view))
                    ADD_FAILURE() << fault;
            }
        } else {
            if (entry->prepare)
                entry->prepare(screen);
            EXPECT_TRUE(screen.open_window(entry->id));
            phone.frames(3);
            // The canvas, in its own units: 720 wide at every size.
            for (const std::string &fault : faults_on(screen, view))
                ADD_FAILURE() << fault;
            for (const std::string &fault : page_walk::show_through_faults(phone))
                ADD_FAILURE() << fault;
        }
        close_everything(phone);
    }
}

INSTANTIATE_TEST_SUITE_P(EveryPageAndWindow, ScreenWalk, testing::ValuesIn(walk_cases()), case_name);

// The windows alone, once each, on a phone with a notch and a home bar.
std::vector<WalkCase> window_cases() {
    std::vector<std::string> ids;
    {
        sized_run::Phone phone({720, 1280});
        phone.make_character();
        if (phone.has_screen())
            for (const ScreenEntry &entry : phone.screen().screens().entries())
                if (!entry.is_page())
                    ids.push_back(entry.id);
    }
    std::vector<WalkCase> cases;
    for (const std::string &id : ids)
        cases.push_back({id, {720, 1280}});
    return cases;
}

class SafeAreaWalk : public testing::TestWithParam<WalkCase> {};

// Every window keeps what it shows inside the safe margins; only its dim and its plain fills reach under
// them.
TEST_P(SafeAreaWalk, KeepsClearOfTheNotchAndTheHomeBar) {
    const WalkCase &walk = GetParam();
    setenv("DRAVIK_SAFE_AREA", "96,24,120,24", 1);
    sized_run::Phone phone(walk.size);
    unsetenv("DRAVIK_SAFE_AREA");
    phone.make_character();
    MainScreen &screen = phone.screen();
    ASSERT_NE(screen.game(), nullptr);
    const Sides safe = screen.safe_margins();
    ASSERT_GT(safe.top, 0) << "the platform's safe area is set";
    const ScreenEntry *entry = screen.screens().find(walk.id);
    ASSERT_TRUE(entry);
    if (entry->prepare)
        entry->prepare(screen);
    EXPECT_TRUE(screen.open_window(entry->id));
    phone.frames(3);
    Node *overlay = screen.overlay();
    if (!overlay)
        return; // a window that opens on the page itself keeps to the page's own area
    const Vec2 view = phone.tree().platform().view_size();
    const Area room{safe.left, safe.top, view.x - safe.right, view.y - safe.bottom};
    std::vector<std::string> faults;
    for (Node *child : overlay->children())
        if (child->name() != "ModalDim")
            gather_faults(*child, room, faults);
    // A dim, or a plain fill that holds nothing (a backdrop, a flash), is the one thing meant to reach
    // the screen's edges.
    std::vector<std::string> fills;
    std::vector<Node *> stack{overlay};
    while (!stack.empty()) {
        Node *n = stack.back();
        stack.pop_back();
        if (dynamic_cast<ColorRect *>(n) && n->children().empty())
            fills.push_back(path_of(*n) + " leaves its area");
        for (Node *c : n->children())
            stack.push_back(c);
    }
    for (const std::string &fault : faults) {
        const bool fill = std::any_of(fills.begin(), fills.end(),
                                      [&fault](const std::string &f) { return fault.starts_with(f + ":"); });
        if (!fill && fault.find("Dim leaves its area") == std::string::npos)
            ADD_FAILURE() << fault;
    }
}

INSTANTIATE_TEST_SUITE_P(EveryWindow, SafeAreaWalk, testing::ValuesIn(window_cases()), case_name);

// German runs longer than English: the settings and the language list, in German, still fit.
TEST(ScreenLayout, TheSettingsFitEverySizeInGerman) {
    for (const Vec2i size : sized_run::PLAYER_SIZES) {
        SCOPED_TRACE(std::to_string(size.x) + " x " + std::to_string(size.y));
        sized_run::Phone phone(size);
        phone.make_character();
        MainScreen &screen = phone.screen();
        ASSERT_NE(screen.game(), nullptr);
        I18nUi *language = phone.tree().service<I18nUi>();
        ASSERT_TRUE(language);
        language->apply("de", false);
        phone.frames(2);
        for (const char *id : {"settings", "language_list"}) {
            SCOPED_TRACE(id);
            EXPECT_TRUE(screen.open_window(id));
            phone.frames(3);
            Label *title = screen.modal_title_text();
            ASSERT_TRUE(title);
            EXPECT_NE(title->displayed_text(), title->text()) << "shown in German";
            for (const std::string &fault : faults_on(screen, phone.tree().platform().view_size()))
                ADD_FAILURE() << fault;
            close_everything(phone);
        }
    }
}

// The question the back button asks during a chronicle chapter, at every size.
TEST(ScreenLayout, TheChronicleLeavePromptFitsEverySize) {
    for (const Vec2i size : sized_run::PLAYER_SIZES) {
        SCOPED_TRACE(std::to_string(size.x) + " x " + std::to_string(size.y));
        sized_run::Phone phone(size);
        phone.make_character();
        MainScreen &screen = phone.screen();
        ASSERT_NE(screen.game(), nullptr);
        ChroniclePlayer *player = ChroniclePlayer::play(screen, "easy", 1);
        ASSERT_TRUE(player);
        phone.frames(2);
        player->back_request();
        phone.frames(3);
        Node *prompt = player->find("ChronicleLeavePrompt");
        ASSERT_TRUE(prompt);
        const Vec2 view = phone.tree().platform().view_size();
        std::vector<std::string> faults;
        gather_faults(*prompt, Area{0, 0, view.x, view.y}, faults);
        for (const std::string &fault : faults)
            ADD_FAILURE() << fault;
    }
}

// The names of tasks and packs in list rows show whole, never cut to "Open your first field…".
TEST(ScreenLayout, ListRowTitlesShowWhole) {
    sized_run::Phone phone({720, 1280});
    phone.make_character();
    MainScreen &screen = phone.screen();
    ASSERT_NE(screen.game(), nullptr);
    for (const char *id : {"task_rewards", "ember_seal"}) {
        SCOPED_TRACE(id);
        ASSERT_TRUE(screen.open_window(id));
        phone.frames(3);
        std::vector<Label *> titles;
        std::vector<Node *> stack{screen.overlay()};
        while (!stack.empty()) {
            Node *n = stack.back();
            stack.pop_back();
            if (auto *label = dynamic_cast<Label *>(n); label && n->name() == "RowTitle")
                titles.push_back(label);
            for (Node *c : n->children())
                stack.push_back(c);
        }
        EXPECT_FALSE(titles.empty());
        for (Label *title : titles)
            for (const std::string &fault : page_walk::text_faults(*title, title->size(), true))
                ADD_FAILURE() << fault;
        close_everything(phone);
    }
}

// The check itself: a caption wider than its label is found.
TEST(ScreenLayout, AnOverflowingLabelIsFound) {
    sized_run::Phone phone({720, 1280});
    MainScreen &screen = phone.screen();
    auto names_planted = [&screen] {
        for (const std::string &fault : faults_on(screen, {720, 1280}))
            if (fault.find("PlantedLabel") != std::string::npos)
                return true;
        return false;
    };
    auto *box = screen.make_child<Control>("PlantedBox");
    box->set_clip_contents(true);
    box->set_position({20, 20});
    box->set_size({200, 40});
    auto *label = box->make_child<Label>("PlantedLabel", "A CAPTION");
    phone.frames(1);
    EXPECT_FALSE(names_planted());
    label->set_text("A CAPTION FAR TOO LONG FOR ITS BOX");
    phone.frames(1);
    EXPECT_TRUE(names_planted());
}

// The check itself: a button nothing listens to and a wrapped text cut to one line without an
// ellipsis are found; the same text with the kit's ellipsis is not.
TEST(ScreenLayout, ASilentButtonAndACutTextAreFound) {
    sized_run::Phone phone({720, 1280});
    MainScreen &screen = phone.screen();
    auto names = [&screen](const std::string &name) {
        for (const std::string &fault : faults_on(screen, {720, 1280}))
            if (fault.find(name) != std::string::npos)
                return true;
        return false;
    };
    auto *box = screen.make_child<Control>("PlantedBox");
    box->set_position({20, 20});
    box->set_size({300, 200});
    auto *button = box->make_child<Button>("PlantedButton", "GO");
    button->set_position({0, 0});
    button->set_size({120, 56});
    auto *label =
        box->make_child<Label>("PlantedText", "A line of words that wraps onto more lines than it keeps");
    label->set_autowrap(TextWrap::Word);
    label->set_max_lines(1);
    label->set_position({0, 80});
    label->set_size({200, 30});
    phone.frames(1);
    EXPECT_TRUE(names("PlantedButton"));
    EXPECT_TRUE(names("PlantedText"));
    button->pressed.connect([] {});
    label->set_overrun(TextOverrun::WordEllipsis);
    phone.frames(1);
    EXPECT_FALSE(names("PlantedButton"));
    EXPECT_FALSE(names("PlantedText"));
}
