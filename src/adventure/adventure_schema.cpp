/*
 * Reads the adventure record out of a saved state and decides whether it is consistent. `valid`
 * checks the single numbers first, then the stock and the story, then the run in `active` or
 * `pending`, and last the mine's part. The order matters: later steps read fields without asking
 * again whether they exist and have the right kind. A state with no record is valid, and `view`
 * then supplies an empty one.
 */
#include "adventure/adventure_schema.h"

#include "adventure/cinder_mine_schema.h"
#include "base/validator_kit.h"
#include "shop/dungeon_keys.h"

#include <algorithm>

namespace adventure_schema {

namespace {

bool adventure_fail(SaveCheck &check, std::string_view rule) {
    return validator_kit::fail(check, KEY, rule);
}

// Needs the key to be present and to hold a record, which `valid` makes sure of before the first
// call.
bool adventure_slot_empty(const Dict &d, std::string_view key) {
    return d.at(key).get_object().empty();
}

// One oath run in `active` or `pending`.
bool check_oath_run(const Dict &d, const Dict &run, bool pending, SaveCheck &check) {
    const std::string_view slot = pending ? "pending" : "active";
    auto fail = [&](std::string_view rule) {
        return adventure_fail(check, std::string(slot) + ": " + std::string(rule));
    };
    const int64_t seq = json::whole(d, "seq");
    const int64_t day = json::whole(d, "day");
    // With `claimed_run` at 4 and `seq` at 5 only id 5 passes. If the two are equal the range is
    // empty, so no run may be held.
    if (!number(run.if_contains("id"), double(json::whole(d, "claimed_run") + 1), double(seq)))
        return fail("id must be a run after the last claimed one");
    // A record that has not seen a day yet, at -1, cannot hold a run.
    if (day < 0 || !number(run.if_contains("day"), 0, double(day)))
        return fail("day must be a whole number up to the record's day");
    const Value *node = run.if_contains("node");
    const int index = node && node->is_string() ? chapter_index(node->get_string()) : -1;
    if (index < 0)
        return fail("node must be a chapter");
    if (!validator_kit::is_text(run.if_contains("rule")) || run.at("rule").get_string() != RULE)
        return fail("rule must be \"full_map_draft2\"");
    if (!number(run.if_contains("escrow"), 0, 1) || !validator_kit::is_text(run.if_contains("fingerprint")))
        return fail("escrow must be 0 or 1 and fingerprint a text");
    if (index > 0 && !in_story(d, CHAPTERS[size_t(index - 1)]))
        return fail("the chapter before it must be won");
    const int64_t escrow = json::whole(run, "escrow");
    if (json::whole(run, "id") != seq)
        return fail("id must be the latest run");
    // The spend is reset on a new day, so it must cover the escrow only when the run is from the
    // record's own day.
    if (json::whole(run, "day") == day && json::whole(d, "glow_spent") < escrow)
        return fail("today's candle spend must hold its escrow");
    const bool won_before = in_story(d, node->get_string());
    if (!pending) {
        // The two sides must agree: a chapter not yet won needs an escrow of 1, a won one an
        // escrow of 0.
        if (won_before != (escrow == 0))
            return fail("a first attempt holds a candle and a replay none");
        return true;
    }
    if (json::text(run, "outcome") != "won" || !validator_kit::is_text(run.if_contains("outcome")))
        return fail("outcome must be \"won\"");
    // `settle` adds the chapter to the story in the same step that fills `pending`, so it must be
    // there already. The reward is all or nothing: an escrow of 1 asks for the full first-win
    // amount, an escrow of 0 for 0, and values between pass the range but fail the product.
    if (!number(run.if_contains("diamond"), 0, double(FIRST_WIN_DIAMOND)) || !won_before ||
        json::whole(run, "diamond") != FIRST_WIN_DIAMOND * escrow)
        return fail("diamond must be what its escrow earns, on a won chapter");
    return true;
}

} // namespace

bool number(const Value *value, double lo, double hi) {
    return validator_kit::whole_in(value, lo, hi);
}

Dict empty() {
    return dungeon_keys::empty_adventure();
}

// Returns a copy, so changes reach the state only when the caller writes the record back.
Dict view(const Dict &state) {
    const Value *v = state.if_contains(KEY);
    return v && v->is_object() ? v->get_object() : empty();
}

int chapter_index(std::string_view id) {
    const auto it = std::find(CHAPTERS.begin(), CHAPTERS.end(), id);
    return it == CHAPTERS.end() ? -1 : int(it - CHAPTERS.begin());
}

bool in_story(const Dict &record, std::string_view chapter) {
    const List &story = json::list(record, "story");
    return std::any_of(story.begin(), story.end(),
                       [&](const Value &v) { return v.is_string() && v.get_string() == chapter; });
}

bool valid(const Dict &state, SaveCheck &check) {
    const Value *v = state.if_contains(KEY);
    if (!v)
        return true;
    const Dict *record = v->if_object();
    if (!record)
        return adventure_fail(check, "must be a record");
    const Dict &d = *record;
    for (std::string_view key : {"revision", "seq", "claimed_run", "glow_spent"})
        if (!number(d.if_contains(key)))
            return adventure_fail(check, std::string(key) + " must be a whole number from 0");
    if (!number(d.if_contains("version"), 1, 1))
        return adventure_fail(check, "version must be 1");
    if (!number(d.if_contains("day"), -1, double(LAST_DAY)))
        return adventure_fail(check, "day must be a whole number from -1 to the last day");
    // The upper bound is the record's own day, which has just been checked.
    if (!number(d.if_contains("login_day"), -1, double(json::whole(d, "day"))))
        return adventure_fail(check, "login_day must be a whole number from -1 to day");
    if (json::whole(d, "glow_spent") > GLOW_SPEND_CAP)
        return adventure_fail(check, "glow_spent must be at most 6");
    if (json::whole(d, "claimed_run") > json::whole(d, "seq"))
        return adventure_fail(check, "claimed_run must be at most seq");
    const Value *stock = d.if_contains("stock");
    // A size of three together with the three named colours below leaves no place for an unknown
    // key.
    if (!stock || !stock->is_object() || stock->get_object().size() != 3)
        return adventure_fail(check, "stock must hold exactly three candle counts");
    for (std::string_view colour : {"glow", "violet", "verdigris"})
        if (!number(stock->get_object().if_contains(colour), 0, double(STOCK_LIMIT)))
            return adventure_fail(check,
                                  std::string("stock ") + std::string(colour) + " must be from 0 to 1000000");
    const Value *story = d.if_contains("story");
    if (!story || !story->is_array() || story->get_array().size() > CHAPTERS.size())
        return adventure_fail(check, "story must be a list of at most nine chapters");
    // The story must be an unbroken start of `CHAPTERS`, which rules out gaps and repeats: a list
    // that skips the second chapter fails at index 1. The size check above keeps the index within
    // the array.
    for (size_t i = 0; i < story->get_array().size(); ++i) {
        const Value &entry = story->get_array()[i];
        if (!entry.is_string() || entry.get_string() != CHAPTERS[i])
            return adventure_fail(check, "story must list the chapters from the first, in order");
    }
    if (!validator_kit::is_record(d.if_contains("active")) ||
        !validator_kit::is_record(d.if_contains("pending")))
        return adventure_fail(check, "active and pending must be records");
    // A finished run must be claimed before another opens, so at most one slot is filled.
    if (!adventure_slot_empty(d, "active") && !adventure_slot_empty(d, "pending"))
        return adventure_fail(check, "active and pending cannot both hold a run");
    if (!adventure_slot_empty(d, "active") && !check_oath_run(d, d.at("active").get_object(), false, check))
        return false;
    if (!adventure_slot_empty(d, "pending") && !check_oath_run(d, d.at("pending").get_object(), true, check))
        return false;
    // Runs last, on a record whose shared fields are already known to be sound.
    return cinder_mine_schema::valid(d, cinder_mine_schema::areas(check.data), check);
}

} // namespace adventure_schema
