// The mailbox window in the running game, headless on the shipped content and a manual clock: its
// rows and their buttons, "Claim all" only with two reward mails, the empty card, claims handed to
// the reward sheet, the letter window that OK and back both read away, and a shot probed at CLAIM.

#include "engine/containers.h"
#include "engine/widgets.h"
#include "game/game_state.h"
#include "game_run.h"
#include "save/patch_notes.h"
#include "screens/shop/mailbox_ui.h"
#include "screens/shop/patch_notes_ui.h"
#include "shell/main_screen.h"
#include "shop/mailbox.h"
#include "shop/offers.h"
#include "ui/reward_reveal.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using namespace game_run;

namespace {

// Runs the mailbox window on a real game screen and compares what it shows with the mails, wallets
// and reward sheet behind it. Mailroom starts a game on a manual clock, and its helpers put mails
// straight into the game state, from which open builds the window. A mail sent while the window is
// up therefore needs another open before its row is looked up. Rows and their buttons carry the
// mail's id in their names, so the ids returned by send and letter are the handles for finding and
// pressing them.
struct Mailroom {
    Scratch data;
    // Members are initialised in declaration order, and run takes the path of data and the address
    // of this clock, so both must stand before it. Destruction goes the other way and ends the run
    // first.
    ManualClock clock{1'700'000'000'000.0};
    GameRun run{data.str(), DRAVIK_PACK_DIR, nullptr, &clock};

    Mailroom() {
        create(run);
        // Only the mails a test sends.
        mailbox::settings(game()).gifts_enabled = false;
    }
    MainScreen &host() { return run.screen(); }
    GameState &game() { return run.game(); }
    int64_t now() { return mailbox::now(game()); }
    // hours is the time until the mail expires. With the default of 0 the row names its reward
    // where others count down the hours.
    int64_t send(const char *title, const char *type, int64_t amount, double hours = 0) {
        return mailbox::send_reward(game().state(), title, Dict{{"type", type}, {"amount", amount}}, hours,
                                    {}, double(now()));
    }
    int64_t letter(const char *text = "Thank you.") {
        return mailbox::send_letter(game().state(), mailbox::LETTER_TITLE, text, 24, {}, {}, double(now()));
    }
    // The frames let the new window be laid out before a test looks up, taps or measures its
    // nodes.
    void open() {
        mailbox_ui::show(host());
        run.frames(2);
    }
    // Gives a readable word when no window is open, so a failed comparison prints it and no null
    // box is touched.
    std::string window() { return host().modal_box() ? host().modal_box()->name() : "<none>"; }
    // Row labels share their names across rows, so under narrows the search to one row. A node
    // that is absent, or is neither a Label nor a Button, yields "<missing ...>", which fails the
    // comparison without a crash.
    std::string text(std::string_view name, Node *under = nullptr) {
        Node *n = under ? under->find(name) : run.find(name);
        if (auto *l = dynamic_cast<Label *>(n))
            return l->text();
        if (auto *b = dynamic_cast<Button *>(n))
            return b->text();
        return "<missing " + std::string(name) + ">";
    }
    // ASSERT_TRUE leaves only this helper when the button is absent: the failure is recorded and
    // the calling test goes on.
    void press(const std::string &name) {
        auto *b = run.find<Button>(name);
        ASSERT_TRUE(b) << name;
        b->press();
        b->release();
        run.frames(2);
    }
    // May be null before a reveal has been shown, so tests check the pointer before asking whether
    // it is showing.
    RewardRevealSheet *sheet() { return reward_reveal::sheet(host()); }
    int64_t wallet(const char *id) { return json::whole(json::rec(game().state(), "wallets"), id); }
};

// Joins a prefix and an id: "MailRow_" with 7 gives "MailRow_7".
std::string id_name(const char *pattern, int64_t id) {
    return std::string(pattern) + std::to_string(id);
}

} // namespace

