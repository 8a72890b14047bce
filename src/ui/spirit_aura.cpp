/*
 * Records the stage as meta on the portrait; an empty id or lower stage changes nothing.
 */
#include "ui/spirit_aura.h"

#include "engine/control.h"

namespace spirit_aura {

int attach(Control &portrait, std::string_view spirit_id, int64_t stage) {
    if (spirit_id.empty() || stage < FIRST_STAGE)
        return 0;
    portrait.set_meta(AURA_META, Value(stage));
    return 0;
}

} // namespace spirit_aura
