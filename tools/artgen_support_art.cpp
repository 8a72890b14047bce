// Each companion's stills share one shape; the colours come from the actor's name, so two looks of
// the same companion are told apart at a glance.

#include "artgen_support_art.h"

#include "artgen_files.h"
#include "base/json.h"
#include "companions/companion_options.h"
#include "engine/image.h"

#include <cmath>
#include <cstdio>
#include <set>

namespace artgen_support_art {

namespace {

Color support_rgb(int r, int g, int b) {
    return Color(float(r) / 255.0f, float(g) / 255.0f, float(b) / 255.0f);
}

// Points on the rim count as outside. Neither radius may be 0.
bool support_in_ellipse(float x, float y, float cx, float cy, float rx, float ry) {
    const float dx = (x - cx) / rx, dy = (y - cy) / ry;
    return dx * dx + dy * dy < 1.0f;
}

// A bright cloak colour from the actor's name: every channel at least half lit.
Color support_cloak(const std::string &actor) {
    // A 32-bit FNV-1a hash: it relies on unsigned wraparound and gives a name the same colour on
    // every run.
    uint32_t h = 2166136261u;
    for (unsigned char c : actor)
        h = (h ^ c) * 16777619u;
    // Each channel takes seven bits from its own byte of the hash, which gives 128 to 255.
    return support_rgb(128 + int(h & 0x7f), 128 + int((h >> 8) & 0x7f), 128 + int((h >> 16) & 0x7f));
}

} // namespace

// The shapes are tested from back to front, cloak, face, hood, and a later one replaces the colour
// of an earlier one, so their order matters.
Image still(const std::string &actor) {
    const int side = STILL_SIDE;
    Image image(side, side);
    const Color cloak = support_cloak(actor), trim = cloak.darkened(0.45f), skin = support_rgb(232, 192, 156);
    for (int py = 0; py < side; ++py)
        for (int px = 0; px < side; ++px) {
            const float x = (float(px) + 0.5f) / float(side), y = (float(py) + 0.5f) / float(side);
            Color c(0, 0, 0, 0);
            // The cloak widens downwards: half its width is 0.12 at the shoulders and about 0.32
            // at the hem. At y = 0.6 it is 0.21, and the trim begins 0.1785 from the middle.
            const float half = 0.12f + 0.3f * std::max(0.0f, y - 0.3f);
            if (y > 0.3f && y < 0.96f && std::fabs(x - 0.5f) < half)
                c = std::fabs(x - 0.5f) > half * 0.85f ? trim : cloak;
            if (support_in_ellipse(x, y, 0.5f, 0.21f, 0.12f, 0.13f))
                c = skin;
            // The hood's ellipse reaches down to 0.21, but the cut at 0.16 leaves the face below
            // it uncovered.
            if (support_in_ellipse(x, y, 0.5f, 0.13f, 0.15f, 0.08f) && y < 0.16f)
                c = trim;
            if (c.a > 0.0f)
                image.set_pixel(px, py, c);
        }
    return image;
}

namespace {

// A camp at dusk: a sky fading to a dark ground, a row of tents and a fire's glow.
Image support_backdrop() {
    const int w = 360, h = 640;
    Image image(w, h);
    const Color sky = support_rgb(58, 46, 64), low = support_rgb(122, 78, 58),
                ground = support_rgb(34, 28, 24);
    for (int py = 0; py < h; ++py)
        for (int px = 0; px < w; ++px) {
            const float x = float(px) / float(w), y = float(py) / float(h);
            Color c = y < 0.62f ? sky.blended(low, y / 0.62f) : ground;
            // 0 in the middle of each of the four tents and 0.5 at their edges, so the roof falls
            // from 0.12 above the horizon to nothing; halfway out, at 0.25, it stands 0.06 high.
            const float tent = std::fabs(std::fmod(x * 4.0f, 1.0f) - 0.5f);
            if (y > 0.5f && y < 0.62f && (0.62f - y) < 0.12f * (1.0f - 2.0f * tent))
                c = support_rgb(70, 52, 40);
            // Shares of a tall picture are unequal in pixels. The factor 1.6 evens that out: the
            // glow reaches 72 pixels sideways and 80 up or down.
            const float d = std::hypot(x - 0.5f, (y - 0.7f) * 1.6f);
            if (d < 0.2f)
                c = c.blended(support_rgb(236, 150, 70), 0.6f * (1.0f - d / 0.2f));
            image.set_pixel(px, py, c);
        }
    return image;
}

} // namespace

int write(FileSystem &source, const std::string &root) {
    // `source` is already rooted at the data folder, so the leading "data/" has to go.
    const std::string party(companion_options::PARTY_PATH.substr(std::string_view("data/").size()));
    const std::optional<std::string> text = source.read_text(party);
    const json::Parsed doc = text ? json::parse_object(*text) : json::Parsed{};
    if (!text || !doc.ok() || !doc.value.is_object()) {
        std::fprintf(stderr, "artgen: cannot read %s\n", std::string(companion_options::PARTY_PATH).c_str());
        return 1;
    }
    // A set, so an actor named by several members is drawn and counted once.
    std::set<std::string> actors;
    for (const Value &m : json::list(doc.value.get_object(), "members"))
        if (const Dict *member = m.if_object())
            for (const Value &a : json::list(*member, "actors"))
                if (a.is_string() && !a.get_string().empty())
                    actors.insert(std::string(a.get_string()));
    size_t drawn = 0;
    for (const std::string &actor : actors) {
        // Only plain names make file names.
        if (actor.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789_") != std::string::npos)
            continue;
        if (!artgen_files::save(root, std::string(FRONT_DIR) + "/" + actor + "_south.png", still(actor)))
            return 1;
        // Counts the stills alone: skipped names and the backdrop stay out of the stamped number.
        ++drawn;
    }
    if (!artgen_files::save(root, BACKDROP, support_backdrop()))
        return 1;
    // Stamped after every save has succeeded; a party without usable actors still gets its
    // backdrop and a count of 0.
    return artgen_files::stamp(root, FRONT_DIR, ".artgen", drawn) ? 0 : 1;
}

} // namespace artgen_support_art
