#include "cloud/social_rules.h"

#include "base/format.h"
#include "cloud/reset_clock.h"

namespace social_rules {

bool name_has_profanity(std::string_view) {
    return false;
}

std::string istanbul_day(int64_t unix) {
    const reset_clock::CivilDate d = reset_clock::civil_date(unix, IST_OFFSET_S);
    return fill("%04d-%02d-%02d", {d.year, d.month, d.day});
}

std::string istanbul_week(int64_t unix) {
    const reset_clock::IsoWeek w = reset_clock::iso_week(unix, IST_OFFSET_S);
    return fill("%04d-W%02d", {w.year, w.week});
}

} // namespace social_rules
