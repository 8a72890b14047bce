// The spirits in the fight, over the spirit party fixture (two support spirits in slots 0 and 1, a
// rarity-5 role spirit in slot 2): focus restored at a swing's contact, cooldowns in live combat only,
// the active roles and their caches, the spirits' piece of the build hash, bond kills, and the hooks' neutral
// answers wherever the spirits cannot act.

#include "combat/combat_state.h"
#include "game/reference_math.h"
#include "game/saved_state.h"
#include "progression/bound_lanterns.h"
#include "support/combat_content.h"
#include "support/spirit_party.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <set>
#include <string>
#include <vector>

using namespace test_support;

namespace {

constexpr const char *DAWN = "spirit_dawn_wick";
constexpr const char *TIDE = "spirit_tide_wick";
constexpr const char *CROWN = "spirit_crown_ghost";
constexpr const char *SWING = "normal_7";

struct PartyFight {
    explicit PartyFight(bool party = true, void (*edit)(fixture::Root &) = nullptr)
        : cg([edit](fixture::Root &root) {
              spirit_party_content(root);
              if (edit)
                  edit(root);
          }) {
        cg.g().begin_stage(1);
        if (party)
            bind_spirit_party(cg.g());
        EXPECT_TRUE(lanterns().valid(cg.g().state()));
        swing(SWING);
        c().focus = 50.0;
        cg.f->rec = Recorded{};
    }
    GameState &g() { return cg.g(); }
    CombatState &c() { return cg.g().combat(); }
    BoundLanterns &lanterns() { return cg.g().bound_lanterns(); }
    // The hero's swing `uid`, its contact fired.
    void swing(const std::string &uid) {
        NormalAction action;
        action.uid = uid;
        action.contact_fired = true;
        c().normal_action = action;
    }
    const Dict &stored() { return json::rec(g().state(), "bound_lanterns"); }
    double cooldown(const char *id) { return json::num(json::rec(stored(), "cooldowns"), id, -1.0); }
    void set_cooldown(const char *id, double seconds) {
        json::rec_mut(g().state(), "bound_lanterns")["cooldowns"].as_object()[id] = seconds;
    }
    // The record of slot 2's spirit, changed in place.
    void edit_crown(const std::function<void(Dict &)> &edit) {
        edit(json::rec_mut(g().state(), "bound_lanterns")["instances"].as_object()[CROWN].as_object());
    }
    std::vector<Dict> procs() { return cg.events("lantern_proc"); }
    CombatGame cg;
};

} // namespace

TEST(SpiritContact, TwoSupportSpiritsRestoreFocusOnceASwing) {
    PartyFight p;
    const BoundLanterns::ContactAnswer first = p.lanterns().on_contact(p.g(), SWING);
    EXPECT_TRUE(first.triggered);
    EXPECT_DOUBLE_EQ(first.amount, 10.0);
    EXPECT_DOUBLE_EQ(p.c().focus, 60.0);
    const std::vector<Dict> procs = p.procs();
    ASSERT_EQ(procs.size(), 2u);
    const Dict expected[] = {
        {{"id", DAWN},
         {"uid", DAWN},
         {"element", "light"},
         {"role", "support"},
         {"amount", 6.0},
         {"normal_action_uid", SWING}},
        {{"id", TIDE},
         {"uid", TIDE},
         {"element", "water"},
         {"role", "support"},
         {"amount", 4.0},
         {"normal_action_uid", SWING}},
    };
    EXPECT_EQ(procs[0], expected[0]);
    EXPECT_EQ(procs[1], expected[1]);
    EXPECT_DOUBLE_EQ(p.cooldown(DAWN), 4.0);
    EXPECT_DOUBLE_EQ(p.cooldown(TIDE), 3.0);
    ASSERT_TRUE(p.c().lanterns);
    EXPECT_EQ(p.c().lanterns->procs, 2);
    EXPECT_DOUBLE_EQ(p.c().lanterns->mana_added, 10.0);
    // Hooks never raise the revision, and the record they leave is still sound.
    EXPECT_EQ(json::whole(p.stored(), "revision"), 0);
    EXPECT_TRUE(p.lanterns().valid(p.g().state()));

    // The same swing again, even with the cooldowns over, wakes neither.
    p.set_cooldown(DAWN, 0.0);
    p.set_cooldown(TIDE, 0.0);
    EXPECT_FALSE(p.lanterns().on_contact(p.g(), SWING).triggered);
    EXPECT_EQ(p.procs().size(), 2u);
    EXPECT_DOUBLE_EQ(p.c().focus, 60.0);
    // The ledger is part of the fight's record.
    EXPECT_EQ(combat_state_from(to_json(p.c())), p.c());
}

