/*
 * Builds the marked share link and grades a version code against two server limits, the minimum
 * first.
 */
#include "cloud/app_version.h"

namespace app_version {

std::string share_url() {
    // Joined with `&`, so `STORE_URL` must already carry a query.
    return std::string(STORE_URL) + "&utm_source=player_share&utm_campaign=ingame";
}

std::string verdict(int64_t code, int64_t min_code, int64_t latest_code) {
    if (code < min_code)
        return "required";
    if (code < latest_code)
        return "available";
    return "";
}

} // namespace app_version
