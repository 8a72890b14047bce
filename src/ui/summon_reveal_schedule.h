#pragma once
// The arithmetic of the summon reveal, apart from its nodes: when each card is dealt, strikes, lands
// and flashes, what each effect shows at a given time, and where cards and buttons sit on a screen
// of a given size. The reveal's view (summon_reveal.cpp) asks these every frame and only copies the
// answers onto its nodes; the tests drive them without a tree.

#include "engine/geometry.h"

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

namespace summon_schedule {

// Timing, in seconds.
inline constexpr double LEAD = 0.13;
inline constexpr double SPREAD = 1.25;
inline constexpr double STAGGER_MIN = 0.035, STAGGER_MAX = 0.15;
inline constexpr double GHOST = 0.15;
inline constexpr double WHITE_FADE = 0.14;
inline constexpr double BEAM = 0.17;
inline constexpr double FLASH_HOLD = 0.12;
inline constexpr double FLASH_FADE = 0.38;
inline constexpr double CATCH_UP = 0.04;
inline constexpr int DEFER_LIMIT = 15;
inline constexpr double DEFER_GAP = 0.55;
inline constexpr double DEFER_STEP = 0.75;
inline constexpr double BUTTON_DELAY = 0.19;
// The cards after a special one wait until just after it has landed.
inline constexpr double GATE_DELAY = 0.03;
// A special card landed by "Reveal all" keeps a short strike.
inline constexpr double SKIP_BEAM = 0.08;
// The beam stays a moment into the flash.
inline constexpr double BEAM_TAIL = 0.04;
inline constexpr double HALO_FADE = 0.35;
inline constexpr double RAYS_FADE_IN = 0.25;
inline constexpr double SHAKE = 0.25;
inline constexpr double SHAKE_PIXELS = 6;
inline constexpr double AUTO_DELAY = 0.6;
inline constexpr int64_t CHAIN_MS = 4000;

// What a card's rarity makes of it.
inline constexpr int GLOW_TIER = 3;
inline constexpr int SPECIAL_TIER = 4;
// Mythic and up: the flash holds longer, the screen shakes, the beam takes the rarity colour.
inline constexpr int GRAND_TIER = 5;
inline constexpr double GRAND_HOLD = 1.6;
inline constexpr double LOW_FX_HOLD = 0.5;

// Layout, as fractions of the reveal's width w or height h.
inline constexpr float CARD_W = 0.1287f, ICON_NAMED = 0.1213f;
inline constexpr float PITCH_X = 0.1912f, PITCH_Y = 0.2142f, PITCH_Y_NAMED = 0.2518f;
inline constexpr float ROW_TOP_FEW = 0.43f, ROW_TOP_MANY = 0.075f;
inline constexpr float BUTTON_TOP = 0.8f, TOP_BAND = 0.055f;
inline constexpr float BUTTON_W = 0.276f, BUTTON_H = 0.14f, EDGE = 0.024f;
inline constexpr float WALLET_CLEAR = 156;
inline constexpr int COLUMNS = 5;
// The size the reveal lays out for before it has one.
inline constexpr Vec2 DEFAULT_SIZE{720, 1540};

// The effect sheets and their frame grids.
enum class Sheet : uint8_t { Rays, Flare, Beam, Streaks, Sparkles, Halo };
struct SheetSpec {
    std::string_view name;
    int frame_w, frame_h, frames, fps;
    bool loops;
};
inline constexpr std::array<SheetSpec, 6> SHEET_SPECS = {{
    {"rays", 112, 112, 16, 6, true},
    {"flare", 96, 96, 8, 24, false},
    {"beam", 64, 256, 6, 16, true},
    {"streaks", 192, 192, 7, 20, false},
    {"sparkles", 96, 128, 14, 14, false},
    {"halo", 96, 96, 12, 12, true},
}};
const SheetSpec &spec(Sheet sheet);
// The frame shown at `age` seconds into the effect.
int sheet_frame(Sheet sheet, double age);
double sheet_length(Sheet sheet);

// One card's times. `strike` and `flash_at` are -1 for an ordinary card.
struct CardTimes {
    int index = 0;
    int tier = 0;
    bool special = false;
    bool glow = false;
    double start = 0;
    double strike = -1;
    double flash_at = -1;
    // The card had landed when the player pressed "Reveal all".
    bool landed_fixed = false;
};
// When the card shows face up.
double landing(const CardTimes &card);

struct Schedule {
    std::vector<CardTimes> cards;
    double end = 0;
    double finish = 0;
};

// The gap between two card starts for n cards.
double stagger(int n);
// The deal from time 0, one card per tier in dealing order.
Schedule normal(const std::vector<int> &tiers);
// "Reveal all" at time `now`: landed cards keep their times, the rest land at once.
void skip(Schedule &schedule, double now);

// The full-white time of a special card's flash.
double flash_hold(int tier, bool low_fx);

// What one card shows at time t.
struct EffectFrame {
    bool visible = false;
    int frame = 0;
    float opacity = 1;
};
struct CardLook {
    bool ghost = false;
    float ghost_side = 0; // in card sides
    float ghost_opacity = 0;
    bool face = false;
    float white = 0; // the white cover's opacity
    EffectFrame rays, flare, beam, streaks, halo, sparkles;
    float flash = 0;
};
CardLook look(const CardTimes &card, double t, bool low_fx);

// The whole reveal's offset while a shake runs, `remaining` seconds of it left.
Vec2 shake_offset(double t, double remaining);

// Over-bright tints of the effects: a channel may pass 1 and is then drawn additively.
Color effect_tint(Color rarity, float gain);
Color rays_tint(Color rarity);
Color flare_tint(Color rarity);
Color halo_tint(Color rarity);
Color beam_tint(Color rarity, int tier);
inline constexpr Color STREAKS_TINT{1.6f, 1.15f, 0.6f};
inline constexpr Color SPARKLES_TINT{1.5f, 1.3f, 0.8f};

// Where everything sits on a w by h reveal.
struct LayoutInput {
    Vec2 size = DEFAULT_SIZE;
    int cards = 0;
    bool named = false;
    bool wallet = false;
    int repeats = 0;
    // The player header's top edge from the reveal's top; negative: not shown.
    float header_top = -1;
};
struct Effects {
    Rect2 rays, flare, halo, streaks, sparkles, beam;
    // The beam turns this much about its centre, anticlockwise.
    float beam_degrees = 6;
};
struct Layout {
    float top_band = 0;
    float side = 0;
    float pitch_x = 0, pitch_y = 0;
    float grid_top = 0;
    int rows = 0;
    std::vector<Vec2> cards; // top-left corners
    std::vector<int> columns;
    int caption_size = 12;
    Rect2 done, skip, auto_toggle;
    std::vector<Rect2> repeats;
    int button_caption = 16;
};
Layout layout(const LayoutInput &input);
Effects effects_around(Rect2 card, float h);

} // namespace summon_schedule
