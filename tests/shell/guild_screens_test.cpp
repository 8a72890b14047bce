// The GUILD window in the running game on the emulated server: its openers, the sign-in note, the
// search list and its cache, a slow answer under a newer search, the full chip and JOIN, founding
// with its needs, the crest dialog, the hall by role with check-in and donation, the members tab's
// role matrix, last visits and leaving, masked player text, and shots with probes.

#include "base/clock.h"
#include "cloud/cloud_sync.h"
#include "cloud/guild_rules.h"
#include "cloud/online_social.h"
#include "cloud/server_emulation.h"
#include "cloud/social_rules.h"
#include "engine/image.h"
#include "engine/text_field.h"
#include "engine/widgets.h"
#include "game/game_state.h"
#include "game_run.h"
#include "screens/adventure/adventure_story_map.h"
#include "screens/cloud/guild_hall.h"
#include "screens/cloud/guild_members.h"
#include "screens/cloud/guild_ui.h"
#include "screens/cloud/guild_ui_kit.h"
#include "shell/main_screen.h"
#include "ui/host_feedback.h"
#include "ui/host_modals.h"
#include "ui/screen_registry.h"
#include "ui/ui_kit.h"
#include "ui/window_kit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace {

using game_run::GameRun;
using game_run::Scratch;

// Unix seconds, as the emulated server's clock takes them. CLOSING lies 376200 seconds later,
// which is 4 days, 8 hours and 30 minutes.
constexpr double WEDNESDAY = 1772625600;
// Sunday 8 March 2026, 20:30 UTC: inside the hour before the weekly close.
constexpr double CLOSING = 1773001800;

// A signed-in player in the running game on the emulated server. Tests write guild and user
// documents straight into the server's store, work the window by node names, and then read both
// the screen and the stored documents.
struct Guilded {
    // The run uses the folder's path and the clock's address, so both are declared before it and
    // are destroyed after it.
    Scratch data;
    ManualClock clock;
    GameRun run{data.str(), DRAVIK_PACK_DIR, nullptr, &clock};
    Guilded() {
        game_run::create(run);
        run.frames(2);
        // Signing in comes before the rest, with frames to finish it, because the user document
        // below is stored under the player's uid.
        cloud().sign_in();
        run.frames(3);
        // Wednesday 4 March 2026, 12:00 UTC: far from the weekly close, whatever the day of the run.
        store().set_key("clock", Value(WEDNESDAY));
        // The desktop holds no session handshake: the server's switches are set as it would.
        cloud().set_features(Dict{{"guild", true}, {"guild_beast", true}});
        // Drops what the window holds between openings, such as its list, tab and busy mark, so
        // each test starts from a first opening.
        guild_ui::reset(screen());
        store().put("users/" + uid(), Dict{{"profile", Dict{{"name", "Tester"}}}});
    }
    MainScreen &screen() { return run.screen(); }
    CloudSync &cloud() { return *screen().cloud_sync(); }
    OnlineSocial &social() { return cloud().social(); }
    // The cloud's backend has to be the emulated one: the cast result is dereferenced at once, so
    // this fixture cannot run on another backend.
    Mock &mock() { return *dynamic_cast<Mock *>(cloud().backend()); }
    ServerStore &store() { return mock().store(); }
    std::string uid() { return social().uid(); }
    // The server's time, not that of the game's manual clock; the times written into documents are
    // taken from here.
    double now() { return mock().now(); }

