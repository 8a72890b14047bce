#include "cloud/guild_client.h"

#include "base/json.h"
#include "base/log.h"
#include "cloud/cloud_backend.h"
#include "cloud/guild_rules.h"
#include "cloud/social_rules.h"

#include <algorithm>
#include <cmath>

namespace guild_client {

namespace {

constexpr std::string_view GUILD_LOG = "guild";

bool guild_digit(char c) {
    return c >= '0' && c <= '9';
}

} // namespace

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

std::string_view error_text(std::string_view code) {
    for (const ErrorText &e : ERRORS)
        if (e.code == code)
            return e.text;
    return error_text("call_failed");
}

std::string failure_reason(std::string_view functions_code) {
    if (functions_code == "UNIMPLEMENTED")
        return "off";
    if (functions_code == "PERMISSION_DENIED")
        return "untrusted";
    return "call_failed";
}

double sendable_damage(double measured) {
    if (!std::isfinite(measured)) {
        log_line::warn(GUILD_LOG, "a boss damage that is no number was sent as 0");
        return 0;
    }
    return std::max(0.0, measured);
}

bool keeps_pending(bool ok, std::string_view reason) {
    // Only the server's own answers settle a finish; "off" and "untrusted" turn the whole call away
    // unread, so the finish waits for guilds to open again.
    return !ok &&
           (reason == "signed_out" || reason == "call_failed" || reason == "off" || reason == "untrusted");
}

bool valid_attempt(std::string_view attempt) {
    if (attempt.size() < 8 || attempt.size() > 64)
        return false;
    return std::all_of(attempt.begin(), attempt.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || guild_digit(c) || c == '_' || c == '-';
    });
}

bool valid_week(std::string_view week) {
    if (week.size() != 8 || week[4] != '-' || week[5] != 'W')
        return false;
    for (size_t i : {0u, 1u, 2u, 3u, 6u, 7u})
        if (!guild_digit(week[i]))
            return false;
    const int number = (week[6] - '0') * 10 + (week[7] - '0');
    return number >= 1 && number <= 53;
}

std::vector<PendingFinish> PendingFinishes::pending() const {
    std::vector<PendingFinish> out;
    const std::optional<std::string> text = files_.read_text(PENDING_PATH);
    if (!text)
        return out;
    const json::Parsed parsed = json::parse(*text);
    if (!parsed.ok() || !parsed.value.is_array()) {
        log_line::warn(GUILD_LOG, "the pending boss finishes could not be read and count as none");
        return out;
    }
    size_t dropped = 0;
    for (const Value &v : parsed.value.get_array()) {
        const Dict *d = v.if_object();
        const Value *damage = d ? d->if_contains("damage") : nullptr;
        PendingFinish f;
        if (d) {
            f.uid = json::text(*d, "uid");
            f.attempt = json::text(*d, "attempt");
            f.week = json::text(*d, "week");
        }
        if (!d || f.uid.empty() || !valid_attempt(f.attempt) || !valid_week(f.week) || !damage ||
            !json::is_number(*damage)) {
            ++dropped;
            continue;
        }
        f.damage = json::num(*d, "damage");
        if (!std::isfinite(f.damage) || f.damage < 0) {
            ++dropped;
            continue;
        }
        out.push_back(std::move(f));
    }
    if (dropped > 0)
        log_line::warn(GUILD_LOG, "dropped " + std::to_string(dropped) + " broken pending boss finishes");
    return out;
}

std::vector<PendingFinish> PendingFinishes::pending_for(std::string_view uid) const {
    std::vector<PendingFinish> out = pending();
    std::erase_if(out, [&](const PendingFinish &f) { return f.uid != uid; });
    return out;
}

