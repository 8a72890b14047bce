/*
 * Runs `CloudSync` against an in-process server and lets a test look at both ends. `Device::start`
 * builds the transport from the inside out: a `Mock` on the world's server, a `Relay` that owns
 * it, then the node that owns the relay, with `link` giving the node the game's callbacks.
 * Document requests pass through `Relay::op`, where they are logged and may be held or failed, and
 * the mock's signals come back through the relay. A `World` must outlive its devices, which keep a
 * bare pointer to it. `run` moves the shared clock but ticks one node, so time passes for the
 * other devices without a tick.
 */
#pragma once
// Devices of one player (or of several) on one emulated server, each a cloud sync node over its own
// `Mock` with its own data folder, and a small game whose save goes to a file through a
// `FaultyFileSystem`, so a test can make saves fail and restart the device from what is on disk. All
// clocks are one `ManualClock`, moved by hand.

#include "base/clock.h"
#include "base/files.h"
#include "cloud/broadcasts.h"
#include "cloud/cloud_meta.h"
#include "cloud/cloud_sync.h"
#include "cloud/online_social.h"
#include "cloud/server_emulation.h"
#include "shop/mailbox.h"
#include "support/analytics_fixture.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace social_test {

// 2023-11-14 22:13:20 UTC.
inline constexpr int64_t T0 = 1'700'000'000;

// A save that is not empty, which matters to `Device::link`: an empty state reports no diamonds at
// all. With `name_changes` at 0 the first rename costs nothing; give two devices different
// `save_id`s to make their saves distinct.
inline Dict hero(std::string_view name = "Ashwalker", int64_t diamonds = 50000,
                 std::string_view save_id = "save-a") {
    return Dict{{"highest_stage", 12},
                {"level", 4},
                {"promotion", Dict{{"rank", 0}}},
                {"wallets", Dict{{"diamond", diamonds}}},
                {"player_profile", Dict{{"nickname", name},
                                        {"name_changes", 0},
                                        {"name_changed_at", 0},
                                        {"local_profile_id", save_id}}}};
}

struct World {
    ManualClock clock{double(T0) * 1000.0};
    // Held by the world rather than by a device, so what the server stores survives
    // `Device::restart` and is seen by the other devices.
    std::shared_ptr<EmulatedServer> server = std::make_shared<EmulatedServer>(nullptr);
};

// The device's transport: the emulation, with the next reads of the player's profile failing while
// `profile_failures` counts down.
class Relay : public cloud_backend::Backend {
public:
    // The node subscribes to the relay and not to the mock inside it, so the mock's signals have
    // to be emitted again here or sign-ins, reads and chat would never reach it. The lambdas hold
    // `this`, so a relay must stay at one address.
    explicit Relay(std::unique_ptr<Mock> inner) : inner_(std::move(inner)) {
        links_.emplace_back(inner_->auth_done.connect([this](const Dict &d) { auth_done.emit(d); }));
        links_.emplace_back(inner_->read_done.connect([this](const Dict &d) { read_done.emit(d); }));
        links_.emplace_back(inner_->write_done.connect([this](const Dict &d) { write_done.emit(d); }));
        links_.emplace_back(inner_->chat_update.connect([this](const Dict &d) { chat_update.emit(d); }));
        links_.emplace_back(inner_->push_event.connect([this](const Dict &d) { push_event.emit(d); }));
    }
    Mock &mock() { return *inner_; }
    // With 2, the next two profile reads fail and the third reaches the mock. `profile_reads`
    // counts the failed ones too.
    int profile_failures = 0;
    int profile_reads = 0;
    std::vector<std::string> ops;
    // While set, the name checks' reads wait in `held` until `answer_held` lets the oldest through.
    bool hold_name_reads = false;
    std::vector<std::pair<Dict, cloud_backend::OpCallback>> held;
    void answer_held() {
        if (held.empty())
            return;
        // The entry leaves `held` before the request goes out, because the callback may send
        // another name read that is pushed onto the same list. Going straight to the mock keeps
        // the request from being held again or logged twice.
        auto [args, callback] = std::move(held.front());
        held.erase(held.begin());
        inner_->op("get_doc", args, std::move(callback));
    }
    // Runs once, just before the next document write goes out (another device getting in first).
    std::function<void()> before_write;

