// The ranking window in the running game on the emulated server: the top bar's Ranking, the
// signed-out view, the stage board's rows, MORE and the own place, the league tab with its marks,
// shadows and rules, and the player card: one layer, its open guard, its actions, its bounded and
// hostile server values, BLOCK kept across a restart and the back request.

#include "base/big_number.h"
#include "base/clock.h"
#include "cloud/cloud_sync.h"
#include "cloud/competitive_client.h"
#include "cloud/online_social.h"
#include "cloud/server_emulation.h"
#include "cloud/social_rules.h"
#include "debug/online_scenes.h"
#include "engine/image.h"
#include "engine/widgets.h"
#include "game_run.h"
#include "presentation/hero_portrait.h"
#include "screens/cloud/chat_panel.h"
#include "screens/cloud/leaderboard_ui.h"
#include "screens/cloud/league_ui.h"
#include "screens/cloud/player_info_ui.h"
#include "screens/cloud/rank_emblem.h"
#include "shell/main_screen.h"
#include "ui/help_layer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace {

using game_run::GameRun;
using game_run::Scratch;

// Members are built in the order they stand. `run` is given the path of `data` and the address of
// `clock`, so both are declared before it: they exist when the game starts and are destroyed only
// after it has gone.
struct Ranked {
    Scratch data;
    ManualClock clock;
    GameRun run{data.str(), DRAVIK_PACK_DIR, nullptr, &clock};
    Ranked() {
        game_run::create(run);
        run.frames(2);
    }
    MainScreen &screen() { return run.screen(); }
    CloudSync &cloud() { return *screen().cloud_sync(); }
    OnlineSocial &social() { return cloud().social(); }
    // Works only while the backend is a Mock: on another type the cast gives null, and the result
    // is dereferenced without a check.
    Mock &mock() { return *dynamic_cast<Mock *>(cloud().backend()); }
    // May be called again on a signed-in run: the sign-in is then skipped and just the league
    // switch is set anew. The tab test relies on this to go from league off to league on within
    // one run.
    void sign_in(bool league = false) {
        if (!cloud().signed_in())
            cloud().sign_in();
        run.frames(3);
        // The desktop holds no session handshake: the server's switches are set as it would.
        cloud().set_features(Dict{{"league", league}});
    }
    std::string text(std::string_view name) {
        auto *label = run.find<Label>(name);
        return label ? label->text() : std::string("<none>");
    }
    // Joins the prefix to both names: "Ranking" looks in RankingList and counts its direct
    // children named RankingRow and so on, leaving out other children of the list. A missing list
    // also gives 0, so a test that expects rows should make sure of the list first.
    int rows(std::string_view prefix) {
        int n = 0;
        if (Node *list = run.find(std::string(prefix) + "List"))
            for (Node *row : list->children())
                n += row->name().starts_with(std::string(prefix) + "Row") ? 1 : 0;
        return n;
    }
    // Emits the button's signal itself instead of sending a pointer tap, so neither what lies over
    // the button nor its disabled state plays a part. The ASSERT leaves just this helper: when the
    // button is missing the failure is recorded and the calling test runs on.
    void press(std::string_view name) {
        auto *button = run.find<Button>(name);
        ASSERT_TRUE(button) << name;
        button->pressed.emit();
        run.frames(1);
    }
    // The frame after the step lets the game run once at the new time before the test looks at it.
    void later(double ms) {
        clock.advance_ms(ms);
        run.frames(1);
    }
    // A tap on the card's dim, beside its panel.
    void tap_dim() {
        // The card must be open, since the panel is read without a check. The point is the panel's
        // middle in x and 20 units above its top edge, held to at least 2 so that it stays on the
        // screen: a panel top at 15 would give -5 and is tapped at 2.
        const Rect2 panel = run.find("PlayerInfoPanel")->global_rect();
        const Vec2 at{panel.position.x + panel.size.x * 0.5f, std::max(2.0f, panel.position.y - 20)};
        run.input().pointer_down(at);
        run.input().pointer_up(at);
        run.frames(1);
    }
    // Counts the card's layers directly under the screen. A closed card can still be among the
    // children until it is freed, so a node already queued for that is left out; otherwise
    // replacing one card with another could count as two.
    int layers() {
        int n = 0;
        for (Node *child : screen().children())
            n += child->name() == player_info_ui::LAYER && !child->queued_for_freeing() ? 1 : 0;
        return n;
    }
};

