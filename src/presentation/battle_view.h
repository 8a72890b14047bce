#pragma once
// The battle scene: the fight of the current stage in a logical world of 320 by 200 world units (a
// tall view shows more of it above and below), drawn at a whole-number pixel scale. Its host (the
// main screen, and screens that run a sandboxed fight) moves a battle snapshot into it about 30
// times a second and calls its cue operations when combat events arrive. From these the view lays
// itself out, keeps displayed actor positions that glide toward the snapshot's targets, keeps the
// boss state, ages its transient effects and redraws through its redraw gate, at most 60 times a
// second however fast the display runs.
//
// `BattleView` is the base of the battle view chain: the sprite-atlas view and the presentation
// layers derive from it and replace its virtual operations, declared below in the chain's order.
// The draw pass and the world mapping live in battle_view_draw.cpp, the backdrop planes in
// battle_view_backdrops.cpp, the procedural actors in battle_view_actors.cpp, the boss figure,
// boss readout, telegraph and spells in battle_view_bosses.cpp, and the cues of skills, poses, hits
// and misses with the damage band in battle_view_cues.cpp.
//
// Coordinates: simulation units (the snapshot's positions; the lane at y 160), world units (y down,
// the ground line at y 156 plus the lane offset) and view units (world units times the scale, from
// the origin).

#include "base/recent_keys.h"
#include "combat/battle_snapshot.h"
#include "engine/control.h"
#include "engine/image.h"
#include "engine/texture.h"

#include <array>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

class ContentDB;
class DamageReadout;
class GameState;
class ResourceCache;
class SavedState;
struct DeathEvent;
struct ScreenContent;
struct FieldCycleCompleteEvent;
struct HitEvent;
struct MissEvent;
struct NormalAttackContactEvent;
struct SealEmberGainEvent;
struct SkillEvent;
struct SkillProcEvent;

// A child plane painted by a callback and kept until it is asked to repaint or resized; moving it
// costs no repaint.
class CachedBackdrop : public Control {
public:
    explicit CachedBackdrop(std::string name);
    std::function<void(Canvas &)> paint;
    // Paints so far (a scrolling plane must not add to them).
    int repaints() const { return repaints_; }

protected:
    void draw(Canvas &canvas) override;
    void on_resized() override { queue_redraw(); }

private:
    int repaints_ = 0;
};

class BattleView : public Control {
public:
    // An effect's key: the game it belongs to and the use's uid, so two fights never share one
    // (a game's address can be reused once it is freed; its identity is not). The uid alone
    // without a game.
    std::string effect_key(const std::string &uid) const;
    static constexpr Vec2 WORLD_SIZE{320.0f, 200.0f};
    // Share of the arena height kept below the ground line.
    static constexpr double GROUND_GAP_SHARE = 0.22;
    static constexpr double POSITION_X_SCALE = 300.0 / 340.0;
    static constexpr float FLOOR_TOP = 104.0f;
    static constexpr float FLOOR_TILE_WIDTH = 384.0f;
    // How early a frame may come and still redraw.
    static constexpr double REDRAW_SLACK = 0.004;
    static constexpr float GROUND_Y = 156.0f;
    static constexpr size_t MAX_SPELL_EFFECTS = 12;
    static constexpr size_t MAX_SPARKS = 32;
    static constexpr size_t LOW_EFFECT_SPARKS = 6;
    static constexpr int MAX_ENEMIES = 12;
    static constexpr int FARM_ENEMIES = 9;
    static constexpr double SPARK_LIFE = 0.35;
    static constexpr double BOSS_ENTRANCE_SECONDS = 0.85;
    // A camera rewound by more than this, without a knockback, is a new scene.
    static constexpr double CAMERA_CUT_REWIND = 20.0;

