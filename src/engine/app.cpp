#include "engine/app.h"

#include "base/log.h"
#include "engine/audio.h"
#include "engine/canvas_item.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <thread>

#include <signal.h>

namespace {

std::string sdl_error() {
    return SDL_GetError();
}

// SIGINT and SIGTERM only leave a mark here; the next pump turns it into the tree's close request.
volatile std::sig_atomic_t stop_signal = 0;
constexpr int STOP_SIGNALS[] = {SIGINT, SIGTERM};
struct sigaction previous_actions[std::size(STOP_SIGNALS)];

extern "C" void on_stop_signal(int signal) {
    stop_signal = signal;
}

void install_stop_signals() {
    stop_signal = 0;
    struct sigaction action {};
    action.sa_handler = on_stop_signal;
    sigemptyset(&action.sa_mask);
    // A second signal, while the game is still settling its saves, ends the process at once.
    action.sa_flags = SA_RESETHAND;
    for (size_t i = 0; i < std::size(STOP_SIGNALS); ++i)
        sigaction(STOP_SIGNALS[i], &action, &previous_actions[i]);
}

void restore_stop_signals() {
    for (size_t i = 0; i < std::size(STOP_SIGNALS); ++i)
        sigaction(STOP_SIGNALS[i], &previous_actions[i], nullptr);
    stop_signal = 0;
}

// The GL_RENDERER text of an OpenGL renderer's context; empty for other renderers.
std::string gl_renderer_name(SDL_Renderer *renderer) {
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(renderer, &info) != 0 || std::string_view(info.name).rfind("opengl", 0) != 0 ||
        !SDL_GL_GetCurrentContext())
        return {};
#if defined(_WIN32)
    using GetString = const unsigned char *(__stdcall *)(unsigned int);
#else
    using GetString = const unsigned char *(*)(unsigned int);
#endif
    constexpr unsigned int GL_RENDERER_NAME = 0x1F01; // GL_RENDERER
    auto get_string = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    const unsigned char *text = get_string ? get_string(GL_RENDERER_NAME) : nullptr;
    return text ? std::string(reinterpret_cast<const char *>(text)) : std::string();
}

} // namespace

bool is_displayless_driver(std::string_view driver) {
    return driver == "offscreen" || driver == "dummy";
}

bool is_software_gl(std::string_view gl_renderer) {
    static constexpr std::string_view NAMES[] = {"llvmpipe", "softpipe",    "Software Rasterizer",
                                                 "SWR",      "GDI Generic", "Apple Software Renderer"};
    return std::any_of(std::begin(NAMES), std::end(NAMES), [&](std::string_view name) {
        return gl_renderer.find(name) != std::string_view::npos;
    });
}

FrameClock system_frame_clock() {
    double freq = double(SDL_GetPerformanceFrequency());
    return FrameClock{
        [freq] { return double(SDL_GetPerformanceCounter()) / freq; },
        [](double seconds) {
            if (seconds > 0.0)
                std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
        },
    };
}

Vec2 view_size_for(Vec2i pixels) {
    if (pixels.x <= 0 || pixels.y <= 0)
        return {float(LOGICAL_WIDTH), float(DEFAULT_WINDOW_HEIGHT)};
    if (pixels.y < pixels.x)
        return {float(LOGICAL_WIDTH), float(LOGICAL_WIDTH)};
    return {float(LOGICAL_WIDTH), float(double(pixels.y) * LOGICAL_WIDTH / pixels.x)};
}

double stretch_scale_for(Vec2i pixels) {
    if (pixels.x <= 0)
        return 1.0;
    return double(pixels.y > 0 ? std::min(pixels.x, pixels.y) : pixels.x) / LOGICAL_WIDTH;
}

Vec2 canvas_origin_for(Vec2i pixels) {
    if (pixels.x <= 0 || pixels.y <= 0 || pixels.y >= pixels.x)
        return {};
    return {std::floor(float(pixels.x - pixels.y) / 2), 0};
}

std::optional<SafeArea> parse_safe_area(std::string_view text) {
    int v[4] = {0, 0, 0, 0};
    for (int i = 0; i < 4; ++i) {
        size_t comma = text.find(',');
        std::string_view part = text.substr(0, comma);
        while (!part.empty() && part.front() == ' ')
            part.remove_prefix(1);
        while (!part.empty() && part.back() == ' ')
            part.remove_suffix(1);
        auto [end, ec] = std::from_chars(part.data(), part.data() + part.size(), v[i]);
        if (part.empty() || ec != std::errc() || end != part.data() + part.size() || v[i] < 0 || v[i] > 10000)
            return std::nullopt;
        if (i < 3) {
            if (comma == std::string_view::npos)
                return std::nullopt;
            text.remove_prefix(comma + 1);
        } else if (comma != std::string_view::npos) {
            return std::nullopt;
        }
    }
    return SafeArea{v[0], v[1], v[2], v[3]};
}