// Turns a point in screen units into a pixel of the shot. The one scale comes from the widths and
// serves both axes, so the shot must have the screen's proportions. With a shot 1080 wide of a
// screen 540 wide the scale is 2, and (10.3, 6) reads pixel (20, 12).
Color pixel(const Image &shot, const Control &screen, Vec2 at) {
    const float scale = float(shot.width()) / screen.size().x;
    return shot.get_pixel(int(std::floor(at.x * scale)), int(std::floor(at.y * scale)));
}

// Sum of the differences in red, green and blue, with alpha left out: 0 for equal colours, 3 from
// black to white. The shots' threshold of 0.05 is about 13 steps of 255 in a single channel.
float distance(Color a, Color b) {
    return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b);
}

} // namespace

// Stage board.

TEST(RankingScreen, TheMenusRankingOpensTheWindowAndSignedOutOffersOnlyTheSignIn) {
    Ranked r;
    ASSERT_FALSE(r.cloud().signed_in());
    r.run.tap("HamburgerMenu");
    r.run.tap("TopMenuRanking");
    r.run.frames(1);
    EXPECT_EQ(r.screen().overlay_title(), leaderboard_ui::TITLE);
    EXPECT_TRUE(r.run.find(leaderboard_ui::MODAL));
    EXPECT_EQ(r.text("RankingSignInNote"), leaderboard_ui::SIGN_IN_NOTE);
    for (const char *absent : {"RankingList", "RankingTabStage", "RankingBoardPlate", "RankingFooter"})
        EXPECT_FALSE(r.run.find(absent)) << absent;
    // Compared with what the social node says instead of a fixed answer, so the check holds
    // whether or not a bonus is on offer.
    EXPECT_EQ(bool(r.run.find("RankingBonusChip")), r.social().bonus_teaser());
    ASSERT_TRUE(r.run.find<Button>("RankingSignIn"));
    EXPECT_FALSE(r.run.find<Button>("RankingSignIn")->disabled());

    // SIGN IN closes the window and signs in; once the bonus is in the save, no chip is offered.
    r.press("RankingSignIn");
    // The press has run a single frame; these give the sign-in the same three frames more that the
    // fixture's own sign_in allows.
    r.run.frames(3);
    EXPECT_TRUE(r.cloud().signed_in());
    EXPECT_FALSE(r.run.find(leaderboard_ui::MODAL));
    r.cloud().sign_out();
    r.run.frames(2);
    leaderboard_ui::show(r.screen(), &r.social());
    r.run.frames(1);
    EXPECT_EQ(bool(r.run.find("RankingBonusChip")), r.social().bonus_teaser());

    // Without a social node nothing can sign in.
    leaderboard_ui::show(r.screen(), nullptr);
    r.run.frames(1);
    EXPECT_FALSE(r.run.find("RankingBonusChip"));
    // The button is still built without a social node, but disabled: the view keeps its shape and
    // offers nothing that could not be carried out.
    EXPECT_TRUE(r.run.find<Button>("RankingSignIn")->disabled());
}