    // The palette of the scene's painters.
    static constexpr Color INK = Color::bytes(0x10, 0x12, 0x18);
    static constexpr Color STONE = Color::bytes(0x30, 0x32, 0x38);
    static constexpr Color STONE_LIGHT = Color::bytes(0x4a, 0x4a, 0x49);
    static constexpr Color BONE = Color::bytes(0xb5, 0xad, 0x8f);
    static constexpr Color BONE_DARK = Color::bytes(0x77, 0x74, 0x60);
    static constexpr Color LEATHER = Color::bytes(0x64, 0x50, 0x3c);
    static constexpr Color IRON = Color::bytes(0x85, 0x8b, 0x8a);
    static constexpr Color MOSS = Color::bytes(0x59, 0x63, 0x4b);
    static constexpr Color ASH = Color::bytes(0x8b, 0x89, 0x7b);
    static constexpr Color FIRE = Color::bytes(0xe8, 0x9b, 0x4a);
    static constexpr Color ICE = Color::bytes(0x7f, 0xbd, 0xca);
    static constexpr Color BLOOD = Color::bytes(0x91, 0x43, 0x46);
    // The main backdrop's fill behind the scene in fill layout.
    static constexpr Color BACKGROUND_FILL = Color::bytes(0x25, 0x29, 0x2d);
    static constexpr Color SHADOW = Color::bytes(0x16, 0x19, 0x1e);
    // The dark band across the top of the procedural scene.
    static constexpr Color TOP_BAND = Color::bytes(0x0e, 0x11, 0x17);
    static constexpr Color HERO_HEALTH = Color::bytes(0x75, 0x94, 0x63);
    static constexpr Color HERO_MANA = Color::bytes(0x4f, 0x8f, 0xd8);
    static constexpr int HERO_BAR_WIDTH = 32;
    // The backdrops' own colours: the sky from top to bottom, the floor's mortar, the strip of
    // shadow along the bottom, the floor's edge and the seam where the scene meets the sky.
    static constexpr Color SKY_TOP = Color::bytes(0x24, 0x29, 0x32);
    static constexpr Color SKY_BOTTOM = Color::bytes(0x3c, 0x42, 0x4b);
    static constexpr Color MORTAR = Color::bytes(0x1e, 0x22, 0x26);
    static constexpr Color AMBIENT_STRIP{0.05f, 0.07f, 0.08f, 0.2f};
    static constexpr Color FLOOR_EDGE{0.13f, 0.15f, 0.15f, 0.35f};
    static constexpr Color HORIZON_SEAM{0.28f, 0.3f, 0.34f, 0.2f};
    // The packaged art the view looks for; each may be missing.
    static constexpr const char *BACKGROUND_ART = "assets/world/broken_belfry.png";
    static constexpr const char *BOSS_FRAME_ART = "assets/presentation/ui/boss_frame_compact.svg";
    static constexpr const char *SIGIL_DOCUMENT = "data/presentation/boss_telegraph_sigils_v1.json";
    // Textures kept per height or per crop.
    static constexpr size_t TEXTURE_CACHE_SIZE = 3;
    // Skill events already shown, newest kept.
    static constexpr size_t SKILL_KEYS_KEPT = 64;
    // The top HUD controls the damage band keeps clear of, found by name in the host.
    static constexpr std::array<const char *, 10> TOP_HUD_NODES = {
        "BattleStageOverlay", "FieldProgress",     "BattleGoldReadout", "ContextStageAccess",
        "PanelFieldProgress", "PanelGoldReadout",  "EncounterGauges",   "PanelEncounterGauges",
        "QuitEncounter",      "PanelQuitEncounter"};
    // How long a search of the host that found none of them is trusted (view clock seconds).
    static constexpr double HUD_MISS_SECONDS = 0.25;
    // A control whose top lies below this share of the view's height is not a top control.
    static constexpr double TOP_HUD_SHARE = 0.4;

    // A skill effect or a boss entrance, in world units.
    struct SpellEffect {
        std::string id;
        std::string element;
        Vec2 position; // lane offset included
        Vec2 target;
        std::string target_key;
        std::string target_uid;
        // Where a skill's target stood when it was cast, fixed to the ground; absent for others.
        struct Anchor {
            Vec2 position;
            Vec2 camera;
            float lane_offset = 0.0f;
        };
        std::optional<Anchor> target_final;
        double target_body_scale = 1.0;
        double travel_seconds = 0.0;
        Vec2 weapon_origin;
        std::string skill_action_uid;
        // A sealstrike whose end was moved onto its target's body.
        bool sealstrike_bound = false;
        double age = 0.0;
        double duration = 0.0;
        // The visual camera and the lane offset when it was queued.
        Vec2 camera;
        float lane_offset = 0.0f;
    };
    struct Spark {
        Vec2 position;
        Vec2 velocity;
        double age = 0.0;
        Color color;
        Vec2 camera;
        float lane_offset = 0.0f;
    };
    // A telegraph picture and how wide (world units) and how flat it is drawn; no texture: none.
    struct SigilEntry {
        TextureRef texture;
        float width = 0.0f;
        float flatten = 0.0f;
        explicit operator bool() const { return texture != nullptr; }
    };
    // One actor of a draw pass: the hero or an admitted enemy, at its render position.
    struct ActorEntry {
        bool is_hero = false;
        const SnapshotEnemy *enemy = nullptr;
        Vec2 position;
    };

