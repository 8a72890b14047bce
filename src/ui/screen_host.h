#pragma once
// What a screen may ask of the game screen that hosts it, in the small interfaces a screen reaches
// through the host: the game and its services (ui/host_session.h), the routes and windows
// (ui/host_routes.h), the modal sheet (ui/host_modals.h), the toast and the interface sound
// (ui/host_feedback.h) and the battle page (ui/host_battle.h), and the kit its widgets are made
// with (ui/host_widgets.h). The main screen is the one host; screens, windows and battle layers take a
// `ScreenHost &` and act through these operations, so they never include the main screen itself
// and a change to its internals does not recompile them.

#include "engine/control.h"
#include "shop/ad_service.h"
#include "ui/host_battle.h"
#include "ui/host_feedback.h"
#include "ui/host_modals.h"
#include "ui/host_routes.h"
#include "ui/host_session.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace widgets {
struct Kit;
}

class ScreenHost : public Control,
                   public HostSession,
                   public HostRoutes,
                   public HostModals,
                   public HostFeedback,
                   public HostBattle,
                   public ad_service::Host {
public:
    using Control::Control;

    // The host's parts.
    HostSession &session() { return *this; }
    const HostSession &session() const { return *this; }
    HostRoutes &routes() { return *this; }
    const HostRoutes &routes() const { return *this; }
    HostModals &modals() { return *this; }
    const HostModals &modals() const { return *this; }
    HostFeedback &feedback() { return *this; }
    const HostFeedback &feedback() const { return *this; }
    HostBattle &battle() { return *this; }
    const HostBattle &battle() const { return *this; }
    // The advert service's side of the host.
    ad_service::Host &adverts() { return *this; }
    const ad_service::Host &adverts() const { return *this; }

    // The game and the toast serve the advert service too.
    GameState *game() const override = 0;
    void _toast_message(const std::string &message) override = 0;
    // The advert service of this host's tree (src/screens/shop/ad_service_ui.cpp).
    PluginRegistry *ad_plugins() const override;
    ad_service::Service *ad_instance(bool make) const override;

    // What the kit's widgets are made with (ui/host_widgets.h).
    virtual const widgets::Kit &kit() const = 0;
};
