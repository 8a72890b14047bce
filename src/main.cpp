// dravik: the game. Opens a portrait window, or with --headless runs a fixed number of frames on the
// software renderer and can save the last one as a PNG.

#include "base/log.h"
#include "engine/app.h"
#include "presentation/start_frame.h"

#include <SDL.h>

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

constexpr const char* USAGE =
    "usage: dravik [--headless] [--frames N] [--shot out.png] [--data-dir DIR] [--pack-dir DIR]\n"
    "  --headless      run without a window on the software renderer\n"
    "  --frames N      headless: number of frames to run (default 1)\n"
    "  --shot FILE     headless: write the last frame as PNG\n"
    "  --data-dir DIR  folder for saves (also DRAVIK_DATA_DIR)\n"
    "  --pack-dir DIR  folder holding data/ and assets/ (default: beside the executable)\n";

int usage_error(std::string_view why) {
    std::fprintf(stderr, "dravik: %.*s\n%s", int(why.size()), why.data(), USAGE);
    return 2;
}

std::string default_data_dir() {
    if (const char* env = std::getenv("DRAVIK_DATA_DIR"); env && *env) return env;
    std::string dir;
    if (char* pref = SDL_GetPrefPath("Dravik", "dravik")) {
        dir = pref;
        SDL_free(pref);
    }
    return dir.empty() ? "." : dir;
}

std::string default_pack_dir() {
    std::string dir;
    if (char* base = SDL_GetBasePath()) {
        dir = base;
        SDL_free(base);
    }
    return dir.empty() ? "." : dir;
}

} // namespace

int main(int argc, char** argv) {
    AppOptions options;
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        auto value = [&](std::string& out) {
            if (i + 1 >= argc) return false;
            out = argv[++i];
            return true;
        };
        if (arg == "--headless") {
            options.headless = true;
        } else if (arg == "--frames") {
            std::string n;
            if (!value(n)) return usage_error("--frames needs a number");
            auto [end, ec] = std::from_chars(n.data(), n.data() + n.size(), options.frames);
            if (ec != std::errc() || end != n.data() + n.size() || options.frames < 1)
                return usage_error("--frames needs a whole number of at least 1");
        } else if (arg == "--shot") {
            if (!value(options.shot)) return usage_error("--shot needs a file name");
        } else if (arg == "--data-dir") {
            if (!value(options.data_dir)) return usage_error("--data-dir needs a folder");
        } else if (arg == "--pack-dir") {
            if (!value(options.pack_dir)) return usage_error("--pack-dir needs a folder");
        } else if (arg == "--help" || arg == "-h") {
            std::fputs(USAGE, stdout);
            return 0;
        } else {
            return usage_error("unknown option " + std::string(arg));
        }
    }
    if (options.data_dir.empty()) options.data_dir = default_data_dir();
    if (options.pack_dir.empty()) options.pack_dir = default_pack_dir();

    log_line::info("DRAVIK_START", "saves in " + options.data_dir + ", packaged files in " + options.pack_dir);

    return run_app(options, [](SDL_Renderer* r, int w, int h) { start_frame::draw(r, w, h); });
}
