// The sound node on the recording engine, time driven by hand.
#include "ui/proto_audio.h"

#include "base/clock.h"
#include "base/files.h"
#include "engine/audio.h"
#include "engine/resources.h"
#include "game/audio_cues.h"
#include "presentation/atlas_audio.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Each entry serves a test. "hit" has two variants and no rule, so it shows the default limits.
// Several cues share tap.wav, so a count by file covers them together. "boss_mid" has music but
// there is no "boss_mini", "region_02" has no ambient sound, and "cinder_mine" has ambient sound
// only, which gives the layer tests their fallbacks.
const char *MANIFEST = R"({
  "sfx": {
    "hit": ["hit_a.wav", "hit_b.wav"],
    "tap": ["tap.wav"],
    "loud": ["tap.wav"],
    "slash": ["tap.wav"],
    "swing": ["tap.wav"],
    "bell": ["tap.wav"],
    "chime": ["tap.wav"],
    "fanfare": ["tap.wav"],
    "broken": ["empty.wav"],
    "gone": ["nowhere.wav", "../tap.wav", "sub/tap.wav"],
    "skill_05": ["tap.wav"],
    "skill_fire": ["tap.wav"],
    "skill_water_area": ["tap.wav"],
    "skill_void": ["tap.wav"],
    "bone_step": ["hit_a.wav"]
  },
  "sfx_rules": {
    "tap": {"cooldown_ms": 0, "max_voices": 10},
    "loud": {"cooldown_ms": 0, "max_voices": 20, "priority": 2, "gain_db": 3.0},
    "slash": {"cooldown_ms": 0, "replaces": ["swing"]},
    "swing": {"cooldown_ms": 50},
    "bell": {"group": "reward", "priority": 1, "cooldown_ms": 0},
    "chime": {"group": "reward", "priority": 3, "cooldown_ms": 0},
    "fanfare": {"group": "reward", "priority": 1, "cooldown_ms": 0}
  },
  "aliases": {"strike": "hit"},
  "music": {"region_01": "r1.wav", "region_02": "r2.wav", "menu": "menu.wav", "boss_mid": "boss.wav",
            "arena_duel": "arena.wav"},
  "ambient": {"region_01": "a1.wav", "menu": "amenu.wav", "cinder_mine": "mine.wav", "arena_duel": "aarena.wav"}
})";

// skill_05 is left out because the manifest has a cue of that name, and skill_98 and skill_99 are
// left out so that the element passed by the caller has to decide.
const char *SKILLS = R"({"skills": [
  {"id": "skill_01", "kind": "buff", "element": "fire"},
  {"id": "skill_02", "kind": "utility"},
  {"id": "skill_03", "kind": "attack", "element": "frost", "area": "all"},
  {"id": "skill_04", "kind": "attack", "element": "fire", "movement": "meteor"},
  {"id": "skill_06", "kind": "attack", "element": "poison"}
]})";

// Builds a sound folder on disk and a ProtoAudio that plays into a recording engine, with time
// moved by the test. The folder is named after the process, so two of these in one process would
// share it; tests that need several keep each in its own block. `audio` is declared last because
// it works on the engine, files and clock above it.
struct Mixer {
    fs::path dir = fs::temp_directory_path() / ("dravik_mixer_" + std::to_string(::getpid()));
    RealFileSystem files{dir.string()};
    ManualClock clock;
    ResourceCache cache{files, clock};
    RecordingAudio engine;
    std::unique_ptr<ProtoAudio> audio;

