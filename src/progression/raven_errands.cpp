/*
 * Checks the saved raven record against number ranges, reporting the first broken rule.
 */
#include "progression/raven_errands.h"

#include "base/validator_kit.h"

#include <limits>

namespace raven_errands {

bool valid(const Dict &state, SaveCheck &check) {
    using namespace validator_kit;
    return record_or_absent(state, KEY, check, [&](const Dict &d) {
        constexpr double BIG = std::numeric_limits<double>::max();
        for (const char *key : {"n", "until", "arrive", "revision"})
            if (!number_in(d.if_contains(key), 0.0, BIG))
                return fail(check, KEY, std::string(key) + " must be a number of at least 0");
        // The loop above accepts 0 or 40 for `n`; this narrower range refuses both.
        if (!number_in(d.if_contains("n"), 1.0, 31.0))
            return fail(check, KEY, "n must be from 1 to 31");
        return true;
    });
}

} // namespace raven_errands
