// The monthly event's developer scene at the sizes players use: every tab of the window opens with its
// page across the screen, and a phone's shot of each tab is probed on the ready claim button and on
// a pack card's plate and art; over the fight, the HUD's EVENT button stands on screen and opens it.

#include "debug/monthly_event_scene.h"

#include "engine/image.h"
#include "screens/events/event_button.h"
#include "screens/events/monthly_event_ui.h"
#include "sized_run.h"
#include "ui/flow_chrome_kit.h"
#include "ui/power_saving_button.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace ui = monthly_event_ui;

namespace {

// What each page shows first, by tab, and its tab button (the pass showcase has its stage instead).
const char *const PAGE_PARTS[] = {"EventClaimAll", "EventPassTrack", "EventShopRows", "EventPackGrid"};
// Both lists run parallel to ui::TABS: tasks, pass, shop, packs. The first test indexes them by
// the tab's number, so a tab added or moved there needs the same change in both.
const char *const PAGE_HEADS[] = {"EventTab_tasks", "VigilStage", "EventTab_shop", "EventTab_packs"};

// Turns a point in the screen's units into a pixel of the shot. With a shot twice as wide as the
// screen's units, x = 10.4 becomes 20.8 and reads pixel 20.
Color vigil_pixel(const Image &shot, const Control &screen, Vec2 at) {
    const float scale = float(shot.width()) / screen.size().x;
    return shot.get_pixel(int(std::floor(at.x * scale)), int(std::floor(at.y * scale)));
}

// Brings a 0 to 1 channel to the nearest byte, so 0.5 gives 127.5 and rounds to 128. It serves the
// failure messages and the comparisons made in bytes.
int vigil_byte(float v) {
    return int(std::lround(v * 255));
}

// The tab is chosen before the window is shown, so the window comes up on that page. The loops
// call this again for each tab without closing the window in between.
void vigil_open(sized_run::Phone &phone, std::string_view tab) {
    ui::set_tab(phone.screen(), tab);
    ui::show(phone.screen());
    phone.frames(4);
}

} // namespace

TEST(MonthlyEventScene, EveryTabStandsAcrossTheScreenAtEachSize) {
    for (const Vec2i pixels : sized_run::PLAYER_SIZES) {
        SCOPED_TRACE(std::to_string(pixels.x) + "x" + std::to_string(pixels.y));
        sized_run::Phone phone(pixels);
        phone.make_character();
        ASSERT_TRUE(monthly_event_scene::build(phone.screen()));
        phone.frames(4);
        // The width in the screen's own units, the same ones global_rect() uses, and not the
        // phone's pixels.
        const float width = phone.screen().size().x;
        for (size_t i = 0; i < ui::TABS.size(); ++i) {
            SCOPED_TRACE(std::string(ui::TABS[i]));
            vigil_open(phone, ui::TABS[i]);
            ASSERT_TRUE(phone.find(ui::NAME));
            // Checks the page's head as well as its body, so a tab that switches its button but
            // builds no page is caught.
            for (const std::string &name : {std::string(PAGE_HEADS[i]), std::string(PAGE_PARTS[i])}) {
                auto *part = phone.find(name);
                ASSERT_TRUE(part) << name;
                const Rect2 r = part->global_rect();
                // Only the sides are held to the screen, with half a unit of slack for rounding;
                // nothing is asked of the height.
                EXPECT_GE(r.position.x, -0.5f) << name;
                EXPECT_LE(r.position.x + r.size.x, width + 0.5f) << name;
            }
        }
    }
}

