#pragma once
// The cloud sync node: the one object that knows which account is signed in. The game screen makes
// one at start-up and asks it whether the player may still link the account (the settings window's
// guest-save reminder shows exactly then). Sign-in, the online gate and the cloud save grow here;
// for now it holds the account's status and provider, whether a usable backend is there and
// whether Google sign-in services are, and it tells every change of the status.

#include "base/signal.h"
#include "cloud/analytics_sessions.h"
#include "cloud/cloud_backend.h"
#include "cloud/game_analytics.h"

#include <memory>
#include <string>
#include <string_view>

class CloudSync {
public:
    // A node without a usable backend is "unavailable"; with one it starts as "guest".
    explicit CloudSync(bool backend_available = false, bool gms_ok = true);
    // A node on the transport the game runs on (`cloud_backend::create`); null counts as none.
    explicit CloudSync(std::unique_ptr<cloud_backend::Backend> backend);

    // The transport every online client shares; null for a node made without one.
    cloud_backend::Backend *backend() const { return backend_.get(); }

    // One of "unavailable", "guest", "signing_in", "checking", "ready", "cloud_newer".
    const std::string &status() const { return status_; }
    // "google", "anonymous" (a guest account) or "" while signed out.
    const std::string &provider() const { return provider_; }
    // Emits `status_changed`, also when the status stays the same.
    void set_status(std::string status);
    void set_provider(std::string provider) { provider_ = std::move(provider); }
    void set_backend(bool available, bool gms_ok = true) {
        backend_available_ = available;
        gms_ok_ = gms_ok;
    }

    // A backend is there, it is usable and Google sign-in services are present.
    bool google_available() const { return backend_available_ && gms_ok_; }
    // Whether the player can still link this device's progress to a Google account: nobody is signed
    // in, or a guest account is.
    bool can_link() const;

    // The analytics node `GameAnalytics` over this node's transport, attached to one game's channel,
    // and its sessions reading that game's saved state; a later call replaces both, and they go
    // with this node.
    analytics_sessions::Sessions &attach_analytics(game_analytics::Analytics &channel, const Clock &clock,
                                                   FileSystem *files,
                                                   analytics_sessions::Sessions::StateReader state);
    analytics_sessions::Sessions *analytics() const { return analytics_.get(); }

    Signal<> status_changed;

private:
    std::unique_ptr<cloud_backend::Backend> backend_;
    // The sessions go before the node they send through.
    std::unique_ptr<game_analytics::GameAnalytics> analytics_node_;
    std::unique_ptr<analytics_sessions::Sessions> analytics_;
    std::string status_;
    std::string provider_;
    bool backend_available_ = false;
    bool gms_ok_ = true;
};
