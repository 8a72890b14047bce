// The guild client of a signed-in device: its view across sessions, the beast bonus, the diamond
// payments after the server's success and the boss finishes kept across sign-outs and accounts. The
// server's "guild" function is played by a script on the device's transport; every other op goes
// to the emulation.

#include "cloud/guild_client.h"
#include "cloud/server_functions.h"
#include "cloud/social_rules.h"
#include "guild_fixture.h"

#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <optional>
#include <string>
#include <vector>

using namespace social_test;
using namespace guild_test;

namespace {

Dict answer_of(std::function<void(guild_client::Done)> call) {
    std::optional<Dict> got;
    call([&](const Dict &r) { got = r; });
    EXPECT_TRUE(got) << "answered inside the call";
    return got.value_or(Dict{});
}

} // namespace

TEST(GuildSession, TheViewFollowsTheSession) {
    World w;
    GuildDevice d(w);
    d.start();
    ASSERT_EQ(d.device.node->status(), "ready");
    // The session's refresh carries the fighter of the current loadout and becomes the view.
    ASSERT_EQ(d.script.sent_of("get").size(), 1u);
    EXPECT_EQ(json::rec(d.script.sent_of("get")[0], "snap"), d.fighter);
    EXPECT_EQ(d.guild().gid(), "g1");
    EXPECT_EQ(d.guild().channel(), "g_g1");
    EXPECT_DOUBLE_EQ(d.guild().beast_atk_pct(), 2.5);
    EXPECT_EQ(d.channels, std::vector<std::string>{"g_g1"});
    EXPECT_EQ(d.recalculations, 1);
    CloudLive live;
    live.set(d.device.node.get());
    EXPECT_DOUBLE_EQ(live.guild_beast_atk_pct(), 2.5);
    EXPECT_DOUBLE_EQ(CloudLive{}.guild_beast_atk_pct(), 0.0) << "a game without a node has no guild";

    // A failed refresh keeps the view; one without the fighter sends no snapshot.
    d.script.replies["get"] = Dict{{"ok", false}, {"error_code", "timeout"}};
    const Dict failed = answer_of([&](guild_client::Done done) { d.guild().refresh(done, false); });
    EXPECT_EQ(json::text(failed, "reason"), "call_failed");
    EXPECT_FALSE(d.script.sent_of("get").back().contains("snap"));
    EXPECT_EQ(d.guild().gid(), "g1");

    // Leaving locally: no guild, no boss, the member view kept, no bonus.
    d.guild().leave_local();
    EXPECT_TRUE(d.guild().view().at("guild").is_null());
    EXPECT_FALSE(d.guild().view().contains("boss"));
    EXPECT_EQ(json::rec(d.guild().view(), "me"), json::rec(IN_GUILD, "me"));
    EXPECT_EQ(d.guild().channel(), "");
    EXPECT_EQ(d.channels.back(), "");
    EXPECT_DOUBLE_EQ(d.guild().beast_atk_pct(), 0.0);

    // The session's end empties the view.
    d.script.replies["get"] = guild_answer(IN_GUILD);
    answer_of([&](guild_client::Done done) { d.guild().refresh(done); });
    d.device.node->sign_out();
    EXPECT_TRUE(d.guild().view().empty());
    EXPECT_DOUBLE_EQ(d.guild().beast_atk_pct(), 0.0);
    EXPECT_EQ(
        json::text(answer_of([&](guild_client::Done done) { d.guild().call_op("get", {}, done); }), "reason"),
        "signed_out");
}

TEST(GuildSession, SwitchesDecideWhatIsAsked) {
    World w;
    GuildDevice beastless(w, false);
    beastless.start();
    EXPECT_EQ(beastless.guild().gid(), "g1");
    EXPECT_DOUBLE_EQ(beastless.guild().beast_atk_pct(), 0.0) << "the beast switch is off";

    World w2;
    GuildDevice closed(w2);
    w2.server->store().put(server_functions::APP_CONFIG, Dict{{"guild", false}});
    closed.start();
    EXPECT_TRUE(closed.script.sent.empty()) << "guilds are off: no refresh";
    EXPECT_FALSE(closed.guild().enabled());
    std::optional<std::string> name;
    closed.guild().card_guild("someone", [&](const std::string &n) { name = n; });
    EXPECT_EQ(name, "");
}

