/*
 * Judges the mine's saved record and builds the fresh one. `valid` hands the record to
 * `sealed_rules`, which first checks that the counters are whole numbers in range, then reads
 * them, and last ties them to the status. The first broken rule ends the check with its own
 * message.
 */
#include "adventure/sealed_mine_schema.h"

#include "base/validator_kit.h"

#include <algorithm>

namespace sealed_mine_schema {

namespace {

bool sealed_one_of(const Value *v, const auto &names) {
    return v && v->is_string() &&
           std::find(names.begin(), names.end(), std::string_view(v->get_string())) != names.end();
}

bool sealed_rules(const Dict &r, SaveCheck &check) {
    const auto bad = [&](std::string_view rule) { return validator_kit::fail(check, KEY, rule); };
    // These bounds come before any `json::whole` read, so the comparisons below work on values
    // from 0 to `LIMIT`.
    for (std::string_view field : {"version", "revision", "attempts", "reward_iron", "completed_run"})
        if (!integer(r.if_contains(field)))
            return bad(std::string(field) + " must be a whole number from 0 to the limit");
    if (json::whole(r, "version") != 1)
        return bad("version must be 1");
    const int64_t attempts = json::whole(r, "attempts");
    const int64_t completed = json::whole(r, "completed_run");
    const int64_t revision = json::whole(r, "revision");
    const int64_t reward = json::whole(r, "reward_iron");
    if (completed > attempts)
        return bad("completed_run must not pass attempts");
    // The day is optional: a record without one passes, but one that is present must be in range.
    if (const Value *day = r.if_contains("day"); day && !integer(day))
        return bad("day must be a whole number from 0 to the limit");
    if (!sealed_one_of(r.if_contains("status"), STATUSES))
        return bad("status is unknown");
    if (!sealed_one_of(r.if_contains("last_outcome"), OUTCOMES))
        return bad("last_outcome is unknown");
    const std::string status = json::text(r, "status");
    const bool won = json::text(r, "last_outcome") == "won";
    // Attempts are not limited here, so a ready seal with 3 attempts and the last outcome "failed"
    // passes.
    if (status == "ready") {
        if (reward != 0 || completed != 0 || won)
            return bad("a ready seal holds no reward, run or win");
        return true;
    }
    if (attempts < 1 || reward < 1)
        return bad("an entered seal needs an attempt and a reward");
    if (status == "active") {
        // An active record must keep two revisions free below `LIMIT`, a claimable one only one.
        // `LIMIT - 2` still passes here, `LIMIT - 1` does not.
        if (completed != 0 || won || revision > LIMIT - 2)
            return bad("an active attempt has no win yet");
        return true;
    }
    if (status == "claimable" && revision > LIMIT - 1)
        return bad("revision leaves no room for the claim");
    // Only "claimable" and "claimed" get this far. With 3 attempts, a completed run of 2 is
    // refused, because the win must be the latest attempt.
    if (completed != attempts || !won)
        return bad("a won reward belongs to the last attempt");
    return true;
}

} // namespace

Dict empty() {
    return Dict{{"version", 1},           {"revision", 0},    {"attempts", 0},     {"status", "ready"},
                {"last_outcome", "none"}, {"reward_iron", 0}, {"completed_run", 0}};
}

bool integer(const Value *value, double low, double high) {
    return validator_kit::whole_in(value, low, high);
}

bool valid(const Dict &state, SaveCheck &check) {
    return validator_kit::record_or_absent(state, KEY, check,
                                           [&](const Dict &record) { return sealed_rules(record, check); });
}

} // namespace sealed_mine_schema
