// The skill menu chrome on a bare tree: one watcher per surface, what one dressing does to the
// surface's buttons, titles and reward adapters, that a button added later is dressed at the end of
// that frame, and that a parked surface waits.

#include "engine/containers.h"
#include "engine/widgets.h"
#include "screens/skills/skill_menu_chrome.h"
#include "ui/relic_menu_controls.h"
#include "ui/skills_density_layout.h"
#include "ui_test_screen.h"

#include <gtest/gtest.h>

namespace {

namespace smc = skill_menu_chrome;
namespace sdl = skills_density_layout;

// A fake screen with one page of 720 × 1280 under its root. Each test builds its own, so watchers
// and refresh counts do not carry over. `page` points into the screen's tree and is good for as
// long as `screen` lives.
struct ChromeSurface {
    ui_test::FakeScreen screen;
    VBoxContainer *page = nullptr;
    ChromeSurface() {
        page = screen.root->make_child<VBoxContainer>("SkillsPage");
        page->set_rect(Rect2(0, 0, 720, 1280));
    }
    // The parent is a parameter so that a test can put a button deeper than the page's direct
    // children.
    Button *button(Control &parent, std::string name, std::string text) {
        auto *b = parent.make_child<Button>(std::move(name));
        b->set_text(std::move(text));
        return b;
    }
    void frame() { screen.frame(); }
};

// Dressed means three things at once: a plate child, a density adapter and the bounded mark set to
// true. The type is checked before get_bool, so a mark of another type counts as not dressed.
bool dressed(const Button &b) {
    return b.find_child(relic_menu_controls::PLATE_NAME) && sdl::adapter_of(b) &&
           b.get_meta(sdl::BOUNDED, false).is_bool() && b.get_meta(sdl::BOUNDED, false).get_bool();
}

TEST(SkillMenuChrome, InstallingTwiceLeavesOneWatcher) {
    ChromeSurface s;
    smc::SkillMenuChrome *first = smc::install(*s.page);
    EXPECT_EQ(smc::install(*s.page), first);
    int watchers = 0;
    // Matching by prefix also catches a second watcher that carries a suffix after the shared
    // name.
    for (Node *child : s.page->children())
        watchers += child->name().starts_with(smc::WATCHER);
    EXPECT_EQ(watchers, 1);
}

TEST(SkillMenuChrome, DressesButtonsTitlesAndTakesRewardAdaptersOff) {
    ChromeSurface s;
    auto *header = s.page->make_child<HBoxContainer>("ModalHeader");
    auto *title = header->make_child<Label>("ModalTitle");
    title->set_text("SKILL DETAIL");
    title->set_clip_text(true);
    auto *upgrade = s.button(*s.page, "Upgrade", "UPGRADE");
    auto *secondary = s.button(*s.page, "Mods", "MODS");
    secondary->set_meta(smc::SECONDARY, true);
    auto *reward = s.page->make_child<Label>("RewardText");
    // A plain node under the adapter's name is enough here, which shows that the removal goes by
    // name and not by type. The upgrade button gets one too, so both a label and a button are
    // covered.
    reward->make_child<Node>(std::string(smc::READABILITY));
    upgrade->make_child<Node>(std::string(smc::READABILITY));
    // Installed after the controls are built, so the next frame has to dress what was already
    // there.
    smc::SkillMenuChrome *watcher = smc::install(*s.page);
    s.frame();

    EXPECT_GE(watcher->refreshes(), 1);
    EXPECT_EQ(title->autowrap(), TextWrap::Word);
    EXPECT_FALSE(title->find_child(sdl::ADAPTER) == nullptr) << "the title is sized as a title";
    EXPECT_TRUE(dressed(*upgrade));
    EXPECT_TRUE(dressed(*secondary));
    // The cast gives null for a missing child or another type, so the assertion must come before
    // the role is read. Only this button carries the secondary mark, and its plate takes the
    // "utility" role.
    auto *plate = dynamic_cast<relic_menu_controls::CompactVisualPlate *>(
        secondary->find_child(relic_menu_controls::PLATE_NAME));
    ASSERT_TRUE(plate);
    EXPECT_EQ(plate->role, "utility");
    EXPECT_FALSE(reward->find_child(smc::READABILITY));
    EXPECT_FALSE(upgrade->find_child(smc::READABILITY));
}

TEST(SkillMenuChrome, ALaterButtonIsDressedAtTheEndOfThatFrame) {
    ChromeSurface s;
    smc::SkillMenuChrome *watcher = smc::install(*s.page);
    // Two frames let the refreshes caused by installing run out before the count is taken; the
    // third then shows that the count holds still.
    s.frame();
    s.frame();
    const int settled = watcher->refreshes();
    s.frame();
    EXPECT_EQ(watcher->refreshes(), settled) << "idle frames dress nothing";

    // Three nodes are added before the next frame: the row and two buttons inside it. The buttons
    // are grandchildren of the page, so the watcher has to notice additions below its direct
    // children.
    auto *row = s.page->make_child<HBoxContainer>("Row");
    auto *late = s.button(*row, "Late", "EQUIP");
    auto *later = s.button(*row, "Later", "REMOVE");
    s.frame();
    EXPECT_TRUE(dressed(*late));
    EXPECT_TRUE(dressed(*later));
    EXPECT_EQ(watcher->refreshes(), settled + 1) << "additions of one frame fold into one dressing";
}

TEST(SkillMenuChrome, AParkedSurfaceIsNotDressedUntilUnparked) {
    ChromeSurface s;
    smc::install(*s.page);
    s.frame();
    // The mark is set before the button is added, so the addition itself happens while the surface
    // is parked.
    s.page->set_meta("page_cached", true);
    auto *late = s.button(*s.page, "Late", "EQUIP");
    s.frame();
    EXPECT_FALSE(dressed(*late));
    s.page->remove_meta("page_cached");
    // The resize notice gives the watcher an occasion to look again once the mark is gone. The
    // test does not claim that removing the mark is enough by itself.
    s.screen.tree.notify(Notice::ViewResized);
    s.frame();
    EXPECT_TRUE(dressed(*late));
}

} // namespace
