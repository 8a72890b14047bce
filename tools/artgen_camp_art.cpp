// The strips reuse the support window's stills, so the camp and the window show one look.

#include "artgen_camp_art.h"

#include "artgen_files.h"
#include "artgen_support_art.h"
#include "base/json.h"
#include "companions/companion_options.h"
#include "engine/image.h"

#include <cmath>
#include <cstdio>
#include <set>

namespace artgen_camp_art {

namespace {

Color camp_rgb(int r, int g, int b) {
    return Color(float(r) / 255.0f, float(g) / 255.0f, float(b) / 255.0f);
}

// Four frames of the still, the body raised 0, 1, 2 and 1 pixels.
Image camp_strip(const std::string &actor) {
    // The still is taken as square: its height serves as the width of a frame too.
    const Image still = artgen_support_art::still(actor);
    const int side = still.height();
    Image strip(side * STRIP_FRAMES, side);
    // One entry per frame. If STRIP_FRAMES grows without this list, the added frames get a lift of
    // 0.
    const int lift[STRIP_FRAMES] = {0, 1, 2, 1};
    for (int f = 0; f < STRIP_FRAMES; ++f)
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x) {
                // Reading lower in the still moves the body up. In frame 2, row 10 shows the
                // still's row 12; its two top rows fall away and the two bottom rows of the frame
                // stay empty.
                const int from = y + lift[f];
                if (from < side) {
                    const Color c = still.get_pixel(x, from);
                    if (c.a > 0.0f)
                        strip.set_pixel(f * side + x, y, c);
                }
            }
    return strip;
}

// A clearing at dusk: sky, a tree line and trodden ground; the band at the top is bright so a
// stage that showed it would be plain to see.
Image camp_backdrop() {
    const int w = 540, h = 480;
    Image image(w, h);
    const Color band = camp_rgb(250, 40, 200), sky = camp_rgb(64, 52, 78), dusk = camp_rgb(150, 96, 70),
                trees = camp_rgb(30, 40, 34), ground = camp_rgb(88, 70, 50);
    for (int py = 0; py < h; ++py)
        for (int px = 0; px < w; ++px) {
            // Three layers in order, later ones covering earlier ones: sky or ground, then trees,
            // then the band. The ridge wanders between 0.65 and 0.79, always above the 0.8 where
            // the trees end, so the tree line never breaks.
            const float x = float(px) / float(w), y = float(py) / float(h);
            Color c = y < 0.78f ? sky.blended(dusk, y / 0.78f) : ground.darkened(0.3f * (y - 0.78f));
            const float ridge = 0.72f + 0.04f * std::sin(x * 37.0f) + 0.03f * std::sin(x * 11.0f);
            if (y > ridge && y < 0.8f)
                c = trees;
            if (py < BAND_ROWS)
                c = band;
            image.set_pixel(px, py, c);
        }
    return image;
}

// A round stone plinth seen from the front.
Image camp_pedestal() {
    const int side = 96;
    Image image(side, side);
    const Color top = camp_rgb(150, 140, 126), face = camp_rgb(98, 90, 82);
    for (int py = 0; py < side; ++py)
        for (int px = 0; px < side; ++px) {
            const float x = (float(px) + 0.5f) / float(side) - 0.5f, y = (float(py) + 0.5f) / float(side);
            const float dx = x / 0.46f;
            // The face goes down first and the ellipse of the top after it. The ellipse spans 0.70
            // to 0.86 and so hides the upper part of the face, which starts at 0.78; that overlap
            // gives the front edge its curve.
            if (y > 0.78f && y < 0.94f && std::fabs(x) < 0.46f)
                image.set_pixel(px, py, face);
            const float dy = (y - 0.78f) / 0.08f;
            if (dx * dx + dy * dy < 1.0f)
                image.set_pixel(px, py, top);
        }
    return image;
}

} // namespace

int write(FileSystem &source, const std::string &root) {
    // `source` is already rooted at the data folder, so the leading "data/" is cut off. The
    // constant has to start with it, since the cut goes by length alone.
    const std::string party(companion_options::PARTY_PATH.substr(std::string_view("data/").size()));
    const std::optional<std::string> text = source.read_text(party);
    const json::Parsed doc = text ? json::parse_object(*text) : json::Parsed{};
    if (!text || !doc.ok() || !doc.value.is_object()) {
        std::fprintf(stderr, "artgen: cannot read %s\n", std::string(companion_options::PARTY_PATH).c_str());
        return 1;
    }
    // A set, so an actor listed by several members is drawn once.
    std::set<std::string> actors;
    for (const Value &m : json::list(doc.value.get_object(), "members"))
        if (const Dict *member = m.if_object())
            for (const Value &a : json::list(*member, "actors"))
                if (a.is_string() && !a.get_string().empty())
                    actors.insert(std::string(a.get_string()));
    for (const std::string &actor : actors) {
        // Only plain names make file names.
        if (actor.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789_") != std::string::npos)
            continue;
        // A name refused above is passed over without failing the run, while a picture that cannot
        // be saved ends it at once.
        if (!artgen_files::save(root, std::string(FRONT_DIR) + "/" + actor + "_idle_south.png",
                                camp_strip(actor)))
            return 1;
    }
    if (!artgen_files::save(root, BACKDROP, camp_backdrop()) ||
        !artgen_files::save(root, PEDESTAL, camp_pedestal()))
        return 1;
    return 0;
}

} // namespace artgen_camp_art