TEST(MailboxWindow, RowsShowTheirButtonsAndClaimAllNeedsTwoRewardMails) {
    Mailroom m;
    const int64_t keys = m.send("Ember Keys", "ember_key", 3);
    const int64_t letter = m.letter();
    m.open();
    ASSERT_EQ(m.window(), "Mailbox");
    EXPECT_EQ(m.host().modal_title_text()->text(), "MAILBOX");
    EXPECT_TRUE(m.run.find("MailboxScene"));
    EXPECT_TRUE(m.run.find("MailboxWell"));
    Node *row = m.run.find(id_name("MailRow_", keys));
    ASSERT_TRUE(row);
    EXPECT_EQ(m.text("RowTitle", row), "Ember Keys");
    EXPECT_EQ(m.text("RowSubtitle", row), "Ember Keys") << "a kept mail names its reward";
    EXPECT_TRUE(row->find(id_name("MailClaim_", keys)));
    EXPECT_FALSE(row->find(id_name("MailNotes_", keys))) << "only an update gift links its notes";
    Node *letter_row = m.run.find(id_name("MailRow_", letter));
    ASSERT_TRUE(letter_row);
    EXPECT_TRUE(letter_row->find(id_name("MailRead_", letter)));
    EXPECT_TRUE(letter_row->find("MailLetterIcon"));
    EXPECT_EQ(m.text("RowSubtitle", letter_row), "Until expiry: 24 hour(s)");
    EXPECT_FALSE(m.run.find("MailboxClaimAll")) << "one reward mail and a letter";
    EXPECT_FALSE(m.run.find("MailboxEmpty"));

    const int64_t gift = m.send("Update gift", "diamond", 5000, 0.5);
    // back() is the mail just sent, as new mails go to the end of the list. The notes have to be
    // set before open, which decides then whether the row gets its link.
    json::list_mut(m.game().state().rec_mut(mailbox::KEY), "mails").back().as_object()["notes"] = "1.0.24";
    m.open();
    EXPECT_TRUE(m.run.find("MailboxClaimAll"));
    Node *gift_row = m.run.find(id_name("MailRow_", gift));
    ASSERT_TRUE(gift_row);
    // Half an hour is left, and the count is rounded up to a whole hour.
    EXPECT_EQ(m.text("RowSubtitle", gift_row), "Until expiry: 1 hour(s)") << "never 0";
    auto *notes = dynamic_cast<Control *>(gift_row->find(id_name("MailNotes_", gift)));
    ASSERT_TRUE(notes);
    EXPECT_EQ(notes->tooltip, "NOTES");
    // The newest mail comes first.
    auto *well = m.run.find("MailboxWell");
    // Gift, letter and keys make three rows. The stored list runs oldest to newest and the window
    // shows it in reverse.
    ASSERT_TRUE(well && well->child_count() == 3);
    EXPECT_EQ(well->child(0)->name(), id_name("MailRow_", gift));
}

TEST(MailboxWindow, AnUpdateGiftsNotesOpenTheirVersionWithoutMarkingItSeen) {
    Mailroom m;
    const int64_t gift = m.send("Update gift", "diamond", 5000, 0.5);
    // This reference points into the stored list and is used for both versions below, so no mail
    // may be added or removed while it is in use.
    Dict &mail = json::list_mut(m.game().state().rec_mut(mailbox::KEY), "mails").back().as_object();
    // A version without notes has nothing to open.
    mail["notes"] = "9.9.9";
    m.open();
    m.run.tap(id_name("MailNotes_", gift));
    m.run.frames(2);
    EXPECT_EQ(m.window(), "Mailbox");
    ASSERT_TRUE(m.host().toast());
    EXPECT_EQ(m.host().toast()->tooltip, GameState::NOT_AVAILABLE);

    mail["notes"] = patch_notes_ui::current_version(m.host());
    // The window is closed and built again so that its row is made from the changed notes.
    m.host()._close_modal();
    m.open();
    m.run.tap(id_name("MailNotes_", gift));
    m.run.frames(2);
    EXPECT_TRUE(m.run.visible(patch_notes_ui::WINDOW));
    // Opening the notes from a mail must leave no patch notes entry in the state.
    EXPECT_FALSE(m.game().state().contains(patch_notes::KEY)) << "read from the mailbox";
}

