#include "cloud/game_analytics.h"

namespace game_analytics {

namespace {
Recorder *live = nullptr;
}

void set_recorder(Recorder *recorder) {
    live = recorder;
}

// The save rejection event goes out with the cloud layer's recorder, which does not exist yet.
bool save_rejected(std::string_view /*reason*/) {
    return false;
}

void earn(std::string_view currency, int64_t amount, std::string_view reason) {
    if (live && currency == "diamond" && amount > 0)
        live->earn(currency, amount, reason);
}

void offline_claimed(int64_t seconds, int64_t bonus_percent) {
    if (live)
        live->offline_claimed(seconds, bonus_percent);
}

} // namespace game_analytics
