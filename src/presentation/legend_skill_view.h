#pragma once
// The legendary skills' visuals: sheet bursts on the hero and on struck enemies, projectiles, the
// stormfall aim and strikes, the pale beam and the blizzard. Its content file decides, all or
// nothing, whether it is ready; while it is not, the view routes those skills elsewhere.
//
// The atlas battle view owns one: `attach` when it enters the screen (which adds the arena
// overlay), `want` on every snapshot with the equipped skills, `cast`, `hit` and `proc` for the
// combat events, `clear` on a new attempt, `prune` every frame and `draw` in its draw pass. The
// overlay's own draw pass calls `draw_into`. Bindings, art and records are typed; the content file
// is read once with the screens' content set and handed over through `adopt`.
//
// legend_skill_view.cpp: content, art and bindings. legend_skill_view_draw.cpp: the overlay, the
// anchors, the wash, the clip painters and both renderers. legend_skill_view_storm.cpp: the
// stormfall aim and strikes and the pale beam. legend_skill_view_blizzard.cpp: the blizzard.

#include "base/files.h"
#include "base/json.h"
#include "base/recent_keys.h"
#include "combat/point.h"
#include "engine/geometry.h"
#include "engine/texture.h"

#include <algorithm>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

// Shapes the legend painters share.
namespace legend_fx {

// 0 below `a`, 1 above `b`, the smooth step between; a step at `a` when the edges meet or cross.
inline double smoothstep(double a, double b, double x) {
    if (b <= a)
        return x < a ? 0.0 : 1.0;
    const double t = std::clamp((x - a) / (b - a), 0.0, 1.0);
    return t * t * (3.0 - 2.0 * t);
}

// The scale that makes the longer side of `source` measure `side`.
inline double fit_scale(const Rect2 &source, double side) {
    const double longer = std::max(source.size.x, source.size.y);
    return longer > 0.0 ? side / longer : 0.0;
}

} // namespace legend_fx

struct HitEvent;
struct SkillEvent;
struct SkillProcEvent;
namespace thread_load {
class Table;
}
class AtlasBattleView;
class Canvas;
class CombatState;
class Control;
class GameState;
class Node;
class ResourceCache;
struct ClassicEffect;
struct Enemy;
struct SnapshotEnemy;

class LegendSkillView {
public:
    static constexpr const char *PATH = "data/presentation/skills_legendary_v1.json";
    static constexpr const char *OVERLAY_NAME = "LegendSkillArenaOverlay";
    static constexpr const char *ICE_VARIANT = "skill_01_ice";
    static constexpr size_t BINDINGS_MAX = 24;
    static constexpr size_t KEYS_KEPT = 256;
    static constexpr double BURST_SECONDS = 0.416667;
    static constexpr double WASH_SECONDS = 1.5;
    static constexpr double ICE_TINT_SECONDS = 0.55;
    static constexpr double IMPACT_SECONDS = 0.32;
    static constexpr double PULSE_WINDOW = 0.1;
    // A rectangle cut yields at most four pieces; a fragment whose pieces would pass this is not
    // drawn rather than growing its list without bound.
    static constexpr size_t PIECES_MAX = 64;
    // The cold glint's cell of the skill_02 main sheet.
    static constexpr Rect2 GLINT_CELL{140.0f, 44.0f, 8.0f, 8.0f};
    // The battle page widgets the blizzard keeps clear of.
    static constexpr const char *HUD_PARTS[] = {
        "BattleStageOverlay", "FieldProgress",       "BattleGoldReadout",
        "EncounterGauges",    "EncounterTimeSymbol", "EncounterHealthSymbol",
        "QuitEncounter",      "PanelQuitEncounter",  "AutoSkills"};

