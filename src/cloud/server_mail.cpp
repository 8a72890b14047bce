/*
 * Fetches the account's newest mail and the shared broadcasts, claims on the server what can be
 * delivered, and puts the content into the game once a claim is accepted. A sync method sends the
 * query, its reply handler filters rows against the id lists in the save and the in-flight sets,
 * and send_claim runs the delivery when the server agrees. Each delivery follows one order: note
 * the row as pending, hand out the content, remember the id, save, then settle. settle_pending and
 * redeliver_pending share pending_ and awaiting_ to decide which claimed rows may be dropped and
 * which must be delivered again.
 */
#include "cloud/server_mail.h"

#include "base/files.h"
#include "base/format.h"
#include "base/log.h"
#include "base/unicode.h"
#include "cloud/app_version.h"
#include "cloud/broadcasts.h"
#include "cloud/cloud_sync.h"
#include "cloud/cloud_text.h"
#include "cloud/online_social.h"

#include <algorithm>
#include <cmath>

namespace server_mail {

// Claims build a document path by joining the id onto it, so both sync handlers ask this before
// sending one.
bool id_ok(std::string_view id) {
    return cloud_text::plain_id(id, 1, 64);
}

namespace {

// Both bounds are inclusive. A missing field, a string, a non-finite number or a fraction fails,
// so with bounds 1 and 24 the value 24.0 passes while 2.5 and 25 do not.
bool smail_whole_in(const Dict &row, std::string_view key, int64_t lo, int64_t hi) {
    const Value *v = row.if_contains(key);
    const std::optional<double> x = v && json::is_number(*v) ? json::finite_of(v) : std::nullopt;
    return x && std::floor(*x) == *x && *x >= double(lo) && *x <= double(hi);
}

// A missing, zero, negative or non-finite expire_at means the row does not expire. A row whose
// expire_at equals now already counts as expired.
bool smail_expired(const Dict &row, int64_t now) {
    const double at = json::num(row, "expire_at", 0.0);
    return std::isfinite(at) && at > 0.0 && at <= double(now);
}

} // namespace

// The kind is looked at first, then the id, and what is left is treated as plain wallet mail. Each
// branch has its own conditions, so a new sort of mail needs its test before the last return.
bool payable(const Dict &row, int64_t now, std::string_view save_id, bool bonus_in_save) {
    // The presence of the field is enough, whatever its value, since claim_mail is what adds it.
    if (row.contains("claimed_at"))
        return false;
    const std::string id = json::text(row, "_id");
    if (json::text(row, "kind") == "offline_hours")
        return smail_whole_in(row, "hours", OFFLINE_HOURS_MIN, OFFLINE_HOURS_MAX) && !smail_expired(row, now);
    // This gift is tied to one save and ignores expire_at. The empty check keeps a game without a
    // save id from matching a row that has no for_save.
    if (id == "signin_gift")
        return !save_id.empty() && json::text(row, "for_save") == save_id && !bonus_in_save;
    return !smail_expired(row, now) && broadcasts::server_wallet(json::text(row, "wallet")) &&
           smail_whole_in(row, "amount", 1, AMOUNT_MAX);
}

// With now 1000 and expire_at 4601 the difference is 3601 seconds, which rounds up to 2 hours. If
// the expiry passed while the claim was under way the result is still 1, because 0 would mean mail
// without an expiry.
int64_t mail_hours(const Dict &row, int64_t now) {
    const double at = json::num(row, "expire_at", 0.0);
    if (!std::isfinite(at) || at <= 0.0)
        return 0;
    return std::max<int64_t>(1, json::saturate_int64(std::ceil((at - double(now)) / 3600.0)));
}

bool holds(const List &ids, std::string_view id) {
    return std::any_of(ids.begin(), ids.end(),
                       [&](const Value &v) { return v.is_string() && v.get_string() == id; });
}

// An id already present keeps its old place instead of moving to the end. The cut is made from the
// front, so with a cap of 200 a list of 201 loses its first entry.
void remember(List &ids, std::string_view id, size_t cap) {
    if (!holds(ids, id))
        ids.emplace_back(id);
    if (ids.size() > cap)
        ids.erase(ids.begin(), ids.begin() + std::ptrdiff_t(ids.size() - cap));
}

} // namespace server_mail

