#include "save/patch_notes.h"

#include "base/validator_kit.h"

namespace patch_notes {

bool valid(const Dict &state, SaveCheck &check) {
    const Value *v = state.if_contains(KEY);
    if (v && !v->is_string())
        return validator_kit::fail(check, KEY, "must be text");
    return true;
}

} // namespace patch_notes
