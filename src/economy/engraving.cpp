#include "economy/engraving.h"

void engraving::apply(Dict &stats, const Dict & /*state*/) {
    stats["engraving"] = Dict{};
}
