/*
 * Follows the sign-in state and runs the account's social session: the profile, the online name,
 * the sign-in bonus and the start of mail, guild, chat and arena work. setup comes first, as it
 * stores the sync node and subscribes to its status; a ready status then starts a session, and the
 * profile reply leads on to the other steps. tick drives the profile retry and a regular poll that
 * repeats unfinished work. Replies come back through callbacks, and those for the profile, a
 * rename and the bonus compare the account they were asked for with the current one before they
 * change the game.
 */
#include "cloud/online_social.h"

#include "base/log.h"
#include "cloud/cloud_sync.h"
#include "cloud/cloud_text.h"
#include "cloud/competitive_client.h"
#include "cloud/game_analytics.h"
#include "cloud/online_social_files.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr std::string_view SOCIAL_LOG = "MORVANE_SOCIAL";

// Gives an empty record when there is no state, so callers can read fields without a null test.
// Otherwise the reference points into the live state, so read from it at once and do not keep it
// across an edit.
const Dict &social_profile(const Dict *state) {
    static const Dict none;
    return state ? json::rec(*state, "player_profile") : none;
}

Dict social_answer(bool ok, std::string_view message) {
    return Dict{{"ok", ok}, {"message", message}};
}

} // namespace

// files may be null: nothing is read then, and save_meta does nothing. setup does not call
// on_status itself, so a session begins with the next status change.
void OnlineSocial::setup(CloudSync &sync, FileSystem *files, std::string meta_path, std::string prefs_path) {
    sync_ = &sync;
    files_ = files;
    meta_path_ = std::move(meta_path);
    prefs_path_ = std::move(prefs_path);
    links_.clear();
    if (files_) {
        meta_ = social_files::read_meta(*files_, meta_path_);
        if (std::optional<std::string> text = files_->read_text(PENDING_FILE)) {
            json::Parsed parsed = json::parse(*text);
            // Text that does not parse or is not a list adds nothing, and entries without an id
            // are skipped.
            if (parsed.ok() && parsed.value.is_array())
                for (const Value &v : parsed.value.get_array())
                    if (v.is_object() && !json::text(v.get_object(), "id").empty())
                        pending_.push_back(v);
        }
    }
    links_.emplace_back(sync.status_changed.connect([this] { on_status(); }));
    guild_.setup(sync, files);
    // The guild client names the guild's channel to the chat and hands it the history it loads; a hook
    // set before (a test's observer) still hears them.
    guild_.set_guild_channel = [this, before = guild_.set_guild_channel](const std::string &channel) {
        set_guild_channel(channel);
        if (before)
            before(channel);
    };
    guild_.on_chat = [this, before = guild_.on_chat](const Dict &update) {
        _on_chat(update);
        if (before)
            before(update);
    };
    setup_chat();
    setup_device();
}

void OnlineSocial::save_meta() {
    if (!files_)
        return;
    // A failed write keeps the previous file; the record is written again at the next change.
    if (!social_files::write(*files_, meta_path_, record_of(meta_)))
        log_line::warn(SOCIAL_LOG, "the social record could not be written");
}

bool OnlineSocial::signed_in() const {
    return sync_ && sync_->signed_in();
}

std::string OnlineSocial::uid() const {
    return sync_ ? sync_->uid() : std::string();
}

// Takes the backend's server time first, then the node's server clock, and gives 0 when neither is
// there. Fractions are cut downwards, so 1000.9 becomes 1000.
int64_t OnlineSocial::now_s() const {
    if (sync_ && sync_->backend())
        if (std::optional<double> t = sync_->backend()->server_time())
            return json::saturate_int64(std::floor(*t));
    if (sync_ && sync_->server_clock())
        return json::saturate_int64(std::floor(sync_->server_clock()->unix()));
    return 0;
}

const Dict *OnlineSocial::state() const {
    if (!sync_ || !sync_->game().state)
        return nullptr;
    return sync_->game().state();
}

// An empty state counts as no game, just as a null one does.
bool OnlineSocial::has_game() const {
    const Dict *s = state();
    return s && !s->empty();
}

// Without a read_only hook the game counts as writable.
bool OnlineSocial::read_only() const {
    return sync_ && sync_->game().read_only && sync_->game().read_only();
}

