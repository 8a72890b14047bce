#pragma once
// The hero's resources as liquid: a health orb and a focus orb side by side, and the ward line
// under them. The battle page's resource slot may hold one; its HUD sync passes the hero's values
// through `set_resources` (a sync with the same values does nothing) and its layout pass asks for
// the compact form. Seen in `--scene liquid_orbs`.

#include "engine/containers.h"
#include "ui/liquid_orbs/liquid_orb.h"

#include "base/json.h"

#include <array>
#include <optional>

class LiquidResourceRow : public VBoxContainer {
public:
    static constexpr float COMPACT_ORB = 96;
    static constexpr float FULL_ORB = 128;
    static constexpr int BODY_SIZE = 22;
    static constexpr Color WARD_COLOR = Color::bytes(0xdf, 0xd8, 0xbf);

    LiquidResourceRow();

    void configure_font(FontRef font, int pixels = BODY_SIZE);
    void set_compact(bool value);
    void set_active(bool value);
    // `hero` holds `hp`, `max_hp`, `max_mana` (100 when missing) and `shield` (each 0 when missing).
    void set_resources(const Dict &hero, double current_focus, bool low = false, bool reduce = false);

    bool compact() const { return compact_; }
    bool active() const { return active_; }
    LiquidOrb *health() const { return health_; }
    LiquidOrb *focus() const { return focus_; }
    Label *ward() const { return ward_; }

    // "0" when not finite, a whole number without decimals, "<0.1" above 0 and below 0.1, else one
    // decimal cut down (not rounded) to tenths.
    virtual std::string _value_text(double value) const;
    virtual void _effects();

private:
    void apply_form();

    LiquidOrb *health_ = nullptr;
    LiquidOrb *focus_ = nullptr;
    Label *ward_ = nullptr;
    bool compact_ = true;
    bool active_ = true;
    bool low_effects_ = false;
    bool reduced_motion_ = false;
    FontRef _body_font;
    int _body_size = BODY_SIZE;
    // hp, max_hp, focus, max_mana, shield, low, reduce.
    std::optional<std::array<double, 7>> _last_resources;
};
