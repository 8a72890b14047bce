#pragma once
// A late-game character over the shipped content: five hundred items with affixes, the best three
// worn, ranks and training far along. Shared by the benchmarks and the fingerprint tests. The same
// character with the shipped catalogue skills in every slot it has open and three support companions
// at its side is the busiest fight a far player runs.

#include "base/format.h"
#include "combat/catalogue_skill_runtime.h"
#include "companions/oath_inscriptions.h"
#include "companions/witness_support.h"
#include "game/content_db.h"
#include "game/game_state.h"
#include "growth/promotion.h"
#include "support/game_probe.h"

#include <algorithm>
#include <string>
#include <vector>

namespace test_support {

inline void late_game(GameState &g) {
    g.state()["level"] = 2400;
    g.state()["highest_stage"] = 1200;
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
    g.state()["inventory"] = inventory;
    GameProbe(g).uid() = 500;
    g.state()["training"] = Dict{{"attack", 150000},          {"health", 140000},        {"recovery", 90000},
                                 {"crit_chance", 800},        {"crit_multiplier", 6000}, {"death_strike", 40},
                                 {"death_strike_chance", 300}};
    Dict ranks;
    for (int i = 1; i <= 25; ++i)
        ranks[fill("skill_%02d", {i})] = 1 + i % 10;
    g.state()["skill_ranks"] = ranks;
    g.state()["skill_slots"] = List{"skill_01", "skill_02", "skill_03"};
    g.recalculate();
}

// Every shipped catalogue row learned (ranks spread over 1 to 10), the open slots filled with the
// slotted ones in table order, and three support companions joined with some training.
inline void late_game_with_skills(GameState &g) {
    late_game(g);
    Dict &ranks = json::rec_mut(g.state(), "skill_ranks");
    int i = 0;
    for (const catalogue_skill_runtime::Row &row : catalogue_skill_runtime::catalogue(g).rows)
        ranks[row.id] = 1 + i++ % 10;
    List slots;
    for (const std::string &id : g.available_skills()) {
        const catalogue_skill_runtime::Row *row = catalogue_skill_runtime::find(g, id);
        if (row && row->needs_slot && int64_t(slots.size()) < g.active_skill_capacity())
            slots.emplace_back(id);
    }
    g.state()["skill_slots"] = slots;
    g.state()["auto_skills"] = true;
    Dict members;
    for (const witness_support::Definition &d : witness_support::DEFINITIONS) {
        if (d.id == "mara_bellwatch")
            continue;
        Dict tracks;
        for (std::string_view track : d.tracks)
            tracks[track] = 8;
        members[d.id] = Dict{{"joined", true}, {"tracks", std::move(tracks)}};
    }
    g.state()[witness_support::KEY] = Dict{{"version", 1}, {"revision", 1}, {"members", std::move(members)}};
    g.recalculate();
}

// The character of `late_game_with_skills` with its slotted attack skills raised to level 40, where
// their brand slots open; with `branded`, five of them carry the five brands and the page in force
// wears a stone in each socket. Answers the slotted attack skills in bar order.
inline std::vector<std::string> late_game_branded(GameState &g, bool branded) {
    std::vector<std::string> attack;
    for (const catalogue_skill_runtime::Row *row : catalogue_skill_runtime::equipped(g))
        if (row->effect == catalogue_skill_runtime::Effect::Damage && row->needs_slot)
            attack.push_back(row->id);
    Dict &ranks = json::rec_mut(g.state(), "skill_ranks");
    for (const std::string &id : attack)
        ranks[id] = 40;
    if (branded) {
        const char *kinds[] = {"bleed", "daze", "thorns", "leech", "haste"};
        Dict slots;
        for (size_t i = 0; i < 5 && i < attack.size(); ++i)
            slots[attack[i]] = kinds[i];
        g.state()["skill_brands"] = Dict{{"version", 1}, {"revision", 1}, {"slots", std::move(slots)}};
        List pages{List{1, 2, 3}};
        for (int i = 1; i < 5; ++i)
            pages.emplace_back(List{0, 0, 0});
        g.state()["skill_stones"] = Dict{{"version", 1}, {"revision", 1}, {"pages", std::move(pages)}};
    }
    g.recalculate();
    return attack;
}

// Makes `g` a character the save check accepts: item levels within their rows' ranges, nothing worn
// (its starter gear is gone), and only the skill ranks and slots of skills the shipped content knows.
inline void keep_to_shipped_content(GameState &g) {
    for (Value &v : g.state()["inventory"].as_array()) {
        Dict &item = v.as_object();
        const Dict &row = json::rec(g.data()->items, json::text(item, "item_id"));
        const double low = json::num(row, "level_min", 1.0);
        item["level"] = std::clamp(json::num(item, "level", low), low, json::num(row, "level_max", low));
    }
    g.state()["equipped"] = Dict{{"weapon", ""}, {"armor", ""}, {"talisman", ""}};
    Dict known;
    for (const auto &kv : json::rec(g.state(), "skill_ranks"))
        if (g.data()->skills.contains(kv.key()))
            known[kv.key()] = kv.value();
    g.state()["skill_ranks"] = std::move(known);
    g.fight().sync_skills();
    g.recalculate();
}

// The last promotion rank with all seven lines of the combat inscription page written at the top of
// their tier-3 ranges.
inline void inscribe_combat_page(GameState &g) {
    const int64_t last = int64_t(promotion::rank_table(g.data().get()).rows.size()) - 1;
    g.state()["promotion"] = Dict{{"rank", last}, {"revision", 0}};
    Dict r = oath_inscriptions::empty();
    List &lines = json::rec_mut(r, "pages")["combat"].as_array();
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::string_view stat = oath_inscriptions::IDS[i];
        const oath_inscriptions::Range range = oath_inscriptions::range(stat, 3);
        lines[i] = Dict{{"stat", std::string(stat)}, {"tier", 3}, {"value", range.high}, {"locked", false}};
    }
    g.state()[oath_inscriptions::KEY] = r;
    g.recalculate();
}

} // namespace test_support
