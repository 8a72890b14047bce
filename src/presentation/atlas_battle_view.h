#pragma once
// The sprite-atlas battle view: the second class of the battle view chain, over `BattleView`. It
// sizes and places every actor by the actor manifest and the actor tables (so bodies fit the arena,
// stay clear of the hero and of the HUD, and bosses stand where the HUD leaves room), keeps the
// corpses of the enemies that died, the rime bindings of the ice skill and the dash of dash skills,
// and owns the effect modules of the presentation layers. Without a manifest every actor is drawn
// by the base's procedural painters.
//
// The host makes it through the chain's leaf, feeds it battle snapshots and routes combat events to
// its cues. Sizing and placement live in atlas_battle_view_sizing.cpp; intake, cues, deaths and the
// rime bindings in atlas_battle_view.cpp. Every operation the presentation layers refine is
// virtual, so they stack on this class as one object.
//
// The manifest is the tree's one document of actor_manifest, read through it at each use and never
// copied: an actor a layer adds at run time is seen here at once.

#include "combat/art_metrics.h"
#include "presentation/ambient_scene_documents.h"
#include "presentation/battle_view.h"
#include "presentation/catalogue_skill_fx.h"
#include "presentation/character_appearance_view.h"
#include "presentation/cindermoth_proc_view.h"
#include "presentation/companion_follow_view.h"
#include "presentation/companion_party_view.h"
#include "presentation/contact_sheet.h"
#include "presentation/elemental_contact_view.h"
#include "presentation/legend_skill_view.h"
#include "presentation/poison_contact_view.h"
#include "presentation/region_ambient_fx.h"
#include "presentation/skill19_contact_fx.h"
#include "presentation/spirit_pet_view.h"

#include <array>
#include <deque>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

class ScreenHost;
class BelfryAmbientLayer;
class MireAmbientObjectsLayer;

class AtlasBattleView : public BattleView {
public:
    // Sizing and placement.
    static constexpr double STAGE_SHIFT_X = 59.0;
    static constexpr int ENEMY_BAR_WIDTH = 22;
    static constexpr Vec2 ENEMY_BAR_OFFSET{-11.0f, 6.0f};
    static constexpr double BOSS_GRANDEUR = 1.45;
    static constexpr double EPIC_BOSS_FILL = 0.8;
    static constexpr double EPIC_BOSS_X = 0.72;
    static constexpr double MAX_ACTOR_TOP = 150.0;
    static constexpr double EPIC_HUD_CLEAR = 10.0;
    static constexpr double EPIC_BAND_CLEAR = 4.0;
    static constexpr double EPIC_GROUND_MIN = 64.0;
    static constexpr double BOSS_HERO_GAP = 10.0;
    static constexpr double EPIC_FRONT_SHARE = 1.0;
    static constexpr double SUMMON_HERO_GAP = 12.0;
    static constexpr double SUMMON_HUD_EDGE = 64.0;
    static constexpr double SUMMON_AWAY = 4000.0;
    static constexpr double HERO_BODY_FRONT = 22.0;
    static constexpr double HERO_BODY_GAP = 4.0;
    // The foot point of a cell when the manifest gives none, and the frontage of an enemy without one.
    static constexpr Vec2 DEFAULT_PIVOT{24.0f, 58.0f};
    static constexpr double DEFAULT_FRONTAGE = 29.0;
    // Fit values closer than this count as equal.
    static constexpr double FIT_EPSILON = 1e-3;

    // Deaths, the boss reveal, the dash and the rime bindings.
    static constexpr double BOSS_BANNER_SECONDS = 1.4;
    static constexpr double CORPSE_REST = 0.5;
    static constexpr double CORPSE_FADE = 0.3;
    static constexpr size_t CORPSE_MAX = 12;
    static constexpr double DASH_SECONDS = 0.35;
    static constexpr double DASH_REACH = 70.0;
    static constexpr size_t RIME_BINDINGS_MAX = 12;
    static constexpr size_t RIME_TARGETS_PER_CAST = 3;
    static constexpr double RIME_LIFE = 0.4;
    static constexpr double RIME_CONTACT_LIFE = 0.3;
    static constexpr double RIME_FRAME_SECONDS = 0.05;
    // An approach that never got its hit shows its last frame from here.
    static constexpr double RIME_FIZZLE_AT = 0.35;
    static constexpr int RIME_FRAMES = 8;
    static constexpr double RIME_HURT_SHOWN = 0.1;
    static constexpr Color RIME_HURT_TINT{0.74f, 0.92f, 1.0f, 1.0f};

