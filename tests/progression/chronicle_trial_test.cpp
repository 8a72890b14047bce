// A chronicle chapter's fight: the kill goals, the alive cap with its refill in roster order, the
// leftover foes of a kills win, the horde's finale before its boss, harmless and armed foes, and an
// arena the content does not hold.

#include "trials/chronicle_trial.h"

#include "combat/combat_events.h"
#include "combat/combat_state.h"
#include "combat/game_fight.h"
#include "game/content_db.h"
#include "support/combat_content.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace test_support;

// Thirty steps make one second of fight.
constexpr double CHAPTER_STEP = 1.0 / 30.0;

// Foes the hero cannot fell by himself and who cannot hurt him: the test decides every death.
ChronicleSpec sturdy_spec(double seconds = 60.0) {
    ChronicleSpec s;
    s.seconds = seconds;
    s.hp = 1e9;
    s.harmless = true;
    s.boss_hp = 2.0;
    return s;
}

// Only a Kills chapter goes without a boss. The spec is stored under "easy" alone, which is the
// difficulty the fixture prepares.
ChronicleChapter chapter_of(ChapterKind kind, int64_t kills, std::vector<std::string> roster = {},
                            ChronicleSpec spec = sturdy_spec()) {
    ChronicleChapter ch;
    ch.n = 3;
    ch.title = "Lanterns";
    ch.kind = kind;
    ch.arena_stage = 6;
    ch.kills = kills;
    ch.roster = std::move(roster);
    if (kind != ChapterKind::Kills)
        ch.boss = "boss_a";
    ch.per["easy"] = spec;
    return ch;
}

struct ChapterFight {
    explicit ChapterFight(const ChronicleChapter &ch, int64_t cap = 5) {
        // The trial is built on the world's services and data but runs a combat of its own, which
        // the helpers below read.
        trial = std::make_unique<ChronicleTrial>(world.g().services(), world.g().data());
        // Connected before the chapter is prepared, so events from the opening are heard too. The
        // hero's own death is left out of the list.
        deaths = trial->combat_event().connect([this](const CombatEvent &e) {
            if (const auto *d = std::get_if<DeathEvent>(&e); d && !d->is_hero)
                died.push_back(d->uid);
            if (std::holds_alternative<TrialFinaleEvent>(e))
                ++finales;
        });
        // The tests find these numbers again: 9 as the stats stage, 41 as the run id, and 3.0 as
        // the factor on the boss's attack.
        opened = trial->prepare_chapter(world.g(), ch, "easy", 9, 41, 3.0, cap);
        // A refused chapter leaves no fight to run; the test then reads the refusal from opened.
        if (json::flag(opened, "ok")) {
            trial->combat().hero_hp = trial->combat().hero_max_hp = 1e9;
            note();
            // The fight keeps a last foe standing until it has been seen.
            run(GameState::BOSS_MIN_SHOWN + 0.1);
        }
    }
    std::vector<Enemy> &foes() { return trial->combat().enemies; }
    // A felled foe can still be in the list with no health left, so the count goes by health and
    // not by size.
    int64_t living() {
        return std::count_if(foes().begin(), foes().end(), [](const Enemy &e) { return e.hp > 0.0; });
    }
    // Records the foes spawned since the last look, in order.
    void note() {
        // The uid set makes repeated looks harmless: a foe already seen is not recorded twice. A
        // foe that came and went between two looks would be missed, which is why every felling
        // ends with a look.
        for (const Enemy &e : foes())
            if (seen.insert(e.uid).second)
                spawned.push_back(e.id);
    }
    // The first living plain foe falls, and the fight takes one step.
    void fell_one() {
        // The boss is passed over, so a horde's fellings stay with the foes that count towards the
        // goal. With no plain foe left, the step still runs.
        auto it =
            std::find_if(foes().begin(), foes().end(), [](const Enemy &e) { return e.hp > 0.0 && !e.boss; });
        if (it != foes().end())
            it->hp = 0.0;
        // The refill happens inside the tick, so the look for new foes has to come after it.
        trial->tick(CHAPTER_STEP);
        note();
    }
    // Stops early once there is a result, so a caller may ask for more time than the fight has
    // left.
    void run(double seconds) {
        for (double t = 0.0; t < seconds && trial->terminal_result().empty(); t += CHAPTER_STEP)
            trial->tick(CHAPTER_STEP);
    }
    // Null until the boss has come and again after it is gone. The pointer leads into the live
    // enemy list, so it should not be held across a tick.
    const Enemy *boss() {
        for (const Enemy &e : foes())
            if (e.id == "boss_a")
                return &e;
        return nullptr;
    }

