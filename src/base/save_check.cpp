/*
 * Keeps a candidate's first rejection reason and logs each distinct reason once; the constant
 * false lets a validator return the call directly.
 */
#include "base/save_check.h"

#include "base/log.h"

#include <algorithm>

namespace save {

bool _reject(SaveCheck &check, std::string_view reason) {
    if (check.reason.empty())
        check.reason = std::string(reason);
    if (std::find(check.logged.begin(), check.logged.end(), reason) != check.logged.end())
        return false;
    check.logged.emplace_back(reason);
    log_line::warn("MORVANE_SAVE", std::string("Save candidate rejected: ") + std::string(reason));
    return false;
}

} // namespace save
