#pragma once
// Stand-in pictures for the loading screens' art, written into a packaged root: each is a plain
// generated picture of the right kind (a key art with a hot orange seal in the middle, a framed
// plate, a lava strip, a flare cell, specks), so the art paths of the backdrop and the band run in
// tests and benchmarks.

#include "base/files.h"
#include "engine/image.h"

#include <string>

namespace loading_art {

inline constexpr Color KEY_ART_SKY = Color::bytes(0x3c, 0x4a, 0x6e);
inline constexpr Color SEAL_ORANGE = Color::bytes(0xf0, 0x90, 0x30);
inline constexpr Color LAVA = Color::bytes(0xb0, 0x30, 0x18);

inline bool put(FileSystem &root, const std::string &path, const Image &img) {
    std::optional<std::string> png = img.encode_png();
    return png && root.write_text(path, *png);
}

// Every picture the backdrop and the band read. `root` must be writable (a real folder).
inline bool write_all(FileSystem &root) {
    Image key(360, 640, KEY_ART_SKY);
    key.fill_rect({150, 270, 60, 60}, SEAL_ORANGE); // about (0.5, 0.465)
    key.fill_rect({0, 0, 40, 40}, SEAL_ORANGE);     // hot, but far from the seal: no glow
    Image frame(200, 60, Color::bytes(0x5a, 0x44, 0x30));
    frame.fill_rect({42, 18, 116, 24}, Color(0, 0, 0, 0));
    Image lava(220, 80, LAVA);
    lava.fill_rect({20, 16, 90, 44}, Color::bytes(0xc8, 0x50, 0x20));
    Image flare(100, 200, Color(0, 0, 0, 0));
    flare.fill_rect({20, 116, 56, 56}, Color(1, 0.9f, 0.7f, 1));
    Image fog(64, 32);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 64; ++x)
            fog.set_pixel(x, y, Color(0.8f, 0.8f, 0.8f, float(x) / 63.0f));
    return put(root, "assets/branding/morvane_tolvar_splash.png", key) &&
           put(root, "assets/presentation/map_v2/map_fog.png", fog) &&
           put(root, "assets/presentation/offers/sparkle.png", Image(4, 4, Color(1, 0.9f, 0.6f, 1))) &&
           put(root, "assets/presentation/ui/ui_v3/title_band.png", frame) &&
           put(root, "assets/presentation/ui/ui_v3/button_red.png", lava) &&
           put(root, "assets/presentation/fx/summon_reveal_v1/flare.png", flare) &&
           put(root, "assets/presentation/map_v2/path_ember.png", Image(3, 3, Color(1, 0.8f, 0.4f, 1))) &&
           put(root, "assets/presentation/ui/loading_seal.png", Image(32, 32, Color(0.6f, 0.5f, 0.3f, 1)));
}

} // namespace loading_art
