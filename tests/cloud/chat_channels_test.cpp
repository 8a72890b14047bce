// Chat on the device: listener wishes and guild moves, the send checks in order, joining heard
// messages, the report's fields, the translation key and the saved preferences.

#include "cloud/chat_channels.h"

#include <gtest/gtest.h>

#include <string>

namespace cc = chat_channels;

namespace {

// The name is derived from the uid, and the kind key is left out unless given, so a default
// message looks like one that never carried a kind.
Dict chat_msg(std::string id, std::string uid, double at, std::string text = "hi", std::string kind = "") {
    Dict m{{"id", id}, {"uid", uid}, {"name", "N" + uid}, {"text", text}, {"created_at", at}};
    if (!kind.empty())
        m["kind"] = kind;
    return m;
}

// Keeps the order of the list, so tests can check positions and not just membership.
std::vector<std::string> chat_ids_of(const List &messages) {
    std::vector<std::string> out;
    for (const Value &v : messages)
        out.push_back(json::text(v.get_object(), "id"));
    return out;
}

} // namespace

// A wish is stored under the name of who wants it, one channel per name. The set of wanted
// channels is worked out from the wishes each time, and a plan compares that set with the
// listeners already running.
TEST(ChatChannelsListeners, WishesMergeIntoOneListenerPerChannelAndFollowTheGuild) {
    cc::Wishes w;
    cc::want(w, "panel", "world");
    cc::want(w, "strip", "world");
    cc::want(w, "panel_sys", "system");
    EXPECT_EQ(cc::wanted(w, true, ""), (std::set<std::string>{"system", "world"}));
    EXPECT_TRUE(cc::wanted(w, false, "").empty()) << "signed out or paused";

    // A second wish under the same name replaces the first. World stays wanted here because the
    // strip still holds its own wish for it.
    cc::want(w, "panel", "g_old");
    EXPECT_EQ(cc::wanted(w, true, "g_old"), (std::set<std::string>{"g_old", "system", "world"}));
    // A guild wish counts only while it equals the guild passed in; the wish itself stays stored
    // and is just left out of the result.
    EXPECT_EQ(cc::wanted(w, true, "g_mine"), (std::set<std::string>{"system", "world"})) << "another guild";

    cc::move_guild(w, "g_old", "g_new");
    EXPECT_EQ(w.at("panel"), "g_new");
    EXPECT_EQ(cc::wanted(w, true, "g_new"), (std::set<std::string>{"g_new", "system", "world"}));
    cc::move_guild(w, "g_new", "");
    EXPECT_FALSE(w.contains("panel")) << "leaving the guild drops its wish";
    cc::want(w, "panel", "world");

    // Stop is what runs but isn't wanted, start is what is wanted but doesn't run. World is in
    // both sets and is left alone, so a running listener isn't restarted.
    const cc::Plan p = cc::plan({"world", "g_new"}, cc::wanted(w, true, ""));
    EXPECT_EQ(p.stop, (std::set<std::string>{"g_new"}));
    EXPECT_EQ(p.start, (std::set<std::string>{"system"}));
    // An empty channel withdraws the wish of that name. A channel stops only when its last wish is
    // gone, as the next plans show.
    cc::want(w, "strip", "");
    EXPECT_EQ(cc::plan({"world"}, cc::wanted(w, true, "")).stop, (std::set<std::string>{}))
        << "panel still wants it";
    cc::want(w, "panel", "");
    cc::want(w, "panel_sys", "");
    EXPECT_EQ(cc::plan({"world", "system"}, cc::wanted(w, true, "")).stop,
              (std::set<std::string>{"system", "world"}));

    // Every guild channel shares the key "guild", whatever its id, while world keeps its own name.
    EXPECT_EQ(cc::chat_key("g_abc"), "guild");
    EXPECT_EQ(cc::chat_key("world"), "world");
    // The bare prefix names no guild, so it is refused even when it equals the guild passed in.
    EXPECT_FALSE(cc::may_listen("g_", "g_"));
    EXPECT_FALSE(cc::may_listen("lobby", ""));
}

// The first failing check decides the answer, so the early rows break several rules at once to
// prove the order: sign-in, name, empty text, length, then the gap since the last message.
TEST(ChatChannelsSending, EachCheckAnswersItsTextInOrder) {
    const std::string long_text(121, 'a');
    struct Case {
        const char *name;
        bool signed_in;
        bool has_name;
        std::string text;
        int64_t last_ms;
        const char *code;
        const char *message;
    };
    // The clock stands at 10000 in each row. A last message at 8000 is 2000 ms old and too soon,
    // one at 7000 is 3000 ms old and passes. A blank text is refused with an empty message, the
    // same message a good text gets, so a caller has to look at the code to tell them apart.
    const Case cases[] = {
        {"signed out beats everything", false, false, long_text, 9000, "signed_out", "Sign in to chat"},
        {"no name beats the text", true, false, long_text, 9000, "no_name", "Choose a name first"},
        {"empty says nothing", true, true, "   ", 0, "empty", ""},
        {"too long", true, true, long_text, 0, "too_long", "Max 120 characters"},
        {"too soon", true, true, "hi", 8000, "too_soon", "Wait a moment"},
        {"the gap has passed", true, true, "hi", 7000, "", ""},
        {"120 fits", true, true, std::string(120, 'a'), 0, "", ""},
    };
    for (const Case &c : cases) {
        // Starts with a value no check gives, so a passing text must also write its empty code.
        std::string code = "unset";
        EXPECT_EQ(cc::send_check(c.signed_in, c.has_name, c.text, c.last_ms, 10000, &code), c.message)
            << c.name;
        EXPECT_EQ(code, c.code) << c.name;
    }
}

