#pragma once
// Packaged content a game state can be made from: the minimal catalogue, the starter items, a class
// of each tier and the construction tables as shipped.

#include "game/content_db.h"
#include "support/content_fixture.h"

#include <fstream>
#include <memory>
#include <sstream>

namespace test_support {

// A document of the source tree's packaged data, parsed.
inline Value shipped_document(const std::string &path) {
    std::ifstream in(std::string(DRAVIK_SOURCE_DIR) + "/" + path);
    std::stringstream text;
    text << in.rdbuf();
    return json::parse(text.str()).value;
}

// The equipment collection's documents as shipped.
inline const char *const EQUIPMENT_DOCUMENTS[] = {
    "data/equipment/collection_contract.json",  "data/equipment/normal_copy_goals.json",
    "data/equipment/greatsword_art_v1.json",    "data/economy/equipment_enhance_v1.json",
    "data/economy/equipment_awakening_v1.json", "data/economy/rea700_tables.json",
    "data/economy/economy_balance_v2.json",     "data/localization.json"};

// The tables a game state is built from, copied as shipped into `root`, with the equipment
// collection's, the spirits', the mantles', the summons' and the oath companion's documents (a saved
// collection, spirit, mantle, summon or oath companion record cannot be judged without them).
inline void shipped_construction_tables(fixture::Root &root) {
    for (const char *path :
         {"data/ui/active_slot_progression.json", "data/combat/normal_attack_profiles.json",
          "data/combat/encounter_flow.json", "data/combat/field_cycle.json", "data/story/region_quests.json",
          "data/economy/regional_essence.json", "data/economy/soul_weapons.json",
          "data/economy/engraving_v1.json", "data/presentation/best_gear_v1.json",
          "data/progression/bound_lanterns.json", "data/progression/spirit_level_costs_v1.json",
          "data/progression/seal_mantles.json", "data/progression/mantle_awakening_v1.json",
          "data/progression/oath_companions.json", "data/progression/class_summons.json",
          "data/economy/quest_summon.json"})
        root.files[path] = shipped_document(path);
    for (const char *path : EQUIPMENT_DOCUMENTS)
        root.files[path] = shipped_document(path);
}

inline void game_content(fixture::Root &root) {
    fixture::minimal_content(root);
    List &items = root.doc("data/items.json")["items"].as_array();
    auto item = [](const char *id, const char *slot) {
        return Dict{{"id", id},       {"prototype", true},          {"rarity", "common"},
                    {"slot", slot},   {"sources", List{"starter"}}, {"level_min", 1},
                    {"level_max", 10}};
    };
    items.emplace_back(item("item_001", "weapon"));
    items.emplace_back(item("item_009", "armor"));
    List &classes = root.doc("data/classes.json")["classes"].as_array();
    classes.clear();
    classes.emplace_back(
        Dict{{"id", "class_muhurcu"}, {"prototype", true}, {"tier", 0}, {"signature_skill_id", "skill_a"}});
    // A starting class other than the default names itself as its root, or its saves could not load.
    classes.emplace_back(Dict{{"id", "class_ashen"},
                              {"prototype", true},
                              {"tier", 0},
                              {"root_class_id", "class_ashen"},
                              {"signature_skill_id", "skill_a"}});
    classes.emplace_back(
        Dict{{"id", "class_warden"}, {"prototype", true}, {"tier", 1}, {"root_class_id", "class_muhurcu"}});
    shipped_construction_tables(root);
    root.write();
}

} // namespace test_support
