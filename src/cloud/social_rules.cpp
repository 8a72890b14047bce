#include "cloud/social_rules.h"

namespace social_rules {

bool name_has_profanity(std::string_view) {
    return false;
}

} // namespace social_rules
