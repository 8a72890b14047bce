// The raven errands over a chain of three errands on a hand-driven clock: the content reader and its
// errors, the status and the timer, the time extension, opening and settling a fight (its window and
// token), the rewards at their bounds, and the target names.

#include "trials/raven_errands.h"

#include "combat/combat_state.h"
#include "companions/oath_inscriptions.h"
#include "game/content_db.h"
#include "save/validation.h"
#include "support/analytics_recorder.h"
#include "support/combat_content.h"
#include "support/test_paths.h"
#include "trials/chronicle_trial.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace test_support;
namespace re = raven_errands;

// Serves both as the key of the document in the test root and as the prefix of each content error
// expected below.
const std::string ERRANDS(re::PATH);
constexpr double ERRAND_STEP = 1.0 / 30.0;

// Fills in the fields that the tests do not vary. The kind and the boss are taken as given, so a
// caller can also make a row the reader refuses.
Dict errand_row(int64_t n, int64_t stage, int64_t minutes, const char *kind, const char *boss,
                const char *reward, int64_t amount) {
    return Dict{{"n", n},           {"stage", stage},   {"minutes", minutes},
                {"kind", kind},     {"boss", boss},     {"roster", List{"enemy_01"}},
                {"kills", 3},       {"seconds", 60},    {"boss_hp", 1.0},
                {"reward", reward}, {"amount", amount}, {"line", "Go, bearer."}};
}

// Three errands: a horde of plain foes at stage 2 (10 minutes), a boss at stage 4 paying Oath Sigils,
// a horde with a boss at stage 6.
Dict errand_file() {
    return Dict{{"errands", List{errand_row(1, 2, 10, "kills", "", "diamond", 5),
                                 errand_row(2, 4, 20, "boss", "boss_a", "oath_sigil", 7),
                                 errand_row(3, 6, 30, "horde", "boss_a", "hollow_jade", 9)}},
                {"recharge_diamonds", 50},
                {"interval_minutes", 60},
                {"boss_attack_factor", 1.0},
                {"horde_alive", 3}};
}

// A character over the combat catalogue and the errands, in a development build so a commit can fail.
struct ErrandGame {
    // The edit runs before the root is written, and the content and the game's services are then
    // built over the same pack, so both see the edited files.
    explicit ErrandGame(std::function<void(fixture::Root &)> edit = nullptr) {
        combat_content(root);
        root.doc(ERRANDS) = errand_file();
        if (edit)
            edit(root);
        root.write();
        data = std::make_shared<const ContentDB>(root.pack());
        f = std::make_unique<GameFixture>(nullptr, &root.pack());
        // Set before the game is constructed from these services.
        f->services.development = true;
        game = std::make_unique<GameState>(f->services, data);
        f->watch(*game);
        game->set_save_path("");
        game->set_auto_save_enabled(false);
        game->new_game();
        // Starting a new game may report changes of its own, so the recorder is emptied last and
        // the tests count from zero.
        f->rec = Recorded{};
    }
    GameState &g() { return *game; }
    const Dict &state() { return game->state().view(); }
    const re::Document &doc() { return re::doc(*game); }
    double now() { return re::now(*game); }
    // Works from the stored state and the clock alone, so asking for the status does not start the
    // timer; refresh does that.
    re::Status status() { return re::status(doc(), state(), now()); }
    // Goes through the view, which fills in defaults, so the fields can be read before a record
    // has been written.
    Dict record() { return re::view(state()); }
    int64_t field(const char *key) { return json::whole(record(), key); }
    // Writes the stage directly, so an errand can be unlocked without fighting up to it.
    void reach(int64_t stage) { game->state()["highest_stage"] = stage; }
    void wait(double seconds) { f->clock.advance_seconds(seconds); }
    void set_wallet(const char *id, int64_t amount) { json::rec_mut(game->state(), "wallets")[id] = amount; }
    int64_t wallet(const char *id) { return json::whole(json::rec(state(), "wallets"), id, 0); }
    // Begins the current errand's fight and fights it to its end, the hero felling every foe.
    re::Window win() {
        re::Begun begun = re::begin(*game);
        EXPECT_TRUE(json::flag(begun.result, "ok")) << json::text(begun.result, "message");
        // A refused begin has already marked the test failed. The empty window returned here keeps
        // the helper from using a trial that does not exist.
        if (!begun.trial)
            return {};
        ChronicleTrial &t = *begun.trial;
        // 2000 steps of a thirtieth of a second are about 67 seconds, a little more than the 60 an
        // errand allows, so the loop ends even when a fight never settles.
        for (int i = 0; i < 2000 && t.terminal_result().empty(); ++i) {
            // The hero is healed before each step so that he cannot fall. The foes are only set to
            // zero health; the tick itself counts the deaths and decides the fight.
            t.combat().hero_hp = t.combat().hero_max_hp;
            for (Enemy &e : t.combat().enemies)
                e.hp = 0.0;
            t.tick(ERRAND_STEP);
        }
        // The fight does not mark the window by itself. Whoever ran it has to copy the outcome
        // over, because complete refuses a window that is not marked as won.
        begun.window.won = t.terminal_result() == "won";
        EXPECT_TRUE(begun.window.won);
        return begun.window;
    }

