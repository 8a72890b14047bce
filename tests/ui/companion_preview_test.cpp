// The companion preview: which sheets it takes, when it plays, when it redraws and what it draws.

#include "screens/companions/companion_preview.h"

#include "combat/combat_state.h"
#include "engine/image.h"
#include "engine/tree.h"
#include "game/game_state.h"
#include "game_run.h"
#include "shell/main_screen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <string>

namespace {

using game_run::GameRun;
using game_run::Scratch;

// One flat red, since the tests below read sizes, rectangles and counters and never the pixels of
// the sheet.
TextureRef preview_sheet(int w, int h) {
    return Texture::create(Image(w, h, Color(1, 0, 0, 1)));
}

// The counts are doubles so that a row can also pass 3.5 frames or a speed that is not a number.
Dict sheet_meta(double frames, double columns, double size, double fps) {
    return Dict{{"frames", frames}, {"columns", columns}, {"frame_size", size}, {"fps", fps}};
}

// In the size and count limits the texture still agrees with its metadata, so that only the limit
// can refuse it. 33 frames on 32 columns need two rows of 64, hence a height of 128, and 33
// columns of 16 make a width of 528.
TEST(CompanionPreview, TakesOnlySheetsLaidOutAsTheirMetadataSays) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Row {
        const char *name;
        int w, h;
        Dict meta;
        bool taken;
    };
    const Row rows[] = {
        {"four in a row", 256, 64, sheet_meta(4, 4, 64, 4), true},
        {"five on two rows", 256, 128, sheet_meta(5, 4, 64, 4), true},
        {"five on one row's height", 256, 64, sheet_meta(5, 4, 64, 4), false},
        {"one texel too wide", 257, 64, sheet_meta(4, 4, 64, 4), false},
        {"the defaults", 256, 64, Dict{}, true},
        {"one small frame", 16, 16, sheet_meta(1, 1, 16, 30), true},
        {"no frames", 64, 64, sheet_meta(0, 1, 64, 4), false},
        {"too many frames", 64 * 32, 128, sheet_meta(33, 32, 64, 4), false},
        {"too many columns", 33 * 16, 16, sheet_meta(1, 33, 16, 4), false},
        {"frames too small", 60, 15, sheet_meta(4, 4, 15, 4), false},
        {"frames too large", 257, 257, sheet_meta(1, 1, 257, 4), false},
        {"no speed", 256, 64, sheet_meta(4, 4, 64, 0), false},
        {"too fast", 256, 64, sheet_meta(4, 4, 64, 30.5), false},
        {"a broken speed", 256, 64, sheet_meta(4, 4, 64, nan), false},
        {"part of a frame", 256, 64, sheet_meta(3.5, 4, 64, 4), false},
        {"a word for a count", 256, 64, Dict{{"frames", "four"}}, false},
    };
    // A new preview for each row, so that a sheet taken by an earlier row cannot stand in for a
    // refused one. A refusal leaves the sheet null.
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        CompanionPreview preview;
        EXPECT_EQ(preview.configure(preview_sheet(row.w, row.h), row.meta), row.taken);
        EXPECT_EQ(preview.sheet() != nullptr, row.taken);
    }
    // A null texture is refused even with metadata whose defaults suit a real sheet, and the
    // refusal asks for no redraw.
    CompanionPreview preview;
    EXPECT_FALSE(preview.configure(nullptr, Dict{}));
    EXPECT_EQ(preview.redraws(), 0);
}

// The scratch folder is declared before the run, which is built from its path and must be gone
// before the folder. The sheet has six frames at 4 per second, so a frame lasts 0.25 s and the
// loop 1.5 s.
struct PreviewHost {
    Scratch data;
    GameRun run{data.str()};
    CompanionPreview *preview = nullptr;
    PreviewHost() {
        game_run::create(run);
        preview = run.screen().make_child<CompanionPreview>("Preview", &run.screen());
        EXPECT_TRUE(preview->configure(preview_sheet(256, 128), sheet_meta(6, 4, 64, 4)));
    }
    // Frames of a twentieth of a second at most (a longer frame is cut short by the tree).
    void step(double dt) {
        // The last step takes the remainder: 0.12 goes as 0.05, 0.05 and 0.02. The bound is not
        // zero because repeated subtraction can leave a tiny rest, which would become one more
        // step.
        for (; dt > 1e-9; dt -= 0.05)
            run.app().tree().step(std::min(dt, 0.05));
    }
};

