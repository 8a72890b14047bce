#pragma once
// The battle's damage numbers and miss labels: one control over the damage band, a child of the
// battle view named "AuthoritativeDamageReadout". The view places, scales and sizes it so that its
// units are world units, and hands it each hit with an anchor; the readout decides whether the
// number may appear, formats it, fits its font, finds it a free lane above the anchor, keeps it for
// `LIFE` seconds and fades it out. A number never moves once placed, except when the view shifts
// them all to follow a moved band.
//
// Twelve entry records are made with the readout and circulate between the free list and the
// numbers on screen, so placing a number allocates nothing in steady state. Main thread only.

#include "base/json.h"
#include "engine/control.h"
#include "engine/font.h"

#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct HitEvent;
struct MissEvent;
class DamageReadout : public Control {
public:
    static constexpr std::array<const char *, 6> TAGS = {"physical",  "fire",   "ice",
                                                         "lightning", "poison", "dark"};
    static constexpr std::array<const char *, 6> COLORS = {"e1dacb", "ff604f", "87dcf4",
                                                           "f3d36b", "a6da8a", "c7a2ed"};
    static constexpr std::array<Color, 6> TAG_COLORS = {
        Color::bytes(0xe1, 0xda, 0xcb), Color::bytes(0xff, 0x60, 0x4f), Color::bytes(0x87, 0xdc, 0xf4),
        Color::bytes(0xf3, 0xd3, 0x6b), Color::bytes(0xa6, 0xda, 0x8a), Color::bytes(0xc7, 0xa2, 0xed)};
    // Numbers without a known element, miss labels among them.
    static constexpr Color UNTAGGED = Color::bytes(0xc6, 0xc8, 0xcc);
    static constexpr Color DEATH_STRIKE = Color::bytes(0xb4, 0x8c, 0xff);
    static constexpr Color OUTLINE{0.025f, 0.025f, 0.03f, 1.0f};
    static constexpr double LIFE = 0.85;
    static constexpr size_t POOL = 12;
    static constexpr size_t LOW_FX_CAP = 4;
    static constexpr int PER_TARGET_CAP = 3;
    static constexpr int LOW_FX_PER_TARGET_CAP = 2;
    static constexpr double FULL_DAMAGE_LIMIT = 1e18;
    static constexpr int LANES = 12;
    static constexpr float BOX_HEIGHT = 28.0f;
    static constexpr float LANE_STEP = 31.0f;
    static constexpr float FIRST_LANE_RISE = 34.0f;
    static constexpr float EDGE = 4.0f;

    struct Entry {
        double age = 0.0;
        Rect2 rect; // readout units
        std::string text;
        int tag_index = -1;
        std::string target; // "hero" or the enemy's uid
        bool critical = false;
        bool death_strike = false;
        int font_size = 15;
    };

    DamageReadout();
    ~DamageReadout() override;

    // Places the number of a hit, or `text` for a miss, at `anchor`, in readout units; false when
    // refused, and nothing changes then.
    bool accept_hit(const HitEvent &hit, Vec2 anchor);
    bool accept_miss(const MissEvent &miss, const std::string &text, Vec2 anchor);
    // Every number back to the pool at once (a cut, a special battle opening).
    void reset_encounter();

    // The number's text: grouped digits, or with `compact` the short table that always shows one
    // decimal. Non-finite and non-positive values show "0".
    static std::string format_value(double value, bool compact = true);
    std::string value_text(double value, bool compact = true) const;
    // The font size, in readout units, that keeps `text` inside the width limit.
    int fitted_font_size(std::string_view text, bool critical) const;
    // The width of `text` at `size` in the label font (half the size per character without one).
    float text_width(std::string_view text, int size) const;

    // Low-effects mode: fewer numbers, no fade. Switching it trims the oldest numbers.
    void set_low_fx(bool on);
    bool low_fx() const { return low_fx_; }
    bool compact_numbers = true;

    // Numbers on screen, oldest first; the view moves them all when the band moves.
    const std::vector<Entry *> &entries() const { return entries_; }
    void shift_entries(Vec2 delta);
    size_t free_records() const { return slots_.size(); }
    // The opacity a number is drawn at.
    double entry_alpha(const Entry &entry) const;
    Color entry_color(const Entry &entry) const;

    // `amount` and `absorbed` are finite and not negative.
    static bool valid_amounts(const HitEvent &hit);

    // The per-frame ageing (run by `process`; tests drive it by hand).
    void advance(double delta);

protected:
    void process(double delta) override;
    void draw(Canvas &canvas) override;

private:
    // Places `text` for `target` ("hero" or an enemy's uid); the tag of `element`, if it has one.
    bool place(const std::string &target, const std::string &text, std::string_view element, bool critical,
               bool death_strike, Vec2 anchor);
    FontRef label_font() const;
    void release_front(size_t count);

    bool low_fx_ = false;
    bool clear_pending_ = false;
    std::vector<std::unique_ptr<Entry>> records_;
    std::vector<Entry *> entries_;
    std::vector<Entry *> slots_;
};
