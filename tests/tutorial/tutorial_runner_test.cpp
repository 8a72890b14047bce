// The step runner's rules: how steps show, and a running step's frames over what the screen found,
// with time driven by hand: covering, auto-closing tips, disabled action buttons, and the lost-target
// policy of rewinding, falling back and suspending.

#include "tutorial/tutorial_runner.h"

#include <gtest/gtest.h>

namespace {

namespace tr = tutorial_runner;
using tutorial_catalog::Step;

// The target is only a name here. No screen exists in these tests, and whether the target was
// found comes from the `Frame` handed to `tick`.
Step runner_step(std::string kind, bool target = true) {
    Step s;
    s.kind = std::move(kind);
    if (target)
        s.target = "MailboxClaimAll";
    return s;
}

tutorial_catalog::Tutorial runner_tutorial(std::vector<Step> steps) {
    tutorial_catalog::Tutorial t;
    t.id = "mail";
    t.steps = std::move(steps);
    return t;
}

// Holds the step as it is now shown, apart from the catalogue: a fallback rewrites the kind and
// text in here and leaves the tutorial's own steps as they were.
tr::Running running(const Step &s, bool replay = false) {
    return tr::Running{s, tr::shown_kind(s, replay)};
}

// Frames of `dt` until the decision is not `keep`, up to `limit` seconds; the seconds it took.
double until_not(const tutorial_catalog::Tutorial &t, int64_t index, tr::Running &r, const tr::Frame &f,
                 tr::Act keep, tr::Decision &out, double limit = 60, double dt = 0.1) {
    // Returns -1 when the decision was still `keep` at the limit, which fails any comparison with
    // an expected time. `r` keeps its lost time between ticks, so pass a new one to measure from
    // zero.
    double passed = 0;
    while (passed < limit - 1e-9) {
        // Added before the tick, so the result includes the frame that brought the change.
        passed += dt;
        out = tr::tick(t, index, r, f, dt);
        if (out.act != keep)
            return passed;
    }
    return -1;
}

TEST(TutorialRunner, StepsShowByKindAndReplay) {
    Step spend = runner_step("tap");
    spend.spend = true;
    EXPECT_EQ(tr::shown_kind(runner_step("action"), false), "action");
    // A replay must not make the player act or pay again, so action steps and spending taps turn
    // into plain messages, while the same spending tap stays a tap in a real run.
    EXPECT_EQ(tr::shown_kind(runner_step("action"), true), "info");
    EXPECT_EQ(tr::shown_kind(spend, true), "info");
    EXPECT_EQ(tr::shown_kind(spend, false), "tap");
    // An empty text means no button. Tap and action steps have none, since the player's own action
    // ends them, and a banner loses "Later" in a replay.
    struct Case {
        const char *kind;
        bool last, replay;
        const char *next, *alt;
    } cases[] = {
        {"info", false, false, "Next", ""},
        {"info", true, false, "Got it", ""},
        {"banner", false, false, "Show me", "Later"},
        {"banner", false, true, "Show me", ""},
        {"tap", false, false, "", ""},
        {"action", true, false, "", ""},
    };
    for (const Case &c : cases) {
        const tr::Buttons b = tr::buttons(c.kind, c.last, c.replay);
        EXPECT_EQ(b.next, c.next) << c.kind;
        EXPECT_EQ(b.alt, c.alt) << c.kind;
    }
}

TEST(TutorialRunner, ATapStepGoesOnOnceDoneAndHidesOnlyWhileCovered) {
    const auto t = runner_tutorial({runner_step("tap")});
    tr::Running r = running(t.steps[0]);
    // A new frame has nothing found, no window and nothing covering, so each case sets only the
    // fields it is about.
    tr::Frame f;
    f.found = true;
    EXPECT_EQ(tr::tick(t, 0, r, f, 0.1).act, tr::Act::Show);
    // In the first three the target is found and the step must still hide, so covering is decided
    // before the target is looked at.
    struct Cover {
        const char *what;
        tr::Frame frame;
    } covers[] = {
        {"a result screen",
         [] {
             tr::Frame x;
             x.found = true;
             x.result_screen = true;
             return x;
         }()},
        {"the boss warning",
         [] {
             tr::Frame x;
             x.found = true;
             x.banner = "boss_warning";
             return x;
         }()},
        {"a window over the target",
         [] {
             tr::Frame x;
             x.found = true;
             x.window_open = true;
             return x;
         }()},
        {"a window and no target",
         [] {
             tr::Frame x;
             x.window_open = true;
             return x;
         }()},
    };
    for (const Cover &c : covers)
        EXPECT_EQ(tr::tick(t, 0, r, c.frame, 0.1).act, tr::Act::Hide) << c.what;
    // Once tapped, the window the tap opened does not hide it.
    r.tapped = true;
    // The same frame as the last cover above, a window and no target. Only `tapped` differs, so
    // that flag alone must change the decision.
    tr::Frame opened;
    opened.window_open = true;
    EXPECT_NE(tr::tick(t, 0, r, opened, 0.1).act, tr::Act::Hide);
    // The tap itself does not finish the step; it goes on once the screen reports it as done.
    f.done = true;
    EXPECT_EQ(tr::tick(t, 0, r, f, 0.1).act, tr::Act::Next);
}

TEST(TutorialRunner, ALostTargetRewindsFallsBackOrSuspends) {
    Step first = runner_step("info", false);
    first.id = "open_mail";
    Step rewinding = runner_step("tap");
    rewinding.rewind = "open_mail";
    Step forward = runner_step("tap");
    forward.rewind = "later_step";
    Step later = runner_step("info", false);
    later.id = "later_step";
    Step falling = runner_step("tap");
    // The fallback is used only where this condition holds. The test does not evaluate it but
    // gives the answer directly through `Frame::where`.
    falling.where = Dict{{"tap", true}};
    falling.fallback = "Come back with more gold.";
    // The cases below refer to these steps by index: 1 rewinds back to 0, 2 names step 3 which
    // lies ahead of it, 4 has the fallback, and 5 has neither. Adding a step in the middle shifts
    // them.
    const auto t = runner_tutorial({first, rewinding, forward, later, falling, runner_step("tap")});
    // `to` is the step to go to and is set only for a rewind; the other decisions leave it at -1.
    struct Case {
        const char *what;
        int64_t index;
        bool where;
        tr::Act act;
        double after;
        int64_t to;
    } cases[] = {
        {"a rewind to an earlier step after a second", 1, false, tr::Act::Rewind, tr::LOST_REWIND, 0},
        {"a rewind to a later step does nothing: suspended", 2, false, tr::Act::Suspend, tr::LOST_SUSPEND,
         -1},
        {"a fallback once its place holds", 4, true, tr::Act::ToInfo, tr::LOST_REWIND, -1},
        {"a fallback whose place does not hold: suspended", 4, false, tr::Act::Suspend, tr::LOST_SUSPEND, -1},
        {"neither: suspended", 5, false, tr::Act::Suspend, tr::LOST_SUSPEND, -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        tr::Running r = running(t.steps[size_t(c.index)]);
        tr::Frame f;
        f.where = c.where;
        tr::Decision d;
        // The tolerance allows for one frame of 0.1 s. Ten frames add up to slightly less than 1,
        // so a limit of one second may be reached only in the eleventh, at 1.1 s.
        EXPECT_NEAR(until_not(t, c.index, r, f, tr::Act::Show, d), c.after, 0.11);
        EXPECT_EQ(d.act, c.act);
        EXPECT_EQ(d.to, c.to);
        // The switch is made inside `r` itself, so the step goes on as a message and does not have
        // to be looked up again.
        if (c.act == tr::Act::ToInfo) {
            EXPECT_EQ(r.kind, "info");
            EXPECT_EQ(r.step.text, "Come back with more gold.");
        }
    }
    // A target found again puts the lost time back to 0.
    tr::Running r = running(t.steps[5]);
    tr::Frame lost;
    // A single long frame of 20 s builds up lost time but stays under the suspend limit, so the
    // step is still running when the target returns.
    tr::tick(t, 5, r, lost, 20);
    tr::Frame back;
    back.found = true;
    tr::tick(t, 5, r, back, 0.1);
    // Back to exactly 0 and not merely lower: two short losses must not add up to a suspension.
    EXPECT_EQ(r.lost, 0);
}

TEST(TutorialRunner, ADisabledActionButtonBecomesAPlainMessageUnlessItWaits) {
    const auto t = runner_tutorial({runner_step("action")});
    tr::Frame f;
    f.found = true;
    f.disabled = true;
    tr::Running r = running(t.steps[0]);
    // Decided in the very first frame. The target is there but cannot be used, so the waiting time
    // for lost targets does not apply.
    EXPECT_EQ(tr::tick(t, 0, r, f, 0.1).act, tr::Act::ToInfo);
    EXPECT_EQ(r.step.text, std::string(tutorial_catalog::DEFAULT_FALLBACK));
    EXPECT_EQ(t.steps[0].kind, "action") << "the catalogue step is never changed";
    Step waiting = runner_step("action");
    waiting.fallback_wait = true;
    tr::Running w = running(waiting);
    // With `fallback_wait` the step stays up in the hope that the button becomes usable.
    EXPECT_EQ(tr::tick(t, 0, w, f, 0.1).act, tr::Act::Show);
    // During a replay an action step is a plain message: nothing is demanded.
    tr::Running replayed = running(t.steps[0], true);
    EXPECT_EQ(replayed.kind, "info");
    // The disabled button no longer matters, because the step is not an action any more.
    EXPECT_EQ(tr::tick(t, 0, replayed, f, 0.1).act, tr::Act::Show);
}

TEST(TutorialRunner, AnAutoClosingTipGivesWayASecondAfterItsTargetGoes) {
    Step tip = runner_step("info");
    tip.auto_close = true;
    const auto t = runner_tutorial({tip});
    tr::Running r = running(tip);
    tr::Frame gone;
    tr::Decision d;
    // While the target is gone the tip answers `Wait` and not `Show`, and after the limit it goes
    // on by itself, without a tap on Next.
    EXPECT_NEAR(until_not(t, 0, r, gone, tr::Act::Wait, d), tr::LOST_REWIND, 0.11);
    EXPECT_EQ(d.act, tr::Act::NextQuiet);
    // While a window covers the screen it stays hidden and the lost time does not grow.
    tr::Running covered = running(tip);
    tr::Frame window;
    window.window_open = true;
    // 30 frames make 3 s, well beyond the second after which the tip would give way if the time
    // were counted.
    for (int k = 0; k < 30; ++k)
        EXPECT_EQ(tr::tick(t, 0, covered, window, 0.1).act, tr::Act::Hide);
    EXPECT_EQ(covered.lost, 0);
    // The map layer counts as gone for a tutorial that is not for the map.
    tr::Running mapped = running(tip);
    tr::Frame map;
    map.found = true;
    map.map_open = true;
    // The target is reported as found, yet the answer is the same as for a missing one: the open
    // map outweighs it.
    EXPECT_EQ(tr::tick(t, 0, mapped, map, 0.1).act, tr::Act::Wait);
}

} // namespace
