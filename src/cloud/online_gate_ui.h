#pragma once
// The online gate: a full-screen panel over everything, in the mode the cloud sync node shows, that
// catches every touch so nothing behind it can be reached. Its buttons call the node: RETRY, the
// Google sign-in, PLAY AS GUEST, UPDATE and LATER. The cloud sync node's twin (cloud_sync_ui) makes it
// on the first show and frees it when the gate hides; it runs while the game tree is paused.

#include "engine/control.h"

#include <functional>
#include <string>

class CloudSync;
class ScreenHost;

namespace online_gate_ui {

inline constexpr const char *NODE_NAME = "OnlineGate";
// Above the boot cover.
inline constexpr int Z = 310;

// What a mode shows.
struct ModeView {
    std::string title;
    std::string body;
    bool google = false;
    bool guest = false;
    bool guest_note = false;
    bool retry = false;
    bool update = false;
    bool later = false;
};
// The texts and buttons of `mode` for what the node offers.
ModeView view_of(const std::string &mode, bool offer_google, bool google_ok, bool guest_ok,
                 const std::string &error_text);
ModeView view_of(const CloudSync &cloud);

class OnlineGate : public Control {
public:
    // `update` opens the store's update (the UPDATE button).
    OnlineGate(ScreenHost &host, CloudSync &cloud, std::function<void()> update);
    // Rebuilds the card for the node's mode.
    void show_mode();
    const std::string &mode() const { return mode_; }

private:
    ScreenHost *host_;
    CloudSync *cloud_;
    std::function<void()> update_;
    std::string mode_;
    Control *card_ = nullptr;
};

} // namespace online_gate_ui
