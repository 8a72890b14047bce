#include "engine/app.h"

#include "base/log.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>

namespace {

int run_headless(const AppOptions& options, const DrawFrame& draw) {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, LOGICAL_WIDTH, DEFAULT_WINDOW_HEIGHT, 32,
                                                          SDL_PIXELFORMAT_RGBA32);
    if (!surface) {
        log_line::error("ENGINE", std::string("cannot create the frame surface: ") + SDL_GetError());
        return 1;
    }
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
    if (!renderer) {
        log_line::error("ENGINE", std::string("cannot create the software renderer: ") + SDL_GetError());
        SDL_FreeSurface(surface);
        return 1;
    }
    int frames = std::max(1, options.frames);
    for (int i = 0; i < frames; ++i) {
        draw(renderer, LOGICAL_WIDTH, DEFAULT_WINDOW_HEIGHT);
        SDL_RenderPresent(renderer);
    }
    int code = 0;
    if (!options.shot.empty() && IMG_SavePNG(surface, options.shot.c_str()) != 0) {
        log_line::error("ENGINE", "cannot write " + options.shot + ": " + IMG_GetError());
        code = 1;
    }
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(surface);
    return code;
}

int run_window(const DrawFrame& draw) {
    SDL_Window* window = SDL_CreateWindow("Dravik", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                          LOGICAL_WIDTH, DEFAULT_WINDOW_HEIGHT,
                                          SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window) {
        log_line::error("ENGINE", std::string("cannot open the window: ") + SDL_GetError());
        return 1;
    }
    SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (!renderer) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    if (!renderer) {
        log_line::error("ENGINE", std::string("cannot create a renderer: ") + SDL_GetError());
        SDL_DestroyWindow(window);
        return 1;
    }
    bool running = true;
    while (running) {
        SDL_Event e;
        while (SDL_PollEvent(&e))
            if (e.type == SDL_QUIT) running = false;
        int w = 0, h = 0;
        SDL_GetRendererOutputSize(renderer, &w, &h);
        int logical_h = w > 0 ? std::max(1, h * LOGICAL_WIDTH / w) : DEFAULT_WINDOW_HEIGHT;
        SDL_RenderSetLogicalSize(renderer, LOGICAL_WIDTH, logical_h);
        draw(renderer, LOGICAL_WIDTH, logical_h);
        SDL_RenderPresent(renderer);
        SDL_Delay(16);
    }
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    return 0;
}

} // namespace

int run_app(const AppOptions& options, const DrawFrame& draw) {
    if (options.headless) {
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
        SDL_setenv("SDL_AUDIODRIVER", "dummy", 1);
    }
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        log_line::error("ENGINE", std::string("SDL could not start: ") + SDL_GetError());
        return 1;
    }
    int code = options.headless ? run_headless(options, draw) : run_window(draw);
    SDL_Quit();
    return code;
}
