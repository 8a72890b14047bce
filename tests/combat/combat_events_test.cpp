// The combat event catalogue: every kind (and variant) with exactly its payload keys, checked on each
// builder and on every event a played fight emits, and the order of a swing's events.

#include "combat/combat_events.h"
#include "support/fight_setup.h"
#include "support/game_probe.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <set>

using namespace test_support;

namespace {

using Keys = std::set<std::string>;

// The start, contact and end of a swing share this set, and a cancel extends it. A key added to
// the swing's payload is entered here once for all four.
const Keys ACTION = {"normal_action_uid", "target_uid",          "combo_index",
                     "weapon_type",       "started_weapon_type", "contact_weapon_owner",
                     "duration",          "contact_ratio",       "position"};

// Takes the set by value, so the shared ACTION set stays as it is while the caller gets a larger
// copy.
Keys plus(Keys keys, std::initializer_list<const char *> more) {
    for (const char *k : more)
        keys.insert(k);
    return keys;
}

const std::map<std::string, Keys> &catalogue() {
    // A name is the event kind, followed by a variant word where one kind has several shapes. The
    // words must match what variant() returns, or the lookup fails for an event that is in fact
    // listed. An empty set, as for the gem drop, demands a payload without keys.
    static const std::map<std::string, Keys> table = {
        {"stage_boundary", {"stage", "boss_id"}},
        {"normal_attack_start", ACTION},
        {"normal_attack_contact", ACTION},
        {"normal_attack_end", ACTION},
        {"normal_attack_cancel", plus(ACTION, {"reason", "contact_fired"})},
        {"enemy_attack_start", {"source_uid", "windup"}},
        {"hit enemy",
         {"display_delay", "amount", "is_hero", "is_critical", "is_death_strike", "target_uid", "position",
          "element", "normal_action_uid", "normal_weapon_type", "normal_weapon_owner", "skill_action_uid",
          "skill_id"}},
        {"hit spirit",
         {"amount", "is_hero", "is_critical", "target_uid", "position", "element", "normal_action_uid",
          "skill_action_uid", "skill_id", "damage_origin", "spirit_id", "plan_uid"}},
        {"spirit_proc", {"id", "element", "role", "target_uid", "amount", "plan_uid"}},
        {"lantern_proc", {"id", "uid", "element", "role", "amount", "normal_action_uid"}},
        {"hit hero", {"amount", "absorbed", "is_hero", "is_critical", "position", "source_uid", "source_id"}},
        {"miss enemy", {"is_hero", "target_uid", "position"}},
        {"miss hero", {"is_hero", "position"}},
        {"death enemy", {"uid", "position", "is_hero"}},
        {"death beat", {"is_hero", "uid", "position", "beat"}},
        {"death hero", {"is_hero", "uid", "position"}},
        {"wave_clear", {"stage", "wave", "mode"}},
        {"terminal_enter", {"stage", "terminal_id", "terminal_kind", "name", "boss_id"}},
        {"boss_intro", {"stage", "step"}},
        {"telegraph",
         {"active", "index", "pattern_id", "boss_id", "boss_uid", "progress", "label", "duration",
          "remaining", "interruptible", "counter_hint", "telegraph_style", "effect_kind", "terminal_kind"}},
        {"telegraph duel",
         {"active", "index", "pattern_id", "boss_id", "boss_uid", "progress", "label", "duration",
          "remaining", "interruptible", "counter_hint", "telegraph_style", "effect_kind", "terminal_kind",
          "companion", "companion_element", "fx_sheet"}},
        {"boss_skill", {"pattern_id", "boss_id", "boss_uid", "kind"}},
        {"boss_skill duel",
         {"pattern_id", "boss_id", "boss_uid", "kind", "companion", "companion_element", "fx_sheet"}},
        {"action", {"action", "element"}},
        {"knockback", {"is_hero", "position", "from_x", "to_x", "boss_uid"}},
        {"knockback_land", {"is_hero", "position"}},
        {"knockback_end", {"is_hero", "position"}},
        {"knockback_dodge", {"is_hero", "position", "boss_uid", "chance"}},
        {"boss_trait", {"id", "boss_uid"}},
        {"boss_trait stacks", {"id", "boss_uid", "stacks"}},
        {"skill cast",
         {"movement", "shake", "id", "skill_action_uid", "action", "element", "position", "target_position",
          "target_uid", "target", "targets", "catalogue"}},
        {"skill show",
         {"movement", "shake", "id", "skill_action_uid", "action", "element", "position", "target_position",
          "target_uid", "target", "targets", "catalogue", "presentation_only"}},
        {"skill_proc passive", {"id", "position", "target_uid", "element"}},
        {"field_progress", {"kills", "target", "cycle", "mode", "authored_policy"}},
        {"seal_ember_gain", {"source", "amount", "stage", "uid", "position"}},
        {"oath_sigil_gain", {"source", "amount", "stage", "uid", "position"}},
        {"normal_xp_gain", {"source", "amount", "stage", "uid", "position"}},
        {"normal_gold_gain", {"source", "amount", "stage", "uid", "position"}},
        {"essence_drop", {"id", "amount"}},
        {"engraving_drop payment", {"chaos"}},
        {"engraving_drop gem", {}},
        {"field_cycle_complete", {"stage", "cycle", "reward", "visual"}},
        {"loot", {"item_id", "rarity", "source", "uid"}},
        {"brand_proc", {"brand", "target_uid", "position"}},
        {"world_boss_result", {"id", "guild", "attempt", "week", "damage", "bars", "hits"}},
        {"guild_boss_result", {"id", "guild", "attempt", "week", "damage", "bars", "hits"}},
    };
    return table;
}

// The catalogue entry an event belongs to.
std::string variant(const std::string &kind, const Dict &p) {
    // The order of the tests matters. A hit on the hero is recognised first by its flag, and of
    // the remaining hits the spirit's are told apart by damage_origin, a key that the plain enemy
    // hit does not have.
    if (kind == "hit")
        return json::flag(p, "is_hero")      ? "hit hero"
               : p.contains("damage_origin") ? "hit spirit"
                                             : "hit enemy";
    if (kind == "miss")
        return json::flag(p, "is_hero") ? "miss hero" : "miss enemy";
    // The two hero deaths differ by the beat key alone, so that key has to be looked at before the
    // plain hero death is assumed.
    if (kind == "death")
        return !json::flag(p, "is_hero") ? "death enemy" : p.contains("beat") ? "death beat" : "death hero";
    if (kind == "skill")
        return p.contains("presentation_only") ? "skill show" : "skill cast";
    if (kind == "skill_proc")
        return "skill_proc passive";
    if (kind == "engraving_drop")
        return p.contains("chaos") ? "engraving_drop payment" : "engraving_drop gem";
    // The duel form is recognised by the companion key. If a builder lost that key, the event
    // would be held against the plain form, and its leftover duel keys would then fail the
    // comparison.
    if ((kind == "telegraph" || kind == "boss_skill") && p.contains("companion"))
        return kind + " duel";
    if (kind == "boss_trait" && p.contains("stacks"))
        return "boss_trait stacks";
    // Kinds with a single shape, and also unknown ones, come through under their own name. An
    // unknown one then fails the lookup in expect_catalogued, so a new kind cannot slip by
    // unlisted.
    return kind;
}

// Looks at the top level of the payload alone; the contents of nested records such as target or
// visual are not compared. The set also makes the order of the keys irrelevant.
Keys keys_of(const Dict &p) {
    Keys out;
    for (const auto &kv : p)
        out.insert(std::string(kv.key()));
    return out;
}

// Takes a kind and a payload, the form in which the played fight's recorder holds its events. The
// other overload turns a typed event into the same pair, so both sources go through one check.
void expect_catalogued(const std::string &kind, const Dict &payload) {
    // The stage result's fields belong to the stage finish.
    if (kind == "result")
        return;
    const std::string v = variant(kind, payload);
    SCOPED_TRACE(v);
    const auto at = catalogue().find(v);
    // This must stop the function, because the next line reads through the iterator. The return
    // leaves just this helper, so the caller's loop goes on to its remaining events.
    ASSERT_NE(at, catalogue().end()) << "not in the catalogue";
    // Set equality catches both directions: a key that is missing from the payload and one that
    // the catalogue does not list.
    EXPECT_EQ(keys_of(payload), at->second);
}

void expect_catalogued(const CombatEvent &e) {
    expect_catalogued(std::string(kind_of(e)), to_json(e));
}

} // namespace

