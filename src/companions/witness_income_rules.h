#pragma once
// The support income rules: the validator of the support record's `income` sub-record (run by the
// support validator) and the bonus Soul Splinters a field payout would earn through the support,
// with the carried fraction and the enemies and chests already paid. No payout calls the bonus yet:
// a saved `income` is only validated.

#include "base/json.h"

#include <string_view>

class GameState;
struct Enemy;

namespace witness_income_rules {

inline constexpr int64_t CARRY_MAX = 9999;
inline constexpr size_t CONTEXT_MAX = 160;
inline constexpr size_t SEEN_MAX = 1000;
inline constexpr size_t UID_MAX = 100;
inline constexpr double RATE_MAX = 0.1;

// A finite whole number (integer or real) from `low` to `high`.
bool integer(const Value *value, double low, double high);
// The `income` of a support record: true when absent.
bool valid(const Dict &saved);
// The default income sub-record.
Dict empty();

// The extra Soul Splinters a field payout of `base` at `rate` earns ("normal" for a killed enemy,
// "chest" for the field chest); updates the carry and the paid marks in the saved support record
// (the caller's path transaction covers it). 0 whenever a rule says no.
int64_t bonus(GameState &game, std::string_view source, double base, double rate, const Enemy *enemy);

} // namespace witness_income_rules
