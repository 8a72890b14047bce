#include "base/save_check.h"

#include "base/log.h"

namespace save {

bool _reject(SaveCheck &check, std::string_view reason) {
    if (check.reason.empty())
        check.reason = std::string(reason);
    log_line::warn("MORVANE_SAVE", std::string("Save candidate rejected: ") + std::string(reason));
    return false;
}

} // namespace save
