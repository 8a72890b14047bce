#pragma once
// The game screen as a screen sees it: a control in the tree, under which windows and layers go, and
// the handle through which a screen reaches the part of the host it needs. Each part is declared in
// its own header, which a screen includes only when it uses that part:
//   host.session()   ui/host_session.h   the game, its content and services, the refresh after a change
//   host.routes()    ui/host_routes.h    routes, the host's own windows, parking, marks, the registry
//   host.modals()    ui/host_modals.h    the modal sheet
//   host.feedback()  ui/host_feedback.h  the toast, the interface sound and the music context
//   host.battle()    ui/host_battle.h    the battle page's places and dressing
//   host.adverts()   shop/ad_service.h   the advert service's side of the host
//   host.kit()       ui/host_widgets.h   what the kit's widgets are made with
// The shell's game screen is the one host and makes every part; screens, windows and battle layers
// take a `ScreenHost &` and the parts they use, never the shell, so a change to its internals does
// not recompile them.

#include "engine/control.h"

#include <string>

class HostBattle;
class HostFeedback;
class HostModals;
class HostRoutes;
class HostSession;
namespace ad_service {
class Host;
}
namespace widgets {
struct Kit;
}

class ScreenHost : public Control {
public:
    HostSession &session() { return *parts_.session; }
    const HostSession &session() const { return *parts_.session; }
    HostRoutes &routes() { return *parts_.routes; }
    const HostRoutes &routes() const { return *parts_.routes; }
    HostModals &modals() { return *parts_.modals; }
    const HostModals &modals() const { return *parts_.modals; }
    HostFeedback &feedback() { return *parts_.feedback; }
    const HostFeedback &feedback() const { return *parts_.feedback; }
    HostBattle &battle() { return *parts_.battle; }
    const HostBattle &battle() const { return *parts_.battle; }
    ad_service::Host &adverts() { return *parts_.adverts; }
    const ad_service::Host &adverts() const { return *parts_.adverts; }
    const widgets::Kit &kit() const { return *parts_.kit; }

protected:
    // What the host is made of; every part lives as long as the host.
    struct Parts {
        HostSession *session;
        HostRoutes *routes;
        HostModals *modals;
        HostFeedback *feedback;
        HostBattle *battle;
        ad_service::Host *adverts;
        const widgets::Kit *kit;
    };
    ScreenHost(std::string name, const Parts &parts) : Control(std::move(name)), parts_(parts) {}

private:
    Parts parts_;
};