TEST(GuildSession, PaymentsFollowTheServersSuccess) {
    World w;
    GuildDevice d(w);
    d.start();
    const int64_t start = d.wallet();
    ASSERT_EQ(start, 50000);
    d.device.state["promotion"] = Dict{{"rank", 3}};

    // A failed local check sends nothing and changes nothing.
    struct Refused {
        std::function<void(guild_client::Done)> call;
        std::string reason;
    };
    const Refused refused[] = {
        {[&](guild_client::Done done) { d.guild().create("ab", done); }, "name_length"},
        {[&](guild_client::Done done) { d.guild().rename("Iron  Wolves", done); }, "name_chars"},
    };
    for (const Refused &r : refused)
        EXPECT_EQ(json::text(answer_of(r.call), "reason"), r.reason);
    d.device.state["promotion"] = Dict{{"rank", 2}};
    EXPECT_EQ(json::text(answer_of([&](guild_client::Done done) { d.guild().create("Iron Wolves", done); }),
                         "reason"),
              "rank");
    json::rec_mut(d.device.state, "wallets")["diamond"] = 499;
    EXPECT_EQ(json::text(answer_of([&](guild_client::Done done) { d.guild().donate(done); }), "reason"),
              "diamonds");
    EXPECT_EQ(d.script.sent.size(), 1u) << "only the session's refresh went out";
    EXPECT_EQ(d.wallet(), 499);
    EXPECT_TRUE(d.spends.spends.empty());

    // Founding without a cost in the answer still takes the founding price, after the save.
    json::rec_mut(d.device.state, "wallets")["diamond"] = start;
    d.device.state["promotion"] = Dict{{"rank", 3}};
    d.script.replies["create"] = guild_answer(Dict{{"gid", "g2"}});
    const int saves = d.device.saves;
    const Dict made = answer_of([&](guild_client::Done done) { d.guild().create("Iron Wolves", done); });
    EXPECT_TRUE(json::flag(made, "ok"));
    EXPECT_FALSE(made.contains("saved"));
    EXPECT_EQ(json::text(d.script.sent_of("create").at(0), "name"), "Iron Wolves");
    EXPECT_EQ(d.wallet(), start - 10000);
    EXPECT_EQ(d.device.saves, saves + 1);
    ASSERT_EQ(d.spends.spends.size(), 1u);
    EXPECT_EQ(d.spends.spends[0].amount, 10000);
    EXPECT_EQ(d.spends.spends[0].saves_before, saves + 1) << "reported after the save";
    EXPECT_TRUE(d.device.node->uploads().pending());
    EXPECT_TRUE(d.device.node->uploads().urgent() || d.device.node->uploads().countdown() >= 0.0);

    // A refusal pays nothing.
    d.script.replies["rename"] = guild_answer(Dict{{"ok", false}, {"reason", "rename_wait"}});
    EXPECT_EQ(json::text(answer_of([&](guild_client::Done done) { d.guild().rename("Iron Owls", done); }),
                         "reason"),
              "rename_wait");
    EXPECT_EQ(d.wallet(), start - 10000);

    // A wallet smaller than the accepted cost ends at 0.
    json::rec_mut(d.device.state, "wallets")["diamond"] = 600;
    d.script.replies["donate"] = guild_answer(Dict{{"cost", 900}, {"coins", 10}});
    EXPECT_TRUE(json::flag(answer_of([&](guild_client::Done done) { d.guild().donate(done); }), "ok"));
    EXPECT_EQ(d.wallet(), 0);
    EXPECT_EQ(d.spends.spends.back().amount, 600);

    // A payment whose save fails puts the wallet back, reports no spend and says so.
    json::rec_mut(d.device.state, "wallets")["diamond"] = 5000;
    d.device.files.fail_on(FaultyFileSystem::Op::Write, Device::SAVE);
    const size_t reported = d.spends.spends.size();
    const Dict unsaved = answer_of([&](guild_client::Done done) { d.guild().donate(done); });
    EXPECT_TRUE(json::flag(unsaved, "ok"));
    EXPECT_FALSE(json::flag(unsaved, "saved", true));
    EXPECT_EQ(d.wallet(), 5000);
    EXPECT_EQ(d.spends.spends.size(), reported);
}

