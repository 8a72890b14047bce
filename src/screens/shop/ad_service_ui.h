#pragma once
// The advert service on the game screen: the `AdService` node under the scene root that holds the
// tree's one `ad_service::Service` and runs its delays, also while the tree is paused. Every screen
// host reaches it through `ad_service::Host` (`ad_instance`), made on the first advert request or
// at boot where the plugin is present.

#include "engine/node.h"
#include "shop/ad_service.h"

#include <memory>

class CloudPlugin;
class Control;
class ScreenHost;
class Tree;

namespace ad_service_ui {

inline constexpr const char *NODE_NAME = "AdService";

class AdServiceNode : public Node, public ad_service::Timers {
public:
    AdServiceNode(Tree &tree, std::shared_ptr<CloudPlugin> plugin, bool development);
    ~AdServiceNode() override;
    ad_service::Service &service() { return service_; }
    void after(double seconds, std::function<void()> fn) override;

private:
    Tree *tree_;
    ad_service::Service service_;
};

// The tree's service: an existing one, or (when `make` and the plugin is present) a new one, added
// under the root at the end of the frame.
ad_service::Service *service(Tree *tree, bool make, bool development);
// The settings' "AD PRIVACY" button ("SettingsAdPrivacy"), added to `box` only while the plugin asks
// for its privacy form.
void privacy_row(ScreenHost &host, Control &box);

} // namespace ad_service_ui
