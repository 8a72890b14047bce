// The rewards hub and the HUD's reward buttons in the running game, headless on the shipped content
// and a manual clock: the hub's rows and their order on fixture states, "Nothing to claim." when
// nothing waits, the 7-day path's row moving to the watch section after the day's claim, an ad-free
// owner's instant claims, claim-all mail with and without a failed save; the "Prizes" dot, the play
// chest's caption and claim, the offline button's half second, the mail poller's refresh and dots;
// and the ways a new player reaches the check-in, the 7-day path, a play chest and AD ITEMS.

#include "base/files.h"
#include "base/log.h"
#include "debug/rewards_hub_scene.h"
#include "engine/containers.h"
#include "engine/widgets.h"
#include "game/game_state.h"
#include "game/server_time.h"
#include "game_run.h"
#include "quests/attendance.h"
#include "quests/quest_board.h"
#include "relics/runes.h"
#include "rewards/new_path.h"
#include "rewards/playtime_gifts.h"
#include "save/game_saver.h"
#include "screens/relics/runes_ui_text.h"
#include "screens/rewards/ad_items_button.h"
#include "screens/rewards/mail_button.h"
#include "screens/rewards/offline_reward_button.h"
#include "screens/rewards/play_chest_button.h"
#include "screens/rewards/rewards_hub.h"
#include "screens/rewards/rewards_hub_button.h"
#include "shell/main_screen.h"
#include "shop/ad_items.h"
#include "shop/ad_summons.h"
#include "shop/mailbox.h"
#include "shop/shop_goods.h"
#include "support/offer_state.h"
#include "ui/hud_gate.h"
#include "ui/reward_reveal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace game_run;

