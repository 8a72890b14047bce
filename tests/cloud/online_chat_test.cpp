// The social node's chat against the server emulation: listeners, two devices talking, the send
// checks and the first name, the frame retry, reports, blocking across a restart and translations.

#include "cloud/chat_build.h"
#include "cloud/server_chat.h"
#include "cloud/server_functions.h"
#include "cloud/social_words.h"
#include "social_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>

using namespace social_test;

namespace {

// A named player signed in on its own device; the clock moves on past the send gap.
struct Talker {
    Device device;
    Talker(World &w, std::string uid, std::string name) : device(w, std::move(uid)) {
        device.state = hero(name, 50000, "save-" + device.account);
        device.start();
        std::optional<Dict> named;
        device.social().choose_name(name, true, [&](const Dict &r) { named = r; });
        EXPECT_TRUE(named && json::flag(*named, "ok")) << name;
        device.run(4.0);
    }
    OnlineSocial &social() { return device.social(); }
};

Dict ochat_send(Device &d, std::string_view text, std::string_view channel = "world") {
    std::optional<Dict> got;
    d.social().send_chat(
        text, [&](const Dict &r) { got = r; }, channel);
    EXPECT_TRUE(got) << "answered inside the call";
    return got.value_or(Dict{});
}

int ochat_ops(const Device &d, std::string_view prefix) {
    return int(std::count_if(d.relay->ops.begin(), d.relay->ops.end(),
                             [&](const std::string &op) { return op.starts_with(prefix); }));
}

std::vector<std::string> ochat_texts(const List &messages) {
    std::vector<std::string> out;
    for (const Value &v : messages)
        out.push_back(json::text(v.get_object(), "text"));
    return out;
}

void ochat_join(World &w, std::string_view uid, std::string_view gid) {
    ASSERT_TRUE(w.server->store().put("users/" + std::string(uid) + "/server/guild", Dict{{"gid", gid}}));
}

// A root of the built-in list that the filter stars out.
std::string ochat_rude_word() {
    for (std::string_view r : social_words::PROFANITY)
        if (r.size() >= 4 && std::all_of(r.begin(), r.end(), [](char c) { return c >= 'a' && c <= 'z'; }) &&
            social_rules::has_profanity("say " + std::string(r)))
            return std::string(r);
    return {};
}

} // namespace

TEST(OnlineChatListeners, WishesShareOneListenerFollowTheGuildAndRestWhilePaused) {
    World w;
    ochat_join(w, "uid-a", "alpha");
    Talker a(w, "uid-a", "Ashwalker");
    OnlineSocial &s = a.social();
    Mock &mock = *a.device.mock;

    s.want_chat(OnlineSocial::CHAT_PANEL, "world");
    s.want_chat(OnlineSocial::CHAT_STRIP, "world");
    EXPECT_TRUE(s.listening("world"));
    EXPECT_EQ(mock.listen_calls, 1) << "two wishes, one listener";
    EXPECT_EQ(mock.listening.at("world"), social_rules::CHAT_HISTORY);
    EXPECT_EQ(mock.since.at("world"), double(a.device.now() - 86400)) << "nothing held: a day back";
    s.want_chat(OnlineSocial::CHAT_STRIP, "");
    EXPECT_TRUE(mock.listening.contains("world")) << "one owner left";

    // No listener for a guild channel before the guild client names it.
    s.want_chat(OnlineSocial::CHAT_PANEL_SYSTEM, "g_alpha");
    EXPECT_FALSE(s.listening("g_alpha"));
    s.set_guild_channel("g_alpha");
    EXPECT_TRUE(mock.listening.contains("g_alpha"));

    // Leaving the guild drops the wish and stops its listener.
    s.set_guild_channel("");
    EXPECT_FALSE(mock.listening.contains("g_alpha"));
    EXPECT_FALSE(s.chat_wishes().contains(OnlineSocial::CHAT_PANEL_SYSTEM));

    // In the background nothing listens; back again, the listener resumes from what is held.
    ASSERT_EQ(ochat_send(a.device, "first words").at("ok"), true);
    s.set_chat_paused(true);
    EXPECT_TRUE(mock.listening.empty());
    a.device.run(120.0);
    s.set_chat_paused(false);
    ASSERT_TRUE(mock.listening.contains("world"));
    const double newest = json::num(s.latest(), "created_at", 0);
    EXPECT_EQ(mock.since.at("world"), std::floor(newest) - 60) << "a minute of overlap";

    s.want_chat(OnlineSocial::CHAT_PANEL, "");
    EXPECT_TRUE(mock.listening.empty());
}