TEST(CombatEvents, EveryBuilderGivesExactlyItsKeys) {
    using namespace combat_events;
    NormalAction action;
    action.uid = "normal_1";
    Enemy e = foe("e1", 120.0);
    BossTelegraph t;
    t.active = true;
    // Copied from the plain telegraph and given a companion, which is all it takes for the event
    // to switch to the duel's set of keys.
    BossTelegraph duel = t;
    duel.companion = "c1";
    SkillCast cast;
    // The cast holds plain pointers to e, so the enemy has to outlive the cast and each event
    // built from it here.
    cast.target = &e;
    cast.targets = {&e};
    // The surplus "extra" entry checks that the builder picks its own keys from the attempt. If
    // the record were passed through whole, both boss results would fail the comparison.
    const Dict attempt{{"id", "world_boss"}, {"guild", true}, {"attempt", "a1"}, {"week", "w1"},
                       {"damage", 5.0},      {"bars", 1},     {"hits", 2},       {"extra", 1}};
    // Most arguments are empty because the values are not the point here: a key must be present
    // even when its value is blank or zero. Builders with two shapes appear once for each, such as
    // boss_trait with and without stacks. A new builder should be added to this list and its keys
    // to the catalogue.
    const std::vector<CombatEvent> built = {
        stage_boundary(1, ""),
        normal_attack_start(action, {}),
        normal_attack_contact(action, {}),
        normal_attack_end(action, {}),
        normal_attack_cancel(action, {}, "travel"),
        enemy_attack_start("e1", 0.35),
        enemy_hit({}),
        spirit_hit({}),
        spirit_proc({}),
        hero_hit(1.0, 0.0, {}, "", ""),
        enemy_miss("e1", {}),
        hero_miss({}),
        enemy_death("e1", {}),
        hero_death_beat({}, 1.4),
        hero_death({}),
        wave_clear(1, 1, FightMode::Field),
        terminal_enter(1, "t1", "leader", "Leader", ""),
        boss_intro(1, "run"),
        telegraph(t),
        telegraph(duel),
        boss_skill("p1", "boss_a", "e2", "strike"),
        boss_skill("p1", "boss_a", "e2", "strike", DuelDress{"c1", "fire", "sheet"}),
        element_shift("water"),
        knockback({}, 300.0, 100.0, "e2"),
        knockback_land({}),
        knockback_end({}),
        knockback_dodge({}, "e2", 0.1),
        boss_trait("regrow", "e2"),
        boss_trait("soul_hunger", "e2", 2),
        skill_cast(cast),
        skill_show("skill_22", "skill_1", "fire", {}),
        skill_passive("skill_40", {}, "", "wind"),
        field_progress(1, 5, 0, FightMode::Field),
        seal_ember_gain(1, 1, "e1", {}),
        oath_sigil_gain(1, 1, "e1", {}),
        normal_xp_gain(1.0, 1, "e1", {}),
        normal_gold_gain(1.0, 1, "e1", {}),
        essence_drop("essence_a", 1),
        engraving_payment(3),
        engraving_gem(),
        field_cycle_complete(1, 1, {}, &e),
        loot("item_001", "common", "starter", "i1"),
        boss_attempt_result("world_boss_result", attempt),
        boss_attempt_result("guild_boss_result", attempt),
        brand_proc("thorns", "e1", {}),
        lantern_proc("spirit_a", "spirit_a", "light", 5.0, "normal_1"),
    };
    for (const CombatEvent &event : built)
        expect_catalogued(event);
    // A receiver may keep what it was handed: the cast carries copies, not the live enemy.
    EXPECT_EQ(json::text(json::rec(to_json(skill_cast(cast)), "target"), "uid"), "e1");
    // The finishing enemy is optional. With a null pointer the visual record comes out empty
    // instead of the builder reading through the pointer.
    EXPECT_EQ(json::rec(to_json(field_cycle_complete(1, 1, CycleReward{}, nullptr)), "visual").size(), 0u);
}

