/*
 * Supplies the content, the game and the running fight that economy tests start from.
 * economy_content rewrites the documents of a fixture root, EconomyGame packs that root into one
 * content database, and each call of make returns a new character over it. The documents must be
 * final before the pack is read, so a test changes them through the tweak and not afterwards. The
 * games use the fixture and root held by EconomyGame, which therefore has to outlive them.
 */
#pragma once
// A game over a small economy catalogue: starter and tutorial items with base stats, a weapon with an
// affix pool, armour that drops turn into weapons, the hero's balance row and weapon types, 40 stages
// over two regions with a first-clear item on stage 2.

#include "combat/combat_state.h"
#include "combat/game_fight.h"
#include "game/content_db.h"
#include "game/game_economy.h"
#include "support/content_fixture.h"
#include "support/game_content.h"
#include "support/game_fixture.h"

#include <functional>
#include <memory>

namespace economy_test {

inline Dict item(const char *id, const char *slot, const char *rarity, List sources, Dict extra = {}) {
    Dict d{{"id", id},
           {"prototype", true},
           {"name_en", std::string("Name of ") + id},
           {"slot", slot},
           {"rarity", rarity},
           {"sources", std::move(sources)},
           {"level_min", 1},
           {"level_max", 10},
           {"base_stats_at_level_min", Dict{{"attack", 10}, {"health", 20}, {"element_power", 4}}}};
    // The extra fields go in last and replace a default of the same name: item_w3 gets level_min 5
    // instead of 1, and item_002 its own name.
    for (const auto &kv : extra)
        d[kv.key()] = kv.value();
    return d;
}

// The shipped stage cycle document, generating a few stages past the catalogue and mailing a tier-end
// reward every two stages.
inline Dict milestone_cycles() {
    Dict doc = test_support::shipped_document("data/progression/stage_cycles_v1.json").as_object();
    doc["initial_horizon"] = 60;
    doc["milestones"].as_object()["tier_end"].as_object()["every"] = 2;
    return doc;
}

// Starts from the minimal content with 40 stages, replaces its classes and items, and patches
// single stages. The stage list counts from 0, so stages[1] is stage 2.
inline void economy_content(fixture::Root &root, bool milestones = false) {
    fixture::minimal_content(root, 40);
    // A reference into the root's own document: clearing and filling it changes what write puts
    // out.
    List &classes = root.doc("data/classes.json")["classes"].as_array();
    classes.clear();
    classes.emplace_back(
        Dict{{"id", "class_muhurcu"}, {"prototype", true}, {"tier", 0}, {"signature_skill_id", "skill_a"}});
    classes.emplace_back(
        Dict{{"id", "class_warden"}, {"prototype", true}, {"tier", 1}, {"root_class_id", "class_muhurcu"}});
    test_support::shipped_construction_tables(root);
    List &items = root.doc("data/items.json")["items"].as_array();
    items.clear();
    items.emplace_back(item("item_001", "weapon", "common", List{"starter"}, Dict{{"weapon_type", "sword"}}));
    items.emplace_back(item("item_009", "armor", "common", List{"starter"},
                            Dict{{"appearance", Dict{{"armor_model", "leather"}}}}));
    items.emplace_back(
        item("item_002", "talisman", "magic", List{"tutorial"},
             Dict{{"name_en", "Ember Charm"}, {"special_effect", Dict{{"effect_id", "axe_spill"}}}}));
    // Asks for two affixes out of the three in pool p1, so a roll has a choice to make.
    items.emplace_back(item("item_w2", "weapon", "rare", List{"forge", "normal"},
                            Dict{{"weapon_type", "axe"}, {"affix_pool_id", "p1"}, {"affix_count", 2}}));
    items.emplace_back(
        item("item_w3", "weapon", "rare", List{"normal"}, Dict{{"level_min", 5}, {"level_max", 8}}));
    items.emplace_back(item("item_r", "weapon", "rare", List{"boss"})); // the boss's loot table names it
    items.emplace_back(item("item_a2", "armor", "rare", List{"normal", "forge"}));
    items.emplace_back(item("item_a3", "armor", "epic", List{"normal"}));
    // Asks for three affixes although pool p2 holds only two, the case in which the pool runs out.
    items.emplace_back(item("item_many", "weapon", "common", List{"boss"},
                            Dict{{"affix_pool_id", "p2"}, {"affix_count", 3}}));
    root.doc("data/loot.json")["affix_pools"] =
        Dict{{"p1", List{Dict{{"id", "flat_attack"}, {"min", 1}, {"max", 5}},
                         Dict{{"id", "attack_percent"}, {"min", 0.1}, {"max", 0.2}},
                         Dict{{"id", "crit_chance"}, {"min", 0.01}, {"max", 0.02}}}},
             {"p2", List{Dict{{"id", "flat_attack"}, {"min", 1}, {"max", 5}},
                         Dict{{"id", "crit_chance"}, {"min", 0.01}, {"max", 0.02}}}}};
    root.doc("data/balance.json") =
        Dict{{"hero", Dict{{"attack", 10.0},
                           {"health", 100.0},
                           {"element_power", 5.0},
                           {"crit_chance", 0.05},
                           {"crit_multiplier", 1.5},
                           {"focus_regen", 2.0}}},
             {"weapon_types", Dict{{"sword", Dict{{"attacks_per_second", 1.0}}},
                                   {"axe", Dict{{"attacks_per_second", 1.25}, {"bonus_crit", 5.0}}}}}};
    List &stages = root.doc("data/stages.json")["stages"].as_array();
    stages[1].as_object()["first_clear_extra"] = Dict{{"gold", 7}, {"ash_iron", 3}, {"item_id", "item_w2"}};
    // Stage 3 has uneven rewards and a terminal share of a quarter: 25.25 of 101 gold and 12.75 of
    // 51 experience, so rounding shows. Stages 4 and 6 below take the two ends, a share of nothing
    // and a share of everything.
    stages[2].as_object()["reward"] = Dict{{"gold", 101}, {"xp", 51}};
    stages[2].as_object()["terminal"].as_object()["reward_share"] = 0.25;
    stages[3].as_object()["terminal"].as_object()["reward_share"] = 0.0;
    stages[5].as_object()["terminal"].as_object()["reward_share"] = 1.0;
    root.doc("data/skills.json")["skills"].as_array().emplace_back(
        Dict{{"id", "skill_09"}, {"prototype", true}, {"catalogue_element", "earth"}});
    root.doc("data/bosses.json")["bosses"].as_array()[0].as_object()["time_limit_seconds"] = 25.0;
    stages[9].as_object()["first_clear_extra"] = Dict{{"gold", 4}, {"item_id", "item_w2"}};
    if (milestones)
        root.doc("data/progression/stage_cycles_v1.json") = milestone_cycles();
    root.write();
}

// A game over the catalogue with a fresh character, saves on and synchronous unless a test says
// otherwise.
struct EconomyGame {
    // The tweak runs on the finished catalogue and can override any part of it. The content was
    // already written by then, so it is written again before the pack is read.
    explicit EconomyGame(bool milestones = false, std::function<void(fixture::Root &)> tweak = nullptr) {
        economy_content(root, milestones);
        if (tweak) {
            tweak(root);
            root.write();
        }
        data = std::make_shared<const ContentDB>(root.pack());
        f = std::make_unique<test_support::GameFixture>(nullptr, &root.pack());
    }
    // The generator is seeded twice: before new_game, so that the character comes out the same,
    // and after it, so that a test's first draw does not depend on how many draws the creation
    // took.
    std::unique_ptr<GameState> make(uint64_t seed = 7) {
        auto game = f->make(data);
        game->rng().set_state(seed);
        game->new_game("female", "class_muhurcu");
        game->rng().set_state(seed);
        game->set_async_transaction_saves(false);
        // Drops what was recorded while the character was made, so tests count only their own
        // events.
        f->rec = {};
        return game;
    }
    // The order matters: the database and the fixture are built from the root's pack, so the root
    // comes first and is destroyed last.
    fixture::Root root;
    std::shared_ptr<const ContentDB> data;
    std::unique_ptr<test_support::GameFixture> f;
};

// Puts the game into a running fight on `stage` in `mode`, with the sample hash of its build.
inline void fight(GameState &game, int64_t stage, const char *mode = "field", double elapsed = 42.0) {
    // Clears the fight that was there before the new one is set up field by field.
    game.fight().idle_combat();
    test_support::put_phase(game.combat(), "fighting");
    game.combat().stage = stage;
    game.combat().mode = mode_from(mode);
    game.combat().enter(EncounterPhase::Terminal);
    game.combat().elapsed = elapsed;
    game.combat().hero_hp = 50.0;
    game.combat().hero_max_hp = 120.0;
    game.recalculate();
    // The hash is taken after the recalculation, so the snapshot belongs to the build the hero now
    // has.
    game.economy().set_combat_snapshot_hash(game.economy().build_hash());
}

} // namespace economy_test
