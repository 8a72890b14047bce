#include "cloud/cloud_backend.h"

#include "base/clock.h"
#include "base/log.h"
#include "cloud/plugin.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace cloud_backend;

namespace {

// A plugin that may answer inside its own call, as a careless native plugin could.
class EagerPlugin : public ScriptedPlugin {
public:
    using CloudPlugin::emit_signal;
};

// The native plugin with the document functions, the transport over it, a hand-driven clock and
// the registry whose poll is one frame.
struct Wire {
    // The flag leaves out only the three signals. The methods are registered either way, so a
    // transport without document functions is recognised by its missing signals. The handlers
    // capture this, so a Wire has to stay where it was built.
    explicit Wire(bool documents = true) : plugin(std::make_shared<EagerPlugin>()) {
        for (const char *s : {"auth_result", "cloud_read", "cloud_write"})
            plugin->add_signal(s);
        if (documents)
            for (const char *s : {"op_result", "chat_update", "push_event"})
                plugin->add_signal(s);
        // Each method exists and returns null; its real answer comes later as a signal. Methods
        // such as lastExit and initialize are left out on purpose of the tests that add them
        // themselves.
        for (const char *m : {"getDoc", "setDoc", "addDoc", "queryDocs", "countGreater", "nameClaim",
                              "bonusClaim", "chatSend", "pushInit", "callFunction", "readSave", "writeSave",
                              "signIn", "signInAnonymous", "chatListen", "requestNotificationPermission"})
            plugin->add_constant(m, nullptr);
        // The plugin must be registered before the backend is created, since create picks the
        // transport by looking into the registry. The cast below relies on that choice.
        registry.add(plugin);
        backend = create(&registry, clock);
        android = static_cast<Android *>(backend.get());
        backend->auth_done.connect([this](const Dict &d) { auths.push_back(d); });
        backend->read_done.connect([this](const Dict &d) { reads.push_back(d); });
        backend->write_done.connect([this](const Dict &d) { writes.push_back(d); });
    }
    void frame() { registry.poll(); }
    // The id the plugin was handed last: the final argument of its last call.
    int64_t last_id() const { return plugin->calls().back().args.back().as_int64(); }
    // The final 1 delays the reply by one poll: the first frame after it delivers nothing, the
    // second does. That is why the tests poll twice after an answer. The id is sent as a double,
    // the way a JSON number may arrive.
    void answer(int64_t id, std::string_view op, bool ok = true) {
        plugin->reply("op_result",
                      json::print(Value(Dict{{"request", double(id)}, {"op", op}, {"ok", ok}})).text, 1);
    }

