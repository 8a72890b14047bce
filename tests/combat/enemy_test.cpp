// The enemy's boundary: its record reads back as the same enemy, with the keys the path transaction
// and the tests that lay out a fight by hand know.

#include "combat/enemy.h"
#include "support/combat_content.h"
#include "support/fight_probe.h"

#include <gtest/gtest.h>

#include <optional>
#include <set>

using namespace test_support;

namespace {

// Reduces a record to its set of keys, so a comparison covers which keys are present and
// disregards their order and values.
std::set<std::string> keys_of(const Dict &d) {
    std::set<std::string> out;
    for (const auto &kv : d)
        out.insert(std::string(kv.key()));
    return out;
}

TEST(EnemyRecord, EveryEnemyReadsBackFromItsRecord) {
    Enemy probe;
    probe.visual_id = "hound";
    probe.role = EnemyKind::Fast;
    probe.boss = true;
    Enemy burning;
    burning.uid = "e4";
    burning.hp = 12.5;
    burning.burn_stacks = 3;
    burning.burn_dps = 1.25;
    burning.position = {301.25, 151.0};
    burning.channel_debuff = EnemyDebuff{"poison", 0.12, 4.0, 0};
    burning.windup = 0.2;
    burning.held_for_show = true;
    burning.ledger = true;
    burning.boss_id = "boss_a";
    // Set to false on purpose. A spawned boss lacks this key altogether, so a written false has to
    // come back as false and not as absent.
    burning.witness_opening_applied = false;
    // type and combat_role get different kinds, so a record that mixed up the two would not read
    // back equal.
    burning.type = EnemyKind::Ranged;
    burning.combat_role = EnemyKind::Normal;
    burning.action = EnemyAction::Cast;
    burning.terminal_kind = TerminalKind::Miniboss;
    burning.affinity_element = Element::Water;
    Enemy branded;
    branded.uid = "e5";
    // Five different values, so one read into the wrong member breaks the equality below.
    branded.brand_bleed = BrandBleed{3, 12.5, 1.75, 4.25, 0.25};
    branded.brand_daze_immune = BrandDazeImmune{8.5};
    struct Row {
        const char *name;
        Enemy enemy;
    };
    const std::vector<Row> rows = {{"fresh", Enemy{}},
                                   {"a footprint probe", probe},
                                   {"a burning one", burning},
                                   {"a bleeding one past a daze", branded}};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const Dict record = to_json(row.enemy);
        // Both comparisons are needed: the first finds a member the record loses, the second a
        // value that is written differently once it has been read. The fresh enemy goes through
        // both as well, so unset members must not gain a value on the way.
        EXPECT_EQ(enemy_from(record), row.enemy);
        EXPECT_EQ(to_json(enemy_from(record)), record);
    }
    // An enemy no brand touched has no brand keys, so the fight's records stay as they were.
    EXPECT_FALSE(to_json(burning).contains("brand_bleed"));
    EXPECT_FALSE(to_json(burning).contains("brand_daze_immune"));
}

// The kinds, actions, terminal kinds and elements keep the texts the view and the events know; the
// roles of the content read as the kind they fight as.
TEST(EnemyImmunities, EachFlagTurnsAwayOnlyItsOwnEffect) {
    struct Case {
        const char *name;
        // Each flag has three states: not written, written false and written true. The first two
        // have to act alike, as the first two rows show; true alone turns the effect away.
        std::optional<bool> cut, execute, ratio;
        bool takes_cut, takes_execute, high;
    };
    const Case cases[] = {
        {"field foe", std::nullopt, std::nullopt, std::nullopt, true, true, true},
        {"flags written false", false, false, false, true, true, true},
        {"cut immune", true, std::nullopt, std::nullopt, false, true, true},
        {"execute immune", std::nullopt, true, std::nullopt, true, false, true},
        {"ratio immune", std::nullopt, std::nullopt, true, true, true, false},
        {"score boss", true, true, true, false, false, false},
    };
    for (const Case &c : cases) {
        Enemy e;
        // 80 of 100 is above the 0.7 asked about, so a false from above_health_fraction can come
        // only from hp_ratio_immune and not from the health itself.
        e.hp = 80.0;
        e.max_hp = 100.0;
        e.spirit_hp_cut_immune = c.cut;
        e.execute_immune = c.execute;
        e.hp_ratio_immune = c.ratio;
        // All three answers are checked for each row. With cut immunity alone, the execute and
        // health answers still have to be true, which shows that no flag leaks into another.
        EXPECT_EQ(e.takes_spirit_cut(), c.takes_cut) << c.name;
        EXPECT_EQ(e.takes_execute(), c.takes_execute) << c.name;
        EXPECT_EQ(e.above_health_fraction(0.7), c.high) << c.name;
    }
}

// The boundary belongs to the low side: 7,000 of 10,000 is just 0.7 and gives false, one point
// more gives true. A comparison with >= would turn the first answer around.
TEST(EnemyImmunities, HighHealthIsStrictlyAboveTheFraction) {
    Enemy e;
    e.max_hp = 10'000.0;
    e.hp = 7'000.0;
    EXPECT_FALSE(e.above_health_fraction(0.7));
    e.hp = 7'001.0;
    EXPECT_TRUE(e.above_health_fraction(0.7));
}

