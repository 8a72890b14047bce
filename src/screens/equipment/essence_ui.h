#pragma once
// The regional essence screen: the Pale Essence held, one row per regional essence with its wallet and
// the way to exchange Pale Essence for it, and the way on to the soul forge. The exchange window picks
// a number of units with a slider, arrows and share buttons and confirms on the essence revision of
// that moment; the rules refuse a stale or unaffordable exchange, and their message is toasted. The
// screen only reads the essence snapshot and calls the exchange.
//
// Also the essence pictures the soul forge shows.

#include "engine/geometry.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

class Control;
class ScreenHost;

namespace essence_ui {

inline constexpr const char *NAME = "EssenceWindow";
inline constexpr const char *TITLE = "REGIONAL ESSENCES";
inline constexpr const char *EXCHANGE_NAME = "EssenceExchangeWindow";
inline constexpr const char *EXCHANGE_TITLE = "EXCHANGE ESSENCE";
inline constexpr std::string_view SHARED_ICON = "assets/presentation/ui/icons_px/currency_essence.png";

// Pictures: an essence's own picture when it has one and it is packaged, else the shared icon, which
// is then drawn in the essence's colour (`tinted`; white for an id outside the four).
std::string path(ScreenHost &host, std::string_view id);
bool tinted(ScreenHost &host, std::string_view id);
Color colour(std::string_view id);
std::unique_ptr<Control> icon(ScreenHost &host, std::string_view id, float px);

// The exchange's amounts: the most units the Pale Essence held pays for (at least 1), a share of it
// (at least 1) and any asked number held within 1..most.
int64_t most_units(int64_t pale, int64_t pale_cost);
int64_t share_units(int64_t most, double share);
int64_t clamp_units(int64_t n, int64_t most);

// The screen for `region_id` ("": the region of the stage being fought), and the exchange window for
// the regional essence `target`, whose way back reopens the screen.
void show(ScreenHost &host, const std::string &region_id = "");
void exchange(ScreenHost &host, const std::string &target, const std::string &region_id = "");

} // namespace essence_ui
