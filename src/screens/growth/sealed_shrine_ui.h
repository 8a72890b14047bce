#pragma once
// The Hushed Reliquary: the hall of the four sealed effigies (a lobby page with one niche per effigy
// and the daily reset), one window per effigy with its bonuses now and at the next level, the release
// chance, the progress bar and the prayer, and a full-screen comparison of the two levels. The relic
// hall's "Hushed Reliquary" entry opens the hall. Every window is rebuilt whole from the saved state.

#include "base/json.h"
#include "engine/geometry.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class ContentDB;
class ScreenHost;

namespace sealed_shrine_ui {

inline constexpr const char *NAME = "SealedShrine";
inline constexpr const char *TITLE = "HUSHED RELIQUARY";
inline constexpr const char *EFFIGY = "SealedEffigy";
inline constexpr const char *BONUS = "EffigyBonus";
inline constexpr const char *HELP_PAGE = "sealed_shrine";
inline constexpr const char *ABOUT = "Pray to an effigy to break its seal. Each level gives lasting bonuses.";

// Art; a missing picture leaves its place empty.
inline constexpr const char *ART_DIR = "assets/presentation/sealed_shrine/";
inline constexpr const char *BACKDROP = "assets/presentation/sealed_shrine/backdrop.png";
inline constexpr const char *CLOCK_ICON = "assets/presentation/ui/icons_px/encounter_clock.png";
inline constexpr const char *INSPECT_ICON = "assets/presentation/ui/icons_px/glyph_inspect.png";
inline constexpr const char *LOCK_ICON = "assets/presentation/ui/icons_px/glyph_lock.png";

inline constexpr Color LEVEL_GOLD = Color::bytes(0xf0, 0xa8, 0x38);
inline constexpr Color GROWS = Color::bytes(0x4f, 0xe3, 0xf0);
inline constexpr float VEIL_ALPHA = 0.74f;
inline constexpr int VEIL_Z = 110;
inline constexpr float HALL_MIN_H = 760, STAGE_H = 250, EFFIGY_MIN_H = 120;

// Where each effigy stands in the hall, as shares of its width and height.
struct Niche {
    std::string_view id;
    float left, top, right, bottom;
};
inline constexpr std::array<Niche, 4> NICHES = {{
    {"warden", 0.02f, 0.02f, 0.49f, 0.49f},
    {"veiled", 0.51f, 0.02f, 0.98f, 0.49f},
    {"fiend", 0.02f, 0.51f, 0.49f, 0.98f},
    {"ashwyrm", 0.51f, 0.51f, 0.98f, 0.98f},
}};
// The niche of a known effigy; null for any other id.
const Niche *niche(std::string_view id);
// The effigy's picture; empty for an id the hall does not know.
std::string picture(std::string_view id);

// Texts. An amount of 100,000 or more in the short form, a smaller one whole.
std::string amount_text(double amount);
std::string percent_text(double percent);
std::string reset_text(int64_t seconds_to_reset);
std::string level_text(int64_t level);

// The bonus lines of `level`, keyed by option in the order `options_at` gives them; `grows` marks a
// line that differs from the same option's line at `against` (every line when `against` grants none).
struct BonusLine {
    std::string option;
    std::string text;
    bool grows = false;
};
std::vector<BonusLine> bonus_lines(const ContentDB *db, std::string_view id, int64_t level, int64_t against);

void show(ScreenHost &host);
void rules(ScreenHost &host);
void effigy(ScreenHost &host, std::string_view id);
void compare(ScreenHost &host, std::string_view id);
// The first effigy's window, for the screen table.
void show_effigy_sample(ScreenHost &host);

} // namespace sealed_shrine_ui
