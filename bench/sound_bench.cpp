// The game's sound node on SDL_mixer's dummy output over the placeholder sounds of the build: one
// effect start while all ten effect voices are busy, settling every cue of the manifest under the
// boot cover, and what the decoded music and ambient loops hold once every region has been heard.
#include "base/clock.h"
#include "base/files.h"
#include "engine/audio.h"
#include "engine/resources.h"
#include "presentation/atlas_audio.h"

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

// A packaged root of its own: two of the built sounds under a cue that any start may take a voice
// for (priority 2, no voice limit, no cooldown), so every start with ten busy voices steals one.
struct StealRoot {
    std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("dravik_sound_bench_" + std::to_string(::getpid()));
    RealFileSystem files{dir.string()};
    StealRoot() {
        RealFileSystem built(DRAVIK_PACK_DIR);
        const std::string sounds = ProtoAudio::SOUND_DIR;
        for (const char *name : {"boss_slam.wav", "crit.wav"})
            files.write_text(sounds + name, built.read_text(sounds + name).value_or(""));
        files.write_text(ProtoAudio::MANIFEST, R"({"sfx": {"stack": ["boss_slam.wav", "crit.wav"]},
            "sfx_rules": {"stack": {"priority": 2, "max_voices": 20, "cooldown_ms": 0, "pitch": 0.05}}})");
    }
    ~StealRoot() { std::filesystem::remove_all(dir); }
};

void BM_PlaySoundTenBusyVoices(benchmark::State &state) {
    SDL_setenv("SDL_AUDIODRIVER", "dummy", 1);
    StealRoot root;
    ManualClock clock;
    ResourceCache cache(root.files, clock);
    MixerAudio engine;
    engine.set_sources(&cache, nullptr);
    AtlasAudio audio(&engine, &root.files, &clock, true, 5);
    audio.configure(AudioSettings{true, false, 0.0, 0.65});
    audio.warm_all();
    // The voices stay busy: their ends are only noticed by `update`, which this never calls.
    for (int i = 0; i < ProtoAudio::VOICES; ++i)
        audio.play_sound("stack");
    for (auto _ : state) {
        clock.advance_ms(1);
        audio.play_sound("stack");
    }
    int busy = 0;
    for (int v = 0; v < ProtoAudio::VOICES; ++v)
        busy += engine.is_playing(v);
    if (busy != ProtoAudio::VOICES || audio.play_counter() < int64_t(state.iterations()))
        state.SkipWithError(("the voices were not all busy: " + std::to_string(busy) + " busy, " +
                             std::to_string(audio.play_counter()) + " starts")
                                .c_str());
}
BENCHMARK(BM_PlaySoundTenBusyVoices)->Unit(benchmark::kMicrosecond);

void BM_WarmAllGeneratedManifest(benchmark::State &state) {
    SDL_setenv("SDL_AUDIODRIVER", "dummy", 1);
    RealFileSystem pack(DRAVIK_PACK_DIR);
    ManualClock clock;
    int64_t cues = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto cache = std::make_unique<ResourceCache>(pack, clock);
        auto engine = std::make_unique<MixerAudio>();
        engine->set_sources(cache.get(), nullptr);
        auto audio = std::make_unique<AtlasAudio>(engine.get(), &pack, &clock, true, 5);
        state.ResumeTiming();
        audio->warm_all();
        state.PauseTiming();
        cues = json::whole(audio->debug_audio_state(), "loaded_cues");
        audio.reset();
        engine.reset();
        cache.reset();
        state.ResumeTiming();
    }
    state.counters["cues"] = double(cues);
    if (cues < 40)
        state.SkipWithError("the built manifest is missing");
}
BENCHMARK(BM_WarmAllGeneratedManifest)->Unit(benchmark::kMillisecond);

// Every region's music and ambient, the menu and the three boss loops, each faded in: the layers
// keep their decoded sound while they exist.
void BM_DecodedLayerBytesAfterEveryRegion(benchmark::State &state) {
    SDL_setenv("SDL_AUDIODRIVER", "dummy", 1);
    RealFileSystem pack(DRAVIK_PACK_DIR);
    ManualClock clock;
    size_t bytes = 0;
    int64_t layers = 0;
    for (auto _ : state) {
        ResourceCache cache(pack, clock);
        MixerAudio engine;
        engine.set_sources(&cache, nullptr);
        AtlasAudio audio(&engine, &pack, &clock, true, 5);
        audio.configure(AudioSettings{});
        audio.set_menu_active(true);
        audio.process(1.5);
        audio.set_menu_active(false);
        for (const char *region : {"region_01", "region_02", "region_rime"}) {
            audio.set_region(region);
            audio.process(1.5);
            for (const char *tier : {"miniboss", "boss", "region_boss", ""}) {
                audio.set_boss_tier(tier);
                audio.process(1.5);
            }
        }
        bytes = engine.decoded_bytes();
        layers = json::whole(audio.debug_audio_state(), "music_player_count");
    }
    state.counters["bytes"] = double(bytes);
    state.counters["music_layers"] = double(layers);
}
BENCHMARK(BM_DecodedLayerBytesAfterEveryRegion)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
