// The guild function's documents, views and membership on every store engine.

#include "cloud/guild_rules.h"
#include "guild_server_fixture.h"

#include <gtest/gtest.h>

using test_support::EmulatedDevice;

// Each TYPED_TEST is built and run once for each engine type in StoreEngines, with a new fixture
// object every time. The tests count on an empty store at the start: several expect the first
// guild founded to get the id G0001, which fails if documents leak in from another test or engine.
// The fixture is a base that depends on the engine type, so its helpers have to be reached through
// this->.
TYPED_TEST_SUITE(GuildServer, test_support::StoreEngines, test_support::StoreEngineNames);

// A plain TEST, because available() works on the two documents it is handed and needs no store. It
// starts from the diamonds in the baseline and takes off the member's spends dated later than that
// baseline, so a spend the save already reflects is not charged twice.
TEST(GuildDiamonds, SpendsCountOnlyAfterTheLastUploadedSave) {
    const Dict create{{"at", 150.0}, {"amount", 10000}, {"what", "guild_create"}};
    const Dict member{{"spent", List{create}}};
    const auto state = [](double at, int64_t diamonds) {
        return Dict{{"baseline", Dict{{"wallets", Dict{{"diamond", diamonds}}}, {"at", at}}}};
    };
    // The spend at 150 is later than the save at 100, so 12000 - 10000 leaves 2000.
    EXPECT_EQ(guild_mock::available(state(100, 12000), member), 2000);
    // The save at 200 is newer than the spend at 150, so its 12000 already has the spend taken out
    // and stays whole.
    EXPECT_EQ(guild_mock::available(state(200, 12000), member), 12000);
    EXPECT_EQ(guild_mock::available(state(150, 12000), member), 12000)
        << "a spend at the save's own time is in it";
    // Without a baseline the wallet counts as 0 while the spend still applies. The result is not
    // held at zero, so a caller has to compare it with a cost and not take it for a plain wallet
    // amount.
    EXPECT_EQ(guild_mock::available(Dict{}, member), -10000);
    EXPECT_EQ(guild_mock::available(state(100, 12000), Dict{}), 12000);
}

// There are two layers of refusal. rejected() reads the error status of a call that fails as a
// whole, while why() reads the reason in an answer that says no. The switch in config/app and the
// strikes are tested before any operation looks at its own arguments.
TYPED_TEST(GuildServer, WholeCallsAreTurnedAwayBeforeAnyReason) {
    EmulatedDevice &a = this->player("p1", "Ann");
    this->put("config/app", Dict{{"guild", false}});
    EXPECT_EQ(this->rejected(a, "list"), "UNIMPLEMENTED");
    // A config without the guild field counts as switched off, the same as an explicit false. The
    // one-letter name would be refused too, so UNIMPLEMENTED here also shows that the switch is
    // read before the name.
    this->put("config/app", Dict{});
    EXPECT_EQ(this->rejected(a, "create", Dict{{"name", "x"}}), "UNIMPLEMENTED");
    this->put("config/app", Dict{{"guild", true}});
    this->edit("users/p1/server/state", "strikes", 3);
    EXPECT_EQ(this->rejected(a, "list"), "PERMISSION_DENIED");
    EXPECT_EQ(this->rejected(a, "create", Dict{{"name", "x"}}), "PERMISSION_DENIED");
    // The limit lies between 2 and 3 strikes: with 2 the call gets through to the ordinary
    // reasons, with 3 it is denied.
    this->edit("users/p1/server/state", "strikes", 2);
    // Membership is looked at before the operation's name, so the same unknown operation gives
    // no_guild outside a guild and unknown_op once the player has founded one.
    EXPECT_EQ(this->why(a, "dance"), "no_guild");
    this->found(a, "Ravens");
    EXPECT_EQ(this->why(a, "dance"), "unknown_op");
}

