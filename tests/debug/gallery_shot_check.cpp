// Reads the PNGs the gallery wrote: each page must be there, 720 pixels wide and not one colour (a
// page that failed to build shows the bare backdrop or nothing at all).
#include <SDL.h>
#include <SDL_image.h>

#include <cstdio>
#include <cstring>

namespace {

bool one_colour(SDL_Surface *s) {
    Uint32 first = 0;
    std::memcpy(&first, s->pixels, 4);
    for (int y = 0; y < s->h; ++y) {
        const Uint8 *row = static_cast<const Uint8 *>(s->pixels) + y * s->pitch;
        for (int x = 0; x < s->w; ++x)
            if (std::memcmp(row + x * 4, &first, 4) != 0)
                return false;
    }
    return true;
}

bool check(const char *path) {
    SDL_Surface *loaded = IMG_Load(path);
    if (!loaded) {
        std::fprintf(stderr, "%s: cannot read: %s\n", path, IMG_GetError());
        return false;
    }
    SDL_Surface *s = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    bool ok = s != nullptr;
    if (s && s->w != 720) {
        std::fprintf(stderr, "%s: %d pixels wide, expected 720\n", path, s->w);
        ok = false;
    }
    if (s && ok && one_colour(s)) {
        std::fprintf(stderr, "%s: one colour\n", path);
        ok = false;
    }
    if (s)
        SDL_FreeSurface(s);
    return ok;
}

} // namespace

int main(int argc, char **argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: gallery_shot_check PAGE.png...\n");
        return 2;
    }
    int bad = 0;
    for (int i = 1; i < argc; ++i)
        bad += check(argv[i]) ? 0 : 1;
    if (bad == 0)
        std::printf("%d gallery pages checked\n", argc - 1);
    return bad == 0 ? 0 : 1;
}
