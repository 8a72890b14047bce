#include "progression/skill_brands.h"

namespace skill_brands {

bool valid(const Dict &state, SaveCheck &check) {
    const Value *v = state.if_contains(KEY);
    if (v && !v->is_object())
        return save::_reject(check, KEY);
    return true;
}

} // namespace skill_brands
