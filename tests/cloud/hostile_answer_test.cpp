// Answers a hostile or confused server sends through the plugin transport, one row each, and what
// each may change on a phone. An answer no request waits for (never asked, or given again) changes
// nothing at all. An answer to a request that says what it must not (a write that stored another
// document, an account id that is a number, a slot "holding" a text) is that request's failure, or for
// a document no game can open, the unreadable save kept aside; never an empty slot, a switched or
// lost account, or a status outside the six.

#include "cloud/account_saves.h"
#include "cloud/cloud_save_logic.h"
#include "cloud/cloud_sync.h"
#include "cloud/cloud_sync_fixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>

namespace {

namespace csl = cloud_save_logic;
using cloud_sync_test::Phone;
using cloud_sync_test::progress_state;

constexpr const char *HOSTILE_SAVE = "dravik_sarnok_save.json";

// Everything of the phone an answer could change.
struct Seen {
    std::string status, uid, provider, cloud_checksum, gate, auth_error;
    // The unreadable cloud document kept aside ("" when none).
    std::string kept;
    size_t writes = 0;
    int reads = 0, sessions = 0, failures = 0, restored = 0;
    int64_t rank = 0;
    bool operator==(const Seen &) const = default;
};

void PrintTo(const Seen &s, std::ostream *out) {
    *out << "{status " << s.status << ", uid " << s.uid << ", provider " << s.provider << ", checksum "
         << s.cloud_checksum.substr(0, 8) << ", gate " << s.gate << ", auth_error '" << s.auth_error
         << "', kept '" << s.kept << "', writes " << s.writes << ", reads " << s.reads << ", sessions "
         << s.sessions << ", failures " << s.failures << ", restored " << s.restored << ", rank " << s.rank
         << "}";
}

Seen seen(Phone &p) {
    Seen s;
    s.status = p.node->status();
    s.uid = p.node->uid();
    s.provider = p.node->provider();
    s.cloud_checksum = p.node->meta().cloud_checksum;
    s.gate = p.node->gate_mode();
    s.auth_error = p.node->auth_error();
    s.kept = p.files->read_text(std::string(HOSTILE_SAVE) + ".cloud_unreadable.json").value_or("");
    s.writes = p.writes.size();
    s.reads = p.calls("readSave");
    s.sessions = p.session_calls();
    s.failures = p.node->uploads().failures();
    s.restored = p.restored;
    s.rank = p.game.rank();
    return s;
}

std::string hostile_local_checksum(Phone &p) {
    return json::text(account_saves::local_description(*p.files, HOSTILE_SAVE), "checksum");
}

std::string text_of(const Dict &d) {
    return json::print(Value(d)).text;
}

Dict hostile_document(int64_t rank) {
    return csl::build_document(test_support::envelope_text(progress_state(rank, 10, 5, 50), 9, 4), "0.1.0");
}

// Where a row starts: signed in with the cloud in step; signed in with the first compare still waiting
// for the local save; or signed out on the sign-in gate.
enum class Start { Ready, Comparing, SignedOut };

void start(Phone &p, Start at) {
    p.game.play(progress_state(2));
    if (at == Start::SignedOut) {
        p.auth_answers.push_back(Dict{{"ok", false}, {"error_code", "no_session"}});
        p.start();
    } else {
        p.start_signed_in(at == Start::Comparing);
    }
    p.run(1.0);
}

// The server sends `text` on `signal` with no request waiting for it.
void arrives(Phone &p, const char *signal, const std::string &text) {
    p.plugin->reply(signal, text);
    p.run(1.0);
}

// The next upload's answer is `answer(document written)`.
void upload_answered(Phone &p, std::function<std::string(const Dict &doc)> answer) {
    p.plugin->add_method("writeSave", [&p, answer](const List &args) {
        const Dict doc = json::parse(std::string(args[0].get_string())).value.as_object();
        p.writes.emplace_back(doc, std::string(args[1].get_string()));
        p.plugin->reply("cloud_write", answer(doc));
        return Value(nullptr);
    });
    p.game.play(progress_state(2, 12));
    p.node->request_upload("purchase", true);
    p.run(cloud_save_sync::DEBOUNCE + 1.0);
}

// The first compare runs, and the slot read answers `text`.
void read_answered(Phone &p, const std::string &text) {
    p.plugin->add_method("readSave", [&p, text](const List &) {
        p.plugin->reply("cloud_read", text);
        return Value(nullptr);
    });
    p.node->local_ready();
    p.run(1.0);
}

// The player taps Google sign-in, and it answers `text`.
void sign_in_answered(Phone &p, const std::string &text) {
    p.plugin->add_method("signIn", [&p, text](const List &) {
        p.plugin->reply("auth_result", text);
        return Value(nullptr);
    });
    p.node->sign_in();
    p.run(1.0);
}

struct Row {
    const char *answer;
    Start at;
    std::function<void(Phone &)> send;
    // Turns what the phone showed before into what it must show after; null: nothing changes.
    std::function<void(Seen &, Phone &)> may_change;
};

// What a failed write changes: it was sent, and it counts as one failure; the checksum stays.
void write_failed(Seen &s, Phone &) {
    s.writes += 1;
    s.failures = 1;
}

// What a failed read changes: it was asked, and the compare waits for its retry.
void read_failed(Seen &s, Phone &) {
    s.reads += 1;
}

// What a failed Google sign-in changes on the gate: its failure text.
void sign_in_failed(Seen &s, Phone &) {
    s.auth_error = CloudSync::AUTH_FAILED;
}

// The compare settled over the slot: the local save went up, as over an empty slot.
void uploaded_over(Seen &s, Phone &p, const std::string &kept) {
    s.reads += 1;
    s.writes += 1;
    s.status = "ready";
    s.cloud_checksum = hostile_local_checksum(p);
    s.kept = kept;
}

TEST(HostileAnswers, EachAnswerChangesOnlyWhatItMay) {
    const std::string long_uid(200, 'a');
    const Row rows[] = {
        // Nobody asked: nothing changes.
        {"an unasked write taken", Start::Ready,
         [](Phone &p) { arrives(p, "cloud_write", R"({"ok":true})"); }, nullptr},
        {"the first upload's answer given again", Start::Ready,
         [](Phone &p) {
             const Dict &first = p.writes.front().first;
             arrives(p, "cloud_write",
                     text_of(Dict{{"ok", true}, {"checksum", first.at("checksum")}, {"uid", "uid-1"}}));
         },
         nullptr},
        {"an unasked conflict", Start::Ready,
         [](Phone &p) {
             arrives(p, "cloud_write", R"({"ok":false,"error_code":"conflict","cloud_checksum":"ffff"})");
         },
         nullptr},
        {"an unasked sign-in as another account", Start::Ready,
         [](Phone &p) { arrives(p, "auth_result", R"({"ok":true,"uid":"uid-evil","provider":"google"})"); },
         nullptr},
        {"an unasked sign-in without an account", Start::Ready,
         [](Phone &p) { arrives(p, "auth_result", R"({"ok":true})"); }, nullptr},
        {"an unasked sign-in with a numeric account", Start::Ready,
         [](Phone &p) { arrives(p, "auth_result", R"({"ok":true,"uid":5})"); }, nullptr},
        {"an unasked sign-in answer that is no JSON", Start::Ready,
         [](Phone &p) { arrives(p, "auth_result", "<html>bad gateway</html>"); }, nullptr},
        {"an unasked cancelled sign-in", Start::Ready,
         [](Phone &p) {
             arrives(p, "auth_result", R"({"ok":false,"error_code":"cancelled","cancelled":true})");
         },
         nullptr},
        {"the session's answer given again, announcing a new world", Start::Ready,
         [](Phone &p) {
             arrives(p, "op_result",
                     text_of(Dict{{"request", p.last_request},
                                  {"op", "call"},
                                  {"ok", true},
                                  {"data", Dict{{"server_ms", p.clock.unix_ms()}, {"world", 5}}}}));
         },
         nullptr},
        {"an unasked read of a save further on, while the compare waits", Start::Comparing,
         [](Phone &p) {
             arrives(p, "cloud_read",
                     text_of(Dict{
                         {"ok", true}, {"exists", true}, {"data", hostile_document(6)}, {"uid", "uid-1"}}));
         },
         nullptr},

        // A write asked for: the server's own answer stands; one naming another write is a failure.
        {"the write's own answer", Start::Ready,
         [](Phone &p) {
             upload_answered(p, [](const Dict &doc) {
                 return text_of(Dict{{"ok", true}, {"checksum", doc.at("checksum")}, {"uid", "uid-1"}});
             });
         },
         [](Seen &s, Phone &p) {
             s.writes += 1;
             s.cloud_checksum = hostile_local_checksum(p);
         }},
        {"a write taken under another checksum", Start::Ready,
         [](Phone &p) {
             upload_answered(p,
                             [](const Dict &) { return R"({"ok":true,"checksum":"0000","uid":"uid-1"})"; });
         },
         write_failed},
        {"a write taken for another account", Start::Ready,
         [](Phone &p) {
             upload_answered(p, [](const Dict &doc) {
                 return text_of(Dict{{"ok", true}, {"checksum", doc.at("checksum")}, {"uid", "uid-0"}});
             });
         },
         write_failed},
        {"a write taken naming nothing", Start::Ready,
         [](Phone &p) { upload_answered(p, [](const Dict &) { return R"({"ok":true})"; }); }, write_failed},
        {"a write answer that is no JSON", Start::Ready,
         [](Phone &p) { upload_answered(p, [](const Dict &) { return "ok"; }); }, write_failed},

        // A read asked for: an empty slot settles; a document that is no record is kept aside, never
        // an empty slot; an answer that says nothing readable is a failed read.
        {"the read's own answer, an empty slot", Start::Comparing,
         [](Phone &p) { read_answered(p, R"({"ok":true,"exists":false,"uid":"uid-1"})"); },
         [](Seen &s, Phone &p) { uploaded_over(s, p, ""); }},
        {"a slot holding a text", Start::Comparing,
         [](Phone &p) { read_answered(p, R"({"ok":true,"exists":true,"data":"a save","uid":"uid-1"})"); },
         [](Seen &s, Phone &p) { uploaded_over(s, p, R"("a save")"); }},
        {"a slot holding a list", Start::Comparing,
         [](Phone &p) { read_answered(p, R"({"ok":true,"exists":true,"data":[1,2],"uid":"uid-1"})"); },
         [](Seen &s, Phone &p) { uploaded_over(s, p, "[1,2]"); }},
        {"a read that does not say whether the slot holds a save", Start::Comparing,
         [](Phone &p) { read_answered(p, R"({"ok":true})"); }, read_failed},
        {"a read whose slot holds a save \"yes\"", Start::Comparing,
         [](Phone &p) { read_answered(p, R"({"ok":true,"exists":"yes"})"); }, read_failed},
        {"a slot said to hold a save that sends none", Start::Comparing,
         [](Phone &p) { read_answered(p, R"({"ok":true,"exists":true})"); }, read_failed},
        {"a read for a numeric account", Start::Comparing,
         [](Phone &p) { read_answered(p, R"({"ok":true,"exists":false,"uid":7})"); }, read_failed},
        {"a read answer that is no JSON", Start::Comparing, [](Phone &p) { read_answered(p, "[]"); },
         read_failed},

        // A sign-in asked for: no account stays "guest"; an id that is no account id is a failure.
        {"a sign-in without an account", Start::SignedOut,
         [](Phone &p) { sign_in_answered(p, R"({"ok":true})"); }, nullptr},
        {"a sign-in with a numeric account", Start::SignedOut,
         [](Phone &p) { sign_in_answered(p, R"({"ok":true,"uid":5})"); }, sign_in_failed},
        {"a sign-in with an account id of 200 letters", Start::SignedOut,
         [&](Phone &p) {
             sign_in_answered(p, text_of(Dict{{"ok", true}, {"uid", long_uid}}));
         },
         sign_in_failed},
        {"a sign-in through an unknown provider", Start::SignedOut,
         [](Phone &p) { sign_in_answered(p, R"({"ok":true,"uid":"uid-2","provider":"mail"})"); },
         sign_in_failed},
        {"a sign-in answer that is no JSON", Start::SignedOut,
         [](Phone &p) { sign_in_answered(p, "signed in"); }, sign_in_failed},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.answer);
        Phone p;
        start(p, row.at);
        Seen expected = seen(p);
        row.send(p);
        if (row.may_change)
            row.may_change(expected, p);
        EXPECT_EQ(seen(p), expected);
    }
}

} // namespace
