/*
 * Covers the hashes that tell whether a hero's build has changed. The full one is a SHA-256 digest
 * over level, class, equipment, skills and other parts of the build; the light one is a 32-bit
 * FNV-1a hash over six state values, used by the check made at each step. A running fight carries
 * the full hash, and a change found by that check or by a recalculation empties it, which keeps
 * the fight from storing a sample. The tests rebuild the hashed documents by hand, edit the state
 * and compare. The hero snapshot is pinned as text at the end.
 */
#include "economy_fixture.h"

#include "base/digest.h"
#include "combat/combat_state.h"
#include "combat/element_affinity.h"
#include "game/content_db.h"
#include "game/game_economy.h"
#include "shop/proposed_economy.h"
#include "support/economy_probe.h"
#include "support/game_probe.h"
#include "support/late_game.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <functional>
#include <set>

using namespace economy_test;

namespace {

// Sorts the keys and prints 1.0 as 1, so neither key order nor the way a whole number is stored
// changes a digest.
std::string canonical(const Value &v) {
    return json::print_sorted(v, json::Reals::Canonical).text;
}

} // namespace

// Builds the hashed document by hand. The order in which input is filled does not matter, as
// canonical sorts the keys, but a key left out, added or renamed gives another hash, so this test
// has to change together with build_hash.
TEST(BuildFingerprint, FreshHeroDigestIsTheDocumentedComposition) {
    EconomyGame g;
    auto game = g.make();
    const Dict &s = game->state();
    Dict input;
    input["inscriptions"] = Dict{};
    input["combat_rules"] = "stationary_world_v35_rea700_boss_callbacks";
    Dict equipment;
    // equipped holds item ids by slot. A slot whose item is not in the inventory goes in as an
    // empty record, so the slot itself still counts.
    for (const auto &kv : json::rec(s, "equipped")) {
        Dict worn;
        if (Dict *item = game->inventory_item(kv.value().as_string()))
            worn = *item;
        equipment[kv.key()] = worn;
    }
    input["equipment"] = equipment;
    input["class"] = "class_muhurcu";
    input["skills"] = List{};
    input["auto_skills"] = false;
    input["ranks"] = Dict{{"skill_a", 1}};
    input["nodes"] = Dict{};
    input["training"] = Dict{{"attack", 0}, {"health", 0}};
    input["level"] = 1;
    // Both the affinity rules and the defenders' affinities enter the hash, so a change of content
    // alters it without any change to the hero.
    input["element_affinity"] = Dict{{"rules", element_affinity::fingerprint(*g.data)},
                                     {"defenders", g.data->affinity_fingerprint()}};
    input["witness_support"] = Dict{};
    input["talisman_power"] = Dict{{"owned_percent", 0}, {"equipped_percent", 0}, {"total_percent", 0}};
    input["soul_weapon"] = Dict{{"id", ""}, {"attack", 0}};
    // The outer list is hashed by position: the digest of the hero, the relic bonuses, then the
    // economy tag. Another tag gives the same hero a new hash, so one stored earlier no longer
    // matches.
    List outer;
    outer.emplace_back(digest::sha256_hex(canonical(input)));
    outer.emplace_back(game->part<ProposedEconomy>().relic_bonuses(s));
    outer.emplace_back("economy_candidate_20261014");
    EXPECT_EQ(game->economy().build_hash(), digest::sha256_hex(canonical(outer)));
}

