/*
 * Judges a saved attendance record by the ranges of its two numbers, stopping at the first
 * failure.
 */
#include "progression/attendance.h"

#include "base/validator_kit.h"

#include <limits>

namespace attendance {

bool valid(const Dict &state, SaveCheck &check) {
    using namespace validator_kit;
    return record_or_absent(state, KEY, check, [&](const Dict &d) {
        if (!number_in(d.if_contains("claimed"), 0.0, 20.0))
            return fail(check, KEY, "claimed must be a number from 0 to 20");
        // The largest finite double on both sides admits negative days too, while infinity falls
        // outside.
        constexpr double BIG = std::numeric_limits<double>::max();
        if (!number_in(d.if_contains("last_day"), -BIG, BIG))
            return fail(check, KEY, "last_day must be a number");
        return true;
    });
}

} // namespace attendance