    std::string backend_name() const override { return "mock"; }
    bool available() const override { return true; }
    Dict initialize() override { return inner_->initialize(); }
    std::string current_uid() const override { return inner_->current_uid(); }
    void sign_in(bool interactive, bool allow_silent) override { inner_->sign_in(interactive, allow_silent); }
    void sign_in_anonymous() override { inner_->sign_in_anonymous(); }
    void sign_out() override { inner_->sign_out(); }
    // The save has its own calls beside `op`, so reading or writing it here adds nothing to `ops`
    // and does not set off `before_write`.
    void read_save() override { inner_->read_save(); }
    void write_save(const Dict &doc, std::string_view expected) override {
        inner_->write_save(doc, expected);
    }
    void log_event(std::string_view name, const Dict &params = {}) override {
        inner_->log_event(name, params);
    }
    std::string notification_status() override { return inner_->notification_status(); }
    void request_notification_permission() override { inner_->request_notification_permission(); }
    void schedule_local(int64_t id, int64_t seconds, std::string_view title, std::string_view body) override {
        inner_->schedule_local(id, seconds, title, body);
        // Scheduling an id again replaces its body, and cancelling leaves the body in place, so a
        // test that asks what is still due must look at `cancelled` as well.
        bodies[id] = std::string(body);
    }
    void cancel_local(int64_t id) override {
        inner_->cancel_local(id);
        cancelled.push_back(id);
    }
    // The body of each local notice scheduled, and every id cancelled, in order.
    std::map<int64_t, std::string> bodies;
    std::vector<int64_t> cancelled;
    std::optional<double> server_time() override { return inner_->server_time(); }
    bool network_online() override { return inner_->network_online(); }
    void chat_listen(std::string_view channel, int64_t limit, double since_s = 0.0) override {
        inner_->chat_listen(channel, limit, since_s);
    }
    void chat_stop(std::string_view channel = "") override { inner_->chat_stop(channel); }
    void op(std::string_view name, const Dict &args, cloud_backend::OpCallback callback) override {
        // The sign-in gift rides on the session function, beside the session's own handshake.
        ops.push_back(std::string(name) + " " + json::text(args, "path") + json::text(args, "collection") +
                      json::text(args, "name") +
                      (json::flag(json::rec(args, "data"), "gift") ? " gift" : ""));
        if (name == "set_doc" && before_write) {
            // Moved out and cleared before it runs, so a write that the hook itself sends through
            // this relay does not start the hook again. The held-up write goes on afterwards and
            // meets whatever the hook left on the server.
            const std::function<void()> first = std::move(before_write);
            before_write = nullptr;
            first();
        }
        if (hold_name_reads && name == "get_doc" && json::text(args, "path").starts_with("names/")) {
            held.push_back({args, std::move(callback)});
            return;
        }
        // Matches the signed-in player's own document by its whole path, so reads of other
        // players' profiles neither count nor fail. The uid is read at each call because signing
        // in can change it.
        if (name == "get_doc" && json::text(args, "path") == "users/" + inner_->uid) {
            ++profile_reads;
            if (profile_failures > 0) {
                --profile_failures;
                // Answers inside the call, without touching the server.
                return callback(cloud_backend::failure("read_failed"));
            }
        }
        inner_->op(name, args, std::move(callback));
    }

private:
    std::unique_ptr<Mock> inner_;
    // Declared after `inner_` so the connections are dropped before the mock whose signals they
    // listen to.
    std::vector<ScopedConnection> links_;
};

// One installation of the game. The callbacks made by `link` and `start` capture `this`, so a
// device must not be moved once it has started. `mock` and `relay` point into the transport owned
// by `node` and are valid as long as that node lives.
struct Device {
    World *world;
    test_support::AnalyticsScratch scratch;
    FaultyFileSystem files{*scratch.files};
    std::string account;
    std::string provider;
    Dict state;
    // Counts successful writes, while `saves` counts attempts. A failed save followed by a good
    // one gives `saves` 2, `generation` 1 and `pending` false.
    int64_t generation = 0;
    bool pending = false;
    int saves = 0;
    int changed = 0;
    std::vector<int64_t> offline_grants;
    broadcasts::Shelf shelf;
    std::string locale = "en";
    std::vector<std::string> toasts;
    std::vector<std::string> cues;
    int offline_windows = 0;
    std::unique_ptr<CloudSync> node;
    Mock *mock = nullptr;
    Relay *relay = nullptr;
    // Copied into the relay by `start`, so a change during a run takes effect at the next start;
    // for the running node set `relay->profile_failures`. It is not counted down here, so each
    // restart fails as many reads again.
    int profile_failures = 0;
    // The game's analytics channel, attached at each start when set.
    game_analytics::Analytics *analytics = nullptr;
    // What the screen answers the node: a free screen and the device's zone.
    bool window_free = true;
    int64_t utc_offset_min = 0;
    std::function<ReminderFacts(int64_t)> facts;

    static constexpr const char *SAVE = "hero_save.json";

    explicit Device(World &w, std::string acct = server_emulation::DEFAULT_ACCOUNT,
                    std::string prov = "google")
        : world(&w), account(std::move(acct)), provider(std::move(prov)) {}

    // The game's save: written whole to the data folder, or a pending save when that fails.
    bool save() {
        ++saves;
        const json::Printed printed = json::print(Value(state));
        // On failure `state` keeps its changes in memory while `generation` stands still, which
        // lets the node tell that they are not on disk.
        if (!files.write_text(SAVE, printed.text).ok) {
            pending = true;
            return false;
        }
        pending = false;
        ++generation;
        return true;
    }
    // What a new run of the app finds on disk.
    void load() {
        // Cleared first, so a file that is absent or does not parse leaves an empty state, as on a
        // new installation. The read goes round `files`, so write faults set there do not matter.
        state.clear();
        if (std::optional<std::string> text = scratch.files->read_text(SAVE)) {
            json::Parsed parsed = json::parse_object(*text);
            if (parsed.ok())
                state = parsed.value.get_object();
        }
    }
    int64_t now() const { return int64_t(world->clock.unix_ms() / 1000.0); }

