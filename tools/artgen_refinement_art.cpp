// Each picture is a shape given as "is this point inside", sampled four times a pixel for soft edges:
// a flat fill, a darker rim, and a light mark kept within the middle third so the fill around it stays
// the plain colour.

#include "artgen_refinement_art.h"

#include "base/files.h"
#include "base/json.h"
#include "engine/image.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <numbers>
#include <string_view>

namespace artgen_refinement_art {

namespace {

// Draws the icons of the skill and constellation documents, one picture per usable row, plus a few
// fixed ones. Each refine_ step reads its JSON document from the source folder, checks the ids
// that will become file names, picks a colour and a mark, and hands the result of refine_render to
// a shared RefineWriter. The writer carries the target root and the failure flag through all the
// steps, so one failed save does not stop the rest. Rows with unusable ids are skipped without a
// message.
constexpr float REFINE_PI = std::numbers::pi_v<float>;

// Points in units of the picture, centred: x and y from -1 to 1, y down.
using RefineShape = std::function<bool(float x, float y)>;

struct RefineLook {
    RefineShape body;
    Color fill;
    RefineShape mark; // may be empty
    // Left out by most callers, which then get a white mark.
    Color mark_fill = Color(1, 1, 1, 1);
};

Color refine_rgb(int r, int g, int b) {
    return Color(float(r) / 255.0f, float(g) / 255.0f, float(b) / 255.0f);
}

// Counts, over four samples a pixel, how many fall in the body, near its border and on the mark,
// then gives the whole pixel one colour by majority. Only the outer edge is softened, through
// alpha.
Image refine_render(const RefineLook &look, int size) {
    Image image(size, size, Color(0, 0, 0, 0));
    const Color rim = look.fill.darkened(0.55f);
    // A pixel is 2 / size units wide, so this is 1.2 pixels, which keeps the rim equally thin at
    // each size: 0.0375 units at 64.
    const float step = 2.4f / float(size);
    for (int py = 0; py < size; ++py)
        for (int px = 0; px < size; ++px) {
            int in = 0, edge = 0, marked = 0;
            for (int sy = 0; sy < 2; ++sy)
                for (int sx = 0; sx < 2; ++sx) {
                    const float x = (float(px) + 0.25f + 0.5f * float(sx)) / float(size) * 2.0f - 1.0f;
                    const float y = (float(py) + 0.25f + 0.5f * float(sy)) / float(size) * 2.0f - 1.0f;
                    if (!look.body(x, y))
                        continue;
                    ++in;
                    // A sample with the outside within one step left, right, up or down belongs to
                    // the rim. It is never counted for the mark, so a mark cannot paint over the
                    // rim.
                    if (!look.body(x + step, y) || !look.body(x - step, y) || !look.body(x, y + step) ||
                        !look.body(x, y - step))
                        ++edge;
                    else if (look.mark && look.mark(x, y))
                        ++marked;
                }
            // Without this skip, the test below would read 0 >= 0 and colour the pixels outside as
            // rim.
            if (in == 0)
                continue;
            Color c = look.fill;
            // The rim wins ties. With three samples inside, two on the edge make the pixel rim (4
            // >= 3), while one does not (2 < 3) and the mark is tried next.
            if (edge * 2 >= in)
                c = rim;
            else if (marked * 2 >= in)
                c = look.mark_fill;
            // Replaces whatever alpha the chosen colour had, so coverage alone decides how clear a
            // pixel is.
            c.a = float(in) / 4.0f;
            image.set_pixel(px, py, c);
        }
    return image;
}

bool refine_disc(float x, float y) {
    return std::hypot(x, y) < 0.92f;
}

bool refine_tile(float x, float y) {
    // A square with rounded corners.
    const float ax = std::max(0.0f, std::abs(x) - 0.7f), ay = std::max(0.0f, std::abs(y) - 0.7f);
    // ax and ay measure how far the point lies past 0.7, so the corners are arcs of radius 0.2. At
    // (0.86, 0.86) both are 0.16, their length is 0.226, and the point is outside.
    return std::abs(x) < 0.9f && std::abs(y) < 0.9f && std::hypot(ax, ay) < 0.2f;
}

// The crown is 0.9 to each side, narrowing to 0.72 between y -0.5 and its flat top at -0.6. Below
// zero height the sides run straight to a point at y 0.92.
bool refine_gem(float x, float y) {
    // A cut stone: a wide crown over a pointed base.
    return y < 0.0f ? std::abs(x) < 0.9f - 0.9f * std::max(0.0f, -y - 0.5f) * 2.0f && y > -0.6f
                    : std::abs(x) < 0.9f * (1.0f - y / 0.92f);
}

// A sparkle of four points, `r` across its tips.
RefineShape refine_sparkle(float r) {
    // Along an axis the shape reaches r from the centre, but on the diagonal only r / 4, which
    // pinches it into a star: 0.3 against 0.075.
    return [r](float x, float y) { return std::sqrt(std::abs(x)) + std::sqrt(std::abs(y)) < std::sqrt(r); };
}

// `count` dots on a small ring, one at the top: a sign's stars.
RefineShape refine_dots(int count) {
    return [count](float x, float y) {
        for (int k = 0; k < count; ++k) {
            // Starts at -90 degrees, which is up because y grows downwards, and goes round
            // clockwise. The dots reach 0.31 from the centre. From eleven dots on they overlap, so
            // the entry picture's twelve join into a ring.
            const float a = -REFINE_PI / 2 + 2.0f * REFINE_PI * float(k) / float(count);
            if (std::hypot(x - 0.24f * std::cos(a), y - 0.24f * std::sin(a)) < 0.07f)
                return true;
        }
        return false;
    };
}

// An unknown or empty element still gets a colour, the last one, so its picture is drawn all the
// same.
Color refine_element(std::string_view element) {
    if (element == "fire")
        return refine_rgb(0xe8, 0x60, 0x3a);
    if (element == "water")
        return refine_rgb(0x4a, 0x9c, 0xf0);
    if (element == "wind")
        return refine_rgb(0x6f, 0xd6, 0x8a);
    if (element == "earth")
        return refine_rgb(0xe2, 0xb2, 0x3e);
    return refine_rgb(0x9a, 0x8f, 0x7a);
}

// The skill stones' colours, which differ from the firmament's.
Color refine_stone(std::string_view element) {
    if (element == "fire")
        return refine_rgb(0xd6, 0x28, 0x28);
    if (element == "water")
        return refine_rgb(0x28, 0x45, 0xd6);
    if (element == "wind")
        return refine_rgb(0x00, 0xd9, 0xd9);
    if (element == "earth")
        return refine_rgb(0xd6, 0xa8, 0x28);
    return refine_rgb(0x9a, 0x8f, 0x7a);
}

// Guards the text that becomes part of a file name. A slash, dot, space or capital is refused, so
// a row cannot name another folder; "tier_2" passes and "Tier/2" does not.
bool refine_plain(std::string_view id) {
    if (id.empty())
        return false;
    for (char c : id)
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-'))
            return false;
    return true;
}

struct RefineWriter {
    std::filesystem::path root;
    // Once set it stays set, and write returns it after all the steps have run.
    int failed = 0;
    void put(const std::string &path, const Image &image) {
        const std::filesystem::path file = root / path;
        std::error_code ec;
        std::filesystem::create_directories(file.parent_path(), ec);
        if (!image.save_png(file.string())) {
            std::fprintf(stderr, "artgen: cannot write %s\n", file.string().c_str());
            failed = 1;
        }
    }
};

// An unreadable or malformed document ends as an empty Dict, with no message and without touching
// the writer's flag. write's result therefore speaks of saving pictures, not of reading sources.
Dict refine_document(const std::string &source, std::string_view path) {
    RealFileSystem files(source);
    const auto text = files.read_text(path);
    const json::Parsed doc = text ? json::parse_object(*text) : json::Parsed{};
    return doc.ok() ? doc.value.get_object() : Dict{};
}

void refine_gems(RefineWriter &w, const std::string &source) {
    const Dict doc = refine_document(source, "progression/skill_mods_v1.json");
    for (const Value &v : json::list(json::rec(doc, "refine"), "tiers")) {
        const Dict *tier = v.if_object();
        // A row that is not an object gives an empty id, which refine_plain refuses, so tier is
        // not null past the check. The other steps use the same trick.
        const std::string id = tier ? json::text(*tier, "id") : "";
        if (!refine_plain(id))
            continue;
        const Color fill = Color::from_hex(json::text(*tier, "color")).value_or(refine_rgb(0x9a, 0xa3, 0xab));
        w.put("assets/presentation/icons/refine_gems/gem_" + id + ".png",
              refine_render({refine_gem, fill, refine_sparkle(0.3f)}, SIZE));
    }
}

void refine_stones(RefineWriter &w, const std::string &source) {
    const Dict doc = refine_document(source, "progression/skill_stones_v1.json");
    const List &slots = json::list(doc, "slots");
    for (const Value &v : json::list(doc, "stones")) {
        const Dict *stone = v.if_object();
        if (!stone)
            continue;
        // The default of -1 makes a stone without a slot fail the range check below, which tests
        // the sign before converting to size_t.
        const int64_t slot = json::whole(*stone, "slot", -1);
        const std::string element = json::text(*stone, "element");
        if (slot < 0 || size_t(slot) >= slots.size() || !slots[size_t(slot)].is_object() ||
            !refine_plain(element))
            continue;
        const std::string socket = json::text(slots[size_t(slot)].get_object(), "id");
        if (!refine_plain(socket))
            continue;
        // Socket and element make up the name, but only the element sets the look, so stones of
        // one element look alike across sockets.
        w.put("assets/presentation/icons/stones/stone_" + socket + "_" + element + ".png",
              refine_render({refine_tile, refine_stone(element), refine_sparkle(0.32f)}, SIZE));
    }
    // The disc: a stone ring with three dark sockets where the stones sit.
    const float radius = 0.86f;
    // Leaves a hole of radius 0.2 in the middle and a thin gap between 0.82 and 0.90, on the
    // circle that carries the sockets.
    auto disc = [radius](float x, float y) {
        const float r = std::hypot(x, y);
        return r < 0.98f && r > 0.2f && !(std::abs(r - radius) < 0.04f);
    };
    auto sockets = [radius](float x, float y) {
        // With y downwards these angles are the top, the lower left and the lower right, 120
        // degrees apart.
        for (float deg : {-90.0f, 150.0f, 30.0f}) {
            const float a = deg * REFINE_PI / 180.0f;
            if (std::hypot(x - radius * std::cos(a), y - radius * std::sin(a)) < 0.14f)
                return true;
        }
        return false;
    };
    w.put("assets/presentation/menu_art_t50/skill_stone_disc_v1.png",
          refine_render({disc, refine_rgb(0x5a, 0x4a, 0x3a), sockets, refine_rgb(0x1c, 0x15, 0x10)},
                        DISC_SIZE));
    // The advert badge: a gold disc with a dark play mark.
    auto play = [](float x, float y) {
        // Points right: half as high as 0.35 at x -0.3, 0.175 at 0.05, and nothing at 0.4.
        return x > -0.3f && x < 0.4f && std::abs(y) < 0.35f * (0.4f - x) / 0.7f;
    };
    w.put(
        "assets/presentation/ui/ad_gold/ad_play_badge.png",
        refine_render({refine_disc, refine_rgb(0xec, 0xb8, 0x5e), play, refine_rgb(0x2a, 0x20, 0x18)}, SIZE));
}

// A brand: a shield in its colour wherever its row names a picture of the brands' folder.
void refine_brands(RefineWriter &w, const std::string &source) {
    const Dict doc = refine_document(source, "progression/skill_brands_v1.json");
    // Straight sides down to y 0.2, then a rounded base whose radius shrinks with depth. On the
    // middle line it ends at y 0.7, where 0.5 meets 0.8 - 0.3.
    auto shield = [](float x, float y) {
        return std::abs(x) < 0.8f && y > -0.85f &&
               (y < 0.2f || std::hypot(x, y - 0.2f) < 0.8f - 0.6f * (y - 0.2f));
    };
    constexpr std::string_view folder = "assets/presentation/icons/brands/";
    for (const auto &kv : json::rec(doc, "brands")) {
        const Dict *brand = kv.value().if_object();
        const std::string icon = brand ? json::text(*brand, "icon") : "";
        // The prefix test must come first, as substr throws when its start lies past the end. The
        // middle test checks the name without its last four characters; if fewer remain, the count
        // wraps, substr takes the rest, and the ".png" test refuses it.
        if (!icon.starts_with(folder) ||
            !refine_plain(icon.substr(folder.size(), icon.size() - folder.size() - 4)) ||
            !icon.ends_with(".png"))
            continue;
        const Color fill =
            Color::from_hex(json::text(*brand, "color")).value_or(refine_rgb(0x9a, 0x8f, 0x7a));
        w.put(icon, refine_render({shield, fill, refine_sparkle(0.3f)}, SIZE));
    }
}

void refine_firmament(RefineWriter &w, const std::string &source) {
    const Dict doc = refine_document(source, "progression/constellation_v1.json");
    for (const Value &v : json::list(doc, "stars")) {
        const Dict *star = v.if_object();
        const std::string id = star ? json::text(*star, "id") : "";
        if (!refine_plain(id))
            continue;
        const std::string size = json::text(*star, "size");
        // Sizes other than "l" and "m", a missing one included, get the smallest sparkle.
        const float across = size == "l" ? 0.34f : size == "m" ? 0.27f : 0.2f;
        w.put("assets/presentation/constellation/" + id + ".png",
              refine_render(
                  {refine_disc, refine_element(json::text(*star, "element")), refine_sparkle(across)}, SIZE));
    }
    for (std::string_view element : {"fire", "water", "wind", "earth"}) {
        // A cloud of three overlapping puffs.
        auto cloud = [](float x, float y) {
            return std::hypot(x + 0.35f, y + 0.1f) < 0.55f || std::hypot(x - 0.35f, y + 0.1f) < 0.55f ||
                   std::hypot(x, y - 0.25f) < 0.6f;
        };
        w.put("assets/presentation/constellation/nebula_" + std::string(element) + ".png",
              refine_render({cloud, refine_element(element), refine_sparkle(0.22f)}, SIZE));
    }
    // This name and the nebula_ names share the folder with the star ids, so a star called "entry"
    // would land on the same file.
    w.put("assets/presentation/constellation/entry.png",
          refine_render(
              {refine_disc, refine_rgb(0x2a, 0x24, 0x48), refine_dots(12), refine_rgb(0xf0, 0xa8, 0x38)},
              SIZE));
    for (const Value &v : json::list(doc, "signs")) {
        const Dict *sign = v.if_object();
        if (!sign)
            continue;
        // Builds the file name from the shown name: "The Iron Crown" becomes "the_iron_crown" and
        // then "iron_crown". A name with an apostrophe is refused below. The cast is needed
        // because tolower is undefined for negative values.
        std::string name;
        for (char c : json::text(*sign, "name"))
            name += c == ' ' ? '_' : char(std::tolower(static_cast<unsigned char>(c)));
        if (name.starts_with("the_"))
            name.erase(0, 4);
        if (!refine_plain(name))
            continue;
        // One dot for each node, and at least one, so a sign without nodes still carries a mark.
        const int nodes = int(json::list(*sign, "nodes").size());
        w.put("assets/presentation/icons/constellation_signs/sign_" + name + ".png",
              refine_render({refine_disc, refine_element(json::text(*sign, "element")),
                             refine_dots(std::max(1, nodes))},
                            SIZE));
    }
}

} // namespace

int write(const std::string &source, const std::string &root) {
    RefineWriter w{root};
    refine_gems(w, source);
    refine_stones(w, source);
    refine_brands(w, source);
    refine_firmament(w, source);
    return w.failed;
}

} // namespace artgen_refinement_art
