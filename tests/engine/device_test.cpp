/*
 * Checks the time zone helpers at one fixed instant under three zones, then the services of an
 * SdlDevice that stores its data through a RealFileSystem in a temporary directory. The zone is
 * process-wide state, so a scoped object changes it and undoes the change. The device test ends
 * with a second device over the same directory, which must report the id the first one gave.
 */
#include "engine/device.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Sets the time zone for one test and puts the old one back.
struct Zone {
    std::string old;
    bool had = false;
    explicit Zone(const char *tz) {
        // An unset TZ and an empty one mean different things, so a flag records whether it
        // existed. The text is copied because setenv may invalidate the pointer from getenv.
        if (const char *o = std::getenv("TZ")) {
            old = o;
            had = true;
        }
        setenv("TZ", tz, 1);
        // The C library caches the zone, so a changed TZ is sure to count only after this call.
        tzset();
    }
    ~Zone() {
        if (had)
            setenv("TZ", old.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }
};

TEST(SdlDevice, LocalTimeAndOffsetFollowTheZone) {
    // 2024-07-01 12:34:56 UTC.
    const int64_t t = 1719837296;
    struct Case {
        const char *tz;
        TimeOfDay local;
        int offset;
    };
    // POSIX zone strings count offsets west of UTC as positive: 3:30 puts 12:34:56 back to
    // 9:04:56, which is -12600 seconds.
    const Case cases[] = {
        {"UTC0", {12, 34, 56}, 0},
        {"CET-1CEST,M3.5.0,M10.5.0/3", {14, 34, 56}, 7200}, // summer time
        {"<-0330>3:30", {9, 4, 56}, -12600},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.tz);
        Zone zone(c.tz);
        EXPECT_EQ(local_time_of_day_at(t), c.local);
        EXPECT_EQ(utc_offset_at(t), c.offset);
    }
}

TEST(SdlDevice, DesktopServicesWithoutAWindow) {
    fs::path dir = fs::temp_directory_path() / ("dravik_sdl_device_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    RealFileSystem data(dir.string());
    SdlDevice device(data, true);

    device.vibrate(40);
    EXPECT_EQ(device.vibrations(), std::vector<int>{40});
    int battery = device.battery_percent();
    EXPECT_TRUE(battery == -1 || (battery >= 0 && battery <= 100)) << battery;
    EXPECT_EQ(device.display_name(), "Dravik");
    EXPECT_TRUE(device.open_url("https://example.org")); // headless: only logged
    EXPECT_FALSE(device.open_url("file:///etc/passwd"));
    EXPECT_TRUE(device.set_clipboard_text("código"));
    EXPECT_EQ(device.clipboard_text(), "código");

    std::string a = device.random_bytes(32), b = device.random_bytes(32);
    EXPECT_EQ(a.size(), 32u);
    EXPECT_NE(a, b);

    std::string id = device.unique_id();
    EXPECT_TRUE(is_device_id(id));
    SdlDevice next_run(data, true);
    EXPECT_EQ(next_run.unique_id(), id);
    fs::remove_all(dir);
}

} // namespace