    // Members are destroyed in reverse order: the connection goes before the trial it listens to,
    // and the trial before the world whose services and data it was given.
    CombatGame world;
    std::unique_ptr<ChronicleTrial> trial;
    Dict opened;
    ScopedConnection deaths;
    std::vector<std::string> died;
    std::vector<std::string> spawned;
    std::set<std::string> seen;
    int finales = 0;
};

TEST(ChronicleTrial, KillGoalsLeaveTheHordeItsBossTime) {
    // The last two columns are the goals expected from the same input. Twenty kills in 12 seconds
    // become 12 in a plain chapter but 7 in a horde, which must keep time for its boss. Ten kills
    // in 30 seconds become 6 for a chapter while an errand keeps all 10. With no kills authored
    // the chapter's goal is 0, but an errand still asks for 1.
    const struct {
        int64_t authored;
        double seconds;
        bool horde;
        int64_t chapter;
        int64_t errand;
    } rows[] = {
        {10, 30, false, 6, 10}, {10, 8, true, 3, 3},  {10, 5, true, 1, 1},  {20, 12, false, 12, 12},
        {20, 12, true, 7, 7},   {0, 30, false, 0, 1}, {1, 60, false, 1, 1}, {7, 60, false, 5, 7},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(testing::Message()
                     << r.authored << " kills over " << r.seconds << " s, horde " << r.horde);
        EXPECT_EQ(ChronicleTrial::goal_for(r.authored, r.seconds, r.horde), r.chapter);
        EXPECT_EQ(ChronicleTrial::errand_goal(r.authored, r.seconds, r.horde), r.errand);
    }
}

TEST(ChronicleTrial, PreparesOnTheWorldsOwnRecordInModeTrial) {
    ChronicleChapter ch = chapter_of(ChapterKind::Boss, 0);
    ch.arena_stage = 12;
    ChapterFight f(ch);
    ASSERT_TRUE(json::flag(f.opened, "ok")) << json::text(f.opened, "message");
    const ChronicleTrial &t = *f.trial;
    EXPECT_EQ(t.combat().stage, 12);
    EXPECT_EQ(t.combat().mode, FightMode::Trial);
    EXPECT_EQ(t.run_id(), 41);
    // The trial's state and the world's must agree here, although arena 12 had to be opened for
    // the fight.
    EXPECT_EQ(json::whole(t.state().view(), "highest_stage"),
              json::whole(f.world.g().state().view(), "highest_stage"))
        << "the raised stage only opened the arena";
    const TrialRecord &r = t.combat().trial;
    EXPECT_EQ(r.name, "Lanterns");
    EXPECT_EQ(r.boss_name, "Bell Warden");
    EXPECT_EQ(json::text(to_json(r), "kind"), "chronicle_boss");
    EXPECT_EQ(r.stats_stage, 9);
    EXPECT_EQ(r.health, 2e9) << "the boss is the unit foe's health times boss_hp";
    ASSERT_TRUE(f.boss());
    EXPECT_EQ(t.boss_hp().second, 2e9);
    // The constructor has already run the fight for a moment, so the hero may have struck the
    // boss; only the maximum is exact.
    EXPECT_LE(t.boss_hp().first, 2e9);
    EXPECT_TRUE(t.boss_phase());
    EXPECT_DOUBLE_EQ(t.time_left(), 60.0 - t.combat().terminal_elapsed);
}