    // Packaged files the view reads; each may be missing.
    static constexpr const char *RIME_SHEET = "assets/presentation/skill_fx/mourning_rime_v01_sheet.png";
    static constexpr const char *RIME_MAP = "assets/presentation/skill_fx/mourning_rime_v01_sheet.json";
    static constexpr const char *APPEARANCE_RULES = "data/appearance_rules.json";
    static constexpr const char *ATTACHMENTS = "assets/presentation/actors/attachments.json";
    static constexpr const char *WEAPON_ART = "data/equipment/weapon_art_v01.json";
    static constexpr const char *SPELLS_ART = "assets/presentation/fx/spells.png";
    // The actors asked for first, before any snapshot names them.
    static constexpr std::array<const char *, 7> FIRST_ACTORS = {"ira",      "arel",    "skeleton", "hound",
                                                                 "guardian", "acolyte", "wraith"};
    // Weapon families and the icon that draws each.
    static constexpr std::array<std::pair<const char *, const char *>, 4> WEAPON_ICONS = {
        {{"sword", "item_001"}, {"axe", "item_003"}, {"staff", "item_004"}, {"dagger", "item_005"}}};

    // One dead enemy left on the ground.
    struct Corpse {
        SnapshotEnemy data;
        double age = 0.0;
        double life = 0.0;
        Vec2 position;
        Vec2 camera;
        float lane_offset = 0.0f;
    };
    // One target of one ice cast.
    using RimeBinding = ContactBinding;
    // A rime frame's region of the sheet, in texture pixels.
    struct RimeFrame {
        Rect2 region;
    };
    struct ForcedAction {
        double age = 0.0;
        double duration = 0.0;
    };

    AtlasBattleView();
    ~AtlasBattleView() override;

    // The corpse's life for a death clip of that many seconds.
    static double corpse_life(double clip_seconds);

    // Overrides of the base chain.
    void take_screen_content(const ScreenContent &content) override;
    void _start_up() override;
    void set_snapshot(BattleSnapshot snapshot) override;
    void _update_layout() override;
    void _update_position_targets() override;
    Vec2 _render_position(const std::string &key, Vec2 fallback) const override;
    void play_skill(const SkillEvent &cast) override;
    void show_hit(const HitEvent &hit) override;
    Vec2 _body_offset(Vec2 offset, bool is_hero = true, const std::string &target_uid = "") const override;
    Vec2 _damage_anchor_offset(bool is_hero, const std::string &target_uid) const override;
    Vec2 _minion_offset() const override;
    double _skill_target_body_scale(const SkillEvent &cast) const override;
    void _frame(double delta) override;
    void _draw_target_effects() override;
    Vec2 _hero_position(const SnapshotHero &hero) const override;
    void _ground_shadow(Vec2 position, int width, int height) override;
    void play_death(const DeathEvent &death) override;
    void play_skill_proc(const SkillProcEvent &proc) override;
    void play_enemy_attack(const std::string &source_uid) override;
    void play_minion_attack() override;

    // Cues of this class.
    virtual void note_rime_contact(const HitEvent &hit);
    virtual double _death_seconds(const std::string &name) const;
    virtual void _prepare_rime_attempt();
    virtual double _rime_clock() const;
    virtual Color _rime_hurt_tint(const std::string &key) const;
    virtual void _draw_rime_bindings();
    // The rime frame drawn for a binding now (rules of the rime pass), before the draw clears
    // `contact_pending`.
    int rime_frame(const RimeBinding &binding) const;

    // Actor choice: the hero's appearance actor and an enemy's sprite actor.
    virtual std::string _appearance_actor(const SnapshotHero &hero) const;
    virtual std::string _enemy_art(const Enemy &enemy) const;
    // Whether an actor's sheet is in the art cache (the art cache fills it as sheets arrive).
    virtual bool _art_ready(const std::string &name) const;

