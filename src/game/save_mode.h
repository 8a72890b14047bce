#pragma once
// Whether an app's saves reach the disk. The app keeps one and every game state it makes (the
// player's, trials, previews) shares it, so one app's switch never reaches another's in the same
// process. The screenshot tour turns it on: every save then reports success and writes nothing.

#include <atomic>

struct SaveMode {
    std::atomic<bool> read_only{false};
};
