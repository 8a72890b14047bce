// The cloud sync node's save sync: reading the slot, deciding, installing, uploading, the polls and
// the account switch (the account is cloud_sync.cpp, the session cloud_session.cpp).

#include "cloud/cloud_save_sync.h"

#include "base/format.h"
#include "base/log.h"
#include "cloud/account_saves.h"
#include "cloud/cloud_answers.h"
#include "cloud/cloud_save_logic.h"
#include "cloud/cloud_sync.h"

#include <algorithm>
#include <array>

namespace cloud_save_sync {

// These reasons may wait for the longer routine gap once an upload has succeeded; any other
// important reason is urgent.
bool routine_reason(std::string_view reason) {
    static constexpr std::array<std::string_view, 3> ROUTINE = {"progress", "card", "board"};
    return std::find(ROUTINE.begin(), ROUTINE.end(), reason) != ROUTINE.end();
}

bool pause_upload_due(bool uploaded_once, double since_upload, bool urgent) {
    return urgent || !uploaded_once || since_upload >= PAUSE_GAP;
}

// The order rank, stage, level matters: progress_poll cuts this text at its first and last colon
// to see which part changed.
std::string progress_signature(const Dict &state) {
    const Dict summary = cloud_save_logic::summary(state);
    return fill("%d:%d:%d", {json::whole(summary, "rank", 0), json::whole(summary, "stage", 0),
                             json::whole(summary, "level", 0)});
}

std::string look_signature(const Dict &state) {
    const Dict &profile = json::rec(state, "player_profile");
    const Dict &equipped = json::rec(json::rec(state, "equipment_collection"), "equipped");
    return fill("%d|%s|%s|%s", {json::whole(profile, "worn_garb", 0), json::text(equipped, "weapon"),
                                json::text(profile, "portrait_frame"), json::text(profile, "look_weapon")});
}

// An unimportant request only marks work as pending and starts no countdown. An important one also
// arms the debounce, which advance counts down.
void Uploads::request(std::string_view reason, bool important) {
    pending_ = true;
    if (!important)
        return;
    double wait = DEBOUNCE;
    // Routine uploads are spaced by ROUTINE_GAP counted on since_upload_. Once that gap has passed
    // the difference is zero or negative and the plain DEBOUNCE remains.
    if (routine_reason(reason) && uploaded_once_)
        wait = std::max(DEBOUNCE, ROUTINE_GAP - since_upload_);
    else
        urgent_ = true;
    // A shorter countdown already running goes on unchanged.
    if (debounce_ < 0.0 || debounce_ > wait)
        debounce_ = wait;
}

// Both timers run on the caller's dt. The periodic one marks work as pending by itself, while the
// end of the debounce counts only if something is still pending. A negative debounce_ means that
// no countdown runs.
bool Uploads::advance(double dt) {
    bool due = false;
    since_upload_ += dt;
    if (since_upload_ >= PERIODIC) {
        since_upload_ = 0.0;
        pending_ = true;
        due = true;
    }
    if (debounce_ >= 0.0) {
        debounce_ -= dt;
        if (debounce_ <= 0.0) {
            debounce_ = -1.0;
            due = due || pending_;
        }
    }
    return due;
}

// Cleared when an upload starts, not when it is answered, so a request made while the write is
// under way counts as new work.
void Uploads::begin() {
    pending_ = false;
    debounce_ = -1.0;
    urgent_ = false;
}

void Uploads::succeeded() {
    since_upload_ = 0.0;
    uploaded_once_ = true;
    write_fails_ = 0;
}

// Each failure puts the work back as pending and arms a retry. The second in a row returns true
// and starts the count again, which makes on_write read the cloud instead of only repeating the
// write.
bool Uploads::failed() {
    pending_ = true;
    debounce_ = RETRY;
    if (++write_fails_ < 2)
        return false;
    write_fails_ = 0;
    return true;
}

} // namespace cloud_save_sync

