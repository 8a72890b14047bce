#pragma once
// What the screens ask of the device: view size and scale, safe area, density, frame rate, arguments,
// environment and window capture. The app (app.h) answers from SDL; tests and tools without a window
// use `FixedPlatform`, whose answers are plain fields.

#include "engine/geometry.h"

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Insets of the unsafe bands, in screen pixels.
struct SafeArea {
    int top = 0;
    int right = 0;
    int bottom = 0;
    int left = 0;
    bool operator==(const SafeArea &) const = default;
};

// The logical canvas is 720 units wide; its height follows the window's aspect, but never falls
// below its width: a window wider than it is tall shows the portrait page as a square between two
// bars, so a short window keeps the whole page at a size a finger can use.
constexpr int LOGICAL_WIDTH = 720;
constexpr int DEFAULT_WINDOW_HEIGHT = 1280;
// Desktop screens report no useful density; this is the baseline a density-independent pixel is on.
constexpr double DESKTOP_DENSITY = 160.0;

class Platform {
public:
    virtual ~Platform() = default;

    // The canvas in logical units (720 wide) and the screen in pixels.
    virtual Vec2 view_size() const = 0;
    virtual Vec2i pixel_size() const = 0;
    // Screen pixels per canvas unit: pixel width / 720 (the height / 720 in a letterboxed window).
    virtual double stretch_scale() const = 0;
    // Where the canvas's top-left corner is on the screen, in pixels (past the left bar of a
    // letterboxed window).
    virtual Vec2 canvas_origin() const { return {}; }
    virtual SafeArea safe_area() const = 0;
    // Dots per inch.
    virtual double screen_density() const = 0;
    virtual std::string platform_name() const = 0;

    // The display's refresh rate in Hz, whether presenting waits for it, and the frame cap
    // (frames per second, 0 for none).
    virtual double refresh_rate() const = 0;
    virtual bool vsync() const = 0;
    virtual int frame_cap() const = 0;
    virtual void set_frame_cap(int fps) = 0;

    virtual bool headless() const = 0;
    // The app is shown: not minimised on the desktop, not in the background on the phone.
    virtual bool in_foreground() const { return true; }
    // Command-line arguments before the "--" separator (without the program name), and after it.
    virtual const std::vector<std::string> &arguments() const = 0;
    virtual const std::vector<std::string> &user_arguments() const = 0;
    virtual std::optional<std::string> env(std::string_view name) const = 0;

    // Saves the next drawn frame as a PNG; `done` hears whether it was written.
    virtual void capture(std::string png_path, std::function<void(bool)> done) = 0;

    // What the frame is cleared to before anything is drawn.
    virtual Color clear_color() const = 0;
    virtual void set_clear_color(Color color) = 0;
};

class FixedPlatform : public Platform {
public:
    Vec2 view = {LOGICAL_WIDTH, DEFAULT_WINDOW_HEIGHT};
    Vec2i pixels = {LOGICAL_WIDTH, DEFAULT_WINDOW_HEIGHT};
    Vec2 origin;
    SafeArea safe;
    double density = DESKTOP_DENSITY;
    std::string name = "Headless";
    double refresh = 60.0;
    bool vsync_on = false;
    int cap = 60;
    bool is_headless = true;
    bool foreground = true;
    std::vector<std::string> args;
    std::vector<std::string> user_args;
    std::map<std::string, std::string, std::less<>> environment;
    // Paths handed to `capture`; nothing is written.
    std::vector<std::string> captures;
    Color clear = BLACK;

    Vec2 view_size() const override { return view; }
    Vec2i pixel_size() const override { return pixels; }
    double stretch_scale() const override { return double(pixels.x) / LOGICAL_WIDTH; }
    Vec2 canvas_origin() const override { return origin; }
    SafeArea safe_area() const override { return safe; }
    double screen_density() const override { return density; }
    std::string platform_name() const override { return name; }
    double refresh_rate() const override { return refresh; }
    bool vsync() const override { return vsync_on; }
    int frame_cap() const override { return cap; }
    void set_frame_cap(int fps) override { cap = fps; }
    bool headless() const override { return is_headless; }
    bool in_foreground() const override { return foreground; }
    const std::vector<std::string> &arguments() const override { return args; }
    const std::vector<std::string> &user_arguments() const override { return user_args; }
    std::optional<std::string> env(std::string_view key) const override {
        auto it = environment.find(key);
        if (it == environment.end())
            return std::nullopt;
        return it->second;
    }
    void capture(std::string png_path, std::function<void(bool)> done) override {
        captures.push_back(std::move(png_path));
        if (done)
            done(false);
    }
    Color clear_color() const override { return clear; }
    void set_clear_color(Color color) override { clear = color; }
};