    // Stores a guild the player does not belong to. Its member ids are built from the guild id, so
    // GO01 with a count of 2 has the leader GO01m0 with 100 contribution and the member GO01m1
    // with 99.
    void guild(const std::string &gid, const std::string &name, double exp, int64_t count,
               const std::string &notice = "") {
        Dict members;
        for (int64_t m = 0; m < count; ++m)
            members[gid + "m" + std::to_string(m)] = Dict{{"name", "M" + std::to_string(m)},
                                                          {"role", m == 0 ? "leader" : "member"},
                                                          {"contrib", 100 - m},
                                                          {"last_seen", now()}};
        store().put("guilds/" + gid, Dict{{"name", name},
                                          {"name_lower", lower(name)},
                                          {"exp", exp},
                                          {"notice", notice},
                                          {"leader", gid + "m0"},
                                          {"count", count},
                                          {"members", members}});
    }
    static std::string lower(std::string s) {
        // The cast to unsigned char is needed because tolower is undefined for negative values,
        // which a plain char can hold for bytes outside ASCII.
        std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
        return s;
    }
    // The player joins `gid` with `role` beside `others` members.
    void member_of(const std::string &gid, const std::string &role, int others,
                   const std::string &notice = "", double exp = 0, Dict extra = {}) {
        // There is one leader in the guild: the player if the role says so, otherwise o0. Any role
        // but leader therefore needs at least one other member, or the leader field would name
        // somebody who is not in the list.
        Dict members;
        members[uid()] = Dict{{"name", "Tester"}, {"role", role}, {"contrib", 50}, {"last_seen", now()}};
        for (int m = 0; m < others; ++m)
            members["o" + std::to_string(m)] =
                Dict{{"name", "Other" + std::to_string(m)},
                     {"role", role != "leader" && m == 0 ? "leader" : "member"},
                     {"contrib", 10 + m},
                     {"last_seen", now() - 4000}};
        // The count includes the player, so 2 others are stored as 3.
        Dict g{{"name", "Hall Guild"},
               {"name_lower", "hall guild"},
               {"exp", exp},
               {"notice", notice},
               {"leader", role == "leader" ? uid() : "o0"},
               {"count", others + 1},
               {"members", members},
               {"beast_exp", 0}};
        // The extra fields are written last, so they can add to the fields above, such as an
        // emblem or applications, or replace one of them.
        for (const auto &e : extra)
            g[e.key()] = e.value();
        store().put("guilds/" + gid, g);
        // Membership is kept in two places, the guild's member list and the player's own server
        // record. Both are written here with the same guild and role.
        store().put("users/" + uid() + "/server/guild", Dict{{"gid", gid}, {"role", role}, {"coins", 1500}});
    }
    // The save the server last saw: rank 3 and `diamonds`.
    void baseline(int64_t diamonds) {
        // The server's view of the player's means, apart from what the game holds. Tests that pay
        // set it at least as high as the wallet, for example 5000 here against 1200 in the game.
        store().put(
            "users/" + uid() + "/server/state",
            Dict{{"baseline",
                  Dict{{"stage", 50}, {"rank", 3}, {"wallets", Dict{{"diamond", diamonds}}}, {"at", 1}}}});
    }
    // Changes only the game's own save; the baseline on the server stays as it is.
    void wallet(int64_t diamonds) { run.game().state().rec_mut("wallets")["diamond"] = diamonds; }
    int64_t diamonds() { return json::whole(json::rec(run.game().state(), "wallets"), "diamond"); }
    void open(bool refresh = true) {
        guild_ui::show(screen(), refresh);
        run.frames(1);
    }
    std::string text(std::string_view name) {
        auto *label = run.find<Label>(name);
        return label ? label->text() : std::string("<none>");
    }
    // Counts the guild rows only: other children of the list and rows waiting to be freed are left
    // out, and without a list the count is 0.
    int rows() {
        int n = 0;
        if (Node *list = run.find("GuildList"))
            for (Node *row : list->children())
                n += row->name().starts_with("GuildRow_") && !row->queued_for_freeing() ? 1 : 0;
        return n;
    }
    // Emits the signal directly, without a pointer. The button may be out of view or disabled and
    // its handler still runs, so tests check disabled() on its own. A missing button ends only
    // this helper, not the test.
    void press(std::string_view name) {
        auto *button = run.find<Button>(name);
        ASSERT_TRUE(button) << name;
        // The handler may rebuild the window, so the button is not touched after this line.
        button->pressed.emit();
        run.frames(1);
    }
    // Typing alone does not fetch a list; the search goes out with the button.
    void search(const std::string &q) {
        auto *field = run.find<TextField>("GuildSearch");
        ASSERT_TRUE(field);
        field->set_text(q);
        press("GuildSearchGo");
    }
    std::string toast() {
        Label *t = screen().feedback().toast();
        return t && t->is_visible_in_tree() ? t->text() : "";
    }
    // A guild that is not stored reads as an empty document, so a check for an empty field would
    // pass for a missing guild too.
    Dict guild_doc(const std::string &gid) { return store().get("guilds/" + gid).value_or(Dict{}); }
};

} // namespace

// Rules of the window.