    // Sizes, in world units unless named cell pixels.
    virtual double _arena_body_scale() const;
    virtual double _base_actor_size(const std::string &name, const Enemy &enemy) const;
    virtual double _native_actor_size(const std::string &name, const Enemy &enemy) const;
    virtual double _actor_size(const std::string &name, const Enemy &enemy) const;
    virtual double _actor_top(const std::string &name) const;
    virtual double _body_height(const std::string &name, const Enemy &enemy) const;
    virtual double actor_half_width(const std::string &name, const Enemy &enemy) const;
    // The highest sprite top of a stage roster, between 87 and 150 world units.
    virtual double stage_sprite_top_extent(const VisualEnvelope &envelope);

    // The epic boss layout.
    virtual double _epic_fixed_size(const std::string &name, bool raw) const;
    virtual double _epic_boss_body() const;
    virtual double _epic_boss_drop_px() const;
    virtual double _epic_foot_drop(const Enemy &enemy) const;
    virtual double _epic_fit_wanted() const;
    virtual double _epic_lane_shift_wanted() const;

    // Placement.
    virtual double _front_clearance(const Enemy &enemy) const;
    virtual double _body_front_world(const std::string &name, const Enemy &enemy) const;
    virtual double _stage_offset(const std::string &key, const Enemy &enemy) const;
    virtual Vec2 _summon_offset(const std::string &key, const Enemy &enemy, Vec2 at) const;
    struct Summon {
        std::string key;
        const SnapshotEnemy *entry = nullptr;
    };
    virtual void _layout_summons(const std::vector<Summon> &alive) const;

    // Drawing aids for the actor painters.
    void _begin_actor(Vec2 foot, double actor_scale);
    void _end_actor();
    void _contact_shadow(Vec2 position, const std::string &name);
    virtual Vec2 _enemy_bar_offset(const std::string &name, const Enemy &enemy) const;
    virtual bool _hud_tracked(const SnapshotEnemy &enemy) const;

    // Screen points for effect modules and HUD widgets.
    Vec2 hero_global_foot() const;
    Vec2 enemy_global_point(const std::string &uid, Point world) const;
    Rect2 enemy_global_rect(const std::string &uid) const;
    double enemy_body_pixels(const std::string &uid) const;

    // What the skill effect and contact modules read of the view while it draws and takes cues.
    Canvas *effect_canvas() const { return _target(); }
    const GameState *effect_game() const { return _game; }
    ResourceCache *effect_files() const { return _files(); }
    // A packaged picture through the view's art cache; none when it cannot be had.
    TextureRef effect_picture(const std::string &key, const std::string &path) {
        return _cached_picture(key, path);
    }
    void count_raster_fx_draw() { ++_raster_fx_draws; }

    // Set by the battle page while the battle is the compact arena of a side page.
    bool compact_arena = false;

    // The battle layers' documents, handed over by a host's content set or, in a view without one,
    // directly; the layers read their sheets from them once the view has its packaged files.
    void take_layer_documents(const battle_layer_documents::Set &docs);
    // The region ambient layers' documents, handed over alike; the layers load their atlases from
    // them when they are bound (at start-up, or at once when handed over after it).
    void take_ambient_documents(const ambient_scene_documents::Set &docs);
    const ambient_scene_documents::Set *ambient_documents() const {
        return _ambient_documents ? &*_ambient_documents : nullptr;
    }
    // The skill effects' document, handed over alike (none: the effects stay off); a view that is
    // never handed one draws no skill effects.
    void take_skill_effects(const std::optional<skill_fx_document::Effects> &effects);
    // The legend visuals' content file, handed over alike; without it the legend visuals stay off.
    void take_legend_skills(const LegendSkillView::Content &content);