// Without a save hook the result is false, which callers treat as a failed save; apply_local_name
// then rolls its change back.
bool OnlineSocial::save_game() {
    return sync_ && sync_->game().save && sync_->game().save();
}

// Session.

void OnlineSocial::on_status() {
    // The status can be reported many times, and comparing with session_uid_ starts the session
    // once for each new account.
    if (sync_->status() == "ready" && signed_in() && uid() != session_uid_) {
        // Set before start_session, because read_profile asks for the document of session_uid_.
        session_uid_ = uid();
        start_session();
    } else if (!signed_in() && !session_uid_.empty()) {
        end_session();
    }
}

void OnlineSocial::start_session() {
    // Push fields and the device id belong to the device, not the account.
    if (social_files::for_account(meta_, session_uid_))
        save_meta();
    // Cleared here as well as in end_session, since one account can follow another without a
    // signed-out status between them. Until the new profile arrives, poll claims no bonus and
    // choose_name refuses a claim.
    profile_loaded_ = false;
    online_name_.clear();
    arena_client::load_owned(*this, sync_->meta());
    chat_session_started();
    read_profile();
    if (guild_.enabled())
        guild_.refresh();
}

// Drops what belongs to the account. bonus_denied_ may stay, because it holds a uid and blocks
// only that account.
void OnlineSocial::end_session() {
    session_uid_.clear();
    online_name_.clear();
    profile_loaded_ = false;
    picker_due_ = false;
    push_offer_due_ = false;
    // A negative value means that no retry is waiting.
    profile_retry_ = -1.0;
    publish_pending_ = false;
    board_ = Board{};
    competitive_.arena.owned = arena_client::Owned{};
    guild_.end_session();
    chat_session_ended();
    changed.emit();
}

void OnlineSocial::read_profile() {
    cloud_backend::Backend *transport = sync_->backend();
    if (!transport)
        return;
    // By the account id asked for, never a uid held from an earlier session.
    const std::string asked_for = session_uid_;
    transport->op("get_doc", Dict{{"path", "users/" + asked_for}},
                  [this, asked_for](const Dict &reply) { on_profile(asked_for, reply); });
}

void OnlineSocial::on_profile(const std::string &asked_for, const Dict &reply) {
    // The reply can arrive after a sign-out or a switch. If A's profile was asked for and B is
    // signed in by now, uid() is B and A's name is not taken over.
    if (!signed_in() || uid() != asked_for || session_uid_ != asked_for)
        return;
    if (!json::flag(reply, "ok")) {
        log_line::info(SOCIAL_LOG, "profile read failed: " + json::text(reply, "error_code"));
        // Arms the timer that tick counts down. The session goes on with profile_loaded_ false.
        profile_retry_ = PROFILE_RETRY_S;
        return;
    }
    profile_retry_ = -1.0;
    profile_loaded_ = true;
    // A missing document is still a successful read: the name is empty, which means the account
    // has not chosen one yet.
    online_name_ = json::flag(reply, "exists")
                       ? json::text(json::rec(json::rec(reply, "data"), "profile"), "name")
                       : std::string();
    meta_.online_name = online_name_;
    save_meta();
    // Deliveries this device claimed but never saved come first, so the sync below skips them.
    redeliver_pending();
    // Without a name the picker is flagged, and named_steps waits until choose_name has claimed
    // the first name.
    if (online_name_.empty())
        picker_due_ = true;
    else
        named_steps();
    claim_bonus();
    sync_mail();
    sync_broadcasts();
    // The account's arena cosmetics, and the world and guild boss closings it left unanswered.
    arena_client::refresh_owned(this);
    competitive_client::retry_all_pending(*this);
    changed.emit();
}

// The steps that need an online name. They run when a profile arrives with one, or right after the
// first claim.
void OnlineSocial::named_steps() {
    adopt_online_name();
    publish_board(true);
    if (sync_->backend() && sync_->backend()->notification_status() == "granted")
        push_offer_due_ = true;
}