App::App(AppOptions options)
    : options_(std::move(options)), tree_(std::make_unique<Tree>()), clock_(system_frame_clock()) {
    if (options_.size.x <= 0 || options_.size.y <= 0)
        options_.size = {LOGICAL_WIDTH, DEFAULT_WINDOW_HEIGHT};
    if (options_.headless || !options_.shot.empty())
        options_.frames = std::max(1, options_.frames);
    pacer_.set_cap(frame_cap_);
    pixels_ = options_.size;
    tree_->set_platform(this);
    tree_->set_render_pass([this] { render(); });
}

App::~App() {
    if (signals_installed_)
        restore_stop_signals();
    // Nodes may own textures: they go while the renderer still exists.
    tree_.reset();
    audio_.reset();
    backend_.reset(); // and with it the renderer (and the offscreen surface)
    if (window_)
        SDL_DestroyWindow(window_);
    if (sdl_started_)
        SDL_Quit();
}

bool App::start() {
    // The stop signals are ours from the first moment: starting SDL and opening the window take a
    // noticeable time, and a signal meanwhile must close the game like any other, not end it.
    if (!signals_installed_) {
        install_stop_signals();
        signals_installed_ = true;
    }
    if (options_.headless) {
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
        SDL_setenv("SDL_AUDIODRIVER", "dummy", 1);
    }
    // SDL leaves the stop signals to us: they ask the tree to close like the window's close does.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
#if defined(__linux__) && !defined(__ANDROID__)
    // Without a session there is no Wayland socket to find, and probing for it only prints a
    // confusing line of its own before ours says there is no display.
    if (!options_.headless && !env("SDL_VIDEODRIVER") && !env("XDG_RUNTIME_DIR") &&
        env("WAYLAND_DISPLAY").value_or("").rfind('/', 0) != 0)
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11,kmsdrm,offscreen");
#endif
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        if (!options_.headless)
            no_display_ = "no display to open a window on (" + sdl_error() + ")";
        else
            log_line::error("ENGINE", "SDL could not start: " + sdl_error());
        return false;
    }
    sdl_started_ = true;
    if (!options_.headless && !window_allowed())
        return false;
    if (!(options_.headless ? open_surface() : open_window()))
        return false;
    // Headless, the dummy driver set above plays into nothing; no device at all only silences.
    audio_ = std::make_unique<MixerAudio>();
    tree_->set_service<AudioEngine>(audio_.get());

    if (auto text = env("DRAVIK_SAFE_AREA")) {
        if (auto area = parse_safe_area(*text))
            safe_area_ = *area;
        else
            log_line::warn("ENGINE", "DRAVIK_SAFE_AREA wants top,right,bottom,left in pixels, not " + *text);
    }

    std::string scene = options_.scene.empty() ? std::string(START_SCENE) : options_.scene;
    if (tree_->has_scene(scene)) {
        if (!tree_->start_scene(scene))
            return false;
    } else if (!options_.scene.empty()) {
        log_line::error("ENGINE", "no scene named " + scene);
        return false;
    }
    return true;
}

bool App::window_allowed() {
    const char *driver = SDL_GetCurrentVideoDriver();
    std::string name = driver ? driver : "";
    if (!is_displayless_driver(name) || env(FORCE_WINDOW_ENV) == std::optional<std::string>("1"))
        return true;
    no_display_ = "no display to open a window on (SDL video driver " + name + ")";
    return false;
}

