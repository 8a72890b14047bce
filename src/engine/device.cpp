/*
 * Answers questions about the device by calling SDL, the C time functions and libsodium. The two
 * free functions convert a given time, and the clock methods pass them the current one. Clipboard
 * calls check on each use whether SDL's video is running and otherwise use a private string.
 */
#include "engine/device.h"

#include "base/log.h"

#include <SDL.h>
#include <sodium.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>

TimeOfDay local_time_of_day_at(int64_t unix_seconds) {
    std::time_t t = std::time_t(unix_seconds);
    std::tm tm{};
    // Conversion fails when the year does not fit; the caller then gets a default time.
    if (!localtime_r(&t, &tm))
        return {};
    return {tm.tm_hour, tm.tm_min, tm.tm_sec};
}

int utc_offset_at(int64_t unix_seconds) {
    std::time_t t = std::time_t(unix_seconds);
    std::tm tm{};
    if (!localtime_r(&t, &tm))
        return 0;
    // Seconds east of UTC with daylight saving included: 25200 for UTC+7.
    return int(tm.tm_gmtoff);
}

SdlDevice::SdlDevice(FileSystem &data, bool headless, std::string display_name)
    : data_(data), headless_(headless), display_name_(std::move(display_name)) {}

void SdlDevice::vibrate(int ms) {
    vibrations_.push_back(std::max(0, ms));
}

int SdlDevice::battery_percent() const {
    int percent = -1;
    SDL_PowerState state = SDL_GetPowerInfo(nullptr, &percent);
    if (state == SDL_POWERSTATE_UNKNOWN || state == SDL_POWERSTATE_NO_BATTERY)
        return -1;
    // SDL can know that a battery exists without knowing its charge, so -1 is possible here too.
    return percent < 0 ? -1 : std::min(percent, 100);
}

TimeOfDay SdlDevice::local_time_of_day() const {
    return local_time_of_day_at(int64_t(std::time(nullptr)));
}

int SdlDevice::utc_offset_seconds() const {
    return utc_offset_at(int64_t(std::time(nullptr)));
}

bool SdlDevice::open_url(std::string_view url) {
    // Checked before the headless branch, so a headless run refuses the same addresses.
    if (!url_may_open(url)) {
        log_line::warn("DEVICE", "refused to open an address that is not a web or store address");
        return false;
    }
    if (headless_) {
        log_line::info("DEVICE", "open " + std::string(url));
        return true;
    }
    if (SDL_OpenURL(std::string(url).c_str()) != 0) {
        log_line::warn("DEVICE", std::string("cannot open the address: ") + SDL_GetError());
        return false;
    }
    return true;
}

std::string SdlDevice::clipboard_text() const {
    if (!SDL_WasInit(SDL_INIT_VIDEO))
        return own_clipboard_;
    // SDL allocates this text; it is copied, then released with SDL_free.
    char *text = SDL_GetClipboardText();
    std::string out = text ? text : "";
    SDL_free(text);
    return out;
}

bool SdlDevice::set_clipboard_text(std::string_view text) {
    if (!SDL_WasInit(SDL_INIT_VIDEO)) {
        own_clipboard_ = std::string(text);
        return true;
    }
    return SDL_SetClipboardText(std::string(text).c_str()) == 0;
}

std::string SdlDevice::random_bytes(size_t count) {
    // Repeated calls are fine: sodium_init returns 1 when it has already run, and only a negative
    // result is a failure.
    if (sodium_init() < 0)
        std::abort(); // no secure randomness: nothing may go on without it
    std::string out(count, '\0');
    randombytes_buf(out.data(), out.size());
    return out;
}

std::string SdlDevice::unique_id() {
    // An empty id means it has not been fetched yet.
    if (id_.empty())
        id_ = stored_device_id(data_, [this](size_t n) { return random_bytes(n); });
    return id_;
}
