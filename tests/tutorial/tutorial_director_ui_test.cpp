// The tutorial director on the headless game screen, with the monotonic clock driven by hand: a new
// hero's opt-in question and its three answers, the first battle's tutorial it leads to, the back
// request, the settings switch, and the step runner over targets placed on the screen (a real tap,
// a covering window, lost targets, a disabled action, the swallow after a tap).

#include "base/clock.h"
#include "engine/containers.h"
#include "engine/widgets.h"
#include "game/game_state.h"
#include "game_run.h"
#include "screens/tutorial/tutorial_director_ui.h"
#include "screens/tutorial/tutorial_overlay.h"
#include "shell/main_screen.h"
#include "tutorial/tutorial_state.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using namespace game_run;

// A new hero on the shipped content; `allow` lets the headless screen make its director itself.
struct DirectorRun {
    // Members are built in the order they are declared, so `data`, `faulty` and `clock` exist
    // before `run` takes them. With `allow` false the screen makes no director, and `director()`
    // returns null.
    explicit DirectorRun(bool allow = true) : run(data.str(), DRAVIK_PACK_DIR, &faulty, &clock) {
        if (allow)
            run.screen().set_meta(TutorialDirector::ALLOW_HEADLESS, true);
        // The meta flag has to be on the screen before this call: creating the hero leads into the
        // first battle, where the screen makes its director.
        create(run);
        run.frames(1);
    }
    // Frames of 0.1 s, the clock moved by hand.
    void pass(double seconds) {
        // The small margin absorbs rounding. Ten additions of 0.1 give 0.9999999999999999, which
        // is still below 1.0, so without the margin `pass(1.0)` would run an eleventh frame.
        for (double t = 0; t < seconds - 1e-9; t += 0.1) {
            // The clock moves before the frame runs, so that frame already sees the new time.
            // Swapping the two would leave each check one step of 100 ms behind.
            clock.advance_ms(100);
            run.frames(1);
        }
    }
    // Looked up on each call and not kept, because there may be none; a test that needs it asserts
    // on it first.
    TutorialDirector *director() { return TutorialDirector::of(&run.screen()); }
    // A tap on a control of the open window, scrolled into view first.
    void tap_in_window(const char *name) {
        // A window without a scroll area gives null here, and the control is then tapped where it
        // stands.
        if (ScrollContainer *scroll = run.screen().modal_scroll())
            scroll->ensure_control_visible(run.find(name));
        // One frame between the scroll and the tap, so that the tap meets the control at its
        // scrolled place.
        run.frames(1);
        run.tap(name);
    }
    // A reference into the live game state: the tests write through it to set up a hero, as well
    // as read it.
    Dict &record() { return run.game().tutorial_record(); }
    // A missing label and a hidden one both give an empty string, so a comparison with a toast
    // text is simply false when nothing is shown.
    std::string toast() {
        Label *t = run.screen().toast();
        return t && t->is_visible() ? t->text() : std::string();
    }
    // The order of these members matters. `disk` reads the path of `data`, `faulty` wraps `disk`,
    // and `run` holds pointers to `faulty` and `clock`. `run` comes last so that it is built after
    // them and destroyed before them.
    Scratch data;
    RealFileSystem disk{data.str()};
    FaultyFileSystem faulty{disk};
    ManualClock clock;
    GameRun run;
};

// Six small tutorials, one for each runner rule under test. Their triggers are all manual, so the
// tests start them by id, and each has a step aimed at `MailboxClaimAll`, the button that
// `RunnerRun` places. They state no version, and the tests look them up in the record as version
// 1.
tutorial_catalog::Catalog runner_catalog() {
    json::Parsed parsed = json::parse(R"({"systems": [{"id": "s", "title": "S"}], "tutorials": [
        {"id": "claim", "title": "Mail", "system": "s", "trigger": {"type": "manual"}, "steps": [
            {"kind": "tap", "target": "MailboxClaimAll", "text": "Claim it."},
            {"text": "Well done."}, {"text": "The end."}]},
        {"id": "rewind", "title": "R", "system": "s", "trigger": {"type": "manual"}, "steps": [
            {"id": "start", "text": "Look."},
            {"kind": "tap", "target": "MailboxClaimAll", "text": "Tap.", "rewind": "start"}]},
        {"id": "fallback", "title": "F", "system": "s", "trigger": {"type": "manual"}, "steps": [
            {"kind": "tap", "target": "MailboxClaimAll", "text": "Tap.", "fallback": "Come back later.",
             "where": {"page": 0}}]},
        {"id": "suspend", "title": "S", "system": "s", "trigger": {"type": "manual"}, "steps": [
            {"kind": "tap", "target": "MailboxClaimAll", "text": "Tap."}]},
        {"id": "action", "title": "A", "system": "s", "trigger": {"type": "manual"}, "steps": [
            {"kind": "action", "target": "MailboxClaimAll", "text": "Claim."}]},
        {"id": "waits", "title": "W", "system": "s", "trigger": {"type": "manual"}, "steps": [
            {"kind": "action", "target": "MailboxClaimAll", "text": "Claim.", "fallback_wait": true}]}]})");
    // EXPECT and not ASSERT, because a fatal assertion can only stand in a function that returns
    // void.
    EXPECT_TRUE(parsed.ok()) << parsed.error;
    std::vector<std::string> errors;
    tutorial_catalog::Catalog c = tutorial_catalog::read(parsed.value.get_object(), errors);
    // The message is evaluated only when the check fails, so `front()` is not called on an empty
    // list.
    EXPECT_TRUE(errors.empty()) << errors.front();
    return c;
}

