#include "progression/memory_tree.h"

#include "save/validator_kit.h"

namespace memory_tree {

bool valid(const Dict &state, SaveCheck &check) {
    return validator_kit::record_or_absent(state, KEY, check);
}

} // namespace memory_tree
