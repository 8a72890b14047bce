#pragma once
// The monthly event window "PALE MOON VIGIL": the banner, the Moon Wax wallet with its help, the
// clock line with the pass progress, and four tabs. TASKS lists the all-tasks bonus and the daily
// tasks with "Claim all"; SHOP exchanges Moon Wax for the shop's rows, one unit or as many as a
// purchase takes; PASS shows the pass level for now; PACKS lists the event packs on sale. TASKS and
// PACKS open only while the tasks do: outside that the window opens on the shop. The tab is kept on
// the host, so the window reopens where it was left; every action rebuilds the whole window.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

class GameState;
class ScreenHost;

namespace monthly_event_ui {

inline constexpr const char *NAME = "EventWindow";
inline constexpr const char *TITLE = "PALE MOON VIGIL";
inline constexpr std::array<std::string_view, 4> TABS = {"tasks", "pass", "shop", "packs"};
inline constexpr std::array<std::string_view, 4> TAB_LABELS = {"TASKS", "PASS", "SHOP", "PACKS"};
inline constexpr float EVENT_TOP = 82;
inline constexpr float BANNER_H = 120;
inline constexpr float TAB_H = 56;
inline constexpr float CLAIM_ALL_W = 240, CLAIM_ALL_H = 56;
inline constexpr float TASK_ACTION_W = 160;
inline constexpr float BUY_W = 130, ALL_W = 96;
inline constexpr int PAGE_SHOP = 7;
inline constexpr const char *HELP =
    "The Pale Moon Vigil runs for a limited time. Vigil tasks reset every day and pay Moon Wax. Every "
    "Moon Wax you earn fills the pass; spending it in the shop never lowers the pass. The Vigil Pass "
    "adds a second reward to every tier, past tiers included. When the tasks close, the shop stays open "
    "for a few more days. Moon Wax left after that melts into Diamonds and arrives in your Mailbox, with "
    "any pass reward you did not claim.";

// The open tab, kept on the host ("tasks" until one is chosen); an unknown tab is not taken.
std::string tab(const ScreenHost &host);
void set_tab(ScreenHost &host, std::string_view tab);
// Whether a task's card leads to the shop page while it is neither ready nor claimed.
bool go_shop(std::string_view task);
// The units "All" offers: as many as the wallet pays, at least 1 and at most the row's batch.
int64_t all_units(int64_t wallet, int64_t price, int64_t batch);

// Ticks the event (saving when that changed it), then builds the window on the kept tab; when the
// event is not shown it toasts "The event has ended." and opens nothing.
void show(ScreenHost &host);
// For the developer tools and the screen tests: announces a sample event, open for ten more days
// with a shop of three, so the window has something to show.
void prepare_sample(ScreenHost &host);
// Claims the task `id` ("all": the bonus, "": everything ready) and shows the outcome.
void _claim_tasks(ScreenHost &host, const std::string &id);
// Buys `count` units of the shop row `id` and shows the outcome.
void _buy(ScreenHost &host, const std::string &id, int64_t count);
// Asks before exchanging the most units at once.
void _confirm_all(ScreenHost &host, const std::string &id);

} // namespace monthly_event_ui