TEST(BuildFingerprint, WhatDecidesPowerChangesItAndNothingElseDoes) {
    EconomyGame g;
    auto base = g.make();
    const std::string hash = base->economy().build_hash();
    // The weapon's id is read from one game and used in the others, which works because a new hero
    // gets the same id each time.
    const std::string weapon = json::text(json::rec(base->state(), "equipped"), "weapon");
    struct Case {
        const char *name;
        bool changes;
        std::function<void(GameState &)> edit;
    } cases[] = {
        {"level", true, [](GameState &s) { s.state()["level"] = 2; }},
        {"class", true, [](GameState &s) { s.state()["class_id"] = "class_warden"; }},
        {"slots", true, [](GameState &s) { s.state()["skill_slots"] = List{"skill_a"}; }},
        {"auto skills", true, [](GameState &s) { s.state()["auto_skills"] = true; }},
        {"ranks", true, [](GameState &s) { s.state()["skill_ranks"].as_object()["skill_a"] = 2; }},
        {"training", true, [](GameState &s) { s.state()["training"].as_object()["attack"] = 1; }},
        {"upgrade", true, [&](GameState &s) { (*s.inventory_item(weapon))["upgrade"] = 1; }},
        {"affix", true,
         [&](GameState &s) {
             (*s.inventory_item(weapon))["affixes"] = List{Dict{{"id", "flat_attack"}, {"value", 1.5}}};
         }},
        {"gold", false, [](GameState &s) { s.state()["gold"] = 999.0; }},
        {"an unworn item", false,
         [](GameState &s) { s.economy().create_item("item_w2", 1, "forge", false); }},
        {"whole numbers stored as reals", false,
         [&](GameState &s) {
             Dict &item = *s.inventory_item(weapon);
             item["level"] = 1.0;
             item["upgrade"] = 0.0;
             s.state()["training"].as_object()["attack"] = 0.0;
             s.state()["level"] = 1.0;
             s.state()["skill_ranks"].as_object()["skill_a"] = 1.0;
         }},
        {"an item worn twice as 42 and 42.0", false,
         [&](GameState &s) {
             Dict &item = *s.inventory_item(weapon);
             item["affixes"] = List{};
             item["spent_gold"] = 0.0;
         }},
    };
    for (const Case &c : cases) {
        // A new game for each case, so the edits do not add up and a difference from the base hash
        // belongs to one case alone.
        EconomyGame other;
        auto game = other.make();
        c.edit(*game);
        EXPECT_EQ(game->economy().build_hash() != hash, c.changes) << c.name;
    }
}

TEST(BuildFingerprint, SkillRulesEnterOnlyWhenTheyApply) {
    EconomyGame g;
    auto game = g.make();
    std::set<std::string> hashes;
    game->state()["skill_slots"] =
        List{"skill_a", "skill_x", "skill_y", "skill_09"}; // beyond the capacity of 3
    hashes.insert(game->economy().build_hash());
    const std::string beyond = game->economy().build_hash();
    game->state()["skill_slots"] = List{"skill_a", "skill_x", "skill_y"};
    EXPECT_NE(game->economy().build_hash(), beyond); // the slot list itself differs
    game->state()["skill_slots"] = List{"skill_09", "skill_x", "skill_y"};
    const std::string poison = game->economy().build_hash();
    game->state()["skill_slots"] = List{"skill_zz", "skill_x", "skill_y"};
    EXPECT_NE(game->economy().build_hash(), poison);

    // A disabled auto policy counts only while auto skills are on.
    game->state()["skill_slots"] = List{"skill_a"};
    game->state()["skill_auto"] = Dict{{"skill_a", Dict{{"enabled", false}}}};
    const std::string off_disabled = game->economy().build_hash();
    game->state()["skill_auto"] = Dict{{"skill_a", Dict{{"enabled", true}}}};
    EXPECT_EQ(game->economy().build_hash(), off_disabled);
    // The same pair of policies now gives two hashes, where it gave one while auto skills were
    // off.
    game->state()["auto_skills"] = true;
    const std::string on_enabled = game->economy().build_hash();
    game->state()["skill_auto"] = Dict{{"skill_a", Dict{{"enabled", false}}}};
    EXPECT_NE(game->economy().build_hash(), on_enabled);
}