TEST(MailboxWindow, AnEmptyMailboxShowsOnlyItsCard) {
    Mailroom m;
    m.open();
    ASSERT_EQ(m.window(), "Mailbox");
    EXPECT_TRUE(m.run.find("MailboxEmpty"));
    EXPECT_EQ(m.text("MailboxEmptyText"), "No mail right now");
    EXPECT_EQ(m.text("MailboxEmptyNote"), "Gifts and rewards arrive here");
    EXPECT_FALSE(m.run.find("MailboxClaimAll"));
    // A footer node may exist as long as it holds nothing: the check fails only if one is found
    // with children in it.
    EXPECT_FALSE(m.run.find("WindowFixedFooter") && m.run.find("WindowFixedFooter")->child_count() > 0);
}

TEST(MailboxWindow, IconsFollowTheWalletAndFallBackToTheDiamond) {
    Mailroom m;
    EXPECT_EQ(mailbox_ui::_icon_path(m.host(), Dict{{"wallet", "diamond"}}), offers::DIAMOND_ICON);
    EXPECT_EQ(mailbox_ui::_icon_path(m.host(), Dict{{"wallet", "hollow_jade"}}),
              offers::icon_of("hollow_jade"));
    EXPECT_EQ(mailbox_ui::_icon_path(m.host(), Dict{{"wallet", "skill_ticket"}}),
              offers::icon_of("skill_ticket"));
    // A reward whose picture is not packaged shows the diamond.
    const std::string missing(offers::icon_of("ember_key"));
    // The fallback can be seen only while the picture is absent from the pack. Once it is
    // packaged, this check is passed over and does not fail.
    if (!m.host().services().pack->exists(missing))
        EXPECT_EQ(mailbox_ui::_icon_path(m.host(), Dict{{"wallet", "ember_key"}}), offers::DIAMOND_ICON);
}

TEST(MailboxWindow, ClaimsRebuildTheWindowAndRevealWhatWasPaid) {
    Mailroom m;
    const int64_t first = m.send("Gift", "diamond", 100);
    const int64_t second = m.send("Jade", "hollow_jade", 20);
    const int64_t third = m.send("Keys", "ember_key", 2);
    // Taken before any claim, so the test compares the gain and does not depend on what a new game
    // starts with.
    const int64_t diamonds = m.wallet("diamond");
    m.open();
    m.press(id_name("MailClaim_", first));
    EXPECT_EQ(m.wallet("diamond"), diamonds + 100);
    ASSERT_TRUE(m.sheet() && m.sheet()->showing());
    EXPECT_EQ(m.sheet()->spec().name, "mail_claim");
    EXPECT_EQ(m.sheet()->spec().outcome, "claimed");
    ASSERT_EQ(m.sheet()->spec().rewards.size(), 1u);
    EXPECT_EQ(json::text(m.sheet()->spec().rewards[0].as_object(), "type"), "diamond");
    EXPECT_EQ(json::num(m.sheet()->spec().rewards[0].as_object(), "amount"), 100.0);
    // Takes the first sheet down, so that a sheet showing after "Claim all" can only belong to the
    // second claim.
    m.sheet()->skip();
    m.sheet()->_confirm();
    m.run.frames(2);
    EXPECT_EQ(m.window(), "Mailbox") << "rebuilt under the sheet";
    EXPECT_FALSE(m.run.find(id_name("MailRow_", first)));

    // Two reward mails are left after the first claim, just enough for this button to be there.
    m.press("MailboxClaimAll");
    ASSERT_TRUE(m.sheet() && m.sheet()->showing());
    EXPECT_EQ(m.sheet()->spec().name, "mail_claim_all");
    const List &rows = m.sheet()->spec().rewards;
    ASSERT_EQ(rows.size(), 2u) << "one row per mail";
    // The keys were sent last, so they lead the sheet in the same order as the rows of the window.
    EXPECT_EQ(json::text(rows[0].as_object(), "type"), "ember_key") << "newest first";
    EXPECT_EQ(json::text(rows[1].as_object(), "type"), "hollow_jade");
    EXPECT_EQ(json::text(rows[1].as_object(), "icon"), offers::icon_of("hollow_jade"));
    EXPECT_FALSE(m.run.find(id_name("MailRow_", second)));
    EXPECT_FALSE(m.run.find(id_name("MailRow_", third)));
    EXPECT_TRUE(m.run.find("MailboxEmpty"));
}

