#pragma once
// What the battle view's painter tests share: a view whose painters can be run one at a time onto
// the recording backend (the calls come back in world units), a view in a tree of its own (with
// the packaged files of a fixture root when a test needs art), and a few snapshot builders.

#include "presentation/battle_view.h"

#include "base/clock.h"
#include "base/files.h"
#include "engine/canvas_item.h"
#include "engine/render_backend.h"
#include "engine/resources.h"
#include "engine/tree.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace view_probe {

// The calls of one painter, rectangles and points in world units.
struct Painted {
    std::vector<RecordingBackend::Call> calls;

    static bool near(Color a, Color b) {
        auto d = [](float x, float y) {
            return std::abs(int(Color::to_byte(x)) - int(Color::to_byte(y))) <= 1;
        };
        return d(a.r, b.r) && d(a.g, b.g) && d(a.b, b.b) && d(a.a, b.a);
    }
    // A filled rectangle at exactly `r` in about that colour.
    bool has(const Rect2 &r, Color c) const {
        for (const auto &call : calls)
            if (call.kind == DrawKind::Rect && call.rect == r && near(call.color, c))
                return true;
        return false;
    }
    bool has_rect(const Rect2 &r) const {
        for (const auto &call : calls)
            if (call.kind == DrawKind::Rect && call.rect == r)
                return true;
        return false;
    }
    int count(DrawKind kind) const {
        int n = 0;
        for (const auto &call : calls)
            n += call.kind == kind;
        return n;
    }
    int count(Color c) const {
        int n = 0;
        for (const auto &call : calls)
            n += near(call.color, c);
        return n;
    }
    const RecordingBackend::Call *first(DrawKind kind) const {
        for (const auto &call : calls)
            if (call.kind == kind)
                return &call;
        return nullptr;
    }
    // One line per call, for comparing two pictures.
    std::string log() const {
        std::string out;
        for (const auto &call : calls)
            out += call.describe() + "\n";
        return out;
    }
};

template <class Base = BattleView> class ProbeOf : public Base {
public:
    using Base::_action;
    using Base::_action_duration;
    using Base::_action_elapsed;
    using Base::_action_time;
    using Base::_canvas;
    using Base::_snapshot;
    using Base::_time;
    using Base::_visual_positions;

    static constexpr float SHIFT = 2000.0f;

    // Runs `paint` on a fresh canvas and replays it onto the recording backend.
    Painted paint(const std::function<void()> &painter) {
        DrawList list;
        Canvas canvas(list);
        _canvas = &canvas;
        painter();
        _canvas = nullptr;
        RecordingBackend rec(Vec2i{4000, 4000});
        rec.begin_frame(BLACK);
        ReplayState state;
        state.transform = Transform2D::make(Vec2(SHIFT, SHIFT), 0.0f, Vec2(1, 1));
        replay(list, state, rec);
        Painted out{rec.calls()};
        for (auto &call : out.calls) {
            call.rect.position -= Vec2(SHIFT, SHIFT);
            for (Vec2 &p : call.points)
                p -= Vec2(SHIFT, SHIFT);
        }
        return out;
    }
    BattleSnapshot &snap() { return _snapshot; }
    void set_time(double t) { _time = t; }
    // A local pose as the cues start one.
    void pose(const std::string &action, double duration, double elapsed) {
        _action = action;
        _action_duration = duration;
        _action_elapsed = elapsed;
        _action_time = std::max(0.0, duration - elapsed);
    }
    void track(const std::string &key, Vec2 at) { _visual_positions[key] = at; }
};
using Probe = ProbeOf<>;

// The packaged files of a root under tests/fixtures, as the game reads its own.
struct Pack {
    PackFileSystem files;
    ManualClock clock;
    ResourceCache cache{files, clock};
    explicit Pack(const std::string &root) : files(std::string(DRAVIK_FIXTURES) + "/" + root) {}
};

// A view of a size in a tree of its own; with a pack, the tree serves its files from the start.
template <class View = BattleView> struct Stage {
    Tree tree;
    View *view = nullptr;
    explicit Stage(Vec2 size, BattleSnapshot first, ResourceCache *files = nullptr) {
        if (files)
            tree.set_service<ResourceCache>(files);
        view = tree.root().make_child<View>();
        view->set_size(size);
        view->set_snapshot(std::move(first));
    }
    ~Stage() { tree.set_service<ResourceCache>(nullptr); }
};

inline BattleSnapshot fill_layout() {
    BattleSnapshot s;
    s.fill_viewport = true;
    return s;
}

inline SnapshotEnemy foe(const std::string &uid, double x, double y = 160.0, double hp = 10.0) {
    SnapshotEnemy e;
    e.enemy.uid = uid;
    e.enemy.id = "enemy_01";
    e.enemy.hp = hp;
    e.enemy.max_hp = 10.0;
    e.enemy.position = {x, y};
    return e;
}

// The tree drawn on the software renderer with the triangles as they come (no quick fills), kept
// as a PNG under the temporary folder for looking at when named; empty when no software renderer
// opens.
inline Image shoot(Tree &tree, Vec2i size, const std::string &name = {}) {
    auto backend = SdlRenderBackend::software(size.x, size.y);
    if (!backend)
        return Image();
    backend->set_pictures(false);
    backend->begin_frame(BLACK);
    render_canvas(tree.root(), *backend);
    backend->end_frame();
    if (!name.empty()) {
        const std::filesystem::path dir = std::filesystem::temp_directory_path() / "dravik_battle_view";
        std::filesystem::create_directories(dir);
        backend->save_png((dir / (name + ".png")).string());
    }
    return backend->read_pixels().value_or(Image());
}

} // namespace view_probe
