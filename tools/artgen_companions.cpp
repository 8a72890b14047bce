/*
 * Draws the placeholder pictures of the companions and the riding beasts from three source
 * documents, and writes them as PNG files under the packaged root. `write` runs the follower, the
 * party and the beasts in that order and stops at the first error text. Each part lays out a grid
 * of cells, poses one figure per cell from a phase between 0 and 1, and can mark the cell with a
 * colour from `frame_tab`. The party part also merges its actors into the shared actor manifest,
 * so it has to run after the step that creates that manifest. A stamp holding a count is written
 * last, once every part has succeeded.
 */
#include "artgen_companions.h"

#include "base/files.h"
#include "base/json.h"
#include "beasts/beasts.h"
#include "presentation/actor_manifest.h"
#include "presentation/companion_follow_view.h"
#include "presentation/companion_party_view.h"
#include "write_document.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <set>
#include <vector>

namespace artgen_companions {

namespace {

constexpr const char *STAMP = ".artgen";
constexpr Color SHADE = Color::bytes(0x2a, 0x22, 0x1c);
constexpr Color SKIN = Color::bytes(0xe0, 0xb8, 0x90);
// One cloak colour per companion, in roster order; the follower wears the first.
constexpr Color CLOAKS[] = {Color::bytes(0xd8, 0xc2, 0x6a), Color::bytes(0x6a, 0x8c, 0xd8),
                            Color::bytes(0x7c, 0xd0, 0xd8), Color::bytes(0xd8, 0x6a, 0x4a)};
constexpr Color HIDE = Color::bytes(0x8a, 0x64, 0x42);

// A file that can't be read, text that doesn't parse and a top level that is no object all give
// nullopt. `write` then passes over that part without an error, and `draw_party` starts a new
// manifest.
std::optional<Dict> object_file(FileSystem &files, const std::string &path) {
    const std::optional<std::string> text = files.read_text(path);
    json::Parsed parsed = text ? json::parse_object(*text) : json::Parsed{};
    if (!text || !parsed.ok() || !parsed.value.is_object())
        return std::nullopt;
    return parsed.value.get_object();
}

// Fills by testing each pixel of `inside`, so the shape is cut off at the cell's edge and can't
// spill into a neighbouring frame. Both radii must be above zero because the test divides by them.
void ellipse(Image &img, Rect2i inside, double cx, double cy, double rx, double ry, Color c) {
    for (int y = inside.y; y < inside.y + inside.h; ++y)
        for (int x = inside.x; x < inside.x + inside.w; ++x) {
            // The half pixel measures from the pixel's centre, which keeps an ellipse centred on a
            // whole coordinate symmetric: with cx 8 and rx 6, pixels 2 to 13 are filled across the
            // middle.
            const double dx = (x + 0.5 - cx) / rx, dy = (y + 0.5 - cy) / ry;
            if (dx * dx + dy * dy <= 1.0)
                img.set_pixel(x, y, c);
        }
}

// Only the tests' art carries the frame tabs.
void tab(bool on, Image &img, Rect2i cell, Color c, int side = TAB) {
    if (on)
        img.fill_rect({cell.x, cell.y, side, side}, c);
}

// A standing figure with its feet on `foot_y` of the cell, `height` tall: a stride phase swings the
// legs, a reach raises the weapon arm.
void person(Image &img, Rect2i cell, double foot_x, double foot_y, double height, Color cloak, double stride,
            double reach) {
    // The proportions are given for a figure 52 units tall, so the follower's height of 80 makes a
    // unit about 1.54 pixels. The rectangles below take no cell limit, unlike the head, so the
    // caller's foot point and height must leave room for the stride and the raised arm.
    const double u = height / 52.0;
    // One whole stride is a phase of 1. At 0 and 0.5 the legs stand straight, at 0.25 they are 5
    // units out in opposite directions, since one adds the offset and the other subtracts it.
    const int leg = int(std::lround(std::sin(stride * 6.283) * 5.0 * u));
    const int hip = int(foot_y - 18 * u);
    img.fill_rect({int(foot_x - 5 * u) + leg, hip, int(std::max(2.0, 4 * u)), int(18 * u)}, SHADE);
    img.fill_rect({int(foot_x + 1 * u) - leg, hip, int(std::max(2.0, 4 * u)), int(18 * u)}, SHADE);
    // The cloak comes after the legs because it overlaps their top two units and hides the joint
    // at the hip.
    img.fill_rect({int(foot_x - 8 * u), int(foot_y - 38 * u), int(16 * u), int(22 * u)}, cloak);
    ellipse(img, cell, foot_x, foot_y - 44 * u, 6 * u, 7 * u, SKIN);
    // Reach 0 holds the arm 34 units up and 6 long; reach 1 lifts it to 42 and stretches it to 16.
    const int arm_y = int(foot_y - (34 + 8 * reach) * u);
    img.fill_rect({int(foot_x + 6 * u), arm_y, int((6 + 10 * reach) * u), int(std::max(2.0, 3 * u))}, SHADE);
}

// Sizes scale with a cell 64 wide and the feet stand at 94 percent of its height. A lunge moves
// the whole beast 6 units forward and lifts the head another 4.
void beast(Image &img, Rect2i cell, double stride, double lunge) {
    const double u = cell.w / 64.0;
    const double foot = cell.y + cell.h * 0.94;
    const double cx = cell.x + cell.w * 0.45 + lunge * 6 * u;
    const int leg = int(std::lround(std::sin(stride * 6.283) * 5 * u));
    // Each pass draws one hind and one front leg with opposite offsets. With a stride of 0 both
    // passes land on the same pixels, so a standing beast shows two legs.
    for (int i : {-1, 1}) {
        img.fill_rect({int(cx - 14 * u) + i * leg, int(foot - 14 * u), int(4 * u), int(14 * u)}, SHADE);
        img.fill_rect({int(cx + 10 * u) - i * leg, int(foot - 14 * u), int(4 * u), int(14 * u)}, SHADE);
    }
    ellipse(img, cell, cx, foot - 20 * u, 20 * u, 10 * u, HIDE);
    ellipse(img, cell, cx + 22 * u, foot - 26 * u - lunge * 4 * u, 8 * u, 6 * u, HIDE);
}

// The result of making the folders isn't checked here, because a folder that couldn't be made
// shows up as a failed PNG write. `error` is set only when false is returned.
bool save(const Image &img, const std::string &root, const std::string &path, std::string &error) {
    const std::filesystem::path file = std::filesystem::path(root) / path;
    std::error_code ec;
    std::filesystem::create_directories(file.parent_path(), ec);
    if (!img.save_png(file.string())) {
        error = "cannot write " + file.string();
        return false;
    }
    return true;
}

std::string draw_follower(const Dict &doc, const std::string &root, bool tabs) {
    std::string error;
    const std::string run = json::text(doc, "run"), still = json::text(doc, "static_stop");
    // Both paths come from the document and are joined to the root, so they are checked before
    // anything is drawn or written.
    if (!path_ok(run) || !path_ok(still))
        return "the follower's pictures are no packaged paths";
    const int cell = CompanionFollowView::CELL;
    Image sheet(int(CompanionFollowView::RUN_SIZE.x), int(CompanionFollowView::RUN_SIZE.y));
    // Eight run frames lie four to a row, so frame 5 is the second cell of the second row. The
    // phase ends at 7/8, as a frame at 1 would repeat frame 0 when the run loops.
    for (int f = 0; f < 8; ++f) {
        const Rect2i r{cell * (f % 4), cell * (f / 4), cell, cell};
        person(sheet, r, r.x + 46, r.y + 88, 80, CLOAKS[0], f / 8.0, 0.0);
        tab(tabs, sheet, r, frame_tab(0, MOVE, f), 6);
    }
    Image stand(cell, cell);
    person(stand, {0, 0, cell, cell}, 46, 88, 80, CLOAKS[0], 0.0, 0.0);
    tab(tabs, stand, {0, 0, cell, cell}, frame_tab(0, IDLE, 0), 6);
    if (!save(sheet, root, run, error) || !save(stand, root, still, error))
        return error;
    return "";
}

struct ClipPlan {
    const char *name;
    int row;
    int count;
    double fps;
};
// `row` is both the clip's row on the sheet and the row its tabs encode. A count above 6 needs a
// wider sheet in `draw_actor`, which lays out six columns.
constexpr ClipPlan COMPANION_CLIPS[] = {
    {"idle", IDLE, 4, 6.0}, {"move", MOVE, 6, 10.0}, {"attack", ATTACK, 5, 10.0}, {"cast", CAST, 4, 8.0}};

// One companion actor's sheet and its manifest entry.
std::string draw_actor(const std::string &name, Color cloak, bool cast, const std::string &root, bool tabs,
                       Dict &entry) {
    // Without a cast clip the sheet loses its last row, and the loop skips any clip at or beyond
    // `rows`. That works only while CAST is the highest row number.
    const int rows = cast ? 4 : 3;
    Image sheet(CELL_W * 6, CELL_H * rows);
    Dict animations;
    for (const ClipPlan &c : COMPANION_CLIPS) {
        if (c.row >= rows)
            continue;
        for (int f = 0; f < c.count; ++f) {
            const Rect2i r{CELL_W * f, CELL_H * c.row, CELL_W, CELL_H};
            const double t = c.count > 1 ? double(f) / double(c.count) : 0.0;
            const double stride = c.row == MOVE ? t : 0.0;
            // The arm rises and falls as half a sine wave: the five attack frames reach about 0,
            // 0.59, 0.95, 0.95 and 0.59. The cast's glow grows from radius 3 to 5 on the same
            // curve.
            const double reach = c.row == ATTACK || c.row == CAST ? std::sin(t * 3.1416) : 0.0;
            person(sheet, r, r.x + PIVOT_X, r.y + PIVOT_Y, FIGURE_HEIGHT, cloak, stride, reach);
            if (c.row == CAST)
                ellipse(sheet, r, r.x + PIVOT_X + 14, r.y + 20, 3 + 2 * reach, 3 + 2 * reach, CLOAKS[2]);
            tab(tabs, sheet, r, frame_tab(1, c.row, f));
        }
        animations[c.name] = Dict{{"row", c.row}, {"count", c.count}, {"fps", c.fps}};
    }
    const std::string path = std::string(ACTOR_DIR) + "/" + name + ".png";
    std::string error;
    if (!save(sheet, root, path, error))
        return error;
    // Filled only after the sheet is saved, with the same cell, pivot and clip numbers the drawing
    // used, so the manifest matches the picture.
    entry = Dict{{"file", path},
                 {"cell", List{CELL_W, CELL_H}},
                 {"pivot", List{PIVOT_X, PIVOT_Y}},
                 {"animations", std::move(animations)}};
    return "";
}

// A name becomes both a file name and a manifest key, so dots, slashes, capitals and empty names
// are refused.
bool plain(const std::string &name) {
    return !name.empty() && name.size() <= 48 && std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
    });
}

