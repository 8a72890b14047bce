// The grid reveal: its timeline and column rule as functions, and the component on a bare tree
// (cells coming in, finishing, skipping, the merged layout pass and the columns it chooses).

#include "screens/shop/gacha_reveal.h"

#include "engine/containers.h"
#include "engine/widgets.h"
#include "skills/skill_rarity.h"
#include "ui/skills_density_layout.h"
#include "ui_test_screen.h"

#include <gtest/gtest.h>

namespace gr = gacha_reveal;

namespace {

// All rows are alike, so within one list the cells' timing differs only by index; a test that
// needs a mixed list changes single rows afterwards, as legendary_first does.
std::vector<gr::Row> cells(int n, std::string rarity = "Common", std::string name = "Ash") {
    return std::vector<gr::Row>(size_t(n), gr::Row{name, rarity, "", ""});
}

// The reveal in a window's scroll area of `width`, as a result window holds it.
struct Bench {
    ui_test::FakeScreen screen;
    ScrollContainer *scroll = nullptr;
    gr::GachaReveal *reveal = nullptr;
    int finished = 0;
    explicit Bench(float width = 300) {
        scroll = screen.root->make_child<ScrollContainer>("ResultScroll");
        scroll->set_position({0, 0});
        scroll->set_size({width, 600});
        reveal = scroll->make_child<gr::GachaReveal>();
        reveal->set_h_size_flags(EXPAND_FILL);
        // Connected before any configure(), so even an end reached at once is counted. The handler
        // holds this Bench's address, so a Bench must stay where it was built and must not be
        // copied or moved.
        reveal->finished.connect([this] { ++finished; });
    }
    // Frames of at most 1/20 s until the reveal has run `t` seconds.
    void run_to(double t) {
        // The last step is cut to the time left, so a test can stop 1 ms before or after a
        // boundary. The 1e-12 slack keeps a rounding remainder from asking for further tiny steps,
        // and complete() ends the loop when the reveal finishes before t.
        while (reveal->elapsed() < t - 1e-12 && !reveal->complete())
            screen.tree.step(std::min(0.05, t - reveal->elapsed()));
    }
};

} // namespace

TEST(GachaRevealTimeline, CellsFinishAtTheLatestEnd) {
    struct Case {
        const char *what;
        std::vector<gr::Row> rows;
        bool low_fx;
        double end;
    };
    std::vector<gr::Row> legendary_first = cells(11);
    legendary_first[0].rarity = "Legendary";
    // The eleventh common starts at 1.6 s and ends at 2.3 s, so a common cell runs 0.7 s; with low
    // effects it starts at 0.9 s and ends at 1.35 s, which is 0.45 s. The result is the latest end
    // over the cells, so a longer legendary in the first place leaves 2.3 unchanged, and an empty
    // list gives 0.
    const std::vector<Case> cases = {
        {"eleven commons", cells(11), false, 2.3},
        {"eleven commons, low effects", cells(11), true, 1.35},
        {"a legendary first ends earlier than the last common", legendary_first, false, 2.3},
        {"one immortal", cells(1, "Immortal"), false, 2.02},
        {"nothing", {}, false, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_NEAR(gr::finish_time(c.rows, c.low_fx), c.end, 1e-9);
    }
    EXPECT_NEAR(gr::cell_start(10, false), 1.6, 1e-9);
    EXPECT_NEAR(gr::cell_start(10, true), 0.9, 1e-9);
}

TEST(GachaRevealTimeline, IconFirstThenTheTexts) {
    struct Case {
        double p;
        float icon, text;
    };
    // The samples fit two overlapping ramps: the icon is p / 0.25 and the text (p - 0.15) / 0.25,
    // both held within 0 to 1. At p = 0.25 the icon is therefore full while the text is at 0.1 /
    // 0.25 = 0.4.
    for (const Case &c : {Case{0, 0, 0}, Case{0.125, 0.5, 0}, Case{0.25, 1, 0.4f}, Case{0.15, 0.6f, 0},
                          Case{0.4, 1, 1}, Case{1, 1, 1}}) {
        SCOPED_TRACE(c.p);
        const gr::CellLook look = gr::cell_look(c.p);
        EXPECT_NEAR(look.icon, c.icon, 1e-5);
        EXPECT_NEAR(look.text, c.text, 1e-5);
    }
}

TEST(GachaRevealTimeline, BurstsRayByStrengthAndMythicBurnsImmortal) {
    EXPECT_EQ(gr::ray_count(0, false), 4);
    EXPECT_EQ(gr::ray_count(skill_rarity::tier("Immortal"), false), 16);
    // Low effects drop the rays altogether, even for a high tier.
    EXPECT_EQ(gr::ray_count(6, true), 0);
    EXPECT_EQ(gr::burst_tone("Mythic"), gr::burst_tone("Immortal"));
    // Without this check, a burst_tone() that gave one colour for every rarity would pass the line
    // above.
    EXPECT_NE(gr::burst_tone("Mythic"), gr::burst_tone("Legendary"));
}

TEST(GachaRevealTimeline, ColumnsFollowTheRoomAndTheWidestWord) {
    struct Case {
        const char *what;
        double room, widest;
        int columns;
    };
    // The result stays within one and three columns. Two words of 142 take only 284 of 300, yet
    // one column is expected, so a column needs room beyond its word. Three words of 30 take 90 of
    // 200, yet two columns are expected, so short words do not set the column width alone.
    for (const Case &c : {Case{"300 dp, short names", 300, 30, 3}, Case{"widest word 142 dp", 300, 142, 1},
                          Case{"far wider than three columns", 1200, 30, 3},
                          Case{"narrower than one", 40, 30, 1}, Case{"two fit", 200, 30, 2}}) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(gr::columns(c.room, c.widest, 1), c.columns);
    }
    // In device pixels the same rule holds at any density.
    EXPECT_EQ(gr::columns(300 * 2.5, 142 * 2.5, 2.5), 1);
}

