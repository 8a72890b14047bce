// The name picker and the notice pre-prompt scenes: at every size players use each window stands on
// the screen with its buttons, and a phone's shot shows the window plate over the dimmed page and the
// lit plate of the main button.

#include "debug/online_scenes.h"

#include "engine/image.h"
#include "sized_run.h"
#include "ui/host_modals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

struct SceneRow {
    std::string_view scene;
    const char *window;
    const char *main;
    const char *other;
};
constexpr SceneRow SCENES[] = {
    {online_scenes::NAME_PICKER_SCENE, "NamePickerModal", "NamePickerConfirm", "NamePickerLater"},
    {online_scenes::PUSH_PROMPT_SCENE, "PushPrePrompt", "PushAllow", "PushLater"},
};

Color scene_probe(const Image &shot, const Control &screen, Vec2 at) {
    const float scale = float(shot.width()) / screen.size().x;
    return shot.get_pixel(int(std::floor(at.x * scale)), int(std::floor(at.y * scale)));
}

float scene_light(Color c) {
    return c.r + c.g + c.b;
}

} // namespace

TEST(SocialWindowScenes, EachWindowAndItsButtonsStandOnTheScreenAtEverySize) {
    for (const Vec2i pixels : sized_run::PLAYER_SIZES) {
        for (const SceneRow &row : SCENES) {
            SCOPED_TRACE(std::string(row.scene) + " " + std::to_string(pixels.x) + "x" +
                         std::to_string(pixels.y));
            sized_run::Phone phone(pixels);
            phone.make_character();
            ASSERT_TRUE(online_scenes::social_window(phone.screen(), row.scene));
            phone.frames(4);
            ASSERT_TRUE(phone.find(row.window));
            const Vec2 screen = phone.screen().size();
            for (const char *name : {row.main, row.other}) {
                SCOPED_TRACE(name);
                auto *b = phone.find<Button>(name);
                ASSERT_TRUE(b);
                ASSERT_TRUE(b->is_visible_in_tree());
                const Rect2 r = b->global_rect();
                EXPECT_GE(r.position.x, -0.5f);
                EXPECT_GE(r.position.y, -0.5f);
                EXPECT_LE(r.position.x + r.size.x, screen.x + 0.5f);
                EXPECT_LE(r.position.y + r.size.y, screen.y + 0.5f);
            }
        }
    }
}

TEST(SocialWindowScenes, TheShotShowsThePlateOverTheDimmedPageAndTheLitMainButton) {
    for (const SceneRow &row : SCENES) {
        SCOPED_TRACE(std::string(row.scene));
        sized_run::Phone phone({720, 1280});
        phone.make_character();
        ASSERT_TRUE(online_scenes::social_window(phone.screen(), row.scene));
        phone.frames(30);
        const Image shot = phone.shot(std::string(row.scene) + "_scene");
        ASSERT_FALSE(shot.empty());
        Control &screen = phone.screen();
        Control *plate = phone.screen().modals().modal_panel();
        ASSERT_TRUE(plate);
        const Rect2 p = plate->global_rect();
        auto *main = phone.find<Button>(row.main);
        ASSERT_TRUE(main);
        const Rect2 m = main->global_rect();
        // Inside the plate, beside the button row, against the dimmed page just above the plate.
        const Color on_plate = scene_probe(shot, screen, {p.position.x + 24, m.position.y + m.size.y * 0.5f});
        const Color dimmed = scene_probe(shot, screen, {p.position.x + p.size.x * 0.5f, p.position.y - 24});
        EXPECT_GT(std::abs(scene_light(on_plate) - scene_light(dimmed)), 0.05f)
            << on_plate.r << "," << on_plate.g << "," << on_plate.b << " vs " << dimmed.r << "," << dimmed.g
            << "," << dimmed.b;
        // The main button wears the warm lit plate: more red than blue.
        const Color lit = scene_probe(shot, screen, {m.position.x + 10, m.position.y + m.size.y * 0.5f});
        EXPECT_GT(lit.r, lit.b + 0.1f) << lit.r << "," << lit.g << "," << lit.b;
    }
}
