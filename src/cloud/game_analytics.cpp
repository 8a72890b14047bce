#include "cloud/game_analytics.h"

namespace game_analytics {

// Nothing is sent while no analytics recorder is live.
bool save_rejected(std::string_view /*reason*/) {
    return false;
}

} // namespace game_analytics
