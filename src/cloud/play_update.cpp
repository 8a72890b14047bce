/*
 * Turns the plugin's update signals into an immediate update or a visit to the store page. check()
 * sends updateCheck, and the answer reaches on_info later, which may send updateStart unasked;
 * open_update sends the same call for a press. A refusal of either comes to on_failed, which tells
 * them apart only by the press time open_update kept. Without support no signal is connected and
 * only the store path is left.
 */
#include "cloud/play_update.h"

#include "base/clock.h"
#include "base/json.h"
#include "base/log.h"
#include "cloud/plugin.h"

#include <string>

void play_update::boot(const PluginRegistry *plugins) {
    if (plugins && plugins->offers("updateCheck"))
        log_line::info("MORVANE_UPDATE",
                       "in-app update through the " + std::string(MORVANE_CLOUD) + " plugin");
    else
        log_line::info("MORVANE_UPDATE", "no in-app update on this platform");
}

bool play_update::supported(const CloudPlugin *plugin) {
    return plugin && plugin->has_signal("update_info") && plugin->has_method("updateCheck");
}

namespace play_update {

Updater::Updater(std::shared_ptr<CloudPlugin> plugin, const Clock &clock, std::function<void()> open_store)
    : plugin_(std::move(plugin)), clock_(&clock), open_store_(std::move(open_store)) {
    supported_ = play_update::supported(plugin_.get());
    log_line::info("MORVANE_UPDATE", std::string("boot supported=") + (supported_ ? "true" : "false"));
    if (!supported_)
        return;
    info_link_ = plugin_->connect("update_info", [this](const std::string &text) { on_info(text); });
    failed_link_ = plugin_->connect("update_failed", [this](const std::string &text) { on_failed(text); });
}

bool Updater::check() {
    const double now = clock_->monotonic_ms();
    // The start value of -100000 lets the first check through: at clock 0 the gap is 100000 ms,
    // above 30000.
    if (!supported_ || now - last_check_ms_ < ASK_GAP_MS)
        return false;
    last_check_ms_ = now;
    log_line::info("MORVANE_UPDATE", "check");
    plugin_->call("updateCheck", List{});
    return true;
}

void Updater::open_update() {
    if (!supported_) {
        open_store();
        return;
    }
    // Kept only for a press; on_info leaves it alone, so the refusal of an automatic start does
    // not bring up the store by itself.
    last_press_ms_ = clock_->monotonic_ms();
    plugin_->call("updateStart", List{});
}

void Updater::open_store() {
    if (open_store_)
        open_store_();
}

void Updater::on_info(const std::string &text) {
    const json::Parsed parsed = json::parse_object(text);
    if (!parsed.ok())
        return;
    log_line::info("MORVANE_UPDATE", "info " + text);
    const Dict &info = parsed.value.get_object();
    if ((json::flag(info, "available") || json::flag(info, "in_progress")) && json::flag(info, "immediate"))
        plugin_->call("updateStart", List{});
}

void Updater::on_failed(const std::string &text) {
    log_line::info("MORVANE_UPDATE", "refused " + text);
    if (clock_->monotonic_ms() - last_press_ms_ < TAP_FALLBACK_MS) {
        // Uses up the press, so a second refusal within the 15 s does not open the store again.
        last_press_ms_ = -100000.0;
        open_store();
    }
}

} // namespace play_update