// Each player lacks something that a later check would also catch, so the reason returned proves
// which check ran first. The order is name length, name characters, player name, save, rank,
// diamonds. Changing it changes what a player with several faults is told.
TYPED_TEST(GuildServer, FoundingChecksComeInTheirOrder) {
    // This player has no name, rank 2 and no diamonds, so three later checks would fail as well. A
    // good guild name still gives no_name and not rank or diamonds.
    EmulatedDevice &nameless = this->player("p1", "", 2, 0);
    // A rank of -1 makes a player for whom no save has been uploaded, as the no_save answer below
    // shows.
    EmulatedDevice &unsaved = this->player("p2", "Bea", -1);
    EmulatedDevice &low = this->player("p3", "Cal", 2);
    // Rank 3 is enough, since the refusal moves on to diamonds, and 9999 is one short of the price
    // of 10000.
    EmulatedDevice &poor = this->player("p4", "Dag", 3, 9999);
    EmulatedDevice &rich = this->player("p5", "Eve");
    EXPECT_EQ(this->why(nameless, "create", Dict{{"name", "ab"}}), "name_length");
    // The two spaces in a row are the fault here; the single space in "Night Ravens" further down
    // is accepted.
    EXPECT_EQ(this->why(nameless, "create", Dict{{"name", "Good  Name"}}), "name_chars");
    EXPECT_EQ(this->why(nameless, "create", Dict{{"name", "Ravens"}}), "no_name");
    EXPECT_EQ(this->why(unsaved, "create", Dict{{"name", "Ravens"}}), "no_save");
    EXPECT_EQ(this->why(low, "create", Dict{{"name", "Ravens"}}), "rank");
    EXPECT_EQ(this->why(poor, "create", Dict{{"name", "Ravens"}}), "diamonds");

    // The outer spaces are trimmed before the name is stored. The id G0001 also shows that the six
    // refusals above used up no guild number.
    const Dict made = this->ok(rich, "create", Dict{{"name", "  Night Ravens "}});
    EXPECT_EQ(json::text(made, "gid"), "G0001");
    EXPECT_EQ(json::whole(made, "cost"), guild_rules::CREATE_COST);
    const Dict g = this->guild("G0001");
    EXPECT_EQ(json::text(g, "name"), "Night Ravens");
    EXPECT_EQ(json::text(g, "name_lower"), "night ravens");
    EXPECT_EQ(json::text(g, "leader"), "p5");
    EXPECT_EQ(json::whole(g, "count"), 1);
    EXPECT_EQ(json::text(json::rec(json::rec(g, "members"), "p5"), "role"), "leader");
    EXPECT_EQ(json::text(json::rec(json::rec(g, "members"), "p5"), "name"), "Eve");
    // The lower-case name is the key of a separate document that points to the guild. This is what
    // makes names unique whatever their case, so it has to be written and removed together with
    // the guild.
    EXPECT_EQ(json::text(this->doc("guild_names/night ravens"), "gid"), "G0001");
    EXPECT_EQ(json::text(this->doc("users/p5/public/guild"), "name"), "Night Ravens");
    const Dict me = this->member("p5");
    EXPECT_EQ(json::text(me, "role"), "leader");
    EXPECT_EQ(json::whole(me, "coins"), guild_rules::FIRST_JOIN_COINS);
    // The price is recorded as a spend in the member's record, which is where available() finds it
    // until a later save covers it.
    EXPECT_EQ(json::list(me, "spent").size(), 1u);
    const std::optional<Value> log = this->store().key(guild_mock::GUILD_LOG);
    // The log has to exist and be an array before back() is used on it; ASSERT_TRUE ends the test
    // here, where EXPECT_TRUE would go on to read a missing value.
    ASSERT_TRUE(log && log->is_array());
    EXPECT_EQ(json::text(log->get_array().back().get_object(), "op"), "create");

    EXPECT_EQ(this->why(rich, "create", Dict{{"name", "Second"}}), "in_guild");
    EmulatedDevice &other = this->player("p6", "Fay");
    // Only the case differs from "Night Ravens", and both names lead to the same key, night
    // ravens.
    EXPECT_EQ(this->why(other, "create", Dict{{"name", "NIGHT RAVENS"}}), "name_taken");
    EXPECT_EQ(json::text(this->ok(other, "create", Dict{{"name", "Owls"}}), "gid"), "G0002");
}

// The wait after leaving blocks founding as well as applying, and it ends exactly at 300 seconds:
// 299 is refused and 300 is allowed.
TYPED_TEST(GuildServer, ThePlayerWaitsFiveMinutesAfterLeaving) {
    EmulatedDevice &lead = this->player("p1", "Ann");
    EmulatedDevice &b = this->player("p2", "Bea");
    const std::string gid = this->found(lead, "Ravens");
    this->join(lead, b, gid);
    this->ok(b, "leave");
    // Leaving empties gid in the member's record but keeps the record, while the public guild
    // document is removed altogether.
    EXPECT_EQ(json::text(this->member("p2"), "gid"), "");
    EXPECT_FALSE(this->has("users/p2/public/guild"));
    EXPECT_EQ(json::whole(this->guild(gid), "count"), 1);
    struct Step {
        double after;
        bool allowed;
    };
    // The clock stands still unless the test moves it, so the leave happened at GS_NOW and each
    // step is measured from there. The refused step has to come first, because the allowed one
    // leaves an application behind.
    for (const Step &s : {Step{299, false}, Step{300, true}}) {
        SCOPED_TRACE(s.after);
        this->set_now(GS_NOW + s.after);
        if (s.allowed) {
            this->ok(b, "apply", Dict{{"gid", gid}});
        } else {
            EXPECT_EQ(this->why(b, "create", Dict{{"name", "Owls"}}), "wait");
            EXPECT_EQ(this->why(b, "apply", Dict{{"gid", gid}}), "wait");
            // get still succeeds during the wait and reports the time left in wait_ms, so a device
            // can show a countdown without provoking a refusal.
            EXPECT_GT(json::num(json::rec(this->ok(b, "get"), "me"), "wait_ms"), 0.0);
        }
    }
}

