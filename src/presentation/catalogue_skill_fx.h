#pragma once
// The catalogue skills' battle effects, all from one effects file: per-skill sheets placed at the
// hero or on the targets (some falling as a bolt from the sky), generic element impacts and auras
// for skills without a sheet, two steel hit sheets on every normal hit of an enemy, looping buff
// auras under the hero, a screen flash, a screen shake and an additive bloom glow.
//
// The atlas battle view owns one for its life: it loads it with the effects document the screens'
// content set read (src/presentation/skill_fx_document.h) once it is handed over, tells it the equipped
// skills on every snapshot (`want`), hands it casts and hits from its cues, ages it every frame and
// calls its four draw passes. Casting, residency and ageing live in catalogue_skill_fx.cpp; the
// draw passes in catalogue_skill_fx_draw.cpp. Nothing here changes the fight.

#include "base/json.h"
#include "base/recent_keys.h"
#include "base/rng.h"
#include "engine/geometry.h"
#include "engine/texture.h"
#include "presentation/skill_fx_document.h"

#include <array>
#include <deque>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

struct Enemy;
struct HitEvent;
struct SkillEvent;
namespace thread_load {
class Table;
}
class AtlasBattleView;
class Canvas;
class GameState;
class ResourceCache;

class CatalogueSkillFx {
public:
    static constexpr const char *PATH = skill_fx_document::PATH;
    // The steel hit sheets: each base names an image (".png") and its frame list (".json").
    static constexpr std::array<std::pair<const char *, const char *>, 2> HIT_SHEETS = {
        {{"slash", "assets/presentation/combat_fx/hit_v3/morvane-hit-slash-steel"},
         {"spark", "assets/presentation/combat_fx/hit_v3/morvane-hit-spark-steel"}}};
    static constexpr size_t MAX_IMPACTS = skill_fx_document::MAX_IMPACTS;
    static constexpr size_t MAX_HITS = 12;
    static constexpr size_t CASTS_KEPT = 64;
    static constexpr double HIT_LIFE = 0.5;
    static constexpr double HERO_HEIGHT = 40.0;
    static constexpr double REVEAL_FLASH_SECONDS = 0.6;
    static constexpr double REVEAL_SHAKE_SECONDS = 0.45;
    static constexpr double REVEAL_SHAKE = 7.0;
    // Draw passes.
    static constexpr double SKY_BOLT_SCALE = 1.35;
    static constexpr double SKY_FALL_SECONDS = 0.12;
    static constexpr size_t GLOW_CROWD_LIMIT = 10;
    static constexpr size_t GLOW_MAX = 3;
    static constexpr double FLASH_ALPHA_CAP = skill_fx_document::FLASH_ALPHA_CAP;
    static constexpr int BLOOM_SIZE = 128;

    // The document's sheet layouts and skill placements, as read.
    using Layout = skill_fx_document::Layout;
    using Entry = skill_fx_document::Entry;
    struct Element : skill_fx_document::Element {
        TextureRef impact_texture;
        TextureRef aura_texture;
    };
    // One live sheet animation.
    struct Impact {
        std::string element;
        double age = 0.0;
        Vec2 foot;
        double height = HERO_HEIGHT;
        std::string sheet;
        const Entry *entry = nullptr;
        bool from_hero = false;
        bool at_body = false;
        std::optional<double> clip_x;
        std::optional<Vec2> camera;
        std::optional<float> lane_offset;
        bool follow_camera = false;
        bool camera_mode = false;
        bool stamped = false;
        std::optional<double> tier_scale;
    };
    struct Aura {
        std::string element;
        double age = 0.0;
        double seconds = 1.4;
    };
    struct Hit {
        Vec2 foot;
        double height = HERO_HEIGHT;
        double age = 0.0;
        bool crit = false;
        bool flip = false;
    };
    struct HitSheet {
        TextureRef texture;
        std::vector<Rect2> frames;
        Vec2 pivot{0.5f, 0.5f};
        double frame_time = 0.063;
    };
    struct Flash {
        double timer = 0.0;
        double length = 0.0;
        Color colour = WHITE;
        double alpha = 0.0;
        bool flat = false;
    };
    struct Shake {
        double timer = 0.0;
        double length = 0.0;
        double strength = 0.0;
    };
    // A looping buff aura drawn under the hero, with its picture once taken.
    struct AuraKind : skill_fx_document::AuraKind {
        bool loaded = false;
        TextureRef image;
    };
    // The opaque centre line of a bolt cell: top x, top row and bottom x, in cell pixels.
    struct BoltLine {
        double top_x = 0.0;
        double top_row = 0.0;
        double bottom_x = 0.0;
    };

    CatalogueSkillFx();
    CatalogueSkillFx(const CatalogueSkillFx &) = delete;
    CatalogueSkillFx &operator=(const CatalogueSkillFx &) = delete;

    // Takes the effects document as the screens' content set read it (none: the effects stay off)
    // and reads the hit sheets from the packaged root; the view calls it once at start-up, with its
    // tree's table of threaded loads (may be null). Without a display no worker loads are started.
    void load(const skill_fx_document::Effects *effects, ResourceCache *files, bool headless,
              thread_load::Table *loads);
    // The pictures `load` takes and the skill sheets `want` takes, for worker loads at start-up:
    // every element's impact and aura, every sheet and the two steel hit sheets. None when the
    // document is off.
    static std::vector<std::string> prefetch_paths(const skill_fx_document::Effects *effects,
                                                   ResourceCache &files);

