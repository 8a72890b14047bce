#pragma once
// The plain themed frame shown before the game's screens exist: the start scene until the shell
// takes over.

class App;
struct SDL_Renderer;

namespace start_frame {
// Background colour of the frame (RGB), also read by the smoke test.
constexpr unsigned char BACKGROUND[3] = {22, 18, 30};
constexpr unsigned char PANEL[3] = {46, 38, 62};
constexpr unsigned char BORDER[3] = {196, 152, 72};

void draw(SDL_Renderer *renderer, int width, int height);

// Registers the start scene with the app's tree and draws the frame while it is current.
void install(App &app);
} // namespace start_frame
