#pragma once
// A small mastery over the skill test catalogue: two pages of four awakenings, five catalogue rows of
// their elements (two fire skills of one family, one without, a fire buff and a lone water skill), one
// collection worth 100 points a rank of `mf_a`, and a tree of two grades. Mastery opens at rank 2.

#include "skills/skill_mastery.h"
#include "support/skill_content.h"

namespace test_support {

inline Dict mastery_pages_doc() {
    auto step = [](int64_t cost, double damage, int64_t hits, const char *label) {
        return Dict{{"cost", cost}, {"damage", damage}, {"hits", hits}, {"label", label}};
    };
    Dict last = step(40, 3.0, 3, "Inferno ×3");
    last["requires_family_equipped"] = true;
    return Dict{{"pages", List{"fire", "water"}},
                {"awakenings", List{step(10, 1.2, 1, "Spark ×1.2"), step(20, 1.5, 2, "Ember ×1.5"),
                                    step(30, 2.0, 2, "Blaze"), last}},
                {"unlock_rank", 2}};
}

inline Dict mastery_node(int64_t i, int64_t grade, int64_t n, int64_t x, int64_t y, List need, int64_t type,
                         int64_t cost, int64_t max, Dict extra = {}) {
    Dict d{{"i", i},       {"grade", grade}, {"n", n},    {"x", x}, {"y", y}, {"need", std::move(need)},
           {"type", type}, {"cost", cost},   {"max", max}};
    for (const auto &kv : extra)
        d[kv.key()] = kv.value();
    return d;
}

// Grade 1 is a diamond of links from node 1 up to the family node 4; node 9, the highest number,
// stands alone and opens grade 2.
inline Dict mastery_tree_doc() {
    auto stat = [](int64_t upgrade, double value) { return Dict{{"upgrade", upgrade}, {"value", value}}; };
    auto seal = [](const char *wallet, int64_t amount) { return Dict{{"reward", List{wallet, amount}}}; };
    return Dict{
        {"collections", List{Dict{{"point", 100}, {"members", List{List{"skill", "mf_a"}}}, {"max", 10}}}},
        {"families", Dict{{"7", List{"mf_a", "mf_b"}}, {"8", List{"mw_a"}}}},
        {"effects", Dict{{"1", "attack_percent"},
                         {"2", "health_percent"},
                         {"3", "gold_percent"},
                         {"4", "exp_percent"},
                         {"5", "skill_damage_percent"},
                         {"6", "boss_damage_percent"},
                         {"7", "normal_damage_percent"}}},
        {"nodes", List{mastery_node(1, 1, 1, 2, 1, {}, 1, 10, 3, stat(1, 5)),
                       mastery_node(2, 1, 2, 1, 2, {1}, 1, 10, 3, stat(2, 10)),
                       mastery_node(3, 1, 3, 3, 2, {1}, 2, 10, 5, seal("diamond", 50)),
                       mastery_node(4, 1, 4, 2, 3, {2, 3}, 0, 10, 3, Dict{{"attack_type", 7}}),
                       mastery_node(5, 1, 5, 1, 3, {1}, 2, 5, 2, seal("cinder", 3)),
                       mastery_node(6, 1, 6, 3, 3, {1}, 2, 5, 2, seal("diamond", 0)),
                       mastery_node(9, 1, 9, 2, 4, {}, 1, 1, 1, stat(9, 1)),
                       mastery_node(10, 2, 1, 2, 1, {}, 1, 10, 2, stat(3, 4)),
                       mastery_node(11, 2, 2, 2, 2, {1}, 1, 10, 2, stat(4, 4)),
                       mastery_node(12, 2, 3, 1, 3, {2}, 1, 10, 2, stat(5, 3)),
                       mastery_node(13, 2, 4, 2, 3, {2}, 1, 10, 2, stat(6, 2)),
                       mastery_node(14, 2, 5, 3, 3, {2}, 1, 10, 2, stat(7, 1))}}};
}

inline List mastery_catalogue_rows() {
    auto damage = [](const char *id, const char *element, const char *family) {
        Dict extra{{"element", element}, {"effect", "damage"}, {"base_percent", 100}};
        if (*family)
            extra["family"] = family;
        return catalogue_row(id, "cooldown", 5, std::move(extra));
    };
    return List{damage("mf_a", "fire", "7"), damage("mf_b", "fire", "7"), damage("mf_c", "fire", ""),
                catalogue_row("mf_buff", "cooldown", 5,
                              Dict{{"effect", "buff_attack"}, {"base_percent", 10}, {"duration_seconds", 5}}),
                damage("mw_a", "water", "8")};
}

// Adds the two documents and the rows to a root that already holds the skill test catalogue.
inline void mastery_content(fixture::Root &root) {
    List &rows = root.doc("data/combat/catalogue_skills_v1.json")["skills"].as_array();
    for (const Value &row : mastery_catalogue_rows())
        rows.push_back(row);
    root.files[std::string(skill_mastery::PATH)] = mastery_pages_doc();
    root.files[std::string(skill_mastery::TREE_PATH)] = mastery_tree_doc();
}

} // namespace test_support
