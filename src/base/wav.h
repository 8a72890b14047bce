#pragma once
// 16-bit PCM WAV files in memory: the placeholder sounds the art tool writes and the sounds the audio
// tests make.

#include <cstdint>
#include <string>
#include <vector>

// A PCM WAV of `samples` (channels interleaved) at `rate` frames a second.
inline std::string pcm16_wav(const std::vector<int16_t> &samples, int channels, int rate) {
    const uint32_t data = uint32_t(samples.size() * 2);
    const uint32_t frame_bytes = uint32_t(channels) * 2;
    std::string out;
    out.reserve(44 + data);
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
    u16(1); // PCM
    u16(uint16_t(channels));
    u32(uint32_t(rate));
    u32(uint32_t(rate) * frame_bytes);
    u16(uint16_t(frame_bytes));
    u16(16);
    out += "data";
    u32(data);
    for (int16_t v : samples)
        u16(uint16_t(v));
    return out;
}
