#pragma once
// The companion support window's OPTIONS page, its automatic change window and its odds window. A
// joined companion carries seven option lines; its advancement step opens them one by one. A tap
// locks or unlocks an open line, the change button rewrites every open unlocked line for Oath
// Sigils, and AUTO starts a run of rewrites that stops at a wanted line.
//
// The run is one for the whole game, whichever companion it belongs to (a START on another companion
// replaces it); the host keeps it with the automatic change window's last choices until the app
// closes, never saved. While the OPTIONS page of its companion is the open window, a 0.15 s timer
// takes one step and rebuilds the page, which arms the next; any other window pauses it.

#include "companions/oath_inscriptions.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

class Control;
class GameState;
class ScreenHost;
class VBoxContainer;

namespace witness_support_options_ui {

inline constexpr const char *AUTO_NAME = "CompanionOptionAutoWindow";
inline constexpr const char *ODDS_NAME = "CompanionOptionOddsWindow";
inline constexpr const char *AUTO_TITLE = "AUTO CHANGE";
inline constexpr const char *ODDS_TITLE = "OPTION ODDS";
// The "Changes" choices; 0 is "MAX".
inline constexpr std::array<int64_t, 4> AUTO_ROLLS = {10, 50, 100, 0};
inline constexpr int64_t AUTO_STEPS = auto_change_run::STEPS;
inline constexpr double AUTO_TICK = 0.15;
// Option rows here are shorter than the inscriptions' own.
inline constexpr float ROW_HEIGHT = 62;

// A run of automatic changes of one companion's lines.
struct AutoRun {
    std::string cid;
    int64_t tier = oath_inscriptions::TOP_TIER;
    std::string stat;   // "" for any stat
    int64_t budget = 1; // changes allowed, 1 to the rules' most
    int64_t done = 0;
    int64_t spent = 0;
    bool active = false;
    int64_t line = -1; // the line found and locked, or −1
    bool stopped = false;
    std::string message; // the refusal that ended it
    bool cued = false;   // its end has been heard
};
AutoRun start_run(std::string_view cid, int64_t tier, std::string_view stat, int64_t budget);
// The changes the next step asks for: a twentieth of the budget (at least 1), at most what is left.
int64_t run_chunk(const AutoRun &run);
// One step of an active run. A refusal (a failed save among them) ends it with the refusal's text
// and counts nothing of that step; it also ends on a find, on a step that changed nothing, at its
// budget and when the balance no longer pays the companion's next change.
void run_step(GameState &game, AutoRun &run);
void stop_run(AutoRun &run);
// The most changes a run may make: all the balance pays at `price` (taken as at least 1) for 0
// ("MAX"), else at most `rolls`; never above the rules' most.
int64_t most_changes(int64_t balance, int64_t price, int64_t rolls);

// What the host keeps for its game between openings.
struct Choices {
    int64_t tier = oath_inscriptions::TOP_TIER;
    std::string stat;
    int64_t rolls = 50;
    std::optional<AutoRun> run;
};
Choices &choices(ScreenHost &host);

// The OPTIONS page of a joined companion, added to the window's body `box`.
void options_page(ScreenHost &host, VBoxContainer &box, const std::string &id);
// The automatic change window; back returns to the OPTIONS page.
void option_auto_window(ScreenHost &host, std::string_view id);
// One step of the run kept by the host.
void auto_step(ScreenHost &host);
// The odds of the option lines; back returns to the OPTIONS page.
void option_odds(ScreenHost &host, std::string_view id);

// The text of an open line: the label, the tier's value, "%" but for accuracy and dodge, " (x %s)"
// above a multiplier of 1, then for accuracy and dodge the chance the line gives.
std::string line_text(ScreenHost &host, std::string_view stat, int64_t tier, double multiplier);

} // namespace witness_support_options_ui
