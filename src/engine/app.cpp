#include "engine/app.h"

#include "base/log.h"
#include "engine/audio.h"
#include "engine/canvas_item.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>

namespace {

std::string sdl_error() {
    return SDL_GetError();
}

} // namespace

Vec2 view_size_for(Vec2i pixels) {
    if (pixels.x <= 0 || pixels.y <= 0)
        return {float(LOGICAL_WIDTH), float(DEFAULT_WINDOW_HEIGHT)};
    return {float(LOGICAL_WIDTH), float(double(pixels.y) * LOGICAL_WIDTH / pixels.x)};
}

double stretch_scale_for(Vec2i pixels) {
    return pixels.x > 0 ? double(pixels.x) / LOGICAL_WIDTH : 1.0;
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

App::App(AppOptions options) : options_(std::move(options)), tree_(std::make_unique<Tree>()) {
    if (options_.size.x <= 0 || options_.size.y <= 0)
        options_.size = {LOGICAL_WIDTH, DEFAULT_WINDOW_HEIGHT};
    pixels_ = options_.size;
    tree_->set_platform(this);
    tree_->set_render_pass([this] { render(); });
}

App::~App() {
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
    if (options_.headless) {
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
        SDL_setenv("SDL_AUDIODRIVER", "dummy", 1);
    }
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        log_line::error("ENGINE", "SDL could not start: " + sdl_error());
        return false;
    }
    sdl_started_ = true;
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
    if (SDL_GetWindowDisplayMode(window_, &mode) == 0 && mode.refresh_rate > 0)
        refresh_rate_ = mode.refresh_rate;
}

std::string App::platform_name() const {
    return SDL_GetPlatform();
}

void App::set_frame_cap(int fps) {
    frame_cap_ = std::clamp(fps, 0, 1000);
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
        tree.notify(Notice::AppPaused);
        return;
    case SDL_APP_DIDENTERFOREGROUND:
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
    backend_->begin_frame(clear_color_.with_alpha(1.0f));
    float scale = float(stretch_scale());
    if (draw_pass_) {
        SDL_RenderSetScale(renderer_, scale, scale);
        draw_pass_(renderer_, view_size());
        SDL_RenderSetScale(renderer_, 1.0f, 1.0f);
    }
    // The canvas is drawn in pixels: its lists are replayed under the stretch scale.
    render_canvas(tree_->root(), *backend_, Transform2D::scaling({scale, scale}));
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

void App::hold_frame_cap(uint64_t frame_start) {
    if (frame_cap_ <= 0)
        return;
    // Presenting already waits for the display when it runs at about the cap.
    if (vsync_ && std::abs(refresh_rate_ - frame_cap_) <= 1.5)
        return;
    double freq = double(SDL_GetPerformanceFrequency());
    double spent_ms = double(SDL_GetPerformanceCounter() - frame_start) * 1000.0 / freq;
    double wait_ms = 1000.0 / frame_cap_ - spent_ms;
    if (wait_ms >= 1.0)
        SDL_Delay(Uint32(wait_ms));
}

int App::run() {
    Tree &tree = *tree_;
    double freq = double(SDL_GetPerformanceFrequency());
    uint64_t last = SDL_GetPerformanceCounter();
    bool fixed = options_.headless && !options_.realtime;
    int frames = std::max(1, options_.frames);
    for (int done = 0; !tree.quit_requested(); ++done) {
        if (options_.headless && done >= frames)
            break;
        uint64_t start = SDL_GetPerformanceCounter();
        pump(); // a close request still lets this frame run
        double real = std::min(double(start - last) / freq, Tree::MAX_FRAME_DELTA);
        last = start;
        frame(fixed ? FIXED_STEP : real);
        if (!fixed)
            hold_frame_cap(start);
    }
    int code = tree.exit_code();
    if (options_.headless && !options_.shot.empty() && !save_frame(options_.shot))
        code = code ? code : 1;
    return code;
}