// The bonus belongs to the player and not to the guild. Ann gets it for founding Ravens and must
// not get it again on joining Owls, while Bea gets her own for founding Owls.
TYPED_TEST(GuildServer, FirstJoinCoinsArePaidOnce) {
    EmulatedDevice &a = this->player("p1", "Ann");
    EmulatedDevice &b = this->player("p2", "Bea");
    const std::string first = this->found(a, "Ravens");
    // A leader cannot simply leave, so p9 is put straight into the guild to have someone to hand
    // it to. seat() needs no device and no application.
    this->seat(first, "p9");
    this->ok(a, "transfer", Dict{{"uid", "p9"}});
    this->ok(a, "leave");
    const std::string second = this->found(b, "Owls");
    // Without this step Ann would still be in her wait after leaving, and the join would be
    // refused.
    this->advance(guild_rules::LEAVE_WAIT_S);
    this->join(b, a, second);
    EXPECT_EQ(json::whole(this->member("p1"), "coins"), guild_rules::FIRST_JOIN_COINS);
    EXPECT_EQ(json::whole(this->member("p2"), "coins"), guild_rules::FIRST_JOIN_COINS);
}

TYPED_TEST(GuildServer, ApplicationsFollowTheirLimits) {
    EmulatedDevice &lead = this->player("p1", "Ann");
    // Bea has no diamonds, so her applications also show that applying costs nothing. Rank 4 and
    // stage 77 are there to be found again in the application.
    EmulatedDevice &b = this->player("p2", "Bea", 4, 0, 77);
    EmulatedDevice &nameless = this->player("p3");
    const std::string gid = this->found(lead, "Ravens");
    EXPECT_EQ(this->why(b, "apply", Dict{{"gid", "G9999"}}), "unknown");
    // An id with path characters gets the same answer as a well-formed id that names no guild.
    EXPECT_EQ(this->why(b, "apply", Dict{{"gid", "../x"}}), "unknown");
    EXPECT_EQ(this->why(nameless, "apply", Dict{{"gid", gid}}), "no_name");
    EXPECT_EQ(this->why(lead, "apply", Dict{{"gid", gid}}), "in_guild");

    EXPECT_FALSE(json::flag(this->ok(b, "apply", Dict{{"gid", gid}}), "duplicate"));
    const Dict app = json::rec(json::rec(this->guild(gid), "applications"), "p2");
    EXPECT_EQ(json::text(app, "name"), "Bea");
    EXPECT_EQ(json::whole(app, "stage"), 77);
    EXPECT_EQ(json::whole(app, "rank"), 4);
    {
        const Dict before = this->picture();
        // Applying again is answered as a success marked duplicate, and the store's picture stays
        // identical. A repeated call therefore does not renew the application's time or count
        // twice towards the limits.
        EXPECT_TRUE(json::flag(this->ok(b, "apply", Dict{{"gid", gid}}), "duplicate"));
        EXPECT_EQ(this->picture(), before);
    }
    // Only the officers see applications.
    EXPECT_EQ(json::list(json::rec(this->ok(lead, "get"), "guild"), "applications").size(), 1u);

    // After 48 hours the old application has lapsed and a new one is recorded.
    this->advance(guild_rules::APPLY_TTL_S);
    // At exactly APPLY_TTL_S the old application no longer counts, so this is a new one with a new
    // time and not a duplicate.
    EXPECT_FALSE(json::flag(this->ok(b, "apply", Dict{{"gid", gid}}), "duplicate"));
    EXPECT_EQ(json::num(json::rec(json::rec(this->guild(gid), "applications"), "p2"), "at"), this->now());

    // Five open applications per player.
    for (int i = 0; i < 4; ++i) {
        // Every guild needs its own leader, since a player can be in one guild only. With the
        // renewed application to Ravens these four bring Bea to five.
        EmulatedDevice &leader = this->player("q" + std::to_string(i), "Lead" + std::to_string(i));
        this->ok(b, "apply", Dict{{"gid", this->found(leader, "Guild " + std::to_string(i))}});
    }
    EmulatedDevice &sixth = this->player("q9", "Lead9");
    const std::string last = this->found(sixth, "Last");
    EXPECT_EQ(this->why(b, "apply", Dict{{"gid", last}}), "apply_limit");
    EXPECT_EQ(json::list(json::rec(this->ok(b, "list"), "me"), "applied").size(), 5u);

    // Thirty open applications per guild.
    Dict full_list;
    // The entries are dated now, because lapsed ones would not be expected to hold a place.
    // Writing them directly avoids the need for thirty players.
    for (int i = 0; i < guild_rules::MAX_REQUESTS; ++i)
        full_list["x" + std::to_string(i)] =
            Dict{{"name", "X"}, {"at", this->now()}, {"stage", 0}, {"rank", 0}};
    this->edit("guilds/" + last, "applications", full_list);
    // A new applicant is used because Bea is already at her own limit, and that refusal could hide
    // the guild's.
    EmulatedDevice &c = this->player("p4", "Cal");
    EXPECT_EQ(this->why(c, "apply", Dict{{"gid", last}}), "guild_requests");

    // A full guild.
    this->edit("guilds/" + last, "count", guild_rules::cap_of(1));
    EXPECT_EQ(this->why(c, "apply", Dict{{"gid", last}}), "full");
}

