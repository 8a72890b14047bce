#pragma once
// The two-hand layer of the battle view chain, over the front mimic layer: whenever the hero fights
// with a sword it draws a layered paper-doll figure in place of the lower layers' hero — a body
// frame without blade, the sword art laid over the hand, discs that close the fist over the handle,
// glints, slashes, trails and contact sparks.
//
// The body manifests are read and checked at the content boundary and kept as typed models; one
// model per gender is built at start and each snapshot picks the model and sword its hero wants.
// Model, selection and the texture cache live in two_hand_view_model.cpp; which frame shows when,
// the combat events and the trails in two_hand_view_motion.cpp; the painter in
// two_hand_view_draw.cpp.

#include "base/recent_keys.h"
#include "beasts/beasts.h"
#include "combat/combat_events.h"
#include "combat/paperdoll_look.h"
#include "presentation/front_mimic_view.h"
#include "presentation/paperdoll_documents.h"

#include <array>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

class TwoHandView : public FrontMimicView {
public:
    static constexpr const char *ACCEPTED = "accepted_configured_gameplay";
    static constexpr const char *GREATSWORD_ART = "data/equipment/greatsword_art_v1.json";
    static constexpr std::array<const char *, 6> REQUIRED_CLIPS = {"ready",  "run",    "death",
                                                                   "combo1", "combo2", "combo3"};
    static constexpr std::array<const char *, 4> REQUIRED_EFFECTS = {"01-horizontal", "02-rising",
                                                                     "03-overhead", "contact-spark"};
    // Body frames and sword art are drawn at these sizes, so their discs are known before a draw.
    static constexpr int BODY_IMAGE_SIDE = 256;
    static constexpr int SWORD_IMAGE_SIDE = 128;

    // Motion.
    static constexpr double RIG_RAISE = 0.12;
    static constexpr double RIG_STRIKE = 0.07;
    static constexpr double RIG_FOLLOW = 0.1;
    static constexpr double RIG_RETURN = 0.14;
    static constexpr double CONTACT_WINDOW = 0.3;
    static constexpr double CONTACT_HOLD = 1.0 / 30.0;
    static constexpr double SPARK_LIFE_2H = 0.17;
    static constexpr double SPARK_FPS = 30.0;
    static constexpr double SPARK_SCALE = 0.65;
    static constexpr double TRAIL_ALPHA = 0.85;
    static constexpr size_t HIT_KEYS_KEPT = 64;
    static constexpr double RECOVERY_DEFAULT = 0.16;

    // Drawing.
    static constexpr double SLASH_S = 0.22;
    static constexpr double SLASH_LEAD_S = 0.04;
    static constexpr double SLASH_FADE = 0.4;
    static constexpr double GLINT_PERIOD_LOW = 3.4;
    static constexpr double GLINT_PERIOD_HIGH = 1.1;
    static constexpr double GLINT_SCALE = 2.5;
    static constexpr Color HURT_FLASH{1.5f, 1.5f, 1.5f, 1.0f};
    static constexpr Vec2 HAND_FALLBACK{12.0f, -38.0f};
    static constexpr int SHADOW_WIDTH = 28;
    // The swing's key steps: contact at 250 of 640.
    static constexpr double SWING_CONTACT_STEP = 250.0;
    static constexpr double SWING_AFTER_STEPS = 390.0;

