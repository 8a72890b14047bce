#pragma once
// The sound rules that need no device: which cue a skill event sounds, which music and ambient
// loop a moment wants, and how a layer's cross-fade moves and sounds.

#include <string>
#include <string_view>

namespace audio_cues {

inline constexpr double FADE_SECONDS = 1.2;
inline constexpr double MUSIC_LEVEL = 0.36;
inline constexpr double AMBIENT_LEVEL = 0.16;
inline constexpr double EFFECT_LEVEL = 0.6;

// "fire", "water", "wind", "earth" or "void", folding the synonyms.
std::string fold_element(std::string_view element);
// A skill that strikes a wide area, by its area or its movement.
bool wide_skill(std::string_view area, std::string_view movement);
// The element cue: "skill_<element>", with "_area" for a wide skill of a real element.
std::string element_cue(std::string_view element, bool wide);
// "skill_" + id without a leading "skill_".
std::string own_skill_cue(std::string_view id);
// The music key of a boss fight by its terminal kind; "" for anything else.
std::string boss_tier(std::string_view terminal_kind);

struct LayerMoment {
    bool menu = false;
    std::string context;   // already checked against the music table
    std::string boss_tier; // "" when no boss
    bool boss_has_music = false;
    bool context_has_ambient = false;
    std::string region;
};
std::string music_key(const LayerMoment &m);
std::string ambient_key(const LayerMoment &m);

// One frame of a fade: `mix` moved toward `target` by dt / FADE_SECONDS.
double step_mix(double mix, double target, double dt);
// A layer's linear gain: volume × level × sin(mix × π/2).
double layer_gain(double volume, double level, double mix);

} // namespace audio_cues
