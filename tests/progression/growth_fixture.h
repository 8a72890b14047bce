/*
 * Builds a growth document and a drill ledger document, lays them beside the economy fixture's
 * content and hands out games that run on them. GrowthGame takes an optional edit that changes
 * both documents before they are stored. Each make() works out the stats and then empties the
 * recorder, which all games of one GrowthGame share through the economy fixture. The free
 * functions reach into a game's state to set up or read its growth record.
 */
#pragma once
// A game over the small economy catalogue with a growth document of seven stats and a three-grade
// drill ledger, small enough to count every point by hand.

#include "economy/economy_fixture.h"
#include "growth/drill_ledger.h"
#include "growth/growth_points.h"

#include <functional>
#include <string>

namespace growth_test {

// Max Lv 10 each; Strength grows with the stage, Dodge costs 2 Over Points a step of 3.
inline Dict growth_doc() {
    auto stat = [](const char *name, double per_point, Dict extra = {}) {
        Dict d{
            {"name", name}, {"max_base", 10}, {"per_point", per_point}, {"over_cost", 1}, {"over_step", 5}};
        // Extras are written last, so they win over the defaults: Dodge's over_cost 2 replaces 1
        // and its over_step 3 replaces 5.
        for (const auto &kv : extra)
            d[kv.key()] = kv.value();
        return d;
    };
    return Dict{
        {"stats", Dict{{"str", stat("Strength", 2.0, {{"percent_per_point", 0.01}, {"stage_scaled", true}})},
                       {"hp", stat("Health", 10.0, {{"percent_per_point", 0.1}})},
                       {"vit", stat("Vitality", 1.0, {{"max_hp_regen_per_point", 0.01}})},
                       {"cri", stat("Critical", 0.1, {{"percent_per_point", 0.1}})},
                       {"luk", stat("Luck", 0.1, {{"percent_per_point", 0.5}})},
                       {"acc", stat("Accuracy", 3.0)},
                       {"dodge", stat("Dodge", 2.0, {{"over_cost", 2}, {"over_step", 3}})}}},
        {"base_points", 4},
        {"points_per_level", 3},
        {"reset_cost_diamond", 50}};
}

// SP goal 100 over 4 nodes; grade 0 asks level 5, grade 1 level 10, grade 2 is the last.
inline Dict ledger_doc() {
    // The stat points are paid per lit node, not per grade: grade 1 with all 4 nodes lit gives 4 ×
    // 2 = 8.
    auto grade = [](int64_t g, int64_t cap, int64_t next, int64_t points, int64_t over, double hp) {
        return Dict{
            {"grade", g},          {"cap", cap},      {"next_level", next},     {"stat_points", points},
            {"over_points", over}, {"mentor_hp", hp}, {"scarecrow_hp", hp / 2}, {"max_xp", hp * 0.4}};
    };
    return Dict{
        {"grades", List{grade(0, 2, 5, 1, 4, 100), grade(1, 3, 10, 2, 6, 200), grade(2, 4, 0, 3, 8, 400)}},
        {"sp_goal", 100},
        {"sp_nodes", 4},
        {"max_mult", 3},
        {"reset_cost_diamond", 30},
        {"mentor", "Varn"}};
}

struct GrowthGame {
    explicit GrowthGame(std::function<void(Dict &growth, Dict &ledger)> edit = nullptr)
        : economy(false, [edit](fixture::Root &root) {
              Dict growth = growth_doc(), ledger = ledger_doc();
              if (edit)
                  edit(growth, ledger);
              root.files[std::string(growth_points::PATH)] = growth;
              root.files[std::string(drill_ledger::PATH)] = ledger;
          }) {}
    std::unique_ptr<GameState> make() {
        auto game = economy.make();
        game->recalculate();
        // Cleared after the recalculation, so events() starts without anything the set-up
        // recorded.
        economy.f->rec = {};
        return game;
    }
    const ContentDB *db() const { return economy.data.get(); }
    std::vector<std::string> &events() { return economy.f->rec.events; }
    // The fault sits on the write of the temporary save file. Call it after make(), so that it
    // meets the save under test.
    void fail_next_save() {
        economy.f->faulty.fail_on(FaultyFileSystem::Op::Write,
                                  std::string(GameState::SAVE_FILE_NAME) + ".tmp");
    }
    economy_test::EconomyGame economy;
};

// The reference points into the live state; fetch it again after anything that replaces the
// record, such as a rollback or a load.
inline Dict &growth_record(GameState &game) {
    return game.state()[growth_points::KEY].as_object();
}

// A stat the record does not list reads as 0.
inline int64_t spent(const GameState &game, const char *stat) {
    return json::whole(json::rec(json::rec(game.state(), growth_points::KEY), "spent"), stat);
}

} // namespace growth_test