namespace sm = server_mail;

namespace {

// The result refers to a shared empty list when there is no state. Callers that go on to change
// the save copy the list first.
const List &smail_saved(const Dict *state, std::string_view list) {
    static const List none;
    return state ? json::list(json::rec(*state, "mailbox"), list) : none;
}

// The mailbox sub-state for writing, made in the form its checks accept when it is missing.
Dict &smail_box(Dict &state) {
    Dict &box = json::rec_mut(state, "mailbox");
    // Only these four keys are filled in, so id lists already stored in the box stay as they are.
    if (!box.contains("mails")) {
        box["version"] = 1;
        box["seq"] = 0;
        box["growth"] = List{};
        box["mails"] = List{};
    }
    return box;
}

// Keeps the order and calls pred once for each element. settle_pending relies on that, as its
// predicate also erases from awaiting_.
template <class Pred> void smail_erase_if(List &list, Pred pred) {
    List kept;
    for (const Value &v : list)
        if (!pred(v))
            kept.push_back(v);
    list = std::move(kept);
}

std::string smail_title(const Dict &row) {
    const Value *t = row.if_contains("title");
    if (!t || !t->is_string() || t->get_string().empty())
        return std::string(sm::DEFAULT_TITLE);
    return truncate_chars(unicode::clean(t->get_string()), sm::TITLE_MAX);
}

} // namespace

void OnlineSocial::sync_mail() {
    if (!signed_in() || !has_game() || read_only() || !sync_->backend())
        return;
    // The account can change before the reply arrives, so the uid is captured here and compared
    // again in on_mail_rows.
    const std::string asked_for = uid();
    sync_->backend()->op("query",
                         Dict{{"collection", "users/" + asked_for + "/mail"},
                              {"order", "created_at"},
                              {"desc", true},
                              {"limit", sm::MAIL_PAGE}},
                         [this, asked_for](const Dict &reply) { on_mail_rows(asked_for, reply); });
}

void OnlineSocial::on_mail_rows(const std::string &asked_for, const Dict &reply) {
    if (!json::flag(reply, "ok") || !has_game() || uid() != asked_for)
        return;
    const int64_t now = now_s();
    const std::string save = save_id();
    const bool bonus = bonus_claimed_locally();
    // A working copy: skipped rows are added to it in the loop and written back to the save in one
    // go.
    List ids = smail_saved(state(), "server");
    std::vector<Dict> claims;
    bool added = false;
    for (const Value &v : json::list(reply, "rows")) {
        const Dict *row = v.if_object();
        if (!row)
            continue;
        const std::string id = json::text(*row, "_id");
        // An id in flight has a claim without an answer yet; leaving it out keeps an overlapping
        // sync from claiming the same mail twice.
        if (id.empty() || sm::holds(ids, id) || mail_in_flight_.count(id))
            continue;
        // Rows that cannot be paid are remembered as if done, so later syncs pass over them while
        // their ids remain in the list.
        if (sm::id_ok(id) && sm::payable(*row, now, save, bonus)) {
            claims.push_back(*row);
        } else {
            sm::remember(ids, id, sm::MAIL_IDS);
            added = true;
        }
    }
    // This is stored before any claim goes out. A claim answered during its own call would add its
    // id to the saved list, and writing this older copy afterwards would drop it.
    if (added) {
        if (Dict *s = sync_->game().social.edit ? sync_->game().social.edit() : nullptr) {
            json::list_mut(smail_box(*s), "server") = ids;
            save_game();
        }
    }
    for (const Dict &row : claims)
        claim_mail(asked_for, row);
}