TEST(CombatEvents, APlayedFightEmitsOnlyCataloguedPayloadsAndEachContactFollowsItsHits) {
    CombatGame cg;
    GameState &g = cg.g();
    g.begin_stage(1);
    // The hero's attack is set by hand because the list at the end of the test expects dead
    // enemies and a cleared wave within the time played.
    GameProbe(g).stats()->attack = 60.0;
    // 1800 steps of a thirtieth of a second play one minute of the fight.
    for (int i = 0; i < 1800; ++i)
        g.tick(1.0 / 30.0);
    std::set<std::string> seen;
    // Maps a swing's uid to the position of its start event, so that order can be checked by
    // comparing positions in the recorded list.
    std::map<std::string, size_t> started;
    const auto &events = cg.f->rec.combat;
    for (size_t i = 0; i < events.size(); ++i) {
        const auto &[kind, payload] = events[i];
        seen.insert(variant(kind, payload));
        expect_catalogued(kind, payload);
        const std::string uid = json::text(payload, "normal_action_uid");
        if (kind == "normal_attack_start")
            started[uid] = i;
        if (kind == "normal_attack_contact") {
            // Every hit of the swing lies between its start and its contact.
            ASSERT_TRUE(started.contains(uid));
            size_t hits = 0;
            // Walks the complete list instead of stopping at the contact. A hit emitted too late
            // would lie after position i and would go unnoticed in a shorter walk.
            for (size_t j = 0; j < events.size(); ++j)
                if (events[j].first == "hit" && json::text(events[j].second, "normal_action_uid") == uid) {
                    EXPECT_GT(j, started[uid]);
                    EXPECT_LT(j, i);
                    ++hits;
                }
            // Without this count a contact with no hits would pass, because the order checks
            // inside the loop would not run at all.
            EXPECT_GE(hits, 1u);
        }
    }
    // Guards against a hollow pass: had the fight stalled early, the payload checks above would
    // have had little to look at. Variant names are used, so hits on enemies and on the hero must
    // both have occurred.
    for (const char *expected :
         {"stage_boundary", "normal_attack_start", "normal_attack_contact", "normal_attack_end",
          "enemy_attack_start", "hit enemy", "hit hero", "death enemy", "wave_clear"})
        EXPECT_TRUE(seen.contains(expected)) << expected;
}