TEST(EnemyRecord, KindsAndElementsKeepTheirTexts) {
    const struct {
        const char *text;
        EnemyKind kind;
        // What the kind prints as, which can differ from the text read: "ranged_caster" reads as
        // Ranged and prints "ranged", "brute" becomes Normal and prints "normal". The original
        // text is gone once read, so a record written back holds the plain kind.
        const char *printed;
    } kinds[] = {
        {"", EnemyKind::None, ""},
        {"normal", EnemyKind::Normal, "normal"},
        {"fast", EnemyKind::Fast, "fast"},
        {"tank", EnemyKind::Tank, "tank"},
        {"ranged", EnemyKind::Ranged, "ranged"},
        {"ranged_caster", EnemyKind::Ranged, "ranged"},
        {"boss", EnemyKind::Boss, "boss"},
        {"field_chest", EnemyKind::FieldChest, "field_chest"},
        {"brute", EnemyKind::Normal, "normal"},
    };
    for (const auto &row : kinds) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(enemy_kind_from(row.text), row.kind);
        EXPECT_EQ(text_of(row.kind), row.printed);
    }
    // The enums are walked the other way, from value to text and back. Two values sharing a text
    // would fail here, since that text can read as only one of them.
    for (EnemyAction a : {EnemyAction::Idle, EnemyAction::Cast, EnemyAction::Attack})
        EXPECT_EQ(enemy_action_from(text_of(a)), a);
    for (TerminalKind k : {TerminalKind::None, TerminalKind::Leader, TerminalKind::Miniboss,
                           TerminalKind::Boss, TerminalKind::RegionBoss})
        EXPECT_EQ(terminal_kind_from(text_of(k)), k);
    // A round trip passes with any text as long as both directions agree, so one text is also
    // pinned as written; the check of Earth below does the same for the elements.
    EXPECT_EQ(text_of(TerminalKind::RegionBoss), "region_boss");
    for (Element e : {Element::None, Element::Water, Element::Fire, Element::Wind, Element::Earth})
        EXPECT_EQ(element_from(text_of(e)), e);
    // Old names are not translated here: "ice" becomes no element, while the affinity rules'
    // from_legacy turns it into water under the test rules.
    EXPECT_EQ(element_from("ice"), Element::None);
    EXPECT_EQ(text_of(Element::Earth), "earth");
}

TEST(EnemyRecord, SpawnedEnemiesReadBackWithTheirKeys) {
    CombatGame cg;
    GameState &g = cg.g();
    g.begin_stage(1);
    // Clears whatever starting the stage has put there, so the three enemies made below stand at
    // 0, 1 and 2, where the key checks look for them.
    g.combat().enemies.clear();
    g.spawn_enemy("enemy_02", false);
    g.spawn_enemy("boss_a", true);
    FightProbe(g)._spawn_field_chest();
    // Ends the test on failure, because the indexes below would run past the list if a spawn had
    // added nothing.
    ASSERT_EQ(g.combat().enemies.size(), 3u);
    for (const Enemy &e : g.combat().enemies) {
        SCOPED_TRACE(e.uid);
        EXPECT_EQ(enemy_from(to_json(e)), e);
    }
    // Keys that all three spawned enemies write. The sets are compared for equality, so a new key
    // in the record fails here until it is entered, and keys such as brand_bleed have to stay out
    // while nothing has set them.
    const std::set<std::string> always = {"uid",
                                          "id",
                                          "name",
                                          "type",
                                          "boss",
                                          "elite",
                                          "stage_guardian",
                                          "terminal",
                                          "terminal_kind",
                                          "region_boss",
                                          "visual_id",
                                          "fallback_enemy_id",
                                          "guard_time",
                                          "guard_reduction",
                                          "enrage_time",
                                          "enrage_bonus",
                                          "hp",
                                          "max_hp",
                                          "attack",
                                          "defense",
                                          "evasion",
                                          "accuracy",
                                          "stage_miss",
                                          "position",
                                          "movement_policy",
                                          "contact_frontage",
                                          "action",
                                          "attack_timer",
                                          "interval",
                                          "channel",
                                          "stagger",
                                          "slow",
                                          "slow_time",
                                          "channel_seconds",
                                          "channel_debuff",
                                          "basic_hit_count",
                                          "basic_hit_debuff",
                                          "burn_time",
                                          "burn_stacks",
                                          "burn_dps",
                                          "poison_time",
                                          "poison_stacks",
                                          "poison_dps",
                                          "affinity_element",
                                          "resistances",
                                          "field_stage",
                                          "field_run",
                                          "field_cycle"};
    std::set<std::string> regular = always;
    // A regular adds its role in the fight and whether the witness opening has been applied; the
    // boss, checked against the base set, has neither key.
    regular.insert({"combat_role", "witness_opening_applied"});
    // The chest is made while the encounter stands at the chest: it does not fight like a regular.
    std::set<std::string> chest = always;
    chest.insert({"witness_opening_applied", "field_chest"});
    EXPECT_EQ(keys_of(to_json(g.combat().enemies[0])), regular);
    EXPECT_EQ(keys_of(to_json(g.combat().enemies[1])), always);
    EXPECT_EQ(keys_of(to_json(g.combat().enemies[2])), chest);
    // A hand-made record keeps its position and reads missing numbers as 0.
    const Enemy laid = enemy_from(Dict{{"uid", "x"}, {"hp", 3.0}, {"position", Dict{{"x", 12.0}}}});
    // The missing y falls back to the lane and not to 0, so a fight can be laid out by x alone. A
    // missing max_hp does read as 0, and a missing combat_role stays unset rather than becoming
    // EnemyKind::None.
    EXPECT_EQ(laid.position, (Point{12.0, GameState::LANE_Y}));
    EXPECT_DOUBLE_EQ(laid.max_hp, 0.0);
    EXPECT_FALSE(laid.combat_role.has_value());
}

} // namespace
