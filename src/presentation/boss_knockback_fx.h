#pragma once
// The notices of a boss's knockback: a pale "DODGE" that rises and fades above the hero when the
// hero evades the throw, and a dust puff at the hero's feet when the flight lands. Nothing here keeps
// state: the boss skill warnings node calls `on_event` for both kinds with itself as the overlay the
// notices join, the battle view that shows the watched game and the arena, all in screen (canvas)
// units; the overlay converts them to its own.
// Each notice ends itself on its own tweens, so a freed overlay ends them too.
//
// The frame lists of the effect sheets (the dust here, the bursts of the warnings node) are read by
// `parse_sheet`.

#include "base/json.h"
#include "engine/geometry.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class BattleView;
class Control;

namespace boss_knockback_fx {

inline constexpr std::array<std::string_view, 2> KINDS = {"knockback_dodge", "knockback_land"};
inline constexpr const char *DUST = "assets/presentation/boss_fx/knockback_dust";
inline constexpr double DODGE_SECONDS = 0.8;
// The fade starts this share of the rise in, so it ends after the rise.
inline constexpr double DODGE_FADE_DELAY = 0.45;
inline constexpr Color DODGE_COLOR = Color::bytes(0xcf, 0xe8, 0xff);
inline constexpr Color DODGE_OUTLINE{0.0f, 0.0f, 0.0f, 0.92f};
inline constexpr int DODGE_OUTLINE_WIDTH = 5;
inline constexpr Vec2 DUST_PIVOT{0.5f, 0.85f};
inline constexpr double DUST_FRAME_MS = 70.0;

// One frame of an effect sheet: where it is in the image, its pivot as shares of the frame and how
// long it shows.
struct SheetFrame {
    Rect2 frame;
    Vec2 pivot{0.5f, 0.5f};
    double seconds = 0.08;
};
struct Sheet {
    std::vector<SheetFrame> frames;
    // `meta.ground_row`: the pixel row of a frame that stands on the ground; 0 when not given.
    double ground_row = 0.0;
};
// A frame list document: frames without a usable rectangle are left out, a missing pivot or
// duration takes the defaults given, a duration is at least one millisecond. Nullopt when the text
// is no JSON object.
std::optional<Sheet> parse_sheet(std::string_view text, Vec2 default_pivot, double default_ms);

// Shows the notice of `kind` ("knockback_dodge" or "knockback_land") over `overlay`. Nothing
// without an overlay inside a tree, without a battle view or when the arena has no area.
void on_event(Control *overlay, std::string_view kind, const BattleView *battle, const Rect2 &arena);

// Where the dodge text of `size` starts: centred on the foot, its bottom 32% of the arena height
// above it, kept 4 px inside the arena.
Vec2 dodge_origin(Vec2 foot, Vec2 size, const Rect2 &arena);
// The hero's foot: the view's, or a point of the arena when the view cannot say.
Vec2 hero_foot(const BattleView *battle, const Rect2 &arena);

} // namespace boss_knockback_fx
