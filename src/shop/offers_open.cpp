// The moving half of the offers: openings and re-openings, the running daily and fund payouts, what
// is on sale, the shop's lists, the popup queue and the counters that some triggers read.

#include "game/game_state.h"
#include "shop/mailbox.h"
#include "shop/offers.h"

#include <algorithm>

namespace offers {

namespace {

constexpr int64_t OPEN_DAY = 86'400;

const Dict &open_trigger(const Dict &offer) {
    return json::rec(offer, "trigger");
}
std::string open_type(const Dict &offer) {
    return json::text(open_trigger(offer), "type");
}
int64_t open_value(const Dict &offer) {
    return json::whole(open_trigger(offer), "value", 0);
}
bool open_late_type(std::string_view type) {
    return std::find(TIMED_TYPES.begin(), TIMED_TYPES.end(), type) != TIMED_TYPES.end();
}
// Offers of these two types never get an entry in "opened". `check` passes over them and `active`
// asks their condition afresh each time.
bool open_unrecorded(std::string_view type) {
    return type == "diary" || type == "event";
}

// The offer record to write into; `ensure` has run.
Dict &open_record(GameState &game) {
    return json::rec_mut(game.state(), KEY);
}

void open_mail(GameState &game, const Dict &offer, const Dict &row, double hours) {
    mailbox::send_reward(game.state(), json::text(offer, "name"), row, hours, {}, double(mailbox::now(game)));
}

void open_raise_revision(Dict &record) {
    record["revision"] = json::whole(record, "revision", 0) + 1;
}

// Entries that are not strings never match.
bool open_in(const List &list, std::string_view id) {
    return std::any_of(list.begin(), list.end(),
                       [&](const Value &v) { return v.is_string() && v.get_string() == id; });
}

} // namespace

// `note_short` counts under this key and `check` erases under it, so both have to go through this
// function or the counter would not be reset.
std::string short_key(std::string_view need) {
    return need == "diamond" ? "n" : std::string(need);
}

// Brings the offer record up to the present: clock and session figures, then openings, then
// payouts. Returns the ids opened by this call. A single empty string means that nothing opened
// but mail was sent, so a caller can take a non-empty result as a sign of change and must expect
// an id that names no offer.
std::vector<std::string> check(GameState &game) {
    if (game.state().empty())
        return {};
    ensure(game);
    Dict &r = open_record(game);
    // The higher of stored and system time, so turning the clock back neither shortens the record
    // nor makes a negative gap.
    const int64_t hwm = std::max(json::whole(r, "hwm", 0), system_now(game));
    r["hwm"] = hwm;
    const int64_t previous = json::whole(r, "seen", 0);
    const int64_t gap = previous > 0 ? std::max<int64_t>(0, hwm - previous) : 0;
    r["gap"] = gap;
    r["seen"] = hwm;
    // The very first check counts as a session, and so does each one that follows a pause of at
    // least SESSION_GAP_S.
    if (previous <= 0 || gap >= SESSION_GAP_S)
        r["sessions"] = std::min(SESSIONS_LIMIT, std::max<int64_t>(0, json::whole(r, "sessions", 0)) + 1);
    // Must be read before "catalog" is raised to CATALOG after the loop. It is true for the first
    // check of a save whose stored catalogue number is lower.
    const bool late_gate = json::whole(r, "catalog", 1) < CATALOG;

    std::vector<std::string> opened_now;
    for (const Value &v : all(game)) {
        const Dict &o = v.get_object();
        const std::string type = open_type(o);
        if (open_unrecorded(type))
            continue;
        const std::string id = json::text(o, "id");
        const int64_t at = opened_at(game.state(), id);
        // An offer with an opening on record comes back only when it has a cooldown, its opening
        // time is above zero, the cooldown is over and its condition holds again. Opened at
        // 1,000,000 with 30 days of cooldown, it can return from 1,000,000 + 30 * 86,400 =
        // 3,592,000. The time runs from the opening, not from the end of the window.
        if (at >= 0 || json::rec(open_record(game), "opened").contains(id)) {
            const int64_t cooldown = json::whole(o, "cooldown_days", 0);
            if (cooldown <= 0 || at <= 0 || hwm < at + cooldown * OPEN_DAY || !condition(game, o))
                continue;
            // The all-time count starts again; the period's count and the first flag stay.
            json::erase_stable(json::rec_mut(open_record(game), "bought"), id);
        } else if (!condition(game, o)) {
            continue;
        }
        Dict &record = open_record(game);
        if (late_gate && open_late_type(type) && is_timed(o)) {
            // An opening time of 0 means "dealt with, never shown". `active` wants a time above
            // zero for timed offers and the cooldown test above passes over zero, so a player who
            // met the condition before the catalogue grew is not given a late offer.
            json::rec_mut(record, "opened")[id] = 0;
            continue;
        }
        json::rec_mut(record, "opened")[id] = hwm;
        // The counters behind these two triggers are cleared on opening, so that old defeats or
        // shortages do not count towards the next one.
        if (type == "stuck_timed")
            record["stuck"] = Dict{};
        if (type == "funds_timed") {
            Value &shortage = record["short"];
            if (!shortage.is_object())
                shortage = Dict{};
            json::erase_stable(shortage.as_object(), short_key(json::text(o, "need", "diamond")));
        }
        opened_now.push_back(id);
        if (json::flag(o, "popup")) {
            List &queue = json::list_mut(record, "queue");
            // An id already waiting keeps its place and is not queued twice.
            if (!open_in(queue, id))
                queue.emplace_back(id);
        }
    }
    Dict &record = open_record(game);
    record["catalog"] = CATALOG;
    if (!opened_now.empty())
        open_raise_revision(record);
    // Runs on every check, opened offers or not, since days pass and stages are reached without
    // any purchase.
    const int64_t mailed = drip(game) + fund_payout(game);
    if (mailed > 0 && opened_now.empty())
        opened_now.emplace_back();
    return opened_now;
}

// Mails each daily reward that has fallen due and returns the number of days sent. Days missed
// while the game was closed are made up in one go. `grant` calls it too, for the first day of a
// new pack.
int64_t drip(GameState &game) {
    const Value *list = view(game.state()).if_contains("drip");
    if (!list || !list->is_array())
        return 0;
    const int64_t today = now(game) / OPEN_DAY;
    // Works on a copy, because sending mail writes to the game state while the loop runs. The list
    // in the record is replaced as a whole at the end.
    List entries = list->get_array();
    List kept;
    int64_t days = 0;
    for (Value &v : entries) {
        Dict *e = v.if_object();
        if (!e)
            continue;
        const Dict &o = offer(game, json::text(*e, "id"));
        // An entry whose offer comes back empty is not kept, so it leaves the list here.
        if (o.empty())
            continue;
        const int64_t total = std::max<int64_t>(1, json::whole(*e, "days", 1));
        // The first day counts as day one. For a 7-day pack from day 100 with one day sent, day
        // 102 gives min(7, 102 - 100 + 1) = 3, so two days are mailed and "sent" becomes 3. If
        // today lies before the first day, `due` is not positive and nothing is sent.
        const int64_t due = std::min(total, today - json::whole(*e, "from", 0) + 1);
        int64_t sent = std::max<int64_t>(0, json::whole(*e, "sent", 0));
        for (; sent < due; ++sent, ++days)
            for (const Value &row : json::list(o, "daily_rewards"))
                if (row.is_object())
                    open_mail(game, o, row.get_object(), 0.0);
        (*e)["sent"] = sent;
        // A finished pack drops out of the list and so frees one of the DRIP_LIMIT places that
        // `can_buy` counts.
        if (sent < total)
            kept.push_back(std::move(v));
    }
    Dict &record = open_record(game);
    record["drip"] = std::move(kept);
    if (days > 0)
        open_raise_revision(record);
    return days;
}

// Adds up all running entries of the same pack: one with 18 of 30 days left and a fresh one of 30
// give 48.
int64_t drip_left(const Dict &state, std::string_view id) {
    int64_t left = 0;
    for (const Value &v : json::list(view(state), "drip"))
        if (const Dict *e = v.if_object(); e && json::text(*e, "id") == id)
            left += std::max<int64_t>(0, json::whole(*e, "days", 1) - json::whole(*e, "sent", 0));
    return left;
}

// Mails the steps of each bought fund that the highest stage has reached, and returns how many.
// `sent` is both the number of steps paid and the index of the next one, so steps in the catalogue
// must keep their places once players own the fund.
int64_t fund_payout(GameState &game) {
    if (view(game.state()).empty())
        return 0;
    const int64_t highest = json::whole(game.state(), "highest_stage", 0);
    int64_t steps_mailed = 0;
    for (const Value &v : all(game)) {
        const Dict &o = v.get_object();
        const List &steps = json::list(o, "stage_rewards");
        const std::string id = json::text(o, "id");
        if (steps.empty() || bought(game.state(), id) <= 0)
            continue;
        int64_t sent = fund_sent(game.state(), id);
        const int64_t before = sent;
        // Stops at the first step not yet reached, which is why the steps must stand in rising
        // order. With stages 10, 20 and 40 and a highest stage of 25, two steps are mailed and the
        // third waits.
        while (sent < int64_t(steps.size()) &&
               highest >= json::whole(steps[size_t(sent)].get_object(), "stage", 0)) {
            for (const Value &row : json::list(steps[size_t(sent)].get_object(), "rewards"))
                if (row.is_object())
                    open_mail(game, o, row.get_object(), double(mail_hours(game, &o)));
            ++sent;
        }
        // Funds without a new step write nothing, so the revision does not rise on an idle check.
        if (sent == before)
            continue;
        Value &fund = open_record(game)["fund"];
        if (!fund.is_object())
            fund = Dict{};
        fund.as_object()[id] = sent;
        steps_mailed += sent - before;
    }
    if (steps_mailed > 0)
        open_raise_revision(open_record(game));
    return steps_mailed;
}

int64_t fund_sent(const Dict &state, std::string_view id) {
    return std::max<int64_t>(0, json::whole(json::rec(view(state), "fund"), id, 0));
}

// Tells whether an offer is on show now. It does not look at the remaining count, so a sold-out
// offer can still be active; callers that care ask `remaining` as well.
bool active(const GameState &game, const Dict &offer) {
    if (offer.empty())
        return false;
    const std::string needs = json::text(offer, "requires");
    // An offer that requires another stays hidden until that one has been bought at least once. A
    // re-opening that clears the other's all-time count hides it again.
    if (!needs.empty() && bought(game.state(), needs) == 0)
        return false;
    const std::string type = open_type(offer);
    if (open_unrecorded(type))
        return condition(game, offer);
    const int64_t opened = opened_at(game.state(), json::text(offer, "id"));
    if (opened < 0)
        return false;
    // The end of the window is excluded: opened at 1,000,000 for 24 hours, the offer is active up
    // to 1,086,399 and gone at 1,086,400.
    if (is_timed(offer))
        return opened > 0 && now(game) < opened + json::whole(offer, "window_hours", 0) * 3600;
    return true;
}

// Changes nothing and gives the message of the first test that fails. `buy` runs `check`
// beforehand, so that the openings read here are current.
Dict can_buy(const GameState &game, std::string_view id) {
    const Dict *o = catalogue(game).find(id);
    if (!o)
        return Dict{{"ok", false}, {"message", "Unknown offer."}};
    if (!active(game, *o))
        return Dict{{"ok", false}, {"message", "This offer is not available."}};
    if (remaining(game, *o) <= 0)
        return Dict{{"ok", false}, {"message", "Sold out for now."}};
    // Every running daily pack keeps a payout entry, and the save holds at most DRIP_LIMIT.
    if (!json::list(*o, "daily_rewards").empty() &&
        int64_t(json::list(view(game.state()), "drip").size()) >= DRIP_LIMIT)
        return Dict{{"ok", false}, {"message", "Too many running daily packs."}};
    return Dict{{"ok", true}, {"message", ""}};
}

std::vector<std::string> shop_list(const GameState &game, const std::vector<std::string> &kinds) {
    std::vector<const Dict *> shown;
    for (const Value &v : all(game)) {
        const Dict &o = v.get_object();
        if (std::find(kinds.begin(), kinds.end(), json::text(o, "kind")) == kinds.end() || !active(game, o))
            continue;
        // A sold-out offer with a period stays in the list, because its count starts anew in the
        // next period. Without a period it disappears.
        if (json::text(o, "period", "none") == "none" && remaining(game, o) <= 0)
            continue;
        shown.push_back(&o);
    }
    std::stable_sort(shown.begin(), shown.end(), [](const Dict *a, const Dict *b) {
        const int64_t oa = json::whole(*a, "order", 0);
        const int64_t ob = json::whole(*b, "order", 0);
        if (oa != ob)
            return oa < ob;
        // Equal order numbers fall back to the id, compared as text, so "pack_10" comes before
        // "pack_2".
        return json::text(*a, "id") < json::text(*b, "id");
    });
    std::vector<std::string> ids;
    ids.reserve(shown.size());
    for (const Dict *o : shown)
        ids.push_back(json::text(*o, "id"));
    return ids;
}

// The highest trigger value among promotion offers that have opened. Running out or selling out
// does not lower it, so a weaker promotion offer does not come back when the stronger one ends.
int64_t top_rank_offer(const GameState &game) {
    int64_t top = 0;
    for (const Value &v : all(game)) {
        const Dict &o = v.get_object();
        if (open_type(o) == "promotion_timed" && opened_at(game.state(), json::text(o, "id")) > 0)
            top = std::max(top, open_value(o));
    }
    return top;
}

// A promotion offer gives way to any opened one of a higher value: with 3 and 5 opened, the one of
// 3 is superseded. A negative `top` has it looked up here; `timed_active` looks it up once and
// passes it in, which saves a walk through the catalogue for each offer.
bool superseded(const GameState &game, const Dict &offer, int64_t top) {
    if (open_type(offer) != "promotion_timed")
        return false;
    return open_value(offer) < (top < 0 ? top_rank_offer(game) : top);
}

std::vector<std::string> timed_active(const GameState &game) {
    const int64_t top = top_rank_offer(game);
    std::vector<std::pair<int64_t, std::string>> shown;
    for (const Value &v : all(game)) {
        const Dict &o = v.get_object();
        if (!is_timed(o) || !active(game, o) || remaining(game, o) <= 0 || superseded(game, o, top))
            continue;
        shown.emplace_back(seconds_left(game, o), json::text(o, "id"));
    }
    // The offer that ends soonest comes first. The sort is stable, so equal times keep catalogue
    // order.
    std::stable_sort(shown.begin(), shown.end(),
                     [](const auto &a, const auto &b) { return a.first < b.first; });
    std::vector<std::string> ids;
    ids.reserve(shown.size());
    for (auto &entry : shown)
        ids.push_back(std::move(entry.second));
    return ids;
}

// Returns the first queued offer that can still be shown and leaves it in the queue; `pop_popup`
// takes it out. A second call without that gives the same id again.
std::string next_popup(GameState &game) {
    if (view(game.state()).empty())
        return "";
    while (!json::list(view(game.state()), "queue").empty()) {
        const Value &first = json::list(view(game.state()), "queue").front();
        const std::string id = first.is_string() ? std::string(first.get_string()) : "";
        const Dict &o = offer(game, id);
        if (active(game, o) && remaining(game, o) > 0 && !superseded(game, o) && !_popup_outranked(game, o))
            return id;
        List &queue = json::list_mut(open_record(game), "queue");
        // Entries that fail the test are removed for good, not put off. `check` queues the id
        // again only when the offer re-opens.
        queue.erase(queue.begin());
    }
    return "";
}

// Among skill offers, only the one of the highest value still on sale may pop up. Unlike the
// promotion rank, this asks for offers that are active and not sold out, so a lower one gets its
// turn if it is still queued when the higher is gone.
bool _popup_outranked(const GameState &game, const Dict &offer) {
    if (open_type(offer) != "skill_timed")
        return false;
    const int64_t value = open_value(offer);
    for (const Value &v : all(game)) {
        const Dict &o = v.get_object();
        if (open_type(o) == "skill_timed" && open_value(o) > value && active(game, o) &&
            remaining(game, o) > 0)
            return true;
    }
    return false;
}

// Removes every copy of the id wherever it stands in the queue, so `grant` can call it for an
// offer that was bought without its popup being shown.
void pop_popup(GameState &game, std::string_view id) {
    if (view(game.state()).empty())
        return;
    List &queue = json::list_mut(open_record(game), "queue");
    queue.erase(std::remove_if(queue.begin(), queue.end(),
                               [&](const Value &v) { return v.is_string() && v.get_string() == id; }),
                queue.end());
}

// Counts defeats in a row at the same key. The keys A, A, B leave A at 1, then A at 2, then B at
// 1: another key starts over, and the earlier count is lost.
void note_defeat(GameState &game, std::string_view key) {
    if (game.state().empty())
        return;
    ensure(game);
    Dict &record = open_record(game);
    Value &stuck = record["stuck"];
    if (stuck.is_object() && json::text(stuck.get_object(), "key") == key) {
        Dict &s = stuck.as_object();
        s["n"] = std::min(BOUGHT_LIMIT, std::max<int64_t>(0, json::whole(s, "n", 0)) + 1);
        return;
    }
    stuck = Dict{{"key", key}, {"n", 1}};
}

// Adds one shortage for the currency, stopping at SHORT_LIMIT. A negative stored count is taken as
// zero.
void note_short(GameState &game, std::string_view need) {
    if (game.state().empty())
        return;
    ensure(game);
    Value &shortage = open_record(game)["short"];
    if (!shortage.is_object())
        shortage = Dict{};
    Dict &counts = shortage.as_object();
    const std::string key = short_key(need);
    counts[key] = std::min(SHORT_LIMIT, std::max<int64_t>(0, json::whole(counts, key, 0)) + 1);
}

// Ends the row of defeats, so the next one starts at 1 even for the same key.
void note_clear(GameState &game) {
    if (view(game.state()).empty())
        return;
    open_record(game)["stuck"] = Dict{};
}

} // namespace offers
