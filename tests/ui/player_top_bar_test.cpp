// The top bar on the real game screen, headless: its nodes by name, the host's handles, the menu
// that opens and closes (and closes on every page change and window), the entries it opens, the
// mail dot, the worn frame over the bust and the rank crest.

#include "base/clock.h"
#include "base/format.h"
#include "engine/widgets.h"
#include "game/game_state.h"
#include "game_run.h"
#include "growth/promotion.h"
#include "screens/shop/mailbox_ui.h"
#include "shell/main_screen.h"
#include "shell/player_top_bar.h"
#include "shop/mailbox.h"
#include "support/screen_probe.h"

#include <gtest/gtest.h>

#include <string>

using namespace game_run;

namespace {

// The suite builds one game and its tests share it, so what a test writes into the game state is
// still there for the next. TearDown closes only the window and the menu. The mail, frame and
// crest tests therefore save the value they change and write it back themselves.
class TopBar : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        data_ = new Scratch();
        clock_ = new ManualClock();
        // The run is given the scratch path and a pointer to the clock, so both must exist before
        // it.
        run_ = new GameRun(data_->str(), DRAVIK_PACK_DIR, nullptr, clock_);
        create(*run_);
        run_->frames(2);
    }
    // Deleted in the reverse order of creation, because the run still points to the clock.
    static void TearDownTestSuite() {
        delete run_;
        delete clock_;
        delete data_;
    }
    // Runs after each test, also after one that stopped at a failed ASSERT, so an open window or
    // menu does not leak into the next.
    void TearDown() override {
        host()._close_modal();
        bar()->set_menu_open(false);
        run_->frames(1);
    }
    static MainScreen &host() { return run_->screen(); }
    // Looks the bar up by its node name on each call. The first test asserts that the result is
    // not null before it reads anything from it.
    static PlayerTopBar *bar() { return run_->find<PlayerTopBar>("CompactPlayerHeader"); }
    static bool shown(std::string_view name) { return run_->visible(name); }
    // The clock is manual, so without the added second a refresh that depends on elapsed time
    // would see none pass. The frame afterwards lets the tree take up what the HUD update wrote.
    static void update() {
        clock_->advance_ms(1000);
        host()._update_hud();
        run_->frames(1);
    }

    // Static because SetUpTestSuite and TearDownTestSuite are static. The suite owns the three
    // objects through these pointers.
    static Scratch *data_;
    static ManualClock *clock_;
    static GameRun *run_;
};
Scratch *TopBar::data_ = nullptr;
ManualClock *TopBar::clock_ = nullptr;
GameRun *TopBar::run_ = nullptr;

TEST_F(TopBar, ItsNodesExistAndTheHostHoldsItsWidgets) {
    ASSERT_TRUE(bar());
    EXPECT_EQ(bar()->parent()->children().front(), bar()) << "the root column's first child";
    for (const char *name : {"ProfileHitOwner",  "PortraitFrame",       "PortraitGlow",
                             "PlayerAvatar",     "PortraitRim",         "PortraitFrameArt",
                             "HeaderLevel",      "PlayerProfileButton", "HeaderIdentity",
                             "HeaderNameLine",   "ClassCrest",          "HeaderWallets",
                             "GoldCurrencyPill", "JadeCurrencyPill",    "DiamondCurrencyPill",
                             "HeaderXPLine",     "HeaderHealthGauge",   "HeaderXPGauge",
                             "XPPercentage",     "TopMenuRow",          "TopMenuIcons",
                             "TopMenuMail",      "TopMenuRanking",      "TopMenuSaver",
                             "TopMenuSettings",  "MenuSpace",           "HamburgerMenu",
                             "MenuGlyph",        "MenuGuestDot",        "TopMenuGuestDot",
                             "MailDot"}) {
        SCOPED_TRACE(name);
        // EXPECT and not ASSERT, so one run lists all the missing names, and the trace says which
        // name failed.
        EXPECT_TRUE(bar()->find(name));
    }
    // The probe gives the widgets the host writes to. Comparing pointers proves that the host and
    // the bar hold the same node, and not two nodes with equal names.
    ScreenProbe probe(host());
    EXPECT_EQ(probe.header_xp(), bar()->xp_bar());
    EXPECT_EQ(probe.header_xp_percentage(), bar()->xp_caption());
    EXPECT_EQ(host().host_mark(player_top_bar::HEADER_JADE), bar()->jade_label());
    // The gold pill carries the amount the host writes, but never shows.
    run_->game().state()["gold"] = 12345.0;
    // Jade sits inside the wallets object while gold is a key at the top of the state, so the two
    // are written differently.
    run_->game().state()["wallets"].as_object()["hollow_jade"] = 77;
    update();
    EXPECT_FALSE(bar()->gold_label()->text().empty());
    EXPECT_FALSE(shown("GoldCurrencyPill"));
    EXPECT_TRUE(shown("JadeCurrencyPill"));
    EXPECT_EQ(bar()->jade_label()->text(), "77");
    // The lookup is guarded, so a missing button fails the comparison with an empty text instead
    // of dereferencing null.
    EXPECT_EQ(bar()->find("PlayerProfileButton")
                  ? static_cast<Button *>(bar()->find("PlayerProfileButton"))->accessible_name
                  : "",
              "Open Character Info");
}