TEST(GuildSession, SearchesCardsAndHistory) {
    World w;
    GuildDevice d(w);
    d.start();
    d.script.replies["list"] = guild_answer(Dict{{"rows", List{}}});
    answer_of([&](guild_client::Done done) { d.guild().list("  Iron WOLVES \t", done); });
    EXPECT_EQ(json::text(d.script.sent_of("list").at(0), "q"), "iron wolves");
    d.script.replies["info"] = guild_answer(Dict{{"guild", Dict{{"id", "g7"}}}});
    answer_of([&](guild_client::Done done) { d.guild().info("g7", done); });
    EXPECT_EQ(json::text(d.script.sent_of("info").at(0), "gid"), "g7");

    // The player card's guild name.
    std::vector<std::string> asked;
    d.script.other["get_doc"] = [&](const Dict &args, cloud_backend::OpCallback done) {
        asked.push_back(json::text(args, "path"));
        done(Dict{{"ok", true}, {"exists", true}, {"data", Dict{{"name", "Iron Wolves"}}}});
    };
    std::optional<std::string> name;
    d.guild().card_guild("friend-1", [&](const std::string &n) { name = n; });
    EXPECT_EQ(name, "Iron Wolves");
    EXPECT_EQ(asked, std::vector<std::string>{"users/friend-1/public/guild"});
    for (std::string_view bad : {"", "../config", "a/b"}) {
        name.reset();
        d.guild().card_guild(bad, [&](const std::string &n) { name = n; });
        EXPECT_EQ(name, "") << bad;
    }
    EXPECT_EQ(asked.size(), 1u);

    // History: the newest page of the guild's channel, dropped when the guild changed meanwhile.
    std::vector<std::pair<Dict, cloud_backend::OpCallback>> queries;
    d.script.other["query"] = [&](const Dict &args, cloud_backend::OpCallback done) {
        queries.emplace_back(args, std::move(done));
    };
    const Dict rows = Dict{{"ok", true}, {"rows", List{Dict{{"_id", "m1"}, {"text", "hi"}}}}};
    d.guild().load_history();
    ASSERT_EQ(queries.size(), 1u);
    EXPECT_EQ(json::text(queries[0].first, "collection"), "chat/g_g1/messages");
    EXPECT_EQ(json::text(queries[0].first, "order"), "created_at");
    EXPECT_TRUE(json::flag(queries[0].first, "desc"));
    EXPECT_EQ(json::whole(queries[0].first, "limit", 0), social_rules::CHAT_PAGE);
    queries[0].second(rows);
    ASSERT_EQ(d.histories.size(), 1u);
    EXPECT_EQ(json::text(d.histories[0], "channel"), "g_g1");
    EXPECT_EQ(json::text(json::list(d.histories[0], "messages").at(0).get_object(), "id"), "m1");

    d.guild().load_history();
    d.guild().leave_local();
    queries[1].second(rows);
    EXPECT_EQ(d.histories.size(), 1u) << "the player left before the answer";
    d.guild().load_history();
    EXPECT_EQ(queries.size(), 2u) << "no guild, no history";

    // A guild id that is no plain name never reaches a path.
    for (std::string_view bad : {"g1/../../config", "g 1", ""}) {
        d.script.replies["get"] = guild_answer(Dict{{"guild", Dict{{"id", bad}}}, {"me", Dict{}}});
        answer_of([&](guild_client::Done done) { d.guild().refresh(done); });
        EXPECT_EQ(d.guild().gid(), "") << bad;
        EXPECT_EQ(d.guild().channel(), "") << bad;
        d.guild().load_history();
        EXPECT_EQ(queries.size(), 2u) << bad;
    }
}

