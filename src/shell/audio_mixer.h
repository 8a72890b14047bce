#pragma once
// The interface cues and the music through the audio engine: one voice for cues, one for music,
// volumes and mutes from the settings, and a hold while the boot cover is up.

#include "engine/node.h"

#include <string>
#include <string_view>
#include <vector>

class AudioEngine;

class AudioMixer : public Node {
public:
    static constexpr const char *SFX_BUS = "SFX";
    static constexpr const char *MUSIC_BUS = "Music";

    explicit AudioMixer(AudioEngine *engine);

    // Plays "assets/audio/ui/<cue>.ogg"; silent while held, muted or without the sound.
    void play_sound(std::string_view cue);
    // Sound and music switches and their volumes (0..1).
    void configure(bool sound, bool music, double sound_volume, double music_volume);
    void set_hold(bool on) { held_ = on; }
    bool held() const { return held_; }
    // The cues asked for, played or not (the tests read them).
    const std::vector<std::string> &cues() const { return cues_; }

private:
    AudioEngine *engine_;
    int cue_voice_ = 0;
    bool held_ = false;
    bool sound_ = true;
    std::vector<std::string> cues_;
};
