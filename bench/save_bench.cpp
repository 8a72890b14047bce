// Saving a late-game state: what the main thread pays to hand a save to the save thread (the deep copy
// of the state and the thread start), and what the save thread then spends (printing, SHA-256, write
// with fsync, read-back with its check, backup copy, rename). Then the same for a new, the late and
// a far state (best stage 100,000, every stage cleared), each beside its floor: the same bytes
// hashed, written, fsynced and renamed by a few system calls, measured in the same run; and the save of
// the late game of the shipped content after a minute of its fight.
#include "base/digest.h"
#include "base/files.h"
#include "base/format.h"
#include "base/json.h"
#include "base/rng.h"
#include "combat/combat_state.h"
#include "game/content_db.h"
#include "game/game_state.h"
#include "late_skills_game.h"
#include "save/game_saver.h"
#include "save/save_writer.h"
#include "support/game_fixture.h"
#include "support/game_probe.h"
#include "support/save_probe.h"

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <memory>
#include <string>

namespace {

// A fixed generator, so every run measures the same state.
struct Stream {
    Rng rng{0x2545F4914F6CDD1Dull};
    uint64_t next() { return rng.next_u64(); }
    double real(double hi) { return rng.randf_range(0.0, hi); }
};

// A character far into the game: a full inventory of affixed items, five clear samples, ranked skills
// and talent nodes, and feature records of the shapes the features keep.
Dict late_game_state() {
    Stream r;
    Dict s = test_support::small_state();
    s["gender"] = "female";
    s["class_id"] = "class_muhurcu";
    s["level"] = 2400;
    s["xp"] = 3.7e41;
    s["gold"] = 8.125e63;
    s["ash_iron"] = 912'345'678;
    s["highest_stage"] = 1830;
    s["selected_stage"] = 1831;
    s["personal_best"] = 1830;
    s["uid_counter"] = 48'211;
    s["last_seen"] = 1'790'000'000;
    s["session_seconds"] = 3'456'789.25;
    List inventory;
    for (int i = 0; i < 500; ++i) {
        List affixes;
        for (int a = 0; a < 3; ++a)
            affixes.emplace_back(
                Dict{{"id", "affix_" + std::to_string(a * 5 + r.next() % 5)}, {"value", r.real(1000)}});
        inventory.emplace_back(Dict{{"uid", "i" + std::to_string(47'000 + i)},
                                    {"item_id", "item_" + std::to_string(100 + r.next() % 80)},
                                    {"level", int64_t(1 + r.next() % 1800)},
                                    {"upgrade", int64_t(r.next() % 11)},
                                    {"affixes", affixes},
                                    {"locked", r.next() % 5 == 0},
                                    {"spent_iron", int64_t(r.next() % 90'000'000)},
                                    {"spent_gold", int64_t(r.next() % 900'000'000'000)}});
    }
    s["overflow_items"] = List{};
    const char *worn[] = {"item_weapon", "item_armor", "item_talisman"};
    for (int i = 0; i < 3; ++i)
        inventory[i].get_object()["item_id"] = worn[i];
    s["inventory"] = inventory;
    s["equipped"] = Dict{{"weapon", "i47000"}, {"armor", "i47001"}, {"talisman", "i47002"}};
    List samples;
    for (int i = 0; i < 5; ++i)
        samples.emplace_back(Dict{{"stage", 1826 + i},
                                  {"seconds", 11.5 + i},
                                  {"gold", 1.1e60},
                                  {"ash_iron", 1200},
                                  {"xp", int64_t(9'000'000'000)},
                                  {"build_hash", std::string(64, 'a')}});
    s["samples"] = samples;
    Dict ranks, nodes, autos;
    for (int i = 1; i <= 25; ++i) {
        const std::string id = fill("skill_%02d", {i});
        ranks[id] = int64_t(1 + r.next() % 10);
        autos[id] = Dict{{"enabled", true}, {"priority", int64_t(1 + r.next() % 99)}};
    }
    for (int i = 0; i < 120; ++i)
        nodes["node_" + std::to_string(i)] = int64_t(r.next() % 5);
    s["skill_ranks"] = ranks;
    s["tree_ranks"] = nodes;
    s["skill_auto"] = autos;
    List first_clears;
    for (int i = 1; i <= 1830; ++i)
        first_clears.emplace_back(i);
    s["first_clears"] = first_clears;
    Dict wallets;
    for (const char *w :
         {"diamond", "tickets", "hollow_jade", "light_shards", "class_ticket", "grove_ticket"})
        wallets[w] = int64_t(r.next() % 1'000'000'000);
    s["wallets"] = wallets;
    s["settings"] = Dict{{"sound", true}, {"vibration", false}, {"low_effects", false}, {"fps", 60}};
    s["active_slot_floor"] = 10;
    s["training"] = Dict{{"attack", 90'000}, {"health", 90'000}, {"crit_chance", 700}};
    s["rng_state"] = "-4369718073157176150";
    // Feature records: a few dozen sub-states with counters, id maps and short histories.
    for (int f = 0; f < 40; ++f) {
        Dict sub{{"version", 1}, {"revision", int64_t(r.next() % 100000)}};
        Dict owned;
        for (int k = 0; k < 60; ++k)
            owned["id_" + std::to_string(k)] = Dict{{"rank", int64_t(r.next() % 50)}, {"xp", r.real(1e6)}};
        sub["owned"] = owned;
        List history;
        for (int k = 0; k < 20; ++k)
            history.emplace_back(Dict{{"sequence", k}, {"item_ids", List{"a", "b", "c"}}});
        sub["history"] = history;
        s["feature_" + std::to_string(f)] = sub;
    }
    return s;
}

// 0 a new character, 1 the late game, 2 far on: a character of the shipped content at best stage
// 100,000 who has cleared every stage on the way.
const char *size_label(int64_t which) {
    return which == 0 ? "new" : which == 1 ? "late" : "far";
}

// A catalogue the late-game state fits: 2000 stages, its items, skills and talent nodes.
FileSystem &late_game_pack() {
    static fixture::Root &root = fixture::kept_root([](fixture::Root &r) {
        test_support::game_content(r);
        List stages;
        for (int n = 1; n <= 2000; ++n)
            stages.emplace_back(fixture::stage_row(n));
        r.doc("data/stages.json")["stages"] = stages;
        List regions;
        for (int n = 1; n <= 100; ++n) {
            regions.emplace_back(
                Dict{{"id", fill("region_%02d", {n})}, {"published", true}, {"name_en", "Region"}});
        }
        r.doc("data/regions.json")["regions"] = regions;
        List &items = r.doc("data/items.json")["items"].as_array();
        auto item = [](std::string id, const char *slot) {
            return Dict{{"id", id},         {"prototype", true},        {"rarity", "common"},
                        {"slot", slot},     {"sources", List{"forge"}}, {"level_min", 1},
                        {"level_max", 1800}};
        };
        for (int i = 100; i < 180; ++i)
            items.emplace_back(item("item_" + std::to_string(i), "weapon"));
        items.emplace_back(item("item_weapon", "weapon"));
        items.emplace_back(item("item_armor", "armor"));
        items.emplace_back(item("item_talisman", "talisman"));
        List &skills = r.doc("data/skills.json")["skills"].as_array();
        for (int i = 1; i <= 25; ++i) {
            skills.emplace_back(Dict{{"id", fill("skill_%02d", {i})},
                                     {"prototype", true},
                                     {"kind", "active"},
                                     {"rank_max", 10},
                                     {"catalogue_element", "fire"}});
        }
        List nodes;
        for (int i = 0; i < 120; ++i)
            nodes.emplace_back(
                Dict{{"id", "node_" + std::to_string(i)}, {"prototype", true}, {"rank_max", 5}});
        r.doc("data/skill_tree_nodes.json")["nodes"] = nodes;
        r.write();
    });
    return root.pack();
}

void far_on(GameState &game) {
    constexpr int FAR_BEST = 100'000;
    game.new_game("female", "class_muhurcu");
    game.state()["highest_stage"] = FAR_BEST;
    game.state()["personal_best"] = FAR_BEST;
    game.state()["selected_stage"] = FAR_BEST;
    List clears;
    clears.reserve(FAR_BEST);
    for (int n = 1; n <= FAR_BEST; ++n)
        clears.emplace_back(n);
    game.state()["first_clears"] = std::move(clears);
}

struct Bench {
    explicit Bench(int64_t which = 1) : fx(nullptr, which == 2 ? nullptr : &late_game_pack()) {
        game = std::make_unique<GameState>(fx.services);
        if (which == 2)
            far_on(*game);
        else
            game->state() = which == 0 ? test_support::small_state() : late_game_state();
        GameProbe(*game).uid() = json::whole(game->state(), "uid_counter");
    }
    // The game goes first (it is declared last), so no save is left writing into the scratch folder.
    test_support::GameFixture fx;
    std::unique_ptr<GameState> game;
};

void BM_SaveAsyncMainThreadBlock(benchmark::State &st) {
    Bench b;
    for (auto _ : st) {
        b.game->saver().save_async(true, false);
        st.PauseTiming();
        b.game->saver().wait_for_save();
        st.ResumeTiming();
    }
    st.counters["payload_bytes"] = double(json::print_sorted(b.game->state()).text.size());
}
BENCHMARK(BM_SaveAsyncMainThreadBlock)->Unit(benchmark::kMicrosecond);

void BM_DeepCopyOfState(benchmark::State &st) {
    Bench b;
    for (auto _ : st) {
        Dict copy = b.game->state();
        benchmark::DoNotOptimize(copy);
    }
}
BENCHMARK(BM_DeepCopyOfState)->Unit(benchmark::kMicrosecond);

void BM_DeepCopyIntoArena(benchmark::State &st) {
    Bench b;
    for (auto _ : st) {
        Dict copy(b.game->state(), boost::json::make_shared_resource<boost::json::monotonic_resource>());
        benchmark::DoNotOptimize(copy);
    }
}
BENCHMARK(BM_DeepCopyIntoArena)->Unit(benchmark::kMicrosecond);

void BM_SaveThreadTotal(benchmark::State &st) {
    Bench b;
    size_t envelope = 0;
    for (auto _ : st) {
        st.PauseTiming();
        SaveJob job = SaveProbe(*b.game).prepare_save_snapshot(true);
        job.snapshot = save::_take_snapshot(b.game->state(), nullptr);
        st.ResumeTiming();
        SaveResult r = save::_write_save_files(job);
        st.PauseTiming();
        envelope = job.text.size();
        SaveProbe(*b.game).finish_save(r);
        if (!r.ok) {
            st.SkipWithError(r.message.c_str());
            break;
        }
        st.ResumeTiming();
    }
    st.counters["envelope_bytes"] = double(envelope);
}
BENCHMARK(BM_SaveThreadTotal)->Unit(benchmark::kMillisecond);

// Loading the late-game save: reading the three copies, checking the chosen one in full and making it
// the live state (without the offline step).
void BM_LoadLateGame(benchmark::State &st) {
    Bench b;
    if (!json::flag(b.game->save_game(), "ok"))
        st.SkipWithError("the late-game state was not saved");
    for (auto _ : st) {
        auto fresh = std::make_unique<GameState>(b.fx.services, b.game->data());
        Dict r = fresh->load_game(false);
        if (!json::flag(r, "ok")) {
            st.SkipWithError(json::text(r, "message").c_str());
            break;
        }
        benchmark::DoNotOptimize(r);
    }
}
BENCHMARK(BM_LoadLateGame)->Unit(benchmark::kMillisecond);

// The offline step of a load on the late-game state (best stage 1830): counting an hour away, the
// essence accrual and the synchronous save without moving the save clock, which is most of it.
void BM_PrepareOffline(benchmark::State &st) {
    Bench b;
    if (!json::flag(b.game->save_game(), "ok"))
        st.SkipWithError("the late-game state was not saved");
    const int64_t last = json::whole(b.game->state(), "last_seen");
    const Dict start = b.game->state();
    for (auto _ : st) {
        st.PauseTiming();
        b.game->state() = start;
        st.ResumeTiming();
        Dict r = b.game->prepare_offline(last + 3600);
        if (!json::flag(r, "ok")) {
            st.SkipWithError(json::text(r, "message").c_str());
            break;
        }
        benchmark::DoNotOptimize(r);
    }
    st.counters["best_stage"] = double(json::whole(start, "highest_stage"));
}
BENCHMARK(BM_PrepareOffline)->Unit(benchmark::kMillisecond);

// A claim of a full pending record on the late-game state, its save included.
void BM_ClaimOffline(benchmark::State &st) {
    Bench b;
    b.game->state()["offline_pending"] =
        Dict{{"gold", 4.2e61}, {"ash_iron", 0},     {"xp", 900'000'000'000}, {"cubes", 50'000},
             {"dice", 300},    {"diamonds", 1'200}, {"essence_pale", 40},    {"seconds", 28'800}};
    const Dict start = b.game->state();
    for (auto _ : st) {
        st.PauseTiming();
        b.game->state() = start;
        st.ResumeTiming();
        Dict r = b.game->claim_offline(100);
        if (!json::flag(r, "ok")) {
            st.SkipWithError(json::text(r, "message").c_str());
            break;
        }
        benchmark::DoNotOptimize(r);
    }
}
BENCHMARK(BM_ClaimOffline)->Unit(benchmark::kMillisecond);

// One foreground presence stamp: read the anchor, write the temporary file, read it back, rename.
void BM_PresenceWrite(benchmark::State &st) {
    Bench b;
    json::rec_mut(b.game->state(), "player_profile")["local_profile_id"] = std::string(32, 'a');
    int64_t now = 1'790'000'000;
    for (auto _ : st) {
        if (!b.game->record_foreground_presence(++now)) {
            st.SkipWithError("the presence file was not written");
            break;
        }
    }
}
BENCHMARK(BM_PresenceWrite)->Unit(benchmark::kMicrosecond);

// The floor of a save: `text` hashed, written to a temporary file, fsynced and renamed over the file,
// and nothing else. False when a call failed.
bool floor_save(const std::string &folder, const std::string &text) {
    benchmark::DoNotOptimize(digest::sha256_hex(text));
    const std::string tmp = folder + "/floor.tmp", file = folder + "/floor";
    const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0)
        return false;
    bool ok = ::write(fd, text.data(), text.size()) == ssize_t(text.size());
    ok = ::fsync(fd) == 0 && ok;
    ok = ::close(fd) == 0 && ok;
    return ok && std::rename(tmp.c_str(), file.c_str()) == 0;
}

// A save with something changed since the last one, as every save has: the gold moved on.
void earn(GameState &game, int64_t round) {
    game.state()["gold"] = 1.0e6 + double(round);
}

// What the main thread pays to hand each state to the save thread: its own CPU time, so the save
// thread it starts (which may share its core) does not count; `wall_us` is the time that passed.
void BM_SaveBlockBySize(benchmark::State &st) {
    Bench b(st.range(0));
    if (!json::flag(b.game->save_game(), "ok"))
        return st.SkipWithError("the state was not saved");
    auto thread_seconds = [] {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
    };
    int64_t round = 0;
    double wall = 0.0;
    for (auto _ : st) {
        earn(*b.game, ++round);
        const auto start = std::chrono::steady_clock::now();
        const double cpu = thread_seconds();
        b.game->saver().save_async(true, false);
        st.SetIterationTime(thread_seconds() - cpu);
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        b.game->saver().wait_for_save();
        if (!b.game->saver().last_error().empty()) {
            st.SkipWithError(b.game->saver().last_error().c_str());
            break;
        }
    }
    st.counters["wall_us"] = wall / double(std::max<int64_t>(1, st.iterations())) * 1e6;
    st.SetLabel(size_label(st.range(0)));
}
BENCHMARK(BM_SaveBlockBySize)->DenseRange(0, 2)->UseManualTime()->Unit(benchmark::kMicrosecond);

// A whole background save of each state, from the hand-off to its outcome on the main thread,
// rounds of it and of its floor taken in turn; `x_floor` is the one over the other.
void BM_SaveWholeBySize(benchmark::State &st) {
    Bench b(st.range(0));
    if (!json::flag(b.game->save_game(), "ok"))
        return st.SkipWithError("the state was not saved");
    const std::optional<std::string> text = b.fx.disk.read_text(b.game->save_path());
    if (!text)
        return st.SkipWithError("the save file did not read");
    using Clock = std::chrono::steady_clock;
    double whole = 0.0, floor = 0.0;
    int64_t round = 0;
    for (auto _ : st) {
        earn(*b.game, ++round);
        const auto start = Clock::now();
        b.game->saver().save_async(true, false);
        b.game->saver().wait_for_save();
        const auto saved = Clock::now();
        const bool ok = floor_save(b.fx.scratch.str(), *text);
        const auto floored = Clock::now();
        if (!b.game->saver().last_error().empty() || !ok) {
            st.SkipWithError(ok ? b.game->saver().last_error().c_str() : "the floor's write failed");
            break;
        }
        whole += std::chrono::duration<double>(saved - start).count();
        floor += std::chrono::duration<double>(floored - saved).count();
        st.SetIterationTime(std::chrono::duration<double>(saved - start).count());
    }
    const double n = double(std::max<int64_t>(1, st.iterations()));
    st.counters["floor_ms"] = floor / n * 1e3;
    st.counters["x_floor"] = floor > 0.0 ? whole / floor : 0.0;
    st.counters["file_KB"] = double(text->size()) / 1000.0;
    st.SetLabel(size_label(st.range(0)));
}
BENCHMARK(BM_SaveWholeBySize)->DenseRange(0, 2)->UseManualTime()->Unit(benchmark::kMillisecond);

// The save after a minute of real play: the late character of the shipped content with its skills on
// Auto fights a far stage for sixty seconds of steps, so the fight, the kills' rewards and the field
// cycle have written many entries since the last save; then its whole background save, beside the
// floor of the same bytes. `block_us` is the main thread's hand-off.
void BM_SaveAfterAMinuteOfPlay(benchmark::State &st) {
    LateSkillsGame w(test_support::keep_to_shipped_content);
    GameState &g = *w.game;
    g.set_save_path(GameState::SAVE_FILE_NAME);
    const int64_t far = std::min<int64_t>(1201, w.data->max_stage());
    if (!json::flag(g.begin_stage(far), "ok") || !json::flag(g.save_game(), "ok"))
        return st.SkipWithError("the late game was not saved");
    using Clock = std::chrono::steady_clock;
    double whole = 0.0, floor = 0.0, block = 0.0;
    for (auto _ : st) {
        st.PauseTiming();
        for (int i = 0; i < 1800; ++i) {
            if (g.combat().hero_hp <= 0.0)
                g.begin_stage(far);
            g.tick(1.0 / 30.0);
        }
        w.fx.clock.advance_seconds(60.0);
        st.ResumeTiming();
        const auto start = Clock::now();
        g.saver().save_async(true, false);
        const auto handed = Clock::now();
        g.saver().wait_for_save();
        const auto saved = Clock::now();
        const std::optional<std::string> text = w.fx.disk.read_text(g.save_path());
        const bool ok = text && floor_save(w.fx.scratch.str(), *text);
        const auto floored = Clock::now();
        if (!g.saver().last_error().empty() || !ok) {
            st.SkipWithError(ok ? g.saver().last_error().c_str() : "the floor's write failed");
            break;
        }
        block += std::chrono::duration<double>(handed - start).count();
        whole += std::chrono::duration<double>(saved - start).count();
        floor += std::chrono::duration<double>(floored - saved).count();
        st.SetIterationTime(std::chrono::duration<double>(saved - start).count());
    }
    const double n = double(std::max<int64_t>(1, st.iterations()));
    st.counters["block_us"] = block / n * 1e6;
    st.counters["floor_ms"] = floor / n * 1e3;
    st.counters["x_floor"] = floor > 0.0 ? whole / floor : 0.0;
}
BENCHMARK(BM_SaveAfterAMinuteOfPlay)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
