/*
 * Checks the sound engine at three depths: the plain level, pitch and resampling functions, then
 * RecordingAudio, which logs what it would do, then MixerAudio on SDL's dummy audio driver.
 * Generated WAV files in a temporary folder reach both engines through a resource cache. The log
 * allows exact checks of calls and their order. The mixer runs on a thread of its own, so those
 * tests count mixed frames and captured samples and poll until a condition holds.
 */
#include "engine/audio.h"

#include "base/clock.h"
#include "support/wav.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// A 16-bit stereo WAV at 48 kHz: a square wave of `amplitude` (of full scale).
std::string square_wav(double seconds, double amplitude) {
    // A tenth of a second is 4800 frames, or 4800 * 2 channels * 2 bytes = 19200 bytes of samples.
    // With a 44-byte header that makes the 19244 bytes the log checks expect.
    const uint32_t frames = uint32_t(seconds * 48000);
    const int16_t high = int16_t(std::lround(amplitude * 32767));
    std::vector<int16_t> samples;
    samples.reserve(size_t(frames) * 2);
    for (uint32_t f = 0; f < frames; ++f) {
        // The sign flips after 48 frames, so a full wave takes 96 frames, 500 Hz at this rate. The
        // same value goes to the left and right channel.
        int16_t v = (f / 48) % 2 ? high : int16_t(-high);
        samples.push_back(v);
        samples.push_back(v);
    }
    return stereo_wav(samples);
}

// A data folder with a few sounds, read through the resource cache.
struct Sounds {
    // Members are built in the order they are declared: the file system needs this path, and the
    // cache needs the file system and the clock. Moving them would use a member before it exists.
    fs::path dir = fs::temp_directory_path() / ("dravik_audio_" + std::to_string(::getpid()));
    RealFileSystem files{dir.string()};
    ManualClock clock;
    ResourceCache cache{files, clock};
    Sounds() {
        // Clears what an earlier process with the same id may have left behind.
        fs::remove_all(dir);
        files.write_text("tone.wav", square_wav(0.1, 0.5));
        files.write_text("loud.wav", square_wav(0.5, 0.9));
        files.write_text("music.ogg", "not really a sound, but the recording engine never decodes");
    }
    ~Sounds() { fs::remove_all(dir); }
};

// The mixer's scale ends at 128 and follows 128 * 10^(dB / 20): -6.0206 dB halves it to 64, and
// -40 dB gives 1.28, stored as 1. Levels above 0 dB stay at 128, and NaN becomes silence instead
// of reaching an integer conversion.
TEST(AudioLevels, DecibelsBecomeMixerVolumes) {
    struct Case {
        float db;
        int volume;
    };
    const Case cases[] = {
        {0.0f, 128}, {6.0f, 128}, {-6.0206f, 64}, {-12.0412f, 32},
        {-40.0f, 1}, {-80.0f, 0}, {-200.0f, 0},   {NAN, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.db);
        EXPECT_EQ(mixer_volume(c.db), c.volume);
    }
    // A gain of zero has no finite decibel value, so -80 is the floor; a gain of 0.0001 lands on
    // it exactly.
    EXPECT_FLOAT_EQ(gain_to_db(0.0f), -80.0f);
    EXPECT_FLOAT_EQ(gain_to_db(0.0001f), -80.0f);
    EXPECT_FLOAT_EQ(gain_to_db(1.0f), 0.0f);
    EXPECT_NEAR(gain_to_db(0.65f * 0.6f), -8.18f, 0.01f);  // the default effects level
    EXPECT_NEAR(gain_to_db(0.45f * 0.36f), -15.8f, 0.05f); // a full music layer
}

// Pitch is held between 0.25 and 4, and NaN falls back to normal speed. Rounding to hundredths
// bounds how many different resampled copies of one sound can exist.
TEST(AudioLevels, PitchIsClampedAndRoundedToHundredths) {
    EXPECT_FLOAT_EQ(clamp_pitch(0.0f), 0.25f);
    EXPECT_FLOAT_EQ(clamp_pitch(-1.0f), 0.25f);
    EXPECT_FLOAT_EQ(clamp_pitch(9.0f), 4.0f);
    EXPECT_FLOAT_EQ(clamp_pitch(1.234f), 1.23f);
    EXPECT_FLOAT_EQ(clamp_pitch(NAN), 1.0f);
}

