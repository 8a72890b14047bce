/*
 * Draws the battle figures as sprite sheets by running the battle view's own painters one pose at
 * a time and recording their draw lists. Actors read from the data tables become plans of recorded
 * frames, whose digest goes into a stamp so that an unchanged set is not drawn again. Drawing
 * replays a plan in a software renderer, measures the pixels, cuts equal cells around a shared
 * foot point and writes the sheet. The manifest is written last, after the sheets and the separate
 * rime effect. Recording must come first, since both the digest and the cell sizes depend on it.
 */
#include "artgen_actors.h"

#include "combat/art_metrics.h"
#include "engine/canvas.h"
#include "engine/image.h"
#include "engine/render_backend.h"
#include "presentation/battle_view.h"
#include "write_document.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <set>

namespace artgen_actors {

namespace {

// Both the sheet folder and the rime folder get a stamp of this name, with the same text.
constexpr const char *STAMP = ".artgen";
// Goes into the stamp: raise it when the sheet layout or the rime drawing changes.
constexpr int DRAWING_VERSION = 1;
// Cell pixels kept clear around the union of an actor's frames (the frame tab sits in it).
constexpr int MARGIN = 3;
// Used as a multiplier on the figure's colours: red stays as it is while green and blue drop,
// which reddens the figure.
constexpr Color HURT_TINT{1.0f, 0.62f, 0.58f, 1.0f};

// How one cell moves the painted figure: a shift in figure units, a squash about the foot and a tint.
struct Pose {
    // Scaled together with the figure in frame_transform, so a shift keeps its proportion at any
    // cell size.
    Vec2 shift;
    Vec2 squash{1.0f, 1.0f};
    Color modulate = WHITE;
};

// The pose is kept beside the list and not baked into its vertices. It is applied when the sheet
// is measured and replayed.
struct Frame {
    DrawList list;
    Pose pose;
    Rect2 bounds; // of the vertices the frame keeps, in figure units about the foot
};

// Everything needed to draw one actor's sheet, with no renderer involved yet.
struct Plan {
    Actor actor;
    double scale = 1.0; // cell pixels per figure unit
    int texel = 1;
    int columns = 0; // frames per sheet row when wrapped, else 0
    // Indexed by clip and then frame in the order of CLIPS. draw_sheet relies on the same order
    // and counts when it lays out the cells.
    std::vector<std::vector<Frame>> clips;
};

// Goes through the commands and not the whole vertex array, because paint removes commands and
// leaves their vertices behind. A list without commands gives an empty rectangle at the origin.
Rect2 vertex_bounds(const DrawList &list) {
    // The first vertex seeds the box. Starting from the zeros instead would always pull the origin
    // into it.
    bool any = false;
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    for (const DrawCommand &c : list.commands)
        for (uint32_t i = c.first_vertex; i < c.first_vertex + c.vertex_count && i < list.vertices.size();
             ++i) {
            const Vec2 p = list.vertices[i].pos;
            if (!any) {
                x0 = x1 = p.x;
                y0 = y1 = p.y;
                any = true;
            }
            x0 = std::min(x0, p.x);
            y0 = std::min(y0, p.y);
            x1 = std::max(x1, p.x);
            y1 = std::max(y1, p.y);
        }
    return Rect2(x0, y0, x1 - x0, y1 - y0);
}

// The battle view's procedural painters, run one pose at a time at the foot (0, 0), without the
// ground shadow and bars the atlas view draws on its own.
class FigurePainter : public BattleView {
public:
    FigurePainter() { _snapshot.hide_player_resource_bars = true; }
    void _ground_shadow(Vec2, int, int) override {}

