// Every registered page and window, built on a new character and on a late-game one at the sizes
// players use and in a short and a narrow window: nothing it shows leaves the screen or the clip
// of the control above it, no text is wider than its box, and a page's scroll body keeps room to
// show it.

#include "engine/containers.h"
#include "engine/widgets.h"
#include "game/game_state.h"
#include "presentation/battle_view.h"
#include "screens/combat/defeat_panel.h"
#include "screens/growth/promotion_ui.h"
#include "screens/trials/morvane_chronicle_player.h"
#include "shell/main_screen.h"
#include "sized_run.h"
#include "support/late_game.h"
#include "ui/i18n_ui.h"
#include "ui/reward_reveal.h"
#include "ui/screen_registry.h"

#include <gtest/gtest.h>

#include <string>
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

TEST(ScreenLayout, EveryPageAndWindowFitsEverySizePlayersUse) {
    const Fixture FIXTURES[] = {{"new character", false}, {"late game", true}};
    for (const Vec2i size : sized_run::PLAYER_SIZES) {
        for (const Fixture &fixture : FIXTURES) {
            SCOPED_TRACE(std::to_string(size.x) + " x " + std::to_string(size.y) + ", " + fixture.name);
            sized_run::Phone phone(size);
            phone.make_character();
            MainScreen &screen = phone.screen();
            ASSERT_NE(screen.game(), nullptr);
            ASSERT_FALSE(phone.find("AWAKEN")) << "the character is made";
            if (fixture.late) {
                test_support::late_game(phone.game());
                screen._rebuild_page();
                phone.frames(2);
            }
            ASSERT_FALSE(screen.screens().entries().empty());
            for (const ScreenEntry &entry : screen.screens().entries()) {
                SCOPED_TRACE(entry.id);
                if (entry.is_page()) {
                    screen._navigate(entry.route);
                    phone.frames(3);
                    // The strip and the rows around the page never squeeze its scroll body shut.
                    const float view_height = phone.tree().platform().view_size().y;
                    auto *body = phone.find<ScrollContainer>("PageScroll");
                    ASSERT_TRUE(body);
                    EXPECT_GE(body->size().y, view_height / 8) << "the page's scroll body is squeezed";
                } else {
                    if (entry.prepare)
                        entry.prepare(screen);
                    EXPECT_TRUE(screen.open_window(entry.id));
                }
                phone.frames(3);
                // The canvas, in its own units: 720 wide at every size.
                for (const std::string &fault : faults_on(screen, phone.tree().platform().view_size()))
                    ADD_FAILURE() << fault;
                close_everything(phone);
            }
            screen._navigate(MainScreen::ROUTE_BATTLE);
            phone.frames(2);
        }
    }
}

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
