// Oath inscriptions: sigils earned and granted under their caps, page totals from the open lines with
// the garb multipliers, the stat hook, the content a fight reads its page for, and the player's
// operations with their refusals, their draws and their one commit (a failed save restores sigils and
// lines but never rewinds the generator).

#include "support/oath_world.h"

#include "base/save_check.h"
#include "combat/combat_state.h"

#include <gtest/gtest.h>

using namespace test_support;
namespace oi = oath_inscriptions;

namespace {

// Operations answer with a Dict whose `message` is the text the player sees. The tests compare
// that text exactly, so rewording an answer breaks them here.
std::string said(const Dict &r) {
    return json::text(r, "message");
}

} // namespace

TEST(OathSigils, EachEarningPaysTheStepOfItsStageAndFallsBackAfter180) {
    // The rows stand on both sides of the steps, because a wrong border is the likely slip: 160
    // still pays 11 and 161 pays 13, then 180 pays 13 and 181 drops to 9. The climb resumes from
    // there and ends at 20 from stage 521 on.
    const std::pair<int64_t, int64_t> rows[] = {
        {0, 5},    {1, 5},    {40, 5},   {41, 6},   {61, 7},   {81, 8},   {101, 9},  {121, 10},
        {141, 11}, {160, 11}, {161, 13}, {180, 13}, {181, 9},  {200, 9},  {201, 11}, {241, 13},
        {321, 15}, {361, 16}, {401, 17}, {441, 18}, {481, 19}, {520, 19}, {521, 20}, {100000, 20}};
    for (const auto &[stage, sigils] : rows) {
        SCOPED_TRACE(stage);
        EXPECT_EQ(oi::dice_for(stage), sigils);
    }
}

TEST(OathSigils, EarningAndGrantingStopAtTheGateTheCapAndTheRevisionBound) {
    OathWorld w({}, Dict{{"level", 25}, {"keep_if_state", "oath_inscriptions"}});
    GameState &g = w.g();
    EXPECT_EQ(oi::earn(g, 1, "field", 0), 0) << "the feature is closed below level 25";
    EXPECT_EQ(oi::grant(g, 10), 0);
    EXPECT_FALSE(g.state().contains(oi::KEY));

    // Raising the level in the state is enough to open the feature; the record did not exist until
    // now, and the first credit below creates it.
    g.state()["level"] = 25;
    // Content matters as well as stage: a boss pays nothing, while the field at stage 181 pays 9.
    EXPECT_EQ(oi::earn(g, 1, "boss", 0), 0);
    EXPECT_EQ(oi::earn(g, 181, "field", 0), 9);
    EXPECT_EQ(oi::grant(g, 0), 0);
    EXPECT_EQ(oi::grant(g, 4), 4);
    Dict r = w.record();
    // 9 earned and 4 granted make 13 in both the balance and the lifetime count. The revision is 2
    // because the boss call and the grant of 0 wrote nothing.
    EXPECT_EQ(json::whole(r, "balance"), 13);
    EXPECT_EQ(json::whole(r, "earned"), 13);
    EXPECT_EQ(json::whole(r, "revision"), 2);

    // Three short of the cap, a stage 1 earning of 5 is cut to 3, and the return value is what was
    // really credited rather than what was due.
    w.sigils(oi::CAP - 3);
    EXPECT_EQ(oi::earn(g, 1, "field", 0), 3);
    EXPECT_EQ(oi::balance(g.state()), oi::CAP);
    const int64_t revision = json::whole(w.record(), "revision");
    EXPECT_EQ(oi::earn(g, 1, "field", 0), 0);
    EXPECT_EQ(oi::grant(g, 1), 0);
    EXPECT_EQ(json::whole(w.record(), "revision"), revision) << "nothing credited, nothing written";

    w.sigils(0);
    r = w.record();
    // Earning and granting already stop at CAP - 2, although CAP - 1 is still a revision the
    // record check accepts. Credit may take that last step and then keeps paying without raising
    // the number, so the record stays valid.
    r["revision"] = oi::CAP - 2;
    g.state()[oi::KEY] = r;
    EXPECT_EQ(oi::earn(g, 1, "field", 0), 0);
    EXPECT_EQ(oi::grant(g, 5), 0);
    // A reward row still lands, and its revision stops at the bound.
    EXPECT_EQ(oi::credit(g.state().edit(), 5), 5);
    EXPECT_EQ(json::whole(w.record(), "revision"), oi::CAP - 1);
    EXPECT_EQ(oi::credit(g.state().edit(), 5), 5);
    EXPECT_EQ(json::whole(w.record(), "revision"), oi::CAP - 1);
    // 9 + 4 + 3 from earning and granting. The two credits of 5 raised the balance and left this
    // count alone, and so did setting the balance directly.
    EXPECT_EQ(json::whole(w.record(), "earned"), 16) << "reward rows are not earnings";

    r = w.record();
    // A balance that is not a number must not be read as 0 and topped up, since that would write
    // over the damaged record with a plausible one.
    r["balance"] = "lots";
    g.state()[oi::KEY] = r;
    EXPECT_EQ(oi::grant(g, 5), 0) << "a damaged record credits nothing";
    EXPECT_EQ(oi::credit(g.state().edit(), 5), 0);
}