TEST(RankingScreen, ThirtyRowsShowWholeAndMoreAddsTheRestAndTheOwnPlaceIsTold) {
    struct Case {
        int count;
        int own;
        bool more;
        const char *mine;
    };
    // The counts stand on both sides of the view's limit: 30 rows fit whole, 31 is the first count
    // that needs MORE. An own place of 0 means not on the board. Place 64 of 100 lies below the
    // rows shown at first, yet its number must already be told.
    const Case CASES[] = {
        {30, 5, false, "5"}, {31, 0, true, leaderboard_ui::UNRANKED}, {100, 64, true, "64"}};
    Ranked r;
    r.sign_in();
    for (const Case &c : CASES) {
        SCOPED_TRACE(c.count);
        leaderboard_ui::show(r.screen(), &r.social());
        r.run.frames(1);
        ASSERT_TRUE(r.run.find("RankingList"));
        // The board is handed straight to the open window, so the row counts follow from the case
        // and not from what the emulated server holds.
        leaderboard_ui::fill(r.screen(), &r.social(),
                             leaderboard_ui::sample_board(&r.social(), c.count, c.own));
        r.run.frames(1);
        EXPECT_EQ(r.rows("Ranking"), std::min(c.count, social_rules::BOARD_VIEW));
        EXPECT_EQ(bool(r.run.find("RankingMore")), c.more);
        EXPECT_EQ(r.text("RankingMineValue"), c.mine);
        // Only an own place within the first view has a row to look at here. For place 64 the row
        // is not built until MORE is pressed, and find would give null.
        if (c.own > 0 && c.own <= social_rules::BOARD_VIEW)
            EXPECT_TRUE(r.run.find("RankingRow" + std::to_string(c.own))->get_meta("mine", false).as_bool());
        if (!c.more)
            continue;
        r.press("RankingMore");
        r.run.frames(1);
        EXPECT_EQ(r.rows("Ranking"), c.count);
        EXPECT_TRUE(r.run.find("RankingRow31"));
        EXPECT_FALSE(r.run.find("RankingMore"));
    }
    // An empty board says whether it was read.
    for (const bool ok : {true, false}) {
        // A default Board has no rows, so `ok` alone picks the note: true means the board was read
        // and nobody is on it, false means the read failed. The own place reads as unranked in
        // both.
        OnlineSocial::Board empty;
        empty.ok = ok;
        leaderboard_ui::fill(r.screen(), &r.social(), empty);
        r.run.frames(1);
        EXPECT_EQ(r.text("RankingNote"), ok ? leaderboard_ui::NO_ENTRIES : OnlineSocial::OFFLINE);
        EXPECT_EQ(r.text("RankingMineValue"), leaderboard_ui::UNRANKED);
    }
}

TEST(RankingScreen, TheLeagueTabShowsOnlyWhileTheLeagueIsOnAndTheTabsLeadBothWays) {
    Ranked r;
    r.sign_in(false);
    leaderboard_ui::show(r.screen(), &r.social());
    r.run.frames(1);
    EXPECT_FALSE(r.run.find("RankingTabLeague"));
    // With the league off there is no second board to change to, so the stage tab is missing as
    // well, not just the league's.
    EXPECT_FALSE(r.run.find("RankingTabStage"));
    EXPECT_TRUE(r.run.find("RankingReset")) << "the weekly reset chip";
    EXPECT_FALSE(r.run.visible("RankingRewardNote"));
    r.press("RankingRewards");
    EXPECT_TRUE(r.run.visible("RankingRewardNote"));
    EXPECT_TRUE(r.run.find("RankingTier_1") && r.run.find("RankingTier_101"));

    // The window is shown again after the switch is turned on, so the tabs are looked for in a
    // newly opened window and not in the one opened while the league was off.
    r.sign_in(true);
    leaderboard_ui::show(r.screen(), &r.social());
    r.run.frames(1);
    r.press("RankingTabLeague");
    r.run.frames(1);
    EXPECT_TRUE(r.run.find(league_ui::MODAL));
    EXPECT_TRUE(r.run.find("LeagueReset"));
    r.press("RankingTabStage");
    r.run.frames(1);
    EXPECT_TRUE(r.run.find(leaderboard_ui::MODAL));
}

TEST(RankingScreen, ARowOpensThatPlayersCardOnTheBoardsSeed) {
    Ranked r;
    r.sign_in();
    leaderboard_ui::show(r.screen(), &r.social());
    r.run.frames(1);
    leaderboard_ui::fill(r.screen(), &r.social(), leaderboard_ui::sample_board(&r.social(), 12, 0));
    r.run.frames(1);
    r.press("RankingRow2");
    ASSERT_TRUE(player_info_ui::is_open(r.screen()));
    // The sample is built a second time with the same arguments, so it must give the same rows on
    // each call. Places count from 1 and the vector from 0: RankingRow2 is rows[1].
    const Dict row = leaderboard_ui::sample_board(&r.social(), 12, 0).rows[1].as_object();
    EXPECT_EQ(r.text("PlayerInfoName"), json::text(row, "name"));
    EXPECT_EQ(r.text("PlayerInfoStage"), std::to_string(json::whole(row, "best_stage")));
    EXPECT_EQ(r.text("PlayerInfoLevel"), std::to_string(json::whole(row, "level")));
}