TEST(AudioLevels, ResampledCopyHasTheLengthOfThePitch) {
    std::vector<float> ramp;
    // The left value is the frame's own index and the right its negative, so a resampled value
    // tells which source position it was read from and whether the channels got mixed up.
    for (int f = 0; f < 100; ++f)
        ramp.insert(ramp.end(), {float(f), float(-f)});
    // Pitch 2 halves the length: 50 frames of two channels are 100 floats, and output frame 10
    // reads source frame 20.
    std::vector<float> up = resample_frames(ramp, 2, 2.0);
    ASSERT_EQ(up.size(), 100u);
    EXPECT_FLOAT_EQ(up[2 * 10], 20.0f);
    EXPECT_FLOAT_EQ(up[2 * 10 + 1], -20.0f);
    std::vector<float> down = resample_frames(ramp, 2, 0.5);
    ASSERT_EQ(down.size(), 400u);
    EXPECT_FLOAT_EQ(down[2 * 3], 1.5f); // between frames 1 and 2
    // 100 / 3 = 33.3, and the partial frame is dropped.
    EXPECT_EQ(resample_frames(ramp, 2, 3.0).size(), 2u * 33);
    EXPECT_TRUE(resample_frames({}, 2, 1.0).empty());
}

// Three voices, numbered 0 to 2, and no loader, so sounds are read through the cache when they are
// played. `audio` is destroyed before the Sounds base, so the cache outlives its user.
struct Recording : Sounds {
    RecordingAudio audio{3};
    Recording() { audio.set_sources(&cache, nullptr); }
};

TEST(RecordingAudio, PauseResumeAndStop) {
    Recording r;
    ASSERT_TRUE(r.audio.play(1, "tone.wav", {false, -6.0206f, 1.0f}));
    EXPECT_TRUE(r.audio.is_playing(1));
    EXPECT_EQ(r.audio.voice_sound(1), "tone.wav");
    r.audio.pause(1);
    r.audio.pause(1); // once is enough
    EXPECT_TRUE(r.audio.is_playing(1));
    EXPECT_TRUE(r.audio.is_paused(1));
    r.audio.update(); // a paused voice has not ended
    EXPECT_TRUE(r.audio.is_playing(1));
    r.audio.resume(1);
    EXPECT_FALSE(r.audio.is_paused(1));
    r.audio.stop(1);
    EXPECT_FALSE(r.audio.is_playing(1));
    r.audio.stop(1);
    EXPECT_EQ(r.audio.voice_sound(1), "");
    // The second pause and the second stop leave no line, which shows that they did nothing. The
    // volume comes before the play line, so a voice does not start at its former level.
    std::vector<std::string> want = {"voices 3",
                                     "decode tone.wav (19244 bytes)",
                                     "volume 1 64 (-6.0 dB)",
                                     "play 1 tone.wav loop=no pitch=1.00",
                                     "pause 1",
                                     "resume 1",
                                     "stop 1"};
    EXPECT_EQ(r.audio.log, want);
}

TEST(RecordingAudio, AVoiceEndsWhenItsSoundRunsOut) {
    Recording r;
    r.audio.play(0, "tone.wav");
    r.audio.finish(0);
    EXPECT_TRUE(r.audio.is_playing(0)); // until the frame's poll
    r.audio.update();
    EXPECT_FALSE(r.audio.is_playing(0));
}

TEST(RecordingAudio, LayerVoicesAreMadeOnDemand) {
    Recording r;
    EXPECT_EQ(r.audio.voice_count(), 3);
    // Playing on a voice number that does not exist yet fails; `make_voice` then hands out the
    // next free number, 3 and after it 4.
    EXPECT_FALSE(r.audio.play(3, "music.ogg")); // no such voice yet
    int music = r.audio.make_voice();
    int ambient = r.audio.make_voice();
    EXPECT_EQ(music, 3);
    EXPECT_EQ(ambient, 4);
    ASSERT_TRUE(r.audio.play(music, "music.ogg", {true, -80.0f, 1.0f}));
    EXPECT_EQ(r.audio.log.back(), "play 3 music.ogg loop=yes pitch=1.00");
    EXPECT_NE(std::find(r.audio.log.begin(), r.audio.log.end(), "voices 5"), r.audio.log.end());
    // At -80 dB the voice still starts, with a mixer volume of 0, so a layer can begin silent and
    // be raised later.
    EXPECT_EQ(r.audio.mixer_volumes[music], 0);
}

