#include "debug/online_scenes.h"

#include "cloud/online_gate_ui.h"
#include "cloud/reset_clock_ui.h"
#include "debug/host_scene.h"
#include "engine/containers.h"
#include "game/game_state.h"
#include "ui/screen_host.h"

namespace online_scenes {

Control *build_gate(ScreenHost &host, const std::string &mode) {
    auto *gate =
        host.add(std::make_unique<online_gate_ui::OnlineGate>(host, "https://example.invalid/privacy"));
    gate->fields.offer_google = true;
    gate->fields.google_ok = true;
    gate->fields.guest_ok = true;
    gate->show_mode(mode);
    return gate;
}

Control *build_chip(ScreenHost &host, const std::string &kind) {
    auto *center = host.make_child<CenterContainer>("ResetChipScene");
    center->set_anchors_and_offsets_preset(LayoutPreset::FullRect);
    center->set_z_index(300);
    center->set_mouse_filter(MouseFilter::Ignore);
    return center->add(reset_clock_ui::chip(host, kind, nullptr, host.services().server_clock));
}

void register_scenes(Tree &tree) {
    for (std::string_view mode : online_gate_ui::MODES) {
        const std::string m(mode);
        host_scene::register_scene(
            tree, std::string(GATE_PREFIX) + m, "OnlineGateScene", SETTLE_FRAMES, [m](ScreenHost &host) {
                // Over a bearer in play, as a lost connection finds the game.
                host_scene::when_playing(host, [&host, m](GameState &) { build_gate(host, m); });
                return nullptr;
            });
    }
    for (std::string_view kind : CHIP_KINDS) {
        const std::string k(kind);
        host_scene::register_scene(
            tree, std::string(CHIP_PREFIX) + k, "ResetChipScene", SETTLE_FRAMES, [k](ScreenHost &host) {
                host_scene::when_playing(host, [&host, k](GameState &) { build_chip(host, k); });
                return nullptr;
            });
    }
}

} // namespace online_scenes