TEST(SpiritContact, ASpiritOnCooldownRecordsTheSwingAndRestoresNothing) {
    PartyFight p;
    p.set_cooldown(DAWN, 2.0);
    const BoundLanterns::ContactAnswer answer = p.lanterns().on_contact(p.g(), SWING);
    EXPECT_DOUBLE_EQ(answer.amount, 4.0);
    ASSERT_EQ(p.procs().size(), 1u);
    EXPECT_EQ(json::text(p.procs()[0], "id"), TIDE);
    EXPECT_DOUBLE_EQ(p.cooldown(DAWN), 2.0);
    EXPECT_EQ(p.c().lanterns->contacts.at(DAWN), SWING);
    EXPECT_EQ(p.c().lanterns->procs, 1);
}

TEST(SpiritContact, AtFullFocusTheSpiritsFireAndStartTheirCooldownsWithoutAGain) {
    PartyFight p;
    p.c().focus = p.g().mana_max();
    const BoundLanterns::ContactAnswer answer = p.lanterns().on_contact(p.g(), SWING);
    EXPECT_TRUE(answer.triggered);
    EXPECT_DOUBLE_EQ(answer.amount, 0.0);
    EXPECT_TRUE(p.procs().empty());
    EXPECT_DOUBLE_EQ(p.c().focus, p.g().mana_max());
    EXPECT_DOUBLE_EQ(p.cooldown(DAWN), 4.0);
    EXPECT_DOUBLE_EQ(p.cooldown(TIDE), 3.0);
    EXPECT_EQ(p.c().lanterns->procs, 2);
}

TEST(SpiritContact, ARecordWithoutItsGrowthPartIsReadAsTheGameReadsItAndStoredSound) {
    PartyFight p(false);
    // A record from before spirit growth: the contact works on the read form and stores it whole.
    bind_spirit_party(p.g());
    Dict older = p.stored();
    older.erase("development");
    p.g().state()["bound_lanterns"] = older;
    ASSERT_TRUE(p.lanterns().valid(p.g().state()));
    EXPECT_DOUBLE_EQ(p.lanterns().on_contact(p.g(), SWING).amount, 10.0);
    EXPECT_EQ(p.procs().size(), 2u);
    EXPECT_TRUE(p.stored().contains("development"));
    EXPECT_DOUBLE_EQ(p.cooldown(DAWN), 4.0);
    EXPECT_EQ(json::whole(p.stored(), "revision"), 0);
    EXPECT_TRUE(p.lanterns().valid(p.g().state()));
}

TEST(SpiritContact, NoSwingOrNoLiveFightWakesNoSpirit) {
    struct Row {
        const char *what;
        std::string uid;
        std::function<void(PartyFight &)> make;
    };
    const std::vector<Row> rows = {
        {"no uid", "", [](PartyFight &) {}},
        {"another swing's uid", "normal_8", [](PartyFight &) {}},
        {"before the contact", SWING, [](PartyFight &p) { p.c().normal_action->contact_fired = false; }},
        {"no swing at all", SWING, [](PartyFight &p) { p.c().normal_action.reset(); }},
        {"paused", SWING, [](PartyFight &p) { p.c().paused = true; }},
        {"the arena", SWING, [](PartyFight &p) { p.c().mode = FightMode::Arena; }},
        {"the hero fallen", SWING, [](PartyFight &p) { p.c().hero_hp = 0.0; }},
        {"a broken record", SWING,
         [](PartyFight &p) { json::rec_mut(p.g().state(), "bound_lanterns")["slots"] = List{DAWN}; }},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        PartyFight p;
        row.make(p);
        EXPECT_FALSE(p.lanterns().on_contact(p.g(), row.uid).triggered);
        EXPECT_TRUE(p.procs().empty());
        EXPECT_DOUBLE_EQ(p.c().focus, 50.0);
        EXPECT_DOUBLE_EQ(p.cooldown(DAWN), 0.0);
    }
}

