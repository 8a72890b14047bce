#pragma once
// The Oath Inscriptions windows: the main window (the page tabs, the chapel, the seven line rows,
// the status of an automatic change and the action bar), the window that gives each side content
// its page, the odds and the automatic change window. Every window opens through the host's one
// modal and is built afresh from the saved record; refusals are toasted, the rules' success
// messages are not.
//
// The automatic change runs in steps (`oath_inscriptions::AutoRun`): while the main window of the
// run's page is the open modal, a 0.15 s timer takes one step and rebuilds the window, which arms
// the next; any other window pauses it. The run and the last choices of the automatic change
// window are kept by the host for its game until the app closes (`choices`), never saved.
//
// Other screens reuse the line list: `add_lines` and `_fill_lines`.

#include "companions/oath_inscriptions.h"
#include "engine/containers.h"
#include "ui/option_lines_ui.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

class Control;
class ScreenHost;
class VBoxContainer;

namespace oath_inscriptions_ui {

inline constexpr const char *NAME = "OathInscriptionsWindow";
inline constexpr const char *CONTENT_NAME = "OathContentWindow";
inline constexpr const char *ODDS_NAME = "OathOddsWindow";
inline constexpr const char *AUTO_NAME = "OathAutoWindow";
inline constexpr const char *TOP_TIER_NAME = "OathTopTierWindow";
inline constexpr const char *TITLE = "OATH INSCRIPTIONS";
inline constexpr const char *ODDS_TITLE = "OATH INSCRIPTION ODDS";
inline constexpr const char *AUTO_TITLE = "AUTO CHANGE";
inline constexpr const char *TOP_TIER_TITLE = "TOP TIER";
inline constexpr std::string_view SIGIL_ART = option_lines_ui::SIGIL;
inline constexpr const char *CHAPEL_ART = "assets/presentation/menu_art_flow/oath_chapel_scene.png";
inline constexpr const char *BACKDROP = "assets/presentation/system_backdrops/oath_inscriptions.png";
inline constexpr const char *GATE = "oath_inscriptions";

// The "Changes" choices; 0 is "MAX".
inline constexpr std::array<int64_t, 4> AUTO_ROLLS = {10, 50, 100, 0};
inline constexpr double AUTO_TICK = 0.15;
inline constexpr float MAIN_ROW = 84, CONTENT_ROW = 100;
inline constexpr float MAIN_CHAPEL = 220, CONTENT_CHAPEL = 200;
inline constexpr int LINE_TEXT_SIZE = 24, LINE_GAP = 10;
// A changed row's gold frame fades to a quarter in this time.
inline constexpr double GLOW_SECONDS = 0.6;
inline constexpr float GLOW_REST = 0.25f;
inline constexpr Color GLOW = Color::bytes(0xec, 0xb8, 0x5e);
inline constexpr Color FOUND = Color::bytes(0x8f, 0xd1, 0x6f);
inline constexpr Color STOPPED = Color::bytes(0xe2, 0x67, 0x4f);

// What the host keeps for its game between openings.
struct Choices {
    int64_t tier = oath_inscriptions::TOP_TIER;
    std::string stat;
    int64_t rolls = 50;
    std::optional<oath_inscriptions::AutoRun> run;
};
Choices &choices(ScreenHost &host);

// The colour of an option's tier (clamped to the tiers there are), and an option's label ("Any" for
// none); the companions' option lines share them.
Color tier_colour(int64_t tier);
std::string_view stat_label(std::string_view stat);

// The opening of the companions' option windows: the window, its body spaced 12 apart and back
// calling `back`; null when it does not open.
VBoxContainer *option_window(ScreenHost &host, const char *title, const char *name,
                             std::function<void()> back);
// The automatic change's three choices in `box`, read from `kept` (a window's choices on the host)
// with the window's `swatch` for each tier: a pick keeps the new ones there and calls `reopen`, which
// rebuilds the window.
using OptionSwatch = std::unique_ptr<Button> (*)(ScreenHost &host, int64_t tier, bool chosen,
                                                 std::function<void()> pick);
template <class Kept>
void kept_auto_choices(ScreenHost &host, VBoxContainer &box, std::string_view prefix,
                       Kept &(*kept)(ScreenHost &), std::span<const int64_t> rolls, OptionSwatch swatch,
                       std::function<void()> reopen) {
    const Kept &c = kept(host);
    ScreenHost *h = &host;
    option_lines_ui::auto_choices(
        host, box, prefix, {c.tier, c.stat, c.rolls}, oath_inscriptions::TOP_TIER, oath_inscriptions::IDS,
        stat_label, rolls,
        [h, swatch](int64_t tier, bool on, std::function<void()> pick) {
            return swatch(*h, tier, on, std::move(pick));
        },
        [h, kept, reopen](const option_lines_ui::AutoPicks &picks) {
            Kept &now = kept(*h);
            now.tier = picks.tier;
            now.stat = picks.stat;
            now.rolls = picks.rolls;
            reopen();
        });
}

// The windows.
// The main window on `page` (the active page for "" or no page id); with the gate closed, the error
// cue and the gate's message instead.
void show_page(ScreenHost &host, std::string_view page = "");
// The page each side content uses, at `content` (the first star content for any other).
void content_pages(ScreenHost &host, std::string_view content);
// The odds; back returns to the main window on `page`.
void details(ScreenHost &host, std::string_view page);
// The automatic change's target and count; back returns to the main window.
void auto_window(ScreenHost &host, std::string_view page);

// The line list "OathLines" of `page` added to `box`: rows "OathLine0" to "OathLine6". An editable
// written row toggles its lock on a tap, toasts a refusal and calls `on_change`.
VBoxContainer *add_lines(ScreenHost &host, Control &box, std::string_view page, bool editable,
                         std::function<void()> on_change);
// Every row of such a list at least `height` high, its text at 24, 10 between rows.
void _fill_lines(Control &list, float height = MAIN_ROW);
// The text of a written line: the translated label, the value, "%" except for Accuracy and Dodge,
// " (x %d)" above a multiplier of 1, then for Accuracy and Dodge the chance it gives.
std::string line_text(ScreenHost &host, const Dict &line, int64_t multiplier, bool in_use);

// The automatic run, kept in `choices(host).run`.
void start_auto(ScreenHost &host, std::string_view page, int64_t tier, std::string_view stat, int64_t budget);
void auto_step(ScreenHost &host);
void stop_auto(ScreenHost &host);
// Changes the balance pays at `price` (at least 1): all of them for 0 ("MAX"), else at most `rolls`.
int64_t affordable(int64_t balance, int64_t price, int64_t rolls);

// The drawn sigil, at least 40 square, taking no touches.
std::unique_ptr<Control> oath_sigil_icon(float side = 40);

} // namespace oath_inscriptions_ui
