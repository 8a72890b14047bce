#pragma once
// A late-game character over the shipped content: five hundred items with affixes, the best three
// worn, ranks and training far along. Shared by the benchmarks and the fingerprint tests.

#include "base/format.h"
#include "game/content_db.h"
#include "game/game_state.h"
#include "support/game_probe.h"

#include <string>
#include <vector>

namespace test_support {

inline void late_game(GameState &g) {
    g.state["level"] = 2400;
    g.state["highest_stage"] = 1200;
    std::vector<std::string> ids;
    for (const auto &kv : g.data()->items)
        ids.emplace_back(kv.key());
    if (ids.empty())
        ids.emplace_back("item_001");
    List inventory;
    for (int i = 0; i < 500; ++i) {
        List affixes;
        for (const char *a : {"flat_attack", "attack_percent", "crit_multiplier"})
            affixes.emplace_back(Dict{{"id", a}, {"value", 0.5 + i % 7}});
        inventory.emplace_back(Dict{{"uid", "i" + std::to_string(i + 1)},
                                    {"item_id", ids[size_t(i) % ids.size()]},
                                    {"level", 1 + i % 10},
                                    {"upgrade", i % 11},
                                    {"affixes", affixes},
                                    {"locked", false},
                                    {"spent_iron", 0},
                                    {"spent_gold", 0}});
    }
    g.state["inventory"] = inventory;
    GameProbe(g).uid() = 500;
    g.state["training"] = Dict{{"attack", 150000},          {"health", 140000},        {"recovery", 90000},
                               {"crit_chance", 800},        {"crit_multiplier", 6000}, {"death_strike", 40},
                               {"death_strike_chance", 300}};
    Dict ranks;
    for (int i = 1; i <= 25; ++i)
        ranks[fill("skill_%02d", {i})] = 1 + i % 10;
    g.state["skill_ranks"] = ranks;
    g.state["skill_slots"] = List{"skill_01", "skill_02", "skill_03"};
    g._recalculate();
}

} // namespace test_support
