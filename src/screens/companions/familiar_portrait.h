#pragma once
// The familiar portrait of the battle HUD: an 84 px button at the arena's bottom right that shows
// the fused art of the battle and weapon familiars (the player's "wraithkin"), the strike's hits and
// percent, and the strike cooldown as a dark sweep with the seconds left; when the strike is ready
// its rim pulses in the element colour. A tap strikes, or opens the familiars screen when there is
// nothing to strike with. Every "familiar_strike" of the game, tapped or automatic, is drawn over
// the arena: bursts on the struck enemies, the familiar's silhouette sliding in beside the hero and
// the damage in large type.
//
// The battle page builds its HUD through `familiar_portrait::setup`, which makes the one portrait of
// the host (`FamiliarPortrait`) and installs the two battle layers that share its corner, the spirit
// proc effects and the boss skill warnings. Other HUD code finds it by its node names.
//
// A frame costs the burst follow, the stale-root check and the shade; the layout runs only when the
// HUD gate says the host's layout moved, at most twice a second otherwise. The pure rules (caption,
// ratio, sweep polygon, sheet choice, placement, burst sizes) are free functions so tests drive
// them without a screen.

#include "combat/combat_events.h"
#include "companions/familiars.h"
#include "engine/texture.h"
#include "engine/widgets.h"
#include "presentation/boss_knockback_fx.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class GameState;
class ScreenHost;
class TranslationService;

namespace familiar_portrait {

inline constexpr float SIZE = 84.0f;
inline constexpr size_t MAX_BURSTS = 12;
inline constexpr Color NO_ELEMENT_RIM{1.0f, 0.55f, 0.2f};
inline constexpr std::string_view FX_DIR = "assets/presentation/skill_fx/";
// Below this arena height the portrait hides and strikes draw nothing.
inline constexpr float MIN_ARENA_H = 380.0f;
// Every strike scatters its bursts the same way.
inline constexpr uint64_t BURST_SEED = 266;
inline constexpr int SHADE_STEPS = 64;
inline constexpr Color SHADE{0.0f, 0.0f, 0.0f, 0.6f};
inline constexpr Color FRAME_FILL{0.05f, 0.04f, 0.07f, 0.9f};
inline constexpr Color FRAME_BORDER = Color::bytes(0x8a, 0x6a, 0xb0);
inline constexpr Color COMBO_CAPTION = Color::bytes(0xff, 0xd2, 0x7a);
inline constexpr Color CAPTION_OUTLINE = Color::bytes(0x2a, 0x0f, 0x06);
inline constexpr double BURST_FRAME_MS = 70.0;
inline constexpr const char *ACCESSIBLE_NAME = "Wraithkin strike";

// "" for an empty plan, else "%d×%d%%" (translated) with the hits and the percent.
std::string strike_caption(const familiars::StrikePlan &plan, const TranslationService *tr = nullptr);
// Seconds left over the full cooldown, 0 … 1.
double cooldown_ratio(double seconds_left, double cooldown);
// The seconds shown on the sweep: rounded up.
int64_t seconds_shown(double seconds_left);
// The dark part of `square` at ratio `r`: the whole square from 0.98, a sector of r of a turn
// ending at twelve o'clock above 0.02, nothing otherwise (also when it would not triangulate).
std::vector<Vec2> shade_polygon(const Rect2 &square, double r);
// The effect sheet's base name for a strike element; `exists` answers for an image path.
std::string fx_sheet(std::string_view element, const std::function<bool(std::string_view)> &exists);

// Whether the portrait shows: an arena, no window, the gate open and a battle familiar equipped.
struct Scene {
    std::optional<Rect2> arena;
    bool window_open = false;
    bool gate_open = false;
    bool battle_equipped = false;
};
bool shown(const Scene &scene);
// The top-left corner at the arena's bottom right, inside the visible `view`.
Vec2 place(const Rect2 &view, const Rect2 &arena);

// Burst counts and timing: at most 12 bursts spread over the time the hits take.
struct BurstPlan {
    int64_t landed = 1;
    int64_t count = 1;
    double gap = 0.0;
};
BurstPlan burst_plan(int64_t hits);
// The side of an aimed burst on an enemy of on-screen height `body`, in an arena `width` wide.
float aimed_side(double body, float width, bool combo_last);

// Makes the host's portrait when it has none, and installs the spirit proc effects and the boss
// skill warnings when absent. Run while the battle page builds its HUD.
void setup(ScreenHost &main);

} // namespace familiar_portrait

class FamiliarPortrait : public Button {
public:
    FamiliarPortrait();
    ~FamiliarPortrait() override;

    // Builds the widget, hidden, and installs the two battle layers on the host when absent.
    void setup(ScreenHost &host);

    double cooldown_ratio() const;
    // The attribute familiar's tint, or the rim of no element.
    Color rim_color();
    std::string fx_sheet(std::string_view element);
    // Draws a strike over the arena; the effect root, or null when nothing can be drawn.
    Control *play_strike_fx(const FamiliarStrikeEvent &payload);
    // The frame's work.
    void step(double dt);

    // What tests and diagnostics read.
    size_t layouts() const { return layouts_; }
    size_t live_roots() const;
    const std::optional<Rect2> &arena_seen() const { return arena_; }

protected:
    void process(double dt) override;
    void notification(Notice notice) override;

private:
    struct Sheet {
        TextureRef texture;
        boss_knockback_fx::Sheet frames;
    };
    struct LiveBurst {
        NodeRef node;
        std::string uid;
        Point fallback;
        Vec2 offset;
        NodeRef root;
    };
    struct Root {
        NodeRef node;
        Rect2 arena;
    };

    void on_tap();
    void lay_out();
    std::optional<Rect2> find_arena() const;
    void update_art(const Dict &state);
    void update_caption(const Dict &state);
    void follow_bursts();
    void drop_stale_roots();
    const Sheet &sheet_for(std::string_view element);
    void show_silhouette(Control &root, const Rect2 &arena, std::string_view element, double hold);
    void free_root(Control *root);
    TranslationService *translations() const;

    ScreenHost *host_ = nullptr;
    GameState *connected_ = nullptr;
    ScopedConnection event_link_;
    TextureRect *art_ = nullptr;
    Control *shade_ = nullptr;
    Label *seconds_ = nullptr;
    Label *caption_ = nullptr;
    std::string signature_;
    std::string caption_text_;
    std::string caption_locale_;
    bool caption_set_ = false;
    std::string rim_element_;
    Color rim_ = familiar_portrait::NO_ELEMENT_RIM;
    bool rim_known_ = false;
    double pulse_ = 0.0;
    std::optional<Rect2> arena_;
    std::vector<LiveBurst> bursts_;
    std::vector<Root> roots_;
    std::string silhouette_signature_;
    std::unique_ptr<Node> silhouette_held_;
    NodeRef silhouette_;
    std::map<std::string, Sheet, std::less<>> sheets_;
    size_t layouts_ = 0;
    int64_t seconds_text_ = -1;
};
