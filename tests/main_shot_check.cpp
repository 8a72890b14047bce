// Reads the PNG the headless run wrote and checks its size and two pixels of the frame.
#include "presentation/start_frame.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cstdio>
#include <cstring>

namespace {

bool pixel_is(SDL_Surface *s, int x, int y, const unsigned char rgb[3]) {
    Uint32 px = 0;
    std::memcpy(&px, static_cast<Uint8 *>(s->pixels) + y * s->pitch + x * 4, 4);
    Uint8 r, g, b, a;
    SDL_GetRGBA(px, s->format, &r, &g, &b, &a);
    if (r == rgb[0] && g == rgb[1] && b == rgb[2])
        return true;
    std::fprintf(stderr, "pixel %d,%d is %d,%d,%d; expected %d,%d,%d\n", x, y, r, g, b, rgb[0], rgb[1],
                 rgb[2]);
    return false;
}

} // namespace

int main(int argc, char **argv) {
    if (argc != 2)
        return 2;
    SDL_Surface *loaded = IMG_Load(argv[1]);
    if (!loaded) {
        std::fprintf(stderr, "cannot read %s: %s\n", argv[1], IMG_GetError());
        return 1;
    }
    SDL_Surface *s = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    bool ok = s && s->w == 720 && s->h == 1280;
    if (s && !ok)
        std::fprintf(stderr, "shot is %dx%d, expected 720x1280\n", s->w, s->h);
    ok = ok && pixel_is(s, 5, 5, start_frame::BACKGROUND) && pixel_is(s, 360, 640, start_frame::PANEL);
    SDL_FreeSurface(s);
    return ok ? 0 : 1;
}
