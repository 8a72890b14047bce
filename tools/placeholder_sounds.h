#pragma once
// The placeholder sound artgen writes: short synthesised cues (tones, noise bursts, envelopes) for
// every cue the game asks for, a music and an ambient loop per region of the region table, the menu
// loop and the three boss loops, and the manifest naming them with their rules. Mono 16-bit WAVs
// at 22.05 kHz keep the build tree small; the mixer converts them when it loads them.

#include "base/json.h"

#include <cstdint>
#include <string>
#include <vector>

class FileSystem;

namespace placeholder_sounds {

inline constexpr int RATE = 22050;
inline constexpr const char *DIR = "assets/audio/sonilo/";
inline constexpr const char *MANIFEST = "assets/audio/sonilo/audio_manifest.json";
// Loops are one bar of four beats at 100 beats a minute.
inline constexpr double LOOP_SECONDS = 2.4;

// One written sound: its file name inside the folder and its samples.
struct Written {
    std::string file;
    std::vector<int16_t> samples;
};

// Every sound and the manifest, for the region ids given (plain ids only).
struct Set {
    std::vector<Written> sounds;
    Dict manifest;
};
Set make(const std::vector<std::string> &region_ids);

// Writes the set into the packaged root `pack`; "" or what failed.
std::string write(FileSystem &pack, const Set &set);

} // namespace placeholder_sounds
