/*
 * Runs guild actions against one server function and brings the answers back into the local game.
 * A typical action checks the name, rank or wallet locally, sends the call, and lets the callback
 * update the view, the wallet or the file of kept finishes. The free functions take what they need
 * as arguments; Client feeds them from the CloudSync node given to setup, which has to come first.
 * A boss attack goes from boss_start to boss_finish, with remember for a pause and retry_pending
 * for finishes that got no verdict. Callbacks hold the Client or the pending file by pointer or
 * reference, so both must outlive calls in flight.
 */
#include "cloud/guild_client.h"

#include "base/format.h"
#include "base/json.h"
#include "base/log.h"
#include "cloud/cloud_backend.h"
#include "cloud/cloud_save_logic.h"
#include "cloud/cloud_sync.h"
#include "cloud/cloud_text.h"
#include "cloud/guild_rules.h"
#include "cloud/social_rules.h"

#include <algorithm>
#include <cmath>
#include <random>

namespace guild_client {

namespace {

constexpr std::string_view GUILD_LOG = "guild";

// The range test does not depend on the locale and copes with a negative char, which std::isdigit
// does not.
bool guild_digit(char c) {
    return c >= '0' && c <= '9';
}

} // namespace

// Two entries carry a rule of their own. "call_failed" must stay listed because error_text falls
// back to it, and "kick_closed" needs its four %s in the order day, time, day, time, as message()
// fills them.
const std::vector<ErrorText> ERRORS = {
    {"off", "Guilds are closed right now."},
    {"untrusted", "This account cannot join right now."},
    {"call_failed", "Could not reach the server. Try again."},
    {"signed_out", "Sign in to use guilds."},
    {"no_name", "Choose a name first."},
    {"no_save", "Play a little first: your progress is still uploading."},
    {"rank", "Reach Pale Silver rank to found a guild."},
    {"diamonds", "Not enough diamonds"},
    {"in_guild", "Already in a guild."},
    {"wait", "You left a guild a moment ago. Try again in 5 minutes."},
    {"kicked", "You cannot apply to this guild for 24 hours."},
    {"full", "This guild is full."},
    {"apply_limit", "You have 5 open applications."},
    {"guild_requests", "This guild has too many applications."},
    {"name_length", "3-16 characters"},
    {"name_chars", "Letters, numbers, _ and single spaces only"},
    {"name_blocked", "Name not allowed"},
    {"name_taken", "Taken"},
    {"notice_length", "Max 80 characters"},
    {"notice_blocked", "Please keep it respectful"},
    {"role", "Only the leader or a vice can do this."},
    {"not_member", "Not in this guild."},
    {"kick_closed", "Removing members is closed from %s %s to %s %s."},
    {"kick_limit", "3 members can be removed a day."},
    {"vice_limit", "A guild has at most 3 vices."},
    {"leader_transfer_first", "Pass the lead to another member first."},
    {"leader_disband", "You are alone: disband the guild instead."},
    {"not_alone", "Only a leader who is alone can disband."},
    {"rename_wait", "The name can be changed once every 7 days."},
    {"done_today", "Done for today."},
    {"locked", "Opens at a higher guild level."},
    {"limit", "Sold out for now."},
    {"coins", "Not enough guild coins."},
    {"no_attempts", "No attacks left today."},
    {"other_guild", "You already fought for another guild this week."},
    {"week_closed", "This week's boss has closed."},
    {"no_guild", "You are not in a guild."},
    {"leader_only", "Only the leader can do this."},
    {"bad_emblem", "Choose a crest."},
    {"no_such_guild", "No guild with that name."},
    {"no_application", "The application is gone."},
};

// The returned view points at a string literal of the table, so it stays valid for the whole run.
std::string_view error_text(std::string_view code) {
    for (const ErrorText &e : ERRORS)
        if (e.code == code)
            return e.text;
    // An unlisted code asks again for "call_failed"; the recursion ends after one step only
    // because that code is in the table.
    return error_text("call_failed");
}

// All three results are reasons that keeps_pending holds on to, so a finish whose call failed in
// transport stays in the file whichever code came back.
std::string failure_reason(std::string_view functions_code) {
    if (functions_code == "UNIMPLEMENTED")
        return "off";
    if (functions_code == "PERMISSION_DENIED")
        return "untrusted";
    return "call_failed";
}

double sendable_damage(double measured) {
    // This test has to come before std::max, which would let positive infinity through. NaN and
    // both infinities become 0 with a warning; a negative number is raised to 0 silently, so -5
    // gives 0 and 12.5 stays 12.5.
    if (!std::isfinite(measured)) {
        log_line::warn(GUILD_LOG, "a boss damage that is no number was sent as 0");
        return 0;
    }
    return std::max(0.0, measured);
}

// A refusal such as "week_closed" gives false, so the record is dropped as settled; "call_failed"
// gives true and the record stays. With `ok` true the reason is not looked at.
bool keeps_pending(bool ok, std::string_view reason) {
    // Only the server's own answers settle a finish; "off" and "untrusted" turn the whole call away
    // unread, so the finish waits for guilds to open again.
    return !ok &&
           (reason == "signed_out" || reason == "call_failed" || reason == "off" || reason == "untrusted");
}

// Ids from new_attempt_id are 22 characters long, well inside the limits given here.
bool valid_attempt(std::string_view attempt) {
    return cloud_text::plain_id(attempt, 8, 64);
}

bool valid_week(std::string_view week) {
    // The size is tested first, which makes the fixed indexes below valid: in "2026-W47" the dash
    // is at 4, the W at 5 and the week number at 6 and 7.
    if (week.size() != 8 || week[4] != '-' || week[5] != 'W')
        return false;
    for (size_t i : {0u, 1u, 2u, 3u, 6u, 7u})
        if (!guild_digit(week[i]))
            return false;
    // For "2026-W47" this is 4 * 10 + 7 = 47. "00" and "54" are refused; 53 is accepted for any
    // year.
    const int number = (week[6] - '0') * 10 + (week[7] - '0');
    return number >= 1 && number <= 53;
}

// The fields are positional. Of the three functions, the first tests a whole record, the second
// refuses a bad damage with nullopt, and the third turns a bad damage into 0 instead: NaN is
// nullopt to the second and 0 to the third.
const pending_finishes::Kind PENDING_KIND{
    PENDING_PATH,
    GUILD_LOG,
    "boss finishes",
    [](const PendingFinish &f) { return !f.uid.empty() && valid_attempt(f.attempt) && valid_week(f.week); },
    [](double damage) { return std::isfinite(damage) && damage >= 0 ? std::optional(damage) : std::nullopt; },
    [](double damage) { return sendable_damage(damage); },
    FINISH_GRACE_S,
    PENDING_MAX,
};

// Filters a separate list, so the records of other accounts stay where they are for their own
// sign-in.
std::vector<PendingFinish> PendingFinishes::pending_for(std::string_view uid) const {
    std::vector<PendingFinish> out = pending();
    std::erase_if(out, [&](const PendingFinish &f) { return f.uid != uid; });
    return out;
}

// The first failing check decides the code: a bad name is reported before a low rank, and a low
// rank before an empty wallet. Holding exactly CREATE_COST is enough.
std::string create_error(std::string_view name, int rank, int64_t diamonds,
                         const social_rules::WordList &words) {
    if (std::string code = guild_rules::name_error(name, words); !code.empty())
        return code;
    if (rank < guild_rules::CREATE_MIN_RANK)
        return "rank";
    return diamonds < guild_rules::CREATE_COST ? "diamonds" : "";
}

std::string donate_error(int64_t diamonds) {
    return diamonds < guild_rules::DONATE_COST ? "diamonds" : "";
}

std::string rename_error(std::string_view name, int64_t diamonds, const social_rules::WordList &words) {
    if (std::string code = guild_rules::name_error(name, words); !code.empty())
        return code;
    return diamonds < guild_rules::RENAME_COST ? "diamonds" : "";
}

// A cost of 0 is a real answer and is kept, so pay_diamonds then takes nothing. A missing or
// non-numeric cost falls back to `usual`, and a negative one becomes 0, so an answer of -50 cannot
// add diamonds to the wallet.
int64_t accepted_cost(const Dict &answer, int64_t usual) {
    const Value *cost = answer.if_contains("cost");
    if (!cost || !json::is_number(*cost))
        return usual;
    return std::max<int64_t>(0, json::whole(*cost, usual));
}

double beast_atk_pct(const Dict &view, bool beast_enabled) {
    const Value *guild = view.if_contains("guild");
    // The null guild that leave_local writes fails is_object and ends here with 0.
    if (!beast_enabled || !guild || !guild->is_object())
        return 0;
    const double bonus = json::num(json::rec(guild->get_object(), "beast"), "bonus");
    // std::clamp would hand NaN back unchanged, so the finite test must come first. The upper
    // bound is the bonus of a beast at its highest level, whatever the answer claims.
    return std::isfinite(bonus)
               ? std::clamp(bonus, 0.0, guild_rules::BEAST_MAX * guild_rules::BEAST_PCT_PER_LEVEL)
               : 0.0;
}

// `done` must hold a callable, since it is invoked without a test; callers with an optional one
// wrap it first. It may run before this function returns, as it does when signed out.
void call_op(const GuildLink &link, std::string_view op, const Dict &data, Done done) {
    if (!link.backend || link.uid.empty()) {
        done(Dict{{"ok", false}, {"reason", "signed_out"}});
        return;
    }
    // Works on a copy so that "op" can be added; an "op" already in `data` would be overwritten.
    Dict sent = data;
    sent["op"] = op;
    link.backend->op(
        "call", Dict{{"name", "guild"}, {"data", std::move(sent)}},
        [done = std::move(done)](const Dict &reply) {
            // There are two levels of `ok`. This one says whether the call got through; the one
            // inside "data" is the server's verdict, so a reply with `ok` true can still hold an
            // answer with `ok` false and a reason such as "full".
            if (!json::flag(reply, "ok")) {
                done(Dict{{"ok", false}, {"reason", failure_reason(json::text(reply, "functions_code"))}});
                return;
            }
            Dict answer = json::rec(reply, "data");
            if (!answer.contains("ok"))
                answer["ok"] = true;
            done(answer);
        });
}

void boss_finish(const GuildLink &link, PendingFinishes &pending, const PendingFinish &finish, int64_t now,
                 Done done) {
    // Cleans the damage once, so the file and the call carry the same number.
    PendingFinish kept = finish;
    kept.damage = sendable_damage(finish.damage);
    // Keeping comes before sending, so a crash or lost connection during the call leaves the
    // record on disk. A failed write is only logged and the finish is still sent.
    if (FileResult r = pending.remember(kept, now); !r)
        log_line::warn(GUILD_LOG, "a boss finish could not be kept: " + r.error);
    // Another account's finish waits for that account to sign in again.
    const GuildLink own = link.uid == kept.uid ? link : GuildLink{link.backend, ""};
    // With the uid emptied, call_op answers "signed_out" at once; keeps_pending is true for that,
    // so the record stays in the file and `done` hears the refusal.
    call_op(own, "boss_finish", Dict{{"attempt", kept.attempt}, {"week", kept.week}, {"damage", kept.damage}},
            [&pending, kept, done = std::move(done)](const Dict &answer) {
                if (!keeps_pending(json::flag(answer, "ok"), json::text(answer, "reason")))
                    pending.forget(kept.uid, kept.attempt);
                if (done)
                    done(answer);
            });
}

void retry_pending(const GuildLink &link, PendingFinishes &pending, int64_t now) {
    if (!link.backend || link.uid.empty())
        return;
    // The loop runs over its own list, so a callback that forgets a record during the call does
    // not disturb it.
    for (const PendingFinish &f : pending.pending_for(link.uid))
        boss_finish(link, pending, f, now);
}

std::string message(std::string_view code, const reset_clock::Translate &tr, int bias) {
    // Only "kick_closed" has placeholders; every other code returns its English text here without
    // passing through `tr`.
    if (code != "kick_closed")
        return std::string(error_text(code));
    // The template is translated with its %s still in place, because a filled text changes with
    // the device's zone and would match no fixed translation key.
    const std::string tmpl = tr ? tr(error_text(code)) : std::string(error_text(code));
    // The offsets are minutes from the weekly reset. If the reset fell on Monday 00:00 local time,
    // the window would read from Sunday 23:00 to Monday 00:10.
    const reset_clock::WeekPoint from = reset_clock::week_point(-60, bias);
    const reset_clock::WeekPoint to = reset_clock::week_point(10, bias);
    return fill(tmpl,
                {reset_clock::day_name(from.day, tr), from.time, reset_clock::day_name(to.day, tr), to.time});
}

std::string new_attempt_id() {
    static constexpr std::string_view ALPHABET = "0123456789abcdefghijklmnopqrstuvwxyz";
    std::random_device seed;
    std::seed_seq seeds{seed(), seed(), seed(), seed()};
    std::mt19937_64 draw(seeds);
    // Both ends of this distribution are inclusive, hence the - 1: the 36 characters have indexes
    // 0 to 35.
    std::uniform_int_distribution<size_t> pick(0, ALPHABET.size() - 1);
    std::string id = "gb";
    for (int i = 0; i < 20; ++i)
        id += ALPHABET[pick(draw)];
    return id;
}

namespace {

Dict guild_refused(std::string_view reason) {
    return Dict{{"ok", false}, {"reason", reason}};
}

// Hands out a reference, so a list the game supplies must live as long as the caller uses it.
// Without a node or a list, the built-in NO_WORDS applies.
const social_rules::WordList &guild_words(const CloudSync *sync) {
    return sync && sync->game().social.words ? *sync->game().social.words : social_rules::NO_WORDS;
}

} // namespace

void Client::setup(CloudSync &sync, FileSystem *files) {
    sync_ = &sync;
    // Without this, a second setup with null `files` would go on using the file object of the
    // first.
    box_.reset();
    if (files)
        box_.emplace(*files);
}

bool Client::enabled() const {
    return sync_ && sync_->signed_in() && json::flag(sync_->features(), "guild");
}

// The beast depends on the guild switch too: with "guild" off this is false even when
// "guild_beast" is on.
bool Client::beast_enabled() const {
    return enabled() && json::flag(sync_->features(), "guild_beast");
}

// Signed out, the backend is still passed on but the uid is empty, which is what call_op and
// retry_pending test for. Each call builds the link afresh, so a change of account takes effect
// with the next call.
GuildLink Client::link() const {
    if (!sync_ || !sync_->signed_in())
        return GuildLink{sync_ ? sync_->backend() : nullptr, ""};
    return GuildLink{sync_->backend(), sync_->uid()};
}

// Callbacks use this because the player may sign out or switch account while a call is in flight.
// If A asked and B is signed in when the answer comes, it is false and B's view and wallet stay
// untouched.
bool Client::for_account(const std::string &asked_for) const {
    return sync_ && sync_->signed_in() && sync_->uid() == asked_for;
}

int64_t Client::now() const {
    return sync_ ? sync_->social().now_s() : 0;
}

std::string Client::gid() const {
    const Value *guild = view_.if_contains("guild");
    if (!guild || !guild->is_object())
        return "";
    // The id names the chat channel and its document path: an id that is not one plain name counts
    // as no guild.
    std::string id = json::text(guild->get_object(), "id");
    return cloud_text::plain_id(id, 1, 64) ? id : "";
}

std::string Client::channel() const {
    const std::string id = gid();
    return id.empty() ? "" : "g_" + id;
}

const social_rules::WordList &Client::words() const {
    return guild_words(sync_);
}

// A wallet that cannot be read counts as 0, and so does a negative one.
int64_t Client::diamonds() const {
    if (!sync_ || !sync_->game().diamonds)
        return 0;
    return std::max<int64_t>(0, sync_->game().diamonds().value_or(0));
}

int Client::rank() const {
    const Dict *state = sync_ && sync_->game().state ? sync_->game().state() : nullptr;
    // The limit is applied while the value is still 64 bits wide; narrowing first could wrap a
    // huge rank into a small or negative int.
    return state ? int(std::min<int64_t>(cloud_save_logic::rank_of(*state), 1000)) : 0;
}

void Client::call_op(std::string_view op, const Dict &data, Done done) {
    // The namespace is spelled out because the plain name would find this member instead of the
    // free function.
    guild_client::call_op(link(), op, data, std::move(done));
}

void Client::refresh(Done done, bool with_fighter) {
    Dict data;
    // The fighter is optional: without a callback, or with an empty record, "get" goes out with no
    // "snap" field.
    if (with_fighter && sync_ && sync_->game().social.guild.fighter)
        if (Dict snap = sync_->game().social.guild.fighter(); !snap.empty())
            data["snap"] = std::move(snap);
    // The uid is taken before sending, so the callback can compare the account that asked with the
    // one signed in by then.
    const std::string asked_for = link().uid;
    call_op("get", data, [this, asked_for, done = std::move(done)](const Dict &answer) {
        // A failed refresh, or one for an account that has gone, leaves the view as it was.
        if (json::flag(answer, "ok") && for_account(asked_for)) {
            // The view is replaced whole, and note_guild must come after it because the channel
            // and the bonus are worked out from the new view. `done` hears the answer even when
            // the view was left alone.
            view_ = answer;
            note_guild();
        }
        if (done)
            done(answer);
    });
}

void Client::note_guild() {
    if (set_guild_channel)
        set_guild_channel(channel());
    // The bonus has to be stored before recalculate runs, or the hero's stats would be worked out
    // with the old one.
    beast_atk_pct_ = guild_client::beast_atk_pct(view_, beast_enabled());
    if (sync_ && sync_->game().social.guild.recalculate)
        sync_->game().social.guild.recalculate();
}

void Client::leave_local() {
    const Dict me = json::rec(view_, "me");
    // The explicit null guild makes gid() and channel() empty and the bonus 0, so note_guild
    // clears all three effects without asking the server.
    view_ = Dict{{"ok", true}, {"guild", nullptr}, {"me", me}};
    note_guild();
}

void Client::end_session() {
    view_ = Dict{};
    // Read before the bonus is cleared, so the stats are recalculated only if they had one.
    // started_ is left alone on purpose of its use in owner_of: a finish made after the sign-out
    // still finds its account.
    const bool had_bonus = beast_atk_pct_ != 0.0;
    beast_atk_pct_ = 0.0;
    if (had_bonus && sync_ && sync_->game().social.guild.recalculate)
        sync_->game().social.guild.recalculate();
}

// Called after the server has accepted a spend, so it brings the local wallet in line rather than
// deciding whether the player can pay.
bool Client::pay_diamonds(int64_t cost, std::string_view reason) {
    if (!sync_ || cost <= 0)
        return true;
    const CloudGame &game = sync_->game();
    const Dict *state = game.state ? game.state() : nullptr;
    // With no saved game or no way to reach the wallet there is nothing to take here; true keeps
    // paid_call from marking the answer as unsaved.
    if (!state || state->empty() || !game.diamonds || !game.set_diamonds)
        return true;
    const int64_t held = std::max<int64_t>(0, game.diamonds().value_or(0));
    // A wallet of 300 charged 200 keeps 100. Charged 500 it stops at 0, and the spend reported
    // below is 300, the amount that really left.
    const int64_t left = std::max<int64_t>(0, held - cost);
    // The wallet is changed before saving so that the save contains the new count. A game without
    // a save function is treated like a failed save.
    game.set_diamonds(left);
    if (!game.save || !game.save()) {
        // The server has charged already; the next upload carries this wallet and the server takes
        // it as its new count.
        log_line::warn(GUILD_LOG, "a guild payment could not be saved; the wallet is as it was");
        game.set_diamonds(held);
        if (game.changed)
            game.changed();
        return false;
    }
    // Reported once the change is on disk: what left the wallet.
    if (game.analytics && held > left)
        game.analytics->spend("diamond", held - left, reason);
    if (game.changed)
        game.changed();
    sync_->request_upload(reason, true);
    return true;
}

// Shared path of the three actions that cost diamonds. Payment is tried only for a successful
// answer to the account still signed in, and only a failed save adds `saved` false. The reason is
// copied into a string because the callback may run after the caller's text is gone.
void Client::paid_call(std::string_view op, Dict data, int64_t usual, std::string_view reason, Done done) {
    const std::string asked_for = link().uid;
    call_op(
        op, data,
        [this, asked_for, usual, reason = std::string(reason), done = std::move(done)](const Dict &answer) {
            Dict result = answer;
            // The account that was charged is the one whose game is loaded, so a payment for
            // an account that has gone is left to the next cloud save.
            if (json::flag(answer, "ok") && for_account(asked_for) &&
                !pay_diamonds(accepted_cost(answer, usual), reason))
                result["saved"] = false;
            done(result);
        });
}

// A failed check calls `done` before returning and sends nothing. The cost passed on is only the
// fallback for an answer that names none.
void Client::create(std::string_view name, Done done) {
    if (std::string code = create_error(name, rank(), diamonds(), guild_words(sync_)); !code.empty())
        return done(guild_refused(code));
    paid_call("create", Dict{{"name", name}}, guild_rules::CREATE_COST, "guild_create", std::move(done));
}

void Client::donate(Done done) {
    if (std::string code = donate_error(diamonds()); !code.empty())
        return done(guild_refused(code));
    paid_call("donate", Dict{}, guild_rules::DONATE_COST, "guild_donate", std::move(done));
}

void Client::rename(std::string_view name, Done done) {
    if (std::string code = rename_error(name, diamonds(), guild_words(sync_)); !code.empty())
        return done(guild_refused(code));
    paid_call("rename", Dict{{"name", name}}, guild_rules::RENAME_COST, "guild_rename", std::move(done));
}

void Client::list(std::string_view q, Done done) {
    std::string query = cloud_text::trimmed(q);
    // std::tolower is undefined for negative values other than EOF, so each byte is taken as
    // unsigned char; bytes of non-ASCII text would otherwise be negative where char is signed. "
    // Iron Wolves " is searched as "iron wolves".
    std::transform(query.begin(), query.end(), query.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    call_op("list", Dict{{"q", query}}, std::move(done));
}

void Client::info(std::string_view guild_id, Done done) {
    call_op("info", Dict{{"gid", guild_id}}, std::move(done));
}

void Client::card_guild(std::string_view player_uid, NameDone done) {
    const GuildLink l = link();
    // A uid that is not one plain path segment never reaches the document path.
    const bool plain = !player_uid.empty() && player_uid.size() <= 128 &&
                       player_uid.find_first_of("/.\\") == std::string_view::npos;
    // Every failure gives the same "", so a caller cannot tell a player without a guild from a
    // lost connection. A uid such as "a/b" is refused because it would add a segment to the path.
    if (!l.backend || l.uid.empty() || !enabled() || !plain)
        return done("");
    l.backend->op("get_doc", Dict{{"path", "users/" + std::string(player_uid) + "/public/guild"}},
                  [done = std::move(done)](const Dict &reply) {
                      // `ok` says the read worked and `exists` that there is a document; a name is
                      // read only when both hold.
                      if (!json::flag(reply, "ok") || !json::flag(reply, "exists"))
                          return done("");
                      done(json::text(json::rec(reply, "data"), "name"));
                  });
}

// Needs a view with a guild, so a successful refresh has to come first; without one the channel is
// empty and nothing is asked.
void Client::load_history() {
    const GuildLink l = link();
    const std::string asked = channel();
    if (!l.backend || l.uid.empty() || asked.empty())
        return;
    // Descending order with a limit picks the newest page, and the rows are passed on in the order
    // received, newest first.
    l.backend->op("query",
                  Dict{{"collection", "chat/" + asked + "/messages"},
                       {"order", "created_at"},
                       {"desc", true},
                       {"limit", social_rules::CHAT_PAGE}},
                  [this, asked, asked_for = l.uid](const Dict &reply) {
                      // The player left or changed guilds meanwhile: this history is another guild's.
                      if (!json::flag(reply, "ok") || !for_account(asked_for) || channel() != asked ||
                          !on_chat)
                          return;
                      List messages;
                      for (const Value &row : json::list(reply, "rows")) {
                          if (!row.is_object())
                              continue;
                          Dict message = row.get_object();
                          // The row's "_id" is copied to "id", replacing any "id" the message
                          // itself carried.
                          message["id"] = json::text(message, "_id");
                          messages.emplace_back(std::move(message));
                      }
                      on_chat(Dict{{"channel", asked}, {"ok", true}, {"messages", std::move(messages)}});
                  });
}

void Client::boss_start(Done done) {
    // The id is made here rather than by the server, so the same value links the start, the entry
    // in started_, the kept record and the finish.
    const std::string attempt = new_attempt_id();
    const std::string asked_for = link().uid;
    call_op("boss_start", Dict{{"attempt", attempt}},
            [this, attempt, asked_for, done = std::move(done)](const Dict &answer) {
                Dict result = answer;
                if (json::flag(answer, "ok")) {
                    result["attempt"] = attempt;
                    started_.emplace_back(attempt, asked_for);
                    // Keeps at most 16 starts: the 17th pushes out the oldest, whose owner is then
                    // found by the fallbacks in owner_of.
                    if (started_.size() > PENDING_MAX)
                        started_.erase(started_.begin());
                }
                done(result);
            });
}

// The recorded start wins over the current sign-in. If A starts an attack, signs out and B signs
// in, the finish is filed under A, is not sent with B's link, and waits for a retry_pending with A
// signed in.
std::string Client::owner_of(std::string_view attempt) const {
    for (const auto &[id, uid] : started_)
        if (id == attempt)
            return uid;
    if (sync_ && sync_->signed_in())
        return sync_->uid();
    // Signed out since: the account the save on this device belongs to.
    return sync_ ? sync_->save_owner() : "";
}

void Client::boss_finish(std::string_view attempt, std::string_view week, double damage, Done done) {
    const PendingFinish finish{owner_of(attempt), std::string(attempt), std::string(week), damage};
    // Without a file or an owner there is nothing to keep the finish under, so it is sent once
    // through the current link; if that call fails, no retry follows.
    if (!box_ || finish.uid.empty()) {
        if (finish.uid.empty())
            log_line::warn(GUILD_LOG, "a boss finish of no known account cannot be kept");
        return call_op(
            "boss_finish",
            Dict{{"attempt", finish.attempt}, {"week", finish.week}, {"damage", sendable_damage(damage)}},
            [done = std::move(done)](const Dict &answer) {
                if (done)
                    done(answer);
            });
    }
    guild_client::boss_finish(link(), *box_, finish, now(), std::move(done));
}

std::vector<PendingFinish> Client::pending() const {
    return box_ && sync_ ? box_->pending_for(link().uid) : std::vector<PendingFinish>{};
}

// Only writes the record and sends nothing. From then on retry_pending treats it like any other
// kept finish and would send the damage so far.
void Client::remember(std::string_view attempt, std::string_view week, double damage) {
    const PendingFinish finish{owner_of(attempt), std::string(attempt), std::string(week), damage};
    if (!box_ || finish.uid.empty())
        return;
    if (FileResult r = box_->remember(finish, now()); !r)
        log_line::warn(GUILD_LOG, "a paused boss attack could not be kept: " + r.error);
}

void Client::forget(std::string_view attempt) {
    // The owner must come out the same as when the record was kept. started_ lives in memory only,
    // so after a restart owner_of relies on the signed-in account or the owner of the save.
    if (box_)
        box_->forget(owner_of(attempt), attempt);
}

void Client::retry_pending() {
    if (box_)
        guild_client::retry_pending(link(), *box_, now());
}

} // namespace guild_client
