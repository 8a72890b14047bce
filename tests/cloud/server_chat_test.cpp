/*
 * Exercises chat from the rule for a single message up to delivery between two servers that share
 * a database. A device sends through the `chat_send` operation; the server checks the message,
 * replaces the claims it does not accept from the sender, stores it, and passes it to listening
 * devices. The ServerChat tests run once for each store engine and prepare accounts, guilds and
 * cards by writing documents straight into the store. Two clocks are in play: the store's `clock`
 * key is the server time behind message times and the sending limit, while ManualClock paces how
 * often a polling device drains its server. The last test leaves the server out and checks
 * notifications on the device alone.
 */
#include "cloud/server_chat.h"

#include "cloud/server_emulation.h"
#include "cloud/social_rules.h"
#include "cloud/social_words.h"
#include "support/emulated_device.h"
#include "support/store_engines.h"

#include <gtest/gtest.h>

using namespace test_support;

namespace {

constexpr double CHAT_NOW = 1'700'000'000.0;

// The name has to equal the sender's online name or the message is refused, so tests with a sender
// other than Bob pass it.
Dict chat_message(std::string_view text, std::string_view name = "Bob") {
    return Dict{{"name", name}, {"text", text}, {"rank", 0}};
}

Value chat_text(const std::string &text) {
    return Value(std::string_view(text));
}

// The document is taken by value, so the caller's base message stays as it was and can be reused
// for the next case. A null value removes the field instead of storing a null, which is how the
// rows for a missing field are made.
Dict with_field(Dict doc, std::string_view key, Value v) {
    if (v.is_null())
        doc.erase(key);
    else
        doc[key] = std::move(v);
    return doc;
}

// A root of the built-in list that the filter masks wherever it stands.
std::string chat_test_root() {
    // Takes a word from the list itself, so the test need not spell one out. The word must have at
    // least four letters, all from a to z, and must be masked even with "er" attached. If no word
    // fits, the result is empty, and the caller has to check that before using it.
    for (std::string_view r : social_words::PROFANITY)
        if (r.size() >= 4 && std::all_of(r.begin(), r.end(), [](char c) { return c >= 'a' && c <= 'z'; }) &&
            social_rules::filter_text("say " + std::string(r) + "er") != "say " + std::string(r) + "er")
            return std::string(r);
    return {};
}

} // namespace