    // One frame of a body clip, in frame pixels.
    struct Frame {
        std::string body_png;
        Vec2 foot_pivot;
        Vec2 grip;
        double sword_angle_deg = 0.0;
        bool sword_behind = false;
        std::optional<Vec2> right_hand;
        std::optional<Vec2> left_hand;
        std::string near_hand_mask;
    };
    struct Clip {
        std::vector<Frame> frames;
        double fps = 0.0;
        int contact_frame = 0;
        std::vector<int> windup_frames;
        double stride_world = 0.0;
        int release_frame = -1;
        std::string fx;
        int fx_frames = 0;
        int fx_peak_frame = 0;
        double fx_scale = 1.0;
        double fx_contact_angle_rad = 0.0;
    };
    // One frame of an effect atlas: its rectangle in the atlas and its pivot as shares of its size.
    struct EffectFrame {
        Rect2 rect;
        Vec2 pivot;
    };
    struct Effect {
        std::string texture_path;
        TextureRef texture;
        std::vector<EffectFrame> frames;
        double rotation_offset = 0.0;
    };
    // A pose of the authored swing rig: the body frame shown and the hand pixel in it.
    struct RigPhase {
        std::string clip;
        int frame = 0;
        Vec2 hilt;
    };
    struct SwingRig {
        RigPhase rest;
        // Raise, strike and follow of each combo step; "combo1" serves a missing step.
        std::map<std::string, std::array<RigPhase, 3>, std::less<>> types;
    };
    // A checked manifest as the layer uses it.
    struct Model {
        bool paperdoll = false;
        std::string gender = "male";
        std::string actor_identity;
        std::string weapon_mode;
        double body_height_world = 56.0;
        double nominal_body_height_px = 56.0;
        std::map<std::string, Clip, std::less<>> clips;
        std::optional<SwingRig> swing_rig;
        bool has_weapons = false;
        const Clip *clip(std::string_view name) const;
    };
    // The model of one manifest: its checked document (re-checked when it is activated) and model.
    struct Entry {
        Dict document;
        Model model;
    };

    // The simulation's normal attack as the hero snapshot carries it.
    struct NormalAction {
        bool live = false;
        std::string uid;
        double age = 0.0;
        double duration = 0.0;
        double contact_ratio = 0.35;
        bool contact_fired = false;
        int combo_index = 1;
        static NormalAction of(const Dict &record);
    };

    // Which clip, frame and pose the figure shows.
    struct Sample {
        std::string action;
        int frame = 0;
        Frame pose;
        int combo_index = 0;
        std::string normal_action_uid;
        bool contact_fired = false;
        std::string clip;
        std::optional<double> progress;
        std::optional<double> contact;
        std::optional<double> duration;
        bool contact_only = false;
        std::optional<Point> contact_event_position;
        bool rig = false;
        bool valid = false;
    };
    struct RigTimeline {
        double raise_end = 0.0;
        double s0 = 0.0;
        double tc = 0.0;
        double f1 = 0.0;
        double end = 0.0;
    };
    // The figure as last drawn, for the effect layers.
    struct Witness {
        bool drawn = false;
        std::string body;
        std::string action;
        int frame = 0;
        std::string pose_path;
        Vec2 foot;
        double body_scale = 1.0;
        double weapon_scale = 1.0;
        double angle = 0.0;
        Vec2 right_hand_local;
        std::string normal_action_uid;
        int combo_index = 0;
        bool contact_fired = false;
        std::optional<Point> contact_event_position;
    };
    // The painter's last hero draw.
    struct PainterWitness {
        std::string sword;
        std::string angle_key;
        std::string art;
        Vec2 art_origin;
        Vec2 grip;
        bool behind = false;
        bool slash = false;
        int slash_cell = -1;
        int fist_rows = 0;
        int handle_rows = 0;
        bool glint = false;
        std::string swing; // "", "sweep" or "over"
        double swing_scale_x = 1.0;
        double swing_turn = 0.0;
        std::string body;
    };
    struct GlintCell {
        bool found = false;
        int frame = 0;
        Vec2 at;
    };
    struct SwingKey {
        double step;
        const char *pose;
        double value;
    };
    struct SwingPose {
        const char *name;
        const char *clip;
        int frame;
    };
    static constexpr std::array<SwingPose, 8> PD_SWING_POSES = {{{"hold", "run", 2},
                                                                 {"back", "combo3", 3},
                                                                 {"back2", "combo3", 4},
                                                                 {"mid", "combo3", 5},
                                                                 {"front", "combo3", 7},
                                                                 {"follow", "combo3", 8},
                                                                 {"wind", "combo1", 7},
                                                                 {"over", "combo2", 3}}};
    static constexpr std::array<SwingKey, 9> PD_SWEEP_KEYS = {{{0, "hold", 180},
                                                               {90, "back", 180},
                                                               {150, "back2", 165},
                                                               {200, "mid", 100},
                                                               {240, "front", 30},
                                                               {280, "follow", 0},
                                                               {400, "follow", 0},
                                                               {520, "mid", 110},
                                                               {640, "hold", 180}}};
    static constexpr std::array<SwingKey, 10> PD_OVER_KEYS = {{{0, "hold", 169},
                                                               {80, "wind", 215},
                                                               {150, "over", 262},
                                                               {205, "front", 320},
                                                               {250, "front", 375},
                                                               {290, "follow", 384},
                                                               {400, "follow", 382},
                                                               {470, "over", 290},
                                                               {530, "wind", 215},
                                                               {640, "hold", 169}}};

