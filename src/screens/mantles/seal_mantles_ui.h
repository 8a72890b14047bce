#pragma once
// The seal mantle windows. The list "MANTLE": the worn mantle's summary pinned above one row per mantle,
// the first mantle's claim, and the ways on to the memory tree, the firmament, batch combining and the
// mantle summon. A row opens the detail of its mantle: its grade, level and copies, its effects, and a
// tab to enhance it with Soul Splinters and one to combine its spare copies (or, for the top grade, to
// awaken the whole collection). Every window reads the game afresh when it is built and acts only
// through the mantle operations on the revision or the quote it showed; a watch rebuilds the open one
// when the collection, the splinters or the day change under it.

#include "base/json.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

class Control;
class ScreenHost;

namespace seal_mantles_ui {
inline constexpr const char *NAME = "SealMantlesWindow";
inline constexpr const char *TITLE = "MANTLE";
inline constexpr const char *DETAIL_NAME = "SealMantleDetail";
inline constexpr const char *BATCH_NAME = "SealMantlesBatch";
inline constexpr const char *BATCH_TITLE = "BATCH COMBINE";
inline constexpr const char *DAILY_NAME = "SealMantlesDaily";
inline constexpr const char *DAILY_TITLE = "DAILY MANTLE";
inline constexpr const char *HELP_PAGE = "seal_mantles";
inline constexpr const char *DAILY_PLACEMENT = "mantle_daily";
inline constexpr const char *BATCH_REVEAL = "mantle_batch_combine";
// The hold of "LEVEL UP", kept across the rebuild each level makes.
inline constexpr const char *HOLD_KEY = "ClassEnhance";

// What the host remembers while the app runs.
inline constexpr const char *SELECTED_META = "mantle_selected";
inline constexpr const char *AMOUNT_META = "mantle_amount";
inline constexpr const char *TAB_META = "mantle_detail_tab";
// The enhance amount that buys every level the splinters cover.
inline constexpr int64_t AMOUNT_MAX = -1;

inline constexpr const char *SPLINTER_ICON = "assets/presentation/icons/soul_splinter_v2.png";
inline constexpr const char *ATTACK_ICON = "assets/presentation/growth_stats_v01/stat_attack_v02.png";
inline constexpr const char *HEALTH_ICON = "assets/presentation/growth_stats_v01/stat_vitality_v01.png";
inline constexpr const char *TREE_ICON = "assets/presentation/icons/memory_tree/memory_tree.png";
inline constexpr const char *FIRMAMENT_ICON = "assets/presentation/constellation/entry.png";

inline constexpr float ROW_TILE = 116, ROW_HEIGHT = 168, PORTRAIT = 150, STAT_ICON = 40;
inline constexpr float DETAIL_HEIGHT = 880;
inline constexpr double WATCH_SECONDS = 0.5;

// Windows.
// The list, scrolled to `position`.
void show(ScreenHost &host, int position = 0);
// The detail of the selected mantle on the remembered tab.
void _detail(ScreenHost &host);

// The second tab, the batch combine window and the daily mantle window.
void _combine(ScreenHost &host);
void _batch(ScreenHost &host);
void _acquisition(ScreenHost &host);
void _help(ScreenHost &host);
// What the layout check, the scenes and the benchmarks show the windows with: the gates passed, the
// first mantle claimed and worn with 12 copies, two more owned, and Soul Splinters to spend.
void _sample(ScreenHost &host);
inline constexpr const char *SAMPLE_IDS[] = {"mantle_ash_linen", "mantle_cinderstitch_cape",
                                             "mantle_bellbound_shroud"};

// The shared steps of the windows.
// The selected mantle: the remembered id, else the worn one; an id that is no record becomes the
// first mantle. The answer is remembered.
std::string _selected(ScreenHost &host);
// A result of an operation: `cue` on success or "error", the message toasted, then the detail or the
// list rebuilt.
void _result(ScreenHost &host, const Dict &result, bool detail = false, std::string_view cue = "upgrade");
// Every half second while `window` is the open one: a changed stamp calls `refresh`.
void _watch(ScreenHost &host, Control &window, std::function<void()> refresh);
// The JSON text of [the mantle record, the Soul Splinters held, today's day number].
std::string _stamp(ScreenHost &host);
// Builds the watch has made since the app started (the tests read it).
int64_t _watch_rebuilds(ScreenHost &host);

// Texts.
std::string header_text(bool worn, bool any_owned);
std::string row_status(bool equipped, bool discovered);
// A percent with two decimals at most and its sign between 0.01 and 100; the kit's signed percent
// elsewhere.
std::string pct2(double v);
// The caption "LEVEL UP" shows instead of a price for a quote's reason, "" when it shows the price.
std::string enhance_block(std::string_view reason);
} // namespace seal_mantles_ui