FileResult PendingFinishes::remember(const PendingFinish &finish, int64_t now) {
    std::vector<PendingFinish> records = pending();
    std::erase_if(records,
                  [&](const PendingFinish &f) { return f.uid == finish.uid && f.attempt == finish.attempt; });
    records.push_back(finish);
    records.back().damage = sendable_damage(finish.damage);
    // A week key sorts by time, so one behind the week of the grace's start has closed for good.
    const std::string open_week = social_rules::istanbul_week(now - FINISH_GRACE_S);
    std::erase_if(records, [&](const PendingFinish &f) { return f.week < open_week; });
    if (records.size() > PENDING_MAX)
        records.erase(records.begin(), records.end() - static_cast<std::ptrdiff_t>(PENDING_MAX));
    return write(records);
}

FileResult PendingFinishes::forget(std::string_view uid, std::string_view attempt) {
    std::vector<PendingFinish> records = pending();
    const size_t before = records.size();
    std::erase_if(records, [&](const PendingFinish &f) { return f.uid == uid && f.attempt == attempt; });
    if (records.size() == before)
        return {};
    return write(records);
}

FileResult PendingFinishes::write(const std::vector<PendingFinish> &records) {
    List list;
    for (const PendingFinish &f : records)
        list.push_back(Dict{{"uid", f.uid}, {"attempt", f.attempt}, {"week", f.week}, {"damage", f.damage}});
    const json::Printed printed = json::print_sorted(Value(std::move(list)));
    if (!printed.ok())
        return FileResult::fail(printed.error);
    const std::string tmp = std::string(PENDING_PATH) + ".tmp";
    if (FileResult r = files_.write_text(tmp, printed.text); !r)
        return r;
    if (FileResult r = files_.rename(tmp, PENDING_PATH); !r)
        return r;
    return files_.sync_dir("");
}

std::string create_error(std::string_view name, int rank, int64_t diamonds) {
    if (std::string code = guild_rules::name_error(name); !code.empty())
        return code;
    if (rank < guild_rules::CREATE_MIN_RANK)
        return "rank";
    return diamonds < guild_rules::CREATE_COST ? "diamonds" : "";
}

std::string donate_error(int64_t diamonds) {
    return diamonds < guild_rules::DONATE_COST ? "diamonds" : "";
}

std::string rename_error(std::string_view name, int64_t diamonds) {
    if (std::string code = guild_rules::name_error(name); !code.empty())
        return code;
    return diamonds < guild_rules::RENAME_COST ? "diamonds" : "";
}

int64_t accepted_cost(const Dict &answer, int64_t usual) {
    const Value *cost = answer.if_contains("cost");
    if (!cost || !json::is_number(*cost))
        return usual;
    return std::max<int64_t>(0, json::whole(*cost, usual));
}

double beast_atk_pct(const Dict &view, bool beast_enabled) {
    const Value *guild = view.if_contains("guild");
    if (!beast_enabled || !guild || !guild->is_object())
        return 0;
    const double bonus = json::num(json::rec(guild->get_object(), "beast"), "bonus");
    return std::isfinite(bonus)
               ? std::clamp(bonus, 0.0, guild_rules::BEAST_MAX * guild_rules::BEAST_PCT_PER_LEVEL)
               : 0.0;
}

void call_op(const GuildLink &link, std::string_view op, const Dict &data, Done done) {
    if (!link.backend || link.uid.empty()) {
        done(Dict{{"ok", false}, {"reason", "signed_out"}});
        return;
    }
    Dict sent = data;
    sent["op"] = op;
    link.backend->op(
        "call", Dict{{"name", "guild"}, {"data", std::move(sent)}},
        [done = std::move(done)](const Dict &reply) {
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
    PendingFinish kept = finish;
    kept.damage = sendable_damage(finish.damage);
    if (FileResult r = pending.remember(kept, now); !r)
        log_line::warn(GUILD_LOG, "a boss finish could not be kept: " + r.error);
    // Another account's finish waits for that account to sign in again.
    const GuildLink own = link.uid == kept.uid ? link : GuildLink{link.backend, ""};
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
    for (const PendingFinish &f : pending.pending_for(link.uid))
        boss_finish(link, pending, f, now);
}

} // namespace guild_client