// Emblems.

TEST(RankEmblem, ARankOutsideTheTableShowsTheFirstBadgeWithoutATip) {
    Ranked r;
    const ContentDB *db = r.screen().session().db();
    // One rank below the table and one above it. Both fall back to badge 1; a rank that is too
    // high is not held to the last badge here. The player card bounds its rank with held_rank
    // before it asks for the emblem.
    for (const int64_t rank : {int64_t(-1), int64_t(500)}) {
        auto emblem = rank_emblem::emblem(r.screen(), rank, 40);
        EXPECT_EQ(rank_emblem::badge_number(db, rank), 1);
        EXPECT_EQ(emblem->name(), rank_emblem::NAME);
        EXPECT_TRUE(emblem->tooltip.empty());
    }
    auto inside = rank_emblem::emblem(r.screen(), 2, 40);
    EXPECT_FALSE(inside->tooltip.empty()) << "the rank's name";
    EXPECT_NE(dynamic_cast<TextureRect *>(inside.get())->texture(), nullptr) << "the packaged badge";
}

// League.

TEST(LeagueScreen, MarksFollowTheTierAndASmallGroupsOverlapIsPromotion) {
    struct Case {
        int place, tier, seats;
        bool up, down;
    };
    // Five places go up and five go down. With 30 seats that is 1 to 5 and 26 to 30. With 8 seats
    // the bands are 1 to 5 and 4 to 8, so 4 and 5 lie in both and count as promotion. Tier 4
    // promotes nobody, so there place 4 of 8 goes down; tier 0 relegates nobody, so place 30 stays
    // unmarked.
    const Case CASES[] = {
        {1, 1, 30, true, false},   {5, 1, 30, true, false},  {6, 1, 30, false, false},
        {25, 1, 30, false, false}, {26, 1, 30, false, true}, {30, 1, 30, false, true},
        {1, 4, 30, false, false},  {30, 4, 30, false, true}, {1, 0, 30, true, false},
        {30, 0, 30, false, false}, {4, 2, 8, true, false},   {8, 2, 8, false, true},
        {5, 2, 8, true, false},    {6, 2, 8, false, true},   {4, 4, 8, false, true},
    };
    for (const Case &c : CASES) {
        SCOPED_TRACE(std::to_string(c.place) + " of " + std::to_string(c.seats) + " in tier " +
                     std::to_string(c.tier));
        const league_ui::Marks m = league_ui::marks(c.place, c.tier, c.seats);
        EXPECT_EQ(m.up, c.up);
        EXPECT_EQ(m.down, c.down);
    }
    EXPECT_EQ(league_ui::tier_index("gold"), 3);
    // An unknown tier name gives -1, which cannot be taken for a tier, since those count from 0.
    EXPECT_EQ(league_ui::tier_index("mithril"), -1);
}

// The 30 places are split into four bands, the third ending at 10 and the last running from 11 to
// 30. In tier 1 the first band pays 4500 and the last 1500. A tier outside the table is held to
// its nearest end, so -3 and 9 still give a full ladder. Amounts are compared through short_text,
// which keeps the number format out of the check.
TEST(LeagueScreen, TheLadderPaysEachTiersBandsAndHoldsTheTier) {
    const auto iron = league_ui::ladder(1);
    ASSERT_EQ(iron.size(), 4u);
    EXPECT_EQ(iron[0].from, 1);
    EXPECT_EQ(iron[3].from, 11);
    EXPECT_EQ(iron[3].to, 30);
    ASSERT_EQ(iron[0].rewards.size(), 2u);
    EXPECT_EQ(iron[0].rewards[0].amount, BigNumber::short_text(4500));
    EXPECT_EQ(iron[0].rewards[1].amount, "x2");
    EXPECT_EQ(iron[2].rewards.size(), 1u) << "places 4 to 10 take no tickets";
    EXPECT_EQ(iron[3].rewards[0].amount, BigNumber::short_text(1500));
    EXPECT_EQ(league_ui::ladder(-3)[0].rewards[0].amount, BigNumber::short_text(3000));
    EXPECT_EQ(league_ui::ladder(9)[0].rewards[1].amount, "x5");
}