TEST(GachaRevealComponent, ElevenCommonsComeInAndFinishOnce) {
    for (bool low : {false, true}) {
        SCOPED_TRACE(low ? "low effects" : "full effects");
        Bench b;
        b.reveal->configure(cells(11), low);
        const double end = gr::finish_time(cells(11), low);
        // Index 10 is the eleventh cell, so 1 ms before its start exactly ten have come in.
        b.run_to(gr::cell_start(10, low) - 0.001);
        EXPECT_EQ(b.reveal->revealed(), 10);
        EXPECT_FALSE(b.reveal->complete());
        // revealed() counts cells that have started, not ended: all eleven are in here while the
        // last is still animating, so complete() must stay false.
        b.run_to(end - 0.001);
        EXPECT_EQ(b.reveal->revealed(), 11);
        EXPECT_FALSE(b.reveal->complete());
        b.run_to(end + 0.001);
        EXPECT_TRUE(b.reveal->complete());
        // A further second after the end shows that later frames do not emit finished again.
        b.screen.tree.step(1);
        EXPECT_EQ(b.finished, 1);
        auto *name = dynamic_cast<Label *>(b.reveal->find("RevealName"));
        ASSERT_TRUE(name);
        EXPECT_FLOAT_EQ(name->modulate().a, 1.0f);
    }
}

TEST(GachaRevealComponent, SkipShowsEverythingAndAnEmptyOneEndsAtOnce) {
    Bench b;
    b.reveal->configure(cells(3, "Epic"), false);
    b.screen.frame();
    auto *burst = dynamic_cast<gr::RarityBurst *>(b.reveal->find("RarityBurst"));
    ASSERT_TRUE(burst);
    EXPECT_GE(burst->progress(), 0.0f);
    // Only one frame has run, so the three revealed cells checked below come from skip() and not
    // from elapsed time. The second call must change nothing and emit nothing.
    b.reveal->skip();
    b.reveal->skip();
    EXPECT_EQ(b.finished, 1);
    EXPECT_EQ(b.reveal->revealed(), 3);
    // The burst was looked up before skip(), so this also relies on skip() keeping the node alive
    // and moving it to its end state instead of deleting it.
    EXPECT_FLOAT_EQ(burst->progress(), 1.0f);

    Bench empty;
    empty.reveal->configure({}, false);
    empty.screen.frame();
    EXPECT_TRUE(empty.reveal->complete());
    // A reveal that never gets configure() behaves like an empty one: one frame completes it and
    // emits finished, so a listener is not left waiting.
    Bench unconfigured;
    unconfigured.screen.frame();
    EXPECT_TRUE(unconfigured.reveal->complete());
    EXPECT_EQ(unconfigured.finished, 1);
}

TEST(GachaRevealComponent, TheGridTakesColumnsFromItsWidthOncePerFrame) {
    struct Case {
        const char *what;
        float width;
        std::string name;
        int columns;
    };
    // The fake font draws a letter half its size wide: fifteen letters at 14 sp are about 142 dp.
    for (const Case &c : {Case{"short names", 300, "Ash", 3}, Case{"a long word", 300, "Extraordinarily", 1},
                          Case{"wide", 1000, "Ash", 3}}) {
        SCOPED_TRACE(c.what);
        Bench b(c.width);
        // Four cells are one more than the widest grid, so a result of three columns is not just
        // the number of cells.
        b.reveal->configure(cells(4, "Rare", c.name), false);
        b.screen.frame();
        // The first frame may take more than one pass, so the count is kept as a baseline and only
        // the difference is compared later.
        const int passes = b.reveal->layout_passes();
        EXPECT_GE(passes, 1);
        EXPECT_EQ(b.reveal->grid()->columns(), c.columns);
        b.scroll->set_size({c.width + 1, 600});
        b.scroll->set_size({c.width + 2, 600});
        // The width ends where it began, and the three changes still cost exactly one pass: they
        // are merged within the frame, but not dropped because the final width is the old one.
        b.scroll->set_size({c.width, 600});
        b.screen.frame();
        EXPECT_EQ(b.reveal->layout_passes() - passes, 1);
    }
}

// The window holding a grid gets the density adapter on its buttons and its title only.
TEST(GachaRevealComponent, TheResultWindowsButtonsAndTitleTakeTheDensityAdapter) {
    ui_test::FakeScreen screen;
    auto *window = screen.root->make_child<VBoxContainer>("ResultWindow");
    auto *title = window->make_child<Label>("ModalTitle", "RESULTS");
    auto *row = window->make_child<HBoxContainer>("ResultButtons");
    auto *ok = row->make_child<Button>("ResultOk", "OK");
    auto *note = window->make_child<Label>("ResultNote", "Tap to close");
    gr::apply_result_density(*window);
    EXPECT_TRUE(skills_density_layout::adapter_of(*title));
    EXPECT_TRUE(skills_density_layout::adapter_of(*ok));
    // The note is a Label like the title and sits beside it in the window, so the title is not
    // chosen by type or depth; the button is reached although it is nested in a row.
    EXPECT_FALSE(skills_density_layout::adapter_of(*note));
    // Once only.
    gr::apply_result_density(*window);
    EXPECT_EQ(ok->find_all("SkillsDensity", false).size(), 1u);
}
