#pragma once
// Portrait frames: the cosmetic borders of the hero's bust. What was bought and what is worn are two
// fields of the saved player profile (`frames_owned`, `portrait_frame`); the module keeps nothing of
// its own. Four frames are sold for Diamonds in the shop; the arena frame is owned through the arena
// shop, which this device does not know of yet. Drawing lives in `portrait_frames_view`.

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

// The ids in table order, and those the shop sells for Diamonds.
inline constexpr std::array<std::string_view, 5> ORDER = {"frame_bronze", "frame_silver", "frame_ember",
                                                          "frame_mythic", "frame_arena"};
inline constexpr std::array<std::string_view, 4> SHOP = {"frame_bronze", "frame_silver", "frame_ember",
                                                         "frame_mythic"};
// Owned through the arena, never sold here.
inline constexpr std::string_view ARENA_FRAME = "frame_arena";
// Every frame picture is square and its opening is this share of its side.
inline constexpr double WINDOW = 72.0 / 96.0;

bool known(std::string_view id);
// The Diamonds a shop frame costs, 0 for any other id.
int64_t price(std::string_view id);
// The bought frames the profile lists, sold ids only, first occurrence, in stored order.
std::vector<std::string> bought(const Dict &state);
// The arena frame comes with the signed-in account: only the game's overloads can own it.
bool owns(const Dict &state, std::string_view id);
bool owns(const GameState &game, std::string_view id);
// The worn frame when it is known and owned, else "".
std::string worn(const Dict &state);
std::string worn(const GameState &game);
// "" (no frame), then every owned frame in table order.
std::vector<std::string> choices(const Dict &state);
std::vector<std::string> choices(const GameState &game);
// The frame's name; "No frame" for "" and unknown ids.
std::string display_name(std::string_view id);
// The art path of a frame, "" for none.
std::string art(std::string_view id);
// Buys a shop frame for Diamonds, saved at once; a failed save puts the whole state back. A plain
// {ok, message}.
Dict buy(GameState &game, std::string_view id);
// Wears a frame ("" takes it off), saved at once: a plain {ok, message}.
Dict wear(GameState &game, std::string_view id);

// The square a frame picture takes so that its opening covers a slot: side max(w, h) / WINDOW,
// centred on the slot's centre.
struct Square {
    double x = 0.0;
    double y = 0.0;
    double side = 0.0;
    bool operator==(const Square &) const = default;
};
Square place(double x, double y, double w, double h);

} // namespace portrait_frames
