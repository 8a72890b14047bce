/*
 * Implements the level, pitch and resampling arithmetic, the voice bookkeeping shared by the
 * engines, and the two backends, one that logs and one that drives SDL_mixer. A call on a voice
 * first checks and updates the state in `voices_`, `buses_` and `sounds_`, then reaches the output
 * through the `backend_` methods. A played path goes from loader or cache to `backend_decode`, is
 * kept in `sounds_`, and is held by the voice while it plays. `update` has to run regularly, or
 * ended voices keep counting as playing. Only the `Limiter` is shared with the audio thread, so
 * its changing fields are touched under its mutex.
 */
#include "engine/audio.h"

#include "base/format.h"
#include "base/log.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>

#if defined(__linux__) && !defined(__ANDROID__)
#include <fcntl.h>
#include <unistd.h>
#endif

// Positive infinity counts as full scale (0 dB); NaN and negative infinity fall to the floor (−80
// dB), as does a gain of 0.
float gain_to_db(float gain) {
    if (!std::isfinite(gain))
        gain = gain > 0 ? 1.0f : MIN_GAIN;
    return 20.0f * std::log10(std::max(gain, MIN_GAIN));
}

// The floor makes −80 dB and anything lower give 0.0001, never 0, so true silence is decided in
// `mixer_volume`. There is no upper limit here: +6 dB gives about 2.
float db_to_gain(float db) {
    if (std::isnan(db))
        return MIN_GAIN;
    return std::pow(10.0f, std::max(db, MIN_DB) / 20.0f);
}

int mixer_volume(float db) {
    // At the floor the gain is still 0.0001, but a muted voice must be exactly 0; NaN is also
    // silenced.
    if (std::isnan(db) || db <= MIN_DB)
        return 0;
    // −6 dB is a gain of about 0.501, times 128 is 64.2, so 64. Levels above 0 dB stop at 128, and
    // rounding already gives 0 somewhat below −48 dB.
    return int(std::lround(std::clamp(db_to_gain(db), 0.0f, 1.0f) * MIX_MAX_VOLUME));
}

// 1.234 becomes 1.23 and 9 becomes 4; a pitch that is not finite plays unchanged at 1.
float clamp_pitch(float pitch) {
    if (!std::isfinite(pitch))
        return 1.0f;
    return std::round(std::clamp(pitch, MIN_PITCH, MAX_PITCH) * 100.0f) / 100.0f;
}

std::vector<float> resample_frames(std::span<const float> samples, int channels, double pitch) {
    // Writing the test as `!(pitch > 0)` turns away NaN as well as zero and negative pitches.
    if (channels < 1 || samples.size() < size_t(channels) || !(pitch > 0))
        return {};
    const size_t in_frames = samples.size() / size_t(channels);
    // Five frames at pitch 2 give two, read at positions 0 and 2; three frames at pitch 0.5 give
    // six, read at 0, 0.5 and so on up to 2.5.
    const size_t out_frames = std::max<size_t>(1, size_t(double(in_frames) / pitch));
    std::vector<float> out(out_frames * size_t(channels));
    for (size_t i = 0; i < out_frames; ++i) {
        double at = double(i) * pitch;
        size_t a = std::min(size_t(at), in_frames - 1);
        // Past the last frame both neighbours are that frame, so the tail holds its value instead
        // of reading beyond the input.
        size_t b = std::min(a + 1, in_frames - 1);
        float t = float(at - double(a));
        const float *fa = &samples[a * size_t(channels)];
        const float *fb = &samples[b * size_t(channels)];
        float *o = &out[i * size_t(channels)];
        for (int c = 0; c < channels; ++c)
            o[c] = fa[c] + (fb[c] - fa[c]) * t;
    }
    return out;
}

// The engine.

AudioEngine::AudioEngine(int reserved_voices) : reserved_(std::max(0, reserved_voices)) {
    voices_.resize(size_t(reserved_));
    buses_[MASTER_BUS] = Bus{};
}

AudioEngine::~AudioEngine() = default;

void AudioEngine::set_sources(ResourceCache *cache, Loader *loader) {
    cache_ = cache;
    loader_ = loader;
}