TEST(SpiritCooldowns, RunDownOnlyInALiveFightWithASoundStep) {
    constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
    struct Row {
        const char *what;
        double delta;
        std::function<void(PartyFight &)> make;
        double dawn_after;
    };
    const std::vector<Row> rows = {
        {"a live step", 0.25, [](PartyFight &) {}, 1.75},
        {"a step longer than the cooldown", 0.25, [](PartyFight &p) { p.set_cooldown(DAWN, 0.1); }, 0.0},
        {"paused", 0.25, [](PartyFight &p) { p.c().paused = true; }, 2.0},
        {"the arena", 0.25, [](PartyFight &p) { p.c().mode = FightMode::Arena; }, 2.0},
        {"the hero fallen", 0.25, [](PartyFight &p) { p.c().hero_hp = 0.0; }, 2.0},
        {"the hero's death beat", 0.25, [](PartyFight &p) { p.c().hero_death_beat = 1.0; }, 2.0},
        {"no fight", 0.25, [](PartyFight &p) { p.c().stop(); }, 2.0},
        {"a step too long", 0.3, [](PartyFight &) {}, 2.0},
        {"a negative step", -0.1, [](PartyFight &) {}, 2.0},
        {"not a number", NaN, [](PartyFight &) {}, 2.0},
        {"infinite", std::numeric_limits<double>::infinity(), [](PartyFight &) {}, 2.0},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        PartyFight p;
        p.set_cooldown(DAWN, 2.0);
        row.make(p);
        p.lanterns().tick(p.g(), row.delta);
        EXPECT_DOUBLE_EQ(p.cooldown(DAWN), row.dawn_after);
        EXPECT_DOUBLE_EQ(p.cooldown(TIDE), 0.0);
        EXPECT_EQ(json::whole(p.stored(), "revision"), 0);
    }
}

TEST(SpiritCooldowns, TheFoundingSpiritsMirrorFollowsItsCooldown) {
    PartyFight p(false);
    // An older player's founding lantern, read as the game reads it: retired, so it never fires, but
    // its cooldown still runs down and its mirror keeps pace.
    p.g().state()["bound_lanterns"] = Dict{{"version", 1},
                                           {"owned", List{"lantern_lumen_01"}},
                                           {"equipped", "lantern_lumen_01"},
                                           {"revision", 3},
                                           {"cooldown_remaining", 1.0}};
    ASSERT_TRUE(p.lanterns().valid(p.g().state()));
    p.lanterns().tick(p.g(), 0.25);
    EXPECT_DOUBLE_EQ(json::num(p.stored(), "cooldown_remaining"), 0.75);
    EXPECT_FALSE(p.lanterns().on_contact(p.g(), SWING).triggered);
    EXPECT_EQ(json::whole(p.stored(), "revision"), 3);
}

TEST(SpiritRoles, OnlyAnOpenSkillOfABattleRoleGivesARow) {
    PartyFight p;
    const auto &rows = p.lanterns().active_roles(p.g().state());
    // The support spirits in slots 0 and 1 are outside the battle roles.
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].id, CROWN);
    EXPECT_EQ(rows[0].uid, CROWN);
    EXPECT_EQ(rows[0].role, "high_hp_target_bonus");
    EXPECT_EQ(rows[0].element, "dark");
    EXPECT_EQ(rows[0].slot, 2);
    EXPECT_GT(rows[0].value, 0.0);

    PartyFight below(false);
    bind_spirit_party(below.g(),
                      [](Dict &stored) { stored["instances"].as_object()[CROWN].as_object()["rarity"] = 4; });
    EXPECT_TRUE(below.lanterns().active_roles(below.g().state()).empty());
}

