#pragma once
// The duel HUD: the overlay across the top of the battle page while an arena duel plays back. The
// two fighters' portraits at the outer ends, their names, two health bars meeting at a "VS"
// medallion with each side's health in numbers, the fight's clock and SKIP; below it, over a dark
// band, the count "3", "2", "1" and the fight word. It reads the combat record every frame and
// changes nothing but asks the playback to skip. `arena_ui::sync_hud` adds it to the battle space
// when a duel begins and frees it on the first HUD update after the duel.

#include "engine/control.h"
#include "engine/geometry.h"

#include <array>
#include <cmath>
#include <string>

class Button;
class Label;
class ScreenHost;

// The band behind the count word: dark in the middle, fading toward both ends, edged in gold.
class ArenaCountBand : public Control {
public:
    static constexpr float BAND_H = 168;
    static constexpr int STRIPS = 24;
    ArenaCountBand();
    void draw(Canvas &canvas) override { _draw_band(canvas); }
    void _draw_band(Canvas &canvas);
};

class ArenaDuelHud : public Control {
public:
    static constexpr const char *NAME = "ArenaDuelHud";
    static constexpr float BAR_H = 46, VS_R = 38, FACE = 54, CLOCK_W = 84, GAP = 6;
    static constexpr int NAME_FONT = 28;
    // Per side (0 the player, 1 the rival): the fill's dark outer and light inner colour.
    struct Fill {
        Color dark, light;
    };
    static constexpr std::array<Fill, 2> FILL = {{
        {Color::bytes(0x3f, 0x8f, 0x35), Color::bytes(0x8f, 0xd1, 0x6f)},
        {Color::bytes(0x8e, 0x24, 0x18), Color::bytes(0xe2, 0x60, 0x3f)},
    }};

    // The square a portrait takes, and the height of the name row.
    static float face_side() { return std::round(FACE / 0.75f); }
    // Portraits, the gap, the bars, a gap of 10, SKIP's 48 and 4 below.
    static float height() { return face_side() + GAP + BAR_H + 10 + 48 + 4; }

    explicit ArenaDuelHud(ScreenHost &host);
    // Once, right after the HUD joined the battle space.
    void build();
    Rect2 bar_rect(int side) const;
    void _layout();
    // A `delta` of 0 or less makes the bars jump.
    void _refresh(double delta);

    // What the bars show, for the tests and the shots.
    double shown(int side) const { return shown_[size_t(side)]; }
    double trail(int side) const { return trail_[size_t(side)]; }

    void process(double dt) override { _refresh(dt); }
    void draw(Canvas &canvas) override;
    void on_resized() override;

private:
    void fit_names();
    void place_count();

    ScreenHost *host_;
    std::array<Label *, 2> names_{};
    std::array<Label *, 2> numbers_{};
    std::array<Control *, 2> faces_{};
    std::array<bool, 2> framed_{};
    std::array<double, 2> shown_{1.0, 1.0};
    std::array<double, 2> trail_{1.0, 1.0};
    Button *skip_ = nullptr;
    Label *clock_ = nullptr;
    Label *vs_ = nullptr;
    Label *count_ = nullptr;
    ArenaCountBand *band_ = nullptr;
    std::string count_word_;
    bool names_dirty_ = true;
    bool built_ = false;
};
