#pragma once
// The rewards hub "REWARDS": one window with everything the player can collect now, each as one card
// with one action. "READY TO CLAIM" holds the rewards waiting to be taken (mail, quests, the diary,
// the check-in, offline earnings, the advert milestones, the 7-day path, the play chests, the share
// and community rewards); "WATCH FOR REWARDS" what an advert or a free draw gives today (blessings,
// free wares, free summons, extra dungeon entries) and the further rows (the mantles' field chests,
// the free starter pack, the waiting 7-day path, the firmament's and the memory tree's speed-ups).
// Mail, quests, blessings, wares and dungeon entries are claimed here; the rest lead to the feature's
// window or to a tab of the shop. Nothing is kept: the rows are rebuilt from the saved state on every
// call, and every action that changes the game opens the hub again. The HUD button "Prizes" opens it.

#include "base/json.h"

#include <array>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class GameState;
class PanelContainer;
class ScreenHost;
class VBoxContainer;

namespace rewards_hub {

inline constexpr const char *TITLE = "REWARDS";
inline constexpr const char *WINDOW_NAME = "RewardsHub";
inline constexpr const char *CLAIM_HEADER = "READY TO CLAIM";
inline constexpr const char *WATCH_HEADER = "WATCH FOR REWARDS";
inline constexpr const char *EMPTY = "Nothing to claim.";
inline constexpr const char *PLACEMENT = "rewards_hub";
inline constexpr float ACTION_W = 150;
inline constexpr std::array<std::string_view, 4> DUNGEON_IDS = {"hollow_cave", "mourning_rift",
                                                                "unslain_ember", "vigil_grove"};
inline constexpr std::array<std::pair<std::string_view, std::string_view>, 3> GOODS_ICONS = {{
    {"diamond", "assets/presentation/ui/icons_px/currency_diamond.png"},
    {"jade", "assets/presentation/icons/hollow_jade.png"},
    {"quill", "assets/presentation/icons/ash_candle_v01.png"},
}};
inline constexpr const char *IC = "assets/presentation/icons/";

// One card: `Hub_<id>` with its action button `HubAct_<id>`, captioned `text`; `call` is the tap.
struct Row {
    std::string id;
    std::string icon;
    std::string title;
    std::string sub;
    std::string text;
    std::function<void(ScreenHost &)> call;
};

// The sections' rows, in their order; `watch_rows` ends with `_more_rows`.
std::vector<Row> claim_rows(const GameState &game);
std::vector<Row> watch_rows(const GameState &game);
std::vector<Row> _more_rows(const GameState &game);
// Whether either section has a row (the HUD button's dot).
bool any(const GameState &game);

// Opens the hub, or builds it again in place of the open window.
void show(ScreenHost &host);

// The row actions.
void _claim_mail(ScreenHost &host);
void _claim_quests(ScreenHost &host);
// A rewarded advert at "rewards_hub" (at once for an ad-free owner), then `grant`, its message and the
// hub again; nothing when no advert plays.
void _watch(ScreenHost &host, std::function<Dict(GameState &)> grant);
void _go_shop(ScreenHost &host, std::string_view tab, std::string_view sub = "");
PanelContainer *_card(ScreenHost &host, VBoxContainer &box, const Row &row);

// The window registry's fixture: two mails, the first play chest reached and three adverts watched
// today, so both sections fill.
void prepare_sample(ScreenHost &host);

} // namespace rewards_hub
