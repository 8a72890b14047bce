#pragma once
// Writing one drawn picture under the packaged root, its folders made as needed.

#include "base/files.h"
#include "engine/image.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace artgen_files {

// False after naming the file on stderr when it cannot be written.
inline bool save(const std::string &root, const std::string &path, const Image &image) {
    const std::filesystem::path file = std::filesystem::path(root) / path;
    std::error_code ec;
    std::filesystem::create_directories(file.parent_path(), ec);
    if (image.save_png(file.string()))
        return true;
    std::fprintf(stderr, "artgen: cannot write %s\n", file.c_str());
    return false;
}

// Leaves the stamp file `name` in `dir` under the root, holding how many pictures were drawn there;
// false after naming the fault on stderr.
inline bool stamp(const std::string &root, const std::string &dir, const std::string &name, size_t count) {
    RealFileSystem pack(root);
    if (FileResult r = pack.write_text(dir + "/" + name, std::to_string(count) + "\n"); !r) {
        std::fprintf(stderr, "artgen: %s\n", r.error.c_str());
        return false;
    }
    return true;
}

// A picture `w` × `h` of `shape(x, y, colour)`, x and y from -1 to 1 (y down), which answers false
// outside the shape: four samples a pixel, the covered share as its alpha.
template <class Shape> Image covered(int w, int h, Shape &&shape) {
    Image image(w, h);
    for (int py = 0; py < h; ++py)
        for (int px = 0; px < w; ++px) {
            float r = 0, g = 0, b = 0;
            int hits = 0;
            for (int s = 0; s < 4; ++s) {
                const float x = (float(px) + 0.25f + 0.5f * float(s % 2)) / float(w) * 2 - 1;
                const float y = (float(py) + 0.25f + 0.5f * float(s / 2)) / float(h) * 2 - 1;
                Color c;
                if (!shape(x, y, c))
                    continue;
                r += c.r;
                g += c.g;
                b += c.b;
                ++hits;
            }
            const float n = float(hits);
            image.set_pixel(px, py, hits ? Color(r / n, g / n, b / n, n / 4.0f) : Color(0, 0, 0, 0));
        }
    return image;
}

// A picture `w` × `h` of `paint(x, y)` with its own alpha, over the same square: four samples a pixel,
// their colours weighted by their alpha.
template <class Paint> Image painted(int w, int h, Paint &&paint) {
    Image image(w, h);
    for (int py = 0; py < h; ++py)
        for (int px = 0; px < w; ++px) {
            float r = 0, g = 0, b = 0, a = 0;
            for (int s = 0; s < 4; ++s) {
                const float x = (float(px) + 0.25f + 0.5f * float(s % 2)) / float(w) * 2 - 1;
                const float y = (float(py) + 0.25f + 0.5f * float(s / 2)) / float(h) * 2 - 1;
                const Color c = paint(x, y);
                r += c.r * c.a;
                g += c.g * c.a;
                b += c.b * c.a;
                a += c.a;
            }
            image.set_pixel(px, py, a > 0 ? Color(r / a, g / a, b / a, a / 4) : Color(0, 0, 0, 0));
        }
    return image;
}

// The `path` of every picture of a list.
template <class Pictures> std::vector<std::string> paths_of(const Pictures &pictures) {
    std::vector<std::string> out;
    for (const auto &p : pictures)
        out.push_back(p.path);
    return out;
}

// Saves `render(picture)` for every picture of the list not under the root yet (one drawn before,
// by this run or packaged art, is kept); 1 when any could not be written, else 0.
template <class Pictures, class Render>
int save_missing(const std::string &root, const Pictures &pictures, Render &&render) {
    int failed = 0;
    for (const auto &p : pictures) {
        if (std::filesystem::exists(std::filesystem::path(root) / p.path))
            continue;
        if (!save(root, p.path, render(p)))
            failed = 1;
    }
    return failed;
}

} // namespace artgen_files