    // The effect modules, one of each for the view's life.
    SpiritPetView spirit_pets;
    CindermothProcView cindermoth_proc;
    CompanionFollowView companion_follow;
    CompanionPartyView companion_party;
    Skill19ContactFx sealstrike_fx;
    PoisonContactView poison_fx;
    LegendSkillView legend_fx;
    CatalogueSkillFx skill_fx;
    RegionAmbientFx region_ambient;
    ElementalContactView elemental_fx;
    // The two ambient layers, made at start-up.
    BelfryAmbientLayer *belfry_ambient = nullptr;
    MireAmbientObjectsLayer *mire_ambient_objects = nullptr;
    // What the ambient layers and the cinder moth view read of the fight and the packaged files.
    const GameState *world_game() const { return _game; }
    const CombatState *world_combat() const { return _combat; }
    const SavedState *world_state() const { return _saved; }
    const ContentDB *world_content() const { return _db; }
    // The main screen holding the view, if any (a view in a tree of its own has none).
    const ScreenHost *host_screen() const;
    ResourceCache *packaged_files() const { return _files(); }
    // The canvas of the draw pass running now (null outside one), for the companion views.
    Canvas *draw_canvas() const { return _canvas; }

    // The side regions by id (filled when the region art is loaded) and the current one.
    std::map<std::string, Dict, std::less<>> _side_regions;
    std::string _side_region;
    Color _region_tint = WHITE;

