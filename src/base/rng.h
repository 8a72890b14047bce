#pragma once
// The game's random generator: SplitMix64, whose whole state is one 64-bit integer so a save can hold
// it as decimal text. Never use standard-library distributions: they differ between libraries.

#include <cstdint>
#include <string>
#include <string_view>

class Rng {
public:
    explicit Rng(uint64_t state = 0) : state_(state) {}

    uint64_t next_u64();
    // [0, 1) from the top 53 bits.
    double randf();
    // 32 random bits.
    uint32_t randi();
    // Inclusive on both ends; lo > hi gives lo.
    int64_t randi_range(int64_t lo, int64_t hi);
    // lo + (hi - lo) * randf().
    double randf_range(double lo, double hi);

    uint64_t state() const { return state_; }
    void set_state(uint64_t s) { state_ = s; }
    // The state as signed 64-bit decimal ("-42"), as saves store it.
    std::string state_text() const;
    // Accepts an optional sign and digits within signed 64-bit range; anything else is refused and
    // leaves the state as it was.
    bool set_state_text(std::string_view text);

private:
    uint64_t state_;
};
