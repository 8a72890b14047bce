/*
 * Builds throwaway game data folders for tests. A `Root` keeps documents in memory by relative
 * path, `write` puts them on disk, and `pack` opens the folder as a file system. `minimal_content`
 * fills a root with small documents whose ids refer to one another, and ends by calling
 * `adventure_content`; the other functions supply single rules, rows or columns. A test fills the
 * root, edits documents, then calls `write`, as later edits stay in memory until it is called
 * again. Several documents are read from the source tree, so those fixtures follow the shipped
 * data.
 */
#include "support/content_fixture.h"

#include "game/content_db.h"
#include "support/test_paths.h"

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace fs = std::filesystem;

namespace fixture {

namespace {
// Numbers the roots of this process, atomically so that two threads never get the same folder. The
// process id in the name keeps test programs running side by side apart.
std::atomic<int> counter{0};
}

Root::Root() {
    dir_ = (fs::temp_directory_path() /
            ("dravik_content_" + std::to_string(::getpid()) + "_" + std::to_string(counter++)))
               .string();
    // Process ids come round again, so a run that died before its destructor may have left a
    // folder of this name; its files must not mix with the new ones.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
}

// The error code overload reports a failed removal instead of throwing, which in a destructor
// would end the test program.
Root::~Root() {
    std::error_code ec;
    fs::remove_all(dir_, ec);
}

// Gives the document at `path` for editing, and makes it an empty record if it is absent or
// anything but a record. A document held as raw text, such as the offers, is therefore discarded
// by this call; change its entry in `files` instead. The reference points into `files`, so it must
// not be used after that entry is replaced.
Dict &Root::doc(const std::string &path) {
    Value &v = files[path];
    if (!v.is_object())
        v = Dict{};
    return v.as_object();
}

void Root::write() {
    // Clears the earlier output first, so a document erased or set to null since the last `write`
    // also leaves the disk. Only `data` is cleared; a file keyed outside it is overwritten if
    // still listed, but not removed.
    fs::remove_all(fs::path(dir_) / "data");
    for (const auto &[path, value] : files) {
        // Null stands for an absent file, which lets a test take away one document that a filler
        // put in.
        if (value.is_null())
            continue;
        fs::path full = fs::path(dir_) / path;
        fs::create_directories(full.parent_path());
        std::ofstream out(full, std::ios::binary);
        // A string is written as it stands, so a test can supply exact file text, even text that
        // is not valid JSON. Other values are printed as JSON.
        if (value.is_string())
            out << std::string(value.as_string());
        else
            out << json::print(value).text;
    }
}

// Opened on the first call and kept, so each call returns the same object. The reference lasts no
// longer than the root.
FileSystem &Root::pack() {
    if (!pack_)
        pack_ = std::make_unique<PackFileSystem>(dir_);
    return *pack_;
}

// The four elements form a ring: water is strong against fire, fire against wind, wind against
// earth and earth against water. Each strong entry has its weak mirror in the other row, so a
// change to one needs the matching change to the other. Opposite pairs, such as water and wind,
// stay neutral both ways, as does an element against itself.
Dict element_rules() {
    auto row = [](const char *strong, const char *weak) {
        Dict r{{"fire", "neutral"}, {"water", "neutral"}, {"wind", "neutral"}, {"earth", "neutral"}};
        r[strong] = "strong";
        r[weak] = "weak";
        return r;
    };
    return Dict{{"schema_version", 1},
                {"design_id", "test"},
                {"elements", List{"water", "fire", "wind", "earth"}},
                {"relations", Dict{{"water", row("fire", "earth")},
                                   {"fire", row("wind", "water")},
                                   {"wind", row("earth", "fire")},
                                   {"earth", row("water", "wind")}}},
                {"multipliers", Dict{{"strong", 1.3}, {"weak", 0.7}, {"neutral", 1.0}}},
                {"from_legacy", Dict{{"ice", "water"}, {"lightning", "wind"}, {"poison", "earth"}}}};
}

// A geometric series: `column(3, 10, 2)` gives 10, 20, 40. A count of zero or less gives an empty
// list.
List column(int n, double first, double growth) {
    List out;
    double v = first;
    for (int i = 0; i < n; ++i, v *= growth)
        out.emplace_back(v);
    return out;
}

// Regions hold twenty stages and both numbers count from 1, hence the shifts by one. Stage 20 is
// local stage 20 of `region_01`; stage 25 is local stage 1 + 24 % 20 = 5 of region 1 + 24 / 20 =
// 2, so a miniboss in `region_02`.
Dict stage_row(int number) {
    int local = 1 + (number - 1) % 20;
    // The largest divisor is tested first, because 20 also divides by 10 and 5, and 10 by 5. In
    // another order the region boss would come out as a lesser kind.
    const char *kind = local % 20 == 0   ? "region_boss"
                       : local % 10 == 0 ? "boss"
                       : local % 5 == 0  ? "miniboss"
                                         : "leader";
    Dict terminal{{"kind", kind},
                  {"id", "t"},
                  {"name_en", "Terminal"},
                  {"health_multiplier", 2.0},
                  {"reward_share", 0.2}};
    // A terminal names either an enemy or a boss, never both. `combat_stage_row` relies on this:
    // it replaces `enemy_id` only where the key is present.
    if (std::string(kind) == "leader")
        terminal["enemy_id"] = "enemy_a";
    else
        terminal["boss_id"] = "boss_a";
    char region[32];
    std::snprintf(region, sizeof region, "region_%02d", 1 + (number - 1) / 20);
    return Dict{
        {"id", ContentDB::stage_id(number)},
        {"region_id", region},
        {"local_stage", local},
        {"name_en", "Stage " + std::to_string(number)},
        {"terminal", terminal},
        {"waves", List{Dict{{"wave", 1}, {"spawns", List{Dict{{"enemy_id", "enemy_a"}, {"count", 3}}}}}}},
        {"max_simultaneous_enemies", 3},
        {"reward", Dict{{"gold", 10}, {"xp", 5}}}};
}

// Each document names only ids defined beside it: stages use `enemy_a` and `boss_a`, the class
// uses `skill_a`, the boss table uses `item_r`. Renaming one means renaming its uses, also in
// `wanted_rules` and `lore_rules`. The documents are replaced whole, so a test's own edits must
// come after this call.
void minimal_content(Root &root, int stages) {
    root.doc("data/items.json") = Dict{{"items", List{Dict{{"id", "item_r"},
                                                           {"prototype", true},
                                                           {"rarity", "rare"},
                                                           {"slot", "weapon"},
                                                           {"sources", List{"forge", "boss"}},
                                                           {"level_min", 1},
                                                           {"level_max", 10}}}}};
    root.doc("data/skills.json") =
        Dict{{"skills", List{Dict{{"id", "skill_a"}, {"prototype", true}, {"catalogue_element", "fire"}}}}};
    root.doc("data/classes.json") =
        Dict{{"classes",
              List{Dict{{"id", "class_muhurcu"}, {"prototype", true}, {"signature_skill_id", "skill_a"}}}}};
    // The skill's catalogue row; without a `skill_22` template nothing joins the skills table.
    root.doc("data/combat/catalogue_skills_v1.json") =
        Dict{{"skills", List{Dict{{"id", "skill_a"},
                                  {"name_en", "Test Strike"},
                                  {"element", "fire"},
                                  {"rarity", "common"},
                                  {"mp_cost", 10},
                                  {"trigger", Dict{{"type", "cooldown"}, {"value", 5}}},
                                  {"base_percent", 100}}}}};
    root.doc("data/skill_tree_nodes.json") = Dict{{"nodes", List{}}};
    root.doc("data/enemies.json") =
        Dict{{"enemies",
              List{Dict{{"id", "enemy_a"}, {"prototype", true}, {"name_en", "Ghoul"}, {"role", "normal"}}}}};
    List rows;
    for (int n = 1; n <= stages; ++n)
        rows.emplace_back(stage_row(n));
    root.doc("data/stages.json") = Dict{{"stages", rows}};
    auto pattern = [](const char *id, const char *kind) {
        return Dict{{"id", id}, {"telegraph_seconds", 1.2}, {"effect", Dict{{"kind", kind}}}};
    };
    root.doc("data/bosses.json") =
        Dict{{"bosses", List{Dict{{"id", "boss_a"},
                                  {"prototype", true},
                                  {"name_en", "Bell Warden"},
                                  {"patterns", List{pattern("p1", "strike"), pattern("p2", "volley")}}}}}};
    List regions;
    // Rounds up so that each stage's region exists: 20 stages need one region, 21 need two. The id
    // format must match the one in `stage_row`.
    for (int r = 1; r <= (stages + 19) / 20; ++r) {
        char id[32];
        std::snprintf(id, sizeof id, "region_%02d", r);
        regions.emplace_back(
            Dict{{"id", id}, {"published", true}, {"name_en", "Region " + std::to_string(r)}});
    }
    root.doc("data/regions.json") = Dict{{"regions", regions}};
    root.doc("data/balance.json") = Dict{{"hero", Dict{{"mana_max", 100}}}};
    // One rarity with one item, so a roll on this table has a single possible outcome.
    root.doc("data/loot.json") =
        Dict{{"boss_tables", Dict{{"boss_a", Dict{{"weights", Dict{{"rare", 1.0}}},
                                                  {"item_ids_by_rarity", Dict{{"rare", List{"item_r"}}}}}}}}};
    root.doc("data/combat/element_affinity.json") = element_rules();
    // Start-up stops without ranks; the starting one multiplies by 1.
    List ranks;
    // Multipliers run 1.0, 1.5, 2.0, 2.5 and recommended levels 1, 11, 21, 31.
    for (int i = 0; i < 4; ++i)
        ranks.emplace_back(Dict{{"index", i},
                                {"name_en", "Rank " + std::to_string(i)},
                                {"multiplier", 1.0 + 0.5 * i},
                                {"recommended_level", 1 + 10 * i}});
    root.doc("data/progression/promotion_ranks_v1.json") = Dict{{"ranks", ranks}};
    // The game's gate of the oath inscriptions: a new character earns no sigils.
    root.doc("data/progression/content_unlocks_v1.json") =
        Dict{{"gates", Dict{{"oath_inscriptions", Dict{{"name", "Oath Inscriptions"},
                                                       {"level", 25},
                                                       {"rank", 2},
                                                       {"keep_if_state", "oath_inscriptions"}}}}}};
    // Start-up stops without the garb table; these fixtures' heroes earn no garb.
    root.doc("data/progression/wardens_garb_v1.json") = Dict{{"garbs", List{}}};
    // Saves are judged against the dungeon catalogue, so start-up stops without it and its tables.
    root.doc("data/progression/dungeons_v1.json") =
        Dict{{"dungeons", Dict{{"drill_yard", Dict{{"name", "Drill Yard"}, {"kind", "drill"}}}}}};
    root.doc("data/progression/dungeon_tables_v1.json") = Dict{{"cave", List{}}, {"grove", List{}}};
    root.doc("data/progression/morvane_lore_v1.json") = lore_rules();
    // Start-up stops without the rune catalogue.
    {
        // Read from the source tree, not from the root's folder, where nothing has been written
        // yet.
        std::ifstream in(std::string(DRAVIK_SOURCE_DIR) + "/data/progression/runes_v1.json",
                         std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        // Parsed rather than kept as text, because the drops are changed before the document is
        // stored.
        Value runes_doc = json::parse(text.str()).value;
        // Its drops name the shipped game's warden and weekly dungeon, which this root has not.
        Dict &drops = json::rec_mut(runes_doc.as_object(), "drops");
        json::rec_mut(drops, "warden")["boss_id"] = "";
        json::rec_mut(drops, "weekly")["dungeon"] = "";
        root.files["data/progression/runes_v1.json"] = std::move(runes_doc);
    }
    // Nor without the familiars' document.
    {
        std::ifstream in(std::string(DRAVIK_SOURCE_DIR) + "/data/progression/familiars_v1.json",
                         std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        // Stored as a parsed value, so a test can still edit it through `doc`; `write` prints it
        // again.
        root.files["data/progression/familiars_v1.json"] = json::parse(text.str()).value;
    }
    // Nor without the Umbral Orb's table.
    {
        std::ifstream in(std::string(DRAVIK_SOURCE_DIR) + "/data/progression/umbral_orb_v1.json",
                         std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        root.files["data/progression/umbral_orb_v1.json"] = json::parse(text.str()).value;
    }
    // Nor without the font's, the wyrmblood and the shrine's tables.
    for (const char *path :
         {"data/progression/vigil_font_v1.json", "data/progression/wyrmblood_v1.json",
          "data/progression/wyrmblood_awakening_v1.json", "data/progression/sealed_shrine_v1.json"}) {
        std::ifstream in(std::string(DRAVIK_SOURCE_DIR) + "/" + path, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        root.files[path] = json::parse(text.str()).value;
    }
    // Start-up stops without an offer catalogue; the fixture's has the ad-free pack and timed packs.
    root.files[std::string(OFFERS_PATH)] = Value(fixture_offers_text());
    adventure_content(root);
}

// Returns the file's text unparsed. Stored as a string, it reaches the root's folder unchanged,
// and a test can also parse it to make its own variant.
std::string fixture_offers_text() {
    std::ifstream in(std::string(DRAVIK_FIXTURES) + "/economy/offers_v1.json", std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Fills only paths under `data/adventure`. Its hunts name `boss_a`, `enemy_a` and `region_01`,
// which `minimal_content` defines, so a root filled by this alone lacks them.
void adventure_content(Root &root) {
    // Indexed by oath number less one, and used both as the gate and as the arena stage: `oath_01`
    // has 3, `oath_09` has 140. The list must keep one entry for each pass of the loop. The values
    // do not depend on how many stages the root was given.
    const int gates[] = {3, 5, 20, 40, 60, 80, 100, 120, 140};
    for (int n = 1; n <= 9; ++n) {
        char path[64], id[16];
        std::snprintf(path, sizeof path, "data/adventure/story_oath%02d.json", n);
        std::snprintf(id, sizeof id, "oath_%02d", n);
        root.doc(path) = Dict{{"id", id},
                              {"rule", "full_map_draft2"},
                              {"world_clear_gate", gates[n - 1]},
                              {"arena_stage", gates[n - 1]},
                              {"first_win_diamond", 50},
                              {"login_glow", 2},
                              {"entry_glow", 1},
                              {"replay_reward", 0},
                              {"title", std::string("Oath ") + std::to_string(n)}};
    }
    root.doc("data/adventure/entries_v1.json") =
        Dict{{"revision", "full_map_draft2"},
             {"stock_caps", Dict{{"glow", 30}, {"violet", 10}, {"verdigris", 10}}},
             {"shared_glow_spend_cap", 6}};
    root.doc("data/adventure/wanted_v1.json") = wanted_rules();
    // The drop percents, floor multipliers and units each have three entries, and the gold, xp and
    // cube weights add up to 100, so each weight reads as a percentage.
    root.doc("data/adventure/cinder_mine_v1.json") =
        Dict{{"revision", "full_map_draft2"},
             {"gate_level", 10},
             {"duration", 60},
             {"base_box_cap", 6},
             {"pity", 5},
             {"terminal_boxes", 2},
             {"shared_glow_cap", 6},
             {"published_areas", List{Dict{{"id", 1}, {"floor", 1}, {"area", 1}, {"stage", 5}}}},
             {"normal_drop_percent", List{20, 22, 24}},
             {"floor_multipliers", List{1, 1.1, 1.2}},
             {"units", List{1, 2, 3}},
             {"gold_weight", 60},
             {"xp_weight", 30},
             {"cube_weight", 10},
             {"unit_gold", 40},
             {"unit_xp", 8},
             {"unit_cubes", 10}};
    // Twelve areas, three floors; every fifth closes its floor with a boss.
    List areas;
    // Rows carry no keys: the seventeen values must stand in the order of `columns` below, and a
    // new column needs a value at the same place here. Area 5 starts 1, 500, 50, 50, 15, 5: a boss
    // with 500 health, 50 attack, 50 gold, 15 exp and 5 cubes. Areas 5 and 10 are the boss areas.
    for (int n = 1; n <= 12; ++n)
        areas.emplace_back(List{n % 5 == 0 ? 1 : 0, 100 * n, 10 * n, 10 * n, 3 * n, n, 100 * n, 20 * n, 5 * n,
                                1, 2, 5.5, 2 * n, n, n, 0, 100});
    root.doc("data/adventure/cinder_mine_areas_v1.json") =
        Dict{{"columns", List{"boss", "health", "attack", "gold", "exp", "cube", "box_gold", "box_exp",
                              "box_cube", "monsters", "repeat", "stone_prob", "box_stone", "box_emerald",
                              "box_dia", "miss", "accuracy"}},
             {"areas", areas}};
}

// Two regions that open at different stages, 5 and 8, and hold two hunts and one, so tests can
// tell regions and hunts apart by index. Both share one arena and one boss, so a single stage
// region is enough.
Dict wanted_rules() {
    auto hunt = [](List waves) {
        return Dict{{"boss", "boss_a"}, {"hp", 100},     {"atk", 5},         {"seconds", 60},
                    {"waves", waves},   {"diamond", 10}, {"hollow_jade", 20}};
    };
    // One wave of one enemy, shared by the three hunts.
    const List wave{Dict{{"actors", List{"enemy_a"}}}};
    return Dict{{"tier_stages", 300},
                {"feather_cost", 1},
                {"regions", List{Dict{{"name", "First"},
                                      {"unlock_stage", 5},
                                      {"arena", "region_01"},
                                      {"hunts", List{hunt(wave), hunt(wave)}}},
                                 Dict{{"name", "Second"},
                                      {"unlock_stage", 8},
                                      {"arena", "region_01"},
                                      {"hunts", List{hunt(wave)}}}}}};
}

// Three chains differ only in the reward their grades are scaled by. For `might`, grades 1 to 3
// need 10, 20 and 30 and give 5, 10 and 15.
Dict lore_rules() {
    auto grades = [](double reward) {
        List rows;
        for (int g = 1; g <= 3; ++g)
            rows.emplace_back(
                Dict{{"need", 10 * g}, {"catalogue_reward", reward * g}, {"stage", g}, {"seconds", 30}});
        return rows;
    };
    // The `beyond` chain is built apart because its rows carry no `catalogue_reward` and need only
    // 1, 2 and 3.
    List beyond;
    for (int g = 1; g <= 3; ++g)
        beyond.emplace_back(Dict{{"need", g}, {"stage", g}, {"seconds", 30}});
    // `chains` and `bosses` use the same four keys, so a chain added to one needs its entry in the
    // other.
    return Dict{
        {"chains", Dict{{"might", grades(5.0)},
                        {"ironflesh", grades(50.0)},
                        {"ember_heart", grades(1.0)},
                        {"beyond", beyond}}},
        {"bosses",
         Dict{{"might", "boss_a"}, {"ironflesh", "boss_a"}, {"ember_heart", "boss_a"}, {"beyond", "boss_a"}}},
        {"base_cap", 100},
        {"grade_cap_step", 10},
        {"beyond_cap_step", 5},
        {"boss_health_factor", 1.0}};
}

} // namespace fixture
