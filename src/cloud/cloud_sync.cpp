/*
 * Looks after the account: signing in and out, linking a guest, deleting the account and the
 * stored account record. `setup` connects the transport's signals and starts a silent sign-in;
 * each answer arrives in `on_auth`, which either takes over the account and asks for the server
 * session, or decides between a single delayed retry and an error. The account id, the status and
 * the record are shared with the session code, and the record is saved after it changes. `setup`
 * has to run before the node is ticked, and a deferred compare waits for `local_ready`.
 */
#include "cloud/cloud_sync.h"

#include "base/format.h"
#include "base/log.h"
#include "cloud/arena_client.h"
#include "cloud/cloud_answers.h"
#include "cloud/cloud_meta.h"
#include "cloud/online_social_files.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace {

// The character goes in as unsigned because `tolower` is undefined for negative values, which
// bytes beyond ASCII can be.
std::string sync_lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return s;
}

} // namespace

CloudSync::CloudSync(bool backend_available, bool gms_ok)
    : social_(std::make_unique<OnlineSocial>()), status_(backend_available ? "guest" : "unavailable"),
      backend_available_(backend_available), gms_ok_(gms_ok) {}

CloudSync::CloudSync(std::unique_ptr<cloud_backend::Backend> backend)
    : CloudSync(backend && backend->available()) {
    // Moved only now: the delegated constructor's argument still had to ask the transport whether
    // it is available.
    backend_ = std::move(backend);
}

CloudSync::~CloudSync() {
    // The transport's signals reach back into this node: cut them before the members go.
    links_.clear();
    if (game_.live)
        game_.live->clear(this);
    // The source holds a plain pointer to the transport owned by this node, while the clock is
    // only borrowed and may live on.
    if (elapsed_source_ && server_clock_)
        server_clock_->set_elapsed_source(nullptr);
}

// Like the other calls here it works without a node: nothing is requested, and the queries give an
// empty or zero answer.
void CloudLive::note_important(std::string_view reason) const {
    if (node_)
        node_->request_upload(reason, true);
}

std::string CloudLive::account_uid() const {
    return node_ ? node_->uid() : std::string();
}

bool CloudLive::owns_cosmetic(std::string_view id) const {
    // The owned list is read from the stored record, so it counts only while that record belongs
    // to the signed-in account.
    if (!node_ || !node_->signed_in() || node_->meta().uid != node_->uid())
        return false;
    return arena_client::owns_cosmetic(arena_client::load_owned(node_->meta()), id);
}

double CloudLive::guild_beast_atk_pct() const {
    return node_ ? node_->social().guild().beast_atk_pct() : 0.0;
}

bool CloudLive::feature_on(std::string_view key) const {
    const Value *on = node_ ? node_->features().if_contains(key) : nullptr;
    // Strict on purpose of the type: a number 1 or the text "true" leaves the feature off.
    return on && on->is_bool() && on->get_bool();
}

// The signals are connected before the transport starts and the record is loaded before the first
// sign-in, so no answer goes unheard and the sign-in knows whether there was one before.
void CloudSync::setup(Setup s) {
    game_ = std::move(s.game);
    host_ = std::move(s.host);
    files_ = s.files;
    clock_ = s.clock;
    server_clock_ = s.server_clock;
    app_version_ = std::move(s.app_version);
    // When the compare is deferred, it and the wallet cap wait until `local_ready` is called.
    local_ready_ = !s.defer_compare;
    if (backend_) {
        links_.emplace_back(backend_->auth_done.connect([this](const Dict &reply) { on_auth(reply); }));
        links_.emplace_back(backend_->read_done.connect([this](const Dict &reply) { on_read(reply); }));
        links_.emplace_back(backend_->write_done.connect([this](const Dict &reply) { on_write(reply); }));
    }
    if (files_)
        meta_ = cloud_meta::load(*files_, cloud_meta::FILE_NAME);
    const social_files::Paths social_paths = social_files::paths_for(cloud_meta::FILE_NAME);
    social_->setup(*this, files_, social_paths.meta, social_paths.prefs);
    if (game_.live)
        game_.live->set(this);
    // A transport handed in by the developer tools keeps the switches the tools set.
    server_session_ = !s.override_backend && backend_ && backend_->available() && backend_->accounts();
    // Only Android makes play wait for the server; other transports with accounts run the session
    // in the background.
    online_required_ = server_session_ && backend_->backend_name() == "android";
    if (online_required_) {
        links_.emplace_back(backend_->net_event.connect([this](const Dict &event) { on_net_event(event); }));
        // A phone's elapsed time keeps counting while the app sleeps: the server time runs on it.
        if (server_clock_ && backend_->elapsed_ms() >= 0) {
            cloud_backend::Backend *transport = backend_.get();
            // Shared, because the function object may be copied and every copy must see the same
            // last reading.
            auto latest = std::make_shared<double>(0.0);
            server_clock_->set_elapsed_source([transport, latest] {
                // A failed reading keeps the last one: the time never goes back.
                *latest = std::max(*latest, double(transport->elapsed_ms()));
                return *latest;
            });
            elapsed_source_ = true;
        }
        backend_->watch_network();
        show_gate("connecting");
    }
    // The node stays usable without a transport; it just reports itself unavailable and sends no
    // sign-in.
    if (!backend_ || !backend_->available()) {
        set_status("unavailable");
        return;
    }
    init_info_ = backend_->initialize();
    // With the required gate this is not final: `retry_connection` initializes again.
    if (!json::flag(init_info_, "firebase")) {
        set_status("unavailable");
        show_gate("offline");
        return;
    }
    gms_ok_ = json::flag(init_info_, "gms_ok", true);
    set_status("guest");
    backend_->crash_log(fill("session start v%s", {app_version_}));
    // Marks the attempt as silent, so its failure raises no toast.
    interactive_ = false;
    backend_->sign_in(false, meta_.signed_in_before);
}

