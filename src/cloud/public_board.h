#pragma once
// The stage board entry, when it is published, and the notification ask rule. A named account's
// entry and public card are written by the server from the uploaded save; the client decides when a
// new entry is due and asks for that upload. The social node's handlers are in public_board.cpp.

#include "base/json.h"

#include <cstdint>

namespace public_board {

// Seconds: the shortest distance between two publications, the gap after an improvement (a better
// stage, another rank or name) and after anything else (a level alone).
inline constexpr int64_t MIN_GAP_S = 31;
inline constexpr int64_t IMPROVED_GAP_S = 60;
inline constexpr int64_t OTHER_GAP_S = 600;
// The notification pre-prompt: at most this many showings, this far apart.
inline constexpr int64_t ASK_GAP_S = 172800;
inline constexpr int64_t ASK_MAX = 5;

enum class Publish {
    Unchanged, // the same entry is out: nothing to do, nothing held
    Hold,      // too soon after the last one: held for a later poll
    Wait,      // not due yet
    Now,
};
// Whether `entry` goes out, given the `published` one (empty: none) and the seconds since it.
Publish decide(const Dict &entry, const Dict &published, int64_t since_s, bool force);
bool same_entry(const Dict &a, const Dict &b);

} // namespace public_board
