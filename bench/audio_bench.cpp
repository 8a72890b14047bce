// The pitched copy of a sound (SDL_mixer cannot pitch, so every pitch is a resampled copy) and what
// ten cached pitches of one sound cost in memory.
#include "base/clock.h"
#include "base/files.h"
#include "engine/audio.h"
#include "support/wav.h"

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// One second of a 440 Hz tone, 48 kHz stereo, as the mixer keeps it (floats).
std::vector<float> one_second() {
    std::vector<float> s(48000 * 2);
    for (size_t f = 0; f < 48000; ++f)
        s[2 * f] = s[2 * f + 1] = 0.5f * std::sin(float(f) * 2.0f * 3.14159265f * 440.0f / 48000.0f);
    return s;
}

void BM_PitchedCopyOneSecondStereo(benchmark::State &state) {
    std::vector<float> sound = one_second();
    for (auto _ : state) {
        std::vector<float> copy = resample_frames(sound, 2, 1.07);
        benchmark::DoNotOptimize(copy.data());
    }
}
BENCHMARK(BM_PitchedCopyOneSecondStereo)->Unit(benchmark::kMillisecond);

std::string wav_of(const std::vector<float> &s) {
    std::vector<int16_t> samples;
    samples.reserve(s.size());
    for (float v : s)
        samples.push_back(int16_t(std::lround(v * 32767)));
    return stereo_wav(samples);
}

// Ten pitches of a one-second sound played on the dummy driver: the bytes the copies keep.
void BM_TenCachedPitches(benchmark::State &state) {
    SDL_setenv("SDL_AUDIODRIVER", "dummy", 1);
    std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("dravik_audio_bench_" + std::to_string(::getpid()));
    RealFileSystem files(dir.string());
    files.write_text("tone.wav", wav_of(one_second()));
    SystemClock clock;
    ResourceCache cache(files, clock);
    size_t bytes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        MixerAudio audio(10);
        audio.set_sources(&cache, nullptr);
        state.ResumeTiming();
        for (int i = 0; i < 10; ++i)
            audio.play(i, "tone.wav", {false, -80.0f, 0.9f + 0.02f * float(i + (i >= 5))});
        bytes = audio.pitched_bytes();
        state.PauseTiming();
        if (audio.pitched_copies() != 10)
            state.SkipWithError("not ten copies");
        state.ResumeTiming();
    }
    state.counters["bytes"] = double(bytes);
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_TenCachedPitches)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