void CloudSync::set_status(std::string status) {
    status_ = std::move(status);
    status_changed.emit();
}

bool CloudSync::google_available() const {
    return backend_available_ && gms_ok_;
}

bool CloudSync::can_link() const {
    if (!google_available())
        return false;
    // A guest without an account can link, and so can an anonymous account once signed in; a
    // sign-in under way cannot be joined by a second one.
    return status_ == "guest" || (provider_ == "anonymous" && (status_ == "ready" || status_ == "checking"));
}

// Decides whether a failure is worth repeating. Too many requests counts as well, as it also
// passes with time.
bool CloudSync::network_auth_error(const Dict &reply) {
    if (json::flag(reply, "network"))
        return true;
    static constexpr std::array<std::string_view, 5> MARKS = {"networkexception", "toomanyrequests",
                                                              "too_many_requests", "network_error",
                                                              "network-request-failed"};
    // Lower case lets "FirebaseNetworkException" match "networkexception". The space keeps a mark
    // from arising across the two texts.
    const std::string text = sync_lower(json::text(reply, "error") + " " + json::text(reply, "error_code"));
    return std::any_of(MARKS.begin(), MARKS.end(),
                       [&](std::string_view mark) { return text.find(mark) != std::string::npos; });
}

bool CloudSync::no_credential_error(const Dict &reply) {
    const std::string code = json::text(reply, "error_code");
    if (code == "no_credential")
        return true;
    // This code covers several failures; only one whose text speaks of a cancel counts as no
    // account.
    return code == "credential_error" &&
           sync_lower(json::text(reply, "error") + " " + json::text(reply, "message")).find("cancel") !=
               std::string::npos;
}

const char *CloudSync::auth_fail_text(const Dict &reply) {
    // Tested first, since a network failure may carry a code that the later tests would also
    // accept.
    if (network_auth_error(reply)) {
        const Value *validated = reply.if_contains("validated");
        // Only an explicit false selects the special text; a missing field gives the general one.
        return validated && validated->is_bool() && !validated->get_bool() ? AUTH_FAIL_UNVALIDATED
                                                                           : AUTH_FAIL_TEXT;
    }
    if (no_credential_error(reply))
        return AUTH_NO_ACCOUNT;
    if (json::text(reply, "error_code") == "gms_unavailable")
        return AUTH_NO_GMS;
    return AUTH_FAILED;
}

void CloudSync::start_attempt(std::string_view kind) {
    // Asking again for the same kind while its retry waits keeps the one retry spent.
    if (!(kind == auth_kind_ && auth_backoff_ >= 0.0))
        retried_ = false;
    auth_kind_ = std::string(kind);
    auth_backoff_ = -1.0;
    auth_error_.clear();
}

void CloudSync::start_google_attempt() {
    // `on_auth_failed` returns to this status when a signed-in guest's link fails.
    previous_status_ = status_;
    interactive_ = true;
    set_status("signing_in");
    backend_->sign_in(true, true);
}

// Does not count as interactive: with the gate up a failure shows as the gate's error text instead
// of a toast.
void CloudSync::start_guest_attempt() {
    show_gate("connecting");
    backend_->sign_in_anonymous();
}

