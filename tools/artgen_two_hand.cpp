/*
 * Turns the body manifests into pictures. For each frame a clip lists, the battle view's own hero
 * drawing is recorded as a draw list, its hand is checked against the manifest's grip, and the
 * list is replayed on a software renderer whose pixels are saved; the fist mask is then cut from
 * that same image. Effect atlases are stroked directly into images instead. One painter, one
 * renderer and one record of finished paths serve all the manifests, so a picture named twice is
 * made once. Functions that can fail return an empty string for success, and the first message
 * ends the run.
 */
#include "artgen_two_hand.h"

#include "artgen_combo.h"
#include "base/files.h"
#include "engine/canvas.h"
#include "engine/image.h"
#include "engine/render_backend.h"
#include "presentation/battle_view.h"
#include "presentation/paperdoll_discs.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <set>

namespace artgen_two_hand {

namespace {

// The side of the renderer's square surface; the manifests' foot and grip pixels are positions on
// it.
constexpr int BODY_SIDE = 256;
// The moments of a ten-frame attack, as shares of its duration. They are unevenly spaced, closest
// together early on.
constexpr std::array<double, 10> COMBO_PHASES = {0.05, 0.12, 0.18, 0.23, 0.3, 0.5, 0.65, 0.75, 0.85, 0.95};

// The procedural hero figure, one pose at a time at the foot (0, 0), without its blade, shadow and
// bar; it remembers where it would have put the weapon's grip.
class BodyPainter : public BattleView {
public:
    BodyPainter() { _snapshot.hide_player_resource_bars = true; }
    void _ground_shadow(Vec2, int, int) override {}
    // Draws nothing, but keeps the grip the figure asked for, which write_manifest compares with
    // the manifest.
    void _draw_weapon(Vec2 grip, const std::string &, bool) override { hand = grip; }

    // Set by the latest paint; empty when that pose asked for no weapon, and then the grip is not
    // checked.
    std::optional<Vec2> hand;

    DrawList paint(const std::string &gender, const std::string &armour, const std::string &clip, int frame,
                   int count) {
        DrawList list;
        // One painter draws every frame, so all the state a pose depends on is set again here;
        // otherwise an attack would carry over into the next clip.
        hand.reset();
        _time = 0.0;
        _action = "idle";
        _action_time = 0.0;
        _action_elapsed = 0.0;
        SnapshotHero hero;
        hero.gender = gender;
        hero.armor_type = armour;
        hero.weapon_type = "sword";
        hero.hp = 1.0;
        hero.max_hp = 1.0;
        hero.action = "idle";
        if (clip == "ready" || clip == "idle") {
            // Six frames to one unit of time, so frame 3 is drawn at 0.5; the run below uses
            // eight.
            _time = frame / 6.0;
        } else if (clip == "run") {
            hero.action = "move";
            _time = frame / 8.0;
        } else if (clip == "death") {
            // The hero still has health in frames 0 and 1 and none from frame 2 on. write_manifest
            // dims those first two.
            hero.hp = frame >= 2 ? 0.0 : 1.0;
        } else {
            // A clip of any other length takes the middle of equal slices: four frames give 0.125,
            // 0.375, 0.625 and 0.875.
            const double phase = count == int(COMBO_PHASES.size()) ? COMBO_PHASES[size_t(frame)]
                                                                   : (frame + 0.5) / std::max(1, count);
            hero.action = "attack";
            _action = "attack";
            _action_duration = 0.4;
            _action_elapsed = 0.4 * phase;
            // Elapsed and remaining time must add up to the duration: at phase 0.3 they are 0.12
            // and 0.28.
            _action_time = _action_duration - _action_elapsed;
        }
        Canvas canvas(list);
        _canvas = &canvas;
        _draw_hero(Vec2(), hero);
        // The canvas is a local, so the view must not keep its address after the return.
        _canvas = nullptr;
        return list;
    }
};

// The order counts: when clips share a body picture, the first one here to name it decides the
// pose, and later ones skip it.
constexpr std::array<const char *, 7> CLIP_ORDER = {"ready",  "idle",   "run",   "death",
                                                    "combo1", "combo2", "combo3"};

// A list that does not hold exactly two entries gives (0, 0), and an entry that is no number
// counts as 0.
Vec2 pair_of(const Dict &d, std::string_view key) {
    const List &l = json::list(d, key);
    if (l.size() != 2)
        return Vec2();
    return Vec2(float(json::number_of(l[0]).value_or(0.0)), float(json::number_of(l[1]).value_or(0.0)));
}

struct Writer {
    std::string root;
    std::set<std::string> done;
    int written = 0;