TEST(OathPages, OnlyOpenLinesCountAndMissingValuesCountAsTheMidpoint) {
    OathWorld w;
    GameState &g = w.g();
    // With no `value` key the line is worth the middle of its tier's range, 1 for xp at tier 0 and
    // 59 for crit at tier 5.
    Dict no_value{{"stat", "xp"}, {"tier", 0}, {"locked", false}};
    Dict crit_top{{"stat", "crit"}, {"tier", 5}, {"locked", false}};
    w.lines("combat", List{no_value, crit_top, oath_line("xp", 1, 3), oath_line("attack", 2, 10)});
    EXPECT_EQ(oi::base_value(no_value), 1);
    EXPECT_EQ(oi::base_value(crit_top), 59);
    // An unknown stat is worth 0 even when it carries a value, so a stray line cannot add to a
    // total.
    EXPECT_EQ(oi::base_value(Dict{{"stat", "luck"}, {"value", 9}}), 0);

    struct Case {
        int64_t rank;
        int64_t open;
        double xp, crit, attack;
    } cases[] = {{0, 1, 1, 0, 0}, {1, 2, 1, 59, 0}, {2, 3, 4, 59, 0}, {3, 4, 4, 59, 10}, {7, 7, 4, 59, 10}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.rank);
        w.rank(c.rank);
        EXPECT_EQ(oi::open_lines(g.state(), w.db()), c.open);
        const Dict t = oi::bonuses(g.state(), w.db());
        EXPECT_EQ(json::num(t, "xp"), c.xp);
        EXPECT_EQ(json::num(t, "crit"), c.crit);
        EXPECT_EQ(json::num(t, "attack"), c.attack);
    }
    // Seven open lines at 5 sigils make 35, though four are written. An unknown page costs 0
    // instead of failing.
    EXPECT_EQ(oi::cost(g.state(), w.db(), "combat"), 35) << "unwritten open lines are priced too";
    EXPECT_EQ(oi::cost(g.state(), w.db(), "nowhere"), 0);
    w.rank(0);
    EXPECT_EQ(oi::cost(g.state(), w.db(), "combat"), 5);
}

TEST(OathPages, GarbsMultiplyALineByTheirLargestFactorNeverTheProduct) {
    OathWorld w({garb_row(1, "", 0, 0, 2), garb_row(2, "", 0, 0, 3), garb_row(3, "dodge", 7, 1, 4)});
    GameState &g = w.g();
    w.lines("combat", List{oath_line("attack", 2, 10), oath_line("attack", 0, 4)});
    w.rank(1);
    EXPECT_EQ(oi::multiplier(g.state(), w.db(), 0), 2);
    EXPECT_EQ(json::num(oi::bonuses(g.state(), w.db()), "attack"), 20 + 4);
    w.rank(3);
    EXPECT_EQ(oi::multiplier(g.state(), w.db(), 0), 3);
    EXPECT_EQ(oi::multiplier(g.state(), w.db(), 1), 4);
    EXPECT_EQ(oi::multiplier(g.state(), w.db(), 2), 1);
    EXPECT_EQ(json::num(oi::bonuses(g.state(), w.db()), "attack"), 30 + 16);
    EXPECT_EQ(json::num(oi::bonuses(g.state(), w.db()), "dodge"), 0) << "garb stats join only in the hook";
}

