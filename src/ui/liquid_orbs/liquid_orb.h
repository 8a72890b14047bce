#pragma once
// A liquid orb: a round vessel whose liquid level shows a value against its maximum, with the
// resource's caption and its numbers beside or under it. The liquid is drawn with the canvas (a
// circle cut by a sine wave, a lighter band on its surface, a ring for the rim) and moves only while
// motion is wanted, allowed (neither low effects nor reduced motion) and the orb overlaps the
// screen; a standing orb runs no per-frame work. The resource row (`liquid_resource_row.h`) holds
// two of them; the battle page may derive compact forms that replace `_layout` and
// `_reserved_numeric_width`.

#include "engine/font.h"
#include "engine/widgets.h"

#include <string>
#include <string_view>

class LiquidOrb : public Control {
public:
    static constexpr float ORB_SIZE = 144;
    static constexpr Color TEXT_COLOR = Color::bytes(0xee, 0xe9, 0xd8);
    static constexpr Color HEALTH_LIQUID = Color::bytes(0x86, 0x1d, 0x2b);
    static constexpr Color FOCUS_LIQUID = Color::bytes(0x23, 0x5f, 0x99);
    // The vessel's inside where no liquid is.
    static constexpr Color EMPTY = Color::bytes(0x14, 0x11, 0x10);
    // Radians of wave a second while the liquid moves.
    static constexpr double WAVE_SPEED = 2.4;

    explicit LiquidOrb(std::string name = "LiquidOrb");

    // Values: not finite counts as 0; an empty text shows both numbers in full, joined by " / ".
    void set_resource(double current, double maximum, const std::string &value_text = "");
    void set_value(double current, double maximum, const std::string &value_text = "") {
        set_resource(current, maximum, value_text);
    }
    // "focus", or anything else for "health".
    void set_kind(std::string_view kind);
    void set_effects(bool reduce, bool low);
    void set_motion_enabled(bool enabled);
    // The wave's time, in seconds.
    void set_render_time(double seconds);
    void set_display_font(FontRef font, int size);
    // The vessel's side and where the texts go (beside it, or under it).
    void set_orb_size(float side);
    void set_side_labels(bool beside);

    double current_value() const { return current_value_; }
    double maximum_value() const { return maximum_value_; }
    double resource_ratio() const { return resource_ratio_; }
    const std::string &kind() const { return kind_; }
    float orb_size() const { return orb_size_; }
    bool side_labels() const { return side_labels_; }
    bool in_viewport() const { return in_viewport_; }
    // 1 while the liquid moves, 0 while it stands; -1 before the first sync.
    float last_motion() const { return last_motion_; }
    double fixed_time() const { return fixed_time_; }
    bool low_fx() const { return low_fx_; }
    // Laid out so far (a sync that changes nothing lays out nothing).
    int layouts() const { return layouts_; }

    Control *well() const { return well_; }
    Control *rim() const { return rim_; }
    Label *value_label() const { return value_label_; }
    Label *caption() const { return caption_; }

    // One frame of an active orb: whether it is still on screen, and the wave moved on by `dt`.
    void advance(double dt);

    // The room the value text keeps while its digits change: measured once per font, size and digit
    // count of the maximum.
    virtual float _reserved_numeric_width();
    virtual void _layout();

protected:
    void notification(Notice n) override;
    void process(double dt) override;
    void on_resized() override;

private:
    void sync_motion();
    bool overlaps_view() const;

    Control *well_ = nullptr;
    Control *rim_ = nullptr;
    Label *value_label_ = nullptr;
    Label *caption_ = nullptr;
    float orb_size_ = ORB_SIZE;
    bool side_labels_ = false;
    bool requested_motion_ = true;
    bool reduced_motion_ = false;
    bool low_fx_ = false;
    double current_value_ = 0, maximum_value_ = 0, resource_ratio_ = 0;
    std::string kind_ = "health";
    bool in_viewport_ = true;
    float last_motion_ = -1;
    double fixed_time_ = 0;
    FontRef _reserve_font;
    int _reserve_size = -1;
    int _reserve_digits = -1;
    float _reserve_width = 0;
    int layouts_ = 0;
};
