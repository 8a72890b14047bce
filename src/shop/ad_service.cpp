/*
 * Decides how a rewarded request is paid and drives the advert plugin when a real advert is
 * needed. `show` wraps the reward with its tracking and watch count, then either runs it at once
 * or hands it to `Service::_show`, which keeps it in `pending_` until a reward signal moves it
 * out. The normal path is adInit, `on_ready`, adLoad, `on_loaded`, adShow, `on_rewarded`,
 * `on_closed`, and closing loads the next advert. `ready_`, `loaded_`, `s1_loaded_`, `waiting_`
 * and `showing_` record how far that path has come. Delayed steps re-check these flags when they
 * fire, because signals may have changed them meanwhile.
 */
#include "shop/ad_service.h"

#include "base/log.h"
#include "cloud/plugin.h"
#include "game/game_state.h"
#include "shop/ad_items.h"
#include "shop/offers.h"

#include <algorithm>

#if defined(__APPLE__)
#include <TargetConditionals.h>
#endif

namespace ad_service {

// Set by the build (the generated ad_units.cpp).
extern const std::string_view UNIT_ANDROID, UNIT_IOS, PREMIUM_UNIT_ANDROID, PREMIUM_UNIT_IOS,
    TEST_UNIT_ANDROID, TEST_UNIT_IOS;

namespace {

#if defined(__APPLE__) && TARGET_OS_IOS
constexpr bool AD_SERVICE_IOS = true;
#else
constexpr bool AD_SERVICE_IOS = false;
#endif
#if defined(__ANDROID__) || (defined(__APPLE__) && TARGET_OS_IOS)
// macOS defines __APPLE__ too, so TARGET_OS_IOS is what tells the two apart; a Mac ends up false
// here and is paid by the simulated advert.
constexpr bool AD_SERVICE_MOBILE = true;
#else
constexpr bool AD_SERVICE_MOBILE = false;
#endif

// The index is a failure counter that may grow without limit, so it is clamped to the table: 0
// gives 10 s, 2 gives 40 s, and 5 or 9 both give 300 s.
double retry_delay(int index) {
    return RETRY_SECONDS[size_t(std::clamp(index, 0, int(RETRY_SECONDS.size()) - 1))];
}

// Without a game there are no analytics and the event is dropped. `reason` is added only when it
// is not empty, so start and done events go out without that field.
void track(GameState *game, std::string_view event, std::string_view placement,
           std::string_view reason = "") {
    if (!game)
        return;
    Dict fields{{"placement", placement}};
    if (!reason.empty())
        fields["reason"] = reason;
    game->analytics().track(event, fields);
}

// The caller's reward with the service's own part around it: "rewarded_done", then the watch,
// counted here only when the reward did not count it itself.
Reward wrap(Host &host, std::string placement, bool ad_free, Reward reward) {
    // The closure holds the host's handle and its own copy of the placement, not references,
    // because the plugin may deliver the reward long after the requesting screen has gone.
    return [handle = host.advert_handle(), placement = std::move(placement), ad_free,
            reward = std::move(reward)] {
        Host *h = host_of(handle);
        GameState *game = h ? h->game() : nullptr;
        if (!ad_free)
            track(game, "rewarded_done", placement);
        // The count before the reward is compared with the count after it. If it reads 41 both
        // times, the reward did not count the watch and `note_watched` does; if it has moved to
        // 42, nothing is added, so one advert is never counted twice.
        const int64_t before = game ? ad_items::watched(game->state()) : 0;
        if (reward)
            reward();
        // The host is looked up again because the reward is foreign code that may have closed the
        // screen; the pointer taken before the call could dangle.
        h = host_of(handle);
        game = h ? h->game() : nullptr;
        if (game && !game->state().empty() && ad_items::watched(game->state()) == before)
            ad_items::note_watched(*game);
    };
}

} // namespace

// Null has two sources: the handle has expired, or it could still be locked but the host's
// destructor had already cleared the pointer inside it.
Host *host_of(const std::weak_ptr<Host *> &handle) {
    const std::shared_ptr<Host *> alive = handle.lock();
    return alive ? *alive : nullptr;
}

std::string_view unit_id(bool development) {
    // A plain `if` on a constant, so both branches compile everywhere. Any platform that is not
    // iOS gets the Android ids.
    if (AD_SERVICE_IOS)
        return development ? TEST_UNIT_IOS : UNIT_IOS;
    return development ? TEST_UNIT_ANDROID : UNIT_ANDROID;
}

std::string_view premium_unit_id(bool development) {
    if (AD_SERVICE_IOS)
        return development ? TEST_UNIT_IOS : PREMIUM_UNIT_IOS;
    return development ? TEST_UNIT_ANDROID : PREMIUM_UNIT_ANDROID;
}

bool is_premium(std::string_view placement) {
    return std::find(PREMIUM_PLACEMENTS.begin(), PREMIUM_PLACEMENTS.end(), placement) !=
           PREMIUM_PLACEMENTS.end();
}

bool mock_allowed(bool development) {
    return development || !AD_SERVICE_MOBILE;
}

// Being registered is not enough: the plugin must also declare the `ad_rewarded` signal, since
// without it no reward could ever be reported back.
bool plugin_present(const PluginRegistry *plugins) {
    const CloudPlugin *plugin = plugins ? plugins->get(MORVANE_CLOUD) : nullptr;
    return plugin && plugin->has_signal("ad_rewarded");
}

bool privacy_options_required(const PluginRegistry *plugins) {
    CloudPlugin *plugin = plugins ? plugins->get(MORVANE_CLOUD) : nullptr;
    if (!plugin || !plugin->has_method("adPrivacyRequired"))
        return false;
    // An answer that is not a boolean counts as "not required".
    const Value answer = plugin->call("adPrivacyRequired", {});
    return answer.is_bool() && answer.as_bool();
}

void show_privacy_options(PluginRegistry *plugins) {
    CloudPlugin *plugin = plugins ? plugins->get(MORVANE_CLOUD) : nullptr;
    if (plugin && plugin->has_method("adPrivacyOptions"))
        plugin->call("adPrivacyOptions", {});
}

void show_at(Host &host, std::string_view placement, Reward reward) {
    show(host, std::move(reward), placement);
}

void show(Host &host, Reward reward, std::string_view placement) {
    GameState *game = host.game();
    // An empty state means no save is loaded, so the benefit is not asked for and the request goes
    // the normal way.
    const bool ad_free = game && !game->state().empty() && offers::ad_free(*game);
    // The wrapping comes before the branches so that each of them counts the watch. `reward` is
    // moved from here on; only `wrapped` may be used below.
    Reward wrapped = wrap(host, std::string(placement), ad_free, std::move(reward));
    if (ad_free) {
        wrapped();
        return;
    }
    track(game, "rewarded_start", placement);
    // `ad_instance` may still return null with the plugin present; the request then falls through
    // to the simulated advert or the failure notice.
    Service *service = plugin_present(host.ad_plugins()) ? host.ad_instance(true) : nullptr;
    if (!service) {
        if (mock_allowed(game && game->services().development)) {
            wrapped();
            return;
        }
        track(game, "rewarded_fail", placement, "no_plugin");
        host._toast_message(NO_FILL_TEXT);
        return;
    }
    service->_show(host, std::move(wrapped), placement);
}

void boot(Host &host) {
    if (!plugin_present(host.ad_plugins())) {
        log_line::info("MORVANE_ADS", "no advert plugin on this platform");
        return;
    }
    log_line::info("MORVANE_ADS", "adverts play through the " + std::string(MORVANE_CLOUD) + " plugin");
    // Creating the service is all that is needed, as its constructor sends adInit.
    host.ad_instance(true);
}

bool showing(const Host &host) {
    // Asks with `false`, so a mere query never creates a service.
    const Service *service = host.ad_instance(false);
    return service && service->showing();
}

// The service.

Service::Service(std::shared_ptr<CloudPlugin> plugin, Timers &timers, bool development)
    : plugin_(std::move(plugin)), timers_(timers), development_(development),
      alive_(std::make_shared<Service *>(this)) {
    if (!plugin_)
        return;
    // Each connection is kept in `links_` and ends with the service, which is what allows the
    // handlers to capture a bare `this`.
    const auto basic = [this](const char *signal, auto handler) {
        links_.emplace_back(plugin_->connect(signal, handler));
    };
    basic("ad_ready", [this](const std::string &) { on_ready(); });
    basic("ad_loaded", [this](const std::string &) { on_loaded(); });
    basic("ad_failed", [this](const std::string &reason) { on_failed(reason); });
    basic("ad_rewarded", [this](const std::string &) { on_rewarded(); });
    basic("ad_closed", [this](const std::string &) { on_closed(); });
    // Slots are used only if the plugin has both the signal and the method; otherwise premium
    // placements take the basic advert like the others.
    slots_ = plugin_->has_signal("ad_slot_loaded") && plugin_->has_method("adShowSlot");
    if (slots_) {
        basic("ad_slot_loaded", [this](const std::string &p) { on_slot(p, &Service::on_slot_loaded); });
        basic("ad_slot_failed", [this](const std::string &p) { on_slot(p, &Service::on_slot_failed); });
        basic("ad_slot_rewarded", [this](const std::string &p) { on_slot(p, &Service::on_slot_rewarded); });
        basic("ad_slot_closed", [this](const std::string &p) { on_slot(p, &Service::on_slot_closed); });
    }
    // Sent after the handlers are connected, so the answer finds them in place.
    call("adInit", List{std::string(unit_id(development_))});
}

Service::~Service() {
    *alive_ = nullptr;
}

void Service::_show(Host &host, Reward wrapped, std::string_view placement) {
    host_ = host.advert_handle();
    placement_ = std::string(placement);
    retried_show_ = false;
    // A request before initialisation fails at once instead of waiting, and its reward is dropped.
    // It also prompts another adInit, and raising `init_tries_` lengthens the delay after the next
    // initialisation failure.
    if (!ready_) {
        fail("sdk_not_ready");
        ++init_tries_;
        call("adInit", List{std::string(unit_id(development_))});
        notice(NO_FILL_TEXT);
        return;
    }
    // A reward still pending from an earlier tap is dropped without an event.
    pending_ = std::move(wrapped);
    if (premium() && slots_ && s1_loaded_) {
        // Showing uses the loaded advert up, so the mark is cleared before the call and no second
        // request can pick the same one.
        s1_loaded_ = false;
        showing_ = true;
        call("adShowSlot", List{1});
        return;
    }
    // Neither is loaded: the slot and the basic advert race, the first to load is shown.
    if (premium() && slots_ && !loaded_)
        call("adLoadSlot", List{1});
    basic_show();
}

// Shared by new requests and by the fallback after a slot failed to show. `loaded_` stays set
// while the advert plays and is cleared by `on_closed` or `on_failed`.
void Service::basic_show() {
    if (loaded_) {
        showing_ = true;
        call("adShow");
        return;
    }
    call("adLoad");
    start_wait();
}

void Service::start_wait() {
    // A wait started while another runs keeps the mark of a load failure.
    if (!waiting_)
        wait_load_failed_ = false;
    waiting_ = true;
    // The number identifies this wait for its timers. If wait 4 is replaced by wait 5, the timer
    // of 4 still fires after its 15 s, sees a different number and does nothing.
    const int64_t wait = ++wait_id_;
    loading_notice(wait);
    later(WAIT_SECONDS, [this, wait] {
        if (wait != wait_id_ || !waiting_)
            return;
        waiting_ = false;
        // Dropping the reward means an advert that loads late is not sprung on the player;
        // `on_loaded` just keeps it for the next request.
        pending_ = nullptr;
        // "no_fill" tells that at least one load failed during the wait, "timeout" that the plugin
        // reported no failure.
        fail(wait_load_failed_ ? "no_fill" : "timeout");
        notice(NO_FILL_TEXT);
    });
}

// Reschedules itself every 2 s until the wait is replaced or over, or an advert shows. A full 15 s
// wait gives notices at 0, 2, 4 and so on up to 14 s.
void Service::loading_notice(int64_t wait) {
    if (wait != wait_id_ || !waiting_ || showing_)
        return;
    notice(LOADING_TEXT);
    later(LOADING_REPEAT, [this, wait] { loading_notice(wait); });
}

void Service::on_ready() {
    ready_ = true;
    call("adLoad");
    if (slots_) {
        call("adInitSlot", List{1, std::string(premium_unit_id(development_))});
        call("adLoadSlot", List{1});
    }
}

void Service::on_loaded() {
    loaded_ = true;
    retry_ = 0;
    // Only a wait that still holds a reward shows the advert at once; otherwise it stays loaded.
    // Ending the wait silences its timeout, while `pending_` remains until the advert is rewarded
    // or closed.
    if (waiting_ && pending_) {
        waiting_ = false;
        showing_ = true;
        call("adShow");
    }
}

// The prefix of the reason sorts the failures: "load:", "show:" or exactly "not_loaded". Any other
// reason before `ready_` is treated as a failed initialisation.
void Service::on_failed(const std::string &reason) {
    const bool load = reason.starts_with("load:");
    const bool show = reason.starts_with("show:");
    const bool not_loaded = reason == "not_loaded";
    loaded_ = false;
    // A failed load does not end a running wait. It is tried again after 3 s, as often as the 15 s
    // allow, and the return leaves the reward pending and the long back-off untouched.
    if (waiting_ && pending_ && ready_ && load) {
        wait_load_failed_ = true;
        const int64_t wait = wait_id_;
        later(QUICK_RELOAD, [this, wait] {
            if (wait == wait_id_ && waiting_ && !loaded_)
                call("adLoad");
        });
        if (slots_ && premium() && !s1_loaded_)
            call("adLoadSlot", List{1});
        return;
    }
    if (!ready_ && !load && !show) {
        // The delay is chosen from the counter now, but the counter rises only when the retry
        // runs: the first failure waits 10 s, the next 20 s.
        later(retry_delay(init_tries_), [this] {
            if (ready_)
                return;
            ++init_tries_;
            call("adInit", List{std::string(unit_id(development_))});
        });
    }
    if (ready_ && load) {
        // Back-off for loads nobody is waiting for. The timer checks `loaded_` again since another
        // load may have succeeded by then, and `on_loaded` sets the counter back to 0.
        later(retry_delay(retry_), [this] {
            if (ready_ && !loaded_)
                call("adLoad");
        });
        ++retry_;
    } else if (ready_ && show) {
        call("adLoad");
    }
    waiting_ = false;
    if (show || not_loaded)
        showing_ = false;
    if (pending_ && ready_ && !retried_show_ && (show || not_loaded)) {
        // Set before the new wait so that a second show failure of the same request ends it below;
        // `_show` clears it for the next request.
        retried_show_ = true;
        // After "show:" the reload was already sent above, so only "not_loaded" still needs one.
        if (not_loaded)
            call("adLoad");
        start_wait();
        return;
    }
    if (pending_) {
        fail(show || not_loaded ? "show_failed" : "no_fill");
        notice(NO_FILL_TEXT);
    }
    pending_ = nullptr;
}

void Service::on_rewarded() {
    // The reward leaves `pending_` before it runs, so a repeated signal finds nothing to pay and
    // `on_closed` does not report an early close.
    Reward reward = std::move(pending_);
    pending_ = nullptr;
    if (reward)
        reward();
}

void Service::on_closed() {
    showing_ = false;
    loaded_ = false;
    // A reward still pending at this point was not earned, so it is reported and dropped.
    if (pending_)
        fail("closed_early");
    pending_ = nullptr;
    call("adLoad");
}

void Service::on_slot(const std::string &payload, void (Service::*handler)(const Dict &)) {
    // Only slot 1 is acted on; a payload that is no JSON object is slot 0.
    const json::Parsed parsed = json::parse(payload);
    if (!parsed.ok() || !parsed.value.is_object())
        return;
    const Dict &record = parsed.value.get_object();
    const Value *slot = record.if_contains("slot");
    const auto number = slot ? json::number_of(*slot) : std::nullopt;
    if (!number || *number != 1.0)
        return;
    (this->*handler)(record);
}

void Service::on_slot_loaded(const Dict &) {
    s1_loaded_ = true;
    s1_retry_ = 0;
    // `showing_` is checked because the basic advert may have won the race; the slot's advert then
    // stays loaded for a later premium request.
    if (waiting_ && pending_ && premium() && !showing_) {
        waiting_ = false;
        s1_loaded_ = false;
        showing_ = true;
        call("adShowSlot", List{1});
    }
}

// A load failure only schedules another load, leaving a running wait to the basic advert. A show
// failure passes the still pending reward on to the basic advert, provided the host is alive.
void Service::on_slot_failed(const Dict &payload) {
    const std::string reason = json::text(payload, "reason");
    s1_loaded_ = false;
    if (reason.starts_with("load:")) {
        if (ready_) {
            later(retry_delay(s1_retry_), [this] {
                if (ready_ && !s1_loaded_)
                    call("adLoadSlot", List{1});
            });
            ++s1_retry_;
        }
        return;
    }
    if (!reason.starts_with("show:") && reason != "not_loaded")
        return;
    showing_ = false;
    call("adLoadSlot", List{1});
    if (pending_ && host_of(host_))
        basic_show();
}

void Service::on_slot_rewarded(const Dict &) {
    on_rewarded();
}

// Leaves `loaded_` alone, unlike `on_closed`: the basic advert was not used and can still be
// shown.
void Service::on_slot_closed(const Dict &) {
    showing_ = false;
    if (pending_)
        fail("closed_early");
    pending_ = nullptr;
    call("adLoadSlot", List{1});
}

void Service::notice(const std::string &text) {
    if (Host *host = host_of(host_))
        host->_toast_message(text);
}

// With the host gone there is no game to track through, so the event is silently lost.
void Service::fail(std::string_view reason) {
    Host *host = host_of(host_);
    track(host ? host->game() : nullptr, "rewarded_fail", placement_, reason);
}

// Methods the plugin does not have are skipped, so callers need no check of their own.
void Service::call(std::string_view method, const List &args) {
    if (plugin_ && plugin_->has_method(method))
        plugin_->call(method, args);
}

// The callbacks capture a bare `this`, so the service is checked first through a weak handle; a
// timer that outlives the service does nothing.
void Service::later(double seconds, std::function<void()> fn) {
    timers_.after(seconds, [alive = std::weak_ptr<Service *>(alive_), fn = std::move(fn)] {
        const std::shared_ptr<Service *> service = alive.lock();
        if (service && *service)
            fn();
    });
}

// Follows the same conditions as `show`; the two must change together, or a button would offer
// what `show` then refuses.
bool can_show(const Host &host) {
    GameState *game = host.game();
    if (game && !game->state().empty() && offers::ad_free(*game))
        return true;
    return plugin_present(host.ad_plugins()) || mock_allowed(game && game->services().development);
}

} // namespace ad_service