    explicit Mixer(bool manifest = true) {
        // Clears what a stopped run may have left under the same process number, so no old file
        // can make a cue playable.
        fs::remove_all(dir);
        const std::string root = ProtoAudio::SOUND_DIR;
        for (const char *name : {"hit_a.wav", "hit_b.wav", "tap.wav", "r1.wav", "r2.wav", "menu.wav",
                                 "boss.wav", "arena.wav", "a1.wav", "amenu.wav", "mine.wav", "aarena.wav"})
            files.write_text(root + name, "sound bytes");
        // The file exists but has no content, which is a different case from a file that is not
        // there; the last ProtoAudio test needs both.
        files.write_text(root + "empty.wav", "");
        if (manifest)
            files.write_text(ProtoAudio::MANIFEST, MANIFEST);
        files.write_text(ProtoAudio::SKILL_ROWS, SKILLS);
        engine.set_sources(&cache, nullptr);
        // The manifest, the skill rows and the sounds are written before this line, so the sound
        // node finds them whenever it reads them.
        audio = std::make_unique<ProtoAudio>(&engine, &files, &clock, true, 7);
        audio->configure(AudioSettings{});
    }
    ~Mixer() {
        // The sound node is destroyed by hand so that it is gone before its files are removed and
        // before the engine it points to.
        audio.reset();
        fs::remove_all(dir);
    }
    int busy() const {
        // Counts the effect voices only. The reward voice is not among them, so a reward sound
        // leaves this number alone.
        int n = 0;
        for (int v = 0; v < ProtoAudio::VOICES; ++v)
            n += engine.is_playing(v);
        return n;
    }
    int playing(const std::string &file) const {
        int n = 0;
        // Goes one voice further than busy() and compares the file each voice holds, without
        // asking whether the voice is playing.
        for (int v = 0; v <= ProtoAudio::VOICES; ++v)
            n += engine.voice_sound(v) == ProtoAudio::SOUND_DIR + file;
        return n;
    }
    Dict layer(const std::string &key) const {
        // Takes a new snapshot on each call. The key joins the kind and the name, as in
        // "music:region_01".
        return json::rec(json::rec(audio->debug_audio_state(), "layers"), key);
    }
};

TEST(AudioCues, ElementsFoldAndWideSkillsAreFound) {
    struct Case {
        const char *element, *folded;
    };
    // The many element names fold into fire, water, wind, earth and void. Void also takes the
    // empty name, so a skill without an element still gets a cue.
    const Case cases[] = {{"fire", "fire"},    {"water", "water"}, {"ice", "water"},      {"frost", "water"},
                          {"wind", "wind"},    {"storm", "wind"},  {"lightning", "wind"}, {"earth", "earth"},
                          {"poison", "earth"}, {"stone", "earth"}, {"light", "void"},     {"", "void"}};
    for (const Case &c : cases)
        EXPECT_EQ(audio_cues::fold_element(c.element), c.folded) << c.element;
    for (const char *area : {"all", "line", "random_strikes", "projectile_splash"})
        EXPECT_TRUE(audio_cues::wide_skill(area, "")) << area;
    for (const char *movement : {"meteor", "storm", "sky_strikes", "piercing_wave"})
        EXPECT_TRUE(audio_cues::wide_skill("", movement)) << movement;
    EXPECT_FALSE(audio_cues::wide_skill("single", "dash"));
    // Void has no wide form, so it keeps its plain cue even when a wide one is asked for, while
    // fire gets "_area" added.
    EXPECT_EQ(audio_cues::element_cue("void", true), "skill_void");
    EXPECT_EQ(audio_cues::element_cue("fire", true), "skill_fire_area");
}

