// The monthly event over a new character of the shipped content and a hand-driven clock: windows and
// phases, the clock that never goes back, the record made only inside the tasks' dates, settling
// with its mails and melt, the day roll, task claims with the all-tasks bonus, the pass tiers and
// their claims, the shop with its limits and refusals, failed saves that change nothing, the content
// checks and the saved record's check.

#include "events/monthly_event.h"

#include "companions/oath_inscriptions.h"
#include "shop/mailbox.h"
#include "support/game_fixture.h"

#include <gtest/gtest.h>

#include <tuple>

using test_support::GameFixture;
namespace me = monthly_event;

namespace {

// Windows are written relative to this second, so a test reads as offsets from the moment the
// fixture's clock starts at.
constexpr int64_t T0 = 1'700'000'000; // the fixture's wall clock, in seconds
constexpr int64_t DAY = me::DAY_SECONDS;

// Does no checking of its own, so tests can also build windows with their times out of order or an
// unusable id.
Dict window_of(const char *id, int64_t start, int64_t end, int64_t shop_end) {
    return Dict{{"id", id}, {"start", start}, {"end", end}, {"shop_end", shop_end}};
}

// Open now, tasks for ten days, the shop three more.
Dict open_window(const char *id = "moon-1") {
    // Starting 100 seconds before T0 puts the fixture's clock inside the tasks' dates, so the
    // first tick can make a record. Two windows from here with different ids share the same dates,
    // which lets a test change the event without changing the phase.
    return window_of(id, T0 - 100, T0 + 10 * DAY, T0 + 13 * DAY);
}

// The parts of a mail the tests compare. `type` is read from the mail's "wallet" field, and the
// defaulted equality lets whole vectors be compared, so the order and number of mails are checked
// too.
struct Mail {
    std::string title;
    std::string type;
    int64_t amount;
    bool operator==(const Mail &) const = default;
};

// One test's game with the event module on top. `f` is declared before `game` because the game is
// made from the fixture, and members are destroyed in reverse order, so the game goes first.
// Nothing is announced here: a test calls start(), or announce() when it wants to look at phases
// without a tick making a record.
struct Vigil {
    Vigil() {
        game = f.make();
        // Claims must report a failed write in their own result, so the saves have to happen
        // within the call.
        game->set_async_transaction_saves(false);
        game->new_game("female", "class_muhurcu");
        mailbox::settings(*game).gifts_enabled = false;
        // A new character may already have mail. Counting it here lets mails() return only what
        // came later, and it has to follow new_game().
        mailbox_before = json::list(mailbox::view(game->state()), "mails").size();
    }
    GameState &g() { return *game; }
    const me::Document &doc() { return me::doc(*game); }
    // Changes the announced window only. The saved record stays as it was until the next tick, and
    // several tests depend on that gap.
    void announce(const Value &w) { game->part<monthly_event::Announcement>().set_remote(w); }
    // Announces `w` and ticks once.
    bool start(const Dict &w = open_window()) {
        // The result is the tick's own: true when it changed something, such as making the record,
        // and false when the window is not open yet.
        announce(Value(w));
        return me::tick(*game);
    }
    // Takes seconds, while the fixture's clock takes milliseconds as a double. Values of this
    // size, about 1.7e12, are still exact in a double.
    void at(int64_t unix) { f.clock.set_unix_ms(double(unix) * 1000.0); }
    Dict &record() { return json::rec_mut(game->state(), me::KEY); }
    // Sets progress on the pass without touching the wallet, so tiers can be reached while there
    // is no Moon Wax to spend or melt.
    void earn(int64_t wax) { record()["earned"] = wax; }
    // Writes the game's running total, kept under "kill", from which the event's "kills" counter
    // is read. The event subtracts its daily base from this total, so the number here is not
    // today's progress.
    void kills(int64_t n) {
        json::rec_mut(json::rec_mut(game->state(), "guide_quests"), "counters")["kill"] = n;
    }
    std::vector<Mail> mails() {
        std::vector<Mail> out;
        const List &all = json::list(mailbox::view(game->state()), "mails");
        // Skips the mails counted in the constructor. This relies on new mails being added at the
        // end and on the earlier ones staying in place.
        for (size_t i = mailbox_before; i < all.size(); ++i) {
            const Dict &m = all[i].as_object();
            out.push_back({json::text(m, "title"), json::text(m, "wallet"), json::whole(m, "amount")});
        }
        return out;
    }
    int64_t diamonds() { return json::whole(json::rec(game->state(), "wallets"), "diamond"); }
    // Fails the write of the temporary save file, so the save never completes. A test that wants
    // later saves to work calls faulty.clear() first.
    void fail_saves() {
        f.faulty.fail_on(FaultyFileSystem::Op::Write, std::string(GameState::SAVE_FILE_NAME) + ".tmp");
    }
    GameFixture f;
    std::unique_ptr<GameState> game;
    size_t mailbox_before = 0;
};

// The returned reference points into `d`. An unknown id marks the test as failed but still returns
// the first task, so the caller can carry on; this needs at least one task in the document.
const me::Mission &mission(const me::Document &d, std::string_view id) {
    for (const me::Mission &m : d.missions)
        if (m.id == id)
            return m;
    ADD_FAILURE() << "no task " << id;
    return d.missions.front();
}

} // namespace