    BattleView();
    ~BattleView() override;

    // The game and content whose fight the view shows, borrowed; none for sandboxed screens (the
    // view then never narrows a farm wave).
    void set_world(const GameState *game, const ContentDB *db);
    // The screens' content set, which the host reads on its loading screen: a layer drawn from one
    // of its documents takes its own, once. The base draws from none.
    virtual void take_screen_content(const ScreenContent &) {}

    // The chain's operations, in their order.
    // The start-up hook: runs once, when the view first enters the tree.
    virtual void _start_up();
    virtual void set_snapshot(BattleSnapshot snapshot);
    virtual void _update_layout();
    virtual void _update_environment_offsets();
    virtual void _prepare_adaptive_background();
    virtual void _paint_floor(Canvas &canvas);
    virtual void _paint_decor(Canvas &canvas);
    virtual void _paint_cached_background(Canvas &canvas);
    virtual void _update_position_targets();
    virtual Vec2 _render_position(const std::string &key, Vec2 fallback) const;
    virtual void play_skill(const SkillEvent &cast);
    virtual Vec2 _skill_weapon_position(Vec2 position) const;
    virtual void show_hit(const HitEvent &hit);
    virtual Vec2 _body_offset(Vec2 offset, bool is_hero = true, const std::string &target_uid = "") const;
    virtual Vec2 _damage_anchor_offset(bool is_hero, const std::string &target_uid) const;
    virtual Vec2 _minion_offset() const;
    virtual double _skill_target_body_scale(const SkillEvent &cast) const;
    // The per-frame handler.
    virtual void _frame(double delta);

protected:
    // The canvas draw pass.
    void draw(Canvas &canvas) override;

public:
    virtual void _draw_target_effects();
    virtual void _draw_ground_remnants();
    virtual Vec2 _camera_neutral_position(Point value) const;
    virtual Vec2 _map_position(Point value) const;
    virtual Vec2 _hero_position(const SnapshotHero &hero) const;
    virtual void _draw_hero(Vec2 position, const SnapshotHero &hero);
    virtual void _draw_weapon(Vec2 position, const std::string &kind, bool attacking);
    virtual void _draw_minion(Vec2 position, const Dict &minion);
    virtual void _draw_enemy(Vec2 position, const SnapshotEnemy &enemy);
    virtual void _draw_boss(Vec2 position, const SnapshotEnemy &enemy);
    virtual void _draw_spell(const SpellEffect &effect, bool ground);
    virtual void _ground_shadow(Vec2 position, int width, int height);

    // Cue operations only derived views give a body (the base does nothing); the routers call them
    // on any view.
    virtual void play_enemy_attack(const std::string &source_uid);
    virtual void play_death(const DeathEvent &death);
    virtual void play_skill_proc(const SkillProcEvent &proc);
    virtual void play_minion_attack();
    virtual void play_field_reward(const FieldCycleCompleteEvent &cycle);
    virtual void play_seal_ember_gain(const SealEmberGainEvent &gain);
    virtual void note_normal_contact(const NormalAttackContactEvent &contact);
    virtual void _draw_hero_backdrop(Vec2 foot, const SnapshotHero &hero);
    // The boss readouts; at most one is painted per pass.
    virtual void _draw_region_boss_bar();
    virtual void _draw_terminal_boss_bar();
    virtual void _draw_telegraph(Vec2 position, double progress);
    void _draw_boss_readout(const SnapshotEnemy &enemy, bool region_boss);
    // The readout's two lines, each fitted to the bar's width in the theme's label font (unfitted
    // without a font), and their sizes in view units.
    struct BossReadoutText {
        std::string name;
        std::string status;
        int name_size = 32;
        int status_size = 32;
    };
    BossReadoutText _boss_readout_text(const SnapshotEnemy &enemy, bool region_boss) const;
    // Which boss bars are up, for inspection tools: `name`, `kind`, `bar_count`, `region_bar_count`.
    Dict terminal_presentation_state() const;
    SigilEntry _telegraph_sigil(const std::string &style);
    SigilEntry _boss_sigil(const std::string &boss_id);
    // Where a spell aims, and a body offset fitted to the target it was cast at.
    virtual Vec2 _spell_target_position(const SpellEffect &spell) const;
    virtual Vec2 _spell_target_offset(const SpellEffect &spell, Vec2 offset) const;