TEST(LeagueScreen, TheTableMarksItsSeatsDimsShadowsAndTellsTheOwnPlace) {
    Ranked r;
    r.sign_in(true);
    league_ui::show(r.screen(), &r.social());
    r.run.frames(1);
    ASSERT_TRUE(r.run.find("LeagueList"));
    // Before the view arrives the rules show the lowest tier.
    r.press("LeagueHelp");
    EXPECT_TRUE(help_layer::is_open(r.screen()));
    EXPECT_EQ(r.text("LeagueRewardsTier"), league_ui::TIER_NAMES[0]);
    // The rules are closed and a frame is run before the table is filled, so the second press of
    // LeagueHelp below opens them anew, this time for the silver tier.
    help_layer::close(r.screen());
    r.run.frames(1);

    league_ui::fill(r.screen(), &r.social(), league_ui::sample_view(&r.social(), "silver", 30, 6, 3));
    r.run.frames(1);
    EXPECT_EQ(r.text("LeagueTierName"), "SILVER LEAGUE");
    EXPECT_EQ(r.rows("League"), 30);
    EXPECT_EQ(r.text("LeagueMineValue"), "3");
    EXPECT_TRUE(r.run.visible("LeagueMinePoints"));
    // Reads the look a row was given from its "mark" meta. The row must exist. In this table of 30
    // seats places 1 to 5 would be "up" and 26 to 30 "down", but the own row at place 3 answers
    // "mine", so that mark comes before the promotion's.
    auto mark = [&](int place) {
        return std::string(r.run.find("LeagueRow" + std::to_string(place))->get_meta("mark").as_string());
    };
    EXPECT_EQ(mark(1), "up");
    EXPECT_EQ(mark(3), "mine") << "the own row keeps its look in a promotion place";
    EXPECT_EQ(mark(4), "up");
    EXPECT_EQ(mark(6), "plain");
    EXPECT_EQ(mark(26), "down");
    EXPECT_TRUE(r.run.find("LeagueRow4")->find("LeagueUp"));
    EXPECT_FALSE(r.run.find("LeagueRow2")->find("LeagueUp")) << "a trophy stands in the top three";
    EXPECT_TRUE(r.run.find("LeagueRow2")->find("LeagueMedal"));
    EXPECT_TRUE(r.run.find("LeagueRow27")->find("LeagueDown"));
    // A shadow seat has no player to show: its button is disabled, the whole row is faded through
    // modulate, and a shared name stands in the label. Row 10 is checked for full alpha below, so
    // that a fade laid on the entire table would not pass.
    auto *shadow = r.run.find<Button>("LeagueRow30");
    EXPECT_TRUE(shadow->disabled());
    EXPECT_FLOAT_EQ(shadow->modulate().a, league_ui::SHADOW_ALPHA);
    EXPECT_EQ(dynamic_cast<Label *>(shadow->find("LeagueName"))->text(), league_ui::SHADOW);
    EXPECT_FLOAT_EQ(r.run.find<Button>("LeagueRow10")->modulate().a, 1.0f);
    r.press("LeagueHelp");
    EXPECT_EQ(r.text("LeagueRewardsTier"), "SILVER LEAGUE");
    help_layer::close(r.screen());
    r.run.frames(1);

    // A player's row opens the card; not seated, or the view failing, shows the note and no place.
    r.press("LeagueRow10");
    EXPECT_TRUE(player_info_ui::is_open(r.screen()));
    player_info_ui::close(r.screen());
    r.run.frames(1);
    for (const bool ok : {true, false}) {
        // Both views say joined false, and just `ok` differs: a failed view must read as offline
        // and not as an invitation to join. Neither holds any seats, so the 30 rows of the fill
        // before must be gone and the tier's name replaced by the general title.
        league_ui::fill(r.screen(), &r.social(), Dict{{"ok", ok}, {"joined", false}});
        r.run.frames(1);
        EXPECT_EQ(r.text("LeagueTierName"), league_ui::WEEKLY_LEAGUE);
        EXPECT_EQ(r.text("LeagueNote"), ok ? league_ui::JOIN_NOTE : OnlineSocial::OFFLINE);
        EXPECT_EQ(r.text("LeagueMineValue"), leaderboard_ui::UNRANKED);
        EXPECT_EQ(r.rows("League"), 0);
    }
}

