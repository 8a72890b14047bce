/*
 * Paints three nested flat fills with SDL; install registers a bare node as the start scene and a
 * draw pass that paints only while a node of that name is current.
 */
#include "presentation/start_frame.h"

#include "engine/app.h"

#include <SDL.h>

#include <cmath>

namespace start_frame {

void draw(SDL_Renderer *r, int width, int height) {
    SDL_SetRenderDrawColor(r, BACKGROUND[0], BACKGROUND[1], BACKGROUND[2], 255);
    SDL_RenderClear(r);
    // The margin follows the width on all four sides: 1080 gives 60, so the border is 960 wide.
    const int margin = width / 18;
    SDL_Rect border{margin, margin, width - 2 * margin, height - 2 * margin};
    SDL_SetRenderDrawColor(r, BORDER[0], BORDER[1], BORDER[2], 255);
    SDL_RenderFillRect(r, &border);
    SDL_Rect panel{border.x + 4, border.y + 4, border.w - 8, border.h - 8};
    SDL_SetRenderDrawColor(r, PANEL[0], PANEL[1], PANEL[2], 255);
    SDL_RenderFillRect(r, &panel);
}

namespace {
constexpr const char *NODE_NAME = "StartFrame";
}

void install(App &app) {
    app.tree().register_scene(START_SCENE, [] { return std::make_unique<Node>(NODE_NAME); });
    // The pass holds the app by reference, so the app must outlive it.
    app.set_draw_pass([&app](SDL_Renderer *r, Vec2 view) {
        Node *scene = app.tree().current_scene();
        if (scene && scene->name() == NODE_NAME)
            draw(r, int(view.x), int(std::lround(view.y)));
    });
}

} // namespace start_frame
