/*
 * Validates the saved challenge ledger, tells which tiers can be fought and builds the next ledger
 * from a won duel, without changing the state passed in. The validator checks the resources first,
 * then the outer record, and then Mara's own ledger against the outer sequence number. The
 * challenge and win functions work on a copy of that ledger and don't run the validator
 * themselves. What a win appends has to keep the order and the id formats the validator demands,
 * so those two sides must change together.
 */
#include "companions/companion_challenge_contract.h"

#include "base/format.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <string>

namespace companion_challenge_contract {

namespace {

// Gives null both for a missing key and for a value of another type. Where absence is allowed but
// a wrong type isn't, callers look the key up themselves first.
const Dict *contract_record(const Dict &d, std::string_view key) {
    const Value *v = d.if_contains(key);
    return v ? v->if_object() : nullptr;
}

const List *contract_list(const Dict &d, std::string_view key) {
    const Value *v = d.if_contains(key);
    return v ? v->if_array() : nullptr;
}

bool contract_text_is(const Value &v, std::string_view expected) {
    return v.is_string() && v.get_string() == expected;
}

// Used both to write a claim and to validate it; tier 2 gives "mara_bellwatch:tier2:first".
// Another format would make the claims already saved fail validation.
std::string contract_reward_id(int64_t tier) {
    return fill("%s:tier%d:first", {ID, tier});
}

// "mara_bellwatch:<n>" with n a whole number from 1 to `seq`, written without a sign or leading zero.
bool contract_encounter_id(const Value &v, double seq) {
    if (!v.is_string())
        return false;
    const std::string_view text = v.get_string();
    const std::string prefix = std::string(ID) + ":";
    if (!text.starts_with(prefix))
        return false;
    // With seq 5, "mara_bellwatch:5" passes, while ":6" lies beyond the sequence and ":05" has a
    // leading zero. Barring such variants gives each number one spelling, so comparing texts is
    // enough to find duplicates. Thirteen digits are enough for UPPER (1e12), and a double holds
    // numbers of that length exactly.
    const std::string_view digits = text.substr(prefix.size());
    if (digits.empty() || digits.size() > 13 || digits[0] == '0' ||
        !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return false;
    const double n = std::stod(std::string(digits));
    return n >= 1.0 && n <= seq;
}

// Only a stored boolean true counts as owned; a number or a text doesn't.
bool contract_owned(const Dict &state) {
    const Dict *oath = contract_record(state, "oath_companions");
    const Value *owned = oath ? oath->if_contains("owned") : nullptr;
    return owned && owned->is_bool() && owned->get_bool();
}

// The cleared tiers of a ledger, as its list holds them.
const List &contract_cleared(const Dict &ledger) {
    static const List none;
    const List *l = contract_list(ledger, "cleared_tiers");
    return l ? *l : none;
}

bool contract_ledger_valid(const Dict &state, const Dict &ledger, double seq) {
    // An empty ledger is valid, as before the first win. Otherwise all three lists must be there:
    // one claim for each cleared tier, and at least as many encounters as cleared tiers, since
    // each first win commits its own.
    if (ledger.empty())
        return true;
    const List *cleared = contract_list(ledger, "cleared_tiers");
    const List *claimed = contract_list(ledger, "claimed_reward_ids");
    const List *committed = contract_list(ledger, "committed_encounter_ids");
    if (!cleared || !claimed || !committed || cleared->size() > size_t(TIERS) ||
        claimed->size() != cleared->size() || committed->size() < cleared->size() ||
        committed->size() > size_t(MAX_ENCOUNTERS))
        return false;
    // Low and high are both i + 1, so the tiers must read 1, 2, 3 in order without gaps: [1, 2]
    // passes, [2] and [1, 3] fail. The claim at the same index must belong to the same tier.
    for (size_t i = 0; i < cleared->size(); ++i) {
        const Value &tier = (*cleared)[i];
        if (!integer(&tier, double(i + 1), double(i + 1)))
            return false;
        if (!contract_text_is((*claimed)[i], contract_reward_id(int64_t(i + 1))))
            return false;
    }
    std::set<std::string> seen;
    for (const Value &uid : *committed) {
        if (!contract_encounter_id(uid, seq) || !seen.insert(std::string(uid.get_string())).second)
            return false;
    }
    // The enhancement fields are checked only when a rank is stored, and then the companion must
    // be owned. Slots and costumes both follow the cleared tiers: with two cleared, option_slots
    // must be 2 and the costumes must be numbers 1 and 2 in that order.
    if (const Value *rank = ledger.if_contains("enhancement_rank")) {
        if (!integer(rank, 0, double(TIERS)) || !contract_owned(state))
            return false;
        const double tiers = double(cleared->size());
        const List *costumes = contract_list(ledger, "costumes");
        const Value *selected = ledger.if_contains("selected_costume");
        if (!integer(ledger.if_contains("option_slots"), tiers, tiers) || !costumes ||
            costumes->size() != cleared->size() || !selected || !selected->is_string())
            return false;
        for (size_t i = 0; i < costumes->size(); ++i)
            if (!contract_text_is((*costumes)[i], fill("%s_costume_%02d", {ID, int64_t(i + 1)})))
                return false;
        // An empty text is accepted as no costume selected; any other must be in the list just
        // checked.
        const std::string_view chosen = selected->get_string();
        if (!chosen.empty() && std::none_of(costumes->begin(), costumes->end(),
                                            [&](const Value &c) { return contract_text_is(c, chosen); }))
            return false;
    }
    return true;
}

bool contract_hex64(const Value *v) {
    if (!v || !v->is_string() || v->get_string().size() != 64)
        return false;
    const std::string_view s = v->get_string();
    return std::all_of(s.begin(), s.end(), [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
    });
}

Dict contract_refusal(std::string_view reason) {
    return Dict{{"ok", false}, {"reason", reason}};
}

} // namespace

bool has_number(const List &list, double n) {
    return std::any_of(list.begin(), list.end(), [&](const Value &v) {
        const std::optional<double> x = json::number_of(v);
        return x && std::isfinite(*x) && *x == n;
    });
}

// A null pointer, a non-number, NaN or an infinity gives false, so callers can pass the result of
// if_contains directly. Equal bounds demand one exact value, as the version checks do.
bool integer(const Value *value, double low, double high) {
    const std::optional<double> n = value ? json::number_of(*value) : std::nullopt;
    return n && std::isfinite(*n) && *n == std::floor(*n) && *n >= low && *n <= high;
}

bool valid_resources(const Dict &state) {
    // Wallets, the jade entry and the materials may each be absent. Once the materials exist,
    // though, their version, revision and light stones are all required.
    if (const Value *wallets = state.if_contains("wallets")) {
        if (!wallets->is_object())
            return false;
        const Value *jade = wallets->get_object().if_contains("hollow_jade");
        if (jade && !integer(jade, 0, UPPER))
            return false;
    }
    const Value *materials = state.if_contains("companion_materials");
    if (!materials)
        return true;
    const Dict *m = materials->if_object();
    if (!m || !integer(m->if_contains("version"), 1, 1) || !integer(m->if_contains("revision"), 0, UPPER))
        return false;
    const Dict *stones = contract_record(*m, "stones");
    return stones && integer(stones->if_contains("light"), 0, UPPER);
}

bool valid_ledger(const Dict &state) {
    if (!valid_resources(state))
        return false;
    const Value *held = state.if_contains("companion_challenges");
    if (!held)
        return true;
    const Dict *c = held->if_object();
    if (!c || !integer(c->if_contains("version"), 1, 1) || !integer(c->if_contains("revision"), 0, UPPER) ||
        !integer(c->if_contains("seq"), 0, UPPER))
        return false;
    const Dict *active = contract_record(*c, "active");
    const Dict *by_id = contract_record(*c, "by_id");
    if (!active || !by_id)
        return false;
    // Both numbers were checked above, so reading them through the optional can't fail here.
    const double seq = *json::number_of(c->at("seq"));
    const double revision = *json::number_of(c->at("revision"));
    if (const Value *ledger = by_id->if_contains(ID)) {
        if (!ledger->is_object() || !contract_ledger_valid(state, ledger->get_object(), seq))
            return false;
    }
    const Value *settled = c->if_contains("last_settled_seq");
    if (settled && !integer(settled, 0, seq))
        return false;
    // A running challenge must be the newest one and not yet settled, and must carry the ledger's
    // current revision. With seq 7 its id must be 7 and last_settled_seq at most 6; an absent
    // last_settled_seq counts as 0. The integer check on the id comes first because at() and the
    // dereference after it rely on a number being there.
    if (!active->empty()) {
        const double settled_seq = settled ? *json::number_of(*settled) : 0.0;
        if (!integer(active->if_contains("id"), 1, seq) || *json::number_of(active->at("id")) != seq ||
            !integer(active->if_contains("tier"), 1, double(TIERS)) ||
            !integer(active->if_contains("revision"), revision, revision) ||
            !contract_hex64(active->if_contains("rule")) || !(settled_seq < seq))
            return false;
    }
    if (const Value *last = c->if_contains("last_result")) {
        const Dict *r = last->if_object();
        if (!r)
            return false;
        if (!r->empty()) {
            const Value *outcome = r->if_contains("outcome");
            const bool known =
                outcome && outcome->is_string() &&
                (outcome->get_string() == "won" || outcome->get_string() == "failed" ||
                 outcome->get_string() == "abandoned" || outcome->get_string() == "interrupted");
            if (!integer(r->if_contains("tier"), 1, double(TIERS)) || !known)
                return false;
            // Only a won duel may show diamonds; for the other outcomes both bounds are 0, so the
            // stored value must be exactly 0.
            const double top = outcome->get_string() == "won" ? UPPER : 0.0;
            if (!integer(r->if_contains("diamond"), 0, top))
                return false;
        }
    }
    return true;
}

Dict legacy_view(const Dict &state) {
    const Dict *oath = contract_record(state, "oath_companions");
    const Value *equipped = oath ? oath->if_contains("equipped") : nullptr;
    return Dict{{"joined", contract_owned(state)},
                {"retained_rank", oath ? json::whole(*oath, "rank") : 0},
                {"stored_equipped", equipped ? *equipped : Value()},
                {"element", "light"},
                {"rest_action", false},
                {"activation_policy_approval_required", true}};
}

Dict ledger(const Dict &state) {
    const Dict *c = contract_record(state, "companion_challenges");
    const Dict *by_id = c ? contract_record(*c, "by_id") : nullptr;
    const Dict *mine = by_id ? contract_record(*by_id, ID) : nullptr;
    return mine ? *mine : Dict{};
}

Dict challenge(const Dict &state, int64_t tier, int64_t gate, int64_t published) {
    if (tier < 1 || tier > TIERS || gate < 1)
        return contract_refusal("invalid_contract");
    // The copy needs a name because `cleared` refers into it.
    const Dict held = ledger(state);
    const List &cleared = contract_cleared(held);
    // The gate stage must be both published and cleared, and the tier below must be won. With the
    // gate met and [1] cleared, tier 1 is a replay, tier 2 is available and tier 3 isn't. A closed
    // tier still answers ok, with available false.
    const bool available = published >= gate && has_number(json::list(state, "first_clears"), double(gate)) &&
                           (tier == 1 || has_number(cleared, double(tier - 1)));
    const bool replay = has_number(cleared, double(tier));
    return Dict{{"ok", true},
                {"tier", tier},
                {"available", available},
                {"replay", replay},
                {"action", replay ? std::string("REPLAY") : fill("CHALLENGE %d", {tier})},
                {"required_enemy_budget", true},
                {"required_duel_clips", true},
                {"banned_skill_element", "light"}};
}

Dict win_proposal(const Dict &state, int64_t tier, const Dict &receipt, double amount) {
    const std::string uid = json::text(receipt, "encounter_uid");
    // The receipt must name this mode, companion and tier, a win and an encounter uid; one
    // mismatch refuses it before the ledger is looked at.
    if (tier < 1 || tier > TIERS || json::text(receipt, "mode") != "companion_duel" ||
        json::text(receipt, "companion_id") != ID || json::whole(receipt, "tier", 0) != tier ||
        json::text(receipt, "outcome") != "won" || uid.empty())
        return contract_refusal("uncommitted_duel");
    Dict proposed = ledger(state);
    const List &committed = json::list(proposed, "committed_encounter_ids");
    if (std::any_of(committed.begin(), committed.end(),
                    [&](const Value &v) { return contract_text_is(v, uid); }))
        return contract_refusal("duplicate_encounter");
    const List &cleared = contract_cleared(proposed);
    if (tier > 1 && !has_number(cleared, double(tier - 1)))
        return contract_refusal("previous_duel_required");
    // Decided before the lists below change, since the append would make the tier look already
    // cleared. The amount matters only for a first win, so a replay isn't refused over it.
    const bool first = !has_number(cleared, double(tier));
    const std::string reward_id = contract_reward_id(tier);
    if (first && !(std::isfinite(amount) && amount >= 0.0 && amount == std::floor(amount) && amount <= UPPER))
        return contract_refusal("reward_contract_required");
    const List &claimed = json::list(proposed, "claimed_reward_ids");
    // A claim without its cleared tier means the lists disagree; going on would grant the reward a
    // second time.
    if (first && std::any_of(claimed.begin(), claimed.end(),
                             [&](const Value &v) { return contract_text_is(v, reward_id); }))
        return contract_refusal("inconsistent_reward_ledger");

    List &uids = json::list_mut(proposed, "committed_encounter_ids");
    uids.emplace_back(uid);
    // The new uid goes in at the back and the oldest leaves from the front, so a 65th encounter
    // drops the first and the list stays within the validator's limit.
    while (uids.size() > size_t(MAX_ENCOUNTERS))
        uids.erase(uids.begin());
    if (first) {
        json::list_mut(proposed, "cleared_tiers").emplace_back(tier);
        json::list_mut(proposed, "claimed_reward_ids").emplace_back(reward_id);
    } else {
        // Every ledger the proposal hands on carries its three lists.
        json::list_mut(proposed, "cleared_tiers");
        json::list_mut(proposed, "claimed_reward_ids");
    }
    const Dict *oath = contract_record(state, "oath_companions");
    const int64_t rank = oath ? json::whole(*oath, "rank") : 0;
    // The retained rank never falls: replaying tier 1 at rank 3 keeps 3. The cast of the amount
    // loses nothing, because a first win has already required a whole number up to UPPER.
    return Dict{{"ok", true},
                {"requires_authoritative_Core_validation", true},
                {"requires_atomic_save", true},
                {"proposed_ledger", std::move(proposed)},
                {"first_win", first},
                {"diamond_delta", first ? int64_t(amount) : int64_t(0)},
                {"retained_rank", std::max<int64_t>(rank, tier)},
                {"joined", true},
                {"no_farm_stage_reward", true}};
}

} // namespace companion_challenge_contract
