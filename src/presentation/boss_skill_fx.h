#pragma once
// The boss skill warnings: one node of the main screen, "BossSkillFx" at draw order 29, that never
// takes a touch. While a boss charges a pattern it shows the warning plate (a balloon whose tail
// points at the boss, with the pattern's icon, its name and three skull pips that burn out as the
// charge runs), pulses an edge vignette over the arena, and blinks in the last moments. When the
// pattern fires it plays a one-shot burst at the boss, in the field or at the hero, by the kind of
// skill. It also hosts the knockback notices (boss_knockback_fx.h).
//
// Its input comes from watched games: the main screen's own from the first frame on, and the trial
// games that side-mode screens register with their battle views through `watch`. Games are held
// weakly; one that is gone drops out. The plate follows the first watched game with an active
// telegraph, frame by frame, from its typed combat record. The familiar portrait makes the node.
//
// The pure rules of the plate and the burst (pips, blink, vignette, placement, sizes, anchors) are
// free functions below, so tests drive them without a screen.

#include "base/json.h"
#include "base/signal.h"
#include "combat/combat_events.h"
#include "combat/combat_state.h"
#include "engine/control.h"
#include "engine/texture.h"
#include "presentation/boss_knockback_fx.h"

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class BattleView;
class GameState;
class ScreenHost;
class Label;
class TextureRect;

namespace boss_skill_fx {

inline constexpr const char *FX_DIR = "assets/presentation/boss_fx/";
inline constexpr std::array<std::string_view, 2> BOSS_KINDS = {"barrier", "enrage"};
inline constexpr std::array<std::string_view, 1> FIELD_KINDS = {"summon"};
inline constexpr double PULSE_LAST = 0.4;
inline constexpr double BODY_HALF_WIDTH = 0.42;
inline constexpr float BALLOON_W = 560.0f;
inline constexpr float BALLOON_EDGE = 14.0f;
inline constexpr Vec2 TAIL_SIZE{52.0f, 37.0f};
inline constexpr float TAIL_OVERLAP = 12.0f;
inline constexpr int PIP_COUNT = 3;
inline constexpr Color PIP_LIT{1.25f, 0.62f, 0.3f};
inline constexpr Color PIP_DARK{0.22f, 0.2f, 0.2f};
inline constexpr Color HOT_TINT{1.35f, 0.7f, 0.6f};
inline constexpr Color NAME_COLOR = Color::bytes(0xd8, 0x36, 0x2c);
inline constexpr Color NAME_OUTLINE{0.03f, 0.0f, 0.0f};
inline constexpr int NAME_OUTLINE_WIDTH = 7;
inline constexpr int NAME_MIN_SIZE = 18;
// The plate's stand-ins when artgen's art is missing.
inline constexpr Color STAND_IN_FILL = Color::bytes(0x2a, 0x16, 0x13);
inline constexpr Color STAND_IN_BORDER = Color::bytes(0xd8, 0x36, 0x2c);
inline constexpr Sides BALLOON_CONTENT{22, 14, 26, 14};
inline constexpr double BURST_FRAME_MS = 80.0;
// A companion duel's swing sheets share this stem; the rest is the element.
inline constexpr std::string_view COMPANION_STEM =
    "assets/presentation/skill_fx/companion_v274/companion_swing_";
// Ids that name files: letters, digits and "_", at most this long.
inline constexpr size_t ID_MAX = 48;

inline constexpr const char *WARNING_GLYPH = "assets/presentation/ui/glyphs_v1107/boss_warning.png";
inline constexpr const char *BALLOON_BODY = "assets/presentation/boss_fx/warning_balloon/balloon_body.png";
inline constexpr const char *BALLOON_TAIL = "assets/presentation/boss_fx/warning_balloon/balloon_tail.png";
inline constexpr const char *EDGE_VIGNETTE = "assets/presentation/boss_fx/warning_balloon/edge_vignette.png";
// The vignette's art fades over this many texels from each edge and is clear inside; it is drawn
// as a nine-slice with its clear middle left out, so a frame pays for the arena's rim only.
inline constexpr float VIGNETTE_EDGE = 36.0f;
inline constexpr const char *PIP_SKULL = "assets/presentation/ui/boss_skull_v2.png";
// The HUD pieces the plate keeps below; the first three belong to the battle page, the others to
// the special battle frame.
inline constexpr std::array<std::string_view, 5> HUD_NODES = {"EncounterGauges", "PanelEncounterGauges",
                                                              "BattleStageOverlay", "SpecialEncounterGauges",
                                                              "SpecialStageBanner"};

// Paths. An id that fails the id check names no file: "".
bool valid_id(std::string_view id);
std::string sheet_path(std::string_view pattern_id);
std::string icon_path(std::string_view pattern_id);
// A companion's swing sheet base: accepted only as the stem and an element that passes the id check.
bool valid_companion_sheet(std::string_view base);
// "boss", "field" or "hero".
std::string_view anchor_for(std::string_view kind);
// The share of a frame's height above its ground row; the pivot's y without a usable row.
double ground_share(const boss_knockback_fx::Sheet &sheet);

// How lit pip `index` is at `progress`: 1 lit, 0 burnt out.
double pip_glow(double progress, int index);
Color pip_tint(double progress, int index);
// The plate's multiplier: hot (`remaining` at most `PULSE_LAST`) blinks at 6 Hz on the clock.
bool is_hot(double remaining);
Color blink_tint(double remaining, double clock);
double vignette_alpha(double clock, bool hot);

// The name and icon sizes of an arena width.
int name_font_size(float arena_width);
float icon_px(float arena_width);
// The balloon's smallest width in an arena.
float balloon_room(float arena_width);
// From `start` down by one while above the floor and the row is too wide for the room.
int fit_name(int start, float room, const std::function<float(int)> &row_width_at);
// The tail's x in a balloon of `width` aimed at `aim` (0 left edge, 1 right edge).
float tail_x(float width, double aim);

// Where the plate goes: its top-left corner, its scale and the tail's aim, all in canvas units.
struct PlateInputs {
    Vec2 chest;
    double body = 0.0;
    Rect2 body_rect; // empty: unknown
    Rect2 arena;
    float hud_floor = 0.0f;
    Vec2 size; // the plate at aim 0.5
};
struct PlatePlace {
    Vec2 position;
    float scale = 1.0f;
    double aim = 0.5;
};
PlatePlace place_plate(const PlateInputs &in);

// The lowest bottom among the rectangles that overlap the arena, never above its top.
float hud_floor(const Rect2 &arena, const std::vector<Rect2> &pieces);

// Where a burst stands: its rectangle in canvas units.
struct BurstInputs {
    std::string_view anchor;
    Vec2 boss;
    double body = 0.0;
    Vec2 hero_foot;
    Rect2 arena;
    float hud_floor = 0.0f;
    double aspect = 1.0; // frame height / width
    Vec2 pivot{0.5f, 0.5f};
};
Rect2 burst_rect(const BurstInputs &in);

} // namespace boss_skill_fx