// Made first and freed last: the director reads it.
struct RunnerCatalog {
    tutorial_catalog::Catalog catalog = runner_catalog();
};

// A hero with a director over `runner_catalog`, tutorials on, and a claim button on the screen.
struct RunnerRun : RunnerCatalog, DirectorRun {
    // `RunnerCatalog` is listed before `DirectorRun` among the bases, so the catalogue is ready
    // before the screen exists and outlives it. Passing false keeps the screen from making a
    // second director beside the one added here.
    RunnerRun() : DirectorRun(false) {
        // The screen takes ownership; `director_` and `claim` are plain pointers that hold only as
        // long as the screen keeps its children.
        director_ = run.screen().add(std::make_unique<TutorialDirector>(run.screen(), &catalog));
        director_->start_up();
        // Switched on directly, so the runner tests can start a tutorial without answering the
        // opt-in question.
        director_->set_enabled(true);
        claim = run.screen().add(std::make_unique<Button>("MailboxClaimAll", "CLAIM ALL"));
        claim->set_z_index(130);
        // Covers x from 200 to 440 and y from 700 to 780, so a tap at (20, 20) lies well outside
        // it.
        claim->set_rect(Rect2(200, 700, 240, 80));
        // Counts only the presses that get through to the button, which is how the tests tell a
        // swallowed tap from a real one. The handler keeps `this`, so the object must stay where
        // it was built.
        claim->pressed.connect([this] { ++claims; });
        pass(0.2);
    }
    TutorialOverlay *overlay() { return director_->overlay(); }
    // The label has to exist already, so call this only after a step has been shown.
    std::string text() { return run.find<Label>("TutorialText")->text(); }
    // Presses a point on the screen, whatever lies there, where `run.tap` aims at a named control.
    // Down and up both arrive before the one frame that follows.
    void tap_at(Vec2 at) {
        run.input().pointer_down(at);
        run.input().pointer_up(at);
        run.frames(1);
    }
    TutorialDirector *director_ = nullptr;
    Button *claim = nullptr;
    int claims = 0;
};

} // namespace

// Each row starts a new hero, because the question is recorded as asked once it has opened and
// could not be tested twice on the same record.
TEST(TutorialDirectorScreen, ANewHeroIsAskedOnceAndEachAnswerIsKept) {
    struct Row {
        const char *answer;
        bool off;
    };
    // "back" is not a control name but marks the row that answers with the back request.
    for (const Row &row :
         {Row{"TutorialOptInShow", false}, Row{"TutorialOptInSkip", true}, Row{"back", false}}) {
        SCOPED_TRACE(row.answer);
        DirectorRun d;
        ASSERT_TRUE(d.director()) << "made on the first battle";
        EXPECT_EQ(json::text(d.record(), "mode"), "new");
        // The two waits bracket the start gap: nothing at 1.0 s, the question by 1.4 s. A change
        // to the gap beyond those bounds breaks this test and the other tests that wait 1.5 s for
        // it.
        d.pass(1.0);
        EXPECT_FALSE(d.run.find("TutorialOptIn")) << "not before the start gap";
        d.pass(0.4);
        ASSERT_TRUE(d.run.visible("TutorialOptIn"));
        EXPECT_EQ(d.run.screen().modal_title_text()->text(), TutorialDirector::OPT_IN_TITLE);
        // Set as soon as the window opens, before any answer, so closing it with the back request
        // does not bring the question again.
        EXPECT_TRUE(json::flag(d.record(), "asked"));
        if (std::string(row.answer) == "back")
            d.run.back();
        else
            d.run.tap(row.answer);
        EXPECT_FALSE(d.run.screen().overlay()) << "the window closed";
        EXPECT_EQ(json::flag(d.record(), "off"), row.off);
        // Checks both ways at once: the toast must appear for the skip answer and must not appear
        // for the other two.
        EXPECT_EQ(d.toast() == TutorialDirector::OFF_TOAST, row.off);
        // Longer than the start gap, so a second question would have had time to open.
        d.pass(2.0);
        EXPECT_FALSE(d.run.find("TutorialOptIn")) << "asked once";
        // The back request leaves tutorials on, so it leads to the first battle's tutorial just as
        // the show answer does.
        EXPECT_EQ(d.director()->active_id(), row.off ? "" : "first_battle");
    }
}

