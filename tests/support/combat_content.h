#pragma once
// The combat test catalogue: one region of twenty stages on the 5/10/20 terminal cadence, the four
// canonical enemies `enemy_01` to `enemy_04`, one boss, and stages of three waves with fixed strength
// and no stage curve, so every number of a fight is known in advance. A test changes documents or
// single rows (`combat_stage(root, n)`) in the edit it hands to `CombatGame`, before the root is
// written.

#include "combat/combat_state.h"
#include "support/game_content.h"
#include "support/game_fixture.h"

#include <memory>

namespace test_support {

inline Dict combat_stage_row(int number) {
    Dict row = fixture::stage_row(number);
    Dict &terminal = row["terminal"].as_object();
    terminal["id"] = "t" + std::to_string(number);
    terminal["name_en"] = "Terminal " + std::to_string(number);
    terminal["travel_distance"] = 120.0;
    if (terminal.contains("enemy_id"))
        terminal["enemy_id"] = "enemy_01";
    auto wave = [](int n, List spawns) { return Dict{{"wave", n}, {"spawns", std::move(spawns)}}; };
    auto spawn = [](const char *id, int count) { return Dict{{"enemy_id", id}, {"count", count}}; };
    row["waves"] =
        List{wave(1, List{spawn("enemy_01", 2), spawn("enemy_02", 1)}), wave(2, List{spawn("enemy_03", 2)}),
             wave(3, List{spawn("enemy_04", 1), spawn("enemy_01", 1)})};
    row["max_simultaneous_enemies"] = 4;
    row["base_enemy_stats"] = Dict{{"health", 100.0}, {"attack", 10.0}, {"defense", 2.0}};
    row["wave_health_multiplier"] = 1.5;
    // The waves stand as authored: no density reshaping.
    row["density_applied"] = true;
    return row;
}

inline void combat_content(fixture::Root &root) {
    game_content(root);
    auto enemy = [](const char *id, const char *name, const char *role, double hp, double atk) {
        return Dict{{"id", id},
                    {"prototype", true},
                    {"name_en", name},
                    {"role", role},
                    {"health_multiplier", hp},
                    {"attack_multiplier", atk},
                    {"defense_multiplier", 1.5},
                    {"normal_attack_interval_seconds", 1.8}};
    };
    root.doc("data/enemies.json") =
        Dict{{"enemies", List{enemy("enemy_01", "Skeleton", "normal", 1.0, 1.0),
                              enemy("enemy_02", "Hound", "fast", 0.8, 1.2),
                              enemy("enemy_03", "Guardian", "tank", 1.6, 0.9),
                              enemy("enemy_04", "Acolyte", "ranged_caster", 0.9, 1.1),
                              // The old test species stays for the rows of other fixtures.
                              Dict{{"id", "enemy_a"}, {"prototype", true}, {"role", "normal"}}}}};
    List rows;
    for (int n = 1; n <= 20; ++n)
        rows.emplace_back(combat_stage_row(n));
    root.doc("data/stages.json") = Dict{{"stages", rows}};
    // The hero of a new character, before gear and growth.
    root.doc("data/balance.json") = Dict{{"hero", Dict{{"health", 120.0},
                                                       {"attack", 12.0},
                                                       {"attack_speed", 1.0},
                                                       {"mana_max", 100.0},
                                                       {"focus_regen", 5.0}}}};
    Dict &flow = root.doc("data/combat/encounter_flow.json");
    flow = Dict{{"first_enemy_gap", 118.0},
                {"group_member_spacing", 24.0},
                {"spawn_interval_seconds", 0.45},
                {"contact_frontage_world", Dict{{"normal", 18.0}, {"boss", 34.0}}},
                {"contact_frontage_by_enemy_id", Dict{}}};
}

inline Dict &combat_stage(fixture::Root &root, int number) {
    return root.doc("data/stages.json")["stages"].as_array()[size_t(number - 1)].as_object();
}

// Records every stage finish with its reason and cause before finishing as the game does.
class TracingGame : public GameState {
public:
    using GameState::GameState;
    struct Finish {
        bool success;
        std::string reason;
        std::string cause;
    };
    std::vector<Finish> finishes;

protected:
    void _finish_stage(bool success, std::string_view reason, std::string_view failure_cause) override {
        finishes.push_back({success, std::string(reason), std::string(failure_cause)});
        GameState::_finish_stage(success, reason, failure_cause);
    }
};

// A game with a character over the combat catalogue; the generator starts from a fixed state.
struct CombatGame {
    explicit CombatGame(std::function<void(fixture::Root &)> edit = nullptr) {
        combat_content(root);
        if (edit)
            edit(root);
        root.write();
        data = std::make_shared<const ContentDB>(root.pack());
        f = std::make_unique<GameFixture>(nullptr, &root.pack());
        game = std::make_unique<TracingGame>(f->services, data);
        f->watch(*game);
        game->set_save_path("");
        game->set_auto_save_enabled(false);
        game->new_game();
        game->rng().set_state(20261231);
        f->rec = Recorded{};
    }
    TracingGame &g() { return *game; }
    // Combat events of one kind, in order.
    std::vector<Dict> events(const std::string &kind) const {
        std::vector<Dict> out;
        for (const auto &[k, payload] : f->rec.combat)
            if (k == kind)
                out.push_back(payload);
        return out;
    }
    std::vector<Enemy> &enemies() { return game->combat().enemies; }
    void kill_all() {
        for (Enemy &e : enemies())
            e.hp = 0.0;
    }

    fixture::Root root;
    std::shared_ptr<const ContentDB> data;
    std::unique_ptr<GameFixture> f;
    std::unique_ptr<TracingGame> game;
};

} // namespace test_support