TEST(OnlineChatTwoDevices, AMessageReachesTheOtherListenerAndAStrangerHearsNoGuild) {
    World w;
    ochat_join(w, "uid-a", "alpha");
    Talker a(w, "uid-a", "Ashwalker");
    Talker b(w, "uid-b", "Bramble");
    a.social().want_chat(OnlineSocial::CHAT_PANEL, "world");
    b.social().want_chat(OnlineSocial::CHAT_STRIP, "world");
    std::vector<std::string> changed;
    ScopedConnection seen =
        b.social().chat_changed.connect([&](const std::string &key) { changed.push_back(key); });

    const Dict sent = ochat_send(a.device, "  hello\tthere  ");
    ASSERT_TRUE(json::flag(sent, "ok")) << json::text(sent, "message");
    const Dict heard = b.social().latest();
    EXPECT_EQ(json::text(heard, "text"), "hello there");
    EXPECT_EQ(json::text(heard, "name"), "Ashwalker");
    EXPECT_EQ(json::text(heard, "uid"), "uid-a");
    EXPECT_EQ(changed, std::vector<std::string>{"world"});
    EXPECT_EQ(ochat_texts(a.social().timeline()), std::vector<std::string>{"hello there"}) << "its own echo";

    // The guild: a member hears it, a stranger's listener is refused once and not asked again.
    a.social().want_chat(OnlineSocial::CHAT_PANEL, "g_alpha");
    a.social().set_guild_channel("g_alpha");
    ASSERT_TRUE(a.device.mock->listening.contains("g_alpha"));
    b.social().want_chat(OnlineSocial::CHAT_PANEL, "g_alpha");
    b.social().set_guild_channel("g_alpha");
    EXPECT_FALSE(b.social().listening("g_alpha"));
    EXPECT_FALSE(b.social().chat_wishes().contains(OnlineSocial::CHAT_PANEL)) << "taken as not a member";
    const int64_t asked = b.device.mock->listen_calls;
    b.social().set_chat_paused(true);
    b.social().set_chat_paused(false);
    EXPECT_EQ(b.device.mock->listen_calls, asked + 1) << "only the world listener again";

    a.device.run(4.0);
    Talker c(w, "uid-c", "Cobalt");
    ochat_join(w, "uid-c", "alpha");
    c.social().want_chat(OnlineSocial::CHAT_PANEL, "g_alpha");
    c.social().set_guild_channel("g_alpha");
    const size_t cues = std::count(a.device.cues.begin(), a.device.cues.end(), "notify");
    ASSERT_TRUE(json::flag(ochat_send(c.device, "guild words", "guild"), "ok"));
    EXPECT_EQ(ochat_texts(a.social().guild_timeline()), std::vector<std::string>{"guild words"});
    EXPECT_EQ(size_t(std::count(a.device.cues.begin(), a.device.cues.end(), "notify")), cues + 1)
        << "a guild message of another";
    EXPECT_TRUE(b.social().guild_timeline().empty());
    EXPECT_EQ(ochat_texts(b.social().timeline()), std::vector<std::string>{"hello there"});
}