// A sound that can't be found makes `play` return false and leaves the voice idle. Asking twice
// lists the name once, and no play line reaches the log.
TEST(RecordingAudio, AMissingSoundIsSilence) {
    Recording r;
    EXPECT_FALSE(r.audio.play(0, "nowhere.wav"));
    EXPECT_FALSE(r.audio.play(1, "nowhere.wav"));
    EXPECT_FALSE(r.audio.is_playing(0));
    EXPECT_FALSE(r.audio.has_sound("nowhere.wav"));
    EXPECT_EQ(r.audio.missing(), std::vector<std::string>{"nowhere.wav"});
    for (const std::string &line : r.audio.log)
        EXPECT_EQ(line.rfind("play", 0), std::string::npos) << line;
    RecordingAudio no_sources;
    EXPECT_FALSE(no_sources.play(0, "tone.wav"));
}

// Levels in decibels add up: 0 for the voice, -6.02 for the bus and -6.02 for the master make
// -12.04 dB, a mixer volume of 32. Voice 1 is on no bus and gets the master's part alone, 64, even
// though it is not playing.
TEST(RecordingAudio, BusesAndMasterAddUpAndMuteSilences) {
    Recording r;
    r.audio.set_voice_bus(0, "sfx");
    r.audio.set_bus_volume_db("sfx", -6.0206f);
    r.audio.set_master_volume_db(-6.0206f);
    r.audio.play(0, "tone.wav", {false, 0.0f, 1.0f});
    EXPECT_NEAR(r.audio.effective_db(0), -12.04f, 0.01f);
    EXPECT_EQ(r.audio.mixer_volumes[0], 32);
    EXPECT_EQ(r.audio.mixer_volumes[1], 64); // on the master alone
    r.audio.set_bus_mute("sfx", true);
    EXPECT_EQ(r.audio.mixer_volumes[0], 0);
    EXPECT_FLOAT_EQ(r.audio.effective_db(0), -80.0f);
    EXPECT_EQ(r.audio.mixer_volumes[1], 64);
    r.audio.set_bus_mute("sfx", false);
    r.audio.set_master_mute(true);
    EXPECT_EQ(r.audio.mixer_volumes[0], 0);
    EXPECT_EQ(r.audio.mixer_volumes[1], 0);
    // The voice keeps its own level through all of it.
    EXPECT_FLOAT_EQ(r.audio.voice_volume_db(0), 0.0f);
    r.audio.set_limiter(-3, -1);
    EXPECT_EQ(r.audio.log.back(), "limiter -3.0 dB -1.0 dB");
}

TEST(RecordingAudio, SoundsAskedAheadComeFromTheLoadersWorkers) {
    Recording r;
    Loader loader(r.cache);
    loader.start(1);
    r.audio.set_sources(&r.cache, &loader);
    r.audio.prefetch("tone.wav");
    EXPECT_TRUE(loader.is_open("tone.wav"));
    // Nothing waits for the worker here, so `play` must cope with a request that is still under
    // way. It takes the sound over and closes the request.
    EXPECT_TRUE(r.audio.play(0, "tone.wav"));
    EXPECT_FALSE(loader.is_open("tone.wav")); // taken
    EXPECT_EQ(r.audio.log[1], "decode tone.wav (19244 bytes)");
    loader.stop();
}

TEST(MixerAudio, WithoutAnOutputEverythingIsSilence) {
    Sounds s;
    // The driver is chosen while the engine is constructed, so the bad name is needed just for
    // that line and the working one is put back at once.
    SDL_setenv("SDL_AUDIODRIVER", "no_such_driver", 1);
    MixerAudio audio(2);
    SDL_setenv("SDL_AUDIODRIVER", "dummy", 1);
    audio.set_sources(&s.cache, nullptr);
    EXPECT_TRUE(audio.silent());
    EXPECT_FALSE(audio.play(0, "tone.wav"));
    EXPECT_FALSE(audio.is_playing(0));
    // Silence for want of an output is not the sound's fault, so the name is not listed as
    // missing. The calls that follow have to return harmlessly without a device.
    EXPECT_TRUE(audio.missing().empty());
    audio.set_voice_volume_db(0, -6);
    audio.set_limiter(-3, -1);
    audio.update();
}

