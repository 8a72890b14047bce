/*
 * Feeds one set of hero values to two orbs and a ward label. `set_resources` drops a repeated set,
 * otherwise formats the numbers, passes them on and stores the effect flags, which `_effects` then
 * combines with the active flag for both orbs. Form and font are kept in fields, so that switching
 * between compact and full can apply them again.
 */
#include "ui/liquid_orbs/liquid_resource_row.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

namespace {

std::string liquid_row_fixed(double v, int decimals) {
    // The largest double has 309 digits before the point; with a sign, the point and the one
    // decimal used here that makes 312.
    char buf[330];
    const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, decimals);
    return ec == std::errc() ? std::string(buf, end) : std::string("0");
}

} // namespace

LiquidResourceRow::LiquidResourceRow() : VBoxContainer("LiquidResourceRow") {
    set_mouse_filter(MouseFilter::Ignore);
    set_h_size_flags(SizeFlags{Place::Fill, true});
    add_theme_constant_override("separation", 2);
    auto *orbs = make_child<HBoxContainer>("LiquidOrbs");
    orbs->set_mouse_filter(MouseFilter::Ignore);
    orbs->set_alignment(BoxAlign::Center);
    orbs->add_theme_constant_override("separation", 24);
    health_ = orbs->add(std::make_unique<LiquidOrb>("HealthLiquidOrb"));
    health_->set_kind("health");
    focus_ = orbs->add(std::make_unique<LiquidOrb>("FocusLiquidOrb"));
    focus_->set_kind("focus");
    ward_ = make_child<Label>("WardValue");
    ward_->set_custom_minimum_size({0, 28});
    ward_->set_horizontal_alignment(TextAlign::Center);
    ward_->set_vertical_alignment(TextVAlign::Center);
    ward_->set_font_color(WARD_COLOR);
    ward_->set_shadow(Color(0, 0, 0, 1), {1, 1});
    ward_->set_mouse_filter(MouseFilter::Ignore);
    // Needs both orbs to exist. `compact_` starts true, so the row begins in its compact form.
    apply_form();
    configure_font(_body_font, _body_size);
    // Named with its class because a virtual call in a constructor would not reach an override
    // anyway.
    LiquidResourceRow::_effects();
}

void LiquidResourceRow::configure_font(FontRef font, int pixels) {
    // Stored even when the font is null, because `apply_form` hands both values to the orbs on the
    // next change of form.
    _body_font = font;
    _body_size = pixels;
    if (!font)
        return;
    health_->set_display_font(font, pixels);
    focus_->set_display_font(font, pixels);
    ward_->set_font(font);
    ward_->set_font_size(pixels);
    ward_->set_custom_minimum_size({0, std::max(28.0f, font->height(pixels) + 4)});
}

void LiquidResourceRow::set_compact(bool value) {
    if (value == compact_)
        return;
    compact_ = value;
    apply_form();
}

void LiquidResourceRow::apply_form() {
    for (LiquidOrb *orb : {health_, focus_}) {
        orb->set_orb_size(compact_ ? COMPACT_ORB : FULL_ORB);
        orb->set_side_labels(compact_);
        orb->set_display_font(_body_font, _body_size);
    }
}

void LiquidResourceRow::set_active(bool value) {
    if (value == active_)
        return;
    active_ = value;
    _effects();
}

void LiquidResourceRow::set_resources(const Dict &hero, double current_focus, bool low, bool reduce) {
    const double hp = json::num(hero, "hp", 0), max_hp = json::num(hero, "max_hp", 0);
    const double max_mana = json::num(hero, "max_mana", 100), shield = json::num(hero, "shield", 0);
    // The two flags travel as 1 or 0, so a change of effects alone also counts as a new set.
    const std::array<double, 7> inputs{hp,     max_hp,          current_focus,     max_mana,
                                       shield, low ? 1.0 : 0.0, reduce ? 1.0 : 0.0};
    // Bitwise, so that a value that is not a number still compares as unchanged.
    if (_last_resources && std::equal(inputs.begin(), inputs.end(), _last_resources->begin(),
                                      [](double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }))
        return;
    _last_resources = inputs;
    health_->set_resource(hp, max_hp, _value_text(hp) + " / " + _value_text(max_hp));
    focus_->set_resource(current_focus, max_mana, _value_text(current_focus) + " / " + _value_text(max_mana));
    // A shield of 12 reads "+12 Ward"; zero, negative or not finite leaves the line empty, though
    // the label keeps its height.
    const std::string ward = std::isfinite(shield) && shield > 0 ? "+" + _value_text(shield) + " Ward" : "";
    if (ward != ward_->text())
        ward_->set_text(ward);
    // Both flags must be stored before `_effects`, which reads them from the fields.
    low_effects_ = low;
    reduced_motion_ = reduce;
    _effects();
}

void LiquidResourceRow::_effects() {
    for (LiquidOrb *orb : {health_, focus_}) {
        // Low effects imply reduced motion, whatever `reduce` was.
        orb->set_effects(reduced_motion_ || low_effects_, low_effects_);
        orb->set_motion_enabled(active_);
    }
}

std::string LiquidResourceRow::_value_text(double value) const {
    if (!std::isfinite(value))
        return "0";
    if (value == std::floor(value))
        return liquid_row_fixed(value, 0);
    // Cutting to tenths would show such a value as 0.0, as if nothing were left.
    if (value > 0 && value < 0.1)
        return "<0.1";
    // Cut toward zero, a hair past the tenths a decimal fraction reads as (2.3 is 22.999… tenths).
    double tenths = value * 10;
    // The nudge takes the sign of the value, so it points away from zero on both sides: 12.57 is
    // cut to "12.5" and -2.37 to "-2.3". It is 1e-9 up to 1000 tenths and grows in proportion
    // beyond that.
    tenths = std::trunc(tenths + std::copysign(std::max(1e-9, std::fabs(tenths) * 1e-12), tenths));
    return liquid_row_fixed(tenths / 10, 1);
}