    // --- Model and selection (two_hand_view_model.cpp) ---
    void _start_up() override;
    void take_screen_content(const ScreenContent &content) override;
    // The paper-doll documents, handed over by a host's content set or, in a view without one,
    // directly; the figures are built from them once the view has its packaged files.
    void take_paperdoll_documents(const paperdoll_documents::Set &docs);
    // The faults of a candidate, in the fixed order of the checks.
    std::vector<std::string> validate_two_hand(const Dict &candidate);
    // Checks and, when clean, activates a candidate.
    bool configure_two_hand(const Dict &candidate);
    // The checked model of a manifest, cached by path (a failed file caches as none).
    const Entry *_pd_model(const std::string &path);
    std::string _pd_wanted(const SnapshotHero &hero);
    std::string _pd_sword_of(const SnapshotHero &hero);
    void _select_two_hand_body(const SnapshotHero &hero);
    bool _uses_two_hand(const SnapshotHero &hero) const;
    const std::map<std::string, Clip, std::less<>> *_active_clips() const;
    TextureRef _texture(const std::string &path);
    void _warm(const std::string &path);
    void _warm_candidate(const Model &model);
    void _pd_release(const std::string &prefix);
    void _pd_prewarm_discs(const Model &model);
    AppearanceRecord appearance_preview_data(const SnapshotHero &hero) override;
    // The body folder of a model: two levels above its first idle frame, with a trailing "/".
    static std::string body_folder(const Model &model);

    // --- Motion, contacts and trails (two_hand_view_motion.cpp) ---
    void _frame(double delta) override;
    void set_snapshot(BattleSnapshot snapshot) override;
    void note_normal_contact(const NormalAttackContactEvent &contact) override;
    void show_hit(const HitEvent &hit) override;
    Vec2 _damage_anchor_offset(bool is_hero, const std::string &target_uid) const override;
    Sample _two_hand_sample(const SnapshotHero &hero);
    static RigTimeline rig_timeline(double d, double tc);
    // The polygon of a quad clipped to y <= floor: corners with their atlas coordinates.
    struct ClipPoint {
        Vec2 position;
        Vec2 uv;
    };
    static std::vector<ClipPoint> clip_below_floor(const std::array<ClipPoint, 4> &quad, double floor);
    void _draw_two_hand_effect(const std::string &name, int index, Vec2 point, double scale, double rotation,
                               double alpha, std::optional<double> floor_line);
    void _draw_trail(const Sample &sample, Vec2 hand_world, double b, double hands_angle, Vec2 foot);
    void _reset_motion();

    // --- Drawing (two_hand_view_draw.cpp) ---
    void draw(Canvas &canvas) override;
    void _draw_hero(Vec2 position, const SnapshotHero &hero) override;
    // Paints the figure in frame pixels under `transform` (foot at `pivot`); without `keep_records`
    // (the arena rival) the hero's painter record and sword state stay as they were.
    void _draw_paperdoll(const Frame &pose, Vec2 pivot, const std::string &sword_id, const Sample &sample,
                         Color tint, const Transform2D &transform, bool keep_records = true);
    // The painting itself, writing the painter record as it goes.
    void _paint_paperdoll(const Frame &pose, Vec2 pivot, const std::string &sword_id, const Sample &sample,
                          Color tint, const Transform2D &transform, bool keep_records);
    static GlintCell glint_cell(const Dict &glint, const Dict &sword, const Dict &angle_row, double clock);
    static Color glint_colour(const Dict &sword);
    // The swing's step for a progress and a contact share, and its key pair.
    static double swing_step(double progress, double contact);
    struct SwingAt {
        bool found = false;
        const SwingPose *first = nullptr;
        const SwingPose *second = nullptr;
        double u = 0.0;
        double value = 0.0;
    };
    static SwingAt swing_at(int combo_index, double step);
    // The sideways scale of a sweep at a key value (degrees).
    static double sweep_scale(double value_deg);
    // Whether a swing slash shows and how: cell index, flip and alpha.
    struct SlashAt {
        bool shown = false;
        int cell = 0;
        bool flip = false;
        double alpha = 1.0;
    };
    static SlashAt swing_slash(const Dict &slash, bool overhead, double progress, double contact,
                               double duration);
    Vec2 _skill_weapon_position(Vec2 position) const override;
    int _combo3_foreground_frame() override;