    // True the first time a path is seen. The path is marked at once, before anything is saved.
    bool fresh(const std::string &path) { return done.insert(path).second; }
    std::string save(const std::string &path, const Image &img) {
        // The paths come from the manifests, so they are held to pictures under assets/ before a
        // folder is made. An empty path fails the prefix test and is refused too.
        if (!path_ok(path) || !path.starts_with("assets/") || !path.ends_with(".png"))
            return "refused path " + path;
        namespace fs = std::filesystem;
        std::error_code ec;
        fs::create_directories((fs::path(root) / path).parent_path(), ec);
        ++written;
        return img.save_png((fs::path(root) / path).string()) ? "" : "cannot write " + path;
    }
    std::string save_text(const std::string &path, const std::string &text) {
        if (!path_ok(path) || !path.starts_with("assets/") || !path.ends_with(".json"))
            return "refused path " + path;
        RealFileSystem files(root);
        const FileResult r = files.write_text(path, text);
        return r ? "" : r.error;
    }
};

// A stroke of round dots from one point to another, `width` pixels across.
void stroke(Image &img, Vec2 a, Vec2 b, float width, Color c) {
    // At least 1, so two equal points give a single dot and no division by 0.
    const float len = std::max(1.0f, (b - a).length());
    // Half-pixel steps keep the dots overlapping, so the line has no gaps.
    for (float t = 0.0f; t <= len; t += 0.5f) {
        const Vec2 p = a + (b - a) * (t / len);
        const int r = int(std::ceil(width / 2.0f));
        for (int dy = -r; dy <= r; ++dy)
            for (int dx = -r; dx <= r; ++dx)
                if (float(dx * dx + dy * dy) <= width * width / 4.0f) {
                    const int x = int(p.x) + dx, y = int(p.y) + dy;
                    const Color old = img.get_pixel(x, y);
                    // A pixel changes only for a higher alpha. Overlapping dots of one stroke
                    // therefore do not build up, and the fade keeps its value.
                    if (old.a < c.a)
                        img.set_pixel(x, y, c);
                }
    }
}

// An effect atlas: one row of frames, a sweep of light for trails and a burst for the spark.
std::string write_effect(Writer &out, const std::string &name, const std::string &texture,
                         const std::string &metadata) {
    const bool spark = name == "contact-spark";
    const int cell = spark ? 32 : 64;
    const int frames = 6;
    Image img(cell * frames, cell);
    List records;
    const Color light = Color::bytes(0xf4, 0xee, 0xd8);
    for (int f = 0; f < frames; ++f) {
        const float fade = 1.0f - float(f) / float(frames);
        const Vec2 origin(float(f * cell), 0.0f);
        if (spark) {
            const Vec2 c = origin + Vec2(16.0f, 16.0f);
            // Grows from 4 to 14 pixels about the centre at 16, so the burst stays inside its
            // 32-pixel cell.
            const float reach = 4.0f + 2.0f * float(f);
            for (int k = 0; k < 8; ++k) {
                // Eight spokes an eighth of a turn apart.
                const float a = float(k) * 0.785398f + (name.size() % 2) * 0.3f;
                stroke(img, c + Vec2(std::cos(a), std::sin(a)) * (reach * 0.4f),
                       c + Vec2(std::cos(a), std::sin(a)) * reach, 2.0f, light.with_alpha(fade));
            }
        } else {
            // An arc about the frame's bottom middle, opening as the frames go on.
            const Vec2 c = origin + Vec2(32.0f, 58.0f);
            const float tilt = name == "02-rising" ? -0.4f : name == "03-overhead" ? 0.4f : 0.0f;
            // y points down, so the arc starts at the upper left and sweeps over the top. It spans
            // 0.6 radians in the first frame and 2.35 in the last; the tilt shifts both ends
            // alike.
            const float from = -2.6f + tilt, to = from + 0.6f + 0.35f * float(f);
            Vec2 last = c + Vec2(std::cos(from), std::sin(from)) * 26.0f;
            for (float a = from; a <= to; a += 0.05f) {
                const Vec2 p = c + Vec2(std::cos(a), std::sin(a)) * 26.0f;
                stroke(img, last, p, 4.0f * fade + 1.0f, light.with_alpha(0.9f * fade));
                last = p;
            }
        }
        // The pivot is a share of the cell: the spark's centre, or for a trail 0.9 * 64 = 57.6,
        // close to the arc's own centre at 58.
        records.push_back(Dict{{"frame", Dict{{"x", f * cell}, {"y", 0}, {"w", cell}, {"h", cell}}},
                               {"pivot", Dict{{"x", 0.5}, {"y", spark ? 0.5 : 0.9}}}});
    }
    if (std::string f = out.save(texture, img); !f.empty())
        return f;
    return out.save_text(metadata, json::print(Value(Dict{{"frames", std::move(records)}})).text + "\n");
}

// Draws all that one manifest names. The figure's armour follows from the file name: cloth if it
// contains "_base", plate if not. A bad frame stops the work, and pictures already saved stay on
// disk.
std::string write_manifest(Writer &out, const std::string &source, const std::string &file,
                           BodyPainter &painter, SdlRenderBackend &backend, const Options &options) {
    RealFileSystem files(source);
    const auto text = files.read_text(file);
    const json::Parsed parsed = text ? json::parse_object(*text) : json::Parsed{};
    if (!text || !parsed.ok())
        return "cannot read " + file;
    const Dict &doc = parsed.value.get_object();
    const std::string gender = json::text(doc, "gender", "male");
    // Garb manifests dress the figure in plate.
    const std::string armour = file.find("_base") == std::string::npos ? "plate" : "cloth";
    const Dict &clips = json::rec(doc, "clips");
    for (const char *name : CLIP_ORDER) {
        const List &frames = json::list(json::rec(clips, name), "frames");
        for (size_t i = 0; i < frames.size(); ++i) {
            const Dict *f = frames[i].if_object();
            if (!f)
                return file + ": a frame of " + name + " is no record";
            const std::string body = json::text(*f, "body_noblade_png");
            // A body that is already done skips the rest of this step as well: the grip check and
            // the mask.
            if (!out.fresh(body))
                continue;
            const Vec2 foot = pair_of(*f, "footPivotPx");
            const DrawList list = painter.paint(gender, armour, name, int(i), int(frames.size()));
            if (painter.hand) {
                // From figure units to frame pixels: with the foot at (128, 200), a hand at (10,
                // -30) lands on (148, 140). A grip at (149, 141) is 1.41 away and passes; one at
                // (150, 140) is 2 away and is refused.
                const Vec2 expected = foot + *painter.hand * FIGURE_SCALE;
                const Vec2 grip = pair_of(*f, "gripPx");
                if ((expected - grip).length() > GRIP_TOLERANCE) {
                    char line[200];
                    std::snprintf(line, sizeof line,
                                  "%s: %s frame %zu paints its hand at (%g, %g), not its grip", file.c_str(),
                                  name, i, double(expected.x), double(expected.y));
                    return line;
                }
            }
            // Cleared to full transparency, so the saved frame holds the figure alone.
            backend.begin_frame(Color(0, 0, 0, 0));
            ReplayState state;
            // Puts the figure's origin, its foot, on the frame's foot pixel, with the same scale
            // the grip check uses.
            state.transform = Transform2D::make(foot, 0.0f, Vec2(FIGURE_SCALE, FIGURE_SCALE));
            if (std::string_view(name) == "death" && i < 2)
                state.modulate = Color(0.85f, 0.85f, 0.85f, 1.0f);
            replay(list, state, backend);
            backend.end_frame();
            std::optional<Image> img = backend.read_pixels();
            if (!img)
                return "cannot read a body frame back";
            // The tab goes on after the read-back, so neither the figure nor the dimming can
            // change its colour.
            if (options.frame_tabs)
                img->fill_rect(Rect2i{int(foot.x) + TAB_AT.x, int(foot.y) + TAB_AT.y, TAB_SIDE, TAB_SIDE},
                               frame_tab(int(i)));
            if (std::string failed = out.save(body, *img); !failed.empty())
                return failed;
            const std::string mask = json::text(*f, "nearHandMaskPng");
            if (!mask.empty() && out.fresh(mask)) {
                // The fist is cut from the body image just saved, around the manifest's grip; this
                // is why the hand had to match the grip first.
                const Vec2 grip = pair_of(*f, "gripPx");
                if (std::string failed = out.save(mask, paperdoll_discs::fist_mask(*img, {grip.x, grip.y}));
                    !failed.empty())
                    return failed;
            }
        }
    }
    // Unlike a bad frame, an effect that is no record is passed over. The texture path alone
    // decides whether an effect is already done; its metadata is written along with it.
    for (const auto &kv : json::rec(doc, "effects")) {
        const Dict *e = kv.value().if_object();
        if (!e)
            continue;
        const std::string texture = json::text(*e, "texture");
        if (!out.fresh(texture))
            continue;
        if (std::string failed =
                write_effect(out, std::string(kv.key()), texture, json::text(*e, "metadata"));
            !failed.empty())
            return failed;
    }
    return "";
}

} // namespace

// This and tab_frame both forward to the combo art, so the colours written and the indices read
// back follow one scheme.
Color frame_tab(int frame) {
    return artgen_combo::tab_colour(frame);
}

int tab_frame(Color c) {
    return artgen_combo::tab_index(c);
}

std::string write(const std::string &source_data, const std::string &root, const Options &options) {
    auto backend = SdlRenderBackend::software(BODY_SIDE, BODY_SIDE);
    if (!backend)
        return "no software renderer for the body frames";
    BodyPainter painter;
    // Shared by all the manifests, so a path drawn for one is not drawn again for another.
    Writer out{root, {}};
    for (const char *file : MANIFESTS)
        if (std::string failed = write_manifest(out, source_data, file, painter, *backend, options);
            !failed.empty())
            return failed;
    return "";
}

int run(const std::string &source_data, const std::string &root) {
    // Runs with the default options, so these frames carry no tabs. The stamp is written only once
    // every picture is done.
    if (std::string failed = write(source_data, root); !failed.empty()) {
        std::fprintf(stderr, "artgen: %s\n", failed.c_str());
        return 1;
    }
    RealFileSystem files(root);
    if (FileResult stamped = files.write_text(STAMP, "two hand\n"); !stamped) {
        std::fprintf(stderr, "artgen: %s\n", stamped.error.c_str());
        return 1;
    }
    return 0;
}

} // namespace artgen_two_hand
