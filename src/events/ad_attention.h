#pragma once
// Where a red attention dot tells the player something is free to take: the shop's navigation
// button, its tabs and summon sub-tabs, and the allies' button. A dot means a free advert summon is
// ready, a daily shop good or an advert milestone chest waits, a newly opened stage pack or a timed
// offer runs, or the beast lair has something to do. Every answer is a query; nothing here changes the
// game. The HUD refresh sets the navigation dots from `shop` and `ally`, the shop page its tab dots.

#include "base/json.h"

#include <cstdint>
#include <functional>
#include <string_view>

class GameState;

namespace ad_attention {

// Seconds a newly opened stage pack counts as new, on the offers' high-water mark of time.
inline constexpr int64_t PACK_NEW_S = 86400;

// Free advert summons ready now.
bool gear_ready(const GameState &game, std::string_view category);
bool skill_ready(const GameState &game);
bool family_ready(const GameState &game, std::string_view family);
bool rune_ready(const GameState &game);

// The shop's tabs and sub-tabs.
bool equipment_tab(const GameState &game);
bool relic_tab(const GameState &game);
bool summon_sub_tab(const GameState &game, std::string_view sub);
bool summon_tab(const GameState &game);
bool goods_tab(const GameState &game);
// A timed offer runs, or a stage pack opened within `PACK_NEW_S` is on sale with buys left and has a
// region banner; the banner test is the pack screens' (`has_banner`, every pack has one when null).
using BannerTest = std::function<bool(const Dict &offer)>;
bool packs_tab(const GameState &game, const BannerTest &has_banner = {});

// The navigation buttons.
bool shop(const GameState &game, const BannerTest &has_banner = {});
bool ally(const GameState &game);

} // namespace ad_attention
