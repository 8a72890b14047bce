#pragma once
// Sound output. An `AudioEngine` plays packaged WAV and OGG sounds on numbered voices: a fixed
// pool of reserved voices made at start, and voices made on demand (the looping music and
// ambient layers, each on its own voice so two can cross-fade). A voice plays once or looped, at a
// pitch, and can be stopped, paused and resumed; its volume is set in decibels and passes through
// its bus and the master, each with a volume and a mute. A peak limiter guards the final mix.
// Sounds are read through the resource cache (on the loader's workers when asked ahead); a sound
// that is missing or cannot be decoded plays as silence. Voice ends are polled once a frame
// (`update`), never taken from the audio thread. Main thread only.
//
// `MixerAudio` plays through SDL_mixer (48 kHz stereo); when the output cannot be opened it stays
// silent, logged once. `RecordingAudio` plays nothing and logs every call, for tests.

#include "engine/loader.h"
#include "engine/resources.h"

#include <atomic>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

struct Mix_Chunk;

// Gains: linear factors are floored at 0.0001 (−80 dB) before they become decibels.
inline constexpr float MIN_GAIN = 0.0001f;
inline constexpr float MIN_DB = -80.0f;
float gain_to_db(float gain);
float db_to_gain(float db);
// A level in decibels as SDL_mixer's volume, 0..128 (0 dB is 128).
int mixer_volume(float db);
// Pitches are clamped to [0.25, 4] (a spread of 1 or more would ask for a rate of 0 or less) and
// rounded to 0.01, the step at which pitched copies are cached.
inline constexpr float MIN_PITCH = 0.25f;
inline constexpr float MAX_PITCH = 4.0f;
float clamp_pitch(float pitch);

// A copy of interleaved frames resampled by `pitch` (linear interpolation): `frames / pitch`
// frames long, rounded down, at least 1.
std::vector<float> resample_frames(std::span<const float> samples, int channels, double pitch);

// The master bus; every voice passes through it, and through its own bus when it has one.
inline constexpr const char *MASTER_BUS = "Master";

struct PlayOptions {
    bool loop = false;
    float volume_db = 0.0f;
    float pitch = 1.0f;
};

// A decoded sound as a backend keeps it.
struct Sound {
    virtual ~Sound() = default;
    std::string path;
    double seconds = 0.0;
};

class AudioEngine {
public:
    // Ten effect voices and one reward voice.
    static constexpr int DEFAULT_RESERVED_VOICES = 11;
    static constexpr int FREQUENCY = 48000;
    static constexpr int CHANNELS = 2;

    virtual ~AudioEngine();
    AudioEngine(const AudioEngine &) = delete;
    AudioEngine &operator=(const AudioEngine &) = delete;

    // Where sounds are read from (none: every sound is missing). The loader reads them ahead.
    void set_sources(ResourceCache *cache, Loader *loader);
    // No output: everything plays as silence.
    virtual bool silent() const { return false; }

    // Voices: 0 .. reserved-1 exist from the start; `make_voice` adds one and gives its number.
    int reserved_voices() const { return reserved_; }
    int voice_count() const { return int(voices_.size()); }
    int make_voice();

    // Sounds. `prefetch` starts a background read; `has_sound` reads now if needed.
    void prefetch(std::string_view path);
    bool has_sound(std::string_view path);
    // Paths that were asked for and could not be had.
    const std::vector<std::string> &missing() const { return missing_; }
    // Drops every decoded sound and pitched copy (stops every voice first).
    void release_sounds();

    // Playing. False (and the voice silent) for a missing sound, an unknown voice or no output.
    bool play(int voice, std::string_view path, const PlayOptions &options = {});
    void stop(int voice);
    void stop_all();
    void pause(int voice);
    void resume(int voice);
    // Started and not yet ended or stopped; a paused voice still counts.
    bool is_playing(int voice) const;
    bool is_paused(int voice) const;
    // The sound on the voice, "" when it is silent.
    std::string voice_sound(int voice) const;
    float voice_pitch(int voice) const;

    // Levels, in decibels. A voice's level reaches the mixer as voice + bus + master, or silence
    // when its bus or the master is muted.
    void set_voice_volume_db(int voice, float db);
    float voice_volume_db(int voice) const;
    void set_voice_bus(int voice, std::string bus);
    std::string voice_bus(int voice) const;
    void set_bus_volume_db(std::string_view bus, float db);
    float bus_volume_db(std::string_view bus) const;
    void set_bus_mute(std::string_view bus, bool mute);
    bool bus_muted(std::string_view bus) const;
    void set_master_volume_db(float db) { set_bus_volume_db(MASTER_BUS, db); }
    void set_master_mute(bool mute) { set_bus_mute(MASTER_BUS, mute); }
    // What the voice is mixed at, for diagnostics (not the mixer's 129 steps).
    float effective_db(int voice) const;