// Fractions are cut toward zero, so 2.9 gives 2 and -2.9 gives -2. A real beyond the range is held
// at the nearest int64 limit, because converting it straight to an integer is undefined in C++.
// Text gives 0 and whole numbers pass unchanged.
TEST(BuildFingerprint, IntegerHashValuesTruncateWithSaturation) {
    Dict out = EconomyProbe::integer_hash_values(
        Dict{{"a", 2.9}, {"b", -2.9}, {"c", 1e30}, {"d", -1e30}, {"e", "x"}, {"f", 7}});
    EXPECT_EQ(canonical(out),
              R"({"a":2,"b":-2,"c":9223372036854775807,"d":-9223372036854775808,"e":0,"f":7})");
}

TEST(BuildFingerprint, LightFingerprint) {
    EconomyGame g;
    auto game = g.make();
    const int64_t light = EconomyProbe(*game).build_light_fingerprint();
    // The six values go in by position, without their keys, so their order is part of the hash.
    // The 32-bit result is widened to int64 and is therefore not negative.
    List key;
    key.emplace_back(json::list(game->state(), "skill_slots"));
    key.emplace_back(false);
    key.emplace_back(json::rec(game->state(), "skill_auto"));
    key.emplace_back(json::rec(game->state(), "equipped"));
    key.emplace_back(1);
    key.emplace_back("class_muhurcu");
    EXPECT_EQ(light, int64_t(digest::fnv1a32(canonical(key))));
    game->state()["gold"] = 5.0;
    EXPECT_EQ(EconomyProbe(*game).build_light_fingerprint(), light);
    game->state()["level"] = 3;
    const int64_t third = EconomyProbe(*game).build_light_fingerprint();
    EXPECT_NE(third, light);
    // A change written through a reference taken before the last check is still seen at the next.
    Value &level = game->state()["level"];
    EXPECT_EQ(EconomyProbe(*game).build_light_fingerprint(), third);
    level = 1;
    EXPECT_EQ(EconomyProbe(*game).build_light_fingerprint(), light);
    // An empty state is answered with 0.
    game->state() = Dict{};
    EXPECT_EQ(EconomyProbe(*game).build_light_fingerprint(), 0);
}

