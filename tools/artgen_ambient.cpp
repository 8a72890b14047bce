/*
 * Paints sprite sheets from simple shapes, taking their paths and some of their sizes from JSON
 * documents. write() reads each document through a Writer, turns its cells into Frame rectangles
 * and queues one image per texture, whose frames paint() or paint_window_light() fill. Pictures
 * reach the disk only in finish(), which must come last and writes nothing if a failure was noted
 * on the way. The frame marker's colour and size come from public functions, so a reader of a
 * sheet can compute the same marker.
 */
#include "artgen_ambient.h"

#include "base/files.h"
#include "base/json.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <vector>

namespace artgen_ambient {

namespace {

// The sealstrike's sheets sit with the other skill sheets.
constexpr const char *SKILL_DIR = "assets/presentation/skill_fx";
constexpr Color FLAME_OUTER = Color::bytes(0xd8, 0x4a, 0x1c);
constexpr Color FLAME_CORE = Color::bytes(0xff, 0xc8, 0x5a);
constexpr Color IRON = Color::bytes(0x2c, 0x2a, 0x2e);
constexpr Color LANTERN_GLASS = Color::bytes(0xf2, 0xc0, 0x62);
constexpr Color WAX = Color::bytes(0xe8, 0xde, 0xc4);
constexpr Color ROPE = Color::bytes(0x8a, 0x6c, 0x44);
constexpr Color MUD_BUBBLE = Color::bytes(0x6d, 0x7a, 0x52);
constexpr Color REED = Color::bytes(0x7e, 0x8c, 0x4a);
constexpr Color SPORE = Color::bytes(0xc8, 0xe0, 0x8a);
constexpr Color SPORE_CORE = Color::bytes(0xf4, 0xff, 0xd0);
constexpr Color SEAL_EDGE = Color::bytes(0xf0, 0xb8, 0x5c);
constexpr Color SEAL_CORE = Color::bytes(0xff, 0xf2, 0xc8);
constexpr Color SEAL_LOW = Color::bytes(0xb8, 0x8a, 0x48);

enum class Look { Burn, Lantern, Candles, Rope, Bubbles, Reeds, Spores, Seal, SealLow };

struct Frame {
    Rect2i rect;
};

// Tests pixel centres, hence the 0.5, and walks only the rectangle `inside`, so a shape larger
// than its frame is cut off there and cannot bleed into the next frame.
void ellipse(Image &img, Rect2i inside, double cx, double cy, double rx, double ry, Color c) {
    for (int y = inside.y; y < inside.y + inside.h; ++y)
        for (int x = inside.x; x < inside.x + inside.w; ++x) {
            const double dx = (x + 0.5 - cx) / rx, dy = (y + 0.5 - cy) / ry;
            if (dx * dx + dy * dy <= 1.0)
                img.set_pixel(x, y, c);
        }
}

// One frame of a look, `i` of `count`, inside `r`.
void paint(Image &img, Look look, Rect2i r, int i, int count, bool tabs) {
    // Runs from 0 on the first frame to 1 on the last; a lone frame stays at 0, which also avoids
    // dividing by zero.
    const double t = count > 1 ? double(i) / double(count - 1) : 0.0;
    const double cx = r.x + r.w / 2.0;
    switch (look) {
    case Look::Burn: {
        // The flame rises and thins as it burns out.
        const double height = r.h * (0.75 - 0.35 * t);
        // The base stays at 72% of the frame while the height falls from 75% to 40% of it. The
        // first frame's tip would lie 3% above the frame, and ellipse() clips it.
        const double bottom = r.y + r.h * 0.72;
        ellipse(img, r, cx, bottom - height / 2.0, r.w * (0.38 - 0.12 * t), height / 2.0, FLAME_OUTER);
        ellipse(img, r, cx, bottom - height / 3.0, r.w * (0.18 - 0.06 * t), height / 3.0, FLAME_CORE);
        break;
    }
    case Look::Lantern: {
        // One full sine over the sheet, so the last frame hangs where the first does. In a
        // 192-pixel cell the swing peaks at 23 pixels, which puts the 64-wide body at 87 to 151.
        // fill_rect() is not given the frame to clip to, so these proportions keep the lantern
        // inside its cell.
        const int swing = int(std::lround(std::sin(t * 6.283) * r.w * 0.12));
        const int x = int(cx) + swing;
        img.fill_rect({x - 2, r.y + 4, 4, r.h / 3}, IRON);
        img.fill_rect({x - r.w / 6, r.y + r.h / 3, r.w / 3, r.h / 3}, IRON);
        img.fill_rect({x - r.w / 6 + 6, r.y + r.h / 3 + 6, r.w / 3 - 12, r.h / 3 - 12}, LANTERN_GLASS);
        break;
    }
    case Look::Candles:
        for (int k = 0; k < 3; ++k) {
            const int x = r.x + r.w / 4 + k * r.w / 4;
            img.fill_rect({x - 5, r.y + r.h / 2, 10, r.h / 2 - 4}, WAX);
            // Neighbouring flames are out of step: where i + k is odd the flame sits 3 pixels
            // higher, so the candles do not all bob together.
            ellipse(img, r, x, r.y + r.h / 2 - 8 - 3 * ((i + k) % 2), 4, 8, FLAME_CORE);
        }
        break;
    case Look::Rope: {
        const int swing = int(std::lround(std::sin(t * 6.283) * r.w * 0.15));
        // The rope ends 16 pixels above the frame's bottom and the disc's centre is 14 above it
        // with radius 10, so the two overlap and swing as one.
        img.fill_rect({int(cx) + swing - 3, r.y + 8, 6, r.h - 24}, ROPE);
        ellipse(img, r, cx + swing, r.y + r.h - 14, 10, 10, ROPE);
        break;
    }
    case Look::Bubbles:
        // The bubble climbs from 80% to 40% of the height while its radii grow from 12% to 22% of
        // the frame.
        ellipse(img, r, cx, r.y + r.h * (0.8 - 0.4 * t), r.w * (0.12 + 0.1 * t), r.h * (0.12 + 0.1 * t),
                MUD_BUBBLE);
        break;
    case Look::Reeds:
        for (int k = 0; k < 4; ++k) {
            // Reeds stand at each fifth of the width and lean 2 pixels left or right, switching
            // side each frame, neighbours in opposite directions. Odd reeds start 4 pixels lower
            // and are 4 shorter, so the feet stay level.
            const int x = r.x + r.w / 5 * (k + 1) + ((i + k) % 2 ? 2 : -2);
            img.fill_rect({x - 1, r.y + r.h / 4 + (k % 2) * 4, 3, r.h * 3 / 4 - (k % 2) * 4}, REED);
        }
        break;
    case Look::Spores: {
        // A spore that swells and shrinks as it drifts.
        const double swell = 0.22 + 0.12 * std::sin(t * 3.1416);
        ellipse(img, r, cx, r.y + r.h / 2.0, r.w * swell, r.h * swell, SPORE);
        ellipse(img, r, cx, r.y + r.h / 2.0, r.w * swell * 0.45, r.h * swell * 0.45, SPORE_CORE);
        break;
    }
    case Look::Seal:
    case Look::SealLow: {
        // A ring that closes on the struck point, then fades over the last cells.
        const bool low = look == Look::SealLow;
        // The radius grows over cells 0 to 5 and then holds. In a 64-pixel cell it goes from about
        // 14.3 to 28.2 pixels, and the low variant takes 0.8 of that. Cell 6 repeats the full
        // size, and later cells are one faint disc at a quarter alpha.
        const double grow = std::min(1.0, (i + 1) / 6.0);
        const double radius = r.w * (0.18 + 0.26 * grow) * (low ? 0.8 : 1.0);
        if (i < 7) {
            ellipse(img, r, cx, r.y + r.h / 2.0, radius, radius, low ? SEAL_LOW : SEAL_EDGE);
            // The low variant uses the same colour for both discs, so it shows as one flat disc
            // without a bright core.
            ellipse(img, r, cx, r.y + r.h / 2.0, radius * 0.6, radius * 0.6, low ? SEAL_LOW : SEAL_CORE);
        } else {
            ellipse(img, r, cx, r.y + r.h / 2.0, radius, radius,
                    (low ? SEAL_LOW : SEAL_EDGE).with_alpha(0.25f));
        }
        break;
    }
    }
    // Drawn after the look, so the marker covers whatever the shape left in that corner.
    if (tabs) {
        const int tab = tab_side(r.w, r.h);
        img.fill_rect({r.x, r.y, tab, tab}, frame_tab(i));
    }
}

// A lit window of the scene, one frame of its candle flicker: warm light, brightest in the middle,
// its edge softened so it sits in the painted window, and the frame's tab in the corner.
void paint_window_light(Image &img, Rect2i r, int i, int count, bool tabs) {
    // Divides by the count, not by count - 1 as paint() does: the frame after the last would equal
    // the first, so the loop closes without showing one frame twice.
    const double phase = count > 0 ? 6.283 * double(i) / double(count) : 0.0;
    // The two waves add at most 0.03 each, so the factor stays within 0.88 to 1.0 and the colours
    // never pass 1.
    const double flicker = 0.94 + 0.03 * std::sin(phase) + 0.03 * std::sin(3.0 * phase + 1.3);
    for (int y = r.y; y < r.y + r.h; ++y)
        for (int x = r.x; x < r.x + r.w; ++x) {
            const double u = std::fabs((x + 0.5 - r.x) / r.w * 2.0 - 1.0);
            const double v = std::fabs((y + 0.5 - r.y) / r.h * 2.0 - 1.0);
            // The larger of the two distances gives rectangular contours that follow the window's
            // shape, 0 at the centre and nearly 1 at the border.
            const double edge = std::max(u, v);
            // Opaque out to 0.7, then falling linearly towards 0.35: an edge of 0.85 gives 1 - 0.5
            // * 0.65 = 0.675.
            const double a = edge < 0.7 ? 1.0 : std::max(0.35, 1.0 - (edge - 0.7) / 0.3 * 0.65);
            const double warm = flicker * (1.0 - 0.12 * edge);
            img.set_pixel(x, y, Color(float(0.98 * warm), float(0.64 * warm), float(0.27 * warm), float(a)));
        }
    if (tabs) {
        const int tab = tab_side(r.w, r.h);
        img.fill_rect({r.x, r.y, tab, tab}, frame_tab(i));
    }
}

// Frames side by side, `cell` each, as many as fill `size`.
std::vector<Frame> strip(Vec2i size, Vec2i cell) {
    std::vector<Frame> out;
    // A cell without width would never advance the loop below.
    if (cell.x <= 0 || cell.y <= 0)
        return out;
    // A remainder narrower than a cell gets no frame: 2176 by 128 gives 17 frames, and 2200 would
    // too.
    for (int x = 0; x + cell.x <= size.x; x += cell.x)
        out.push_back({{x, 0, cell.x, std::min(cell.y, size.y)}});
    return out;
}

// Reads a [width, height] pair. A missing or malformed pair, or a side outside 1 to 8192, gives
// nullopt, so callers can convert to int and allocate an image without further checks.
std::optional<Vec2i> size_of(const Dict &d, std::string_view key) {
    const List &l = json::list(d, key);
    if (l.size() != 2 || !json::is_number(l[0]) || !json::is_number(l[1]))
        return std::nullopt;
    const int64_t w = json::whole(l[0]), h = json::whole(l[1]);
    if (w <= 0 || h <= 0 || w > 8192 || h > 8192)
        return std::nullopt;
    return Vec2i{int(w), int(h)};
}

// A finished image waiting for finish(); the path is relative to the packaged root.
struct Picture {
    std::string path;
    Image image;
};

// Collects pictures and remembers failures. Problems are reported as they are met and set failed_,
// so one run can name several bad documents before finish() refuses to write.
class Writer {
public:
    Writer(const std::string &source, const std::string &root, bool frame_tabs)
        : data_(source), root_(root), frame_tabs_(frame_tabs) {}

