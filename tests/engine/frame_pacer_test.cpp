#include "engine/frame_pacer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// A display as the frame loop meets it: what it reports and whether presenting really waits.
struct Display {
    bool reports_vsync = false;
    double refresh = 60.0; // 0: reports none
    bool present_waits = false;
};

// How the thread's sleep keeps the time it was asked for.
enum class Sleep { Exact, Late, WholeMilliseconds };

// A loop on a hand-driven clock: each frame works `work` seconds, presents, then waits as told.
struct Loop {
    FramePacer pacer;
    Display display;
    Sleep sleep = Sleep::Exact;
    double now = 0.0;
    std::vector<double> starts;
    std::vector<double> waits;

    void run(int frames, double work) {
        for (int i = 0; i < frames; ++i) {
            starts.push_back(now);
            now += work;
            if (display.present_waits)
                now = (std::floor(now * display.refresh + 1e-9) + 1.0) / display.refresh;
            double wait = pacer.after_present(now);
            waits.push_back(wait);
            if (sleep == Sleep::Late)
                wait += 0.0003;
            else if (sleep == Sleep::WholeMilliseconds)
                wait = std::floor(wait * 1000.0) / 1000.0;
            now += wait;
        }
    }
    // Frames per second from frame `from` on.
    double rate(size_t from) const {
        return double(starts.size() - 1 - from) / (starts.back() - starts[from]);
    }
};

Loop loop_on(Display display, int cap, Sleep sleep = Sleep::Exact) {
    Loop loop;
    loop.display = display;
    loop.sleep = sleep;
    loop.pacer.set_cap(cap);
    loop.pacer.set_display(display.reports_vsync, display.refresh);
    return loop;
}

TEST(FramePacer, HoldsTheCapWhateverTheDisplaySays) {
    struct Case {
        const char *what;
        Display display;
        int cap;
        Sleep sleep;
        double work;
        double rate;        // expected frames per second
        bool left_to_vsync; // at the end
    };
    const Case cases[] = {
        {"vsync reported, presenting never waits", {true, 60, false}, 60, Sleep::Exact, 0.0002, 60, false},
        {"no refresh rate reported", {true, 0, false}, 60, Sleep::Exact, 0.0002, 60, false},
        {"no vsync", {false, 60, false}, 60, Sleep::Exact, 0.002, 60, false},
        {"vsync that waits, at the cap", {true, 60, true}, 60, Sleep::Exact, 0.002, 60, true},
        {"vsync that waits, faster than the cap", {true, 144, true}, 60, Sleep::Exact, 0.002, 60, false},
        {"a lower cap", {false, 60, false}, 30, Sleep::Exact, 0.002, 30, false},
        {"sleep wakes late", {true, 60, false}, 60, Sleep::Late, 0.0002, 60, false},
        {"sleep in whole milliseconds", {true, 60, false}, 60, Sleep::WholeMilliseconds, 0.0002, 60, false},
        {"frames slower than the cap", {false, 60, false}, 60, Sleep::Exact, 0.025, 40, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Loop loop = loop_on(c.display, c.cap, c.sleep);
        loop.run(600, c.work);
        // Past the vsync check, the rate is the cap within 5 %, and never above it by more.
        EXPECT_NEAR(loop.rate(60), c.rate, c.rate * 0.05);
        EXPECT_LE(loop.rate(60), c.cap * 1.05);
        // From the first frame on, only the frames of one vsync check run come faster.
        double seconds = loop.starts.back() - loop.starts.front();
        EXPECT_LE(double(loop.starts.size()), seconds * c.cap * 1.05 + FramePacer::VSYNC_CHECK_FRAMES);
        EXPECT_EQ(loop.pacer.leaves_cap_to_vsync(), c.left_to_vsync);
    }
}

TEST(FramePacer, LeavesAVsyncThatWaitsAloneUntilItStopsWaiting) {
    Loop loop = loop_on({true, 60, true}, 60);
    loop.run(300, 0.002);
    for (double w : loop.waits)
        ASSERT_EQ(w, 0.0);
    EXPECT_FALSE(loop.pacer.vsync_disproved());
    // The window is hidden and presenting stops waiting: two check runs later the clock holds the cap.
    loop.display.present_waits = false;
    size_t from = loop.starts.size() + 2 * FramePacer::VSYNC_CHECK_FRAMES;
    loop.run(600, 0.002);
    EXPECT_TRUE(loop.pacer.vsync_disproved());
    EXPECT_NEAR(loop.rate(from), 60.0, 3.0);
}

TEST(FramePacer, ALongFrameIsNotMadeUpByABurst) {
    Loop loop = loop_on({false, 60, false}, 60);
    loop.run(60, 0.002);
    loop.run(1, 0.5); // a hitch
    size_t after = loop.starts.size();
    loop.run(120, 0.002);
    // At most the frame in flight catches up; then one frame per period again.
    int quick = 0;
    for (size_t i = after + 1; i < loop.starts.size(); ++i)
        quick += loop.starts[i] - loop.starts[i - 1] < 0.5 / 60.0;
    EXPECT_LE(quick, 1);
    EXPECT_NEAR(loop.rate(after + 2), 60.0, 1.0);
}

TEST(FramePacer, NoCapNeverWaitsAndAChangedCapTakesOver) {
    Loop loop = loop_on({false, 60, false}, 0);
    loop.run(50, 0.001);
    for (double w : loop.waits)
        EXPECT_EQ(w, 0.0);
    loop.pacer.set_cap(20);
    size_t from = loop.starts.size();
    loop.run(100, 0.001);
    EXPECT_NEAR(loop.rate(from + 1), 20.0, 0.5);
    // A display that holds 60 Hz does not hold a cap of 20.
    Loop vsynced = loop_on({true, 60, true}, 20);
    EXPECT_FALSE(vsynced.pacer.leaves_cap_to_vsync());
    vsynced.run(200, 0.001);
    EXPECT_NEAR(vsynced.rate(1), 20.0, 1.0);
}

} // namespace