    // The members build on each other from top to bottom, so the game, which uses all the others,
    // is destroyed first and the root last.
    fixture::Root root;
    std::shared_ptr<const ContentDB> data;
    std::unique_ptr<GameFixture> f;
    std::unique_ptr<GameState> game;
};

TEST(RavenErrands, TheFileReadsWholeAndTheShippedOneLoads) {
    std::vector<std::string> errors;
    const re::Document d = re::read(errand_file(), errors);
    ASSERT_TRUE(errors.empty()) << errors.front();
    ASSERT_EQ(d.errands.size(), 3u);
    EXPECT_EQ(d.errands[1].kind, ChapterKind::Boss);
    EXPECT_EQ(d.errands[2].reward, "hollow_jade");
    EXPECT_EQ(d.recharge_diamonds, 50);
    EXPECT_EQ(d.horde_alive, 3);
    // Errands are numbered from 1, so with three of them both 0 and 4 give null, and 3 is the last
    // valid number.
    EXPECT_EQ(re::errand(d, 0), nullptr);
    EXPECT_EQ(re::errand(d, 4), nullptr);
    EXPECT_EQ(re::errand(d, 3)->n, 3);

    static PackFileSystem shipped(DRAVIK_PACK_DIR);
    const ContentDB db(shipped);
    EXPECT_TRUE(db.errors.empty()) << db.errors.front();
    const re::Document &real = re::doc(&db);
    ASSERT_EQ(real.errands.size(), size_t(re::MOST_ERRANDS));
    std::set<std::string> rewards;
    std::set<ChapterKind> kinds;
    for (size_t i = 0; i < real.errands.size(); ++i) {
        rewards.insert(real.errands[i].reward);
        kinds.insert(real.errands[i].kind);
        // Along the shipped list neither the required stage nor the time allowed may fall from one
        // errand to the next; equal values pass.
        if (i > 0) {
            EXPECT_GE(real.errands[i].stage, real.errands[i - 1].stage) << i;
            EXPECT_GE(real.errands[i].minutes, real.errands[i - 1].minutes) << i;
        }
    }
    // The reader refuses a reward outside its fixed set, so an equal number of distinct rewards
    // means that the shipped list pays each one at least once.
    EXPECT_EQ(rewards.size(), std::size(re::REWARD_IDS));
    EXPECT_EQ(kinds.size(), 3u);
}