    CloudGame link() {
        CloudGame g;
        g.state = [this] { return &state; };
        g.diamonds = [this]() -> std::optional<int64_t> {
            // No save at all is told apart from a save with 0 diamonds.
            if (state.empty())
                return std::nullopt;
            return json::whole(json::rec(state, "wallets"), "diamond", 0);
        };
        g.set_diamonds = [this](int64_t d) { json::rec_mut(state, "wallets")["diamond"] = d; };
        g.save = [this] { return save(); };
        g.save_generation = [this] { return generation; };
        g.save_pending = [this] { return pending; };
        g.changed = [this] { ++changed; };
        g.save_path = [] { return std::string(SAVE); };
        SocialGame &s = g.social;
        s.edit = [this] { return &state; };
        // Puts the reward into `state` and writes no file: it survives a restart only if a `save`
        // follows.
        s.send_reward = [this](std::string_view title, const Dict &reward, double hours, const Dict &titles) {
            return mailbox::send_reward(state, title, reward, hours, titles, double(now()));
        };
        s.send_letter = [this](std::string_view title, std::string_view text, double hours, const Dict &texts,
                               const Dict &titles) {
            return mailbox::send_letter(state, title, text, hours, texts, titles, double(now()));
        };
        s.grant_offline_hours = [this](int64_t hours) {
            // Records the hours and accepts them; the game's state does not change.
            offline_grants.push_back(hours);
            return true;
        };
        s.shelf = &shelf;
        s.locale = [this] { return locale; };
        s.reminder_facts = [this](int64_t now_s) { return facts ? facts(now_s) : ReminderFacts{}; };
        g.analytics = analytics;
        return g;
    }

    // A run of the app: the node signs in silently as a returning player.
    void start() {
        cloud_meta::Meta meta;
        meta.signed_in_before = true;
        meta.account_used = true;
        // Written before the node is set up, and anew at each start, so it replaces what an
        // earlier run left in that file.
        cloud_meta::save(files, cloud_meta::FILE_NAME, meta);
        auto made = std::make_unique<Mock>(world->server, world->clock);
        // Taken before the mock is moved into the relay, which leaves `made` empty.
        mock = made.get();
        mock->account = account;
        // The account doubles as the uid, so an anonymous player keeps the same identity over a
        // restart. Other values of `provider` leave the mock's own provider and uid alone.
        if (provider == "anonymous") {
            mock->provider = "anonymous";
            mock->uid = account;
        }
        auto relayed = std::make_unique<Relay>(std::move(made));
        relay = relayed.get();
        relay->profile_failures = profile_failures;
        node = std::make_unique<CloudSync>(std::move(relayed));
        CloudSync::Setup s;
        s.game = link();
        s.host.toast = [this](const std::string &t) { toasts.push_back(t); };
        s.host.social.cue = [this](std::string_view c) { cues.emplace_back(c); };
        s.host.social.show_offline = [this] { ++offline_windows; };
        s.host.social.window_free = [this] { return window_free; };
        s.host.social.utc_offset_min = [this] { return utc_offset_min; };
        s.files = &files;
        s.clock = &world->clock;
        node->setup(std::move(s));
        if (analytics)
            node->attach_analytics(*analytics, world->clock, &files, [this] { return &state; });
    }
    void restart() {
        // The old node goes first, while the state its callbacks point to is still the old one.
        // Unsaved changes are lost in `load`; the counters, the recorded lists and the world's
        // clock carry on.
        node.reset();
        mock = nullptr;
        relay = nullptr;
        load();
        start();
    }
    OnlineSocial &social() { return node->social(); }
    void run(double seconds, double dt = 0.5) {
        // The small margin absorbs rounding: ten steps of 0.1 add up to 0.9999999999999999, which
        // without it would give `run(1.0, 0.1)` an eleventh tick. A time that is no multiple of
        // `dt` is rounded up, so `run(0.7)` ticks twice and moves the clock a full second.
        for (double t = 0.0; t < seconds - 1e-9; t += dt) {
            world->clock.advance_seconds(dt);
            node->tick(dt);
        }
    }

    const Dict &box() const { return json::rec(state, "mailbox"); }
    const List &mails() const { return json::list(box(), "mails"); }
    const List &remembered(std::string_view list = "server") const { return json::list(box(), list); }
    // Adds up what lies in the mailbox, not the wallet's balance; mails for other wallets are
    // passed over.
    int64_t diamonds_in_mail() const {
        int64_t n = 0;
        for (const Value &m : mails())
            if (json::text(m.get_object(), "wallet") == "diamond")
                n += json::whole(m.get_object(), "amount", 0);
        return n;
    }
    std::string name() const { return json::text(json::rec(state, "player_profile"), "nickname"); }
};

} // namespace social_test