TEST(AudioCues, FadeStepsAndSineGain) {
    // A full fade takes 1.2 s, so 0.6 s moves the mix by 0.5. From 0.9 that would give 1.4 and
    // from 0.2 it would give -0.3; both stop at the end of the range.
    EXPECT_DOUBLE_EQ(audio_cues::step_mix(0.0, 1.0, 0.6), 0.5);
    EXPECT_DOUBLE_EQ(audio_cues::step_mix(0.9, 1.0, 0.6), 1.0);
    EXPECT_DOUBLE_EQ(audio_cues::step_mix(0.2, 0.0, 0.6), 0.0);
    // At full mix the gain is volume times level: 0.45 × 0.36 = 0.162, about -15.8 dB. Ambient
    // sound has a lower level and ends about 7 dB below the music.
    EXPECT_NEAR(gain_to_db(float(audio_cues::layer_gain(0.45, audio_cues::MUSIC_LEVEL, 1.0))), -15.8, 0.05);
    EXPECT_NEAR(gain_to_db(float(audio_cues::layer_gain(0.45, audio_cues::AMBIENT_LEVEL, 1.0))), -22.9, 0.05);
    // Half way the gain is the sine of 45 degrees, 0.707 and not 0.5. Two layers at mirrored mixes
    // therefore keep a constant sum of squares, and a cross-fade has no dip in power.
    EXPECT_NEAR(audio_cues::layer_gain(1.0, 1.0, 0.5), std::sqrt(0.5), 1e-9);
}