// Player card.

TEST(PlayerCard, OneLayerItsOpenGuardAndTheDimClosesOnlyAfterIt) {
    Ranked r;
    r.sign_in();
    // The clock is not moved between this call and the first tap on the dim, so the second show
    // and that tap both fall inside the guard, and Alpha must stay.
    player_info_ui::show(r.screen(), &r.social(), "uid-a", Dict{{"name", "Alpha"}});
    r.run.frames(1);
    EXPECT_EQ(r.layers(), 1);
    EXPECT_EQ(r.run.find<Control>(player_info_ui::LAYER)->z_index(), player_info_ui::Z);
    // The opening tap's double does nothing: not another card, not a close.
    player_info_ui::show(r.screen(), &r.social(), "uid-b", Dict{{"name", "Beta"}});
    r.run.frames(1);
    EXPECT_EQ(r.text("PlayerInfoName"), "Alpha");
    r.tap_dim();
    EXPECT_TRUE(player_info_ui::is_open(r.screen()));

    // One millisecond more than the guard is past it whether the limit itself still counts or not.
    // From then on show replaces the card instead of being ignored, still with one layer. The
    // clock is moved on again before the last tap, so that Beta's own opening is past the guard
    // too.
    r.later(player_info_ui::OPEN_GUARD_MS + 1);
    player_info_ui::show(r.screen(), &r.social(), "uid-b", Dict{{"name", "Beta"}});
    r.run.frames(1);
    EXPECT_EQ(r.layers(), 1);
    EXPECT_EQ(r.text("PlayerInfoName"), "Beta");
    r.later(player_info_ui::OPEN_GUARD_MS + 1);
    r.tap_dim();
    EXPECT_FALSE(player_info_ui::is_open(r.screen()));
}

TEST(PlayerCard, ActionsOnlyOnAnotherPlayersCard) {
    struct Case {
        const char *name;
        bool with_social;
        bool own;
        bool actions;
    };
    const Case CASES[] = {
        {"another", true, false, true}, {"own", true, true, false}, {"no node", false, false, false}};
    Ranked r;
    r.sign_in();
    for (const Case &c : CASES) {
        SCOPED_TRACE(c.name);
        // The card of the case before is still open. Without this wait its guard would swallow the
        // next show, and the checks would read the old card.
        r.later(player_info_ui::OPEN_GUARD_MS + 1);
        player_info_ui::show(r.screen(), c.with_social ? &r.social() : nullptr,
                             c.own ? r.social().uid() : "uid-x", Dict{{"name", "Someone"}});
        r.run.frames(1);
        EXPECT_EQ(bool(r.run.find("PlayerInfoActions")), c.actions);
        EXPECT_EQ(r.text("PlayerInfoLevel"), "-") << "unknown until told";
    }
}