    // The peak limiter on the final mix: levels above the threshold are bent down so that no
    // sample passes the ceiling.
    void set_limiter(float threshold_db, float ceiling_db);
    void remove_limiter();
    bool limiter_on() const { return limiter_on_; }

    // Once a frame: notices the voices that ended.
    void update();

protected:
    explicit AudioEngine(int reserved_voices);

    // What a backend does. Voices are numbered as above.
    virtual void backend_voices(int count) = 0;
    virtual std::shared_ptr<Sound> backend_decode(const std::string &path, const std::string &bytes) = 0;
    virtual bool backend_start(int voice, Sound &sound, bool loop, float pitch) = 0;
    virtual void backend_stop(int voice) = 0;
    virtual void backend_pause(int voice, bool pause) = 0;
    virtual void backend_volume(int voice, int mixer_volume, float db) = 0;
    virtual bool backend_running(int voice) = 0;
    virtual void backend_limiter(bool on, float threshold_db, float ceiling_db) = 0;
    virtual void backend_release() {}

private:
    struct Voice {
        std::shared_ptr<Sound> sound;
        std::string bus;
        float volume_db = 0.0f;
        float pitch = 1.0f;
        bool playing = false;
        bool paused = false;
    };
    struct Bus {
        float volume_db = 0.0f;
        bool mute = false;
    };
    Voice *voice(int index);
    const Voice *voice(int index) const;
    std::shared_ptr<Sound> sound(std::string_view path);
    void apply_volume(int index);
    void apply_all_volumes();

    int reserved_;
    std::vector<Voice> voices_;
    std::map<std::string, Bus, std::less<>> buses_;
    // Decoded sounds by path; null for a path found missing.
    std::unordered_map<std::string, std::shared_ptr<Sound>, PathHash, std::equal_to<>> sounds_;
    std::vector<std::string> missing_;
    ResourceCache *cache_ = nullptr;
    Loader *loader_ = nullptr;
    bool limiter_on_ = false;
    bool voices_made_ = false;
};

// A recording engine: every call is written to `log` as one line; a voice plays until it is
// stopped or `finish` ends it, as if its sound had run out.
class RecordingAudio : public AudioEngine {
public:
    explicit RecordingAudio(int reserved_voices = DEFAULT_RESERVED_VOICES);
    std::vector<std::string> log;
    // The mixer volume each voice was last given.
    std::map<int, int> mixer_volumes;
    void finish(int voice);

protected:
    void backend_voices(int count) override;
    std::shared_ptr<Sound> backend_decode(const std::string &path, const std::string &bytes) override;
    bool backend_start(int voice, Sound &sound, bool loop, float pitch) override;
    void backend_stop(int voice) override;
    void backend_pause(int voice, bool pause) override;
    void backend_volume(int voice, int mixer_volume, float db) override;
    bool backend_running(int voice) override;
    void backend_limiter(bool on, float threshold_db, float ceiling_db) override;

private:
    std::map<int, bool> running_;
};

// SDL_mixer at 48 kHz stereo, mixed in 32-bit floats so the limiter sees peaks above full scale.
class MixerAudio : public AudioEngine {
public:
    explicit MixerAudio(int reserved_voices = DEFAULT_RESERVED_VOICES);
    ~MixerAudio() override;
    bool silent() const override { return !open_; }

    // Pitched copies kept, and their bytes; the bytes of the decoded sounds themselves.
    size_t pitched_copies() const;
    size_t pitched_bytes() const;
    size_t decoded_bytes() const;
    // Frames of the buffers the mixer has begun since it opened.
    uint64_t mixed_frames() const;
    // Keeps the next `frames` frames of the final mix (after the limiter), for checks.
    void capture(size_t frames);
    std::vector<float> captured() const;

    struct Limiter; // shared with the audio thread

protected:
    void backend_voices(int count) override;
    std::shared_ptr<Sound> backend_decode(const std::string &path, const std::string &bytes) override;
    bool backend_start(int voice, Sound &sound, bool loop, float pitch) override;
    void backend_stop(int voice) override;
    void backend_pause(int voice, bool pause) override;
    void backend_volume(int voice, int mixer_volume, float db) override;
    bool backend_running(int voice) override;
    void backend_limiter(bool on, float threshold_db, float ceiling_db) override;
    void backend_release() override;

private:
    bool open_ = false;
    bool started_audio_ = false;
    std::unique_ptr<Limiter> limiter_;
    // The sounds decoded here, for the pitched-copy counters.
    std::vector<std::weak_ptr<Sound>> made_;
};
