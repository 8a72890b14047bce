/*
 * Decides when the player's leaderboard entry is sent again, reads the board and public cards, and
 * keeps count of the push permission asks. publish_board compares the current entry with the last
 * one in meta_ and, when it is due, stores the new one and asks the sync for uploads. fetch_board
 * answers from the held board while it is fresh; otherwise it fetches the top rows and, if the
 * player is not among them, works out the place with two further requests. Each network reply
 * first checks that the same account is still signed in.
 */
#include "cloud/public_board.h"

#include "cloud/board_cache.h"
#include "cloud/cloud_save_logic.h"
#include "cloud/cloud_sync.h"
#include "cloud/online_social.h"
#include "cloud/social_rules.h"

#include <algorithm>

namespace public_board {

// Only these four fields count, so a difference elsewhere does not cause a new upload. The default
// -1 keeps a missing number distinct from a real 0.
bool same_entry(const Dict &a, const Dict &b) {
    return json::text(a, "name") == json::text(b, "name") &&
           json::whole(a, "best_stage", -1) == json::whole(b, "best_stage", -1) &&
           json::whole(a, "level", -1) == json::whole(b, "level", -1) &&
           json::whole(a, "rank", -1) == json::whole(b, "rank", -1);
}

// The order of the tests matters. A first entry goes out at once, and an unchanged one is never
// sent, even by force. Force skips the two longer gaps but not MIN_GAP_S.
Publish decide(const Dict &entry, const Dict &published, int64_t since_s, bool force) {
    if (published.empty())
        return Publish::Now;
    if (same_entry(entry, published))
        return Publish::Unchanged;
    if (since_s < MIN_GAP_S)
        return Publish::Hold;
    if (force)
        return Publish::Now;
    // Stage counts only when it rises, rank and name on any difference. Going from stage 40 to 41
    // waits IMPROVED_GAP_S; a change of level alone waits OTHER_GAP_S.
    const bool improved = json::whole(entry, "best_stage", 0) > json::whole(published, "best_stage", 0) ||
                          json::whole(entry, "rank", 0) != json::whole(published, "rank", 0) ||
                          json::text(entry, "name") != json::text(published, "name");
    return since_s < (improved ? IMPROVED_GAP_S : OTHER_GAP_S) ? Publish::Wait : Publish::Now;
}

} // namespace public_board

namespace pb = public_board;

Dict OnlineSocial::my_entry() const {
    const Dict *s = state();
    if (!s || s->empty())
        return {};
    return social_rules::entry(online_name_, cloud_save_logic::summary(*s), meta_.published);
}

void OnlineSocial::publish_board(bool force) {
    if (!signed_in() || online_name_.empty() || !has_game() || read_only())
        return;
    const Dict entry = my_entry();
    const int64_t now = now_s();
    switch (pb::decide(entry, meta_.published, now - meta_.published_at, force)) {
    case pb::Publish::Unchanged:
        publish_pending_ = false;
        return;
    // Hold marks the publication as pending, while Wait leaves the mark as it was.
    case pb::Publish::Hold:
        publish_pending_ = true;
        return;
    case pb::Publish::Wait:
        return;
    case pb::Publish::Now:
        break;
    }
    publish_pending_ = false;
    // The entry counts as published from the request on, not from the server's answer, so calls
    // made in the meantime find it unchanged.
    meta_.published = entry;
    meta_.published_at = now;
    save_meta();
    // Makes the held board look long out of date, so that the next fetch_board asks again instead
    // of showing the board from before this entry.
    board_.at = -100000;
    // The server writes the entry and the card from the uploaded save.
    sync_->request_upload("board", true);
    publish_card();
}

void OnlineSocial::publish_card() {
    if (signed_in() && !online_name_.empty() && has_game())
        sync_->request_upload("card", true);
}

void OnlineSocial::finish_board(std::function<void(const Board &)> done, Board board) {
    board_ = std::move(board);
    done(board_);
}