TEST(OnlineChatSending, EachCheckAnswersInOrderAndARudeTextNeverLeaves) {
    World w;
    Talker a(w, "uid-a", "Ashwalker");
    const std::string rude = ochat_rude_word();
    ASSERT_FALSE(rude.empty());
    a.social().want_chat(OnlineSocial::CHAT_PANEL, "world");
    const int before = ochat_ops(a.device, "chat_send");
    struct Case {
        const char *text;
        const char *message;
    };
    const Case cases[] = {
        {"   ", ""},
        {"", ""},
        {nullptr, "Max 120 characters"},
        {"it is fine", ""},
        {"again", chat_channels::TOO_SOON},
    };
    const std::string long_text(121, 'a');
    for (const Case &c : cases) {
        const Dict r = ochat_send(a.device, c.text ? std::string_view(c.text) : std::string_view(long_text));
        EXPECT_EQ(json::text(r, "message"), c.message) << (c.text ? c.text : "121 letters");
    }
    EXPECT_EQ(ochat_ops(a.device, "chat_send"), before + 1) << "only the good text went out";
    a.device.run(4.0);
    EXPECT_EQ(json::text(ochat_send(a.device, "say " + rude), "message"), chat_channels::RESPECTFUL);
    EXPECT_EQ(ochat_ops(a.device, "chat_send"), before + 1);
    EXPECT_EQ(json::text(ochat_send(a.device, "no guild", "guild"), "message"), chat_channels::NOT_SENT);

    // A sticker outside the packs says nothing; a build without skills has its own text.
    std::optional<Dict> got;
    a.device.run(4.0);
    a.social().send_sticker("bearer_nope_not_here", [&](const Dict &r) { got = r; });
    ASSERT_TRUE(got);
    EXPECT_FALSE(json::flag(*got, "ok"));
    EXPECT_EQ(json::text(*got, "message"), "");
    a.social().send_build(List{"", ""}, [&](const Dict &r) { got = r; });
    EXPECT_EQ(json::text(*got, "message"), chat_build::NOTHING_TO_SHARE);
    a.social().send_build(List{"skill_fireball", "", "skill_frost"}, [&](const Dict &r) { got = r; });
    ASSERT_TRUE(json::flag(*got, "ok")) << json::text(*got, "message");
    const Dict build = a.social().latest();
    EXPECT_EQ(json::text(build, "kind"), "build");
    EXPECT_EQ(json::text(build, "text"), chat_build::TITLE);

    // Signed out, and signed in without a name the rule accepts.
    Device nameless(w, "uid-n");
    nameless.state = hero("x!", 50000, "save-n");
    nameless.start();
    nameless.run(4.0);
    EXPECT_EQ(json::text(ochat_send(nameless, "hi"), "message"), chat_channels::CHOOSE_NAME);
    nameless.node->sign_out();
    EXPECT_EQ(json::text(ochat_send(nameless, "hi"), "message"), chat_channels::SIGN_IN);
}

TEST(OnlineChatSending, TheFirstMessageClaimsTheLocalNameAndARefusedFrameIsLeftOff) {
    World w;
    Device a(w, "uid-a");
    a.state = hero("Ashwalker", 50000, "save-a");
    json::rec_mut(a.state, "player_profile")["portrait_frame"] = "frame_ember";
    a.start();
    a.run(4.0);
    ASSERT_TRUE(a.social().profile_loaded());
    ASSERT_EQ(a.social().online_name(), "");
    ASSERT_TRUE(w.server->store().set_key(server_chat::CHAT_FRAME_RULE, Value(false)));
    a.social().want_chat(OnlineSocial::CHAT_PANEL, "world");

    const Dict sent = ochat_send(a, "hello all");
    ASSERT_TRUE(json::flag(sent, "ok")) << json::text(sent, "message");
    EXPECT_EQ(a.social().online_name(), "Ashwalker");
    EXPECT_LT(std::find(a.relay->ops.begin(), a.relay->ops.end(), "name_claim "),
              std::find(a.relay->ops.begin(), a.relay->ops.end(), "chat_send "))
        << "the name goes first";
    EXPECT_EQ(ochat_ops(a, "chat_send"), 2) << "refused for its frame, sent again without";
    EXPECT_EQ(a.social().refused_frame(), "frame_ember");
    EXPECT_FALSE(a.social().latest().contains("frame"));

    a.run(4.0);
    ASSERT_TRUE(json::flag(ochat_send(a, "and again"), "ok"));
    EXPECT_EQ(ochat_ops(a, "chat_send"), 3) << "the refused frame is not tried again";
}