    // Side regions (atlas_regions.cpp): each region is one authored side-on scene whose painted
    // ground meets the ground line, tiled along the route and scrolled with the camera, or a set of
    // depth planes scrolled at their own speeds, some in front of the actors. Every simulation point
    // lands on the one ground line. Without the first region's scene the base's backdrops stay.
    static constexpr const char *FIRST_REGION_SCENE = "assets/presentation/world/region_01_scene.png";
    static constexpr const char *WORLD_PROFILES = "data/world_profiles.json";
    static constexpr double FRONT_FOOT_CLEARANCE = 2.0;
    // Share of a faded plane's height over which its top edge fades in.
    static constexpr double TOP_FADE_SHARE = 0.16;
    // Shows through the transparent parts of a scene.
    static constexpr Color SCENE_FILL = Color::bytes(0x26, 0x28, 0x24);
    static constexpr Color DEFAULT_SKY_COLOR = Color::bytes(0x2a, 0x2f, 0x36);
    // One depth plane of a region: the description read from its profile, then its picture.
    struct DepthPlane {
        std::string file;
        bool front = false;
        double speed = 1.0;
        std::optional<double> world_scale;
        std::optional<double> foot_y;
        double trim_x = 0.0;
        Color shade = WHITE;
        bool sky_fill = false;
        Color sky_color = DEFAULT_SKY_COLOR;
        std::optional<Color> fill_color;
        bool fill_below = false;
        int tail_px = 8;
        std::optional<int> tail_y;
        double below_ground = 26.0;
        // Filled when the region is materialised; `texture` already carries a baked top fade,
        // `band` is its `fill_below` band, and each `mirror` is flipped left to right. Each picture
        // is drawn whole: the software renderer is slow to draw one picture in two ways.
        TextureRef texture;
        TextureRef mirror;
        TextureRef band;
        TextureRef band_mirror;
        double content_top = 0.0;
        bool top_fade = false;
    };
    struct RegionProfile {
        std::string region_id;
        std::string file;
        double foot_y = 166.0;
        double world_scale = 1.0;
        bool mirror_repeat = false;
        std::string source_sha256;
        std::vector<DepthPlane> layers;
        // True until the region is first shown; then its scene and planes are loaded.
        bool lazy = false;
        TextureRef scene;
        TextureRef scene_mirror;
        // The scene's pixels, and its bottom tail made from them for the tail's row count.
        std::optional<Image> scene_image;
        int tail_rows = 0;
        TextureRef tail;
        TextureRef tail_mirror;
        std::vector<DepthPlane> planes;
    };
    // The usable profiles of a profiles document, in file order. `exists` answers for packaged
    // paths that already passed the path check; refused or missing files skip their profile or
    // layer, as do non-finite or non-positive numbers. Each skip adds a line to `skipped`.
    static std::vector<RegionProfile>
    read_world_profiles(const Dict &doc, const std::function<bool(const std::string &)> &exists,
                        std::vector<std::string> *skipped = nullptr);
    virtual void _load_side_regions();
    virtual void _materialize_region(const std::string &region_id);
    void _update_environment_offsets() override;
    void _paint_cached_background(Canvas &canvas) override;
    void _prepare_adaptive_background() override;
    void _paint_floor(Canvas &canvas) override;
    void _paint_decor(Canvas &canvas) override;
    Vec2 _map_position(Point value) const override;
    Vec2 _camera_neutral_position(Point value) const override;
    static double _profile_zoom(const RegionProfile &profile, double ground);
    // Places tile `index` of `width` world units; with `mirrored`, odd tiles (-1 too) are flipped.
    // The ambient layers lay their sprites on the scene with it.
    static void _scene_tile_transform(Canvas &canvas, int index, double width, bool mirrored);
    // A tile as that transform places it, drawn from a copy flipped beforehand where it mirrors: the
    // software renderer rotates a flipped picture, slowly and a pixel off.
    static void _draw_scene_tile(Canvas &canvas, int index, double width, bool mirrored,
                                 const TextureRef &texture, const TextureRef &mirror, const Rect2 &dest,
                                 const Rect2 &source);
    virtual void _update_depth_planes(const RegionProfile &profile, double distance);
    CachedBackdrop *_depth_plane_node(size_t index, bool front);
    virtual void _paint_depth_plane(Canvas &canvas, size_t index);
    double _plane_zoom(const DepthPlane &plane, const RegionProfile &profile) const;
    double front_plane_top(const DepthPlane &plane, double zoom, double height, double ground) const;
    double _walk_surface_bottom() const;
    static double _opaque_top(const Image *image);
    // Whether a back plane's top row is more than about a tenth opaque (sampled every fourth column).
    static bool _plane_needs_top_fade(const DepthPlane &plane, const Image *image);
    // A copy whose alpha rises smoothly from 0 at the top edge to 1 at `TOP_FADE_SHARE` of the height.
    static Image _top_faded(const Image &image);
    virtual Dict debug_scene_state() const;
    bool has_side_regions() const { return !_region_profiles.empty(); }
    // The profile drawn now: the current region's, else the first region's; null without regions.
    const RegionProfile *current_profile() const;
    const std::map<std::string, RegionProfile, std::less<>> &region_profiles() const {
        return _region_profiles;
    }
    const std::vector<CachedBackdrop *> &depth_nodes() const { return _depth_nodes; }
    int scene_background_draws() const { return _scene_background_draws; }
    double _side_ground_y = 156.0;
    double _side_floor_offset = 0.0;
    double _scene_zoom = 1.0;
    double _scene_width = 1.0;
    std::vector<CachedBackdrop *> _depth_nodes;

protected:
    RegionProfile *_current_profile_mut();
    std::map<std::string, RegionProfile, std::less<>> _region_profiles;
    std::vector<std::string> _depth_stamps;
    std::map<std::string, bool, std::less<>> _top_fade_answers;
    int _scene_background_draws = 0;

public:
    // The art cache, sheet sampling and the sprite painters (atlas_art_cache.cpp, atlas_draw.cpp).
    static constexpr size_t ART_KEEP = 16;
    static constexpr int64_t ART_PIN_STAGES = 10;
    static constexpr double CROSSFADE_MAX_FPS = 8.0;
    static constexpr double CROSSFADE_SPAN = 0.45;
    static constexpr double GAIT_NATIVE_STEP = 24.706;
    static constexpr size_t MIMIC_MAX = 3;
    static constexpr size_t EMBER_MAX = 8;
    static constexpr size_t MIMIC_TOKENS_KEPT = 64;
    static constexpr double MIMIC_LIFE = 1.15;
    static constexpr double EMBER_LIFE = 0.9;
    static constexpr Color HURT_TINT{1.0f, 0.72f, 0.68f, 1.0f};
    static constexpr const char *MIMIC_ART = "assets/presentation/mimic_v2/mimic_reward_opening_v2.png";
    static constexpr const char *GOLD_ICON = "assets/presentation/ui/icons_px/currency_gold.png";
    static constexpr const char *IRON_ICON = "assets/presentation/ui/icons_px/currency_iron.png";
    static constexpr const char *EMBER_ICON = "assets/presentation/icons/soul_splinter_v2.png";
    // One sampled cell; empty (no texture) when the actor cannot be drawn from a sheet.
    struct Sample {
        TextureRef texture;
        Rect2 region;
        Vec2 size;
        Vec2 pivot;
        int frame = 0;
        std::string action;
        std::optional<double> scale;
        std::optional<Rect2> next_region;
        double blend = 0.0;
        explicit operator bool() const { return texture != nullptr; }
    };
    // A weapon image with its drawn edge and grip; empty without a texture.
    struct WeaponArt {
        std::string family;
        std::string collection_id;
        TextureRef texture;
        double side = 0.0;
        Vec2 grip;
        explicit operator bool() const { return texture != nullptr; }
    };
    static Rect2 sheet_region(const Dict &info, int row, int frame);
    virtual Sample _sample(const std::string &name, const std::string &action, double age) const;
    virtual Sample _paint_actor(const std::string &name, const std::string &action, double age,
                                Vec2 position = {}, Color tint = WHITE);
    double _actor_age(const std::string &key, const std::string &action);
    virtual void _art_prefetch(const BattleSnapshot &snapshot);
    virtual void _want_skill_art();
    virtual void _art_evict();
    Dict debug_art_state() const;
    void draw(Canvas &canvas) override;
    void _draw_hero(Vec2 position, const SnapshotHero &hero) override;
    void _draw_weapon(Vec2 position, const std::string &kind, bool attacking) override;
    void _draw_enemy(Vec2 position, const SnapshotEnemy &enemy) override;
    void _draw_boss(Vec2 position, const SnapshotEnemy &enemy) override;
    void _draw_minion(Vec2 position, const Dict &minion) override;
    void _draw_spell(const SpellEffect &spell, bool ground_pass) override;
    void _draw_ground_remnants() override;
    void _draw_hero_backdrop(Vec2 foot, const SnapshotHero &hero) override;
    Vec2 _skill_weapon_position(Vec2 position) const override;
    void play_field_reward(const FieldCycleCompleteEvent &cycle) override;
    void play_seal_ember_gain(const SealEmberGainEvent &gain) override;
    virtual void _draw_equipment(Vec2 p, const SnapshotHero &hero, const std::string &action, int frame);
    const Dict *_attachment_pose(const std::string &body, const std::string &action, int frame) const;
    static Vec2 _attachment_point(const Value *cell);
    virtual WeaponArt _weapon_art_info(const std::string &kind);
    // The look of a hero identity for a portrait; empty without its sheet, idle pose or weapon.
    virtual AppearanceRecord appearance_preview_data(const SnapshotHero &hero);
    virtual void _draw_reed_archer_cue(Vec2 position, const SnapshotEnemy &enemy);
    double _boss_authored_cue_scale(const Enemy &enemy = {}) const;
    double _crypt_authored_cue_scale(const Enemy &enemy = {}) const;
    virtual void _draw_boss_banner();
    virtual void _draw_mimic(Vec2 p, double jaw, double alpha, const Dict &payout = {});
    virtual void _draw_mimic_payout(Vec2 p, double jaw, double alpha, const Dict &payout);
    // The banner's font size for a flash band of that height.
    static int banner_font_size(double band_height);
    const Dict &attachment_witness() const { return _attachment_witness; }
    const List &mimic_rewards() const { return _mimic_rewards; }
    const List &ember_rewards() const { return _ember_rewards; }
    int raster_draws() const { return _raster_draws; }
    const std::map<std::string, std::string, std::less<>> &art_pending() const { return _art_pending; }
    const std::map<std::string, int64_t, std::less<>> &art_used() const { return _art_used; }
    bool art_missing(const std::string &name) const { return _art_missing.contains(name); }
    Control *glow_layer() const { return _fx_glow; }

protected:
    // The sheet of a packaged path: the threaded load's result, else a blocking load.
    TextureRef _take_art(const std::string &path) const;
    // A packaged picture kept in the art cache under `key`; none when it cannot be had.
    TextureRef _cached_picture(const std::string &key, const std::string &path);
    void _age_rewards(double delta);
    // The weapon record of a type, with that collection art when it is listed.
    WeaponArt _weapon_record(const std::string &kind, const std::string &collection);
    // The hero's clip and its age now, and an enemy's (which may drop a forced attack).
    std::string _hero_clip_name(const SnapshotHero &hero, double &age);
    std::string _enemy_clip_name(const SnapshotEnemy &entry, bool telegraphing, double &age);
    Color _enemy_tint(const SnapshotEnemy &entry) const;
    // Mirrors the open actor frame about the foot.
    void _mirror_actor();
    // A pop's icon (a square of the currency's colour without it) and its outlined text, in world units.
    void _pop_icon(const char *path, Vec2 corner, Color colour, float alpha);
    void _pop_text(const std::string &text, Vec2 baseline, Color colour, float alpha);
    // Field-cycle tokens in the order they were seen, so the oldest is forgotten first.
    mutable std::map<std::string, std::string, std::less<>> _art_pending;
    mutable std::set<std::string, std::less<>> _art_missing;
    mutable std::map<std::string, int64_t, std::less<>> _art_used;
    int _raster_draws = 0;
    Dict _attachment_witness;
    double _weapon_angle = 0.0;
    Control *_fx_glow = nullptr;
    bool _fx_glow_was_live = true;

public:
    // What tests and the later layers read.
    // The manifest document and one actor's entry (null without one), both the tree's.
    const Dict &_art() const;
    const Dict *_art_actor(const std::string &name) const;
    const std::deque<Corpse> &corpse_pool() const { return _corpse_pool; }
    const std::set<std::string, std::less<>> &dead_uids() const { return _dead_uids; }
    const std::deque<RimeBinding> &rime_bindings() const { return _rime_bindings; }
    // The enemy of the current snapshot with that uid, or null.
    const SnapshotEnemy *_snapshot_enemy(std::string_view uid) const;
    double dash_age() const { return _dash_age; }
    double boss_reveal_age() const { return _boss_reveal_age; }
    double hero_dead_age() const { return _hero_dead_age; }
    double minion_dismiss_age() const { return _minion_dismiss_age; }
    Vec2 minion_last_position() const { return _minion_last_position; }
    double gait_native_distance() const { return _gait_native_distance; }
    double arena_available() const { return _arena_available; }
    double epic_fit() const { return _epic_fit; }
    double epic_applied() const { return _epic_applied; }
    int raster_fx_draws() const { return _raster_fx_draws; }
    // The legend visuals count their painted bindings and fragments here.
    void count_raster_fx_draws(int n) { _raster_fx_draws += n; }
    const Dict &appearance_profiles() const { return _appearance_profiles; }
    const Dict &attachments() const { return _attachments; }
    const Dict &collection_weapon_art() const { return _collection_weapon_art; }
    const std::map<std::string, TextureRef, std::less<>> &art_textures() const { return _art_textures; }
    const std::vector<RimeFrame> &rime_map() const { return _rime_frames; }
    // Arena body scale computations so far (the cache's misses).
    int arena_scale_computations() const { return _abs_computations; }
    // The serial number of the snapshot taken in last.
    uint64_t snapshot_serial() const { return _snapshot_serial; }

protected:
    // Names the art cache asks for first; the cache itself fills `_art_textures`.
    virtual void _art_request(const std::string &name);
    // A hero action without the base's sparks: the module's visuals stand in for them.
    void _hero_action_without_sparks(const std::string &action);
    // The enemy key's snapshot entry, or null.
    const SnapshotEnemy *_enemy_of_key(std::string_view key) const;
    // The first idle frame's visible box and the actor's pivot, in cell pixels, when both are known.
    struct IdleBox {
        Vec2 pivot;
        std::array<double, 4> bounds{};
    };
    std::optional<IdleBox> _idle_box(const std::string &name) const;
    static Vec2 _actor_pivot(const Dict *entry);
    // The hero's base displayed x (no stage offsets for the hero).
    double _hero_base_x() const;
    // Enemy record of a roster entry, as the actor choice reads it.
    static Enemy _roster_enemy(const VisualEnvelope::Entry &entry);
    // Whether the snapshot counts as an epic fight (the host's epic boss rule).
    bool _epic() const { return _snapshot.epic_boss; }
    Vec2 _view_to_screen(Vec2 view_point) const;