TEST(RavenErrands, ABadFileNamesItsRowAndField) {
    const struct {
        const char *what;
        std::function<void(Dict &)> edit;
        std::string error;
    } rows[] = {
        {"an errand out of place", [](Dict &d) { d["errands"].as_array()[1].as_object()["n"] = 3; },
         "errands[1].n: not its place in the list"},
        {"an unknown kind", [](Dict &d) { d["errands"].as_array()[0].as_object()["kind"] = "siege"; },
         "errands[0].kind: not boss, kills or horde"},
        {"an unknown reward", [](Dict &d) { d["errands"].as_array()[0].as_object()["reward"] = "gold"; },
         "errands[0].reward: not a reward this feature pays"},
        {"a boss errand without its boss",
         [](Dict &d) { d["errands"].as_array()[1].as_object()["boss"] = ""; },
         "errands[1].boss: missing for a boss errand"},
        {"a silent raven", [](Dict &d) { d["errands"].as_array()[2].as_object().erase("line"); },
         "errands[2].line: "},
        {"no price", [](Dict &d) { d.erase("recharge_diamonds"); }, "recharge_diamonds: "},
        {"one errand too many",
         [](Dict &d) {
             List rows;
             // One row past the limit, each valid by itself, so only the length is wrong. The
             // error lands on index 30, the 31st row.
             for (int64_t n = 1; n <= re::MOST_ERRANDS + 1; ++n)
                 rows.push_back(errand_row(n, 2, 10, "kills", "", "diamond", 5));
             d["errands"] = rows;
         },
         "errands[30].n: "},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(r.what);
        Dict d = errand_file();
        r.edit(d);
        std::vector<std::string> errors;
        re::read(d, errors);
        ASSERT_FALSE(errors.empty());
        // Only the first error is checked, and by its beginning. Expected texts that end in a
        // colon leave the rest of the wording open.
        EXPECT_EQ(errors.front().rfind(ERRANDS + ": " + r.error, 0), 0u) << errors.front();
    }
    // The references: a stage past the last, a boss and a foe the tables do not hold.
    fixture::Root root;
    // The reader checks a row by itself. Whether its stage, foes and boss exist is checked only
    // when the whole content is loaded, so this part needs the combat tables.
    combat_content(root);
    Dict d = errand_file();
    Dict &first = d["errands"].as_array()[0].as_object();
    first["stage"] = 21;
    first["roster"] = List{"enemy_99"};
    d["errands"].as_array()[1].as_object()["boss"] = "boss_zz";
    root.doc(ERRANDS) = d;
    root.write();
    const std::vector<std::string> errors = ContentDB(root.pack()).errors;
    for (const std::string &want :
         {ERRANDS + ": errands[0].stage: past the last stage",
          ERRANDS + ": errands[0].roster[0]: names no enemy", ERRANDS + ": errands[1].boss: names no boss"})
        EXPECT_NE(std::find(errors.begin(), errors.end(), want), errors.end()) << want;
}

TEST(RavenErrands, TheStatusFollowsTheRecordTheStageAndTheClock) {
    std::vector<std::string> errors;
    const re::Document d = re::read(errand_file(), errors);
    // Lays the given fields over a complete empty record, so each row of the table names only what
    // matters to it.
    auto state_of = [](int64_t highest, Dict record) {
        Dict r = re::empty();
        for (const auto &[k, v] : record)
            r[k] = v;
        return Dict{{"highest_stage", highest}, {"raven_errands", r}};
    };
    constexpr double NOW = 1000.0;
    // With the clock at 1000, an arrival at 1300 leaves 300 seconds and a window ending at 1250
    // leaves 250. Without a window the errand's full 10 minutes, 600 seconds, are shown. A missing
    // stage hides the wait for an arrival but does not end a window that is already running.
    const struct {
        const char *what;
        Dict state;
        re::Status status;
        int64_t left;
    } rows[] = {
        {"a new game", Dict{}, re::Status::Locked, 600},
        {"below the stage", state_of(1, {}), re::Status::Locked, 600},
        {"at the stage, the first errand never waits", state_of(2, {}), re::Status::Active, 600},
        {"before its arrival", state_of(2, {{"arrive", 1300}}), re::Status::Waiting, 300},
        {"arrival with the stage still short", state_of(1, {{"arrive", 1300}}), re::Status::Locked, 600},
        {"arrived", state_of(2, {{"arrive", 1000}}), re::Status::Active, 600},
        {"a running window", state_of(2, {{"until", 1250}}), re::Status::Active, 250},
        {"a window read from a real", state_of(2, {{"until", 1250.0}}), re::Status::Active, 250},
        {"a window that ends now", state_of(2, {{"until", 1000}}), re::Status::Expired, 0},
        {"a running window outlives a lost stage", state_of(0, {{"until", 1250}}), re::Status::Active, 250},
        {"every errand answered", state_of(9, {{"n", 4}}), re::Status::Done, 0},
        {"a number past the list", state_of(9, {{"n", 31}}), re::Status::Done, 0},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(r.what);
        // Compared by their text, so a failure prints the names of the two statuses.
        EXPECT_EQ(re::text_of(re::status(d, r.state, NOW)), re::text_of(r.status));
        EXPECT_EQ(re::seconds_left(d, r.state, NOW), r.left);
    }
    EXPECT_EQ(re::view(Dict{}),
              (Dict{{"version", 1}, {"revision", 0}, {"n", 1}, {"until", 0}, {"arrive", 0}}));
}

