#pragma once
// The combat test catalogue with a skill catalogue: the `skill_22` template in the skills table, one
// catalogue row of each kind the skill tests need, and a packaged icon for every row but
// `skill_noart`. The tests learn and slot the rows by hand.

#include "support/combat_content.h"

#include <string>

namespace test_support {

inline Dict catalogue_row(const char *id, const char *trigger, double value, Dict extra = {}) {
    Dict row{{"id", id},
             {"name_en", std::string("Row ") + id},
             {"kind", "active"},
             {"element", "fire"},
             {"rarity", "common"},
             {"mp_cost", 20},
             {"trigger", Dict{{"type", trigger}, {"value", value}}}};
    for (const auto &kv : extra)
        row[kv.key()] = kv.value();
    return row;
}

inline List test_catalogue_rows() {
    return List{
        // Shares its id with the content skill of the minimal catalogue.
        catalogue_row("skill_a", "cooldown", 5, Dict{{"name_en", "Test Strike"}, {"base_percent", 100}}),
        catalogue_row("skill_bolt", "cooldown", 6,
                      Dict{{"element", "water"}, {"base_percent", 150}, {"per_level_percent", 3}}),
        catalogue_row("skill_cap", "cooldown", 8,
                      Dict{{"base_percent", 120}, {"per_level_percent", 4}, {"value_level_cap", 50}}),
        catalogue_row("skill_count", "attack_count", 5, Dict{{"base_percent", 200}}),
        catalogue_row("skill_stack", "attack_count", 3,
                      Dict{{"stacking", true}, {"effect", "buff_attack"}, {"base_percent", 2}}),
        catalogue_row("skill_speedstack", "attack_count", 3,
                      Dict{{"stacking", true}, {"effect", "buff_attack_speed"}, {"base_percent", 10}}),
        catalogue_row("skill_might", "always_on", 0, Dict{{"effect", "buff_attack"}, {"base_percent", 10}}),
        catalogue_row("skill_haste", "always_on", 0,
                      Dict{{"effect", "buff_attack_speed"}, {"base_percent", 20}}),
        catalogue_row("skill_vigor", "always_on", 0,
                      Dict{{"effect", "stat_multiplier"}, {"base_percent", 10}}),
        catalogue_row("skill_free", "time_ramp", 10,
                      Dict{{"needs_slot", false}, {"element", "earth"}, {"base_percent", 90}}),
        catalogue_row("skill_delay", "delayed_cooldown", 12, Dict{{"element", "wind"}}),
        catalogue_row("skill_record", "record_release", 18, Dict{{"effect", "record_release"}}),
        catalogue_row("skill_rally", "cooldown", 12,
                      Dict{{"effect", "buff_attack"}, {"base_percent", 25}, {"duration_seconds", 8}}),
        catalogue_row("skill_noart", "cooldown", 5),
    };
}

// Adds the skill catalogue to a combat catalogue root (an edit for `CombatGame`).
inline void skill_catalogue(fixture::Root &root) {
    List &skills = root.doc("data/skills.json")["skills"].as_array();
    skills.emplace_back(Dict{{"id", "skill_22"},
                             {"prototype", true},
                             {"name_en", "Fire Wave"},
                             {"element", "fire"},
                             {"catalogue_element", "fire"},
                             {"unlock", "stage_01_01"},
                             {"cooldown_seconds", 8.0},
                             {"rank_max", 10},
                             {"params", Dict{}}});
    const List rows = test_catalogue_rows();
    root.doc("data/combat/catalogue_skills_v1.json") = Dict{{"skills", rows}};
    for (const Value &row : rows) {
        const std::string id(row.get_object().at("id").get_string());
        if (id != "skill_noart")
            root.files["assets/presentation/icons/" + id + ".png"] = "png";
    }
}

// A game over that catalogue whose saves go to the scratch folder, so a test can make them fail.
struct SkillGame : CombatGame {
    explicit SkillGame(std::function<void(fixture::Root &)> more = nullptr)
        : CombatGame([more](fixture::Root &root) {
              skill_catalogue(root);
              if (more)
                  more(root);
          }) {}
    // Learns `ids` at rank 1 and puts them into the first slots.
    void learn_and_slot(std::initializer_list<const char *> ids) {
        Dict &ranks = json::rec_mut(g().state(), "skill_ranks");
        List slots;
        for (const char *id : ids) {
            ranks[id] = 1;
            slots.emplace_back(id);
        }
        g().state()["skill_slots"] = slots;
    }
    void saving_on() {
        g().set_save_path(GameState::SAVE_FILE_NAME);
        g().set_auto_save_enabled(true);
    }
};

} // namespace test_support
