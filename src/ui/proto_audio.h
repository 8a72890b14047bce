#pragma once
// The game's one sound node. Effect cues play on ten reserved voices under per-cue rules
// (cooldown, voice limit, priority, replacement, pitch spread, gain); reward cues take a voice of
// their own, one at a time; music and ambient loops sit on voices made on demand and cross-fade
// when the region, the context, a boss or the menu changes. Everything it plays is named by the
// packaged manifest; a missing manifest or sound is silence and a line in `missing_files`.
// Main thread only; sound files load on the worker loader and are taken on first play.

#include "base/json.h"
#include "base/rng.h"
#include "engine/node.h"

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace thread_load {
class Table;
}
class AudioEngine;
class Clock;
class FileSystem;
struct SkillEvent;

struct AudioSettings {
    bool enabled = true;
    bool music_enabled = true;
    double music_volume = 0.45;
    double effects_volume = 0.65;
};

class ProtoAudio : public Node {
public:
    static constexpr double FADE_SECONDS = 1.2;
    static constexpr int VOICES = 10;
    static constexpr int MAX_ACTIVE_EFFECTS = 6;
    static constexpr int REWARD_VOICE = VOICES;
    static constexpr double REPLACE_WINDOW_MS = 150.0;
    static constexpr const char *SOUND_DIR = "assets/audio/sonilo/";
    static constexpr const char *MANIFEST = "assets/audio/sonilo/audio_manifest.json";
    static constexpr const char *SKILL_ROWS = "data/combat/catalogue_skills_v1.json";
    static constexpr float LIMITER_THRESHOLD_DB = -3.0f;
    static constexpr float LIMITER_CEILING_DB = -1.0f;

    // `pack` holds the packaged files; the sounds load in the background through `loads` (may be
    // null), unless `headless`.
    ProtoAudio(AudioEngine *engine, FileSystem *pack, const Clock *clock, bool headless, uint64_t seed,
               thread_load::Table *loads = nullptr);
    ~ProtoAudio() override;

    void configure(const AudioSettings &settings);
    const AudioSettings &settings() const { return settings_; }
    virtual void play_sound(std::string_view kind);
    void play_skill(const SkillEvent &cast);
    // The cue of a cast of skill `id` whose event names `element`.
    std::string skill_cue(std::string_view id, std::string_view element) const;
    bool has_cue(std::string_view cue) const;
    void set_region(std::string_view region_id);
    void set_context(std::string_view key);
    void set_boss_tier(std::string_view kind);
    void set_menu_active(bool active);
    void hold_for_boot(bool value);
    void suspend(bool value);
    bool held() const { return boot_hold_; }
    bool suspended() const { return suspended_; }
    void warm_all();
    Dict debug_audio_state() const;

    void process(double dt) override;
    // Stops every voice and layer, frees the sounds and removes the limiter.
    void teardown();

    // The cues asked for, played or not, newest last (diagnostics and tests).
    const std::vector<std::string> &cues() const { return asked_; }
    void forget_cues() { asked_.clear(); }
    int64_t play_counter() const { return play_counter_; }
    void seed(uint64_t value) { rng_ = Rng(value); }

protected:
    // A cue's start (the play counter advanced), for subclasses that count.
    virtual void on_start(const std::string & /*cue*/) {}

private:
    struct Cue {
        std::vector<std::string> paths;
        bool resolved = false;
        double last_start = -1e18;
        int last_variant = -1;
    };
    struct VoiceUse {
        std::string cue;
        double started = 0.0;
        int priority = 0;
    };
    struct Layer {
        int voice = -1;
        double mix = 0.0;
        double target = 0.0;
        std::string path;
        float gain_db = -80.0f;
    };

    void load_manifest();
    void load_skill_rows();
    bool resolve(const std::string &name);
    bool voice_busy(int voice) const;
    void stop_effects();
    bool layers_paused() const;
    std::string music_key() const;
    std::string ambient_key() const;
    void refresh();
    void retarget(std::map<std::string, Layer> &group, const char *table, const std::string &key);
    void apply();
    double now() const;

    AudioEngine *engine_;
    FileSystem *pack_;
    const Clock *clock_;
    bool headless_;
    thread_load::Table *loads_;
    Rng rng_;
    AudioSettings settings_;
    Dict rules_;
    Dict aliases_;
    Dict music_;
    Dict ambient_;
    std::map<std::string, Cue, std::less<>> cues_;
    std::map<std::string, Dict, std::less<>> skill_rows_;
    VoiceUse voices_[VOICES + 1];
    int64_t play_counter_ = 0;
    std::map<std::string, Layer> music_layers_;
    std::map<std::string, Layer> ambient_layers_;
    std::string region_id_ = "region_01";
    std::string requested_region_;
    std::string context_;
    std::string boss_tier_;
    bool menu_ = false;
    bool suspended_ = false;
    bool boot_hold_ = false;
    bool torn_down_ = false;
    std::vector<std::string> missing_files_;
    std::vector<std::string> asked_;
};