    mutable std::map<std::string, TextureRef, std::less<>> _art_textures;
    std::map<std::string, std::pair<std::string, double>, std::less<>> _actor_clocks;
    std::deque<Corpse> _corpse_pool;
    std::set<std::string, std::less<>> _dead_uids;
    std::map<std::string, double, std::less<>> _hurt_timers;
    std::map<std::string, ForcedAction, std::less<>> _forced_enemy_actions;
    const std::vector<SnapshotEnemy> *_snapshot_enemies_for_attack = nullptr;
    double _hero_dead_age = 0.0;
    double _boss_reveal_age = -1.0;
    double _minion_attack_age = 10.0;
    double _minion_dismiss_age = 10.0;
    Vec2 _minion_last_position;
    List _mimic_rewards;
    RecentKeys _mimic_seen{MIMIC_TOKENS_KEPT};
    List _ember_rewards;
    double _dash_age = -1.0;
    double _gait_native_distance = 0.0;
    double _gait_last_world_x = -1.0;
    TextureRef _rime_texture;
    std::vector<RimeFrame> _rime_frames;
    std::deque<RimeBinding> _rime_bindings;
    double _rime_terminal_age = 0.0;
    int64_t _rime_stage_id = -1;
    double _rime_last_elapsed = -1.0;
    std::map<std::string, double, std::less<>> _rime_hurt_timers;
    Dict _appearance_profiles;
    Dict _attachments;
    Dict _collection_weapon_art;
    int64_t _art_stage = 0;
    // Region rows' templates and tints, read once per region id.
    struct RegionTemplate {
        std::string template_id;
        Color tint = WHITE;
    };
    std::map<std::string, RegionTemplate, std::less<>> _region_templates;
    int _raster_fx_draws = 0;
    bool _classes_loaded = false;
    std::optional<battle_layer_documents::Set> _layer_documents;
    void _load_layer_documents();
    std::optional<ambient_scene_documents::Set> _ambient_documents;
    bool _skill_effects_taken = false;
    std::optional<skill_fx_document::Effects> _skill_effects;
    void _load_skill_effects();
    std::optional<LegendSkillView::Content> _legend_skills;
    bool _legend_adopted = false;
    void _load_legend_skills();

