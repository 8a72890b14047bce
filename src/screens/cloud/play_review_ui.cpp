/*
 * Connects the tree's review prompt to the running game. `boot` hands the prompt its files, clock,
 * plugin and callbacks, then queues the `PlayReview` node, which passes the prompt the frame time
 * and a calm check from then on. `rate` is the separate path from the settings and does not need
 * the prompt to be started. Both look the plugin up through the tree's registry, and without a
 * tree or registry they get null.
 */
#include "screens/cloud/play_review_ui.h"

#include "base/device.h"
#include "cloud/app_version.h"
#include "cloud/online_social.h"
#include "cloud/play_review.h"
#include "cloud/plugin.h"
#include "engine/tree.h"
#include "game/game_state.h"
#include "screens/cloud/chat_panel.h"
#include "shop/ad_service.h"
#include "ui/host_feedback.h"
#include "ui/host_modals.h"
#include "ui/host_routes.h"
#include "ui/host_session.h"
#include "ui/hud_gate.h"
#include "ui/screen_host.h"

#include <cmath>

namespace play_review_ui {

namespace {

std::shared_ptr<CloudPlugin> review_plugin(const ScreenHost &host) {
    const Tree *tree = host.tree();
    const PluginRegistry *plugins = tree ? tree->service<PluginRegistry>() : nullptr;
    return plugins ? plugins->find(MORVANE_CLOUD) : nullptr;
}

} // namespace

bool calm(const ScreenHost &host) {
    if (ad_service::showing(host.adverts()) || !host.session().started() || host.modals().overlay() ||
        host.routes().story_scene_active())
        return false;
    if (host.find("PromotionCeremony") || host.find(chat_panel::PANEL_NAME))
        return false;
    return !hud_gate::special_fight(&host);
}

void open_store(ScreenHost &host) {
    // A link that opens ends the function. The toast appears when there is no device or the web
    // page fails to open as well.
    Device *device = host.session().device();
#ifdef __ANDROID__
    // The store app's own page first; the web page when the phone has no store app.
    if (device && device->open_url("market://details?id=" + std::string(app_version::PACKAGE_ID)))
        return;
#endif
    if (!device || !device->open_url(app_version::STORE_URL))
        host.feedback()._toast_message(std::string(LINK_FAILED));
}

void boot(ScreenHost &host) {
    Tree *tree = host.tree();
    play_review::boot(tree ? tree->service<PluginRegistry>() : nullptr);
    auto *prompt = tree ? tree->service<play_review::Prompt>() : nullptr;
    const std::shared_ptr<CloudPlugin> plugin = review_plugin(host);
    // `started()` makes a second boot stop here, before the callbacks and the node are set up
    // again. A non-null prompt also proves that `tree` is not null for the `defer` below.
    if (!prompt || prompt->started() || !play_review::supported(plugin.get()) ||
        !host.session().services().files || !host.session().services().clock)
        return;
    play_review::Prompt::Setup setup;
    setup.files = host.session().services().files;
    setup.clock = host.session().services().clock;
    setup.version = std::string(app_version::NAME);
    setup.plugin = plugin;
    // The callbacks live in the prompt, which belongs to the tree and not to the host, so they
    // hold a `NodeRef` and do nothing once the host is gone.
    NodeRef at(&host);
    setup.asked = [at](std::string_view kind) {
        if (auto *h = at.as<ScreenHost>(); h && h->session().game())
            h->session().game()->analytics().track("review_ask", Dict{{"after", std::string(kind)}});
    };
    // A moment the review card may not take may offer notices instead.
    setup.blocked_moment = [at] {
        if (auto *h = at.as<ScreenHost>())
            if (OnlineSocial *social = chat_panel::social_of(*h))
                social->want_push_offer();
    };
    prompt->start(std::move(setup));
    // Added at the end of the frame: the host is still building its own children.
    tree->defer(&host, [tree, at] {
        // The host is looked up again because this runs later, and the search by name keeps a
        // second node from being added under the root.
        auto *h = at.as<ScreenHost>();
        if (h && !tree->root().find_child(NODE_NAME))
            tree->root().add_child(std::make_unique<PlayReview>(*h));
    });
}

std::string rate(ScreenHost &host) {
    if (GameState *game = host.session().game())
        game->analytics().settings_action("rate");
    NodeRef at(&host);
    const Clock *clock = host.session().services().clock;
    // Passed on as a callback, so the store page opens when it is called, and just if the host
    // still exists then.
    auto store = [at] {
        if (auto *h = at.as<ScreenHost>())
            open_store(*h);
    };
    // `rate_now` takes the clock by reference, so without one the store page is opened directly
    // and "store" is returned.
    if (!clock) {
        store();
        return "store";
    }
    return play_review::rate_now(store, review_plugin(host), *clock);
}

PlayReview::PlayReview(ScreenHost &host) : Node(NODE_NAME), host_(&host) {
    set_process(true);
}

// The prompt is the tree's service, which may go before this node does.
void PlayReview::process(double dt) {
    auto *prompt = tree() ? tree()->service<play_review::Prompt>() : nullptr;
    if (!prompt)
        return;
    // The check is handed over as a function, so the prompt decides when to run it. A host that is
    // gone counts as not calm.
    auto *host = host_.as<ScreenHost>();
    prompt->frame(dt, [host] { return host && calm(*host); });
}

} // namespace play_review_ui
