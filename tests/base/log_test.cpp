/*
 * Checks that a warning whose text holds a line break still comes out as one tagged line, and that
 * lines logged from several threads at once all arrive.
 */
#include "base/log.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

TEST(Log, LinesStayOnOneLineWithTheirTag) {
    log_line::TestSink sink;
    log_line::warn("SAVE_REJECT", "bad\nvalue");
    ASSERT_EQ(sink.lines().size(), 1u);
    EXPECT_EQ(sink.lines()[0], "SAVE_REJECT bad value");
}

TEST(Log, SafeFromSeveralThreads) {
    log_line::TestSink sink;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([] {
            for (int i = 0; i < 200; ++i)
                log_line::info("T", "x");
        });
    // The joins come before the count, which must be 4 threads times 200 lines.
    for (auto &th : threads)
        th.join();
    EXPECT_EQ(sink.lines().size(), 800u);
}