    std::optional<Dict> doc(const std::string &name) {
        const std::optional<std::string> text = data_.read_text("presentation/" + name);
        json::Parsed parsed = text ? json::parse_object(*text) : json::Parsed{};
        if (!text || !parsed.ok() || !parsed.value.is_object()) {
            std::fprintf(stderr, "artgen: cannot read presentation/%s\n", name.c_str());
            failed_ = true;
            return std::nullopt;
        }
        // Moved out of the local parse result, so the caller owns the document.
        return std::move(parsed.value.get_object());
    }

    // A picture of `frames` of a look, at a document's texture path inside the folder.
    void add(const Dict &row, Vec2i size, const std::vector<Frame> &frames, Look look) {
        add_at(json::text(row, "texture"), DIR, size, frames, look);
    }
    // The same at `path`, which must lie under `folder`.
    void add_at(const std::string &path, const char *folder, Vec2i size, const std::vector<Frame> &frames,
                Look look) {
        // The slash is part of the prefix, so a sibling folder whose name merely begins with the
        // same text does not pass.
        if (!path_ok(path) || path.rfind(std::string(folder) + "/", 0) != 0) {
            std::fprintf(stderr, "artgen: %s is not a path under %s\n", path.c_str(), folder);
            failed_ = true;
            return;
        }
        Image img(size.x, size.y);
        for (size_t i = 0; i < frames.size(); ++i)
            paint(img, look, frames[i].rect, int(i), int(frames.size()), frame_tabs_);
        pictures_.push_back({path, std::move(img)});
    }