    // The backend is built over the clock and the registry, so both are declared before it and
    // outlive it when the members are destroyed in reverse order.
    ManualClock clock{1'700'000'000'000.0, 5'000.0};
    PluginRegistry registry;
    std::shared_ptr<EagerPlugin> plugin;
    std::unique_ptr<Backend> backend;
    // A second view of the object the backend pointer owns, used for what the common interface
    // doesn't offer, such as the number of pending ops.
    Android *android = nullptr;
    std::vector<Dict> auths, reads, writes;
};

// Collects op replies.
struct Replies {
    // Tags each reply with the name of its request, so a test can see which callback ran and in
    // what order. The callback keeps a pointer to this object, which must be alive whenever a
    // reply can still be delivered.
    OpCallback to(const std::string &tag) {
        return [this, tag](const Dict &d) { got.emplace_back(tag, d); };
    }
    std::vector<std::pair<std::string, Dict>> got;
};

// The whole answer of an op that can't be sent; comparing against it also proves that no request
// id is added.
const Dict UNAVAILABLE{{"ok", false}, {"error_code", "unavailable"}};

TEST(CreateBackend, PicksThePluginTransportOnlyWhenThePluginIsThereAndTheGameIsOnline) {
    ManualClock clock;
    PluginRegistry empty;
    PluginRegistry with_plugin;
    with_plugin.add(std::make_shared<ScriptedPlugin>());
    struct Case {
        const char *name;
        PluginRegistry *plugins;
        bool offline;
        const char *backend;
    };
    for (const Case &c :
         {Case{"no registry", nullptr, false, "unavailable"}, Case{"no plugin", &empty, false, "unavailable"},
          Case{"plugin", &with_plugin, false, "android"},
          Case{"plugin but offline", &with_plugin, true, "unavailable"}}) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<Backend> b = create(c.plugins, clock, c.offline);
        EXPECT_EQ(b->backend_name(), c.backend);
        // Only the plugin transport reports itself as available, so a caller can ask that instead
        // of comparing names.
        EXPECT_EQ(b->available(), std::string(c.backend) == "android");
    }
}

// Without a server every answer is given inside the call, so a caller must be ready before it asks.
TEST(UnavailableBackend, AnswersEveryRequestBeforeTheCallReturns) {
    // No registry or clock is involved, so there is no frame that could deliver anything: what has
    // been heard after a call was given during it.
    Unavailable b;
    std::vector<std::string> heard;
    b.auth_done.connect([&](const Dict &d) { heard.push_back("auth " + json::text(d, "error_code")); });
    b.read_done.connect([&](const Dict &d) { heard.push_back("read " + json::text(d, "error_code")); });
    b.write_done.connect([&](const Dict &d) { heard.push_back("write " + json::text(d, "error_code")); });
    b.push_event.connect([&](const Dict &d) { heard.push_back("push " + json::text(d, "status")); });

    b.sign_in(false, true);
    ASSERT_EQ(heard, std::vector<std::string>{"auth unavailable"});
    b.sign_in_anonymous();
    b.read_save();
    b.write_save(Dict{{"v", 1}}, "");
    b.request_notification_permission();
    EXPECT_EQ(heard, (std::vector<std::string>{"auth unavailable", "auth unavailable", "read unavailable",
                                               "write unavailable", "push off"}));

    Replies r;
    b.op("get_doc", Dict{{"path", "players/a"}}, r.to("get"));
    ASSERT_EQ(r.got.size(), 1u);
    EXPECT_EQ(r.got[0].second, UNAVAILABLE);
    b.op("get_doc", {}, nullptr); // an empty callback is never called

    // The plain questions have fixed answers here. An elapsed time of -1 can't be mistaken for a
    // reading, and the network counts as online although no cloud is reachable.
    EXPECT_EQ(b.initialize(), (Dict{{"firebase", false}}));
    EXPECT_EQ(b.current_uid(), "");
    EXPECT_EQ(b.notification_status(), "off");
    EXPECT_EQ(b.launch_notification(), 0);
    EXPECT_EQ(b.elapsed_ms(), -1);
    EXPECT_TRUE(b.network_online());
    EXPECT_TRUE(b.last_exit().empty());
}

// Save requests and ops draw from the same counter, so an id names one request across both kinds.
TEST(AndroidBackend, RequestsShareOneCounterAndRepliesFindTheirOwnCallbacks) {
    Wire w;
    Replies r;
    w.backend->read_save();
    EXPECT_EQ(w.last_id(), 1);
    w.backend->op("get_doc", Dict{{"path", "players/a"}}, r.to("doc"));
    EXPECT_EQ(w.last_id(), 2);
    w.backend->op("call", Dict{{"name", "session"}}, r.to("session"));
    EXPECT_EQ(w.last_id(), 3);

    // Answered in the reverse of the order asked, so matching by order would hand each reply to
    // the wrong callback.
    w.answer(3, "call");
    w.answer(2, "get_doc");
    w.frame();
    EXPECT_TRUE(r.got.empty()); // a reply never arrives in the frame of its request
    w.frame();
    ASSERT_EQ(r.got.size(), 2u);
    EXPECT_EQ(r.got[0].first, "session");
    EXPECT_EQ(json::whole(r.got[0].second, "request"), 3);
    EXPECT_EQ(r.got[1].first, "doc");
    EXPECT_EQ(json::whole(r.got[1].second, "request"), 2);
    EXPECT_EQ(w.android->pending(), 0u);

    // An op outside the table answers at once, reaches no plugin method, and still uses an id.
    const size_t calls = w.plugin->calls().size();
    w.backend->op("drop_table", {}, r.to("bad"));
    ASSERT_EQ(r.got.size(), 3u);
    EXPECT_EQ(r.got[2].second, (Dict{{"ok", false}, {"error_code", "unknown_op"}}));
    EXPECT_EQ(w.plugin->calls().size(), calls);
    // The refused op took id 4 without sending it, so the next request goes out with 5.
    w.backend->op("count", Dict{{"collection", "c"}}, r.to("count"));
    EXPECT_EQ(w.last_id(), 5);
}

// Pins the argument list the native side receives, since those calls go by position: a swapped or
// missing argument would change their meaning.
TEST(AndroidBackend, EachOpCallsItsPluginMethodWithItsArgumentsInOrder) {
    struct Case {
        const char *op;
        Dict args;
        const char *method;
        List expected; // without the trailing request id
    };
    // Documents and call data travel as JSON text, and what the caller leaves out is filled in: a
    // query without options asks for "", false and 50, a call without data sends "{}", and a
    // set_doc without merge sends false.
    const Case cases[] = {
        {"get_doc", Dict{{"path", "players/a"}}, "getDoc", List{"players/a"}},
        // Text arguments go as text whatever their stored type.
        {"get_doc", Dict{{"path", 5}}, "getDoc", List{"5"}},
        {"set_doc", Dict{{"path", "p/x"}, {"doc", Dict{{"a", 1}}}, {"merge", true}}, "setDoc",
         List{"p/x", R"({"a":1})", true}},
        {"set_doc", Dict{{"path", "p/x"}, {"doc", Dict{{"a", 1}}}}, "setDoc",
         List{"p/x", R"({"a":1})", false}},
        {"add_doc", Dict{{"collection", "mail"}, {"doc", Dict{{"t", "hi"}}}}, "addDoc",
         List{"mail", R"({"t":"hi"})"}},
        {"query", Dict{{"collection", "board"}}, "queryDocs", List{"board", "", false, 50}},
        {"query", Dict{{"collection", "board"}, {"order", "score"}, {"desc", true}, {"limit", 10.0}},
         "queryDocs", List{"board", "score", true, 10}},
        {"count", Dict{{"collection", "board"}, {"field", "score"}, {"value", 120.0}}, "countGreater",
         List{"board", "score", 120}},
        {"name_claim", Dict{{"display", "Ada"}, {"lower", "ada"}}, "nameClaim", List{"Ada", "ada", ""}},
        {"bonus_claim", Dict{}, "bonusClaim", List{}},
        {"chat_send", Dict{{"channel", "world"}, {"doc", Dict{{"m", "x"}}}}, "chatSend",
         List{"world", R"({"m":"x"})"}},
        {"push_init", Dict{}, "pushInit", List{""}},
        {"call", Dict{{"name", "arenaFight"}}, "callFunction", List{"arenaFight", "{}"}},
        {"call", Dict{{"name", "guild"}, {"data", Dict{{"op", "join"}}}}, "callFunction",
         List{"guild", R"({"op":"join"})"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.op) + " " + json::print(Value(c.args)).text);
        // A new Wire for each row starts the counter again, which is why the id appended below is
        // 1 every time.
        Wire w;
        w.backend->op(c.op, c.args, [](const Dict &) {});
        ASSERT_EQ(w.plugin->calls().size(), 1u);
        EXPECT_EQ(w.plugin->calls()[0].method, c.method);
        List expected = c.expected;
        expected.push_back(1);
        EXPECT_EQ(w.plugin->calls()[0].args, expected);
    }
}

// Whatever thread a plugin answers from, and even inside its own call, the answer reaches the game
// on the main thread at the next frame's drain.
TEST(AndroidBackend, AnswersReachTheGameOnlyAtTheFrameDrain) {
    Wire w;
    Replies r;
    w.backend->op("get_doc", Dict{{"path", "a"}}, r.to("a"));
    std::thread plugin_thread(
        [&] { w.plugin->post("op_result", R"({"request":1,"op":"get_doc","ok":true})"); });
    // Joining first makes sure the answer has been posted, so the empty list below proves that it
    // waits for the frame and isn't merely late.
    plugin_thread.join();
    EXPECT_TRUE(r.got.empty());
    w.frame();
    ASSERT_EQ(r.got.size(), 1u);
    EXPECT_EQ(r.got[0].first, "a");

    // Everything is in place before the call goes out: the id and the pending entry.
    w.backend->sign_in(false, true);
    int64_t pending_inside = -1;
    // Replaces the silent getDoc with one that answers before it returns. Were the pending entry
    // added only after the call, this reply would find no callback.
    w.plugin->add_method("getDoc", [&](const List &args) {
        pending_inside = int64_t(w.android->pending());
        w.plugin->emit_signal(
            "op_result",
            json::print(Value(Dict{{"request", args.back()}, {"op", "get_doc"}, {"ok", true}})).text);
        w.plugin->emit_signal("auth_result", R"({"ok":true,"uid":"u1"})");
        return Value(nullptr);
    });
    w.backend->op("get_doc", Dict{{"path", "b"}}, r.to("b"));
    // The first op is already answered, so the 1 is the entry of the op being sent. The start
    // value of -1 would show that the method never ran.
    EXPECT_EQ(pending_inside, 1);
    EXPECT_EQ(r.got.size(), 1u);
    EXPECT_TRUE(w.auths.empty());
    w.frame();
    ASSERT_EQ(r.got.size(), 2u);
    EXPECT_EQ(r.got[1].first, "b");
    ASSERT_EQ(w.auths.size(), 1u);
    EXPECT_EQ(json::text(w.auths[0], "uid"), "u1");
}

// The code tells the caller what kind of work failed: a function call, a read or a write. Push
// set-up counts as a write.
TEST(AndroidBackend, AnUnansweredOpFailsWithItsOwnCodeOnceItsTimeRunsOut) {
    struct Case {
        const char *op;
        const char *code;
    };
    for (const Case &c :
         {Case{"call", "call_failed"}, Case{"get_doc", "read_failed"}, Case{"query", "read_failed"},
          Case{"count", "read_failed"}, Case{"set_doc", "write_failed"}, Case{"add_doc", "write_failed"},
          Case{"name_claim", "write_failed"}, Case{"bonus_claim", "write_failed"},
          Case{"chat_send", "write_failed"}, Case{"push_init", "write_failed"}}) {
        SCOPED_TRACE(c.op);
        Wire w;
        Replies r;
        w.backend->op(c.op, {}, r.to(c.op));
        // One millisecond short of the limit the op still waits; at exactly the limit it fails.
        // The timeout is noticed in a frame, so advancing the clock alone delivers nothing.
        w.clock.advance_ms(OP_TIMEOUT_MS - 1);
        w.frame();
        EXPECT_TRUE(r.got.empty());
        w.clock.advance_ms(1);
        w.frame();
        ASSERT_EQ(r.got.size(), 1u);
        EXPECT_FALSE(json::flag(r.got[0].second, "ok"));
        EXPECT_EQ(json::text(r.got[0].second, "error_code"), c.code);
        EXPECT_EQ(w.android->pending(), 0u);

        // The plugin's late reply is logged and goes nowhere.
        log_line::TestSink sink;
        // The id 1 is that of the only request of this Wire. It has left the pending ops, so its
        // callback must not run a second time.
        w.answer(1, c.op);
        w.frame();
        w.frame();
        EXPECT_EQ(r.got.size(), 1u);
        EXPECT_TRUE(sink.contains(std::string("MORVANE_SOCIAL ") + c.op + " ok=true"));
    }
}

// Reads, writes and sign-ins are answered in the order they were asked; one that timed out keeps
// its place, so the plugin's late answer for it is known as the first to arrive and dropped.
TEST(AndroidBackend, SaveReadsWritesAndSignInsTimeOutInTheirOrder) {
    Wire w;
    w.backend->read_save();
    w.backend->write_save(Dict{{"v", 1}}, "*");
    w.backend->sign_in(true, false);
    // The read took id 1, so the write carries 2 as its last argument. The sign-in passes just its
    // two flags: with no id to send back, its answer can be matched by order alone.
    EXPECT_EQ(w.plugin->calls()[1].args, (List{R"({"v":1})", "*", 2}));
    EXPECT_EQ(w.plugin->calls()[2].args, (List{true, false}));
    // The three requests expire in the same frame, and each reports on its own signal. The sign-in
    // failure also carries a network flag, which the other two don't.
    w.clock.advance_ms(OP_TIMEOUT_MS);
    w.frame();
    ASSERT_EQ(w.reads.size(), 1u);
    EXPECT_EQ(w.reads[0], (Dict{{"ok", false}, {"error_code", "read_failed"}}));
    ASSERT_EQ(w.writes.size(), 1u);
    EXPECT_EQ(w.writes[0], (Dict{{"ok", false}, {"error_code", "write_failed"}}));
    ASSERT_EQ(w.auths.size(), 1u);
    EXPECT_EQ(w.auths[0], (Dict{{"ok", false}, {"error_code", "timeout"}, {"network", true}}));
    w.frame();
    EXPECT_EQ(w.reads.size(), 1u); // answered once

    // A second read goes out; the late answer of the first arrives, then the second's.
    w.backend->read_save();
    // These answers name no request, so they are matched by order. The first one fills the place
    // the timed-out read has kept, and the second belongs to the new read. Without that kept
    // place, "late" would be delivered as the new read's answer.
    w.plugin->reply("cloud_read", R"({"ok":true,"exists":false,"tag":"late"})", 1);
    w.plugin->reply("cloud_read", R"({"ok":true,"exists":true,"tag":"fresh"})", 1);
    w.plugin->reply("cloud_write", R"({"ok":true,"tag":"late"})", 1);
    w.frame();
    w.frame();
    ASSERT_EQ(w.reads.size(), 2u);
    EXPECT_EQ(json::text(w.reads[1], "tag"), "fresh");
    // Still the one timeout from before: the late write answer used up the kept place and was not
    // delivered.
    EXPECT_EQ(w.writes.size(), 1u);
}

// An unreadable sign-in answer and an unreadable op answer end differently, because only the
// sign-in can be matched without reading the text.
TEST(AndroidBackend, RepliesThatAreNoRecordOrAnsweredAlreadyAreDropped) {
    Wire w;
    Replies r;
    w.backend->sign_in(false, true);
    // Valid JSON but a list, not a record. The waiting sign-in is first in order, so it is told
    // bad_reply and doesn't have to wait for its timeout.
    w.plugin->reply("auth_result", "[1,2]", 1);
    w.frame();
    w.frame();
    ASSERT_EQ(w.auths.size(), 1u);
    EXPECT_EQ(w.auths[0], (Dict{{"ok", false}, {"error_code", "bad_reply"}}));

    w.backend->op("get_doc", Dict{{"path", "a"}}, r.to("a"));
    w.backend->op("get_doc", Dict{{"path", "b"}}, r.to("b"));
    log_line::TestSink sink;
    // Each of the first seven replies names no usable request: not a record, a byte that isn't
    // valid UTF-8, a number too large or negative, an id given as text, or no id. The eighth
    // matches request 1, since 1.0 is a whole number, and the last repeats that id after it was
    // answered.
    for (
        const char *reply : {
            "[]", "42", "{\"request\":2,\"op\":\"get_doc\",\"ok\":true,\"note\":\"\xff\"}",
            R"({"request":1e300,"op":"get_doc","ok":true})", R"({"request":-1,"op":"get_doc","ok":true})",
            R"({"request":"1","op":"get_doc","ok":true})", R"({"op":"get_doc","ok":true})",
            R"({"request":1.0,"op":"get_doc","ok":false,"error_code":"read_failed","firestore_code":"UNAVAILABLE"})",
            R"({"request":1,"op":"get_doc","ok":true})", // a duplicate
        })
        w.plugin->reply("op_result", reply, 1);
    w.frame();
    w.frame();
    // A reply with ok false is still an answer: it goes to the callback with its extra fields
    // intact.
    ASSERT_EQ(r.got.size(), 1u);
    EXPECT_EQ(r.got[0].first, "a");
    EXPECT_EQ(json::text(r.got[0].second, "firestore_code"), "UNAVAILABLE");
    EXPECT_TRUE(sink.contains("MORVANE_SOCIAL get_doc ok=false read_failed UNAVAILABLE"));
    // The two spaces are where the op name would stand, which a reply that can't be read doesn't
    // have.
    EXPECT_TRUE(sink.contains("MORVANE_SOCIAL  ok=false bad_reply "));
    // Request b is still waiting: the one reply that named id 2 was the one with the bad byte, and
    // it must not settle the request.
    EXPECT_EQ(w.android->pending(), 1u);
}

// Every kind of answer reaches its handler only for a request that waits for it: an answer nobody
// asked for, or the same answer given again, is dropped with one log line and reaches nothing. A
// chat listener hears many updates, so its repeat is an update after the listener stopped.
TEST(AndroidBackend, AnAnswerNoRequestWaitsForReachesNoHandler) {
    // One kind of answer: how it arrives, the request that makes it expected and the line logged
    // when it is dropped. An empty settle means that the answer itself already ends the request.
    struct Row {
        const char *kind;
        const char *signal;
        std::string payload;
        std::function<void(Wire &, Replies &)> ask;
        // After the first answer, before it comes again.
        std::function<void(Wire &)> settle;
        const char *log;
    };
    const Row rows[] = {
        {"sign-in", "auth_result", R"({"ok":true,"uid":"u1"})",
         [](Wire &w, Replies &) { w.backend->sign_in(true, true); }, nullptr,
         "unasked sign-in answer dropped"},
        {"save read", "cloud_read", R"({"ok":true,"exists":false})",
         [](Wire &w, Replies &) { w.backend->read_save(); }, nullptr, "unasked save read answer dropped"},
        {"save write", "cloud_write", R"({"ok":true,"checksum":"c1","uid":"u1"})",
         [](Wire &w, Replies &) {
             w.backend->write_save(Dict{{"checksum", "c1"}}, "");
         },
         nullptr, "unasked save write answer dropped"},
        {"op", "op_result", R"({"request":1,"op":"get_doc","ok":true})",
         [](Wire &w, Replies &r) {
             w.backend->op("get_doc", Dict{{"path", "a"}}, r.to("doc"));
         },
         nullptr, "MORVANE_SOCIAL get_doc ok=true"},
        {"chat update", "chat_update", R"({"channel":"world","ok":true,"messages":[]})",
         [](Wire &w, Replies &) { w.backend->chat_listen("world", 50); },
         [](Wire &w) { w.backend->chat_stop("world"); }, "chat update for world dropped: no listener"},
        {"notification permission", "push_event", R"({"event":"permission","status":"granted"})",
         [](Wire &w, Replies &) { w.backend->request_notification_permission(); }, nullptr,
         "unasked notification permission answer dropped"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.kind);
        Wire w;
        Replies r;
        std::vector<Dict> chats, pushes;
        w.backend->chat_update.connect([&](const Dict &d) { chats.push_back(d); });
        w.backend->push_event.connect([&](const Dict &d) { pushes.push_back(d); });
        // Adds up every handler, so an answer that lands at the wrong one is counted as well.
        const auto heard = [&] {
            return w.auths.size() + w.reads.size() + w.writes.size() + r.got.size() + chats.size() +
                   pushes.size();
        };
        // Two frames, because the reply is delayed by one poll.
        const auto arrive = [&] {
            w.plugin->reply(row.signal, row.payload, 1);
            w.frame();
            w.frame();
        };
        {
            log_line::TestSink sink;
            arrive();
            EXPECT_EQ(heard(), 0u) << "unasked";
            EXPECT_TRUE(sink.contains(row.log));
        }
        // The op payload names request 1, which fits because this is the first request its Wire
        // makes.
        row.ask(w, r);
        arrive();
        EXPECT_EQ(heard(), 1u) << "asked";
        if (row.settle)
            row.settle(w);
        // A new sink, opened only now. An op reply is logged with the same words whether or not it
        // was expected, so a sink open during the asked answer would hold that line already.
        log_line::TestSink sink;
        arrive();
        EXPECT_EQ(heard(), 1u) << "given again";
        EXPECT_TRUE(sink.contains(row.log));
    }
}

// Save reads and writes were handed their request's id: an answer that names one goes to that request
// or to none, so an old answer given again is known even while a newer request waits. Sign-ins were
// handed none and go by their order alone.
TEST(AndroidBackend, SaveAnswersThatNameTheirRequestFindOnlyThatRequest) {
    Wire w;
    w.backend->read_save(); // id 1
    // An unknown id and an id given as text are both dropped and leave the read waiting, so the
    // third answer can still reach it.
    w.plugin->reply("cloud_read", R"({"request":7,"ok":true,"exists":false})", 1);
    w.plugin->reply("cloud_read", R"({"request":"1","ok":true,"exists":false})", 1);
    w.plugin->reply("cloud_read", R"({"request":1.0,"ok":true,"exists":false,"tag":"first"})", 1);
    w.frame();
    w.frame();
    ASSERT_EQ(w.reads.size(), 1u);
    EXPECT_EQ(json::text(w.reads[0], "tag"), "first");

    w.backend->read_save(); // id 2
    // By order alone this repeat would be taken for the answer to read 2. Its id names a read that
    // is finished, so it is dropped and "second" arrives where it belongs.
    w.plugin->reply("cloud_read", R"({"request":1,"ok":true,"exists":false,"tag":"again"})", 1);
    w.plugin->reply("cloud_read", R"({"request":2,"ok":true,"exists":false,"tag":"second"})", 1);
    w.frame();
    w.frame();
    ASSERT_EQ(w.reads.size(), 2u);
    EXPECT_EQ(json::text(w.reads[1], "tag"), "second");

    w.backend->sign_in(true, true);
    // An id in a sign-in answer is ignored: 99 matches nothing, yet the answer is delivered
    // because a sign-in is waiting.
    w.plugin->reply("auth_result", R"({"request":99,"ok":true,"uid":"u1"})", 1);
    w.frame();
    w.frame();
    EXPECT_EQ(w.auths.size(), 1u) << "a sign-in is not found by an id it was never given";
}

// An op reply has to agree in both id and op name. A mismatch is dropped without using up the
// request, so the right reply, or else the timeout, can still end it.
TEST(AndroidBackend, AReplyOfAnotherOpUnderAPendingIdLeavesTheRequestWaiting) {
    Wire w;
    Replies r;
    w.backend->op("get_doc", Dict{{"path", "a"}}, r.to("doc"));
    w.answer(1, "set_doc");
    w.frame();
    w.frame();
    EXPECT_TRUE(r.got.empty());
    EXPECT_EQ(w.android->pending(), 1u);
    w.answer(1, "get_doc");
    w.frame();
    w.frame();
    ASSERT_EQ(r.got.size(), 1u);
    EXPECT_EQ(w.android->pending(), 0u);
}

// The plugin's text never becomes a format: "%s" in a reply prints as itself.
TEST(AndroidBackend, ReplyTextIsLoggedAsWritten) {
    Wire w;
    log_line::TestSink sink;
    // No request 9 exists, so the line shows that a reply is logged even if no callback takes it.
    // As a format, %s and %n would read and write through arguments that were never passed.
    w.plugin->reply("op_result", R"({"request":9,"op":"%s%n%d","ok":true,"error_code":"%s"})", 1);
    w.frame();
    w.frame();
    EXPECT_TRUE(sink.contains("MORVANE_SOCIAL %s%n%d ok=true %s "));
}

// With the document signals missing, an op could never be answered, so it has to fail at once and
// not be sent.
TEST(AndroidBackend, WithoutTheDocumentFunctionsOnlySignInSavesAndLogsWork) {
    Wire w(false);
    EXPECT_FALSE(w.android->documents());
    Replies r;
    std::vector<Dict> pushes;
    w.backend->push_event.connect([&](const Dict &d) { pushes.push_back(d); });
    w.backend->op("get_doc", Dict{{"path", "a"}}, r.to("a"));
    ASSERT_EQ(r.got.size(), 1u);
    EXPECT_EQ(r.got[0].second, UNAVAILABLE);
    // The listen request is dropped without an answer, while the permission request below is
    // answered inside the call with the status off.
    w.backend->chat_listen("world", 50, 3.0);
    EXPECT_EQ(w.backend->notification_status(), "off");
    EXPECT_EQ(w.backend->launch_notification(), 0);
    w.backend->request_notification_permission();
    ASSERT_EQ(pushes.size(), 1u);
    EXPECT_EQ(pushes[0], (Dict{{"event", "permission"}, {"status", "off"}}));
    // Covers the op, the chat listener and the permission request together: none of them may reach
    // the plugin, although its methods are there.
    EXPECT_TRUE(w.plugin->calls().empty());

    // The unavailable op took no id.
    w.backend->read_save();
    EXPECT_EQ(w.plugin->calls().back().method, "readSave");
    // The counter is untouched by the refused op, unlike an unknown op on a full transport, which
    // does use up an id.
    EXPECT_EQ(w.last_id(), 1);
    w.backend->sign_in(true, true);
    EXPECT_EQ(w.plugin->calls().back().method, "signIn");
}

// The start time is cut down to a whole second, 12.9 to 12, so messages from within that second
// are asked for again and not missed. Negative times and NaN become 0; converting NaN straight to
// an integer would be undefined in C++.
TEST(AndroidBackend, ChatListenersAskFromAWholeSecond) {
    struct Case {
        double since;
        int64_t sent;
    };
    for (const Case &c : {Case{12.9, 12}, Case{0.0, 0}, Case{-0.5, 0}, Case{std::nan(""), 0}}) {
        SCOPED_TRACE(c.since);
        Wire w;
        w.backend->chat_listen("world", 30, c.since);
        ASSERT_EQ(w.plugin->calls().size(), 1u);
        // Three arguments and no request id: a listener is known by its channel, since many
        // updates may follow one call.
        EXPECT_EQ(w.plugin->calls()[0].args, (List{"world", 30, c.sent}));
    }
}

TEST(AndroidBackend, SetUpAndExitRecordsAreReadOnlyWhenTheyAreRecords) {
    Wire w;
    EXPECT_TRUE(w.backend->last_exit().empty());
    EXPECT_EQ(w.plugin->call_count("lastExit"), 0); // the plugin lacks it: never called
    // Adding the constant makes the method exist from here on, so the same question now reaches
    // the plugin and its JSON text is read as a record.
    w.plugin->add_constant("lastExit", R"({"time_ms":5,"reason":2})");
    EXPECT_EQ(w.backend->last_exit(), (Dict{{"time_ms", 5}, {"reason", 2}}));
    // Readable JSON, but a list: it counts as no exit record and not as an error.
    w.plugin->add_constant("lastExit", "[5]");
    EXPECT_TRUE(w.backend->last_exit().empty());

    w.plugin->add_constant("initialize", R"({"firebase":true,"gms_ok":false})");
    EXPECT_EQ(w.backend->initialize(), (Dict{{"firebase", true}, {"gms_ok", false}}));
    // Three ways for the set-up answer to be unusable: text that isn't JSON, JSON that isn't a
    // record, and a value that isn't text. Each gives the same answer as having no cloud at all.
    for (Value bad : {Value("not json"), Value("[true]"), Value(3)}) {
        w.plugin->add_constant("initialize", bad);
        EXPECT_EQ(w.backend->initialize(), (Dict{{"firebase", false}}));
    }
    // The plugin hands the time over as a double, and the backend returns it as a whole number.
    w.plugin->add_constant("elapsedRealtimeMs", 123456.0);
    EXPECT_EQ(w.backend->elapsed_ms(), 123456);
    w.plugin->add_constant("networkOnline", false);
    EXPECT_FALSE(w.backend->network_online());
}

} // namespace
