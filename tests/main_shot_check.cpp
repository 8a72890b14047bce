// Reads the PNG the headless run wrote on an empty data folder: the creation window over the dimmed
// scenery, its panel framed in gold down the middle of the frame. With the first region's scene as
// the second argument the scenery is that scene, whose top row shows in the corner.
#include "presentation/battle_view.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

void rgb_at(SDL_Surface *s, int x, int y, Uint8 &r, Uint8 &g, Uint8 &b) {
    Uint32 px = 0;
    std::memcpy(&px, static_cast<Uint8 *>(s->pixels) + y * s->pitch + x * 4, 4);
    Uint8 a;
    SDL_GetRGBA(px, s->format, &r, &g, &b, &a);
}

} // namespace

int main(int argc, char **argv) {
    if (argc != 2 && argc != 3)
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
    if (ok) {
        // The corner: the battle view's sky, its top colour lightened by some cloud, under the
        // window's 60% dim.
        Uint8 r, g, b;
        rgb_at(s, 5, 5, r, g, b);
        Color sky = BattleView::SKY_TOP, cloud = BattleView::SKY_TOP.lightened(0.18f);
        if (argc == 3) {
            SDL_Surface *scene = IMG_Load(argv[2]);
            SDL_Surface *rgba = scene ? SDL_ConvertSurfaceFormat(scene, SDL_PIXELFORMAT_RGBA32, 0) : nullptr;
            if (!rgba) {
                std::fprintf(stderr, "cannot read the scene %s\n", argv[2]);
                ok = false;
            } else {
                Uint8 sr, sg, sb;
                rgb_at(rgba, 0, 0, sr, sg, sb);
                sky = cloud = Color::bytes(sr, sg, sb);
            }
            SDL_FreeSurface(rgba);
            SDL_FreeSurface(scene);
        }
        auto within = [](int got, float lo, float hi) {
            return got >= int(lo * 255 * 0.4f) - 3 && got <= int(hi * 255 * 0.4f + 0.5f) + 3;
        };
        if (!within(r, sky.r, cloud.r) || !within(g, sky.g, cloud.g) || !within(b, sky.b, cloud.b)) {
            std::fprintf(stderr, "corner is %d,%d,%d; expected the dimmed sky\n", r, g, b);
            ok = false;
        }
        // The window's gold frame crosses the middle column at its top and bottom.
        int gold = 0;
        for (int y = 0; y < s->h; ++y) {
            rgb_at(s, 360, y, r, g, b);
            gold += std::abs(r - 0xc9) <= 8 && std::abs(g - 0x94) <= 8 && std::abs(b - 0x47) <= 8;
        }
        if (gold < 2) {
            std::fprintf(stderr, "no window frame down the middle (%d gold pixels)\n", gold);
            ok = false;
        }
    }
    SDL_FreeSurface(s);
    return ok ? 0 : 1;
}