namespace {

namespace csl = cloud_save_logic;
namespace css = cloud_save_sync;

const char *sync_bool(bool b) {
    return b ? "true" : "false";
}

std::string sync_short(std::string_view checksum) {
    return std::string(checksum.substr(0, 12));
}

} // namespace

std::string CloudSync::save_path() const {
    return game_.save_path ? game_.save_path() : std::string();
}

// The recorded owner comes first; without one the signed-in account stands in, and when signed out
// the last account.
std::string CloudSync::save_owner() const {
    if (!meta_.save_owner.empty())
        return meta_.save_owner;
    return meta_.uid.empty() ? meta_.last_uid : meta_.uid;
}

// Works on a copy of the game's hooks and wraps `installed`: the game's own callback runs first,
// then the wallet cap, so the cap meets the state that was just installed.
account_saves::SaveHooks CloudSync::save_hooks() {
    account_saves::SaveHooks hooks = game_.saves;
    std::function<void()> after = std::move(hooks.installed);
    hooks.installed = [this, after] {
        if (after)
            after();
        apply_wallet_cap();
    };
    return hooks;
}

bool CloudSync::has_state() const {
    const Dict *state = game_.state ? game_.state() : nullptr;
    return state && !state->empty();
}

// An empty record stands for no local save, and decide reads it that way. It is also the answer
// when the files, the path or the game state are missing.
Dict CloudSync::local_info() {
    const std::string path = save_path();
    if (!files_ || path.empty() || !has_state())
        return {};
    // The file must hold what is in memory before it describes the save.
    if (game_.saves.flush)
        game_.saves.flush();
    return account_saves::local_description(*files_, path);
}

// The provider is kept beside the id so that settle_switch can later tell whether the save on this
// device was a guest's.
void CloudSync::become_owner() {
    meta_.save_owner = uid_;
    meta_.owner_provider = provider_;
}

// The status has to be "checking" before the read goes out, because on_read drops an answer that
// arrives in any other status. The retry timer is stopped so that sync_tick does not send a second
// read meanwhile.
void CloudSync::check_cloud() {
    compare_wanted_ = false;
    if (!backend_ || !signed_in())
        return;
    set_status("checking");
    read_retry_ = -1.0;
    backend_->read_save();
}

void CloudSync::run_compare() {
    check_cloud();
}

