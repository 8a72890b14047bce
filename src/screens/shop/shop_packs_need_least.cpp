// The diamond shortage entry before its offer window exists: it opens nothing, so the draw buttons
// name the missing diamonds themselves.

#include "screens/shop/shop_packs.h"

namespace shop_packs {

bool need_diamonds(ScreenHost &host) {
    (void)host;
    return false;
}

} // namespace shop_packs
