#include "base/rng.h"

#include <limits>

uint64_t Rng::next_u64() {
    state_ += 0x9E3779B97F4A7C15ULL;
    uint64_t z = state_;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

double Rng::randf() {
    return static_cast<double>(next_u64() >> 11) * 0x1.0p-53;
}

uint32_t Rng::randi() {
    return static_cast<uint32_t>(next_u64() >> 32);
}

int64_t Rng::randi_range(int64_t lo, int64_t hi) {
    if (lo >= hi)
        return lo;
    // The span in unsigned arithmetic: the full int64 range wraps to 0 and takes every value.
    const uint64_t span = static_cast<uint64_t>(hi) - static_cast<uint64_t>(lo) + 1;
    const uint64_t draw = next_u64();
    // Exactly one draw per call, so the number of rolls never depends on the values drawn.
    const uint64_t offset =
        span == 0 ? draw : static_cast<uint64_t>((static_cast<unsigned __int128>(draw) * span) >> 64);
    return static_cast<int64_t>(static_cast<uint64_t>(lo) + offset);
}

double Rng::randf_range(double lo, double hi) {
    return lo + (hi - lo) * randf();
}

std::string Rng::state_text() const {
    return std::to_string(static_cast<int64_t>(state_));
}

bool Rng::set_state_text(std::string_view text) {
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.empty())
        return false;
    // The magnitude may reach 2^63 for the negative end only.
    const uint64_t limit = static_cast<uint64_t>(std::numeric_limits<int64_t>::max()) + (negative ? 1 : 0);
    uint64_t magnitude = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
        const uint64_t digit = static_cast<uint64_t>(c - '0');
        if (magnitude > (limit - digit) / 10)
            return false;
        magnitude = magnitude * 10 + digit;
    }
    state_ = negative ? 0 - magnitude : magnitude;
    return true;
}
