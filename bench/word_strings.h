#pragma once
// Texts for the text benchmarks: strings of short game words, of lengths drawn from a fixed seed so
// every run measures the same texts.
#include "base/rng.h"

#include <cstdint>
#include <string>
#include <vector>

// `count` strings of `shortest` to `longest` characters made of short words.
inline std::vector<std::string> word_strings(uint64_t seed, int count, int shortest, int longest) {
    static const char *words[] = {"gold",   "the",   "iron", "sword", "of",    "ember", "rise",   "claim",
                                  "reward", "stage", "boss", "x2",    "level", "12",    "shield", "a"};
    Rng rng(seed);
    std::vector<std::string> v;
    for (int i = 0; i < count; ++i) {
        size_t len = size_t(rng.randi_range(shortest, longest));
        std::string s;
        while (s.size() < len) {
            if (!s.empty())
                s += ' ';
            s += words[rng.randi_range(0, 15)];
        }
        s.resize(len);
        v.push_back(std::move(s));
    }
    return v;
}