    // Offered to the host.
    // Redraws per second while the battle is covered (0: not covered), written every frame.
    double covered_hz = 0.0;
    // Cues: the hero's pose, misses and numbers.
    virtual void play_action(const std::string &action);
    virtual void show_miss(const MissEvent &miss);
    void reset_damage_numbers();
    static bool _valid_hit(const HitEvent &hit);
    // The lowest bottom (+4) of the top HUD controls in view units; -infinity when none counts.
    double hud_clear_top();
    // The arena (else the whole view) with its top lowered below the top HUD controls.
    Rect2 flash_band() const;
    // The host rebuilt its page: a search that found no HUD control is no longer trusted.
    void note_page_rebuilt();
    DamageReadout *damage_readout() const { return _damage_readout; }
    const Rect2 &damage_safe_rect() const { return _damage_safe_rect; }
    // Skill keys remembered, oldest first.
    const RecentKeys &skill_effect_seen() const { return _skill_effect_seen; }
    // The boss panel in view units.
    Rect2 boss_panel_canvas_rect() const;
    // (redraw now, time carried to the next frame) for `accumulated` seconds against a redraw step.
    static std::pair<bool, double> redraw_gate(double accumulated, double step);

    // What tests and the later layers read.
    const BattleSnapshot &snapshot() const { return _snapshot; }
    int snapshots_taken() const { return _snapshots_taken; }
    double scale() const { return _scale; }
    Vec2 origin() const { return _origin; }
    bool fill_viewport() const { return _fill_viewport; }
    Vec2 visible_world_size() const { return _visible_world_size; }
    float lane_offset() const { return _lane_offset; }
    const Rect2 &arena_rect() const { return _arena_rect; }
    bool arena_active() const { return _arena_active; }
    // Where an effect overlay over the fight goes, in the view's pixels: the arena while one is
    // shown, else the whole visible world.
    Rect2 effect_overlay_rect() const {
        return _arena_active ? _arena_rect : Rect2(_origin, _visible_world_size * float(_scale));
    }
    float background_scene_y() const { return _background_scene_y; }
    bool camera_mode() const { return _camera_mode; }
    Vec2 visual_camera_offset() const { return _visual_camera_offset; }
    Vec2 target_camera_offset() const { return _target_camera_offset; }
    const std::map<std::string, Vec2, std::less<>> &target_positions() const { return _target_positions; }
    const std::map<std::string, Vec2, std::less<>> &visual_positions() const { return _visual_positions; }
    const std::vector<SpellEffect> &spell_effects() const { return _spell_effects; }
    const std::vector<Spark> &sparks() const { return _sparks; }
    const SnapshotEnemy *region_boss() const { return _region_boss ? &*_region_boss : nullptr; }
    const SnapshotEnemy *terminal_boss() const { return _terminal_boss ? &*_terminal_boss : nullptr; }
    double time() const { return _time; }
    double action_time() const { return _action_time; }
    const std::string &action() const { return _action; }
    // Whether the arena clip was in force in the last draw pass, and over what.
    bool clip_active() const { return _clip_active; }
    const Rect2 &arena_bounds() const { return _arena_bounds; }
    // Passes drawn so far (each a full repaint of the view's own canvas).
    int draw_passes() const { return _draw_passes; }
    // The backdrop planes (none before start-up) and their textures.
    CachedBackdrop *backdrop() const { return _backdrop; }
    CachedBackdrop *floor_backdrop() const { return _floor_backdrop; }
    CachedBackdrop *decor_backdrop() const { return _decor_backdrop; }
    CachedBackdrop *ambient_backdrop() const { return _ambient_backdrop; }
    const TextureRef &background_texture() const { return _background_texture; }
    const TextureRef &far_texture() const { return _far_texture; }
    const TextureRef &floor_texture() const { return _floor_texture; }
    const TextureRef &extended_floor_texture() const { return _extended_floor_texture; }
    const TextureRef &expanded_floor_texture() const { return _expanded_floor_texture; }
    const TextureRef &sky_texture() const { return _sky_texture; }
    const TextureRef &adaptive_far_texture() const { return _adaptive_far_texture; }
    float adaptive_crop_x() const { return _adaptive_crop_x; }
    // Heights of the atmosphere textures kept, oldest first, and how many were ever made.
    std::vector<int> sky_cache_heights() const;
    int atmosphere_textures_made() const { return _atmosphere_made; }
    // Keys of the adaptive far textures kept, oldest first.
    std::vector<std::string> adaptive_cache_keys() const;

