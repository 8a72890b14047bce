/*
 * Joins a `CloudSync` to the running scene through one node that ticks it and mirrors its gate
 * mode on screen. `start` adds the node first, then fills one setup record with the game,
 * callbacks into the host's feedback, session, modals and tree, and the session's services. From
 * then on control runs both ways: each frame goes down as `tick`, and a gate change comes back
 * through `gate_changed` into `sync_gate`. The callbacks hold raw pointers to the host and the
 * node, so both must outlive the cloud's use of them.
 */
#include "screens/cloud/cloud_sync_ui.h"

#include "base/device.h"
#include "cloud/app_version.h"
#include "cloud/cloud_sync.h"
#include "cloud/reset_clock.h"
#include "composition/cloud_game.h"
#include "engine/tree.h"
#include "screens/cloud/online_gate_ui.h"
#include "screens/cloud/play_update_ui.h"
#include "ui/host_feedback.h"
#include "ui/host_modals.h"
#include "ui/host_session.h"
#include "ui/i18n_ui.h"
#include "ui/screen_host.h"
#include "ui/ui_kit.h"

namespace cloud_sync_ui {

CloudSyncNode::CloudSyncNode(ScreenHost &host, CloudSync &cloud)
    : Node(NODE_NAME), host_(&host), cloud_(&cloud) {
    set_process_mode(ProcessMode::Always);
    set_process(true);
}

void CloudSyncNode::process(double dt) {
    cloud_->tick(dt);
}

online_gate_ui::OnlineGate *CloudSyncNode::gate() const {
    return gate_.as<online_gate_ui::OnlineGate>();
}

void CloudSyncNode::sync_gate() {
    online_gate_ui::OnlineGate *shown = gate();
    if (cloud_->gate_mode().empty()) {
        if (shown) {
            // The reference is cleared before the gate leaves its parent, so `gate()` answers null
            // from here on. The tree then takes ownership for a later free; without a tree, `gone`
            // destroys the gate at the end of this block.
            gate_ = NodeRef();
            std::unique_ptr<Node> gone = shown->parent()->remove_child(shown);
            if (tree())
                tree()->free_later(std::move(gone));
        }
        return;
    }
    if (!shown) {
        ScreenHost *host = host_;
        shown = host_->add(
            std::make_unique<online_gate_ui::OnlineGate>(*host_, std::string(app_version::PRIVACY_URL)));
        online_gate_ui::connect(*shown, *cloud_, [host] { play_update_ui::open_update(*host); });
        gate_ = NodeRef(shown);
    }
    // Runs for a new gate and for one already up, so a repeated call refreshes the fields before
    // the mode is shown.
    shown->fields = online_gate_ui::fields_of(*cloud_);
    shown->show_mode(cloud_->gate_mode());
}

CloudSyncNode &start(ScreenHost &host, CloudSync &cloud, GameState *game, ServerClock *server_clock,
                     std::function<void()> account_fresh, std::function<void()> cloud_restored,
                     std::function<void()> show_offline) {
    CloudSyncNode *node = host.add(std::make_unique<CloudSyncNode>(host, cloud));
    CloudSync::Setup s;
    if (game)
        s.game = cloud_game_of(*game);
    ScreenHost *h = &host;
    s.host.toast = [h](const std::string &text) { h->feedback()._toast_message(text); };
    s.host.pause_game = [h](bool on) {
        if (Tree *tree = h->tree())
            tree->set_paused(on);
    };
    s.host.gate_changed = [node] { node->sync_gate(); };
    s.host.account_fresh = std::move(account_fresh);
    s.host.cloud_restored = std::move(cloud_restored);
    s.host.social.cue = [h](std::string_view cue) { h->feedback().play_ui_cue(cue); };
    // The window opens through the tree's deferral, not inside the cloud's call. Without a tree or
    // a callback the request does nothing.
    s.host.social.show_offline = [h, show_offline] {
        if (Tree *tree = h->tree(); tree && show_offline)
            tree->defer(h, show_offline);
    };
    s.host.social.update_hud = [h] { h->session()._update_hud(); };
    s.host.social.window_free = [h] { return h->session().started() && !h->modals().overlay(); };
    s.host.social.utc_offset_min = [h]() -> int64_t {
        // Seconds become whole minutes: 19800 gives 330.
        return h->session().device() ? h->session().device()->utc_offset_seconds() / 60
                                     : reset_clock::device_bias();
    };
    s.game.social.translate = [h](std::string_view text) { return ui_kit::tr_text(*h, text); };
    s.game.social.locale = [h]() -> std::string {
        const I18nUi *language = h->tree() ? h->tree()->service<I18nUi>() : nullptr;
        return language ? language->current() : "en";
    };
    s.files = host.session().services().files;
    s.clock = host.session().services().clock;
    s.server_clock = server_clock;
    s.app_version = std::string(app_version::NAME);
    s.defer_compare = true;
    cloud.setup(std::move(s));
    return *node;
}

} // namespace cloud_sync_ui
