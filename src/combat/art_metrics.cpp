#include "combat/art_metrics.h"

namespace art_metrics {

const std::map<std::string, double, std::less<>> &BODY_HEIGHTS() {
    static const std::map<std::string, double, std::less<>> table = {
        {"skeleton", 85.0},
        {"hound", 57.0},
        {"guardian", 89.0},
        {"acolyte", 87.0},
    };
    return table;
}

const std::map<std::string, double, std::less<>> &ACTOR_SCALES() {
    static const std::map<std::string, double, std::less<>> table = {
        {"skeleton", 0.73},
        {"hound", 0.93},
        {"guardian", 0.72},
        {"acolyte", 0.72},
    };
    return table;
}

} // namespace art_metrics