TEST(OathPages, TheFightsContentChoosesThePage) {
    CombatState field;
    CombatState mine;
    // This fight names both an oath content and a dungeon, to show that the oath content comes
    // first. Without it the dungeon's id decides, and a dungeon with no id or a boss fight counts
    // as the field.
    mine.oath_content = Dict{{"id", "cinder_mine"}};
    mine.mode = FightMode::Dungeon;
    mine.dungeon.id = "vigil_grove";
    CombatState grove;
    grove.mode = FightMode::Dungeon;
    grove.dungeon.id = "vigil_grove";
    CombatState nameless;
    nameless.mode = FightMode::Dungeon;
    CombatState boss;
    boss.mode = FightMode::Boss;
    const std::pair<const CombatState *, const char *> cases[] = {{&field, "field"},
                                                                  {&mine, "cinder_mine"},
                                                                  {&grove, "vigil_grove"},
                                                                  {&nameless, "field"},
                                                                  {&boss, "field"}};
    for (const auto &[combat, content] : cases) {
        SCOPED_TRACE(content);
        EXPECT_EQ(oi::current_content(*combat), content);
    }

    OathWorld w;
    GameState &g = w.g();
    w.lines("combat", List{oath_line("attack", 0, 3)});
    w.lines("gold", List{oath_line("gold", 0, 5)});
    ASSERT_TRUE(json::flag(oi::set_content_page(g, "vigil_grove", "gold"), "ok"));
    EXPECT_EQ(oi::page_for(g.state(), "vigil_grove"), "gold");
    // Contents with no page of their own fall back to the active one, which is combat here.
    EXPECT_EQ(oi::page_for(g.state(), "hollow_cave"), "combat");
    EXPECT_EQ(oi::page_for(g.state(), "field"), "combat");
    HeroStats in_grove;
    oi::apply(in_grove, g.state(), w.db(), grove);
    // Gold is kept as a fraction, so a line of 5 adds 0.05. The grove reads the gold page alone;
    // its attack line on the combat page plays no part.
    EXPECT_DOUBLE_EQ(in_grove.inscription_gold, 0.05);
    HeroStats in_boss;
    in_boss.attack = 100;
    oi::apply(in_boss, g.state(), w.db(), boss);
    // The boss fight reads the active page, where an attack line of 3 is a percentage: 100 becomes
    // 103.
    EXPECT_DOUBLE_EQ(in_boss.attack, 103);
    EXPECT_DOUBLE_EQ(in_boss.inscription_gold, 0);
}