// Each row changes one thing in an accepted message, so a refusal can be put down to that change.
// Extra fields depend on the kind: skills belong to a build and are refused on a plain text, and a
// sticker's text must be a known form of id, not free words.
TEST(ServerMessageRule, WhatAMessageMayCarry) {
    const Dict plain = chat_message("hello");
    // The second skill is an empty string and the build is still accepted, so a blank entry beside
    // a real skill is allowed. A list with no entries at all is refused in the table below.
    const Dict build = with_field(with_field(plain, "kind", "build"), "skills", List{"skill_fire_01", ""});
    // Each of these letters takes two bytes in UTF-8, so the text is 240 bytes long but 120
    // characters. It must pass, which shows that the limit counts characters.
    std::string cyrillic;
    for (int i = 0; i < 120; ++i)
        cyrillic += "ж";
    struct Case {
        const char *what;
        Dict doc;
        bool ok;
    };
    const std::vector<Case> cases = {
        {"a plain line", plain, true},
        {"another sender's name", with_field(plain, "name", "Rob"), false},
        {"no name", with_field(plain, "name", Value()), false},
        {"an unknown field", with_field(plain, "colour", "red"), false},
        {"120 characters", with_field(plain, "text", chat_text(std::string(120, 'a'))), true},
        {"121 characters", with_field(plain, "text", chat_text(std::string(121, 'a'))), false},
        {"120 letters of two bytes", with_field(plain, "text", chat_text(cyrillic)), true},
        {"an empty text", with_field(plain, "text", ""), false},
        {"a text that is no text", with_field(plain, "text", 5), false},
        {"no rank", with_field(plain, "rank", Value()), false},
        {"rank 99", with_field(plain, "rank", 99), true},
        {"rank 100", with_field(plain, "rank", 100), false},
        {"rank -1", with_field(plain, "rank", -1), false},
        {"a male avatar", with_field(plain, "avatar", "male"), true},
        {"another avatar", with_field(plain, "avatar", "robot"), false},
        {"a known frame", with_field(plain, "frame", "frame_ember"), true},
        {"an unknown frame", with_field(plain, "frame", "frame_gold"), false},
        {"an empty frame", with_field(plain, "frame", ""), false},
        {"a sticker", with_field(with_field(plain, "kind", "sticker"), "text", "grave_ok"), true},
        {"a sticker too short", with_field(with_field(plain, "kind", "sticker"), "text", "grave_x"), false},
        {"a sticker of another tab", with_field(with_field(plain, "kind", "sticker"), "text", "crow_caw"),
         false},
        {"a sticker with digits", with_field(with_field(plain, "kind", "sticker"), "text", "bearer_w4ve"),
         false},
        {"an unknown kind", with_field(plain, "kind", "poll"), false},
        {"a build", build, true},
        {"a build without skills", with_field(build, "skills", Value()), false},
        {"a build of no skills", with_field(build, "skills", List{}), false},
        {"a build of eleven", with_field(build, "skills", List(11, Value("skill_a"))), false},
        {"a build of another id", with_field(build, "skills", List{"spell_a"}), false},
        {"a build of a number", with_field(build, "skills", List{5}), false},
        {"skills on a text", with_field(plain, "skills", List{"skill_a"}), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(server_chat::message_allowed(c.doc, "Bob"), c.ok);
    }
    // The two names match here, yet the message is refused: a sender without an online name cannot
    // chat.
    EXPECT_FALSE(server_chat::message_allowed(with_field(plain, "name", ""), ""));
}

// Outside the file's anonymous namespace: the cases derive from it.
template <typename Engine> class ServerChat : public ::testing::Test {
protected:
    // An engine that is not available ends the setup before anything is opened. A failed assertion
    // in SetUp also keeps the test body from running, so the tests can take the server as given.
    void SetUp() override {
        DRAVIK_SKIP_UNAVAILABLE_ENGINE(engine);
        std::unique_ptr<ServerStore> store = engine.open();
        ASSERT_TRUE(store);
        server = std::make_shared<EmulatedServer>(std::move(store));
        set_now(CHAT_NOW);
    }
    // A signed-in player with an online name.
    std::unique_ptr<EmulatedDevice> player(std::string_view account, std::string_view name) {
        // Signing in and having a name are separate steps: the device gets its account, and the
        // name goes into the user's document, where the server looks it up. Devices made here
        // share one server and one manual clock.
        auto d = std::make_unique<EmulatedDevice>(server, clock);
        d->sign_in_as(account);
        put("users/" + std::string(account), Dict{{"profile", Dict{{"name", name}}}});
        return d;
    }
    // A failed ASSERT leaves just this helper, not the test that called it. The test is marked as
    // failed but carries on, and the path in the message tells which write it was.
    void put(const std::string &path, const Dict &doc) { ASSERT_TRUE(store().put(path, doc)) << path; }
    // Membership is one document per account, so calling this again with another guild moves the
    // player out of the first.
    void join(std::string_view account, std::string_view gid) {
        put("users/" + std::string(account) + "/server/guild", Dict{{"gid", gid}, {"role", "member"}});
    }
    // Server time lives in the store, and it stands still until a test sets it again. Moving
    // `clock`, the ManualClock, does not change it.
    void set_now(double t) { ASSERT_TRUE(store().set_key("clock", Value(t))); }
    // Returns the answer unchecked, since many callers expect a refusal.
    Dict send(EmulatedDevice &d, std::string_view channel, const Dict &doc) {
        return d.op("chat_send", Dict{{"channel", channel}, {"doc", doc}});
    }
    ServerStore &store() { return server->store(); }

    // Members are destroyed in reverse order, so the server and its store go before the engine
    // that opened the store. Keep the engine declared ahead of the server.
    Engine engine;
    ManualClock clock;
    std::shared_ptr<EmulatedServer> server;
};

// The fixture depends on a template parameter, which is why the test bodies below reach its
// members through `this->`.
TYPED_TEST_SUITE(ServerChat, StoreEngines, StoreEngineNames);

TYPED_TEST(ServerChat, TheServerSaysWhoSentAMessageAndFiltersWhatItSays) {
    auto bob = this->player("u1", "Bob");
    this->put("users/u1/server/state", Dict{{"baseline", Dict{{"rank", 3}}}});
    // The message claims rank 99, another account's uid and an early time. It is accepted, but the
    // stored copy carries the server's own values: rank 3 from the player's baseline, uid u1 and
    // the server's time.
    Dict claimed = with_field(chat_message("hello"), "rank", 99);
    claimed["uid"] = "u2";
    claimed["created_at"] = 5;
    const Dict sent = this->send(*bob, "world", claimed);
    ASSERT_TRUE(json::flag(sent, "ok")) << json::print(Value(sent)).text;
    EXPECT_EQ(json::text(sent, "id"), "m000001");
    const Dict stored = this->store().get("chat/world/messages/m000001").value_or(Dict{});
    EXPECT_EQ(json::text(stored, "uid"), "u1");
    EXPECT_EQ(json::whole(stored, "rank"), 3);
    EXPECT_EQ(json::num(stored, "created_at"), CHAT_NOW);
    EXPECT_EQ(json::num(this->store().get("chat_limits/u1").value_or(Dict{}), "last_sent"), CHAT_NOW);

    // No baseline: rank 0.
    auto ann = this->player("u2", "Ann");
    // Ann sends at the same server time as Bob and gets through, because the sending limit belongs
    // to the account and not to the channel. Her claimed rank of 50 is replaced as well.
    ASSERT_TRUE(
        json::flag(this->send(*ann, "world", with_field(chat_message("hi", "Ann"), "rank", 50)), "ok"));
    EXPECT_EQ(json::whole(this->store().get("chat/world/messages/m000002").value_or(Dict{}), "rank"), 0);

    // The built-in list, and the server's packaged list handed in.
    const std::string root = chat_test_root();
    ASSERT_FALSE(root.empty());
    // The clock moves on before each of Bob's further messages, so the three-second limit cannot
    // be what decides the result.
    this->set_now(CHAT_NOW + 10);
    // A masked word does not make the message fail. The send succeeds and the text is changed
    // before it is stored, so listeners and later readers get the masked form.
    ASSERT_TRUE(json::flag(this->send(*bob, "world", chat_message("say " + root + "er")), "ok"));
    const std::string masked =
        json::text(this->store().get("chat/world/messages/m000003").value_or(Dict{}), "text");
    EXPECT_EQ(masked, social_rules::filter_text("say " + root + "er"));
    EXPECT_EQ(masked.find(root), std::string::npos);

    auto words = std::make_shared<social_rules::WordList>(
        social_rules::word_list(Dict{{"words", List{"zorblat"}}, {"substrings", List{}}}));
    // The list handed in takes effect for the next message without a new server. The word has
    // seven letters, and the stored text shows seven stars.
    this->server->set_words(words);
    this->set_now(CHAT_NOW + 20);
    ASSERT_TRUE(json::flag(this->send(*bob, "world", chat_message("a zorblat here")), "ok"));
    EXPECT_EQ(json::text(this->store().get("chat/world/messages/m000004").value_or(Dict{}), "text"),
              "a ******* here");

    // A sender whose name reads as offensive is refused, and so is a line the filter leaves empty.
    auto rude = this->player("u3", "Zorblat");
    // The name is the online name and matches the message, so the refusal comes from the word
    // list, which finds the word despite the capital letter.
    expect_denied(this->send(*rude, "world", chat_message("hello", "Zorblat")), "write_failed");
    this->set_now(CHAT_NOW + 30);
    expect_denied(this->send(*bob, "world", chat_message("   ")), "write_failed");
    // Four messages were accepted, and neither refusal left a row. A refused first message does
    // not start the sending limit either, so u3 has no limit document.
    EXPECT_EQ(this->store().rows("chat/world/messages").size(), 4u);
    EXPECT_FALSE(this->store().get("chat_limits/u3"));
}

// The gap is measured from the last accepted message: 2.9 s is too soon and exactly 3.0 s is
// enough. The refusal at 2.9 does not restart the wait, or the send at 3.0 would fail.
TYPED_TEST(ServerChat, AnAccountSendsAtMostOnceInThreeSeconds) {
    auto bob = this->player("u1", "Bob");
    // A second device signed in to the same account, used to show that switching devices does not
    // get round the limit.
    EmulatedDevice tablet(this->server, this->clock);
    tablet.sign_in_as("u1");
    struct Step {
        double at;
        Dict doc;
        // Points at a device owned by the test body; the step does not own it.
        EmulatedDevice *from;
        bool ok;
    };
    const Dict good = chat_message("hello");
    const Dict bad = chat_message(std::string(121, 'a'));
    const Step steps[] = {
        {0.0, good, bob.get(), true},
        {2.9, good, bob.get(), false},
        {3.0, good, bob.get(), true},
        // A refused message does not hold the next one back.
        {6.0, bad, bob.get(), false},
        {6.0, good, bob.get(), true},
        // The limit is the account's, on any device.
        {8.9, good, &tablet, false},
        {9.0, good, &tablet, true},
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(s.at);
        this->set_now(CHAT_NOW + s.at);
        const Dict answer = this->send(*s.from, "world", s.doc);
        EXPECT_EQ(json::flag(answer, "ok"), s.ok);
        if (!s.ok)
            expect_denied(answer, "write_failed");
    }
    // The accepted sends are those at 0, 3, 6 and 9 s. The bad message at 6 s leaves the limit
    // untouched, so the good one at the same moment still counts from 3 s.
    EXPECT_EQ(this->store().rows("chat/world/messages").size(), 4u);
    EXPECT_EQ(json::num(this->store().get("chat_limits/u1").value_or(Dict{}), "last_sent"), CHAT_NOW + 9);
}

TYPED_TEST(ServerChat, ChannelsAndFramesFollowTheSender) {
    auto bob = this->player("u1", "Bob");
    this->join("u1", "G0001");
    double at = CHAT_NOW;
    // Moves the server time 5 s on before each send, more than the three-second limit, so that a
    // refusal below is about the channel or the frame.
    auto next = [&] {
        at += 5;
        this->set_now(at);
    };
    // Bob belongs to G0001, so another guild's channel is refused, and so is the bare prefix. The
    // name with a slash is refused too: channel names become part of a store path, as the row
    // count below shows.
    for (const char *channel : {"system", "g_G0002", "g_", "trade", "g_G0001/messages", ""}) {
        SCOPED_TRACE(channel);
        next();
        expect_denied(this->send(*bob, channel, chat_message("hello")), "write_failed");
    }
    next();
    ASSERT_TRUE(json::flag(this->send(*bob, "g_G0001", chat_message("hello")), "ok"));
    EXPECT_EQ(this->store().rows("chat/g_G0001/messages").size(), 1u);

    // A known frame is not enough; the sender's public card has to show the same one. The three
    // sends go from no card, to a card with another frame, to the matching card, and only the last
    // passes.
    const Dict framed = with_field(chat_message("look"), "frame", "frame_ember");
    next();
    expect_denied(this->send(*bob, "world", framed), "write_failed");
    this->put("users/u1/public/card", Dict{{"name", "Bob"}, {"frame", "frame_silver"}});
    next();
    expect_denied(this->send(*bob, "world", framed), "write_failed");
    this->put("users/u1/public/card", Dict{{"name", "Bob"}, {"frame", "frame_ember"}});
    next();
    EXPECT_TRUE(json::flag(this->send(*bob, "world", framed), "ok"));
    // With this key set to false the framed message is refused although the card still matches,
    // while a message without a frame goes through.
    ASSERT_TRUE(this->store().set_key(server_chat::CHAT_FRAME_RULE, Value(false)));
    next();
    expect_denied(this->send(*bob, "world", framed), "write_failed");
    next();
    EXPECT_TRUE(json::flag(this->send(*bob, "world", chat_message("plain")), "ok"));
}

TYPED_TEST(ServerChat, ListenersHearTheirChannelNewestFirst) {
    auto bob = this->player("u1", "Bob");
    auto ann = this->player("u2", "Ann");
    // Equal times are told apart by id, larger first.
    this->put("chat/world/messages/m000010", Dict{{"text", "a"}, {"created_at", 100}});
    this->put("chat/world/messages/m000012", Dict{{"text", "b"}, {"created_at", 100}});
    this->put("chat/world/messages/m000011", Dict{{"text", "c"}, {"created_at", 200}});
    this->put("chat/world/messages/m000009", Dict{{"text", "d"}});

    // Starting to listen delivers the present messages at once, as one update, before anything new
    // is sent.
    ann->mock.chat_listen("world", 50);
    ASSERT_EQ(ann->updates.size(), 1u);
    EXPECT_EQ(ann->last_ids(), (std::vector<std::string>{"m000011", "m000012", "m000010", "m000009"}));
    EXPECT_TRUE(json::flag(ann->updates.back(), "ok"));
    EXPECT_EQ(json::text(ann->updates.back(), "channel"), "world");
    // Listening again on the same channel replaces the earlier listener. The send further down
    // adds one update, from two to three, not one for each call.
    ann->mock.chat_listen("world", 2, 100);
    EXPECT_EQ(ann->last_ids(), (std::vector<std::string>{"m000011", "m000012"}));
    EXPECT_EQ(ann->mock.listen_calls, 2);

    // A message sent by the other device reaches the listener inside the send.
    const Dict sent = this->send(*bob, "world", chat_message("hello"));
    ASSERT_TRUE(json::flag(sent, "ok"));
    ASSERT_EQ(ann->updates.size(), 3u);
    EXPECT_EQ(ann->last_ids().front(), json::text(sent, "id"));
    EXPECT_TRUE(bob->updates.empty()) << "bob does not listen";

    // After the stop the send still succeeds, but the count of updates stays at three.
    ann->mock.chat_stop("world");
    this->set_now(CHAT_NOW + 5);
    ASSERT_TRUE(json::flag(this->send(*bob, "world", chat_message("again")), "ok"));
    EXPECT_EQ(ann->updates.size(), 3u);

    // This device is not signed in. It is answered with an error update through the same path as
    // messages, and the attempt is not counted as a listen call.
    EmulatedDevice out(this->server, this->clock);
    out.mock.chat_listen("world", 10);
    ASSERT_EQ(out.updates.size(), 1u);
    EXPECT_EQ(json::text(out.updates.back(), "error_code"), "signed_out");
    EXPECT_EQ(out.mock.listen_calls, 0);

    // A freed device hears nothing and holds nothing up.
    {
        // The device is destroyed at the end of this block while still listening, with no
        // chat_stop. The server outlives it, so the next send has to cope with a listener whose
        // device is gone.
        auto gone = this->player("u4", "Gone");
        gone->mock.chat_listen("world", 5);
    }
    this->set_now(CHAT_NOW + 10);
    EXPECT_TRUE(json::flag(this->send(*bob, "world", chat_message("still")), "ok"));
}

TYPED_TEST(ServerChat, AGuildsChannelIsHeardByItsMembersOnly) {
    auto bob = this->player("u1", "Bob");
    auto ann = this->player("u2", "Ann");
    this->join("u1", "G0001");

    // A refusal arrives as an update that names the channel, so the receiver can tell which
    // request failed. No listener is kept, as the lookup in `listening` shows.
    ann->mock.chat_listen("g_G0001", 50);
    ASSERT_EQ(ann->updates.size(), 1u);
    expect_denied(ann->updates.back(), "read_failed");
    EXPECT_EQ(json::text(ann->updates.back(), "channel"), "g_G0001");
    EXPECT_FALSE(ann->mock.listening.count("g_G0001"));
    ann->mock.chat_listen("trade", 50);
    expect_denied(ann->updates.back(), "read_failed");

    this->join("u2", "G0001");
    // Joining the guild does not revive the refused request; Ann has to ask again.
    ann->mock.chat_listen("g_G0001", 50);
    EXPECT_TRUE(json::flag(ann->updates.back(), "ok"));
    ASSERT_TRUE(json::flag(this->send(*bob, "g_G0001", chat_message("hail")), "ok"));
    EXPECT_EQ(ann->last_ids().size(), 1u);

    // Ann moves to another guild: the old guild's listener stops.
    this->join("u2", "G0002");
    // Membership is looked at again when a message is delivered, not just when listening starts.
    // Nothing reaches Ann from the old guild after her move, not even an error, and her listener
    // is gone once Bob has sent.
    const size_t heard = ann->updates.size();
    this->set_now(CHAT_NOW + 5);
    ASSERT_TRUE(json::flag(this->send(*bob, "g_G0001", chat_message("gone?")), "ok"));
    EXPECT_EQ(ann->updates.size(), heard);
    EXPECT_FALSE(ann->mock.listening.count("g_G0001"));
}

// Engines that several server processes share.
template <typename Engine> class ServerChatAcrossServers : public ::testing::Test {};
using SharedStoreEngines = ::testing::Types<SqliteEngine, PostgresEngine>;
// These tests open the same engine twice, so it takes engines whose separate connections see one
// database.
TYPED_TEST_SUITE(ServerChatAcrossServers, SharedStoreEngines, StoreEngineNames);

TYPED_TEST(ServerChatAcrossServers, TwoServersOnOneDatabaseHearEachOthersMessages) {
    TypeParam engine;
    DRAVIK_SKIP_UNAVAILABLE_ENGINE(engine);
    ManualClock clock;
    auto first = std::make_shared<EmulatedServer>(engine.open());
    auto second = std::make_shared<EmulatedServer>(engine.open());
    // The clock key is set through the first server alone; both servers share the database it is
    // stored in.
    ASSERT_TRUE(first->store().set_key("clock", Value(CHAT_NOW)));
    // Bob and Cal are on the first server and Ann is on the second, so one message shows delivery
    // within a server and between servers. Only Bob gets a profile, because a sender needs a name
    // and a listener does not.
    EmulatedDevice bob(first, clock), ann(second, clock), cal(first, clock);
    bob.sign_in_as("u1");
    ann.sign_in_as("u2");
    cal.sign_in_as("u3");
    ASSERT_TRUE(first->store().put("users/u1", Dict{{"profile", Dict{{"name", "Bob"}}}}));
    ann.mock.chat_listen("world", 50);
    cal.mock.chat_listen("world", 50);
    ASSERT_EQ(ann.updates.size(), 1u);

    const Dict sent = bob.op("chat_send", Dict{{"channel", "world"}, {"doc", chat_message("hello")}});
    ASSERT_TRUE(json::flag(sent, "ok"));
    EXPECT_EQ(cal.updates.size(), 2u) << "a device of the sending server hears it inside the send";
    EXPECT_EQ(ann.updates.size(), 1u) << "the other server delivers at its drain";
    second->drain();
    ASSERT_EQ(ann.updates.size(), 2u);
    EXPECT_EQ(ann.last_ids(), (std::vector<std::string>{json::text(sent, "id")}));
    // The second server remembers how far it has read, so draining again without a new message
    // delivers nothing.
    second->drain();
    EXPECT_EQ(ann.updates.size(), 2u);
    // The sending server does not hear its own message again.
    first->drain();
    EXPECT_EQ(cal.updates.size(), 2u);
}

// The pacing follows ManualClock, not the store's clock, which stays at CHAT_NOW throughout.
TYPED_TEST(ServerChatAcrossServers, TheFrameDrainAsksTheStoreAFewTimesASecond) {
    TypeParam engine;
    DRAVIK_SKIP_UNAVAILABLE_ENGINE(engine);
    ManualClock clock;
    auto first = std::make_shared<EmulatedServer>(engine.open());
    auto second = std::make_shared<EmulatedServer>(engine.open());
    ASSERT_TRUE(first->store().set_key("clock", Value(CHAT_NOW)));
    EmulatedDevice bob(first, clock), ann(second, clock);
    bob.sign_in_as("u1");
    ann.sign_in_as("u2");
    ASSERT_TRUE(first->store().put("users/u1", Dict{{"profile", Dict{{"name", "Bob"}}}}));
    ann.mock.chat_listen("world", 50);
    // This poll comes before the send and starts the waiting time. One millisecond short of
    // DRAIN_EVERY_MS, the next poll must not ask the store, so Ann still has just her first
    // update; one millisecond later the message arrives.
    ann.mock.poll();
    ASSERT_TRUE(
        json::flag(bob.op("chat_send", Dict{{"channel", "world"}, {"doc", chat_message("hi")}}), "ok"));
    clock.advance_ms(EmulatedServer::DRAIN_EVERY_MS - 1);
    ann.mock.poll();
    EXPECT_EQ(ann.updates.size(), 1u) << "too soon after the last ask";
    clock.advance_ms(1);
    ann.mock.poll();
    EXPECT_EQ(ann.updates.size(), 2u);
}

TEST(ServerNotifications, TheDeviceKeepsItsPermissionAndLocalNotifications) {
    ManualClock clock;
    // The device gets no server at all, so everything below has to work from its own state.
    EmulatedDevice phone(nullptr, clock);
    EXPECT_EQ(phone.mock.notification_status(), "granted");
    struct Case {
        const char *before, *after;
    };
    // Asking changes an undecided status to granted but leaves an earlier denial standing. The
    // device reports the outcome as an event every time, even when nothing changed.
    for (const Case &c : {Case{"ask", "granted"}, Case{"granted", "granted"}, Case{"denied", "denied"}}) {
        SCOPED_TRACE(c.before);
        phone.mock.notify_status = c.before;
        phone.mock.request_notification_permission();
        EXPECT_EQ(phone.mock.notification_status(), c.after);
        ASSERT_FALSE(phone.pushes.empty());
        EXPECT_EQ(json::text(phone.pushes.back(), "event"), "permission");
        EXPECT_EQ(json::text(phone.pushes.back(), "status"), c.after);
    }
    phone.mock.opened_notification = 7;
    // Reading the opened notification also clears it, so one launch is handled once; 0 means there
    // is none.
    EXPECT_EQ(phone.mock.launch_notification(), 7);
    EXPECT_EQ(phone.mock.launch_notification(), 0);

    phone.mock.schedule_local(1, 3600, "Come back", "Your hero waits");
    // Scheduling under an id already in use replaces the earlier entry, so three calls leave two
    // entries and id 1 now holds 60 s and "Soon".
    phone.mock.schedule_local(1, 60, "Soon", "");
    phone.mock.schedule_local(2, 90, "Later", "");
    EXPECT_EQ(phone.mock.scheduled.size(), 2u);
    EXPECT_EQ(phone.mock.scheduled.at(1), (std::pair<int64_t, std::string>{60, "Soon"}));
    phone.mock.cancel_local(1);
    // Cancelling an id that was not scheduled does nothing, so the entry for id 2 is still there.
    phone.mock.cancel_local(5);
    EXPECT_EQ(phone.mock.scheduled.size(), 1u);
    EXPECT_TRUE(phone.mock.scheduled.count(2));
}
