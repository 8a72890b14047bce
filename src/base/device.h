#pragma once
// What the game asks of the phone beyond the screen: vibration, the battery, the local time and
// time zone, the app's display name, opening a web address, the clipboard, random bytes and the
// device's unique id. Rules hold a `Device&`; the app gives the SDL one (engine/device.h), tests
// a `RecordingDevice`, whose answers are plain fields and which logs what it was asked to do.

#include "base/files.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// The local wall clock's time of day.
struct TimeOfDay {
    int hour = 0;   // 0..23
    int minute = 0; // 0..59
    int second = 0; // 0..59 (60 in a leap second)
    bool operator==(const TimeOfDay &) const = default;
};

class Device {
public:
    virtual ~Device() = default;

    // Only recorded on the desktop.
    virtual void vibrate(int ms) = 0;
    // The charge in percent, -1 when unknown (or there is no battery).
    virtual int battery_percent() const = 0;
    virtual TimeOfDay local_time_of_day() const = 0;
    // Seconds east of UTC, daylight saving included, as now.
    virtual int utc_offset_seconds() const = 0;
    // The app's name as the player sees it on the device.
    virtual std::string display_name() const = 0;
    // Web and store addresses only (http, https, market); false when refused or not opened.
    virtual bool open_url(std::string_view url) = 0;
    virtual std::string clipboard_text() const = 0;
    virtual bool set_clipboard_text(std::string_view text) = 0;
    // Bytes from the system's secure source.
    virtual std::string random_bytes(size_t count) = 0;
    // Stable across runs on this device: 64 hexadecimal digits.
    virtual std::string unique_id() = 0;
};

// Whether the device may be asked to open `url`: an http, https or store address, with no
// spaces or control characters.
bool url_may_open(std::string_view url);

// The device id kept in the data folder as "device_id.txt": 32 random bytes in lower-case hex,
// read back on later runs and made anew when the file is missing or holds anything else. A
// failed write still gives an id for this run (logged; the next run tries again).
inline constexpr const char *DEVICE_ID_FILE = "device_id.txt";
std::string stored_device_id(FileSystem &data, const std::function<std::string(size_t)> &random_bytes);
bool is_device_id(std::string_view text);

class RecordingDevice : public Device {
public:
    int battery = -1;
    TimeOfDay time_of_day{12, 0, 0};
    int utc_offset = 0;
    std::string name = "Dravik";
    std::string clipboard;
    std::string id = std::string(64, '0');
    // Every request, in order.
    std::vector<int> vibrations;
    std::vector<std::string> opened_urls;

    void vibrate(int ms) override { vibrations.push_back(ms); }
    int battery_percent() const override { return battery; }
    TimeOfDay local_time_of_day() const override { return time_of_day; }
    int utc_offset_seconds() const override { return utc_offset; }
    std::string display_name() const override { return name; }
    bool open_url(std::string_view url) override;
    std::string clipboard_text() const override { return clipboard; }
    bool set_clipboard_text(std::string_view text) override {
        clipboard = std::string(text);
        return true;
    }
    // A counting pattern, so tests see fixed bytes: 0, 1, 2, ... across calls.
    std::string random_bytes(size_t count) override;
    std::string unique_id() override { return id; }

private:
    uint8_t next_byte_ = 0;
};