TEST(ProtoAudio, SkillCues) {
    Mixer m;
    struct Case {
        const char *id, *element, *cue;
    };
    // The order of choice is the skill's own cue, then its kind, then its element with the wide
    // form where the skill is wide, and void at the end. skill_01 shows that the kind beats the
    // element: its row says fire and a fire cue exists, yet the buff cue is returned.
    const Case cases[] = {
        {"skill_05", "", "skill_05"},   // its own cue
        {"05", "", "skill_05"},         // without the prefix
        {"skill_01", "", "skill_buff"}, // returned even though the mixer lacks it
        {"skill_02", "", "skill_heal"},
        {"skill_03", "", "skill_water_area"}, // frost folds to water, area all is wide
        {"skill_04", "", "skill_void"},       // no skill_fire_area: void
        {"skill_06", "", "skill_void"},       // earth has no cue
        {"skill_99", "fire", "skill_fire"},   // no row: the payload's element
        {"skill_98", "plasma", "skill_void"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(m.audio->skill_cue(c.id, c.element), c.cue) << c.id;
}

TEST(ProtoAudio, EffectRules) {
    // Cooldown: twice within 80 ms plays once; after it, again.
    {
        Mixer m;
        m.audio->play_sound("hit");
        m.clock.advance_ms(40);
        m.audio->play_sound("strike"); // the alias
        EXPECT_EQ(m.busy(), 1);
        EXPECT_EQ(m.audio->play_counter(), 1);
        // The refused play at 40 ms must not start the cooldown again. At 81 ms the first play is
        // over 80 ms old, while the refused one is only 41 ms old.
        m.clock.advance_ms(41);
        m.audio->play_sound("strike");
        EXPECT_EQ(m.busy(), 2);
        // max_voices 2: a third is refused.
        m.clock.advance_ms(100);
        // The cooldown has passed by now, so only the limit on voices can refuse this one. The
        // counter stays at 2, since it counts sounds that started and not requests.
        m.audio->play_sound("hit");
        EXPECT_EQ(m.busy(), 2);
        EXPECT_EQ(m.audio->play_counter(), 2);
    }
    // Six busy: priority 0 refused, priority 2 starts.
    {
        Mixer m;
        // "tap" has no cooldown and allows ten voices, so its own rules would let a seventh start.
        // The refusal below comes from the priority alone.
        for (int i = 0; i < 6; ++i)
            m.audio->play_sound("tap");
        EXPECT_EQ(m.busy(), 6);
        m.audio->play_sound("tap");
        EXPECT_EQ(m.busy(), 6);
        m.audio->play_sound("loud");
        EXPECT_EQ(m.busy(), 7);
        EXPECT_EQ(m.playing("tap.wav"), 7);
    }
    // All ten play: the voice at the rotation point is stolen.
    {
        Mixer m;
        for (int i = 0; i < 10; ++i)
            m.audio->play_sound("loud");
        EXPECT_EQ(m.busy(), 10);
        m.engine.stop(3);
        // The search starts at the counter modulo ten, 10 % 10 = 0, and goes on until it meets the
        // voice that was stopped, so nothing is stolen while one is free.
        m.audio->play_sound("loud"); // counter 10 -> search starts at 0, finds 3
        EXPECT_EQ(m.busy(), 10);
        m.audio->play_sound("hit"); // priority 0 with ten busy: refused
        EXPECT_EQ(m.playing("hit_a.wav") + m.playing("hit_b.wav"), 0);
        m.clock.advance_ms(500);
        m.audio->play_sound("loud"); // counter 11: voice 1 is stolen
        EXPECT_EQ(m.busy(), 10);
        // Ten plays, one into the freed voice and one by stealing make 12; the refused "hit" in
        // between added nothing.
        EXPECT_EQ(m.audio->play_counter(), 12);
    }
}

TEST(ProtoAudio, ReplacementUnderAndOver150ms) {
    struct Case {
        double after_ms;
        bool swing_still_plays;
    };
    for (const Case &c : {Case{100, false}, Case{200, true}}) {
        Mixer m;
        m.audio->play_sound("swing");
        m.clock.advance_ms(c.after_ms);
        m.audio->play_sound("slash");
        // "swing" was the first sound of a new node, so it holds voice 0. "slash" cuts it when it
        // is 100 ms old and leaves it alone at 200 ms.
        EXPECT_EQ(m.engine.is_playing(0), c.swing_still_plays) << c.after_ms;
        // The replaced cue is blocked for its cooldown from now.
        m.clock.advance_ms(30);
        const int64_t before = m.audio->play_counter();
        // The cooldown of "swing" is 50 ms and its own play is at least 130 ms old, so only the
        // block set by "slash" can refuse it here. After 30 ms more the block is 60 ms old and the
        // cue starts. This holds even where the old sound was not cut.
        m.audio->play_sound("swing");
        EXPECT_EQ(m.audio->play_counter(), before);
        m.clock.advance_ms(30);
        m.audio->play_sound("swing");
        EXPECT_EQ(m.audio->play_counter(), before + 1);
    }
}

TEST(ProtoAudio, RewardVoice) {
    Mixer m;
    const int reward = ProtoAudio::REWARD_VOICE;
    m.audio->play_sound("chime"); // priority 3
    ASSERT_TRUE(m.engine.is_playing(reward));
    const int64_t c = m.audio->play_counter();
    m.audio->play_sound("bell"); // priority 1 does not cut 3
    EXPECT_EQ(m.audio->play_counter(), c);
    m.engine.finish(reward);
    // finish() marks the sound as ended and update() lets the engine take note of it. After that
    // the voice is free and the low priority of "bell" no longer matters.
    m.engine.update();
    m.audio->play_sound("bell");
    EXPECT_EQ(m.audio->play_counter(), c + 1);
    m.audio->play_sound("chime"); // 3 cuts 1
    EXPECT_EQ(m.audio->play_counter(), c + 2);
    // "fanfare" has priority 1 against the 3 of the "chime" now playing, so it is dropped, not
    // queued for later.
    m.audio->play_sound("fanfare");
    EXPECT_EQ(m.audio->play_counter(), c + 2);
    EXPECT_EQ(m.busy(), 0); // the effect voices stay free
}

TEST(ProtoAudio, VariantsNeverRepeatAndGainFollowsVolume) {
    Mixer m;
    std::string last;
    for (int i = 0; i < 20; ++i) {
        // 100 ms is past the default cooldown, and all voices are ended before the next play, so
        // exactly one voice is playing when its file is read.
        m.clock.advance_ms(100);
        for (int v = 0; v < ProtoAudio::VOICES; ++v)
            m.engine.finish(v);
        m.engine.update();
        m.audio->play_sound("hit");
        std::string now;
        for (int v = 0; v < ProtoAudio::VOICES; ++v)
            if (m.engine.is_playing(v))
                now = m.engine.voice_sound(v);
        ASSERT_FALSE(now.empty());
        // With two variants this means that they alternate. Twenty rounds make it very unlikely
        // that a plain random choice would pass.
        EXPECT_NE(now, last);
        last = now;
        int v = 0;
        while (!m.engine.is_playing(v))
            ++v;
        EXPECT_NEAR(m.engine.voice_volume_db(v), -8.18, 0.01);
    }
    m.audio->play_sound("loud");
    int loud = -1;
    for (int v = 0; v < ProtoAudio::VOICES; ++v)
        if (m.engine.voice_sound(v) == std::string(ProtoAudio::SOUND_DIR) + "tap.wav")
            loud = v;
    ASSERT_GE(loud, 0);
    // The rule of "loud" adds 3 dB to the common effect level: -8.18 + 3.0 = -5.18.
    EXPECT_NEAR(m.engine.voice_volume_db(loud), -5.18, 0.01);
}

TEST(ProtoAudio, SettingsSilenceEffects) {
    struct Case {
        AudioSettings settings;
        bool plays;
    };
    // The fields are effects on, music on, music volume and effects volume. Effects are silenced
    // by their own switch or by a volume of zero.
    const Case cases[] = {
        {AudioSettings{}, true},
        {AudioSettings{false, true, 0.45, 0.65}, false},
        {AudioSettings{true, true, 0.45, 0.0}, false},
        {AudioSettings{true, false, 0.0, 0.65}, true}, // music off: effects still play
    };
    for (const Case &c : cases) {
        Mixer m;
        // The first play comes before the settings change, so a silent setting has to stop a voice
        // that is already playing, not only refuse the next one.
        m.audio->play_sound("tap");
        m.clock.advance_ms(100);
        m.audio->configure(c.settings);
        EXPECT_EQ(m.busy(), c.plays ? 1 : 0);
        m.audio->play_sound("tap");
        EXPECT_EQ(m.busy(), c.plays ? 2 : 0);
    }
}

TEST(ProtoAudio, LayerKeys) {
    Mixer m;
    struct Case {
        bool menu;
        const char *context, *boss, *region;
        const char *music, *ambient, *context_key;
    };
    // The menu comes first, then a context, then the boss, then the region. A boss changes the
    // music only. One mixer runs through all cases, so each case sets all four values and leaves
    // nothing over from the one before.
    const Case cases[] = {
        {true, "arena_duel", "boss", "region_02", "menu", "menu", "arena_duel"},
        {false, "arena_duel", "boss", "region_02", "arena_duel", "arena_duel", "arena_duel"},
        {false, "", "boss", "region_02", "boss_mid", "region_02", ""},
        {false, "", "miniboss", "region_02", "region_02", "region_02", ""},    // no boss_mini music
        {false, "", "", "region_77", "region_01", "region_01", ""},            // no music: region_01
        {false, "cinder_mine", "", "region_02", "region_02", "region_02", ""}, // ambient only: ignored
    };
    for (const Case &c : cases) {
        m.audio->set_menu_active(c.menu);
        m.audio->set_context(c.context);
        m.audio->set_boss_tier(c.boss);
        m.audio->set_region(c.region);
        const Dict s = m.audio->debug_audio_state();
        EXPECT_EQ(json::text(s, "music_key"), c.music) << c.region << c.context << c.boss;
        EXPECT_EQ(json::text(s, "ambient_key"), c.ambient) << c.region << c.context << c.boss;
        EXPECT_EQ(json::text(s, "context_key"), c.context_key);
        // The region is reported as it was asked for, so "region_77" stays visible here even
        // though region_01 is what plays.
        EXPECT_EQ(json::text(s, "requested_region_id"), c.region);
    }
}

TEST(ProtoAudio, KeyChangeCrossFades) {
    Mixer m;
    // Thirteen steps make 1.3 s, just past the 1.2 s of a fade, so the first layers are at full
    // mix before the region changes.
    for (int i = 0; i < 13; ++i)
        m.audio->process(0.1);
    EXPECT_NEAR(json::num(m.layer("music:region_01"), "mix"), 1.0, 1e-9);
    EXPECT_NEAR(json::num(m.layer("music:region_01"), "gain_db"), -15.8, 0.05);
    EXPECT_NEAR(json::num(m.layer("ambient:region_01"), "gain_db"), -22.9, 0.05);

    m.audio->set_region("region_02");
    for (int i = 1; i <= 12; ++i) {
        m.audio->process(0.1);
        // Each step of 0.1 s is a twelfth of the fade, and both layers move at the same time: at
        // step 6 both are at 0.5, and the new music has 0.162 × 0.707 = 0.115, about -18.8 dB.
        const double mix = std::min(1.0, i / 12.0);
        EXPECT_NEAR(json::num(m.layer("music:region_02"), "mix"), mix, 1e-6);
        EXPECT_NEAR(json::num(m.layer("music:region_01"), "mix"), 1.0 - mix, 1e-6);
        EXPECT_NEAR(json::num(m.layer("music:region_02"), "gain_db"),
                    gain_to_db(float(0.45 * 0.36 * std::sin(mix * M_PI / 2))), 0.01);
    }
    m.audio->process(0.1);
    // The old layer stays, paused; region_02 has no ambient file, so ambient stays on region_01's.
    EXPECT_TRUE(json::flag(m.layer("music:region_01"), "paused"));
    EXPECT_FALSE(json::flag(m.layer("music:region_02"), "paused"));
    const Dict s = m.audio->debug_audio_state();
    // Two players exist but only one is heard: the old one is kept and paused, not destroyed.
    EXPECT_EQ(json::whole(s, "music_player_count"), 2);
    EXPECT_EQ(json::whole(s, "audible_music_voices"), 1);
}

TEST(ProtoAudio, MusicOffSuspensionAndBootHold) {
    Mixer m;
    for (int i = 0; i < 13; ++i)
        m.audio->process(0.1);
    // Music off: ambient goes quiet too, effects still play.
    m.audio->configure(AudioSettings{true, false, 0.45, 0.65});
    // Switching the music off pauses the layers at once, with no process() step and so no fade.
    EXPECT_TRUE(json::flag(m.layer("music:region_01"), "paused"));
    EXPECT_TRUE(json::flag(m.layer("ambient:region_01"), "paused"));
    m.audio->play_sound("tap");
    EXPECT_EQ(m.busy(), 1);
    m.audio->configure(AudioSettings{});
    EXPECT_FALSE(json::flag(m.layer("ambient:region_01"), "paused"));

    // Holding for boot and suspending have to behave alike, so the same steps run once for each.
    for (int which = 0; which < 2; ++which) {
        auto set = [&](bool on) { which ? m.audio->suspend(on) : m.audio->hold_for_boot(on); };
        m.clock.advance_ms(100);
        m.audio->play_sound("tap");
        set(true);
        EXPECT_EQ(m.busy(), 0);
        // "loud" has a higher priority than "tap", and it is refused all the same: priority does
        // not count while the sound is held.
        m.audio->play_sound("loud");
        EXPECT_EQ(m.busy(), 0);
        // Fades freeze, and a layer needed meanwhile is made on release.
        m.audio->set_region("region_02");
        m.audio->process(0.6);
        // Either the layer has not been made yet or it has not moved. In the second round it is
        // still there from the first, faded back to 0.
        EXPECT_TRUE(json::rec(m.audio->debug_audio_state(), "layers").if_contains("music:region_02") ==
                        nullptr ||
                    json::num(m.layer("music:region_02"), "mix") == 0.0);
        EXPECT_TRUE(json::flag(m.layer("music:region_01"), "paused"));
        set(false);
        EXPECT_FALSE(json::flag(m.layer("music:region_02"), "paused"));
        m.audio->process(0.6);
        // 0.6 s after the release is half of the fade. Had the 0.6 s during the hold counted as
        // well, the mix would be 1.0 by now.
        EXPECT_NEAR(json::num(m.layer("music:region_02"), "mix"), 0.5, 1e-6);
        // Goes back to region_01 and lets the fade finish, so that the second round starts from
        // the same state as the first.
        m.audio->set_region("region_01");
        for (int i = 0; i < 13; ++i)
            m.audio->process(0.1);
    }
}

TEST(ProtoAudio, MissingSoundsAreSilence) {
    {
        // Without a manifest there are no cues and no layers. Playing and changing the region must
        // still work and start nothing.
        Mixer m(false);
        m.audio->play_sound("hit");
        m.audio->set_region("region_02");
        m.audio->process(1.0);
        const Dict s = m.audio->debug_audio_state();
        EXPECT_GE(json::whole(s, "missing_files"), 1);
        EXPECT_EQ(json::whole(s, "loaded_cues"), 0);
        EXPECT_EQ(json::whole(s, "music_player_count"), 0);
        EXPECT_EQ(m.busy(), 0);
    }
    {
        Mixer m;
        // Missing, climbing out and in a folder: all recorded, the cue is dropped.
        EXPECT_FALSE(m.audio->has_cue("gone"));
        // tap.wav does exist in the sound folder, so the two entries with a path show that the
        // name has to be a plain file name. With none of its three files usable, the cue does not
        // count as present.
        EXPECT_GE(json::whole(m.audio->debug_audio_state(), "missing_files"), 3);
        // A file that is there but gives no sound: forgotten on first play.
        EXPECT_TRUE(m.audio->has_cue("broken"));
        // The file is found while the manifest is read, so the cue counts as present until the
        // first play shows that it has no sound.
        m.audio->play_sound("broken");
        EXPECT_FALSE(m.audio->has_cue("broken"));
        m.audio->warm_all();
        EXPECT_TRUE(m.audio->has_cue("tap"));
        // Teardown stops everything and takes the limiter off.
        m.audio->play_sound("tap");
        EXPECT_TRUE(m.engine.limiter_on());
        m.audio->teardown();
        EXPECT_EQ(m.busy(), 0);
        EXPECT_FALSE(m.engine.limiter_on());
    }
}

TEST(AtlasAudio, NextEventSoundReplacesOnePlayAndExtrasAreCounted) {
    Mixer m;
    // A second sound node on the mixer's engine, while the mixer's own plays nothing. It is
    // declared after the mixer, so it is destroyed before the engine and files it points to.
    AtlasAudio atlas(&m.engine, &m.files, &m.clock, true, 3);
    atlas.configure(AudioSettings{});
    // The name is used for one play only. "tap" is asked for, "bone_step" plays from hit_a.wav,
    // and the field is emptied, so the next "tap" sounds as itself.
    atlas.next_event_sound = "bone_step";
    atlas.play_sound("tap");
    EXPECT_TRUE(atlas.next_event_sound.empty());
    EXPECT_EQ(m.playing("hit_a.wav"), 1);
    EXPECT_EQ(m.playing("tap.wav"), 0);
    EXPECT_EQ(atlas.supplemental_plays, 1);
    atlas.play_sound("tap");
    EXPECT_EQ(m.playing("tap.wav"), 1);
    // "bone_step" has no rule of its own, so the default cooldown of 80 ms must pass before it can
    // start again.
    m.clock.advance_ms(100);
    atlas.play_sound("bone_step");
    atlas.play_sound("hound_bite"); // no such cue: nothing starts, nothing counted
    // The count covers the replaced play and the direct "bone_step". The plain "tap" is not an
    // extra, and the unknown cue never started.
    EXPECT_EQ(atlas.supplemental_plays, 2);
}

} // namespace
