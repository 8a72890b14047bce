#include "ui/world_hold.h"

namespace world_hold {

bool held(const Node * /*host*/) {
    return false;
}

} // namespace world_hold