TEST(SpiritRoles, AWriteInPlaceOrARollbackIsSeenByBothCaches) {
    PartyFight p;
    const SavedState &state = p.g().state();
    const double first = p.lanterns().active_roles(state)[0].value;

    // The same stored object, the same revision: the rank changed in place still counts.
    p.edit_crown([](Dict &r) { r["unique_rank"] = 3; });
    ASSERT_EQ(p.lanterns().active_roles(state).size(), 1u);
    EXPECT_GT(p.lanterns().active_roles(state)[0].value, first);

    const Dict before = p.g()._path_transaction_snapshot();
    p.edit_crown([](Dict &r) { r["rarity"] = 4; });
    EXPECT_TRUE(p.lanterns().active_roles(state).empty());
    json::rec_mut(p.g().state(), "bound_lanterns")["slots"] = List{DAWN};
    EXPECT_FALSE(p.lanterns().hot_valid(state));
    EXPECT_TRUE(p.lanterns().active_roles(state).empty());
    // A rollback puts the earlier record back: validated anew, its roles read again.
    p.g()._restore_path_snapshot(before);
    EXPECT_TRUE(p.lanterns().hot_valid(state));
    ASSERT_EQ(p.lanterns().active_roles(state).size(), 1u);
    EXPECT_GT(p.lanterns().active_roles(state)[0].value, first);

    // A step's own write of the cooldowns keeps the caches, and a later change is still seen.
    p.set_cooldown(DAWN, 1.0);
    p.lanterns().active_roles(state);
    p.lanterns().tick(p.g(), 0.25);
    p.edit_crown([](Dict &r) { r["rarity"] = 4; });
    EXPECT_TRUE(p.lanterns().active_roles(state).empty());
    p.edit_crown([](Dict &r) { r["rarity"] = 5; });
    p.lanterns().invalidate_cache();
    EXPECT_TRUE(p.lanterns().hot_valid(state));
    EXPECT_EQ(p.lanterns().active_roles(state).size(), 1u);
}

TEST(SpiritRoles, TheRawKeyNamesWhatTheCachesAreKeyedOn) {
    PartyFight p;
    const BoundLanterns &l = p.lanterns();
    const Dict raw{{"revision", 4},
                   {"version", 2},
                   {"slots", List{"a", "", ""}},
                   {"instances", Dict{{"a", Dict{}}}},
                   {"sync", Dict{{"slots", List{"b"}}}}};
    EXPECT_EQ(l._raw_key(Dict{{"highest_stage", 7}}, raw), "4|2|[\"a\",\"\",\"\"]|1|[\"b\"]|7");
    EXPECT_EQ(l._raw_key(Dict{}, Dict{{"instances", List{}}}), "|||-1||");
}