    // Like add_at() for the ambient folder, but it lays out the strip itself and fills the frames
    // with window light instead of a Look.
    void add_patches(const Dict &row, Vec2i size, Vec2i cell) {
        const std::string path = json::text(row, "texture");
        if (!path_ok(path) || path.rfind(std::string(DIR) + "/", 0) != 0) {
            std::fprintf(stderr, "artgen: %s is not a path under %s\n", path.c_str(), DIR);
            failed_ = true;
            return;
        }
        Image img(size.x, size.y);
        const std::vector<Frame> frames = strip(size, cell);
        for (size_t i = 0; i < frames.size(); ++i)
            paint_window_light(img, frames[i].rect, int(i), int(frames.size()), frame_tabs_);
        pictures_.push_back({path, std::move(img)});
    }

    // Returns the exit status for write(): 0 when all is written, 1 on an earlier failure or at
    // the first file that cannot be written. Pictures saved before such a file stay on disk.
    int finish() {
        if (failed_)
            return 1;
        const std::filesystem::path dir = std::filesystem::path(root_) / DIR;
        std::error_code ec;
        std::filesystem::create_directories(dir, ec);
        for (const Picture &p : pictures_) {
            const std::filesystem::path target = std::filesystem::path(root_) / p.path;
            std::filesystem::create_directories(target.parent_path(), ec);
            const std::string file = target.string();
            if (!p.image.save_png(file)) {
                std::fprintf(stderr, "artgen: cannot write %s\n", file.c_str());
                return 1;
            }
        }
        // Written after the pictures, so a run that fails on one of them returns before touching
        // the stamp. It holds the number of pictures queued.
        std::ofstream stamp(dir / ".artgen");
        stamp << pictures_.size() << "\n";
        if (!stamp) {
            std::fprintf(stderr, "artgen: cannot write the stamp in %s\n", dir.string().c_str());
            return 1;
        }
        return 0;
    }

