/*
 * Plays rewarded adverts through the plugin registered under MORVANE_CLOUD and hands the reward to
 * a callback. `can_show` and `show_at` apply the same test, ad-free first and then the plugin's
 * method and signal, so a change to one must be made in the other.
 */
#include "economy/ad_service.h"

#include "base/log.h"
#include "cloud/plugin.h"

#include <memory>
#include <string>

void ad_service::boot(const PluginRegistry *plugins) {
    if (plugins && plugins->offers("adShow"))
        log_line::info("MORVANE_ADS", "adverts play through the " + std::string(MORVANE_CLOUD) + " plugin");
    else
        log_line::info("MORVANE_ADS", "no advert plugin on this platform");
}

bool ad_service::can_show(const PluginRegistry *plugins, bool ad_free) {
    if (ad_free)
        return true;
    const CloudPlugin *plugin = plugins ? plugins->get(MORVANE_CLOUD) : nullptr;
    return plugin && plugin->has_method("adShow") && plugin->has_signal("ad_rewarded");
}

bool ad_service::showing() {
    return false;
}

void ad_service::show_at(PluginRegistry *plugins, std::string_view placement, bool ad_free,
                         std::function<void()> on_reward) {
    if (ad_free) {
        // The ad-free path rewards before returning and needs no plugin; an empty callback is
        // allowed.
        if (on_reward)
            on_reward();
        return;
    }
    CloudPlugin *plugin = plugins ? plugins->get(MORVANE_CLOUD) : nullptr;
    if (!plugin || !plugin->has_method("adShow") || !plugin->has_signal("ad_rewarded")) {
        log_line::info("MORVANE_ADS", "no advert for " + std::string(placement));
        return;
    }
    // One advert, one answer: every link goes once the advert is rewarded, fails or closes.
    struct Links {
        Connection rewarded, failed, closed;
        std::function<void()> reward;
        void drop() {
            rewarded.disconnect();
            failed.disconnect();
            closed.disconnect();
        }
    };
    // Each handler shares ownership of the links, so the connections and the callback outlive this
    // call until an answer arrives.
    auto links = std::make_shared<Links>();
    links->reward = std::move(on_reward);
    links->rewarded = plugin->connect("ad_rewarded", [links](const std::string &) {
        // The callback is taken out before the links are cut, so it runs last, when this advert no
        // longer listens for answers.
        std::function<void()> reward = std::move(links->reward);
        links->drop();
        if (reward)
            reward();
    });
    links->failed = plugin->connect("ad_failed", [links](const std::string &) { links->drop(); });
    links->closed = plugin->connect("ad_closed", [links](const std::string &) { links->drop(); });
    // Loading is optional for a plugin. Both calls come after the three connections, so an answer
    // given during the call itself is still heard.
    if (plugin->has_method("adLoad"))
        plugin->call("adLoad", List{std::string(placement)});
    plugin->call("adShow", List{std::string(placement)});
}
