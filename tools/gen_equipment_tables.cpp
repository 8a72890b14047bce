// Writes the equipment collection's documents from the constants below:
//   gen_equipment_tables <output data folder> [<data folder to read>]
// The contract, the copy goals, the greatsword art, the enhancement and awakening documents are
// written whole. Of data/economy/rea700_tables.json the collection's curve and the draw rows (summon
// levels, the eight cumulative draw rewards and their bindings) are ours: any other key is read from
// the committed file (in the read folder, by default the output folder) and written back as it is. A
// test regenerates everything and compares byte for byte, so change the constants here, never the
// files.
//
// Every number is built from whole-number arithmetic, so the output is the same on every platform.

#include "base/files.h"
#include "base/json.h"
#include "write_document.h"

#include <cstdio>
#include <string>

namespace {

struct Rarity {
    const char *id;
    const char *name;
    const char *color;
};
constexpr Rarity RARITIES[] = {{"common", "Common", "#b8b8b8"},       {"great", "Great", "#6fcf6f"},
                               {"rare", "Rare", "#5a9bea"},           {"epic", "Epic", "#b06fe0"},
                               {"legendary", "Legendary", "#f0a030"}, {"mythic", "Mythic", "#e04848"}};
constexpr int GRADES[] = {4, 3, 2, 1};
constexpr const char *ROMAN[] = {"", "I", "II", "III", "IV"};
constexpr int TYPES_PER_CATEGORY = 24;
constexpr int COMBINE_COUNT = 5;

// Enhancement: the cap grows by a big step every few awakening steps.
constexpr int BASE_CAP = 100;
constexpr int CAP_PER_BIG_STEP = 20;
constexpr int STEPS_PER_BIG_STEP = 5;
constexpr int MAX_STEP = 20;
constexpr int HIGHEST_CAP = BASE_CAP + CAP_PER_BIG_STEP * (MAX_STEP / STEPS_PER_BIG_STEP);
constexpr int64_t LEVEL_FACTOR_START = 100'000;
constexpr int64_t LEVEL_FACTOR_STEP = 10'000; // ten percent of the level-0 value per level
constexpr int64_t LIGHT_SHARD_LIMIT = 1'000'000'000;

std::string type_id(const char *category, int index) {
    return std::string(category) + "_" + RARITIES[index / 4].id + "_g" + std::to_string(GRADES[index % 4]);
}

// Attack-curve base of the i-th weapon: slow at first, steeper toward the mythic grades.
int64_t weapon_base(int i) {
    return 2 + int64_t(i) * (i + 3) / 2;
}

int64_t talisman_base(int i) {
    return 3 + int64_t(i) * (i + 2) / 2;
}

// Price of enhancing from level L, before the recorded level-0 cost scales it.
int64_t price(int level) {
    return 100 + 25 * int64_t(level) + int64_t(level) * level;
}

// Halves as exact reals.
double halves(int n) {
    return double(n) / 2.0;
}

Dict contract() {
    List types;
    Dict quotes, recipes;
    for (const char *category : {"weapon", "accessory"}) {
        const bool weapon = std::string(category) == "weapon";
        for (int i = 0; i < TYPES_PER_CATEGORY; ++i) {
            const Rarity &r = RARITIES[i / 4];
            const int grade = GRADES[i % 4];
            const std::string id = type_id(category, i);
            Dict t;
            t["id"] = id;
            t["category"] = category;
            t["name"] = std::string(r.name) + (weapon ? " Blade " : " Talisman ") + ROMAN[grade];
            t["rarity"] = r.name;
            t["grade"] = grade;
            t["color"] = r.color;
            t["texture"] = "assets/equipment/" + id + ".png";
            types.emplace_back(std::move(t));
            quotes[id] = Dict{{"0", Dict{{"cubes", 10 + 10 * i}, {"next_level", 1}}}};
            if (i + 1 < TYPES_PER_CATEGORY)
                recipes[id] = Dict{
                    {"enabled", true}, {"count", COMBINE_COUNT}, {"destination", type_id(category, i + 1)}};
        }
    }
    Dict d;
    d["schema_version"] = 1;
    d["types"] = std::move(types);
    d["effect_points"] = Dict{};
    d["enhance_quotes"] = std::move(quotes);
    d["combine_recipes"] = std::move(recipes);
    d["first_weapon_reward"] = Dict{{"id", type_id("weapon", 0)}};
    return d;
}

Dict enhance() {
    List prices;
    for (int level = 0; level < HIGHEST_CAP; ++level)
        prices.emplace_back(price(level));
    Dict owned, accessory;
    for (int i = 0; i < TYPES_PER_CATEGORY; ++i) {
        const int rarity = i / 4;
        owned[type_id("weapon", i)] = Dict{{"gold", halves(i + 1)}};
        accessory[type_id("accessory", i)] = Dict{{"value", talisman_base(i)},
                                                  {"mana_regen", halves(rarity + 1)},
                                                  {"mana", rarity + 1},
                                                  {"exp", halves(i + 1)}};
    }
    Dict d;
    d["schema_version"] = 1;
    d["base_cap"] = BASE_CAP;
    d["cap_per_big_step"] = CAP_PER_BIG_STEP;
    d["steps_per_big_step"] = STEPS_PER_BIG_STEP;
    d["price"] = std::move(prices);
    d["weapon_owned"] = std::move(owned);
    d["accessory"] = std::move(accessory);
    return d;
}

Dict awakening() {
    const std::string weapon_source = type_id("weapon", TYPES_PER_CATEGORY - 1);
    const std::string talisman_source = type_id("accessory", TYPES_PER_CATEGORY - 1);
    auto glow = [](Dict d) {
        d["glow_strip"] = "assets/equipment/immortal_glow.png";
        d["glow_order"] = List{0, 1, 2, 3, 2, 1};
        d["glow_fps"] = 10;
        return d;
    };
    Dict weapon = glow(Dict{{"id", "weapon_immortal"},
                            {"category", "weapon"},
                            {"name", "Lastlight"},
                            {"rarity", "Immortal"},
                            {"grade", 0},
                            {"color", "#ffe680"},
                            {"texture", "assets/equipment/weapon_immortal.png"},
                            {"source", weapon_source},
                            {"skill", "skill_22"},
                            {"combine_count", COMBINE_COUNT},
                            {"base", Dict{{"value", 400}, {"critical", 10}, {"gold", 10}}}});
    Dict talisman =
        glow(Dict{{"id", "accessory_immortal"},
                  {"category", "accessory"},
                  {"name", "Deathless Sigil"},
                  {"rarity", "Immortal"},
                  {"grade", 0},
                  {"color", "#ffe680"},
                  {"texture", "assets/equipment/accessory_immortal.png"},
                  {"source", talisman_source},
                  {"skill", "skill_22"},
                  {"combine_count", COMBINE_COUNT},
                  {"base", Dict{{"value", 320}, {"mp_amount", 10}, {"mp_charge", 10}, {"exp", 10}}}});
    List weapon_steps, talisman_steps;
    for (int s = 1; s <= MAX_STEP; ++s) {
        const int copies = 1 + (s - 1) / STEPS_PER_BIG_STEP;
        const int shards = 100 * s;
        weapon_steps.emplace_back(Dict{{"copies", copies},
                                       {"light_shards", shards},
                                       {"value", 400 + 40 * s},
                                       {"critical", 10 + s},
                                       {"gold", 10 + 2 * s}});
        talisman_steps.emplace_back(Dict{{"copies", copies},
                                         {"light_shards", shards},
                                         {"value", 320 + 32 * s},
                                         {"mp_amount", 10 + s},
                                         {"mp_charge", 10 + s},
                                         {"exp", 10 + 2 * s}});
    }
    const Dict table{{"amounts", List{10, 25, 60, 150}}, {"weights", List{60, 28, 10, 2}}};
    Dict d;
    d["schema_version"] = 1;
    d["rules"] = Dict{{"max_step", MAX_STEP}, {"light_shard_limit", LIGHT_SHARD_LIMIT}};
    d["immortal"] = Dict{{"weapon", std::move(weapon)}, {"accessory", std::move(talisman)}};
    d["weapon_steps"] = std::move(weapon_steps);
    d["accessory_steps"] = std::move(talisman_steps);
    d["refine"] = Dict{{weapon_source, table}, {talisman_source, table}};
    return d;
}

// Summon levels: draws from each level to the next (the last is not used) and the rarity percents
// in half percents, Common to Mythic; each row sums to 100. Level 7 begins at 98,150 draws, where the
// repeat reward is described, and level 6 before the 70,650 draws of the seventh reward.
constexpr const char *RARITY_COLUMNS[] = {"Common", "Great", "Rare", "Epic", "Legendary", "Mythic"};
struct SummonLevel {
    int64_t need;
    int half_percents[6];
};
constexpr SummonLevel SUMMON_LEVELS[] = {
    {100, {140, 50, 10, 0, 0, 0}},    {400, {120, 60, 18, 2, 0, 0}},   {1500, {100, 66, 28, 5, 1, 0}},
    {3000, {80, 70, 38, 10, 2, 0}},   {10000, {60, 70, 48, 17, 4, 1}}, {25000, {44, 66, 56, 25, 7, 2}},
    {58150, {30, 60, 62, 34, 10, 4}}, {0, {20, 52, 64, 43, 15, 6}},
};
// The eight cumulative draw rewards: a weapon by its index in the pool and the copies granted.
struct DrawReward {
    int index;
    int count;
};
constexpr DrawReward DRAW_REWARDS[] = {{4, 5}, {8, 5}, {10, 5}, {12, 3}, {15, 3}, {16, 2}, {19, 2}, {23, 1}};
// The repeat reward past the last cumulative reward shows the Mythic Grade 1 weapon.
constexpr int REPEAT_SOURCE_INDEX = TYPES_PER_CATEGORY - 1;

void draw_rows(Dict &d) {
    List levels;
    for (const SummonLevel &level : SUMMON_LEVELS) {
        Dict row;
        row["NeedGachaCount"] = level.need;
        for (int r = 0; r < 6; ++r)
            row[RARITY_COLUMNS[r]] = halves(level.half_percents[r]);
        levels.emplace_back(std::move(row));
    }
    List rewards;
    for (const DrawReward &reward : DRAW_REWARDS)
        rewards.emplace_back(Dict{{"EquipmentIndex", reward.index}, {"Count", reward.count}});
    Dict bindings;
    for (int i = 0; i < TYPES_PER_CATEGORY; ++i)
        bindings[std::to_string(i)] = type_id("weapon", i);
    d["gacha_levels"] = std::move(levels);
    d["gacha_rewards"] = std::move(rewards);
    d["equipment_index_bindings"] = std::move(bindings);
    d["gacha_repeat_display"] = Dict{{"source_index", REPEAT_SOURCE_INDEX}};
}

// The collection's part of the shared tables and the draw rows, then every other key of the committed
// file.
Dict tables(const Dict &committed) {
    List levels, entries, critical;
    for (int level = 0; level <= HIGHEST_CAP; ++level)
        levels.emplace_back(LEVEL_FACTOR_START + LEVEL_FACTOR_STEP * level);
    for (int i = 0; i < TYPES_PER_CATEGORY; ++i) {
        entries.emplace_back(Dict{{"id", type_id("weapon", i)}, {"base", weapon_base(i)}});
        // Epic blades and above carry an owned critical-damage bonus.
        if (i >= 12)
            critical.emplace_back(Dict{{"id", type_id("weapon", i)}, {"base_percent", halves(i - 11)}});
    }
    Dict d;
    d["equipment_attack_curve"] = Dict{{"level_values", std::move(levels)}, {"entries", std::move(entries)}};
    d["equipment_owned_critical"] = std::move(critical);
    draw_rows(d);
    for (const auto &kv : committed)
        if (!d.contains(kv.key()))
            d[kv.key()] = kv.value();
    return d;
}

} // namespace

int main(int argc, char **argv) {
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: gen_equipment_tables <data folder> [<data folder to read>]\n");
        return 2;
    }
    RealFileSystem out(argv[1]);
    RealFileSystem in(argc == 3 ? argv[2] : argv[1]);
    Dict committed;
    if (auto text = in.read_text("economy/rea700_tables.json")) {
        json::Parsed parsed = json::parse_object(*text);
        if (!parsed.ok()) {
            std::fprintf(stderr, "economy/rea700_tables.json: %s\n", parsed.error.c_str());
            return 1;
        }
        committed = std::move(parsed.value.as_object());
    }
    bool ok = write_document(out, "equipment/collection_contract.json", contract()) &&
              write_document(out, "equipment/normal_copy_goals.json", Dict{{"goals", Dict{}}}) &&
              write_document(out, "equipment/greatsword_art_v1.json", Dict{{"weapons", Dict{}}}) &&
              write_document(out, "economy/equipment_enhance_v1.json", enhance()) &&
              write_document(out, "economy/equipment_awakening_v1.json", awakening()) &&
              write_document(out, "economy/rea700_tables.json", tables(committed));
    return ok ? 0 : 1;
}