    // --- Ride beast and arena rival (two_hand_view_ride.cpp) ---
    static constexpr double RIDE_BLEND_SECONDS = 0.24;
    static constexpr Vec2 BESIDE_WORLD{-30.0f, 0.0f};
    static constexpr double RIDE_BACK_CLEAR = 16.0;
    static constexpr double RIDE_SLIDE = 26.0;
    static constexpr double RIDE_REFERENCE_BODY = 44.5;
    static constexpr Color RIVAL_HURT{1.0f, 0.72f, 0.68f, 1.0f};
    // The ride art of a beast index in `db`'s content; null for a beast without it, or without content.
    static const beasts::RideRow *mount_row(const ContentDB *db, int64_t index);
    // The sword a rival's weapon id carries: a plain id's sword, else the bare hands' one.
    static std::string arena_sword(const paperdoll_look::Look &look, std::string_view weapon);

    // A rival's look made safe: gender "male" or "female", garb a rank 0 to 999, weapon a plain id or "".
    static Enemy::ArenaLook safe_arena_look(const Enemy::ArenaLook &look);
    void _ride_step(double delta);
    void _arena_step(double delta);
    void _draw_ground_remnants() override;
    void _draw_enemy(Vec2 position, const SnapshotEnemy &enemy) override;
    double _front_clearance(const Enemy &enemy) const override;
    void _draw_ride_beast();
    void _draw_arena_rival(Vec2 foot, const SnapshotEnemy &enemy);
    // The beast and the rival as last drawn.
    struct RideWitness {
        bool drawn = false;
        int64_t beast = 0;
        std::string clip;
        int frame = 0;
        Rect2 dest;
        Rect2 source;
        float alpha = 0.0f;
        Vec2 follow;
    };
    struct RivalWitness {
        bool drawn = false;
        std::string model;
        std::string clip;
        int frame = 0;
        std::string sword;
        bool paperdoll = false;
        bool bar = false;
    };
    double ride_blend() const { return _ride_t; }
    int64_t ride_beast() const { return _ride_beast; }
    double rival_death_clock() const { return _rival_death; }
    const RideWitness &ride_witness() const { return _ride_witness; }
    const RivalWitness &rival_witness() const { return _rival_witness; }

    // Records other layers read.
    const Model *two_hand() const { return _two_hand ? &*_two_hand : nullptr; }
    const std::vector<std::string> &two_hand_errors() const { return _two_hand_errors; }
    const Witness &two_hand_witness() const { return _witness; }
    const Sample &_two_hand_last_pose() const { return _last_sample; }
    const PainterWitness &pd_witness() const { return _pd_witness; }
    // The foot pixel of the body frame last drawn for the hero.
    Vec2 two_hand_last_pivot() const { return _drawn_pivot; }
    const std::string &active_gender() const { return _active_gender; }
    const std::string &active_path() const { return _active_path; }
    const std::map<std::string, Effect, std::less<>> &effect_table() const { return _effects; }
    const std::map<std::string, TextureRef, std::less<>> &texture_cache() const { return _textures; }
    const RecentKeys &hit_keys() const { return _hit_keys; }
    size_t contact_spark_count() const { return _contact_sparks.size(); }
    size_t delayed_hit_count() const { return _delayed_hits.size(); }
    double layer_clock() const { return _clock; }
    double walked_distance() const { return _walked; }
    size_t recovery_frames() const { return _recovery.size(); }
    double recovery_duration() const { return _recovery_duration; }
    // Swords an arena rival has drawn keep their folder when the hero's sword changes.
    std::set<std::string, std::less<>> rival_swords;

protected:
    FileSystem *_pack() const;
    // The look the world's content database read; a view given no world yet (it starts before its
    // maker hands one, or stands alone) reads its tree's packaged root once.
    const paperdoll_look::Look &_look() const;
    mutable std::shared_ptr<const paperdoll_look::Look> _own_look;
    // Whether the hero of the current snapshot is drawn here.
    bool _drawing_hero() const { return _uses_two_hand(_snapshot.hero); }
    Sample _clip_sample(const std::string &action, const std::string &clip_name, int frame) const;
    Sample _rig_sample(const SnapshotHero &hero, const NormalAction &action);
    bool _rig_on(const SnapshotHero &hero) const;
    void _build_recovery(const NormalAction &ended);
    void _draw_contact_sparks();
    // The figure's record as the combo layer keeps its normal and run records.
    Dict _witness_record() const;
    void _draw_disc(const TextureRef &image, Vec2 centre, double radius, Vec2 at, Color tint, int &rows);
    bool _draw_swing(const Frame &pose, Vec2 pivot, const Dict &sword, const Sample &sample, Color tint,
                     const Transform2D &transform);
    void _draw_slash_cell(const Dict &sword, int cell, bool flip, Vec2 fist, Color alpha_tint);
    void _draw_glint(const Dict &sword, const Dict &row, Vec2 art_origin, Color tint);
    const Dict &_sword(const std::string &id);

