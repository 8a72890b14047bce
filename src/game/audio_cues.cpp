/*
 * Maps names and moments to sound keys and computes the cross-fade, as functions that keep no
 * state. The caller holds the mix, moves it with `step_mix` each frame and turns it into loudness
 * with `layer_gain`.
 */
#include "game/audio_cues.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace audio_cues {

std::string fold_element(std::string_view e) {
    if (e == "fire" || e == "water" || e == "wind" || e == "earth")
        return std::string(e);
    if (e == "ice" || e == "frost")
        return "water";
    if (e == "lightning" || e == "storm")
        return "wind";
    if (e == "poison" || e == "stone")
        return "earth";
    // Any other name, the empty one included, counts as void, which has no area cue.
    return "void";
}

bool wide_skill(std::string_view area, std::string_view movement) {
    for (std::string_view a : {"all", "line", "random_strikes", "projectile_splash"})
        if (area == a)
            return true;
    for (std::string_view m : {"meteor", "storm", "sky_strikes", "piercing_wave"})
        if (movement == m)
            return true;
    return false;
}

std::string element_cue(std::string_view element, bool wide) {
    std::string cue = "skill_" + std::string(element);
    // The element is used as given, so "frost" must go through `fold_element` first to sound as
    // water.
    if (wide && element != "void")
        cue += "_area";
    return cue;
}

std::string own_skill_cue(std::string_view id) {
    constexpr std::string_view prefix = "skill_";
    // An id shorter than the prefix just compares unequal. "skill_nova" and "nova" both give
    // "skill_nova".
    if (id.substr(0, prefix.size()) == prefix)
        id.remove_prefix(prefix.size());
    return "skill_" + std::string(id);
}

std::string boss_tier(std::string_view kind) {
    if (kind == "miniboss")
        return "boss_mini";
    if (kind == "boss")
        return "boss_mid";
    if (kind == "region_boss")
        return "boss_region";
    return "";
}

std::string music_key(const LayerMoment &m) {
    if (m.menu)
        return "menu";
    if (!m.context.empty())
        return m.context;
    // A boss without its own music leaves the region's loop playing.
    if (!m.boss_tier.empty() && m.boss_has_music)
        return m.boss_tier;
    return m.region;
}

std::string ambient_key(const LayerMoment &m) {
    if (m.menu)
        return "menu";
    // Bosses do not affect the ambience, and a context without an ambient loop falls back to the
    // region's.
    if (!m.context.empty() && m.context_has_ambient)
        return m.context;
    return m.region;
}

double step_mix(double mix, double target, double dt) {
    // A negative `dt` counts as 0. A frame of 0.3 seconds moves the mix by 0.25, and the min or
    // max stops it exactly on the target.
    const double step = std::max(0.0, dt) / FADE_SECONDS;
    return target > mix ? std::min(target, mix + step) : std::max(target, mix - step);
}

double layer_gain(double volume, double level, double mix) {
    // The sine keeps the combined power level when two layers hold mixes m and 1 - m; halfway,
    // each sounds at about 0.707.
    return volume * level * std::sin(std::clamp(mix, 0.0, 1.0) * std::numbers::pi / 2.0);
}

} // namespace audio_cues
