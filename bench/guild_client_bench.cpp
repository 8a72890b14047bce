// One guild boss finish with seven others of the account already waiting in the file: the record is
// written before the call, and the server's answer rewrites the file without it (answered), or the
// unanswered finish replaces its own record (kept). Each write goes through `.tmp`, fsync and rename.

#include "base/files.h"
#include "cloud/cloud_backend.h"
#include "cloud/guild_client.h"
#include "cloud/social_rules.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

// Sunday 22 November 2026, 12:00 UTC.
constexpr int64_t BENCH_NOW = 1795305600 + 12 * 3600;

class AnsweringBackend : public cloud_backend::Backend {
public:
    Dict reply;
    void op(std::string_view, const Dict &, cloud_backend::OpCallback callback) override { callback(reply); }
};

struct PendingScratch {
    std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("dravik_guild_bench_" + std::to_string(::getpid()));
    PendingScratch() {
        std::filesystem::remove_all(path);
        std::filesystem::create_directories(path);
    }
    ~PendingScratch() { std::filesystem::remove_all(path); }
};

void guild_finish(benchmark::State &state, const Dict &reply) {
    PendingScratch dir;
    RealFileSystem files(dir.path.string());
    guild_client::PendingFinishes box(files);
    const std::string week = social_rules::istanbul_week(BENCH_NOW);
    for (int i = 0; i < 7; ++i)
        box.remember({"uid-a", "attempt_waiting_" + std::to_string(i), week, 1000.0 * i}, BENCH_NOW);
    AnsweringBackend backend;
    backend.reply = reply;
    const guild_client::GuildLink link{&backend, "uid-a"};
    const guild_client::PendingFinish finish{"uid-a", "attempt_finished", week, 123456.5};
    for (auto _ : state)
        guild_client::boss_finish(link, box, finish, BENCH_NOW);
    if (box.pending().size() != (json::flag(reply, "ok") ? 7u : 8u))
        state.SkipWithError("the pending file does not hold what it should");
}

void BM_GuildBossFinishAnswered(benchmark::State &state) {
    guild_finish(state, Dict{{"ok", true}, {"data", Dict{{"damage", 123456.5}}}});
}
BENCHMARK(BM_GuildBossFinishAnswered);

void BM_GuildBossFinishKept(benchmark::State &state) {
    guild_finish(state, cloud_backend::failure("timeout"));
}
BENCHMARK(BM_GuildBossFinishKept);

} // namespace