    // The result depends only on the actor, clip and frame, although one painter serves many
    // actors: the view's time and action are set anew before each painting. Pose changes are
    // recorded in the frame, while changes of shape come from the state handed to the painters.
    Frame paint(const Actor &a, int clip, int f) {
        Frame frame;
        const std::string_view name = CLIPS[clip].name;
        const int count = CLIPS[clip].count;
        // Heroes, minions and the dummy face right, the others left. The sign turns a lunge or a
        // recoil the right way for either side.
        const float facing =
            a.figure == Figure::Hero || a.figure == Figure::Minion || a.figure == Figure::Dummy ? 1.0f
                                                                                                : -1.0f;
        // Clears what the previous frame left behind. Without this an idle frame painted after an
        // attack would still carry the attack's action.
        _time = 0.0;
        _action = "idle";
        _action_time = 0.0;
        _action_elapsed = 0.0;
        Pose &pose = frame.pose;
        bool fallen = false;
        // These clips advance the view's clock by a sixth of a second per frame, so frame 3 is
        // painted at 0.5 seconds.
        if (name == "idle" || name == "cast") {
            _time = f / 6.0;
        } else if (name == "move") {
            _time = f / 8.0;
        } else if (name == "attack" && a.figure != Figure::Dummy) {
            // Draws back by 2 units, strikes 3 forward, then returns through 2 to 0. For a figure
            // facing left the same steps are 2, -3, -2 and 0.
            static constexpr float LUNGE[] = {-2.0f, 3.0f, 2.0f, 0.0f};
            pose.shift.x = facing * LUNGE[f % 4];
        } else if (name == "hurt") {
            // The recoil is strongest at once: 2 units backwards in frame 0, 1 in frame 1 and none
            // in frame 2.
            pose.shift.x = -facing * float(2 - f);
            pose.modulate = HURT_TINT;
        } else if (name == "death") {
            // Runs from 1/count to exactly 1, so the first frame already shows a change and the
            // last one the full effect. A clip of four frames would give 0.25, 0.5, 0.75 and 1.
            const float t = float(f + 1) / float(count);
            // The hero falls into its lying pose; the others sink and darken.
            fallen = a.figure == Figure::Hero && f >= 2;
            // At t = 1 the figure is 1.3 times as wide and 0.28 times as tall. A lying hero is
            // left out, since it would be flattened twice.
            if (!fallen)
                pose.squash = Vec2(1.0f + 0.3f * t, 1.0f - 0.72f * t);
            // The last frame has 0.65 of the brightness and 0.7 of the opacity, for the lying hero
            // too.
            const float dim = 1.0f - 0.35f * t;
            pose.modulate = Color(dim, dim, dim, 1.0f - 0.3f * t);
        }
        {
            // The canvas records into this frame's list and lives only in this block. The view's
            // pointer to it is cleared before the block ends, so it does not outlive the canvas.
            Canvas canvas(frame.list);
            _canvas = &canvas;
            switch (a.figure) {
            case Figure::Hero: {
                SnapshotHero hero;
                hero.gender = a.gender;
                // Zero hp goes with the lying pose. During the first two death frames the hero
                // still has full hp and is only squashed by the pose.
                hero.hp = fallen ? 0.0 : 1.0;
                hero.max_hp = 1.0;
                // The painter gets "idle" for the death clip, because the fall is expressed
                // through hp and the pose.
                hero.action = name == "death" ? "idle" : std::string(name);
                if (name == "attack") {
                    _action = "attack";
                    _action_duration = 0.4;
                    // Takes the middle of each frame's share of the 0.4 seconds. With four frames
                    // that is 0.05, 0.15, 0.25 and 0.35, and the remaining time is the rest of the
                    // 0.4.
                    _action_elapsed = 0.4 * (f + 0.5) / count;
                    _action_time = _action_duration - _action_elapsed;
                }
                _draw_hero(Vec2(), hero);
                break;
            }
            case Figure::Minion: {
                // The rune is painted before the figure so that the figure covers it, and it grows
                // by 2 with each frame.
                if (name == "cast")
                    _ground_rune(Vec2(), ICE, 12 + 2 * f);
                _draw_minion(Vec2(), Dict{{"hp", 1.0}, {"max_hp", 1.0}});
                // Its health bar is the last four rectangles the painter makes.
                auto &commands = frame.list.commands;
                // Removes at most four commands from the end and stops at one that is not a
                // rectangle. The count is tied to how the minion's painter draws its bar: if that
                // changes, the bar stays in the sheet or part of the figure goes missing.
                for (int bar = 0; bar < 4 && !commands.empty() && commands.back().kind == DrawKind::Rect;
                     ++bar)
                    commands.pop_back();
                break;
            }
            case Figure::Dummy:
                // Outside idle and move the dummy stands upright. Hurt and death still show on it
                // through the pose, and it has no lunge.
                paint_dummy(canvas, name == "idle" || name == "move" ? f : 0);
                break;
            case Figure::Enemy:
            case Figure::Guardian:
            case Figure::Boss: {
                SnapshotEnemy entry;
                Enemy &e = entry.enemy;
                e.uid = "e1";
                e.hp = e.max_hp = 1.0;
                e.type = a.kind;
                e.visual_id = a.emblem;
                entry.suppress_local_hp = true;
                // Guardians and bosses both go down the boss path and differ in the id set here,
                // and in the size of their cast rune.
                if (a.figure != Figure::Enemy) {
                    e.boss = true;
                    entry.has_region_boss = true;
                    e.id = a.figure == Figure::Boss ? "boss_01" : "boss_guardian";
                    // Indexed by the numeric value of the kind and capped at 4, so it depends on
                    // the order of EnemyKind. Values 0 and 1 share the first look.
                    static constexpr const char *FALLBACK[] = {"enemy_01", "enemy_01", "enemy_02", "enemy_03",
                                                               "enemy_04"};
                    e.fallback_enemy_id = FALLBACK[std::min<size_t>(size_t(a.kind), 4)];
                } else {
                    e.id = "enemy_01";
                }
                // The attack action covers the two frames where the lunge is forward. The
                // draw-back and the return keep the entry's default action.
                if (name == "attack" && (f == 1 || f == 2))
                    e.action = EnemyAction::Attack;
                if (name == "cast") {
                    e.action = EnemyAction::Cast;
                    // A boss starts with a rune of 26 against 14 for the others. As with the
                    // minion, it goes beneath the figure.
                    _ground_rune(Vec2(), FIRE.lightened(0.2f), (a.figure == Figure::Boss ? 26 : 14) + 2 * f);
                }
                _draw_enemy(Vec2(), entry);
                break;
            }
            }
            _canvas = nullptr;
        }
        // Must follow the removal of the minion's bar, otherwise the bar would count towards the
        // standing height and the cell size.
        frame.bounds = vertex_bounds(frame.list);
        return frame;
    }

private:
    // A post on a foot plank, a cross arm, a bound straw body with a red mark and a sack head; the
    // idle frames lean it a little to each side.
    static void paint_dummy(Canvas &canvas, int f) {
        // Four steps that sway right and left through the upright pose and join up when looped.
        static constexpr float LEAN[] = {0.0f, 0.6f, 0.0f, -0.6f};
        const float lean = LEAN[f % 4];
        const Color rope = DUMMY_WOOD.darkened(0.35f);
        canvas.draw_rect(Rect2(-14, -4, 28, 4), DUMMY_WOOD.darkened(0.2f));
        // The lean grows with height: none for the plank, 0.3 of it for the post, all of it for
        // the arm and body and 1.2 times for the head. That reads as a tilt without rotating
        // anything.
        canvas.draw_rect(Rect2(-2.5f + lean * 0.3f, -46, 5, 42), DUMMY_WOOD);
        canvas.draw_rect(Rect2(-16 + lean, -37, 32, 4), DUMMY_WOOD);
        canvas.draw_rect(Rect2(-9 + lean, -41, 18, 24), DUMMY_STRAW);
        canvas.draw_rect(Rect2(-9 + lean, -35, 18, 1.5f), rope);
        canvas.draw_rect(Rect2(-9 + lean, -22, 18, 1.5f), rope);
        // The smaller straw disc drawn over this one leaves a ring 2.5 units thick.
        canvas.draw_circle(Vec2(lean, -29), 4.5f, DUMMY_MARK);
        canvas.draw_circle(Vec2(lean, -29), 2.0f, DUMMY_STRAW);
        canvas.draw_circle(Vec2(lean * 1.2f, -49), 6.5f, DUMMY_STRAW.darkened(0.1f));
        canvas.draw_rect(Rect2(-4 + lean * 1.2f, -44, 8, 1.5f), rope);
    }
};

Plan plan(FigurePainter &painter, const Actor &a) {
    Plan p;
    p.actor = a;
    // The one actor with a finer sheet: each cell pixel becomes a block of TEXEL_SCALE sheet
    // pixels, and its clips wrap so that the sheet does not grow too wide.
    if (a.name == TEXEL_ACTOR) {
        p.texel = TEXEL_SCALE;
        p.columns = WRAP_COLUMNS;
    }
    for (int c = 0; c < int(std::size(CLIPS)); ++c) {
        std::vector<Frame> frames;
        for (int f = 0; f < CLIPS[c].count; ++f)
            frames.push_back(painter.paint(a, c, f));
        p.clips.push_back(std::move(frames));
    }
    // The standing figure is as tall as the actor tables say, in cell pixels.
    const double standing = std::max(1.0f, -p.clips[0][0].bounds.top());
    // The top of the first idle frame is negative, as y grows downwards, so its negation is the
    // height above the foot. The floor of 1 keeps an empty figure from dividing by zero. A figure
    // 46 units tall with a table height of 92 gets a scale of 2.
    p.scale = art_metrics::body_height(a.name) / standing;
    return p;
}

// The foot is the figure's origin, so the squash leaves it in place and only the shift moves it.
// With scale 2 and texel 1 a shift of 3 units is 6 pixels.
Transform2D frame_transform(const Plan &p, const Frame &f, Vec2 foot) {
    const float s = float(p.scale * p.texel);
    return Transform2D::make(foot + f.pose.shift * s, 0.0f, Vec2(s * f.pose.squash.x, s * f.pose.squash.y));
}

// The 64-bit FNV-1a hash, continued from h, so calls can be chained and their order matters. The
// multiplication is meant to wrap, which unsigned arithmetic defines.
uint64_t fnv(uint64_t h, const void *data, size_t size) {
    const auto *bytes = static_cast<const unsigned char *>(data);
    for (size_t i = 0; i < size; ++i) {
        h ^= bytes[i];
        h *= 1099511628211ull;
    }
    return h;
}

// Hashes the bytes in memory, so it suits plain numbers only: a type with padding or pointers
// would not give a repeatable result.
template <class T> uint64_t fnv_value(uint64_t h, T value) {
    return fnv(h, &value, sizeof value);
}

// What the sheets would show: every kept vertex and colour of every frame and its pose.
uint64_t digest(const std::vector<Plan> &plans) {
    // Starts from FNV's usual offset basis and takes in the drawing version, so raising that
    // version alone makes the stamps differ.
    uint64_t h = fnv_value(14695981039346656037ull, DRAWING_VERSION);
    for (const Plan &p : plans) {
        h = fnv(h, p.actor.name.data(), p.actor.name.size());
        // The scale comes from the actor tables' body heights, so changing a height there causes a
        // redraw even with the same vertices.
        h = fnv_value(h, p.scale);
        h = fnv_value(h, p.texel);
        for (const auto &clip : p.clips)
            for (const Frame &f : clip) {
                // Follows the remaining commands for the same reason as vertex_bounds: what was
                // dropped from a frame is not drawn and must not affect the digest.
                for (const DrawCommand &c : f.list.commands) {
                    for (uint32_t i = c.first_vertex; i < c.first_vertex + c.vertex_count; ++i) {
                        const Vertex &v = f.list.vertices[i];
                        for (float x : {v.pos.x, v.pos.y, v.color.r, v.color.g, v.color.b, v.color.a})
                            h = fnv_value(h, x);
                    }
                    for (uint32_t i = c.first_index; i < c.first_index + c.index_count; ++i)
                        h = fnv_value(h, f.list.indices[i]);
                }
                for (float x : {f.pose.shift.x, f.pose.shift.y, f.pose.squash.x, f.pose.squash.y,
                                f.pose.modulate.r, f.pose.modulate.a})
                    h = fnv_value(h, x);
            }
    }
    return h;
}

List numbers(std::initializer_list<double> values) {
    List out;
    for (double v : values)
        out.emplace_back(v);
    return out;
}

// Draws one actor's sheet; its manifest entry, or an error.
std::string draw_sheet(const Plan &p, const std::string &root, const Options &options, Dict &entry) {
    // Works in two passes. Vertex bounds give a scratch image large enough for every pose, and the
    // pixels then drawn give the tight cell that all frames share.
    const int ts = p.texel;
    // The scratch frame holds every pose with the foot at one point.
    float left = 0, right = 0, up = 0, down = 0;
    for (const auto &clip : p.clips)
        for (const Frame &f : clip) {
            // With the foot at the origin, the transformed corners directly give the reach to each
            // side. Shift and squash are included, so a lunge widens the scratch image.
            const Transform2D t = frame_transform(p, f, Vec2());
            const Vec2 a = t.apply(f.bounds.position), b = t.apply(f.bounds.position + f.bounds.size);
            left = std::max(left, -std::min(a.x, b.x));
            right = std::max(right, std::max(a.x, b.x));
            up = std::max(up, -std::min(a.y, b.y));
            down = std::max(down, std::max(a.y, b.y));
        }
    // The cut-out cell includes its margin and is rounded up to whole blocks, and both must still
    // lie inside the scratch image. With a texel of 2 the pad is 10: 6 for the margin and 4 to
    // cover the rounding.
    const int pad = 4 + MARGIN * ts;
    const Vec2i foot{int(std::ceil(left)) + pad, int(std::ceil(up)) + pad};
    const Vec2i scratch_size{foot.x + int(std::ceil(right)) + pad, foot.y + int(std::ceil(down)) + pad};
    auto backend = SdlRenderBackend::software(scratch_size.x, scratch_size.y);
    if (!backend)
        return "no software renderer for " + p.actor.name;

    std::vector<std::vector<Image>> shots;
    std::vector<std::vector<Rect2i>> seen;
    // Starts at the foot, so the pivot lies within the measured box even when no frame shows a
    // pixel.
    int x0 = foot.x, y0 = foot.y, x1 = foot.x, y1 = foot.y;
    for (const auto &clip : p.clips) {
        shots.emplace_back();
        seen.emplace_back();
        for (const Frame &f : clip) {
            backend->begin_frame(Color(0, 0, 0, 0));
            ReplayState state;
            // The same foot pixel is used for each frame, which keeps the figure from jumping
            // between cells cut at one common offset.
            state.transform = frame_transform(p, f, Vec2(float(foot.x), float(foot.y)));
            state.modulate = f.pose.modulate;
            replay(f.list, state, *backend);
            backend->end_frame();
            std::optional<Image> shot = backend->read_pixels();
            if (!shot)
                return "cannot read the frame of " + p.actor.name;
            // An empty frame does not widen the box but is still stored, so that shots and seen
            // keep the same clip and frame indices.
            const Rect2i b = shot->opaque_bounds();
            if (!b.empty()) {
                x0 = std::min(x0, b.x);
                y0 = std::min(y0, b.y);
                x1 = std::max(x1, b.x + b.w);
                y1 = std::max(y1, b.y + b.h);
            }
            seen.back().push_back(b);
            shots.back().push_back(std::move(*shot));
        }
    }
    // Cell pixels on each side of the foot.
    auto cells = [&](int pixels) { return (pixels + ts - 1) / ts + MARGIN; };
    // Pixels are rounded up to whole cell pixels before the margin is added. With a texel of 4, a
    // reach of 9 pixels gives 3 cell pixels plus the margin of 3, so 6.
    const int pivot_x = cells(foot.x - x0), pivot_y = cells(foot.y - y0);
    const int cell_w = pivot_x + cells(x1 - foot.x), cell_h = pivot_y + cells(y1 - foot.y);
    // The cell's top left corner in the scratch image, a whole number of blocks from the foot.
    // This puts the foot on a block boundary and makes the pivot exact.
    const Vec2i origin{foot.x - pivot_x * ts, foot.y - pivot_y * ts};

    int columns = 0, rows = 0;
    std::vector<int> first_rows;
    for (const Clip &c : CLIPS) {
        first_rows.push_back(rows);
        // The widest row of any clip sets the sheet's width, and shorter rows leave their
        // remaining cells blank. A wrapped clip takes as many rows as it needs: 7 frames in 4
        // columns would take 2.
        const int wide = p.columns > 0 ? std::min(c.count, p.columns) : c.count;
        columns = std::max(columns, wide);
        rows += p.columns > 0 ? (c.count + p.columns - 1) / p.columns : 1;
    }
    Image sheet(columns * cell_w * ts, rows * cell_h * ts);
    Dict animations;
    for (size_t c = 0; c < std::size(CLIPS); ++c) {
        List frames;
        for (int f = 0; f < CLIPS[c].count; ++f) {
            int col = f, row = first_rows[c];
            if (p.columns > 0) {
                // A wrapped clip continues from its own first row, so frame 5 in 4 columns would
                // be one row down in column 1.
                row += f / p.columns;
                col = f % p.columns;
            }
            const Vec2i at{col * cell_w * ts, row * cell_h * ts};
            sheet.blit(shots[c][size_t(f)], Rect2i{origin.x, origin.y, cell_w * ts, cell_h * ts}, at);
            const Rect2i b = seen[c][size_t(f)];
            List bounds;
            if (b.empty()) {
                bounds = numbers({0, 0, 0, 0});
            } else {
                // Stored as left, top, right and bottom in cell pixels, with starts rounded down
                // and ends rounded up so that partly filled blocks count. With a texel of 4, a bx
                // of 13 and a width of 10 give 3 and 6.
                const int bx = b.x - origin.x, by = b.y - origin.y;
                bounds = numbers({double(bx / ts), double(by / ts), double((bx + b.w + ts - 1) / ts),
                                  double((by + b.h + ts - 1) / ts)});
            }
            frames.push_back(Dict{{"alpha_bounds", bounds}});
            // Painted onto the sheet after the copy, while the bounds come from the untouched
            // shot, so the tab never counts as part of the figure.
            if (options.frame_tabs)
                sheet.fill_rect(Rect2i{at.x, at.y, TAB * ts, TAB * ts}, frame_tab(int(c), f));
        }
        animations[CLIPS[c].name] = Dict{{"row", first_rows[c]},
                                         {"count", CLIPS[c].count},
                                         {"fps", CLIPS[c].fps},
                                         {"loop", CLIPS[c].loop},
                                         {"frames", std::move(frames)}};
    }
    // Relative to the packaged root, since the same string goes into the manifest.
    const std::string file = std::string(SHEET_DIR) + "/" + p.actor.name + ".png";
    if (!sheet.save_png((std::filesystem::path(root) / file).string()))
        return "cannot write " + file;
    entry = Dict{{"file", file},
                 {"cell", numbers({double(cell_w), double(cell_h)})},
                 {"pivot", numbers({double(pivot_x), double(pivot_y)})}};
    // Left out for ordinary sheets, where each clip is a single row with one sheet pixel per cell
    // pixel.
    if (p.columns > 0) {
        entry["texel_scale"] = double(ts);
        entry["columns"] = p.columns;
    }
    entry["animations"] = std::move(animations);
    return "";
}

// Frost shards rising from the foot point (32, 48) of each 64-pixel cell: two frames of forming,
// the bloom at contact, then five of shattering.
Image rime_sheet() {
    Image sheet(RIME_CELL * RIME_FRAMES, RIME_CELL);
    static constexpr float SHARD_X[] = {-14.0f, -7.0f, 0.0f, 8.0f, 15.0f};
    static constexpr float SHARD_H[] = {0.55f, 0.8f, 1.0f, 0.75f, 0.5f};
    for (int f = 0; f < RIME_FRAMES; ++f) {
        // Size goes 0.35, 0.65, 1 and then shrinks by 0.1 per frame, to 0.5 in frame 7. From frame
        // 3 on the shards also drift apart and fade, with alpha down to 0.15 in frame 7.
        const float grow = f == 0 ? 0.35f : f == 1 ? 0.65f : f == 2 ? 1.0f : 1.0f - 0.1f * float(f - 2);
        const float spread = f <= 2 ? 0.0f : 2.5f * float(f - 2);
        const float alpha = f <= 2 ? 0.75f + 0.125f * float(f) : 1.0f - 0.17f * float(f - 2);
        for (int y = 0; y < RIME_CELL; ++y)
            for (int x = 0; x < RIME_CELL; ++x) {
                // Pixel centres measured from the foot point, so shards rising from the ground
                // have negative y.
                const float px = float(x) + 0.5f - 32.0f, py = float(y) + 0.5f - 48.0f;
                float cover = 0.0f, light = 0.0f;
                for (size_t s = 0; s < std::size(SHARD_X); ++s) {
                    // h is the full height and w half the width. In the bloom frame the middle
                    // shard is 34 tall and reaches 5.5 to either side.
                    const float h = 34.0f * SHARD_H[s] * grow, w = 4.5f * grow + 1.0f;
                    // The centre sits half a height above the ground, so an unspread shard stands
                    // on the foot line. Spreading moves outer shards furthest: at frame 7 the
                    // spread is 12.5, which takes the shard at -14 to -31.5 and lifts it by 7.5.
                    const float cx = SHARD_X[s] * (1.0f + spread / 10.0f), cy = -h / 2.0f - spread * 0.6f;
                    // At most 1 inside a diamond of that width and height, and 0 at its centre.
                    const float d = std::abs(px - cx) / w + std::abs(py - cy) / std::max(1.0f, h / 2.0f);
                    if (d <= 1.0f) {
                        cover = 1.0f;
                        // Brightest in the middle, with the left half raised by 0.25 like a lit
                        // facet. Where shards overlap, the brighter one wins.
                        light = std::max(light, 1.0f - d + (px < cx ? 0.25f : 0.0f));
                    }
                }
                // A frosted ring on the ground.
                const float ring = std::hypot(px / (20.0f * grow + 4.0f), py / (5.0f * grow + 1.5f));
                // A flat ellipse filled in only where no shard covers the pixel, so it appears to
                // lie behind them. It is gone from frame 6 on.
                if (cover == 0.0f && ring <= 1.0f && f < 6) {
                    cover = 0.55f;
                    light = 0.3f;
                }
                if (cover > 0.0f) {
                    const float l = std::clamp(light, 0.0f, 1.0f);
                    sheet.set_pixel(f * RIME_CELL + x, y,
                                    Color(0.55f + 0.45f * l, 0.78f + 0.22f * l, 1.0f, alpha * cover));
                }
            }
    }
    return sheet;
}

// Frame rectangles for the one-row strip that rime_sheet paints. Both use the same cell constants,
// so they stay in step.
Dict rime_map() {
    List frames;
    for (int f = 0; f < RIME_FRAMES; ++f)
        frames.push_back(
            Dict{{"frame", Dict{{"x", f * RIME_CELL}, {"y", 0}, {"w", RIME_CELL}, {"h", RIME_CELL}}}});
    return Dict{{"frames", std::move(frames)}};
}

std::string write_rime(const std::string &root) {
    RealFileSystem pack(root);
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(root) / RIME_DIR, ec);
    if (!rime_sheet().save_png((std::filesystem::path(root) / RIME_SHEET).string()))
        return std::string("cannot write ") + RIME_SHEET;
    if (!write_document(pack, RIME_MAP, rime_map()))
        return std::string("cannot write ") + RIME_MAP;
    return "";
}

// Leaves an already running video system alone. Otherwise the dummy driver has to be chosen before
// the subsystem starts, so that drawing works without a display.
void start_video() {
    if (SDL_WasInit(SDL_INIT_VIDEO))
        return;
    SDL_setenv("SDL_VIDEODRIVER", "dummy", 1);
    SDL_InitSubSystem(SDL_INIT_VIDEO);
}

// A missing file and one that does not parse both give nothing, and shipped_actors then treats the
// table as empty.
std::optional<Dict> object_file(FileSystem &files, const std::string &path) {
    const auto text = files.read_text(path);
    if (!text)
        return std::nullopt;
    json::Parsed doc = json::parse_object(*text);
    if (!doc.ok())
        return std::nullopt;
    return std::move(doc.value.get_object());
}

// Actor names become file names, so anything beyond lower-case letters, digits and underscores is
// refused, and so is an empty name.
bool plain_name(const std::string &name) {
    return !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
    });
}

