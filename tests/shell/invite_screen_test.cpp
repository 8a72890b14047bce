// The invite window in the running game on the emulated server: what it says while invites cannot
// be used, the player's own code and rewards, a friend's code entered and then shown as used, and
// the window inside the screen at every size players use.

#include "base/device.h"
#include "cloud/app_version.h"
#include "cloud/cloud_sync.h"
#include "cloud/invite_client.h"
#include "cloud/server_emulation.h"
#include "engine/text_field.h"
#include "game_run.h"
#include "screens/cloud/invite_ui.h"
#include "shell/main_screen.h"
#include "sized_run.h"

#include <gtest/gtest.h>

namespace {

using game_run::GameRun;
using game_run::Scratch;

// The running game with a character made and two frames passed. data is declared before run
// because run works in its folder, and so it is also removed after it.
struct Invites {
    Scratch data;
    GameRun run{data.str()};
    Invites() {
        game_run::create(run);
        run.frames(2);
    }
    MainScreen &screen() { return run.screen(); }
    CloudSync &cloud() { return *screen().cloud_sync(); }
    // The cast is dereferenced at once, so the backend must be the emulated one; the first test
    // asserts that before it calls this.
    Mock &mock() { return *dynamic_cast<Mock *>(cloud().backend()); }
    // Signs in again as `account`, so the session reads the server's switches anew.
    void sign_in_as(const std::string &account, bool invites_on = true) {
        EXPECT_TRUE(mock().store().put("config/app", Dict{{"invite", invites_on}}));
        // The account is changed while signed out, since the next sign-in is what takes it up. The
        // frames between let the sign-out and the sign-in finish before the switches are set.
        cloud().sign_out();
        run.frames(1);
        mock().account = account;
        cloud().sign_in();
        run.frames(3);
        // The desktop game holds no session with the server: its switches are set as one would.
        cloud().set_features(Dict{{"invite", invites_on}});
    }
    std::string text_of(std::string_view name) {
        auto *label = run.find<Label>(name);
        return label ? label->text() : std::string("<none>");
    }
};

} // namespace

TEST(InviteScreen, SaysWhyWhenInvitesCannotBeUsed) {
    Invites p;
    ASSERT_TRUE(dynamic_cast<Mock *>(p.cloud().backend())) << "the desktop game runs on the emulated server";
    // Signed in, but with the switch off: this gives the "closed" note. Signing out further down
    // gives the other one, so a missing connection is told before a closed feature.
    p.sign_in_as("uid-one", false);
    invite_ui::show(p.screen());
    p.run.frames(2);
    EXPECT_EQ(p.screen().overlay_title(), invite_ui::TITLE);
    EXPECT_EQ(p.text_of("InviteNote"), "Invites are closed right now.");
    EXPECT_FALSE(p.run.find("InviteCode"));

    p.cloud().sign_out();
    p.run.frames(1);
    // The window is opened anew, since its note is chosen for the session as it stands at that
    // moment.
    invite_ui::show(p.screen());
    p.run.frames(2);
    EXPECT_EQ(p.text_of("InviteNote"), "Connect to the internet first.");

    // The settings offer INVITE only while invites are on.
    ASSERT_TRUE(p.screen().open_window("settings"));
    p.run.frames(2);
    EXPECT_FALSE(p.run.find("SettingsInvite"));
}