TEST(TutorialDirectorScreen, TheFirstBattleTutorialLeadsToTheSkillSlot) {
    DirectorRun d;
    d.pass(1.5);
    d.run.tap("TutorialOptInShow");
    d.pass(1.5);
    ASSERT_EQ(d.director()->active_id(), "first_battle");
    // The running tutorial is written into the record too, not only held by the director.
    EXPECT_EQ(json::text(json::rec(d.record(), "active"), "id"), "first_battle");
    EXPECT_TRUE(d.run.visible("TutorialBox"));
    EXPECT_TRUE(d.run.visible("TutorialNext"));
    d.run.tap("TutorialNext");
    EXPECT_EQ(d.director()->active_step(), 1);
    EXPECT_FALSE(d.run.visible("TutorialNext")) << "a tap step waits for the tap";
    // Taken from the live control, so the check follows the slot if the layout moves; the
    // overlay's target is that rectangle grown by 8.
    const Rect2 slot = d.run.find("SkillSlot1")->global_rect();
    EXPECT_EQ(d.director()->overlay()->target_rect(), slot.grown(8));
    EXPECT_TRUE(d.run.visible("TutorialDim0"));
    EXPECT_TRUE(d.director()->overlay()->is_blocking());

    // The back request goes to the director first: the tutorial is skipped, no quit question opens.
    d.run.back();
    EXPECT_TRUE(d.director()->active_id().empty());
    // Skipping is stored by id and version, here version 1.
    EXPECT_TRUE(tutorial_state::is_skipped(d.record(), "first_battle", 1));
    EXPECT_FALSE(d.run.screen().overlay());
    EXPECT_FALSE(d.run.visible("TutorialBox"));
    // With nothing shown the back request is the screen's again.
    d.run.back();
    EXPECT_TRUE(d.run.screen().overlay()) << "the quit question";
}

// The load replaces the state under a running director. The tutorial must stop without counting as
// done or skipped, since the player did neither.
TEST(TutorialDirectorScreen, ALoadEndsTheRunningTutorialWithoutMarkingIt) {
    DirectorRun d;
    d.pass(1.5);
    d.run.tap("TutorialOptInShow");
    d.pass(1.5);
    ASSERT_EQ(d.director()->active_id(), "first_battle");
    // Saved first so that there is a file to load; both calls report success through an "ok" flag
    // in the returned dictionary.
    ASSERT_TRUE(json::flag(d.run.game().save_game(), "ok"));
    ASSERT_TRUE(json::flag(d.run.game().load_game(false), "ok"));
    // One frame is enough for the director to notice the load and drop its step.
    d.pass(0.1);
    EXPECT_TRUE(d.director()->active_id().empty());
    EXPECT_FALSE(d.run.visible("TutorialBox"));
    EXPECT_FALSE(tutorial_state::is_closed(d.record(), "first_battle", 1));
}

