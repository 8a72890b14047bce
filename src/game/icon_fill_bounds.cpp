/*
 * Reads the table of visible icon rectangles and decides whether a picture should be cropped to
 * its own. load fetches the document and hands it to parse, which gathers a message per malformed
 * entry and empties the table if there are any; crop then works on a single entry and the real
 * picture size.
 */
#include "game/icon_fill_bounds.h"

#include "game/content_cache.h"

#include <cmath>

namespace icon_fill_bounds {

namespace {

std::string problem(std::string_view file, std::string_view entry, std::string_view what) {
    return std::string(file) + ": " + std::string(entry) + ": " + std::string(what);
}

// A whole number that fits an int, or none.
std::optional<int> whole_at(const boost::json::array &a, size_t i) {
    // The finite and range tests come before the cast, because converting a double outside int's
    // range is undefined.
    std::optional<double> v = json::number_of(a[i]);
    if (!v || !std::isfinite(*v) || *v != std::floor(*v) || std::fabs(*v) > 1e9)
        return std::nullopt;
    return int(*v);
}

} // namespace

Table parse(const Dict &doc, std::string_view file) {
    Table out;
    for (const auto &entry : doc) {
        const std::string path(entry.key());
        const boost::json::array *a = entry.value().if_array();
        if (!a || a->size() != 4) {
            out.errors.push_back(problem(file, path, "needs [x, y, width, height]"));
            continue;
        }
        std::optional<int> v[4];
        bool ok = true;
        for (size_t i = 0; i < 4; ++i)
            ok = (v[i] = whole_at(*a, i)).has_value() && ok;
        // ok is tested first, since the dereferences after it need all four values present.
        if (!ok || *v[0] < 0 || *v[1] < 0 || *v[2] <= 0 || *v[3] <= 0) {
            out.errors.push_back(problem(file, path, "needs whole texels, a positive width and height"));
            continue;
        }
        out.pictures[path] = Bounds{*v[0], *v[1], *v[2], *v[3]};
    }
    // Never half read: a broken table turns the cropping off.
    if (!out.errors.empty())
        out.pictures.clear();
    return out;
}

Table load(FileSystem &pack) {
    const content_cache::Document d = content_cache::read_document(pack, PATH);
    if (d.status == content_cache::Document::Status::Invalid) {
        Table t;
        t.errors.push_back(problem(PATH, "file", "not a JSON record"));
        return t;
    }
    return parse(d.doc, PATH);
}

std::optional<Bounds> crop(const Bounds &b, int width, int height, double slot) {
    if (width <= 0 || height <= 0 || !std::isfinite(slot) || slot <= 0 || slot > MAX_SLOT)
        return std::nullopt;
    // parse keeps each number within 1e9, so these sums fit a 32-bit int.
    if (b.x + b.w > width || b.y + b.h > height)
        return std::nullopt;
    // In a 100 x 100 picture, 96 x 96 of art gives 0.9216 and is cropped, while 98 x 98 gives
    // 0.9604 and is left whole.
    const double share = (double(b.w) * b.h) / (double(width) * height);
    if (share >= VISIBLE_SHARE)
        return std::nullopt;
    return b;
}

} // namespace icon_fill_bounds
