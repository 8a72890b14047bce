#pragma once
// The battle HUD's drawn widgets: the shade over a skill slot that waits (`SkillCooldownVeil`), the
// two stacked boss gauges with their seals (`EncounterGauges`), the mana gauge (`FocusGauge`) and
// the body of every page (`QuietPage`). They keep no game state: the battle page and the arena
// strip make them, the HUD refresh writes their fields and asks for a redraw. Pictures are handed
// in when the page is built; a widget whose picture is missing draws its own stand-in.

#include "base/files.h"
#include "base/json.h"
#include "engine/containers.h"
#include "engine/control.h"
#include "engine/style_box.h"
#include "engine/texture.h"
#include "engine/widgets.h"

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

class ContentDB;

namespace hud_gauges {

inline constexpr std::string_view HOURGLASS_ART = "assets/presentation/ui/encounter_hourglass_v1_tight.png";
inline constexpr std::string_view SKULL_ART = "assets/presentation/ui/boss_skull_v2.png";
inline constexpr std::string_view MANA_TRACK_ART = "assets/presentation/ui/profile_finish/mana_track.svg";
inline constexpr std::string_view MANA_FILL_ART = "assets/presentation/ui/profile_finish/mana_fill.svg";

// The veil's caption: the strikes still needed on a charge slot, else the seconds (one decimal
// below 10 s, whole seconds rounded up from 10 s on).
std::string veil_caption(double remaining_seconds, int charge_count, int charge_needed);
// The fill of health layer `layer` and the darkened layer painted beneath it.
struct LayerColors {
    Color fill;
    Color beneath;
};
LayerColors layer_colors(int layer);
// The size a layer caption is drawn at: from 30 down by one while above 16 and wider than 46.
int layer_caption_size(const std::function<float(int size)> &width_at);
// Band `i` (0..9) of a page's vignette: the rectangle it leaves clear and its shade.
struct VignetteBand {
    Rect2 inner;
    Color shade;
};
VignetteBand vignette_band(const Rect2 &view, int i);
// The four rectangles between `view`'s edges and `inner`: above, below, left, right.
std::array<Rect2, 4> band_rects(const Rect2 &view, const Rect2 &inner);

} // namespace hud_gauges

// The shade over a waiting skill slot; a tap passes through it.
class SkillCooldownVeil : public Control {
public:
    explicit SkillCooldownVeil(std::string name = "CooldownVeil");

    double remaining_ratio = 0.0;
    double remaining_seconds = 0.0;
    int charge_count = -1;
    int charge_needed = 0;
    bool unavailable = false;
    bool _was_waiting = false;
    double _flash = 0.0;

    static constexpr double FLASH_FADE = 2.2; // per second
    static constexpr int CAPTION_SIZE = 34;

protected:
    void process(double dt) override;
    void draw(Canvas &canvas) override;
};

// The encounter timer over the boss health, each with a round seal at its left end.
class EncounterGauges : public Control {
public:
    explicit EncounterGauges(std::string name = "EncounterGauges");

    static constexpr std::array<float, 2> BAR_STARTS = {0.0f, 0.52f};
    static constexpr float BAR_HEIGHT = 0.38f;
    static constexpr float SEAL = 38.0f;
    static constexpr float ICON = 32.0f;
    static constexpr Color ROW_COLORS[2] = {Color::bytes(0x3f, 0x86, 0xc4), Color::bytes(0xb0, 0x47, 0x3d)};
    static constexpr Color LAYER_COLORS[2] = {Color::bytes(0xc0, 0x39, 0x2b), Color::bytes(0xe0, 0x4a, 0x3a)};

    double time_ratio = 0.0;
    double health_ratio = 0.0;
    std::string time_caption;
    std::string health_caption;
    int health_layer = -1;
    std::string layer_caption;
    std::string boss_element;
    // How far a telegraphed boss attack has wound up (0..1) and how to answer it; a frame over a
    // side mode's fight sets them, empty without a telegraph.
    double tell_ratio = 0.0;
    std::string counter_hint;

    Rect2 bar_rect(int i) const;
    Vec2 seal_center(int i) const;
    // Stores the value as a known element (else ""), names it in the tooltip and shows it on the
    // boss's element badge.
    void set_boss_element(const ContentDB &db, const Value &value);
    static constexpr std::string_view BOSS_BADGE = "BossElementBadge";
    static constexpr float BOSS_BADGE_DP = 30;
    Control *boss_badge() const { return boss_badge_; }
    // Places the glyph children on their seals (only inside the tree).
    void lay_out_glyphs();
    // The frame every instance draws its rows in.
    static StyleBoxRef gauge_frame();

protected:
    void notification(Notice notice) override;
    void on_resized() override;
    void draw(Canvas &canvas) override;

private:
    void draw_row(Canvas &canvas, int i);
    Control *boss_badge_ = nullptr;
};

// The mana gauge: the track art over the whole control, the fill art cropped to the share, and
// nine tenth marks. Without its art, the field gauge's track and a blue fill stand in.
class FocusGauge : public ProgressBar {
public:
    explicit FocusGauge(std::string name = "FocusGauge");
    TextureRef track;
    TextureRef fill;
    static constexpr Color STAND_IN_FILL = Color::bytes(0x3a, 0x7b, 0xd5);

protected:
    void draw(Canvas &canvas) override;
};

// The body of a page: the quiet background, the page's backdrop art cover-fitted over the part that
// shows, and a vignette.
class QuietPage : public VBoxContainer {
public:
    explicit QuietPage(std::string name = "QuietPage");
    bool quiet_background = false;
    TextureRef backdrop;
    Color backdrop_tint{0.62f, 0.58f, 0.55f, 1.0f};
    static constexpr Color BACKGROUND = Color::bytes(0x3e, 0x32, 0x29);

    // The part of the page that shows: all of it, or only the visible part under a scroll area.
    Rect2 visible_view() const;

protected:
    void on_resized() override;
    void draw(Canvas &canvas) override;
};
