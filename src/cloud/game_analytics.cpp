#include "cloud/game_analytics.h"

#include "base/files.h"
#include "base/log.h"

#include <map>
#include <string>

namespace game_analytics {

// The save rejection event goes out with the cloud layer's recorder, which does not exist yet.
bool Analytics::save_rejected(std::string_view /*reason*/) {
    return false;
}

void Analytics::earn(std::string_view currency, int64_t amount, std::string_view reason) {
    if (live_ && currency == "diamond" && amount > 0)
        live_->earn(currency, amount, reason);
}

void Analytics::spend(std::string_view currency, int64_t amount, std::string_view system) {
    if (!live_ || currency != "diamond" || amount <= 0)
        return;
    std::string tag;
    bool safe = !system.empty() && system.size() <= 40;
    for (char c : system) {
        const char lower = c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
        safe = safe && ((lower >= 'a' && lower <= 'z') || (lower >= '0' && lower <= '9') || lower == '_');
        tag += lower;
    }
    live_->spend(safe ? tag : "other", amount);
}

void Analytics::offline_claimed(int64_t seconds, int64_t bonus_percent) {
    if (live_)
        live_->offline_claimed(seconds, bonus_percent);
}

bool note_screen(FileSystem &data, std::string_view line) {
    FileResult written = data.write_text(LAST_SCREEN_FILE, line);
    if (!written)
        log_line::warn("MORVANE_CRUMB", "last screen not kept: " + written.error);
    return written.ok;
}

} // namespace game_analytics

namespace game_analytics {

bool Analytics::throttled(std::string_view key, double seconds, std::string_view event_name,
                          const Dict &params, double now) {
    if (auto it = sent_.find(key); it != sent_.end() && now - it->second < seconds)
        return false;
    sent_[std::string(key)] = now;
    log_line::info("MORVANE_ANALYTICS", std::string(event_name) + " " + json::print(params).text);
    return true;
}

bool Analytics::ad_offer(std::string_view placement, bool ad_free, double now) {
    if (ad_free)
        return false;
    return throttled("rewarded_offer:" + std::string(placement), 1800.0, "rewarded_offer",
                     Dict{{"placement", std::string(placement)}}, now);
}

} // namespace game_analytics
