// The ally kit's page, shot headless on the game screen: the parts are found by their pixels, and a
// quarter of a second later the preview shows its next frame.

#include "debug/ally_kit_scene.h"

#include "engine/image.h"
#include "engine/resources.h"
#include "engine/tree.h"
#include "game_run.h"
#include "screens/companions/companion_preview.h"
#include "shell/main_screen.h"
#include "ui/ally_menu_kit.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

namespace ks = ally_kit_scene;

// The shot's pixel under a point of the canvas.
Color shot_at(const Image &shot, const Control &on, Vec2 canvas) {
    const float scale = float(shot.width()) / on.size().x;
    return shot.get_pixel(int(std::floor(canvas.x * scale)), int(std::floor(canvas.y * scale)));
}

bool close_to(Color a, Color b, int within) {
    auto byte = [](float v) { return int(std::lround(v * 255)); };
    return std::abs(byte(a.r) - byte(b.r)) <= within && std::abs(byte(a.g) - byte(b.g)) <= within &&
           std::abs(byte(a.b) - byte(b.b)) <= within;
}

TEST(AllyKitScene, TheShotShowsEveryPartAndThePreviewPlays) {
    game_run::Scratch data;
    game_run::GameRun run(data.str());
    run.frames(2);
    Control *body = ks::build(run.screen());
    ASSERT_NE(body, nullptr);
    run.frames(3);
    auto *active = dynamic_cast<Control *>(body->find("PillSpirits"));
    auto *idle = dynamic_cast<Control *>(body->find("PillRelics"));
    auto *star = dynamic_cast<Control *>(body->find(ally_menu_kit::PAGE_STAR));
    auto *half = dynamic_cast<Control *>(body->find(ks::HALF_BAR));
    auto *preview = dynamic_cast<CompanionPreview *>(body->find(ks::PREVIEW));
    ASSERT_TRUE(active && idle && star && half && preview);
    ASSERT_NE(preview->sheet(), nullptr) << "artgen's run sheet is packaged";

    ResourceCache *files = run.app().tree().service<ResourceCache>();
    ASSERT_NE(files, nullptr);
    const TextureRef sheet = files->texture(ks::RUN_SHEET, true);
    ASSERT_TRUE(sheet && sheet->image());
    // A point of a frame clear of its tally and its runner, in the sheet and on the preview.
    const Vec2 in_cell{40, 25};
    auto frame_color = [&](int frame) {
        const Rect2 cell = preview->source_rect(frame);
        return sheet->image()->get_pixel(int(cell.position.x + in_cell.x), int(cell.position.y + in_cell.y));
    };
    auto on_preview = [&] {
        const Rect2 target = preview->target_rect();
        const float k = target.size.x / float(ks::SHEET_CELL);
        return preview->global_rect().position + target.position + in_cell * k;
    };

    const Image first = run.shot("ally_kit_first");
    ASSERT_FALSE(first.empty());
    // The active pill sits on the ember plate, the others on iron.
    const Rect2 a = active->global_rect(), i = idle->global_rect();
    const Color ember = shot_at(first, run.screen(), a.position + Vec2{10, a.size.y / 2});
    const Color iron = shot_at(first, run.screen(), i.position + Vec2{10, i.size.y / 2});
    EXPECT_GT(ember.r, ember.b + 0.2f);
    EXPECT_FALSE(close_to(ember, iron, 24));
    // The star chip shows the gold star, greyed while another page is open.
    const Color gold = shot_at(first, run.screen(), star->global_rect().center());
    EXPECT_GT(gold.r, gold.b + 0.25f);
    EXPECT_GT(gold.g, gold.b + 0.15f);
    // The half bar is filled to its middle.
    const Rect2 h = half->global_rect();
    const Color filled = shot_at(first, run.screen(), h.position + Vec2{h.size.x * 0.2f, 4});
    const Color bare = shot_at(first, run.screen(), h.position + Vec2{h.size.x * 0.8f, 4});
    EXPECT_TRUE(close_to(filled, ally_menu_kit::BAR_FILL, 24));
    EXPECT_FALSE(close_to(bare, ally_menu_kit::BAR_FILL, 60));
    EXPECT_TRUE(close_to(shot_at(first, run.screen(), h.position + Vec2{h.size.x * 0.49f, 4}),
                         ally_menu_kit::BAR_FILL, 24));
    EXPECT_FALSE(close_to(shot_at(first, run.screen(), h.position + Vec2{h.size.x * 0.51f, 4}),
                          ally_menu_kit::BAR_FILL, 60));
    // The preview shows its current frame.
    const int shown = preview->frame_index();
    EXPECT_TRUE(close_to(shot_at(first, run.screen(), on_preview()), frame_color(shown), 8));

    run.frames(15); // a quarter of a second at 60 frames a second
    const Image second = run.shot("ally_kit_second");
    const int next = preview->frame_index();
    EXPECT_EQ(next, (shown + 1) % ks::SHEET_FRAMES);
    EXPECT_TRUE(close_to(shot_at(second, run.screen(), on_preview()), frame_color(next), 8));
    EXPECT_FALSE(close_to(frame_color(next), frame_color(shown), 8));
}

} // namespace