    // For the chain.
    static std::string _enemy_key(const SnapshotEnemy &enemy, int index = 0);
    Vec2 _camera_shift(Vec2 camera, float lane_offset) const;
    // Where the actor of `key` is drawn, on the camera and the lane, before it is floored to whole
    // pixels; none when it has no position yet.
    std::optional<Vec2> _shown_position(const std::string &key) const;
    bool _is_region_boss(const SnapshotEnemy &enemy) const;
    double _boss_health_ratio() const;
    static std::string _boss_health_text(double ratio);
    bool _boss_hud_visible(bool region_boss) const;
    bool _combat_foreground_visible() const;
    Vec2 _boss_panel_origin() const;
    float _boss_panel_width() const;
    int _admitted_enemy_render_count(const std::vector<SnapshotEnemy> &enemies) const;
    void _queue_spell_effect(SpellEffect effect);
    void _update_foreground_clip();
    void _update_region_boss();
    void _update_damage_layout();
    // The mapping of the draw pass.
    static Vec2 _position_value(const std::optional<Point> &value, Vec2 fallback = {90.0f, 155.0f});
    Vec2 _enemy_position(const SnapshotEnemy &enemy, Vec2 fallback) const;
    // The fallback simulation point of enemy `index` without a position of its own.
    static Vec2 enemy_default_position(int index);
    static bool _actor_depth_order(const ActorEntry &a, const ActorEntry &b);
    // The actors of a pass, sorted into their painting order.
    std::vector<ActorEntry> _actor_list() const;

    // The painters' primitives, in world units.
    void _r(Vec2 position, float x, float y, float width, float height, Color color);
    void _hp_bar(Vec2 position, int width, double hp, double maximum, Color color);
    void _hero_bars(Vec2 foot, const SnapshotHero &hero);
    void _add_sparks(Vec2 position, Color color, int count);
    static Color _class_color(std::string_view class_id);
    void _draw_terminal_emblem(Vec2 position, const std::string &visual_id);
    void _ellipse_ring(Vec2 center, double radius, Color color, double flatten = 0.4);
    void _ground_rune(Vec2 position, Color color, int radius);
    void _ward_sheen(Vec2 position);
    // An open polyline through the given points and a line between floored ends, not antialiased.
    void _polyline(std::span<const Vec2> points, Color color, float width = 1.0f);
    void _line(Vec2 from, Vec2 to, Color color, float width = 1.0f);
    void _draw_gutters();
    void _draw_environment();
    void _grave(Vec2 position, bool broken);
    void _torch(Vec2 position);
    bool _has_cached_background() const { return _backdrop != nullptr; }
    bool _has_background_texture() const { return _background_texture != nullptr; }

    // The backdrops.
    bool _uses_baked_scene() const { return _background_texture != nullptr; }
    void _update_environment_layer_visibility();
    void _paint_ambient(Canvas &canvas);
    TextureRef _make_atmosphere_texture(int height);
    // The pixels of an atmosphere texture before it is mirrored: 320 by `height`.
    Image _atmosphere_image(int height) const;
    // Tiles a texture of world-unit texels over `dest` (plane units), copied at the view's scale.
    void _tile_texture(Canvas &canvas, const TextureRef &texture, const Rect2 &dest);
    static Image _mirrored_image(const Image &image);
    static Image _vertically_mirrored_image(const Image &image);
    static Image _procedural_floor_image();

protected:
    void notification(Notice notice) override;
    void process(double delta) override;
    void on_resized() override;

    // The canvas painted on during a pass, and the one a cached layer paints on (none: the view).
    Canvas *_canvas = nullptr;
    Canvas *_environment_draw_target = nullptr;
    // Where the painters' primitives go now: the cached layer being painted, else the pass.
    Canvas *_target() const { return _environment_draw_target ? _environment_draw_target : _canvas; }
    // The packaged files of the tree (none in a tree without them: every art is then missing).
    ResourceCache *_files() const;
    std::string _tr(std::string_view text) const;
    void _load_background_art();
    FontRef _label_font() const;
    double _boss_readout_ratio(const Enemy &enemy, bool region_boss) const;
    void _load_telegraph_sigils();