TEST(SpiritBuildHash, TheSpiritsPieceFollowsTheUsableSlottedSpirits) {
    PartyFight none(false);
    EXPECT_TRUE(none.lanterns().fingerprint(none.g().state()).empty());
    // The retired founding spirit alone gives no piece.
    none.g().state()["bound_lanterns"] = Dict{{"version", 1},
                                              {"owned", List{"lantern_lumen_01"}},
                                              {"equipped", "lantern_lumen_01"},
                                              {"revision", 0},
                                              {"cooldown_remaining", 0.0}};
    ASSERT_TRUE(none.lanterns().valid(none.g().state()));
    EXPECT_TRUE(none.lanterns().fingerprint(none.g().state()).empty());
    const std::string founding_only = none.g()._build_hash();

    PartyFight p;
    const Dict piece = p.lanterns().fingerprint(p.g().state());
    const List &active = json::list(piece, "active");
    ASSERT_EQ(active.size(), 3u);
    EXPECT_EQ(json::text(piece, "revision"), "1");
    const Dict &last = active[2].as_object();
    EXPECT_EQ(json::whole(last, "slot"), 2);
    EXPECT_EQ(json::text(last, "uid"), CROWN);
    EXPECT_EQ(json::whole(json::rec(last, "record"), "rarity"), 5);
    EXPECT_FALSE(piece.contains("mana_restore"));

    const std::string hash = p.g()._build_hash();
    EXPECT_NE(hash, founding_only);
    p.edit_crown([](Dict &r) { r["normal_level"] = 2; });
    EXPECT_NE(p.g()._build_hash(), hash);
    p.edit_crown([](Dict &r) { r["normal_level"] = 1; });
    EXPECT_EQ(p.g()._build_hash(), hash);
}

TEST(SpiritHooks, WithoutARoleEffectEveryHookAnswersNeutrally) {
    // The party fight, and one whose spirit record is broken: no hook may change a number or throw.
    for (const bool broken : {false, true}) {
        SCOPED_TRACE(broken ? "a broken record" : "the party");
        PartyFight p;
        if (broken)
            json::rec_mut(p.g().state(), "bound_lanterns")["slots"] = List{};
        Enemy enemy;
        enemy.uid = "e9";
        enemy.hp = 100.0;
        enemy.max_hp = 100.0;
        EXPECT_DOUBLE_EQ(bound_lanterns::damage_after_critical(p.g(), enemy, 40.0, SWING, "", ""), 40.0);
        EXPECT_DOUBLE_EQ(bound_lanterns::damage_factor(p.g(), enemy, SWING, "", ""), 1.0);
        EXPECT_DOUBLE_EQ(bound_lanterns::enemy_delta(p.g(), enemy, 0.2), 0.2);
        EXPECT_FALSE(bound_lanterns::consume_hp_plan(p.g(), "plan_1"));
        // The same kill and chest answer the same, and nothing doubles without a doubling role.
        for (int again = 0; again < 2; ++again) {
            EXPECT_DOUBLE_EQ(bound_lanterns::normal_gold_bonus(p.g(), enemy, 30.0), 0.0);
            EXPECT_DOUBLE_EQ(bound_lanterns::chest_xp_bonus(p.g(), 30.0), 0.0);
        }
        EXPECT_DOUBLE_EQ(p.lanterns().health_bonus(p.g().state()), 0.0);
        bound_lanterns::before_normal(p.g(), enemy, SWING, 40.0);
        bound_lanterns::after_normal(p.g(), enemy, SWING, 40.0);
        EXPECT_DOUBLE_EQ(enemy.hp, 100.0);
    }
}

TEST(SpiritContact, APlayedFightWakesTheSupportSpiritsAtItsSwings) {
    PartyFight p;
    p.c().normal_action.reset();
    for (int step = 0; step < 600; ++step)
        p.g().tick(1.0 / 30.0);
    const std::vector<Dict> procs = p.procs();
    ASSERT_FALSE(procs.empty());
    // Each proc names a swing that made contact, and no swing wakes one spirit twice.
    std::set<std::string> seen;
    for (const Dict &proc : procs)
        EXPECT_TRUE(seen.insert(json::text(proc, "id") + "@" + json::text(proc, "normal_action_uid")).second);
    for (const Dict &proc : procs) {
        const std::string uid = json::text(proc, "normal_action_uid");
        bool contact = false;
        for (const Dict &c : p.cg.events("normal_attack_contact"))
            contact = contact || json::text(c, "normal_action_uid") == uid;
        EXPECT_TRUE(contact) << uid;
    }
}