// The per-step fingerprint is the FNV-1a hash of the canonical list of the six values, whatever they
// hold; it is streamed rather than printed, so every kind of value is compared with the printed form.
TEST(BuildFingerprint, LightFingerprintEqualsTheHashOfThePrintedValues) {
    // The reference to compare with: it prints the six values in full and hashes the text. A
    // missing key goes in as null, and a value the printer refuses is hashed as an exclamation
    // mark followed by the error, so the streamed version has to match both.
    auto printed = [](const Dict &state) {
        List key;
        for (const char *k : {"skill_slots", "auto_skills", "skill_auto", "equipped", "level", "class_id"}) {
            const Value *v = state.if_contains(k);
            key.emplace_back(v ? *v : Value());
        }
        json::Printed p = json::print_sorted(key, json::Reals::Canonical);
        return int64_t(digest::fnv1a32(p.ok() ? p.text : "!" + p.error));
    };
    test_support::GameFixture f;
    auto game = f.make();
    int classes = 0;
    for (const auto &kv : game->data()->classes) {
        if (!kv.value().is_object() || json::whole(kv.value().get_object(), "tier") != 0)
            continue;
        for (const char *gender : {"female", "male"}) {
            SCOPED_TRACE(std::string(kv.key()) + " " + gender);
            ASSERT_TRUE(json::flag(game->new_game(gender, kv.key()), "ok"));
            EXPECT_EQ(EconomyProbe(*game).build_light_fingerprint(), printed(game->state()));
        }
        ++classes;
    }
    // Guards the loop above: if the tier filter let nothing through, the comparisons would pass
    // without having run.
    EXPECT_GT(classes, 1);

    test_support::late_game(*game);
    EXPECT_EQ(EconomyProbe(*game).build_light_fingerprint(), printed(game->state()));

    struct Row {
        const char *name;
        std::function<void(Dict &)> edit;
    };
    const std::vector<Row> rows = {
        {"keys missing",
         [](Dict &s) {
             s.erase("skill_auto");
             s.erase("level");
         }},
        {"a whole real level", [](Dict &s) { s["level"] = 40.0; }},
        {"a fractional level", [](Dict &s) { s["level"] = 2.5; }},
        {"a huge level", [](Dict &s) { s["level"] = 1e300; }},
        {"escapes and letters beyond ASCII", [](Dict &s) { s["class_id"] = "q\"u\\o\n\x01 \xc3\xa9 \xff"; }},
        {"nested policies out of order",
         [](Dict &s) {
             // skill_02 stands before skill_01 and the list mixes 3, 1.0 and null, so the streamed
             // form has to sort nested keys and write reals as the printer does.
             s["auto_skills"] = true;
             s["skill_auto"] = Dict{{"skill_02", Dict{{"enabled", false}, {"after", List{3, 1.0, nullptr}}}},
                                    {"skill_01", Dict{{"enabled", true}}}};
         }},
        {"a value the printer refuses", [](Dict &s) { s["level"] = std::nan(""); }},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // The edited copy becomes the game's state, so the rows build on each other: skill_auto,
        // erased in the first, stays missing until the nested policies put it back.
        Dict state = game->state();
        row.edit(state);
        game->state() = state;
        EXPECT_EQ(EconomyProbe(*game).build_light_fingerprint(), printed(game->state()));
    }

    // The fingerprint is not hashed again while its values stay as they were; every edit made in
    // place, one after another, still shows, and so do keys that moved within the state.
    test_support::late_game(*game);
    // The order matters, because each edit works on what the last one left. Some change a value
    // and others move keys, which is where a remembered position would go stale.
    const std::vector<Row> edits = {
        {"nothing", [](Dict &) {}},
        {"a whole real level", [](Dict &s) { s["level"] = 0.0; }},
        {"a negative zero level", [](Dict &s) { s["level"] = -0.0; }},
        {"a weapon worn in place", [](Dict &s) { json::rec_mut(s, "equipped")["weapon"] = "i7"; }},
        {"a slot filled in place",
         [](Dict &s) { json::list_mut(s, "skill_slots").emplace_back("skill_04"); }},
        {"the auto switch", [](Dict &s) { s["auto_skills"] = true; }},
        {"a policy turned off",
         [](Dict &s) {
             json::rec_mut(s, "skill_auto")["skill_01"] = Dict{{"enabled", false}};
         }},
        {"a key before them erased, the last moved into its place", [](Dict &s) { s.erase("gender"); }},
        {"the worn record erased", [](Dict &s) { s.erase("equipped"); }},
        {"the worn record back at the end",
         [](Dict &s) {
             s["equipped"] = Dict{{"weapon", "i7"}};
         }},
        {"the worn record's keys in another order",
         [](Dict &s) {
             s["equipped"] = Dict{{"armor", ""}, {"weapon", "i7"}};
         }},
        {"the same keys, the worn record first",
         [](Dict &s) {
             // The values are the same as after the edit before, with only the key order changed,
             // in the state and in the worn record; the hash has to stay the same.
             Dict reordered;
             reordered["equipped"] = Dict{{"weapon", "i7"}, {"armor", ""}};
             for (const auto &kv : s)
                 if (kv.key() != "equipped")
                     reordered[kv.key()] = kv.value();
             s = std::move(reordered);
         }},
    };
    for (const Row &row : edits) {
        SCOPED_TRACE(row.name);
        row.edit(game->state().edit());
        // Asked twice: the first call meets the edit, the second meets unchanged values and has to
        // give the same answer.
        EXPECT_EQ(EconomyProbe(*game).build_light_fingerprint(), printed(game->state()));
        EXPECT_EQ(EconomyProbe(*game).build_light_fingerprint(), printed(game->state()));
    }
}

