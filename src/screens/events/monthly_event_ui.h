#pragma once
// The monthly event window "PALE MOON VIGIL": the banner, the Moon Wax wallet with its help, the
// clock line with the pass progress, and four tabs. TASKS lists the all-tasks bonus and the daily
// tasks with "Claim all"; SHOP exchanges Moon Wax for the shop's rows, one unit or as many as a
// purchase takes; PASS is a showcase of its own, "VIGIL PASS" (monthly_event_ui_pass.h), left back
// to the tasks; PACKS shows the event packs on sale as cards,
// two to a row, each bought through the offers and the device's store. TASKS and
// PACKS open only while the tasks do: outside that the window opens on the shop. The tab is kept on
// the host, so the window reopens where it was left; every action rebuilds the whole window.

#include "base/json.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class Button;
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

// The pack cards: at least this size, reward tiles of `PACK_TILE`, an art stage `PACK_STAGE_H` high
// and the price button's size.
inline constexpr float PACK_W = 309, PACK_H = 355;
inline constexpr float PACK_TILE = 66;
inline constexpr float PACK_STAGE_H = 112;
inline constexpr float PACK_GAP = 15;
inline constexpr float PACK_PRICE_W = 165, PACK_PRICE_H = 48;
// Every ribbon title of the page shares one size, from 22 down to 18, to fit 214; a title that
// still does not fit wraps at 190 and its ribbon grows by 8 at the top and 2 at the bottom.
inline constexpr int PACK_TITLE_MAX = 22, PACK_TITLE_MIN = 18;
inline constexpr float PACK_TITLE_W = 214, PACK_TITLE_WRAP = 190;
inline constexpr float PACK_RIBBON_GROW_TOP = 8, PACK_RIBBON_GROW_BOTTOM = 2;
// A pack's picture by offer id, its scale on the stage and whether rays turn behind it.
struct PackArt {
    std::string_view id;
    std::string_view art;
    float scale = 1.25f;
    bool rays = false;
};
inline constexpr PackArt PACK_ARTS[] = {
    {"event_pack_small", "assets/presentation/icons/events/moon_wax_pouch.png", 1.3f, false},
    {"event_pack_mid", "assets/presentation/icons/offers/chest_starter.png", 1.3f, false},
    {"event_pack_large", "assets/presentation/icons/events/pale_moon_chest.png", 1.7f, false},
    {"event_pack_grand", "assets/presentation/icons/events/flow_reveal_chest.png", 1.1f, true},
};
// The table's entry for `id`; any other pack has no art of its own (the shop's chest for event
// packs stands in), the scale 1.25 and no rays.
PackArt pack_art(std::string_view id);
// The width of a title, in capitals, at a font size.
using TitleWidth = std::function<float(const std::string &title, int size)>;
// The one ribbon size of the page: from `PACK_TITLE_MAX`, lowered by one while any title is wider
// than `PACK_TITLE_W` and the size is above `PACK_TITLE_MIN`.
int pack_title_size(const std::vector<std::string> &titles, const TitleWidth &width);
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
// Claims every ready tier of the pass and shows the outcome.
void _claim_pass(ScreenHost &host);
// Takes the offer `id` (the Vigil Pass, a pack) through the host's store and shows the outcome.
void _take_offer(ScreenHost &host, const std::string &id);
// The shop's gold price button for `offer`, taken through `_take_offer`, and a reward row's short
// amount, for the pass page.
std::unique_ptr<Button> _price_button(ScreenHost &host, const Dict &offer, float width, float height);
std::string _amount_text(const Dict &reward);
// Buys `count` units of the shop row `id` and shows the outcome.
void _buy(ScreenHost &host, const std::string &id, int64_t count);
// Asks before exchanging the most units at once.
void _confirm_all(ScreenHost &host, const std::string &id);

} // namespace monthly_event_ui