bool App::open_window() {
    Vec2i size = options_.size;
    // Keep the portrait window on the screen: shrink it, aspect kept, to the usable height.
    SDL_Rect usable;
    if (SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.h > 0 && size.y > usable.h * 9 / 10) {
        double k = double(usable.h) * 0.9 / size.y;
        size = {std::max(1, int(size.x * k)), std::max(1, int(size.y * k))};
    }
    window_ = SDL_CreateWindow("Dravik", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, size.x, size.y,
                               SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window_) {
        log_line::error("ENGINE", "cannot open the window: " + sdl_error());
        return false;
    }
    renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    // OpenGL rasterised on the CPU spends a core and more on every frame's blending across a pool
    // of threads; SDL's own software renderer into the window's shared-memory picture costs a
    // fraction of that. A render driver the user named is left alone.
    if (const std::string gl = renderer_ ? gl_renderer_name(renderer_) : std::string();
        !env("SDL_RENDER_DRIVER") && is_software_gl(gl)) {
        log_line::info("ENGINE", "OpenGL here draws on the CPU (" + gl +
                                     "): drawing with the software renderer instead");
        SDL_DestroyRenderer(renderer_);
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        renderer_ = nullptr;
    }
    if (!renderer_)
        renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    if (!renderer_) {
        log_line::error("ENGINE", "cannot create a renderer: " + sdl_error());
        return false;
    }
    backend_ = std::make_unique<SdlRenderBackend>(renderer_, true);
    read_display();
    return true;
}

bool App::open_surface() {
    backend_ = SdlRenderBackend::software(options_.size.x, options_.size.y); // logs its failure
    if (!backend_)
        return false;
    renderer_ = backend_->renderer();
    pixels_ = options_.size;
    vsync_ = false;
    refresh_rate_ = 60.0;
    return true;
}

void App::read_display() {
    if (!window_ || !renderer_)
        return;
    int w = 0, h = 0;
    if (SDL_GetRendererOutputSize(renderer_, &w, &h) == 0 && w > 0 && h > 0)
        pixels_ = {w, h};
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(renderer_, &info) == 0)
        vsync_ = (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
    SDL_DisplayMode mode;
    bool refresh_known = SDL_GetWindowDisplayMode(window_, &mode) == 0 && mode.refresh_rate > 0;
    if (refresh_known)
        refresh_rate_ = mode.refresh_rate;
    pacer_.set_display(vsync_, refresh_known ? refresh_rate_ : 0.0);
}

std::string App::platform_name() const {
    return SDL_GetPlatform();
}

void App::set_frame_cap(int fps) {
    frame_cap_ = std::clamp(fps, 0, 1000);
    pacer_.set_cap(frame_cap_);
}

std::optional<std::string> App::env(std::string_view name) const {
    const char *v = std::getenv(std::string(name).c_str());
    if (!v)
        return std::nullopt;
    return std::string(v);
}

void App::capture(std::string png_path, std::function<void(bool)> done) {
    captures_.push_back(Capture{std::move(png_path), std::move(done)});
}

// Events.

void App::pump() {
    close_asked_ = false;
    if (stop_signal) {
        stop_signal = 0;
        ask_close();
    }
    SDL_Event e;
    while (SDL_PollEvent(&e))
        handle(e);
}

void App::handle(const SDL_Event &e) {
    Tree &tree = *tree_;
    switch (e.type) {
    case SDL_QUIT:
    case SDL_APP_TERMINATING:
        ask_close();
        return;
    case SDL_APP_WILLENTERBACKGROUND:
        backgrounded_ = true;
        tree.notify(Notice::AppPaused);
        return;
    case SDL_APP_DIDENTERFOREGROUND:
        backgrounded_ = false;
        tree.notify(Notice::AppResumed);
        return;
    case SDL_KEYDOWN:
        if (e.key.keysym.sym == SDLK_ESCAPE || e.key.keysym.scancode == SDL_SCANCODE_AC_BACK) {
            if (!e.key.repeat)
                tree.notify(Notice::BackRequest);
            return;
        }
        break;
    case SDL_KEYUP:
        if (e.key.keysym.sym == SDLK_ESCAPE || e.key.keysym.scancode == SDL_SCANCODE_AC_BACK)
            return;
        break;
    case SDL_WINDOWEVENT:
        switch (e.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
            ask_close();
            return;
        case SDL_WINDOWEVENT_MINIMIZED:
            // On the desktop a minimised window stands for the app in the background.
            if (!minimised_) {
                minimised_ = true;
                tree.notify(Notice::AppPaused);
            }
            return;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED:
            if (minimised_) {
                minimised_ = false;
                tree.notify(Notice::AppResumed);
            }
            return;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            tree.notify(Notice::FocusIn);
            return;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            tree.notify(Notice::FocusOut);
            return;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            read_display();
            tree.notify(Notice::ViewResized);
            return;
        default:
            return;
        }
    case SDL_RENDER_DEVICE_RESET:
        // The renderer dropped its textures: they are uploaded (or drawn) again on next use.
        if (backend_)
            backend_->textures_lost();
        painter_.invalidate();
        return;
    case SDL_RENDER_TARGETS_RESET:
        painter_.invalidate();
        return;
    default:
        break;
    }
    switch (e.type) {
    case SDL_MOUSEMOTION:
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
    case SDL_MOUSEWHEEL:
    case SDL_FINGERDOWN:
    case SDL_FINGERUP:
    case SDL_FINGERMOTION:
    case SDL_KEYDOWN:
    case SDL_KEYUP:
    case SDL_TEXTINPUT:
        input_events_.push_back(e);
        break;
    default:
        break;
    }
}