// Shared by mail and broadcasts. The set is captured by reference and must outlive the request,
// which is why callers pass the node's own sets; the list name is copied into a string for the
// same reason.
void OnlineSocial::send_claim(std::set<std::string> &in_flight, const std::string &asked_for,
                              const std::string &id, const Dict &args, std::string_view list,
                              std::function<void()> taken) {
    in_flight.insert(id);
    sync_->backend()->op("set_doc", args,
                         [this, &in_flight, asked_for, id, list = std::string(list),
                          taken = std::move(taken)](const Dict &reply) {
                             // Done before any check, so the id can be claimed again whatever the
                             // reply says.
                             in_flight.erase(id);
                             if (uid() != asked_for || !has_game())
                                 return;
                             if (json::flag(reply, "ok")) {
                                 // A denied claim is final: the id is remembered and not asked for
                                 // again. Any other failure leaves no trace in the save, so the
                                 // next sync tries once more.
                                 taken();
                             } else if (json::text(reply, "firestore_code") == "PERMISSION_DENIED") {
                                 remember(list, id);
                                 save_game();
                             }
                         });
}

void OnlineSocial::claim_mail(const std::string &asked_for, const Dict &row) {
    const std::string id = json::text(row, "_id");
    send_claim(mail_in_flight_, asked_for, id,
               Dict{{"path", "users/" + asked_for + "/mail/" + id},
                    {"doc", Dict{{"claimed_at", sm::SERVER_TIME}}},
                    {"merge", true}},
               "server", [this, row] {
                   // The entry has to exist before delivery, because deliver_mail ends by calling
                   // settle_pending, which can only clear what is already in the list.
                   add_pending("mail", row);
                   deliver_mail(row);
               });
}

// Changes the state in memory only; the caller must save afterwards. Without an editable state
// nothing is recorded.
void OnlineSocial::remember(std::string_view list, const std::string &id) {
    Dict *s = sync_->game().social.edit ? sync_->game().social.edit() : nullptr;
    if (!s)
        return;
    sm::remember(json::list_mut(smail_box(*s), list), id,
                 list == "server" ? sm::MAIL_IDS : sm::BROADCAST_IDS);
}

void OnlineSocial::deliver_mail(const Dict &row) {
    const std::string id = json::text(row, "_id");
    // This check makes a repeated delivery harmless: a row whose id is in the save pays nothing
    // more.
    if (sm::holds(smail_saved(state(), "server"), id))
        return;
    const SocialGame &g = sync_->game().social;
    const SocialHost &h = sync_->host().social;
    const auto cue = [&h] {
        if (h.cue)
            h.cue("notify");
    };
    // Offline hours are granted directly instead of being sent as mail. The offline view opens
    // only if the grant reports success, while the cue is given either way.
    if (json::text(row, "kind") == "offline_hours") {
        if (g.grant_offline_hours && g.grant_offline_hours(json::whole(row, "hours", 0)) && h.show_offline)
            h.show_offline();
        cue();
    } else if (id == BONUS_ID) {
        // The id is remembered below even if the bonus was already taken, so the row does not come
        // back.
        if (!bonus_claimed_locally()) {
            if (g.send_reward)
                g.send_reward(BONUS_TITLE, Dict{{"type", "diamond"}, {"amount", BONUS_DIAMONDS}}, 0.0,
                              Dict{});
            if (Dict *s = g.edit ? g.edit() : nullptr)
                smail_box(*s)["signin_bonus"] = true;
            if (sync_->host().toast)
                sync_->host().toast(fill(sm::BONUS_TOAST, {BONUS_DIAMONDS}));
            cue();
            changed.emit();
        }
    } else {
        // The hours are counted from the moment of delivery, so a mail delivered again later gets
        // only the time it has left.
        if (g.send_reward)
            g.send_reward(
                smail_title(row),
                Dict{{"type", json::text(row, "wallet")}, {"amount", json::whole(row, "amount", 0)}},
                double(sm::mail_hours(row, now_s())), Dict{});
        if (sync_->host().toast)
            sync_->host().toast(std::string(sm::NEW_MAIL));
        cue();
    }
    // Recorded after the content and before the save, so one save holds both. Saving between the
    // two could keep a reward without its id, and the next session would pay it again.
    remember("server", id);
    const bool saved = save_game();
    if (saved)
        settle_pending();
    if (sync_->game().changed)
        sync_->game().changed();
    sync_->request_upload("server_mail", true);
}