    // One art set's files, by kind; `main` is always set.
    struct ArtFiles {
        std::string main, giant, curtain, strike, prepare;
        std::vector<std::string> all() const;
    };
    // The keys the renderers read of one row, with their defaults.
    struct Row {
        Color color = WHITE;
        double duration = BURST_SECONDS;
        bool morvane_v3 = false;
        bool beam_corridor_v4 = false;
        double world_size = 92.0;
        double giant_world_size = 0.0;
        std::vector<Rect2> giant_rects;
        double giant_fps = 0.0;
        std::optional<double> giant_ground_y;
        std::optional<double> giant_front_x;
        int effective_frames = 0;
        double contact_world_size = 90.0;
        // Stormfall.
        std::vector<Rect2> prepare_rects;
        double prepare_source_span_x = 1.0;
        double prepare_origin_x = 0.0;
        double prepare_ground_y = 0.0;
        std::vector<Rect2> strike_rects;
        double strike_fps = 0.0;
        double strike_world_size = 0.0;
        double strike_origin_x = 0.0;
        std::vector<double> strike_ground_y_by_frame;
        double strike_duration = BURST_SECONDS;
        // Pale beam.
        Vec2 beam_source_start;
        Vec2 beam_source_end;
        std::vector<Rect2> contact_rects;
        double contact_fps = 0.0;
        double contact_ground_y = 0.0;
        // Blizzard.
        bool natural_fragment_v1 = false;
        std::vector<Rect2> natural_fragment_rects;
        std::vector<Rect2> curtain_rects;
        double curtain_visible_span = 1.0;
    };
    // The content file as accepted: what `attach` keeps, or the first fault that kept it off.
    struct Content {
        bool ready = false;
        std::string fault;
        Dict manifest;
        std::map<std::string, Row, std::less<>> rows;
        std::map<std::string, Row, std::less<>> variants;
        std::map<std::string, ArtFiles, std::less<>> paths;
    };
    // The art files the start-up prefetch asks for: every packaged sheet of every accepted skill and
    // variant row, without repeats; none when the content is off.
    static std::vector<std::string> prefetch_paths(const Content &content, ResourceCache &files);
    // Reads a parsed content file; `exists` answers for packaged paths (and refuses unsafe ones).
    // A fault reads "table[row].field: what".
    static Content read_content(const Dict &doc, const std::function<bool(const std::string &)> &exists);
    // Reads the packaged content file, for the screens' content set: a missing file reads as off with
    // nothing said, a broken one as off with one "file: table[row].field: what" line in `errors`.
    static Content load_content(FileSystem &pack, std::vector<std::string> &errors);

    // An enemy a blizzard pulse struck, as the pulse carried it.
    struct PulseTarget {
        std::string uid;
        Point position;
    };
    // One live visual.
    struct Binding {
        std::string id;
        std::string art_id;
        std::string target_uid;
        std::string key;
        std::string cast_key;
        Vec2 target;
        Vec2 camera;
        float lane_offset = 0.0f;
        bool hero = false;
        bool passive = false;
        bool giant = false;
        bool cast_visual = false;
        double born = 0.0;
        double duration = BURST_SECONDS;
        // A projectile.
        std::optional<Point> travel_from;
        double travel_speed = 0.0;
        double travel_range = 0.0;
        // A blizzard field.
        Point canonical_center;
        std::vector<PulseTarget> pulse_targets;
        bool pulsed = false;
        double pulse_clock = 0.0;
        int pulse_index = 0;
        std::optional<double> emission_stop_age;
        // A stormfall aim.
        bool prepare = false;
        Point prepare_world_center;
        double prepare_world_radius = 0.0;
        std::string prepare_action_uid;
        // A stormfall strike.
        bool stormfall_api = false;
        std::string strike_action_uid;
        Point strike_hit_world_position;
        double strike_body_height = 56.0;
        // The pale beam's ray.
        std::optional<Point> beam_origin;
        double beam_range = 0.0;

        bool blizzard_field() const { return id == "skill_23" && giant && cast_visual; }
    };
    struct BeamCast {
        Point origin;
        double range = 0.0;
        double until = 0.0;
    };
    struct IceTint {
        double born = 0.0;
        double until = 0.0;
        Point center;
        std::string cast_uid;
        double positive_amount = 0.0;
    };
    // One drawn piece: where it lands in overlay pixels and the source pixels it shows.
    struct Piece {
        Rect2 dest;
        Rect2 source;
    };
    // Skill params the module reads, with the fallbacks used when the content has none.
    struct Params {
        double projectile_speed = 420.0;
        double range_world = 260.0;
        double contact_seconds = 0.8;
        double radius = 90.0;
        int pulses = 6;
        double interval = 0.5;
    };

    bool ready = false;
    // The `skills` object of the content file.
    Dict manifest;