TEST(SpiritBond, EveryCountedFieldKillCountsForEachSlottedSpiritWithoutARevision) {
    PartyFight p;
    p.c().normal_action.reset();
    for (int step = 0; step < 1800; ++step)
        p.g().tick(1.0 / 30.0);
    const size_t kills = p.cg.events("normal_gold_gain").size();
    ASSERT_GT(kills, 0u);
    const Dict &mastery = json::rec(json::rec(p.stored(), "development"), "mastery");
    for (const char *id : {DAWN, TIDE, CROWN}) {
        SCOPED_TRACE(id);
        EXPECT_EQ(json::whole(json::rec(mastery, id), "kills"), int64_t(kills));
        EXPECT_EQ(json::whole(json::rec(mastery, id), "bond_xp"), int64_t(kills));
    }
    EXPECT_EQ(json::whole(p.stored(), "revision"), 0);
    EXPECT_TRUE(p.lanterns().valid(p.g().state()));
}

TEST(SpiritBond, OnlyADeadNormalEnemyOfALiveFieldFightCounts) {
    struct Row {
        const char *what;
        std::function<void(PartyFight &, Enemy &)> make;
        int64_t kills;
    };
    const std::vector<Row> rows = {
        {"a normal kill", [](PartyFight &, Enemy &) {}, 1},
        {"an enemy still standing", [](PartyFight &, Enemy &e) { e.hp = 1.0; }, 0},
        {"a boss", [](PartyFight &, Enemy &e) { e.boss = true; }, 0},
        {"the field chest", [](PartyFight &, Enemy &e) { e.field_chest = true; }, 0},
        {"a dungeon", [](PartyFight &p, Enemy &) { p.c().mode = FightMode::Dungeon; }, 0},
        {"paused", [](PartyFight &p, Enemy &) { p.c().paused = true; }, 0},
        {"a broken record",
         [](PartyFight &p, Enemy &) { json::rec_mut(p.g().state(), "bound_lanterns")["slots"] = List{DAWN}; },
         0},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        PartyFight p;
        Enemy enemy;
        enemy.uid = "e3";
        enemy.hp = 0.0;
        enemy.max_hp = 100.0;
        row.make(p, enemy);
        bound_lanterns::normal_gold_bonus(p.g(), enemy, 30.0);
        const Dict &mastery = json::rec(json::rec(p.stored(), "development"), "mastery");
        EXPECT_EQ(json::whole(json::rec(mastery, DAWN), "kills"), row.kills);
    }

    // A record from before spirit growth earns on its read form, which it then stores.
    PartyFight p;
    Dict older = p.stored();
    older.erase("development");
    p.g().state()["bound_lanterns"] = older;
    Enemy enemy;
    enemy.uid = "e4";
    bound_lanterns::normal_gold_bonus(p.g(), enemy, 30.0);
    EXPECT_EQ(
        json::whole(json::rec(json::rec(json::rec(p.stored(), "development"), "mastery"), TIDE), "kills"), 1);
    EXPECT_TRUE(p.lanterns().valid(p.g().state()));
}

TEST(SpiritRoles, OnlyTheFirstSlottedHealthSupportCountsAndThePartnerSlotAddsATenth) {
    // The health spirit's base 0.06 at rarity 5 grows by 0.075 with the rarity axis.
    const double base = 0.06 * 1.075;
    struct Case {
        const char *what;
        List party;
        double bonus;
    };
    const Dict halo{{"id", "spirit_dawn_halo"}, {"rarity", 5}};
    const Dict crown{{"id", CROWN}, {"rarity", 5}};
    const Dict weak_halo{{"id", "spirit_dawn_halo"}, {"rarity", 4}};
    const Case cases[] = {
        {"in the partner slot", List{halo, crown}, base * 1.1},
        {"in a later slot", List{crown, halo}, base},
        {"below Legendary", List{crown, weak_halo}, 0.0},
        {"not slotted", List{crown}, 0.0},
    };
    for (const Case &c : cases) {
        PartyFight p(false);
        bind_spirits(p.g(), c.party, [](Dict &d) {
            List &slots = d["slots"].as_array();
            slots.resize(BoundLanterns::SLOT_COUNT, Value(""));
        });
        SaveCheck check;
        ASSERT_TRUE(p.lanterns().valid(p.g().state(), check)) << c.what << ": " << check.reason;
        EXPECT_NEAR(p.lanterns().health_bonus(p.g().state()), c.bonus, 1e-12) << c.what;
    }
}