// The page is filled to its fifty messages first, so each new message pushes an old one out.
TEST(ChatChannelsHearing, MergingKeepsAPageReplacesByIdAndCountsOnlyNewMessagesOfOthers) {
    List held;
    for (int i = 0; i < 50; ++i)
        held.push_back(Value(chat_msg("m" + std::to_string(i), "u1", 1000.0 + i)));
    const Dict blocked{{"bad", "Bad"}};
    const List delivered{Value(chat_msg("m10", "u1", 1010.0, "edited")), Value(chat_msg("new", "u2", 2000.0)),
                         Value(chat_msg("mine", "me", 2001.0)), Value(chat_msg("blk", "bad", 2002.0)),
                         Value(chat_msg("sys", "u3", 2003.0, "notice", "system"))};
    // Five are delivered, one of them a known id, which makes 54 distinct messages. Sorted newest
    // first and cut to fifty, they run from sys down to m4, with m0 to m3 dropped.
    const cc::Heard h = cc::merge(held, delivered, "me", blocked);
    EXPECT_EQ(h.heard, 1) << "only the new message of an unblocked other player";
    ASSERT_EQ(h.messages.size(), 50u);
    EXPECT_EQ(chat_ids_of(h.messages)[0], "sys");
    EXPECT_EQ(chat_ids_of(h.messages)[3], "new");
    EXPECT_EQ(chat_ids_of(h.messages).back(), "m4") << "the four oldest fall off";
    int edited = 0;
    for (const Value &v : h.messages)
        edited += json::text(v.get_object(), "text") == "edited";
    EXPECT_EQ(edited, 1) << "replaced, not doubled";
    // A blocked message is stored and takes up one of the fifty places; it is taken out only for
    // showing, which leaves 49.
    const List shown = cc::visible(h.messages, blocked);
    EXPECT_EQ(shown.size(), 49u);
    for (const Value &v : shown)
        EXPECT_NE(json::text(v.get_object(), "uid"), "bad");

    // Received words are stored as the filter gives them: on one line and cut to the limit.
    const cc::Heard one = cc::merge(
        List{}, List{Value(chat_msg("x", "u2", 1.0, "a\nb   c" + std::string(200, 'z')))}, "me", Dict{});
    // The line break and the run of spaces each become one space before the cut, so the 120
    // characters are "a b c" and 115 of the 200 letters.
    const std::string text = json::text(one.messages[0].get_object(), "text");
    EXPECT_EQ(text.substr(0, 5), "a b c");
    EXPECT_EQ(text.size(), 120u);
}

// Comparing the whole record makes an extra field fail too, so the skills put on the message must
// not reach the report.
TEST(ChatChannelsReports, TheDocumentHasExactlyEightFieldsCutToTheirLimits) {
    Dict m = chat_msg(std::string(70, 'i'), "u9", 5.0, std::string(130, 't'));
    m["name"] = "AVeryLongPlayerNameIndeed";
    m["channel"] = "guild";
    m["skills"] = List{"skill_a"};
    const Dict doc = cc::report_doc("me", m, "abuse");
    // The name is cut to 16 characters, the id from 70 to 64 and the text from 130 to 120. The
    // message's own time of 5.0 isn't copied; a marker for the server's time stands in its place.
    EXPECT_EQ(doc, (Dict{{"reporter", "me"},
                         {"target_uid", "u9"},
                         {"target_name", "AVeryLongPlayerN"},
                         {"message_id", std::string(64, 'i')},
                         {"channel", "guild"},
                         {"text", std::string(120, 't')},
                         {"reason", "abuse"},
                         {"created_at", "__server_time__"}}));
    // The report expects the short channel key. A raw guild channel id isn't turned into "guild"
    // here but falls back to world, unlike in the translation key below.
    m["channel"] = "g_x";
    EXPECT_EQ(json::text(cc::report_doc("me", m, "spam"), "channel"), "world");

    EXPECT_TRUE(cc::message_id_ok("Ab_9-x"));
    EXPECT_FALSE(cc::message_id_ok("a/b"));
    EXPECT_FALSE(cc::message_id_ok(""));
    // The key joins channel key, message id and language, so one message has a separate entry per
    // language. System messages share the world key.
    EXPECT_EQ(cc::translation_key("g_12", "m1", "de"), "guild|m1|de");
    EXPECT_EQ(cc::translation_key("system", "m1", "de"), "world|m1|de");
    EXPECT_NE(cc::translation_key("world", "m1", "de"), cc::translation_key("world", "m1", "fr"));
}

// A value of the wrong type is replaced by its default and not converted: a list isn't read as
// blocked players, and the text "yes" doesn't count as true.
TEST(ChatChannelsPrefs, OnlyWellFormedValuesAreTakenAndTheRecordRoundTrips) {
    const cc::Prefs p = cc::prefs_of(Dict{{"blocked", Dict{{"u1", "One"}}}, {"strip_collapsed", true}});
    EXPECT_EQ(p.blocked, (Dict{{"u1", "One"}}));
    EXPECT_TRUE(p.strip_collapsed);
    EXPECT_EQ(cc::prefs_of(cc::record_of(p)).blocked, p.blocked);
    const cc::Prefs bad = cc::prefs_of(Dict{{"blocked", List{"u1"}}, {"strip_collapsed", "yes"}});
    EXPECT_TRUE(bad.blocked.empty());
    EXPECT_FALSE(bad.strip_collapsed);
}