    std::optional<Model> _two_hand;
    std::vector<std::string> _two_hand_errors;
    std::map<std::string, std::unique_ptr<Entry>, std::less<>> _model_cache;
    std::map<std::string, const Entry *, std::less<>> _models_by_gender;
    std::string _active_gender = "male";
    std::string _active_path;
    std::string _warmed_gender;
    std::map<std::string, Effect, std::less<>> _effects;
    std::map<std::string, TextureRef, std::less<>> _textures;
    Dict _slash;
    Dict _glint;
    // The greatsword art of a view that has no content database yet, read once for it.
    mutable std::shared_ptr<const Dict> _own_greatsword;
    const Dict &_greatsword_art() const;
    std::optional<paperdoll_documents::Set> _paperdoll_docs;
    bool _paperdoll_set_up = false;
    void _set_up_paperdoll();
    // An effect atlas's frame list as read; an empty record when none was.
    const Dict &_paperdoll_atlas(const std::string &path) const;

    // Motion state.
    double _clock = 0.0;
    double _walked = 0.0;
    double _last_hero_x = -1.0;
    bool _had_snapshot = false;
    int64_t _last_stage = 0;
    NormalAction _last_action;
    struct PendingContact {
        std::string uid;
        int combo_index = 1;
        std::optional<Point> position;
        double noted = 0.0;
    };
    std::optional<PendingContact> _pending_contact;
    std::string _contact_uid;
    double _contact_hold = -1.0;
    std::vector<Frame> _recovery;
    double _recovery_age = 0.0;
    double _recovery_duration = RECOVERY_DEFAULT;
    Sample _last_sample;
    bool _sample_drawn = false;
    RecentKeys _hit_keys{HIT_KEYS_KEPT};
    struct ContactSpark {
        Vec2 position;
        Vec2 camera;
        float lane_offset = 0.0f;
        double age = 0.0;
    };
    std::vector<ContactSpark> _contact_sparks;
    struct DelayedHit {
        double due = 0.0;
        HitEvent hit;
    };
    std::deque<DelayedHit> _delayed_hits;
    struct RigMemory {
        std::string uid;
        double d = 0.0;
        double tc = 0.0;
        int combo = 1;
        double start = 0.0;
        RigPhase from;
        bool live = false;
    };
    std::optional<RigMemory> _rig;
    std::optional<RigPhase> _rig_last_shown;

    // Ride and rival state.
    double _ride_t = -1.0;
    int64_t _ride_beast = 0;
    std::map<std::string, TextureRef, std::less<>> _ride_sheets;
    double _rival_death = 0.0;
    std::set<std::string, std::less<>> _rival_warmed;
    RideWitness _ride_witness;
    RivalWitness _rival_witness;

    // Drawing records.
    Witness _witness;
    PainterWitness _pd_witness;
    std::string _last_sword;
    Vec2 _drawn_pivot;
    bool _drew_hero_this_pass = false;
};
