// Mara keeps one look throughout: a pale gold cloak over a dark robe, with a bell of light at her
// side; the frames of the sheet sway the bell so a preview shows it breathing.

#include "artgen_oath_companion.h"

#include "artgen_files.h"
#include "base/json.h"
#include "companions/oath_companions.h"
#include "engine/image.h"

#include <cmath>
#include <cstdio>

namespace artgen_oath_companion {

namespace {

Color oath_rgb(int r, int g, int b) {
    return Color(float(r) / 255.0f, float(g) / 255.0f, float(b) / 255.0f);
}

// The radii divide, so neither may be 0. A point exactly on the edge counts as outside.
bool oath_in_ellipse(float x, float y, float cx, float cy, float rx, float ry) {
    const float dx = (x - cx) / rx, dy = (y - cy) / ry;
    return dx * dx + dy * dy < 1.0f;
}

// The figure in the square cell at (`ox`, 0) of `side` pixels; `sway` moves the bell.
void oath_figure(Image &image, int ox, int side, float sway) {
    // Coordinates run from 0 to 1 across the cell, so the same figure fits any side. Later tests
    // overwrite earlier ones: cloak and robe, then face, then hood, then bell.
    const Color cloak = oath_rgb(216, 194, 106), robe = oath_rgb(52, 40, 62), skin = oath_rgb(228, 186, 150);
    const Color bell = oath_rgb(255, 240, 176);
    for (int py = 0; py < side; ++py)
        for (int px = 0; px < side; ++px) {
            const float x = (float(px) + 0.5f) / float(side), y = (float(py) + 0.5f) / float(side);
            // Half the cloak's width, growing from 0.1 at the shoulders (y = 0.3) to about 0.28 at
            // the hem (y = 0.95). The robe takes the inner 45 percent of it.
            const float half = 0.1f + 0.28f * std::max(0.0f, y - 0.3f);
            Color c(0, 0, 0, 0);
            if (y > 0.3f && y < 0.95f && std::fabs(x - 0.5f) < half)
                c = std::fabs(x - 0.5f) < half * 0.45f ? robe : cloak;
            if (oath_in_ellipse(x, y, 0.5f, 0.22f, 0.11f, 0.12f))
                c = skin;
            // The hood is cut off at y = 0.17 so that it covers the top of the head and leaves the
            // face below it open.
            if (oath_in_ellipse(x, y, 0.5f, 0.15f, 0.13f, 0.08f) && y < 0.17f)
                c = cloak;
            // Drawn last because a bell swayed to the left touches the cloak. With a sway of 0.03
            // its right side reaches 0.88, so it stays within its own cell.
            if (oath_in_ellipse(x, y, 0.78f + sway, 0.62f, 0.07f, 0.08f))
                c = bell;
            // Pixels outside the figure are left alone, which keeps the portrait's background.
            if (c.a > 0.0f)
                image.set_pixel(ox + px, py, c);
        }
}

Image oath_portrait(int side) {
    Image image(side, side, oath_rgb(30, 26, 40));
    oath_figure(image, 0, side, 0.0f);
    return image;
}

Image oath_sheet() {
    const int frame = int(oath_companions::FRAME_SIZE);
    Image image(oath_companions::CHARACTER_SIZE.first, oath_companions::CHARACTER_SIZE.second);
    // The constant is a quarter turn, so frames 0 to 3 sway by about 0, 0.03, 0 and -0.03 and the
    // loop closes smoothly. The sheet has to be wide enough for ANIMATION_FRAMES cells side by
    // side.
    for (int f = 0; f < int(oath_companions::ANIMATION_FRAMES); ++f)
        oath_figure(image, f * frame, frame, 0.03f * std::sin(float(f) * 1.5708f));
    return image;
}

Image oath_skill_icon() {
    // Only the width is read, and the icon is drawn square.
    const int side = oath_companions::SKILL_ICON_SIZE.first;
    Image image(side, side, oath_rgb(40, 34, 22));
    for (int py = 0; py < side; ++py)
        for (int px = 0; px < side; ++px) {
            const float x = (float(px) + 0.5f) / float(side), y = (float(py) + 0.5f) / float(side);
            // A bell: a dome over a flared rim, and its clapper.
            const bool dome = oath_in_ellipse(x, y, 0.5f, 0.45f, 0.26f, 0.3f) && y < 0.68f;
            // The rim starts at 0.64, above the dome's cut at 0.68, and ends at 0.74, just below
            // the clapper's top at 0.73, so the parts join without gaps.
            const bool rim = y >= 0.64f && y < 0.74f && std::fabs(x - 0.5f) < 0.34f;
            const bool clapper = oath_in_ellipse(x, y, 0.5f, 0.8f, 0.07f, 0.07f);
            if (dome || rim || clapper)
                image.set_pixel(px, py, oath_rgb(255, 226, 120));
        }
    return image;
}

} // namespace

int write(FileSystem &source, const std::string &root) {
    // `source` is rooted at the data folder, so the leading "data/" is cut from PATH. The cut goes
    // by length alone: PATH must begin with that folder.
    const std::optional<std::string> text =
        source.read_text(oath_companions::PATH.substr(std::string_view("data/").size()));
    const json::Parsed doc = text ? json::parse_object(*text) : json::Parsed{};
    if (!text || !doc.ok() || !doc.value.is_object()) {
        std::fprintf(stderr, "artgen: cannot read %s\n", std::string(oath_companions::PATH).c_str());
        return 1;
    }
    const Dict &d = doc.value.get_object();
    // Only the companion's own document names her art, and only paths inside the packaged root.
    if (json::text(d, "id") != oath_companions::ID)
        return 0;
    const std::pair<std::string, Image> pictures[] = {
        {json::text(d, "portrait_path"), oath_portrait(oath_companions::PORTRAIT_SIZE.first)},
        {json::text(d, "character_path"), oath_sheet()},
        {json::text(d, "skill_icon_path"), oath_skill_icon()},
    };
    // Each path is checked just before its own save, so a bad second path still leaves the first
    // picture on disk. All three are already drawn by then.
    for (const auto &[path, image] : pictures) {
        if (path.empty() || !path_ok(path)) {
            std::fprintf(stderr, "artgen: %s names a picture outside the packaged root\n",
                         std::string(oath_companions::PATH).c_str());
            return 1;
        }
        if (!artgen_files::save(root, path, image))
            return 1;
    }
    // The stamp goes in DIR wherever the document's paths point, and only after all three saves.
    return artgen_files::stamp(root, DIR, ".artgen", std::size(pictures)) ? 0 : 1;
}

} // namespace artgen_oath_companion
