/*
 * Checks the stored device id in a real temporary folder, and the filter for addresses that may be
 * opened. stored_device_id takes the id from its file; when that is missing or malformed it makes
 * one from the given random source and writes it back. A counting source makes the id predictable
 * and shows how often it was asked.
 */
#include "base/device.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// The process id in the name keeps parallel runs apart, and the folder is also cleared at the
// start in case an earlier run left it. dir stands before files because members are initialised in
// order of declaration.
struct DataDir {
    fs::path dir = fs::temp_directory_path() / ("dravik_device_" + std::to_string(::getpid()));
    RealFileSystem files{dir.string()};
    DataDir() { fs::remove_all(dir); }
    ~DataDir() { fs::remove_all(dir); }
};

// Byte i is i * 7 + 1: 1, 8, 15 and so on, hence the 01080f an id made from it starts with.
std::string counting(size_t n) {
    std::string out(n, '\0');
    for (size_t i = 0; i < n; ++i)
        out[i] = char(i * 7 + 1);
    return out;
}

TEST(DeviceId, MadeOnceKeptAndRemadeWhenMalformed) {
    DataDir d;
    int asked = 0;
    auto random = [&](size_t n) {
        ++asked;
        return counting(n);
    };
    std::string first = stored_device_id(d.files, random);
    EXPECT_TRUE(is_device_id(first));
    EXPECT_EQ(first.substr(0, 6), "01080f");
    EXPECT_EQ(d.files.read_text(DEVICE_ID_FILE), first + "\n");
    EXPECT_EQ(stored_device_id(d.files, random), first);
    EXPECT_EQ(asked, 1);

    // Lower-case hex alone is not enough: 0123456789abcdef has the wrong length.
    const char *broken[] = {"", "xyz", "01080F", "0123456789abcdef", "gg"};
    for (const char *text : broken) {
        SCOPED_TRACE(text);
        ASSERT_TRUE(d.files.write_text(DEVICE_ID_FILE, text));
        asked = 0;
        EXPECT_EQ(stored_device_id(d.files, random), first);
        EXPECT_EQ(asked, 1);
        EXPECT_EQ(d.files.read_text(DEVICE_ID_FILE), first + "\n");
    }
}

TEST(DeviceId, AFailedWriteStillGivesAnIdForThisRun) {
    DataDir d;
    FaultyFileSystem faulty(d.files);
    faulty.fail_on(FaultyFileSystem::Op::Write, DEVICE_ID_FILE);
    EXPECT_TRUE(is_device_id(stored_device_id(faulty, counting)));
    EXPECT_FALSE(d.files.exists(DEVICE_ID_FILE));
}

TEST(DeviceUrls, OnlyWebAndStoreAddressesOpen) {
    struct Case {
        const char *url;
        bool opens;
    };
    const Case cases[] = {
        {"https://example.org/game", true},   {"http://example.org", true},
        {"market://details?id=dravik", true}, {"https://", false},
        {"file:///etc/passwd", false},        {"javascript:alert(1)", false},
        {"intent://x#Intent;end", false},     {"https://example.org/a b", false},
        {"https://example.org/\n", false},    {"", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(url_may_open(c.url), c.opens);
        RecordingDevice device;
        EXPECT_EQ(device.open_url(c.url), c.opens);
        EXPECT_EQ(device.opened_urls.size(), c.opens ? 1u : 0u);
    }
}

} // namespace
