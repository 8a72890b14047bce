// The chat_panel and chat_strip scenes on the emulated store: the panel's rows of every kind and the
// rule notice, and the strip's preview of the rival's words; their shots probed on the speech
// bubble's paper, the notice's plate and the strip's fold button.

#include "debug/online_scenes.h"

#include "engine/image.h"
#include "screens/cloud/chat_panel.h"
#include "screens/cloud/chat_rows.h"
#include "sized_run.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

constexpr int CHAT_FRAMES = 30;

Color chat_probe(const Image &shot, const Control &screen, Vec2 at) {
    const float scale = float(shot.width()) / screen.size().x;
    return shot.get_pixel(int(std::floor(at.x * scale)), int(std::floor(at.y * scale)));
}

float chat_distance(Color a, Color b) {
    return std::fabs(a.r - b.r) + std::fabs(a.g - b.g) + std::fabs(a.b - b.b);
}

} // namespace

TEST(ChatScenes, ThePanelShowsEveryKindOfRowUnderTheNoticeAndItsShotTheBubblesPaper) {
    sized_run::Phone phone({720, 1280});
    phone.make_character();
    ASSERT_TRUE(online_scenes::chat_scene(phone.screen(), true));
    phone.frames(CHAT_FRAMES);
    for (const char *part :
         {"ChatNotice", "ChatBubble", "ChatSticker", "SkillShareCard", "ChatTranslateButton"})
        EXPECT_TRUE(phone.find<Control>(part)) << part;
    auto *notice = phone.find<Label>("ChatNotice");
    ASSERT_TRUE(notice);
    EXPECT_EQ(notice->text(), chat_panel::NOTICE);

    const Image shot = phone.shot("chat_panel_scene");
    ASSERT_FALSE(shot.empty());
    MainScreen &screen = phone.screen();
    auto *bubble = phone.find<Control>("ChatBubble");
    ASSERT_TRUE(bubble);
    const Rect2 b = bubble->global_rect();
    // Inside the bubble's margin, left of its first letter: the paper.
    const Color paper = chat_probe(shot, screen, {b.position.x + 5, b.position.y + b.size.y * 0.5f});
    EXPECT_LT(chat_distance(paper, chat_rows::PAPER), 0.12f) << paper.r << "," << paper.g << "," << paper.b;
    // The notice stands on a near-black plate.
    auto *plate = phone.find<Control>("ChatNoticePlate");
    ASSERT_TRUE(plate);
    const Rect2 p = plate->global_rect();
    const Color dark = chat_probe(shot, screen, {p.position.x + 3, p.position.y + 3});
    EXPECT_LT(dark.r + dark.g + dark.b, 0.2f) << dark.r << "," << dark.g << "," << dark.b;
}

TEST(ChatScenes, TheStripPreviewsTheRivalAndItsShotShowsTheFoldButton) {
    sized_run::Phone phone({720, 1280});
    phone.make_character();
    ASSERT_TRUE(online_scenes::chat_scene(phone.screen(), false));
    phone.frames(CHAT_FRAMES);
    auto *text = phone.find<Label>("ChatStripText");
    ASSERT_TRUE(text);
    EXPECT_EQ(text->text(), chat_panel::strip_line(online_scenes::RIVAL_NAME, online_scenes::RIVAL_WORDS));
    auto *fold = phone.find<Control>("ChatStripClose");
    ASSERT_TRUE(fold && fold->is_visible_in_tree());
    const Image shot = phone.shot("chat_strip_scene");
    ASSERT_FALSE(shot.empty());
    const Rect2 f = fold->global_rect();
    const Color plate = chat_probe(shot, phone.screen(), {f.position.x + 4, f.position.y + f.size.y * 0.5f});
    EXPECT_LT(plate.r + plate.g + plate.b, 0.45f) << plate.r << "," << plate.g << "," << plate.b;
}