// SDL_mixer on the dummy driver. Its thread mixes at about real speed, on its own; the checks read
// how many frames it has mixed instead of timing it, and wait for it with a wide bound.
struct Dummy : Sounds {
    std::unique_ptr<MixerAudio> audio;
    // The engine is held by pointer so that the driver can be set before its constructor opens the
    // device.
    Dummy() {
        SDL_setenv("SDL_AUDIODRIVER", "dummy", 1);
        audio = std::make_unique<MixerAudio>(4);
        audio->set_sources(&cache, nullptr);
    }
    // Calls `done` until it holds or ten seconds of wall time have passed.
    bool wait_for(const std::function<bool()> &done) {
        auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!done()) {
            if (std::chrono::steady_clock::now() > give_up)
                return false;
            std::this_thread::yield();
        }
        return true;
    }
};

TEST(MixerAudio, AGeneratedWavPlaysForItsLength) {
    Dummy d;
    ASSERT_FALSE(d.audio->silent());
    uint64_t before = d.audio->mixed_frames();
    ASSERT_TRUE(d.audio->play(0, "tone.wav"));
    EXPECT_TRUE(d.audio->is_playing(0));
    ASSERT_TRUE(d.wait_for([&] {
        // The end of a sound is noticed in `update`, so without this call `is_playing` would stay
        // true and the wait would run out.
        d.audio->update();
        return !d.audio->is_playing(0);
    }));
    uint64_t mixed = d.audio->mixed_frames() - before;
    EXPECT_GE(mixed, 4800u); // the whole tenth of a second went out first
    EXPECT_LT(mixed, 4800u + 48000u * 5);
}

TEST(MixerAudio, PitchedCopiesHaveTheirLengthAndAreKeptPerHundredth) {
    Dummy d;
    ASSERT_TRUE(d.audio->play(0, "tone.wav", {false, -80.0f, 2.0f}));
    EXPECT_EQ(d.audio->pitched_copies(), 1u);
    EXPECT_EQ(d.audio->pitched_bytes(), 2400u * 2 * sizeof(float));
    d.audio->play(1, "tone.wav", {false, -80.0f, 2.004f}); // the same copy
    d.audio->play(2, "tone.wav", {false, -80.0f, 1.0f});   // the sound itself
    EXPECT_EQ(d.audio->pitched_copies(), 1u);
    d.audio->play(3, "tone.wav", {false, -80.0f, 0.5f});
    EXPECT_EQ(d.audio->pitched_copies(), 2u);
    EXPECT_EQ(d.audio->pitched_bytes(), (2400u + 9600u) * 2 * sizeof(float));
    d.audio->release_sounds();
    EXPECT_EQ(d.audio->pitched_copies(), 0u);
}

TEST(MixerAudio, TheLimiterKeepsStackedVoicesUnderTheCeiling) {
    Dummy d;
    auto loudest = [&] {
        // Each call starts a new capture, so the second measurement holds samples mixed after the
        // limiter was set. Samples are floats, which lets a sum above full scale show up instead
        // of being clipped.
        d.audio->capture(4800);
        EXPECT_TRUE(d.wait_for([&] { return d.audio->captured().size() == 4800u * 2; }));
        float peak = 0;
        for (float s : d.audio->captured())
            peak = std::max(peak, std::abs(s));
        return peak;
    };
    // Looping keeps the four voices sounding through both captures. In step they would reach 4 *
    // 0.9 = 3.6, but they may start in different mixing rounds, so the check below asks for just
    // 1.5.
    for (int v = 0; v < 4; ++v)
        ASSERT_TRUE(d.audio->play(v, "loud.wav", {true, 0.0f, 1.0f}));
    // Four voices at 0.9 of full scale add up far past it.
    EXPECT_GT(loudest(), 1.5f);
    d.audio->set_limiter(-3, -1);
    float peak = loudest();
    // The ceiling of -1 dB is a gain of about 0.891 and -3 dB is about 0.708; the peak has to land
    // between them. The tiny margin allows for float rounding.
    EXPECT_LE(peak, db_to_gain(-1.0f) + 1e-6f);
    EXPECT_GT(peak, db_to_gain(-3.0f)); // bent down, not silenced
}

} // namespace
