/*
 * Drives the emulated cloud server the way devices do, then looks into its store to see what each
 * call left there. The typed cases run once per store engine on a fixture that opens a store,
 * builds one server on it and hands out devices sharing that server and a manual clock. A device
 * must sign in before it touches its save slot, and a player needs a stored name before a save
 * yields a board entry. Plain cases check the rule functions against tables of literal values, and
 * the last group works on real SQLite files that are reopened, cut short or refused.
 */
#include "cloud/server_emulation.h"

#include "base/log.h"
#include "cloud/cloud_save_logic.h"
#include "cloud/emulated_plugin.h"
#include "cloud/sqlite_store.h"
#include "support/cloud_envelope.h"
#include "support/store_engines.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>

using namespace test_support;
namespace emu = server_emulation;

namespace {

// The system clock of every device: 1,700,000,000.25 s.
constexpr double SYSTEM_MS = 1'700'000'000'250.0;

// One device with the last answer of each kind; the emulation answers inside the call, so each
// request returns its answer.
struct Device {
    // The handlers capture this and write into the fields below, so a Device must stay at one
    // address while connected; the fixture therefore hands it out through a unique_ptr.
    Device(std::shared_ptr<EmulatedServer> server, const Clock &clock) : mock(std::move(server), clock) {
        links.emplace_back(mock.auth_done.connect([this](const Dict &d) { auth = d; }));
        links.emplace_back(mock.read_done.connect([this](const Dict &d) { read = d; }));
        links.emplace_back(mock.write_done.connect([this](const Dict &d) { write = d; }));
        links.emplace_back(mock.net_event.connect([this](const Dict &d) { net = d; }));
    }
    // Clearing the field first means that a call which answers nothing returns an empty Dict and
    // not the previous answer. The other request helpers do the same. With both arguments false
    // the device may only resume a session it already has.
    Dict sign_in(bool interactive = true, bool silent = true) {
        auth = {};
        mock.sign_in(interactive, silent);
        return auth;
    }
    Dict guest() {
        auth = {};
        mock.sign_in_anonymous();
        return auth;
    }
    Dict read_save() {
        read = {};
        mock.read_save();
        return read;
    }
    // The expected text is the write condition: "" accepts only an empty slot, "*" accepts
    // whatever is there, and anything else must equal the checksum now stored.
    Dict write_save(const Dict &doc, std::string_view expected) {
        write = {};
        mock.write_save(doc, expected);
        return write;
    }
    Mock mock;
    // No helper clears net; it keeps the last network event until set_online sends another.
    Dict auth, read, write, net;
    // Declared last and so destroyed first: the connections go before the dictionaries their
    // handlers fill and before the mock they listen to.
    std::vector<ScopedConnection> links;
};

// The smallest state that the server side draws on: stage, level and rank feed the board entry and
// the card, gender becomes the card's avatar, and the diamonds turn up in the baseline's wallets.
Dict save_state(int64_t stage, int64_t level, int64_t rank, int64_t diamonds = 0) {
    return Dict{{"highest_stage", stage},
                {"level", level},
                {"promotion", Dict{{"rank", rank}}},
                {"wallets", Dict{{"diamond", diamonds}}},
                {"gender", "male"},
                {"last_seen", 1'699'999'000}};
}

// Builds the document from the state, so its save, summary and checksum agree. Cases that need a
// disagreement overwrite single fields of the result afterwards.
Dict document_of(const Dict &state, int64_t generation = 1) {
    return cloud_save_logic::build_document(envelope_text(state, generation), "1.0");
}

} // namespace

// Outside the file's anonymous namespace: the cases derive from it.
template <typename Engine> class ServerEmulation : public ::testing::Test {
protected:
    // The store has to be open before the server takes ownership of it. A failed ASSERT_TRUE
    // leaves SetUp at once, and googletest then skips the body, so no case runs with a null
    // server.
    void SetUp() override {
        DRAVIK_SKIP_UNAVAILABLE_ENGINE(engine);
        std::unique_ptr<ServerStore> store = engine.open();
        ASSERT_TRUE(store);
        server = std::make_shared<EmulatedServer>(std::move(store));
    }
    // Two devices from one case share accounts, documents and time, but each has its own session.
    std::unique_ptr<Device> device() { return std::make_unique<Device>(server, clock); }
    ServerStore &store() { return server->store(); }
    // Puts the name where the server looks for it when it builds a board entry. The uid must match
    // the signed-in one, which is mock-uid-1 for a first Google sign-in.
    void name_player(std::string_view uid, std::string_view name) {
        ASSERT_TRUE(store().put("users/" + std::string(uid), Dict{{"profile", Dict{{"name", name}}}}));
    }
    // A missing document reads as an empty Dict, so a field check on it fails through its fallback
    // value. Cases about absence itself ask store().get() instead.
    Dict doc_at(const std::string &path) { return store().get(path).value_or(Dict{}); }

    // Members die in reverse order, so the server and its store are released before the clock and
    // the engine that opened the store.
    Engine engine;
    ManualClock clock{SYSTEM_MS};
    std::shared_ptr<EmulatedServer> server;
};

TYPED_TEST_SUITE(ServerEmulation, StoreEngines, StoreEngineNames);

TYPED_TEST(ServerEmulation, SaveSlotWritesOnlyOverTheChecksumTheDeviceSaw) {
    std::unique_ptr<Device> d = this->device();
    // Without a session both calls are refused, and even the unconditional "*" does not get a
    // write through.
    EXPECT_EQ(json::text(d->read_save(), "error_code"), "signed_out");
    EXPECT_EQ(json::text(d->write_save(Dict{{"checksum", "x"}}, "*"), "error_code"), "signed_out");
    ASSERT_TRUE(json::flag(d->sign_in(), "ok"));

    const Dict first = document_of(save_state(10, 20, 0)), second = document_of(save_state(11, 20, 0));
    const Dict empty = d->read_save();
    EXPECT_TRUE(json::flag(empty, "ok"));
    // The fallback of true makes the check strict: an answer that lacks the field would fail here,
    // and only an explicit false passes.
    EXPECT_FALSE(json::flag(empty, "exists", true));

    const Dict written = d->write_save(first, "");
    EXPECT_TRUE(json::flag(written, "ok"));
    EXPECT_EQ(json::text(written, "checksum"), json::text(first, "checksum"));
    EXPECT_EQ(json::text(written, "uid"), "mock-uid-1");

    // The empty expectation says the device saw no slot, but the first document is there by now.
    // The answer carries the stored checksum, so the device learns what it collided with.
    const Dict conflict = d->write_save(second, "");
    EXPECT_EQ(json::text(conflict, "error_code"), "conflict");
    EXPECT_EQ(json::text(conflict, "cloud_checksum"), json::text(first, "checksum"));
    EXPECT_TRUE(json::flag(d->write_save(second, "*"), "ok"));
    EXPECT_EQ(json::text(d->write_save(first, "not-the-checksum"), "error_code"), "conflict");
    EXPECT_TRUE(json::flag(d->write_save(first, json::text(second, "checksum")), "ok"));
    // Six writes were tried so far and three accepted: first over the empty slot, second by "*",
    // and first again by the right checksum. The signed-out try and the two conflicts do not
    // count. The fallback of -1 keeps a missing counter apart from zero.
    EXPECT_EQ(json::whole(this->store().key("writes").value_or(Value()), -1), 3);

    const Dict read = d->read_save();
    EXPECT_TRUE(json::flag(read, "exists"));
    const Dict &slot = json::rec(read, "data");
    EXPECT_EQ(json::text(slot, "checksum"), json::text(first, "checksum"));
    // The slot's stamp is the system's whole second, whatever the server clock says.
    EXPECT_EQ(json::whole(slot, "updated_at"), 1'700'000'000);
    // The slot must still open as a document after its trip through the store, extra stamp
    // included.
    EXPECT_TRUE(json::flag(cloud_save_logic::open_document(slot), "ok"));

    // Going offline raises the network event inside the call. After that reads and writes fail
    // with codes of their own, and the write counter stays at three.
    d->mock.set_online(false);
    EXPECT_FALSE(json::flag(d->net, "online", true));
    EXPECT_FALSE(d->mock.network_online());
    EXPECT_EQ(json::text(d->read_save(), "error_code"), "read_failed");
    EXPECT_EQ(json::text(d->write_save(first, "*"), "error_code"), "write_failed");
    EXPECT_EQ(json::whole(this->store().key("writes").value_or(Value()), -1), 3);
}

TYPED_TEST(ServerEmulation, SignInAnswers) {
    std::unique_ptr<Device> d = this->device();
    // Nothing to resume and no leave to sign in by either route, so the answer is an error and no
    // account is made.
    EXPECT_EQ(json::text(d->sign_in(false, false), "error_code"), "no_session");
    d->mock.gms = false;
    EXPECT_EQ(json::text(d->sign_in(), "error_code"), "gms_unavailable");
    d->mock.gms = true;
    // The flag serves one sign-in and resets itself, which is why the silent sign-in below
    // succeeds without clearing it.
    d->mock.cancel_next = true;
    const Dict cancelled = d->sign_in();
    EXPECT_EQ(json::text(cancelled, "error_code"), "cancelled");
    EXPECT_TRUE(json::flag(cancelled, "cancelled"));
    EXPECT_FALSE(d->mock.cancel_next);

    // A silent sign-in of a signed-out device signs in with its Google account.
    const Dict silent = d->sign_in(false, true);
    EXPECT_TRUE(json::flag(silent, "ok"));
    EXPECT_EQ(json::text(silent, "uid"), "mock-uid-1");
    EXPECT_FALSE(json::flag(silent, "restored", true));
    EXPECT_TRUE(this->store().get("accounts/mock-uid-1"));
    // The same arguments that gave no_session above now succeed, because the device holds a
    // session; the answer marks it as restored.
    const Dict restored = d->sign_in(false, false);
    EXPECT_TRUE(json::flag(restored, "restored"));
    EXPECT_EQ(json::text(restored, "provider"), "google");
    // Asking for a guest during a live session keeps the current uid and makes no anonymous
    // account.
    EXPECT_EQ(json::text(d->guest(), "uid"), "mock-uid-1");

    d->mock.sign_out();
    EXPECT_EQ(d->mock.current_uid(), "");
    // Signing out empties the uid but leaves the provider as it was, so the provider alone does
    // not tell whether somebody is signed in.
    EXPECT_EQ(d->mock.provider, "google");
    d->mock.set_online(false);
    // The failed offline attempt uses up no number: the next guest is still anon-1.
    EXPECT_EQ(json::text(d->guest(), "error_code"), "anonymous_failed");
    d->mock.set_online(true);
    const Dict guest = d->guest();
    EXPECT_EQ(json::text(guest, "uid"), "anon-1");
    EXPECT_EQ(json::text(guest, "provider"), "anonymous");
    d->mock.sign_out();
    // Signing out gives up the guest identity for good here; the next guest gets a new number and
    // not anon-1 back.
    EXPECT_EQ(json::text(d->guest(), "uid"), "anon-2");
    const Dict init = d->mock.initialize();
    EXPECT_TRUE(json::flag(init, "firebase"));
    EXPECT_EQ(json::text(init, "uid"), "anon-2");
}

TYPED_TEST(ServerEmulation, AGuestKeepsItsIdWhenItFirstSignsInWithGoogle) {
    std::unique_ptr<Device> a = this->device(), b = this->device();
    ASSERT_EQ(json::text(a->guest(), "uid"), "anon-1");
    // No one has used the Google account on this server yet, so the guest's uid is attached to it
    // and progress stored under anon-1 stays reachable.
    const Dict linked = a->sign_in();
    EXPECT_EQ(json::text(linked, "uid"), "anon-1");
    EXPECT_TRUE(json::flag(linked, "linked"));
    EXPECT_EQ(json::text(linked, "provider"), "google");

    a->mock.sign_out();
    // The account now leads to anon-1 by itself. This is an ordinary sign-in, so linked has to be
    // false.
    const Dict again = a->sign_in();
    EXPECT_EQ(json::text(again, "uid"), "anon-1");
    EXPECT_FALSE(json::flag(again, "linked", true));
    // The link made on the first device does not redirect the second one, which still gets
    // mock-uid-1.
    EXPECT_EQ(json::text(b->sign_in(), "uid"), "mock-uid-1");
}

TYPED_TEST(ServerEmulation, AGuestMovesToAGoogleAccountTheServerKnows) {
    std::unique_ptr<Device> a = this->device(), b = this->device();
    // This sign-in has to come first: it makes mock-uid-1 known to the server, and that turns the
    // guest's later sign-in into a move instead of a link.
    ASSERT_EQ(json::text(b->sign_in(), "uid"), "mock-uid-1");
    ASSERT_EQ(json::text(a->guest(), "uid"), "anon-1");
    const Dict moved = a->sign_in();
    EXPECT_EQ(json::text(moved, "uid"), "mock-uid-1");
    EXPECT_FALSE(json::flag(moved, "linked", true));
    EXPECT_EQ(this->server->devices().size(), 2u);
    // The server lists its devices by raw pointer, so destroying a device must take it off the
    // list, or the server would keep a dangling entry.
    b.reset();
    EXPECT_EQ(this->server->devices(), std::vector<Mock *>{&a->mock});
}

TYPED_TEST(ServerEmulation, BoardAndCardComeFromTheSaveNotFromItsSummary) {
    std::unique_ptr<Device> d = this->device();
    ASSERT_TRUE(json::flag(d->sign_in(), "ok"));
    this->name_player("mock-uid-1", "Mira");
    // The store clock is set well apart from the system clock, so each stamp checked below shows
    // which of the two it came from.
    ASSERT_TRUE(this->store().set_key("clock", Value(2'000'000'000.0)));

    Dict state = save_state(40, 120, 4, 777);
    state["player_profile"] = Dict{{"worn_garb", 3}, {"look_weapon", "ember_blade"}};
    Dict doc = document_of(state);
    // The summary and the client's time disagree with the save on purpose. Stage 9000 or level
    // 900000 in any document below would mean that the summary had been used.
    doc["summary"] = Dict{{"stage", 9000}, {"level", 900000}, {"rank", 99}};
    doc["client_updated_at"] = 1'999'999'000;
    ASSERT_TRUE(json::flag(d->write_save(doc, ""), "ok"));

    const Dict entry = this->doc_at("leaderboard/stage/entries/mock-uid-1");
    EXPECT_EQ(json::text(entry, "name"), "Mira");
    EXPECT_EQ(json::whole(entry, "best_stage"), 40);
    EXPECT_EQ(json::whole(entry, "level"), 120);
    EXPECT_EQ(json::whole(entry, "rank"), 4);
    // The stage is weighted by ten million and the level added: 40 and 120 give 400,000,120. A
    // higher stage thus outranks any level below ten million.
    EXPECT_EQ(json::whole(entry, "score"), 40 * 10000000LL + 120);
    EXPECT_EQ(json::num(entry, "updated_at"), 2'000'000'000.0);

    const Dict card = this->doc_at("users/mock-uid-1/public/card");
    EXPECT_EQ(json::whole(card, "stage"), 40);
    EXPECT_EQ(json::whole(card, "level"), 120);
    EXPECT_EQ(json::text(card, "avatar"), "male");
    // Garb 3 is kept because the rank in the save is 4; the CardLook table shows the limit.
    EXPECT_EQ(json::whole(card, "garb"), 3);
    EXPECT_EQ(json::text(card, "sword"), "ember_blade");
    // The card the server writes must itself pass the rule that client writes are held to.
    EXPECT_TRUE(emu::card_allowed(card, "Mira"));

    const Dict server_state = this->doc_at("users/mock-uid-1/server/state");
    // There was no earlier stamp, so the server's time is taken and not the client's
    // 1,999,999,000, as in the first row of SaveStamp.
    EXPECT_EQ(json::num(server_state, "last_save_at"), 2'000'000'000.0);
    // The baseline records the numbers read out of the save together with the server time at which
    // they were seen.
    const Dict &baseline = json::rec(server_state, "baseline");
    EXPECT_EQ(json::whole(baseline, "stage"), 40);
    EXPECT_EQ(json::whole(baseline, "rank"), 4);
    EXPECT_EQ(json::whole(json::rec(baseline, "wallets"), "diamond"), 777);
    EXPECT_EQ(json::num(baseline, "at"), 2'000'000'000.0);

    // A later save at a lower stage keeps the best stage, and the stamp never goes back.
    ASSERT_TRUE(this->store().put("leaderboard/stage/entries/mock-uid-1",
                                  Dict{{"name", "Mira"}, {"best_stage", 55}, {"level", 100}}));
    Dict later = document_of(save_state(30, 120, 4));
    later["client_updated_at"] = 5;
    ASSERT_TRUE(json::flag(d->write_save(later, "*"), "ok"));
    // The entry mixes old and new: best stage 55 is kept over 30, while the level comes from the
    // new save, so the score is 550,000,120. The card has no such memory and drops to stage 30.
    const Dict kept = this->doc_at("leaderboard/stage/entries/mock-uid-1");
    EXPECT_EQ(json::whole(kept, "best_stage"), 55);
    EXPECT_EQ(json::whole(kept, "score"), 55 * 10000000LL + 120);
    EXPECT_EQ(json::whole(this->doc_at("users/mock-uid-1/public/card"), "stage"), 30);
    EXPECT_EQ(json::num(this->doc_at("users/mock-uid-1/server/state"), "last_save_at"), 2'000'000'000.0);
}

TYPED_TEST(ServerEmulation, AnUnreadableSaveStillSavesAndTheSummaryStandsIn) {
    std::unique_ptr<Device> d = this->device();
    ASSERT_TRUE(json::flag(d->sign_in(), "ok"));
    this->name_player("mock-uid-1", "Mira");
    Dict doc = document_of(save_state(40, 120, 4, 777));
    // Only the save text is replaced, after the document was built, so the checksum and the other
    // fields stay in place and the write is still accepted.
    doc["save"] = "bm90IGd6aXA=";
    doc["summary"] = Dict{{"stage", 12}, {"level", 34}, {"rank", 500}};
    ASSERT_TRUE(json::flag(d->write_save(doc, ""), "ok"));
    EXPECT_EQ(json::whole(this->doc_at("leaderboard/stage/entries/mock-uid-1"), "best_stage"), 12);
    const Dict card = this->doc_at("users/mock-uid-1/public/card");
    EXPECT_EQ(json::whole(card, "level"), 34);
    // Out-of-range numbers from a client are held to the board's bounds.
    EXPECT_EQ(json::whole(card, "rank"), 99);
    // The state behind this document said male. With the save unreadable, the gender and the look
    // are lost, and the card falls back to female and garb 0.
    EXPECT_EQ(json::text(card, "avatar"), "female");
    EXPECT_EQ(json::whole(card, "garb"), 0);
    // The summary may stand in for the board and the card but not for the baseline, which is
    // written only from a save that could be read.
    EXPECT_FALSE(this->doc_at("users/mock-uid-1/server/state").contains("baseline"));
}

TYPED_TEST(ServerEmulation, NoBoardForAnUntrustedOrNamelessPlayer) {
    std::unique_ptr<Device> d = this->device();
    ASSERT_TRUE(json::flag(d->sign_in(), "ok"));
    const Dict doc = document_of(save_state(40, 120, 4));
    ASSERT_TRUE(json::flag(d->write_save(doc, ""), "ok"));
    // Without a name there is no board entry, yet the server state is still recorded, so the save
    // itself was processed.
    EXPECT_FALSE(this->store().get("leaderboard/stage/entries/mock-uid-1"));
    EXPECT_TRUE(this->store().get("users/mock-uid-1/server/state"));

    this->name_player("mock-uid-1", "Mira");
    ASSERT_TRUE(json::flag(d->write_save(doc, "*"), "ok"));
    ASSERT_TRUE(this->store().get("leaderboard/stage/entries/mock-uid-1"));
    // The card is erased beforehand so that its absence after the next write proves that none was
    // written, and not merely that an old one was left alone.
    ASSERT_TRUE(this->store().erase("users/mock-uid-1/public/card"));
    // Three strikes do not block the save, which still answers ok. They take the existing board
    // entry away and stop a new card. The merge adds the field without dropping the rest of the
    // state.
    ASSERT_TRUE(this->store().merge("users/mock-uid-1/server/state", Dict{{"strikes", 3}}));
    ASSERT_TRUE(json::flag(d->write_save(doc, "*"), "ok"));
    EXPECT_FALSE(this->store().get("leaderboard/stage/entries/mock-uid-1"));
    EXPECT_FALSE(this->store().get("users/mock-uid-1/public/card"));
}

TEST(ServerEmulationRules, SaveStamp) {
    struct Case {
        double previous, client, t, stamp;
    };
    // With an earlier stamp, the client's time is held between that stamp and now: 950 stays, 100
    // rises to 900 and 5000 falls to 1000. A previous stamp of 0 means none yet and gives now. One
    // that lies ahead of now, 1200 against 1000, is also cut to now.
    const Case cases[] = {
        {0, 500, 1000, 1000},    {900, 950, 1000, 950},   {900, 100, 1000, 900},
        {900, 5000, 1000, 1000}, {1200, 100, 1000, 1000}, {-5, 2000, 1000, 1000},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.previous) + " " + std::to_string(c.client));
        EXPECT_EQ(emu::save_stamp(c.previous, c.client, c.t), c.stamp);
    }
}

TEST(ServerEmulationRules, CardLook) {
    auto profile = [](Dict p) { return Dict{{"player_profile", std::move(p)}}; };
    const List arena{"arena_garb", "arena_frame"};
    struct Case {
        const char *name;
        Dict state;
        int64_t rank;
        List owned;
        Dict look;
    };
    // Garb and weapon are always in the result, as 0 and "" when refused, while frame and sword
    // appear only when valid. Garb 7 needs rank 7, but garb 90 needs arena_garb in the owned list,
    // and rank 99 does not replace it. An ordinary frame must be in the profile's frames_owned;
    // frame_arena goes by arena_frame in the owned list.
    const Case cases[] = {
        {"empty state", Dict{}, 0, List{}, Dict{{"garb", 0}, {"weapon", ""}}},
        {"garb above the rank", profile({{"worn_garb", 7}}), 5, List{}, Dict{{"garb", 0}, {"weapon", ""}}},
        {"garb at the rank", profile({{"worn_garb", 7}}), 7, List{}, Dict{{"garb", 7}, {"weapon", ""}}},
        {"arena garb owned", profile({{"worn_garb", 90}}), 0, arena, Dict{{"garb", 90}, {"weapon", ""}}},
        {"arena garb not owned", profile({{"worn_garb", 90}}), 99, List{}, Dict{{"garb", 0}, {"weapon", ""}}},
        {"garb a fraction", profile({{"worn_garb", 2.5}}), 9, List{}, Dict{{"garb", 0}, {"weapon", ""}}},
        {"owned frame", profile({{"portrait_frame", "frame_ember"}, {"frames_owned", List{"frame_ember"}}}),
         0, List{}, Dict{{"garb", 0}, {"weapon", ""}, {"frame", "frame_ember"}}},
        {"frame not owned", profile({{"portrait_frame", "frame_ember"}}), 0, arena,
         Dict{{"garb", 0}, {"weapon", ""}}},
        {"arena frame", profile({{"portrait_frame", "frame_arena"}}), 0, arena,
         Dict{{"garb", 0}, {"weapon", ""}, {"frame", "frame_arena"}}},
        {"weapon and sword",
         Dict{{"equipment_collection", Dict{{"equipped", Dict{{"weapon", "iron_sword"}}}}},
              {"player_profile", Dict{{"look_weapon", "moon_edge"}}}},
         0, List{}, Dict{{"garb", 0}, {"weapon", "iron_sword"}, {"sword", "moon_edge"}}},
        {"ids that break the pattern",
         Dict{{"equipment_collection", Dict{{"equipped", Dict{{"weapon", "Iron Sword"}}}}},
              {"player_profile", Dict{{"look_weapon", ""}}}},
         0, List{}, Dict{{"garb", 0}, {"weapon", ""}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Compares the whole Dict, so an extra key fails as well as a wrong value; on failure the
        // actual look is printed.
        EXPECT_TRUE(json::identical(Value(emu::card_look(c.state, c.rank, c.owned)), Value(c.look)))
            << json::print(Value(emu::card_look(c.state, c.rank, c.owned))).text;
    }
}

TEST(ServerEmulationRules, WhatAClientMayWriteAsCardOrBoardEntry) {
    const Dict card{{"name", "Mira"}, {"level", 10},        {"stage", 40},
                    {"rank", 2},      {"avatar", "female"}, {"updated_at", 1}};
    // Changes or adds one field of a valid card, so a refused row has a single reason.
    auto card_with = [&](std::string_view key, Value v) {
        Dict c = card;
        c[key] = std::move(v);
        return c;
    };
    Dict no_avatar = card;
    no_avatar.erase("avatar");
    struct CardCase {
        const char *name;
        Dict doc;
        const char *me;
        bool allowed;
    };
    // An empty weapon passes while an empty sword does not, which matches card_look: it always
    // writes a weapon and leaves the sword out when there is none. Garb 99 and 100 sit on either
    // side of the upper bound.
    const CardCase cards[] = {
        {"plain", card, "Mira", true},
        {"look fields", card_with("garb", 99), "Mira", true},
        {"someone else's", card, "Nox", false},
        {"no name of mine", card, "", false},
        {"a field of its own", card_with("gold", 1), "Mira", false},
        {"missing avatar", no_avatar, "Mira", false},
        {"garb 100", card_with("garb", 100), "Mira", false},
        {"weapon with a capital", card_with("weapon", "Sword"), "Mira", false},
        {"empty weapon", card_with("weapon", ""), "Mira", true},
        {"empty sword", card_with("sword", ""), "Mira", false},
        {"unknown frame", card_with("frame", "frame_gold"), "Mira", false},
        {"level 0", card_with("level", 0), "Mira", false},
        {"stage past the bound", card_with("stage", 100001), "Mira", false},
        {"rank 100", card_with("rank", 100), "Mira", false},
        {"avatar other", card_with("avatar", "cat"), "Mira", false},
    };
    for (const CardCase &c : cards) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(emu::card_allowed(c.doc, c.me), c.allowed);
    }

    // A negative score asks for the right one, so stage 50 at level 10 gives 500,000,010; a row
    // passes its own score only to get it wrong.
    auto entry = [](int64_t best, int64_t level, double t, int64_t score = -1) {
        return Dict{{"name", "Mira"},
                    {"best_stage", best},
                    {"level", level},
                    {"rank", 1},
                    {"score", score >= 0 ? score : best * 10000000 + level},
                    {"updated_at", t}};
    };
    const Dict prev = entry(50, 10, 1000);
    Dict extra = entry(50, 10, 2000);
    extra["gold"] = 1;
    struct EntryCase {
        const char *name;
        Dict doc, prev;
        double t;
        bool allowed;
    };
    // At level 10 the highest stage is 10 x 10 + 30 = 130, so 131 is refused. An empty previous
    // entry lifts the waiting time. After the one at 1000, 1030 is just late enough and 1029 is
    // not, even with a higher stage. The two rows that go back use time 2000, so the wait cannot
    // be what refuses them.
    const EntryCase entries[] = {
        {"first entry", entry(50, 10, 1000), Dict{}, 1000, true},
        {"stage past level x 10 + 30", entry(131, 10, 1000), Dict{}, 1000, false},
        {"stage at level x 10 + 30", entry(130, 10, 1000), Dict{}, 1000, true},
        {"wrong score", entry(50, 10, 1000, 5), Dict{}, 1000, false},
        {"an extra field", extra, Dict{}, 2000, false},
        {"30 s after the last", entry(50, 10, 1030), prev, 1030, true},
        {"too soon", entry(51, 10, 1029), prev, 1029, false},
        {"stage going back", entry(49, 10, 2000), prev, 2000, false},
        {"level going back", entry(50, 9, 2000), prev, 2000, false},
    };
    for (const EntryCase &c : entries) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(emu::entry_allowed(c.doc, c.prev, "Mira", c.t), c.allowed);
    }
    // The same entry as the first row, refused for the name alone.
    EXPECT_FALSE(emu::entry_allowed(entry(50, 10, 1000), Dict{}, "Nox", 1000));
}

TEST(ServerEmulationRules, TimeIsTheStoreClockWhenSetAndNotNegative) {
    ManualClock clock{SYSTEM_MS};
    // Given no server, the mock still has a store to work on, so time and events can be tested
    // without a fixture.
    Mock mock(nullptr, clock);
    EXPECT_DOUBLE_EQ(mock.now(), SYSTEM_MS / 1000.0);
    mock.store().set_key("clock", Value(1234.5));
    EXPECT_DOUBLE_EQ(mock.now(), 1234.5);
    // A negative clock counts as unset: time comes from the system again, in seconds,
    // 1,700,000,000.25.
    mock.store().set_key("clock", Value(-1));
    EXPECT_DOUBLE_EQ(mock.now(), SYSTEM_MS / 1000.0);
    EXPECT_EQ(mock.backend_name(), "mock");
    mock.log_event("level_up", Dict{{"level", 3}});
    ASSERT_EQ(mock.events.size(), 1u);
    EXPECT_EQ(mock.events[0].first, "level_up");
}

TEST(DesktopServer, ARestartedGameFindsItsCloudSlotAndNameAgain) {
    SqliteEngine engine;
    ManualClock clock{SYSTEM_MS};
    const Dict doc = document_of(save_state(40, 120, 4));
    {
        // The inner scope ends the first game: device and server are gone before the same file is
        // opened again, so what is found later came from disk. The engine lives outside it and
        // keeps the file.
        auto server = std::make_shared<EmulatedServer>(engine.open());
        Device d(server, clock);
        ASSERT_TRUE(json::flag(d.sign_in(), "ok"));
        ASSERT_TRUE(server->store().put("users/mock-uid-1", Dict{{"profile", Dict{{"name", "Mira"}}}}));
        ASSERT_TRUE(json::flag(d.write_save(doc, ""), "ok"));
    }
    auto server = std::make_shared<EmulatedServer>(engine.open());
    Device d(server, clock);
    ASSERT_TRUE(json::flag(d.sign_in(), "ok"));
    EXPECT_EQ(d.mock.profile_name(), "Mira");
    const Dict read = d.read_save();
    EXPECT_TRUE(json::flag(read, "exists"));
    EXPECT_EQ(json::text(json::rec(read, "data"), "checksum"), json::text(doc, "checksum"));
    // The slot survived the restart, so a write that expects an empty one must conflict just as it
    // would have before.
    EXPECT_EQ(json::text(d.write_save(doc, ""), "error_code"), "conflict");
}

TEST(DesktopServer, StartsOnTheEmulationUnlessOfflineOrTheStoreWillNotOpen) {
    SqliteEngine engine;
    ManualClock clock{SYSTEM_MS};
    RealFileSystem data(engine.dir().string());
    PluginRegistry no_plugin;
    // The backend is a temporary that is gone at the end of the statement, so nothing returned
    // here still holds the file when it is removed below.
    EXPECT_EQ(cloud_backend::create(&no_plugin, clock, false, &data)->backend_name(), "mock");
    EXPECT_TRUE(std::filesystem::exists(engine.file()));
    // Being offline wins although the folder is usable, and without a folder there is no place for
    // a store; neither falls back to one in memory.
    EXPECT_EQ(cloud_backend::create(&no_plugin, clock, true, &data)->backend_name(), "unavailable");
    EXPECT_EQ(cloud_backend::create(&no_plugin, clock, false, nullptr)->backend_name(), "unavailable");

    std::filesystem::remove(engine.file());
    // SQLite may keep a write-ahead log and its index beside the database. They go too, so that
    // nothing of the old store is applied to the new file. Removing a file that does not exist is
    // no error.
    std::filesystem::remove(engine.file() + "-wal");
    std::filesystem::remove(engine.file() + "-shm");
    {
        std::ofstream out(engine.file(), std::ios::binary);
        out << "not a database: a file some other program left under the store's name";
    }
    // The sink is set up after the earlier calls, so the one line counted belongs to the refused
    // store.
    log_line::TestSink sink;
    EXPECT_EQ(cloud_backend::create(&no_plugin, clock, false, &data)->backend_name(), "unavailable");
    ASSERT_EQ(sink.lines().size(), 1u);
    EXPECT_TRUE(sink.contains("server emulation off"));
}

namespace {

// An unreadable file gives nullopt and an empty one gives "", so a comparison can tell the two
// apart.
std::optional<std::string> store_bytes(const std::string &file) {
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void write_bytes(const std::string &file, const std::string &bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// A database of another program (or of a store with other columns), made with SQLite itself.
void write_database(const std::string &file, const char *sql) {
    sqlite3 *db = nullptr;
    // A failed ASSERT leaves only this helper and not the calling case, but the failure is still
    // recorded.
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
}

// A store with enough documents to fill pages, then cut to half its length.
void write_cut_store(const std::string &file) {
    {
        // The scope closes the store before the cut, so its pages are in the main file and no open
        // connection sees the file shrink.
        std::unique_ptr<SqliteStore> store = SqliteStore::open(file);
        ASSERT_TRUE(store);
        // 300 texts of 300 characters are about 90,000 bytes, far more than one page, so half the
        // file is sure to lose content.
        for (int i = 0; i < 300; ++i)
            ASSERT_TRUE(
                store->put("users/u" + std::to_string(i) + "/mail/m", Dict{{"text", std::string(300, 'm')}}));
    }
    // The front half keeps its SQLite header, so the first bytes still look like a database and
    // the damage lies further in.
    std::filesystem::resize_file(file, std::filesystem::file_size(file) / 2);
}

} // namespace

// A file under the store's name that is not a store the game can trust is refused before anything
// is written into it, on both desktop paths: the plugin path gives no plugin (the game then plays
// offline, as main says in one line) and the emulation's own path gives no server. Nothing takes
// the player's writes into memory, and the file stays byte for byte as it was.
TEST(DesktopServer, AFileThatIsNoStoreIsLeftAsItWasAndNoServerTakesWrites) {
    struct Case {
        const char *what;
        std::function<void(const std::string &)> write;
    };
    std::string random(8192, '\0');
    // A fixed seed gives the same bytes on each run, so a failure can be repeated. The unsigned
    // arithmetic wraps by definition, and the shift by 56 keeps the top eight bits of each step.
    uint64_t x = 0x9E3779B97F4A7C15ull;
    for (char &c : random) {
        x = x * 6364136223846793005ull + 1442695040888963407ull;
        c = char(x >> 56);
    }
    const Case cases[] = {
        {"text", [](const std::string &f) { write_bytes(f, "a file some other program left here"); }},
        {"random bytes", [&](const std::string &f) { write_bytes(f, random); }},
        {"a store cut in half", write_cut_store},
        {"another program's database",
         [](const std::string &f) {
             write_database(f, "CREATE TABLE notes(id INTEGER PRIMARY KEY, text TEXT);");
         }},
        {"a documents table of other columns",
         [](const std::string &f) {
             write_database(f, "CREATE TABLE documents(path TEXT PRIMARY KEY, body TEXT);");
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        SqliteEngine engine;
        c.write(engine.file());
        // Taken after the case has written its file and before anything opens it. The check that
        // it was readable matters, since two nullopts would compare equal at the end.
        const std::optional<std::string> before = store_bytes(engine.file());
        ASSERT_TRUE(before);
        ManualClock clock{SYSTEM_MS};
        RealFileSystem data(engine.dir().string());

        std::string error;
        EXPECT_FALSE(SqliteStore::open(engine.file(), &error));
        EXPECT_NE(error, "");
        // Emptied so that the next check cannot pass on the message from the first refusal.
        error.clear();
        log_line::TestSink sink;
        // This path reports through the error text, which has to name the file. Since the sink is
        // already listening and the total must be one line, it may not log anything as well.
        EXPECT_FALSE(EmulatedPlugin::on_folder(data, clock, &error));
        EXPECT_NE(error.find(engine.file()), std::string::npos) << error;
        PluginRegistry no_plugin;
        EXPECT_EQ(cloud_backend::create(&no_plugin, clock, false, &data)->backend_name(), "unavailable");
        EXPECT_EQ(sink.lines().size(), 1u) << "the emulation's own path says so once";
        EXPECT_FALSE(sink.contains("write ok"));
        // Compared last, after three separate attempts to open the file, so a write by any of them
        // would show.
        EXPECT_EQ(store_bytes(engine.file()), before) << "refused as it was found";
    }
}

// The same for a file the game may not read; the superuser reads every file, so it cannot see this.
TEST(DesktopServer, AStoreFileThatCannotBeReadIsLeftAsItWas) {
    SqliteEngine engine;
    { ASSERT_TRUE(SqliteStore::open(engine.file())); }
    // Read while the file is still readable, from a real store that was opened and closed just
    // before.
    const std::optional<std::string> before = store_bytes(engine.file());
    std::filesystem::permissions(engine.file(), std::filesystem::perms::none);
    // Tries the permission instead of asking who the user is. The rights are given back before the
    // skip, as the lines after it will not run.
    if (std::ifstream(engine.file()).good()) {
        std::filesystem::permissions(engine.file(), std::filesystem::perms::owner_all);
        GTEST_SKIP() << "this user reads a file of mode 000";
    }
    ManualClock clock{SYSTEM_MS};
    RealFileSystem data(engine.dir().string());
    std::string error;
    EXPECT_FALSE(EmulatedPlugin::on_folder(data, clock, &error));
    EXPECT_NE(error, "");
    // The rights must return before the bytes are read, or store_bytes would give nullopt. The
    // checks above are EXPECTs, so this line is reached even when one of them fails.
    std::filesystem::permissions(engine.file(), std::filesystem::perms::owner_all);
    EXPECT_EQ(store_bytes(engine.file()), before);
}
