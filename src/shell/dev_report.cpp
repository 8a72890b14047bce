/*
 * Reports a running window to scripts as tab-separated lines on standard output. The constructor
 * hooks two sources, the tree's frame signal and SIGUSR1, and the destructor undoes both. Each
 * frame signal builds the layout text and prints it when it differs from the last one printed. The
 * SIGUSR1 handler merely raises a flag; the frame handler picks it up, asks the app for a capture
 * and leaves the result line to the callback.
 */
#include "shell/dev_report.h"

#include "engine/app.h"
#include "engine/canvas_item.h"
#include "engine/widgets.h"
#include "shell/shell.h"

#include <SDL.h>

#include <cmath>
#include <csignal>
#include <cstdio>
#include <utility>

namespace {

// A signal handler may portably store to this type. Signals that arrive before the flag is read
// merge into one picture.
volatile std::sig_atomic_t shot_asked = 0;

extern "C" void ask_for_shot(int) {
    shot_asked = 1;
}

// Tabs and line breaks would split a field of the dump.
std::string one_field(std::string text) {
    for (char &c : text)
        if (c == '\t' || c == '\n' || c == '\r')
            c = ' ';
    return text;
}

} // namespace

DevReport::DevReport(App &app, Shell &shell, std::string shot_dir)
    : app_(app), shell_(shell), shot_dir_(std::move(shot_dir)), started_(SDL_GetPerformanceCounter()) {
    // With an empty directory the path would become "/shot-1.png", at the root of the file system.
    if (shot_dir_.empty())
        shot_dir_ = ".";
#ifdef SIGUSR1
    std::signal(SIGUSR1, ask_for_shot);
#endif
    // The lambda holds a bare `this`, so the link must be cut before the object goes; the
    // destructor does that.
    frame_link_ = app_.tree().frame_drawn.connect([this] { on_frame(); });
}

DevReport::~DevReport() {
    frame_link_.disconnect();
#ifdef SIGUSR1
    // The default action of SIGUSR1 ends the process, so a script should ask for shots only while
    // the report lives.
    std::signal(SIGUSR1, SIG_DFL);
#endif
}

std::string DevReport::layout() const {
    const Vec2i pixels = app_.pixel_size();
    const double scale = app_.stretch_scale();
    std::string title;
    MainScreen *screen = shell_.screen();
    if (screen)
        title = screen->overlay_title();
    std::string out = "DRAVIK_LAYOUT\t" + std::to_string(pixels.x) + "\t" + std::to_string(pixels.y) + "\t" +
                      one_field(title) + "\n";
    // Under the boot cover no button can be tapped yet.
    if (screen && screen->boot_cover())
        return out + "DRAVIK_LAYOUT_END\n";
    for (const CanvasDrawEntry &entry : canvas_draw_order(app_.tree().root())) {
        auto *button = dynamic_cast<Button *>(entry.item);
        if (!button || button->disabled())
            continue;
        Rect2 r = button->global_rect();
        // Scales canvas units to window pixels, then adds the origin. With scale 1.5 and origin
        // 40, an x of 101 gives 191.5 and prints 192. Sizes leave `from` at 0, as an offset would
        // widen them.
        auto px = [scale](float v, float from = 0) { return std::to_string(std::lround(v * scale + from)); };
        // Window pixels: a letterboxed canvas starts past its left bar.
        const Vec2 origin = app_.canvas_origin();
        out += "DRAVIK_CONTROL\t" + one_field(button->name()) + "\t" + px(r.position.x, origin.x) + "\t" +
               px(r.position.y, origin.y) + "\t" + px(r.size.x) + "\t" + px(r.size.y) + "\t" +
               (!button->toggle_mode() ? "-"
                : button->is_pressed() ? "on"
                                       : "off") +
               "\t" + one_field(button->text()) + "\n";
    }
    return out + "DRAVIK_LAYOUT_END\n";
}

void DevReport::on_frame() {
    std::string now = layout();
    // last_layout_ starts empty and layout() returns at least its two marker lines, so the first
    // frame prints.
    if (now != last_layout_) {
        std::fputs(now.c_str(), stdout);
        // Output to a pipe is buffered in blocks; without the flush a waiting script would see the
        // layout late.
        std::fflush(stdout);
        last_layout_ = std::move(now);
    }
    if (!shot_asked)
        return;
    // Lowered before the capture is requested, so a signal that comes during it asks for another
    // picture on a later frame.
    shot_asked = 0;
    std::string path = shot_dir_ + "/shot-" + std::to_string(++shots_) + ".png";
    const int64_t frame = app_.tree().frame();
    const double seconds =
        double(SDL_GetPerformanceCounter() - started_) / double(SDL_GetPerformanceFrequency());
    // The rate the game asks for; the platform's cap is 0 where vertical sync holds it.
    MainScreen *screen = shell_.screen();
    const int cap = screen ? screen->wanted_frame_rate() : app_.frame_cap();
    // The picture is read back from the next frame drawn.
    const int platform_cap = app_.frame_cap();
    const bool vsync = app_.vsync();
    // Values are captured by copy because the callback can outlive this call. Frame and seconds
    // are those of the request, not of the picture.
    app_.capture(path, [path, frame, seconds, cap, platform_cap, vsync](bool ok) {
        std::printf("DRAVIK_SHOT\t%s\t%s\t%lld\t%.4f\t%d\t%d\t%s\n", path.c_str(), ok ? "ok" : "failed",
                    static_cast<long long>(frame), seconds, cap, platform_cap, vsync ? "vsync" : "no-vsync");
        std::fflush(stdout);
    });
}

void DevReport::print_frames() const {
    const double seconds =
        double(SDL_GetPerformanceCounter() - started_) / double(SDL_GetPerformanceFrequency());
    std::printf("DRAVIK_FRAMES\t%lld\t%.4f\n", static_cast<long long>(app_.tree().frame()), seconds);
    std::fflush(stdout);
}
