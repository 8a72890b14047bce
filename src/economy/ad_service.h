#pragma once
// The advert service: starts the advert plugin where the platform has one. No platform here has
// one yet, so it starts nothing and no advert ever covers the app; a registered plugin (the scripted
// one of tests and `--fake-plugin`) plays rewarded adverts through `show_at`.

#include <functional>
#include <string_view>

class PluginRegistry;

namespace ad_service {
// Plays a rewarded advert for `placement` and calls `on_reward` once it is earned: at once for a
// player with the ad-free benefit, never when no advert can be shown.
void show_at(PluginRegistry *plugins, std::string_view placement, bool ad_free,
             std::function<void()> on_reward);
// `show_at` would give the reward: the player has the ad-free benefit, or a plugin plays adverts.
bool can_show(const PluginRegistry *plugins, bool ad_free);
// Says at start-up whether adverts can play: through the registered plugin, or not on this platform.
void boot(const PluginRegistry *plugins);
// An advert covers the app.
bool showing();
} // namespace ad_service