// Two castable skills, one of them the one the spirits never boost.
void castable_skills(fixture::Root &root) {
    List &skills = root.doc("data/skills.json")["skills"].as_array();
    for (const char *id : {"skill_22", "skill_06"})
        skills.emplace_back(Dict{{"id", id},
                                 {"prototype", true},
                                 {"name_en", id},
                                 {"element", "fire"},
                                 {"unlock", "stage_01_01"},
                                 {"cooldown_seconds", 8.0},
                                 {"rank_max", 10},
                                 {"params", Dict{}}});
}

TEST(SpiritDamage, TheHighHealthBonusNeedsTheSwingsOwnHitOrACastableSkillAboveSeventyPercent) {
    // The crown spirit's high-HP bonus at rarity 5: 0.03 grown by 0.075.
    const double percent = 0.03 * 1.075 * 100.0;
    struct Case {
        const char *what;
        double hp;
        std::string target;
        const char *normal_uid;
        const char *skill_uid;
        const char *skill_id;
        bool immune;
        bool bonus;
    };
    const Case cases[] = {
        {"the swing at full health", 100.0, "e9", SWING, "", "", false, true},
        {"just above seventy percent", 70.01, "e9", SWING, "", "", false, true},
        {"at exactly seventy percent", 70.0, "e9", SWING, "", "", false, false},
        {"immune to health ratios", 100.0, "e9", SWING, "", "", true, false},
        {"a splash on another enemy", 100.0, "e1", SWING, "", "", false, false},
        {"an older swing", 100.0, "e9", "normal_6", "", "", false, false},
        {"a castable skill", 100.0, "e1", "", "skill_22_3", "skill_22", false, true},
        {"a skill's mark", 100.0, "e1", "", "skill_22_3:mark", "skill_22", false, false},
        {"the excluded skill", 100.0, "e1", "", "skill_06_3", "skill_06", false, false},
        {"not a skill action", 100.0, "e1", "", "burn_3", "skill_22", false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        PartyFight p(true, castable_skills);
        ASSERT_TRUE(p.g().data()->skills.contains("skill_06"));
        p.c().normal_action->target_uid = c.target;
        Enemy enemy;
        enemy.uid = "e9";
        enemy.hp = c.hp;
        enemy.max_hp = 100.0;
        if (c.immune)
            enemy.hp_ratio_immune = true;
        const double amount = 4000.0;
        const double expected = c.bonus ? reference_math::big_damage_bonus(amount, percent) : amount;
        EXPECT_DOUBLE_EQ(bound_lanterns::damage_after_critical(p.g(), enemy, amount, c.normal_uid,
                                                               c.skill_uid, c.skill_id),
                         expected);
        EXPECT_NEAR(bound_lanterns::damage_factor(p.g(), enemy, c.normal_uid, c.skill_uid, c.skill_id),
                    c.bonus ? reference_math::damage_bonus_factor(percent) : 1.0, 1e-12);
    }
}

TEST(SpiritDamage, NoBonusOutsideALiveFight) {
    PartyFight p;
    p.c().normal_action->target_uid = "e9";
    Enemy enemy;
    enemy.uid = "e9";
    enemy.hp = enemy.max_hp = 100.0;
    p.c().paused = true;
    EXPECT_DOUBLE_EQ(bound_lanterns::damage_after_critical(p.g(), enemy, 4000.0, SWING, "", ""), 4000.0);
    p.c().paused = false;
    p.c().hero_hp = 0.0;
    EXPECT_DOUBLE_EQ(bound_lanterns::damage_after_critical(p.g(), enemy, 4000.0, SWING, "", ""), 4000.0);
    p.c().hero_hp = 50.0;
    enemy.field_chest = true;
    EXPECT_DOUBLE_EQ(bound_lanterns::damage_after_critical(p.g(), enemy, 4000.0, SWING, "", ""), 4000.0);
}

TEST(SpiritDamage, SkillDamageRolesSplitBetweenBossesAndTheRest) {
    // At rarity 5 both grow 0.04 by 0.075; the storm spirit sits in the partner slot.
    const double normal_percent = 0.04 * 1.075 * 1.1 * 100.0;
    const double boss_percent = 0.04 * 1.075 * 100.0;
    struct Case {
        const char *what;
        bool boss;
        bool guardian;
        const char *normal_uid;
        double percent;
    };
    const Case cases[] = {
        {"a skill on a normal enemy", false, false, "", normal_percent},
        {"a skill on a boss", true, false, "", boss_percent},
        {"a skill on a stage guardian", false, true, "", boss_percent},
        {"the swing on a normal enemy", false, false, SWING, 0.0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        PartyFight p(false, castable_skills);
        bind_spirits(p.g(),
                     List{Dict{{"id", "spirit_storm_kite"}, {"rarity", 5}},
                          Dict{{"id", "spirit_stone_lantern"}, {"rarity", 5}}},
                     [](Dict &d) { d["slots"].as_array().resize(BoundLanterns::SLOT_COUNT, Value("")); });
        p.c().normal_action->target_uid = "e9";
        Enemy enemy;
        enemy.uid = "e9";
        enemy.boss = c.boss;
        enemy.stage_guardian = c.guardian;
        // Half health: the high-health bonus stays out of it.
        enemy.hp = 50.0;
        enemy.max_hp = 100.0;
        const double amount = 4000.0;
        const double expected =
            c.percent > 0.0 ? reference_math::big_damage_bonus(amount, c.percent) : amount;
        EXPECT_DOUBLE_EQ(bound_lanterns::damage_after_critical(p.g(), enemy, amount, c.normal_uid,
                                                               *c.normal_uid ? "" : "skill_22_3", "skill_22"),
                         expected);
    }
}

TEST(SpiritFreeze, AFrozenEnemyActsOnlyInThePartOfTheStepAfterItsFreeze) {
    PartyFight p;
    Enemy frozen;
    frozen.uid = "e1";
    frozen.hp = frozen.max_hp = 100.0;
    frozen.spirit_freeze_remaining = 0.5;
    Enemy free = frozen;
    free.uid = "e2";
    free.spirit_freeze_remaining.reset();
    p.c().enemies = {frozen, free};
    // Steps of 0.2 s: held whole, held whole, then free for the last 0.1 s.
    const double shares[] = {0.0, 0.0, 0.1, 0.2};
    for (const double share : shares) {
        p.lanterns().tick(p.g(), 0.2);
        EXPECT_NEAR(bound_lanterns::enemy_delta(p.g(), p.c().enemies[0], 0.2), share, 1e-12);
        EXPECT_DOUBLE_EQ(bound_lanterns::enemy_delta(p.g(), p.c().enemies[1], 0.2), 0.2);
    }
    // A spent freeze and an enemy no freeze touched keep no marks, so their records stay as without spirits.
    for (const Enemy &e : p.c().enemies) {
        EXPECT_FALSE(e.spirit_freeze_remaining) << e.uid;
        EXPECT_FALSE(e.spirit_ai_delta) << e.uid;
    }
    // A share is never above the step nor below 0, and a missing one is the whole step.
    Enemy odd;
    odd.spirit_ai_delta = 9.0;
    EXPECT_DOUBLE_EQ(bound_lanterns::enemy_delta(p.g(), odd, 0.2), 0.2);
    odd.spirit_ai_delta = -1.0;
    EXPECT_DOUBLE_EQ(bound_lanterns::enemy_delta(p.g(), odd, 0.2), 0.0);
    odd.spirit_ai_delta.reset();
    EXPECT_DOUBLE_EQ(bound_lanterns::enemy_delta(p.g(), odd, 0.2), 0.2);
}
