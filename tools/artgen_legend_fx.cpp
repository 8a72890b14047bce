/*
 * Draws placeholder sprite sheets for the skills and variants of a JSON content file. `write`
 * works in two passes: it first gathers the rows into one `Sheet` per picture path, then sizes,
 * paints and saves each sheet in path order. Rows that name the same path therefore share a
 * picture, and the later row's colour and rectangles win. The folder's stamp, holding the number
 * of sheets, is written only after all of them are saved.
 */
#include "artgen_legend_fx.h"

#include "artgen_ambient.h"
#include "base/json.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <vector>

namespace artgen_legend_fx {
namespace {

constexpr int CELL = 96;
constexpr Color GLINT = Color::bytes(0xf4, 0xfb, 0xff);

// Entries that are not arrays of four are dropped, and so are those without a positive width and
// height, such as [0, 0, 96, 0]. Dropping closes the gap, so a frame's index is its place among
// the kept rectangles, not in the file.
std::vector<Rect2i> rects_of(const Dict &row, const char *key) {
    std::vector<Rect2i> out;
    for (const Value &v : json::list(row, key)) {
        if (!v.is_array() || v.get_array().size() != 4)
            continue;
        int n[4];
        for (size_t i = 0; i < 4; ++i)
            n[i] = int(json::number_of(v.get_array()[i]).value_or(0.0));
        if (n[2] > 0 && n[3] > 0)
            out.push_back({n[0], n[1], n[2], n[3]});
    }
    return out;
}

// Fills an ellipse, testing pixel centres. The loops are clipped to both the frame and the image,
// so a rectangle partly off the sheet cannot paint outside it or into a neighbour.
void disc(Image &img, Rect2i r, double cx, double cy, double rx, double ry, Color c) {
    for (int y = std::max(0, r.y); y < std::min(img.height(), r.y + r.h); ++y)
        for (int x = std::max(0, r.x); x < std::min(img.width(), r.x + r.w); ++x) {
            const double dx = (x + 0.5 - cx) / rx, dy = (y + 0.5 - cy) / ry;
            if (dx * dx + dy * dy <= 1.0)
                img.set_pixel(x, y, c);
        }
}

// One frame: a soft burst in the row's colour that grows with the frame, and its tab.
void frame(Image &img, Rect2i r, int index, int count, Color colour, bool tabs) {
    // Runs from 0 on the first frame to 1 on the last; a single frame stays at 0 instead of
    // dividing by zero.
    const double t = count > 1 ? double(index) / double(count - 1) : 0.0;
    const double cx = r.x + r.w / 2.0, cy = r.y + r.h / 2.0;
    // The radii go from 0.22 to 0.42 of the frame's size, about 21 to 40 pixels in a cell of 96,
    // so the burst never touches the frame's edge. The brighter core must follow, as it lies
    // within this disc.
    disc(img, r, cx, cy, r.w * (0.22 + 0.2 * t), r.h * (0.22 + 0.2 * t), colour.with_alpha(0.55f));
    disc(img, r, cx, cy, r.w * (0.1 + 0.08 * t), r.h * (0.1 + 0.08 * t), colour.lightened(0.5f));
    // Drawn last so that the burst cannot cover the tab.
    if (tabs) {
        const int side = artgen_ambient::tab_side(r.w, r.h);
        img.fill_rect({r.x, r.y, side, side}, artgen_ambient::frame_tab(index));
    }
}

struct Sheet {
    std::vector<Rect2i> frames;
    std::vector<Rect2i> whole; // drawn as their tab colour whole
    bool classic = false;
    bool glint = false;
    Color colour = WHITE;
};

// Finds the smallest size that holds every rectangle, starting at 384 by 288 for a classic sheet
// and 1 by 1 otherwise, so a sheet without rectangles is still a valid picture. A classic sheet
// with a frame at 300, 200 of 100 by 100 grows to 400 by 300.
Vec2i extent(const Sheet &s) {
    Vec2i size{s.classic ? 4 * CELL : 1, s.classic ? 3 * CELL : 1};
    for (const auto *list : {&s.frames, &s.whole})
        for (const Rect2i &r : *list)
            size = {std::max(size.x, r.x + r.w), std::max(size.y, r.y + r.h)};
    return size;
}

} // namespace

int write(const std::string &source, const std::string &root, bool frame_tabs) {
    const std::filesystem::path file = std::filesystem::path(source) / CONTENT;
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    const json::Parsed doc = json::parse_object(text.str());
    if (!in || !doc.ok() || !doc.value.is_object()) {
        std::fprintf(stderr, "artgen: %s is missing or no JSON object\n", file.string().c_str());
        return 1;
    }
    std::map<std::string, Sheet> sheets;
    for (const char *table : {"skills", "variants"}) {
        const Dict &rows = json::rec(doc.value.get_object(), table);
        for (const auto &[id, value] : rows) {
            if (!value.is_object())
                continue;
            const Dict &row = value.get_object();
            const Color colour = Color::from_hex(json::text(row, "color")).value_or(WHITE);
            auto sheet = [&](const char *key) -> Sheet * {
                const std::string path = json::text(row, key);
                if (path.empty())
                    return nullptr;
                // Finds the sheet an earlier row made for this path, or creates it.
                Sheet &s = sheets[path];
                s.colour = colour;
                return &s;
            };
            if (Sheet *s = sheet("path")) {
                s->classic = true;
                // Or-ed with the old value so that a later row sharing the path does not clear the
                // glint.
                s->glint = s->glint || std::string_view(id) == "skill_02";
                s->frames = rects_of(row, "contact_rects");
            }
            if (Sheet *s = sheet("giant_path"))
                s->frames = rects_of(row, "giant_rects");
            if (Sheet *s = sheet("curtain_path")) {
                s->frames = rects_of(row, "curtain_rects");
                s->whole = rects_of(row, "natural_fragment_rects");
            }
            if (Sheet *s = sheet("strike_path"))
                s->frames = rects_of(row, "strike_rects");
            if (Sheet *s = sheet("prepare_path"))
                s->frames = rects_of(row, "prepare_rects");
        }
    }
    size_t written = 0;
    for (const auto &[path, s] : sheets) {
        // The slash in the prefix keeps out sibling folders whose names merely begin the same way.
        // One bad path ends the run, though sheets earlier in path order are already saved.
        if (path.rfind(std::string(DIR) + "/", 0) != 0 || path.find("..") != std::string::npos) {
            std::fprintf(stderr, "artgen: %s lies outside %s\n", path.c_str(), DIR);
            return 1;
        }
        const Vec2i size = extent(s);
        Image img(size.x, size.y);
        // With no usable contact rectangles the twelve classic cells are drawn instead, row by
        // row: index 5 lands at 96, 96.
        if (s.classic && s.frames.empty())
            for (int i = 0; i < 12; ++i)
                frame(img, {(i % 4) * CELL, (i / 4) * CELL, CELL, CELL}, i, 12, s.colour, frame_tabs);
        for (size_t i = 0; i < s.frames.size(); ++i)
            frame(img, s.frames[i], int(i), int(s.frames.size()), s.colour, frame_tabs);
        // Indices start at 0 again here, so fragment 0 has the same tab colour as frame 0.
        for (size_t i = 0; i < s.whole.size(); ++i)
            img.fill_rect(s.whole[i],
                          frame_tabs ? artgen_ambient::frame_tab(int(i)) : s.colour.lightened(0.5f));
        // Comes after the frames so they do not paint over it. The square is centred on 144, 48,
        // the middle of the second classic cell.
        if (s.glint)
            img.fill_rect({140, 44, 8, 8}, GLINT);
        const std::filesystem::path out = std::filesystem::path(root) / path;
        std::filesystem::create_directories(out.parent_path());
        if (!img.save_png(out.string())) {
            std::fprintf(stderr, "artgen: cannot write %s\n", out.string().c_str());
            return 1;
        }
        ++written;
    }
    const std::filesystem::path dir = std::filesystem::path(root) / DIR;
    // Needed even after the loop: with no sheets named, nothing has created the folder for the
    // stamp.
    std::filesystem::create_directories(dir);
    std::ofstream stamp(dir / ".artgen");
    stamp << written << "\n";
    if (!stamp) {
        std::fprintf(stderr, "artgen: cannot write the stamp in %s\n", dir.string().c_str());
        return 1;
    }
    return 0;
}

} // namespace artgen_legend_fx
