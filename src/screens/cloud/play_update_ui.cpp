/*
 * Keeps one updater in a node under the scene root and routes update requests to it. `boot` makes
 * the node where the platform supports updates, `resumed` repeats the check, and `open_update`
 * falls back to the store page while no node is found.
 */
#include "screens/cloud/play_update_ui.h"

#include "cloud/plugin.h"
#include "engine/tree.h"
#include "screens/cloud/play_review_ui.h"
#include "shop/ad_service.h"
#include "ui/host_session.h"
#include "ui/screen_host.h"

namespace play_update_ui {

namespace {

std::shared_ptr<CloudPlugin> update_plugin(const ScreenHost &host) {
    const Tree *tree = host.tree();
    const PluginRegistry *plugins = tree ? tree->service<PluginRegistry>() : nullptr;
    return plugins ? plugins->find(MORVANE_CLOUD) : nullptr;
}

} // namespace

PlayUpdate::PlayUpdate(ScreenHost &host) : Node(NODE_NAME), host_(&host) {
    // `store_opener` is read when the callback runs, so it can be set after construction. The
    // constructor dereferences the clock, so the host's session must have one.
    updater_ =
        std::make_unique<play_update::Updater>(update_plugin(host), *host.session().services().clock, [this] {
            if (store_opener)
                store_opener();
            else if (auto *h = host_.as<ScreenHost>())
                play_review_ui::open_store(*h);
        });
}

PlayUpdate *node(const ScreenHost &host) {
    Tree *tree = host.tree();
    return tree ? dynamic_cast<PlayUpdate *>(tree->root().find_child(NODE_NAME)) : nullptr;
}

void boot(ScreenHost &host) {
    Tree *tree = host.tree();
    play_update::boot(tree ? tree->service<PluginRegistry>() : nullptr);
    if (!tree || !host.session().services().clock || node(host) ||
        !play_update::supported(update_plugin(host).get()))
        return;
    auto made = std::make_unique<PlayUpdate>(host);
    made->updater().check();
    // Added at the end of the frame: the host is still building its own children.
    auto held = std::make_shared<std::unique_ptr<PlayUpdate>>(std::move(made));
    tree->defer(&host, [tree, held] {
        if (*held && !tree->root().find_child(NODE_NAME))
            tree->root().add_child(std::move(*held));
    });
}

void resumed(ScreenHost &host) {
    // Does nothing before the node has joined the tree.
    if (PlayUpdate *n = node(host); n && !ad_service::showing(host.adverts()))
        n->updater().check();
}

void open_update(ScreenHost &host) {
    if (PlayUpdate *n = node(host)) {
        n->updater().open_update();
        return;
    }
    play_review_ui::open_store(host);
}

} // namespace play_update_ui
