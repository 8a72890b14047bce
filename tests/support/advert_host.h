#pragma once
// A screen's side of an advert request, for tests: the game, the toasts it was told, and the
// plugins and service the test hands it (none: the desktop's simulated advert pays at once).

#include "shop/ad_service.h"

#include <string>
#include <vector>

namespace test_support {

class AdvertHost : public ad_service::Host {
public:
    AdvertHost() = default;
    explicit AdvertHost(GameState &game) : game_(&game) {}

    GameState *game() const override { return game_; }
    void _toast_message(const std::string &message) override { toasts.push_back(message); }
    PluginRegistry *ad_plugins() const override { return plugins_; }
    ad_service::Service *ad_instance(bool) const override { return service_; }

    GameState *game_ = nullptr;
    PluginRegistry *plugins_ = nullptr;
    ad_service::Service *service_ = nullptr;
    std::vector<std::string> toasts;
};

} // namespace test_support
