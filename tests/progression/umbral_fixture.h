/*
 * Gives the orb's tests a running game whose numbers can be worked out by hand. The table passes
 * through the test's own edit and is written among the content files before the game is made, so a
 * change to the table has to go in through that edit. The player's side is set afterwards: the
 * helpers write the orb's record, the wallet and the clock directly, without going through the
 * game's own actions. Each game owns its files, clock and state, so two of them in one test don't
 * touch each other.
 */
#pragma once
// A game over a small Umbral Orb table: three levels whose odds give one grade each, a spread of 0 so
// every main value is the item level's base times the grade factor, two mana steps, and features
// opening at level 2 (inheritance at 3). The orb's gate opens at stage 5, the first mana step.

#include "economy/economy_fixture.h"
#include "game/game_state.h"
#include "relics/umbral_orb.h"
#include "relics/umbral_pieces.h"

#include <functional>
#include <memory>
#include <string>

namespace umbral_test {

using Op = FaultyFileSystem::Op;
namespace uo = umbral_orb;

// 2030-01-01 00:00:00 UTC, a day boundary.
inline constexpr int64_t DAY_START = 1'893'456'000;

// The six entries that small_orb() passes as prob stand for the grades in the order of its
// grade_names, so a lone 100 in the last place makes each draw Mythic.
inline Dict level_row(double cost, double need, int64_t wait, int64_t item_level, List prob, List buff,
                      List option) {
    return Dict{{"cost", cost},
                {"need", need},
                {"wait_minutes", wait},
                {"item_level", item_level},
                {"prob", std::move(prob)},
                {"buff", std::move(buff)},
                {"option", std::move(option)}};
}

// Worked example: level 2 gives item level 2, whose base is 20, and a Mythic with factor 2, so the
// main value is 20 * 2 = 40; level 1 gives 10 * 1 = 10.
inline Dict small_orb() {
    return Dict{
        {"gacha", List{level_row(10, 30, 60, 1, List{100, 0, 0, 0, 0, 0}, List{2, 5}, List{3, 10}),
                       level_row(20, 100, 30, 2, List{0, 0, 0, 0, 0, 100}, List{1, 8}, List{4, 20}),
                       level_row(30, 1e6, 10, 3, List{0, 0, 0, 0, 0, 100}, List{2, 3}, List{3, 4})}},
        {"mana", List{Dict{{"stage", 5}, {"amount", 100}}, Dict{{"stage", 10}, {"amount", 250}}}},
        {"open", Dict{{"filter", 2}, {"awaken", 2}, {"resonance", 2}, {"inherit", 3}, {"owned_value", 2}}},
        {"skip_block_minutes", 10},
        {"skip_block_base", 20},
        {"skip_block_per_level", 5},
        {"ads", Dict{{"daily", 2}, {"cooldown_minutes", 10}, {"minutes", 20}}},
        {"types",
         List{Dict{{"id", "bracelet"}, {"element", "wind"}}, Dict{{"id", "earrings"}, {"element", "earth"}},
              Dict{{"id", "ring"}, {"element", "fire"}}, Dict{{"id", "pendant"}, {"element", "water"}}}},
        {"item_levels", List{10, 20, 30}},
        {"main_roll", List{0, 0}},
        {"grades", List{Dict{{"factor", 1}, {"options", 0}}, Dict{{"factor", 1}, {"options", 0}},
                        Dict{{"factor", 1}, {"options", 0}}, Dict{{"factor", 1}, {"options", 1}},
                        Dict{{"factor", 1.5}, {"options", 2}}, Dict{{"factor", 2}, {"options", 3}}}},
        {"grade_names", List{"G0", "G1", "G2", "G3", "G4", "Mythic"}},
        {"option_elements", List{"fire", "water", "wind", "earth", "all"}},
        {"option_values", List{5, 10}},
        {"option_probs", List{1, 1}},
        {"awaken", List{Dict{{"level", 1}, {"cost", 10}, {"damage_add", 10}},
                        Dict{{"level", 2}, {"cost", 20}, {"damage_add", 25}}}},
        {"awaken_reset_diamonds", 50},
        {"fragments_per_talisman_step", 1},
        {"resonance", List{Dict{{"total", 5}, {"atk", 1}, {"hp", 2}, {"all", 0}},
                           Dict{{"total", 10}, {"atk", 3}, {"hp", 4}, {"all", 5}},
                           Dict{{"total", 100}, {"atk", 50}, {"hp", 50}, {"all", 50}}}},
        {"owned_value", List{Dict{{"buff", 0}, {"value", 10}}, Dict{{"buff", 0}, {"value", 20}},
                             Dict{{"buff", 0}, {"value", 30}}, Dict{{"buff", 100}, {"value", 5}}}}};
}

// The main value is taken as given and not worked out from grade and level, so a test that wants a
// piece the table could produce has to pass the matching number.
inline Dict piece(const char *type, int64_t grade, int64_t level, double main, List options = {},
                  int64_t awaken = 0) {
    return Dict{{"type", type},
                {"grade", grade},
                {"level", level},
                {"main", main},
                {"options", std::move(options)},
                {"awaken", awaken}};
}

inline Dict line(const char *element, double value) {
    return Dict{{"element", element}, {"value", value}};
}

struct OrbGame {
    explicit OrbGame(std::function<void(Dict &)> edit = nullptr)
        : economy(false, [edit](fixture::Root &root) {
              Dict d = small_orb();
              if (edit)
                  edit(d);
              // The table is stored only after the edit has run on it.
              root.files[std::string(uo::PATH)] = d;
              Dict &gates = root.doc("data/progression/content_unlocks_v1.json")["gates"].as_object();
              gates["umbral_orb"] = Dict{{"name", "Umbral Orb"}, {"stage", 5}};
          }) {
        game = economy.make();
        // One hour into the day, so a test can move the clock on by almost 23 hours before the
        // date changes.
        at(DAY_START + 3600);
        // Exactly the gate's stage: the orb is open, and a test of the closed orb has to lower
        // this.
        g().state()["highest_stage"] = 5;
        g().set_entropy([] { return uint64_t(42); });
    }
    GameState &g() { return *game; }
    const uo::Content &doc() const { return uo::doc(economy.data.get()); }
    void at(int64_t unix_s) { economy.f->clock.set_unix_ms(double(unix_s) * 1000.0); }
    // The stored record, made from the empty one with `fields` over it.
    void have(Dict fields) {
        // Starting from the empty record drops what an earlier call set; fields that aren't passed
        // go back to their empty values.
        Dict r = uo::empty();
        for (const auto &kv : fields)
            r[kv.key()] = kv.value();
        g().state()[uo::KEY] = std::move(r);
    }
    Dict record() const { return uo::view(game->state()); }
    double num(const char *key) const { return json::num(record(), key); }
    List pending() const { return json::list(record(), "pending"); }
    void diamonds(int64_t n) { g().state().rec_mut("wallets")["diamond"] = n; }
    int64_t diamonds() const { return json::whole(json::rec(game->state(), "wallets"), "diamond"); }
    void fail_saves() {
        economy.f->faulty.fail_on(Op::Write, std::string(GameState::SAVE_FILE_NAME) + ".tmp");
    }
    // Sorted keys make the text independent of insertion order, so two equal states print alike
    // and can be compared as strings.
    std::string printed() const { return json::print_sorted(game->state().view()).text; }
    economy_test::EconomyGame economy;
    std::unique_ptr<GameState> game;
};

inline std::string said(const Dict &r) {
    return json::text(r, "message");
}

} // namespace umbral_test