TEST(OathHook, ManaIsSetResistStopsAndGarbStatsJoinTheTotals) {
    OathWorld w({garb_row(1, "accuracy", 12), garb_row(2, "xp", 3), garb_row(3, "dodge", 5.5)});
    GameState &g = w.g();
    const CombatState fight;
    HeroStats bare;
    // An odd starting maximum shows that the hook writes mana itself: 250 becomes the base 100
    // even with no mana line. Code that sets mana before the hook runs loses its value.
    bare.mana_max = 250;
    oi::apply(bare, g.state(), w.db(), fight);
    EXPECT_EQ(bare.mana_max, 100) << "replaced, not multiplied";
    EXPECT_EQ(bare.accuracy, 100);
    EXPECT_EQ(bare.dodge, 0);

    // Rank 7 opens all seven lines and brings all three garbs into force, so both sources reach
    // the totals below.
    w.rank(7);
    w.lines("combat", List{oath_line("mana", 3, 15), oath_line("mana", 3, 15), oath_line("resist", 5, 40),
                           oath_line("resist", 5, 40), oath_line("recovery", 0, 6), oath_line("health", 0, 6),
                           oath_line("mana_regen", 0, 5)});
    HeroStats s;
    s.attack = 50;
    s.health = 1000;
    s.focus_regen = 2;
    s.affliction_resist = 0.1;
    s.inscription_hp_regen = 10;
    oi::apply(s, g.state(), w.db(), fight);
    // Two mana lines of 15 lift the base of 100 to 130.
    EXPECT_DOUBLE_EQ(s.mana_max, 130);
    // The 0.1 already there and two lines of 40 percent would come to 0.9; the result stops at
    // 0.6.
    EXPECT_DOUBLE_EQ(s.affliction_resist, 0.6);
    EXPECT_DOUBLE_EQ(s.health, 1060);
    EXPECT_DOUBLE_EQ(s.attack, 50);
    EXPECT_DOUBLE_EQ(s.focus_regen, 2.1);
    // Garb stats land beside the lines: 12 on the base accuracy of 100, 5.5 dodge as it stands,
    // and 3 xp stored as 0.03.
    EXPECT_DOUBLE_EQ(s.accuracy, 112);
    EXPECT_DOUBLE_EQ(s.dodge, 5.5);
    EXPECT_DOUBLE_EQ(s.inscription_xp, 0.03);
    EXPECT_DOUBLE_EQ(s.inscription_recovery_percent, 6);
    // Recovery takes a second step. The hook just stores the 6 percent, and this call then scales
    // the regeneration, 10 to 10.6, so it has to run after the hook.
    oi::apply_recovery_percent(s);
    EXPECT_DOUBLE_EQ(s.inscription_hp_regen, 10.6);
    EXPECT_DOUBLE_EQ(oi::hit_chance(100, 0), 1.0);
    EXPECT_NEAR(oi::hit_chance(100, 100, 0), 0.5, 1e-6);
}

TEST(OathChange, RefusalsComeInTheirOrderAndChangeNothing) {
    OathWorld w;
    GameState &g = w.g();
    // One sigil short of the 5 a single open line costs, so a refusal about the page or the target
    // shows that it is checked before the price.
    w.sigils(4);
    const Dict before = w.record();
    EXPECT_EQ(said(oi::change(g, "elsewhere")), "Choose a page.");
    EXPECT_EQ(said(oi::auto_change(g, "elsewhere", 0, "", 1)), "Choose a page.");
    EXPECT_EQ(said(oi::change(g, "combat")), "Requires 5 Oath Sigils.");
    EXPECT_EQ(w.record(), before);
    // The three refused targets are a tier above 5, a stat that does not exist and a limit of no
    // changes. An empty stat passes, as it means any stat.
    EXPECT_EQ(said(oi::auto_change(g, "combat", 6, "", 1)), "Choose a target.");
    EXPECT_EQ(said(oi::auto_change(g, "combat", 0, "luck", 1)), "Choose a target.");
    EXPECT_EQ(said(oi::auto_change(g, "combat", 0, "", 0)), "Choose a target.");
    EXPECT_EQ(said(oi::auto_change(g, "combat", 0, "", 3)), "Requires 5 Oath Sigils.");
    // At rank 0 this is the one open line, so locking it leaves nothing to roll. That is reported
    // ahead of the sigils, which are still 4.
    w.lines("combat", List{oath_line("attack", 0, 3, true)});
    EXPECT_EQ(said(oi::change(g, "combat")), "Unlock at least one line.");
    // The line is still locked, so the new message shows that a pending victory is checked before
    // the locks.
    put_phase(g.combat(), "reward_pending");
    EXPECT_EQ(said(oi::change(g, "combat")), "Save your pending victory first.");
    EXPECT_EQ(said(oi::auto_change(g, "combat", 0, "", 1)), "Save your pending victory first.");
    // Locking is not held back by a pending victory.
    EXPECT_EQ(said(oi::toggle_lock(g, "combat", 0)), "Unlocked.");
    // One change signal after all these calls: the unlock sent it, the refusals sent none.
    EXPECT_EQ(w.f->rec.changed, 1);
    EXPECT_TRUE(w.f->rec.events.empty()) << "operations answer, they do not toast";
}