TEST(CombatEvents, TheStageResultKeepsItsRecordAndTheFactsTheScreensRouteOn) {
    struct Row {
        const char *what;
        Dict record;
        bool success;
        // Stored apart from success because a record may name no outcome. In that case both are
        // false, so failed cannot be taken as the opposite of success.
        bool failed;
        bool boss;
        // Optional so that a record without a stage is told apart from one that names a number; a
        // default of 0 would blur the two.
        std::optional<int64_t> stage;
    };
    const Row rows[] = {
        {"a boss win", {{"success", true}, {"boss", true}, {"stage", 10}}, true, false, true, 10},
        {"a field loss",
         {{"success", false}, {"stage", 3}, {"failure_cause", "hero_death"}},
         false,
         true,
         false,
         3},
        {"a record that names no outcome has neither won nor failed", {{"stage", 4}}, false, false, false, 4},
        {"a record without a stage", {{"success", true}}, true, false, false, std::nullopt},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        const CombatEvent e = combat_events::result(row.record);
        // std::get throws if the event holds another type, so a wrong result type fails the test
        // here rather than in the field checks.
        const auto &result = std::get<StageResultEvent>(e);
        EXPECT_EQ(result.success, row.success);
        EXPECT_EQ(result.failed, row.failed);
        EXPECT_EQ(result.boss, row.boss);
        EXPECT_EQ(result.stage, row.stage);
        // For the rows without a failure_cause both sides read as empty text, so a missing cause
        // is not an error.
        EXPECT_EQ(result.failure_cause, json::text(row.record, "failure_cause"));
        // Its text form is the record itself.
        EXPECT_EQ(kind_of(e), "result");
        // The typed fields are an addition to the record and not a replacement. Keys that have no
        // typed field must survive, and absent ones, such as success in the third row, must not be
        // filled in.
        EXPECT_EQ(to_json(e), row.record);
    }
}
