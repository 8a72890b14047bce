#pragma once
// The cinder moth's burn: when the cinder moth spirit's damage plan strikes an enemy, a short fire
// animation plays on the enemy's body, in an overlay over the battle view that is clipped to the
// arena, never drawn below the target's foot line and cut around the hero's body. Each plan plays
// once per attempt (game, stage, wave); a new attempt ends every running burn. It only shows.
//
// The atlas battle view owns one: `attach` at the start of its ready handler, `hit` at the end of
// its hit handling, `step` every frame, `clear_attempt` on its attempt resets and `clear_visuals`
// for an environment-only snapshot. The overlay's draw pass calls `draw_into`.

#include "base/json.h"
#include "combat/point.h"
#include "engine/geometry.h"
#include "engine/texture.h"

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

struct HitEvent;
class AtlasBattleView;
class Canvas;
class Control;
class Node;

class CindermothProcView {
public:
    static constexpr const char *PATH = "data/presentation/cindermoth_proc_v1.json";
    static constexpr const char *SPIRIT_ID = "lantern_cindermoth";
    static constexpr const char *OVERLAY_NAME = "CindermothPositiveHitOverlay";
    // The hero's body box: its width in world units before the arena scale, and its bottom edge's
    // lift above the drawn foot, in overlay pixels.
    static constexpr double HERO_BOX_WIDTH = 40.0;
    static constexpr double HERO_BOX_LIFT = 3.0;

    // The data file, read and checked.
    struct Config {
        std::string texture;
        Vec2 atlas_size;
        std::vector<Rect2> rects;
        Vec2 pivot;
        double duration = 0.0;
        double fps = 0.0;
        double uniform_world_scale = 1.0;
        double anchor_height_ratio = 0.5;
        double alpha_normal = 1.0;
        double alpha_lowfx = 1.0;
    };
    // One accepted hit's burn.
    struct Binding {
        std::string plan_uid;
        std::string target_uid;
        std::vector<int64_t> context;
        Vec2 target; // the target's foot when last seen, view world units
        double body_height = 0.0;
        Point hit_world_position;
        Vec2 camera;
        float lane_offset = 0.0f;
        double born = 0.0;
        double amount = 0.0;
    };
    // One drawn part of a frame: where it lands in overlay pixels and the atlas pixels it shows.
    struct Piece {
        Rect2 dest;
        Rect2 source;
    };

    // The document's faults as short texts; a config only when there are none. The texture's own
    // size is checked by `attach`.
    static std::optional<Config> read_config(const Dict &doc, std::vector<std::string> &faults);
    // Whether a combat event is a cinder moth fire hit on an enemy.
    static bool accepts(const HitEvent &hit);
    // The frame `dest` shows from `source`, cut to the overlay's width, to the band above
    // `foot_y`, and around `hero_box` (left empty when there is no hero box).
    static std::vector<Piece> cut(const Rect2 &dest, const Rect2 &source, Vec2 overlay_size, double foot_y,
                                  const Rect2 &hero_box);

    // Reads the data file and the atlas (deciding `ready`, once) and adds the overlay to the view.
    void attach(AtlasBattleView &view);
    bool hit(AtlasBattleView &view, const HitEvent &hit);
    void step(AtlasBattleView &view);
    void clear_attempt();
    void clear_visuals();
    void draw_into(AtlasBattleView &view, Canvas &canvas);

    // The frame shown at an age: the last one holds until the burn ends.
    int frame_at(double age) const;

    bool ready = false;

    // What tests read.
    const std::vector<Binding> &bindings() const { return bindings_; }
    const std::set<std::string, std::less<>> &seen() const { return seen_; }
    const std::vector<int64_t> &context() const { return context_; }
    int duplicates() const { return duplicates_; }
    Control *overlay() const;
    const std::optional<Config> &config() const { return config_; }
    const std::vector<std::string> &faults() const { return faults_; }

private:
    // Brings the attempt up to date: another game, stage or wave, or a clock gone back, clears it.
    void _update_context(AtlasBattleView &view);

    bool attached_ = false;
    std::optional<Config> config_;
    std::vector<std::string> faults_;
    TextureRef texture_;
    Node *overlay_ = nullptr;
    std::vector<Binding> bindings_;
    std::set<std::string, std::less<>> seen_;
    std::vector<int64_t> context_;
    double last_elapsed_ = -1e300;
    bool had_bindings_ = true;
    int duplicates_ = 0;
};