std::vector<Plan> plans_of(const std::vector<Actor> &actors) {
    FigurePainter painter;
    std::vector<Plan> plans;
    for (const Actor &a : actors)
        plans.push_back(plan(painter, a));
    return plans;
}

// Video has to be started before draw_sheet asks for its renderer. The first error ends the work
// before the manifest is written, so a new manifest never lists a sheet that failed.
std::string write_plans(const std::vector<Plan> &plans, const std::string &root, const Options &options) {
    start_video();
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(root) / SHEET_DIR, ec);
    Dict actors;
    for (const Plan &p : plans) {
        Dict entry;
        if (std::string error = draw_sheet(p, root, options, entry); !error.empty())
            return error;
        actors[p.actor.name] = std::move(entry);
    }
    if (std::string error = write_rime(root); !error.empty())
        return error;
    RealFileSystem pack(root);
    if (!write_document(pack, MANIFEST, Dict{{"actors", std::move(actors)}}))
        return std::string("cannot write ") + MANIFEST;
    return "";
}

} // namespace

// Red carries the clip and green the frame: clip 2, frame 3 gives 80, 112, 250. The byte wraps at
// index 8, so the colours are distinct for indices 0 to 7.
Color frame_tab(int clip, int frame) {
    return Color::bytes(uint8_t(16 + 32 * clip), uint8_t(16 + 32 * frame), 250);
}

