#pragma once
// The loading band: the darkened bottom of a loading screen with its framed lava bar (`LoadBar`),
// a status line (`BootStatus`, which other modules find by name) and tips that change every 5 s.
// The boot loader builds one without texts, the boot cover one with them. The bar's value and the
// last tip shown carry over from one band to the next through the tree's `LoadingHandoff`, so the
// two screens read as one bar that never moves back.
//
// Pictures come from the art cache (the tree's `ResourceCache`). Without the frame and lava
// pictures the bar draws a flat track and fill over its inner rect; glow, embers and seal cap are
// left out without theirs.

#include "base/rng.h"
#include "engine/platform.h"
#include "engine/widgets.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>

class ParticleEmitter;
class ResourceCache;
class Tree;

// What one loading band leaves the next in the same tree (`Tree::shared`): the bar's value, until
// the boot cover is dismissed, and the last tip shown.
struct LoadingHandoff {
    std::optional<double> value;
    std::optional<int> tip;
};

class LoadingBand : public Control {
public:
    static constexpr double TIP_SECONDS = 5.0;
    static constexpr double TIP_FADE = 0.35;
    static constexpr float GRADIENT_TOP = 0.74f;
    static constexpr float BAR_WIDTH = 0.64f;
    static constexpr std::array<const char *, 15> TIPS = {
        "Hold a Growth button to level it up again and again.",
        "Blessings stack up to 2 hours. Offline, they keep half their bonus.",
        "Offline earnings build up for up to 10 hours. Watch the video to double them.",
        "Attendance gives Ash, Rift and Grove Candles: your dungeon keys.",
        "Vigil Grove: each hit breaks one crystal layer. Use multi-hit skills.",
        "Play-time chests only count time while the game is open.",
        "A Stronger Weapon card at the edge of battle equips it with one tap.",
        "5 identical items combine into the next grade. Batch Combine does them all.",
        "Low-tier Runes combine 3 into 1 of the next tier.",
        "If Auto Boss fails, you drop one stage. It returns once you are 10% stronger.",
        "Bosses have a time limit. Out of time? Upgrade your gear and try again.",
        "Dungeons, Attendance and Play-time chests reset at 00:00 UTC.",
        "After a won boss fight or dungeon, one ad can double the reward (3 a day).",
        "Mail gifts expire. Use Claim all in the Mailbox.",
        "Wraithkin strikes land several hits, each a share of your ATK.",
    };
    static constexpr Color SHADE{0.03f, 0.02f, 0.03f, 1};
    static constexpr Color STATUS_COLOR{0.86f, 0.78f, 0.66f, 1};
    static constexpr Color TIP_COLOR = Color::bytes(0xf1, 0xe6, 0xcb);

    // Builds the band in `parent` (inside the tree, for its pictures and the safe area): the bar
    // starts at the larger of `start` and the stored hand-off value; `text` shows the status line
    // and the tips.
    static LoadingBand *build(Control &parent, double start = 0.0, bool text = true);
    // The hand-off value `tree` keeps, 0 when there is none.
    static double handoff(Tree &tree);
    // The unsafe strip at the bottom of the screen in view units: 0 off phones, else the strip's
    // pixels scaled from the window's height to the view's.
    static float bottom_inset_for(std::string_view platform, Vec2i window, SafeArea safe, float view_height);

    explicit LoadingBand(bool text);

    bool with_text = true;
    float bottom_inset() const;
    // Raises the bar to `v` (clamped to 0..1) when above it, never lowers it; then stores the
    // bar's value for the next band.
    void set_value(double v);
    double value() const;
    void set_status(const std::string &text);
    void set_tip_visible(bool on);
    std::string tip_text() const;
    int tip_index() const { return _tip_index; }
    double tip_clock() const { return _tip_clock; }

    class LoadBar;
    LoadBar *bar() const { return _bar; }
    Label *status_label() const { return _status; }
    Label *tip_label() const { return _tip; }

protected:
    void notification(Notice notice) override;
    void process(double dt) override;

private:
    void build_children(ResourceCache *art, double start);
    void show_tip(int index);