void CloudSync::sign_in() {
    // A second call during a sign-in would also store "signing_in" as the status to return to.
    if (!backend_ || !backend_->available() || status_ == "signing_in")
        return;
    start_attempt("google");
    start_google_attempt();
}

void CloudSync::play_as_guest() {
    if (!backend_ || !backend_->available())
        return;
    // The guest rule applies only while a gate is showing.
    if (!gate_mode_.empty() && !gate_allows_guest())
        return;
    start_attempt("guest");
    start_guest_attempt();
}

// Goes around `start_attempt` so that the retry stays marked as spent and a second failure is
// final.
void CloudSync::auto_retry() {
    if (auth_kind_ == "guest")
        start_guest_attempt();
    else if (auth_kind_ == "google")
        start_google_attempt();
}

void CloudSync::on_auth(const Dict &answer) {
    const Dict reply = cloud_answers::sign_in(answer);
    if (json::flag(reply, "ok"))
        on_auth_ok(reply);
    else
        on_auth_failed(reply);
}

void CloudSync::on_auth_failed(const Dict &reply) {
    // Read and cleared at once, so the mark cannot carry over to a later silent attempt.
    const bool interactive = interactive_;
    interactive_ = false;
    const std::string kind = auth_kind_;
    const std::string code = json::text(reply, "error_code");
    const bool cancelled = json::flag(reply, "cancelled") || code == "cancelled";
    // One retry for a player's own attempt that failed on the network. A silent sign-in has no
    // kind and a cancel is the player's decision, so neither is repeated.
    if (online_required_ && !kind.empty() && !cancelled && !signed_in() && !retried_ &&
        network_auth_error(reply)) {
        retried_ = true;
        auth_backoff_ = AUTH_BACKOFF;
        set_status("guest");
        show_gate("connecting");
        return;
    }
    auth_kind_.clear();
    retried_ = false;
    if (!kind.empty() && !cancelled) {
        // Only the classified reason leaves the device, never the provider's own texts.
        game_analytics::login_failed(*backend_, kind, reply);
        // Remembered for `retry_connection`, which repeats this kind of sign-in.
        failed_kind_ = kind;
        if (!signed_in() && online_required_)
            auth_error_ = auth_fail_text(reply);
    }
    if (signed_in()) {
        // A guest's link to Google failed: the guest account stands, in the status it had (a failure
        // of any other attempt leaves the status as it is).
        set_status(previous_status_.empty() ? status_ : previous_status_);
    } else {
        const bool network = backend_->network_online();
        set_status("guest");
        if (online_required_) {
            // With a network the player can act on the sign-in gate; without one, going offline
            // starts the reconnect countdown.
            if (network)
                show_gate("signin");
            else
                connection_lost();
        }
        if (online_required_ && !interactive && network)
            return;
    }
    // The toast is for a failure that the gate does not already explain.
    if (interactive && !cancelled && auth_error_.empty() && host_.toast) {
        if (code == "gms_unavailable")
            host_.toast(AUTH_NO_GMS);
        else if (no_credential_error(reply))
            host_.toast(AUTH_NO_ACCOUNT);
        else
            host_.toast(AUTH_FAILED);
    }
}

void CloudSync::on_auth_ok(const Dict &reply) {
    interactive_ = false;
    auth_kind_.clear();
    retried_ = false;
    failed_kind_.clear();
    auth_error_.clear();
    auth_backoff_ = -1.0;
    uid_ = json::text(reply, "uid");
    // An answer without an account id is no sign-in, whatever its flag says.
    if (uid_.empty()) {
        set_status("guest");
        return;
    }
    provider_ = json::text(reply, "provider", "google");
    if (provider_.empty())
        provider_ = "google";
    if (provider_ != "anonymous")
        meta_.account_used = true;
    // Another account owns the save on this device: the first cloud read settles the switch.
    switched_from_ = save_owner();
    // A save without an owner is no switch; it simply goes with the account that signs in.
    switch_pending_ = !switched_from_.empty() && switched_from_ != uid_;
    // The checksum describes the other account's slot. Uploads name the checksum they expect to
    // replace, so it must not be used for this one.
    if (meta_.uid != uid_) {
        meta_.uid = uid_;
        meta_.cloud_checksum.clear();
    }
    meta_.signed_in_before = true;
    save_meta();
    // A sign-in restored from an earlier run is not logged as a new login.
    if (!json::flag(reply, "restored"))
        log_event("login", Dict{{"method", provider_}});
    set_status("checking");
    if (server_session_)
        start_session(true);
    // Without the gate the cloud save does not wait for the session: a server whose functions are
    // down still keeps the save in step. (A world reset in the session signed the account out.)
    if (!online_required_ && signed_in())
        request_compare();
}