TEST_F(TopBar, TheMenuOpensClosesAndClosesOnEveryPageAndWindow) {
    auto *glyph = bar()->find("MenuGlyph");
    ASSERT_TRUE(glyph);
    run_->tap("HamburgerMenu");
    EXPECT_TRUE(shown("TopMenuRow"));
    // The glyph's meta names the picture it now shows, so the swap between the menu and close
    // pictures can be read without a screenshot.
    EXPECT_EQ(json::text(glyph->meta(), "art"), player_top_bar::CLOSE_GLYPH_ART);
    // Both rectangles are taken while the menu is open. With a bar that ends at y = 100 the row
    // has to start at 102.
    const Rect2 row = run_->find("TopMenuRow")->global_rect(), top = bar()->global_rect();
    EXPECT_FLOAT_EQ(row.right(), top.right()) << "flush with the bar's right edge";
    EXPECT_FLOAT_EQ(row.top(), top.bottom() + 2) << "just under it";
    run_->tap("HamburgerMenu");
    EXPECT_FALSE(shown("TopMenuRow"));
    EXPECT_EQ(json::text(glyph->meta(), "art"), player_top_bar::MENU_GLYPH_ART);

    // Opened directly and not by a tap. No frame is stepped before the check, so the page change
    // itself has to close the menu.
    bar()->set_menu_open(true);
    host()._navigate(1);
    EXPECT_FALSE(shown("TopMenuRow")) << "a page change closes it";
    // Back to the first page, so that the window check below starts from where the test began.
    host()._navigate(0);
    run_->frames(2);
    bar()->set_menu_open(true);
    host()._modal("Any window");
    EXPECT_FALSE(shown("TopMenuRow")) << "a window closes it";
}

TEST_F(TopBar, MailOpensTheMailboxAndItsDotFollowsUnreadMail) {
    run_->tap("HamburgerMenu");
    run_->tap("TopMenuMail");
    run_->frames(2);
    EXPECT_FALSE(shown("TopMenuRow")) << "an entry closes the menu first";
    EXPECT_EQ(host().overlay_title(), mailbox_ui::TITLE);
    host()._close_modal();

    auto &state = run_->game().state();
    // A null Value stands for "there was no mailbox key", which the end of the test uses to choose
    // what to write back.
    const Value kept = state.view().contains("mailbox") ? state["mailbox"] : Value();
    update();
    // Two nodes are called MailDot, one under MenuSpace and one under TopMenuMail, so the search
    // has to start from the right parent.
    auto *dot = bar()->find("MenuSpace")->find("MailDot");
    ASSERT_TRUE(dot);
    // Remembered and not assumed, since the new game may already hold unread mail.
    const bool before = static_cast<Control *>(dot)->is_visible();
    mailbox::send_letter(state, "A letter", "Read me.", 24, {}, {}, double(mailbox::now(run_->game())));
    update();
    EXPECT_TRUE(static_cast<Control *>(dot)->is_visible()) << "an unread mail lights it";
    EXPECT_TRUE(static_cast<Control *>(run_->find("TopMenuMail")->find("MailDot"))->is_visible());
    if (kept.is_null())
        state["mailbox"] = Dict();
    else
        state["mailbox"] = kept;
    update();
    EXPECT_EQ(static_cast<Control *>(dot)->is_visible(), before);
}