// Entries are gathered first and the manifest is written once at the end. An error on the way
// returns before that, leaving the manifest as it was, though sheets already saved stay on disk.
std::string draw_party(const Dict &doc, const std::string &root, bool tabs, int &drawn) {
    std::vector<std::pair<std::string, Dict>> entries;
    std::set<std::string> named;
    size_t index = 0;
    for (const Value &v : json::list(doc, "members")) {
        const Dict *member = v.if_object();
        if (!member)
            continue;
        const std::string id = json::text(*member, "id");
        std::vector<std::string> names;
        for (const Value &a : json::list(*member, "actors"))
            if (a.is_string())
                names.emplace_back(a.get_string());
        for (const Value &c : json::list(*member, "costumes"))
            if (const Dict *row = c.if_object())
                names.push_back(json::text(*row, "actor"));
        // The index moves on for every member object, even one whose names are all skipped, so
        // colours follow the roster and start again after the fourth.
        const Color cloak = CLOAKS[index++ % std::size(CLOAKS)];
        for (size_t i = 0; i < names.size(); ++i) {
            // An actor named twice is drawn once, in the colours of the member that named it
            // first.
            if (!plain(names[i]) || !named.insert(names[i]).second)
                continue;
            Dict entry;
            // Each later name of a member is 15 percent darker than the first: the third, with i
            // at 2, has 0.7 of the cloak's brightness.
            const Color shade(cloak.r * float(1.0 - 0.15 * double(i)),
                              cloak.g * float(1.0 - 0.15 * double(i)),
                              cloak.b * float(1.0 - 0.15 * double(i)), 1.0f);
            if (std::string error = draw_actor(names[i], shade, id == "neral" && i == 0, root, tabs, entry);
                !error.empty())
                return error;
            entries.emplace_back(names[i], std::move(entry));
            ++drawn;
        }
        const std::string kind = json::text(*member, "projectile");
        const Dict &shots = json::rec(doc, "projectiles");
        const std::string path = CompanionPartyView::shot_path(json::text(shots, "path"), kind);
        if (!path.empty()) {
            Image sprite(16, 16);
            if (kind == "orb")
                ellipse(sprite, {0, 0, 16, 16}, 8, 8, 6, 6, CLOAKS[2]);
            else {
                // A bolt pointing along +x, as its sprite angle of 0 says.
                sprite.fill_rect({2, 7, 12, 2}, CLOAKS[1]);
                sprite.fill_rect({12, 5, 3, 6}, SKIN);
            }
            std::string error;
            if (!save(sprite, root, path, error))
                return error;
            ++drawn;
        }
    }
    // The actors join the manifest artgen's actor sheets wrote.
    RealFileSystem pack(root);
    std::optional<Dict> manifest = object_file(pack, std::string(actor_manifest::PATH));
    // Starting from the existing document keeps its other keys and actors; only entries with the
    // same name are replaced.
    Dict doc_out = manifest.value_or(Dict{});
    Dict &actors = json::rec_mut(doc_out, "actors");
    for (auto &[name, entry] : entries)
        actors[name] = std::move(entry);
    if (!write_document(pack, std::string(actor_manifest::PATH), doc_out))
        return std::string("cannot write ") + std::string(actor_manifest::PATH);
    return "";
}