// One run plays both sides: uid-one reads its code, then uid-two enters it. Both accounts live in
// the same emulated store, which is why the code is known after the switch.
TEST(InviteScreen, ShowsTheOwnCodeAndAFriendsCodeIsEnteredThenShownAsUsed) {
    Invites p;
    p.sign_in_as("uid-one");
    ASSERT_TRUE(invite_client::enabled(&p.cloud()));
    ASSERT_TRUE(p.screen().open_window("settings"));
    p.run.frames(2);
    ASSERT_TRUE(p.run.find("SettingsInvite"));
    p.run.find<Button>("SettingsInvite")->pressed.emit();
    p.run.frames(2);
    ASSERT_EQ(p.screen().overlay_title(), invite_ui::TITLE);
    const std::string code = p.text_of("InviteCode");
    ASSERT_EQ(code.size(), 7u) << code;
    EXPECT_TRUE(p.run.find("InviteTileYou") && p.run.find("InviteTileFriend"));
    EXPECT_EQ(dynamic_cast<Label *>(p.run.find("InviteTileYou")->find("TileCount"))->text(), "0/10");
    EXPECT_EQ(p.text_of("InviteWhen"), "When your friend reaches Stage 30");

    // COPY puts the share text on the clipboard; SHARE does the same without a share sheet.
    p.run.find<Button>("InviteCopy")->pressed.emit();
    Device *device = p.screen().services().device;
    ASSERT_TRUE(device);
    const std::string shared = invite_client::share_text(code, app_version::share_url());
    EXPECT_EQ(device->clipboard_text(), shared);
    EXPECT_EQ(p.screen().toast()->tooltip, invite_ui::COPIED);
    // Emptied so that the text found after SHARE must have been written by SHARE and is not left
    // over from COPY.
    device->set_clipboard_text("");
    p.run.find<Button>("InviteShare")->pressed.emit();
    EXPECT_EQ(device->clipboard_text(), shared) << "no share sheet on the desktop";

    // A friend on another account enters it.
    p.sign_in_as("uid-two");
    invite_ui::show(p.screen());
    p.run.frames(2);
    auto *field = p.run.find<TextField>("InviteCodeField");
    ASSERT_TRUE(field);
    EXPECT_EQ(field->max_length(), invite_ui::CODE_FIELD_MAX);
    EXPECT_FALSE(p.run.visible("InviteRedeemError")) << "a linked account may enter a code";
    // Spaces alone are trimmed to nothing, so no request goes out and no error appears.
    field->set_text("   ");
    p.run.find<Button>("InviteEnter")->pressed.emit();
    p.run.frames(1);
    EXPECT_FALSE(p.run.visible("InviteRedeemError")) << "nothing sent for spaces";
    // Seven characters, as long as a real code, so the refusal comes from looking the code up and
    // not from its length.
    field->set_text("NOPE123");
    p.run.find<Button>("InviteEnter")->pressed.emit();
    p.run.frames(1);
    EXPECT_TRUE(p.run.visible("InviteRedeemError"));
    EXPECT_EQ(p.text_of("InviteRedeemError"), "This code does not exist.");
    EXPECT_EQ(field->text(), "NOPE123") << "kept for correction";

    // The spaces around the code check that it is trimmed before it is sent, as pasted text often
    // carries some.
    field->set_text(" " + code + " ");
    p.run.find<Button>("InviteEnter")->pressed.emit();
    p.run.frames(2);
    EXPECT_EQ(p.screen().overlay_title(), invite_ui::TITLE) << "opened again";
    // The window was built again without the entry field, so the field pointer from above must not
    // be used from here on.
    EXPECT_FALSE(p.run.find("InviteCodeField"));
    const std::string used = p.text_of("InviteUsed");
    EXPECT_NE(used.find("Reward at Stage 30"), std::string::npos) << used;
}

TEST(InviteScreen, FitsTheScreenAtEverySizePlayersUse) {
    for (const Vec2i size : sized_run::PLAYER_SIZES) {
        SCOPED_TRACE(std::to_string(size.x) + " x " + std::to_string(size.y));
        sized_run::Phone phone(size);
        phone.make_character();
        // Phone brings its own game at the given size, so the sign-in steps of Invites are
        // repeated here: switch stored, out, in, then the features set by hand.
        CloudSync &cloud = *phone.screen().cloud_sync();
        auto *mock = dynamic_cast<Mock *>(cloud.backend());
        ASSERT_TRUE(mock);
        ASSERT_TRUE(mock->store().put("config/app", Dict{{"invite", true}}));
        cloud.sign_out();
        phone.frames(1);
        cloud.sign_in();
        phone.frames(3);
        cloud.set_features(Dict{{"invite", true}});
        invite_ui::show(phone.screen());
        phone.frames(3);
        const Vec2 view = phone.tree().platform().view_size();
        for (const char *part : {"InviteCode", "InviteCopy", "InviteShare", "InviteTileYou",
                                 "InviteTileFriend", "InviteCodeField", "InviteEnter"}) {
            auto *c = phone.find<Control>(part);
            ASSERT_TRUE(c) << part;
            const Rect2 r = c->global_rect();
            // Only the left and right edges are checked, with half a pixel allowed for rounding:
            // on a view 360 wide, a right edge at 360.5 still passes.
            EXPECT_GE(r.position.x, -0.5f) << part;
            EXPECT_LE(r.position.x + r.size.x, view.x + 0.5f) << part;
        }
    }
}
