#include "progression/sealed_shrine.h"

#include "save/validator_kit.h"

namespace sealed_shrine {

bool valid(const Dict &state, SaveCheck &check) {
    return validator_kit::record_or_absent(state, KEY, check);
}

} // namespace sealed_shrine
