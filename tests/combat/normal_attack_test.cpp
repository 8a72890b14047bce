// The hero's swing, the enemies' strikes and the removal of the dead, driven step by step on a fight
// laid out by hand.

#include "game/game_economy.h"
#include "support/fight_probe.h"
#include "support/fight_setup.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using namespace test_support;

namespace {

constexpr double ATTACK_STEP = 1.0 / 30.0;
// Nothing here moves the hero to this x before the first step, so it has to equal the position the
// Fight fixture gives him. Enemies are placed by their offset from it.
constexpr double ATTACK_HERO_X = 90.0;

// Steps the hero alone `n` times by `dt`.
void hero_steps(GameState &g, int n, double dt = ATTACK_STEP) {
    for (int i = 0; i < n; ++i)
        FightProbe(g)._hero_tick(dt);
}

// Seconds become a whole number of steps by rounding, not truncation: 0.3 s at a thirtieth is 9
// steps even if the division comes out a hair under 9.
void enemy_steps(GameState &g, double seconds, double dt = ATTACK_STEP) {
    for (int i = 0, n = int(std::lround(seconds / dt)); i < n; ++i)
        FightProbe(g)._enemy_tick(dt);
}

// Builds a content hook that replaces the whole profile document, so the fallback ratios are all
// it holds. The list is captured by value because the hook runs after this function has returned.
auto contact_ratios(List ratios) {
    return [ratios](fixture::Root &root) {
        root.doc("data/combat/normal_attack_profiles.json") = Dict{{"fallback_contact_ratios", ratios}};
    };
}

} // namespace

