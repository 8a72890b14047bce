#pragma once
// The one road to a rewarded advert. A screen calls `show_at(host, placement, reward)`: the reward
// runs at once for a player with the ad-free benefit; where no advert plugin exists and the platform
// allows it (every platform but Android and iOS, and any development build) it runs at once as a
// simulated advert; otherwise the `Service` plays one through the plugin `MorvaneCloud`. The reward
// runs at most once, and the watch is counted once: by the reward operation itself
// (`ad_items::count_watch`) or, when it did not, by the service after it ran.
//
// The `Service` is the state machine over the plugin: initialisation with its retries, loading with
// back-off, the 15 s wait with its loading notices, one second chance after a show failure, and
// slot 1 for the premium placements. Plugin signals reach it from the plugin's `poll()`, after the
// call that caused them returned; its delays go through a `Timers` seam, which the screens twin
// (ad_service_ui) runs also while the tree is paused and tests run by hand. One service per screen
// tree; nothing here is process-wide.

#include "base/json.h"
#include "base/signal.h"

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class CloudPlugin;
class GameState;
class PluginRegistry;

namespace ad_service {

inline constexpr std::array<double, 6> RETRY_SECONDS = {10, 20, 40, 80, 160, 300};
inline constexpr double WAIT_SECONDS = 15.0;
inline constexpr double LOADING_REPEAT = 2.0;
inline constexpr double QUICK_RELOAD = 3.0;
inline constexpr const char *NO_FILL_TEXT = "No ad available right now. Try again soon.";
inline constexpr const char *LOADING_TEXT = "Loading ad...";
// Served by slot 1 when it holds a loaded advert.
inline constexpr std::array<std::string_view, 14> PREMIUM_PLACEMENTS = {
    "spirit_summon", "familiar_summon", "shop_relic",    "shop_skill",   "shop_gear",
    "rune_summon",   "world_boss",      "dungeon_entry", "checkin_x2",   "mantle_daily",
    "result_x2",     "beast_shop",      "free_pack",     "offline_bonus"};

using Reward = std::function<void()>;

class Service;

// What a request needs of the screen that makes it: the game (may be absent), its notices and the
// advert service of its tree. The main screen is one; tests make their own.
class Host {
public:
    Host() : alive_(std::make_shared<Host *>(this)) {}
    virtual ~Host() { *alive_ = nullptr; }
    Host(const Host &) = delete;
    Host &operator=(const Host &) = delete;

    virtual GameState *game() const = 0;
    virtual void _toast_message(const std::string &message) = 0;
    // The app's plugins; null where there are none.
    virtual PluginRegistry *ad_plugins() const { return nullptr; }
    // The advert service of this host's tree: made on first need when `make`, else only an existing
    // one. Null where no plugin plays adverts.
    virtual Service *ad_instance(bool make) const {
        (void)make;
        return nullptr;
    }
    // Expires when the host goes: a late plugin signal reaches no freed host.
    std::weak_ptr<Host *> advert_handle() const { return alive_; }

private:
    std::shared_ptr<Host *> alive_;
};

// The host behind a handle, or null once it went.
Host *host_of(const std::weak_ptr<Host *> &handle);

// One-shot delays of the service.
class Timers {
public:
    virtual ~Timers() = default;
    virtual void after(double seconds, std::function<void()> fn) = 0;
};

// The advert unit ids, build settings (CMake `DRAVIK_AD_UNIT_*`): the network's test units in a
// development build, the app's own otherwise; iOS has its own.
std::string_view unit_id(bool development);
std::string_view premium_unit_id(bool development);
bool is_premium(std::string_view placement);
// A reward may be paid without an advert where no plugin plays one.
bool mock_allowed(bool development);
// The plugin exists and plays rewarded adverts.
bool plugin_present(const PluginRegistry *plugins);
// The plugin asks for its ad-privacy form to be offered (the settings' "AD PRIVACY").
bool privacy_options_required(const PluginRegistry *plugins);
void show_privacy_options(PluginRegistry *plugins);

// The entry of every screen: plays an advert for `placement` and runs `reward` once it is earned.
void show_at(Host &host, std::string_view placement, Reward reward);
void show(Host &host, Reward reward, std::string_view placement = "other");
// At start-up: makes the host's service where the plugin is present, so a first advert loads
// before the player asks for one.
void boot(Host &host);
// An advert covers the app (false where the host's tree has no service).
bool showing(const Host &host);
// A request could pay here: the ad-free benefit, a plugin that plays adverts, or a platform that
// pays without one. A plugin without a loaded advert still says so itself when asked.
bool can_show(const Host &host);

// The state machine over one plugin; its own signals' connections die with it.
class Service {
public:
    Service(std::shared_ptr<CloudPlugin> plugin, Timers &timers, bool development = false);
    ~Service();
    Service(const Service &) = delete;
    Service &operator=(const Service &) = delete;

    // A request whose reward is already wrapped (`show_at`); the host receives the notices.
    void _show(Host &host, Reward wrapped, std::string_view placement);

    bool showing() const { return showing_; }
    bool ready() const { return ready_; }
    bool loaded() const { return loaded_; }
    bool slot_loaded() const { return s1_loaded_; }
    bool waiting() const { return waiting_; }
    bool slots() const { return slots_; }

private:
    void on_ready();
    void on_loaded();
    void on_failed(const std::string &reason);
    void on_rewarded();
    void on_closed();
    void on_slot(const std::string &payload, void (Service::*handler)(const Dict &));
    void on_slot_loaded(const Dict &payload);
    void on_slot_failed(const Dict &payload);
    void on_slot_rewarded(const Dict &payload);
    void on_slot_closed(const Dict &payload);

    void basic_show();
    void start_wait();
    void loading_notice(int64_t wait);
    void notice(const std::string &text);
    void fail(std::string_view reason);
    void call(std::string_view method, const List &args = {});
    void later(double seconds, std::function<void()> fn);
    bool premium() const { return is_premium(placement_); }

    std::shared_ptr<CloudPlugin> plugin_;
    Timers &timers_;
    bool development_;
    bool slots_ = false;
    std::vector<ScopedConnection> links_;
    // Guards the timers against a service that went.
    std::shared_ptr<Service *> alive_;

    bool showing_ = false;
    bool ready_ = false;
    bool loaded_ = false;
    int retry_ = 0;
    int init_tries_ = 0;
    Reward pending_;
    std::weak_ptr<Host *> host_;
    std::string placement_ = "other";
    bool waiting_ = false;
    int64_t wait_id_ = 0;
    bool wait_load_failed_ = false;
    bool retried_show_ = false;
    bool s1_loaded_ = false;
    int s1_retry_ = 0;
};

} // namespace ad_service