// The first valid access announces the voice count to the backend, so methods that act on a voice
// go through this overload. The pointer is good only until `make_voice` grows the vector.
AudioEngine::Voice *AudioEngine::voice(int index) {
    if (index < 0 || index >= int(voices_.size()))
        return nullptr;
    if (!voices_made_) {
        voices_made_ = true;
        backend_voices(int(voices_.size()));
    }
    return &voices_[size_t(index)];
}

const AudioEngine::Voice *AudioEngine::voice(int index) const {
    if (index < 0 || index >= int(voices_.size()))
        return nullptr;
    return &voices_[size_t(index)];
}

// The backend hears the new total before the volume is applied, since the new channel must exist
// to take it. Marking the voices as made also saves the later announcement in `voice`.
int AudioEngine::make_voice() {
    voices_.emplace_back();
    voices_made_ = true;
    backend_voices(int(voices_.size()));
    int index = int(voices_.size()) - 1;
    apply_volume(index);
    return index;
}

std::shared_ptr<Sound> AudioEngine::sound(std::string_view path) {
    // Without an output nothing is read: no sound is missing, they are all silent.
    if (silent())
        return nullptr;
    // A null entry counts as found: a missing path is neither read again nor listed in `missing_`
    // twice, until `release_sounds` forgets it.
    auto it = sounds_.find(path);
    if (it != sounds_.end())
        return it->second;
    std::shared_ptr<Sound> made;
    Resource res;
    // With a loader set, the cache is not asked here; `take` is what picks up a read begun by
    // `prefetch`.
    if (loader_)
        res = loader_->take(path);
    else if (cache_)
        res = cache_->get(path);
    if (res.data && !res.data->empty())
        made = backend_decode(std::string(path), *res.data);
    if (!made)
        missing_.emplace_back(path);
    sounds_.emplace(std::string(path), made);
    return made;
}

// Paths already looked up are skipped, including those found missing. Only the read is requested;
// decoding waits until `sound` needs it.
void AudioEngine::prefetch(std::string_view path) {
    if (loader_ && sounds_.find(path) == sounds_.end())
        loader_->request(path);
}

// This decodes and keeps the sound, so a later `play` finds it ready. Without an output it is
// false for every path.
bool AudioEngine::has_sound(std::string_view path) {
    return sound(path) != nullptr;
}

// Voices stop before the sounds go, so that no channel is still playing from memory about to be
// freed. Levels, buses and the list of missing paths are kept.
void AudioEngine::release_sounds() {
    stop_all();
    for (Voice &v : voices_)
        v.sound.reset();
    sounds_.clear();
    backend_release();
}

bool AudioEngine::play(int index, std::string_view path, const PlayOptions &options) {
    Voice *v = voice(index);
    if (!v)
        return false;
    // The old sound stops even if the new one turns out to be missing, so a failed `play` leaves
    // the voice silent.
    if (v->playing)
        stop(index);
    std::shared_ptr<Sound> s = sound(path);
    if (!s || silent())
        return false;
    v->sound = s;
    v->pitch = clamp_pitch(options.pitch);
    v->volume_db = std::max(options.volume_db, MIN_DB);
    v->paused = false;
    // The level goes to the backend before the start, so the first samples are not heard at the
    // voice's previous volume.
    apply_volume(index);
    v->playing = backend_start(index, *s, options.loop, v->pitch);
    if (!v->playing)
        v->sound.reset();
    return v->playing;
}

// The backend stops before the voice lets go of its sound, as this may be the last reference to
// the samples. Volume, pitch and bus stay for the next use.
void AudioEngine::stop(int index) {
    Voice *v = voice(index);
    if (!v || !v->playing)
        return;
    backend_stop(index);
    v->playing = false;
    v->paused = false;
    v->sound.reset();
}

void AudioEngine::stop_all() {
    for (int i = 0; i < int(voices_.size()); ++i)
        stop(i);
}

// Only a change of state reaches the backend: pausing twice, or pausing a silent voice, does
// nothing.
void AudioEngine::pause(int index) {
    Voice *v = voice(index);
    if (!v || !v->playing || v->paused)
        return;
    v->paused = true;
    backend_pause(index, true);
}

