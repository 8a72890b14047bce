#pragma once
// The Wyrmblood window: one page at a time as five statues around a rune circle, the page tabs, the
// plain and advanced rerolls paid in Wyrmheart Ash, the keep-old/keep-new choice an advanced reroll
// leaves, and the way into the awakening. The growth points card's "Wyrmblood" entry opens it and
// marks it while a choice waits or a plain reroll is affordable. Every action rebuilds it from the
// saved state.
//
// Its drawing pieces (the ember bar, the header chip, the circle stage, the statues and the price
// buttons' width fix) are the kit's relic stage, named here too for the awakening window.

#include "base/json.h"
#include "engine/containers.h"
#include "engine/widgets.h"
#include "ui/relic_stage.h"
#include "ui/window_kit.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class Button;
class ContentDB;
class ScreenHost;

namespace wyrmblood_ui {

inline constexpr const char *NAME = "WyrmbloodWindow";
inline constexpr const char *HELP_PAGE = "wyrmblood";

// Art; a missing file leaves its picture empty.
inline constexpr const char *ASH_ICON = "assets/presentation/icons/wyrmheart_ash.png";
inline constexpr const char *CINDER_ICON = "assets/presentation/icons/wyrm_cinder.png";
inline constexpr const char *BELL_ICON = "assets/presentation/icons/boss_bell.png";

// "I" to "V" for pages 1 to 5, the number itself past them.
std::string numeral(int64_t page);

// The window, and the window over a page waiting for the keep-old/keep-new choice (its sample: the
// game is given page I and the ash of an advanced reroll when no choice waits).
void show(ScreenHost &host);
void show_choice_sample(ScreenHost &host);
// A page exists: the entry stays open whatever its gate says.
bool has_page(const Dict &state);
// A choice waits, or a page is open and the ash covers page I's plain reroll.
bool needs_attention(const ContentDB *db, const Dict &state);
// The shown page for the run of the app, held by the host; clamped to the open pages on every build.
int64_t page_index(const ScreenHost &host);
int64_t _clamped_page(int64_t wanted, int64_t open);

// The drawing pieces live in the kit (ui/relic_stage.h), shared with the Vigil Font window.
using relic_stage::_answer;
using relic_stage::_fixed_width;
using relic_stage::_icon;
using relic_stage::_picture;
using relic_stage::_spacer;
using relic_stage::AMBER;
using relic_stage::circle_stage;
using relic_stage::EMBER;
using relic_stage::EmberBar;
using relic_stage::header_chip;
using relic_stage::look;
using relic_stage::NEW_BAR;
using relic_stage::nowrap;
using relic_stage::OLD_BAR;
using relic_stage::place;
using relic_stage::price_amount_fix;
using relic_stage::stat_icon;
using relic_stage::StatLook;
using relic_stage::statue;

} // namespace wyrmblood_ui