// The online name wins over the local nickname. Only the nickname is written, so this costs no
// diamonds, does not raise name_changes and does not restart the rename wait. While the game is
// missing or read-only nothing happens, and poll tries again later.
void OnlineSocial::adopt_online_name() {
    if (online_name_.empty() || !has_game() || current_name() == online_name_ || read_only())
        return;
    const SocialGame &g = sync_->game().social;
    Dict *s = g.edit ? g.edit() : nullptr;
    if (!s)
        return;
    json::rec_mut(*s, "player_profile")["nickname"] = online_name_;
    // A failed save leaves the name in memory: the deferred save carries it.
    save_game();
    if (sync_->game().changed)
        sync_->game().changed();
    if (sync_->host().social.update_hud)
        sync_->host().social.update_hud();
}

void OnlineSocial::tick(double dt) {
    if (!sync_)
        return;
    // With 0.2 left and a dt of 0.5 the value falls to -0.3, which fires the retry and sets the
    // timer back to -1. Another failed read arms it again in on_profile.
    if (profile_retry_ >= 0.0) {
        profile_retry_ -= dt;
        if (profile_retry_ <= 0.0) {
            profile_retry_ = -1.0;
            if (signed_in() && !profile_loaded_ && !session_uid_.empty())
                read_profile();
        }
    }
    poll_timer_ += dt;
    if (poll_timer_ >= POLL_S) {
        // Reset to zero and not reduced by POLL_S, so one very long frame causes one poll and not
        // a burst.
        poll_timer_ = 0.0;
        poll();
    }
}

void OnlineSocial::poll() {
    // Runs ahead of the test below, so pending work is looked at even when nobody is signed in or
    // no game is loaded.
    settle_pending();
    if (!signed_in() || !has_game() || session_uid_.empty())
        return;
    if (profile_loaded_)
        claim_bonus();
    // Catches a claim whose local rename failed, and a game that was not yet loaded when the
    // profile arrived.
    if (!online_name_.empty() && current_name() != online_name_)
        adopt_online_name();
    publish_board(publish_pending_);
    poll_windows();
}

// Names.

std::string OnlineSocial::current_name() const {
    return json::text(social_profile(state()), "nickname");
}

int64_t OnlineSocial::name_changes() const {
    return json::whole(social_profile(state()), "name_changes", 0);
}

int64_t OnlineSocial::local_rename_wait_s(const Dict &state, int64_t now) {
    return social_rules::rename_wait_s(json::whole(json::rec(state, "player_profile"), "name_changed_at", 0),
                                       now);
}

int64_t OnlineSocial::rename_wait_s() const {
    const Dict *s = state();
    return s && !s->empty() ? local_rename_wait_s(*s, now_s()) : 0;
}

// The first online name is free. Later ones are priced from the number of changes so far and the
// wait that is left.
int64_t OnlineSocial::next_cost(bool first_online) const {
    if (first_online)
        return 0;
    return social_rules::rename_cost(name_changes(), rename_wait_s());
}

std::string OnlineSocial::name_error(std::string_view display) const {
    const SocialGame *g = sync_ ? &sync_->game().social : nullptr;
    return social_rules::name_error(cloud_text::trimmed(display),
                                    g && g->words ? *g->words : social_rules::NO_WORDS);
}

// In the answer, ok tells whether the check could be made and available whether the name is free.
// done may be called before this method returns or later, from the reply.
void OnlineSocial::check_name(std::string_view display, Done done) {
    const SocialGame *g = sync_ ? &sync_->game().social : nullptr;
    const std::string name = cloud_text::trimmed(display);
    const std::string error =
        social_rules::name_error(name, g && g->words ? *g->words : social_rules::NO_WORDS);
    if (!error.empty())
        return done(Dict{{"ok", false}, {"available", false}, {"message", error}});
    // Without a loaded profile only the local rules are checked and the name is reported as
    // available. This is no reservation: choose_name still has to win the claim.
    if (!signed_in() || !profile_loaded_ || !sync_->backend())
        return done(Dict{{"ok", true}, {"available", true}, {"message", ""}});
    const std::string asked_for = uid();
    sync_->backend()->op("get_doc", Dict{{"path", "names/" + social_rules::key(name)}},
                         [this, asked_for, done](const Dict &reply) {
                             if (!json::flag(reply, "ok"))
                                 return done(Dict{{"ok", false}, {"available", false}, {"message", OFFLINE}});
                             const std::string holder = json::text(json::rec(reply, "data"), "uid");
                             // A name held by this same account counts as available. A record that
                             // exists without a uid counts as taken, because the empty holder
                             // differs from the account.
                             if (json::flag(reply, "exists") && holder != asked_for)
                                 return done(Dict{{"ok", true}, {"available", false}, {"message", TAKEN}});
                             done(Dict{{"ok", true}, {"available", true}, {"message", ""}});
                         });
}