std::string draw_beasts(const Dict &doc, const std::string &root, bool tabs, int &drawn) {
    // A row with a problem is left out here; the game's start-up reports it.
    std::vector<std::string> problems;
    const beasts::Rides rides = beasts::read_rides(doc, problems);
    for (const auto &[index, row] : rides.rows) {
        const int cell = int(row.cell);
        // The widest clip sets the sheet's width, and the 1 keeps it from being zero when no clip
        // has frames.
        const int columns = std::max({row.idle.frames, row.run.frames, row.attack.frames, 1});
        Image sheet(cell * columns, cell * 3);
        const beasts::RideClip *clips[] = {&row.idle, &row.run, &row.attack};
        for (int r = 0; r < 3; ++r)
            for (int f = 0; f < clips[r]->frames; ++f) {
                // The document's own row places the clip, and must be 0 to 2 to fall on this
                // three-row sheet. The tab and the pose use `r` instead, so 0, 1 and 2 mean idle,
                // run and attack wherever the clip lies.
                const Rect2i c{cell * f, cell * clips[r]->row, cell, cell};
                const double t = double(f) / double(std::max(1, clips[r]->frames));
                beast(sheet, c, r == 1 ? t : 0.0, r == 2 ? std::sin(t * 3.1416) : 0.0);
                tab(tabs, sheet, c, frame_tab(2, r, f));
            }
        std::string error;
        if (!save(sheet, root, row.sheet, error))
            return error;
        ++drawn;
    }
    return "";
}

} // namespace

