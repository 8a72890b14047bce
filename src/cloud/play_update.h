#pragma once
// The in-app update, where the platform offers one through the game's plugin: a check at start and
// at every return to the app (at most one in 30 s), an immediate update started at once when the
// platform offers one, and the online gate's UPDATE button, which falls back to the store page
// when the player's own start is refused soon after the press. The app keeps one `Updater` for its
// run (the shell's `PlayUpdate` node drives it); main thread only.

#include "base/signal.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>

class Clock;
class CloudPlugin;
class PluginRegistry;

namespace play_update {

inline constexpr double ASK_GAP_MS = 30000.0;
inline constexpr double TAP_FALLBACK_MS = 15000.0;

// Logs whether this platform offers the in-app update.
void boot(const PluginRegistry *plugins);
// The plugin answers "updateCheck" and sends `update_info`.
bool supported(const CloudPlugin *plugin);

class Updater {
public:
    // `plugin` null (or one without the update): nothing is checked and UPDATE opens the store.
    // `open_store` opens the store page.
    Updater(std::shared_ptr<CloudPlugin> plugin, const Clock &clock, std::function<void()> open_store);
    Updater(const Updater &) = delete;
    Updater &operator=(const Updater &) = delete;

    bool supported() const { return supported_; }
    // Asks the platform unless a check ran less than 30 s ago; answers whether it asked.
    bool check();
    // The gate's UPDATE button.
    void open_update();
    void open_store();

    // The plugin's answers (connected at construction; tests may call them directly).
    void on_info(const std::string &text);
    void on_failed(const std::string &text);

private:
    std::shared_ptr<CloudPlugin> plugin_;
    const Clock *clock_;
    std::function<void()> open_store_;
    bool supported_ = false;
    double last_check_ms_ = -100000.0;
    double last_press_ms_ = -100000.0;
    ScopedConnection info_link_;
    ScopedConnection failed_link_;
};

} // namespace play_update