    // Sizing state.
    bool _measuring_top = false;
    mutable std::map<std::string, double, std::less<>> _top_cache;
    struct ScaleInputs {
        Vec2 size;
        double scale = 0.0;
        bool arena_active = false;
        Rect2 arena;
        size_t textures = 0;
        bool operator==(const ScaleInputs &) const = default;
    };
    mutable int64_t _abs_frame = -1;
    mutable double _abs_value = 1.0;
    mutable uint64_t _abs_snapshot = 0;
    mutable std::optional<ScaleInputs> _abs_inputs;
    mutable double _arena_available = 0.0;
    mutable int _abs_computations = 0;
    // The tallest table actor as a boss, for the manifest object and actor count it was measured on.
    struct RosterlessTallest {
        const Dict *actors = nullptr;
        size_t count = 0;
        double tallest = 0.0;
    };
    mutable std::optional<RosterlessTallest> _rosterless_tallest;
    uint64_t _snapshot_serial = 0;
    double _epic_fit = 1.0;
    double _epic_lane_shift = 0.0;
    double _epic_applied = 0.0;
    bool _actor_frame_open = false;
    double _actor_draw_scale = 1.0;
    Vec2 _actor_draw_foot;
    mutable std::map<std::string, double, std::less<>> _stage_offsets;
    mutable std::map<std::string, std::string, std::less<>> _stage_group;
    mutable std::map<std::string, Vec2, std::less<>> _summon_offsets;
    mutable std::map<std::string, int, std::less<>> _summon_slots;
    mutable std::string _summon_sig;
    mutable std::map<std::string, double, std::less<>> _front_extent_px;
    mutable std::map<std::string, double, std::less<>> _body_center_px;

private:
    void _load_class_files();
    // The rime frame map's frames, in frame order.
    static std::vector<RimeFrame> _read_rime_map(const Dict &map);
    double _arena_body_scale_now() const;
    double _actor_top_uncached(const std::string &name) const;
    void _clear_field_state();
};