// The first actor to claim a name keeps it, so the order of the blocks is a priority: fixed
// figures, then enemies, bosses and leaders.
std::vector<Actor> shipped_actors(FileSystem &data) {
    std::vector<Actor> out;
    std::set<std::string> named;
    // Drops unusable and repeated names silently. The loops below depend on that and pass on names
    // without checking them.
    auto add = [&](Actor a) {
        if (plain_name(a.name) && named.insert(a.name).second)
            out.push_back(std::move(a));
    };
    add({"arel", Figure::Hero, "male"});
    add({"ira", Figure::Hero, "female"});
    add({"wraith", Figure::Minion});
    add({"bell_devourer", Figure::Boss});
    add({DRILL_DUMMY, Figure::Dummy});

    // Enemy looks by the enemy id, for guardians that fall back to an enemy's figure.
    std::map<std::string, EnemyKind, std::less<>> kinds;
    std::map<std::string, EnemyKind, std::less<>> looks;
    const std::optional<Dict> enemies = object_file(data, "enemies.json");
    for (const Value &v : enemies ? json::list(*enemies, "enemies") : List{})
        if (const Dict *row = v.if_object()) {
            // Roles outside the three special ones are drawn as the normal kind.
            EnemyKind kind = enemy_kind_from(json::text(*row, "role"));
            if (kind != EnemyKind::Fast && kind != EnemyKind::Tank && kind != EnemyKind::Ranged)
                kind = EnemyKind::Normal;
            const std::string id = json::text(*row, "id");
            const std::string look = json::text(*row, "visual_id", id);
            kinds[id] = kind;
            // emplace keeps the first kind for a look shared by several enemies, which matches add
            // keeping the first actor of that name.
            looks.emplace(look, kind);
            add({look, Figure::Enemy, "", kind});
        }
    // Region bosses (the stage terminals of that kind, and the numbered bosses) stand as the great
    // boss figure; other bosses as a guardian under their emblem.
    std::set<std::string, std::less<>> region_bosses;
    // Read before the bosses, because the boss loop needs the complete set of region boss ids to
    // choose a figure.
    const std::optional<Dict> stages = object_file(data, "stages.json");
    for (const Value &v : stages ? json::list(*stages, "stages") : List{})
        if (const Dict *row = v.if_object()) {
            const Dict &terminal = json::rec(*row, "terminal");
            if (json::text(terminal, "kind") == "region_boss")
                region_bosses.insert(json::text(terminal, "id"));
        }
    const std::optional<Dict> bosses = object_file(data, "bosses.json");
    for (const Value &v : bosses ? json::list(*bosses, "bosses") : List{})
        if (const Dict *row = v.if_object()) {
            const std::string id = json::text(*row, "id");
            auto digit = [](char c) { return c >= '0' && c <= '9'; };
            // Exactly "boss_" and two digits: "boss_07" matches, while "boss_7" and
            // "boss_guardian" do not.
            const bool numbered = id.size() == 7 && id.starts_with("boss_") && digit(id[5]) && digit(id[6]);
            const std::string look = json::text(*row, "visual_id", id);
            if (numbered || region_bosses.contains(id)) {
                add({look, Figure::Boss});
            } else {
                // Looked up by enemy id, not by look. An unknown id falls back to the normal kind,
                // and the guardian carries its own look as the emblem.
                auto kind = kinds.find(json::text(*row, "fallback_enemy_id", "enemy_01"));
                add({look, Figure::Guardian, "", kind == kinds.end() ? EnemyKind::Normal : kind->second,
                     look});
            }
        }
    // Leader terminals wear the look of an enemy kind: the actor the table names, drawn as that kind.
    const std::optional<Dict> leaders = object_file(data, "presentation/leader_actors_v1.json");
    for (const char *group : {"terminals", "overseers"})
        for (const auto &[key, v] : leaders ? json::rec(*leaders, group) : Dict{}) {
            // A value that is not a string becomes an empty name, which add refuses.
            const std::string name = v.is_string() ? std::string(v.get_string()) : "";
            auto look = looks.find(name);
            add({name, Figure::Enemy, "", look == looks.end() ? EnemyKind::Normal : look->second});
        }
    return out;
}

