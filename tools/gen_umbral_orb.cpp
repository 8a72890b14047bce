// Writes the Umbral Orb's table from the constants below: gen_umbral_orb <packaged data folder>. The
// output is committed under data/; a test regenerates it and compares byte for byte, so change the
// constants here, never the file. Orb levels may be added at the end, never taken away: saves hold a
// level number.
//
// Every number is made with integer arithmetic; the grade odds are whole tenths of a percent, so
// everything prints the same everywhere.

#include "base/files.h"
#include "base/json.h"
#include "write_document.h"

#include <array>
#include <cstdint>
#include <cstdio>

namespace {

constexpr int64_t LEVELS = 30;
constexpr int64_t MANA_STEPS = 15;
constexpr int64_t NODES = 15;

// The grade odds in percent at the first and at the last level; the lowest grade takes what the
// others leave, so each row sums to 100.
constexpr std::array<int64_t, 6> ODDS_FIRST = {0, 25, 10, 4, 1, 0};
constexpr std::array<int64_t, 6> ODDS_LAST = {0, 20, 25, 25, 17, 8};

List odds(int64_t level) {
    std::array<int64_t, 6> tenths{};
    int64_t rest = 1000;
    for (size_t g = 1; g < tenths.size(); ++g) {
        tenths[g] = (ODDS_FIRST[g] * 10 * (LEVELS - 1) + (ODDS_LAST[g] - ODDS_FIRST[g]) * 10 * (level - 1)) /
                    (LEVELS - 1);
        rest -= tenths[g];
    }
    tenths[0] = rest;
    List out;
    for (int64_t t : tenths)
        out.emplace_back(t % 10 == 0 ? Value(t / 10) : Value(double(t) / 10.0));
    return out;
}

// Odd levels raise the damage against normal foes and the attack, even ones the damage against bosses
// and the recovery; each bonus is the best any level reached so far gives.
Dict level_row(int64_t level) {
    const bool odd = level % 2 == 1;
    return Dict{{"cost", 100 + 25 * (level - 1)},
                {"need", compounded(3000, 25, level - 1)},
                {"wait_minutes", 10 * level},
                {"item_level", level},
                {"prob", odds(level)},
                {"buff", List{odd ? 2 : 1, level}},
                {"option", List{odd ? 3 : 4, level}}};
}

List mana_steps() {
    constexpr std::array<int64_t, MANA_STEPS> STAGES = {45,  60,  80,  100, 130, 160,  200, 250,
                                                        300, 400, 500, 650, 800, 1000, 1300};
    List out;
    for (int64_t i = 0; i < MANA_STEPS; ++i)
        out.emplace_back(Dict{{"stage", STAGES[size_t(i)]}, {"amount", compounded(1500, 15, i)}});
    return out;
}

List types() {
    return List{Dict{{"id", "bracelet"}, {"name", "Gale Bracelet"}, {"element", "wind"}},
                Dict{{"id", "earrings"}, {"name", "Stone Earrings"}, {"element", "earth"}},
                Dict{{"id", "ring"}, {"name", "Ember Ring"}, {"element", "fire"}},
                Dict{{"id", "pendant"}, {"name", "Tide Pendant"}, {"element", "water"}}};
}

List item_levels() {
    List out;
    for (int64_t level = 1; level <= LEVELS; ++level)
        out.emplace_back(4 + (level - 1));
    return out;
}

List grades() {
    constexpr std::array<std::pair<double, int64_t>, 6> ROWS = {
        {{1.0, 0}, {1.25, 1}, {1.5, 1}, {2.0, 2}, {2.75, 3}, {4.0, 4}}};
    List out;
    for (const auto &[factor, options] : ROWS)
        out.emplace_back(Dict{{"factor", factor}, {"options", options}});
    return out;
}

List awaken_steps() {
    constexpr std::array<int64_t, 5> COST = {10, 20, 35, 55, 80};
    constexpr std::array<int64_t, 5> ADD = {10, 20, 35, 55, 80};
    List out;
    for (size_t i = 0; i < COST.size(); ++i)
        out.emplace_back(Dict{{"level", int64_t(i) + 1}, {"cost", COST[i]}, {"damage_add", ADD[i]}});
    return out;
}

// A node every 8 total levels of the four worn pieces, up to all four at the last item level; every
// third adds to the amplify of all elements.
List resonance() {
    List out;
    for (int64_t i = 1; i <= NODES; ++i)
        out.emplace_back(Dict{{"total", 8 * i}, {"atk", i}, {"hp", i}, {"all", i % 3 == 0 ? 1 : 0}});
    return out;
}

List owned_value() {
    return List{Dict{{"buff", 0}, {"value", 10}}, Dict{{"buff", 0}, {"value", 20}},
                Dict{{"buff", 0}, {"value", 35}}, Dict{{"buff", 100}, {"value", 5}}};
}

Dict orb() {
    List rows;
    for (int64_t level = 1; level <= LEVELS; ++level)
        rows.emplace_back(level_row(level));
    return Dict{
        {"gacha", rows},
        {"mana", mana_steps()},
        {"open", Dict{{"filter", 3}, {"awaken", 5}, {"resonance", 4}, {"inherit", 24}, {"owned_value", 24}}},
        {"skip_block_minutes", 10},
        {"skip_block_base", 20},
        {"skip_block_per_level", 5},
        {"ads", Dict{{"daily", 5}, {"cooldown_minutes", 10}, {"minutes", 30}}},
        {"types", types()},
        {"item_levels", item_levels()},
        {"main_roll", List{-10, 10}},
        {"grades", grades()},
        {"grade_names", List{"Common", "Uncommon", "Rare", "Epic", "Legendary", "Mythic"}},
        {"option_elements", List{"fire", "water", "wind", "earth", "all"}},
        {"option_values", List{1, 2, 3, 5, 8, 12}},
        {"option_probs", List{40, 25, 15, 10, 7, 3}},
        {"awaken", awaken_steps()},
        {"awaken_reset_diamonds", 200},
        {"fragments_per_talisman_step", 1},
        {"resonance", resonance()},
        {"owned_value", owned_value()}};
}

} // namespace

int main(int argc, char **argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: gen_umbral_orb <data folder>\n");
        return 2;
    }
    RealFileSystem root(argv[1]);
    return write_document(root, "progression/umbral_orb_v1.json", orb()) ? 0 : 1;
}
