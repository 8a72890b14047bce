// Sharing the game and joining the community from the settings: the share sheet (or the store link
// on the clipboard), the invite link, and the one-time rewards they pay when the player comes back.

#include "base/device.h"
#include "cloud/app_version.h"
#include "cloud/plugin.h"
#include "engine/tree.h"
#include "game/game_state.h"
#include "rewards/discord_reward.h"
#include "rewards/share_reward.h"
#include "screens/cloud/play_review_ui.h"
#include "shell/main_screen.h"
#include "ui/claim_reveal.h"
#include "ui/ui_kit.h"

namespace {

// Sends the player out to share the game or join the community, and pays a reward on the way back.
// Each route leaves a timestamp in its own field: sharing when the plugin reports success, the
// invite once the link has opened. The two returned methods pass their field to community_return,
// which clears it and then decides whether the time away earns the grant. A negative timestamp
// means that nothing is noted.
constexpr const char *SHARE_TEXT = "Join me in Dravik: %s";

// Without a clock service each reading is 0, so the time away comes out as 0 as well.
double community_now(const MainScreen &host) {
    return host.services().clock ? host.services().clock->monotonic_ms() : 0.0;
}

// Pays a noted reward once the player has been away long enough, and shows it.
void community_return(MainScreen &host, double &noted, Dict (*grant)(GameState &), const char *name) {
    // With no game yet the note is kept, so a later return can still use it.
    if (noted < 0.0 || !host.game())
        return;
    const double away = community_now(host) - noted;
    // Cleared before the length check: one note gives one try. A note at 5000 read at 9000 means
    // 4000 ms away; if that is too short, the note is spent all the same.
    noted = -1.0;
    if (away < MainScreen::SHARE_AWAY_MS)
        return;
    const Dict result = grant(*host.game());
    if (!json::flag(result, "ok"))
        return;
    claim_reveal::show(host, name,
                       List{Dict{{"type", "diamond"}, {"amount", double(share_reward::DIAMONDS)}}});
}

} // namespace

void MainScreen::_share_game_link() {
    PluginRegistry *plugins = tree() ? tree()->service<PluginRegistry>() : nullptr;
    const std::shared_ptr<CloudPlugin> plugin = plugins ? plugins->find(MORVANE_CLOUD) : nullptr;
    const std::string link = app_version::share_url();
    // The signal is required as well as the method, because only its answer can note a share. The
    // clipboard route notes nothing, so it leads to no reward.
    if (!plugin || !plugin->has_method("shareText") || !plugin->has_signal("share_result")) {
        if (Device *device = services().device)
            device->set_clipboard_text(link);
        _toast_message(ui_kit::tr_text(*this, LINK_COPIED));
        return;
    }
    // Connected before the call below, so an answer that arrives during the call is still heard.
    _share_result = ScopedConnection(plugin->connect("share_result", [this](const std::string &payload) {
        const json::Parsed answer = json::parse(payload);
        const bool ok =
            answer.ok() && answer.value.is_object() && json::flag(answer.value.get_object(), "ok");
        if (ok && game() && !share_reward::claimed(game()->state()))
            _share_noted_ms = community_now(*this);
    }));
    std::string text = ui_kit::tr_text(*this, SHARE_TEXT);
    // A translation that lost its %s still carries the link, added after a space.
    const size_t at = text.find("%s");
    text = at == std::string::npos ? text + " " + link : text.replace(at, 2, link);
    plugin->call("shareText", List{Value(text)});
}

void MainScreen::_open_discord() {
    Device *device = services().device;
    if (!device || !device->open_url(app_version::DISCORD_URL)) {
        _toast_message(std::string(play_review_ui::LINK_FAILED));
        return;
    }
    // Noted only after the link has opened and while the reward is unclaimed.
    if (game() && !game()->state().empty() && !discord_reward::claimed(game()->state()))
        _discord_noted_ms = community_now(*this);
}

void MainScreen::_share_returned() {
    community_return(*this, _share_noted_ms, share_reward::grant, "share_reward");
}

void MainScreen::_discord_returned() {
    // Read first, because community_return resets the field to -1.
    const bool noted = _discord_noted_ms >= 0.0;
    community_return(*this, _discord_noted_ms, discord_reward::grant, "discord_reward");
    // The settings' dot goes with the reward.
    if (noted && _settings_open && _overlay_title == "SETTINGS")
        _show_settings();
}

void MainScreen::_community_rows(VBoxContainer &box) {
    auto share = widgets::button(kit(), "SHARE", [this] {
        if (game())
            game()->analytics().settings_action("share");
        _share_game_link();
    });
    share->set_name("SettingsShare");
    box.add_child(std::move(share));
    auto discord = widgets::button(kit(), "DISCORD", [this] {
        if (game())
            game()->analytics().settings_action("discord");
        _open_discord();
    });
    discord->set_name("SettingsDiscord");
    if (game() && !game()->state().empty() && !discord_reward::claimed(game()->state()))
        ui_kit::red_dot(*discord);
    box.add_child(std::move(discord));
}
