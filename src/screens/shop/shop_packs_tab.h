#pragma once
// The packs tab of the shop: the stage cache banner over the grid of ware cards, and the taking of
// a pack from either. What is a decision (which packs lead, which way a swipe steps, where the pick
// lands, how a title splits, how card rows merge) is a free function here, tested on its own; the
// builders in shop_packs.cpp, shop_packs_banner.cpp and shop_packs_wares.cpp only place controls.

#include "base/json.h"
#include "engine/geometry.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class Control;
class GameState;
class GridContainer;
class ResourceCache;
class ScreenHost;
class VBoxContainer;

namespace shop_packs {

// The lead of the pack grid.
struct Listed {
    std::string id;
    bool pass = false; // a promotion pass
};
// The featured pack, then the timed packs that are not passes (the featured one left out), then the
// remove-ads packs never bought, then the passes, each in the order given.
std::vector<std::string> lead_order(const std::string &featured, const std::vector<Listed> &timed,
                                    const std::vector<std::string> &no_ads);
// The timed pack with the fewest seconds left, passes and packs without buys left or without a clock
// left out; the first of equals; "" when none.
struct Timed {
    std::string id;
    bool pass = false;
    int64_t remaining = 0;
    int64_t seconds_left = -1;
};
std::string featured_of(const std::vector<Timed> &timed);
std::string _featured_offer(const GameState &game);
// The help text of the tab, filled with the local daily reset time and the weekly reset's weekday.
std::string help_text(const std::function<std::string(std::string_view)> &words, const std::string &day_time,
                      const std::string &week_day);

// The stage cache banner.
inline constexpr float BANNER_H = 209;
inline constexpr float STAGE_VALUE = 74;
inline constexpr float MIN_SWIPE = 70;
// -1 for a finger moved to the right far and flat enough, +1 to the left, 0 for anything else.
int swipe_step(Vec2 travel);
// The pick moved by `step` around a list of `count`; 0 for an empty list.
int wrap_pick(int pick, int step, int count);
// The pick inside 0 .. count - 1 (0 for an empty list).
int clamp_pick(int pick, int count);
// The picked cache for the app's run, kept with the packaged root's resource cache.
int stage_pick(ResourceCache *files);
void set_stage_pick(ResourceCache *files, int pick);
// The region packs on sale that have a region, in shop order.
std::vector<std::string> banner_list(ScreenHost &host);
// Appends `PacksStageHold` for the pick to `page`; nothing (null) when no cache is on sale.
Control *_stage_banner(ScreenHost &host, VBoxContainer &page);
// Moves the pick and rebuilds the banner where `near`'s `PacksStageHold` stands.
void _step_stage(ScreenHost &host, Control &near, int step, int count);

// Ware cards.
inline constexpr float CARD_H = 274;
inline constexpr int CARD_ROWS = 3;
inline constexpr float CARD_HEAD_W = 112;
inline constexpr float CARD_VALUE = 74;
inline constexpr float CARD_SEAL_X = 250;
inline constexpr float CARD_PRICE_W = 165;
inline constexpr float CARD_HEADER_MID = 161;
inline constexpr float CARD_TITLE_W = 290;
// Width of a text at a size, as the screen will draw it.
using Measure = std::function<float(std::string_view text, int size)>;
// (head word, rest); the head word is empty when the title stands as one block.
std::pair<std::string, std::string> title_lines(const std::string &title, std::string_view locale,
                                                const Measure &measure);
// Room for the head word beside a clock `clock_w` wide (0: no clock).
float head_room(float clock_w);
// Lines of the reward well: how many reward lines show and how many are counted in "+%d".
struct Well {
    int shown = 0;
    int more = 0;
};
Well well_lines(int lines, bool strips);
// Rows that are neither hero rewards nor looks add up into the first like row (same type and item).
List _merge(const List &rewards);
// The card title: "REMOVE ADS" for a remove-ads pack, else the display name.
std::string _card_title(ScreenHost &host, const Dict &offer);
// The source rows of a card's reward well.
List card_source(const GameState &game, const Dict &offer);
struct CardRow {
    std::string icon;
    std::string amount;
    std::string name;
    Dict reward;
};
std::vector<CardRow> _card_rows(ScreenHost &host, const Dict &offer);
GridContainer *ware_grid(ScreenHost &host, Control &page, const std::string &name,
                         const std::vector<const Dict *> &offers);
Control *ware(ScreenHost &host, Control &parent, const Dict &offer);

// Taking packs and what follows.
void _buy(ScreenHost &host, const std::string &offer_id);
void _opened(ScreenHost &host, const Dict &offer, const List &rewards);
// The Ember Keys line (`key_line`) with its key `icon_px` square and its text at `text_size`.
void size_key_line(Control &line, float icon_px, int text_size);
// The first purchase gift row `OfferFirstGift`, or nothing.
Control *_first_gift(ScreenHost &host, VBoxContainer &column, const Dict &offer);
bool first_gift_shown(const GameState &game, const Dict &offer);
void _open_pass(ScreenHost &host, const Dict &offer);
// The "offer_click" throttle.
inline constexpr double CLICK_GAP_S = 5.0;
inline constexpr std::string_view SHOP_ROUTE_NAME = "shop";
inline constexpr int SHOP_ROUTE = 7;

} // namespace shop_packs
