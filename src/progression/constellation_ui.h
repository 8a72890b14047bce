#pragma once
// The MORVANE FIRMAMENT board: while the firmament is dark a locked card with its two needs; once it
// is open the firmament level with the stars delivered toward the next one, and the twelve signs on a
// ring around the four nebulae, sign 1 at the top and the rest clockwise. Opening it writes due forges
// first. Opened from the seal mantles window; the board opens the Ember Cradle.

class ScreenHost;

namespace constellation_ui {
inline constexpr const char *NAME = "ConstellationWindow";
inline constexpr const char *TITLE = "MORVANE FIRMAMENT";
inline constexpr float RING_SIDE = 320;
inline constexpr float SIGN_SIDE = 56;

inline constexpr const char *CRADLE_NAME = "EmberCradleWindow";
inline constexpr const char *CRADLE_TITLE = "EMBER CRADLE";
inline constexpr const char *ADVERT_PLACEMENT = "constellation";

// Builds or rebuilds the board.
void show(ScreenHost &host);
// The Ember Cradle on the nebula of element `tab` (0 fire .. 3 earth): the star forging there with its
// countdown and speed-ups, and a card per star of that element to forge.
void cradle(ScreenHost &host, int tab = 0);
} // namespace constellation_ui
