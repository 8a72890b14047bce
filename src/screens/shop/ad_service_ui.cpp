#include "screens/shop/ad_service_ui.h"

#include "cloud/plugin.h"
#include "engine/tree.h"
#include "engine/widgets.h"
#include "ui/host_widgets.h"
#include "ui/screen_host.h"

namespace ad_service_ui {

namespace {

// The tree's node, found without a walk and before it is attached.
struct AdServiceSlot {
    AdServiceNode *node = nullptr;
};

} // namespace

AdServiceNode::AdServiceNode(Tree &tree, std::shared_ptr<CloudPlugin> plugin, bool development)
    : Node(NODE_NAME), tree_(&tree), service_(std::move(plugin), *this, development) {
    // An advert pauses the game; its waits and retries go on.
    set_process_mode(ProcessMode::Always);
    tree.shared<AdServiceSlot>().node = this;
}

AdServiceNode::~AdServiceNode() {
    if (AdServiceSlot *slot = tree_->shared_if_made<AdServiceSlot>(); slot && slot->node == this)
        slot->node = nullptr;
}

void AdServiceNode::after(double seconds, std::function<void()> fn) {
    tree_->after_seconds(this, seconds, std::move(fn));
}

ad_service::Service *service(Tree *tree, bool make, bool development) {
    if (!tree)
        return nullptr;
    if (AdServiceSlot *slot = tree->shared_if_made<AdServiceSlot>(); slot && slot->node)
        return &slot->node->service();
    PluginRegistry *plugins = tree->service<PluginRegistry>();
    if (!make || !ad_service::plugin_present(plugins))
        return nullptr;
    auto made = std::make_unique<AdServiceNode>(*tree, plugins->find(MORVANE_CLOUD), development);
    ad_service::Service *answer = &made->service();
    // Added at the end of the frame: the asking screen may still be building its children.
    auto held = std::make_shared<std::unique_ptr<AdServiceNode>>(std::move(made));
    tree->defer(nullptr, [tree, held] {
        if (*held)
            tree->root().add_child(std::move(*held));
    });
    return answer;
}

void privacy_row(ScreenHost &host, Control &box) {
    if (!ad_service::privacy_options_required(host.adverts().ad_plugins()))
        return;
    NodeRef host_ref(&host);
    auto button = widgets::button(host.kit(), "AD PRIVACY", [host_ref] {
        if (auto *h = host_ref.as<ScreenHost>())
            ad_service::show_privacy_options(h->adverts().ad_plugins());
    });
    button->set_name("SettingsAdPrivacy");
    box.add_child(std::move(button));
}

} // namespace ad_service_ui