TEST(RavenErrands, TheTimerStartsOnceAndOnlyWhenDue) {
    ErrandGame e;
    const double start = e.now();
    EXPECT_FALSE(re::refresh(e.g())) << "locked";
    EXPECT_FALSE(e.state().contains(re::KEY)) << "nothing written";
    e.reach(2);
    ASSERT_TRUE(re::refresh(e.g()));
    // The first errand allows 10 minutes, so its window ends 10 × 60 = 600 seconds after the
    // refresh.
    EXPECT_EQ(e.field("until"), int64_t(start) + 600);
    // Starting the timer is not a paid change, so the revision stays at 0.
    EXPECT_EQ(e.field("revision"), 0);
    EXPECT_EQ(e.f->rec.changed, 0) << "the callers save";
    const Dict started = e.state();
    e.wait(30);
    EXPECT_FALSE(re::refresh(e.g())) << "already running";
    EXPECT_EQ(e.state(), started);
    // Together with the 30 seconds before, 599 of the 600 have passed. One more second expires the
    // window exactly at its end, not after it.
    e.wait(569);
    EXPECT_EQ(e.status(), re::Status::Active);
    EXPECT_EQ(re::seconds_left(e.doc(), e.state(), e.now()), 1);
    e.wait(1);
    EXPECT_EQ(e.status(), re::Status::Expired);
    EXPECT_FALSE(re::refresh(e.g())) << "an expired window is bought, never restarted";

    // A won errand sends the raven away for the interval; the next waits for its stage too.
    e.set_wallet("diamond", 50);
    ASSERT_TRUE(json::flag(re::recharge(e.g()), "ok"));
    ASSERT_TRUE(json::flag(re::complete(e.g(), e.win()), "ok"));
    EXPECT_EQ(e.field("n"), 2);
    EXPECT_EQ(e.field("until"), 0);
    // The interval is 60 minutes, so the raven returns after 3600 seconds. Fighting does not move
    // the game clock: the fight runs on its own ticks.
    EXPECT_EQ(e.field("arrive"), int64_t(e.now()) + 3600);
    EXPECT_EQ(e.status(), re::Status::Locked) << "stage 4 not reached";
    e.reach(4);
    EXPECT_EQ(e.status(), re::Status::Waiting);
    EXPECT_EQ(re::seconds_left(e.doc(), e.state(), e.now()), 3600);
    // While the raven is away no window is opened, even with the stage reached. The refresh
    // succeeds only at the full 3600 seconds.
    EXPECT_FALSE(re::refresh(e.g()));
    e.wait(3599);
    EXPECT_FALSE(re::refresh(e.g()));
    e.wait(1);
    ASSERT_TRUE(re::refresh(e.g()));
    EXPECT_EQ(e.field("until"), int64_t(e.now()) + 20 * 60);

    // The last errand answered: done for good.
    ASSERT_TRUE(json::flag(re::complete(e.g(), e.win()), "ok"));
    e.reach(6);
    e.wait(3600);
    // No refresh comes before this fight; begin opens the window itself once the wait is over.
    ASSERT_TRUE(json::flag(re::complete(e.g(), e.win()), "ok"));
    // The number moves one past the last errand, which is how a finished chain is stored, and the
    // save check accepts it.
    EXPECT_EQ(e.field("n"), 4);
    e.wait(1e6);
    EXPECT_EQ(e.status(), re::Status::Done);
    EXPECT_FALSE(re::refresh(e.g()));
    EXPECT_EQ(json::text(re::begin(e.g()).result, "message"), re::NONE_OPEN);
    SaveCheck check;
    EXPECT_TRUE(re::valid(e.state(), check)) << check.reason;
}