TYPED_TEST(GuildServer, AcceptAndRejectAreForOfficersAndARefusalChangesNothing) {
    EmulatedDevice &lead = this->player("p1", "Ann");
    EmulatedDevice &b = this->player("p2", "Bea", 3, 0, 40);
    EmulatedDevice &c = this->player("p3", "Cal");
    EmulatedDevice &d = this->player("p4", "Dag");
    const std::string gid = this->found(lead, "Ravens");
    this->ok(b, "apply", Dict{{"gid", gid}});
    this->ok(c, "apply", Dict{{"gid", gid}});
    this->ok(d, "apply", Dict{{"gid", gid}});
    this->ok(lead, "accept", Dict{{"uid", "p2"}});
    EXPECT_EQ(this->why(b, "accept", Dict{{"uid", "p3"}}), "role");
    EXPECT_EQ(this->why(lead, "accept", Dict{{"uid", "p9"}}), "no_application");
    // The new member's stage of 40 comes with the acceptance, so the guild's list has it without
    // waiting for Bea's own next call.
    const Dict entry = json::rec(json::rec(this->guild(gid), "members"), "p2");
    EXPECT_EQ(json::text(entry, "role"), "member");
    EXPECT_EQ(json::whole(entry, "stage"), 40);
    EXPECT_EQ(json::whole(this->guild(gid), "count"), 2);
    EXPECT_EQ(json::text(this->member("p2"), "gid"), gid);
    // Joining clears the player's own list of open applications. The check matters because that
    // list and the guild's applications are kept in different documents.
    EXPECT_TRUE(json::rec(this->member("p2"), "applied").empty());
    EXPECT_EQ(json::text(this->doc("users/p2/public/guild"), "gid"), gid);

    // An applicant who joined another guild meanwhile: refused, and the application stays.
    EmulatedDevice &other = this->player("p5", "Eve");
    const std::string elsewhere = this->found(other, "Owls");
    // Cal now has applications at two guilds. Being accepted by Owls does not remove the one at
    // Ravens, so an accept there has to look at Cal's own record again.
    this->ok(c, "apply", Dict{{"gid", elsewhere}});
    this->ok(other, "accept", Dict{{"uid", "p3"}});
    EXPECT_EQ(this->why(lead, "accept", Dict{{"uid", "p3"}}), "in_guild");
    EXPECT_EQ(json::text(this->member("p3"), "gid"), elsewhere);
    EXPECT_TRUE(json::rec(json::rec(this->guild(gid), "applications"), "p3").size() > 0);
    this->ok(lead, "reject", Dict{{"uid", "p3"}});
    // Reject is what finally removes the stale application, so the reason changes from in_guild to
    // no_application.
    EXPECT_EQ(this->why(lead, "accept", Dict{{"uid", "p3"}}), "no_application");

    // The last free seat.
    for (int i = 0; i < guild_rules::cap_of(1) - 2; ++i)
        this->seat(gid, "s" + std::to_string(i));
    EXPECT_EQ(this->why(lead, "accept", Dict{{"uid", "p4"}}), "full");
    // An applicant who left a guild moments ago waits first.
    this->edit("guilds/" + gid, "count", 2);
    this->edit("users/p4/server/guild", "left_at", this->now() - 10);
    EXPECT_EQ(this->why(lead, "accept", Dict{{"uid", "p4"}}), "wait");
}