void OnlineSocial::sync_broadcasts() {
    if (!signed_in() || !has_game() || read_only() || !sync_->backend())
        return;
    const std::string asked_for = uid();
    sync_->backend()->op("query",
                         Dict{{"collection", broadcasts::COLLECTION},
                              {"order", "end"},
                              {"desc", true},
                              {"limit", sm::BROADCAST_PAGE}},
                         [this, asked_for](const Dict &reply) {
                             if (!json::flag(reply, "ok") || !has_game() || uid() != asked_for)
                                 return;
                             // The two vectors run in parallel: parsed[i] comes from raws[i]. The
                             // raw row goes along with the claim because the pending file stores
                             // it and redelivery parses it again.
                             std::vector<broadcasts::Broadcast> parsed;
                             std::vector<Dict> raws;
                             for (const Value &v : json::list(reply, "rows"))
                                 if (const Dict *row = v.if_object())
                                     if (std::optional<broadcasts::Broadcast> b =
                                             broadcasts::parse(*row, app_version::CODE)) {
                                         parsed.push_back(std::move(*b));
                                         raws.push_back(*row);
                                     }
                             // The shelf receives every broadcast that parsed, including closed
                             // and already delivered ones; the filter below concerns claims only.
                             if (broadcasts::Shelf *shelf = sync_->game().social.shelf)
                                 shelf->set(parsed);
                             const double now = double(now_s());
                             const List done = smail_saved(state(), "broadcasts");
                             for (size_t i = 0; i < parsed.size(); ++i) {
                                 const broadcasts::Broadcast &b = parsed[i];
                                 // Unlike mail, a skipped broadcast is not remembered, so one that
                                 // is not open yet is considered again at the next sync.
                                 if (sm::holds(done, b.id) || broadcasts_in_flight_.count(b.id) ||
                                     !broadcasts::open_now(b, now) || (b.rewards.empty() && b.body.empty()) ||
                                     !sm::id_ok(b.id))
                                     continue;
                                 claim_broadcast(asked_for, b, raws[i]);
                             }
                         });
}

void OnlineSocial::claim_broadcast(const std::string &asked_for, const broadcasts::Broadcast &b,
                                   const Dict &raw) {
    // The claim is a document of its own under the account, so the broadcast that all accounts
    // read stays unchanged.
    send_claim(broadcasts_in_flight_, asked_for, b.id,
               Dict{{"path", "users/" + asked_for + "/broadcast_claims/" + b.id},
                    {"doc", Dict{{"at", sm::SERVER_TIME}}}},
               "broadcasts", [this, b, raw] {
                   add_pending("broadcast", raw);
                   deliver_broadcast(b);
               });
}

void OnlineSocial::deliver_broadcast(const broadcasts::Broadcast &b) {
    if (sm::holds(smail_saved(state(), "broadcasts"), b.id))
        return;
    const SocialGame &g = sync_->game().social;
    const double now = double(now_s());
    const double hours = double(broadcasts::mail_hours(b, now));
    const std::string locale = g.locale ? g.locale() : "en";
    const std::string title = truncate_chars(broadcasts::text(b.title, locale), sm::TITLE_MAX);
    const Dict titles = broadcasts::texts_record(b.title);
    // A body becomes one letter and each reward a separate mail, all with the same title and
    // hours. The id is remembered after the last of them, so a single save covers the whole set.
    if (!b.body.empty() && g.send_letter)
        g.send_letter(title, broadcasts::text(b.body, locale), hours, broadcasts::texts_record(b.body),
                      titles);
    for (const broadcasts::Reward &r : b.rewards)
        if (g.send_reward)
            g.send_reward(title, Dict{{"type", r.wallet}, {"amount", r.amount}}, hours, titles);
    remember("broadcasts", b.id);
    if (save_game())
        settle_pending();
    if (sync_->host().toast)
        sync_->host().toast(std::string(sm::NEW_MAIL));
    if (sync_->host().social.cue)
        sync_->host().social.cue("notify");
    if (sync_->game().changed)
        sync_->game().changed();
    sync_->request_upload("server_mail", true);
}