void AudioEngine::resume(int index) {
    Voice *v = voice(index);
    if (!v || !v->playing || !v->paused)
        return;
    v->paused = false;
    backend_pause(index, false);
}

bool AudioEngine::is_playing(int index) const {
    const Voice *v = voice(index);
    return v && v->playing;
}

bool AudioEngine::is_paused(int index) const {
    const Voice *v = voice(index);
    return v && v->playing && v->paused;
}

std::string AudioEngine::voice_sound(int index) const {
    const Voice *v = voice(index);
    return v && v->playing && v->sound ? v->sound->path : std::string();
}

float AudioEngine::voice_pitch(int index) const {
    const Voice *v = voice(index);
    return v ? v->pitch : 1.0f;
}

// Takes effect at once on a playing voice, but the next `play` replaces it with the volume in its
// options. NaN leaves the old level.
void AudioEngine::set_voice_volume_db(int index, float db) {
    Voice *v = voice(index);
    if (!v || std::isnan(db))
        return;
    v->volume_db = std::max(db, MIN_DB);
    apply_volume(index);
}

float AudioEngine::voice_volume_db(int index) const {
    const Voice *v = voice(index);
    return v ? v->volume_db : MIN_DB;
}

void AudioEngine::set_voice_bus(int index, std::string bus) {
    Voice *v = voice(index);
    if (!v)
        return;
    // The master is stored as no bus of its own; otherwise `effective_db` would add its level
    // twice, turning −6 dB into −12 dB.
    v->bus = bus == MASTER_BUS ? std::string() : std::move(bus);
    // A name not seen before becomes a bus at 0 dB, unmuted. An existing bus keeps its level, so
    // buses can be set up before voices join them.
    if (!v->bus.empty() && buses_.find(v->bus) == buses_.end())
        buses_[v->bus] = Bus{};
    apply_volume(index);
}

std::string AudioEngine::voice_bus(int index) const {
    const Voice *v = voice(index);
    return v && !v->bus.empty() ? v->bus : std::string(MASTER_BUS);
}

// An unknown bus is created rather than refused. All voices are then recomputed, because the
// master affects every one of them.
void AudioEngine::set_bus_volume_db(std::string_view bus, float db) {
    if (std::isnan(db))
        return;
    auto it = buses_.find(bus);
    if (it == buses_.end())
        it = buses_.emplace(std::string(bus), Bus{}).first;
    it->second.volume_db = std::max(db, MIN_DB);
    apply_all_volumes();
}

float AudioEngine::bus_volume_db(std::string_view bus) const {
    auto it = buses_.find(bus);
    return it == buses_.end() ? 0.0f : it->second.volume_db;
}

void AudioEngine::set_bus_mute(std::string_view bus, bool mute) {
    auto it = buses_.find(bus);
    if (it == buses_.end())
        it = buses_.emplace(std::string(bus), Bus{}).first;
    it->second.mute = mute;
    apply_all_volumes();
}

bool AudioEngine::bus_muted(std::string_view bus) const {
    auto it = buses_.find(bus);
    return it != buses_.end() && it->second.mute;
}

// Decibels add where gains would multiply: a voice at −3, its bus at −6 and the master at −2 give
// −11 dB. The sum may be above 0 dB here; `mixer_volume` cuts it to full volume.
float AudioEngine::effective_db(int index) const {
    const Voice *v = voice(index);
    if (!v)
        return MIN_DB;
    const Bus &master = buses_.at(MASTER_BUS);
    float db = v->volume_db + master.volume_db;
    bool mute = master.mute;
    if (!v->bus.empty()) {
        auto it = buses_.find(v->bus);
        if (it != buses_.end()) {
            db += it->second.volume_db;
            mute = mute || it->second.mute;
        }
    }
    // A mute replaces the sum without touching the stored levels, so unmuting brings back the same
    // volume.
    return mute ? MIN_DB : std::max(db, MIN_DB);
}

void AudioEngine::apply_volume(int index) {
    float db = effective_db(index);
    backend_volume(index, mixer_volume(db), db);
}