    // Residency and lookup.
    void want(const std::vector<std::string> &skill_ids);
    // The skill's entry; none without one or without its sheet. Makes the sheet resident.
    const Entry *skill_entry(std::string_view id);
    bool replaces_legend(std::string_view id) const;

    // Cues.
    bool cast(AtlasBattleView &view, const SkillEvent &cast);
    void hit(AtlasBattleView &view, const HitEvent &hit);
    void boss_reveal(bool low_effects, bool screen_shake);
    void tick(double delta);
    bool active() const;
    Vec2 shake_offset(double time) const;

    // Draw passes (catalogue_skill_fx_draw.cpp).
    void draw_buff_auras(AtlasBattleView &view, Vec2 foot, double body_scale,
                         const std::vector<std::string> &kinds, double time);
    void draw_world(AtlasBattleView &view);
    void draw_screen(AtlasBattleView &view, const Rect2 &rect);
    void draw_glow(AtlasBattleView &view, Canvas &canvas);
    static TextureRef bloom_texture();
    // An impact's rectangle moved right so that it starts no further left than the clip line.
    static Rect2 clip_region(const Rect2 &rect, std::optional<double> clip_x);

    // Tiers from the rarity table, as a share of the highest: a rarity's (case aside, unknown ones
    // count as the lowest) and a skill's.
    static double tier_of(std::string_view rarity);
    static double tier(const GameState *game, std::string_view id);
    static double tier_scale(double t) { return 1.0 + 0.25 * t; }

    bool ready = false;
    // 0 to 1: the rarity tier of the last cast taken.
    double last_tier = 0.0;
    // Draws the hit flips; seeded by tests, never the game's generator.
    Rng rng{0x5eedf00dULL};

    // What the draw passes and tests read.
    const std::deque<Impact> &impacts() const { return impacts_; }
    const std::vector<Aura> &auras() const { return auras_; }
    const std::deque<Hit> &hits() const { return hits_; }
    const Flash &flash() const { return flash_; }
    const Shake &shake() const { return shake_; }
    const Layout &impact_layout() const { return impact_; }
    const Layout &aura_layout() const { return aura_; }
    // Which buff aura kinds a raised stat shows, in the hero's order, each once.
    std::vector<std::string> buff_aura_kinds(const std::vector<std::string> &stats) const;
    const Layout *sheet_layout(std::string_view id) const;
    const Element *element(std::string_view name) const;
    const HitSheet &hit_sheet(size_t index) const { return hit_sheets_[index]; }
    bool sheet_resident(std::string_view id) const;
    bool sheet_started(std::string_view id) const;
    const std::set<std::string, std::less<>> &wanted() const { return wanted_; }
    // The frame shift of an impact now, and its frame (held on the last).
    Vec2 frame_shift(const AtlasBattleView &view, const Impact &impact) const;
    const Layout &layout_of(const Impact &impact) const;
    static int impact_frame(const Layout &layout, double age);
    // The bolt line of one cell of a sheet, computed once per texture and cell.
    BoltLine bolt_line(const TextureRef &texture, const Layout &layout, int frame);

private:
    struct SheetState {
        std::string path;
        TextureRef texture;
        bool taken = false;
        bool started = false;
    };
    TextureRef take_sheet(std::string_view id);
    const Entry *entry_for(std::string_view id);
    void stamp(const AtlasBattleView &view);
    void apply_tier(const GameState *game, std::string_view id, bool low);
    void set_element_flash(const std::string &element, double timer_share);
    Vec2 hero_foot(const AtlasBattleView &view) const;
    Vec2 target_point(const AtlasBattleView &view, const Enemy &target) const;

    // The world pass's pieces; `glow` draws the enlarged copy and bloom instead.
    struct Placed {
        const Layout *layout = nullptr;
        TextureRef texture;
        int frame = 0;
        double s = 1.0;
        Vec2 centre;
        Vec2 shift;
        Rect2 rect;
        bool sky = false;
    };
    std::optional<Placed> place_impact(AtlasBattleView &view, const Impact &impact, double body,
                                       double extra_scale);
    void draw_sky_bolt(Canvas &canvas, const Placed &placed, const Impact &impact, Color tint);

    ResourceCache *files_ = nullptr;
    thread_load::Table *loads_ = nullptr;
    bool loaded_ = false;
    bool headless_ = false;
    std::map<std::string, Element, std::less<>> elements_;
    std::map<std::string, Layout, std::less<>> layouts_;
    std::map<std::string, Entry, std::less<>> entries_;
    std::map<std::string, SheetState, std::less<>> sheets_;
    std::set<std::string, std::less<>> replace_legend_;
    std::map<std::string, AuraKind, std::less<>> aura_kinds_;
    std::map<std::pair<uint64_t, int>, BoltLine> bolt_lines_;
    std::map<uint64_t, std::shared_ptr<const Image>> bolt_pixels_;
    Layout impact_;
    Layout aura_;
    double flash_seconds_ = 0.16;
    double flash_alpha_ = 0.22;
    double shake_single_ = 3.0;
    double shake_multi_ = 3.0;
    double shake_seconds_ = 0.28;
    double glow_scale_ = 1.6;
    std::string evade_aura_;
    std::map<std::string, std::string, std::less<>> aura_by_stat_;
    std::array<HitSheet, 2> hit_sheets_;
    std::set<std::string, std::less<>> wanted_;
    RecentKeys casts_seen_{CASTS_KEPT};
    std::deque<Impact> impacts_;
    std::vector<Aura> auras_;
    std::deque<Hit> hits_;
    Flash flash_;
    Shake shake_;
};