TEST(MonthlyEventWindow, OnlyASoundWindowCountsAndItsTimesAreCutToWholeSeconds) {
    struct Case {
        const char *what;
        Value window;
        bool valid;
    };
    // The edges sit side by side: the end must be later than the start, but the shop end may equal
    // the end, which gives an event with no shop phase. An id may have 1 to 64 characters, and
    // times must be numbers, not text.
    const Case cases[] = {
        {"plain", Value(window_of("m", 10, 20, 30)), true},
        {"no shop phase", Value(window_of("m", 10, 20, 20)), true},
        {"reals", Value(Dict{{"id", "m"}, {"start", 10.9}, {"end", 20.2}, {"shop_end", 20.7}}), true},
        {"start at end", Value(window_of("m", 20, 20, 30)), false},
        {"shop before end", Value(window_of("m", 10, 20, 19)), false},
        {"empty id", Value(window_of("", 10, 20, 30)), false},
        {"long id", Value(window_of(std::string(65, 'x').c_str(), 10, 20, 30)), false},
        {"64 characters", Value(window_of(std::string(64, 'x').c_str(), 10, 20, 30)), true},
        {"text time", Value(Dict{{"id", "m"}, {"start", "10"}, {"end", 20}, {"shop_end", 30}}), false},
        {"missing time", Value(Dict{{"id", "m"}, {"start", 10}, {"end", 20}}), false},
        {"not a record", Value(List{}), false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(me::read_window(&c.window).has_value(), c.valid) << c.what;
    // The table only shows that real times are accepted, so the values are checked here. 10.9
    // becomes 10, while 20.2 and 20.7 both become 20, so times are cut and not rounded.
    const Value reals(Dict{{"id", "m"}, {"start", 10.9}, {"end", 20.2}, {"shop_end", 20.7}});
    EXPECT_EQ(*me::read_window(&reals), (me::Window{"m", 10, 20, 20}));
}

TEST(MonthlyEventWindow, PhasesFollowTheClockAcrossEachBoundary) {
    Vigil v;
    // There is no tick in this test, so no record exists and the phase comes from the announcement
    // and the clock alone.
    v.announce(Value(window_of("m", T0 + 100, T0 + 200, T0 + 300)));
    // A phase includes its first second and excludes its last boundary: at T0 + 200 the tasks are
    // over and the shop has begun. The time left runs to the tasks' end while open, and to the
    // shop end both in the shop phase and while soon, so T0 + 99 gives 201 seconds.
    const std::tuple<int64_t, const char *, int64_t> rows[] = {
        {T0 + 99, "soon", 300 - 99}, {T0 + 100, "open", 100}, {T0 + 199, "open", 1},
        {T0 + 200, "shop", 100},     {T0 + 299, "shop", 1},   {T0 + 300, "over", 0},
    };
    for (const auto &[t, phase, left] : rows) {
        v.at(t);
        EXPECT_EQ(me::phase(v.g()), phase) << t;
        EXPECT_EQ(me::seconds_left(v.g()), left) << t;
    }
}

TEST(MonthlyEventWindow, AnnouncingNothingHidesTheEventAndRefusesEveryClaim) {
    Vigil v;
    ASSERT_TRUE(v.start());
    ASSERT_TRUE(me::visible(v.g()));
    // An empty announcement differs from having none: it hides the event even though start() left
    // a live record in the state.
    v.announce(Value(Dict{}));
    EXPECT_FALSE(me::visible(v.g()));
    EXPECT_EQ(me::phase(v.g()), "");
    EXPECT_EQ(me::period_key(v.g()), 0);
    EXPECT_EQ(me::period_end(v.g()), -1);
    EXPECT_EQ(me::seconds_left(v.g()), 0);
    EXPECT_FALSE(me::any_ready(v.g()));
    // The tasks have their own refusal, while the pass and the shop share another, so a change to
    // the closed check has to keep both messages.
    EXPECT_EQ(json::text(me::claim_missions(v.g()), "message"), me::TASKS_CLOSED);
    EXPECT_EQ(json::text(me::claim_pass(v.g()), "message"), me::ENDED);
    EXPECT_EQ(json::text(me::buy(v.g(), v.doc().shop.front().id), "message"), me::ENDED);
    // An invalid announcement is no announcement either.
    v.announce(Value(window_of("moon-1", 5, 4, 3)));
    EXPECT_FALSE(me::visible(v.g()));
}

TEST(MonthlyEventWindow, BeforeAnyAnnouncementASavedEventCarriesOnWithItsSavedWindow) {
    Vigil v;
    ASSERT_TRUE(v.start());
    // A copy of the whole state, so the second game below gets the record without sharing anything
    // with the first.
    const Dict saved = v.game->state().view();
    Vigil next; // a new run: no announcement yet
    next.game->state() = saved;
    EXPECT_TRUE(me::visible(next.g()));
    // The period key is the start of the window, here taken from the saved one.
    EXPECT_EQ(me::period_key(next.g()), T0 - 100);
    // A settled record carries nothing.
    next.record()["settled"] = true;
    // Without this rule a finished event would come back after a restart, since the saved window
    // alone would still look open.
    EXPECT_FALSE(me::window(next.g()).has_value());
}

TEST(MonthlyEventWindow, TheClockNeverGoesBackBelowWhatTheRecordHasSeen) {
    Vigil v;
    ASSERT_TRUE(v.start());
    v.at(T0 + 5000);
    // The tick is what stores the highest time seen in "hwm". Time that passes without a tick is
    // not remembered in the record.
    me::tick(v.g());
    EXPECT_EQ(json::whole(v.record(), "hwm"), T0 + 5000);
    v.at(T0 - 50'000); // the device date set back
    // The event's time is the later of the clock and "hwm". With the clock at T0 - 50,000 it stays
    // at T0 + 5,000, so turning the date back cannot reopen a phase or a day.
    EXPECT_EQ(me::now(v.g()), T0 + 5000);
    EXPECT_EQ(me::phase(v.g()), "open");
}

TEST(MonthlyEventTick, ARecordIsMadeOnlyInsideTheTasksDates) {
    {
        Vigil v;
        // The window starts 50 seconds from now, so the tick has nothing to do and leaves no
        // record behind.
        EXPECT_FALSE(v.start(window_of("m", T0 + 50, T0 + 100, T0 + 200)));
        EXPECT_FALSE(v.g().state().contains(me::KEY)) << "soon";
        v.at(T0 + 50);
        EXPECT_TRUE(me::tick(v.g()));
        // The day is the event's time divided by the day length in whole numbers. The first tick
        // both makes the record and rolls the day, so tasks can be claimed without waiting for a
        // second tick.
        EXPECT_EQ(json::whole(v.record(), "day"), (T0 + 50) / DAY) << "a fresh record rolls at once";
        EXPECT_TRUE(me::visible(v.g()));
        EXPECT_FALSE(me::tick(v.g())) << "nothing more to do";
    }
    {
        Vigil v; // first seen in its shop phase: never shown to this player
        // At T0 this window's tasks ended 100 seconds ago and its shop is still open. A player
        // with no record could have earned nothing, so none is made and the event stays hidden.
        EXPECT_FALSE(v.start(window_of("m", T0 - 200, T0 - 100, T0 + 100)));
        EXPECT_FALSE(v.g().state().contains(me::KEY));
        EXPECT_FALSE(me::visible(v.g()));
    }
}

TEST(MonthlyEventTick, NewDatesForTheSameEventReplaceTheSavedWindow) {
    Vigil v;
    ASSERT_TRUE(v.start());
    // The id is the same, so this counts as a change of dates and not as a new event: the record
    // stays and only its window is rewritten.
    v.announce(Value(window_of("moon-1", T0 - 100, T0 + DAY, T0 + 2 * DAY)));
    EXPECT_TRUE(me::tick(v.g()));
    EXPECT_EQ(json::whole(json::rec(v.record(), "window"), "shop_end"), T0 + 2 * DAY);
    // An earlier shop end settles it sooner.
    v.at(T0 + 2 * DAY);
    // Under the first dates the tasks would still be open at this time, so the settling can only
    // come from the new shop end.
    EXPECT_TRUE(me::tick(v.g()));
    EXPECT_TRUE(json::flag(v.record(), "settled"));
}

TEST(MonthlyEventTick, ANewEventSettlesTheOldOneAndReplacesItInTheSameTick) {
    Vigil v;
    ASSERT_TRUE(v.start());
    // 59 leaves a remainder on purpose: at 30 diamonds for every 20 Moon Wax it pays for two
    // steps, 60 diamonds, and the last 19 are lost.
    v.record()["wallet"] = 59;
    v.earn(me::step(v.doc()) * 2);
    v.announce(Value(open_window("moon-2")));
    // The old record has to be settled before it is replaced, or its unclaimed tiers and leftover
    // Moon Wax would vanish with it.
    EXPECT_TRUE(me::tick(v.g()));
    EXPECT_EQ(json::text(v.record(), "id"), "moon-2");
    EXPECT_EQ(me::wallet(v.g().state()), 0);
    // The pass is not owned, so only the free rewards are mailed, lowest tier first under the
    // event's title, and the melt comes last.
    std::vector<Mail> expected;
    for (int64_t tier = 1; tier <= 2; ++tier) {
        const Dict reward = me::free_reward(v.doc(), tier);
        expected.push_back({v.doc().title, json::text(reward, "type"), json::whole(reward, "amount")});
    }
    expected.push_back({std::string(me::MELT_TITLE), "diamond", 60});
    EXPECT_EQ(v.mails(), expected);
}

TEST(MonthlyEventTick, DuringTheNextEventsSoonPhaseTheSettledRecordStays) {
    Vigil v;
    ASSERT_TRUE(v.start());
    // The new event has not started, so the old record is settled but cannot be replaced yet. It
    // stays in the state, marked settled and hidden, until the new tasks open.
    v.announce(Value(window_of("moon-2", T0 + 100, T0 + 200, T0 + 300)));
    EXPECT_TRUE(me::tick(v.g()));
    EXPECT_EQ(json::text(v.record(), "id"), "moon-1");
    EXPECT_TRUE(json::flag(v.record(), "settled"));
    EXPECT_FALSE(me::visible(v.g()));
}

TEST(MonthlyEventSettle, LeftoverMoonWaxMeltsInWholeSteps) {
    // Pairs of leftover Moon Wax and the diamonds expected for it. 19 is one short of a step and
    // pays nothing, while 20 pays exactly one step.
    for (const auto &[wax, diamonds] : {std::pair<int64_t, int64_t>{19, 0}, {20, 30}, {59, 60}, {0, 0}}) {
        Vigil v;
        ASSERT_TRUE(v.start());
        v.record()["wallet"] = wax;
        me::settle(v.g());
        // The wallet is emptied even when the amount was too small to pay, so a remainder never
        // carries over into another event.
        EXPECT_EQ(me::wallet(v.g().state()), 0) << wax;
        EXPECT_TRUE(json::flag(v.record(), "settled"));
        const std::vector<Mail> mails = v.mails();
        if (diamonds == 0)
            EXPECT_TRUE(mails.empty()) << wax;
        else
            EXPECT_EQ(mails, (std::vector<Mail>{{std::string(me::MELT_TITLE), "diamond", diamonds}})) << wax;
        // The settled flag makes a second call do nothing. Without it the mails could be sent
        // again.
        me::settle(v.g());
        EXPECT_EQ(v.mails().size(), mails.size()) << "settles once";
    }
}

TEST(MonthlyEventSettle, APassBoughtAfterSettlingMailsItsReachedPaidTiersAtOnce) {
    Vigil v;
    ASSERT_TRUE(v.start());
    v.earn(me::step(v.doc()) * 2);
    // With both free tiers marked as claimed and an empty wallet, settling has nothing to mail, so
    // the mails seen later come from the purchase alone.
    v.record()["pass"].as_object()["free"] = List{1, 2}; // the free rows were claimed
    me::settle(v.g());
    ASSERT_TRUE(v.mails().empty());
    // A settled event can no longer be claimed from, so buying the pass has to deliver by mail.
    // While the event runs, the same call leaves the paid tiers to be taken with claim_pass().
    me::on_pass_bought(v.g());
    std::vector<Mail> expected;
    for (int64_t tier = 1; tier <= 2; ++tier) {
        const Dict paid = me::paid_reward(v.g(), tier);
        ASSERT_FALSE(paid.empty()) << tier;
        expected.push_back({v.doc().title, json::text(paid, "type"), json::whole(paid, "amount")});
        if (v.doc().paid_wax > 0)
            expected.push_back({v.doc().title, "moon_wax", v.doc().paid_wax});
    }
    EXPECT_EQ(v.mails(), expected);
    // Mailed tiers are marked as claimed on the paid track, which is what keeps the second call
    // from mailing them again.
    EXPECT_TRUE(me::tier_claimed(v.g().state(), 2, true));
    me::on_pass_bought(v.g());
    EXPECT_EQ(v.mails().size(), expected.size()) << "mailed once";
}

TEST(MonthlyEventTasks, TheDayRollSetsEachBaseAndTasksCountFromIt) {
    Vigil v;
    // Kills made before the event started. The first roll takes 40 as the base, so they count for
    // nothing.
    v.kills(40);
    ASSERT_TRUE(v.start());
    const me::Mission &kills = mission(v.doc(), "kills");
    EXPECT_EQ(json::whole(json::rec(v.record(), "base"), "kills"), 40);
    EXPECT_EQ(me::mission_value(v.g(), kills), 0);
    v.kills(45);
    // The total of 45 less the base of 40.
    EXPECT_EQ(me::mission_value(v.g(), kills), 5);
    EXPECT_EQ(me::mission_value(v.g(), mission(v.doc(), "login")), 1) << "complete once the day rolled";
    // A counter missing from the base (a task added since the roll) waits for the next day.
    json::rec_mut(v.record(), "base").erase("kills");
    // Treating a missing base as zero would give 45 here and pay for progress made before the task
    // existed, so the value stays 0 until the next roll.
    EXPECT_EQ(me::mission_value(v.g(), kills), 0);
    v.at(T0 + DAY);
    EXPECT_TRUE(me::tick(v.g()));
    EXPECT_EQ(json::whole(json::rec(v.record(), "base"), "kills"), 45);
    EXPECT_TRUE(json::list(v.record(), "done").empty());
}

TEST(MonthlyEventTasks, ClaimingAllPaysTheReadyTasksAndTheBonusWhileOneIdNeverTakesTheBonus) {
    Vigil v;
    ASSERT_TRUE(v.start());
    const me::Document &d = v.doc();
    EXPECT_TRUE(me::any_ready(v.g())) << "the login task";
    // Every task ready: each counter far past its need.
    Dict &base = json::rec_mut(v.record(), "base");
    for (const me::Mission &m : d.missions)
        if (m.counter != "login")
            base[m.counter] = -1'000'000'000;
    // A copy of the id of the task that is claimed alone first, so that the later claim of
    // everything has to skip it.
    const std::string first = d.missions.front().id;
    const Dict one = me::claim_missions(v.g(), first);
    ASSERT_TRUE(json::flag(one, "ok")) << json::text(one, "message");
    EXPECT_EQ(json::whole(one, "moon_wax"), d.missions.front().reward);
    EXPECT_EQ(json::text(me::claim_missions(v.g(), first), "message"), me::NOTHING_YET);

    int64_t rest = 0;
    for (size_t i = 1; i < d.missions.size(); ++i)
        rest += d.missions[i].reward;
    // The bonus depends on the shipped content: it can be reached only if there are at least as
    // many tasks as it needs.
    const bool bonus = int64_t(d.missions.size()) >= d.all_done.need;
    // The tasks paid in this call count towards the bonus, so one claim can complete the set and
    // take the bonus as well.
    const Dict all = me::claim_missions(v.g());
    ASSERT_TRUE(json::flag(all, "ok"));
    EXPECT_EQ(json::whole(all, "moon_wax"), rest + (bonus ? d.all_done.reward : 0));
    EXPECT_EQ(json::text(all, "message"), "+" + std::to_string(json::whole(all, "moon_wax")) + " Moon Wax");
    // Both began at zero and nothing was spent, so they match only if task rewards are added to
    // the wallet and to the pass progress alike.
    EXPECT_EQ(me::wallet(v.g().state()), me::earned(v.g().state()));
    EXPECT_EQ(json::flag(v.record(), "all"), bonus);
    EXPECT_EQ(json::text(me::claim_missions(v.g()), "message"), me::NOTHING_YET);
}

TEST(MonthlyEventTasks, TheBonusCountsTasksClaimedTodayAndWaitsWhenATaskIsClaimedAlone) {
    Vigil v;
    ASSERT_TRUE(v.start());
    const me::Document &d = v.doc();
    ASSERT_GE(d.all_done.need, 1);
    // All but the last needed task claimed already today.
    List done;
    // Adds one id fewer than the bonus needs: with a need of 5 it would write claimed-0 to
    // claimed-3, and the login claim makes the fifth. The ids match no task, because only their
    // number matters.
    for (int64_t i = 0; i + 1 < d.all_done.need; ++i)
        done.emplace_back("claimed-" + std::to_string(i));
    v.record()["done"] = done;
    const Dict login = me::claim_missions(v.g(), "login");
    ASSERT_TRUE(json::flag(login, "ok"));
    EXPECT_EQ(json::whole(login, "moon_wax"), mission(d, "login").reward);
    EXPECT_TRUE(me::all_row(v.g()).ready);
    // The id "all" stands for the bonus row itself, which is how a player takes a bonus left
    // waiting by single claims.
    const Dict bonus = me::claim_missions(v.g(), "all");
    ASSERT_TRUE(json::flag(bonus, "ok"));
    EXPECT_EQ(json::whole(bonus, "moon_wax"), d.all_done.reward);
}

TEST(MonthlyEventTasks, TasksCloseInTheShopPhaseAndAFailedSaveLeavesEverything) {
    Vigil v;
    ASSERT_TRUE(v.start());
    // The login task is ready, so the claim below has something to pay and save. Comparing the
    // whole state afterwards shows that the reward, the done list and the wallet all went back.
    const Dict before = v.game->state().view();
    v.fail_saves();
    EXPECT_EQ(json::text(me::claim_missions(v.g()), "message"), me::NOT_SAVED);
    EXPECT_EQ(v.game->state().view(), before);
    v.f.faulty.clear();
    // This is the tasks' end, which already belongs to the shop phase. The fault is cleared first,
    // so the refusal comes from the phase and not from a failed save.
    v.at(T0 + 10 * DAY);
    EXPECT_EQ(me::phase(v.g()), "shop");
    EXPECT_EQ(json::text(me::claim_missions(v.g()), "message"), me::TASKS_CLOSED);
    EXPECT_TRUE(me::visible(v.g()));
    EXPECT_FALSE(me::purchasable(v.g()));
}

TEST(MonthlyEventPass, TiersStepByTheEarnedMoonWaxUpToTwenty) {
    me::Document d;
    d.step = 600;
    // The tier is the earned amount divided by the step, rounded down and capped: 599 gives 0,
    // 12,000 gives 20, and 50,000 would give 83 but stays at 20.
    for (const auto &[earned, tier] :
         {std::pair<int64_t, int64_t>{599, 0}, {600, 1}, {12'000, 20}, {50'000, 20}, {0, 0}})
        EXPECT_EQ(me::reached_tier(Dict{{std::string(me::KEY), Dict{{"earned", earned}}}}, d), tier)
            << earned;
    std::vector<std::string> errors;
    // A step of zero is read without an error, so step() has to raise it to 1, or finding the tier
    // would divide by zero.
    const me::Document zero = me::read(json::parse(R"({"pass": {"step": 0}})").value.as_object(), errors);
    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(me::step(zero), 1);
}

TEST(MonthlyEventPass, ClaimingPaysTheFreeTrackThenThePaidTrackOnceOwned) {
    Vigil v;
    ASSERT_TRUE(v.start());
    const me::Document &d = v.doc();
    EXPECT_EQ(json::text(me::claim_pass(v.g()), "message"), me::NOT_YET);
    // Exactly two tiers' worth, so each track has two rewards to give.
    v.earn(me::step(d) * 2);
    EXPECT_TRUE(me::pass_ready(v.g()));
    const Dict free = me::claim_pass(v.g());
    ASSERT_TRUE(json::flag(free, "ok")) << json::text(free, "message");
    EXPECT_EQ(json::list(free, "rewards").size(), 2u);
    EXPECT_FALSE(me::pass_ready(v.g()));
    EXPECT_EQ(json::text(me::claim_pass(v.g()), "message"), me::NOT_YET);

    // Owning the pass opens the paid track for tiers already reached, so there is something to
    // claim again without any new progress.
    me::on_pass_bought(v.g());
    EXPECT_TRUE(me::pass_ready(v.g()));
    const int64_t wax = me::wallet(v.g().state());
    const Dict paid = me::claim_pass(v.g());
    ASSERT_TRUE(json::flag(paid, "ok"));
    List expected;
    for (int64_t tier = 1; tier <= 2; ++tier) {
        // Each tier gives its own reward and then the extra Moon Wax, if the content sets any. The
        // order matters because the lists are compared whole.
        expected.emplace_back(me::paid_reward(v.g(), tier));
        if (d.paid_wax > 0)
            expected.emplace_back(Dict{{"type", "moon_wax"}, {"amount", d.paid_wax}});
    }
    EXPECT_EQ(json::list(paid, "rewards"), expected);
    EXPECT_EQ(me::wallet(v.g().state()), wax + 2 * d.paid_wax);
    // If the pass's Moon Wax counted as earned, claiming a tier would push the player towards the
    // next one.
    EXPECT_EQ(me::earned(v.g().state()), me::step(d) * 2) << "the pass's Moon Wax is no progress";
}

TEST(MonthlyEventPass, EveryAuthoredRewardOfBothTracksIsPaid) {
    Vigil v;
    ASSERT_TRUE(v.start());
    v.earn(me::step(v.doc()) * me::TIERS);
    me::on_pass_bought(v.g());
    const Dict claimed = me::claim_pass(v.g());
    ASSERT_TRUE(json::flag(claimed, "ok"));
    size_t rows = 0;
    // Tiers without a reward on a track are not counted, so the total follows the content. With
    // both rewards and the extra Moon Wax set, a tier adds 3.
    for (int64_t tier = 1; tier <= me::TIERS; ++tier)
        rows += !me::free_reward(v.doc(), tier).empty() + !me::paid_reward(v.g(), tier).empty() +
                (v.doc().paid_wax > 0);
    EXPECT_EQ(json::list(claimed, "rewards").size(), rows);
}

TEST(MonthlyEventShop, BuyingClampsToTheBatchAndRefusesInTheOrderGiven) {
    Vigil v;
    ASSERT_TRUE(v.start());
    // The row needs a limit to sell out and a batch above 1, so that cutting the amount down to
    // the batch can be told apart from buying a single unit.
    const me::ShopRow *limited = nullptr;
    for (const me::ShopRow &row : v.doc().shop)
        if (row.limit > 0 && row.batch > 1 && !limited)
            limited = &row;
    ASSERT_NE(limited, nullptr);
    EXPECT_EQ(json::text(me::buy(v.g(), "no-such-row"), "message"), me::UNKNOWN_ITEM);
    EXPECT_EQ(json::text(me::buy(v.g(), limited->id), "message"), me::SHORT_WAX);

    // Pays for ten units more than the limit, so the wallet is not what cuts the purchase short.
    v.record()["wallet"] = limited->price * (limited->limit + 10);
    // Asking for two more than the batch is no error: the amount is lowered to the batch, and the
    // count, the reward and the price all follow the lowered amount.
    const Dict bought = me::buy(v.g(), limited->id, limited->batch + 2);
    ASSERT_TRUE(json::flag(bought, "ok")) << json::text(bought, "message");
    EXPECT_EQ(me::bought(v.g().state(), limited->id), limited->batch);
    EXPECT_EQ(json::whole(json::rec(bought, "reward"), "amount"),
              json::whole(limited->reward, "amount") * limited->batch);
    EXPECT_EQ(me::wallet(v.g().state()), limited->price * (limited->limit + 10 - limited->batch));

    // Sets the count straight to the limit, which skips the repeated purchases otherwise needed to
    // sell the row out.
    json::rec_mut(v.record(), "shop")[limited->id] = limited->limit;
    EXPECT_EQ(me::left(v.g().state(), *limited), 0);
    EXPECT_EQ(json::text(me::buy(v.g(), limited->id), "message"), me::SOLD_OUT);
    // A limit of 0 means the row has none, so a marker value is returned instead of a count.
    EXPECT_EQ(me::left(Dict{}, me::ShopRow{"free", {}, 1, 0, 1}), me::UNLIMITED_LEFT);
}

TEST(MonthlyEventShop, AFailedSaveOrAnUnpaidRewardSpendsNothing) {
    Vigil v;
    ASSERT_TRUE(v.start());
    const me::ShopRow &row = v.doc().shop.front();
    v.record()["wallet"] = row.price * 3;
    const Dict before = v.game->state().view();
    v.fail_saves();
    EXPECT_EQ(json::text(me::buy(v.g(), row.id), "message"), me::BUY_NOT_SAVED);
    EXPECT_EQ(v.game->state().view(), before);
    v.f.faulty.clear();
    // The same purchase goes through once saves work, so the refused one left nothing behind that
    // blocks it.
    EXPECT_TRUE(json::flag(me::buy(v.g(), row.id), "ok"));

    // A reward the game cannot pay now (the sigil purse is full) takes no Moon Wax and counts no unit.
    const me::ShopRow *sigils = me::shop_row(v.doc(), "oath_sigils");
    ASSERT_NE(sigils, nullptr);
    // Exactly the price of one unit, so the refusal below cannot be for lack of Moon Wax.
    v.record()["wallet"] = sigils->price;
    Dict purse = oath_inscriptions::view(v.g().state());
    purse["balance"] = oath_inscriptions::CAP;
    v.g().state()[oath_inscriptions::KEY] = purse;
    // Taken after the purse is filled, so the comparison covers only what the refused purchase
    // might change.
    const Dict full = v.game->state().view();
    EXPECT_EQ(json::text(me::buy(v.g(), sigils->id), "message"), me::BUY_NOT_PAID);
    EXPECT_EQ(v.game->state().view(), full);
}

TEST(MonthlyEventContent, TheShippedEventLoadsAndABrokenOneNamesItsFaults) {
    Vigil v;
    const me::Document &shipped = v.doc();
    EXPECT_TRUE(shipped.loaded);
    for (const char *id : {"gear", "skill", "ads", "play"})
        EXPECT_NO_FATAL_FAILURE(mission(shipped, id));
    EXPECT_EQ(shipped.step, 600);
    EXPECT_EQ(shipped.free.size(), size_t(me::TIERS));
    for (int64_t tier = 1; tier <= me::TIERS; ++tier)
        EXPECT_FALSE(me::paid_reward(v.g(), tier).empty()) << tier;

    std::vector<std::string> errors;
    // Holds several separate faults: a repeated id, a missing counter, a reward type the pass does
    // not accept, a missing price and a melt rule without its amount. The reader has to collect
    // them all and not stop at the first.
    const me::Document broken = me::read(json::parse(R"({
        "missions": [{"id": "a", "label": "A", "counter": "kills", "need": 1, "reward": 5},
                     {"id": "a", "label": "B", "counter": "kills", "need": 1, "reward": 5},
                     {"id": "c", "label": "C", "need": 1, "reward": 5}],
        "pass": {"free": [{"type": "gold", "amount": 5}]},
        "shop": [{"id": "s", "type": "diamond", "amount": 1}],
        "leftover": {"per": 20}})")
                                             .value.as_object(),
                                         errors);
    EXPECT_FALSE(broken.loaded);
    std::string all;
    for (const std::string &e : errors)
        all += e + "\n";
    // Looks for the path of the faulty field and not the full message, so the wording can change
    // without breaking the test.
    for (const char *fault :
         {"missions[1].id", "missions[2].counter", "pass.free[0].type", "shop[0].price", "leftover.amount"})
        EXPECT_NE(all.find(fault), std::string::npos) << fault << " in\n" << all;
}

TEST(MonthlyEventRecord, TheSaveCheckJudgesEveryField) {
    Vigil v;
    ASSERT_TRUE(v.start());
    const Dict good = v.game->state().view();
    SaveCheck ok;
    EXPECT_TRUE(me::valid(good, ok));
    EXPECT_TRUE(me::valid(Dict{}, ok)) << "no record";
    // Each edit spoils one thing in a record that is otherwise good, so a row that passes the
    // check points at the rule that is missing.
    const std::pair<const char *, std::function<void(Dict &)>> faults[] = {
        {"version", [](Dict &r) { r["version"] = 2; }},
        {"window", [](Dict &r) { r["window"] = window_of("m", 5, 4, 3); }},
        {"wallet", [](Dict &r) { r["wallet"] = me::MAX_WALLET + 1; }},
        {"earned", [](Dict &r) { r["earned"] = -1; }},
        {"half", [](Dict &r) { r["hwm"] = 1.5; }},
        {"day", [](Dict &r) { r["day"] = -2; }},
        {"done", [](Dict &r) { r["done"] = List{1}; }},
        {"shop",
         [](Dict &r) {
             r["shop"] = Dict{{"x", 1'000'001}};
         }},
        {"pass tier", [](Dict &r) { r["pass"].as_object()["paid"] = List{21}; }},
        {"owned", [](Dict &r) { r["pass"].as_object().erase("owned"); }},
        {"settled", [](Dict &r) { r["settled"] = 1; }},
        {"not a record",
         [](Dict &r) {
             r = Dict{{"x", 1}};
         }},
    };
    for (const auto &[what, edit] : faults) {
        // A fresh copy for each row, since a fault left over from an earlier one would hide a
        // check that does not work.
        Dict state = good;
        edit(json::rec_mut(state, me::KEY));
        SaveCheck check;
        EXPECT_FALSE(me::valid(state, check)) << what;
    }
    Dict reals = good;
    // Numbers may come back from a save as reals, so 12.0 has to pass, while the 1.5 in the table
    // above does not.
    json::rec_mut(reals, me::KEY)["wallet"] = 12.0;
    EXPECT_TRUE(me::valid(reals, ok)) << "a whole real is a whole number";
}
