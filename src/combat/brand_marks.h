#pragma once
// What skill brands leave in a fight: the brand a cast carries, a bleed and a daze immunity on an
// enemy, and the hero's leech budget of the running second. They live in the combat record and vanish
// with it (never saved); the record forms are for the path transaction.

#include "base/json.h"

#include <cstdint>
#include <string_view>

// The brands the fight knows; `Other` is a brand of the content that acts on nothing.
enum class BrandKind : uint8_t { None, Bleed, Daze, Thorns, Leech, Haste, Other };
std::string_view text_of(BrandKind kind);
// `Other` for a text that names none of the five.
BrandKind brand_kind_from(std::string_view text);

// The brand acting for one cast: its kind and strength (1, or less for a repeat on the bar).
struct BrandRecord {
    BrandKind kind = BrandKind::None;
    double strength = 0.0;
    bool empty() const { return kind == BrandKind::None; }
    bool operator==(const BrandRecord &) const = default;
};

// A bleed on an enemy: its stacks, the damage a second of one stack, the seconds left, the damage
// gathered since the last payment and the seconds since it.
struct BrandBleed {
    int64_t stacks = 0;
    double dps = 0.0;
    double time = 0.0;
    double acc = 0.0;
    double clock = 0.0;
    bool operator==(const BrandBleed &) const = default;
};
Dict to_json(const BrandBleed &b);
BrandBleed brand_bleed_from(const Dict &d);

// The combat time until which an enemy cannot be dazed again.
struct BrandDazeImmune {
    double until = 0.0;
    bool operator==(const BrandDazeImmune &) const = default;
};

// The healing leech gave in one whole second of combat time.
struct BrandLeech {
    int64_t second = 0;
    double used = 0.0;
    bool operator==(const BrandLeech &) const = default;
};
Dict to_json(const BrandLeech &l);
BrandLeech brand_leech_from(const Dict &d);
