#pragma once
// The host's game side, as a screen reaches it through `host.session()` (ui/screen_host.h): the game
// the screen shows and changes, its content and the services the host was made with, and what a
// screen asks for once it has changed the game (the player action run with its answer, the HUD's
// refresh, the page rebuilt).

#include "base/clock.h"
#include "base/files.h"
#include "base/json.h"
#include "cloud/app_version.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>

class ContentDB;
class Device;
class GameState;
class SavedState;
namespace offers_store {
class Purchases;
}
struct ScreenContent;

// What the host is made with.
struct HostServices {
    FileSystem *files = nullptr; // the app data folder
    FileSystem *pack = nullptr;  // the packaged root
    const Clock *clock = nullptr;
    const ServerClock *server_clock = nullptr;
    // The same clock for the cloud sync node, the one that corrects it.
    ServerClock *server_clock_sync = nullptr;
    bool development = false;
    // Started with `--offline`: the game runs without a server.
    bool offline = false;
    // The emulated server's store file ("": the data folder's).
    std::string server_store;
    // The software renderer counts as a display, so a headless run warms up as a window does.
    bool software_display = false;
    // The build's version, shown in the settings window.
    std::string version = std::string(app_version::NAME);
    // The phone's battery and local time; null: unknown.
    Device *device = nullptr;
};

class HostSession {
public:
    virtual ~HostSession() = default;

    // The game, its content and the services the host was made with.
    virtual GameState *game() const = 0;
    // The screen's own game without keeping it alive; empty before start-up makes it.
    virtual std::weak_ptr<GameState> game_handle() const = 0;
    // The saved state of that game, for a screen that only reads it; null while there is no game.
    virtual const SavedState *saved_state() const = 0;
    virtual const ContentDB *db() const = 0;
    // The screens' own documents (src/ui/screen_content.h); null before start-up reads them.
    virtual const ScreenContent *screen_content() const = 0;
    virtual const HostServices &services() const = 0;
    // The device for the battery and the clock; null: unknown.
    virtual Device *device() const = 0;
    virtual bool started() const = 0;
    virtual bool suspended() const = 0;
    // The store's purchases of the running game; null where money packs cannot be bought.
    virtual offers_store::Purchases *purchases() const { return nullptr; }
    // The element a skill is shown in: its catalogue or table element, "physical" by default.
    virtual std::string _skill_presentation_element(std::string_view id) const = 0;

    // Runs a player action: a refusal is toasted with the "error" cue, a success plays
    // `success_cue`; then the page is rebuilt at the next signature check when `rebuild_page`.
    virtual void _perform(const std::function<Dict()> &action, std::string_view success_cue = "",
                          bool rebuild_page = true) = 0;
    // Emptied, the page is rebuilt at the next signature check.
    virtual void clear_page_signature() = 0;
    // The shown page catches up with counters that moved without a build, where it knows how.
    virtual void _refresh_page_in_place() {}
    // The HUD's refresh, the frame cap and the automatic gear step, for screens that change what
    // they show.
    virtual void _update_hud() = 0;
    virtual void _apply_frame_cap() = 0;
    virtual void _sync_auto_gear(double delta) = 0;
    // The battle page gets a fresh snapshot on the next frame (after a side-mode fight gave the
    // world back).
    virtual void request_snapshot() {}
};