TEST(OathChange, AChangeRollsEveryOpenUnlockedLineWithThreeDrawsEach) {
    OathWorld w;
    GameState &g = w.g();
    w.rank(3);
    w.sigils(100);
    w.lines("combat", List{oath_line("attack", 0, 3), oath_line("gold", 1, 7, true), Dict{}, Dict{},
                           oath_line("dodge", 4, 18)});
    // A copy of the generator, taken before the change, replays the same draws. The order of stat,
    // tier and value and the order of the lines are therefore part of what is fixed here.
    Rng expected = g.rng();
    const Dict r = oi::change(g, "combat");
    EXPECT_TRUE(json::flag(r, "ok"));
    EXPECT_EQ(said(r), "Oath rewritten.");
    EXPECT_EQ(oi::balance(g.state()), 85);
    const List &lines = w.page("combat");
    for (int64_t i : {0, 2, 3}) {
        SCOPED_TRACE(i);
        const int64_t stat = expected.randi_range(0, 10);
        const int64_t roll = expected.randi_range(0, 99);
        // The steps give tiers 0 to 5 weights of 23, 20, 30, 20, 5 and 2 in 100: a roll of 72 is
        // tier 2, 73 is tier 3, and 98 and 99 are the top tier.
        const int64_t tier = roll < 23   ? 0
                             : roll < 43 ? 1
                             : roll < 73 ? 2
                             : roll < 93 ? 3
                             : roll < 98 ? 4
                                         : 5;
        const oi::Range range = oi::range(oi::IDS[size_t(stat)], tier);
        // When a tier has a single possible value, one number is drawn and thrown away, so a line
        // takes three draws either way and later lines do not shift.
        const int64_t value = range.low < range.high ? expected.randi_range(range.low, range.high)
                                                     : (static_cast<void>(expected.randi()), range.low);
        const Dict &line = lines[size_t(i)].as_object();
        EXPECT_EQ(json::text(line, "stat"), oi::IDS[size_t(stat)]);
        EXPECT_EQ(json::whole(line, "tier"), tier);
        EXPECT_EQ(json::whole(line, "value"), value);
        EXPECT_FALSE(json::flag(line, "locked"));
    }
    EXPECT_EQ(expected.state(), g.rng().state()) << "nothing else drew";
    EXPECT_EQ(lines[1].as_object(), oath_line("gold", 1, 7, true));
    EXPECT_EQ(lines[4].as_object(), oath_line("dodge", 4, 18)) << "a closed line keeps what it holds";
    EXPECT_EQ(json::whole(w.record(), "revision"), 1);
    SaveCheck check;
    EXPECT_TRUE(oi::valid(g.state(), check)) << check.reason;
}

TEST(OathChange, AutomaticChangeStopsAtTheFirstHitStillRollingThatChangesOtherLines) {
    OathWorld w;
    GameState &g = w.g();
    w.rank(3);
    w.sigils(1000);
    w.lines("combat", List{oath_line("attack", 0, 3, true)});
    Rng expected = g.rng();
    // Any line is a hit: the first change finds line 1, and lines 2 and 3 are rolled with it.
    const Dict r = oi::auto_change(g, "combat", 0, "", 50);
    EXPECT_EQ(said(r), "Found after 1 changes (15 sigils). The line is locked.");
    EXPECT_EQ(json::whole(r, "changes"), 1);
    EXPECT_EQ(json::whole(r, "spent"), 15);
    EXPECT_EQ(json::whole(r, "line"), 1);
    for (int i = 0; i < 9; ++i)
        expected.randi();
    EXPECT_EQ(expected.state(), g.rng().state());
    const List &lines = w.page("combat");
    // Only the line that was found is locked, and the lock is part of the same commit as the roll.
    EXPECT_TRUE(json::flag(lines[1].as_object(), "locked"));
    EXPECT_FALSE(json::flag(lines[2].as_object(), "locked"));
    EXPECT_EQ(oi::balance(g.state()), 985);
    EXPECT_EQ(json::whole(w.record(), "revision"), 1) << "one commit for the whole run";
}

