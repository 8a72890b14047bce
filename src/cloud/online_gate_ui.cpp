/*
 * Turns a gate mode and a few flags into texts and button switches, then builds a card from them.
 * The constructor lays down a dimmed backdrop and a centred card, then calls show_mode, which
 * reads the cloud sync node and refills the card. Nothing here listens for changes, so the owner
 * calls show_mode again when the mode or the error text changes. The buttons call the node through
 * a plain pointer, so the node must outlive the panel.
 */
#include "cloud/online_gate_ui.h"

#include "cloud/cloud_sync.h"
#include "engine/containers.h"
#include "engine/tree.h"
#include "engine/widgets.h"
#include "ui/screen_host.h"
#include "ui/ui_kit.h"

namespace online_gate_ui {

// Depends on its arguments alone. A mode that matches no branch gives the default view: empty
// texts and no buttons.
ModeView view_of(const std::string &mode, bool offer_google, bool google_ok, bool guest_ok,
                 const std::string &error_text) {
    ModeView v;
    if (mode == "connecting") {
        v.title = "Connecting...";
        v.body = "Morvane Tolvar plays online.";
    } else if (mode == "reconnecting") {
        v.title = "Reconnecting...";
        v.body = "Progress is paused until you are back online.";
        v.retry = true;
    } else if (mode == "offline") {
        v.title = "CONNECTION NEEDED";
        v.body = "Connect to the internet to keep playing.";
        // Offline needs both flags, while sign-in below needs only google_ok. With google_ok true
        // and offer_google false, this card shows RETRY alone.
        v.google = google_ok && offer_google;
        v.retry = true;
    } else if (mode == "signin") {
        v.title = "SIGN IN TO PLAY";
        // An error text replaces the usual body, hides the guest note and adds RETRY. With no
        // error and no Google the body stays empty, and show_mode then adds no body label.
        v.body = !error_text.empty() ? error_text
                 : google_ok         ? "Your progress is kept safe on your Google account."
                                     : "";
        v.google = google_ok;
        v.guest = guest_ok;
        v.guest_note = guest_ok && error_text.empty();
        v.retry = !error_text.empty();
    } else if (mode == "update_required") {
        v.title = "UPDATE REQUIRED";
        v.body = "Update the game to keep playing.";
        v.update = true;
    } else if (mode == "update_available") {
        v.title = "NEW VERSION";
        v.body = "A new version of the game is ready.";
        v.update = true;
        v.later = true;
    }
    return v;
}

ModeView view_of(const CloudSync &cloud) {
    return view_of(cloud.gate_mode(), cloud.gate_offers_google(), cloud.google_available(),
                   cloud.gate_allows_guest(), cloud.gate_error_text());
}

OnlineGate::OnlineGate(ScreenHost &host, CloudSync &cloud, std::function<void()> update)
    : Control(NODE_NAME), host_(&host), cloud_(&cloud), update_(std::move(update)) {
    set_anchors_preset(LayoutPreset::FullRect);
    set_z_index(Z);
    set_process_mode(ProcessMode::Always);
    // The backdrop catches every touch in every mode.
    auto *dim = make_child<ColorRect>("Dim", Color(0.0f, 0.0f, 0.0f, 0.82f));
    dim->set_anchors_preset(LayoutPreset::FullRect);
    dim->set_mouse_filter(MouseFilter::Stop);
    auto *center = make_child<CenterContainer>("GateCenter");
    center->set_anchors_preset(LayoutPreset::FullRect);
    // Touches beside the buttons pass through this container to the backdrop, which stops them.
    center->set_mouse_filter(MouseFilter::Ignore);
    // card_ has to be set before show_mode runs, because show_mode walks its children.
    card_ = center->make_child<VBoxContainer>("GateCard");
    show_mode();
}

void OnlineGate::show_mode() {
    // Kept so that mode() tells which mode the card was last built for, even if the node has moved
    // on since.
    mode_ = cloud_->gate_mode();
    const ModeView v = view_of(*cloud_);
    // A button may be rebuilding the card from its own press: the old rows go at the end of the frame.
    for (Node *child : card_->children()) {
        // remove_child hands over ownership. Inside a tree the row lives on until the deferred
        // free; without a tree it is destroyed at the end of this pass.
        std::unique_ptr<Node> gone = card_->remove_child(child);
        if (tree())
            tree()->free_later(std::move(gone));
    }
    card_->add(ui_kit::label(*host_, v.title, 30, ui_kit::GOLD))->set_name("GateTitle");
    if (!v.body.empty()) {
        Label *body = card_->add(host_->_label(v.body, 24, ui_kit::BONE));
        body->set_name("GateBody");
        body->set_custom_minimum_size(Vec2(480, 0));
    }
    if (v.google || v.guest) {
        auto *choice = card_->make_child<VBoxContainer>("GateChoice");
        // The lambdas copy the node pointer and do not capture this, so a press that rebuilds the
        // card or frees the gate leaves them nothing of the gate to touch.
        CloudSync *cloud = cloud_;
        if (v.google)
            choice->add(host_->_small_button("Sign in with Google", [cloud] { cloud->sign_in(); }))
                ->set_name("GateSignIn");
        if (v.guest)
            choice
                ->add(host_->_small_button(
                    "PLAY AS GUEST", [cloud] { cloud->play_as_guest(); }, false))
                ->set_name("GateGuest");
        if (v.guest_note)
            choice
                ->add(host_->_label(
                    "Guest progress is kept on this phone. You can link Google later in Settings.", 18,
                    ui_kit::MUTED))
                ->set_name("GateGuestNote");
    }
    // LATER is built inside this block, so a mode that sets later must also set retry or update,
    // as update_available does.
    if (v.retry || v.update) {
        auto *actions = card_->make_child<HBoxContainer>("GateActions");
        CloudSync *cloud = cloud_;
        if (v.retry)
            actions->add(host_->_small_button("RETRY", [cloud] { cloud->retry_connection(); }))
                ->set_name("GateRetry");
        if (v.update) {
            // A copy, for the same reason as the node pointer above. It may be empty, hence the
            // test at the press.
            std::function<void()> update = update_;
            actions
                ->add(host_->_small_button("UPDATE",
                                           [update] {
                                               if (update)
                                                   update();
                                           }))
                ->set_name("GateUpdate");
        }
        if (v.later)
            actions
                ->add(host_->_small_button(
                    "LATER", [cloud] { cloud->skip_update(); }, false))
                ->set_name("GateLater");
    }
}

} // namespace online_gate_ui