// Settles one answer in a fixed order: open the document, take the snapshot, try the recovery,
// then either finish an account switch or let decide choose. Where a step fails for a signed-in
// account, the status stays "checking" and read_retry_ is armed, so sync_tick asks again and the
// whole sequence runs afresh.
void CloudSync::on_read(const Dict &answer) {
    if (status_ != "checking")
        return;
    const Dict reply = cloud_answers::read(answer);
    // A read asked for an account signed out since then is no answer about this one.
    if (const std::string asked = json::text(reply, "uid"); !asked.empty() && asked != uid_)
        return;
    const bool exists = json::flag(reply, "exists");
    const bool from_cache = json::flag(reply, "from_cache");
    // A cached answer without a document is never taken for an empty slot.
    if (!json::flag(reply, "ok") || (from_cache && !exists)) {
        set_status(signed_in() ? "checking" : "guest");
        read_retry_ = css::RETRY;
        return;
    }
    // The slot's document as sent; one that is no record is a document no game can open, never an
    // empty slot.
    const Value none;
    const Value &sent = exists ? reply.at("data") : none;
    const Dict raw = sent.is_object() ? sent.get_object() : Dict{};
    const std::string raw_checksum = json::text(raw, "checksum");
    log_line::info("MORVANE_CLOUD",
                   fill("read exists=%s checksum=%s cache=%s",
                        {sync_bool(exists), sync_short(raw_checksum), sync_bool(from_cache)}));
    Dict cloud;
    if (!raw.empty()) {
        // A newer game wrote it: this one neither opens nor overwrites it.
        if (json::whole(raw, "schema", 0) > csl::SCHEMA ||
            (game_.save_version > 0 && json::whole(raw, "save_version", 0) > game_.save_version)) {
            // No retry is armed here and sync_tick does nothing in this status, so neither reads
            // nor uploads start from the tick.
            set_status("cloud_newer");
            return;
        }
        Dict opened = csl::open_document(raw);
        if (json::flag(opened, "ok"))
            cloud = std::move(opened);
    }
    // A document that exists but did not open also leaves `cloud` empty. The flag keeps it apart
    // from an empty slot, which decide would simply answer with an upload.
    const bool unreadable = exists && cloud.empty();
    if (!files_ || save_path().empty()) {
        read_retry_ = css::RETRY;
        return;
    }
    const std::string path = save_path();
    const account_saves::SaveHooks hooks = save_hooks();
    // Until the snapshot has succeeded, nothing below may replace the local save or write to the
    // cloud.
    if (!snapshot_done_) {
        if (!account_saves::snapshot(*files_, path, hooks, sent)) {
            read_retry_ = css::RETRY;
            return;
        }
        snapshot_done_ = true;
    }
    Dict local = local_info();
    // The remembered checksum belongs to the account in meta_.uid. For another account it is left
    // empty, which turns off decide's last-synced rule.
    const std::string last_synced = meta_.uid == uid_ ? meta_.cloud_checksum : std::string();
    if (!meta_.recovery_done && !switch_pending_) {
        const Dict recovered = account_saves::recover(*files_, path, hooks, local, cloud);
        if (json::flag(recovered, "done")) {
            meta_.recovery_done = true;
            save_meta();
        }
        if (json::flag(recovered, "installed")) {
            log_event("cloud_recovery");
            if (host_.cloud_restored)
                host_.cloud_restored();
        }
        // The recovery may have installed another save, so the description is read again before
        // anything is compared with it.
        local = local_info();
    }
    if (switch_pending_) {
        settle_switch(local, cloud, unreadable, raw_checksum);
        save_meta();
        return;
    }
    if (unreadable) {
        account_saves::keep_unreadable(*files_, path, sent);
        // Progress that cannot be opened is never overwritten by less.
        if (local.empty() ||
            csl::compare_progress(json::rec(local, "summary"), json::rec(raw, "summary")) < 0) {
            read_retry_ = css::RETRY;
            return;
        }
    }
    // An unreadable document that got this far has an empty `cloud` and a non-empty `local`, so
    // decide answers "upload".
    const std::string action = json::text(csl::decide(local, cloud, last_synced), "action");
    bool upload = false;
    if (action == "download") {
        const Dict installed = account_saves::restore(*files_, path, hooks, cloud, local);
        if (!json::flag(installed, "ok")) {
            read_retry_ = css::RETRY;
            save_meta();
            return;
        }
        finish_install(raw_checksum);
        return;
    }
    // The checksum is kept as the server holds it, even for a document that did not open, because
    // upload_now sends it as the expected value of the next write.
    meta_.cloud_checksum = raw_checksum;
    upload = action == "upload";
    become_owner();
    save_meta();
    // "ready" must be set before upload_now, which returns at once in any other status.
    set_status("ready");
    if (upload)
        upload_now();
}

// A cloud save or an account's copy now lies under the game: this account owns it and play starts
// over from it.
void CloudSync::finish_install(const std::string &raw_checksum) {
    meta_.cloud_checksum = raw_checksum;
    become_owner();
    save_meta();
    set_status("ready");
    log_event("cloud_restore");
    if (host_.cloud_restored)
        host_.cloud_restored();
}