TEST(GuildSession, AttacksAndTheirFinishes) {
    World w;
    GuildDevice d(w);
    d.start();
    d.script.replies["boss_start"] = guild_answer(Dict{{"week", d.week()}, {"attempts_left", 1}});
    const Dict started = answer_of([&](guild_client::Done done) { d.guild().boss_start(done); });
    const std::string attempt = json::text(started, "attempt");
    EXPECT_EQ(attempt, json::text(d.script.sent_of("boss_start").at(0), "attempt"));
    ASSERT_EQ(attempt.size(), 22u);
    EXPECT_EQ(attempt.substr(0, 2), "gb");
    EXPECT_EQ(attempt.find_first_not_of("0123456789abcdefghijklmnopqrstuvwxyz", 2), std::string::npos);
    EXPECT_NE(guild_client::new_attempt_id(), guild_client::new_attempt_id());

    // Paused mid-attack: the damage so far waits in the file.
    d.guild().remember(attempt, d.week(), 300);
    ASSERT_EQ(d.guild().pending().size(), 1u);
    EXPECT_DOUBLE_EQ(d.guild().pending()[0].damage, 300);

    // A finish whose reply times out stays; the next profile step sends it again.
    d.guild().boss_finish(attempt, d.week(), 450);
    ASSERT_EQ(d.script.held.size(), 1u);
    d.script.held.front().answer(cloud_backend::failure("timeout"));
    d.script.held.clear();
    ASSERT_EQ(d.guild().pending().size(), 1u);
    EXPECT_DOUBLE_EQ(d.guild().pending()[0].damage, 450);

    // Signed out: kept, then sent after sign-in and forgotten on the server's "duplicate".
    const std::string account = d.device.account;
    d.device.node->sign_out();
    const std::string later = guild_client::new_attempt_id();
    d.guild().boss_finish(later, d.week(), 90);
    d.script.replies["boss_finish"] = guild_answer(Dict{{"duplicate", true}});
    d.sign_in_as(account);
    EXPECT_EQ(d.script.sent_of("boss_finish").size(), 3u) << "the timed-out one and the signed-out one";
    EXPECT_TRUE(d.guild().pending().empty());
    ASSERT_NE(d.guild().finishes(), nullptr);
    EXPECT_TRUE(d.guild().finishes()->pending().empty());
}

TEST(GuildSession, AFinishWaitsForItsOwnAccount) {
    World w;
    GuildDevice d(w);
    d.start();
    const std::string a = d.device.account;
    d.script.replies["boss_start"] = guild_answer(Dict{{"week", d.week()}});
    const std::string attempt =
        json::text(answer_of([&](guild_client::Done done) { d.guild().boss_start(done); }), "attempt");
    // Three unsent finishes of A are all kept.
    d.device.node->sign_out();
    for (const std::string &id : {attempt, guild_client::new_attempt_id(), guild_client::new_attempt_id()})
        d.guild().boss_finish(id, d.week(), 100);
    ASSERT_EQ(d.guild().finishes()->pending_for(a).size(), 3u);

    // B signs in: A's finishes are neither sent nor settled.
    d.script.replies["boss_finish"] = guild_answer(Dict{{"damage", 100}});
    d.sign_in_as("uid-b");
    EXPECT_TRUE(d.script.sent_of("boss_finish").empty());
    EXPECT_TRUE(d.guild().pending().empty()) << "B has none";
    EXPECT_EQ(d.guild().finishes()->pending_for(a).size(), 3u);

    // A again: all three go out and the answers settle them.
    d.sign_in_as(a);
    EXPECT_EQ(d.script.sent_of("boss_finish").size(), 3u);
    EXPECT_TRUE(d.guild().finishes()->pending().empty());
}

TEST(GuildClient, KickClosedNamesTheWindowInLocalTime) {
    EXPECT_EQ(guild_client::message("kick_closed", {}, 0),
              "Removing members is closed from Sunday 20:00 to Sunday 21:10.");
    EXPECT_EQ(guild_client::message("kick_closed", {}, 180),
              "Removing members is closed from Sunday 23:00 to Monday 00:10.");
    const reset_clock::Translate turkish = [](std::string_view s) -> std::string {
        if (s == "Removing members is closed from %s %s to %s %s.")
            return "%s %s ile %s %s arasında üye çıkarılamaz.";
        if (s == "Sunday")
            return "Pazar";
        return std::string(s);
    };
    EXPECT_EQ(guild_client::message("kick_closed", turkish, 0),
              "Pazar 20:00 ile Pazar 21:10 arasında üye çıkarılamaz.");
    // Every other text goes out as written; the screen translates it.
    EXPECT_EQ(guild_client::message("full", turkish), "This guild is full.");
    EXPECT_EQ(guild_client::message("no_such_code"), "Could not reach the server. Try again.");
}