void AudioEngine::apply_all_volumes() {
    for (int i = 0; i < int(voices_.size()); ++i)
        apply_volume(i);
}

void AudioEngine::set_limiter(float threshold_db, float ceiling_db) {
    if (std::isnan(threshold_db) || std::isnan(ceiling_db))
        return;
    // Keeps threshold ≤ ceiling ≤ 0 dB. A threshold of −3 with a ceiling of +2 becomes −3 and 0; a
    // threshold of 0 with a ceiling of −1 becomes −1 and −1, which cuts hard at the ceiling.
    ceiling_db = std::min(ceiling_db, 0.0f);
    threshold_db = std::min(threshold_db, ceiling_db);
    limiter_on_ = true;
    backend_limiter(true, threshold_db, ceiling_db);
}

void AudioEngine::remove_limiter() {
    limiter_on_ = false;
    backend_limiter(false, 0, 0);
}

void AudioEngine::update() {
    for (int i = 0; i < int(voices_.size()); ++i) {
        Voice &v = voices_[size_t(i)];
        // A paused voice is not asked about, so it keeps its sound until resumed or stopped. An
        // ended one needs no `backend_stop`, only its state cleared.
        if (v.playing && !v.paused && !backend_running(i)) {
            v.playing = false;
            v.sound.reset();
        }
    }
}

// The recording engine.

RecordingAudio::RecordingAudio(int reserved_voices) : AudioEngine(reserved_voices) {}

// Nothing is logged, and the voice still counts as playing until the next `update` asks
// `backend_running`.
void RecordingAudio::finish(int voice) {
    running_[voice] = false;
}

void RecordingAudio::backend_voices(int count) {
    log.push_back(fill("voices %d", {count}));
}

std::shared_ptr<Sound> RecordingAudio::backend_decode(const std::string &path, const std::string &bytes) {
    log.push_back(fill("decode %s (%d bytes)", {path, int64_t(bytes.size())}));
    auto s = std::make_shared<Sound>();
    s->path = path;
    return s;
}

bool RecordingAudio::backend_start(int voice, Sound &sound, bool loop, float pitch) {
    log.push_back(fill("play %d %s loop=%s pitch=%.2f", {voice, sound.path, loop ? "yes" : "no", pitch}));
    running_[voice] = true;
    return true;
}

void RecordingAudio::backend_stop(int voice) {
    log.push_back(fill("stop %d", {voice}));
    running_[voice] = false;
}

void RecordingAudio::backend_pause(int voice, bool pause) {
    log.push_back(fill(pause ? "pause %d" : "resume %d", {voice}));
}

void RecordingAudio::backend_volume(int voice, int volume, float db) {
    auto it = mixer_volumes.find(voice);
    // Only a change in the mixer's step is logged: −6.0 dB and −6.05 dB both give 64, so the
    // second leaves no line.
    if (it != mixer_volumes.end() && it->second == volume)
        return;
    mixer_volumes[voice] = volume;
    log.push_back(fill("volume %d %d (%.1f dB)", {voice, volume, db}));
}

bool RecordingAudio::backend_running(int voice) {
    auto it = running_.find(voice);
    return it != running_.end() && it->second;
}

void RecordingAudio::backend_limiter(bool on, float threshold_db, float ceiling_db) {
    if (on)
        log.push_back(fill("limiter %.1f dB %.1f dB", {threshold_db, ceiling_db}));
    else
        log.push_back("limiter off");
}

// SDL_mixer.

namespace {

// Owns the decoded chunk and its resampled copies. A voice's shared pointer to this sound keeps
// whichever chunk it plays alive.
struct MixerSound : Sound {
    Mix_Chunk *chunk = nullptr;
    struct Pitched {
        std::vector<float> samples;
        Mix_Chunk *chunk = nullptr;
    };
    // By pitch in hundredths.
    std::map<int, Pitched> pitched;

