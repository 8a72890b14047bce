#pragma once
// Sound files for the audio tests and benchmarks.

#include "base/wav.h"

// A 16-bit stereo PCM WAV at 48 kHz holding `samples`, left and right interleaved.
inline std::string stereo_wav(const std::vector<int16_t> &samples) {
    return pcm16_wav(samples, 2, 48000);
}