// Red encodes the sheet kind, green the row and blue the frame: sheet 1, row 2, frame 3 gives 180,
// 96, 88. All companion actors share sheet 1, so a tab tells their frames apart but not the
// actors. Blue fits a byte up to frame 9; frame 10 makes 256, which wraps to 0.
Color frame_tab(int sheet, int row, int frame) {
    return Color::bytes(uint8_t(240 - 60 * sheet), uint8_t(16 + 40 * row), uint8_t(16 + 24 * frame));
}

int write(const std::string &source, const std::string &root, bool frame_tabs) {
    RealFileSystem data(source);
    int drawn = 0;
    std::string error;
    if (const std::optional<Dict> follow = object_file(data, "presentation/companion_follow_v01.json"))
        error = draw_follower(*follow, root, frame_tabs);
    if (error.empty())
        if (const std::optional<Dict> party = object_file(data, "presentation/companion_party_v1.json"))
            error = draw_party(*party, root, frame_tabs, drawn);
    if (error.empty())
        if (const std::optional<Dict> mounts = object_file(data, "presentation/beast_mounts_v1.json"))
            error = draw_beasts(*mounts, root, frame_tabs, drawn);
    if (!error.empty()) {
        std::fprintf(stderr, "artgen: %s\n", error.c_str());
        return 1;
    }
    RealFileSystem pack(root);
    // The number counts actor sheets, projectile sprites and beast sheets, not the follower's two
    // pictures. A run that failed earlier never gets here and writes no stamp.
    if (FileResult stamped = pack.write_text(std::string(DIR) + "/" + STAMP, std::to_string(drawn) + "\n");
        !stamped) {
        std::fprintf(stderr, "artgen: %s\n", stamped.error.c_str());
        return 1;
    }
    return 0;
}

} // namespace artgen_companions
