// The sealed mine's saved record: which records a save may hold, from the fresh form through every
// status, and the bounds every counter stops at.

#include "adventure/sealed_mine_schema.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

namespace sms = sealed_mine_schema;

// The check takes a whole save, so the record is placed under its key in a minimal one. The level
// stands for the unrelated fields around it.
Dict with_record(const Dict &record) {
    return Dict{{"level", 1}, {std::string(sms::KEY), record}};
}

// Starts from the fresh record, so the fields not set here keep their fresh form. Revision 9 is
// far enough below LIMIT that a case fails on its own edit and not for want of room.
Dict record_in(std::string_view status, std::string_view outcome, int64_t attempts, int64_t reward,
               int64_t completed) {
    Dict r = sms::empty();
    r["status"] = status;
    r["last_outcome"] = outcome;
    r["attempts"] = attempts;
    r["reward_iron"] = reward;
    r["completed_run"] = completed;
    r["revision"] = 9;
    return r;
}

// The four bases are valid as they stand, one for each status. The refusals change one field of a
// base, which ties the verdict to that field.
TEST(SealedMineRecord, ASaveMayHoldOnlyARecordWhoseStatusAgreesWithItsCounters) {
    const Dict ready = record_in("ready", "failed", 2, 0, 0);
    const Dict active = record_in("active", "abandoned", 3, 6, 0);
    const Dict claimable = record_in("claimable", "won", 3, 6, 3);
    Dict claimed = record_in("claimed", "won", 3, 6, 3);
    claimed["day"] = 20'000;
    // The bounds on the revision leave room for steps still to come. An active run needs two, to
    // settle and to claim, so LIMIT - 2 passes and LIMIT - 1 fails. A waiting reward needs one, so
    // LIMIT fails there.
    struct Case {
        const char *what;
        Dict base;
        std::function<void(Dict &)> edit;
        bool valid;
    } cases[] = {
        {"the fresh record", sms::empty(), [](Dict &) {}, true},
        {"ready after a loss", ready, [](Dict &) {}, true},
        {"an active attempt", active, [](Dict &) {}, true},
        {"a reward waiting", claimable, [](Dict &) {}, true},
        {"a claimed reward with its day", claimed, [](Dict &) {}, true},
        {"counters saved as reals", claimed,
         [](Dict &r) {
             // Whole numbers stored as reals are accepted, so 3.0 counts as 3, while the 2.5 in a
             // later case is refused.
             r["attempts"] = 3.0;
             r["day"] = 20'000.0;
         },
         true},
        {"every counter at the limit", claimed,
         [](Dict &r) {
             // Uses the claimed base because that status has no step left that needs room.
             // Attempts and the won run rise together, which keeps the won run from exceeding the
             // attempts.
             for (const char *k : {"revision", "attempts", "reward_iron", "completed_run", "day"})
                 r[k] = sms::LIMIT;
         },
         true},
        {"version 2", sms::empty(), [](Dict &r) { r["version"] = 2; }, false},
        {"no revision", sms::empty(), [](Dict &r) { r.erase("revision"); }, false},
        {"a negative attempt count", sms::empty(), [](Dict &r) { r["attempts"] = -1; }, false},
        {"a counter past the limit", ready, [](Dict &r) { r["attempts"] = double(sms::LIMIT) + 1.0; }, false},
        {"a counter with a fraction", ready, [](Dict &r) { r["revision"] = 2.5; }, false},
        {"a counter as text", ready, [](Dict &r) { r["attempts"] = "2"; }, false},
        {"a counter as a truth value", ready, [](Dict &r) { r["attempts"] = true; }, false},
        {"a day as text", claimed, [](Dict &r) { r["day"] = "today"; }, false},
        {"a negative day", claimed, [](Dict &r) { r["day"] = -1; }, false},
        {"an unknown status", ready, [](Dict &r) { r["status"] = "open"; }, false},
        {"an unknown outcome", ready, [](Dict &r) { r["last_outcome"] = "lost"; }, false},
        {"a won run beyond the attempts", claimable, [](Dict &r) { r["completed_run"] = 4; }, false},
        {"ready with a reward", ready, [](Dict &r) { r["reward_iron"] = 6; }, false},
        {"ready with a won run", ready, [](Dict &r) { r["completed_run"] = 1; }, false},
        {"ready after a win", ready, [](Dict &r) { r["last_outcome"] = "won"; }, false},
        {"active without an attempt", active, [](Dict &r) { r["attempts"] = 0; }, false},
        {"active without a reward", active, [](Dict &r) { r["reward_iron"] = 0; }, false},
        {"active with a won run", active, [](Dict &r) { r["completed_run"] = 3; }, false},
        {"active after a win", active, [](Dict &r) { r["last_outcome"] = "won"; }, false},
        {"active with no room to settle", active, [](Dict &r) { r["revision"] = sms::LIMIT - 1; }, false},
        {"active with just room to settle", active, [](Dict &r) { r["revision"] = sms::LIMIT - 2; }, true},
        {"claimable with no room to claim", claimable, [](Dict &r) { r["revision"] = sms::LIMIT; }, false},
        {"claimable with an earlier run won", claimable, [](Dict &r) { r["completed_run"] = 2; }, false},
        {"claimable after a loss", claimable, [](Dict &r) { r["last_outcome"] = "failed"; }, false},
        {"claimed after a loss", claimed, [](Dict &r) { r["last_outcome"] = "abandoned"; }, false},
        {"claimed without a reward", claimed, [](Dict &r) { r["reward_iron"] = 0; }, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Several cases share a base, so the edit is made on a copy.
        Dict r = c.base;
        c.edit(r);
        SaveCheck check;
        EXPECT_EQ(sms::valid(with_record(r), check), c.valid);
        // The reason and the verdict must agree in both directions: an accepted record leaves the
        // reason empty, a refused one fills it.
        EXPECT_EQ(check.reason.empty(), c.valid);
        if (!c.valid)
            EXPECT_TRUE(check.reason.starts_with("sealed_mine: ")) << check.reason;
    }
}

TEST(SealedMineRecord, ASaveWithoutTheRecordPassesAndANonRecordFails) {
    SaveCheck check;
    EXPECT_TRUE(sms::valid(Dict{{"level", 1}}, check));
    // A number, a text and a list stand where the record should be. The kind has to be checked
    // before the fields are read, and each value gets a fresh check so that an earlier reason
    // cannot leak in.
    for (const Value &v : {Value(3), Value("ready"), Value(List{})}) {
        SaveCheck bad;
        EXPECT_FALSE(sms::valid(Dict{{std::string(sms::KEY), v}}, bad));
    }
}

} // namespace
