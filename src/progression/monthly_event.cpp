#include "progression/monthly_event.h"

namespace monthly_event {

bool valid(const Dict &state, SaveCheck &check) {
    const Value *v = state.if_contains(KEY);
    if (v && !v->is_object())
        return save::_reject(check, KEY);
    return true;
}

} // namespace monthly_event