TEST(ChronicleTrial, TheAliveCapHoldsAndFoesComeInRosterOrderUpToTheGoal) {
    // 20 authored kills make a goal of 12.
    ChapterFight f(chapter_of(ChapterKind::Kills, 20, {"enemy_01", "enemy_02", "enemy_03"}));
    ASSERT_TRUE(json::flag(f.opened, "ok")) << json::text(f.opened, "message");
    EXPECT_EQ(f.trial->kill_goal(), 12);
    EXPECT_EQ(f.living(), 5);
    // Five foes stand at the start and each of the first seven deaths lets one more in, 5 + 7 =
    // 12. The eighth death brings nobody, which leaves four.
    for (int i = 0; i < 8; ++i) {
        f.fell_one();
        EXPECT_LE(f.living(), 5);
    }
    EXPECT_EQ(f.trial->kills(), 8);
    EXPECT_EQ(f.spawned.size(), 12u) << "after 8 deaths only 4 more may come";
    EXPECT_EQ(f.living(), 4);
    std::vector<std::string> expected;
    // The roster starts over after its third entry, so foe 4 is enemy_01 again.
    for (int i = 0; i < 12; ++i)
        expected.push_back(std::vector<std::string>{"enemy_01", "enemy_02", "enemy_03"}[size_t(i % 3)]);
    EXPECT_EQ(f.spawned, expected);
    for (int i = 0; i < 4; ++i)
        f.fell_one();
    EXPECT_EQ(f.spawned.size(), 12u) << "no spawn past the goal";
    EXPECT_EQ(f.trial->terminal_result(), "won");
}

TEST(ChronicleTrial, AKillsWinFellsAndCountsTheFoesStillStanding) {
    // 5 authored kills make a goal of 3; a fourth foe comes from elsewhere (a summon).
    ChapterFight f(chapter_of(ChapterKind::Kills, 5));
    ASSERT_TRUE(json::flag(f.opened, "ok"));
    ASSERT_EQ(f.living(), 3);
    // The copy needs its own uid to be told apart in the death list. It goes to the back because
    // fell_one takes the first living foe, so the three original foes fall before it.
    Enemy extra = f.foes().back();
    extra.uid = "summoned";
    f.foes().push_back(extra);
    f.fell_one();
    f.fell_one();
    // Two of three kills are done; the win has to wait for the third, whoever else is standing.
    EXPECT_TRUE(f.trial->terminal_result().empty());
    f.fell_one();
    EXPECT_EQ(f.trial->terminal_result(), "won");
    EXPECT_EQ(f.trial->kills(), 4) << "the leftover foe's death is counted too";
    EXPECT_NE(std::find(f.died.begin(), f.died.end(), "summoned"), f.died.end());
    EXPECT_TRUE(f.foes().empty());
}

TEST(ChronicleTrial, TheLastFoesFallingInOneStep) {
    const struct {
        const char *what;
        ChapterKind kind;
        const char *result;
        bool boss;
    } rows[] = {
        {"a horde begins its finale", ChapterKind::Horde, "", true},
        {"a kills chapter wins", ChapterKind::Kills, "won", false},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(r.what);
        ChapterFight f(chapter_of(r.kind, 5));
        ASSERT_TRUE(json::flag(f.opened, "ok"));
        ASSERT_EQ(f.living(), 3);
        // All three reach zero before the tick, so a single step has to count three deaths and
        // then decide the outcome. The horde's boss must be there after that same step.
        for (Enemy &e : f.foes())
            e.hp = 0.0;
        f.trial->tick(CHAPTER_STEP);
        EXPECT_EQ(f.trial->terminal_result(), r.result);
        EXPECT_EQ(f.boss() != nullptr, r.boss);
        EXPECT_EQ(f.trial->kills(), 3);
    }
}

TEST(ChronicleTrial, AHordeBringsItsBossAtTheGoalAndIsWonWhenItFalls) {
    ChapterFight f(chapter_of(ChapterKind::Horde, 5));
    ASSERT_TRUE(json::flag(f.opened, "ok"));
    EXPECT_FALSE(f.trial->boss_phase());
    // Three fellings reach the goal made from 5 authored kills; the loop ends sooner if the boss
    // is already there.
    for (int i = 0; i < 3 && !f.boss(); ++i)
        f.fell_one();
    ASSERT_TRUE(f.boss());
    EXPECT_TRUE(f.trial->boss_phase());
    EXPECT_EQ(f.finales, 1);
    EXPECT_TRUE(f.trial->combat().trial.finale);
    // The boss gets time on the field before it is felled, as the opening foes do in the
    // constructor. The chapter must stay open meanwhile, since the goal alone does not win a
    // horde.
    f.run(1.5);
    EXPECT_TRUE(f.trial->terminal_result().empty());
    for (Enemy &e : f.foes())
        e.hp = 0.0;
    f.trial->tick(CHAPTER_STEP);
    EXPECT_EQ(f.trial->terminal_result(), "won");
    EXPECT_EQ(f.trial->kills(), 3) << "the boss is not counted";
}