    LoadBar *_bar = nullptr;
    Label *_status = nullptr;
    Label *_tip = nullptr;
    int _tip_index = -1;
    double _tip_clock = 0.0;
    float _inset = 0;
    float _tip_alpha = 0;
};

// The framed lava bar: a nine-slice frame drawn at 0.675 of its picture size, the lava fill over
// the frame's inner rect up to the value, a glow and embers at the lava's leading edge and the
// seal cap at its left end.
class LoadingBand::LoadBar : public Range {
public:
    static constexpr std::string_view FRAME = "assets/presentation/ui/ui_v3/title_band.png";
    static constexpr Sides FRAME_MARGIN{42, 18, 42, 18};
    static constexpr std::string_view LAVA = "assets/presentation/ui/ui_v3/button_red.png";
    static constexpr Rect2 LAVA_REGION{20, 16, 180, 44};
    static constexpr std::string_view FLARE = "assets/presentation/fx/summon_reveal_v1/flare.png";
    static constexpr Rect2 FLARE_CELL{20, 116, 56, 56};
    static constexpr std::string_view SPARK = "assets/presentation/map_v2/path_ember.png";
    static constexpr std::string_view SEAL = "assets/presentation/ui/loading_seal.png";
    static constexpr float frame_scale = 0.675f;
    // The stand-in without the frame and lava pictures.
    static constexpr Color TRACK = Color::bytes(0x19, 0x1b, 0x1b);
    static constexpr Color TRACK_BORDER = Color::bytes(0x80, 0x75, 0x56);
    static constexpr Color FILL = Color::bytes(0x9c, 0x74, 0x49);
    static constexpr float TRACK_BORDER_WIDTH = 2;

    explicit LoadBar(ResourceCache *art);

    // The frame's inside, where the lava runs.
    Rect2 inner() const;
    // How far the lava runs, 0..1.
    double fill_ratio() const;
    // The point of the lava's leading edge.
    Vec2 edge_point() const;

    class LavaFill;
    class EdgeGlow;
    LavaFill *lava() const { return lava_; }
    EdgeGlow *glow() const { return glow_; }
    ParticleEmitter *embers() const { return embers_; }
    TextureRect *seal_cap() const { return seal_; }
    bool has_frame() const { return frame_ != nullptr; }

protected:
    void on_resized() override { relayout(); }
    void draw(Canvas &canvas) override;

private:
    void relayout();

    TextureRef frame_;
    LavaFill *lava_ = nullptr;
    EdgeGlow *glow_ = nullptr;
    ParticleEmitter *embers_ = nullptr;
    TextureRect *seal_ = nullptr;
};

// The lava: worked out per pixel every frame into a picture the size of the fill, drifting toward
// the leading edge, with a travelling wave of light, a sheen at the top, a shade at the bottom
// and a bright leading edge; nothing beyond the value.
class LoadingBand::LoadBar::LavaFill : public Control {
public:
    explicit LavaFill(TextureRef lava);

    double tiles = 4.0;
    double ratio = 0.0;
    // The fill at time `t` for a picture of `size` pixels: its lit columns, up to `ratio` of the
    // width (none at 0).
    Image render(Vec2i size, double t) const;
    const TextureRef &picture() const { return frame_; }
    double clock() const { return t_; }

protected:
    void notification(Notice notice) override;
    void process(double dt) override;
    void draw(Canvas &canvas) override;

private:
    TextureRef lava_;
    TextureRef frame_;
    double t_ = 0;
};

// The flare cell at the lava's edge, added in the warm tint and faded out from its middle,
// flickering. The fade is worked into the picture once.
class LoadingBand::LoadBar::EdgeGlow : public Control {
public:
    static constexpr Color TINT{1.0f, 0.62f, 0.25f, 1};
    explicit EdgeGlow(TextureRef flare);
    static float flicker_at(double t);
    // How much of the picture shows at a distance from the middle (shares of the cell's side).
    static float disc_at(float distance);
    // The flare's cell, faded.
    static Image disc(const Image &flare);
    const TextureRef &picture() const { return glow_; }

protected:
    void notification(Notice notice) override;
    void process(double dt) override;
    void draw(Canvas &canvas) override;

private:
    TextureRef glow_;
    double t_ = 0;
};
