// The social node's windows in the running game: the name picker's delayed server check and its
// dropped old answers, CONFIRM and LATER, the notice pre-prompt opened by the node through the
// host's start-up wiring with ALLOW and LATER, and the keyboard lift of the picker's field.

#include "cloud/cloud_sync.h"
#include "cloud/server_emulation.h"
#include "engine/platform.h"
#include "engine/text_field.h"
#include "engine/tree.h"
#include "game/game_state.h"
#include "game/name_choice.h"
#include "game_run.h"
#include "screens/cloud/name_picker_ui.h"
#include "screens/cloud/push_prompt_ui.h"
#include "shell/main_screen.h"
#include "ui/host_modals.h"
#include "ui/keyboard_lift.h"

#include "cloud/social_fixture.h"

#include <gtest/gtest.h>

namespace {

using game_run::GameRun;
using game_run::Scratch;

// Runs the social node's windows in a live game and reads them back by node name. The tests that
// need a screen build a Windows, open a modal through its show function or through the node's own
// polling, then run frames so that delayed checks and rebuilds happen before anything is read. The
// check-timing test takes its social node from a separate emulated device, whose answers it can
// hold back, while the modal still stands on this run's screen. The lift arithmetic is checked on
// plain numbers first, then against the real overlay.
struct Windows {
    // Declared before the run, because members are built in this order and the run's initializer
    // reads this path.
    Scratch data;
    GameRun run{data.str()};
    Windows() {
        game_run::create(run);
        run.frames(2);
    }
    MainScreen &screen() { return run.screen(); }
    CloudSync &cloud() { return *screen().cloud_sync(); }
    Mock &mock() { return *dynamic_cast<Mock *>(cloud().backend()); }
    // Signing in again is skipped when a session exists, but the three frames run either way.
    void sign_in() {
        if (!cloud().signed_in())
            cloud().sign_in();
        run.frames(3);
    }
    std::string status() {
        auto *label = run.find<Label>("NamePickerStatus");
        return label ? label->text() : std::string("<none>");
    }
    // Frames for `seconds` of game time.
    void wait(double seconds) { run.frames(int(std::ceil(seconds / FIXED_STEP)) + 1); }
};

} // namespace

// The picker over a device of the emulated server whose name reads are held, on the game's screen.
TEST(NamePicker, ChecksOnceHalfASecondAfterTheLastKeyAndDropsAnOlderAnswer) {
    Windows p;
    social_test::World w;
    social_test::Device d(w);
    d.state = social_test::hero("Ashwalker");
    d.start();
    // Set before the picker opens, otherwise its opening check would be answered at once and there
    // would be no old answer to drop.
    d.relay->hold_name_reads = true;
    name_picker_ui::show(p.screen(), d.social(), true);
    p.run.frames(1);
    ASSERT_TRUE(p.run.find("NamePickerModal"));
    EXPECT_EQ(d.relay->held.size(), 1u) << "the opening check";
    EXPECT_EQ(p.status(), name_picker_ui::CHECKING);

    auto *field = p.run.find<TextField>("NamePickerField");
    ASSERT_TRUE(field);
    // Three frames pass after each text, less than the check delay, so every new text restarts the
    // wait and the held count stays at the opening check's one.
    for (const char *typed : {"Ash", "Ashw", "Ashwood"}) {
        field->set_text(typed);
        p.run.frames(3);
    }
    EXPECT_EQ(d.relay->held.size(), 1u) << "nothing asked while the keys come";
    p.wait(name_picker_ui::CHECK_DELAY_S);
    EXPECT_EQ(d.relay->held.size(), 2u) << "one check for the rested text";

    // Held reads are answered one per call, oldest first: the first belongs to the opening text
    // and must leave CHECKING standing, the second to "Ashwood".
    d.relay->answer_held();
    EXPECT_EQ(p.status(), name_picker_ui::CHECKING) << "the answer for the first text is dropped";
    d.relay->answer_held();
    EXPECT_EQ(p.status(), name_picker_ui::AVAILABLE);
    auto *confirm = p.run.find<Button>("NamePickerConfirm");
    ASSERT_TRUE(confirm);
    EXPECT_FALSE(confirm->disabled());

    // A name the rule refuses is told at once, without the server.
    field->set_text("A!");
    // The full delay is waited out, so an empty held list means no request was made, not that one
    // is still to come.
    p.wait(name_picker_ui::CHECK_DELAY_S);
    EXPECT_EQ(d.relay->held.size(), 0u);
    EXPECT_TRUE(confirm->disabled());
    EXPECT_NE(p.status(), name_picker_ui::CHECKING);
}

