// Each portrait is a hood, shoulders and a falling cloak over a disc, sampled four times a pixel for
// soft edges. The colour walks from ash grey at grade 1 to ember gold at grade 20; a form of the top
// mantle brightens it by its step.

#include "artgen_mantles.h"

#include "base/json.h"
#include "engine/image.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string_view>

namespace artgen_mantles {

namespace {

constexpr const char *MANTLES = "progression/seal_mantles.json";
constexpr const char *AWAKENING = "progression/mantle_awakening_v1.json";

// Does not clamp `t`; the callers here keep it between 0 and 1.
Color mantle_mix(Color a, Color b, float t) {
    return Color(a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, 1.0f);
}

// Points from -1 to 1, y down.
bool mantle_cloak(float x, float y) {
    // The hood reaches down to about y -0.06 and the body begins at -0.15, so they overlap and
    // leave no gap at the neck. The cloak's half-width widens from about 0.25 there to 0.76 at the
    // hem.
    const bool hood = std::hypot(x, (y + 0.35f) * 1.1f) < 0.32f;
    const float half = 0.28f + (y + 0.1f) * 0.55f;
    const bool body = y > -0.15f && y < 0.78f && std::fabs(x) < half;
    return hood || body;
}

bool mantle_face(float x, float y) {
    return std::hypot(x, (y + 0.3f) * 1.2f) < 0.16f;
}

// `grade_share` picks the cloth between ash at 0 and gold at 1, then `glow` moves that colour
// towards white. The trim is derived from the finished cloth, so it brightens along with it.
Image mantle_portrait(float grade_share, float glow) {
    const Color ash(0.55f, 0.53f, 0.5f), gold(0.95f, 0.68f, 0.22f), night(0.1f, 0.09f, 0.13f);
    const Color cloth = mantle_mix(mantle_mix(ash, gold, grade_share), Color(1, 1, 1), glow);
    const Color trim = mantle_mix(cloth, Color(0, 0, 0), 0.35f);
    Image image(SIZE, SIZE);
    for (int py = 0; py < SIZE; ++py)
        for (int px = 0; px < SIZE; ++px) {
            Color out(0, 0, 0, 0);
            // Blends one shape over what the pixel holds, weighted by how many of its 2 by 2
            // sample points fall inside: two hits give 0.5, none leaves the pixel as it was.
            // Layers must be called back to front.
            auto layer = [&](Color c, auto inside) {
                int hits = 0;
                for (int s = 0; s < 4; ++s) {
                    const float x = (float(px) + 0.25f + 0.5f * float(s % 2)) / float(SIZE) * 2 - 1;
                    const float y = (float(py) + 0.25f + 0.5f * float(s / 2)) / float(SIZE) * 2 - 1;
                    hits += inside(x, y) ? 1 : 0;
                }
                const float a = float(hits) / 4.0f;
                out = Color(out.r + (c.r - out.r) * a, out.g + (c.g - out.g) * a, out.b + (c.b - out.b) * a,
                            out.a + (1 - out.a) * a);
            };
            layer(night, [](float x, float y) { return std::hypot(x, y) < 0.95f; });
            // Shrinking the coordinates enlarges the shape, here by about 9 percent in width. The
            // cloth drawn next covers all but a darker border.
            layer(trim, [](float x, float y) { return mantle_cloak(x * 0.92f, y * 0.95f - 0.02f); });
            layer(cloth, [](float x, float y) { return mantle_cloak(x, y); });
            layer(night, [](float x, float y) { return mantle_face(x, y); });
            image.set_pixel(px, py, out);
        }
    return image;
}

// A packaged art path this tool may write: relative, no "..".
bool mantle_path_ok(std::string_view path) {
    return path.starts_with("assets/") && path.find("..") == std::string_view::npos && path.ends_with(".png");
}

// Returns 1 only for a failed write. A refused path and an existing file both give 0, so the
// caller carries on with the next row; a changed portrait appears only once the old file is gone.
int mantle_save(const std::string &root, std::string_view path, const Image &image) {
    if (!mantle_path_ok(path))
        return 0;
    const std::filesystem::path file = std::filesystem::path(root) / path;
    // A picture drawn before, by this run or another step of it, is kept.
    if (std::filesystem::exists(file))
        return 0;
    // The error code is not examined here: if the folder could not be made, the save below fails
    // and reports it.
    std::error_code ec;
    std::filesystem::create_directories(file.parent_path(), ec);
    if (!image.save_png(file.string())) {
        std::fprintf(stderr, "artgen: cannot write %s\n", file.string().c_str());
        return 1;
    }
    return 0;
}

// A document that is absent or does not parse gives an empty Dict, so its loop in `write` has
// nothing to draw and the other document is still handled.
Dict mantle_document(FileSystem &source, const char *path) {
    const auto text = source.read_text(path);
    const json::Parsed doc = text ? json::parse_object(*text) : json::Parsed{};
    return doc.ok() && doc.value.is_object() ? doc.value.get_object() : Dict{};
}

} // namespace

int write(FileSystem &source, const std::string &root) {
    const Dict mantles = mantle_document(source, MANTLES);
    const List &records = json::list(mantles, "records");
    for (const Value &v : records) {
        const Dict *row = v.if_object();
        if (!row)
            continue;
        // Maps grades 1 to 20 onto 0 to 1, with grade 10 giving 9/19, about 0.47. A grade out of
        // range is clamped to the nearest end.
        const float share = float(std::clamp<int64_t>(json::whole(*row, "grade", 1), 1, 20) - 1) / 19.0f;
        if (mantle_save(root, json::text(*row, "portrait_path"), mantle_portrait(share, 0.0f)))
            return 1;
    }
    const Dict awakening = mantle_document(source, AWAKENING);
    const List &forms = json::list(awakening, "forms");
    // At least 1, so the division below never has a zero divisor.
    const float steps = float(std::max<size_t>(1, forms.size()));
    for (size_t i = 0; i < forms.size(); ++i) {
        const Dict *row = forms[i].if_object();
        // Forms are full gold, and their glow follows their place in the list: of four, the first
        // gets 0.22 and the last 0.52. An entry that is no object is skipped but still uses up its
        // step.
        if (row && mantle_save(root, json::text(*row, "portrait_path"),
                               mantle_portrait(1.0f, 0.12f + 0.4f * float(i + 1) / steps)))
            return 1;
    }
    return 0;
}

} // namespace artgen_mantles