    BattleSnapshot _snapshot;
    const GameState *_game = nullptr;
    // The fight record and the saved state of `_game`, which live as long as the game: what most of
    // the view reads.
    const CombatState *_combat = nullptr;
    const SavedState *_saved = nullptr;
    const ContentDB *_db = nullptr;
    int _admitted = 0;
    double _time = 0.0;
    double _redraw_accumulator = 0.0;
    std::string _action = "idle";
    double _action_duration = 0.4;
    double _action_time = 0.0;
    double _action_elapsed = 0.0;
    double _scale = 1.0;
    Vec2 _origin;
    bool _fill_viewport = false;
    Vec2 _visible_world_size = WORLD_SIZE;
    float _lane_offset = 0.0f;
    Rect2 _arena_rect;
    bool _arena_active = false;
    float _background_scene_y = 0.0f;
    bool _camera_mode = false;
    Vec2 _target_camera_offset;
    Vec2 _visual_camera_offset;
    int64_t _last_camera_stage = -1;
    std::map<std::string, Vec2, std::less<>> _target_positions;
    std::map<std::string, Vec2, std::less<>> _visual_positions;
    std::vector<SpellEffect> _spell_effects;
    std::vector<Spark> _sparks;
    std::optional<SnapshotEnemy> _region_boss;
    std::optional<SnapshotEnemy> _terminal_boss;
    std::string _region_boss_key;
    DamageReadout *_damage_readout = nullptr;
    Rect2 _damage_safe_rect;
    RecentKeys _skill_effect_seen{SKILL_KEYS_KEPT};
    std::vector<NodeRef> _top_hud_cache;
    // When a search of the host last found no top HUD control (view clock), if one did not.
    std::optional<double> _top_hud_miss;
    int64_t _hit_layout_frame = -1;
    // The skill cue's key of a use, "" when it is never de-duplicated.
    std::string _skill_key(const SkillEvent &cast) const;
    // Where a hit or miss on the hero or on enemy `target_uid` stands, in world units.
    Vec2 _hit_anchor(bool is_hero, const std::string &target_uid, Point position) const;
    // Runs the damage layout once per engine frame for hits and misses.
    void _hit_layout();
    bool _readout_shown() const;
    // `rect` of a control in the view's own units, through every canvas transform.
    Rect2 _rect_in_view(const Control &control) const;
    bool _clip_active = false;
    Rect2 _arena_bounds;

    // The backdrop planes, behind the view's own canvas in this order.
    CachedBackdrop *_backdrop = nullptr;
    CachedBackdrop *_floor_backdrop = nullptr;
    CachedBackdrop *_decor_backdrop = nullptr;
    CachedBackdrop *_ambient_backdrop = nullptr;
    // The background art and what is made from it once; without it, the procedural floor.
    std::optional<Image> _source_background_image;
    TextureRef _background_texture;
    TextureRef _far_texture;
    TextureRef _floor_texture;
    TextureRef _extended_floor_texture;
    TextureRef _expanded_floor_texture;
    // Presentation noise for the sky, never the game's generator.
    GradientNoise _sky_noise{8541, 0.027, 3, 2.0, 0.5};
    // Made on demand and kept by insertion order, the oldest evicted first.
    std::vector<std::pair<int, TextureRef>> _sky_cache;
    TextureRef _sky_texture;
    std::vector<std::pair<std::string, TextureRef>> _adaptive_view_cache;
    TextureRef _adaptive_far_texture;
    float _adaptive_crop_x = 0.0f;
    int _atmosphere_made = 0;
    // Copies of the tiled textures at the view's scale: the software renderer copies a picture
    // texel for pixel far faster than it stretches one. By source texture and scale, a few only.
    struct PixelTexture {
        uint64_t source = 0;
        int scale = 1;
        TextureRef texture;
    };
    std::vector<PixelTexture> _pixel_textures;
    TextureRef _pixel_texture(const TextureRef &texture);

    // Telegraph pictures, read once each; a boss id found without art is remembered too.
    std::map<std::string, SigilEntry, std::less<>> _telegraph_sigils;
    bool _telegraph_sigils_loaded = false;
    std::map<std::string, SigilEntry, std::less<>> _boss_sigils;
    // The boss readout's frame, looked for once.
    TextureRef _boss_frame;
    bool _boss_frame_loaded = false;

private:
    int _snapshots_taken = 0;
    int _draw_passes = 0;
    bool _started_up = false;
};
