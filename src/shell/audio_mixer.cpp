/*
 * Turns cue names into plays on one voice and settings into bus mutes and volumes; with a null
 * engine it only records.
 */
#include "shell/audio_mixer.h"

#include "engine/audio.h"

#include <algorithm>
#include <cmath>

namespace {

float volume_db(double share) {
    const double v = std::clamp(share, 0.0, 1.0);
    // Half volume gives about -6 dB; shares up to 0.0001 take the floor, as the logarithm of 0 is
    // minus infinity.
    return v <= 0.0001 ? -80.0f : float(20.0 * std::log10(v));
}

} // namespace

AudioMixer::AudioMixer(AudioEngine *engine) : Node("AudioMixer"), engine_(engine) {
    if (engine_) {
        engine_->set_voice_bus(cue_voice_, SFX_BUS);
    }
}

void AudioMixer::play_sound(std::string_view cue) {
    if (cue.empty())
        return;
    // Recorded before the checks below; a 65th entry drops the 32 oldest, leaving 33.
    cues_.emplace_back(cue);
    if (cues_.size() > 64)
        cues_.erase(cues_.begin(), cues_.begin() + 32);
    if (held_ || !sound_ || !engine_)
        return;
    engine_->play(cue_voice_, "assets/audio/ui/" + std::string(cue) + ".ogg");
}

void AudioMixer::configure(bool sound, bool music, double sound_volume, double music_volume) {
    sound_ = sound;
    if (!engine_)
        return;
    engine_->set_bus_mute(SFX_BUS, !sound);
    engine_->set_bus_volume_db(SFX_BUS, volume_db(sound_volume));
    engine_->set_bus_mute(MUSIC_BUS, !music);
    engine_->set_bus_volume_db(MUSIC_BUS, volume_db(music_volume));
}
