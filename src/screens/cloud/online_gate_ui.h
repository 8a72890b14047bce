#pragma once
// The online gate: a full-screen panel over everything, in the mode the cloud sync node shows, that
// catches every touch so nothing behind it can be reached. Its buttons only emit signals: the cloud
// sync node's twin (cloud_sync_ui) connects them to RETRY, the Google sign-in, PLAY AS GUEST, UPDATE
// and LATER, makes the gate on the first show and frees it when the gate hides. It runs while the
// game tree is paused.
//
// Before the game first opens the gate lies over the boot cover ("boot style"): the backdrop lets
// the cover's picture show through, the card sits low on the screen, and while connecting only the
// cover's own "Connecting..." line shows. Later it darkens the whole screen with its card centred.

#include "base/signal.h"
#include "engine/control.h"

#include <string>
#include <string_view>

class CloudSync;
class ScreenHost;

namespace online_gate_ui {

inline constexpr const char *NODE_NAME = "OnlineGate";
// Above the boot cover.
inline constexpr int Z = 310;
inline constexpr std::string_view MODES[] = {"connecting", "reconnecting",    "offline",
                                             "signin",     "update_required", "update_available"};

// The art: the flow scene picture on the card and the sign-in mark (drawn when it is missing).
inline constexpr std::string_view SCENE_ART = "gate_scene.png";
inline constexpr float SCENE_HEIGHT = 190;
inline constexpr std::string_view SIGN_IN_MARK = "assets/presentation/ui/google/google_g_mark.png";
inline constexpr float MARK_PX = 30;
// The backdrop's darkness, and the boot style's band of the screen height and card opacity.
inline constexpr float DIM_ALPHA = 0.82f;
inline constexpr float BOOT_TOP = 0.42f, BOOT_BOTTOM = 0.90f, BOOT_CARD_ALPHA = 0.96f;
inline constexpr float CARD_WIDTH = 600;
// Room kept above and below the card; a card taller than its band drops its picture, then shrinks,
// never below this scale.
inline constexpr float FIT_MARGIN = 12, MIN_CARD_SCALE = 0.5f;
// A failed sign-in's text is drawn warm red and smaller than the usual body, and never runs past
// this many lines.
inline constexpr Color ERROR_COLOR = Color::bytes(0xf0, 0x6a, 0x50);
inline constexpr int BODY_SIZE = 24, ERROR_SIZE = 20, BODY_LINES = 5;

// What the node offers, set before each show.
struct Fields {
    bool offer_google = false;
    bool google_ok = false;
    bool guest_ok = false;
    std::string error_text;
    bool boot = false;
};
Fields fields_of(const CloudSync &cloud);

// What a mode shows.
struct ModeView {
    std::string title;
    std::string body;
    bool picture = false;
    bool google = false;
    bool guest = false;
    bool guest_note = false;
    bool privacy = false;
    bool retry = false;
    bool update = false;
    bool later = false;
    // The body is a failed sign-in's text.
    bool error = false;
};
// The texts and buttons of `mode` for what the node offers.
ModeView view_of(const std::string &mode, bool offer_google, bool google_ok, bool guest_ok,
                 const std::string &error_text);
ModeView view_of(const std::string &mode, const Fields &fields);

class OnlineGate : public Control {
public:
    // `privacy_url` is the page the privacy link opens ("" leaves the link out).
    explicit OnlineGate(ScreenHost &host, std::string privacy_url = {});

    Fields fields;
    // Rebuilds the card for `mode` with `fields`, then applies the boot style.
    void show_mode(const std::string &mode);
    const std::string &mode() const { return mode_; }

    Signal<> retry_pressed;
    Signal<> sign_in_pressed;
    Signal<> guest_pressed;
    Signal<> update_pressed;
    Signal<> later_pressed;

private:
    void build_card(const ModeView &v);
    void apply_boot_style();

    ScreenHost *host_;
    std::string privacy_url_;
    std::string mode_;
    Control *dim_ = nullptr;
    Control *center_ = nullptr;
    Control *card_ = nullptr;
};

// Shows the node's mode on `gate` and wires its buttons to the node once.
void connect(OnlineGate &gate, CloudSync &cloud, std::function<void()> update);

} // namespace online_gate_ui
