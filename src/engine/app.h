#pragma once
// Start-up of SDL, the window or the headless surface, and the frame loop.

#include <functional>
#include <string>

struct SDL_Renderer;

struct AppOptions {
    bool headless = false;
    int frames = 0;        // headless: frames to run (at least 1)
    std::string shot;      // headless: PNG of the last frame
    std::string data_dir;  // app data folder (saves)
    std::string pack_dir;  // packaged root (data/, assets/)
};

// The logical canvas is 720 wide; its height follows the window's aspect.
constexpr int LOGICAL_WIDTH = 720;
constexpr int DEFAULT_WINDOW_HEIGHT = 1280;

using DrawFrame = std::function<void(SDL_Renderer*, int width, int height)>;

// Runs until the window closes (or the headless frames are done). Returns the process exit code.
int run_app(const AppOptions& options, const DrawFrame& draw);