TEST(TutorialDirectorScreen, AVeteranIsOfferedTheCatchUpOnceAndLaterSnoozesADay) {
    for (bool accept : {true, false}) {
        SCOPED_TRACE(accept);
        DirectorRun d;
        // The record is edited before the start gap has passed. With "asked" already set the
        // opt-in question stays away, which leaves the gap free for the catch-up offer.
        Dict &r = d.record();
        r["mode"] = "veteran";
        r["asked"] = true;
        r["catchup"] = List{"soul_forge"};
        d.pass(1.5);
        ASSERT_TRUE(d.run.visible("TutorialBox"));
        EXPECT_EQ(d.director()->offer_id(), "soul_forge");
        EXPECT_EQ(d.run.find<Label>("TutorialText")->text(), tutorial_director::OFFER_TEXT);
        EXPECT_EQ(d.run.find<Button>("TutorialNext")->text(), "Show me");
        EXPECT_EQ(d.run.find<Button>("TutorialLater")->text(), "Later");
        EXPECT_FALSE(d.run.visible("TutorialSkip")) << "no close control";
        if (accept) {
            d.run.tap("TutorialNext");
            EXPECT_EQ(d.director()->active_id(), "soul_forge");
            // Accepting takes the tutorial off the waiting list as it starts, so it cannot be
            // offered again.
            EXPECT_TRUE(json::list(d.record(), "catchup").empty());
            continue;
        }
        // The back request answers "Later": a day of server time, saved with the record.
        const int64_t now = d.director()->server_now();
        // Nothing moves the clock between reading `now` and this answer, so the snooze can be
        // compared exactly, without a tolerance.
        d.run.back();
        EXPECT_FALSE(d.run.visible("TutorialBox"));
        EXPECT_EQ(json::whole(d.record(), "offer_snooze_until"), now + tutorial_director::OFFER_SNOOZE);
        EXPECT_FALSE(d.run.screen().overlay()) << "the director took the back request";
        // Well past the start gap, so the offer would have returned by now if only the gap held it
        // back.
        d.pass(3.0);
        EXPECT_FALSE(d.run.visible("TutorialBox")) << "once a run";
    }
}

TEST(TutorialDirectorScreen, TheSettingsSwitchTurnsTutorialsOnAndOff) {
    // With the host's director, and without one (the record is written through the game).
    for (bool allow : {true, false}) {
        SCOPED_TRACE(allow);
        DirectorRun d(allow);
        EXPECT_EQ(d.director() != nullptr, allow);
        d.run.screen()._show_settings();
        d.run.frames(1);
        ASSERT_TRUE(d.run.find<Button>("TutorialSwitch"));
        EXPECT_EQ(d.run.find<Button>("TutorialSwitch")->text(), "ON");
        d.tap_in_window("TutorialSwitch");
        d.run.frames(1);
        EXPECT_TRUE(json::flag(d.record(), "off"));
        // Using the switch counts as having answered the opt-in question, so that question does
        // not follow later.
        EXPECT_TRUE(json::flag(d.record(), "asked"));
        // Looked up again after the tap, because the settings window is shown anew and an earlier
        // pointer may no longer be valid.
        ASSERT_TRUE(d.run.find<Button>("TutorialSwitch")) << "the settings window again";
        EXPECT_EQ(d.run.find<Button>("TutorialSwitch")->text(), "OFF");
        d.tap_in_window("TutorialSwitch");
        d.run.frames(1);
        EXPECT_FALSE(json::flag(d.record(), "off"));
    }
}

TEST(TutorialStepRunnerScreen, ATapStepGoesOnAtTheRealTapAndSwallowsTheNextTaps) {
    RunnerRun r;
    ASSERT_TRUE(r.director_->start("claim"));
    r.pass(0.1);
    EXPECT_EQ(r.text(), "Claim it.");
    EXPECT_TRUE(r.overlay()->is_blocking());
    EXPECT_FALSE(r.run.visible("TutorialNext"));
    // A tap on a dim reaches nothing; the step waits.
    r.tap_at(Vec2(20, 20));
    EXPECT_EQ(r.director_->active_step(), 0);
    r.run.tap("MailboxClaimAll");
    EXPECT_EQ(r.claims, 1) << "the tap reached the button";
    r.pass(0);
    r.run.frames(1);
    EXPECT_EQ(r.director_->active_step(), 1);
    EXPECT_EQ(r.text(), "Well done.");
    // The clock has not moved since the tap on the button, only a frame has run, so the swallow
    // time is still open.
    EXPECT_TRUE(r.overlay()->swallowing());
    // Within 300 ms a tap outside the box is swallowed; after it, it reaches the button.
    r.run.tap("MailboxClaimAll");
    EXPECT_EQ(r.claims, 1);
    // 310 ms is just over the 300 ms limit, and the clock alone is moved, so it is time and not a
    // count of frames that ends the swallowing.
    r.clock.advance_ms(310);
    r.run.tap("MailboxClaimAll");
    EXPECT_EQ(r.claims, 2);
    EXPECT_EQ(r.director_->active_step(), 1) << "an info step goes on only by Next";
    // The first tap leaves "Well done." for "The end.", the second finishes the tutorial. Both
    // land inside the box, where taps are not swallowed.
    r.run.tap("TutorialNext");
    r.run.tap("TutorialNext");
    EXPECT_TRUE(r.director_->active_id().empty());
    EXPECT_TRUE(tutorial_state::is_done(r.record(), "claim", 1));
}

