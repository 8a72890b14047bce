#include "cloud/game_analytics.h"

#include "base/files.h"
#include "base/log.h"

#include <map>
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

namespace game_analytics {

namespace {
std::map<std::string, double, std::less<>> &sent_at() {
    static std::map<std::string, double, std::less<>> sent;
    return sent;
}
} // namespace

bool throttled(std::string_view key, double seconds, std::string_view event_name, const Dict &params,
               double now) {
    auto &sent = sent_at();
    if (auto it = sent.find(key); it != sent.end() && now - it->second < seconds)
        return false;
    sent[std::string(key)] = now;
    log_line::info("MORVANE_ANALYTICS", std::string(event_name) + " " + json::print(params).text);
    return true;
}

bool ad_offer(std::string_view placement, bool ad_free, double now) {
    if (ad_free)
        return false;
    return throttled("rewarded_offer:" + std::string(placement), 1800.0, "rewarded_offer",
                     Dict{{"placement", std::string(placement)}}, now);
}

void reset_throttle() {
    sent_at().clear();
}

} // namespace game_analytics