TEST(PlayerCard, ServerValuesAreBoundedAndArtIsNamedOnlyThroughItsTables) {
    Ranked r;
    const ContentDB *db = r.screen().session().db();
    // A rank is held to 0 to 99: 150 becomes 99 and -4 becomes 0. _num takes a pointer, so a
    // missing field can be passed as null; null and a value that is not a number both give 0.
    EXPECT_EQ(player_info_ui::held_rank(Dict{{"rank", 150}}), 99);
    EXPECT_EQ(player_info_ui::held_rank(Dict{{"rank", -4}}), 0);
    const Value word("high");
    EXPECT_EQ(player_info_ui::_num(&word), 0);
    EXPECT_EQ(player_info_ui::_num(nullptr), 0);

    // Each field after the name is out of range, of the wrong type or not in the tables. With no
    // social node the card has this Dict alone to go by. Words that could be read as paths must
    // end in a default look and never in a file name.
    player_info_ui::show(r.screen(), nullptr, "uid-h",
                         Dict{{"name", "Hostile"},
                              {"rank", 150},
                              {"level", "many"},
                              {"weapon", "../x"},
                              {"garb", 4000},
                              {"frame", "../../secret"},
                              {"avatar", "dragon"}});
    r.run.frames(2);
    // A level that is present but not a number reads as 0, while a level that is absent shows "-",
    // as the test above expects.
    EXPECT_EQ(r.text("PlayerInfoLevel"), "0");
    EXPECT_EQ(r.text("PlayerInfoStarLevel"), "") << "no badge without a level above 0";
    auto *emblem = r.run.find<Control>("PlayerInfoEmblem")->find(rank_emblem::NAME);
    ASSERT_TRUE(emblem);
    // The emblem is chosen from the bounded rank: 150 is first held to 99, and it is the badge of
    // 99 that must show.
    EXPECT_EQ(json::whole(emblem->get_meta("badge")), rank_emblem::badge_number(db, 99));
    auto *armed = dynamic_cast<hero_portrait::ArmedBody *>(r.run.find("PlayerInfoArmed"));
    ASSERT_TRUE(armed);
    EXPECT_EQ(armed->art_key, hero_portrait::DEFAULT_SWORD);
    EXPECT_EQ(armed->garb, 0);
    EXPECT_EQ(armed->gender, "female");
    EXPECT_FALSE(r.run.find("PlayerInfoFace"));
    // A known weapon is kept, and the same look again keeps the same figure.
    const player_info_ui::Dress plain = player_info_ui::dress_of(r.screen(), Dict{{"avatar", "male"}});
    EXPECT_EQ(plain.gender, "male");
    EXPECT_EQ(plain.art_key, hero_portrait::DEFAULT_SWORD) << "even the seed shows an armed figure";
}

// Two runs share one data directory, so this test cannot use Ranked, which brings its own Scratch.
// The inner block ends the first run before the second one starts on the same data; whatever the
// second knows of the block must come from what was kept.
TEST(PlayerCard, BlockIsKeptAcrossARestartAndUnblockLifts) {
    Scratch data;
    const std::string rival = "uid-rival";
    {
        ManualClock clock;
        GameRun run(data.str(), DRAVIK_PACK_DIR, nullptr, &clock);
        game_run::create(run);
        run.frames(2);
        CloudSync &cloud = *run.screen().cloud_sync();
        cloud.sign_in();
        run.frames(3);
        player_info_ui::show(run.screen(), &cloud.social(), rival, Dict{{"name", "Rival"}});
        run.frames(1);
        ASSERT_EQ(run.find<Button>("PlayerInfoBlock")->text(), "BLOCK");
        run.find<Button>("PlayerInfoBlock")->pressed.emit();
        run.frames(1);
        EXPECT_FALSE(player_info_ui::is_open(run.screen()));
        EXPECT_EQ(run.screen().toast()->tooltip, "Rival blocked");
    }
    ManualClock clock;
    GameRun again(data.str(), DRAVIK_PACK_DIR, nullptr, &clock);
    again.frames(3);
    CloudSync &cloud = *again.screen().cloud_sync();
    // The test holds whether the second run comes up signed in or not: it signs in only when
    // needed.
    if (!cloud.signed_in())
        cloud.sign_in();
    again.frames(3);
    // Asks the social node before the card is opened, so a block that was lost is told apart from
    // a card that shows the wrong button. It is an ASSERT because lifting a block that is not
    // there would prove nothing.
    ASSERT_TRUE(cloud.social().blocked(rival));
    player_info_ui::show(again.screen(), &cloud.social(), rival, Dict{{"name", "Rival"}});
    again.frames(1);
    ASSERT_EQ(again.find<Button>("PlayerInfoBlock")->text(), "UNBLOCK");
    again.find<Button>("PlayerInfoBlock")->pressed.emit();
    again.frames(1);
    EXPECT_EQ(again.screen().toast()->tooltip, player_info_ui::UNBLOCKED);
    EXPECT_FALSE(cloud.social().blocked(rival));
}