TEST(OathChange, AutomaticChangeThatRunsOutReportsWhatItSpent) {
    OathWorld w;
    GameState &g = w.g();
    // At rank 0 a change costs 5, so 37 sigils pay for seven and leave 2. The eighth is not
    // started, and running out still answers ok because lines were rolled and sigils spent.
    w.sigils(37);
    // A top-tier xp line comes up about once in 550 lines.
    const Dict r = oi::auto_change(g, "combat", 5, "xp", 50);
    EXPECT_TRUE(json::flag(r, "ok"));
    EXPECT_EQ(said(r), "Not found in 7 changes (35 sigils).");
    EXPECT_EQ(json::whole(r, "line"), -1);
    EXPECT_EQ(oi::balance(g.state()), 2);
    EXPECT_FALSE(json::flag(w.page("combat")[0].as_object(), "locked"));

    w.sigils(100);
    // A fixed state makes the next rolls repeatable. Here the limit of 3 changes ends the run
    // while 85 sigils remain.
    g.rng().set_state(1);
    const Dict capped = oi::auto_change(g, "combat", 5, "xp", 3);
    EXPECT_EQ(json::whole(capped, "changes"), 3);
    EXPECT_EQ(oi::balance(g.state()), 85);
}

TEST(OathChange, LocksAndPagesAnswerTheirMessages) {
    OathWorld w;
    GameState &g = w.g();
    w.rank(1);
    w.lines("combat",
            List{oath_line("attack", 0, 3), Dict{{"stat", ""}, {"tier", 0}, {"value", 0}, {"locked", false}},
                 oath_line("attack", 0, 3)});
    const std::tuple<const char *, int64_t, const char *> locks[] = {
        {"combat", 2, "This line is still sealed by your rank."},
        {"combat", -1, "This line is still sealed by your rank."},
        {"other", 0, "This line is still sealed by your rank."},
        {"combat", 1, "Inscribe the line first."},
        {"combat", 0, "Locked."},
        {"combat", 0, "Unlocked."}};
    for (const auto &[page, line, message] : locks) {
        SCOPED_TRACE(message);
        EXPECT_EQ(said(oi::toggle_lock(g, page, line)), message);
    }
    EXPECT_EQ(said(oi::set_active(g, "three")), "Choose a page.");
    // The field follows the active page and cannot be given one of its own through this operation,
    // though the record check accepts a saved entry for it.
    EXPECT_EQ(said(oi::set_content_page(g, "field", "gold")), "Choose a content and a page.");
    EXPECT_EQ(said(oi::set_content_page(g, "drill_yard", "four")), "Choose a content and a page.");
    EXPECT_EQ(said(oi::set_content_page(g, "drill_yard", "xp")), "Drill Yard uses page 3.");
    EXPECT_EQ(json::text(json::rec(w.record(), "content"), "drill_yard"), "xp");

    // The active battle preset remembers the page, in the same commit.
    g.state()["battle_presets"] =
        Dict{{"active", 1}, {"presets", List{Dict{}, Dict{{"skill_slots", List{}}}}}};
    EXPECT_EQ(said(oi::set_active(g, "gold")), "Page 2.");
    EXPECT_EQ(json::text(w.record(), "active"), "gold");
    const Dict &presets = json::rec(g.state(), "battle_presets");
    EXPECT_EQ(json::text(json::list(presets, "presets")[1].as_object(), "oath_page"), "gold");
    EXPECT_EQ(json::whole(presets, "revision"), 1);
    g.state()["battle_presets"] = Dict{{"active", 0}, {"presets", List{Dict{}}}};
    EXPECT_EQ(said(oi::set_active(g, "xp")), "Page 3.");
    EXPECT_FALSE(
        json::list(json::rec(g.state(), "battle_presets"), "presets")[0].as_object().contains("oath_page"))
        << "an empty preset is left alone";
}

