// Writes the stage curve, the stage drop table and the stage cycle document from the growth
// constants below: gen_stage_tables <packaged data folder>. The output is committed under data/; a
// test regenerates it and compares byte for byte, so change the constants here, never the files.
//
// Every column is built with plain multiplications and additions, so the numbers come out the same
// on every platform.

#include "base/files.h"
#include "base/json.h"
#include "write_document.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

namespace {

// Besides the length of the stage columns, this sets the scale of the equipment chance and index
// in drops(), so raising it also changes the rows of existing stages. It must be at least 2, since
// drops() divides by STAGES - 1.
constexpr int STAGES = 1000;
constexpr int LEVEL_RANKS = 1000;

// A column grows per stage by floor + extra × decay^i: steep at first, settling toward the floor so
// the continuation past the table stays finite deep into the endless stages.
struct Growth {
    double start;
    double floor;
    double extra;
    // For grow() this is a multiplier per step, below 1 so that the extra dies away. In the CYCLE_
    // constants it is a number of stages that ratio() passes on, so those must not go through
    // grow().
    double decay;
};

constexpr Growth HP{60.0, 1.0035, 0.045, 0.992};
constexpr double BOSS_HP_FACTOR = 10.0;
constexpr Growth BOSS_ATK{8.0, 1.003, 0.035, 0.992};
constexpr Growth GOLD{5.0, 1.002, 0.02, 0.993};
constexpr Growth EXP{3.0, 1.002, 0.02, 0.993};
constexpr Growth LEVEL_XP{20.0, 1.004, 0.04, 0.99};

// Drop table: packs of 2 rising by one every 125 stages to 9.
constexpr int PACK_START = 2;
// The steps reach 9 by themselves at stage 876 (2 + 875 / 125), so the cap takes effect only if
// the table grows or the steps shorten.
constexpr int PACK_MAX = 9;
constexpr int PACK_STEP_STAGES = 125;
constexpr double EQUIPMENT_PERCENT_START = 1.0;
constexpr double EQUIPMENT_PERCENT_END = 3.0;
constexpr int WEAPON_IDENTITIES = 24;
constexpr int CUBE_STEP_STAGES = 20;
constexpr int STONE_FIRST_STAGE = 21;
constexpr double STONE_PERCENT = 2.0;
constexpr int DICE_STEP_STAGES = 100;
constexpr double AUTO_GOLD_KILLS = 45.0; // reference kills a minute, as the continuation past the table
constexpr double AUTO_CUBE_FACTOR = 24.0;
constexpr double AUTO_DICE_PER_MINUTE = 0.05;
constexpr double AUTO_DIAMOND_PER_MINUTE = 0.02;
// [best stage, gold percent] from stage 90 on.
constexpr int GOLD_FACTOR[][2] = {{90, 95}, {150, 90}, {300, 85}, {600, 80}, {1000, 75}};

// Cycle document.
constexpr int INITIAL_HORIZON = 2000;
constexpr int HORIZON_AHEAD = 200;
constexpr Growth CYCLE_HEALTH{1.012, 1.004, 0, 400};
constexpr Growth CYCLE_ATTACK{1.010, 1.003, 0, 400};
constexpr Growth CYCLE_GOLD{1.008, 1.002, 0, 500};
constexpr Growth CYCLE_XP{1.008, 1.002, 0, 500};
constexpr double DEFENSE_ADD = 0.5;
constexpr double ASH_IRON_ADD = 0.25;
constexpr int WARDEN_EVERY = 100;
constexpr int WARDEN_OFFSET = 50;
constexpr int TIER_END_EVERY = 60;
constexpr int TIER_END_DIAMONDS = 100;
constexpr int WARDEN_DIAMONDS = 50;
constexpr int WARDEN_ROUND = 5;

Value whole(double v) {
    double r = std::round(v);
    // Below 2^53 a rounded double converts to int64_t exactly. Larger values stay doubles, because
    // converting one beyond the int64_t range is undefined behaviour.
    if (std::fabs(r) < 9007199254740992.0)
        return Value(int64_t(r));
    return Value(r);
}

// The first value is start itself, and the decay already applies to the first step: HP gives 60,
// then 60 × (1.0035 + 0.045 × 0.992) = 62.8884. The series stays unrounded so that rounding errors
// do not compound from stage to stage.
std::vector<double> grow(const Growth &g, int n) {
    std::vector<double> out;
    double v = g.start, k = 1.0;
    for (int i = 0; i < n; ++i) {
        out.push_back(v);
        k *= g.decay;
        v *= g.floor + g.extra * k;
    }
    return out;
}

// The factor is applied before rounding: the second HP value, 62.8884, is stored as 63, but its
// boss entry is 629, not 630.
List whole_list(const std::vector<double> &values, double factor = 1.0) {
    List out;
    for (double v : values)
        out.emplace_back(whole(v * factor));
    return out;
}

Dict curve() {
    Dict d;
    d["schema_version"] = 1;
    d["hp"] = whole_list(grow(HP, STAGES));
    d["boss_hp"] = whole_list(grow(HP, STAGES), BOSS_HP_FACTOR);
    d["boss_atk"] = whole_list(grow(BOSS_ATK, STAGES));
    d["gold"] = whole_list(grow(GOLD, STAGES));
    d["exp"] = whole_list(grow(EXP, STAGES));
    d["level_xp"] = whole_list(grow(LEVEL_XP, LEVEL_RANKS));
    return d;
}

// Needs the document from curve(), whose gold and exp lists must hold STAGES numbers, with stage n
// at index n - 1. Each pass of the loop appends one entry to each stage column, which keeps them
// all on that indexing.
Dict drops(const Dict &curve_doc) {
    List monster_count, equipment_prob, equipment_index, cube, stone_prob, dice, boss_scale;
    List gold_auto, exp_auto, cube_auto, dice_auto, diamond_auto;
    const List &gold = json::list(curve_doc, "gold");
    const List &exp = json::list(curve_doc, "exp");
    for (int n = 1; n <= STAGES; ++n) {
        int pack = std::min(PACK_MAX, PACK_START + (n - 1) / PACK_STEP_STAGES);
        int cubes = 1 + (n - 1) / CUBE_STEP_STAGES;
        int sigils = 1 + (n - 1) / DICE_STEP_STAGES;
        // Runs from 0 at stage 1 to 1 at the last stage, so the chance meets both its start and
        // end percents.
        double t = double(n - 1) / double(STAGES - 1);
        monster_count.emplace_back(pack);
        // Two decimals, from whole hundredths.
        double percent = std::round(
            (EQUIPMENT_PERCENT_START + (EQUIPMENT_PERCENT_END - EQUIPMENT_PERCENT_START) * t) * 100.0);
        equipment_prob.emplace_back(percent / 100.0);
        // Multiplying first matters, as (n - 1) / STAGES alone is 0 for every stage. Stage 42
        // gives 984 / 1000 = 0, stage 43 gives 1008 / 1000 = 1 and stage 1000 gives 23.
        equipment_index.emplace_back(std::min(WEAPON_IDENTITIES - 1, (n - 1) * WEAPON_IDENTITIES / STAGES));
        cube.emplace_back(cubes);
        stone_prob.emplace_back(n >= STONE_FIRST_STAGE ? STONE_PERCENT : 0.0);
        dice.emplace_back(sigils);
        boss_scale.emplace_back(1.0);
        // Starts from the rounded gold in the curve document, so the two files agree: stage 1
        // gives 45 × 5 × 2 = 450.
        gold_auto.emplace_back(whole(AUTO_GOLD_KILLS * json::number_of(gold[size_t(n - 1)]).value() * pack));
        exp_auto.emplace_back(whole(AUTO_GOLD_KILLS * json::number_of(exp[size_t(n - 1)]).value() * pack));
        cube_auto.emplace_back(whole(AUTO_CUBE_FACTOR * cubes));
        // Rounding to hundredths removes binary noise: 0.05 × 3 comes out slightly above 0.15 as a
        // double.
        dice_auto.emplace_back(std::round(AUTO_DICE_PER_MINUTE * sigils * 100.0) / 100.0);
        diamond_auto.emplace_back(AUTO_DIAMOND_PER_MINUTE);
    }
    List factor;
    for (const auto &step : GOLD_FACTOR)
        factor.emplace_back(List{step[0], step[1]});
    Dict d;
    d["schema_version"] = 1;
    d["stages"] = STAGES;
    d["monster_count"] = monster_count;
    d["equipment_prob"] = equipment_prob;
    d["equipment_index"] = equipment_index;
    d["cube"] = cube;
    d["stone_prob"] = stone_prob;
    d["dice"] = dice;
    d["boss_scale"] = boss_scale;
    d["gold_auto"] = gold_auto;
    d["exp_auto"] = exp_auto;
    d["cube_auto"] = cube_auto;
    d["dice_auto"] = dice_auto;
    d["diamond_auto"] = diamond_auto;
    d["gold_factor"] = factor;
    return d;
}

// Leaves out extra, which is 0 in the constants passed here; a nonzero one would be lost silently.
Dict ratio(const Growth &g) {
    return Dict{{"start", g.start}, {"floor", g.floor}, {"decay_stages", g.decay}};
}

Dict cycles() {
    auto tier = [](const char *name, const char *tint) { return Dict{{"name", name}, {"tint", tint}}; };
    Dict d;
    d["schema_version"] = 1;
    d["enabled"] = true;
    d["initial_horizon"] = INITIAL_HORIZON;
    d["horizon_ahead"] = HORIZON_AHEAD;
    d["curve"] = Dict{{"health", ratio(CYCLE_HEALTH)}, {"attack", ratio(CYCLE_ATTACK)},
                      {"gold", ratio(CYCLE_GOLD)},     {"xp", ratio(CYCLE_XP)},
                      {"defense_add", DEFENSE_ADD},    {"ash_iron_add", ASH_IRON_ADD}};
    d["tiers"] = List{tier("", "#ffffff"), tier("Ashen", "#d9c7a8"), tier("Torment", "#c8736b")};
    d["torment_tints"] = List{"#c8736b", "#b0609a", "#7a66c8", "#5f9ab8"};
    d["extra_biomes"] = List{Dict{{"region_id", "region_rime"}, {"layout_from", "region_01"}}};
    d["warden"] = Dict{{"every", WARDEN_EVERY}, {"offset", WARDEN_OFFSET}, {"boss_id", "boss_rime_herald"}};
    // The warden entry has no interval of its own; its spacing stands in the warden block above,
    // while tier_end carries its own.
    d["milestones"] =
        Dict{{"tier_end", Dict{{"every", TIER_END_EVERY},
                               {"title", "A tier of the ladder falls"},
                               {"rewards", List{Dict{{"type", "diamond"}, {"amount", TIER_END_DIAMONDS}}}}}},
             {"warden",
              Dict{{"title", "The Herald is driven back"},
                   {"rewards",
                    List{Dict{{"type", "diamond"}, {"amount", WARDEN_DIAMONDS}, {"round", WARDEN_ROUND}}}}}}};
    return d;
}

} // namespace

int main(int argc, char **argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: gen_stage_tables <data folder>\n");
        return 2;
    }
    RealFileSystem root(argv[1]);
    Dict c = curve();
    // The writes stop at the first failure and leave earlier files in place. The drops are
    // computed from the same curve that was just written.
    bool ok = write_document(root, "progression/catalogue_stage_curve_v1.json", c) &&
              write_document(root, "progression/catalogue_stage_drops_v1.json", drops(c)) &&
              write_document(root, "progression/stage_cycles_v1.json", cycles());
    return ok ? 0 : 1;
}