TYPED_TEST(GuildServer, RemovalsFollowRolesTheWindowAndTheDailyLimit) {
    EmulatedDevice &lead = this->player("p1", "Ann");
    EmulatedDevice &vice = this->player("p2", "Bea");
    const std::string gid = this->found(lead, "Ravens");
    this->join(lead, vice, gid);
    this->ok(lead, "promote", Dict{{"uid", "p2"}});
    // A second vice is needed to show that one vice cannot remove another.
    this->seat(gid, "p3", "vice");
    for (int i = 0; i < 4; ++i)
        this->seat(gid, "m" + std::to_string(i));
    EXPECT_EQ(this->why(vice, "kick", Dict{{"uid", "p9"}}), "not_member");
    // Naming yourself gives not_member for a vice and for the leader alike, even though both are
    // in the list. Going away goes through leave or disband instead.
    EXPECT_EQ(this->why(vice, "kick", Dict{{"uid", "p2"}}), "not_member");
    EXPECT_EQ(this->why(vice, "kick", Dict{{"uid", "p3"}}), "role");
    EXPECT_EQ(this->why(vice, "kick", Dict{{"uid", "p1"}}), "role");
    EXPECT_EQ(this->why(lead, "kick", Dict{{"uid", "p1"}}), "not_member");

    this->ok(vice, "kick", Dict{{"uid", "m0"}});
    const Dict out = this->member("m0");
    EXPECT_EQ(json::text(out, "gid"), "");
    // The removed player's record keeps the time under the guild's id. The ban on coming back to
    // that guild is measured from it.
    EXPECT_EQ(json::num(json::rec(out, "kicked"), gid), this->now());
    EXPECT_FALSE(json::rec(this->guild(gid), "members").contains("m0"));
    this->ok(lead, "kick", Dict{{"uid", "m1"}});
    this->ok(lead, "kick", Dict{{"uid", "p3"}});
    // The limit counts for the guild and not for each officer: one removal by the vice and two by
    // the leader make three, so the leader's third own attempt is refused. The refusals above did
    // not count.
    EXPECT_EQ(this->why(lead, "kick", Dict{{"uid", "m2"}}), "kick_limit");
    this->set_now(GS_NEXT_DAY);
    this->ok(lead, "kick", Dict{{"uid", "m2"}});

    // Closed from Sunday 20:00 to 21:10 UTC.
    for (const int64_t at : {GS_WEEK_TURN - 3600, GS_WEEK_TURN + 599}) {
        this->set_now(double(at));
        EXPECT_EQ(this->why(lead, "kick", Dict{{"uid", "m3"}}), "kick_closed") << at;
    }
    this->set_now(GS_WEEK_TURN + 600);
    this->ok(lead, "kick", Dict{{"uid", "m3"}});
}

// Two waits run from the same removal. The short one covers every guild and is over after
// LEAVE_WAIT_S; the long one covers just the guild that removed the player.
TYPED_TEST(GuildServer, ARemovedPlayerWaitsADayForThatGuildOnly) {
    EmulatedDevice &lead = this->player("p1", "Ann");
    EmulatedDevice &b = this->player("p2", "Bea");
    EmulatedDevice &other = this->player("p3", "Cal");
    const std::string gid = this->found(lead, "Ravens");
    const std::string elsewhere = this->found(other, "Owls");
    this->join(lead, b, gid);
    this->ok(lead, "kick", Dict{{"uid", "p2"}});
    this->advance(guild_rules::LEAVE_WAIT_S);
    EXPECT_EQ(this->why(b, "apply", Dict{{"gid", gid}}), "kicked");
    this->ok(b, "apply", Dict{{"gid", elsewhere}});
    // The time is set from GS_NOW, the moment of the removal, since the clock has already been
    // moved once. One second before the end is refused, the end itself is allowed.
    this->set_now(GS_NOW + guild_rules::KICKED_REAPPLY_S - 1);
    EXPECT_EQ(this->why(b, "apply", Dict{{"gid", gid}}), "kicked");
    this->set_now(GS_NOW + guild_rules::KICKED_REAPPLY_S);
    this->ok(b, "apply", Dict{{"gid", gid}});
}