TEST(RavenErrands, ARechargeBuysAFreshWindowOnceTheTimeRanOut) {
    ErrandGame e;
    AnalyticsRecorder analytics(e.g());
    e.reach(2);
    // One diamond short of the price of 50.
    e.set_wallet("diamond", 49);
    EXPECT_EQ(json::text(re::recharge(e.g()), "message"), re::STILL_OPEN) << "the refresh opens it";
    EXPECT_EQ(e.field("until"), int64_t(e.now()) + 600);
    e.wait(600);
    const Dict expired = e.state();
    EXPECT_EQ(json::text(re::recharge(e.g()), "message"), re::NO_DIAMONDS);
    // A refused purchase must leave the state untouched, the expired window included.
    EXPECT_EQ(e.state(), expired);
    e.set_wallet("diamond", 80);
    const Dict funded = e.state();
    // The next commit is made to fail, so both the 50 diamonds and the new window have to be
    // rolled back, and no spending may be reported.
    e.g().set_debug_fail_next_commit(true);
    EXPECT_EQ(json::text(re::recharge(e.g()), "message"), re::NOT_SAVED);
    EXPECT_EQ(e.state(), funded);
    EXPECT_TRUE(analytics.events.empty());

    e.f->rec = Recorded{};
    const Dict r = re::recharge(e.g());
    ASSERT_TRUE(json::flag(r, "ok"));
    EXPECT_EQ(json::text(r, "message"), "");
    // 80 - 50 = 30. The new window is a full 600 seconds counted from now, and the purchase raises
    // the revision.
    EXPECT_EQ(e.wallet("diamond"), 30);
    EXPECT_EQ(e.field("until"), int64_t(e.now()) + 600);
    EXPECT_EQ(e.field("revision"), 1);
    EXPECT_EQ(e.status(), re::Status::Active);
    EXPECT_GE(e.f->rec.changed, 1);
    EXPECT_EQ(analytics.events, std::vector<std::string>{"spend raven_errands 50"});
}

// Begin needs an active errand and a world fight in field mode. It opens the window when one is
// due and stores the new fight's token in the record, where complete looks for it later.
TEST(RavenErrands, BeginOpensOnlyAnActiveErrandOutsideTheSideFights) {
    ErrandGame e;
    EXPECT_EQ(json::text(re::begin(e.g()).result, "message"), re::NONE_OPEN) << "locked";
    e.reach(2);
    for (FightMode mode : {FightMode::Dungeon, FightMode::Trial, FightMode::Advance}) {
        SCOPED_TRACE(std::string(text_of(mode)));
        e.g().combat().mode = mode;
        const re::Begun refused = re::begin(e.g());
        EXPECT_EQ(json::text(refused.result, "message"), re::CANNOT_START);
        // A refusal hands out no trial, so a caller has to test the result before using it.
        EXPECT_FALSE(refused.trial);
    }
    e.g().combat().mode = FightMode::Field;
    const re::Begun begun = re::begin(e.g());
    ASSERT_TRUE(json::flag(begun.result, "ok")) << json::text(begun.result, "message");
    ASSERT_TRUE(begun.trial);
    const int64_t until = e.field("until");
    // The token holds the errand's number, the end of the window it was begun in and a part that
    // tells one fight from the next.
    const auto token = re::read_token(begun.window.token);
    ASSERT_TRUE(token);
    EXPECT_EQ((*token)[0], 1);
    EXPECT_EQ((*token)[1], until);
    EXPECT_EQ(json::text(e.record(), "battle"), begun.window.token);
    EXPECT_EQ(json::text(begun.result, "token"), begun.window.token);
    EXPECT_EQ(begun.window.until, until);
    EXPECT_EQ(e.field("revision"), 0) << "no paid change";
    EXPECT_TRUE(begun.chapter.errand);
    EXPECT_EQ(begun.chapter.title, "Request to Eliminate the Horde");
    // The errand runs in a combat state of its own at stage 2, so the world's mode stays as it
    // was.
    EXPECT_EQ(begun.trial->combat().stage, 2);
    EXPECT_EQ(e.g().combat().mode, FightMode::Field) << "the world's own fight is untouched";
    // A second fight gets an identity of its own.
    const re::Begun again = re::begin(e.g());
    // The errand and the window are the same for both fights, so only the last part of the token
    // can differ.
    EXPECT_NE(again.window.token, begun.window.token);
    e.wait(600);
    EXPECT_EQ(json::text(re::begin(e.g()).result, "message"), re::NONE_OPEN) << "expired";
}