TEST(OathChange, AChangeNeitherHealsNorOverfillsAndAFailedSaveRestoresSigilsAndLines) {
    OathWorld w;
    GameState &g = w.g();
    w.sigils(50);
    // One line at 70 percent makes the combat page's maximum 1.7 times that of the empty gold
    // page, so switching pages moves the maximum both ways.
    w.lines("combat", List{oath_line("health", 5, 70, true)});
    g.state()["level"] = 51;
    g.recalculate();
    const double full = g.stats()->health;
    // Half of the old maximum is below the smaller one, which is about 0.59 of it, so the switch
    // must leave the hero's health alone.
    g.combat().hero_hp = full * 0.5;
    ASSERT_TRUE(json::flag(oi::set_active(g, "gold"), "ok"));
    EXPECT_LT(g.stats()->health, full);
    EXPECT_DOUBLE_EQ(g.combat().hero_hp, full * 0.5) << "still below the new maximum";
    // Filled to the smaller maximum first, so that any healing on the way back to the larger one
    // would show.
    g.combat().hero_hp = g.stats()->health;
    ASSERT_TRUE(json::flag(oi::set_active(g, "combat"), "ok"));
    EXPECT_DOUBLE_EQ(g.combat().hero_hp, full / 1.7) << "a larger maximum does not heal";

    const Dict before = w.record();
    // The record must come back whole after the failed save, but the generator keeps its new
    // position. Restoring it would let the same lines be rolled again.
    const uint64_t rng_before = g.rng().state();
    w.fail_saves();
    const Dict failed = oi::change(g, "gold");
    EXPECT_FALSE(json::flag(failed, "ok"));
    EXPECT_EQ(said(failed), "Could not save. Sigils and inscriptions were restored.");
    EXPECT_EQ(w.record(), before);
    EXPECT_NE(g.rng().state(), rng_before) << "a retry rolls other lines";
}

TEST(OathRecord, TheCheckHoldsEveryLimitAndAWalletOnlyRecordPasses) {
    // Starts from a valid empty record and replaces one key, so a row fails for the reason its
    // label gives.
    auto with = [](const char *key, Value v) {
        Dict r = oi::empty();
        r[key] = std::move(v);
        return Dict{{"oath_inscriptions", r}};
    };
    auto with_line = [](Dict line) {
        Dict r = oi::empty();
        // The changed line is the seventh and last of the xp page, so the check has to reach
        // closed lines as well as open ones.
        json::rec_mut(r, "pages")["xp"].as_array()[6] = std::move(line);
        return Dict{{"oath_inscriptions", r}};
    };
    Dict short_page = oi::empty();
    json::rec_mut(short_page, "pages")["gold"].as_array().pop_back();
    Dict no_page = oi::empty();
    json::rec_mut(no_page, "pages").erase("combat");
    const std::pair<const char *, Dict> bad[] = {
        {"not a record", Dict{{"oath_inscriptions", 3}}},
        {"version", with("version", 2)},
        {"revision at the cap", with("revision", oi::CAP)},
        {"balance above the cap", with("balance", oi::CAP + 1)},
        {"earned a fraction", with("earned", 1.5)},
        {"active page", with("active", "page4")},
        {"short page", Dict{{"oath_inscriptions", short_page}}},
        {"missing page", Dict{{"oath_inscriptions", no_page}}},
        {"content key", with("content", Dict{{"arena", "gold"}})},
        {"content page", with("content", Dict{{"drill_yard", "four"}})},
        {"unknown stat", with_line(oath_line("luck", 0, 3))},
        {"tier", with_line(oath_line("attack", 6, 30))},
        {"value outside its range", with_line(oath_line("attack", 0, 6))},
        {"tier on an empty line",
         with_line(Dict{{"stat", ""}, {"tier", 1}, {"value", 0}, {"locked", false}})},
        {"lock on an empty line", with_line(Dict{{"stat", ""}, {"tier", 0}, {"value", 0}, {"locked", true}})},
    };
    for (const auto &[what, state] : bad) {
        SCOPED_TRACE(what);
        SaveCheck check;
        EXPECT_FALSE(oi::valid(state, check));
        // A record that fails the check gives no totals at all, not the part that could still be
        // read.
        EXPECT_TRUE(oi::bonuses(state, nullptr).empty());
    }
    // What must still load: no record, one holding just a balance and a revision, a page kept for
    // the field, a written line without its value, and a whole number stored as 7.0.
    const Dict good[] = {Dict{},
                         Dict{{"oath_inscriptions", oi::empty()}},
                         Dict{{"oath_inscriptions", Dict{{"balance", 12}, {"revision", 3}}}},
                         with("content", Dict{{"field", "xp"}}),
                         with_line(Dict{{"stat", "crit"}, {"tier", 5}, {"locked", true}}),
                         with("balance", 7.0)};
    for (const Dict &state : good) {
        SaveCheck check;
        EXPECT_TRUE(oi::valid(state, check)) << check.reason;
    }
}