    // The chunks go first, while the `samples` they point into still exist; those vectors are
    // destroyed after this body.
    ~MixerSound() override {
        for (auto &[key, p] : pitched)
            Mix_FreeChunk(p.chunk);
        Mix_FreeChunk(chunk);
    }
    // Pitch 1.23 is looked up as 123; 100 is the decoded chunk itself. A copy is made on first use
    // and kept as long as the sound. If one can't be made, the sound plays at its normal pitch
    // rather than not at all.
    Mix_Chunk *at_pitch(float pitch) {
        int key = int(std::lround(pitch * 100.0f));
        if (key == 100)
            return chunk;
        auto it = pitched.find(key);
        if (it != pitched.end())
            return it->second.chunk;
        // Reading the chunk as stereo floats is valid because the device was opened in that format
        // and SDL_mixer converts chunks to it on loading.
        std::span<const float> in(reinterpret_cast<const float *>(chunk->abuf), chunk->alen / sizeof(float));
        Pitched p;
        p.samples = resample_frames(in, AudioEngine::CHANNELS, double(key) / 100.0);
        if (p.samples.empty())
            return chunk;
        // The chunk borrows the sample memory instead of copying it. Moving the `Pitched` into the
        // map keeps the vector's buffer in place, so the pointer stays valid.
        p.chunk = Mix_QuickLoad_RAW(reinterpret_cast<Uint8 *>(p.samples.data()),
                                    Uint32(p.samples.size() * sizeof(float)));
        if (!p.chunk)
            return chunk;
        return pitched.emplace(key, std::move(p)).first->second.chunk;
    }
};

} // namespace

// Shared with the audio thread, behind its own lock.
struct MixerAudio::Limiter {
    std::mutex mutex;
    bool on = false;
    float threshold = 1.0f;
    float ceiling = 1.0f;
    float gain = 1.0f;
    float release = 0.0f; // per frame, toward the wanted gain
    uint64_t frames = 0;
    size_t capture_left = 0;
    std::vector<float> capture;

    // Below the threshold the level is kept; above it, it bends smoothly toward the ceiling and
    // never reaches it.
    float wanted_gain(float peak) const {
        if (peak <= threshold)
            return 1.0f;
        // With a threshold of 0.5 and a ceiling of 1, a peak of 1 comes out at 0.5 + 0.5 ·
        // tanh(1), about 0.88. With no room between the two, the peak is set to the ceiling.
        float room = ceiling - threshold;
        float out = room > 0 ? threshold + room * std::tanh((peak - threshold) / room) : ceiling;
        return out / peak;
    }

    // Runs on the audio thread. `gain` carries over from one buffer to the next, so the recovery
    // continues across their borders.
    void process(float *samples, size_t frames_in) {
        std::lock_guard lock(mutex);
        for (size_t f = 0; f < frames_in; ++f) {
            float *s = samples + f * CHANNELS;
            if (on) {
                // Both channels share one gain taken from the louder, which keeps the stereo
                // balance.
                float peak = 0;
                for (int c = 0; c < CHANNELS; ++c)
                    peak = std::max(peak, std::abs(s[c]));
                float want = wanted_gain(peak);
                // At once down, slowly back up: the gain never rises above what this frame allows.
                gain = want < gain ? want : gain + (want - gain) * release;
                gain = std::min(gain, want);
                for (int c = 0; c < CHANNELS; ++c)
                    s[c] *= gain;
            }
            // Comes after the gain, and also runs with the limiter off, so a capture holds what is
            // sent to the output.
            if (capture_left > 0) {
                capture.insert(capture.end(), s, s + CHANNELS);
                --capture_left;
            }
        }
    }
};

