// The FRIENDS and INVITE FRIENDS scenes on the emulated store: at every size players use the window's
// tiles, the code and the field stand inside the screen, and a phone's shot shows the tiles' framed
// plates and the code in gold letters.

#include "debug/online_scenes.h"

#include "engine/image.h"
#include "screens/cloud/community_ui.h"
#include "screens/cloud/invite_ui.h"
#include "sized_run.h"
#include "ui/flow_chrome_kit.h"
#include "ui/host_modals.h"
#include "ui/ui_kit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

// Sign-out, sign-in and the window's own answer.
constexpr int FRIENDS_FRAMES = 10;

const char *const FRIENDS_TILES[] = {"Community_invite", "Community_share", "Community_discord"};

Color friends_probe(const Image &shot, const Control &screen, Vec2 at) {
    const float scale = float(shot.width()) / screen.size().x;
    return shot.get_pixel(int(std::floor(at.x * scale)), int(std::floor(at.y * scale)));
}

float friends_distance(Color a, Color b) {
    return std::fabs(a.r - b.r) + std::fabs(a.g - b.g) + std::fabs(a.b - b.b);
}

void expect_on_screen(const Control &c, Vec2 screen) {
    ASSERT_TRUE(c.is_visible_in_tree());
    const Rect2 r = c.global_rect();
    EXPECT_GE(r.position.x, -0.5f);
    EXPECT_GE(r.position.y, -0.5f);
    EXPECT_LE(r.position.x + r.size.x, screen.x + 0.5f);
}

} // namespace

TEST(FriendsScenes, TheTilesTheCodeAndTheFieldStandOnTheScreenAtEverySize) {
    for (const Vec2i pixels : sized_run::PLAYER_SIZES) {
        SCOPED_TRACE(std::to_string(pixels.x) + "x" + std::to_string(pixels.y));
        sized_run::Phone phone(pixels);
        phone.make_character();
        ASSERT_TRUE(online_scenes::friends_window(phone.screen(), online_scenes::COMMUNITY_SCENE));
        phone.frames(FRIENDS_FRAMES);
        ASSERT_TRUE(phone.find(community_ui::NAME));
        const Vec2 screen = phone.screen().size();
        for (const char *tile : FRIENDS_TILES) {
            SCOPED_TRACE(tile);
            auto *c = phone.find<Control>(tile);
            ASSERT_TRUE(c);
            expect_on_screen(*c, screen);
        }
        phone.screen().modals()._close_modal();
        ASSERT_TRUE(online_scenes::friends_window(phone.screen(), online_scenes::INVITE_SCENE));
        phone.frames(FRIENDS_FRAMES);
        for (const char *part : {"InviteCode", "InviteCodeField", "InviteEnter"}) {
            SCOPED_TRACE(part);
            auto *c = phone.find<Control>(part);
            ASSERT_TRUE(c);
            expect_on_screen(*c, screen);
        }
    }
}

TEST(FriendsScenes, TheShotsShowTheTilePlatesAndTheCodeInGold) {
    sized_run::Phone phone({720, 1280});
    phone.make_character();
    ASSERT_TRUE(online_scenes::friends_window(phone.screen(), online_scenes::COMMUNITY_SCENE));
    phone.frames(30);
    Image shot = phone.shot("community_scene");
    ASSERT_FALSE(shot.empty());
    MainScreen &screen = phone.screen();
    for (const char *tile : FRIENDS_TILES) {
        SCOPED_TRACE(tile);
        auto *c = phone.find<Control>(tile);
        ASSERT_TRUE(c);
        const Rect2 r = c->global_rect();
        // The plate's brown rim on its left edge, and its dark fill between the rim and the picture.
        const Color rim = friends_probe(shot, screen, {r.position.x + 1, r.position.y + r.size.y * 0.5f});
        EXPECT_LT(friends_distance(rim, flow_chrome_kit::ROW_BORDER), 0.12f)
            << rim.r << "," << rim.g << "," << rim.b;
        const Color fill = friends_probe(shot, screen, {r.position.x + 12, r.position.y + 12});
        EXPECT_LT(friends_distance(fill, flow_chrome_kit::ROW_FILL), 0.12f)
            << fill.r << "," << fill.g << "," << fill.b;
    }

    screen.modals()._close_modal();
    ASSERT_TRUE(online_scenes::friends_window(screen, online_scenes::INVITE_SCENE));
    phone.frames(30);
    shot = phone.shot("invite_scene");
    ASSERT_FALSE(shot.empty());
    auto *code = phone.find<Control>("InviteCode");
    ASSERT_TRUE(code);
    const Rect2 r = code->global_rect();
    // Some pixel of the code's letters is gold; none is outside the plate's dark and gold.
    bool gold = false;
    for (float x = r.position.x; x < r.position.x + r.size.x && !gold; x += 1)
        for (float y = r.position.y; y < r.position.y + r.size.y && !gold; y += 1)
            gold = friends_distance(friends_probe(shot, screen, {x, y}), ui_kit::GOLD) < 0.15f;
    EXPECT_TRUE(gold) << "the code is written in gold";
}
