// Reads the picture of a headless engine_check run and checks that its background shows the tween
// half-way: the run stepped 30 frames of 1/60 s through a 1 s fade.
#include "engine/engine_check.h"
#include "engine/tween.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

// Exits with 2 on wrong usage, 1 on an unreadable or differing picture and 0 on a match.
int main(int argc, char **argv) {
    if (argc != 2)
        return 2;
    SDL_Surface *loaded = IMG_Load(argv[1]);
    if (!loaded) {
        std::fprintf(stderr, "cannot read %s: %s\n", argv[1], IMG_GetError());
        return 1;
    }
    // Fixes the layout at four bytes per pixel whatever the file held, which the x * 4 below
    // relies on.
    SDL_Surface *s = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    if (!s)
        return 1;
    int code = 0;
    if (s->w != 720 || s->h != 1280) {
        std::fprintf(stderr, "shot is %dx%d, expected 720x1280\n", s->w, s->h);
        code = 1;
    }
    Color half = mix(engine_check::FROM, engine_check::TO, 0.5);
    const int want[3] = {Color::to_byte(half.r), Color::to_byte(half.g), Color::to_byte(half.b)};
    // A wrong size does not stop the colour check, so points outside the picture are skipped: a
    // shot 300 wide leaves out 360,640.
    for (auto [x, y] : {std::pair{2, 2}, std::pair{360, 640}, std::pair{s->w - 3, s->h - 3}}) {
        if (x >= s->w || y >= s->h)
            continue;
        Uint32 px = 0;
        // Rows are pitch bytes apart, which can be more than 4 * w.
        std::memcpy(&px, static_cast<Uint8 *>(s->pixels) + y * s->pitch + x * 4, 4);
        Uint8 r, g, b, a;
        SDL_GetRGBA(px, s->format, &r, &g, &b, &a);
        const int got[3] = {r, g, b};
        // One step of difference per channel is allowed for rounding. The first channel further
        // off reports the whole pixel once.
        for (int c = 0; c < 3; ++c)
            if (std::abs(got[c] - want[c]) > 1) {
                std::fprintf(stderr, "pixel %d,%d is %d,%d,%d; expected %d,%d,%d\n", x, y, r, g, b, want[0],
                             want[1], want[2]);
                code = 1;
                break;
            }
    }
    SDL_FreeSurface(s);
    return code;
}