TEST_F(TopBar, WearingAFrameSwapsTheRimForTheArtAndRefitsTheLevel) {
    auto &state = run_->game().state();
    // A reference into the state, so the assignments through it below change what refresh() reads.
    Value &profile = state["player_profile"];
    const Value kept = profile;
    update();
    auto *rim = static_cast<Control *>(bar()->find("PortraitRim"));
    // The art node is looked up again after each refresh, so the test does not rely on the old
    // pointer surviving one. The rim and level pointers are kept throughout.
    auto art_now = [] { return static_cast<Control *>(bar()->find("PortraitFrameArt")); };
    Control *art = art_now();
    Label *level = bar()->level_label();
    ASSERT_TRUE(rim && art && level);
    EXPECT_TRUE(rim->is_visible());
    EXPECT_FALSE(art->is_visible());
    EXPECT_EQ(json::text(art->meta(), "frame"), "-");

    // The frame is listed as owned as well as worn, so the result does not depend on how a worn
    // but unowned frame is treated.
    profile.as_object()["frames_owned"] = List{"frame_bronze"};
    profile.as_object()["portrait_frame"] = "frame_bronze";
    // A marker planted under the fit key. If the refresh left the level alone the marker would
    // survive, so its absence shows that the old fit was dropped.
    level->set_meta(player_top_bar::FIT_KEY, "kept");
    bar()->refresh(state);
    art = art_now();
    EXPECT_FALSE(rim->is_visible());
    EXPECT_TRUE(art->is_visible());
    EXPECT_EQ(json::text(art->meta(), "frame"), "frame_bronze");
    EXPECT_TRUE(level->theme_stylebox("normal")) << "a plate behind the level";
    EXPECT_FALSE(level->has_meta(player_top_bar::FIT_KEY)) << "the level is fitted again";
    // The frame's opening covers the bust's slot.
    const Rect2 slot = art->rect();
    // The opening is 72/96 of the art's width. For it to span 56 units the art must be about 74.7
    // wide, since 74.7 * 0.75 = 56.
    EXPECT_NEAR(slot.size.x * 72.0f / 96.0f, 56.0f, 0.5f);
    EXPECT_NEAR(slot.center().x, 32.0f, 0.5f);

    // Planted again, because taking the frame off must drop the fit just as putting it on did.
    level->set_meta(player_top_bar::FIT_KEY, "kept");
    profile = kept;
    bar()->refresh(state);
    art = art_now();
    EXPECT_TRUE(rim->is_visible());
    EXPECT_FALSE(art->is_visible());
    EXPECT_FALSE(level->has_meta(player_top_bar::FIT_KEY));
}

TEST_F(TopBar, TheCrestShowsTheRanksBadgeNumberPlusOne) {
    auto &state = run_->game().state();
    const ContentDB *db = host().db();
    const auto &rows = promotion::rank_table(db).rows;
    // Rank 2 is used as an index below, so the table needs at least three rows.
    ASSERT_GE(rows.size(), 3u);
    auto *crest = static_cast<TextureRect *>(bar()->find("ClassCrest"));
    ASSERT_TRUE(crest);
    const Value kept = state.view().contains("promotion") ? state["promotion"] : Value();
    for (int64_t rank : {int64_t(0), int64_t(2)}) {
        SCOPED_TRACE(rank);
        state["promotion"] = Dict{{"rank", rank}};
        bar()->refresh(state);
        EXPECT_EQ(json::text(crest->meta(), "rank"), std::to_string(rank));
        // The picture's number is the row's badge_index plus one, so a row with badge_index 0 uses
        // picture 1.
        const std::string art = fill(promotion::EMBLEMS, {rows[size_t(rank)].badge_index + 1});
        EXPECT_EQ(crest->texture(), widgets::hud_picture(host().kit(), art)) << art;
        // A rank without an English name falls back to the plain word "Character" in the tooltip.
        EXPECT_EQ(crest->tooltip,
                  rows[size_t(rank)].name_en.empty() ? "Character" : rows[size_t(rank)].name_en);
    }
    if (kept.is_null())
        state["promotion"] = Dict();
    else
        state["promotion"] = kept;
    bar()->refresh(state);
}

} // namespace