void App::ask_close() {
    // Closing the last window sends both a window close and a quit: ask once.
    if (close_asked_)
        return;
    close_asked_ = true;
    tree_->request_close();
}

// Frames.

void App::frame(double dt) {
    tree_->step(dt);
    if (audio_)
        audio_->update();
    input_events_.clear();
}

void App::render() {
    if (!renderer_ || !backend_)
        return;
    const Color clear = clear_color_.with_alpha(1.0f);
    float scale = float(stretch_scale());
    const Vec2 origin = canvas_origin();
    const Transform2D view = Transform2D::translation(origin) * Transform2D::scaling({scale, scale});
    // A letterboxed canvas is cut at its edges: the bars keep the clear colour.
    std::optional<Rect2> clip;
    if (origin != Vec2())
        clip = Rect2(origin, view_size() * scale);
    if (draw_pass_) {
        // What the pass draws is not tracked: the canvas goes over it whole. A letterboxed canvas
        // is drawn into its own viewport, which cuts it.
        backend_->begin_frame(clear);
        if (clip) {
            const SDL_Rect port{int(origin.x), int(origin.y), int(std::ceil(clip->size.x)),
                                int(std::ceil(clip->size.y))};
            SDL_RenderSetViewport(renderer_, &port);
        }
        SDL_RenderSetScale(renderer_, scale, scale);
        draw_pass_(renderer_, view_size());
        SDL_RenderSetScale(renderer_, 1.0f, 1.0f);
        render_canvas(tree_->root(), *backend_, Transform2D::scaling({scale, scale}));
        if (clip)
            SDL_RenderSetViewport(renderer_, nullptr);
        painter_.invalidate();
    } else {
        // Pictures are taken of whole frames.
        if (!captures_.empty())
            painter_.invalidate();
        // The canvas is drawn in pixels: its lists are replayed under the stretch scale.
        painter_.paint(tree_->root(), *backend_, clear, view, clip);
    }
    // Pictures are taken of the finished frame, before presenting leaves the back buffer undefined.
    std::vector<Capture> captures;
    captures.swap(captures_);
    for (Capture &c : captures) {
        bool ok = save_frame(c.path);
        if (c.done)
            c.done(ok);
    }
    backend_->end_frame();
}

bool App::save_frame(const std::string &path) {
    bool ok = backend_ && backend_->save_png(path);
    if (!ok)
        log_line::error("ENGINE", "cannot write the picture " + path + ": " + sdl_error());
    return ok;
}

int App::run() {
    Tree &tree = *tree_;
    const bool counted = options_.frames > 0;
    const bool fixed = counted && !options_.realtime;
    // Headless runs on fixed steps go as fast as they can; anything shown or timed holds the cap.
    const bool paced = !(options_.headless && fixed);
    const bool window_shot = !options_.headless && !options_.shot.empty();
    bool shot_written = false;
    double last = clock_.now();
    for (int done = 0; !tree.quit_requested(); ++done) {
        if (counted && done >= options_.frames)
            break;
        double start = clock_.now();
        pump(); // a close request still lets this frame run
        double real = std::clamp(start - last, 0.0, Tree::MAX_FRAME_DELTA);
        last = start;
        // A window's back buffer is gone once presented: its picture is taken from the frame
        // that is going to be the last.
        if (window_shot && (done == options_.frames - 1 || tree.quit_requested()))
            capture(options_.shot, [&](bool ok) { shot_written = ok; });
        frame(fixed ? FIXED_STEP : real);
        if (paced) {
            bool disproved = pacer_.vsync_disproved();
            double wait = pacer_.after_present(clock_.now());
            if (!disproved && pacer_.vsync_disproved())
                log_line::info("ENGINE", "presenting does not wait for the display: the frame cap is "
                                         "held by the clock");
            clock_.wait(wait);
        }
    }
    int code = tree.exit_code();
    if (options_.headless && !options_.shot.empty() && !save_frame(options_.shot))
        code = code ? code : 1;
    if (window_shot && !shot_written) {
        log_line::error("ENGINE", "no picture written to " + options_.shot);
        code = code ? code : 1;
    }
    return code;
}
