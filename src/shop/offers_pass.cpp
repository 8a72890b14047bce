// The two reward tracks that offers carry besides their contents: the quiz ledger of a promotion pass
// (a right answer pays its free reward, and its ledger reward once the pass is owned) and the paid
// track of a diary pass, claimed row by row while the tier's pass is owned.

#include "base/format.h"
#include "game/game_state.h"
#include "shop/offer_hooks.h"
#include "shop/offers.h"

#include <algorithm>

namespace offers {

namespace {

// Looks up the question by its number, not by its place in the list. If two rows had the same
// number, the last would be used. Null when there is none.
const Dict *pass_quiz_row(const Dict &offer, int64_t q) {
    const Dict *found = nullptr;
    for (const Value &v : json::list(offer, "quiz"))
        if (const Dict *row = v.if_object(); row && json::whole(*row, "q", -1) == q)
            found = row;
    return found;
}

// Sorting both sides lets `answer` compare picks and answers whatever their order: "b", "a" equals
// "a", "b". Doubles are kept, so picking "a" twice is not the same as picking it once.
std::vector<std::string> pass_sorted_ids(const List &ids) {
    std::vector<std::string> out;
    for (const Value &v : ids)
        out.push_back(v.is_string() ? std::string(v.get_string()) : json::print(v).text);
    std::sort(out.begin(), out.end());
    return out;
}

void pass_raise_revision(GameState &game) {
    Dict &record = json::rec_mut(game.state(), KEY);
    record["revision"] = json::whole(record, "revision", 0) + 1;
}

std::string pass_offer_id(std::string_view tier) {
    return "diary_pass_" + std::string(tier);
}

} // namespace

// Builds a fresh Dict with all three lists, empty where nothing is saved. Changes to it do not
// reach the state until the caller writes it back under "quiz".
Dict quiz_view(const Dict &state, std::string_view id) {
    const Dict &saved = json::rec(json::rec(view(state), "quiz"), id);
    return Dict{{"done", json::list(saved, "done")},
                {"free", json::list(saved, "free")},
                {"paid", json::list(saved, "paid")}};
}

// Owners may go on answering after the offer has ended; others only while it is active.
bool quiz_open(const GameState &game, std::string_view id) {
    return bought(game.state(), id) > 0 || active(game, offer(game, id));
}

bool _has(const List &list, int64_t q) {
    return std::any_of(list.begin(), list.end(),
                       [&](const Value &v) { return json::is_number(v) && json::whole(v, -1) == q; });
}

// A right answer is paid once. The number goes into "done" in any case, but into "free" and "paid"
// only when that reward was really paid.
Dict answer(GameState &game, std::string_view id, int64_t q, const List &picks) {
    const Dict &o = offer(game, id);
    if (o.empty() || !quiz_open(game, id))
        return game.result(false, "This ledger has closed.");
    const Dict *row = pass_quiz_row(o, q);
    if (!row)
        return game.result(false, "Unknown question.");
    ensure(game);
    // Answering a question again pays no free reward. It falls through to claiming whatever ledger
    // rewards are still open, of this question and of all others.
    if (_has(json::list(quiz_view(game.state(), id), "done"), q))
        return claim_paid(game, id);
    // A wrong pick changes no progress and costs nothing, so the player may try again with the
    // hint.
    if (pass_sorted_ids(picks) != pass_sorted_ids(json::list(*row, "answers")))
        return Dict{{"ok", false}, {"message", "Not quite."}, {"hint", json::list(*row, "recommended")}};

    // Taken before the first `pay`, as that already changes the state.
    Dict snapshot = game.path_transaction_snapshot();
    Dict progress = quiz_view(game.state(), id);
    json::list_mut(progress, "done").emplace_back(q);
    if (pay(game, json::rec(*row, "free")))
        json::list_mut(progress, "free").emplace_back(q);
    Dict paid_now;
    if (bought(game.state(), id) > 0 && pay(game, json::rec(*row, "paid"))) {
        json::list_mut(progress, "paid").emplace_back(q);
        paid_now = json::rec(*row, "paid");
    }
    json::rec_mut(json::rec_mut(game.state(), KEY), "quiz")[id] = std::move(progress);
    pass_raise_revision(game);
    if (!game.commit_path_transaction(std::move(snapshot)))
        return game.result(false, "The reward could not be saved.");
    game.recalculate();
    return game.result(true, "Correct!", Dict{{"free", json::rec(*row, "free")}, {"paid", paid_now}});
}

// Pays the ledger rewards of questions answered before the pass was bought, all in one
// transaction. Questions not yet answered stay open for `answer`.
Dict claim_paid(GameState &game, std::string_view id) {
    if (bought(game.state(), id) <= 0)
        return game.result(false, "Unlock the ledger first.");
    const Dict &o = offer(game, id);
    Dict snapshot = game.path_transaction_snapshot();
    Dict progress = quiz_view(game.state(), id);
    List paid;
    for (const Value &v : json::list(o, "quiz")) {
        const Dict *row = v.if_object();
        if (!row)
            continue;
        const int64_t q = json::whole(*row, "q", -1);
        if (!_has(json::list(progress, "done"), q) || _has(json::list(progress, "paid"), q))
            continue;
        if (pay(game, json::rec(*row, "paid"))) {
            // Noted at once in `progress`, so a number that stood in two rows would be paid once.
            // A reward that `pay` refuses is not noted and can be claimed later.
            json::list_mut(progress, "paid").emplace_back(q);
            paid.emplace_back(json::rec(*row, "paid"));
        }
    }
    if (paid.empty()) {
        // Nothing was paid, so the state is put back and no save or new revision follows.
        game.restore_path_snapshot(std::move(snapshot));
        return game.result(false, "Nothing to claim.");
    }
    ensure(game);
    json::rec_mut(json::rec_mut(game.state(), KEY), "quiz")[id] = std::move(progress);
    pass_raise_revision(game);
    if (!game.commit_path_transaction(std::move(snapshot)))
        return game.result(false, "The reward could not be saved.");
    game.recalculate();
    return game.result(true, "", Dict{{"paid", std::move(paid)}});
}

bool diary_pass_owned(const Dict &state, std::string_view tier) {
    return bought(state, pass_offer_id(tier)) > 0;
}

// A row of the track is known by its score, so changing a score in the catalogue makes it a new,
// unclaimed row.
bool diary_paid_claimed(const Dict &state, std::string_view tier, int64_t score) {
    return _has(json::list(json::rec(view(state), "diary_paid"), tier), score);
}

List diary_track(const GameState &game, std::string_view tier) {
    return json::list(offer(game, pass_offer_id(tier)), "pass_track");
}

// Claims one row of the paid track for the current tier. The row must exist, its score must be
// reached and it must not have been claimed before; all three failures give the same message.
Dict claim_diary_pass(GameState &game, int64_t score) {
    const OfferHooks &hooks = shipped_offer_hooks();
    const std::string tier = hooks.diary_current_tier(game.state());
    if (!diary_pass_owned(game.state(), tier))
        return game.result(false, "Unlock the Ember Seal first.");
    // A copy of its own, which has to outlive `row`: the pointer found below points into it.
    const List track = diary_track(game, tier);
    const Dict *row = nullptr;
    for (const Value &v : track)
        if (const Dict *r = v.if_object(); r && json::whole(*r, "score", -1) == score)
            row = r;
    if (!row || hooks.diary_score(game) < score || diary_paid_claimed(game.state(), tier, score))
        return game.result(false, "Not yet.");
    const Dict reward = json::rec(*row, "reward");
    Dict snapshot = game.path_transaction_snapshot();
    if (!pay(game, reward)) {
        game.restore_path_snapshot(std::move(snapshot));
        return game.result(false, "Not yet.");
    }
    ensure(game);
    // The claim is noted per tier, so the same score can be claimed again under another tier's
    // pass. It is written before the commit, so reward and mark are saved together.
    json::list_mut(json::rec_mut(json::rec_mut(game.state(), KEY), "diary_paid"), tier).emplace_back(score);
    pass_raise_revision(game);
    if (!game.commit_path_transaction(std::move(snapshot)))
        return game.result(false, "The reward could not be saved.");
    game.recalculate();
    return game.result(true, "", Dict{{"reward", reward}});
}

} // namespace offers