// Draws unconditionally and neither reads nor writes stamps, unlike run.
std::string write(const std::vector<Actor> &actors, const std::string &root, const Options &options) {
    return write_plans(plans_of(actors), root, options);
}

int run(const std::string &data_dir, const std::string &root) {
    RealFileSystem data(data_dir);
    const std::vector<Actor> actors = shipped_actors(data);
    if (actors.size() <= 4) {
        std::fprintf(stderr, "artgen: no enemies in %s/enemies.json\n", data_dir.c_str());
        return 1;
    }
    // The figures are recorded even when nothing needs drawing, because the digest is taken from
    // them. The costly part that can be skipped is the rendering.
    const std::vector<Plan> plans = plans_of(actors);
    char stamp[40];
    // Up to 20 digits, a space, 16 hex digits, a newline and the terminator make 39 characters,
    // which fits the buffer of 40.
    std::snprintf(stamp, sizeof stamp, "%zu %016llx\n", plans.size(), (unsigned long long)digest(plans));
    RealFileSystem pack(root);
    const std::string sheets_stamp = std::string(SHEET_DIR) + "/" + STAMP;
    const std::string rime_stamp = std::string(RIME_DIR) + "/" + STAMP;
    // The same figures drawn before, and nothing removed since: nothing to draw. The stamps are
    // written again either way, so the build sees them newer than what it ran for.
    const bool current = pack.read_text(sheets_stamp) == std::optional<std::string>(stamp) &&
                         pack.read_text(rime_stamp) == std::optional<std::string>(stamp) &&
                         pack.exists(MANIFEST) && pack.exists(RIME_SHEET) && pack.exists(RIME_MAP) &&
                         std::all_of(actors.begin(), actors.end(), [&](const Actor &a) {
                             return pack.exists(std::string(SHEET_DIR) + "/" + a.name + ".png");
                         });
    // An up-to-date set counts as a success with an empty error. The empty options mean sheets
    // without frame tabs.
    if (std::string error = current ? "" : write_plans(plans, root, {}); !error.empty()) {
        std::fprintf(stderr, "artgen: %s\n", error.c_str());
        return 1;
    }
    // Reached only after the drawing succeeded or was not needed, so a failed run does not record
    // the new digest.
    for (const std::string &path : {sheets_stamp, rime_stamp})
        if (FileResult stamped = pack.write_text(path, stamp); !stamped) {
            std::fprintf(stderr, "artgen: %s\n", stamped.error.c_str());
            return 1;
        }
    return 0;
}

} // namespace artgen_actors