TYPED_TEST(GuildServer, ViceLimitDemotionAndTransfer) {
    EmulatedDevice &lead = this->player("p1", "Ann");
    EmulatedDevice &b = this->player("p2", "Bea");
    const std::string gid = this->found(lead, "Ravens");
    this->join(lead, b, gid);
    for (int i = 0; i < 4; ++i)
        this->seat(gid, "m" + std::to_string(i));
    // Promoting is refused to a plain member whatever the target.
    EXPECT_EQ(this->why(b, "promote", Dict{{"uid", "m0"}}), "role");
    EXPECT_EQ(this->why(lead, "promote", Dict{{"uid", "p1"}}), "not_member");
    // role covers the target as well as the caller: a plain member cannot be demoted, and further
    // down a vice cannot be promoted again.
    EXPECT_EQ(this->why(lead, "demote", Dict{{"uid", "m0"}}), "role");
    for (int i = 0; i < 3; ++i)
        this->ok(lead, "promote", Dict{{"uid", "m" + std::to_string(i)}});
    EXPECT_EQ(json::text(this->member("m0"), "role"), "vice");
    // All three vice places are taken at this point, yet the answer is role and not vice_limit, so
    // the target's role is looked at first.
    EXPECT_EQ(this->why(lead, "promote", Dict{{"uid", "m0"}}), "role");
    EXPECT_EQ(this->why(lead, "promote", Dict{{"uid", "m3"}}), "vice_limit");
    // Demoting one vice frees a place at once, and m3, just refused, then gets it.
    this->ok(lead, "demote", Dict{{"uid", "m2"}});
    EXPECT_EQ(json::text(this->member("m2"), "role"), "member");
    this->ok(lead, "promote", Dict{{"uid", "m3"}});

    EXPECT_EQ(this->why(lead, "leave"), "leader_transfer_first");
    EXPECT_EQ(this->why(lead, "disband"), "not_alone");
    // Bea is a plain member, so leadership can be handed over without making her vice first.
    this->ok(lead, "transfer", Dict{{"uid", "p2"}});
    const Dict g = this->guild(gid);
    EXPECT_EQ(json::text(g, "leader"), "p2");
    EXPECT_EQ(json::text(json::rec(json::rec(g, "members"), "p1"), "role"), "member");
    // The role is stored in the guild's list and in each player's own record. Both have to change
    // together, for the old leader and the new one; the old leader drops to member and can then
    // leave.
    EXPECT_EQ(json::text(this->member("p1"), "role"), "member");
    EXPECT_EQ(json::text(this->member("p2"), "role"), "leader");
    this->ok(lead, "leave");
}

TYPED_TEST(GuildServer, ADisbandedNameIsHeldAWeekAndARenamedOneIsFreeAtOnce) {
    EmulatedDevice &a = this->player("p1", "Ann");
    EmulatedDevice &b = this->player("p2", "Bea");
    const std::string gid = this->found(a, "Ravens");
    // With nobody else in the guild the advice is to disband; with others present the same call
    // says leader_transfer_first.
    EXPECT_EQ(this->why(a, "leave"), "leader_disband");
    this->ok(a, "disband");
    EXPECT_FALSE(this->has("guilds/" + gid));
    EXPECT_FALSE(this->has("users/p1/public/guild"));
    EXPECT_EQ(json::text(this->member("p1"), "gid"), "");
    for (std::string_view name : {"Ravens", "RAVENS", "ravens"})
        EXPECT_EQ(this->why(b, "create", Dict{{"name", name}}), "name_taken") << name;
    // The hold ends exactly at NAME_HOLD_S after the disbanding, and it covers any mix of upper
    // and lower case.
    this->set_now(GS_NOW + guild_rules::NAME_HOLD_S - 1);
    EXPECT_EQ(this->why(b, "create", Dict{{"name", "rAvEnS"}}), "name_taken");
    this->set_now(GS_NOW + guild_rules::NAME_HOLD_S);
    // The variable holds the id of the new guild, which is named Ravens.
    const std::string owls = this->found(b, "Ravens");

    // Renaming: at once for a new guild, the old name free at once, then a week's wait.
    this->join(b, a, owls);
    EXPECT_EQ(this->why(a, "rename", Dict{{"name", "Crows"}}), "role");
    EXPECT_EQ(this->why(b, "rename", Dict{{"name", "a"}}), "name_length");
    EXPECT_EQ(json::whole(this->ok(b, "rename", Dict{{"name", "Crows"}}), "cost"), guild_rules::RENAME_COST);
    // A rename removes the old name's document instead of holding it, which is why Cal can found
    // Ravens a moment later.
    EXPECT_FALSE(this->has("guild_names/ravens"));
    // The name is copied into every member's public document, so a rename has to update Ann's as
    // well as the leader's own.
    EXPECT_EQ(json::text(this->doc("users/p1/public/guild"), "name"), "Crows");
    EXPECT_EQ(json::text(this->doc("users/p2/public/guild"), "name"), "Crows");
    EmulatedDevice &c = this->player("p3", "Cal");
    this->found(c, "Ravens");
    EXPECT_EQ(this->why(c, "rename", Dict{{"name", "crows"}}), "name_taken");
    this->set_now(this->now() + guild_rules::RENAME_COOLDOWN_S - 1);
    // The guild's own name in another case is not treated as taken, so the cooldown is the reason
    // that shows.
    EXPECT_EQ(this->why(b, "rename", Dict{{"name", "CROWS"}}), "rename_wait");
    this->set_now(this->now() + 1);
    // The baseline counted the first rename's spend; a case change alone still costs.
    this->baseline("p2", 3, 9999, 120, this->now() - 5);
    EXPECT_EQ(this->why(b, "rename", Dict{{"name", "CROWS"}}), "diamonds");
    // The save is newer than the earlier spends, so nothing is deducted and the whole 10000 is
    // available. One diamond less was refused just above, which puts the price at exactly 10000.
    this->baseline("p2", 3, 10000, 120, this->now() - 5);
    this->ok(b, "rename", Dict{{"name", "CROWS"}});
    EXPECT_EQ(json::text(this->doc("guild_names/crows"), "name"), "CROWS");
}