TEST(RavenErrands, AWinCountsOnlyForAFightBegunInsideTheWindow) {
    ErrandGame e;
    e.reach(2);
    re::Window won = e.win();
    // The window ran out during the fight: it still counts.
    e.wait(601);
    ASSERT_EQ(e.status(), re::Status::Expired);
    const Dict expired = e.state();
    // Copies of the winning window with one thing changed each, so a refusal can be traced to the
    // missing win or to the foreign token.
    re::Window lost = won;
    lost.won = false;
    re::Window stranger = won;
    stranger.token = "1:0:99";
    const struct {
        const char *what;
        re::Window window;
        const char *message;
    } refusals[] = {
        {"no fight", re::Window{}, re::TIME_RAN_OUT},
        {"a fight not won", lost, re::NONE_OPEN},
        {"another fight's token", stranger, re::NONE_OPEN},
    };
    for (const auto &r : refusals) {
        SCOPED_TRACE(r.what);
        EXPECT_EQ(json::text(re::complete(e.g(), r.window), "message"), r.message);
        EXPECT_EQ(e.state(), expired);
    }
    // A stored token that is not three whole numbers is no fight begun.
    json::rec_mut(e.g().state(), re::KEY)["battle"] = "1:x:2";
    // This window carries the same text as the stored token, so a mere comparison would let it
    // pass; it is refused because the token does not read as three whole numbers.
    re::Window odd = won;
    odd.token = "1:x:2";
    EXPECT_EQ(json::text(re::complete(e.g(), odd), "message"), re::NONE_OPEN);
    // Puts the record back, since the true win below is checked against the token that was stored
    // when the fight began.
    e.g().state()[re::KEY] = json::rec(expired, re::KEY);

    AnalyticsRecorder analytics(e.g());
    const Dict paid = re::complete(e.g(), won);
    ASSERT_TRUE(json::flag(paid, "ok")) << json::text(paid, "message");
    EXPECT_EQ(json::rec(paid, "reward"), (Dict{{"wallet", "diamond"}, {"amount", 5}}));
    // Payment removes the stored token, which is why the same window is refused when it is handed
    // in again.
    EXPECT_FALSE(e.record().contains("battle"));
    EXPECT_EQ(e.field("revision"), 1);
    EXPECT_EQ(analytics.events, std::vector<std::string>{"earn diamond 5 raven_errands"});
    EXPECT_EQ(json::text(re::complete(e.g(), won), "message"), re::TIME_RAN_OUT) << "paid once";

    // A fight begun before a recharge does not count in the bought window.
    ErrandGame r;
    r.reach(2);
    r.set_wallet("diamond", 50);
    // Won in the first window but not handed in. The recharge opens a window with a new end, and
    // the token still carries the old one, so the win is refused and the errand stays at 1.
    re::Window old = r.win();
    r.wait(600);
    ASSERT_TRUE(json::flag(re::recharge(r.g()), "ok"));
    EXPECT_EQ(json::text(re::complete(r.g(), old), "message"), re::TIME_RAN_OUT);
    EXPECT_EQ(r.field("n"), 1);
}