TEST(NamePicker, ConfirmClaimsTheNameAndLaterPutsItOff) {
    Windows p;
    p.sign_in();
    OnlineSocial &social = p.cloud().social();
    ASSERT_TRUE(social.online_name().empty());
    name_picker_ui::show(p.screen(), social, true);
    p.run.frames(1);
    EXPECT_FALSE(p.run.find("NamePickerCost")) << "a first online name is free";
    // LATER must leave the online name unclaimed, since the next show again expects the form for a
    // first name.
    p.run.tap("NamePickerLater");
    EXPECT_FALSE(p.run.find("NamePickerModal"));

    name_picker_ui::show(p.screen(), social, true);
    p.run.frames(1);
    auto *field = p.run.find<TextField>("NamePickerField");
    ASSERT_TRUE(field);
    field->set_text("Emberwild");
    // The name is confirmed after its check has come back as available; the picker keeps CONFIRM
    // disabled for a refused name.
    p.wait(name_picker_ui::CHECK_DELAY_S);
    EXPECT_EQ(p.status(), name_picker_ui::AVAILABLE);
    p.run.tap("NamePickerConfirm");
    p.run.frames(1);
    EXPECT_FALSE(p.run.find("NamePickerModal"));
    EXPECT_EQ(social.online_name(), "Emberwild");
    ASSERT_TRUE(p.screen().toast());
    EXPECT_EQ(p.screen().toast()->text(), "Name saved: Emberwild");

    // A rename shows its price and has no LATER.
    name_picker_ui::show(p.screen(), social, false);
    p.run.frames(1);
    EXPECT_TRUE(p.run.find("NamePickerCost"));
    EXPECT_FALSE(p.run.find("NamePickerLater"));
}

TEST(NamePicker, SigningInWithoutAnOnlineNameOpensItAtTheNextPoll) {
    Windows p;
    p.sign_in();
    // Signing in marks the picker as due but does not open it; the next poll does, and opening it
    // clears the mark.
    ASSERT_TRUE(p.cloud().social().picker_due());
    p.wait(OnlineSocial::POLL_S);
    EXPECT_TRUE(p.run.find("NamePickerModal"));
    EXPECT_FALSE(p.cloud().social().picker_due());
}

TEST(PushPrePrompt, AllowAsksThePhoneAndLaterOnlyCloses) {
    Windows p;
    p.sign_in();
    // The phone's answer is still open at this point, so "granted" further down can come from
    // nothing but the ALLOW tap.
    p.mock().notify_status = "ask";
    OnlineSocial &social = p.cloud().social();
    social.offer_push();
    p.run.frames(1);
    ASSERT_TRUE(p.run.find(push_prompt_ui::NAME)) << "opened by the node through the host";
    EXPECT_EQ(p.screen().overlay_title(), push_prompt_ui::TITLE);
    p.run.tap("PushLater");
    EXPECT_FALSE(p.run.find(push_prompt_ui::NAME));
    EXPECT_EQ(p.mock().notify_status, "ask");

    // Only a few frames have passed since LATER, so this second offer must be swallowed. Showing
    // the prompt directly, as done next, does not go through that waiting time.
    social.offer_push();
    p.run.frames(1);
    EXPECT_FALSE(p.run.find(push_prompt_ui::NAME)) << "not again within two days";
    push_prompt_ui::show(p.screen(), social);
    p.run.frames(1);
    p.run.tap("PushAllow");
    EXPECT_FALSE(p.run.find(push_prompt_ui::NAME));
    EXPECT_EQ(p.mock().notify_status, "granted");
    EXPECT_EQ(social.push_session(), p.cloud().uid()) << "registered once the phone allowed it";
}