TYPED_TEST(GuildServer, EmblemAndNotice) {
    EmulatedDevice &lead = this->player("p1", "Ann");
    EmulatedDevice &b = this->player("p2", "Bea");
    const std::string gid = this->found(lead, "Ravens");
    this->join(lead, b, gid);
    // The emblem is checked before the caller's role: Bea may not set one either way, but an
    // unknown emblem is reported first.
    EXPECT_EQ(this->why(b, "emblem", Dict{{"emblem", "boss_99"}}), "bad_emblem");
    EXPECT_EQ(this->why(b, "emblem", Dict{{"emblem", "boss_02"}}), "leader_only");
    EXPECT_EQ(json::text(this->ok(lead, "emblem", Dict{{"emblem", "boss_02"}}), "emblem"), "boss_02");
    EXPECT_EQ(this->why(lead, "notice", Dict{{"text", std::string(81, 'a')}}), "notice_length");
    EXPECT_EQ(this->why(b, "notice", Dict{{"text", "hello"}}), "role");
    // The text is 83 characters long with its spaces. It is accepted because it is trimmed before
    // being measured, and 80 is the longest notice allowed.
    this->ok(lead, "notice", Dict{{"text", "  " + std::string(80, 'a') + " "}});
    const Dict view = json::rec(this->ok(b, "get"), "guild");
    EXPECT_EQ(json::text(view, "emblem"), "boss_02");
    EXPECT_EQ(json::text(view, "notice"), std::string(80, 'a'));
}

