#pragma once
// The device on SDL: the battery from SDL's power information, the clock and zone from the C
// library, the clipboard and URLs through SDL (headless, URLs are only logged), random bytes from
// libsodium, and the id kept in the data folder. Vibration is only recorded on the desktop.

#include "base/device.h"

#include <string>
#include <vector>

class SdlDevice : public Device {
public:
    SdlDevice(FileSystem &data, bool headless, std::string display_name = "Dravik");

    void vibrate(int ms) override;
    int battery_percent() const override;
    TimeOfDay local_time_of_day() const override;
    int utc_offset_seconds() const override;
    std::string display_name() const override { return display_name_; }
    bool open_url(std::string_view url) override;
    std::string clipboard_text() const override;
    bool set_clipboard_text(std::string_view text) override;
    std::string random_bytes(size_t count) override;
    // Read or made once, then kept for the run.
    std::string unique_id() override;

    const std::vector<int> &vibrations() const { return vibrations_; }

private:
    FileSystem &data_;
    bool headless_;
    std::string display_name_;
    std::string id_;
    std::vector<int> vibrations_;
    // Without SDL's video there is no system clipboard: the text stays here.
    std::string own_clipboard_;
};

// Broken-down local time and the zone offset of a Unix time (seconds).
TimeOfDay local_time_of_day_at(int64_t unix_seconds);
int utc_offset_at(int64_t unix_seconds);
