#pragma once
// SDL on the dummy video driver, started once per benchmark program, so the software renderer runs
// without a display.
#include <SDL.h>

inline void dummy_video() {
    static const bool started = [] {
        SDL_setenv("SDL_VIDEODRIVER", "dummy", 1);
        return SDL_Init(SDL_INIT_VIDEO) == 0;
    }();
    (void)started;
}