TYPED_TEST(GuildServer, GetShowsTheGuildAndForgetsAGoneOne) {
    EmulatedDevice &lead = this->player("p1", "Ann", 5, 50000, 300);
    EmulatedDevice &b = this->player("p2", "Bea", 4, 50000, 90);
    EmulatedDevice &loner = this->player("p3", "Cal");
    const std::string gid = this->found(lead, "Ravens");
    this->join(lead, b, gid);
    this->seat(gid, "m0");
    // The arguments after the player are rank 7, no diamonds, stage 55 and the time of the save.
    // The seated member never makes a call, so these values can reach the guild's list just
    // through someone else's get.
    this->baseline("m0", 7, 0, 55, 1);

    const Dict snap{{"attack", 100.0}, {"hp", 400.0}, {"attack_speed", 1.0}};
    // get also writes: it takes the caller's snapshot, stage, rank and time of last visit into the
    // guild's list before the checks below read them.
    const Dict answer = this->ok(b, "get", Dict{{"snap", snap}});
    const Dict view = json::rec(answer, "guild");
    EXPECT_EQ(json::text(view, "id"), gid);
    EXPECT_EQ(json::text(view, "role"), "member");
    EXPECT_EQ(json::whole(view, "count"), 3);
    EXPECT_EQ(json::whole(view, "cap"), guild_rules::cap_of(1));
    // Bea is a plain member, so she gets an empty list and not a refusal.
    EXPECT_TRUE(json::list(view, "applications").empty());
    // The boss field is present but null as long as no attack has been started, so a reader must
    // allow for null and not just for a missing field.
    EXPECT_TRUE(answer.contains("boss") && answer.at("boss").is_null());
    const List &rows = json::list(view, "members");
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(json::text(rows[0].get_object(), "role"), "leader");
    const Dict mine = json::rec(json::rec(this->guild(gid), "members"), "p2");
    EXPECT_EQ(json::num(mine, "power"), 200.0);
    EXPECT_EQ(json::whole(mine, "stage"), 90);
    EXPECT_EQ(json::whole(mine, "rank"), 4);
    EXPECT_EQ(json::num(mine, "last_seen"), this->now());
    // Other members' ranks are filled from their baselines.
    const Dict seated = json::rec(json::rec(this->guild(gid), "members"), "m0");
    EXPECT_EQ(json::whole(seated, "rank"), 7);
    EXPECT_EQ(json::whole(seated, "stage"), 55);

    // A snapshot outside the fighter bounds leaves the power as it was.
    for (const Dict &bad : {Dict{{"attack", 100.0}, {"hp", 400.0}, {"attack_speed", 50.0}},
                            Dict{{"attack", "lots"}, {"hp", 400.0}}}) {
        // A bad snapshot does not fail the call. It is dropped and the last good power of 200
        // stays.
        this->ok(b, "get", Dict{{"snap", bad}});
        EXPECT_EQ(json::num(json::rec(json::rec(this->guild(gid), "members"), "p2"), "power"), 200.0);
    }

    // The public view orders by power.
    const Dict pub = json::rec(this->ok(loner, "info", Dict{{"gid", gid}}), "guild");
    EXPECT_EQ(json::text(json::rec(pub, "leader"), "uid"), "p1");
    // Ann never sent a snapshot, so Bea's power puts her ahead of the leader. The member view
    // above starts with the leader instead.
    EXPECT_EQ(json::text(json::list(pub, "members")[0].get_object(), "uid"), "p2");
    EXPECT_EQ(this->why(loner, "info", Dict{{"gid", "G4040"}}), "no_such_guild");

    // A guild that no longer lists the player.
    Dict g = this->guild(gid);
    // Taking Bea out of the guild's list by hand leaves her own record still pointing to the
    // guild, which is the mismatch that get has to settle.
    json::erase_stable(json::rec_mut(g, "members"), "p2");
    this->put("guilds/" + gid, g);
    const Dict gone = this->ok(b, "get");
    EXPECT_TRUE(gone.at("guild").is_null());
    // get clears the stale gid and role in Bea's record, so later calls such as checkin see a
    // player without a guild.
    EXPECT_EQ(json::text(this->member("p2"), "gid"), "");
    EXPECT_EQ(json::text(this->member("p2"), "role"), "");
    EXPECT_EQ(this->why(b, "checkin"), "no_guild");
}

TYPED_TEST(GuildServer, TheListMatchesTheStartOfTheNameAndKeepsItsLength) {
    for (int i = 0; i < 32; ++i) {
        EmulatedDevice &d = this->player("p" + std::to_string(i), "Name" + std::to_string(i));
        // Odd numbers get a second word, "Wolves Iron 1", and even ones do not, "Wolves 0". Ids
        // follow the order of founding, so G0005 is number 4.
        this->found(d, (i % 2 ? "Wolves Iron " : "Wolves ") + std::to_string(i));
    }
    // The later id is edited first, so G0002 in front can only come from the tie rule and not from
    // the order of writing.
    this->edit("guilds/G0005", "exp", 900);
    this->edit("guilds/G0002", "exp", 900);
    EmulatedDevice &d = this->player("x", "Seeker");
    const List all = json::list(this->ok(d, "list", Dict{{"q", ""}}), "rows");
    ASSERT_EQ(all.size(), guild_mock::LIST_ROWS);
    EXPECT_EQ(json::text(all[0].get_object(), "id"), "G0002") << "equal EXP: by id";
    EXPECT_EQ(json::text(all[1].get_object(), "id"), "G0005");
    EXPECT_EQ(json::list(this->ok(d, "list", Dict{{"q", "WOLVES"}}), "rows").size(),
              guild_mock::LIST_SEARCH_ROWS);
    EXPECT_TRUE(json::list(this->ok(d, "list", Dict{{"q", "iron"}}), "rows").empty())
        << "a later word of a name does not match";
    // The even numbers 10, 12, 14, 16 and 18 match. The odd ones have "Iron" after the first word,
    // so the text no longer starts with "Wolves 1".
    EXPECT_EQ(json::list(this->ok(d, "list", Dict{{"q", "Wolves 1"}}), "rows").size(), 5u);
}