class BossSkillFx : public Control {
public:
    BossSkillFx();
    ~BossSkillFx() override;

    // Keeps the main screen as host and takes the node's name, order and touch rule.
    void setup(ScreenHost &main);
    // Follows a game's telegraphs and events; `view` shows that game (null: the host's battle).
    // An empty handle is ignored; a game already watched only takes the new view.
    void watch(std::weak_ptr<GameState> source, BattleView *view = nullptr);
    // Starts the burst of a boss skill; the sprite, or null when nothing plays.
    Control *play(const BossSkillEvent &skill, BattleView *battle, const Rect2 &arena);
    // The frame's work: the clock, the main game watched, the plate updated.
    void step(double dt);

    // What tests and diagnostics read.
    const std::string &plate_key() const { return key_; }
    double clock() const { return clock_; }
    size_t watched() const;
    // How many watched games still hold a live connection.
    size_t connected() const;

protected:
    void process(double dt) override;

private:
    struct Source {
        std::weak_ptr<GameState> game;
        GameState *raw = nullptr; // compared only, never followed without the handle
        NodeRef view;
        ScopedConnection link;
    };
    struct Burst {
        TextureRef texture;
        boss_knockback_fx::Sheet sheet;
    };

    void on_event(Source &source, const CombatEvent &event);
    BattleView *battle_for(Source &source) const;
    std::optional<Rect2> arena() const;
    float hud_floor(const Rect2 &arena);
    void update_plate();
    void build_plate(const BossTelegraph &mark, const Rect2 &arena);
    void lay_out(double aim);
    void set_pips(double progress);
    void update_vignette(const Rect2 &arena, bool hot);
    void drop_plate();
    const Burst &burst_sheet(const BossSkillEvent &skill);
    TextureRef art(std::string_view path);
    bool low_effects() const;

    ScreenHost *host_ = nullptr;
    std::vector<std::unique_ptr<Source>> sources_;
    std::map<std::string, Burst, std::less<>> bursts_;
    std::string key_;
    NodeRef plate_;
    Control *balloon_ = nullptr;
    Control *tail_ = nullptr;
    std::array<Control *, boss_skill_fx::PIP_COUNT> pips_{};
    NodeRef vignette_;
    double clock_ = 0.0;
    std::vector<NodeRef> hud_;
};
