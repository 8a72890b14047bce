#include "progression/beasts.h"

void beasts::apply_to_stats(Dict & /*stats*/, const Dict & /*state*/, int64_t /*stage*/) {}
void beasts::apply_buff(Dict & /*stats*/, const Dict & /*combat*/) {}

std::vector<int64_t> beasts::mounts(const Dict & /*state*/) {
    return {};
}
