/*
 * Checks that the shop's saved sub-state, where present, is a record.
 */
#include "economy/shop_goods.h"

#include "base/validator_kit.h"

namespace shop_goods {

bool valid(const Dict &state, SaveCheck &check) {
    return validator_kit::record_or_absent(state, KEY, check);
}

} // namespace shop_goods