TEST(GuildScreenRules, AListAnswerIsKeptOnlyUnderTheTextItWasAskedFor) {
    // The query is the text searched now, held and held_q describe the list already in hand, asked
    // is the text the arriving answer belongs to, and kept_q is the text of the list held
    // afterwards.
    struct Row {
        const char *what;
        std::string query, held_q;
        bool held;
        std::string asked, kept_q;
    };
    // In the second row the list for "ab" is in hand, so the late answer for "a" is dropped. In
    // the third nothing is held yet and the answer for "a" is kept, but a list is still wanted,
    // because "a" is not the "ab" searched now.
    const Row rows[] = {
        {"the first answer", "ab", "", false, "ab", "ab"},
        {"a slow older answer after the newer one", "ab", "ab", true, "a", "ab"},
        {"a slow older answer before the newer one", "ab", "", false, "a", "a"},
        {"the same text again", "ab", "ab", true, "ab", "ab"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        guild_ui::Held h;
        h.query = row.query;
        if (row.held)
            h.list = Dict{{"rows", List{}}, {"q", row.held_q}};
        guild_ui::take_list(h, row.asked, Dict{{"ok", true}, {"rows", List{}}});
        EXPECT_EQ(json::text(h.list, "q"), row.kept_q);
        // Whatever came in, the page shows a list only under the text searched now.
        EXPECT_EQ(guild_ui::list_wanted(h), row.kept_q != row.query);
    }
}

TEST(GuildScreenRules, ServerNumbersAreHeldAndTheRingNeverLeavesItsCircle) {
    const double nan = std::nan("");
    struct Row {
        double into, need, ratio;
    };
    // The ratio is held between 0 and 1: 150 of 100 gives 1 and -5 gives 0. A need of 0 counts as
    // a full ring, while a value that is not a number or an endless need gives an empty one.
    for (const Row &row : {Row{50, 100, 0.5}, Row{150, 100, 1}, Row{-5, 100, 0}, Row{7, 0, 1},
                           Row{nan, 100, 0}, Row{5, INFINITY, 0}})
        EXPECT_DOUBLE_EQ(guild_ui::ring_ratio(row.into, row.need), row.ratio)
            << row.into << " / " << row.need;
    // Numbers lose their fraction and are held to the range: 12.7 becomes 12, 1e300 becomes 100
    // and -4 becomes 0. Text, NaN and a missing key are no numbers to hold, so they give the
    // fallback in the last argument.
    const Dict d{{"n", 12.7}, {"big", 1e300}, {"low", -4}, {"word", "7"}, {"nan", nan}};
    EXPECT_EQ(guild_ui::bounded(d, "n", 0, 100), 12);
    EXPECT_EQ(guild_ui::bounded(d, "big", 0, 100), 100);
    EXPECT_EQ(guild_ui::bounded(d, "low", 0, 100), 0);
    EXPECT_EQ(guild_ui::bounded(d, "word", 0, 100, 3), 3);
    EXPECT_EQ(guild_ui::bounded(d, "nan", 0, 100, 9), 9);
    EXPECT_EQ(guild_ui::bounded(d, "missing", -1, 99, -1), -1);
}

TEST(GuildScreenRules, OnlyAKnownCrestIdNamesAPicture) {
    // The path a guild gets without a chosen crest, worked out from its id; every refused crest
    // below has to lead here.
    const std::string fallback = guild_rules::emblem_path("G0001", "");
    // Ids have to match the list exactly. A path, another case, an empty text and an unlisted
    // number are all turned down, so none of them becomes part of a file path.
    for (const char *hostile : {"../../secret", "boss_01/../../x", "BOSS_01", "", "boss_99"})
        EXPECT_EQ(guild_ui::crest_path("G0001", hostile), fallback) << hostile;
    EXPECT_EQ(guild_ui::crest_path("G0001", "boss_kilnlord"),
              std::string(guild_rules::EMBLEM_DIR) + "/boss_kilnlord.png");
}

TEST(GuildScreenRules, LastVisitsTurnAtTheirBoundaries) {
    const int64_t now = 1800000000;
    struct Row {
        double ago;
        std::string text;
    };
    // Values on both sides of each change: up to 599 seconds is Online, minutes run to 2 hours,
    // hours to 48, then days. Parts are cut off, not rounded, so 7199 seconds are 119 minutes. A
    // time 30 seconds ahead also reads as Online.
    const Row rows[] = {{0, "Online"},          {599, "Online"},   {600, "10 min ago"},
                        {7199, "119 min ago"},  {7200, "2 h ago"}, {172799, "47 h ago"},
                        {172800, "2 days ago"}, {-30, "Online"}};
    for (const Row &row : rows) {
        const double at = double(now) - row.ago;
        EXPECT_EQ(guild_members::last_seen_text(at, now), row.text) << row.ago;
        // Milliseconds read the same as seconds.
        EXPECT_EQ(guild_members::last_seen_text(at * 1000 + 999, now), row.text) << row.ago << " ms";
    }
    // Without a usable time the text stays empty; a zero must not turn into a visit many years
    // ago.
    for (double unknown : {0.0, -5.0, std::nan(""), double(INFINITY)})
        EXPECT_EQ(guild_members::last_seen_text(unknown, now), "") << unknown;
}

TEST(GuildScreenRules, TheRoleMatrixDecidesMenuCardAndFooter) {
    struct Row {
        const char *viewer, *target;
        bool own, menu;
        std::vector<std::string> actions;
    };
    const std::vector<std::string> vice_menu{"kick", "profile", "back"};
    // A leader gets a menu on others, with promote for a member and demote for a vice. A vice gets
    // one on plain members only, without any change of rank. A tap on the own row or by a plain
    // member opens no menu.
    const Row rows[] = {
        {"leader", "member", false, true, {"promote", "transfer", "kick", "profile", "back"}},
        {"leader", "vice", false, true, {"demote", "transfer", "kick", "profile", "back"}},
        {"leader", "leader", true, false, {}},
        {"vice", "member", false, true, vice_menu},
        {"vice", "vice", false, false, {}},
        {"vice", "leader", false, false, {}},
        {"vice", "vice", true, false, {}},
        {"member", "member", false, false, {}},
        {"member", "vice", false, false, {}},
        {"member", "leader", false, false, {}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(std::string(row.viewer) + " taps " + row.target);
        EXPECT_EQ(guild_members::opens_menu(row.viewer, row.target, row.own), row.menu);
        // The actions are compared only where a menu opens; the empty lists in the other rows are
        // not used.
        if (row.menu)
            EXPECT_EQ(guild_members::menu_actions(row.viewer, row.target), row.actions);
    }
    struct Foot {
        const char *role;
        int64_t count;
        std::vector<std::string> buttons;
    };
    // Disband is offered to a leader who is alone. With 4 members the button is leave, although a
    // leader must first pass the lead.
    for (const Foot &f : {Foot{"leader", 1, {"rename", "disband"}}, Foot{"leader", 4, {"rename", "leave"}},
                          Foot{"vice", 4, {"leave"}}, Foot{"member", 2, {"leave"}}})
        EXPECT_EQ(guild_members::footer(f.role, f.count), f.buttons) << f.role << " of " << f.count;
    // The notice may be edited by leader and vice, the crest by the leader only.
    EXPECT_TRUE(guild_hall::offers("leader").edit && guild_hall::offers("leader").crest);
    EXPECT_TRUE(guild_hall::offers("vice").edit && !guild_hall::offers("vice").crest);
    EXPECT_FALSE(guild_hall::offers("member").edit || guild_hall::offers("member").crest);
}

TEST(GuildScreenRules, TheBeastLineNamesTheNextStepOrTheTop) {
    // The second argument is the guild's level. At 7 the line also names guild level 8, which the
    // next beast step needs; the amounts are shortened, 12000 to 12K.
    const std::string three = guild_hall::beast_line(Dict{{"level", 3}, {"exp", 12000}}, 7);
    EXPECT_NE(three.find("Beast level 3/10"), std::string::npos) << three;
    EXPECT_NE(three.find("Next: +2% at 12K / 20K beast EXP"), std::string::npos) << three;
    EXPECT_NE(three.find("Guild level 8"), std::string::npos) << three;
    const std::string one = guild_hall::beast_line(Dict{{"level", 1}, {"exp", 0}}, 5);
    EXPECT_NE(one.find("Next: +1% at 0 / 5K beast EXP"), std::string::npos) << one;
    EXPECT_EQ(one.find("Guild level"), std::string::npos) << "level 5 already allows beast level 2";
    // At level 10 there is no next step, so the line ends in MAX, whatever the EXP.
    const std::string top = guild_hall::beast_line(Dict{{"level", 10}, {"exp", 250000}}, 20);
    EXPECT_TRUE(top.ends_with("Beast level 10/10  ·  MAX")) << top;
    EXPECT_EQ(top.find("Next"), std::string::npos);
    for (const auto &[pct, text] : {std::pair{0.5, "+0.5%"}, std::pair{2.0, "+2.0%"}, std::pair{5.0, "+5.0%"},
                                    std::pair{std::nan(""), "+0.0%"}})
        EXPECT_EQ(guild_hall::bonus_text(pct), text);
    // The count takes the text as typed, outer spaces included: two before, two letters and two
    // after make 6.
    EXPECT_EQ(guild_hall::notice_count("  ab  "), "6/80");
}

// Opening.

TEST(GuildWindow, TheSideShortcutAndTheMapsDoorOpenIt) {
    Guilded g;
    auto *shortcut = g.run.find<Button>("BattleShortcutGuild");
    ASSERT_TRUE(shortcut);
    shortcut->pressed.emit();
    g.run.frames(1);
    EXPECT_TRUE(g.run.find(guild_ui::MODAL));
    // The window is closed and seen to be gone, so the second opener has to bring it up by itself.
    g.screen().modals()._close_modal();
    g.run.frames(1);
    ASSERT_FALSE(g.run.find(guild_ui::MODAL));

    g.screen()._navigate(AdventureStoryMap::ROUTE);
    g.run.frames(3);
    AdventureStoryMap *map = AdventureStoryMap::on(g.screen());
    ASSERT_TRUE(map);
    // The door is answered as open, so the test does not depend on how far a new hero has come. It
    // is set before the tab is chosen, so that the tab is built with it.
    map->door_flag = [](std::string_view) { return true; };
    map->set_tab("adventure");
    g.run.frames(1);
    auto *door = g.run.find<Button>("AdventureGuild");
    ASSERT_TRUE(door);
    door->pressed.emit();
    g.run.frames(1);
    EXPECT_TRUE(g.run.find(guild_ui::MODAL));
    EXPECT_TRUE(g.run.find("GuildSearchRow")) << "a player without a guild lands on the search";
}

TEST(GuildWindow, SignedOutOrSwitchedOffItOnlySaysSo) {
    Guilded g;
    // The player is still signed in here, so the note can only come from the switch.
    g.cloud().set_features(Dict{{"guild", false}});
    g.open();
    EXPECT_EQ(g.text("GuildOff"), "Guilds are closed right now.");
    // Once signed out, the sign-in note takes the place of the closed note, and there is no search
    // either.
    g.cloud().sign_out();
    g.run.frames(2);
    g.open();
    EXPECT_EQ(g.text("GuildSignIn"), guild_ui::SIGN_IN);
    EXPECT_FALSE(g.run.find("GuildSearchRow"));
}

// Search.

TEST(GuildWindow, SearchListsThirtyOrTwentyByPrefixAndKeepsItsListUntilSearched) {
    Guilded g;
    // 26 guilds begin with "ab" in mixed case, from aB0 to Ab25, which is more than the 20 a
    // search lists.
    for (int i = 0; i < 26; ++i)
        g.guild("GA" + std::to_string(10 + i), (i % 2 ? "Ab" : "aB") + std::to_string(i), 1000 + i, 2);
    // These hold "ab" inside the name but do not begin with it. With them there are 34 guilds,
    // more than the 30 listed without a search.
    for (int i = 0; i < 8; ++i)
        g.guild("GX" + std::to_string(10 + i), "Xab" + std::to_string(i), 5000 + i, 2);
    g.open();
    EXPECT_EQ(g.rows(), 30);

    // The outer spaces are dropped and the field itself is rewritten to the text that was
    // searched.
    g.search("  ab ");
    EXPECT_EQ(g.run.find<TextField>("GuildSearch")->text(), "ab");
    EXPECT_EQ(g.rows(), 20);
    // Each row is checked, so a single Xab guild among the twenty would show that the search
    // matched inside names.
    for (Node *row : g.run.find("GuildList")->children())
        if (auto *name = dynamic_cast<Label *>(row->find("GuildRowName")))
            EXPECT_TRUE(name->text().starts_with("Ab") || name->text().starts_with("aB")) << name->text();

    // A guild founded meanwhile shows only after SEARCH, never from the held list.
    g.guild("GA99", "Abnew", 1e9, 1);
    // Closing and opening again, even with a refresh, shows the held list, since it belongs to the
    // text still searched.
    g.screen().modals()._close_modal();
    g.open(true);
    EXPECT_FALSE(g.run.find("GuildRow_GA99"));
    g.press("GuildSearchGo");
    EXPECT_TRUE(g.run.find("GuildRow_GA99"));

    // A search without a hit and a server without guilds give different texts, so both are brought
    // about: first a name nobody has, then an emptied store.
    g.search("zz");
    EXPECT_EQ(g.text("GuildListEmpty"), guild_ui::NO_MATCH);
    g.store().erase("guilds/GA99");
    for (int i = 0; i < 26; ++i)
        g.store().erase("guilds/GA" + std::to_string(10 + i));
    for (int i = 0; i < 8; ++i)
        g.store().erase("guilds/GX" + std::to_string(10 + i));
    g.search("");
    EXPECT_EQ(g.text("GuildListEmpty"), guild_ui::NONE_YET);
}

TEST(GuildWindow, AFullGuildIsRedAndClosedAndAnApplicationGoesOutOnce) {
    Guilded g;
    // Seven members fill this guild, while the other has two and still takes applications.
    g.guild("GF01", "Fullhouse", 100, 7);
    g.guild("GO01", "Openhouse", 50, 2);
    g.open();
    auto *full = g.run.find<Button>("GuildApply_GF01");
    ASSERT_TRUE(full);
    EXPECT_TRUE(full->disabled());
    // The row marks a full guild in its meta data, so the test reads the mark and not a colour.
    EXPECT_TRUE(g.run.find("GuildRow_GF01")->find("GuildRowMembers")->get_meta("full").get_bool());
    EXPECT_FALSE(g.run.find<Button>("GuildApply_GO01")->disabled());

    // Another request under way: the press is ignored and nothing is sent.
    guild_ui::held(g.screen()).busy = true;
    g.press("GuildApply_GO01");
    EXPECT_TRUE(json::rec(g.guild_doc("GO01"), "applications").empty());
    // The mark was set by the test, so the test has to take it back; the ignored press leaves it
    // alone.
    guild_ui::held(g.screen()).busy = false;

    g.press("GuildApply_GO01");
    EXPECT_EQ(json::rec(g.guild_doc("GO01"), "applications").size(), 1u);
    // The answer redraws the list, so the button is looked up again before it is checked.
    auto *applied = g.run.find<Button>("GuildApply_GO01");
    ASSERT_TRUE(applied);
    EXPECT_TRUE(applied->disabled());
    EXPECT_NE(g.toast().find(guild_ui::SENT), std::string::npos) << g.toast();
    // The request has to clear its own mark when it ends, or each later press in the window would
    // be ignored.
    EXPECT_FALSE(guild_ui::held(g.screen()).busy);

    // Its card says the same: JOIN is shut once applied.
    g.run.tap("GuildRow_GO01");
    g.run.frames(1);
    ASSERT_TRUE(g.run.find<Button>("GuildCardJoin"));
    EXPECT_TRUE(g.run.find<Button>("GuildCardJoin")->disabled());
    // A full guild's card is red and shut as its row is.
    g.open(false);
    g.run.tap("GuildRow_GF01");
    g.run.frames(1);
    ASSERT_TRUE(g.run.find("GuildCardMembers"));
    EXPECT_TRUE(g.run.find("GuildCardMembers")->get_meta("full").get_bool());
    EXPECT_TRUE(g.run.find<Button>("GuildCardJoin")->disabled());
}

TEST(GuildWindow, FoundingShowsItsNeedsAndPaysOnlyOnSuccess) {
    Guilded g;
    g.baseline(50000);
    g.guild("GT01", "Taken Name", 10, 2);
    // Names in use are kept under their lower case form, so this entry is what makes "Taken Name"
    // unavailable in any spelling of case.
    g.store().put("guild_names/taken name", Dict{{"gid", "GT01"}});
    // The rank is set to the 3 the server knows, so diamonds are the only need left to decide the
    // rows below.
    g.run.game().state().rec_mut("promotion")["rank"] = 3;

    struct Row {
        int64_t diamonds;
        bool cost_red, create_on;
    };
    // The price is 10000: with one diamond less the cost is red and the button shut, with exactly
    // the price both open up.
    for (const Row &row : {Row{9999, true, false}, Row{10000, false, true}}) {
        g.wallet(row.diamonds);
        g.open();
        g.press("GuildCreate");
        auto *cost = g.run.find("GuildCreateCost");
        ASSERT_TRUE(cost);
        auto *cost_text = dynamic_cast<Label *>(cost->find("ChipText"));
        ASSERT_TRUE(cost_text);
        ASSERT_TRUE(g.run.find<Button>("GuildCreateOk"));
        EXPECT_EQ(cost_text->theme_color("font_color") == ui_kit::RED, row.cost_red) << row.diamonds;
        EXPECT_EQ(!g.run.find<Button>("GuildCreateOk")->disabled(), row.create_on) << row.diamonds;
    }

    // The dialog of the last row, with 10000 diamonds, is still open and is used from here on.
    // Typing does not rebuild it, so these two pointers hold until the button is pressed.
    auto *field = g.run.find<TextField>("GuildCreateName");
    auto *status = g.run.find<Label>("GuildCreateStatus");
    ASSERT_TRUE(field && status);
    struct Typed {
        const char *name;
        std::string text;
        bool red;
    };
    // An empty field shows the same length hint as a single letter, but not in red, because
    // nothing wrong has been typed yet. A double space breaks another rule and gets its own text.
    for (const Typed &t : {Typed{"a", "3-16 characters", true}, Typed{"", "3-16 characters", false},
                           Typed{"Two  spaces", "Letters, numbers, _ and single spaces only", true},
                           Typed{"Good Name", "3-16 characters", false}}) {
        field->set_text(t.name);
        EXPECT_EQ(status->text(), t.text) << t.name;
        EXPECT_EQ(status->theme_color("font_color") == ui_kit::RED, t.red) << t.name;
    }

    // Typed in lower case while the guild is called "Taken Name": case alone does not make a name
    // free.
    field->set_text("taken name");
    g.press("GuildCreateOk");
    ASSERT_TRUE(g.run.find<Label>("GuildCreateStatus"));
    EXPECT_EQ(g.run.find<Label>("GuildCreateStatus")->text(), "Taken");
    ASSERT_TRUE(g.run.find<TextField>("GuildCreateName"));
    // The refused try costs nothing, and the dialog stays open for another name.
    EXPECT_EQ(g.diamonds(), 10000);

    // The outer spaces do not count, so the guild is founded as "Brand New" and 10000 less 10000
    // leaves 0.
    g.run.find<TextField>("GuildCreateName")->set_text("  Brand New ");
    g.press("GuildCreateOk");
    EXPECT_EQ(g.diamonds(), 0) << "the cost leaves once";
    EXPECT_TRUE(g.run.find("GuildHeader"));
    EXPECT_EQ(g.text("GuildName"), "Brand New");
}

TEST(GuildWindow, TheCrestDialogMarksTheCrestShownAndAHostileIdFallsBack) {
    Guilded g;
    // The stored crest id is not in the list, so the window has to fall back as it does for a
    // guild without one.
    g.member_of("GC01", "leader", 2, "", 0, Dict{{"emblem", "../../evil"}});
    g.open();
    ASSERT_TRUE(g.run.find("GuildEmblemEdit"));
    g.press("GuildEmblemEdit");
    // The crest such a guild shows, worked out from its id; the dialog must mark this one.
    const std::string picked = guild_rules::emblem_for("GC01", "");
    int marked = 0;
    for (std::string_view id : guild_rules::EMBLEMS) {
        Node *tile = g.run.find("GuildEmblem_" + std::string(id));
        ASSERT_TRUE(tile) << id;
        // A tile that is not the current one may lack the mark altogether, so its type is checked
        // before it is read as a bool.
        const bool current = tile->get_meta("current").is_bool() && tile->get_meta("current").get_bool();
        marked += current;
        EXPECT_EQ(current, id == picked) << id;
    }
    EXPECT_EQ(marked, 1);
    // The choice goes to the server's document first, and the header then shows the same id.
    g.press("GuildEmblem_boss_kilnlord");
    EXPECT_EQ(json::text(g.guild_doc("GC01"), "emblem"), "boss_kilnlord");
    ASSERT_TRUE(g.run.find("GuildHeader"));
    EXPECT_EQ(g.run.find("GuildHeader")->find("GuildEmblem")->get_meta("crest").get_string(),
              "boss_kilnlord");
}

// The hall.

TEST(GuildHall, EachRoleSeesItsOwnHeaderTools) {
    struct Row {
        const char *role;
        bool edit, crest;
    };
    for (const Row &row :
         {Row{"member", false, false}, Row{"vice", true, false}, Row{"leader", true, true}}) {
        SCOPED_TRACE(row.role);
        Guilded g;
        g.member_of("GH01", row.role, 3);
        g.open();
        ASSERT_TRUE(g.run.find("GuildHeader"));
        // A tool the role may not use is not built at all, so it is enough to ask whether the node
        // is there.
        EXPECT_EQ(bool(g.run.find("GuildNoticeEdit")), row.edit);
        EXPECT_EQ(bool(g.run.find("GuildEmblemEdit")), row.crest);
        EXPECT_EQ(g.text("GuildNotice"), guild_ui::NO_NOTICE);
    }
}

TEST(GuildHall, CheckInTurnsToDoneAndADonationWithoutDiamondsSendsNothing) {
    Guilded g;
    g.member_of("GD01", "member", 2);
    g.open();
    ASSERT_TRUE(g.run.find<Button>("GuildCheckin"));
    g.press("GuildCheckin");
    // The check-in redraws the hall, so the button found here is the one that says it is done.
    auto *done = g.run.find<Button>("GuildCheckin");
    ASSERT_TRUE(done);
    EXPECT_TRUE(done->disabled());
    EXPECT_NE(g.toast().find("guild coins"), std::string::npos) << g.toast();

    // One diamond short of the 500. The whole guild document is kept for comparison, so any write
    // at all would be noticed.
    g.wallet(499);
    const Dict before = g.guild_doc("GD01");
    g.press("GuildDonate");
    ASSERT_TRUE(g.run.find("GuildDonateConfirm"));
    auto *cost = dynamic_cast<Label *>(g.run.find("GuildDonateCost")->find("ChipText"));
    ASSERT_TRUE(cost);
    EXPECT_EQ(cost->text(), "-500");
    // The confirmation still opens without enough diamonds; the refusal comes only with this
    // press.
    g.press("GuildDonateOk");
    EXPECT_EQ(g.toast(), "Not enough diamonds");
    EXPECT_EQ(g.guild_doc("GD01"), before);
    EXPECT_EQ(g.diamonds(), 499);
    // The early refusal must not leave the window marked as busy, or no later request would go
    // out.
    EXPECT_FALSE(guild_ui::held(g.screen()).busy);
}

TEST(GuildHall, TheNoticeEditorCountsAndSpacesOnlyClearTheNotice) {
    Guilded g;
    g.member_of("GN01", "vice", 2, "Old words");
    g.open();
    g.press("GuildNoticeEdit");
    auto *field = g.run.find<TextField>("GuildNoticeText");
    ASSERT_TRUE(field);
    // The counter shows the three spaces as typed, 3/80, but saving trims them, which leaves an
    // empty notice.
    field->set_text("   ");
    EXPECT_TRUE(g.text("GuildNoticeCount").ends_with("3/80")) << g.text("GuildNoticeCount");
    // Another request under way: the save sends nothing.
    guild_ui::held(g.screen()).busy = true;
    g.press("GuildNoticeSave");
    EXPECT_EQ(json::text(g.guild_doc("GN01"), "notice"), "Old words");
    guild_ui::held(g.screen()).busy = false;
    // The editor stayed open after the ignored press, so the same text is now saved and clears the
    // old one.
    g.press("GuildNoticeSave");
    EXPECT_EQ(json::text(g.guild_doc("GN01"), "notice"), "");
    EXPECT_EQ(g.text("GuildNotice"), guild_ui::NO_NOTICE);
}

TEST(GuildHall, TheTabIsKeptAndTheLaterTabsSaySo) {
    Guilded g;
    g.member_of("GT02", "member", 1);
    g.open();
    g.press("GuildTabShop");
    EXPECT_TRUE(g.run.find("GuildTabLater"));
    g.screen().modals()._close_modal();
    g.run.frames(1);
    g.open();
    // The tab is held outside the window, so it outlives closing; the shop has index 2.
    EXPECT_EQ(guild_ui::held(g.screen()).tab, 2);
    EXPECT_TRUE(g.run.find("GuildTabLater"));
    g.press("GuildTabMembers");
    EXPECT_TRUE(g.run.find("GuildMembers"));
}

TEST(GuildHall, PlayerTextWithAListedWordIsDrawnMasked) {
    Guilded g;
    // A word of the packaged list only, so the drawn text shows the game's own list is used.
    const std::string word = "wankstain";
    ASSERT_EQ(social_rules::filter_text(word), word) << "the built-in lists leave it";
    // The list the window itself uses, asked from the guild service, so test and screen mask with
    // the same words.
    const social_rules::WordList &words = g.social().guild().words();
    const std::string notice = "we " + word + " around", name = "Guild " + word;
    ASSERT_NE(social_rules::filter_text(notice, words), notice) << "the packaged list masks it";
    g.member_of("GM01", "member", 1, notice);
    // The helper above gives fixed names, so the guild's and the leader's names are changed in the
    // stored document before the window is opened.
    Dict doc = g.guild_doc("GM01");
    doc["name"] = name;
    doc["members"].as_object()["o0"].as_object()["name"] = word;
    g.store().put("guilds/GM01", doc);
    g.open();
    // The expected text comes from the same filter, so the test asks for masked text without
    // fixing how the mask looks.
    EXPECT_EQ(g.text("GuildNotice"), social_rules::filter_text(notice, words));
    EXPECT_EQ(g.text("GuildName"), social_rules::filter_text(name, words));
    auto *row = g.run.find("GuildMember_o0");
    ASSERT_TRUE(row);
    auto *member = dynamic_cast<Label *>(row->find("GuildMemberName"));
    ASSERT_TRUE(member);
    EXPECT_EQ(member->text().find(word), std::string::npos) << member->text();
}

// Members.

TEST(GuildMembers, TheLeaderWithMembersOnlyHearsWhyAndLeavingReturnsToAFreshSearch) {
    Guilded g;
    g.member_of("GL01", "leader", 2);
    g.open();
    EXPECT_TRUE(g.run.find("GuildRename"));
    EXPECT_FALSE(g.run.find("GuildDisband"));
    // A leader who still has members gets an explanation and no confirmation, and the check of the
    // member list below shows that nothing was sent.
    g.press("GuildLeave");
    EXPECT_EQ(g.text("GuildInfoText"), guild_members::PASS_FIRST);
    EXPECT_TRUE(json::rec(json::rec(g.guild_doc("GL01"), "members"), g.uid()).size() > 0);

    // Tapping another member opens the menu; as a plain member the same tap opens the card.
    g.open();
    g.run.tap("GuildMember_o0");
    g.run.frames(1);
    EXPECT_TRUE(g.run.find("GuildMakeVice"));
    EXPECT_TRUE(g.run.find("GuildMakeLeader"));
    EXPECT_TRUE(g.run.find("GuildKick"));

    Guilded m;
    m.guild("GS01", "Somewhere", 10, 2);
    // An empty list is held for the empty search, as if fetched before the guild was there. If
    // leaving kept it, the search page would show no rows.
    guild_ui::held(m.screen()).list = Dict{{"rows", List{}}, {"q", ""}};
    m.member_of("GL02", "member", 2);
    m.open();
    m.run.tap("GuildMember_o0");
    m.run.frames(1);
    EXPECT_FALSE(m.run.find("GuildMakeVice"));
    // Leaving takes two steps for a plain member: the button, then the confirmation.
    m.press("GuildLeave");
    m.press("GuildConfirmOk");
    EXPECT_TRUE(m.run.find("GuildSearchRow"));
    EXPECT_TRUE(m.run.find("GuildRow_GS01")) << "the list is fetched again after leaving";
}

TEST(GuildMembers, PassingTheLeadAndRemovingFollowTheServersAnswer) {
    Guilded g;
    g.member_of("GK01", "leader", 5);
    g.open();
    // Removing is closed around the weekly close: the refusal names the local times.
    g.store().set_key("clock", Value(CLOSING));
    g.run.tap("GuildMember_o1");
    g.run.frames(1);
    g.press("GuildKick");
    g.press("GuildConfirmOk");
    // Only the beginning is compared, because the times that follow are local and depend on where
    // the test runs.
    EXPECT_TRUE(g.toast().starts_with("Removing members is closed from")) << g.toast();
    EXPECT_TRUE(g.run.find("GuildMember_o1"));
    g.store().set_key("clock", Value(WEDNESDAY));
    // Three removals a day; the fourth is refused and the list stays as it was.
    for (const char *uid : {"o1", "o2", "o3", "o4"}) {
        // The refused try before the weekly close does not count: o1 is removed now, then o2 and
        // o3, and o4 is the fourth.
        SCOPED_TRACE(uid);
        g.run.tap(std::string("GuildMember_") + uid);
        g.run.frames(1);
        g.press("GuildKick");
        g.press("GuildConfirmOk");
    }
    // The toast is the one of the last pass. Of the five others, o0 and o4 are left, and o0 can
    // take over the lead below.
    EXPECT_EQ(g.toast(), "3 members can be removed a day.");
    EXPECT_TRUE(g.run.find("GuildMember_o4"));
    EXPECT_FALSE(g.run.find("GuildMember_o1"));

    // After the lead is passed the window follows the new role: rename and the notice tool are
    // gone, and leaving is offered.
    g.run.tap("GuildMember_o0");
    g.run.frames(1);
    g.press("GuildMakeLeader");
    EXPECT_NE(g.text("ConfirmMessage").find("Other0"), std::string::npos) << g.text("ConfirmMessage");
    g.press("GuildConfirmOk");
    ASSERT_TRUE(g.run.find("GuildMemberFooter"));
    EXPECT_FALSE(g.run.find("GuildRename"));
    EXPECT_TRUE(g.run.find("GuildLeave"));
    EXPECT_FALSE(g.run.find("GuildNoticeEdit")) << "the former leader is a plain member";
}

TEST(GuildHall, TwoDonationsPayOnceEachAndThenTheButtonRestsMuted) {
    Guilded g;
    g.baseline(5000);
    g.member_of("GD02", "member", 2);
    // Enough for two donations of 500 with 200 to spare, so a cost taken twice would show at once.
    g.wallet(1200);
    g.open();
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        g.press("GuildDonate");
        g.press("GuildDonateOk");
        ASSERT_TRUE(g.run.find("GuildHeader"));
    }
    EXPECT_EQ(g.diamonds(), 200) << "each accepted donation took its 500 once";
    auto *donate = g.run.find<Button>("GuildDonate");
    ASSERT_TRUE(donate);
    // 200 diamonds would not pay a third donation either, so the 0/2 below is what shows that the
    // count has run out.
    EXPECT_TRUE(donate->disabled());
    EXPECT_EQ(g.text("GuildDonateLeft"), "0/2");
    EXPECT_EQ(g.run.find<Label>("GuildDonatePrice")->theme_color("font_color"), ui_kit::MUTED);
    EXPECT_EQ(g.run.find<Label>("GuildDonateCaption")->theme_color("font_color"), ui_kit::MUTED);
}

TEST(GuildMembers, ARenamePaysOnSuccessAndARefusalKeepsTheTypedName) {
    Guilded g;
    g.baseline(30000);
    g.member_of("GR01", "leader", 2);
    g.wallet(20000);
    g.open();
    g.press("GuildRename");
    g.run.find<TextField>("GuildRenameName")->set_text(" New Banner ");
    // Another request under way: the press sends nothing and pays nothing.
    guild_ui::held(g.screen()).busy = true;
    g.press("GuildRenameOk");
    EXPECT_NE(json::text(g.guild_doc("GR01"), "name"), "New Banner");
    EXPECT_EQ(g.diamonds(), 20000);
    // The dialog is still open with the typed name, so the same button now sends it, and only this
    // press costs the 10000.
    guild_ui::held(g.screen()).busy = false;
    g.press("GuildRenameOk");
    EXPECT_EQ(json::text(g.guild_doc("GR01"), "name"), "New Banner");
    EXPECT_EQ(g.diamonds(), 10000);
    EXPECT_EQ(g.text("GuildName"), "New Banner");

    // Once in 7 days: the second is refused, the window stays with what was typed, nothing is paid.
    g.press("GuildRename");
    // The 10000 left would pay for another rename, so the refusal below comes from the waiting
    // time and not from the price.
    g.run.find<TextField>("GuildRenameName")->set_text("Other Banner");
    g.press("GuildRenameOk");
    EXPECT_EQ(g.toast(), "The name can be changed once every 7 days.");
    ASSERT_TRUE(g.run.find<TextField>("GuildRenameName"));
    EXPECT_EQ(g.run.find<TextField>("GuildRenameName")->text(), "Other Banner");
    EXPECT_EQ(g.diamonds(), 10000);
}

TEST(GuildMembers, ApplicationsShowOnlyToOfficersAndAnswerWithoutAsking) {
    Guilded g;
    // Applications are stored in the guild under the applicant's uid; the row and its buttons
    // carry that uid in their names.
    const Dict apps{{"ap1", Dict{{"name", "Hopeful"}, {"stage", 42}, {"at", g.now()}}}};
    g.member_of("GP01", "vice", 2, "", 0, Dict{{"applications", apps}});
    // The applicant's own records: a player with a name and with no guild.
    g.store().put("users/ap1/server/guild", Dict{{"gid", ""}});
    g.store().put("users/ap1", Dict{{"profile", Dict{{"name", "Hopeful"}}}});
    g.open();
    EXPECT_EQ(g.text("GuildApplicationStage"), "Wants to join · Stage 42");
    // Rejecting takes effect with this one press; no confirmation comes between.
    g.press("GuildReject_ap1");
    EXPECT_TRUE(json::rec(g.guild_doc("GP01"), "applications").empty());
    EXPECT_FALSE(g.run.find("GuildApplication_ap1"));

    Guilded m;
    // The same application in a guild where the player is a plain member, who does not get to see
    // it.
    m.member_of("GP02", "member", 2, "", 0, Dict{{"applications", apps}});
    m.open();
    EXPECT_FALSE(m.run.find("GuildApplication_ap1"));
}

// Shots.

TEST(GuildShots, TheHallShowsItsRingRowAndTabs) {
    Guilded g;
    // The hall is drawn from sample content, so no guild has to be stored for the picture.
    guild_ui::show_hall_sample(g.screen());
    g.run.frames(3);
    ASSERT_TRUE(g.run.find("GuildHeader"));
    const Image shot = g.run.shot("guild_hall.png");
    // Picture pixels for each screen unit, taken from the widths and used for both axes;
    // rectangles of nodes have to be multiplied by it before the picture is read.
    const float scale = float(shot.width()) / g.screen().size().x;
    const auto pixel = [&](Vec2 at) {
        return shot.get_pixel(int(std::floor(at.x * scale)), int(std::floor(at.y * scale)));
    };
    // Adds up the differences of the three channels, each from 0 to 1, so 0.2 is about 51 byte
    // steps shared among them. This leaves room for soft edges.
    const auto near = [](Color a, Color b) {
        return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b) < 0.2f;
    };
    // The ring's arc starts at the top and runs clockwise: its gold stands a little right of the top.
    const Rect2 ring = g.run.find("GuildExp")->global_rect();
    // Half the ring's size less 4, which puts the probe on the drawn line and not on its outer
    // edge.
    const float r = guild_ui::RING * 0.5f - 4;
    // An angle of 0.35 radians is about 20 degrees clockwise from the top. The cosine is
    // subtracted because y grows downwards. The arc has to be filled beyond about 5.6 % for the
    // probe to meet gold.
    const Vec2 top{ring.position.x + ring.size.x * 0.5f + r * std::sin(0.35f),
                   ring.position.y + ring.size.y * 0.5f - r * std::cos(0.35f)};
    EXPECT_TRUE(near(pixel(top), guild_ui::CREST_GOLD)) << "ring top";
    // The own row is drawn in the highlighted edge.
    Node *own = g.run.find("GuildMember_" + g.uid());
    ASSERT_TRUE(own);
    const Rect2 row = dynamic_cast<Control *>(own)->global_rect();
    EXPECT_TRUE(
        near(pixel({row.position.x + row.size.x * 0.5f, row.position.y + 1}), window_kit::ROW_READY_EDGE))
        << "own row edge";
    // The tab bar shows its tabs with several colours, the active one among them.
    const Rect2 tab = g.run.find("GuildTabMembers")->global_rect();
    // More than three colours are asked for, since a bare fill with no text or edge would give
    // fewer.
    EXPECT_GT(game_run::shot_colours(shot, Rect2(tab.position * scale, tab.size * scale)), 3u);
}