// Returns the reason for a refusal, or an empty text on success. The balance is tested before
// anything is written: with 50 diamonds a cost of 60 is refused, while a cost of 30 leaves 20.
std::string OnlineSocial::name_into(Dict &state, std::string_view name, int64_t cost, int64_t now) {
    if (state.empty())
        return NO_CHARACTER;
    if (cost > 0) {
        Dict &wallets = json::rec_mut(state, "wallets");
        const int64_t diamonds = json::whole(wallets, "diamond", 0);
        if (diamonds < cost)
            return NO_DIAMONDS;
        wallets["diamond"] = diamonds - cost;
    }
    Dict &profile = json::rec_mut(state, "player_profile");
    // Only a paid change stamps the time, so a free one does not restart the wait read by
    // local_rename_wait_s.
    if (cost > 0)
        profile["name_changed_at"] = now;
    // Setting the same name again does not count as a change. A negative stored count is lifted to
    // 0 first, so -3 becomes 1.
    if (json::text(profile, "nickname") != name)
        profile["name_changes"] = std::max<int64_t>(0, json::whole(profile, "name_changes", 0)) + 1;
    profile["nickname"] = std::string(name);
    return "";
}

Dict OnlineSocial::apply_local_name(std::string_view name, int64_t cost) {
    const SocialGame &g = sync_->game().social;
    Dict *s = g.edit && has_game() ? g.edit() : nullptr;
    if (!s)
        return social_answer(false, NO_CHARACTER);
    // A full copy, so that the name, the count, the time and the diamonds all go back together if
    // a later step fails.
    const Dict kept = *s;
    if (std::string why = name_into(*s, name, cost, now_s()); !why.empty()) {
        *s = kept;
        return social_answer(false, why);
    }
    // The state is asked for again before it is restored, so the rollback does not rely on the
    // earlier pointer still being good after the save attempt. With 100 diamonds and a cost of 30,
    // memory goes from 100 to 70 and back to 100.
    if (!save_game()) {
        if (Dict *again = g.edit())
            *again = kept;
        return social_answer(false, NOT_SAVED);
    }
    // Reported once the change is on disk.
    if (cost > 0 && sync_->game().analytics)
        sync_->game().analytics->spend("diamond", cost, "rename");
    if (sync_->game().changed)
        sync_->game().changed();
    return social_answer(true, "");
}

// Checks whatever can be decided locally first, then claims the name online, and only then charges
// and renames the local game. A refused claim therefore costs nothing.
void OnlineSocial::choose_name(std::string_view display, bool first_online, Done done) {
    const SocialGame *g = sync_ ? &sync_->game().social : nullptr;
    const std::string name = cloud_text::trimmed(display);
    if (std::string error =
            social_rules::name_error(name, g && g->words ? *g->words : social_rules::NO_WORDS);
        !error.empty())
        return done(social_answer(false, error));
    if (!has_game())
        return done(social_answer(false, NO_CHARACTER));
    // Claiming online the name the hero already has is free, whatever next_cost would say.
    const bool same_local = name == current_name();
    const int64_t cost = same_local ? 0 : next_cost(first_online);
    // Nothing is left to do when the name is unchanged locally and there is either no account or
    // the account already holds it.
    if (same_local && (!signed_in() || name == online_name_))
        return done(social_answer(true, ""));
    // An unknown balance counts as 0, so a paid rename is refused while a free one passes (0 > 0
    // is false).
    const std::optional<int64_t> diamonds = sync_->game().diamonds ? sync_->game().diamonds() : std::nullopt;
    if (cost > diamonds.value_or(0))
        return done(social_answer(false, NO_DIAMONDS));
    // Signed out, the rename is purely local. The online name takes over again once a profile that
    // has one is loaded.
    if (!signed_in())
        return done(apply_local_name(name, cost));
    if (!profile_loaded_ || !sync_->backend())
        return done(social_answer(false, OFFLINE));
    const std::string asked_for = uid();
    sync_->backend()->op(
        "name_claim",
        Dict{{"display", name}, {"lower", social_rules::key(name)}, {"old", social_rules::key(online_name_)}},
        [this, asked_for, name, cost, done](const Dict &reply) {
            // The account changed while the claim was under way, so the game on this device is
            // neither renamed nor charged.
            if (uid() != asked_for)
                return done(social_answer(false, NOT_RESERVED));
            if (!json::flag(reply, "ok"))
                return done(
                    social_answer(false, json::text(reply, "error_code") == "taken" ? TAKEN : NOT_RESERVED));
            // Read before online_name_ is overwritten, as the choice between named_steps and a
            // plain publish depends on it.
            const bool first = online_name_.empty();
            online_name_ = name;
            meta_.online_name = name;
            save_meta();
            // A claim kept while the local save failed renames the hero at the next poll, free.
            Dict result = apply_local_name(name, cost);
            // An upload is asked for only when the local rename was saved. The caller gets the
            // local result, so done can report a failure although the online name is already held.
            if (json::flag(result, "ok"))
                sync_->request_upload("name", true);
            if (first)
                named_steps();
            else
                publish_board(true);
            changed.emit();
            done(result);
        });
}