TEST(HeroSwing, ReachDecidesBetweenSwingingAndWalking) {
    struct Row {
        const char *name;
        const char *weapon;
        double distance; // contact distance, with a frontage of 12 in front of the enemy's x
        bool swings;
    };
    // The rows bracket the slack on the reach: a sword reaches 29, still swings at 29.005 and
    // walks at 29.02. The slack therefore lies between 0.005 and 0.02.
    const std::vector<Row> rows = {
        {"a staff just inside its reach", "staff", 64.995, true},
        {"a staff just beyond", "staff", 65.02, false},
        {"a sword at the limit", "sword", 29.005, true},
        {"a sword just beyond", "sword", 29.02, false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        Fight f;
        GameState &g = f.g();
        f.stats().weapon_type = row.weapon;
        // Reach is measured to the enemy's front, so the frontage is added back to x. In the first
        // row x is 90 + 64.995 + 12 = 166.995 and the front stands at 154.995, which is 64.995
        // from the hero.
        Enemy e = foe("e1", ATTACK_HERO_X + row.distance + 12.0);
        e.contact_frontage = 12.0;
        f.add(e);
        // With the cooldown already run out, a swing that does not start can be put down to the
        // distance alone.
        g.combat().attack_timer = 0.0;
        FightProbe(g)._hero_tick(ATTACK_STEP);
        EXPECT_EQ(g.combat().normal_action.has_value(), row.swings);
        EXPECT_EQ(g.combat().hero_action, row.swings ? HeroAction::Attack : HeroAction::Move);
        EXPECT_EQ(f.events("normal_attack_start").size(), row.swings ? 1u : 0u);
        if (row.swings)
            continue;
        // The walk stops where the weapon reaches, never further.
        const double reach = std::string(row.weapon) == "staff" ? 65.0 : 29.0;
        EXPECT_GT(g.combat().hero_position.x, ATTACK_HERO_X);
        // In both walking rows the gap is 0.02 over the reach. For the staff the limit is 167.02 -
        // 12 - 65 = 90.02, so a full walking step from 90 has to be cut short.
        EXPECT_LE(g.combat().hero_position.x, e.position.x - e.contact_frontage - reach + 1e-9);
    }
}

TEST(HeroSwing, ContactFallsAtItsRatioAndTheComboCyclesOverLandedSwings) {
    Fight f(contact_ratios(List{0.4, 0.5, 0.6}));
    GameState &g = f.g();
    // Attack speed 2 makes a swing last 0.5 s, ten steps of 0.05 s, so the contact ratios fall on
    // whole steps.
    f.stats().attack_speed = 2.0;
    f.add(foe("e1", ATTACK_HERO_X + 10.0));
    g.combat().attack_timer = 0.0;
    const double dt = 0.05;
    // Steps from each start to its contact, and the combo index of each start.
    std::vector<int> to_contact;
    std::vector<int64_t> combo;
    int started_at = 0;
    // Five starts at ten steps apart come by about step 41; the bound of 60 ends the loop if
    // swings stop coming. Stopping on the fifth start leaves four contacts measured and the fifth
    // swing still before its contact.
    for (int step = 1; step <= 60 && combo.size() < 5; ++step) {
        // The counts are taken before the tick, so growth afterwards shows what this one step
        // emitted.
        const size_t starts = f.events("normal_attack_start").size();
        const size_t contacts = f.events("normal_attack_contact").size();
        FightProbe(g)._hero_tick(dt);
        // The start is noted before the contact is looked at, so a contact is measured from the
        // latest start. That holds because with ratios up to 0.6 a contact comes well before the
        // next swing begins.
        if (f.events("normal_attack_start").size() > starts) {
            started_at = step;
            const Dict start = f.events("normal_attack_start").back();
            combo.push_back(json::whole(start, "combo_index"));
            EXPECT_DOUBLE_EQ(json::num(start, "duration"), 0.5);
        }
        if (f.events("normal_attack_contact").size() > contacts)
            to_contact.push_back(step - started_at);
    }
    ASSERT_GE(to_contact.size(), 4u);
    // Contact at duration x ratio: 0.2, 0.25 and 0.3 s, then the combo starts again.
    EXPECT_EQ(to_contact[0], 4);
    EXPECT_EQ(to_contact[1], 5);
    EXPECT_EQ(to_contact[2], 6);
    EXPECT_EQ(to_contact[3], 4);
    EXPECT_EQ(combo, (std::vector<int64_t>{1, 2, 3, 1, 2}));

    // A swing cancelled before its contact lands nothing: the next one repeats its place.
    while (!g.combat().normal_action)
        FightProbe(g)._hero_tick(dt);
    // Four swings have landed by now, so the swing in progress has place 4 mod 3 + 1 = 2. Both
    // values are saved before the cancel, which clears the action they describe.
    const int64_t index = g.combat().normal_action->combo_index;
    const int64_t landed = g.combat().normal_hits;
    g.fight().cancel_normal_action("travel");
    // Clearing the cooldown lets the next tick start a swing at once. The landed count has not
    // moved, so the new swing must take place 2 again and not 3.
    g.combat().attack_timer = 0.0;
    FightProbe(g)._hero_tick(dt);
    ASSERT_TRUE(g.combat().normal_action);
    EXPECT_EQ(g.combat().normal_action->combo_index, index);
    EXPECT_EQ(g.combat().normal_hits, landed);
}

TEST(HeroSwing, ContactAndEndInOneStepWhenTheRatioIsOne) {
    Fight f(contact_ratios(List{1.0, 1.0, 1.0}));
    GameState &g = f.g();
    f.add(foe("e1", ATTACK_HERO_X + 10.0));
    g.combat().attack_timer = 0.0;
    // This tick only starts the swing. Its time begins to run with the next tick, which is why 29
    // further steps leave it one step short of its full second.
    FightProbe(g)._hero_tick(ATTACK_STEP);
    ASSERT_TRUE(g.combat().normal_action);
    // The recording is emptied after the start event, so a start seen later belongs to the
    // following swing.
    f.cg.f->rec = Recorded{};
    hero_steps(g, 29);
    EXPECT_TRUE(f.events("normal_attack_contact").empty());
    FightProbe(g)._hero_tick(ATTACK_STEP);
    // The swing's hit, its contact and its end, in that order, in the one step; the interval ends on
    // that step too, so the next swing starts in it.
    const std::vector<std::string> kinds = f.kinds();
    ASSERT_GE(kinds.size(), 4u);
    // Positions are counted from the back, because the order of the closing events matters here
    // and not how many were recorded before them.
    EXPECT_EQ(kinds[kinds.size() - 4], "hit");
    EXPECT_EQ(kinds[kinds.size() - 3], "normal_attack_contact");
    EXPECT_EQ(kinds[kinds.size() - 2], "normal_attack_end");
    EXPECT_EQ(kinds.back(), "normal_attack_start");
    // The action found here is the new swing; the old one was closed by the end event just before
    // it.
    EXPECT_TRUE(g.combat().normal_action);
}

TEST(HeroSwing, CancelReasonsAndWhichOnesGiveTheSwingBack) {
    struct Row {
        const char *name;
        bool after_contact;
        std::function<void(Fight &)> disturb;
        const char *reason;
        bool cooldown_reset;
    };
    // Losing the target before contact clears the cooldown, so the hero can swing again at once.
    // After contact the blow has been dealt, and when the encounter ends there is nothing to give
    // back, so in those rows the cooldown stays as it was.
    const std::vector<Row> rows = {
        {"the target dies before contact", false, [](Fight &f) { f.find("e1")->hp = 0.0; }, "target_invalid",
         true},
        {"the target is removed before contact", false, [](Fight &f) { f.cg.enemies().clear(); },
         "target_invalid", true},
        {"a weapon change shortens the reach", false,
         [](Fight &f) {
             // A foe 40 ahead is inside the staff's 65 and outside the sword's 29, so changing the
             // weapon in mid-swing makes a living target unreachable.
             f.find("e1")->position.x = ATTACK_HERO_X + 40.0;
             f.stats().weapon_type = "sword";
         },
         "target_invalid", true},
        {"the target dies after contact", true, [](Fight &f) { f.find("e1")->hp = 0.0; }, "target_invalid",
         false},
        {"the wave moves on", false, [](Fight &f) { f.g().combat().wave += 1; }, "encounter_ended", false},
        {"the hero falls", false, [](Fight &f) { f.g().combat().hero_hp = 0.0; }, "encounter_ended", false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        Fight f;
        GameState &g = f.g();
        f.stats().weapon_type = "staff";
        f.add(foe("e1", ATTACK_HERO_X + 20.0));
        g.combat().attack_timer = 0.0;
        FightProbe(g)._hero_tick(ATTACK_STEP);
        ASSERT_TRUE(g.combat().normal_action);
        if (row.after_contact) {
            // The loop reads the action through its optional on every pass, so it relies on the
            // contact ratio being below one: the swing must still exist once its contact has
            // fired.
            while (!g.combat().normal_action->contact_fired)
                FightProbe(g)._hero_tick(ATTACK_STEP);
        }
        row.disturb(f);
        // Read after the disturbance and before the swing advances. From here on only the swing is
        // stepped, not the whole hero tick, so the cooldown does not run down and can be compared
        // exactly.
        const double cooldown = g.combat().attack_timer;
        f.cg.f->rec = Recorded{};
        // Also stops when the swing is gone without a cancel, so a swing that simply ends fails
        // the count below instead of looping on.
        while (f.events("normal_attack_cancel").empty() && g.combat().normal_action)
            FightProbe(g)._advance_normal_action(ATTACK_STEP);
        const std::vector<Dict> cancels = f.events("normal_attack_cancel");
        ASSERT_EQ(cancels.size(), 1u);
        EXPECT_EQ(json::text(cancels[0], "reason"), row.reason);
        EXPECT_EQ(json::flag(cancels[0], "contact_fired"), row.after_contact);
        EXPECT_FALSE(g.combat().normal_action);
        if (row.cooldown_reset)
            EXPECT_EQ(g.combat().attack_timer, 0.0);
        else
            EXPECT_EQ(g.combat().attack_timer, cooldown);
    }
}

TEST(HeroSwing, AStaffAddsAnElementStrikeDarkForItsOwnLine) {
    struct Row {
        const char *name;
        const char *class_id;
        const char *element;
    };
    const std::vector<Row> rows = {{"any other class strikes fire", "class_muhurcu", "fire"},
                                   {"the emanet line strikes dark", "class_emanet", "dark"}};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        Fight f([](fixture::Root &root) {
            // The class is added as its own root, so the hero who takes it belongs to the emanet
            // line without any parent class.
            root.doc("data/classes.json")["classes"].as_array().emplace_back(Dict{
                {"id", "class_emanet"}, {"prototype", true}, {"tier", 0}, {"root_class_id", "class_emanet"}});
        });
        GameState &g = f.g();
        g.state()["class_id"] = row.class_id;
        f.stats().weapon_type = "staff";
        f.add(foe("e1", ATTACK_HERO_X + 40.0));
        g.combat().attack_timer = 0.0;
        while (f.events("normal_attack_contact").empty())
            FightProbe(g)._hero_tick(ATTACK_STEP);
        const std::vector<Dict> hits = f.events("hit");
        // One contact gives two hits, the physical one first and then the element's. The second is
        // worth 0.45 x 50 = 22.5 beside the weapon's 100.
        ASSERT_EQ(hits.size(), 2u);
        EXPECT_EQ(json::text(hits[0], "element"), "physical");
        EXPECT_DOUBLE_EQ(json::num(hits[0], "amount"), 100.0);
        EXPECT_EQ(json::text(hits[1], "element"), row.element);
        EXPECT_DOUBLE_EQ(json::num(hits[1], "amount"), 0.45 * 50.0);
        // Both hits carry the same action uid, which ties the element strike to its swing. It is
        // not a swing of its own, so the landed count rises by one and the combo moves one place.
        EXPECT_EQ(json::text(hits[1], "normal_action_uid"), json::text(hits[0], "normal_action_uid"));
        EXPECT_EQ(json::text(hits[1], "normal_weapon_type"), "staff");
        EXPECT_EQ(g.combat().normal_hits, 1);
    }
}

TEST(HeroSwing, AnAxeSplashesTheFirstOtherLivingEnemyInReach) {
    struct Row {
        const char *name;
        bool spill;
        double share;
    };
    for (const Row &row : {Row{"a plain axe", false, 0.4}, Row{"an axe that spills", true, 0.65}}) {
        SCOPED_TRACE(row.name);
        Fight f([](fixture::Root &root) {
            // The item is defined in both rows but equipped in one, so the rows differ only by the
            // special effect worn.
            root.doc("data/items.json")["items"].as_array().emplace_back(
                Dict{{"id", "item_spill"},
                     {"prototype", true},
                     {"rarity", "common"},
                     {"slot", "weapon"},
                     {"weapon_type", "axe"},
                     {"special_effect", Dict{{"effect_id", "axe_spill"}}},
                     {"sources", List{"forge"}},
                     {"level_min", 1},
                     {"level_max", 10}});
        });
        GameState &g = f.g();
        if (row.spill) {
            const Dict axe = g.economy().create_item("item_spill", 1, "forge", false);
            g.state()["equipped"].as_object()["weapon"] = json::text(axe, "uid");
        }
        // The weapon type is set on the stats directly, so the plain row swings an axe with no axe
        // item behind it.
        f.stats().weapon_type = "axe";
        f.add(foe("target", ATTACK_HERO_X + 10.0));
        Enemy fallen = foe("fallen", ATTACK_HERO_X + 12.0, 0.0);
        f.add(fallen);
        f.add(foe("beyond", ATTACK_HERO_X + 40.0));
        // Added before the nearer one on purpose: 25 ahead comes first in the list, 20 ahead
        // second. The splash is expected on this one, so list order decides and not distance. The
        // fallen enemy and the one at 40 stand earlier in the list and must be passed over.
        f.add(foe("first", ATTACK_HERO_X + 25.0));
        f.add(foe("second", ATTACK_HERO_X + 20.0));
        g.combat().attack_timer = 0.0;
        while (f.events("normal_attack_contact").empty())
            FightProbe(g)._hero_tick(ATTACK_STEP);
        const std::vector<Dict> hits = f.events("hit");
        // Exactly two hits: the splash goes to one other enemy, although a second living one is
        // also in reach.
        ASSERT_EQ(hits.size(), 2u);
        EXPECT_EQ(json::text(hits[0], "target_uid"), "target");
        EXPECT_EQ(json::text(hits[1], "target_uid"), "first");
        // The share is taken from the 100 of the main hit, giving 40 for the plain axe and 65 with
        // the spill.
        EXPECT_NEAR(json::num(hits[1], "amount"), 100.0 * row.share, 1e-9);
        EXPECT_FALSE(json::flag(hits[1], "is_critical"));
    }
}

TEST(EnemyStep, WhatAnEnemyDoesInReachAndOutOfIt) {
    struct Row {
        const char *name;
        std::function<void(Fight &, Enemy &)> setup;
        double seconds;
        std::function<void(Fight &)> check;
    };
    // Each row changes one foe, runs the enemy step for the given seconds and then checks, often
    // stepping further inside the check. The foe starts with an attack of 10 and a timer of 1 s;
    // the hero starts with 1000 health.
    const std::vector<Row> rows = {
        {"a melee enemy winds up for 0.35 s, then strikes", [](Fight &, Enemy &e) { e.attack_timer = 0.01; },
         ATTACK_STEP,
         [](Fight &f) {
             const Enemy &e = *f.find("e1");
             ASSERT_TRUE(e.windup);
             EXPECT_DOUBLE_EQ(*e.windup, 0.35);
             EXPECT_EQ(e.action, EnemyAction::Attack);
             // The cooldown restarts when the windup begins, not when the blow lands.
             EXPECT_DOUBLE_EQ(e.attack_timer, 2.0);
             const std::vector<Dict> starts = f.events("enemy_attack_start");
             ASSERT_EQ(starts.size(), 1u);
             EXPECT_EQ(json::text(starts[0], "source_uid"), "e1");
             EXPECT_DOUBLE_EQ(json::num(starts[0], "windup"), 0.35);
             EXPECT_EQ(f.g().combat().hero_hp, 1000.0);
             // Nine steps use 0.3 of the 0.35 s, so nothing has landed yet. Three more bring it to
             // 0.4 s and the blow takes 10.
             enemy_steps(f.g(), 0.3);
             EXPECT_EQ(f.g().combat().hero_hp, 1000.0);
             enemy_steps(f.g(), 0.1);
             EXPECT_FALSE(f.find("e1")->windup);
             EXPECT_DOUBLE_EQ(f.g().combat().hero_hp, 990.0);
             EXPECT_EQ(f.find("e1")->basic_hit_count, 1);
         }},
        {"a ranged enemy reaches 110 from centre to centre and channels 1.2 s",
         [](Fight &, Enemy &e) {
             e.combat_role = EnemyKind::Ranged;
             // The frontage of 30 would bring the enemy to 80.05 if it counted; placed at 110.05
             // it still attacks, which shows a small slack on the 110.
             e.position.x = ATTACK_HERO_X + 110.05;
             e.contact_frontage = 30.0;
             e.attack_timer = 0.05;
             e.channel_debuff = EnemyDebuff{"poison", 0.12, 4.0, 0};
         },
         1.2,
         [](Fight &f) {
             // The 0.05 s timer needs two steps to run out, so after 36 steps the 1.2 s channel is
             // not finished. The three steps that follow complete it.
             EXPECT_EQ(f.g().combat().hero_hp, 1000.0);
             EXPECT_EQ(f.find("e1")->action, EnemyAction::Cast);
             EXPECT_TRUE(f.events("enemy_attack_start").empty());
             enemy_steps(f.g(), 0.1);
             EXPECT_DOUBLE_EQ(f.g().combat().hero_hp, 990.0);
             ASSERT_EQ(f.g().combat().debuffs.size(), 1u);
             EXPECT_EQ(f.g().combat().debuffs[0].id, "poison");
             // The debuff's 0.12 is a share of the enemy's attack: 0.12 x 10 = 1.2 a second.
             EXPECT_NEAR(f.g().combat().debuffs[0].dps, 1.2, 1e-12);
             EXPECT_DOUBLE_EQ(f.g().combat().debuffs[0].time, 4.0);
         }},
        {"beyond the reach slack nothing moves",
         [](Fight &, Enemy &e) {
             e.combat_role = EnemyKind::Ranged;
             // With the row above, this brackets the slack: 110.05 is in reach and 110.2 is not.
             // Out of reach the attack timer stands still too, though a second would have run out
             // its 0.05 s many times over.
             e.position.x = ATTACK_HERO_X + 110.2;
             e.attack_timer = 0.05;
         },
         1.0,
         [](Fight &f) {
             EXPECT_DOUBLE_EQ(f.find("e1")->attack_timer, 0.05);
             EXPECT_EQ(f.find("e1")->channel, 0.0);
         }},
        {"a windup waits while the hero is out of reach",
         [](Fight &f, Enemy &e) {
             e.windup = 0.2;
             // Moving the hero back puts 50 between him and a melee enemy. The started windup is
             // kept and not cancelled, so it resumes from 0.2 s when he returns.
             f.g().combat().hero_position.x = ATTACK_HERO_X - 40.0;
         },
         1.0,
         [](Fight &f) {
             EXPECT_DOUBLE_EQ(*f.find("e1")->windup, 0.2);
             f.g().combat().hero_position.x = ATTACK_HERO_X;
             enemy_steps(f.g(), 0.1);
             EXPECT_EQ(f.g().combat().hero_hp, 1000.0);
             // One step more than the remaining 0.1 s needs, so rounding in the sum of steps
             // cannot leave the windup just short of its end.
             enemy_steps(f.g(), 0.1 + ATTACK_STEP);
             EXPECT_DOUBLE_EQ(f.g().combat().hero_hp, 990.0);
         }},
        {"a staggered enemy stands still", [](Fight &, Enemy &e) { e.stagger = 0.5; }, 0.4,
         [](Fight &f) {
             // After 0.4 s of a 0.5 s stagger the timer has not moved at all. The next 0.2 s pass
             // the end of the stagger, and the clock runs again.
             EXPECT_DOUBLE_EQ(f.find("e1")->attack_timer, 1.0);
             enemy_steps(f.g(), 0.2);
             EXPECT_LT(f.find("e1")->attack_timer, 1.0);
         }},
        {"a slowed enemy's clock runs slower",
         [](Fight &, Enemy &e) {
             // A slow of 0.5 halves the time the enemy sees: 0.6 s take 0.3 off its timer. The
             // slow's own 10 s outlast the row, so the rate stays constant.
             e.slow = 0.5;
             e.slow_time = 10.0;
         },
         0.6, [](Fight &f) { EXPECT_NEAR(f.find("e1")->attack_timer, 1.0 - 0.3, 1e-9); }},
        {"an enraged enemy hits harder but poisons with its own attack",
         [](Fight &, Enemy &e) {
             e.windup = 0.01;
             e.enrage_time = 3.0;
             e.enrage_bonus = 0.5;
             e.basic_hit_debuff = EnemyDebuff{"poison", 0.1, 4.0, 1};
         },
         ATTACK_STEP,
         [](Fight &f) {
             // The blow is 10 x 1.5 = 15, while the poison stays at 0.1 x 10 = 1 a second. Had the
             // rage reached the poison it would read 1.5.
             EXPECT_DOUBLE_EQ(f.g().combat().hero_hp, 985.0);
             ASSERT_EQ(f.g().combat().debuffs.size(), 1u);
             EXPECT_NEAR(f.g().combat().debuffs[0].dps, 1.0, 1e-12);
         }},
        {"a boss waits while its telegraph runs",
         [](Fight &f, Enemy &e) {
             e.boss = true;
             // The timer would run out within two steps, so finding it untouched after half a
             // second shows that the telegraph stops the clock and not just the blow.
             e.attack_timer = 0.05;
             f.g().combat().boss_telegraph.active = true;
         },
         0.5, [](Fight &f) { EXPECT_DOUBLE_EQ(f.find("e1")->attack_timer, 0.05); }},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        Fight f;
        Enemy &e = f.add(foe("e1", ATTACK_HERO_X + 10.0));
        row.setup(f, e);
        enemy_steps(f.g(), row.seconds);
        row.check(f);
    }
}

TEST(RemoveDead, ASlainBossIsHeldUntilItHasBeenShown) {
    Fight f;
    GameState &g = f.g();
    g.combat().mode = FightMode::Boss;
    g.combat().enter(EncounterPhase::Terminal);
    // Half a second into the terminal phase is short of the 1.2 s showing, so the removal has to
    // keep the boss.
    g.combat().terminal_elapsed = 0.5;
    Enemy boss = foe("boss", ATTACK_HERO_X + 20.0);
    boss.boss = true;
    f.add(boss).hp = 0.0;
    FightProbe(g)._remove_dead();
    ASSERT_TRUE(f.find("boss"));
    // A held boss is put back to 1 health, so he counts as living and can be struck again. No
    // death is announced and no kill counted yet; both must wait for the real end, or they would
    // come twice.
    EXPECT_EQ(f.find("boss")->hp, 1.0);
    EXPECT_TRUE(f.find("boss")->is_held_for_show());
    EXPECT_TRUE(f.events("death").empty());
    EXPECT_EQ(g.combat().terminal_kills, 0);

    // The first blow after the 1.2 s ends it.
    g.combat().terminal_elapsed = 1.25;
    g.combat().attack_timer = 0.0;
    // The whole game tick is needed here, since the hero's blow and the removal of the dead both
    // have to run. The bound of 300 steps, 10 s, ends the loop if the boss does not fall.
    for (int i = 0; i < 300 && f.find("boss"); ++i)
        g.tick(ATTACK_STEP);
    EXPECT_EQ(f.events("death").size(), 1u);
    EXPECT_EQ(g.combat().terminal_kills, 1);
}

TEST(RemoveDead, WhoIsHeldForShow) {
    struct Row {
        const char *name;
        FightMode mode;
        bool boss;
        double x;
        bool crowd;
        bool held;
    };
    // Holding takes a fight outside the field and an enemy ahead of the hero. A boss is then held
    // with or without adds, a leader who is not a boss only when alone.
    const std::vector<Row> rows = {
        {"a boss in a boss fight", FightMode::Boss, true, ATTACK_HERO_X + 20.0, false, true},
        {"a boss among adds in a trial", FightMode::Trial, true, ATTACK_HERO_X + 20.0, true, true},
        {"a lone leader in a dungeon", FightMode::Dungeon, false, ATTACK_HERO_X + 20.0, false, true},
        {"a leader among adds", FightMode::Boss, false, ATTACK_HERO_X + 20.0, true, false},
        {"a boss behind the hero", FightMode::Boss, true, ATTACK_HERO_X - 30.0, false, false},
        {"a boss in the field", FightMode::Field, true, ATTACK_HERO_X + 20.0, false, false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        Fight f;
        GameState &g = f.g();
        g.combat().mode = row.mode;
        g.combat().enter(EncounterPhase::Terminal);
        Enemy e = foe("guard", row.x);
        e.hp = 0.0;
        e.boss = row.boss;
        // Set in every row, so the outcome turns on the mode, the boss flag, the position and the
        // company.
        e.terminal = true;
        f.add(e);
        if (row.crowd)
            f.add(foe("add", ATTACK_HERO_X + 40.0));
        FightProbe(g)._remove_dead();
        EXPECT_EQ(f.find("guard") != nullptr, row.held);
    }
}

TEST(RemoveDead, ABrokenFieldChestCompletesTheCycleWithoutADeath) {
    Fight f;
    GameState &g = f.g();
    Enemy chest = foe("chest", ATTACK_HERO_X + 20.0, 0.0);
    chest.field_chest = true;
    // The chest of the running cycle, broken once every enemy of the cycle was counted.
    const Dict &cycle = json::rec(g.state(), "field_cycle");
    // The stage, run and cycle are copied from the running cycle so the chest is recognised as
    // belonging to it.
    chest.field_stage = g.combat().stage;
    chest.field_run = json::whole(cycle, "run");
    chest.field_cycle = json::whole(cycle, "cycle");
    // The kill target is read from the snapshot instead of written as a number, so the test holds
    // when the cycle's length is changed.
    g.state()["field_cycle"].as_object()["kills"] = json::whole(g.field_cycle_snapshot(), "target");
    f.add(chest);
    // A dead ordinary enemy beside the chest serves as the control: its death event shows that
    // deaths are announced in this pass, so the chest's missing one means something.
    f.add(foe("ghoul", ATTACK_HERO_X + 30.0, 0.0));
    FightProbe(g)._remove_dead();
    EXPECT_TRUE(f.cg.enemies().empty());
    EXPECT_GT(g.combat().field_clear_beat, 0.0);
    const std::vector<Dict> deaths = f.events("death");
    ASSERT_EQ(deaths.size(), 1u);
    EXPECT_EQ(json::text(deaths[0], "uid"), "ghoul");
}

TEST(DebugOneHit, EnemiesFallAtTheFirstHitAndTheHeroTakesNothing) {
    Fight f;
    GameState &g = f.g();
    g.set_debug_one_hit(true);
    // Health of a billion, a resistance and a guard of 0.7 would leave an ordinary hit of 100 with
    // next to no effect, so a fall at the first contact can come only from the debug switch.
    Enemy &e = f.add(foe("e1", ATTACK_HERO_X + 10.0, 1e9));
    e.windup = 0.01;
    e.resistances = Dict{{"physical", 0.7}};
    e.guard_time = 5.0;
    e.guard_reduction = 0.7;
    g.combat().attack_timer = 0.0;
    // The enemy steps first, while it is alive, and its windup of 0.01 s ends in this step. The
    // hero's full health afterwards therefore comes from a blow that did fall due.
    FightProbe(g)._enemy_tick(ATTACK_STEP);
    EXPECT_EQ(g.combat().hero_hp, 1000.0);
    while (f.events("normal_attack_contact").empty())
        FightProbe(g)._hero_tick(ATTACK_STEP);
    // The hero's tick does not remove the dead, so the enemy can still be looked up and its state
    // read.
    EXPECT_FALSE(f.find("e1")->alive());
    EXPECT_EQ(f.events("hit").size(), 1u);
}

TEST(Reentry, AStageStartedInsideAHitGetsNothingMoreFromIt) {
    // Inside the hero's hurt: the channel's debuff must not land in the new fight.
    {
        Fight f;
        GameState &g = f.g();
        Enemy &e = f.add(foe("e1", ATTACK_HERO_X + 60.0));
        e.combat_role = EnemyKind::Ranged;
        // The channel ends within the single step below, so the hero is hurt, the listener starts
        // a new stage, and control then returns into the enemy step of the old fight.
        e.channel = 0.01;
        e.channel_debuff = EnemyDebuff{"poison", 0.12, 4.0, 0};
        const int64_t before = g.combat_generation();
        ScopedConnection c = g.combat_event().connect([&](const CombatEvent &e) {
            if (const auto *hit = std::get_if<HitEvent>(&e); hit && hit->is_hero())
                g.begin_stage(6);
        });
        FightProbe(g)._enemy_tick(ATTACK_STEP);
        // A higher generation proves that the listener did replace the fight. Without it, an empty
        // debuff list could also mean that no hit had landed.
        EXPECT_GT(g.combat_generation(), before);
        EXPECT_TRUE(g.combat().debuffs.empty());
    }
    // Inside the swing's hit on an enemy: no count, no contact, no end in the new fight.
    {
        Fight f;
        GameState &g = f.g();
        f.add(foe("e1", ATTACK_HERO_X + 10.0));
        g.combat().attack_timer = 0.0;
        // The flag keeps the listener from starting a stage twice and ends the loop below, so the
        // new fight is not stepped and what it holds can come only from the old swing.
        bool restarted = false;
        ScopedConnection c = g.combat_event().connect([&](const CombatEvent &e) {
            const auto *hit = std::get_if<HitEvent>(&e);
            if (hit && !hit->is_hero() && !restarted) {
                restarted = true;
                g.begin_stage(6);
            }
        });
        for (int i = 0; i < 60 && !restarted; ++i)
            FightProbe(g)._hero_tick(ATTACK_STEP);
        ASSERT_TRUE(restarted);
        EXPECT_EQ(g.combat().normal_hits, 0);
        EXPECT_FALSE(g.combat().normal_action);
        EXPECT_TRUE(f.events("normal_attack_contact").empty());
        EXPECT_TRUE(f.events("normal_attack_end").empty());
    }
}

TEST(Reentry, ABossContextEndsWithTheBossTheHeroOrTheFight) {
    struct Row {
        const char *name;
        std::function<void(GameState &)> change;
        bool valid;
    };
    // A context is the boss's uid with the fight's generation. It holds while that boss is in the
    // list and alive, the hero stands and the same fight runs; breaking one of these is enough to
    // end it.
    const std::vector<Row> rows = {
        {"nothing changed", [](GameState &) {}, true},
        {"the boss fell", [](GameState &g) { g.fight().enemy_by_uid("boss")->hp = 0.0; }, false},
        {"the boss left the list", [](GameState &g) { g.combat().enemies.clear(); }, false},
        {"the hero fell", [](GameState &g) { g.combat().hero_hp = 0.0; }, false},
        {"the fight was replaced", [](GameState &g) { g.begin_stage(6); }, false},
        {"the fight stopped", [](GameState &g) { g.stop_combat(); }, false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        Fight f;
        GameState &g = f.g();
        Enemy boss = foe("boss", ATTACK_HERO_X + 20.0);
        boss.boss = true;
        f.add(boss);
        // Taken before the change, as a delayed boss effect would remember it; read afterwards it
        // would match the new fight and hide the replacement.
        const int64_t context = g.combat_generation();
        row.change(g);
        EXPECT_EQ(FightProbe(g)._boss_effect_context_valid("boss", context), row.valid);
    }
}