    // Notes a failure found outside the class; the run goes on, but finish() will return 1.
    void fail(const std::string &why) {
        std::fprintf(stderr, "artgen: %s\n", why.c_str());
        failed_ = true;
    }

private:
    RealFileSystem data_;
    std::string root_;
    bool frame_tabs_ = false;
    std::vector<Picture> pictures_;
    bool failed_ = false;
};

} // namespace

Color frame_tab(int frame) {
    // Clamping keeps both channels within a byte: frame 17 gives 8 + 238 = 246 and 240 - 238 = 2.
    // Frames past 17 share its colour.
    const int k = std::clamp(frame, 0, 17);
    return Color::bytes(0xff, uint8_t(8 + 14 * k), uint8_t(0xf0 - 14 * k));
}

int tab_side(int width, int height) {
    // A tenth of the shorter side: 19 for a 192 by 192 frame, 6 for 128 by 64, and at least 2 for
    // tiny ones.
    return std::max(2, std::min(width, height) / 10);
}

int write(const std::string &source, const std::string &root, bool frame_tabs) {
    Writer w(source, root, frame_tabs);
    if (std::optional<Dict> burn = w.doc("cindermoth_proc_v1.json")) {
        const std::optional<Vec2i> size = size_of(*burn, "atlas_size");
        std::vector<Frame> frames;
        for (const Value &v : json::list(*burn, "rects")) {
            const List *r = v.if_array();
            // A rectangle without four entries is skipped, and the later ones move up, so a
            // frame's index counts the kept rectangles rather than the rows in the document.
            if (!r || r->size() != 4)
                continue;
            frames.push_back({{int(json::whole((*r)[0])), int(json::whole((*r)[1])),
                               int(json::whole((*r)[2])), int(json::whole((*r)[3]))}});
        }
        if (size)
            w.add(*burn, *size, frames, Look::Burn);
        else
            w.fail("cindermoth_proc_v1.json has no atlas_size");
    }
    if (std::optional<Dict> patches = w.doc("belfry_ambient_v1.json"))
        w.add_patches(*patches, {2176, 64}, {128, 64});
    if (std::optional<Dict> lantern = w.doc("belfry_lantern_v1.json"))
        w.add(*lantern, {1728, 192}, strip({1728, 192}, {192, 192}), Look::Lantern);
    // Queues a sheet for each entry of a document's items, alternating the two looks by position:
    // entries 0 and 2 get the first, 1 and 3 the second. A fixed cell overrides the entry's own,
    // and the first bad entry ends that document.
    auto items = [&](const char *name, Look first, Look second, std::optional<Vec2i> fixed_cell) {
        std::optional<Dict> doc = w.doc(name);
        if (!doc)
            return;
        int k = 0;
        for (const Value &v : json::list(*doc, "items")) {
            const Dict *row = v.if_object();
            const std::optional<Vec2i> size = row ? size_of(*row, "atlas_size") : std::nullopt;
            const std::optional<Vec2i> cell = fixed_cell ? fixed_cell
                                              : row      ? size_of(*row, "cell")
                                                         : std::nullopt;
            if (!size || !cell) {
                w.fail(std::string(name) + ": an item without atlas_size or cell");
                return;
            }
            w.add(*row, *size, strip(*size, *cell), k++ % 2 == 0 ? first : second);
        }
    };
    if (std::optional<Dict> ambience = w.doc("region_ambient_v1.json"))
        for (const auto &region : json::rec(*ambience, "regions"))
            for (const Value &v : region.value().is_array() ? region.value().get_array() : List{}) {
                const Dict *row = v.if_object();
                const std::optional<Vec2i> cell = row ? size_of(*row, "cell") : std::nullopt;
                const int64_t frames = row ? json::whole(*row, "frames") : 0;
                if (!cell || frames < 1 || frames > 64) {
                    w.fail("region_ambient_v1.json: a row without cell or frames");
                    // Leaves only this region's rows; the other regions are still checked, though
                    // the noted failure already stops the writing.
                    break;
                }
                // The sheet's size is derived, not read: a 32 by 32 cell with 8 frames makes a 256
                // by 32 sheet.
                const Vec2i size{cell->x * int(frames), cell->y};
                w.add(*row, size, strip(size, *cell), Look::Spores);
            }
    if (std::optional<Dict> seal = w.doc("skill19_contact_v01.json")) {
        // Nine 64 by 64 cells, three to a row.
        std::vector<Frame> grid;
        for (int i = 0; i < 9; ++i)
            grid.push_back({{64 * (i % 3), 64 * (i / 3), 64, 64}});
        w.add_at(json::text(*seal, "sheet"), SKILL_DIR, {192, 192}, grid, Look::Seal);
        w.add_at(json::text(*seal, "sheet_low"), SKILL_DIR, {192, 192}, grid, Look::SealLow);
    }
    items("belfry_objects_v1.json", Look::Candles, Look::Rope, Vec2i{128, 128});
    items("mire_ambient_objects_v1.json", Look::Bubbles, Look::Reeds, std::nullopt);
    return w.finish();
}

} // namespace artgen_ambient
