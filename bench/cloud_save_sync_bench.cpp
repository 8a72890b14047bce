// The cloud save sync's work on a 2 MB save: one compare and upload (the local save read and
// described, the decision, and the document built: gzip, Base64 and digest), and one careful
// install (the envelope prepared, written aside, checked, the replaced save kept, the rename and
// the load read back).

#include "base/digest.h"
#include "base/files.h"
#include "cloud/account_saves.h"
#include "cloud/cloud_save_logic.h"
#include "save_document.h"

#include <unistd.h>

#include <filesystem>
#include <string>

#include <benchmark/benchmark.h>

namespace {

namespace as = account_saves;
namespace csl = cloud_save_logic;

constexpr const char *SAVE = "dravik_sarnok_save.json";

std::string envelope_of(const Dict &state, int64_t generation) {
    const std::string payload = json::print_sorted(state).text;
    return json::print_sorted(Dict{{"checksum", digest::sha256_hex(payload)},
                                   {"generation", generation},
                                   {"payload", payload},
                                   {"version", 4}})
        .text;
}

// The late-game document with its inventory repeated: an envelope of about 2 MB.
const Dict &big_state() {
    static const Dict state = [] {
        Dict s = bench_document::document().as_object().at("state").as_object();
        s["promotion"] = Dict{{"rank", 6}};
        s["last_seen"] = 1700000000;
        const List inventory = json::list(s, "inventory");
        List &grown = json::list_mut(s, "inventory");
        for (int copy = 0; copy < 3; ++copy)
            for (const Value &item : inventory)
                grown.push_back(item);
        return s;
    }();
    return state;
}

struct Folder {
    Folder()
        : path(std::filesystem::temp_directory_path() /
               ("dravik_bench_cloud_save_" + std::to_string(::getpid()))) {
        std::filesystem::create_directories(path);
        files = std::make_unique<RealFileSystem>(path.string());
    }
    ~Folder() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    std::filesystem::path path;
    std::unique_ptr<RealFileSystem> files;
};

void BM_CompareAndUpload2MB(benchmark::State &st) {
    Folder folder;
    const std::string local = envelope_of(big_state(), 7);
    folder.files->write_text(SAVE, local);
    Dict behind = big_state();
    behind["promotion"] = Dict{{"rank", 5}};
    const Dict cloud = csl::open_document(csl::build_document(envelope_of(behind, 6), "1.0"));
    for (auto _ : st) {
        const Dict described = as::local_description(*folder.files, SAVE);
        const Dict decided = csl::decide(described, cloud, json::text(cloud, "checksum"));
        Dict doc = csl::build_document(json::text(described, "text"), "1.0");
        benchmark::DoNotOptimize(decided);
        benchmark::DoNotOptimize(doc);
    }
    st.counters["envelope_bytes"] = double(local.size());
}
BENCHMARK(BM_CompareAndUpload2MB)->Unit(benchmark::kMillisecond);

void BM_CarefulInstall2MB(benchmark::State &st) {
    Folder folder;
    FileSystem &files = *folder.files;
    int64_t generation = 7;
    Dict incoming_state = big_state();
    incoming_state["promotion"] = Dict{{"rank", 7}};
    const Dict incoming = csl::open_document(csl::build_document(envelope_of(incoming_state, 3), "1.0"));
    // The loader's check and load as the game makes them: the envelope read back and inspected.
    as::SaveHooks hooks;
    hooks.generation = [&] { return generation; };
    hooks.accepts = [&](std::string_view path) {
        std::optional<std::string> text = files.read_text(path);
        return text && json::flag(csl::inspect_envelope(*text), "ok");
    };
    hooks.load = [&] {
        std::optional<std::string> text = files.read_text(SAVE);
        const Dict got = text ? csl::inspect_envelope(*text) : Dict{};
        generation = json::whole(got, "generation", generation);
        return json::flag(got, "ok");
    };
    const std::string local_text = envelope_of(big_state(), generation);
    for (auto _ : st) {
        st.PauseTiming();
        files.write_text(SAVE, local_text);
        files.remove(std::string(SAVE) + ".pre_cloud.bak");
        const Dict local = as::local_description(files, SAVE);
        st.ResumeTiming();
        Dict done = as::restore(files, SAVE, hooks, incoming, local);
        benchmark::DoNotOptimize(done);
    }
}
BENCHMARK(BM_CarefulInstall2MB)->Unit(benchmark::kMillisecond);

} // namespace