TEST(MailboxWindow, ARowThatRanOutWhileShownRefusesAndGoes) {
    Mailroom m;
    const int64_t soon = m.send("Soon", "diamond", 5, 1);
    m.open();
    // Two hours pass on a mail that lasts one. The window was built before that, so its row and
    // claim button are still there to be pressed.
    m.clock.advance_seconds(2 * 3600);
    m.press(id_name("MailClaim_", soon));
    // No reveal means nothing was claimed. The press still rebuilds the window, which drops the
    // expired row.
    EXPECT_FALSE(m.sheet() && m.sheet()->showing());
    EXPECT_EQ(m.window(), "Mailbox");
    EXPECT_FALSE(m.run.find(id_name("MailRow_", soon)));
    EXPECT_TRUE(m.run.find("MailboxEmpty"));
}

TEST(MailboxWindow, LeavingTheLetterByOkOrByBackReadsIt) {
    for (const bool by_back : {false, true}) {
        SCOPED_TRACE(by_back ? "back" : "OK");
        Mailroom m;
        const int64_t letter = m.letter("Line one.\nLine two.");
        m.open();
        m.press(id_name("MailRead_", letter));
        ASSERT_EQ(m.window(), "MailLetter");
        EXPECT_EQ(m.host().modal_title_text()->text(), "FROM THE DEVELOPER");
        EXPECT_EQ(m.text("MailLetterText"), "Line one.\nLine two.");
        if (by_back)
            m.run.back();
        else
            m.press("MailLetterOk");
        // The window that follows the letter is built on leaving it; this frame lets it settle for
        // both ways out.
        m.run.frames(1);
        EXPECT_EQ(m.window(), "Mailbox");
        // Reading also removes the letter: nothing is unread, and the mailbox shows its empty
        // card.
        EXPECT_EQ(mailbox::unread(m.game().state(), m.now()), 0);
        EXPECT_TRUE(m.run.find("MailboxEmpty"));
    }
    Mailroom m;
    // This Mailroom has sent nothing, so no mail has the id 42.
    mailbox_ui::letter(m.host(), 42);
    m.run.frames(1);
    EXPECT_EQ(m.window(), "Mailbox") << "a letter that is gone opens the mailbox";
}

TEST(MailboxWindow, AShotWithTwoRewardMailsAndALetterShowsTheClaimButton) {
    Mailroom m;
    const int64_t first = m.send("Daily gift", "diamond", 2000, 48);
    // The second reward mail is what brings up "Claim all"; the letter does not count towards it.
    m.send("Ember Keys", "ember_key", 3);
    m.letter();
    m.open();
    m.run.frames(3);
    const Image shot = m.run.shot("mailbox_window");
    auto *claim = m.run.find(id_name("MailClaim_", first));
    ASSERT_TRUE(claim);
    ASSERT_TRUE(m.run.find("MailboxClaimAll"));
    const Rect2 r = claim->global_rect();
    // Rects are in the host's units and the shot is in pixels. If the shot were twice as wide as
    // the host, scale.x would be 2 and a point at x = 10 would be read from column 20.
    const Vec2 scale{float(shot.width()) / m.host().size().x, float(shot.height()) / m.host().size().y};
    // The ember plate of a primary button, away from its caption.
    const Color c = shot.get_pixel(int(std::lround((r.position.x + 10) * scale.x)),
                                   int(std::lround((r.position.y + r.size.y * 0.5f) * scale.y)));
    // Tests for a warm colour, red above blue by more than 0.1, and not for one exact value, so
    // shading on the plate does not matter.
    EXPECT_GT(c.r, c.b + 0.1f) << "an ember button at " << r.position.x << "," << r.position.y;
    EXPECT_GT(c.a, 0.9f);
}