TEST(PlayerCard, TheBackRequestClosesTheCardBeforeTheWindow) {
    Ranked r;
    r.sign_in();
    leaderboard_ui::show(r.screen(), &r.social());
    r.run.frames(1);
    player_info_ui::show(r.screen(), &r.social(), "uid-a", Dict{{"name", "Alpha"}});
    r.run.frames(1);
    // No time is let pass after the card opens: the guard that holds back a tap on the dim does
    // not hold back this request. Each request closes one thing, first the card and then the
    // window under it.
    r.run.back();
    EXPECT_FALSE(player_info_ui::is_open(r.screen()));
    EXPECT_TRUE(r.run.find(leaderboard_ui::MODAL));
    r.run.back();
    EXPECT_FALSE(r.run.find(leaderboard_ui::MODAL));
}

TEST(PlayerCard, AChatNameOpensTheCardWhoseReportFilesTheLastMessage) {
    Ranked r;
    r.sign_in();
    chat_panel::open(r.screen());
    r.run.frames(2);
    ASSERT_TRUE(
        json::flag(online_scenes::rival_says(r.mock(), *r.screen().services().clock, "buy gold here"), "ok"));
    r.run.frames(2);
    EXPECT_FALSE(r.run.find("ChatReport")) << "the row's actions live on the card";
    r.press("ChatNameButton");
    ASSERT_TRUE(player_info_ui::is_open(r.screen()));
    EXPECT_EQ(r.text("PlayerInfoName"), online_scenes::RIVAL_NAME);
    // The count is taken before the report, so reports already in the store do not matter. The
    // ASSERT on the new count also makes sure that back() below is not called on an empty list.
    const size_t filed = r.mock().store().rows("reports").size();
    r.press("PlayerInfoReport");
    r.run.frames(1);
    EXPECT_FALSE(player_info_ui::is_open(r.screen()));
    EXPECT_EQ(r.screen().toast()->tooltip, player_info_ui::REPORTED);
    ASSERT_EQ(r.mock().store().rows("reports").size(), filed + 1);
    EXPECT_NE(json::text(r.mock().store().rows("reports").back(), "text").find("buy gold"),
              std::string::npos);
}

// Shots.

TEST(RankingShots, RowPlatesEmblemsAndTheDaisShowOnScreen) {
    Ranked r;
    r.sign_in();
    leaderboard_ui::show_sample(r.screen());
    r.run.frames(3);
    Image shot = r.run.shot("ranking_stage");
    ASSERT_FALSE(shot.empty());
    const Control &screen = r.screen();
    const Rect2 row = r.run.find("RankingRow5")->global_rect();
    const Rect2 mine = r.run.find("RankingRow4")->global_rect();
    // The same spot is taken in both rows, 60 percent along and 6 units below the top edge, so the
    // comparison is between plate and plate. In the sample row 4 is the own row and row 5 another
    // player's.
    const Vec2 row_fill{row.position.x + row.size.x * 0.6f, row.position.y + 6};
    const Vec2 mine_fill{mine.position.x + mine.size.x * 0.6f, mine.position.y + 6};
    EXPECT_GT(distance(pixel(shot, screen, row_fill), pixel(shot, screen, mine_fill)), 0.05f)
        << "the own row's plate stands apart";
    const Rect2 emblem =
        dynamic_cast<Control *>(r.run.find("RankingRow5")->find(rank_emblem::NAME))->global_rect();
    EXPECT_GT(
        distance(pixel(shot, screen, emblem.position + emblem.size * 0.5f), pixel(shot, screen, row_fill)),
        0.1f)
        << "the emblem is drawn on the plate";

    player_info_ui::show_sample(r.screen());
    r.run.frames(3);
    shot = r.run.shot("player_card");
    const Rect2 scene = r.run.find("PlayerInfoScene")->global_rect();
    const Rect2 panel = r.run.find("PlayerInfoPanel")->global_rect();
    // The reference colour is the dim just above the panel, 8 units up and held to at least 1 to
    // stay inside the shot. The floor point lies 8 units in from the scene's left and 95 percent
    // down: a scene 200 high that starts at 300 is read at 490. Were nothing drawn there, the two
    // could look alike.
    const Color dim = pixel(shot, screen, {panel.position.x + 2, std::max(1.0f, panel.position.y - 8)});
    const Vec2 floor{scene.position.x + 8, scene.position.y + scene.size.y * 0.95f};
    EXPECT_GT(distance(pixel(shot, screen, floor), dim), 0.05f) << "the dais fills the scene's floor";
}