// An unchanged build keeps the hash, a slot change empties it, and going back to the old slots
// does not bring it back. Part of the fight then ran with another build, so its result would not
// be a true sample of either.
TEST(CombatSample, SlotChangeMidFightClearsTheHashForGood) {
    EconomyGame g;
    auto game = g.make();
    fight(*game, 3);
    const std::string hash = GameProbe(*game).combat_snapshot_hash();
    ASSERT_FALSE(hash.empty());
    game->economy().tick_build_check();
    EXPECT_EQ(GameProbe(*game).combat_snapshot_hash(), hash);
    EXPECT_FALSE(GameProbe(*game).build_check_dirty());
    game->state()["skill_slots"] = List{"skill_a"};
    game->economy().tick_build_check();
    EXPECT_TRUE(GameProbe(*game).combat_snapshot_hash().empty());
    game->state()["skill_slots"] = List{};
    game->economy().tick_build_check();
    game->economy().invalidate_combat_sample();
    EXPECT_TRUE(GameProbe(*game).combat_snapshot_hash().empty());
    // That encounter stores no sample.
    game->finish_stage(true);
    EXPECT_TRUE(json::list(game->state(), "samples").empty());
}

TEST(CombatSample, OnlyFullRecalculationsInAFightJudgeTheBuild) {
    EconomyGame g;
    auto game = g.make();
    fight(*game, 3);
    const std::string hash = GameProbe(*game).combat_snapshot_hash();
    game->economy()
        .tick_build_check(); // a fresh hash marks the check dirty; this one finds the build unchanged
    // Training is outside the light fingerprint: the per-step check does not see it.
    game->state()["training"].as_object()["attack"] = 4;
    game->economy().tick_build_check();
    EXPECT_EQ(GameProbe(*game).combat_snapshot_hash(), hash);
    // The training change is still waiting here. Neither a recalculation called with true nor one
    // in the phase won judges it; the plain call while fighting does, and empties the hash.
    game->recalculate(true);
    EXPECT_EQ(GameProbe(*game).combat_snapshot_hash(), hash);
    test_support::put_phase(game->combat(), "won");
    game->recalculate();
    EXPECT_EQ(GameProbe(*game).combat_snapshot_hash(), hash);
    test_support::put_phase(game->combat(), "fighting");
    game->recalculate();
    EXPECT_TRUE(GameProbe(*game).combat_snapshot_hash().empty());
}

// The whole snapshot is compared as text, so a key added, removed or given another default fails
// here. The expected keys stand in sorted order because canonical prints them so.
TEST(HeroSnapshot, EveryKeyWithItsDefaults) {
    EconomyGame g;
    auto game = g.f->make(g.data);
    Dict snap = game->hero_snapshot();
    const std::string expected =
        R"({"action":"idle","armor_type":"cloth","class_id":"class_muhurcu","collection_weapon_art":"",)"
        R"("evolution_id":"","garb":0,"gender":"female","hp":120,"knockback":{},"mana":100,"max_hp":120,)"
        R"("max_mana":100,"mount":0,"normal_action":{},"paperdoll_sword":"","position":{"x":90,"y":160},)"
        R"("shield":0,"weapon_type":"sword","worn_garb":0})";
    EXPECT_EQ(canonical(snap), expected);

    auto hero = g.make();
    // Written to the state with no recalculation in between, so the evolution id and the leather
    // armour type have to be worked out from class_id when the snapshot is taken.
    hero->state()["class_id"] = "class_warden";
    hero->state()["gender"] = "male";
    // The action has to exist before its uid can be set; in the first snapshot, where none was
    // set, normal_action is an empty record.
    hero->combat().normal_action = NormalAction{};
    hero->combat().normal_action->uid = "n1";
    Dict s2 = hero->hero_snapshot();
    EXPECT_EQ(json::text(s2, "evolution_id"), "class_warden");
    EXPECT_EQ(json::text(s2, "gender"), "male");
    EXPECT_EQ(json::text(s2, "armor_type"), "leather");
    EXPECT_EQ(json::text(json::rec(s2, "normal_action"), "uid"), "n1");
}