TEST(MonthlyEventScene, EachTabIsShotWithTheClaimButtonAndThePackPlatesShowing) {
    sized_run::Phone phone({720, 1280});
    phone.make_character();
    ASSERT_TRUE(monthly_event_scene::build(phone.screen()));
    for (std::string_view tab : ui::TABS) {
        SCOPED_TRACE(std::string(tab));
        vigil_open(phone, tab);
        // Together with the 4 frames of vigil_open() this makes 30 before the shot.
        phone.frames(26);
        const Image shot = phone.shot("monthly_event_" + std::string(tab));
        ASSERT_FALSE(shot.empty());
        Control &screen = phone.screen();
        // The tasks and packs pages are probed for colours; for the pass and the shop this test
        // only asks for a shot that isn't empty.
        if (tab == "tasks") {
            // The ready "Claim all" wears the highlighted plate: a warm red.
            auto *claim = phone.find<Button>("EventClaimAll");
            ASSERT_TRUE(claim);
            const Rect2 c = claim->global_rect();
            // Eight percent in from the left end, at half height, to read the plate and not the
            // caption. On a button 300 units wide that is 24 units in.
            const Color on = vigil_pixel(shot, screen, c.position + Vec2(c.size.x * 0.08f, c.size.y * 0.5f));
            EXPECT_GT(on.r, 0.4f);
            // Brightness alone would let white or grey pass, so red must also lead the stronger of
            // the other two channels by 0.2. A colour of 0.5, 0.2, 0.1 leads by 0.3 and passes.
            EXPECT_GT(on.r - std::max(on.g, on.b), 0.2f)
                << vigil_byte(on.r) << "," << vigil_byte(on.g) << "," << vigil_byte(on.b);
        }
        if (tab == "packs") {
            // A pack card is a row plate: its fill just inside the border.
            auto *card = phone.find<Control>("EventPack_event_pack_small");
            ASSERT_TRUE(card);
            const Rect2 r = card->global_rect();
            const Color on = vigil_pixel(shot, screen, r.position + Vec2(6, r.size.y * 0.5f));
            const Color plate = flow_chrome_kit::ROW_FILL;
            // Twelve steps of 255 per channel leave room for small differences in drawing while
            // still naming this one plate colour.
            EXPECT_NEAR(vigil_byte(on.r), vigil_byte(plate.r), 12);
            EXPECT_NEAR(vigil_byte(on.g), vigil_byte(plate.g), 12);
            EXPECT_NEAR(vigil_byte(on.b), vigil_byte(plate.b), 12);
            // Its art stands on the stage, far from the plate's colour somewhere across it.
            auto *chest = dynamic_cast<Control *>(card->find("EventPackChest"));
            // Looked up inside this card and not on the whole screen, so that another card's
            // picture can't stand in for it.
            ASSERT_TRUE(chest);
            const Rect2 a = chest->global_rect();
            bool art = false;
            // Tries seven points along the picture's diagonal, from 1/8 to 7/8 of its size, and
            // stops at the first that differs. A single probe could fall on a transparent part
            // where the stage shows through.
            for (int i = 1; i < 8 && !art; ++i) {
                const Color p = vigil_pixel(shot, screen, a.position + a.size * (float(i) / 8));
                // Red and blue differences are added and must pass 60. A pixel within the plate's
                // own tolerance above reaches 24 at most, so it can't be taken for art.
                art = std::abs(vigil_byte(p.r) - vigil_byte(plate.r)) +
                          std::abs(vigil_byte(p.b) - vigil_byte(plate.b)) >
                      60;
            }
            EXPECT_TRUE(art) << "the pack's picture shows on its stage";
        }
    }
}

TEST(MonthlyEventScene, TheHudButtonStandsOnScreenAtEachSizeAndOpensTheWindow) {
    for (const Vec2i pixels : sized_run::PLAYER_SIZES) {
        SCOPED_TRACE(std::to_string(pixels.x) + "x" + std::to_string(pixels.y));
        sized_run::Phone phone(pixels);
        phone.make_character();
        ui::prepare_sample(phone.screen());
        phone.frames(75);
        auto *button = phone.find<EventButton>(EventButton::NODE_NAME);
        ASSERT_TRUE(button);
        // The button must exist at every size, which is asserted first; its place and its press
        // are checked only where it is shown.
        if (!button->is_visible_in_tree())
            continue; // a short window leaves the grid no room; the window still opens by the scene
        const Rect2 r = button->global_rect();
        EXPECT_GE(r.position.x, 0);
        EXPECT_LE(r.position.x + r.size.x, phone.screen().size().x + 0.5f);
        // Taken before the press, so the shot shows the HUD and not the window.
        if (pixels == Vec2i{720, 1280})
            phone.shot("monthly_event_hud");
        // A press and a release together make one click; the window is looked for two frames
        // later.
        button->press();
        button->release();
        phone.frames(2);
        EXPECT_TRUE(phone.find(ui::NAME));
    }
}