TEST(ChronicleTrial, HarmlessAndArmedFoes) {
    ChronicleSpec armed = sturdy_spec();
    armed.harmless = false;
    armed.atk = 7.0;
    armed.attack_speed = 2.0;
    armed.miss = 0.2;
    armed.accuracy = 1.4;
    ChronicleSpec plain = armed;
    // This spec keeps its miss and accuracy and loses only the attack speed. The plain row still
    // expects the core's interval and evasion, so it is the attack speed that switches the other
    // combat values on.
    plain.attack_speed.reset();
    const struct {
        const char *what;
        ChronicleSpec spec;
        double attack;
        bool armed;
    } rows[] = {
        {"harmless", sturdy_spec(), 0.0, false}, {"armed", armed, 7.0, true}, {"plain", plain, 7.0, false}};
    // The intervals the core gives, for the rows that keep them.
    ChapterFight reference(chapter_of(ChapterKind::Horde, 5, {}, plain));
    ASSERT_TRUE(json::flag(reference.opened, "ok"));
    const double core_interval = reference.foes().front().interval;
    const double core_evasion = reference.foes().front().evasion;
    for (const auto &r : rows) {
        SCOPED_TRACE(r.what);
        ChapterFight f(chapter_of(ChapterKind::Horde, 5, {}, r.spec));
        ASSERT_TRUE(json::flag(f.opened, "ok"));
        // The boss of a horde appears only after the goal is met, so the plain foes are felled
        // first.
        for (int i = 0; i < 3 && !f.boss(); ++i)
            f.fell_one();
        ASSERT_TRUE(f.boss());
        // Armed and plain give 7 × 3 = 21, harmless gives 0.
        EXPECT_EQ(f.boss()->attack, r.attack * 3.0) << "the boss hits the unit foe's attack times the factor";
        // A second fight of the Kills kind has no boss in its list, so the loop below can hold all
        // foes to the same numbers.
        ChapterFight foes(chapter_of(ChapterKind::Kills, 5, {}, r.spec));
        ASSERT_FALSE(foes.foes().empty());
        for (const Enemy &e : foes.foes()) {
            EXPECT_EQ(e.attack, r.attack);
            EXPECT_EQ(e.max_hp, 1e9);
            if (r.armed) {
                // An attack speed of 2 halves the core's interval. The timer is expected to be a
                // full interval even after the constructor's opening run.
                EXPECT_DOUBLE_EQ(e.interval, core_interval / 2.0);
                EXPECT_DOUBLE_EQ(e.attack_timer, e.interval);
                // The spec's miss chance of 0.2 arrives as the foe's evasion.
                EXPECT_DOUBLE_EQ(e.evasion, 0.2);
                EXPECT_DOUBLE_EQ(e.accuracy, 1.4);
            } else {
                EXPECT_DOUBLE_EQ(e.interval, core_interval);
                EXPECT_DOUBLE_EQ(e.evasion, core_evasion);
            }
        }
    }
}

TEST(ChronicleTrial, AnArenaPastTheLastStageDoesNotStart) {
    ChronicleChapter ch = chapter_of(ChapterKind::Boss, 0);
    // The refusal comes from prepare_chapter, so the constructor skips its opening run and only
    // the returned message is left to check.
    ch.arena_stage = 21;
    ChapterFight f(ch);
    EXPECT_FALSE(json::flag(f.opened, "ok"));
    EXPECT_EQ(json::text(f.opened, "message"), "This stage is still locked.");
}

TEST(ChronicleTrial, TheClockRunsOutOnAKillsChapter) {
    ChapterFight f(chapter_of(ChapterKind::Kills, 20, {}, sturdy_spec(6.0)));
    ASSERT_TRUE(json::flag(f.opened, "ok"));
    const double left = f.trial->time_left();
    // The constructor's opening run has already used part of the six seconds.
    EXPECT_LT(left, 6.0);
    f.run(3.0);
    // The tolerance is wider than one step of about 0.033 s, because run counts whole steps.
    EXPECT_NEAR(f.trial->time_left(), left - 3.0, 0.05);
    // Less than three seconds were left, so the clock ends inside this run. Foes with 1e9 health
    // keep the goal of 12 out of reach, and the result has to be a failure.
    f.run(3.0);
    EXPECT_EQ(f.trial->terminal_result(), "failed");
    EXPECT_NEAR(f.trial->time_left(), 0.0, 1e-9);
}

} // namespace
