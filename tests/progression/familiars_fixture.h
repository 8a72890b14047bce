/*
 * Builds a game whose familiars content comes from familiars_doc. FamiliarsGame puts that document
 * into the economy fixture's root while the root is being filled, and make then produces a game
 * state to play on. Tests write a record into the state, call the code under test and look at the
 * result through stored. The expected numbers in the tests are worked out from the values here, so
 * changing one means recounting them.
 */
#pragma once
// A game over the small economy catalogue with a familiars document small enough to count by hand:
// four levels (the last one the top), pity every fourth draw, three covens, a crypt period of one
// minute and mastery that climbs two levels.

#include "companions/familiars.h"
#include "economy/economy_fixture.h"
#include "game/game_state.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace familiars_test {

inline Dict mastery_rows() {
    auto row = [](int64_t need, double v) {
        // The columns are different multiples of `v`, except equip_atk and player_atk, so a
        // mixed-up column mostly shows in the result. With v = 10 they are 10, 20, 5, 30 and 10.
        return Dict{{"need", need},       {"equip_atk", v},        {"equip_hp", 2 * v},
                    {"attribute", v / 2}, {"familiar_atk", 3 * v}, {"player_atk", v}};
    };
    // The 99 sits in row 0, which must not count, so including it by mistake gives a plainly wrong
    // sum. The last row's need of 0 ends the climb.
    return Dict{{"attribute", List{row(10, 99), row(20, 10), row(0, 10)}},
                {"battle", List{row(10, 99), row(20, 10), row(0, 10)}},
                {"weapon", List{row(10, 99), row(20, 10), row(0, 10)}}};
}

// Level L of the skills: attribute 10 × (L + 1) %; the scythe reaches 0 steps at 100 %, the spear 5 at
// 50 %; the fox hits 5 times, the painter L + 1 times, the shaman 20 times.
inline Dict familiars_doc() {
    List skills, levels;
    // The draw chances add up to 100 and leave out level 3. The top level also has no upgrade
    // chance and no cost.
    const double gacha[] = {60, 30, 10, 0};
    const double up[] = {30, 20, 10, 0};
    const int64_t cost[] = {10, 20, 40, 0};
    for (int64_t l = 0; l < 4; ++l) {
        const double a = 10.0 * double(l + 1);
        // The inner lists follow the order of the ids in "slots": the second range entry is the
        // spear's and the third hit count the shaman's. Reordering one means reordering the other.
        skills.push_back(Dict{{"attribute", List{a, a, a, a}},
                              {"range", List{List{0, 100}, List{5, 50}, List{1, 100}, List{1, 100}}},
                              {"hits", List{5, l + 1, 20, 1}},
                              {"grade", 0}});
        levels.push_back(
            Dict{{"level", l}, {"gacha", gacha[l]}, {"upgrade_prob", up[l]}, {"soul_cost", cost[l]}});
    }
    Dict names;
    for (const char *id : {"fire", "water", "wind", "earth", "fox", "painter", "shaman", "cannon", "scythe",
                           "spear", "sickle", "flail"})
        names[id] = std::string("N-") + id;
    return Dict{
        {"slots", Dict{{"attribute", List{"fire", "water", "wind", "earth"}},
                       {"battle", List{"fox", "painter", "shaman", "cannon"}},
                       {"weapon", List{"scythe", "spear", "sickle", "flail"}}}},
        {"names", names},
        {"skills", skills},
        {"levels", levels},
        {"price1", 10},
        {"price11", 100},
        {"bonus_need", 4},
        {"bonus_level", 2},
        {"min_prob", 15},
        {"max_material", 3},
        {"cooldown", 10},
        {"soul_growth", 1.0},
        {"extras", Dict{{"presets_max", 3},
                        {"presets", 1},
                        {"presets_level", 1},
                        {"presets_max_level", 2},
                        {"sanctuary_level", 1},
                        {"sanctuary_bonus", 50}}},
        {"mastery", mastery_rows()},
        {"mastery_gain", List{List{0, 0}, List{25, 5}, List{8, 2}}},
        {"altar", List{Dict{{"need", 2}, {"skill", 10}, {"soul", 100}},
                       Dict{{"need", 4}, {"skill", 20}, {"soul", 0}}}},
        {"sanctuary", List{Dict{{"bonus_demon", 101}, {"orbs", 10}, {"minutes", 1}},
                           Dict{{"bonus_demon", 302}, {"orbs", 20}, {"minutes", 2}}}},
        {"level_soul", List{1, 2, 3}},
    };
}

struct FamiliarsGame {
    // `edit` runs on the default document before it goes into the root, so a test can change
    // single values and still have them loaded like the rest. Without it the defaults stand.
    explicit FamiliarsGame(std::function<void(Dict &)> edit = nullptr)
        : economy(false, [edit](fixture::Root &root) {
              Dict d = familiars_doc();
              if (edit)
                  edit(d);
              root.files[std::string(familiars::PATH)] = d;
          }) {}
    std::unique_ptr<GameState> make(uint64_t seed = 7) {
        auto game = economy.make(seed);
        game->recalculate();
        // Cleared last, so events() starts without whatever making and recalculating the game
        // recorded.
        economy.f->rec = {};
        return game;
    }
    const familiars::Content &doc() const { return familiars::doc(economy.data.get()); }
    std::vector<std::string> &events() { return economy.f->rec.events; }
    // Aims at a write to the save's .tmp name, so call it after the setup and right before the
    // action that should fail.
    void fail_next_save() {
        economy.f->faulty.fail_on(FaultyFileSystem::Op::Write,
                                  std::string(GameState::SAVE_FILE_NAME) + ".tmp");
    }
    economy_test::EconomyGame economy;
};

// A stored record owning `owned` ({key: count}) with `equipped` ({slot: key}).
inline Dict record(Dict owned, Dict equipped = {}, int64_t soul = 0) {
    // Mastery, presets and the crypt's familiar are left out, so tests start without them or add
    // them by hand.
    return Dict{{"version", 1},
                {"revision", 3},
                {"owned", std::move(owned)},
                {"equipped", std::move(equipped)},
                {"draws", 0},
                {"bonus", 0},
                {"soul", soul}};
}

// Returns a live reference: an edit changes the game's record directly, without a save or a new
// revision.
inline Dict &stored(GameState &game) {
    return game.state()[familiars::KEY].as_object();
}

inline int64_t diamonds(const GameState &game) {
    return json::whole(json::rec(game.state(), "wallets"), "diamond");
}

} // namespace familiars_test