TEST(TutorialStepRunnerScreen, AFailedSaveKeepsTheRecordForTheNextSave) {
    RunnerRun r;
    ASSERT_TRUE(r.director_->start("claim"));
    r.pass(0.1);
    // The save is written to a temporary file under this name, so failing that one write makes the
    // whole save fail.
    r.faulty.fail_on(FaultyFileSystem::Op::Write, std::string(GameState::SAVE_FILE_NAME) + ".tmp");
    r.run.tap("TutorialSkip");
    EXPECT_TRUE(r.director_->active_id().empty());
    EXPECT_TRUE(tutorial_state::is_skipped(r.record(), "claim", 1)) << "kept in memory";
    r.faulty.clear();
    ASSERT_TRUE(json::flag(r.run.game().save_game(), "ok"));
    // Loading back from disk is what proves the point: the mark in memory alone would pass even if
    // the second save had not written it.
    ASSERT_TRUE(json::flag(r.run.game().load_game(false), "ok"));
    EXPECT_TRUE(tutorial_state::is_skipped(r.record(), "claim", 1)) << "written by the next save";
}

TEST(TutorialStepRunnerScreen, AWindowOverTheTargetHidesTheStepUntilItCloses) {
    RunnerRun r;
    ASSERT_TRUE(r.director_->start("claim"));
    r.pass(0.1);
    ASSERT_TRUE(r.overlay()->is_visible());
    r.run.screen()._modal("SOMETHING ELSE");
    r.pass(0.1);
    EXPECT_FALSE(r.overlay()->is_visible());
    EXPECT_EQ(r.director_->active_id(), "claim") << "it keeps running";
    r.run.screen()._close_modal();
    // The gap counts again from the moment the window closes: still hidden after 1.0 s, shown by
    // 1.4 s, and on the same step as before.
    r.pass(1.0);
    EXPECT_FALSE(r.overlay()->is_visible()) << "the start gap first";
    r.pass(0.4);
    EXPECT_TRUE(r.overlay()->is_visible());
    EXPECT_EQ(r.text(), "Claim it.");
}

TEST(TutorialStepRunnerScreen, ALostTargetRewindsFallsBackOrSuspends) {
    struct Row {
        const char *id;
        double wait;
        int64_t step; // -1: suspended
        const char *text;
    };
    // The two "suspend" rows bracket the limit: the step is still shown after 24.5 s without its
    // target and is gone by 25.1 s. Rewind and fallback already act within 1.1 s.
    for (const Row &row : {Row{"rewind", 1.1, 0, "Look."}, Row{"fallback", 1.1, 0, "Come back later."},
                           Row{"suspend", 24.5, 0, "Tap."}, Row{"suspend", 25.1, -1, ""}}) {
        SCOPED_TRACE(std::string(row.id) + " " + std::to_string(row.wait));
        RunnerRun r;
        ASSERT_TRUE(r.director_->start(row.id));
        // Next moves on to the step with the target; without it the lost target would concern a
        // step that is not running yet, and step 0 would prove nothing.
        if (std::string(row.id) == "rewind")
            r.run.tap("TutorialNext");
        r.pass(0.1);
        r.claim->hide();
        r.pass(row.wait);
        if (row.step < 0) {
            EXPECT_TRUE(r.director_->active_id().empty());
            // Suspending is not skipping: the tutorial goes back into the queue of the record.
            EXPECT_FALSE(json::list(r.record(), "queue").empty()) << "queued again";
            continue;
        }
        EXPECT_EQ(r.director_->active_step(), row.step);
        EXPECT_EQ(r.text(), row.text);
    }
}

TEST(TutorialStepRunnerScreen, ADisabledActionButtonBecomesAPlainMessageUnlessItWaits) {
    for (const char *id : {"action", "waits"}) {
        SCOPED_TRACE(id);
        RunnerRun r;
        r.claim->set_disabled(true);
        ASSERT_TRUE(r.director_->start(id));
        r.pass(0.2);
        const bool waits = std::string(id) == "waits";
        // The step names no fallback text of its own, so the default one appears. With
        // `fallback_wait` the original text stays.
        EXPECT_EQ(r.text(), waits ? "Claim." : std::string(tutorial_catalog::DEFAULT_FALLBACK));
        // The plain message needs a Next button because nothing else can end it, while the waiting
        // step still expects the button itself to be pressed.
        EXPECT_EQ(r.run.visible("TutorialNext"), !waits);
        EXPECT_EQ(r.director_->active_id(), id);
    }
}