// The count starts at 1 because taking the sheet already asks for a drawing.
TEST(CompanionPreview, PlaysFrameByFrameAndRedrawsOnlyOnAChange) {
    PreviewHost h;
    EXPECT_EQ(h.preview->redraws(), 1);
    h.step(0.1);
    EXPECT_EQ(h.preview->frame_index(), 0);
    EXPECT_EQ(h.preview->redraws(), 1);
    h.step(0.2); // 0.3 s: frame 1
    EXPECT_EQ(h.preview->frame_index(), 1);
    EXPECT_EQ(h.preview->redraws(), 2);
    // At 0.35 s the frame is still 1, so time passes without a redraw.
    h.step(0.05);
    EXPECT_EQ(h.preview->redraws(), 2);
    // The stretch from 0.35 to 1.55 s crosses 0.5, 0.75, 1.0, 1.25 and 1.5, five changes on top of
    // the two redraws so far.
    h.step(1.2); // 1.55 s: through frames 2 to 5, then 6 wraps to 0
    EXPECT_EQ(h.preview->frame_index(), 0);
    EXPECT_EQ(h.preview->redraws(), 7);
}

// Both ways of holding must stop the age itself, not just the drawing, or the animation would jump
// on release.
TEST(CompanionPreview, HoldsStillWhileTheHostIsSuspendedOrTheFightPaused) {
    for (bool suspend : {true, false}) {
        SCOPED_TRACE(suspend ? "suspended" : "paused");
        PreviewHost h;
        if (suspend)
            h.run.app().tree().notify(Notice::AppPaused);
        else
            h.run.game().combat().paused = true;
        // One frame lets the screen take up the notice or the pause before the age is read as the
        // baseline.
        h.run.frames(1);
        ASSERT_TRUE(!suspend || h.run.screen().suspended());
        const double age = h.preview->age();
        const int redraws = h.preview->redraws();
        // A second would be four frames of the sheet if the hold leaked.
        h.step(1.0);
        EXPECT_DOUBLE_EQ(h.preview->age(), age);
        EXPECT_EQ(h.preview->redraws(), redraws);
        if (suspend)
            h.run.app().tree().notify(Notice::AppResumed);
        else
            h.run.game().combat().paused = false;
        // Had the held second counted, 1.3 s would show frame 5 instead of 1.
        h.step(0.3);
        EXPECT_EQ(h.preview->frame_index(), 1);
    }
}

// The side is the shorter edge cut to a whole number, 200.5 to 200, and the offset is cut too:
// (301 - 200) / 2 = 50.5 gives 50. Frame 5 on four columns is column 1, row 1, so its cell starts
// at (64, 64).
TEST(CompanionPreview, DrawsTheFramesCellIntoTheLargestWholeCentredSquare) {
    PreviewHost h;
    h.preview->set_position({0, 0});
    h.preview->set_size({301, 200.5f});
    EXPECT_EQ(h.preview->target_rect(), Rect2(50, 0, 200, 200));
    EXPECT_EQ(h.preview->source_rect(5), Rect2(64, 64, 64, 64));
    EXPECT_EQ(h.preview->combined_minimum_size(), (Vec2{128, 128}));
    h.step(1.35); // frame 5: second row, second column
    // The last rectangles are recorded by a real drawing, so a frame has to run first. At 1.35 s
    // there is 0.15 s left before the loop wraps to frame 0.
    h.run.frames(1);
    EXPECT_EQ(h.preview->frame_index(), 5);
    EXPECT_EQ(h.preview->last_source(), Rect2(64, 64, 64, 64));
    EXPECT_EQ(h.preview->last_target(), h.preview->target_rect());
    EXPECT_EQ(h.preview->mouse_filter(), MouseFilter::Ignore);
    // Nearest sampling keeps the texel edges hard when a cell of 64 is stretched to 200.
    EXPECT_EQ(h.preview->filter(), CanvasItem::FilterMode::Nearest);
}

} // namespace
