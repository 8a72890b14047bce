#pragma once
// Portrait frames: the cosmetic borders of the hero's bust. What was bought and what is worn are two
// fields of the saved player profile (`frames_owned`, `portrait_frame`); the module keeps nothing of
// its own. The shop's purchase and the arena frame's ownership come with their screens; until then
// no frame is owned but those a profile already lists.

#include "base/json.h"

#include <array>
#include <string>
#include <string_view>
#include <vector>

class GameState;

namespace portrait_frames {

struct Frame {
    std::string_view id, name, art;
    int64_t price; // Diamonds; 0: not sold in the shop
};
inline constexpr std::array<Frame, 5> FRAMES = {{
    {"frame_bronze", "Bronze Frame", "assets/presentation/ui/portrait_frames/bronze.png", 3000},
    {"frame_silver", "Moonsilver Frame", "assets/presentation/ui/portrait_frames/silver.png", 8000},
    {"frame_ember", "Ember Gold Frame", "assets/presentation/ui/portrait_frames/ember.png", 20000},
    {"frame_mythic", "Mythic Frame", "assets/presentation/ui/portrait_frames/mythic.png", 50000},
    {"frame_arena", "Arena Frame", "assets/presentation/ui/portrait_frames/arena.png", 0},
}};

bool known(std::string_view id);
// The bought frames the profile lists, sold ids only, first occurrence, in stored order.
std::vector<std::string> bought(const Dict &state);
bool owns(const Dict &state, std::string_view id);
// The worn frame when it is known and owned, else "".
std::string worn(const Dict &state);
// "" (no frame), then every owned frame in table order.
std::vector<std::string> choices(const Dict &state);
// The frame's name; "No frame" for "" and unknown ids.
std::string display_name(std::string_view id);
// The art path of a frame, "" for none.
std::string art(std::string_view id);
// Wears a frame ("" takes it off), saved at once: a plain {ok, message}.
Dict wear(GameState &game, std::string_view id);

} // namespace portrait_frames