TEST(OnlineChatReports, AReportHasTheEightFieldsAndARepeatSendsNothing) {
    World w;
    Talker a(w, "uid-a", "Ashwalker");
    Talker b(w, "uid-b", "Bramble");
    b.social().want_chat(OnlineSocial::CHAT_PANEL, "world");
    ASSERT_TRUE(json::flag(ochat_send(a.device, "spam spam"), "ok"));
    const Dict said = b.social().last_message_of("uid-a", "Ashwalker");
    ASSERT_EQ(json::text(said, "text"), "spam spam");

    std::optional<Dict> got;
    b.social().report(said, "spam", [&](const Dict &r) { got = r; });
    ASSERT_TRUE(got && json::flag(*got, "ok"));
    const std::vector<Dict> filed = w.server->store().rows("reports");
    ASSERT_EQ(filed.size(), 1u);
    Dict doc = filed.front();
    doc.erase("_id");
    std::vector<std::string> keys;
    for (const auto &field : doc)
        keys.emplace_back(field.key());
    std::sort(keys.begin(), keys.end());
    EXPECT_EQ(keys, (std::vector<std::string>{"channel", "created_at", "message_id", "reason", "reporter",
                                              "target_name", "target_uid", "text"}));
    EXPECT_EQ(json::text(doc, "reporter"), "uid-b");
    EXPECT_EQ(json::text(doc, "target_uid"), "uid-a");

    const int adds = ochat_ops(b.device, "add_doc");
    got.reset();
    b.social().report(said, "abuse", [&](const Dict &r) { got = r; });
    ASSERT_TRUE(got);
    EXPECT_TRUE(json::flag(*got, "already"));
    EXPECT_EQ(ochat_ops(b.device, "add_doc"), adds);

    // An id that is no single document name is never sent.
    Dict forged = said;
    forged["id"] = "../m000001";
    b.social().report(forged, "abuse", [&](const Dict &r) { got = r; });
    EXPECT_FALSE(json::flag(*got, "ok"));
    EXPECT_EQ(ochat_ops(b.device, "add_doc"), adds);

    // The player card's fallback for an author with nothing held.
    const Dict nobody = b.social().last_message_of("uid-x", "Xeno");
    EXPECT_EQ(nobody, (Dict{{"uid", "uid-x"}, {"name", "Xeno"}, {"id", ""}, {"text", ""}}));
}

TEST(OnlineChatBlocking, ABlockedAuthorVanishesAtOnceAndStaysBlockedAfterARestart) {
    World w;
    Talker a(w, "uid-a", "Ashwalker");
    Talker b(w, "uid-b", "Bramble");
    b.social().want_chat(OnlineSocial::CHAT_PANEL, "world");
    ASSERT_TRUE(json::flag(ochat_send(a.device, "from ash"), "ok"));
    ASSERT_TRUE(json::flag(ochat_send(b.device, "from bramble"), "ok"));
    EXPECT_EQ(b.social().visible_messages("world").size(), 2u);

    b.social().block("", "Nobody");
    b.social().block("uid-b", "Myself");
    EXPECT_TRUE(b.social().chat_prefs().blocked.empty()) << "no empty id, never oneself";
    b.social().block("uid-a", "Ashwalker");
    EXPECT_EQ(ochat_texts(b.social().timeline()), std::vector<std::string>{"from bramble"});
    EXPECT_EQ(b.social().chat_messages("world").size(), 2u) << "held, only hidden";
    b.social().set_strip_collapsed(true);

    b.device.restart();
    EXPECT_TRUE(b.social().blocked("uid-a"));
    EXPECT_TRUE(b.social().strip_collapsed());
    const std::optional<std::string> file = b.device.files.read_text(OnlineSocial::PREFS_FILE);
    ASSERT_TRUE(file);
    EXPECT_EQ(*file, R"({"blocked":{"uid-a":"Ashwalker"},"strip_collapsed":true})");

    b.social().want_chat(OnlineSocial::CHAT_PANEL, "world");
    EXPECT_EQ(ochat_texts(b.social().timeline()), std::vector<std::string>{"from bramble"});
    b.social().unblock("uid-a");
    EXPECT_EQ(ochat_texts(b.social().timeline()), (std::vector<std::string>{"from ash", "from bramble"}));
}

