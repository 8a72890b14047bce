/*
 * Each sound is built from a list of notes, mixed into a buffer of doubles, scaled to a fixed peak
 * and turned into 16-bit samples. The cue, music and ambient builders only choose notes; effect()
 * and loop() render them through add_note() and to_pcm(), the first into a buffer as long as its
 * notes, the second into a fixed bar that wraps round. make() gathers the samples and the manifest
 * in memory, and write() then stores them. Noise is seeded from the sound's own name, so adding or
 * reordering sounds leaves the others as they were, while renaming one changes its noise.
 */
#include "placeholder_sounds.h"

#include "base/files.h"
#include "base/rng.h"
#include "base/wav.h"

#include <algorithm>
#include <cmath>

namespace placeholder_sounds {
namespace {

constexpr double PI = 3.14159265358979323846;
// Effects peak here, so the rules' gains are what decides how loud a cue is; loops sit lower.
constexpr double EFFECT_PEAK = 0.8;
constexpr double LOOP_PEAK = 0.7;
// 0.6 seconds, as the bar holds four beats.
constexpr double BEAT = LOOP_SECONDS / 4.0;

enum class Wave { Sine, Triangle, Square, Saw, Bell };

// One note: a tone sweeping from `f0` to `f1` (exponentially) under an attack and an exponential
// decay, with a share of filtered noise (`bright` near 1 keeps the hiss, near 0 only the rumble).
struct Note {
    double start = 0.0;
    double seconds = 0.1;
    // Must not be zero: the sweep divides by it.
    double f0 = 440.0;
    double f1 = 440.0;
    Wave wave = Wave::Sine;
    // Share from 0 (pure tone) to 1 (noise alone); the tone gets what is left.
    double noise = 0.0;
    double bright = 0.5;
    // Seconds of linear rise from silence. It also hides the jump of waves that do not start at
    // zero.
    double attack = 0.004;
    // Counted from the end of the attack: at 12 the level falls to about 37% in 83 ms, at 60 in 17
    // ms.
    double decay = 12.0; // per second
    // Weighs a note only against the others in its sound, since the finished mix is scaled to a
    // fixed peak.
    double amp = 1.0;
};

// `phase` counts cycles, not radians, and must not be wrapped to 0..1 by the caller: the bell's
// partials at 2.76 and 5.4 times the pitch do not repeat each cycle and would jump.
double wave_at(Wave w, double phase) {
    const double s = std::sin(2.0 * PI * phase);
    const double frac = phase - std::floor(phase);
    switch (w) {
    case Wave::Sine:
        return s;
    case Wave::Triangle:
        // Runs from -1 at the start of a cycle to 1 at its middle and back.
        return 1.0 - 4.0 * std::abs(frac - 0.5);
    case Wave::Square: // rounded, so it does not buzz
        return std::tanh(3.0 * s);
    case Wave::Saw:
        return 2.0 * frac - 1.0;
    case Wave::Bell: // the inharmonic partials of a struck bell
        return 0.6 * s + 0.3 * std::sin(2.0 * PI * phase * 2.76) + 0.15 * std::sin(2.0 * PI * phase * 5.4);
    }
    return s;
}

// The same name gives the same seed on every run. Multiplying by an odd constant spreads the
// 32-bit hash over 64 bits without making two different hashes equal.
uint64_t seed_of(const std::string &name) {
    json::Fnv1a32 h;
    h += name;
    return uint64_t(h.h) * 0x9E3779B97F4A7C15ull;
}

// Adds a note into `out`; with `wrap`, what runs past the end comes round to the start (a loop).
void add_note(std::vector<double> &out, const Note &n, Rng &rng, bool wrap) {
    const size_t total = out.size();
    const size_t first = size_t(std::lround(n.start * RATE));
    const size_t count = size_t(std::lround(n.seconds * RATE));
    // A short fade to silence at the end, so a note that is still ringing does not click. It lasts
    // 12 ms, or 30% of a note shorter than 40 ms.
    const double release = std::min(0.012, n.seconds * 0.3);
    double phase = 0.0, low = 0.0;
    for (size_t i = 0; i < count; ++i) {
        const double t = double(i) / RATE;
        // Equal times give equal pitch ratios: a sweep from 1800 to 1200 is at about 1470 halfway,
        // not 1500.
        const double f = n.f0 * std::pow(n.f1 / n.f0, t / n.seconds);
        // The phase is summed sample by sample because the pitch moves; multiplying the current
        // pitch by the time would bend the sweep.
        phase += f / RATE;
        // With an attack of 0 the first branch is never taken, so nothing is divided by zero.
        double env = t < n.attack ? t / n.attack : std::exp(-(t - n.attack) * n.decay);
        if (t > n.seconds - release)
            env *= std::max(0.0, (n.seconds - t) / release);
        // One number is drawn per sample even for a pure tone, so changing a note's noise share
        // leaves the noise of later notes alone; changing its length does not.
        const double white = rng.randf() * 2.0 - 1.0;
        // A one-pole low-pass: `low` moves a part of the way to each new sample, from 2% at bright
        // 0 to 62% at bright 1. Smoothing makes it quieter, which the 2.5 below offsets.
        low += (white - low) * (0.02 + 0.6 * n.bright);
        const double hiss = n.bright * white + (1.0 - n.bright) * low * 2.5;
        const double v = n.amp * env * ((1.0 - n.noise) * wave_at(n.wave, phase) + n.noise * hiss);
        size_t at = first + i;
        if (at >= total) {
            if (!wrap)
                break;
            // The remainder, not a single subtraction, so even a note longer than the whole loop
            // lands inside it.
            at %= total;
        }
        // Overlapping notes simply add up and may pass 1 here; to_pcm() brings the sum back into
        // range.
        out[at] += v;
    }
}

std::vector<int16_t> to_pcm(const std::vector<double> &mix, double peak) {
    double top = 0.0;
    for (double v : mix)
        top = std::max(top, std::abs(v));
    // The loudest sample lands exactly on `peak`, whether the mix was too loud or too quiet; with
    // 0.8 it becomes 26214. A silent mix stays silent instead of dividing by zero.
    const double k = top > 0.0 ? peak / top : 0.0;
    std::vector<int16_t> out(mix.size());
    for (size_t i = 0; i < mix.size(); ++i)
        out[i] = int16_t(std::lround(std::clamp(mix[i] * k, -1.0, 1.0) * 32767.0));
    return out;
}

// The notes share one generator, so their order matters: moving a noisy note changes its noise and
// that of the notes after it.
std::vector<int16_t> effect(const std::string &name, const std::vector<Note> &notes) {
    double end = 0.0;
    for (const Note &n : notes)
        end = std::max(end, n.start + n.seconds);
    // Start and length are rounded separately and can together come out one sample past the
    // rounded end; the extra sample holds it. With no notes the result is a single silent sample.
    std::vector<double> mix(size_t(std::lround(end * RATE)) + 1, 0.0);
    Rng rng(seed_of(name));
    for (const Note &n : notes)
        add_note(mix, n, rng, false);
    return to_pcm(mix, EFFECT_PEAK);
}

// A loop of LOOP_SECONDS: its notes wrap round, and a noise bed (when `bed` > 0) is faded from its
// tail into its head so the seam does not click.
std::vector<int16_t> loop(const std::string &name, const std::vector<Note> &notes, double bed = 0.0,
                          double bed_bright = 0.2) {
    // 2.4 seconds at 22050 a second make 52920 samples, the same for all loops, so they stay in
    // step.
    const size_t length = size_t(std::lround(LOOP_SECONDS * RATE));
    std::vector<double> mix(length, 0.0);
    Rng rng(seed_of(name));
    for (const Note &n : notes)
        add_note(mix, n, rng, true);
    if (bed > 0.0) {
        // A quarter of a second, 5512 samples. The noise is made that much longer than the loop so
        // its surplus can be blended into the head.
        const size_t fade = RATE / 4;
        std::vector<double> noise(length + fade);
        double low = 0.0, lower = 0.0;
        for (size_t i = 0; i < noise.size(); ++i) {
            // The bed draws from the generator after the notes have, so editing a loop's notes
            // changes its bed too.
            low += (rng.randf() * 2.0 - 1.0 - low) * (0.01 + 0.3 * bed_bright);
            // A second, slower low-pass over the first leaves a deep rumble; `bed_bright` balances
            // the two.
            lower += (low - lower) * 0.05;
            // Swells twice a bar.
            const double swell = 0.7 + 0.3 * std::sin(2.0 * PI * 2.0 * double(i) / double(length));
            noise[i] = bed * swell * (bed_bright * low + (1.0 - bed_bright) * lower) * 6.0;
        }
        // At i = 0 the head is entirely noise[length], the sample that follows the loop's last
        // one, so the jump back continues the same noise. By the end of the fade the head is its
        // own again. The swell has whole cycles per loop and therefore matches across the seam.
        for (size_t i = 0; i < fade; ++i) {
            const double k = double(i) / double(fade);
            noise[i] = noise[i] * k + noise[length + i] * (1.0 - k);
        }
        for (size_t i = 0; i < length; ++i)
            mix[i] += noise[i];
    }
    return to_pcm(mix, LOOP_PEAK);
}

Note tone(double start, double seconds, double f0, double f1, Wave w, double decay = 12.0, double amp = 1.0) {
    Note n;
    n.start = start;
    n.seconds = seconds;
    n.f0 = f0;
    n.f1 = f1;
    n.wave = w;
    n.decay = decay;
    n.amp = amp;
    return n;
}

// The tone's share is zero, so `f` is not heard, but it still must not be zero: the sweep would
// give NaN, and NaN times zero is still NaN.
Note hiss(double start, double seconds, double bright, double decay, double amp = 1.0, double f = 200.0) {
    Note n = tone(start, seconds, f, f, Wave::Sine, decay, amp);
    n.noise = 1.0;
    n.bright = bright;
    return n;
}

// Notes one after another, `step` apart, each ringing `ring` seconds.
std::vector<Note> arpeggio(std::initializer_list<double> freqs, double step, double ring, Wave w,
                           double decay = 8.0) {
    // A `ring` longer than `step` makes the notes overlap: three notes at 0.07 ringing 0.22 last
    // 0.36 seconds.
    std::vector<Note> out;
    double t = 0.0;
    for (double f : freqs) {
        out.push_back(tone(t, ring, f, f, w, decay));
        t += step;
    }
    return out;
}

// Each inner list of notes is one variant and becomes one file; the rule goes into the manifest
// unchanged.
struct Cue {
    std::string name;
    std::vector<std::vector<Note>> variants;
    Dict rule;
};

// A cue's name is both its manifest key and the stem of its file names, so it must be unique: a
// second cue of the same name would replace the first one's entry.
std::vector<Cue> cues() {
    using W = Wave;
    std::vector<Cue> c;
    auto add = [&](std::string name, std::vector<std::vector<Note>> variants, Dict rule = {}) {
        c.push_back({std::move(name), std::move(variants), std::move(rule)});
    };
    // The interface.
    add("click", {{tone(0, 0.04, 1800, 1200, W::Sine, 60)}}, {{"cooldown_ms", 40}});
    add("ui_tab", {{tone(0, 0.06, 1200, 1500, W::Triangle, 40)}}, {{"cooldown_ms", 40}});
    add("ui_open", {{tone(0, 0.14, 500, 900, W::Triangle, 18)}});
    add("error", {{tone(0, 0.09, 220, 220, W::Square, 10), tone(0.1, 0.12, 175, 170, W::Square, 10)}});
    add("reward", {arpeggio({660, 880, 1320}, 0.07, 0.22, W::Triangle)},
        {{"group", "reward"}, {"priority", 1}, {"cooldown_ms", 150}});
    add("level_up", {arpeggio({523, 659, 784, 1047}, 0.08, 0.4, W::Triangle, 5)},
        {{"group", "reward"}, {"priority", 3}, {"cooldown_ms", 400}});
    // The fight.
    Note swoosh = hiss(0, 0.15, 0.8, 14);
    // Both variants use the same noise note, yet their hiss differs, because each is seeded from
    // its own numbered name.
    add("slash",
        {{swoosh, tone(0, 0.12, 900, 300, W::Sine, 20, 0.3)},
         {swoosh, tone(0, 0.12, 760, 260, W::Sine, 20, 0.3)}},
        {{"cooldown_ms", 60}, {"pitch", 0.06}, {"max_voices", 2}});
    add("blade_hit",
        {{hiss(0, 0.06, 0.6, 40), tone(0, 0.13, 180, 90, W::Square, 22)},
         {hiss(0, 0.05, 0.7, 45), tone(0, 0.12, 200, 100, W::Square, 24)}},
        {{"cooldown_ms", 50}, {"pitch", 0.08}, {"max_voices", 3}});
    // The rule names another cue, so renaming `blade_hit` means changing it here as well.
    add("crit",
        {{hiss(0, 0.08, 0.9, 30), tone(0, 0.2, 900, 500, W::Square, 12),
          tone(0, 0.2, 160, 80, W::Square, 14)}},
        {{"priority", 1}, {"replaces", List{"blade_hit"}}, {"gain_db", 1.5}});
    add("hero_hurt", {{tone(0, 0.18, 300, 140, W::Saw, 14), hiss(0, 0.08, 0.4, 30, 0.6)}},
        {{"cooldown_ms", 90}, {"priority", 1}});
    add("coin", {{tone(0, 0.07, 1568, 1568, W::Sine, 30), tone(0.06, 0.12, 2093, 2093, W::Sine, 20)}},
        {{"cooldown_ms", 70}, {"pitch", 0.04}, {"max_voices", 3}, {"gain_db", -3.0}});
    add("gem", {arpeggio({1318, 1760, 2637}, 0.05, 0.2, W::Sine, 12)}, {{"priority", 1}});
    add("enemy_spawn", {{tone(0, 0.25, 110, 220, W::Saw, 8, 0.6), hiss(0, 0.25, 0.3, 8, 0.5)}},
        {{"cooldown_ms", 300}, {"gain_db", -4.0}});
    add("familiar", {{tone(0, 0.11, 700, 1100, W::Triangle, 18)}}, {{"cooldown_ms", 120}});
    add("companion_swing", {{hiss(0, 0.11, 0.7, 18, 0.8), tone(0, 0.1, 600, 250, W::Sine, 20, 0.3)}},
        {{"cooldown_ms", 120}, {"pitch", 0.1}, {"gain_db", -5.0}});
    add("boss_appear",
        {{tone(0, 0.7, 70, 55, W::Saw, 3), hiss(0, 0.7, 0.2, 3, 0.6),
          tone(0.05, 0.6, 140, 110, W::Square, 4, 0.4)}},
        {{"priority", 2}, {"cooldown_ms", 1000}, {"max_voices", 1}});
    add("boss_slam", {{tone(0, 0.4, 80, 40, W::Square, 8), hiss(0, 0.3, 0.3, 12)}},
        {{"priority", 2}, {"cooldown_ms", 400}, {"max_voices", 1}});
    add("boss_victory", {arpeggio({392, 494, 587, 784}, 0.1, 0.5, W::Triangle, 4)},
        {{"group", "reward"}, {"priority", 3}, {"cooldown_ms", 1000}});
    add("boss_bell", {{tone(0, 0.8, 440, 440, W::Bell, 4)}}, {{"priority", 2}, {"cooldown_ms", 500}});
    add("loot", {{tone(0, 0.1, 880, 1175, W::Triangle, 20)}}, {{"cooldown_ms", 90}});
    add("epic_loot", {arpeggio({784, 988, 1175, 1568}, 0.06, 0.3, W::Triangle, 7)},
        {{"group", "reward"}, {"priority", 2}, {"cooldown_ms", 300}});
    add("defeat", {arpeggio({392, 330, 262}, 0.2, 0.35, W::Saw, 6)},
        {{"group", "reward"}, {"priority", 3}, {"cooldown_ms", 1000}});
    // Skills: the element cues, their wide forms, the buff and the heal.
    struct Element {
        const char *name;
        double f0, f1, noise, bright;
        Wave wave;
    };
    // Each element gives a plain cue and, except void, a longer and deeper one for areas: fire
    // sweeps 220 to 90 in the first and 154 to 54 in the second.
    for (const Element &e :
         {Element{"fire", 220, 90, 0.5, 0.5, W::Saw}, Element{"water", 620, 300, 0.3, 0.2, W::Sine},
          Element{"wind", 500, 900, 0.7, 0.9, W::Triangle}, Element{"earth", 95, 60, 0.45, 0.1, W::Square},
          Element{"void", 300, 600, 0.15, 0.5, W::Triangle}}) {
        Note n = tone(0, 0.3, e.f0, e.f1, e.wave, 7);
        n.noise = e.noise;
        n.bright = e.bright;
        add(std::string("skill_") + e.name, {{n}}, {{"priority", 1}, {"cooldown_ms", 100}});
        // The string_view compares the text; comparing the two pointers would not.
        if (std::string_view(e.name) == "void")
            continue;
        Note wide = tone(0, 0.5, e.f0 * 0.7, e.f1 * 0.6, e.wave, 4);
        // The cap keeps a fifth of the tone audible: wind would otherwise reach 0.9.
        wide.noise = std::min(0.8, e.noise + 0.2);
        wide.bright = e.bright;
        add(std::string("skill_") + e.name + "_area", {{wide, hiss(0.05, 0.4, e.bright, 5, 0.5)}},
            {{"priority", 1}, {"cooldown_ms", 100}});
    }
    add("skill_buff",
        {{tone(0, 0.28, 523, 784, W::Triangle, 6), tone(0.08, 0.22, 1046, 1046, W::Sine, 10, 0.4)}},
        {{"priority", 1}});
    add("skill_heal", {arpeggio({659, 880, 1318}, 0.06, 0.22, W::Sine, 9)}, {{"priority", 1}});
    // Creature and impact sounds: who struck the hero, the minion, a death.
    add("ice", {{tone(0, 0.15, 2000, 2600, W::Sine, 16, 0.6), hiss(0, 0.12, 0.95, 20, 0.6)}});
    add("bone_step", {{tone(0, 0.08, 250, 180, W::Triangle, 30), hiss(0, 0.05, 0.5, 40, 0.5)}},
        {{"pitch", 0.1}, {"priority", 1}});
    add("hound_bite", {{hiss(0, 0.07, 0.7, 35), tone(0, 0.1, 400, 200, W::Square, 25, 0.7)}},
        {{"priority", 1}});
    add("stone_impact", {{tone(0, 0.16, 120, 60, W::Square, 16), hiss(0, 0.12, 0.15, 18)}},
        {{"priority", 1}});
    add("lantern_cast",
        {{tone(0, 0.18, 900, 1400, W::Sine, 12), tone(0, 0.18, 1350, 2100, W::Sine, 14, 0.3)}},
        {{"priority", 1}});
    add("boss_impact", {{tone(0, 0.26, 90, 45, W::Square, 10), hiss(0, 0.2, 0.3, 14)}}, {{"priority", 2}});
    add("wraith_hit", {{tone(0, 0.18, 500, 250, W::Saw, 12, 0.7), hiss(0, 0.15, 0.6, 14, 0.6)}});
    add("enemy_death", {{tone(0, 0.3, 260, 80, W::Saw, 8, 0.8), hiss(0, 0.2, 0.3, 12, 0.5)}},
        {{"cooldown_ms", 60}, {"max_voices", 2}});
    return c;
}

// The loops. Each region gets one of three moods in turn, so a new region in the table still sounds.
std::vector<Note> region_music(size_t index) {
    using W = Wave;
    std::vector<Note> n;
    const double roots[] = {73.42, 65.41, 87.31};
    const double root = roots[index % 3];
    for (int b = 0; b < 4; ++b)
        n.push_back(tone(b * BEAT, BEAT * 0.9, root, root, index % 3 == 1 ? W::Triangle : W::Sine, 3, 0.8));
    // With 4 and 6 times the root this gives 4 : 4.8 : 6, a minor chord, or 4 : 5 : 6, a major
    // one, for every third region.
    const double third = index % 3 == 2 ? 1.25 : 1.2;
    for (double k : {4.0, 4.0 * third, 6.0})
        n.push_back(tone(0, LOOP_SECONDS, root * k, root * k, W::Sine, 0.6, 0.22));
    n.push_back(tone(0, 1.2, root * 8, root * 8, W::Bell, 2.5, 0.35));
    // Enters at 1.2 seconds, just as the first bell ends.
    n.push_back(tone(2 * BEAT, 0.9, root * 6, root * 6, W::Bell, 3, 0.25));
    return n;
}

// `tier` runs from 0 to 2. The root falls while the pulses quicken, from 8 to 12 to 16 a bar, each
// sounding for 80% of its slot.
std::vector<Note> boss_music(int tier) {
    using W = Wave;
    std::vector<Note> n;
    const double root = tier == 0 ? 110.0 : tier == 1 ? 98.0 : 82.41;
    const int per_bar = tier == 0 ? 8 : 8 + 4 * tier;
    for (int i = 0; i < per_bar; ++i)
        n.push_back(tone(i * LOOP_SECONDS / per_bar, LOOP_SECONDS / per_bar * 0.8, root, root,
                         tier == 2 ? W::Saw : W::Square, 6, 0.55));
    for (int b = 0; b < 4; ++b)
        n.push_back(hiss(b * BEAT, 0.14, 0.2, 22, 0.9));
    // A slide downwards on the last beat leads back into the start of the loop.
    if (tier > 0)
        n.push_back(tone(3 * BEAT, BEAT, root * 3, root * 2.83, W::Saw, 3, 0.4));
    if (tier == 2)
        n.push_back(tone(0, BEAT * 1.5, root * 4.76, root * 4.76, W::Bell, 2, 0.4));
    return n;
}

std::vector<Note> menu_music() {
    std::vector<Note> n;
    const double chord[] = {220.0, 261.63, 329.63, 392.0};
    // Each note rings past the next beat. The last starts at 1.8 and ends at 2.76 seconds, so its
    // final 0.36 sounds over the loop's start.
    for (int b = 0; b < 4; ++b)
        n.push_back(tone(b * BEAT, BEAT * 1.6, chord[b], chord[b], Wave::Triangle, 2.5, 0.5));
    n.push_back(tone(0, LOOP_SECONDS, 110, 110, Wave::Sine, 0.5, 0.5));
    return n;
}

// Sets `bed` and `bright` whatever they held before. The third mood has no notes, only a brighter
// bed, and an empty list is fine for loop().
std::vector<Note> region_ambient(size_t index, double &bed, double &bright) {
    std::vector<Note> n;
    bed = 0.5;
    bright = index % 3 == 2 ? 0.6 : 0.15;
    if (index % 3 == 1) // drips
        for (double t : {0.3, 1.15, 1.9})
            n.push_back(tone(t, 0.08, 1200, 1800, Wave::Sine, 40, 0.5));
    if (index % 3 == 0) // a far bell
        n.push_back(tone(1.0, 1.2, 330, 330, Wave::Bell, 2.5, 0.25));
    return n;
}

// Ids become parts of file names, so capitals, dots, slashes and spaces are refused. The empty id
// needs its own test because all_of() is true for it.
bool plain_id(const std::string &id) {
    return !id.empty() && std::all_of(id.begin(), id.end(), [](char ch) {
        return (ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9') || ch == '_';
    });
}

} // namespace

Set make(const std::vector<std::string> &region_ids) {
    Set set;
    Dict sfx, rules, music, ambient;
    for (const Cue &cue : cues()) {
        List files;
        for (size_t v = 0; v < cue.variants.size(); ++v) {
            // One variant keeps the bare name, several are numbered from 1, as in slash_1 and
            // slash_2. Giving a cue its second variant therefore renames its first file and
            // changes its noise.
            const std::string key =
                cue.variants.size() > 1 ? cue.name + "_" + std::to_string(v + 1) : cue.name;
            set.sounds.push_back({key + ".wav", effect(key, cue.variants[v])});
            files.emplace_back(key + ".wav");
        }
        // A list even when there is only one file, so readers of the manifest meet one form.
        sfx[cue.name] = std::move(files);
        if (!cue.rule.empty())
            rules[cue.name] = cue.rule;
    }
    auto add_loop = [&](Dict &table, const std::string &key, const std::string &file,
                        std::vector<int16_t> pcm) {
        set.sounds.push_back({file, std::move(pcm)});
        table[key] = file;
    };
    add_loop(music, "menu", "music_menu.wav", loop("music_menu", menu_music()));
    const char *tiers[] = {"boss_mini", "boss_mid", "boss_region"};
    for (int t = 0; t < 3; ++t)
        add_loop(music, tiers[t], std::string("music_") + tiers[t] + ".wav",
                 loop(std::string("music_") + tiers[t], boss_music(t)));
    size_t index = 0;
    for (const std::string &id : region_ids) {
        if (!plain_id(id))
            continue;
        // Region ids share this table with the menu and the boss loops, so an id equal to one of
        // their keys would replace that entry.
        add_loop(music, id, "music_" + id + ".wav", loop("music_" + id, region_music(index)));
        double bed = 0.0, bright = 0.0;
        // Called on its own line first: inside the call below, `bed` and `bright` could be read
        // before they were set, as C++ does not fix the order of arguments.
        std::vector<Note> notes = region_ambient(index, bed, bright);
        add_loop(ambient, id, "ambient_" + id + ".wav", loop("ambient_" + id, notes, bed, bright));
        // Advances only for accepted ids, so a skipped one does not use up a mood. Inserting a
        // region shifts the moods of those after it.
        ++index;
    }
    set.manifest = Dict{{"sfx", std::move(sfx)},
                        {"sfx_rules", std::move(rules)},
                        // Callers without the skill rules ask for the plain skill sound.
                        {"aliases", Dict{{"skill", "skill_void"}}},
                        {"music", std::move(music)},
                        {"ambient", std::move(ambient)}};
    return set;
}

// Stops at the first failure and leaves what is already written. The manifest comes last, so it is
// not written when a sound it names could not be.
std::string write(FileSystem &pack, const Set &set) {
    for (const Written &w : set.sounds) {
        const std::string path = std::string(DIR) + w.file;
        if (FileResult r = pack.write_text(path, pcm16_wav(w.samples, 1, RATE)); !r)
            return r.error;
    }
    // Sorted keys keep the text independent of the order in which the tables were filled.
    json::Printed printed = json::print_sorted(set.manifest);
    if (!printed.ok())
        return printed.error;
    if (FileResult r = pack.write_text(MANIFEST, printed.text + "\n"); !r)
        return r.error;
    return {};
}

} // namespace placeholder_sounds