TEST(RavenErrands, RewardsKeepWithinTheirBoundsAndAFailedSaveChangesNothing) {
    ErrandGame e;
    e.reach(2);
    // Only 2 of the 5 diamonds fit. The win is accepted, the wallet stops at its cap and the save
    // check still passes.
    e.set_wallet("diamond", GameState::CURRENCY_CAP - 2);
    ASSERT_TRUE(json::flag(re::complete(e.g(), e.win()), "ok")) << "a full wallet still takes the win";
    EXPECT_EQ(e.wallet("diamond"), GameState::CURRENCY_CAP);
    SaveCheck check;
    EXPECT_TRUE(save::_valid_wallets(e.state(), check)) << check.reason;

    // The second errand pays Oath Sigils, not a wallet.
    e.reach(4);
    // The raven is away for 60 minutes after the first win, so the second errand opens only after
    // 3600 seconds.
    e.wait(3600);
    const Dict wallets = json::rec(e.state(), "wallets");
    const int64_t sigils = oath_inscriptions::balance(e.state());
    re::Window won = e.win();
    // A copy, not a reference into the game, because it is compared with the state after the
    // failed commit.
    const Dict before = e.state();
    e.g().set_debug_fail_next_commit(true);
    EXPECT_EQ(json::text(re::complete(e.g(), won), "message"), re::NOT_SAVED);
    EXPECT_EQ(e.state(), before);
    // The same win is handed in again and paid, because the failed attempt was rolled back with
    // the fight's token still in the record.
    ASSERT_TRUE(json::flag(re::complete(e.g(), won), "ok"));
    // The second errand pays 7 sigils into a balance of their own; the wallets copied before the
    // fight must not change.
    EXPECT_EQ(oath_inscriptions::balance(e.state()), sigils + 7);
    EXPECT_EQ(json::rec(e.state(), "wallets"), wallets);
}

TEST(RavenErrands, TargetNamesComeFromTheBossTable) {
    fixture::Root root;
    combat_content(root);
    List &bosses = root.doc("data/bosses.json")["bosses"].as_array();
    bosses.push_back(Dict{{"id", "boss_king"}, {"prototype", true}, {"name_en", "Morrow , the Hollow King"}});
    root.write();
    const ContentDB db(root.pack());
    // Only the number and the boss are set, since the names are worked out from the boss and the
    // table.
    auto with_boss = [](const char *id) {
        re::Errand e;
        e.n = 1;
        e.boss = id;
        return e;
    };
    // The banner keeps the part of the name before the comma and drops the space left at its end,
    // so "Morrow , the Hollow King" becomes "Morrow". An empty boss means a horde, and an id that
    // is not in the table shows as question marks.
    const struct {
        const char *what;
        re::Errand errand;
        const char *target;
        const char *banner;
    } rows[] = {
        {"a horde", with_boss(""), "the Horde", "the Horde"},
        {"a named boss", with_boss("boss_a"), "Bell Warden", "Bell Warden"},
        {"a boss unknown to the table", with_boss("boss_zz"), "???", "???"},
        {"a name with a comma", with_boss("boss_king"), "Morrow , the Hollow King", "Morrow"},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(r.what);
        EXPECT_EQ(re::target_name(&db, r.errand), r.target);
        EXPECT_EQ(re::banner_name(&db, r.errand), r.banner);
        // The title is built from the short banner name, not from the full one.
        EXPECT_EQ(re::title(&db, r.errand), std::string("Request to Eliminate ") + r.banner);
    }
}

TEST(RavenErrands, AFightTokenIsThreeWholeNumbers) {
    // A wrong number of parts, a fraction, a minus sign, letters and a trailing space each make
    // the token unreadable; nothing is trimmed or rounded to fit.
    const struct {
        const char *token;
        bool ok;
    } rows[] = {
        {"1:1700000600:42", true}, {"", false},       {"1:2", false},   {"1:2:3:4", false},
        {"1:2.5:3", false},        {"1:-2:3", false}, {"a:b:c", false}, {"1:2:3 ", false},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(r.token);
        EXPECT_EQ(re::read_token(r.token).has_value(), r.ok);
    }
    EXPECT_EQ(*re::read_token("1:1700000600:42"), (std::array<int64_t, 3>{1, 1700000600, 42}));
}

} // namespace
