/*
 * Runs the weekly world boss and reads the weekly league for the game's screens. A boss attempt
 * goes from `start`, which draws its id and asks the server to open it, to `finish`, which bounds
 * the damage, keeps the closing in a file and then reports it. `retry_pending` sends kept closings
 * again through `finish` until the server accepts or finally refuses them. `fetch_boss` and
 * `fetch_league` chain several reads and hand one combined record to `done`. The work hangs on the
 * `OnlineSocial` passed in, whose address the reply callbacks keep, so it must still exist when a
 * reply arrives.
 */
#include "cloud/competitive_client.h"

#include "base/log.h"
#include "cloud/board_cache.h"
#include "cloud/cloud_backend.h"
#include "cloud/cloud_sync.h"
#include "cloud/cloud_text.h"
#include "cloud/guild_client.h"
#include "cloud/online_social.h"
#include "cloud/server_competitive.h"
#include "cloud/social_rules.h"

#include <sodium.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>

namespace competitive_client {

namespace {

constexpr std::string_view BOSS_LOG = "MORVANE_WORLD_BOSS";
constexpr std::string_view ATTEMPT_CHARS = "0123456789abcdefghijklmnopqrstuvwxyz";
constexpr size_t ATTEMPT_DRAWN = 20;

// Null when the social node has no sync node, or when that node was made without a transport;
// callers test for it before any request.
cloud_backend::Backend *boss_transport(const OnlineSocial &social) {
    return social.sync() ? social.sync()->backend() : nullptr;
}

Dict boss_failed(std::string_view code) {
    return Dict{{"ok", false}, {"error_code", code}};
}

// A total or best from the server: a finite number, never below 0.
double boss_amount(const Dict &d, std::string_view key) {
    // A missing or unusable number becomes 0, so screens and sorting never meet NaN or a negative
    // total.
    return std::max(0.0, json::finite_of(d, key).value_or(0.0));
}

// An id the server hands back before it names a document path.
bool boss_path_safe(std::string_view id) {
    return cloud_text::plain_id(id, 1, server_competitive::ATTEMPT_ID_MAX);
}

// The server's reply data with its counts read bounded.
Dict boss_answer(const Dict &reply) {
    const Value *data = reply.if_contains("data");
    Dict out = data && data->is_object() ? data->get_object() : Dict{};
    // A key the server left out stays out instead of turning into 0, so a caller can still tell an
    // absent count from a real zero.
    for (std::string_view key : {"damage", "total", "best", "hp", "boss_damage"})
        if (out.contains(key))
            out[key] = boss_amount(out, key);
    if (const Value *left = out.if_contains("attempts_left"))
        out["attempts_left"] = std::max<int64_t>(0, json::whole(*left, 0));
    return out;
}

// Without a transport the reply runs at once, before this function returns, so a caller must have
// its state ready before calling. The failure has the same shape as one from the transport, and
// one handler serves both.
void boss_call(OnlineSocial &social, const Dict &data, cloud_backend::OpCallback reply) {
    cloud_backend::Backend *transport = boss_transport(social);
    if (!transport)
        return reply(cloud_backend::failure("signed_out"));
    transport->op("call", Dict{{"name", "worldBossHit"}, {"data", data}}, std::move(reply));
}

// A kept closing names a valid attempt and week; its damage is held to what a closing may report, so
// an edited file never sends NaN or too much.
const pending_finishes::Kind BOSS_PENDING{
    PENDING_PATH,
    BOSS_LOG,
    "world boss closings",
    [](const PendingFinish &f) {
        return server_competitive::attempt_id_ok(f.attempt) && guild_client::valid_week(f.week);
    },
    [](double damage) { return sendable_damage(damage, server_competitive::MAX_REPORTED_DAMAGE); },
    nullptr,
    server_competitive::FINISH_GRACE_S,
    PENDING_MAX,
};

// The place counts from 1 in the order of `rows`, so the rows must already be sorted; 0 means the
// player is not listed.
int64_t boss_place(const List &rows, std::string_view uid) {
    for (size_t i = 0; i < rows.size(); ++i)
        if (rows[i].is_object() && json::text(rows[i].get_object(), "_id") == uid)
            return int64_t(i) + 1;
    return 0;
}

} // namespace

// A switch counts as on only when it is a real boolean true: without a sync node, with the key
// missing or with a value such as 1 or "true", the feature stays off.
bool enabled(const OnlineSocial *social, std::string_view key) {
    const CloudSync *sync = social ? social->sync() : nullptr;
    if (!sync)
        return false;
    const Value *on = sync->features().if_contains(key);
    return on && on->is_bool() && on->get_bool();
}

std::string week(const OnlineSocial &social) {
    return social_rules::istanbul_week(social.now_s());
}

// The week number picks the boss, so the ids take turns: "2031-W12" reads the digits after "-W" as
// 12 and takes index 12 modulo the number of ids. A key without "-W" or digits gives 0, the first
// id. The `n < 1000` test stops a long run of digits before it can overflow.
std::string boss_id_for(std::string_view week_key) {
    int64_t n = 0;
    if (const size_t at = week_key.find("-W"); at != std::string_view::npos)
        for (size_t i = at + 2; i < week_key.size() && week_key[i] >= '0' && week_key[i] <= '9' && n < 1000;
             ++i)
            n = n * 10 + (week_key[i] - '0');
    const auto &ids = social_rules::WORLD_BOSS_IDS;
    return std::string(ids[size_t(n) % ids.size()]);
}

std::string new_attempt_id() {
    // `sodium_init` may be called again at no harm, as it returns 1 once the library is ready; a
    // negative result means no usable random source, and then no id is made at all.
    if (sodium_init() < 0)
        std::abort();
    std::string id = "wb";
    // `randombytes_uniform` draws each of the 36 characters equally often, which a plain remainder
    // of a random byte would not. With the "wb" prefix the id is 22 bytes long.
    for (size_t i = 0; i < ATTEMPT_DRAWN; ++i)
        id += ATTEMPT_CHARS[randombytes_uniform(uint32_t(ATTEMPT_CHARS.size()))];
    return id;
}

std::string message(std::string_view code) {
    return call_codes::message(code, ERRORS);
}

std::string failure_code(const Dict &reply) {
    return call_codes::failure_code(reply, CODES);
}

// These answers will not change on another try, so `finish` forgets the kept closing. Any other
// code, such as a lost connection, leaves it in the file for `retry_pending`.
bool final_code(std::string_view code) {
    for (std::string_view settled : {"week_closed", "not_open", "untrusted", "no_save", "invalid", "off"})
        if (code == settled)
            return true;
    return false;
}

// Damage is sent as a whole number from 0 up to the cap: 1234.9 against a `most` of 1000.5 gives
// 1000, if the reporting limit is not lower still. A negative damage gives 0, and a `most` that is
// not finite falls back to the reporting limit. Nullopt is kept for damage that is itself NaN or
// infinite.
std::optional<double> sendable_damage(double damage, double most) {
    if (!std::isfinite(damage))
        return std::nullopt;
    const double bound = std::isfinite(most) ? std::clamp(most, 0.0, server_competitive::MAX_REPORTED_DAMAGE)
                                             : server_competitive::MAX_REPORTED_DAMAGE;
    return std::clamp(std::floor(damage), 0.0, std::floor(bound));
}

// The most damage that `bars` emptied bars plus the one in progress can hold: 3 bars of 500 give
// (3 + 1) * 500 = 2000. A negative count is read as 0, which still leaves one bar.
double bars_hold(int64_t bars, double bar_hp) {
    // Written as a negated comparison so that a NaN bar also ends here; `bar_hp <= 0.0` would let
    // it through.
    if (!(bar_hp > 0.0))
        return 0.0;
    const double held = double(std::max<int64_t>(0, bars) + 1) * bar_hp;
    return std::isfinite(held) ? held : server_competitive::MAX_REPORTED_DAMAGE;
}

std::vector<PendingFinish> pending(FileSystem &files) {
    return pending_finishes::File(files, BOSS_PENDING).pending();
}

FileResult _remember(FileSystem &files, const PendingFinish &entry, int64_t now_s) {
    return pending_finishes::File(files, BOSS_PENDING).remember(entry, now_s);
}

FileResult _forget(FileSystem &files, std::string_view uid, std::string_view attempt) {
    return pending_finishes::File(files, BOSS_PENDING).forget(uid, attempt);
}

// The id is drawn on the device and sent along, so the caller gets back the same id it must later
// pass to `finish`. `done` is called without a test here and must not be empty, unlike in
// `finish`.
void start(OnlineSocial &social, Done done, bool ad) {
    const std::string attempt = new_attempt_id();
    Dict data{{"phase", "start"}, {"attempt", attempt}};
    if (ad)
        data["ad"] = true;
    OnlineSocial *owner = &social;
    boss_call(social, data, [owner, attempt, done](const Dict &reply) {
        if (!json::flag(reply, "ok"))
            return done(boss_failed(failure_code(reply)));
        const Dict answer = boss_answer(reply);
        const std::string given = json::text(answer, "week");
        // The server's week wins over the local one, since the closing has to name the week the
        // attempt was opened in; around the turn of the week the two can differ.
        done(Dict{{"ok", true},
                  {"attempt", attempt},
                  {"week", given.empty() ? week(*owner) : given},
                  {"attempts_left", json::whole(answer, "attempts_left", 0)}});
    });
}

void finish(OnlineSocial &social, std::string_view attempt, std::string_view week_key, double damage,
            double most, Done done) {
    const std::optional<double> sent = sendable_damage(damage, most);
    if (!sent) {
        log_line::warn(BOSS_LOG, "a world boss damage that is no number was not sent");
        if (done)
            done(boss_failed("invalid"));
        return;
    }
    // The account is taken now, not when the reply comes, so a sign-out or account switch in
    // between still forgets the right entry.
    const PendingFinish entry{social.uid(), std::string(attempt), std::string(week_key), *sent};
    // Kept first, so the damage outlives a lost reply or a closed app; a failed write still sends.
    if (FileSystem *files = social.files())
        if (!_remember(*files, entry, social.now_s()))
            log_line::info(BOSS_LOG, "the world boss closing could not be kept");
    OnlineSocial *owner = &social;
    const Dict data{
        {"phase", "finish"}, {"attempt", entry.attempt}, {"week", entry.week}, {"damage", entry.damage}};
    boss_call(social, data, [owner, entry, done](const Dict &reply) {
        const bool ok = json::flag(reply, "ok");
        const std::string code = ok ? "" : failure_code(reply);
        if (ok || final_code(code))
            if (FileSystem *files = owner->files())
                _forget(*files, entry.uid, entry.attempt);
        // The new damage changes the totals, so cached boards under this prefix would show an old
        // standing.
        if (ok)
            board_cache::drop(*owner, "worldboss/");
        if (!done)
            return;
        // A failed closing passes on just `ok` and `error_code`, none of the server's data.
        Dict out = ok ? boss_answer(reply) : Dict{};
        out["ok"] = ok;
        out["error_code"] = code;
        done(out);
    });
}

// Only closings of the signed-in account are sent; those of another account wait in the file until
// it signs in again.
void retry_pending(OnlineSocial &social) {
    FileSystem *files = social.files();
    if (!files || !social.signed_in())
        return;
    const std::string me = social.uid();
    // `pending` returns its own list, so `finish` may rewrite the file during the loop. The cap
    // from the fight is no longer known here, but it was already applied before the damage was
    // kept, so the general limit is enough.
    for (const PendingFinish &f : pending(*files))
        if (f.uid == me)
            finish(social, f.attempt, f.week, f.damage, server_competitive::MAX_REPORTED_DAMAGE);
}

void retry_all_pending(OnlineSocial &social) {
    retry_pending(social);
    social.guild().retry_pending();
}

// Puts the player's fresh total into a board that may be older. With a limit of 3, the rows A 50,
// me 20, B 10 and a total of 60 become me 60, A 50, B 10. A total of 0 takes the player's row off
// the board, and a player ranked below the limit is cut like anyone else.
List merge_own(const List &rows, std::string_view my_uid, std::string_view my_name, double total,
               size_t limit) {
    List out;
    const Dict *mine = nullptr;
    for (const Value &v : rows) {
        const Dict *row = v.if_object();
        if (row && json::text(*row, "_id") == my_uid) {
            // The first of several own rows supplies the name and other fields; all of them are
            // left out of `out`, so the player can't appear twice. The pointer stays valid because
            // `rows` is not changed.
            mine = mine ? mine : row;
            continue;
        }
        out.push_back(v);
    }
    if (total > 0.0) {
        Dict own = mine ? *mine : Dict{{"_id", my_uid}, {"name", my_name}};
        own["total"] = total;
        out.push_back(std::move(own));
    }
    const auto total_of = [](const Value &v) {
        return v.is_object() ? json::finite_of(v.get_object(), "total").value_or(0.0) : 0.0;
    };
    // The sort is stable and the own row was added last, so on equal totals the player stands
    // behind the others.
    std::stable_sort(out.begin(), out.end(),
                     [&](const Value &a, const Value &b) { return total_of(a) > total_of(b); });
    if (out.size() > limit)
        out.erase(out.begin() + std::ptrdiff_t(limit), out.end());
    return out;
}

// Three reads follow one another: the week's boss, the board through the cache, then the player's
// own entry. The week and account are fixed at the start and carried along, so all three speak of
// the same ones even if the week turns meanwhile.
void fetch_boss(OnlineSocial &social, Done done) {
    cloud_backend::Backend *transport = boss_transport(social);
    if (!social.signed_in() || !transport)
        return done(Dict{{"ok", false}, {"error_code", "signed_out"}, {"rows", List{}}});
    const std::string wk = week(social);
    const std::string me = social.uid();
    OnlineSocial *owner = &social;
    transport->op(
        "get_doc", Dict{{"path", "worldboss/" + wk}}, [owner, transport, wk, me, done](const Dict &doc) {
            const bool doc_ok = json::flag(doc, "ok");
            const Value *data = doc.if_contains("data");
            // A boss document that doesn't exist yet is no failure: the read stays ok and `hp` and
            // `damage` show 0.
            const Dict boss = doc_ok && json::flag(doc, "exists") && data && data->is_object()
                                  ? data->get_object()
                                  : Dict{};
            const std::string doc_error = doc_ok ? "" : json::text(doc, "error_code", "read_failed");
            board_cache::fetch(
                *owner, "worldboss_" + wk, "worldboss/" + wk + "/entries", "total", BOARD_LIMIT,
                [owner, transport, wk, me, boss, doc_ok, doc_error, done](const Dict &board) {
                    List rows;
                    for (const Value &v : json::list(board, "rows"))
                        if (v.is_object() && boss_amount(v.get_object(), "total") > 0.0)
                            rows.push_back(v);
                    // `ok` needs both the boss and the board, and when both fail the board's error
                    // code is the one reported.
                    auto view = std::make_shared<Dict>(
                        Dict{{"ok", json::flag(board, "ok") && doc_ok},
                             {"week", wk},
                             {"hp", boss_amount(boss, "hp")},
                             {"damage", boss_amount(boss, "damage")},
                             {"participants", std::max<int64_t>(0, json::whole(boss, "participants", 0))},
                             {"error_code",
                              json::flag(board, "ok") ? doc_error : json::text(board, "error_code")}});
                    // What a player without an entry this week sees: no damage and the full number
                    // of attempts. It also stands when the own entry can't be read, which does not
                    // turn `ok` false.
                    Dict mine{{"total", 0.0},
                              {"best", 0.0},
                              {"attempts_left", social_rules::WORLD_BOSS_ATTEMPTS},
                              {"place", boss_place(rows, me)},
                              {"ad_ready", false}};
                    // The own entry is read directly because the cached board may lag behind it,
                    // and a player below `BOARD_LIMIT` isn't on the board at all.
                    transport->op("get_doc", Dict{{"path", "worldboss/" + wk + "/entries/" + me}},
                                  [owner, me, rows, mine, view, done](const Dict &own) mutable {
                                      const Value *entry_v = own.if_contains("data");
                                      if (json::flag(own, "ok") && json::flag(own, "exists") && entry_v &&
                                          entry_v->is_object()) {
                                          const Dict &entry = entry_v->get_object();
                                          const double total = boss_amount(entry, "total");
                                          const int64_t now = owner->now_s();
                                          mine["total"] = total;
                                          mine["best"] = boss_amount(entry, "best");
                                          mine["attempts_left"] =
                                              social_rules::world_boss_attempts_left(entry, now);
                                          mine["ad_ready"] = social_rules::world_boss_ad_ready(entry, now);
                                          rows = merge_own(rows, me, json::text(entry, "name"), total,
                                                           size_t(BOARD_LIMIT));
                                          // The merge may have moved the player, so the place
                                          // found earlier no longer holds.
                                          mine["place"] = boss_place(rows, me);
                                      }
                                      (*view)["rows"] = std::move(rows);
                                      (*view)["mine"] = std::move(mine);
                                      done(*view);
                                  });
                });
        });
}

// Reads the player's seat, which names the group, then the group's shadows, then its seats. A
// player without a seat this week gets `ok` true with `joined` false, which a screen can tell
// apart from a failed read with `ok` false.
void fetch_league(OnlineSocial &social, Done done) {
    cloud_backend::Backend *transport = boss_transport(social);
    if (!social.signed_in() || !transport)
        return done(Dict{{"ok", false}, {"joined", false}, {"error_code", "signed_out"}, {"rows", List{}}});
    const std::string wk = week(social);
    const std::string me = social.uid();
    OnlineSocial *owner = &social;
    transport->op(
        "get_doc", Dict{{"path", "league/" + wk + "/members/" + me}},
        [owner, transport, wk, me, done](const Dict &seat) {
            if (!json::flag(seat, "ok"))
                return done(Dict{{"ok", false},
                                 {"joined", false},
                                 {"rows", List{}},
                                 {"week", wk},
                                 {"error_code", json::text(seat, "error_code", "read_failed")}});
            const Value *data = seat.if_contains("data");
            if (!json::flag(seat, "exists") || !data || !data->is_object())
                return done(Dict{
                    {"ok", true}, {"joined", false}, {"rows", List{}}, {"week", wk}, {"error_code", ""}});
            const std::string gid = json::text(data->get_object(), "group");
            const std::string tier = json::text(data->get_object(), "tier", "ash");
            // The group id becomes part of a document path, so one with a slash or other odd
            // character is refused before the path is built; an empty one fails here too.
            if (!boss_path_safe(gid))
                return done(Dict{{"ok", false},
                                 {"joined", false},
                                 {"rows", List{}},
                                 {"week", wk},
                                 {"error_code", "invalid"}});
            const std::string group_path = "league/" + wk + "/groups/" + gid;
            transport->op("get_doc", Dict{{"path", group_path}},
                          [owner, transport, wk, me, gid, tier, group_path, done](const Dict &group) {
                              const Value *gdata = group.if_contains("data");
                              // A group document that can't be read is not an error: the table is
                              // then built from the real seats alone.
                              const List shadows = json::flag(group, "ok") && gdata && gdata->is_object()
                                                       ? json::list(gdata->get_object(), "shadows")
                                                       : List{};
                              transport->op("query",
                                            Dict{{"collection", group_path + "/seats"},
                                                 {"order", "points"},
                                                 {"desc", true},
                                                 {"limit", int64_t(social_rules::LEAGUE_GROUP_SIZE)}},
                                            [owner, wk, me, gid, tier, shadows, done](const Dict &seats) {
                                                const bool ok = json::flag(seats, "ok");
                                                // The week's fraction is taken when the seats
                                                // arrive, so the table is worked out for that moment
                                                // and not for the time of the request.
                                                const List rows =
                                                    ok ? social_rules::league_table(
                                                             json::list(seats, "rows"), shadows,
                                                             social_rules::week_fraction(owner->now_s()))
                                                       : List{};
                                                done(Dict{{"ok", ok},
                                                          {"joined", true},
                                                          {"tier", tier},
                                                          {"group", gid},
                                                          {"rows", rows},
                                                          {"position", boss_place(rows, me)},
                                                          {"week", wk},
                                                          {"error_code", json::text(seats, "error_code")}});
                                            });
                          });
        });
}

} // namespace competitive_client
