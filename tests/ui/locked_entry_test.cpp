// Locked entries on the real game screen, headless: an open gate leaves the entry alone; a closed one
// dims it, badges it and explains a tap with the error cue and a toast; once the gate opens the same
// tap runs the entry's own handlers in their order, with the host's click sound still once.

#include "engine/widgets.h"
#include "game/game_state.h"
#include "game_run.h"
#include "shell/main_screen.h"
#include "ui/locked_entry.h"
#include "ui/proto_audio.h"

#include <gtest/gtest.h>

#include <string>

using namespace game_run;

namespace {

// One game run serves the whole suite, and each test adds its control to that run's main screen,
// so a change made there lasts into the next test unless it is undone. Controls whose names begin
// with LockProbe are removed after each test, but recorded sound cues are not cleared, which is
// why the tests compare counts taken before and after a tap.
class LockedEntry : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        data_ = new Scratch();
        // The run is built from data_->str(), so the scratch comes first here and is deleted last
        // in the teardown.
        run_ = new GameRun(data_->str());
        create(*run_);
        run_->frames(2);
    }
    static void TearDownTestSuite() {
        delete run_;
        delete data_;
    }
    void TearDown() override {
        // rfind with position 0 can match only at the start of the name, so this is a prefix test:
        // LockProbeButton and LockProbePanel go, other children stay.
        for (Node *child : host().children())
            if (child->name().rfind("LockProbe", 0) == 0)
                child->queue_free();
        // The frame lets the queued removals happen before the next test adds a control of the
        // same name.
        run_->frames(1);
    }
    static MainScreen &host() { return run_->screen(); }
    // Adds one for each recorded cue equal to the name. Without a ProtoAudio node the count is 0,
    // so a missing node shows up as a failed "+ 1" check and not as a crash.
    static int cues(const std::string &cue) {
        auto *audio = dynamic_cast<ProtoAudio *>(host().find_child("ProtoAudio"));
        int n = 0;
        if (audio)
            for (const std::string &c : audio->cues())
                n += c == cue;
        return n;
    }
    // A button on the screen, so the host's click sound is connected to it first.
    Button *button(std::string &order) {
        auto *b = host().make_child<Button>("LockProbeButton", "Forge");
        b->set_size({80, 48});
        // Both handlers hold a reference to the caller's string, so it must outlive the last tap.
        // A tap that runs them in the order they were connected leaves "ab".
        b->pressed.connect([&order] { order += "a"; });
        b->pressed.connect([&order] { order += "b"; });
        return b;
    }
    void tap(Button &b) {
        b.press();
        b.release();
    }

    static Scratch *data_;
    static GameRun *run_;
};
Scratch *LockedEntry::data_ = nullptr;
GameRun *LockedEntry::run_ = nullptr;

TEST_F(LockedEntry, AnOpenGateLeavesTheEntryAlone) {
    std::string order;
    Button *b = button(order);
    // lock returns false when the gate is already open; the checks after it look for each trace a
    // lock leaves: badge, meta entry and dimming.
    EXPECT_FALSE(locked_entry::lock(
        host(), *b, [] { return true; }, "Reach Lv. 5 to open Forge."));
    EXPECT_FALSE(b->find_child(locked_entry::BADGE));
    EXPECT_FALSE(b->has_meta(locked_entry::META));
    EXPECT_EQ(b->self_modulate(), WHITE);
    const int clicks = cues("click");
    tap(*b);
    EXPECT_EQ(order, "ab");
    EXPECT_EQ(cues("click"), clicks + 1);
}