namespace {

void post_mix(void *udata, Uint8 *stream, int len) {
    auto *limiter = static_cast<MixerAudio::Limiter *>(udata);
    // `len` is in bytes, and a stereo float frame takes 8: 8192 bytes are 1024 frames.
    limiter->process(reinterpret_cast<float *>(stream),
                     size_t(len) / (sizeof(float) * AudioEngine::CHANNELS));
}

// Runs first in every buffer, before the voices are mixed (the layers are chunks, so the music
// slot is free): a voice seen ended has had the frames of the buffer that ended it counted.
void count_buffer(void *udata, Uint8 *, int len) {
    auto *limiter = static_cast<MixerAudio::Limiter *>(udata);
    std::lock_guard lock(limiter->mutex);
    limiter->frames += uint64_t(len) / (sizeof(float) * AudioEngine::CHANNELS);
}

// On a desktop without a sound card the ALSA library prints a screen of its own errors to stderr while
// SDL looks for a device; the game says it once in its own words instead.
class QuietStderr {
public:
    // Works on the file descriptor, so output from C libraries is caught too. It covers the whole
    // process, so the object should live only around the call to be quieted.
    QuietStderr() {
#if defined(__linux__) && !defined(__ANDROID__)
        saved_ = dup(STDERR_FILENO);
        const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
        // If either descriptor is unavailable, stderr stays as it is. After `dup2` the extra
        // handle can be closed, since stderr holds its own.
        if (saved_ >= 0 && null >= 0)
            dup2(null, STDERR_FILENO);
        if (null >= 0)
            close(null);
#endif
    }
    ~QuietStderr() {
#if defined(__linux__) && !defined(__ANDROID__)
        if (saved_ >= 0) {
            dup2(saved_, STDERR_FILENO);
            close(saved_);
        }
#endif
    }
    QuietStderr(const QuietStderr &) = delete;
    QuietStderr &operator=(const QuietStderr &) = delete;

private:
    int saved_ = -1;
};

constexpr const char *SILENT = "no sound device: the game runs silent";

} // namespace

// Each failure returns early with `open_` false, leaving a usable engine that plays silence. The
// release works out at 1 − exp(−1/2400), about 0.0004 per frame, so after 2400 frames some 37% of
// the gap to the wanted gain is left.
MixerAudio::MixerAudio(int reserved_voices)
    : AudioEngine(reserved_voices), limiter_(std::make_unique<Limiter>()) {
    // About 50 ms to come back after a peak.
    limiter_->release = 1.0f - std::exp(-1.0f / (0.05f * FREQUENCY));
    if (!SDL_WasInit(SDL_INIT_AUDIO)) {
        int started = 0;
        {
            // The inner block ends before the warning is logged, so stderr is back by then.
            QuietStderr quiet;
            started = SDL_InitSubSystem(SDL_INIT_AUDIO);
        }
        if (started != 0) {
            log_line::warn("AUDIO", std::string(SILENT) + " (" + SDL_GetError() + ")");
            return;
        }
        // Remembered so that the destructor shuts down the audio subsystem only if this object
        // started it.
        started_audio_ = true;
    }
    Mix_Init(MIX_INIT_OGG);
    // No format changes allowed: SDL converts, and the mix stays in floats for the limiter.
    int opened = 0;
    {
        QuietStderr quiet;
        opened = Mix_OpenAudioDevice(FREQUENCY, AUDIO_F32SYS, CHANNELS, 1024, nullptr, 0);
    }
    if (opened != 0) {
        log_line::warn("AUDIO", std::string(SILENT) + " (" + Mix_GetError() + ")");
        return;
    }
    open_ = true;
    // Voice numbers are used directly as channel numbers, so there must be a channel for each
    // voice. Making them now lets volumes set before the first `play` arrive.
    Mix_AllocateChannels(reserved_voices);
    // Both callbacks hold a plain pointer to the limiter, which must outlive them; the destructor
    // unhooks them before the member is destroyed.
    Mix_SetPostMix(post_mix, limiter_.get());
    Mix_HookMusic(count_buffer, limiter_.get());
}

