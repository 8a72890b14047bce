// The emulated server's configuration: the packaged file goes into a store once per revision, a
// missing or broken one leaves every feature off with one line, and the month's event window.

#include "base/files.h"
#include "base/log.h"
#include "cloud/emulated_config.h"
#include "cloud/server_functions.h"
#include "cloud/server_store.h"
#include "support/test_paths.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

// 2027-01-03 16:00 UTC.
constexpr int64_t CONFIG_JAN_3_2027 = 1'798'992'000;
constexpr int64_t CONFIG_DAY = 86'400;

// Empty when the file can't be read from the pack folder, so the caller checks it before use.
std::optional<std::string> config_packaged() {
    return RealFileSystem(DRAVIK_PACK_DIR).read_text(emulated_config::PATH);
}

TEST(EmulatedConfig, ThePackagedFileSwitchesOnEveryFeatureAndReadsWhole) {
    const std::optional<std::string> text = config_packaged();
    ASSERT_TRUE(text);
    json::Parsed parsed = json::parse_object(*text);
    ASSERT_TRUE(parsed.ok()) << parsed.error;
    const Dict &app = parsed.value.get_object();
    // Checked first because a faulty value is no error to `session_fields`; it only leaves that
    // feature off or that number at 0.
    EXPECT_TRUE(emulated_config::faults(app).empty());
    const Dict fields = emulated_config::session_fields(app, CONFIG_JAN_3_2027);
    for (std::string_view key : emulated_config::SWITCHES)
        EXPECT_TRUE(json::flag(json::rec(fields, "features"), key)) << key;
    EXPECT_EQ(json::text(json::rec(fields, "event"), "id"), "pale_moon_2027_01");
    // The fallback of -1 tells a missing field from one that is really 0.
    EXPECT_EQ(json::whole(fields, "min_code", -1), 0) << "no version demand";
    EXPECT_EQ(json::whole(fields, "world", -1), 0);
}

// A window runs from the month's first second in UTC to the first second of the next month,
// `shop_end`, and `end` comes `shop_days` whole days earlier. January 2027 starts at 1,798,761,600
// and has 31 days, so `shop_end` is 1,801,440,000; three shop days take 259,200 s off, and `end`
// is 1,801,180,800.
TEST(EmulatedConfig, TheEventWindowIsTheMonthWithItsLastDaysForTheShop) {
    struct Case {
        const char *what;
        int64_t t, shop_days;
        const char *id;
        int64_t start, end, shop_end;
    } cases[] = {
        {"January", CONFIG_JAN_3_2027, 3, "vigil_2027_01", 1'798'761'600, 1'801'440'000 - 3 * CONFIG_DAY,
         1'801'440'000},
        {"its last second", 1'801'440'000 - 1, 0, "vigil_2027_01", 1'798'761'600, 1'801'440'000,
         1'801'440'000},
        {"a leap February", 1'709'164'800 + 5, 2, "vigil_2024_02", 1'706'745'600,
         1'709'251'200 - 2 * CONFIG_DAY, 1'709'251'200},
        {"December into the next year", 1'735'603'200, 1, "vigil_2024_12", 1'733'011'200,
         1'735'689'600 - CONFIG_DAY, 1'735'689'600},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const Dict w = emulated_config::month_window("vigil", c.shop_days, c.t);
        EXPECT_EQ(json::text(w, "id"), c.id);
        EXPECT_EQ(json::whole(w, "start"), c.start);
        EXPECT_EQ(json::whole(w, "end"), c.end);
        EXPECT_EQ(json::whole(w, "shop_end"), c.shop_end);
        EXPECT_LE(json::whole(w, "start"), c.t);
        // The month is half open: its last second is in, the next month's first is not. `t` may
        // lie past `end`, as in the leap February, where the two shop days begin at 1,709,078,400
        // and `t` is 1,709,164,805.
        EXPECT_LT(c.t, json::whole(w, "shop_end"));
    }
}

TEST(EmulatedConfig, BrokenValuesAreNamedAndTheirFeaturesStayOff) {
    const Dict app{{"chat", "yes"},  {"arena", true},
                   {"event", true},  {"event_window", Dict{{"id", "pale_moon"}, {"shop_days", 40}}},
                   {"min_code", -3}, {"world", 1.5}};
    // Each broken value gets one line, and the comparison covers their order too. 40 shop days
    // would swallow a whole month; with the limit of 27 even a 28-day February keeps one day of
    // event.
    const std::vector<std::string> faults = emulated_config::faults(app);
    EXPECT_EQ(faults,
              (std::vector<std::string>{"chat: not true or false", "min_code: not a whole number from 0",
                                        "world: not a whole number from 0",
                                        "event_window: shop_days not a whole number from 0 to 27"}));
    // The same broken dictionary still gives a usable session: each value falls back alone, so
    // `arena` stays on beside the broken `chat`.
    const Dict fields = emulated_config::session_fields(app, CONFIG_JAN_3_2027);
    const Dict &features = json::rec(fields, "features");
    EXPECT_FALSE(json::flag(features, "chat"));
    EXPECT_TRUE(json::flag(features, "arena"));
    EXPECT_FALSE(json::flag(features, "event")) << "an event without a window that reads is off";
    EXPECT_TRUE(json::rec(fields, "event").empty());
    // Neither -3 nor 1.5 is cut or rounded to fit; both become 0.
    EXPECT_EQ(json::whole(fields, "min_code", -1), 0);
    EXPECT_EQ(json::whole(fields, "world", -1), 0);
}

TEST(EmulatedConfig, TheStoreTakesThePackagedFileOncePerRevision) {
    MemoryStore store;
    // Reads the store anew at each call; a missing document reads as an empty one.
    const auto config = [&] { return store.get(server_functions::APP_CONFIG).value_or(Dict{}); };
    {
        log_line::TestSink sink;
        // A file that is missing or unreadable still answers true; only the log and the untouched
        // store show it.
        EXPECT_TRUE(emulated_config::install(store, std::nullopt));
        EXPECT_TRUE(emulated_config::install(store, std::string("{\"revision\": 1, \"chat\": tr")));
        EXPECT_EQ(sink.lines().size(), 2u) << "one line for each: missing, then unreadable";
        EXPECT_TRUE(sink.contains("missing")) << sink.lines()[0];
        EXPECT_TRUE(sink.contains("unreadable"));
        EXPECT_FALSE(store.get(server_functions::APP_CONFIG)) << "nothing is written";
    }
    // The unreadable text above left no revision behind, so revision 1 still counts as new.
    ASSERT_TRUE(emulated_config::install(store, std::string(R"({"revision": 1, "chat": true})")));
    EXPECT_TRUE(json::flag(config(), "chat"));
    // A developer's edit in the store stands against the same revision, and gives way to a newer one.
    ASSERT_TRUE(store.put(server_functions::APP_CONFIG, Dict{{"revision", 1}, {"chat", false}}));
    ASSERT_TRUE(emulated_config::install(store, std::string(R"({"revision": 1, "chat": true})")));
    EXPECT_FALSE(json::flag(config(), "chat"));
    ASSERT_TRUE(
        emulated_config::install(store, std::string(R"({"revision": 2, "chat": true, "mail": true})")));
    EXPECT_TRUE(json::flag(config(), "chat"));
    EXPECT_TRUE(json::flag(config(), "mail"));
}

} // namespace
