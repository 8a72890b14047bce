#pragma once
// The sound node the game screen makes: the mixer with a one-shot hit sound that takes the place
// of whatever cue is asked next, and a count of the creature and impact sounds it started.

#include "ui/proto_audio.h"

#include <array>
#include <string>
#include <string_view>

class AtlasAudio : public ProtoAudio {
public:
    static constexpr std::array<std::string_view, 8> EXTRA_SOUNDS = {
        "ice",          "bone_step",   "hound_bite", "stone_impact",
        "lantern_cast", "boss_impact", "wraith_hit", "enemy_death"};

    using ProtoAudio::ProtoAudio;

    // Played instead of the next cue, whatever it is, then cleared.
    std::string next_event_sound;
    int64_t supplemental_plays = 0;

    void play_sound(std::string_view kind) override;

protected:
    void on_start(const std::string &cue) override;
};