MixerAudio::~MixerAudio() {
    // Done first, while the mixer is still open, and here rather than in the base destructor,
    // where the backend methods of this class could no longer be called.
    release_sounds();
    if (open_) {
        Mix_HookMusic(nullptr, nullptr);
        Mix_SetPostMix(nullptr, nullptr);
        Mix_CloseAudio();
    }
    Mix_Quit();
    if (started_audio_)
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void MixerAudio::backend_voices(int count) {
    if (open_)
        Mix_AllocateChannels(count);
}

std::shared_ptr<Sound> MixerAudio::backend_decode(const std::string &path, const std::string &bytes) {
    if (!open_)
        return nullptr;
    // The bytes are not copied, but loading decodes them fully and closes the reader, so they need
    // to last only for this call.
    SDL_RWops *rw = SDL_RWFromConstMem(bytes.data(), int(bytes.size()));
    Mix_Chunk *chunk = rw ? Mix_LoadWAV_RW(rw, 1) : nullptr;
    if (!chunk) {
        log_line::warn("AUDIO", "cannot decode " + path + ": " + Mix_GetError());
        return nullptr;
    }
    auto s = std::make_shared<MixerSound>();
    s->path = path;
    s->chunk = chunk;
    // The chunk is already in the output format, at 384000 bytes a second.
    s->seconds = double(chunk->alen) / (sizeof(float) * CHANNELS * FREQUENCY);
    // Drops entries whose sounds are gone, so the list does not grow as sounds are released and
    // decoded again.
    std::erase_if(made_, [](const std::weak_ptr<Sound> &w) { return w.expired(); });
    made_.push_back(s);
    return s;
}

bool MixerAudio::backend_start(int voice, Sound &sound, bool loop, float pitch) {
    // The cast holds because this engine's sounds come only from its own `backend_decode`.
    auto &s = static_cast<MixerSound &>(sound);
    Mix_Chunk *chunk = s.at_pitch(pitch);
    // SDL_mixer returns the channel used, or −1 on failure, so anything but the requested voice
    // counts as not started.
    return Mix_PlayChannel(voice, chunk, loop ? -1 : 0) == voice;
}

void MixerAudio::backend_stop(int voice) {
    Mix_HaltChannel(voice);
}

void MixerAudio::backend_pause(int voice, bool pause) {
    if (pause)
        Mix_Pause(voice);
    else
        Mix_Resume(voice);
}

void MixerAudio::backend_volume(int voice, int volume, float) {
    // Passing −1 only asks for the channel count. The decibel value is unused, as the mixer takes
    // whole steps.
    if (open_ && voice < Mix_AllocateChannels(-1))
        Mix_Volume(voice, volume);
}

bool MixerAudio::backend_running(int voice) {
    return open_ && Mix_Playing(voice) != 0;
}

// Levels become linear factors once here, so the audio thread need not convert them. The gain
// restarts at 1, dropping any reduction left from the earlier settings.
void MixerAudio::backend_limiter(bool on, float threshold_db, float ceiling_db) {
    std::lock_guard lock(limiter_->mutex);
    limiter_->on = on;
    limiter_->threshold = db_to_gain(threshold_db);
    limiter_->ceiling = db_to_gain(ceiling_db);
    limiter_->gain = 1.0f;
}

void MixerAudio::backend_release() {
    made_.clear();
}

// The list holds weak pointers, so counting never keeps a sound alive, and released ones are
// skipped.
size_t MixerAudio::pitched_copies() const {
    size_t n = 0;
    for (const auto &w : made_)
        if (auto s = w.lock())
            n += static_cast<const MixerSound &>(*s).pitched.size();
    return n;
}

size_t MixerAudio::pitched_bytes() const {
    size_t n = 0;
    for (const auto &w : made_)
        if (auto s = w.lock())
            for (const auto &[key, p] : static_cast<const MixerSound &>(*s).pitched)
                n += p.samples.size() * sizeof(float);
    return n;
}

size_t MixerAudio::decoded_bytes() const {
    size_t n = 0;
    for (const auto &w : made_)
        if (auto s = w.lock())
            n += static_cast<const MixerSound &>(*s).chunk->alen;
    return n;
}

uint64_t MixerAudio::mixed_frames() const {
    std::lock_guard lock(limiter_->mutex);
    uint64_t n = limiter_->frames;
    return n;
}

// Starts over, discarding an earlier capture. The room is reserved here so that the audio thread
// does not have to allocate while it appends.
void MixerAudio::capture(size_t frames) {
    std::lock_guard lock(limiter_->mutex);
    limiter_->capture.clear();
    limiter_->capture.reserve(frames * CHANNELS);
    limiter_->capture_left = frames;
}

// Returns a copy taken under the lock; it holds fewer frames than asked for while the capture is
// still filling.
std::vector<float> MixerAudio::captured() const {
    std::lock_guard lock(limiter_->mutex);
    std::vector<float> out = limiter_->capture;
    return out;
}