    // Adds the overlay as the view's child.
    void attach(AtlasBattleView &view);
    // Takes the content file as read (the view hands over what its screens' content set read; tests
    // may hand their own), with the table of threaded loads its files come through (may be null).
    void adopt(Content content, ResourceCache *files, thread_load::Table *loads);
    void clear();
    void want(const std::vector<std::string> &skill_ids);
    void cast(AtlasBattleView &view, const SkillEvent &cast);
    void hit(AtlasBattleView &view, const HitEvent &hit);
    void proc(AtlasBattleView &view, const SkillProcEvent &proc);
    void prune(double now);
    void draw(AtlasBattleView &view);
    void draw_into(AtlasBattleView &view, Canvas &canvas);
    Color blizzard_tint_for(const GameState *game, const SnapshotEnemy &enemy, double now, bool low) const;

    // The art ids loaded and kept together for a skill.
    std::vector<std::string> _art_ids(std::string_view skill_id) const;
    // The running game of the view, null without a combat to read.
    static const GameState *_game_of(const AtlasBattleView &view);
    // A skill's params: from the running game's content, else from the packaged root's content
    // read once per root.
    Params _params_of(const AtlasBattleView &view, std::string_view skill_id) const;

    // Pure helpers of the draw pass.
    // A rectangle less `cut`, as up to four rectangles (the bands above and below the overlap and
    // its left and right parts).
    static std::vector<Rect2> _clear_pieces(const Rect2 &rect, const Rect2 &cut);
    // The pieces of `dest` (showing `source`) cut to the canvas width, to the band above `floor_y`
    // and around each cut rectangle in turn; empty when the pieces would pass `PIECES_MAX`.
    static std::vector<Piece> _cut_region(const Rect2 &dest, const Rect2 &source, float canvas_w,
                                          double floor_y, const std::vector<Rect2> &cuts);
    // Frame `index` of a frame list, clamped to it; an empty rectangle for an empty list.
    static Rect2 _source_rect(const std::vector<Rect2> &rects, int64_t index);
    // The ice tint at an age of its record (white once it ended).
    static Color ice_tint_at(double age, bool low);
    // The wash amount at a time since the last binding, for a strength.
    static double wash_amount(double since, double strength);

    // One fragment of the storm, a pure function of its number.
    struct Fragment {
        double born = 0.0;
        double life = 0.0;
        size_t shape = 0;
        double size_factor = 1.0;
        double a = 0.0, d = 0.0, e = 0.0;
    };
    static Fragment fragment(size_t i, double interval, double emission_end, size_t shapes);
    static double emission_interval(bool low) { return low ? 0.023 : 0.013; }
    static int impact_fragments(bool low) { return low ? 4 : 7; }

    // What tests and diagnostics read.
    const std::deque<Binding> &bindings() const { return bindings_; }
    std::deque<Binding> &bindings_mut() { return bindings_; }
    const RecentKeys &seen() const { return seen_; }
    const std::map<std::string, BeamCast, std::less<>> &beam_casts() const { return beam_casts_; }
    const std::map<std::string, IceTint, std::less<>> &ice_feedback() const { return ice_feedback_; }
    const std::set<std::string, std::less<>> &wanted() const { return want_; }
    const std::set<std::string, std::less<>> &pending() const { return pending_; }
    bool has_texture(std::string_view art_id) const { return textures_.contains(art_id); }
    // A loaded sheet of an art id by kind ("main", "giant", "curtain", "strike", "prepare"); null when not
    // loaded.
    TextureRef sheet(std::string_view kind, std::string_view art_id) const;
    const Content &content() const { return content_; }
    const Row *row_of(std::string_view art_id) const;
    Control *overlay() const;
    Rect2 hero_safe() const { return hero_safe_; }
    double pulse_born() const { return pulse_born_; }
    double pulse_strength() const { return pulse_strength_; }
    double pulse_floor() const { return pulse_floor_; }
    // Pieces painted by the last blizzard pass.
    size_t last_blizzard_pieces() const { return blizzard_pieces_; }
    // How files are requested and taken; the worker-thread loader unless a test sets its own.
    // `request` answers whether a load is open; `take` yields the texture, loading at once if need be.
    std::function<bool(const std::string &)> request_file;
    std::function<bool(const std::string &)> file_ready;
    std::function<TextureRef(const std::string &)> take_file;
    // No background requests: a window-less run takes art at first need.
    bool headless = false;

