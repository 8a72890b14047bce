/*
 * Moves a queued replacement out and clears it before calling the base mixer, so it serves one
 * request; started cues are counted separately.
 */
#include "presentation/atlas_audio.h"

#include <algorithm>

void AtlasAudio::play_sound(std::string_view kind) {
    if (!next_event_sound.empty()) {
        const std::string instead = std::move(next_event_sound);
        next_event_sound.clear();
        ProtoAudio::play_sound(instead);
        return;
    }
    ProtoAudio::play_sound(kind);
}

void AtlasAudio::on_start(const std::string &cue) {
    if (std::find(EXTRA_SOUNDS.begin(), EXTRA_SOUNDS.end(), cue) != EXTRA_SOUNDS.end())
        ++supplemental_plays;
}