// Moves the device from the previous player's save to the new account's. The live save is first
// copied under switched_from_, then one of three things happens: a guest's progress is carried
// over, the account's own copy or cloud save is installed, or a new character starts.
// switch_pending_ stays set on the paths that must be tried again.
void CloudSync::settle_switch(const Dict &local, const Dict &cloud, bool unreadable,
                              const std::string &raw_checksum) {
    const std::string path = save_path();
    const account_saves::SaveHooks hooks = save_hooks();
    // Only a copy read back whole may stand in for the live save.
    const bool kept = local.empty() || (!(game_.save_pending && game_.save_pending()) &&
                                        account_saves::write_copy_checked(*files_, path, switched_from_,
                                                                          json::text(local, "text")));
    meta_.recovery_done = true;
    const Dict own = account_saves::read_copy(*files_, path, uid_);
    // The account's copy on this device is used only when strictly ahead of its cloud save; a tie
    // takes the cloud. With no opened cloud save, a copy that exists is enough.
    const bool use_copy =
        !own.empty() && (cloud.empty() || csl::compare_progress(csl::summary(json::rec(own, "state")),
                                                                json::rec(cloud, "summary")) > 0);
    if (unreadable && !use_copy) {
        read_retry_ = css::RETRY;
        return;
    }
    const Dict &source = use_copy ? own : cloud;
    // A guest's progress moves into the Google account only when that account has neither a cloud
    // save nor a copy here. The live save then stays in place, so it needs no kept copy.
    const bool carry_guest =
        source.empty() && !local.empty() && meta_.owner_provider == "anonymous" && provider_ == "google";
    if (!carry_guest && !kept) {
        // The previous player's progress lives only in the live save: it stays until a copy of it
        // reads back whole.
        log_line::warn("MORVANE_CLOUD", "account switch waits: the previous save could not be kept");
        read_retry_ = css::RETRY;
        if (host_.toast)
            host_.toast(AUTH_FAILED);
        return;
    }
    switch_pending_ = false;
    if (carry_guest) {
        meta_.cloud_checksum = raw_checksum;
        become_owner();
        save_meta();
        set_status("ready");
        upload_now();
        return;
    }
    if (!source.empty()) {
        const Dict installed = account_saves::restore(*files_, path, hooks, source, local);
        if (!json::flag(installed, "ok")) {
            // The switch is open again, so the next answer comes back here instead of going
            // through decide.
            switch_pending_ = true;
            read_retry_ = css::RETRY;
            return;
        }
        finish_install(raw_checksum);
        // The copy was ahead of the account's cloud save: the cloud gets it.
        if (use_copy)
            upload_now();
        return;
    }
    meta_.cloud_checksum = raw_checksum;
    become_owner();
    save_meta();
    set_status("ready");
    // With no local save there is nothing to clear, and account_fresh is not called.
    if (local.empty())
        return;
    // This point is reached only with `kept` true, so the previous player's copy has been read
    // back before the live save goes.
    account_saves::clear_live_save(*files_, path, hooks);
    log_event("account_new_character");
    if (host_.account_fresh)
        host_.account_fresh();
}

void CloudSync::request_upload(std::string_view reason, bool important) {
    uploads_.request(reason, important);
}

void CloudSync::upload_now() {
    if (status_ != "ready" || !signed_in() || !backend_)
        return;
    if (game_.read_only && game_.read_only())
        return;
    // One write runs at a time. A second call only leaves its work pending, for a later timer or
    // pause to pick up.
    if (in_flight_) {
        uploads_.mark_pending();
        return;
    }
    const Dict local = local_info();
    if (local.empty())
        return;
    // Called before the checksum comparison, so a request that changed nothing in the save is
    // settled too and does not come due again.
    uploads_.begin();
    if (json::text(local, "checksum") == meta_.cloud_checksum)
        return;
    Dict doc = csl::build_document(json::text(local, "text"), app_version_);
    if (doc.empty()) {
        backend_->crash_log("cloud save document refused (size or envelope)");
        return;
    }
    // The checksum and the account are noted at sending, because the account may change before the
    // answer arrives and on_write must know whom it concerns.
    in_flight_ = true;
    uploading_checksum_ = json::text(doc, "checksum");
    upload_uid_ = uid_;
    const std::string expected = meta_.cloud_checksum;
    backend_->write_save(doc, expected);
}

