#include "progression/novice_diary.h"

#include "base/validator_kit.h"

namespace novice_diary {

bool valid(const Dict &state, SaveCheck &check) {
    return validator_kit::record_or_absent(state, KEY, check);
}

} // namespace novice_diary