// The pending file.

void OnlineSocial::add_pending(std::string_view what, const Dict &row) {
    std::string id = json::text(row, "_id");
    if (id.empty())
        id = json::text(row, "id");
    // The save generation is noted before delivery. If it is 7 here, settle_pending keeps the
    // entry until the generation is at least 8 and no save is waiting.
    awaiting_[std::string(what) + "/" + id] =
        sync_->game().save_generation ? sync_->game().save_generation() : 0;
    pending_.emplace_back(Dict{{"uid", uid()}, {"what", what}, {"id", id}, {"row", row}});
    store_pending();
}

void OnlineSocial::store_pending() {
    if (!files_)
        return;
    // An empty list is stored as no file at all.
    if (pending_.empty()) {
        if (files_->exists(PENDING_FILE))
            files_->remove(PENDING_FILE);
        return;
    }
    const json::Printed printed = json::print(Value(pending_));
    // Written whole and synced under another name, then moved over the old one.
    if (!printed.ok() || !replace_text(*files_, PENDING_FILE, printed.text).ok)
        log_line::warn("MORVANE_SOCIAL", "the claimed mail could not be kept aside");
}

void OnlineSocial::settle_pending() {
    if (pending_.empty() || !sync_ || session_uid_.empty())
        return;
    const CloudGame &g = sync_->game();
    const bool waiting = g.save_pending && g.save_pending();
    const int64_t generation = g.save_generation ? g.save_generation() : 0;
    const Dict *s = state();
    const size_t before = pending_.size();
    smail_erase_if(pending_, [&](const Value &v) {
        const Dict &e = v.get_object();
        // Entries of other accounts stay until their owner is signed in, since this save cannot
        // tell whether they were delivered.
        if (json::text(e, "uid") != session_uid_)
            return false;
        const std::string what = json::text(e, "what"), id = json::text(e, "id");
        if (!sm::holds(smail_saved(s, what == "broadcast" ? "broadcasts" : "server"), id))
            return false;
        // Delivered in this run: it goes once a save after the delivery is on disk. Otherwise the
        // id came from the save that was loaded, which is on disk already.
        const auto it = awaiting_.find(what + "/" + id);
        if (it == awaiting_.end())
            return true;
        if (waiting || generation <= it->second)
            return false;
        awaiting_.erase(it);
        return true;
    });
    if (pending_.size() != before)
        store_pending();
}

void OnlineSocial::redeliver_pending() {
    if (pending_.empty() || !has_game() || read_only())
        return;
    // Iterates over a copy, because each delivery may call settle_pending, which replaces pending_
    // and would invalidate the loop.
    const List held = pending_;
    for (const Value &v : held) {
        const Dict &e = v.get_object();
        if (json::text(e, "uid") != session_uid_)
            continue;
        const std::string what = json::text(e, "what"), id = json::text(e, "id");
        const Dict &row = json::rec(e, "row");
        if (sm::holds(smail_saved(state(), what == "broadcast" ? "broadcasts" : "server"), id))
            continue;
        log_line::info("MORVANE_SOCIAL", "delivering a claimed " + what + " again: " + id);
        // Marks the entry as delivered in this run. Without it settle_pending would take the id
        // for one loaded from disk and drop the entry before a new save is written.
        awaiting_[what + "/" + id] = sync_->game().save_generation ? sync_->game().save_generation() : 0;
        if (what == "broadcast") {
            if (std::optional<broadcasts::Broadcast> b = broadcasts::parse(row))
                deliver_broadcast(*b);
        } else {
            deliver_mail(row);
        }
    }
    // Clears the entries skipped above because the loaded save already holds their ids.
    settle_pending();
}
