#pragma once
// The running app: SDL start-up, the portrait window (or, headless, the software renderer over an
// offscreen surface), the event pump that turns window and app events into tree notices, and the
// frame loop that steps the tree, draws, captures and holds the frame cap. `main` builds one, tests
// build headless ones and drive `pump` and `frame` by hand.

#include "engine/canvas_item.h"
#include "engine/frame_pacer.h"
#include "engine/platform.h"
#include "engine/render_backend.h"
#include "engine/tree.h"

#include <SDL.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct AppOptions {
    bool headless = false;
    int frames = 0;                                   // frames to run; 0: until quit (headless: 1)
    std::string shot;                                 // PNG of the last frame
    Vec2i size{LOGICAL_WIDTH, DEFAULT_WINDOW_HEIGHT}; // window or surface size in pixels
    std::string scene;                                // scene to start; empty: the start scene
    bool realtime = false;                            // counted frames: real frame times, not a fixed 1/60 s
    std::string data_dir;                             // app data folder (saves)
    std::string pack_dir;                             // packaged root (data/, assets/)
    std::vector<std::string> arguments;               // before "--" (program name left out)
    std::vector<std::string> user_arguments;          // after "--"
};

// The scene a run starts with when none is named.
inline constexpr const char *START_SCENE = "game";
// Headless runs step by this unless asked for real time.
inline constexpr double FIXED_STEP = 1.0 / 60.0;
inline constexpr int DEFAULT_FRAME_CAP = 60;
// Set to "1", a window opens even on SDL's offscreen and dummy video drivers (tests, measuring).
inline constexpr const char *FORCE_WINDOW_ENV = "DRAVIK_FORCE_WINDOW";

// Whether SDL's video driver of this name has no display behind it.
bool is_displayless_driver(std::string_view driver);
// Whether an OpenGL driver that names itself so draws on the CPU (Mesa's llvmpipe and kin).
bool is_software_gl(std::string_view gl_renderer);

// The frame loop's clock in seconds, and its wait. Tests drive both by hand.
struct FrameClock {
    std::function<double()> now;
    std::function<void(double seconds)> wait;
};
// SDL's performance counter and a sleep of the thread.
FrameClock system_frame_clock();

// The canvas for a screen of `pixels`: 720 wide, the height following the aspect, at least 720.
Vec2 view_size_for(Vec2i pixels);
// Screen pixels per canvas unit.
double stretch_scale_for(Vec2i pixels);
// The canvas's top-left corner on the screen, in whole pixels: centred between the bars.
Vec2 canvas_origin_for(Vec2i pixels);
// "top,right,bottom,left" in pixels; nullopt when malformed.
std::optional<SafeArea> parse_safe_area(std::string_view text);

// Draws the frame until the canvas layer takes over: the renderer is scaled to canvas units.
using DrawPass = std::function<void(SDL_Renderer *, Vec2 view)>;

class AudioEngine;

class App : public Platform {
public:
    explicit App(AppOptions options);
    ~App() override;
    App(const App &) = delete;
    App &operator=(const App &) = delete;

    // SDL, the window or surface and the renderer; then the chosen scene. False (logged) on failure.
    // From the first moment of the start, SIGINT and SIGTERM become close requests until the app is
    // destroyed.
    bool start();
    // Why `start` failed when the reason is that there is no display (the window was asked for but
    // SDL has only a driver without one); empty otherwise. One line, for the player.
    const std::string &no_display() const { return no_display_; }
    // Until quit (or the counted frames are done); the process exit code.
    int run();
    // Replaces the clock `run` steps and waits by.
    void set_clock(FrameClock clock) { clock_ = std::move(clock); }

    // Window and app events into notices; other input is kept for the input pass.
    void pump();
    // One frame of `dt` seconds: step the tree (which draws, presents and captures).
    void frame(double dt);

    Tree &tree() { return *tree_; }
    SDL_Renderer *renderer() const { return renderer_; }
    // Where the canvas is drawn; its counters are the last frame's. Null before `start`.
    RenderBackend *render_backend() const { return backend_.get(); }
    SDL_Window *window() const { return window_; }
    // The sound output, opened by `start` (silent when it cannot open); also the tree's service.
    AudioEngine *audio() const { return audio_.get(); }
    void set_draw_pass(DrawPass pass) { draw_pass_ = std::move(pass); }
    // Draws the canvas, redrawing only what changed (a draw pass or a capture redraws everything).
    CanvasPainter &painter() { return painter_; }
    // Input events of this frame, for the input layer; emptied after each frame.
    const std::vector<SDL_Event> &input_events() const { return input_events_; }

    // Platform.
    Vec2 view_size() const override { return view_size_for(pixels_); }
    Vec2i pixel_size() const override { return pixels_; }
    double stretch_scale() const override { return stretch_scale_for(pixels_); }
    Vec2 canvas_origin() const override { return canvas_origin_for(pixels_); }
    SafeArea safe_area() const override { return safe_area_; }
    double screen_density() const override { return DESKTOP_DENSITY; }
    std::string platform_name() const override;
    double refresh_rate() const override { return refresh_rate_; }
    bool vsync() const override { return vsync_; }
    int frame_cap() const override { return frame_cap_; }
    void set_frame_cap(int fps) override;
    bool headless() const override { return options_.headless; }
    bool in_foreground() const override { return !minimised_ && !backgrounded_; }
    const std::vector<std::string> &arguments() const override { return options_.arguments; }
    const std::vector<std::string> &user_arguments() const override { return options_.user_arguments; }
    std::optional<std::string> env(std::string_view name) const override;
    void capture(std::string png_path, std::function<void(bool)> done) override;
    Color clear_color() const override { return clear_color_; }
    void set_clear_color(Color color) override { clear_color_ = color; }

private:
    bool open_window();
    bool open_surface();
    void read_display();
    void render();
    bool save_frame(const std::string &path);
    void handle(const SDL_Event &e);
    void ask_close();
    bool window_allowed();

    AppOptions options_;
    // Torn down before SDL stops: nodes may hold SDL resources.
    std::unique_ptr<Tree> tree_;
    bool sdl_started_ = false;
    SDL_Window *window_ = nullptr;
    SDL_Renderer *renderer_ = nullptr;
    std::unique_ptr<SdlRenderBackend> backend_; // owns `renderer_` (and, headless, its surface)
    std::unique_ptr<AudioEngine> audio_;        // after the tree, before SDL stops
    Vec2i pixels_;
    SafeArea safe_area_;
    double refresh_rate_ = 60.0; // the display's when it tells one
    bool vsync_ = false;
    int frame_cap_ = DEFAULT_FRAME_CAP;
    FramePacer pacer_;
    FrameClock clock_;
    std::string no_display_;
    bool signals_installed_ = false;
    bool minimised_ = false;
    bool backgrounded_ = false;
    bool close_asked_ = false;
    Color clear_color_ = BLACK;
    DrawPass draw_pass_;
    CanvasPainter painter_;
    std::vector<SDL_Event> input_events_;
    struct Capture {
        std::string path;
        std::function<void(bool)> done;
    };
    std::vector<Capture> captures_;
};
