#include "cloud/game_analytics.h"

#include "base/files.h"
#include "base/log.h"

#include <string>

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

void spend(std::string_view currency, int64_t amount, std::string_view system) {
    if (!live || currency != "diamond" || amount <= 0)
        return;
    std::string tag;
    bool safe = !system.empty() && system.size() <= 40;
    for (char c : system) {
        const char lower = c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
        safe = safe && ((lower >= 'a' && lower <= 'z') || (lower >= '0' && lower <= '9') || lower == '_');
        tag += lower;
    }
    live->spend(safe ? tag : "other", amount);
}

void offline_claimed(int64_t seconds, int64_t bonus_percent) {
    if (live)
        live->offline_claimed(seconds, bonus_percent);
}

bool note_screen(FileSystem &data, std::string_view line) {
    FileResult written = data.write_text(LAST_SCREEN_FILE, line);
    if (!written)
        log_line::warn("MORVANE_CRUMB", "last screen not kept: " + written.error);
    return written.ok;
}

} // namespace game_analytics