    // Parts the renderers share (the draw files).
    struct Pass {
        AtlasBattleView *view = nullptr;
        Canvas *canvas = nullptr;
        Vec2 overlay_at;
        Vec2 overlay_size;
        double body = 1.0;
        double now = 0.0;
        bool low = false;
        std::vector<Rect2> hud;
    };
    void _paint(const Pass &pass, const TextureRef &texture, const Rect2 &rect, const Rect2 &source,
                Color colour, double floor_y);
    void _paint_morvane(const Pass &pass, const TextureRef &texture, const Rect2 &rect, const Rect2 &source,
                        Color colour, double floor_y);
    bool _blizzard_paint_region(const Pass &pass, const TextureRef &texture, const Rect2 &rect,
                                const Rect2 &source, Color colour, double floor_y);
    struct Anchors {
        Vec2 foot;
        Vec2 center;
    };
    Anchors _anchors(const Pass &pass, const Binding &binding) const;
    Rect2 _hero_clear_rect(const Pass &pass);

private:
    Binding *_bind(AtlasBattleView &view, const std::string &id, Point position,
                   const std::string &target_uid, const std::string &key, bool passive = false,
                   bool hero = false, std::string_view element = {}, bool allow_giant = true);
    void _ensure(const std::string &art_id);
    void _evict(const std::string &art_id);
    void _request_redraw();

    void _draw_classic(const Pass &pass, const Binding &b, const Row &row, double age);
    void _draw_morvane(const Pass &pass, Binding &b, const Row &row, double age);
    // Stormfall and the pale beam (legend_skill_view_storm.cpp).
    bool _stormfall_prepare_pending(const CombatState *combat, const Binding &b) const;
    void _make_strike(AtlasBattleView &view, Binding &b, const std::string &action_uid, Point at);
    void _beam_ray(AtlasBattleView &view, const SkillProcEvent &proc);
    void _draw_aim(const Pass &pass, const Binding &b, const Row &row, double age);
    void _draw_strike(const Pass &pass, Binding &b, const Row &row, double age);
    void _draw_beam(const Pass &pass, const Binding &b, const Row &row, double age);
    // The blizzard (legend_skill_view_blizzard.cpp).
    void _record_ice_tint(AtlasBattleView &view, const HitEvent &hit);
    void _pulse_update(AtlasBattleView &view, const SkillProcEvent &proc);
    const ClassicEffect *_blizzard_effect(const GameState *game, const Binding &b) const;
    std::vector<PulseTarget> _blizzard_target_plan(const Pass &pass, const Binding &b, bool &active,
                                                   Point &center) const;
    double _blizzard_emission_end(const Pass &pass, Binding &b, bool active, double age) const;
    void _draw_blizzard_storm(const Pass &pass, Binding &b, const Row &row, double age);
    void _draw_blizzard_curtain(const Pass &pass, const Binding &b, const Row &row, double age);
    void _draw_blizzard_impact(const Pass &pass, const Binding &b, const Row &row, double age);
    std::vector<Rect2> _blizzard_hud_rects(const Pass &pass) const;

    Content content_;
    ResourceCache *files_ = nullptr;
    thread_load::Table *loads_ = nullptr;
    Node *overlay_ = nullptr;
    std::map<std::string, TextureRef, std::less<>> textures_, giant_textures_, curtain_textures_,
        strike_textures_, prepare_textures_;
    std::set<std::string, std::less<>> want_;
    std::set<std::string, std::less<>> pending_;
    std::deque<Binding> bindings_;
    RecentKeys seen_{KEYS_KEPT};
    int64_t serial_ = 0;
    std::map<std::string, BeamCast, std::less<>> beam_casts_;
    std::map<std::string, IceTint, std::less<>> ice_feedback_;
    Color pulse_color_ = WHITE;
    double pulse_born_ = -10.0;
    double pulse_strength_ = 1.0;
    double pulse_floor_ = 0.0;
    bool had_live_ = true;
    Rect2 hero_safe_;
    std::map<std::string, Rect2, std::less<>> hero_opaque_bounds_;
    size_t blizzard_pieces_ = 0;
    bool attached_ = false;
    AtlasBattleView *view_ = nullptr;
};