void CloudSync::on_write(const Dict &answer) {
    // No write waits: the answer is nobody's.
    if (!in_flight_)
        return;
    in_flight_ = false;
    // The answer belongs to an account no longer signed in: the write slot is free again, but the
    // current account's checksum stays untouched.
    if (upload_uid_ != uid_ || !signed_in()) {
        uploading_checksum_.clear();
        return;
    }
    const Dict reply = cloud_answers::write(answer, uploading_checksum_, upload_uid_);
    if (json::flag(reply, "ok")) {
        log_line::info("MORVANE_CLOUD", fill("write ok checksum=%s", {sync_short(uploading_checksum_)}));
        // What was just written becomes the last-synced checksum, so upload_now skips the same
        // save next time and decide can tell that the cloud has not moved.
        meta_.cloud_checksum = uploading_checksum_;
        uploads_.succeeded();
        save_meta();
    } else {
        const std::string code = json::text(reply, "error_code");
        // The cloud no longer holds what this device expected. Reading it again lets on_read
        // compare both sides before anything is overwritten.
        if (code == "conflict") {
            uploading_checksum_.clear();
            check_cloud();
            return;
        }
        log_line::warn("MORVANE_CLOUD", fill("write failed %s", {code}));
        if (uploads_.failed()) {
            uploading_checksum_.clear();
            check_cloud();
            return;
        }
    }
    uploading_checksum_.clear();
    status_changed.emit();
}

// Compares the state with the signatures of the previous poll. An empty signature means there is
// nothing to compare with yet, so the first poll only records both and requests no upload.
void CloudSync::progress_poll() {
    if (!has_state())
        return;
    const Dict &state = *game_.state();
    const std::string progress = css::progress_signature(state);
    const std::string look = css::look_signature(state);
    if (!look_sig_.empty() && look != look_sig_)
        request_upload("card", true);
    look_sig_ = look;
    if (progress == progress_sig_)
        return;
    const std::string before = progress_sig_;
    progress_sig_ = progress;
    if (before.empty())
        return;
    const Dict summary = csl::summary(state);
    const std::string rank = fill("%d", {json::whole(summary, "rank", 0)});
    // From "2:40:17", a step to "3:1:1" changes the part before the first colon and logs a
    // promotion; "2:41:17" changes the part before the last colon and logs the stage. "2:40:18"
    // logs nothing, but still requests the upload.
    if (before.substr(0, before.find(':')) != rank)
        log_event("promotion", Dict{{"rank", json::whole(summary, "rank", 0)}});
    else if (before.substr(0, before.rfind(':')) != progress.substr(0, progress.rfind(':')))
        log_event("stage_reached", Dict{{"stage", json::whole(summary, "stage", 0)}});
    request_upload("progress", true);
}

// While a read is outstanding or waiting for its retry, neither polls nor upload timers advance;
// they run only in "ready".
void CloudSync::sync_tick(double dt) {
    if (status_ == "checking" && read_retry_ >= 0.0) {
        read_retry_ -= dt;
        if (read_retry_ <= 0.0) {
            read_retry_ = -1.0;
            check_cloud();
        }
        return;
    }
    if (status_ != "ready")
        return;
    poll_timer_ += dt;
    if (poll_timer_ >= css::POLL) {
        poll_timer_ = 0.0;
        progress_poll();
    }
    // Comes after the poll, so a request raised there is already counted in this same tick.
    if (uploads_.advance(dt))
        upload_now();
}

void CloudSync::app_paused() {
    // The time is noted in every status; only the upload below depends on "ready".
    if (clock_)
        paused_at_ = clock_->monotonic_ms();
    if (status_ == "ready" && uploads_.pause_due())
        upload_now();
}

// Unlike the pause, closing does not ask whether an upload is due; upload_now itself still skips a
// save the cloud already has.
void CloudSync::app_closing() {
    if (status_ == "ready")
        upload_now();
}