TEST(KeyboardLift, TheWantedLiftKeepsTheWindowClearAndItsTopOnTheScreen) {
    struct Row {
        const char *name;
        float kb, top, bottom, want;
    };
    // With a view 1200 high and a keyboard of 400, the window is clear when its bottom is at 788,
    // a gap of 12 above the keyboard. A bottom at 900 needs 112. A bottom at 1000 would need 212,
    // but a top at 150 may rise just 142, which leaves it 8 from the edge.
    for (const Row &row :
         {Row{"hidden keyboard", 0, 150, 1000, 0}, Row{"already clear", 400, 100, 788, 0},
          Row{"just raised clear", 400, 300, 900, 112}, Row{"held at the top", 400, 150, 1000, 142}}) {
        SCOPED_TRACE(row.name);
        EXPECT_FLOAT_EQ(keyboard_lift::wanted(row.kb, 1200, row.top, row.bottom), row.want);
    }
    // Screen pixels become view units: 800 * 1200 / 2400 = 400. A screen height of 0 is taken as
    // 1, which gives 960000.
    EXPECT_FLOAT_EQ(keyboard_lift::keyboard_view(800, 1200, 2400), 400);
    EXPECT_FLOAT_EQ(keyboard_lift::keyboard_view(800, 1200, 0), 960000) << "never divides by zero";
}

TEST(KeyboardLift, AFocusedFieldRaisesTheWindowExactlyClearOfTheKeyboard) {
    Windows p;
    p.sign_in();
    name_picker_ui::show(p.screen(), p.cloud().social(), true);
    p.run.frames(2);
    Control *layer = p.screen().modals().overlay();
    Control *frame = p.screen().modals().modal_panel();
    auto *field = p.run.find<TextField>("NamePickerField");
    ASSERT_TRUE(layer && frame && field);
    ASSERT_TRUE(field->find(keyboard_lift::NAME));
    // Measured before the keyboard appears, because the expected lift is worked out from the
    // window's resting place.
    const Rect2 resting = frame->global_rect();
    const float view = p.run.app().tree().platform().view_size().y;
    const int kb_px = 700;
    p.run.input().set_keyboard_px(kb_px);
    p.run.frames(2);
    EXPECT_FLOAT_EQ(layer->position().y, 0) << "no focus, no move";

    field->grab_focus();
    p.run.frames(2);
    const float kb = keyboard_lift::keyboard_view(kb_px, view, p.run.app().tree().platform().pixel_size().y);
    const Rect2 raised = frame->global_rect();
    const float lift =
        keyboard_lift::wanted(kb, view, resting.position.y, resting.position.y + resting.size.y);
    // With a lift of zero the comparisons below would pass without the window having moved.
    ASSERT_GT(lift, 0);
    EXPECT_NEAR(layer->position().y, -lift, 0.5f);
    EXPECT_NEAR(raised.position.y, resting.position.y - lift, 0.5f);
    // When the lift is capped by the top margin, the window's bottom stays below the keyboard's
    // clear line, so the exact gap is checked just for an uncapped lift.
    if (lift < resting.position.y - keyboard_lift::TOP_MIN)
        EXPECT_NEAR(raised.position.y + raised.size.y, view - kb - keyboard_lift::GAP, 0.5f);

    field->release_focus();
    p.run.frames(2);
    EXPECT_FLOAT_EQ(layer->position().y, 0) << "back when the focus goes";

    // Closed while raised: the next window stands where windows stand.
    field->grab_focus();
    p.run.frames(2);
    p.screen().modals()._close_modal();
    p.run.frames(2);
    if (Control *next = p.screen().modals().overlay())
        EXPECT_FLOAT_EQ(next->position().y, 0);
}

// Signed out, a rename keeps the local rules the creation screen uses, so a Turkish name stays
// allowed; signed in, the online rule answers.
TEST(NamePicker, ASignedOutRenameKeepsTheLocalNameRules) {
    Windows p;
    p.sign_in();
    p.cloud().sign_out();
    p.run.frames(1);
    ASSERT_FALSE(p.cloud().signed_in());
    Dict answer;
    // The answer is read straight after the call with no frames between, so the local rules have
    // to answer before choose_name returns.
    name_choice::choose_name(p.run.game(), "Şahin_7", false, [&](const Dict &r) { answer = r; });
    EXPECT_TRUE(json::flag(answer, "ok")) << json::text(answer, "message");
    EXPECT_EQ(json::text(json::rec(p.run.game().state(), "player_profile"), "nickname"), "Şahin_7");

    p.sign_in();
    ASSERT_TRUE(p.cloud().signed_in());
    // The same record is reused and still holds the earlier ok, so this check also fails if no new
    // answer arrives.
    name_choice::choose_name(p.run.game(), "Çınar_7", false, [&](const Dict &r) { answer = r; });
    EXPECT_FALSE(json::flag(answer, "ok"));
}
