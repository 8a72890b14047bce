#include "presentation/start_frame.h"

#include <SDL.h>

namespace start_frame {

void draw(SDL_Renderer* r, int width, int height) {
    SDL_SetRenderDrawColor(r, BACKGROUND[0], BACKGROUND[1], BACKGROUND[2], 255);
    SDL_RenderClear(r);
    const int margin = width / 18;
    SDL_Rect border{margin, margin, width - 2 * margin, height - 2 * margin};
    SDL_SetRenderDrawColor(r, BORDER[0], BORDER[1], BORDER[2], 255);
    SDL_RenderFillRect(r, &border);
    SDL_Rect panel{border.x + 4, border.y + 4, border.w - 8, border.h - 8};
    SDL_SetRenderDrawColor(r, PANEL[0], PANEL[1], PANEL[2], 255);
    SDL_RenderFillRect(r, &panel);
}

} // namespace start_frame