TEST_F(LockedEntry, AClosedGateDimsBadgesAndExplainsATap) {
    std::string order;
    Button *b = button(order);
    b->accessible_name = "Forge";
    bool open = false;
    const std::string why = "Reach Lv. 5 to open Forge.";
    // The gate captures open by reference. It is false now, so lock returns true, and setting the
    // flag later changes what a tap does without locking again.
    ASSERT_TRUE(locked_entry::lock(
        host(), *b, [&open] { return open; }, why, "forge"));
    EXPECT_FLOAT_EQ(b->self_modulate().r, 0.42f);
    EXPECT_EQ(json::text(b->meta(), locked_entry::META), "forge");
    EXPECT_EQ(json::text(b->meta(), locked_entry::REASON), why);
    EXPECT_EQ(b->tooltip, why);
    EXPECT_EQ(b->accessible_name, "Forge · Locked");
    // The badge is measured in global coordinates, so a frame is run first to lay it out.
    run_->frames(1);
    auto *layer = dynamic_cast<Control *>(b->find_child(locked_entry::BADGE));
    ASSERT_TRUE(layer);
    auto *glyph = dynamic_cast<Control *>(layer->find_child(locked_entry::GLYPH));
    ASSERT_TRUE(glyph);
    // The glyph shares the entry's right and top edges, so on an entry 80 wide its 32 would span
    // 48 to 80.
    const Rect2 entry = b->global_rect(), badge = glyph->global_rect();
    EXPECT_FLOAT_EQ(badge.size.x, 32);
    EXPECT_FLOAT_EQ(badge.right(), entry.right()) << "in the top-right corner";
    EXPECT_FLOAT_EQ(badge.top(), entry.top());

    const int clicks = cues("click"), errors = cues("error");
    tap(*b);
    EXPECT_EQ(order, "") << "none of its own actions run";
    EXPECT_EQ(cues("error"), errors + 1);
    EXPECT_EQ(cues("click"), clicks + 1) << "the click sound stays connected";
    EXPECT_EQ(host().toast()->text(), why);
    EXPECT_FLOAT_EQ(b->self_modulate().r, 0.42f) << "released, still dim";

    // The gate opens while the entry still looks locked: the same tap runs its handlers in order.
    open = true;
    // The error count stays at the first tap's errors + 1, while clicks go from clicks + 1 to
    // clicks + 2.
    tap(*b);
    EXPECT_EQ(order, "ab");
    EXPECT_EQ(cues("error"), errors + 1);
    EXPECT_EQ(cues("click"), clicks + 2) << "the click sound runs once a tap";
    EXPECT_TRUE(b->find_child(locked_entry::BADGE)) << "the lock stays until the screen is built again";
}

TEST_F(LockedEntry, AnotherLockedControlHoldsItsInputUntilTheGateOpens) {
    auto *panel = host().make_child<Control>("LockProbePanel");
    panel->set_mouse_filter(MouseFilter::Ignore);
    int heard = 0;
    panel->gui_input.connect([&heard](const InputEvent &) { ++heard; });
    bool open = false;
    ASSERT_TRUE(locked_entry::lock(
        host(), *panel, [&open] { return open; }, "Locked away."));
    // The panel was set to Ignore, so lock has to change the filter before a pointer can reach the
    // panel and have the lock explained.
    EXPECT_EQ(panel->mouse_filter(), MouseFilter::Stop);
    InputEvent down;
    down.kind = InputKind::Pointer;
    down.phase = PointerPhase::Down;
    const int errors = cues("error");
    // Emitting the signal directly leaves hit testing out of the check. The handler was connected
    // before the lock, yet heard stays 0 while the gate is closed.
    panel->gui_input.emit(down);
    EXPECT_EQ(heard, 0);
    EXPECT_EQ(cues("error"), errors + 1);
    open = true;
    panel->gui_input.emit(down);
    EXPECT_EQ(heard, 1);
}

TEST_F(LockedEntry, AContentGateLocksWithItsOwnMessage) {
    std::string order;
    Button *b = button(order);
    auto &state = run_->game().state();
    // The run is shared by the suite, so the old level is kept here and written back at the end.
    const Value level = state["level"];
    state["level"] = 1;
    // gate gets neither a predicate nor a message, only the id; at level 1 it finds the entry
    // closed and supplies a tooltip of its own.
    ASSERT_TRUE(locked_entry::gate(host(), *b, "skill_mastery"));
    EXPECT_EQ(json::text(b->meta(), locked_entry::META), "skill_mastery");
    EXPECT_FALSE(b->tooltip.empty());
    state["level"] = level;
}

} // namespace
