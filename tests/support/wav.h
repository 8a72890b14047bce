#pragma once
// Sound files for the audio tests and benchmarks.

#include <cstdint>
#include <string>
#include <vector>

// A 16-bit stereo PCM WAV at 48 kHz holding `samples`, left and right interleaved.
inline std::string stereo_wav(const std::vector<int16_t> &samples) {
    const uint32_t data = uint32_t(samples.size() * 2);
    std::string out;
    auto u32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i)
            out += char((v >> (8 * i)) & 0xFF);
    };
    auto u16 = [&](uint16_t v) {
        out += char(v & 0xFF);
        out += char(v >> 8);
    };
    out += "RIFF";
    u32(36 + data);
    out += "WAVEfmt ";
    u32(16);
    u16(1);         // PCM
    u16(2);         // stereo
    u32(48000);     // rate
    u32(48000 * 4); // bytes per second
    u16(4);         // bytes per frame
    u16(16);        // bits
    out += "data";
    u32(data);
    for (int16_t v : samples)
        u16(uint16_t(v));
    return out;
}