// The copy and the last upload come first because both need the account still signed in; only then
// are its id, record and waiting work cleared.
void CloudSync::sign_out() {
    if (!backend_)
        return;
    // The account's progress stays on the device in its own copy, and goes to its cloud slot.
    if (signed_in() && files_ && has_state()) {
        const Dict local = local_info();
        if (!local.empty())
            account_saves::write_copy(*files_, save_path(), uid_, json::text(local, "text"));
        // Uploads only when the save and the cloud are settled; in any other status the device
        // copy has to do.
        if (status_ == "ready")
            upload_now();
    }
    backend_->sign_out();
    meta_.last_uid = uid_;
    uid_.clear();
    meta_.uid.clear();
    meta_.cloud_checksum.clear();
    meta_.signed_in_before = false;
    compare_wanted_ = false;
    // A change or repeated read left waiting belongs to the account that just left.
    uploads_.clear_pending();
    read_retry_ = -1.0;
    save_meta();
    set_status(backend_->available() ? "guest" : "unavailable");
    provider_.clear();
    show_gate("signin");
}

void CloudSync::delete_account(std::function<void(const Dict &)> done) {
    if (!backend_ || !signed_in()) {
        if (done)
            done(cloud_backend::failure("signed_out"));
        return;
    }
    // The answer may come after a switch; then nothing on the device is wiped and the caller gets
    // a failure.
    const std::string asked_for = uid_;
    backend_->op("call", Dict{{"name", "deleteMyAccount"}, {"data", Dict{{"confirm", "DELETE"}}}},
                 [this, asked_for, done](const Dict &reply) {
                     // Only the server's own yes counts: a call that went through but did not delete is a
                     // failure.
                     const Dict &data = json::rec(reply, "data");
                     const bool deleted = json::flag(reply, "ok") && json::flag(data, "ok");
                     if (!deleted || uid_ != asked_for) {
                         const std::string code = json::text(reply, "error_code");
                         if (done)
                             done(cloud_backend::failure(code.empty() ? "call_failed" : code));
                         return;
                     }
                     // A save still being written could bring the file back after the wipe.
                     if (game_.wait_for_save)
                         game_.wait_for_save();
                     if (game_.wipe_local_save)
                         game_.wipe_local_save();
                     sign_out();
                     // Must follow `sign_out`, which can write this very copy.
                     if (files_)
                         account_saves::remove_copy(*files_, save_path(), asked_for);
                     // Also after `sign_out`, since that saves the record once more.
                     if (files_)
                         files_->remove(cloud_meta::FILE_NAME);
                     if (done)
                         done(Dict{{"ok", true}});
                 });
}

void CloudSync::local_ready() {
    local_ready_ = true;
    // The cap comes before the compare, so that the save being compared is already cut.
    apply_wallet_cap();
    if (compare_wanted_)
        run_compare();
}

void CloudSync::request_compare() {
    // The wish is noted even when the local save is not ready; `local_ready` then runs it.
    compare_wanted_ = true;
    if (local_ready_)
        run_compare();
}

// Change and save go together, so an edit made through here is not lost when the app ends.
void CloudSync::edit_meta(const std::function<void(cloud_meta::Meta &)> &edit) {
    edit(meta_);
    save_meta();
}

void CloudSync::save_meta() {
    // Without a file system the record lives in memory for this run only.
    if (files_)
        cloud_meta::save(*files_, cloud_meta::FILE_NAME, meta_);
}

void CloudSync::log_event(std::string_view name, const Dict &params) {
    if (backend_)
        game_analytics::log_direct(*backend_, name, params);
}

analytics_sessions::Sessions &CloudSync::attach_analytics(game_analytics::Analytics &channel,
                                                          const Clock &clock, FileSystem *files,
                                                          analytics_sessions::Sessions::StateReader state) {
    // The sessions hold on to the analytics node, so on a second call they must go before it. The
    // returned reference is good until the next call or the end of this node.
    analytics_.reset();
    analytics_node_.reset();
    analytics_node_ = std::make_unique<game_analytics::GameAnalytics>(backend_.get(), clock, files);
    analytics_node_->attach(channel);
    analytics_ = std::make_unique<analytics_sessions::Sessions>(*analytics_node_, std::move(state));
    return *analytics_;
}