// The sign-in bonus.

bool OnlineSocial::bonus_claimed_locally() const {
    // Reads the mark in the save's own mailbox record, so the answer follows the loaded game and
    // not the account.
    const Dict *s = state();
    return s && json::flag(json::rec(*s, "mailbox"), "signin_bonus");
}

// Needs no sign-in, so it is also true for a signed-out player whose save has no bonus mark.
bool OnlineSocial::bonus_teaser() const {
    return has_game() && !bonus_claimed_locally();
}

std::string OnlineSocial::save_id() const {
    return json::text(social_profile(state()), "local_profile_id");
}

// Called on each profile load and each poll, and the guards decide whether a request goes out. One
// request runs at a time, anonymous accounts never ask, and an account in bonus_denied_ is not
// asked for again.
void OnlineSocial::claim_bonus() {
    if (!signed_in() || !has_game() || bonus_claimed_locally() || bonus_busy_ || uid() == bonus_denied_ ||
        sync_->provider() == "anonymous" || now_s() < bonus_retry_at_ || !sync_->backend())
        return;
    bonus_busy_ = true;
    const std::string asked_for = uid();
    sync_->backend()->op(
        "call", Dict{{"name", "session"}, {"data", Dict{{"gift", true}, {"save_id", save_id()}}}},
        [this, asked_for](const Dict &reply) {
            // Cleared before any return, since a flag left set would block every later claim.
            bonus_busy_ = false;
            const Dict &data = json::rec(reply, "data");
            const Value *gift = data.if_contains("gift");
            if (!json::flag(reply, "ok") || !gift) {
                // A failed reply, or one without a gift, waits for the current backoff and then
                // doubles it up to the limit. A backoff of 60 would be followed by 120 and 240 as
                // long as BONUS_BACKOFF_MAX_S allows.
                bonus_retry_at_ = now_s() + bonus_backoff_;
                bonus_backoff_ = std::min(bonus_backoff_ * 2, BONUS_BACKOFF_MAX_S);
                return;
            }
            // Checked again because the account or the game may have changed since the request was
            // sent.
            if (uid() != asked_for || !has_game() || bonus_claimed_locally())
                return;
            // A gift that is not a string becomes an empty answer, which matches none of the cases
            // below.
            const std::string answer = gift->is_string() ? std::string(gift->get_string()) : "";
            log_line::info(SOCIAL_LOG, "sign-in bonus: " + answer);
            if (answer == "granted") {
                if (sync_->backend())
                    game_analytics::log_direct(*sync_->backend(), "signin_bonus");
                // The mail sync started by on_profile may have run before the grant, so the mail
                // is fetched once more.
                sync_mail();
            } else if (answer == "already") {
                // The refusal is held in memory for this one uid, and another account can still
                // ask.
                bonus_denied_ = asked_for;
                sync_mail();
            } else if (answer == "untrusted") {
                bonus_denied_ = asked_for;
            }
            changed.emit();
        });
}
