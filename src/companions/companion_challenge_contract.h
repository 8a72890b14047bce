#pragma once
// The rules of the oath companion Mara's challenge ledger: three challenge tiers, each won once for a
// first-win reward and replayable afterwards, with every committed duel encounter recorded so that none
// counts twice. Pure functions without state: the validator of the saved ledger and of the companion
// materials (run by the oath companions' save check), a view of the oath companion's record, whether a
// tier can be challenged, and the proposal that turns a won duel's receipt into the next ledger, which
// the caller validates and saves in one step. Nothing writes the ledger yet.

#include "base/json.h"

#include <cstdint>
#include <string_view>

namespace companion_challenge_contract {

inline constexpr std::string_view ID = "mara_bellwatch";
inline constexpr int64_t TIERS = 3;
inline constexpr int64_t MAX_ENCOUNTERS = 64;
// The bound of every count and wallet the ledger holds.
inline constexpr double UPPER = 1e12;

// True when some entry is a finite number equal to `n`.
bool has_number(const List &list, double n);
// A finite number without a fraction from `low` to `high`.
bool integer(const Value *value, double low, double high);

// The save checks: the ledger (after the resources), and the Hollow Jade wallet with the materials.
bool valid_ledger(const Dict &state);
bool valid_resources(const Dict &state);

// {joined, retained_rank, stored_equipped, element, rest_action, activation_policy_approval_required}.
Dict legacy_view(const Dict &state);
// A copy of Mara's ledger, empty when absent.
Dict ledger(const Dict &state);
// Whether `tier` can be fought: {ok false, reason "invalid_contract"}, or {ok, tier, available, replay,
// action, ...}.
Dict challenge(const Dict &state, int64_t tier, int64_t gate, int64_t published);
// The ledger a won duel's receipt proposes, or {ok false, reason}.
Dict win_proposal(const Dict &state, int64_t tier, const Dict &receipt, double amount);

} // namespace companion_challenge_contract
