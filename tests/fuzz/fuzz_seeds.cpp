// Writes the seed inputs of one fuzz target into a folder:
//   fuzz_seeds save_folder DIR   the save files of a new character and of a late one
//   fuzz_seeds content DIR       every shipped table, each behind the byte that names it, once for
//                                the short fight and once for the long one

#include "base/log.h"
#include "fuzz_world.h"
#include "save/crash_file_system.h"
#include "support/game_probe.h"

#include <cstdio>
#include <fstream>
#include <string>

namespace {

bool put(const std::string &path, const std::string &text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    return bool(out);
}

// The first starting class of the shipped tables.
std::string root_class(const ContentDB &content) {
    for (const auto &entry : content.classes)
        if (entry.value().is_object() && json::whole(entry.value().get_object(), "tier", -1) == 0)
            return std::string(entry.key());
    return "";
}

// A character far into the game, from a new one: levels, gold, a cleared stretch of stages, every
// known item in the inventory (one of each slot worn), ranked skills and talent nodes of its class.
void make_late(GameState &game) {
    const ContentDB &content = *game.data();
    SavedState &s = game.state();
    const int best = std::min(content.max_stage(), 900);
    s["level"] = 1800;
    s["xp"] = 3.5e40;
    s["gold"] = 7.25e61;
    s["ash_iron"] = 812'345'678;
    s["highest_stage"] = best;
    s["selected_stage"] = best;
    s["session_seconds"] = 2'345'678.5;
    List clears;
    for (int n = 1; n <= best; ++n)
        clears.emplace_back(n);
    s["first_clears"] = std::move(clears);
    List inventory;
    Dict equipped{{"weapon", ""}, {"armor", ""}, {"talisman", ""}};
    int uid = 0;
    for (int round = 0; round < 8; ++round)
        for (const auto &entry : content.items) {
            const Dict &def = entry.value().get_object();
            const std::string id = "i" + std::to_string(++uid);
            inventory.emplace_back(Dict{{"uid", id},
                                        {"item_id", entry.key()},
                                        {"level", json::whole(def, "level_max", 1)},
                                        {"upgrade", int64_t(round % 11)},
                                        {"affixes", List{}},
                                        {"locked", round == 0},
                                        {"spent_iron", int64_t(1000 * round)},
                                        {"spent_gold", int64_t(250'000 * round)}});
            const std::string slot = json::text(def, "slot");
            if (equipped.contains(slot) && equipped[slot].get_string().empty())
                equipped[slot] = id;
        }
    s["inventory"] = std::move(inventory);
    s["equipped"] = std::move(equipped);
    GameProbe(game).uid() = uid; // the save writes the counter from here
    Dict ranks;
    for (const auto &entry : content.skills)
        ranks[entry.key()] = json::whole(entry.value().get_object(), "rank_max", 1);
    s["skill_ranks"] = std::move(ranks);
    Dict nodes;
    for (const auto &entry : content.nodes)
        if (json::text(entry.value().get_object(), "class_id") == json::text(s, "class_id"))
            nodes[entry.key()] = json::whole(entry.value().get_object(), "rank_max", 0);
    s["tree_ranks"] = std::move(nodes);
    s["training"] = Dict{{"attack", 400}, {"health", 350}};
}

// The check's own reasons, for a seed the game refused.
void print_rejections(const log_line::TestSink &log) {
    for (const std::string &line : log.lines())
        if (line.find("rejected") != std::string::npos || line.starts_with("MORVANE_SAVE_REJECT"))
            std::fprintf(stderr, "  %s\n", line.c_str());
}

int seed_saves(const std::string &dir, const log_line::TestSink &log) {
    auto content = std::make_shared<const ContentDB>(fuzz_world::shipped());
    if (!content->errors.empty()) {
        std::fprintf(stderr, "fuzz_seeds: the shipped tables do not load: %s\n", content->errors[0].c_str());
        return 1;
    }
    const std::string save = GameState::SAVE_FILE_NAME;
    crash_test::CrashFileSystem files;
    fuzz_world::Clocks clocks;
    GameState game(fuzz_world::services(files, fuzz_world::shipped(), clocks), content);
    if (!json::flag(game.new_game("female", root_class(*content)), "ok")) {
        std::fprintf(stderr, "fuzz_seeds: no new character\n");
        print_rejections(log);
        return 1;
    }
    if (!put(dir + "/new_game.json", files.process_view().at(save)))
        return 1;
    make_late(game);
    if (!json::flag(game.save_game(), "ok")) {
        std::fprintf(stderr, "fuzz_seeds: the late character does not save: %s\n",
                     game.saver().last_error().c_str());
        print_rejections(log);
        return 1;
    }
    return put(dir + "/late_game.json", files.process_view().at(save)) ? 0 : 1;
}

int seed_tables(const std::string &dir) {
    const auto &tables = fuzz_world::tables();
    for (size_t i = 0; i < tables.size(); ++i) {
        std::optional<std::string> text = fuzz_world::shipped().read_text(tables[i]);
        if (!text || !put(dir + "/table_" + std::to_string(i), std::string(1, char(i)) + *text) ||
            !put(dir + "/table_" + std::to_string(i) + "_long",
                 std::string(1, char(i | fuzz_world::LONG_FIGHT)) + *text))
            return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char **argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: fuzz_seeds save_folder|content DIR\n");
        return 2;
    }
    const std::string target = argv[1];
    log_line::TestSink quiet;
    if (target == "save_folder")
        return seed_saves(argv[2], quiet);
    if (target == "content")
        return seed_tables(argv[2]);
    std::fprintf(stderr, "fuzz_seeds: no target %s\n", argv[1]);
    return 2;
}