// When signed out or served from the held board, `done` runs before this returns; callers must be
// ready for that as well as for a later answer. The signed-out board is not stored.
void OnlineSocial::fetch_board(std::function<void(const Board &)> done, bool force) {
    if (!signed_in() || !sync_->backend()) {
        Board out;
        out.error_code = "signed_out";
        return done(out);
    }
    const int64_t now = now_s();
    if (!force && board_.ok && now - board_.at < social_rules::BOARD_CACHE_S)
        return done(board_);
    if (force)
        board_cache::drop(*this, "leaderboard/stage");
    const std::string asked_for = uid();
    cloud_backend::Backend *transport = sync_->backend();
    board_cache::fetch(
        *this, "stage", "leaderboard/stage/entries", "score", social_rules::BOARD_PAGE,
        [this, asked_for, done, transport](const Dict &reply) {
            // After a change of account the reply is dropped and `done` is not called at all, so
            // nothing may depend on it always running.
            if (uid() != asked_for)
                return;
            if (!json::flag(reply, "ok")) {
                // The failure goes out as a copy that keeps the old rows for display. board_
                // itself is untouched, so an earlier good board can still be served while fresh.
                Board failed = board_;
                failed.ok = false;
                failed.error_code = json::text(reply, "error_code");
                return done(failed);
            }
            Board got;
            got.ok = true;
            got.rows = json::list(reply, "rows");
            got.me = meta_.published;
            got.at = now_s();
            const auto mine = std::find_if(got.rows.begin(), got.rows.end(), [&](const Value &v) {
                return v.is_object() && json::text(v.get_object(), "_id") == asked_for;
            });
            if (mine != got.rows.end() || meta_.published.empty()) {
                // The third row has index 2 and gives place 3. Place 0 stands for a player who is
                // not in the rows and has published nothing.
                got.position = mine != got.rows.end() ? int64_t(mine - got.rows.begin()) + 1 : 0;
                return finish_board(done, std::move(got));
            }
            // Outside the fetched rows: the place is one more than the entries strictly ahead.
            const std::string own = "leaderboard/stage/entries/" + asked_for;
            transport->op("get_doc", Dict{{"path", own}},
                          [this, asked_for, done, transport, got](const Dict &doc) {
                              if (uid() != asked_for)
                                  return;
                              // Without the player's own entry the rows are still good, so the
                              // board is finished without a computed place.
                              if (!json::flag(doc, "ok") || !json::flag(doc, "exists"))
                                  return finish_board(done, got);
                              // The score comes from the server's own document, so it is compared
                              // with values of the same kind. With 250 entries ahead the place is
                              // 251, and equal scores share a place.
                              const double score = json::num(json::rec(doc, "data"), "score", 0.0);
                              transport->op("count",
                                            Dict{{"collection", "leaderboard/stage/entries"},
                                                 {"field", "score"},
                                                 {"value", score}},
                                            [this, asked_for, done, got](const Dict &counted) mutable {
                                                if (uid() != asked_for)
                                                    return;
                                                if (json::flag(counted, "ok"))
                                                    got.position = json::whole(counted, "count", 0) + 1;
                                                finish_board(done, std::move(got));
                                            });
                          });
        });
}

void OnlineSocial::fetch_card(std::string_view account, Done done) {
    if (!signed_in() || account.empty() || !sync_->backend())
        return done(Dict{{"ok", false}});
    const std::string asked_for = uid();
    sync_->backend()->op("get_doc", Dict{{"path", "users/" + std::string(account) + "/public/card"}},
                         [this, asked_for, done](const Dict &reply) {
                             if (uid() != asked_for)
                                 return;
                             // A card that does not exist is not an error: `ok` can be true with
                             // `exists` false and an empty card.
                             const bool exists = json::flag(reply, "exists");
                             done(Dict{{"ok", json::flag(reply, "ok")},
                                       {"exists", exists},
                                       {"card", exists ? json::rec(reply, "data") : Dict{}}});
                         });
}

bool OnlineSocial::notifications_enabled() const {
    const Dict *s = state();
    if (!s || s->empty())
        return false;
    // A save without this setting counts as on; having no save at all counts as off.
    return json::flag(json::rec(*s, "settings"), "notifications", true);
}

bool OnlineSocial::push_ask_allowed(const Meta &meta, int64_t now) {
    if (!meta.push_asked)
        return true;
    // The flag without a count stands for one ask, as in note_push_ask. Another ask needs both a
    // count below ASK_MAX and the full gap; exactly ASK_GAP_S is enough.
    const int64_t asks = meta.push_asks > 0 ? meta.push_asks : 1;
    return asks < pb::ASK_MAX && now - meta.push_asked_at >= pb::ASK_GAP_S;
}

void OnlineSocial::note_push_ask() {
    // A record from before the counter holds only the flag: that was one ask.
    meta_.push_asks = std::max<int64_t>(meta_.push_asks, meta_.push_asked ? 1 : 0) + 1;
    // Set after the count, which reads the old flag. A first ask gives max(0, 0) + 1 = 1, and a
    // record with only the flag gives max(0, 1) + 1 = 2; setting the flag earlier would make the
    // first ask count as 2.
    meta_.push_asked = true;
    meta_.push_asked_at = now_s();
    save_meta();
}