TEST(OnlineChatTranslation, TheCacheAnswersTheLimitIsSaidAndANewLanguageAsksAgain) {
    World w;
    Talker a(w, "uid-a", "Ashwalker");
    Talker b(w, "uid-b", "Bramble");
    b.social().want_chat(OnlineSocial::CHAT_PANEL, "world");
    ASSERT_TRUE(json::flag(ochat_send(a.device, "good morning"), "ok"));
    a.device.run(4.0);
    ASSERT_TRUE(json::flag(ochat_send(a.device, "good night"), "ok"));
    const List held = b.social().chat_messages("world");
    const std::string night = json::text(held[0].get_object(), "id");
    const std::string morning = json::text(held[1].get_object(), "id");
    ASSERT_TRUE(w.server->store().set_key(server_functions::TRANSLATE_DAILY_LIMIT, Value(2)));

    b.device.locale = "de";
    const auto translate = [&](const std::string &id) {
        std::optional<Dict> got;
        b.social().translate_chat(id, "world", [&](const Dict &r) { got = r; });
        EXPECT_TRUE(got);
        return got.value_or(Dict{});
    };
    const Dict first = translate(morning);
    ASSERT_TRUE(json::flag(first, "ok")) << json::text(first, "message");
    EXPECT_FALSE(json::flag(first, "cached"));
    EXPECT_EQ(json::text(first, "text"), "[de] good morning");
    const int calls = ochat_ops(b.device, "call translateChat");
    const Dict again = translate(morning);
    EXPECT_TRUE(json::flag(again, "cached"));
    EXPECT_EQ(json::text(again, "text"), "[de] good morning");
    EXPECT_EQ(ochat_ops(b.device, "call translateChat"), calls) << "answered from the cache";
    EXPECT_EQ(json::text(b.social().cached_translation(morning), "text"), "[de] good morning");

    // Another language is another key.
    b.device.locale = "fr";
    EXPECT_TRUE(b.social().cached_translation(morning).empty());
    EXPECT_TRUE(json::flag(translate(morning), "ok"));
    const Dict limited = translate(night);
    EXPECT_EQ(json::text(limited, "error"), "limit");
    EXPECT_EQ(json::text(limited, "message"), chat_channels::TRANSLATION_LIMIT);

    EXPECT_EQ(json::text(translate(""), "error"), "unavailable");
    EXPECT_EQ(json::text(translate("a/b"), "error"), "unavailable");
    b.device.mock->set_online(false);
    EXPECT_EQ(json::text(translate(night), "error"), "offline");
}

TEST(OnlineChatSession, SigningOutForgetsWhatWasHeardAndTheGuildButKeepsTheWorldWish) {
    World w;
    ochat_join(w, "uid-a", "alpha");
    Talker a(w, "uid-a", "Ashwalker");
    OnlineSocial &s = a.social();
    s.want_chat(OnlineSocial::CHAT_PANEL, "world");
    s.want_chat(OnlineSocial::CHAT_PANEL_SYSTEM, "g_alpha");
    s.set_guild_channel("g_alpha");
    ASSERT_TRUE(json::flag(ochat_send(a.device, "before"), "ok"));
    ASSERT_EQ(s.chat_messages("world").size(), 1u);

    a.device.node->sign_out();
    EXPECT_TRUE(s.chat_messages("world").empty());
    EXPECT_EQ(s.guild_channel(), "");
    EXPECT_TRUE(s.chat_listeners().empty());
    EXPECT_TRUE(a.device.mock->listening.empty());
    EXPECT_EQ(json::text(ochat_send(a.device, "while out"), "message"), chat_channels::SIGN_IN);

    // Back in, the world wish listens again and the history comes with it.
    a.device.node->sign_in();
    a.device.run(1.0);
    ASSERT_TRUE(s.listening("world"));
    EXPECT_FALSE(s.chat_wishes().contains(OnlineSocial::CHAT_PANEL_SYSTEM));
    EXPECT_EQ(ochat_texts(s.timeline()), std::vector<std::string>{"before"});
}