TEST(MonthlyEventScene, TheEventIconKeepsClearOfThePowerSavingButtonAtEachSize) {
    for (const Vec2i pixels : sized_run::PLAYER_SIZES) {
        SCOPED_TRACE(std::to_string(pixels.x) + "x" + std::to_string(pixels.y));
        sized_run::Phone phone(pixels);
        phone.make_character();
        ui::prepare_sample(phone.screen());
        phone.frames(75);
        auto *button = phone.find<EventButton>(EventButton::NODE_NAME);
        // The icon is a node of its own, named after the button with "Icon" added, so renaming the
        // button's node moves this name too.
        auto *icon = phone.find<Control>(std::string(EventButton::NODE_NAME) + "Icon");
        auto *saver = phone.find<Control>(PowerSavingButton::NODE_NAME);
        ASSERT_TRUE(button && icon && saver);
        // With either of them hidden there is nothing to overlap, and its rectangle would say
        // nothing about the screen.
        if (!button->is_visible_in_tree() || !saver->is_visible_in_tree())
            continue;
        // The picture is measured, not the whole button, whose rectangle may reach further than
        // what is drawn.
        const Rect2 mine = icon->global_rect();
        EXPECT_FALSE(saver->global_rect().intersects(mine))
            << "saver " << saver->global_rect().position.x << "," << saver->global_rect().position.y << " "
            << saver->global_rect().size.x << "x" << saver->global_rect().size.y << " icon "
            << mine.position.x << "," << mine.position.y << " " << mine.size.x << "x" << mine.size.y
            << " button " << button->global_rect().size.x;
        // The caption is optional: if it is missing or hidden the size still passes, but a visible
        // one must keep clear of the icon as well.
        if (auto *caption = phone.find<Control>("PowerSavingCaption");
            caption && caption->is_visible_in_tree())
            EXPECT_FALSE(caption->global_rect().intersects(mine))
                << "caption " << caption->global_rect().position.y << "+" << caption->global_rect().size.y
                << ", icon at " << mine.position.y;
    }
}

TEST(MonthlyEventScene, ThePassSceneIsShotHalfFilledWithTheSealAndThePinnedTierShowing) {
    sized_run::Phone phone({720, 1280});
    phone.make_character();
    ASSERT_TRUE(monthly_event_scene::build_pass(phone.screen()));
    phone.frames(26);
    ASSERT_TRUE(phone.find("VigilStage"));
    // Half filled: the first tiers claimed, the next ready, the rest still ahead.
    EXPECT_TRUE(phone.find("EventFreeChip_1Slot")->find("EventTierCheck"));
    // Tier 1 carries the check mark and tier 6 must not. Looking at both tells a half-filled track
    // from one where every tier is marked or none is.
    EXPECT_FALSE(phone.find("EventFreeChip_6Slot")->find("EventTierCheck"));
    // Either button will do, so the test holds whether the pass is still to be bought or has
    // something to claim.
    EXPECT_TRUE(phone.find("EventPassBuy") || phone.find("EventPassClaim"));
    const Image shot = phone.shot("monthly_event_pass_half");
    ASSERT_FALSE(shot.empty());
    Control &screen = phone.screen();

    // The seal's gold face, below its text.
    auto *seal = phone.find<Control>("VigilSeal");
    ASSERT_TRUE(seal);
    const Rect2 s = seal->global_rect();
    // Centred, 86 percent of the way down: on a seal 100 units tall the probe is 86 units below
    // its top, clear of the text.
    const Color face = vigil_pixel(shot, screen, s.position + Vec2(s.size.x * 0.5f, s.size.y * 0.86f));
    EXPECT_GT(face.r, 0.75f);
    // Gold is strong in red and weak in blue. White would pass the red check alone but has no gap
    // between the two.
    EXPECT_GT(face.r - face.b, 0.45f)
        << vigil_byte(face.r) << "," << vigil_byte(face.g) << "," << vigil_byte(face.b);

    // Tier 20 stands pinned at the track's right, framed in gold.
    auto *pinned = phone.find<Control>("EventTier_20");
    auto *track = phone.find<Control>("EventPassTrack");
    ASSERT_TRUE(pinned && track);
    // The tier's right edge may not pass the track's; half a unit is allowed for rounding.
    EXPECT_LE(pinned->global_rect().end().x, track->global_rect().end().x + 0.5f);
    auto *body = dynamic_cast<Control *>(pinned->find("EventTierBody"));
    ASSERT_TRUE(body);
    const Rect2 b = body->global_rect();
    // One unit inside the body's left edge, at half height, falls on the frame; a probe further in
    // would read the fill.
    const Color edge = vigil_pixel(shot, screen, {b.position.x + 1, b.position.y + b.size.y * 0.5f});
    EXPECT_GT(edge.r, 0.7f);
    EXPECT_GT(edge.r - edge.b, 0.3f) << vigil_byte(edge.r) << "," << vigil_byte(edge.g) << ","
                                     << vigil_byte(edge.b);
}