namespace {

// These tests drive a whole headless game through one fixture, which owns the files, the clock and
// the run. A typical test first empties the sources of rewards, then writes the records it needs
// straight into the saved state, and reads back either the hub's row lists or the widgets on
// screen. The HUD buttons poll the state instead of being told of changes, so a test must play
// enough frames after a write before it looks at a dot, caption or visibility. Frame counts are
// reckoned at 60 to the second, with a few to spare: 65 or 70 stand for one second.
constexpr double DAY_MS = 86'400'000.0;

// The order of the members matters: the run holds pointers to the faulty file system and the
// clock, and the faulty one wraps the real one. Members are built from top to bottom and destroyed
// in reverse, so the run starts last and goes first, while what it points at still lives.
struct Hub {
    Scratch data;
    RealFileSystem disk{data.str()};
    FaultyFileSystem faulty{disk};
    // Half a day past a whole multiple of 24 hours, so the seconds a test plays come nowhere near
    // that boundary and day-stamped records stay current.
    ManualClock clock{19'700.5 * DAY_MS};
    GameRun run{data.str(), DRAVIK_PACK_DIR, &faulty, &clock};

    Hub() { create(run); }
    MainScreen &host() { return run.screen(); }
    GameState &game() { return run.game(); }
    SavedState &state() { return game().state(); }
    // Gives a placeholder instead of reading a null box, so a test that expected a window fails
    // with readable text and doesn't crash.
    std::string window() { return host().modal_box() ? host().modal_box()->name() : "<none>"; }
    int64_t today() { return server_time::day(game()); }
    // A failed ASSERT leaves this helper but not the test that called it, so the caller's next
    // lines still run after a missing button. The two frames after the release let the result of
    // the press reach the screen before the caller checks it.
    void press(std::string_view name) {
        auto *b = run.find<Button>(name);
        ASSERT_TRUE(b) << name;
        b->press();
        b->release();
        run.frames(2);
    }
    RewardRevealSheet *sheet() { return reward_reveal::sheet(host()); }
    // A sheet that exists but no longer shows counts as absent, so one left over from an earlier
    // claim can't satisfy a check.
    bool sheet_named(std::string_view name) {
        RewardRevealSheet *s = sheet();
        return s && s->showing() && s->spec().name == name;
    }
    int64_t wallet(const char *id) { return json::whole(json::rec(state(), "wallets"), id); }

    // Takes or spends everything the hub could show, so that nothing waits.
    void nothing_waits() {
        // Refreshing comes first so that mail already due, such as the daily gift, arrives now and
        // is taken by the claim. In the other order it would be left waiting.
        mailbox::refresh(game());
        mailbox::claim_all(game());
        state()["share_reward"] = Dict{{"version", 1}, {"claimed", true}};
        state()["discord_reward"] = Dict{{"version", 1}, {"claimed", true}};
        if (attendance::can_claim(game()))
            attendance::claim(game());
        // Marks the last day as claimed instead of claiming one day, because a single claim would
        // merely move the path's row to the watch section.
        if (state().contains(new_path::KEY))
            json::rec_mut(state(), new_path::KEY)["claimed"] = new_path::LAST_DAY;
        state()["offline_pending"] = Dict{};
        Dict until;
        // Each blessing gets an end time 3600 seconds ahead, far longer than a test plays, so none
        // runs out and brings its row back.
        for (const ad_items::Item &item : ad_items::ITEMS)
            until[item.id] = server_time::unix_now(game()) + 3600;
        state()[ad_items::KEY] =
            Dict{{"version", 1}, {"day", today()}, {"used", Dict{}}, {"until", until}, {"watched", 0}};
        // Setting each good's uses to its own daily allowance leaves none for today, whatever the
        // allowances in the table are.
        Dict used;
        for (const shop_goods::Good &good : shop_goods::GOODS)
            used[good.id] = shop_goods::daily(good.id);
        state()[shop_goods::KEY] = Dict{{"version", 1}, {"day", shop_goods::today(game())}, {"used", used}};
        // Zero seconds played keeps the first chest ten minutes away. The day comes from the
        // module that owns the record, as it does for the shop goods above, so the stamp matches
        // what that module reads.
        state()[playtime_gifts::KEY] = Dict{
            {"version", 1}, {"day", playtime_gifts::today(game())}, {"seconds", 0.0}, {"claimed", List{}}};
        test_support::own_offer(game(), "starter_free");
        // Today's free summons drawn.
        state()["ad_summons"] = Dict{{"version", 1},  {"day", today()},
                                     {"skill", 3},    {"gear", Dict{{"weapon", 3}, {"accessory", 3}}},
                                     {"fam", Dict{}}, {"next", Dict{}}};
    }
    // A reward mail of `diamonds` waiting.
    void mail(int64_t diamonds) {
        mailbox::send_reward(state(), "Gift", Dict{{"type", "diamond"}, {"amount", diamonds}});
    }
};

// Keeps the order of the rows, which the order test relies on.
std::vector<std::string> ids(const std::vector<rewards_hub::Row> &rows) {
    std::vector<std::string> out;
    for (const rewards_hub::Row &row : rows)
        out.push_back(row.id);
    return out;
}

bool has(const std::vector<std::string> &list, std::string_view id) {
    return std::find(list.begin(), list.end(), id) != list.end();
}

// Puts a space after each id, so {"mail", "share"} gives "mail share " and an empty list gives "".
// Comparing with "" therefore checks for no rows and prints the stray ids when it fails.
std::string joined(const std::vector<std::string> &list) {
    std::string out;
    for (const std::string &s : list)
        out += s + " ";
    return out;
}

} // namespace

TEST(RewardsHub, ClaimRowsKeepTheirOrderAndMilestonesShowOnce) {
    Hub h;
    h.nothing_waits();
    h.mail(300);
    h.state()["offline_pending"] = Dict{{"gold", 100.0}, {"seconds", 600.0}};
    h.state()["share_reward"] = Dict{{"version", 1}, {"claimed", false}};
    // An absent record must count as unclaimed just like one whose flag is false, so the two
    // social rewards are set up in the two different ways.
    h.state().erase("discord_reward");
    // Ten adverts open all three milestone chests.
    Dict adverts{{"version", 1}, {"day", h.today()}, {"ads", 10}, {"claimed", List{}}, {"x2", 0}};
    h.state()["ad_bonus"] = adverts;
    // 31 minutes is past the 10-minute and 30-minute chests, so the play chest row has something
    // to claim.
    h.state()[playtime_gifts::KEY] = Dict{{"version", 1},
                                          {"day", playtime_gifts::today(h.game())},
                                          {"seconds", 31.0 * 60},
                                          {"claimed", List{}}};
    const std::vector<std::string> got = ids(rewards_hub::claim_rows(h.game()));
    // The full sequence of ids the hub may show. Some of them need not appear in this state, so
    // the list is used for ranking and not compared whole.
    const std::vector<std::string> order = {"mail",     "quests",   "diary",      "attendance", "offline",
                                            "ad_bonus", "new_path", "play_chest", "share",      "discord"};
    for (const char *id : {"mail", "offline", "ad_bonus", "play_chest", "share", "discord"})
        EXPECT_TRUE(has(got, id)) << id << " in " << joined(got);
    EXPECT_EQ(std::count(got.begin(), got.end(), "ad_bonus"), 1) << joined(got);
    // Holds the rank of the previous row. With mail, offline and ad_bonus the ranks are 0, 4 and
    // 5, which never fall. Equal ranks pass this check too, which is why repeats of ad_bonus are
    // counted separately above.
    size_t last = 0;
    for (const std::string &id : got) {
        const auto at = std::find(order.begin(), order.end(), id);
        ASSERT_NE(at, order.end()) << id;
        EXPECT_GE(size_t(at - order.begin()), last) << joined(got);
        last = size_t(at - order.begin());
    }
    // The fixture emptied the mailbox before one mail was sent, so the count is exactly one, and
    // mail comes first in the order.
    EXPECT_EQ(rewards_hub::claim_rows(h.game()).front().sub, "1 waiting");
}

TEST(RewardsHub, NothingWaitingShowsOnlyTheNote) {
    Hub h;
    h.nothing_waits();
    EXPECT_EQ(joined(ids(rewards_hub::claim_rows(h.game()))), "");
    EXPECT_EQ(joined(ids(rewards_hub::watch_rows(h.game()))), "");
    EXPECT_FALSE(rewards_hub::any(h.game()));
    rewards_hub::show(h.host());
    h.run.frames(2);
    EXPECT_EQ(h.window(), rewards_hub::WINDOW_NAME);
    ASSERT_TRUE(h.run.find<Label>("HubEmpty"));
    EXPECT_TRUE(h.run.visible("HubEmpty"));
    EXPECT_EQ(h.run.find<Label>("HubEmpty")->text(), rewards_hub::EMPTY);
    // With no rows in either section, neither heading may be drawn.
    EXPECT_FALSE(h.run.find("SectionTitle"));
}

TEST(RewardsHub, TheSevenDayPathMovesToTheWatchSectionAfterItsClaim) {
    Hub h;
    ASSERT_TRUE(new_path::can_claim(h.state(), new_path::today(h.game())));
    // Both passes share one game, and the unclaimed pass must come first because the second one
    // makes the claim and nothing undoes it.
    for (const bool claimed : {false, true}) {
        SCOPED_TRACE(claimed ? "after the claim" : "before");
        if (claimed)
            ASSERT_TRUE(json::flag(new_path::claim(h.game()), "ok"));
        const std::vector<std::string> claim = ids(rewards_hub::claim_rows(h.game()));
        const std::vector<std::string> watch = ids(rewards_hub::watch_rows(h.game()));
        EXPECT_EQ(has(claim, "new_path"), !claimed);
        EXPECT_EQ(has(watch, "new_path_wait"), claimed);
        EXPECT_FALSE(has(claim, "new_path") && has(watch, "new_path_wait"));
    }
    // Kept in a local so that both iterators belong to the same vector and stay valid; two calls
    // would return two separate vectors.
    const auto watch = rewards_hub::watch_rows(h.game());
    const auto wait =
        std::find_if(watch.begin(), watch.end(), [](const auto &r) { return r.id == "new_path_wait"; });
    ASSERT_NE(wait, watch.end());
    // The path starts untouched, so the claim in the loop took day 1 and the waiting row names the
    // next one.
    EXPECT_EQ(wait->sub, "Day 2");
}

TEST(RewardsHub, WatchRowsClaimAtOnceForAnAdFreeOwner) {
    for (const bool ad_free : {false, true}) {
        SCOPED_TRACE(ad_free ? "ad-free" : "adverts");
        // A new game for each pass, because pressing the gold blessing starts it and its row would
        // be missing the second time.
        Hub h;
        if (ad_free)
            test_support::own_offer(h.game(), "remove_ads");
        const auto rows = rewards_hub::watch_rows(h.game());
        ASSERT_FALSE(rows.empty());
        // The check is limited to blessings and goods; watch rows of other kinds are left out of
        // this rule.
        for (const rewards_hub::Row &row : rows)
            if (row.id.starts_with("blessing_") || row.id.starts_with("goods_"))
                EXPECT_EQ(row.text, ad_free ? "Claim" : "Watch ad") << row.id;
        rewards_hub::show(h.host());
        h.run.frames(2);
        h.press("HubAct_blessing_gold");
        // On the desktop the simulated advert pays at once as well.
        EXPECT_TRUE(ad_items::active(h.state(), "gold", server_time::unix_now(h.game())));
        EXPECT_EQ(h.window(), rewards_hub::WINDOW_NAME) << "the hub opens again";
        // A running blessing offers nothing, so its row goes, while the xp blessing that was not
        // started keeps its own.
        EXPECT_FALSE(h.run.find("Hub_blessing_gold"));
        EXPECT_TRUE(h.run.find("Hub_blessing_xp"));
    }
}

TEST(RewardsHub, ClaimAllMailShowsItsSheetOnlyWhenTheClaimSaved) {
    for (const bool fails : {false, true}) {
        SCOPED_TRACE(fails ? "the save fails" : "saved");
        Hub h;
        h.nothing_waits();
        h.mail(300);
        h.mail(200);
        // Puts both mails into the save before the fault is armed, so the failing pass tests the
        // claim's own save and not the setup.
        h.game().save_game();
        const int64_t before = h.wallet("diamond");
        rewards_hub::show(h.host());
        h.run.frames(2);
        ASSERT_TRUE(h.run.find("Hub_mail"));
        // Saving writes to a temporary name first, so failing that write stops the save. Arming it
        // after the hub has opened leaves the claim as the step under test.
        if (fails)
            h.faulty.fail_on(FaultyFileSystem::Op::Write, std::string(GameState::SAVE_FILE_NAME) + ".tmp");
        h.press("HubAct_mail");
        EXPECT_EQ(h.sheet_named("hub_mail_claim_all"), !fails);
        // A claim that can't be saved must be undone in memory as well: the wallet keeps its old
        // amount and both mails stay claimable. When it saves, 300 + 200 adds 500.
        EXPECT_EQ(h.wallet("diamond"), fails ? before : before + 500);
        EXPECT_EQ(mailbox::claimable(h.state(), mailbox::now(h.game())), fails ? 2 : 0);
        if (fails) {
            EXPECT_EQ(h.window(), rewards_hub::WINDOW_NAME);
            EXPECT_TRUE(h.run.find("Hub_mail")) << "the hub opens again with the mail still there";
        }
    }
}

TEST(RewardsHubButton, ItsDotFollowsTheHubWithinASecond) {
    Hub h;
    h.run.frames(70);
    auto *button = h.run.find<RewardsHubButton>(RewardsHubButton::NODE_NAME);
    ASSERT_TRUE(button);
    // A new player already has rewards waiting, which makes the lit dot meaningful before the
    // state is emptied.
    ASSERT_TRUE(rewards_hub::any(h.game()));
    EXPECT_TRUE(button->dot_shown());
    h.nothing_waits();
    ASSERT_FALSE(rewards_hub::any(h.game()))
        << joined(ids(rewards_hub::claim_rows(h.game()))) << joined(ids(rewards_hub::watch_rows(h.game())));
    // One second of polling plus five frames; checking sooner could still see the old dot.
    h.run.frames(65);
    EXPECT_FALSE(button->dot_shown())
        << joined(ids(rewards_hub::claim_rows(h.game()))) << joined(ids(rewards_hub::watch_rows(h.game())));
    h.mail(50);
    h.run.frames(65);
    EXPECT_TRUE(button->dot_shown());
}

TEST(PlayChestButton, TheCaptionCountsDownToTheNextChest) {
    // Chests open at 10, 30, 60 and 120 minutes. At 599 seconds the first is 600 - 599 = 1 second
    // off. At 1900 with the first claimed, the 30-minute chest has been ready since 1800. At 1
    // second with three claimed, 7200 - 1 = 7199 seconds reads 119:59. With all four claimed the
    // caption is empty.
    const struct {
        double seconds;
        std::vector<int64_t> claimed;
        const char *caption;
    } rows[] = {
        {0, {}, "10:00"},      {599, {}, "0:01"},           {600, {}, "Claim"},
        {1900, {10}, "Claim"}, {1, {10, 30, 60}, "119:59"}, {7200, {10, 30, 60, 120}, ""},
    };
    // The caption is worked out from the state and day passed in, without a running game. This
    // value must equal the record's day and needs no tie to the clock.
    const int64_t today = 19'700;
    for (const auto &r : rows) {
        List early, late;
        // The 120-minute chest is recorded in a list of its own, so a claim put in the wrong list
        // would not be seen as made.
        for (const int64_t m : r.claimed)
            (m == 120 ? late : early).emplace_back(m);
        const Dict state{{playtime_gifts::KEY, Dict{{"version", 1},
                                                    {"day", today},
                                                    {"seconds", r.seconds},
                                                    {"claimed", early},
                                                    {"claimed_late", late}}}};
        EXPECT_EQ(play_chest_button::caption(state, today), r.caption) << r.seconds;
    }
}

TEST(PlayChestButton, ATapOpensTheSmallestReadyChest) {
    Hub h;
    h.state()[playtime_gifts::KEY] = Dict{{"version", 1},
                                          {"day", playtime_gifts::today(h.game())},
                                          {"seconds", 31.0 * 60},
                                          {"claimed", List{}}};
    h.run.frames(70);
    auto *button = h.run.find<PlayChestButton>(PlayChestButton::NODE_NAME);
    ASSERT_TRUE(button);
    EXPECT_TRUE(button->is_ready());
    EXPECT_TRUE(button->dot_shown());
    EXPECT_EQ(h.run.find<Label>("PlayChestTime")->text(), "Claim");
    // Calls the claim handler directly, without going through press and release. With 31 minutes
    // played two chests are ready, and one tap must take the 10-minute one and leave the other.
    button->_claim();
    h.run.frames(2);
    EXPECT_TRUE(h.sheet_named("play_chest"));
    EXPECT_TRUE(playtime_gifts::is_claimed(h.state(), 10));
    EXPECT_FALSE(playtime_gifts::is_claimed(h.state(), 30));
    EXPECT_EQ(h.run.find<Label>("PlayChestTime")->text(), "Claim") << "the 30-minute chest still waits";
}

TEST(OfflineRewardButton, ItGoesWithinHalfASecondOfTheClaim) {
    Hub h;
    h.state()["offline_pending"] = Dict{};
    h.run.frames(40);
    auto *button = h.run.find<OfflineRewardButton>(OfflineRewardButton::NODE_NAME);
    ASSERT_TRUE(button);
    EXPECT_FALSE(button->wanted());
    h.state()["offline_pending"] = Dict{{"gold", 100.0}, {"seconds", 600.0}};
    // Half a second is 30 frames, and one more makes sure the button has looked at the state
    // again.
    h.run.frames(31);
    EXPECT_TRUE(button->wanted());
    h.state()["offline_pending"] = Dict{};
    h.run.frames(31);
    EXPECT_FALSE(button->wanted());
    EXPECT_FALSE(button->is_visible());
}

TEST(MailPoller, ItRefreshesFromItsFirstWholeSecondAndSavesOnlyAChange) {
    Hub h;
    h.run.frames(5);
    h.nothing_waits();
    h.game().save_game();
    h.run.frames(2);
    // A fresh poller; the mailbox without its record owes today's daily gift again.
    if (Node *old = h.host().find_child(MailButton::NODE_NAME))
        old->queue_free();
    h.run.frames(1);
    h.state().erase(mailbox::KEY);
    MailButton *poller = mail_button::setup(h.host());
    ASSERT_TRUE(poller);
    // This dot hangs under the top menu's mail entry, apart from the poller's own, and both must
    // light.
    auto *menu_dot = dynamic_cast<Control *>(h.run.find("TopMenuMail")->find("MailDot", false));
    ASSERT_TRUE(menu_dot);
    h.run.frames(1);
    EXPECT_FALSE(h.state().contains(mailbox::KEY)) << "no refresh on the first frame";
    // Read before the gift arrives, so a later rise proves that the refresh was saved.
    const int64_t saved = h.game().saver().generation();
    h.run.frames(62);
    EXPECT_GT(mailbox::unread(h.state(), mailbox::now(h.game())), 0) << "the daily gift came";
    EXPECT_TRUE(menu_dot->is_visible());
    EXPECT_TRUE(poller->dot()->is_visible());
    // The poller's node stays hidden even with mail waiting; its dot carries its own visible flag.
    EXPECT_FALSE(poller->is_visible());
    // Lets the save that followed the gift be counted before its generation becomes the baseline
    // for the quiet stretch.
    h.run.frames(2);
    const int64_t after_gift = h.game().saver().generation();
    EXPECT_GT(after_gift, saved);
    // More than two further seconds, so the poller has had several chances to refresh with nothing
    // new to find.
    h.run.frames(130);
    EXPECT_EQ(h.game().saver().generation(), after_gift) << "nothing changed, nothing saved";
}

TEST(RewardsHub, ANewPlayerReachesTheDailyRewardsFromTheBattlePage) {
    Hub h;
    h.run.frames(70);
    // Clears whatever window the start of the game may have opened, since the battle page must be
    // free for the presses below.
    h.host()._close_modal();
    h.run.frames(2);
    ASSERT_EQ(h.host().page_index(), HostRoutes::ROUTE_BATTLE);
    // Reads the title the player sees, whereas the fixture's helper gives the window's internal
    // name.
    auto title = [&] {
        Label *t = h.host().modal_title_text();
        return h.host().modal_box() && t ? t->text() : std::string("<none>");
    };
    // The Prizes button lives in the HUD's drawer.
    if (!h.run.visible(RewardsHubButton::NODE_NAME))
        h.press(hud_gate::FOLD_BUTTON);
    // Gives the drawer time to open before the button is checked for visibility.
    h.run.frames(40);
    ASSERT_TRUE(h.run.visible(RewardsHubButton::NODE_NAME));
    const struct {
        const char *row;
        const char *window;
    } rows[] = {{"HubAct_attendance", "ATTENDANCE CHECK"}, {"HubAct_new_path", "7-DAY PATH"}};
    for (const auto &r : rows) {
        SCOPED_TRACE(r.row);
        h.press(RewardsHubButton::NODE_NAME);
        ASSERT_EQ(h.window(), rewards_hub::WINDOW_NAME);
        h.press(r.row);
        EXPECT_EQ(title(), r.window);
        h.host()._close_modal();
        h.run.frames(40);
    }
    ASSERT_TRUE(h.run.visible(AdItemsButton::NODE_NAME));
    h.press(AdItemsButton::NODE_NAME);
    EXPECT_EQ(title(), "AD ITEMS");
    h.host()._close_modal();
    // Ten minutes of play open the first chest.
    h.state()[playtime_gifts::KEY] = Dict{{"version", 1},
                                          {"day", playtime_gifts::today(h.game())},
                                          {"seconds", 10.0 * 60},
                                          {"claimed", List{}}};
    h.run.frames(70);
    ASSERT_TRUE(h.run.visible(PlayChestButton::NODE_NAME));
    h.press(PlayChestButton::NODE_NAME);
    EXPECT_TRUE(h.sheet_named("play_chest"));
}

TEST(RewardsHub, TheSceneShowsAReadyRowAndThePrizesDotInTheShots) {
    Hub h;
    h.run.frames(70);
    h.host()._close_modal();
    ASSERT_NE(rewards_hub_scene::build(h.host()), nullptr);
    h.run.frames(rewards_hub_scene::SETTLE_FRAMES + 4);
    auto *card = h.run.find<Control>("Hub_mail");
    auto *act = h.run.find<Control>("HubAct_mail");
    ASSERT_TRUE(card && act);
    const Image shot = h.run.shot("rewards_hub_scene");
    ASSERT_FALSE(shot.empty());
    // Image pixels for each unit of layout. If the shot is twice as wide as the screen's layout,
    // the scale is 2 and the point (10, 20) reads pixel (20, 40).
    const float scale = float(shot.width()) / h.host().size().x;
    auto pixel = [&](const Image &image, Vec2 at) {
        return image.get_pixel(int(at.x * scale), int(at.y * scale));
    };
    // The ready card wears the gold edge; its claim button is drawn over it in colours of its own.
    const Rect2 c = card->global_rect();
    // Samples the middle of the top side, one unit inside the card, to land on the thin border and
    // not on the card's face.
    const Color edge = pixel(shot, {c.position.x + c.size.x * 0.5f, c.position.y + 1});
    EXPECT_GT(edge.r, edge.b + 0.2f) << "a gold edge";
    const Rect2 a = act->global_rect();
    // The rectangle's position and size both need scaling, because the shot is measured in pixels
    // and the button in layout units.
    EXPECT_GT(shot_colours(shot, Rect2(a.position * scale, a.size * scale)), 4u);
    // Over the field, the Prizes button lights its dot while the hub has rows.
    h.host()._close_modal();
    if (!h.run.visible(RewardsHubButton::NODE_NAME))
        h.press(hud_gate::FOLD_BUTTON);
    h.run.frames(70);
    auto *button = h.run.find<RewardsHubButton>(RewardsHubButton::NODE_NAME);
    ASSERT_TRUE(button && button->is_visible() && button->dot_shown());
    const Image field = h.run.shot("rewards_hub_dot");
    ASSERT_FALSE(field.empty());
    const Rect2 d = button->dot()->global_rect();
    // The centre of the dot, away from its edge where the colour could blend with what lies
    // behind. The margins of 0.3 allow for shades of red.
    const Color red = pixel(field, d.position + d.size * 0.5f);
    EXPECT_GT(red.r, red.g + 0.3f) << "the dot is red";
    EXPECT_GT(red.r, red.b + 0.3f) << "the dot is red";
}

TEST(MailPoller, AFailedSaveIsTriedAgainAMinuteLaterAndLogsOnceAMinute) {
    Hub h;
    h.run.frames(5);
    h.nothing_waits();
    h.game().save_game();
    // Lets the poller pass a quiet second before logs are collected and the fault is armed, so the
    // failures counted below come from the refresh provoked next.
    h.run.frames(70);
    log_line::TestSink logs;
    h.faulty.fail_on(FaultyFileSystem::Op::Write, std::string(GameState::SAVE_FILE_NAME) + ".tmp");
    // Without its record the mailbox owes today's daily gift: the next refresh changes it.
    h.state().erase(mailbox::KEY);
    h.run.frames(65);
    // The refresh changed the state in memory although its save failed, so the gift is there and
    // what remains to be retried is the save.
    ASSERT_TRUE(h.state().contains(mailbox::KEY));
    auto failures = [&] {
        size_t n = 0;
        // Adds the comparison's result as 0 or 1, so the sum is the number of matching lines.
        for (const std::string &line : logs.lines())
            n += line.find("mailbox's refresh was not saved") != std::string::npos;
        return n;
    };
    EXPECT_EQ(failures(), 1u);
    h.run.frames(60 * 30);
    EXPECT_EQ(failures(), 1u) << "one line within the minute";
    // By here 65 + 1800 + 2100 = 3965 frames have passed since the record was erased, about 66
    // seconds. The first failure fell within the first 65 frames, so a retry 60 seconds later is
    // due by frame 3665. The check before this one stood at about 31 seconds.
    h.run.frames(60 * 35);
    EXPECT_EQ(failures(), 2u) << "tried again once the minute passed";
}

TEST(RewardsHub, ClaimAllQuestsPaysEveryTabAndTakesTheRowAway) {
    Hub h;
    h.nothing_waits();
    // A ready quest on the daily, endless and weekly tabs and a deed on the hero's level.
    quest_board::bump(h.game(), "combines", 10);
    quest_board::bump(h.game(), "stage_clears", 5);
    h.state()["level"] = 20;
    ASSERT_TRUE(quest_board::any_ready(h.game()));
    // Taken before the press, so the quest record can be compared afterwards. A vanished row alone
    // would not show that claims were written.
    const Dict before = h.state().view();
    rewards_hub::show(h.host());
    h.run.frames(2);
    ASSERT_TRUE(h.run.find("Hub_quests"));
    h.press("HubAct_quests");
    EXPECT_FALSE(quest_board::any_ready(h.game()));
    EXPECT_NE(json::rec(h.state(), quest_board::KEY), json::rec(before, quest_board::KEY)) << "claims made";
    EXPECT_EQ(h.window(), rewards_hub::WINDOW_NAME);
    EXPECT_FALSE(h.run.find("Hub_quests"));
}

TEST(AdItemsButton, ItsDotGoesOutWhileEveryBlessingRunsAndLightsWhenOneStops) {
    Hub h;
    h.run.frames(70);
    auto *button = h.run.find<AdItemsButton>(AdItemsButton::NODE_NAME);
    ASSERT_TRUE(button);
    EXPECT_TRUE(button->dot_shown()) << "no blessing runs yet";
    Dict until;
    for (const ad_items::Item &item : ad_items::ITEMS)
        until[item.id] = server_time::unix_now(h.game()) + 3600;
    h.state()[ad_items::KEY] =
        Dict{{"version", 1}, {"day", h.today()}, {"used", Dict{}}, {"until", until}, {"watched", 0}};
    h.run.frames(65);
    EXPECT_FALSE(ad_items_button::_available(h.game()));
    EXPECT_FALSE(button->dot_shown());
    // An end time of zero lies long in the past, so xp counts as stopped while the others still
    // run. The record is then written again from the changed table.
    until["xp"] = 0;
    h.state()[ad_items::KEY] =
        Dict{{"version", 1}, {"day", h.today()}, {"used", Dict{}}, {"until", until}, {"watched", 0}};
    h.run.frames(65);
    EXPECT_TRUE(button->dot_shown());
}

TEST(RewardsHub, TheRuneRowOpensTheAltarWhoseAdvertButtonDraws) {
    Hub h;
    EXPECT_FALSE(has(ids(rewards_hub::watch_rows(h.game())), "rune_free")) << "runes are still locked";
    // Takes the rank from the game's own data, so the test still unlocks runes if the content
    // moves the opening to another rank.
    h.state()["promotion"] = Dict{{"rank", runes::opening_rank(h.game().data().get())}, {"revision", 0}};
    ASSERT_TRUE(has(ids(rewards_hub::watch_rows(h.game())), "rune_free"));
    rewards_hub::show(h.host());
    h.run.frames(2);
    h.press("HubAct_rune_free");
    h.run.frames(1);
    ASSERT_TRUE(h.run.find("RuneAltar")) << "the row opens the runes window on its altar";
    // The button's name is built from its source and draw count, so it follows the constant if the
    // number of runes per advert changes.
    h.press(runes_ui::summon_name("free", ad_summons::RUNE_PER_WATCH));
    // The bag stores a count for each rune, and one draw may repeat a rune. Two copies of the same
    // one make a single entry of 2, so the counts are summed and the entries are not.
    int64_t drawn = 0;
    for (const auto &kv : json::rec(json::rec(h.state(), runes::KEY), "bag"))
        drawn += json::whole(kv.value());
    EXPECT_EQ(drawn, ad_summons::RUNE_PER_WATCH);
    EXPECT_FALSE(has(ids(rewards_hub::watch_rows(h.game())), "rune_free"))
        << "the next offering waits out its cooldown";
}
